#pragma once

// Readers of the samples of one pixel of an analysed image, for the analyses' per-format loops: setRow(y) once per row,
// then read(x, samples) per pixel of that row fills the pixel's samples. The caller has checked the buffer
// (isAnalysableBuffer) and keeps x and y inside the image.

#include "displayConversion.h"
#include "imageSamples.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace analysisReaders {

struct PackedReader
{
    const ImageBuffer& buffer;
    const unsigned char* pRow = nullptr;
    void setRow(int y) { pRow = planeRow(buffer, 0, y); }
};

template <typename Sample> struct MonoReader : PackedReader
{
    unsigned int highest;
    void read(int x, unsigned int* pSamples) const
    {
        Sample value;
        std::memcpy(&value, pRow + sizeof(Sample) * static_cast<size_t>(x), sizeof value);
        pSamples[0] = std::min<unsigned int>(value, highest);
    }
};

struct Mono12PackedReader
{
    const ImageBuffer& buffer;
    bool isV1;
    std::int64_t rowStart = 0;
    void setRow(int y) { rowStart = static_cast<std::int64_t>(buffer.iWidth) * y; }
    void read(int x, unsigned int* pSamples) const
    {
        const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
        const std::int64_t n = rowStart + x;
        pSamples[0] = isV1 ? mono12PackedV1Pixel(pData, n) : mono12PackedV2Pixel(pData, n);
    }
};

// Three bytes per pixel at byte offsets; sample c from byte index[c].
struct Bytes3Reader : PackedReader
{
    int pixelBytes;
    int index[3];
    void read(int x, unsigned int* pSamples) const
    {
        const unsigned char* const p = pRow + static_cast<size_t>(pixelBytes) * x;
        for (int c = 0; c < 3; ++c)
            pSamples[c] = p[index[c]];
    }
};

// Three 16-bit words per pixel; sample c from word index[c], limited to highest.
struct Words3Reader : PackedReader
{
    int index[3];
    unsigned int highest;
    void read(int x, unsigned int* pSamples) const
    {
        const unsigned char* const p = pRow + 6 * static_cast<size_t>(x);
        for (int c = 0; c < 3; ++c)
            pSamples[c] = std::min(loadSample16(p + 2 * index[c]), highest);
    }
};

struct Bgr101010Reader : PackedReader
{
    void read(int x, unsigned int* pSamples) const
    {
        const std::uint32_t v = loadWord32(pRow + 4 * static_cast<size_t>(x));
        pSamples[0] = v & 0x3FF;
        pSamples[1] = (v >> 10) & 0x3FF;
        pSamples[2] = (v >> 20) & 0x3FF;
    }
};

// Planes 0 to 2; chroma planes at x / 2 with halvedChroma.
struct PlanarReader
{
    const ImageBuffer& buffer;
    bool isHalvedChroma;
    const unsigned char* pRows[3] = {};
    void setRow(int y)
    {
        for (int c = 0; c < 3; ++c)
            pRows[c] = planeRow(buffer, c, y);
    }
    void read(int x, unsigned int* pSamples) const
    {
        pSamples[0] = pRows[0][x];
        const int chromaX = isHalvedChroma ? x / 2 : x;
        pSamples[1] = pRows[1][chromaX];
        pSamples[2] = pRows[2][chromaX];
    }
};

// 4:2:2 pairs of bytes (sampleBytes 1) or 16-bit words (2): Y at the pixel's sample yIndex, U and V at the pair's
// samples uIndex and vIndex; channels Y, U, V go to samples yChannel, uChannel, vChannel.
struct Yuv422Reader : PackedReader
{
    int sampleBytes;
    int yIndex;
    int uIndex;
    int vIndex;
    int yChannel;
    int uChannel;
    int vChannel;
    unsigned int sampleAt(const unsigned char* p, int index) const
    {
        return sampleBytes == 1 ? p[index] : loadSample16(p + 2 * index);
    }
    void read(int x, unsigned int* pSamples) const
    {
        const unsigned char* const pPixel = pRow + 2 * sampleBytes * static_cast<size_t>(x);
        const unsigned char* const pPair = (x & 1) != 0 ? pPixel - 2 * sampleBytes : pPixel;
        pSamples[yChannel] = sampleAt(pPixel, yIndex);
        pSamples[uChannel] = sampleAt(pPair, uIndex);
        pSamples[vChannel] = sampleAt(pPair, vIndex);
    }
};

struct Yuv411Reader : PackedReader
{
    void read(int x, unsigned int* pSamples) const
    {
        const unsigned char* const pY = pRow + (x / 4) * kYuv411GroupBytes + kYuv411YOffset[x & 3];
        pSamples[1] = *pY;
        pSamples[0] = pY[kYuv411UFromY[x & 3]];
        pSamples[2] = pY[kYuv411VFromY[x & 3]];
    }
};

} // namespace analysisReaders
