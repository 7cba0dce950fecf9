/*
 * Runs the defective pixel code on arbitrary bytes in three steps that share the lists xs and ys:
 * parse and load a stored list, merge and sort further offsets, then execute the filter on a small
 * image. The same input bytes serve as block, selectors, offsets and pixels. Between the steps the
 * lists are checked for equal length, since an x and a y at the same index form one pixel.
 */
#include "defectivePixelFuzzEntry.h"

#include "driverframework/CBuffer.h"
#include "driverframework/CFltDefectivePixel.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/DeviceDataBlock.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Exactly the bytes asked for, so that the address sanitizer sees every access outside.
class CExactBuffer : public CBuffer
{
public:
    CExactBuffer() : CBuffer(0, 0) {}
    // Freed here and not left to the base class: once this destructor has ended, a virtual call no
    // longer reaches this class's Free.
    ~CExactBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_pBytes = std::make_unique<uint8_t[]>(size);
        allocatedSize = size;
        return m_pBytes.get();
    }
    void Free() override { m_pBytes.reset(); }

private:
    std::unique_ptr<uint8_t[]> m_pBytes;
};

constexpr int32_t kModes[] = {
    CFltDefectivePixel::dpmReplace3x1Average, CFltDefectivePixel::dpmReplace3x3Median,
    CFltDefectivePixel::dpmReplace3x3FilteredAverage, CFltDefectivePixel::dpmCalibrateLeaky,
    CFltDefectivePixel::dpmCalibrateCold, CFltDefectivePixel::dpmCalibrateHot,
    CFltDefectivePixel::dpmCalibrateHotAndCold};
constexpr TImageBufferPixelFormat kFormats[] = {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16};

bool isPaired(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    return xs.size() == ys.size();
}

} // namespace

bool fuzzDefectivePixelData(const uint8_t* pData, size_t size)
{
    if (size > kMaxDefectivePixelFuzzInputBytes) {
        return true;
    }
    uint32_t tag = 0;
    size_t offset = 0;
    size_t payloadSize = 0;
    if (DeviceDataBlock::ParseBlock(pData, size, tag, offset, payloadSize)) {
        if (offset > size || payloadSize != size - offset || tag == 0) {
            return false;
        }
    } else if (tag != 0 || payloadSize != 0) {
        // A refused block has to leave the tag and the payload size at zero; the size decides
        // below whether the input is loaded as a block.
        return false;
    }

    CCriticalSection lock;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    int32_t maxCount = 64;
    // The filter is given pointers to the lists and the limit, so they are declared first and
    // outlive it.
    CFltDefectivePixel filter(&lock, &xs, &ys, &maxCount);
    // A copy of exactly the input's size, so that reading past its end is seen.
    const std::unique_ptr<uint8_t[]> pCopy = std::make_unique<uint8_t[]>(std::max<size_t>(size, 1));
    std::copy(pData, pData + size, pCopy.get());
    // A block with an empty payload counts as no block, and the whole input is then loaded as the
    // list.
    const bool isBlock = payloadSize > 0;
    filter.LoadPixelListFromData(pCopy.get() + (isBlock ? offset : 0), isBlock ? payloadSize : size);
    if (!isPaired(xs, ys)) {
        return false;
    }
    // Bytes 0 to 2 are the selectors read below, and the pixel fill divides by the size, which
    // must not be 0.
    if (size < 3) {
        return true;
    }

    const size_t valueCount = (size - 3) / 4;
    // The count is capped by the values present: 11 input bytes hold (11 - 3) / 4 = 2 values, so a
    // count byte of 5 makes both of them x offsets and leaves no y offset.
    const size_t xCount = std::min<size_t>(pData[2], valueCount);
    std::vector<int32_t> addX;
    std::vector<int32_t> addY;
    for (size_t i = 0; i < valueCount; ++i) {
        const int32_t value = static_cast<int32_t>(LoadLE32(pData + 3 + 4 * i));
        (i < xCount ? addX : addY).push_back(value);
    }
    CFltDefectivePixel::MergePixelLists(xs, ys, addX, addY);
    CFltDefectivePixel::SortPixelList(xs, ys);
    if (!isPaired(xs, ys) || !std::is_sorted(xs.begin(), xs.end())) {
        return false;
    }
    // Unequal lists as a setting may hold them.
    xs.insert(xs.end(), addX.begin(), addX.end());

    // The low seven bits choose the format and the top bit the mosaic: 0x86 gives 6 % 5 = 1,
    // ibpfMono10, with a mosaic parity set.
    const TImageBufferPixelFormat format = kFormats[(pData[1] & 0x7F) % std::size(kFormats)];
    CImageLayout2D image(format);
    image.AttachBuffer(std::make_unique<CExactBuffer>());
    image.Allocate(format, 7, 5);
    uint8_t* const pPixels = image.GetBuffer()->GetBufferPointer();
    for (uint32_t i = 0; i < image.GetImageSize(); ++i) {
        // The input repeats until the image is full, so short inputs still define each byte.
        pPixels[i] = pData[i % size];
    }
    if ((pData[1] & 0x80) != 0) {
        image.SetAttribute(ilaBayerMosaicParity, pData[0] & 3);
    }
    filter.SetMode(kModes[pData[0] % std::size(kModes)]);
    filter.SetLeakyADCLimit(pData[0]);
    filter.SetColdDeviation_pc(pData[2] % 101);
    filter.SetEnable(true);
    // Starts at a value that fails the final check, so a run that sets no result is noticed.
    int32_t result = -1;
    filter.Execute(nullptr, nullptr, &image, result);
    // NotActive (a replace mode without pairs) or Applied; never Failed.
    return result == 0 || result == 1;
}

} // namespace zv
