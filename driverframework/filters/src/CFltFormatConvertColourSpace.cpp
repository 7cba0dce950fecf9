// The per-pixel RGB/YUV conversion of CFltFormatConvert for the sample widths and channel orders the primitives
// lack. Compiled with -ffp-contract=off: the fused multiply-adds below are the only ones, so that a target with FMA
// gives the same bytes.
#include "driverframework/CFltFormatConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::dataOf;

namespace {

constexpr int kSamplesPerPixel = 3;
// Positions of red, green and blue within a source pixel that starts with blue.
constexpr int kBGRSourceIndices[3] = {2, 1, 0};
constexpr int kYUVIndices[3] = {0, 1, 2};
// Positions at which Y, U and V are written: Y goes second, U first, V last.
constexpr int kUYVIndices[3] = {1, 0, 2};

// Drops the fraction and clamps to 0..maximum, so 254.9 gives 254 and -0.7 gives 0. The
// comparisons precede the cast because converting an out-of-range double to an integer is
// undefined.
template <typename T> T limited(double value, T maximum)
{
    const double t = std::trunc(value);
    return t <= 0.0 ? T{0} : (t >= static_cast<double>(maximum) ? maximum : static_cast<T>(t));
}

// Chroma is computed from the unrounded y. For 8-bit pure red, y is 76.245 and is stored as 76, u
// is 128 - 37 = 91, and v is 128 + 156 = 284, which is limited to 255.
template <typename T> void rgbToYUV(T r, T g, T b, T* pY, T* pU, T* pV, T offset, T maximum)
{
    // The nesting fixes where rounding happens; regrouping the terms can change the last bit and
    // with it a truncated sample.
    const double y = std::fma(0.114, b, std::fma(0.299, r, 0.587 * g));
    // The difference is truncated before the offset is added, so both signs round towards neutral:
    // -37.51 becomes -37 and gives 91, where truncating the sum would give 90.
    const double u = std::trunc((b - y) * 0.492) + offset;
    const double v = std::trunc((r - y) * 0.877) + offset;
    *pY = limited(y, maximum);
    *pU = limited(u, maximum);
    *pV = limited(v, maximum);
}

// Reverses rgbToYUV approximately, as truncation and clamping lose information. The red pixel
// stored as 76, 91, 255 comes back as 220, 16, 0.
template <typename T> void yuvToRGB(T y, T u, T v, T* pR, T* pG, T* pB, T offset, T maximum)
{
    // Removing the offset makes chroma signed around zero.
    const double uc = static_cast<double>(u) - offset;
    const double vc = static_cast<double>(v) - offset;
    *pR = limited(std::fma(1.14, vc, y), maximum);
    *pG = limited(std::fma(-0.581, vc, std::fma(-0.394, uc, y)), maximum);
    *pB = limited(std::fma(2.032, uc, y), maximum);
}

// Keeps every access within its own pixel; a negative index is refused too.
bool areIndicesInside(const int indices[3], int stride)
{
    return std::all_of(indices, indices + 3, [stride](int index) { return index >= 0 && index < stride; });
}

// Whether width pixels of stride samples of T fit into every one of height rows of layout.
template <typename T> bool holdsRows(const CImageLayout2D& layout, uint32_t width, uint32_t height, int stride)
{
    // The pitch is divided instead of multiplying the width, which avoids overflow. A pitch of
    // 1920 bytes with 2-byte samples and stride 3 holds 320 pixels. The stride must not be zero.
    return layout.GetHeight() >= height &&
           layout.GetLinePitch(0) / sizeof(T) / static_cast<uint32_t>(stride) >= uint64_t{width};
}

// Applies pixel to each pixel of the source size. The value range comes from the source depth
// alone, so the results have that depth whatever the destination's label says.
template <typename T>
void convertPacked(const CImageLayout2D& source, CImageLayout2D& destination, const int sourceIndices[3],
                   const int destinationIndices[3], int sourceStride, int destinationStride,
                   CFltFormatConvert::PixelFunction<T> pixel)
{
    constexpr unsigned kSampleBits = 8 * sizeof(T);
    const int bits = source.GetChannelBitDepth(0);
    // Comes before the shifts because a depth of 0 would make the count negative. It also refuses
    // depths such as 10 for byte samples.
    if (static_cast<unsigned>(static_cast<T>(bits - 1)) > kSampleBits) {
        throw std::invalid_argument("shift value too large for this data type");
    }
    // Half of the range is neutral chroma: 10 bits give an offset of 512 and a maximum of 1023.
    // The shift is done in 64 bits, so a depth of 16 yields 65535.
    const T offset = static_cast<T>(uint64_t{1} << (bits - 1));
    const T maximum = static_cast<T>((uint64_t{1} << bits) - 1);
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException("ColorSpaceConversionPacked", "Either source or destination pointer is null");
    }
    const uint32_t width = source.GetWidth();
    const uint32_t height = source.GetHeight();
    // The order of the tests matters: holdsRows divides by the stride, so strides below 1 have to
    // be caught first.
    if (pixel == nullptr || sourceStride < 1 || destinationStride < 1 ||
        !areIndicesInside(sourceIndices, sourceStride) || !areIndicesInside(destinationIndices, destinationStride) ||
        !holdsRows<T>(source, width, height, sourceStride) ||
        !holdsRows<T>(destination, width, height, destinationStride)) {
        ThrowImageProcessingException("ColorSpaceConversionPacked", "Invalid pixel indices, strides or image size");
    }
    const int s0 = sourceIndices[0];
    const int s1 = sourceIndices[1];
    const int s2 = sourceIndices[2];
    const int d0 = destinationIndices[0];
    const int d1 = destinationIndices[1];
    const int d2 = destinationIndices[2];
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const auto rows = static_cast<int64_t>(height);
    // The flag becomes true at 32768 pixels, for example 256 x 128. Each row derives its own
    // pointers from its index and writes only its own destination row, so rows may run in any
    // order.
    ForEachParallelIteration(rows, int64_t{width} * rows >= 32768, [&](int64_t row) {
        // Pitches are in bytes, so the row address is formed on byte pointers before the cast to
        // T.
        const T* s = reinterpret_cast<const T*>(pSource + static_cast<uint64_t>(row) * sourcePitch);
        T* d = reinterpret_cast<T*>(pDestination + static_cast<uint64_t>(row) * destinationPitch);
        for (uint32_t x = 0; x < width; ++x, s += sourceStride, d += destinationStride) {
            // The source samples are passed by value, so all three are read before the first
            // result is stored.
            pixel(s[s0], s[s1], s[s2], &d[d0], &d[d1], &d[d2], offset, maximum);
        }
    });
}

} // namespace

