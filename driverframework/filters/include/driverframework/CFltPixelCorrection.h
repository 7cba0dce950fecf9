#pragma once

#include "driverframework/CFltPixelProcessingBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace zv {

// What the filters of one stage derive from its correction image to correct with (per-pixel factors, clamped
// values), made at the first correction after a change and shared by all of them. Every writer of the correction
// image calls Invalidate while it holds the image's lock exclusively, or shared while it adds to the image.
class CCorrectionTables
{
public:
    // The derived values of one correction image in image order, for the key they were made for.
    struct Table
    {
        std::array<uint64_t, 8> key{};
        uint64_t generation = 0;
        // The form the values took; the filter's own numbering.
        int32_t kind = 0;
        std::vector<uint32_t> words;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> halves;
        std::vector<uint16_t> unsignedHalves;
        std::vector<int32_t> signedWords;
    };

    void Invalidate() { m_generation.fetch_add(1, std::memory_order_seq_cst); }
    // The table for key since the last Invalidate; make(table) fills a new one where there is none. make may throw;
    // the cache then stays as it was.
    template <typename F> std::shared_ptr<const Table> Get(const std::array<uint64_t, 8>& key, F&& make)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint64_t generation = m_generation.load(std::memory_order_seq_cst);
        if (m_pTable && m_pTable->generation == generation && m_pTable->key == key) {
            return m_pTable;
        }
        m_pTable.reset();
        auto pTable = std::make_shared<Table>();
        pTable->key = key;
        pTable->generation = generation;
        make(*pTable);
        m_pTable = std::move(pTable);
        return m_pTable;
    }

private:
    std::atomic<uint64_t> m_generation{0};
    // Guards m_pTable; a filter that holds a table keeps it alive after a newer one replaced it.
    std::mutex m_mutex;
    std::shared_ptr<const Table> m_pTable;
};

// Base of the filters that correct Mono8 ... Mono16 images in place with a correction image of the owning stage,
// and learn it from a series of calibration images. The correction image (always ibpfMono32) and the lock guarding
// it belong to the stage and are shared by all its filters: reading and adding take the lock shared, a restart and
// the averaging take it exclusively.
class CFltPixelCorrectionBase : public CFltPixelProcessingBase
{
public:
    // Operation codes handed over by the stage for one request.
    enum TCode : int32_t
    {
        pccOff = 0,
        pccCorrect = 1,
        pccAccumulate = 2,
        pccTransmitCorrectionData = 3,
        pccLastCalibrationImage = 4,
        pccFirstCalibrationImage = 5,
        pccSingleCalibrationImage = 6
    };

    // pCorrectionImage and pLock: the stage's, outliving the filter; pLock may be null (no locking).
    CFltPixelCorrectionBase(std::string name, CImageLayout2D* pCorrectionImage, std::shared_mutex* pLock);

    void SetCode(int32_t code) { m_code = code; }
    int32_t GetCode() const { return m_code; }
    // The filter-parameter section that AverageCorrectionLayout writes the record into.
    void SetParameterSection(uint16_t section) { m_section = section; }
    CImageLayout2D& GetCorrectionImage() const { return *m_pCorrectionImage; }
    // The stage's tables of its correction image, outliving the filter; without them (null, the default) every
    // correction derives its values anew.
    void SetCorrectionTables(CCorrectionTables* pTables) { m_pTables = pTables; }

    // Codes 1 to 4 decline an image whose size differs from the correction image's.
    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

    // Sizes the correction image as an ibpfMono32 image of layout's size (through pDriver when given, else on the
    // heap) and copies layout's attributes. With reset zeroes it and turns code 6 into 4, any other code into 0.
    // Takes the lock exclusively.
    void AllocateCorrectionImage(const CImageLayout2D& layout, CDriver* pDriver, bool reset);
    // Divides the accumulated sums by count, rounded, and stores the correction image as a record in the section:
    // 16-bit values (ibpfMono16) after images of up to 8 bits, 32-bit values otherwise. A count of 0 is logged and
    // changes nothing. Takes the lock exclusively.
    void AverageCorrectionLayout(CDriver* pDriver, const CImageLayout2D& layout, int32_t count);

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;
    // The correction of code 1, under the shared lock; sizes match.
    virtual void Correct(CImageLayout2D& image) = 0;
    // Adds the image to the sums (sizes match), under the shared lock. The default adds every pixel.
    virtual void Accumulate(const CImageLayout2D& image);
    // Called after averaging, still under the exclusive lock.
    virtual void CorrectionImageChanged() {}

