#pragma once

#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/imageProcessingErrors.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// What the image filters share to reach the samples of a layout. Line pitches and channel offsets come from the
// layout and may be odd, so a row of 2- or 4-byte samples may start at any byte: such samples are read and written
// through memcpy, never through a typed pointer.
namespace zv {

// The data address of the layout's buffer; null without buffer and for a buffer that holds no memory, whose data
// address is computed from nothing.
inline uint8_t* imageDataOf(const CImageLayout2D& layout)
{
    const CBuffer* const pBuffer = layout.GetBuffer();
    return pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr ? pBuffer->GetBufferPointer() : nullptr;
}

// The address of the layout's first channel; null without data.
inline uint8_t* firstChannelOf(const CImageLayout2D& layout)
{
    uint8_t* const pData = imageDataOf(layout);
    return pData != nullptr ? pData + layout.GetChannelOffset(0) : nullptr;
}

// A 64-bit image dimension or count as int32_t; throws EImageProcessing from "DoExecute" ("The image is too large
// (<pWhat>)") when it does not fit.
inline int32_t checkedInt32(int64_t value, const char* pWhat)
{
    if (value < 0 || value > std::numeric_limits<int32_t>::max()) {
        ThrowImageProcessingException("DoExecute", std::string("The image is too large (") + pWhat + ")");
    }
    return static_cast<int32_t>(value);
}

// imageDataOf for a filter's input or output; throws EImageProcessing from pSource when there is none.
inline uint8_t* requireImageData(const char* pSource, const CImageLayout2D& layout)
{
    uint8_t* const pData = imageDataOf(layout);
    if (pData == nullptr) {
        ThrowImageProcessingException(pSource, "Either source or destination pointer is null");
    }
    return pData;
}

template <typename T> inline T loadSample(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <typename T> inline void storeSample(uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Sample i of a row of T samples starting at pRow.
template <typename T> inline T loadSample(const uint8_t* pRow, int64_t i)
{
    return loadSample<T>(pRow + i * static_cast<int64_t>(sizeof(T)));
}

template <typename T> inline void storeSample(uint8_t* pRow, int64_t i, T value)
{
    storeSample<T>(pRow + i * static_cast<int64_t>(sizeof(T)), value);
}

// Whether rows pitch bytes apart from pFirstRow on all start at a multiple of sampleBytes.
inline bool isRowAligned(const uint8_t* pFirstRow, int64_t pitch, size_t sampleBytes)
{
    return reinterpret_cast<uintptr_t>(pFirstRow) % sampleBytes == 0 && static_cast<uint64_t>(pitch) % sampleBytes == 0;
}

inline bool isBayerParity(int32_t parity)
{
    return parity >= bmpGR && parity <= bmpGB;
}

// Whether the layout is a Bayer mosaic: its parity attribute holds one of the four parities, which parity receives.
// An attribute with any other value describes no mosaic.
inline bool hasBayerParity(const CImageLayout2D& layout, int32_t& parity)
{
    int32_t value = 0;
    if (!layout.GetAttribute(ilaBayerMosaicParity, value) || !isBayerParity(value)) {
        return false;
    }
    parity = value;
    return true;
}

} // namespace zv
