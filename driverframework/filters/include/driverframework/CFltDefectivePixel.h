#pragma once

#include "driverframework/CFltPixelProcessingBase.h"

#include "osAbstraction/CCriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

// The defective-pixel filter: replaces listed pixels of Mono8 ... Mono16 images in place by their neighbours, or in
// the calibration modes finds defective pixels and appends them to the lists. The lists, the lock guarding them and
// the maximum count belong to the owning stage and are shared by all its filters; every access takes the lock.
class CFltDefectivePixel : public CFltPixelProcessingBase
{
public:
    // Values of the mode ("Mode" of the defective-pixel stage).
    enum TMode : int32_t
    {
        dpmOff = 0,
        dpmReplace3x1Average = 1,
        dpmReplace3x3Median = 2,
        dpmResetCalibration = 3,
        dpmCalibrateLeaky = 4,
        dpmCalibrateCold = 5,
        dpmCalibrateHot = 6,
        dpmCalibrateHotAndCold = 7,
        dpmReplace3x3FilteredAverage = 8
    };
    // Bytes of the header of a stored pixel list: the pair count (uint32) and 12 reserved bytes.
    static constexpr size_t kPixelListHeaderBytes = 16;

    // All four are the stage's and outlive the filter. pLock guards the lists and the maximum count.
    CFltDefectivePixel(CCriticalSection* pLock, std::vector<int32_t>* pX, std::vector<int32_t>* pY,
                       int32_t* pMaxCount);

    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }
    // The leaky limit in 8-bit units; scaled to the image's bit depth.
    void SetLeakyADCLimit(uint8_t limit) { m_leakyADCLimit = limit; }
    uint8_t GetLeakyADCLimit() const { return m_leakyADCLimit; }
    void SetColdDeviation_pc(int32_t deviation) { m_coldDeviation_pc = deviation; }
    int32_t GetColdDeviation_pc() const { return m_coldDeviation_pc; }

    // Inactive also in a replace mode while the x list is empty.
    bool IsActive() const override;

    // Whether (x, y) is one of the first min(|xs|, |ys|) pairs.
    static bool ContainsPixel(int32_t x, int32_t y, const std::vector<int32_t>& xs, const std::vector<int32_t>& ys);
    // Cuts both lists to min(|xs|, |ys|) pairs and sorts the pairs by x, then y.
    static void SortPixelList(std::vector<int32_t>& xs, std::vector<int32_t>& ys);
    // Appends every pair of (addX, addY) (the first min of both lengths) that (xs, ys) lack, in order, and returns
    // the number appended; both lists are first cut to their common length. Linear in the pairs: no pair is looked
    // for in the lists one by one.
    static size_t MergePixelLists(std::vector<int32_t>& xs, std::vector<int32_t>& ys,
                                  const std::vector<int32_t>& addX, const std::vector<int32_t>& addY);
    // Adds under the lock the pairs of a stored pixel list that the lists lack: kPixelListHeaderBytes (the pair count
    // n as uint32 first), then n pairs of little-endian int32 x, y. n is cut to the pairs present; size 16 or less
    // (or null) holds none. Returns the number of pairs added.
    size_t LoadPixelListFromData(const uint8_t* pData, size_t size);

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    template <typename TPixel> void Replace(CImageLayout2D& image);
    template <typename TPixel> void Calibrate(CImageLayout2D& image);

    CCriticalSection* m_pLock;
    std::vector<int32_t>* m_pX;
    std::vector<int32_t>* m_pY;
    int32_t* m_pMaxCount;
    int32_t m_mode = dpmOff;
    uint8_t m_leakyADCLimit = 50;
    int32_t m_coldDeviation_pc = 15;
};

} // namespace zv
