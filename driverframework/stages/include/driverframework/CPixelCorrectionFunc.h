#pragma once

#include "driverframework/CFltPixelCorrection.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CImageProcFunc.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>

namespace zv {

// The stages that learn a correction image from a series of calibration images and apply it to every image
// (dark current, flat field). One correction image and one calibration state serve all settings and requests;
// it is stored in a section of the driver's filter-parameter data and reloaded by Update. The stage lock is held
// shared by filters reading or adding to the correction image and exclusively by Update, a restart, the averaging
// and the calibration counters of Prepare.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
class CPixelCorrectionFunc : public CImageProcFunc
{
public:
    // Entries of the feature list that the template fills.
    static constexpr uint32_t kModeEntry = 0;
    static constexpr uint32_t kCalibrationImageCountEntry = 6;
    // Values of "Mode".
    enum TMode : int32_t
    {
        pcmOff = 0,
        pcmOn = 1,
        pcmCalibrate = 2,
        pcmTransmitCorrectionData = 3
    };

    // pDriver: the owning driver, needed. listName names the stage and its list at listPosition of
    // "ImageProcessing"; section: the filter-parameter section of the stored correction image. Property-tree errors
    // throw.
    CPixelCorrectionFunc(CDriver* pDriver, const std::string& listName, uint16_t section, uint16_t listPosition);
    ~CPixelCorrectionFunc() override;

    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    // Reloads the correction image from the stored block; damaged or missing data leave it unchanged.
    void Update() override;
    void ReleaseInternalBuffers() override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // The change handler's body; hChanged is the changed feature. Always 0.
    virtual int PropertyChanged(int hChanged) = 0;

    HOBJ GetFeatureList() const { return m_hList; }
    TFilter& GetFilter(const CProcHead& head);
    // Copies taken under the stage lock.
    int32_t GetRemainingCalibrationImages() const;
    int32_t GetCalibrationImageCount() const;
    // The correction image; read it only while no request is processed.
    const CImageLayout2D& GetCorrectionImage() const { return m_correctionImage; }

protected:
    // Hands further per-setting values to the request's filter at the end of Prepare; the default does nothing.
    virtual void ConfigureFilter(CProcHead& /*head*/) {}
    // Called under the exclusive lock after Update loaded a correction image.
    virtual void CorrectionImageLoaded() {}
    virtual std::unique_ptr<TFilter> MakeFilter() = 0;
    uint16_t GetListPosition() const { return m_listPosition; }
    static int PropHandlerTrampoline(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);

    CImageLayout2D m_correctionImage{ibpfMono32};
    mutable std::shared_mutex m_lock;
    // What the filters derive from m_correctionImage; invalidated wherever the stage changes it.
    CCorrectionTables m_tables;
    HOBJ m_hList = INVALID_ID;
    HOBJ m_hHandler = INVALID_ID;

private:
    uint16_t m_section;
    uint16_t m_listPosition;
    // Guarded by m_lock.
    int32_t m_remaining = -1;
    int32_t m_count = -1;
};

// "DarkCurrentFilter" (chain key 5): subtracts the averaged dark image.
class CDarkCurrentFunc : public CPixelCorrectionFunc<CFltDarkCurrent, int16_t, int32_t>
{
public:
    static constexpr uint16_t kSection = 2;
    static constexpr uint16_t kListPosition = 3;

    explicit CDarkCurrentFunc(CDriver* pDriver, const std::string& listName = "DarkCurrentFilter",
                              uint16_t section = kSection, uint16_t listPosition = kListPosition);
    int PropertyChanged(int hChanged) override;

protected:
    std::unique_ptr<CFltDarkCurrent> MakeFilter() override;
};

// "FlatFieldFilter" (chain key 6): scales every pixel to the least sensitive one of the averaged bright image.
class CFlatFieldFunc : public CPixelCorrectionFunc<CFltFlatField, uint16_t, uint32_t>
{
public:
    static constexpr uint16_t kSection = 1;
    static constexpr uint16_t kListPosition = 4;
    enum TEntry : uint32_t
    {
        eMode = 0,
        eCorrectionMode = 1,
        eCorrectionAoiMode = 2,
        eCorrectionAOI = 3,
        eCorrectionModeReverseX = 4,
        eCorrectionModeReverseY = 5,
        eCalibrationImageCount = 6,
        eCalibrationAoiMode = 7,
        eCalibrationAOI = 8
    };

    explicit CFlatFieldFunc(CDriver* pDriver, const std::string& listName = "FlatFieldFilter",
                            uint16_t section = kSection, uint16_t listPosition = kListPosition);
    int PropertyChanged(int hChanged) override;
    // Under the stage lock.
    uint32_t GetSmallestCorrectionFactor() const;

protected:
    std::unique_ptr<CFltFlatField> MakeFilter() override;
    void ConfigureFilter(CProcHead& head) override;
    void CorrectionImageLoaded() override;

private:
    uint32_t m_smallestFactor = 0;
};

} // namespace zv