    std::shared_mutex* GetLock() const { return m_pLock; }
    // The table for key: the stage's where it has tables, else one made for this call alone.
    template <typename F> std::shared_ptr<const CCorrectionTables::Table> GetTable(const std::array<uint64_t, 8>& key, F&& make)
    {
        if (m_pTables) {
            return m_pTables->Get(key, make);
        }
        auto pTable = std::make_shared<CCorrectionTables::Table>();
        pTable->key = key;
        make(*pTable);
        return pTable;
    }
    void InvalidateTables()
    {
        if (m_pTables) {
            m_pTables->Invalidate();
        }
    }

private:
    CImageLayout2D* m_pCorrectionImage;
    std::shared_mutex* m_pLock;
    CCorrectionTables* m_pTables = nullptr;
    int32_t m_code = pccOff;
    uint16_t m_section = 0;
};

// Dark current: out = clamp(v - D, 0, 2^bits - 1) with D the pixel's signed correction value.
class CFltDarkCurrent : public CFltPixelCorrectionBase
{
public:
    CFltDarkCurrent(CImageLayout2D* pCorrectionImage, std::shared_mutex* pLock);

protected:
    void Correct(CImageLayout2D& image) override;
};

// Flat field: scales every pixel to the least sensitive one. With F the pixel's correction value and Fmin the
// smallest correction factor, out = min((v * q + 2^15) >> 16, 2^bits - 1), q = (Fmin * 2^16 + F / 2) / F; F = 0
// leaves the pixel.
class CFltFlatField : public CFltPixelCorrectionBase
{
public:
    enum TAoiMode : int32_t
    {
        amFull = 1,
        amUseAoi = 2
    };
    struct Aoi
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 640;
        int32_t h = 480;
    };

    // pSmallestFactor: the stage's smallest correction factor, shared by its filters.
    CFltFlatField(CImageLayout2D* pCorrectionImage, std::shared_mutex* pLock, uint32_t* pSmallestFactor);

    void SetCorrectionMode(int32_t mode) { m_correctionMode = mode; }
    int32_t GetCorrectionMode() const { return m_correctionMode; }
    void SetReverseX(bool isReversed) { m_isReverseX = isReversed; }
    bool IsReverseX() const { return m_isReverseX; }
    void SetReverseY(bool isReversed) { m_isReverseY = isReversed; }
    bool IsReverseY() const { return m_isReverseY; }
    void SetCorrectionAoi(int32_t mode, const Aoi& aoi)
    {
        m_correctionAoiMode = mode;
        m_correctionAoi = aoi;
    }
    int32_t GetCorrectionAoiMode() const { return m_correctionAoiMode; }
    const Aoi& GetCorrectionAoi() const { return m_correctionAoi; }
    void SetCalibrationAoi(int32_t mode, const Aoi& aoi)
    {
        m_calibrationAoiMode = mode;
        m_calibrationAoi = aoi;
    }
    int32_t GetCalibrationAoiMode() const { return m_calibrationAoiMode; }
    const Aoi& GetCalibrationAoi() const { return m_calibrationAoi; }

    // The smallest value of at least 1 inside the rectangle (clamped into the image) of a correction image;
    // 0xFFFFFFFF when there is none.
    static uint32_t SmallestFactor(const CImageLayout2D& correctionImage, int32_t x, int32_t y, int32_t w, int32_t h);

protected:
    void Correct(CImageLayout2D& image) override;
    void Accumulate(const CImageLayout2D& image) override;
    void CorrectionImageChanged() override;

private:
    uint32_t* m_pSmallestFactor;
    int32_t m_correctionMode = 0;
    bool m_isReverseX = false;
    bool m_isReverseY = false;
    int32_t m_correctionAoiMode = amFull;
    Aoi m_correctionAoi;
    int32_t m_calibrationAoiMode = amFull;
    Aoi m_calibrationAoi;
};

} // namespace zv
