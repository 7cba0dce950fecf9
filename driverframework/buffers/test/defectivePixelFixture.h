/*
 * Builds images in ordinary heap memory and reads and writes their samples by coordinate.
 * makeHeapImage attaches a vector-backed buffer to a layout and fills it; the pixel helpers find a
 * row through the line pitch, not the width, so padded lines work too. They use the pitch of
 * channel 0 and add no channel offset, which suits one-channel images that start at the beginning
 * of the buffer.
 */
#pragma once

#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Images on the heap for the filter and stage tests.
namespace zv::test {

// Heap memory of a buffer; it does not delete itself.
class CHeapBuffer : public CBuffer
{
public:
    CHeapBuffer() : CBuffer(0, 0) {}
    // Freed here because a virtual call from the base destructor would no longer reach this
    // class's Free.
    ~CHeapBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_bytes.assign(size, 0);
        allocatedSize = size;
        return m_bytes.data();
    }
    void Free() override { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

inline void setPixel(CImageLayout2D& image, uint32_t x, uint32_t y, uint32_t value)
{
    uint8_t* const pRow = image.GetBuffer()->GetBufferPointer() + size_t{y} * image.GetLinePitch(0);
    if (image.GetBytesPerPixel() == 1) {
        pRow[x] = static_cast<uint8_t>(value);
    } else {
        // Two-byte pixels are stored in host byte order; x counts 16-bit words.
        reinterpret_cast<uint16_t*>(pRow)[x] = static_cast<uint16_t>(value);
    }
}

// A format x width x height image whose samples are all value.
inline std::unique_ptr<CImageLayout2D> makeHeapImage(TImageBufferPixelFormat format, uint32_t width, uint32_t height,
                                                     uint32_t value = 0)
{
    auto pImage = std::make_unique<CImageLayout2D>(format);
    pImage->AttachBuffer(std::make_unique<CHeapBuffer>());
    pImage->Allocate(format, width, height);
    // Pixels of more than two bytes are filled byte by byte with the low byte of value, so 8-bit
    // samples all get that value.
    if (pImage->GetBytesPerPixel() > 2) {
        std::memset(pImage->GetBuffer()->GetBufferPointer(), static_cast<int>(value), pImage->GetImageSize());
        return pImage;
    }
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            setPixel(*pImage, x, y, value);
        }
    }
    return pImage;
}

inline uint32_t pixelAt(const CImageLayout2D& image, uint32_t x, uint32_t y)
{
    const uint8_t* const pRow = image.GetBuffer()->GetBufferPointer() + size_t{y} * image.GetLinePitch(0);
    return image.GetBytesPerPixel() == 1 ? pRow[x] : reinterpret_cast<const uint16_t*>(pRow)[x];
}

} // namespace zv::test
