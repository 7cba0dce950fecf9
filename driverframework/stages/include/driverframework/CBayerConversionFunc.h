#pragma once

#include "driverframework/CImageProcFunc.h"

#include "driverframework/CComponentAccessor.h"
#include "driverframework/CFltBayer.h"
#include "driverframework/CFltSharpen.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zv {

// The colour processing stage ("ColorProcessing"): demosaics Bayer images into colour, grey or the four mosaic
// planes, white-balances them and optionally sharpens the result. Its features live directly in the driver's
// "ImageProcessing" list (entries 10 to 21). One mosaic converter and two work layouts serve the filters of all
// requests; they are touched only by Execute, which runs for one request at a time (on the request worker or behind
// a Decoupler on its worker) while Prepare of later requests may run on application threads.
class CBayerConversionFunc : public CImageProcFunc
{
public:
    // Entries of the features in "ImageProcessing".
    enum TFeatureIndex : uint32_t
    {
        fiColorProcessing = 10,
        fiBayerConversionMode = 11,
        fiSharpenThreshold = 12,
        fiSharpenGain = 13,
        fiWhiteBalance = 14,
        fiWhiteBalanceCalibration = 15,
        fiWhiteBalanceSettings1 = 16,
        fiFilter = 20,
        fiSaturation = 21
    };
    // Entries of a white balance set.
    enum TWhiteBalanceEntry : uint32_t
    {
        wbeAoiMode = 0,
        wbeAoi = 1,
        wbeTotalGain = 2,
        wbeOffset = 3,
        wbeRedGain = 4,
        wbeGreenGain = 5,
        wbeBlueGain = 6,
        wbeResult = 7
    };
    // Values of "ColorProcessing".
    enum TColorProcessingMode : int32_t
    {
        cpmAuto = 0,
        cpmRaw = 1,
        cpmColorBayer = 2,
        cpmColorBayerToMono = 3,
        cpmRawToPlanes = 4
    };
    static constexpr int32_t kBayerConversionModeAuto = 2;
    static constexpr int32_t kFirstUserSet = 6;

    // Per-request data: the conversion kind, both filters and the user white balance set last selected.
    class CData : public CFuncObjData
    {
    public:
        CData(BayerMosaicConversion* pConverter, std::vector<CImageLayout2D*>* pWorkLayouts)
            : m_bayer(pConverter, pWorkLayouts), m_sharpen(pWorkLayouts)
        {
        }
        // 0 colour (RGB packed), 1 YUV (never chosen), 2 mono, 3 Bayer planes, 4 planar RGB.
        int32_t m_kind = 0;
        CFltBayer m_bayer;
        CFltSharpen m_sharpen;
        // First entry of the user white balance set in use; 0 before one was selected.
        CComponentAccessor m_wbSetInUse{static_cast<HOBJ>(0)};
    };

    // Registers the features; the chain build passes 0 ("Auto") as defaultMode. Property-tree failures throw.
    CBayerConversionFunc(CDriver* pDriver, int32_t defaultMode);
    ~CBayerConversionFunc() override;

    // 0, a predecessor's non-zero result, or -2122 after a zv::Ezv (logged and stored as the last error).
    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    int PrepareBuffer(CProcHead& head) override;
    void ReleaseInternalBuffers() override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // Body of "BayerConversionPropChangedStub@ii": shows the features that matter for the list holding hFeature.
    int OnPropertyChanged(int hFeature);
    static int BayerConversionPropChangedStub(HOBJ hMethod, HOBJ hCaller, ParamRecord* pUserRecords,
                                              size_t userRecordCount, ParamRecord* pCallerRecords,
                                              size_t callerRecordCount);

    CData& GetRequestData(const CProcHead& head);
    HOBJ GetWhiteBalanceTemplate() const { return m_wbTemplate.hObj(); }
    bool IsCalibrationPending() const { return m_isCalibrationPending.load(); }

protected:
    // Hands the white balance of the request's setting to its Bayer filter; called by Prepare when the filter is on.
    void ApplyWhiteBalanceSettings(CData& data, CProcHead& head);
    // Stores a finished calibration in the set in use; called by Execute after an enabled Bayer filter ran.
    void StoreCalibrationResult(CData& data);

private:
    int prepare(CProcHead& head);
    void createWhiteBalanceFeatures(HOBJ hImageProcessing);

    CComponentAccessor m_wbTemplate{static_cast<HOBJ>(0)};
    // Written by Prepare on application threads and by Execute on the worker.
    std::atomic<bool> m_isCalibrationPending{false};
    std::unique_ptr<BayerMosaicConversion> m_pConverter;
    std::vector<CImageLayout2D*> m_workLayouts;
};

} // namespace zv