// Plain overloads around the template give each sample width an address that fits PixelFunction.
// The limits are supplied by convertPacked.
void CFltFormatConvert::RGBToYUVPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t* pY, uint8_t* pU, uint8_t* pV,
                                      uint8_t offset, uint8_t maximum)
{
    rgbToYUV(r, g, b, pY, pU, pV, offset, maximum);
}

// The same arithmetic for samples above 8 bits; offset and maximum carry the actual depth, such as
// 512 and 1023 for 10 bits.
void CFltFormatConvert::RGBToYUVPixel(uint16_t r, uint16_t g, uint16_t b, uint16_t* pY, uint16_t* pU, uint16_t* pV,
                                      uint16_t offset, uint16_t maximum)
{
    rgbToYUV(r, g, b, pY, pU, pV, offset, maximum);
}

// As a PixelFunction it receives Y, U, V in the order of the source indices and stores red, green,
// blue at the destination indices.
void CFltFormatConvert::YUVToRGBPixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* pR, uint8_t* pG, uint8_t* pB,
                                      uint8_t offset, uint8_t maximum)
{
    yuvToRGB(y, u, v, pR, pG, pB, offset, maximum);
}

void CFltFormatConvert::YUVToRGBPixel(uint16_t y, uint16_t u, uint16_t v, uint16_t* pR, uint16_t* pG, uint16_t* pB,
                                      uint16_t offset, uint16_t maximum)
{
    yuvToRGB(y, u, v, pR, pG, pB, offset, maximum);
}

template <typename T>
void CFltFormatConvert::ColorSpaceConversionPacked(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   const int sourceIndices[3], const int destinationIndices[3],
                                                   int sourceStride, int destinationStride, PixelFunction<T> pixel)
{
    convertPacked(source, destination, sourceIndices, destinationIndices, sourceStride, destinationStride, pixel);
}

// The template body is defined in this source file, so other source files can link only against
// the sample types instantiated here.
template void CFltFormatConvert::ColorSpaceConversionPacked<uint8_t>(const CImageLayout2D&, CImageLayout2D&,
                                                                     const int[3], const int[3], int, int,
                                                                     PixelFunction<uint8_t>);
template void CFltFormatConvert::ColorSpaceConversionPacked<uint16_t>(const CImageLayout2D&, CImageLayout2D&,
                                                                      const int[3], const int[3], int, int,
                                                                      PixelFunction<uint16_t>);

// Shorthand for 2-byte RGB with blue first, used by handle2ByteRGB for the 10-bit YUV 4:4:4
// formats. Both sides have three samples per pixel; the flag changes only where Y and U are
// written.
void CFltFormatConvert::ColorSpaceConversionPacked(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   bool isUYVDestination)
{
    // The explicit uint16_t fixes the PixelFunction type, which in turn selects the 16-bit
    // overload of RGBToYUVPixel.
    ColorSpaceConversionPacked<uint16_t>(source, destination, kBGRSourceIndices,
                                         isUYVDestination ? kUYVIndices : kYUVIndices, kSamplesPerPixel,
                                         kSamplesPerPixel, &CFltFormatConvert::RGBToYUVPixel);
}

} // namespace zv
