/*
 * Checks that an image buffer can be read as its pixel format demands, then converts it row by row
 * to 8-bit red, green and blue. The table in traitsOf drives the check and the shift, while the
 * switch in convertToRgbRows picks the converter. The converters do no bounds checks of their own,
 * so hasDisplayableLayout has to accept the buffer before one of them runs. Each converter hands a
 * row function to forEachRow, which may run it on several threads; a row function reads the shared
 * input and writes only its own output row.
 */
#include "displayConversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <omp.h>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace {

// load16 and load32 copy sample bytes straight into integers, which gives the right value only
// where the low byte comes first.
static_assert(std::endian::native == std::endian::little, "samples are read as little-endian values");

using std::int64_t;

// The fewest pixels worth a thread of their own.
constexpr int64_t kMinPixelsPerThread = 32768;

// Selects which size rule hasDisplayableLayout applies.
enum class TLayout
{
    // One plane at vpData, its rows spaced by the line pitch of channel 0.
    kPacked,
    // Three planes, each with a line pitch of its own.
    kPlanar,
    // Mono12Packed: one gap-free run of pixels from vpData; the line pitch is not used.
    kPackedRun
};

// The layout check uses groupBytes and groupPixels only for kPacked; for the other layouts it
// computes the sizes itself.
struct FormatTraits
{
    TLayout layout;
    // kPacked: bytes per pixel, or for 4:2:2 and 4:1:1 formats the bytes per group of groupPixels pixels.
    int groupBytes;
    int groupPixels;
    // Bits above the 8 most significant ones that the shift removes; 0 without shift.
    int shiftBits;
};

// The traits of a displayable format; false for the others.
bool traitsOf(int pixelFormat, FormatTraits& traits)
{
    // The one list that decides which formats count as displayable. A format added here also needs
    // a case in convertToRgbRows, or it passes the layout check and still ends in -1.
    switch (pixelFormat) {
    case ibpfMono8:
        traits = {TLayout::kPacked, 1, 1, 0};
        return true;
    case ibpfMono10:
        traits = {TLayout::kPacked, 2, 1, 2};
        return true;
    case ibpfMono12:
        traits = {TLayout::kPacked, 2, 1, 4};
        return true;
    case ibpfMono14:
        traits = {TLayout::kPacked, 2, 1, 6};
        return true;
    case ibpfMono16:
        traits = {TLayout::kPacked, 2, 1, 8};
        return true;
    case ibpfMono32:
        traits = {TLayout::kPacked, 4, 1, 24};
        return true;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        // Two 12-bit pixels share three bytes, and the 4 bits above the top 8 are shifted out.
        traits = {TLayout::kPackedRun, 3, 2, 4};
        return true;
    case ibpfRGBx888Packed:
        traits = {TLayout::kPacked, 4, 1, 0};
        return true;
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
        traits = {TLayout::kPacked, 3, 1, 0};
        return true;
    case ibpfRGB101010Packed:
        traits = {TLayout::kPacked, 6, 1, 2};
        return true;
    case ibpfRGB121212Packed:
        traits = {TLayout::kPacked, 6, 1, 4};
        return true;
    case ibpfRGB141414Packed:
        traits = {TLayout::kPacked, 6, 1, 6};
        return true;
    case ibpfRGB161616Packed:
        traits = {TLayout::kPacked, 6, 1, 8};
        return true;
    case ibpfBGR101010Packed_V2:
        // Three 10-bit channels lie in one 32-bit word, hence 4 bytes per pixel where the other
        // 10-bit RGB format takes 6.
        traits = {TLayout::kPacked, 4, 1, 2};
        return true;
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        traits = {TLayout::kPacked, 6, 1, 2};
        return true;
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        // Two pixels share one U and one V: four samples of one byte for every two pixels.
        traits = {TLayout::kPacked, 4, 2, 0};
        return true;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        traits = {TLayout::kPacked, 8, 2, 2};
        return true;
    case ibpfYUV411_UYYVYY_Packed:
        traits = {TLayout::kPacked, 6, 4, 0};
        return true;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
    case ibpfYUV422Planar:
        traits = {TLayout::kPlanar, 1, 1, 0};
        return true;
    default:
        return false;
    }
}

// Whether a plane of rowBytes per row, at offset from vpData with the pitch, lies within size bytes.
bool isPlaneInside(int64_t offset, int64_t pitch, int64_t rowBytes, int64_t height, int64_t size)
{
    // The last row needs only rowBytes, not a full pitch, so a buffer that ends without trailing
    // padding passes. With offset 0, pitch 100, rowBytes 90 and height 3, the plane ends at 200 +
    // 90 = 290 bytes.
    return offset >= 0 && pitch >= rowBytes && offset + pitch * (height - 1) + rowBytes <= size;
}

uint16_t load16(const unsigned char* p)
{
    uint16_t value;
    // memcpy allows any address; a cast to uint16_t* would need an aligned one, which neither
    // vpData nor an odd line pitch guarantees.
    std::memcpy(&value, p, sizeof(value));
    return value;
}

uint32_t load32(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Brings a deep sample down to a byte, saturating instead of wrapping. When less is shifted out
// than the full amount, bright samples exceed 255: at shift 2, a 12-bit sample of 1000 gives 250,
// while 1100 gives 275 and is shown as 255. A plain cast would turn that 275 into 19, a dark pixel
// in a bright area.
unsigned char shifted(uint32_t sample, int shift)
{
    const uint32_t value = sample >> shift;
    return static_cast<unsigned char>(value > 255 ? 255 : value);
}

// Drops the fraction towards zero and then clamps, so 94.19 becomes 94, and the negative or too
// large results that strong chroma produces become 0 or 255.
unsigned char truncatedToByte(double value)
{
    const int truncated = static_cast<int>(value);
    return static_cast<unsigned char>(std::clamp(truncated, 0, 255));
}

// Y, U, V (0 ... 255) to R, G, B: each product added with one rounding, in the order the formula reads.
void yuvToRgb(int y, int u, int v, unsigned char* pOut)
{
    // Chroma is centred on 128, so u = v = 128 gives grey. For y = 100, u = 128, v = 138, red is
    // 100 + 11.4, stored as 111, green is 100 - 5.81, stored as 94, and blue stays 100.
    const double luma = y;
    const double chromaU = u - 128;
    const double chromaV = v - 128;
    pOut[0] = truncatedToByte(std::fma(1.14, chromaV, luma));
    // The U term is added to luma first and the V term to that rounded sum; swapping them could
    // change the last bit and, near a whole number, the truncated byte.
    pOut[1] = truncatedToByte(std::fma(-0.581, chromaV, std::fma(-0.394, chromaU, luma)));
    pOut[2] = truncatedToByte(std::fma(2.032, chromaU, luma));
}

void setGrey(unsigned char* pOut, unsigned char value)
{
    pOut[0] = value;
    pOut[1] = value;
    pOut[2] = value;
}

void setRgb(unsigned char* pOut, unsigned char red, unsigned char green, unsigned char blue)
{
    pOut[0] = red;
    pOut[1] = green;
    pOut[2] = blue;
}

// Calls convertRow(row, output row) for every row, the rows divided statically among the OpenMP threads: as many as
// the image has blocks of kMinPixelsPerThread pixels, at most omp_get_max_threads(). Small images stay on the
// calling thread, where waking a team would cost more than their conversion.
template <typename TConvertRow>
void forEachRow(int width, int height, const RgbRows& rows, const TConvertRow& convertRow)
{
    // The product is formed in 64 bits. An image of 640 x 480 gives 307200 / 32768 = 9 blocks, so
    // up to 9 threads; one of 200 x 100 gives 0, which the clamp raises to 1.
    const int64_t blocks = static_cast<int64_t>(width) * height / kMinPixelsPerThread;
    const int threads = static_cast<int>(std::clamp<int64_t>(blocks, 1, omp_get_max_threads()));
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    // Rows need no locking as long as rowStride leaves room for the 3 * width bytes each one
    // writes.
    for (int row = 0; row < height; ++row)
        convertRow(row, rows.pFirstRow + row * rows.rowStride);
}

// Every pixel from its own bytes at pixel start x * bytesPerPixel of its row: convertPixel(source, output).
template <int kBytesPerPixel, typename TConvertPixel>
void convertPerPixel(const ImageBuffer& buffer, const RgbRows& rows, const TConvertPixel& convertPixel)
{
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    // Held as ptrdiff_t so that row * pitch is computed at pointer width and cannot overflow int
    // in a large buffer.
    const std::ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
    const int width = buffer.iWidth;
    // The lambda captures by reference, which is fine because forEachRow returns only after the
    // last row is done.
    forEachRow(width, buffer.iHeight, rows, [&](int row, unsigned char* pOut) {
        const unsigned char* pIn = pData + row * pitch;
        for (int x = 0; x < width; ++x, pIn += kBytesPerPixel, pOut += 3)
            convertPixel(pIn, pOut);
    });
}

// Row kernels of the two formats cameras stream most, which a display must keep up with.
using RowKernel = void (*)(const unsigned char* pIn, unsigned char* pOut, int width);

// Portable version, which also finishes the pixels that the vector version leaves over.
void greyRow(const unsigned char* pIn, unsigned char* pOut, int width)
{
    // The index 3 * x stays within int because hasDisplayableLayout limits an image, and so its
    // width, to 2^28 pixels.
    for (int x = 0; x < width; ++x)
        setGrey(pOut + 3 * x, pIn[x]);
}

// Blue, green, red to red, green, blue.
void swappedRow(const unsigned char* pIn, unsigned char* pOut, int width)
{
    for (int x = 0; x < width; ++x)
        setRgb(pOut + 3 * x, pIn[3 * x + 2], pIn[3 * x + 1], pIn[3 * x]);
}

#if defined(__x86_64__)
// 16 pixels per step: three shuffles spread them over 48 output bytes.
__attribute__((target("ssse3"))) void greyRowSsse3(const unsigned char* pIn, unsigned char* pOut, int width)
{
    // Each index names the input pixel copied to that output byte, three times per pixel. As 16 is
    // no multiple of 3, pixels 5 and 10 straddle two vectors: pixel 5 has one byte in the first
    // and two in the second.
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    int x = 0;
    // A step runs only when 16 whole pixels remain, so no load or store passes the end of the row.
    // Width 40 takes steps at 0 and 16 and leaves 8 pixels to greyRow.
    for (; x + 16 <= width; x += 16) {
        // Unaligned loads and stores are required, since neither the rows nor the output positions
        // are known to start on a 16-byte boundary.
        const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + x));
        auto* const pTarget = reinterpret_cast<__m128i*>(pOut + 3 * x);
        _mm_storeu_si128(pTarget, _mm_shuffle_epi8(grey, first));
        _mm_storeu_si128(pTarget + 1, _mm_shuffle_epi8(grey, second));
        _mm_storeu_si128(pTarget + 2, _mm_shuffle_epi8(grey, third));
    }
    greyRow(pIn + x, pOut + 3 * x, width - x);
}

// 16 pixels (48 bytes) per step: each output vector gathers its bytes from the input vectors they lie in.
__attribute__((target("ssse3"))) void swappedRowSsse3(const unsigned char* pIn, unsigned char* pOut, int width)
{
    // A shuffle index with its top bit set yields a zero byte, so the partial results below can be
    // merged with OR.
    constexpr char z = -128;
    // The names read as output vector from input vector. Pixels 0 to 4 lie wholly in the first 16
    // bytes; pixel 5 covers input bytes 15 to 17, so its red, byte 17, comes from index 1 of the
    // second input vector.
    const __m128i out0From0 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, z);
    const __m128i out0From1 = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, 1);
    // Supplies only the blue of pixel 5, input byte 15, which belongs at output byte 17.
    const __m128i out1From0 = _mm_setr_epi8(z, 15, z, z, z, z, z, z, z, z, z, z, z, z, z, z);
    const __m128i out1From1 = _mm_setr_epi8(0, z, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, z, 15);
    // Supplies only the red of pixel 10, input byte 32, the first byte of the third input vector.
    const __m128i out1From2 = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, z, z, 0, z);
    const __m128i out2From1 = _mm_setr_epi8(14, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z);
    const __m128i out2From2 = _mm_setr_epi8(z, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const auto* const pSource = reinterpret_cast<const __m128i*>(pIn + 3 * x);
        const __m128i in0 = _mm_loadu_si128(pSource);
        const __m128i in1 = _mm_loadu_si128(pSource + 1);
        const __m128i in2 = _mm_loadu_si128(pSource + 2);
        auto* const pTarget = reinterpret_cast<__m128i*>(pOut + 3 * x);
        // For every output byte exactly one of the combined masks holds a real index, so the OR
        // never mixes two samples. A changed mask has to keep that.
        _mm_storeu_si128(pTarget, _mm_or_si128(_mm_shuffle_epi8(in0, out0From0), _mm_shuffle_epi8(in1, out0From1)));
        _mm_storeu_si128(pTarget + 1,
                         _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in0, out1From0), _mm_shuffle_epi8(in1, out1From1)),
                                      _mm_shuffle_epi8(in2, out1From2)));
        _mm_storeu_si128(pTarget + 2, _mm_or_si128(_mm_shuffle_epi8(in1, out2From1), _mm_shuffle_epi8(in2, out2From2)));
    }
    // Handles the last 0 to 15 pixels; with a width of 0 left the loop in swappedRow does nothing.
    swappedRow(pIn + 3 * x, pOut + 3 * x, width - x);
}

// Queries the processor on the first call and keeps the answer. The SSSE3 kernels carry their own
// target attribute, so they may be called only after this has returned true.
bool hasSsse3()
{
    static const bool isSupported = __builtin_cpu_supports("ssse3");
    return isSupported;
}
#endif

// The kernel is chosen once per image, before the rows are shared out, not for each row.
RowKernel greyKernel()
{
#if defined(__x86_64__)
    if (hasSsse3())
        return greyRowSsse3;
#endif
    return greyRow;
}

RowKernel swappedKernel()
{
#if defined(__x86_64__)
    if (hasSsse3())
        return swappedRowSsse3;
#endif
    return swappedRow;
}

// The kernel gets the pixel width, not the pitch, so padding at the end of an input row is never
// converted.
void convertByRows(const ImageBuffer& buffer, const RgbRows& rows, RowKernel kernel)
{
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    const std::ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
    const int width = buffer.iWidth;
    forEachRow(width, buffer.iHeight, rows,
               [&](int row, unsigned char* pOut) { kernel(pData + row * pitch, pOut, width); });
}

void convertMono8(const ImageBuffer& buffer, const RgbRows& rows)
{
    convertByRows(buffer, rows, greyKernel());
}

void convertRGB888Packed(const ImageBuffer& buffer, const RgbRows& rows)
{
    convertByRows(buffer, rows, swappedKernel());
}

// The bytes already lie in output order, red first, so a row is copied as it is. Rows are copied
// one at a time because the input pitch and the output stride may differ.
void convertBGR888Packed(const ImageBuffer& buffer, const RgbRows& rows)
{
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    const std::ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(buffer.iWidth);
    forEachRow(buffer.iWidth, buffer.iHeight, rows,
               [&](int row, unsigned char* pOut) { std::memcpy(pOut, pData + row * pitch, rowBytes); });
}

void convertMono12Packed(const ImageBuffer& buffer, const RgbRows& rows, int shift, bool isV1)
{
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    const int width = buffer.iWidth;
    forEachRow(width, buffer.iHeight, rows, [&](int row, unsigned char* pOut) {
        // Rows are located by pixel index, as the run has no padding between them. At width 5, row
        // 1 starts at pixel 5, an odd one, in the middle byte of a three-byte group; the pixel
        // functions deal with that from the index alone.
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            const unsigned short value =
                isV1 ? mono12PackedV1Pixel(pData, first + x) : mono12PackedV2Pixel(pData, first + x);
            setGrey(pOut + 3 * x, shifted(value, shift));
        }
    });
}

// Planar formats: plane 0 at vpData itself (its channel offset is not used), planes 1 and 2 at their offsets; the
// chroma planes of YUV422Planar hold one sample per two pixels.
void convertPlanar(const ImageBuffer& buffer, const RgbRows& rows, bool isYUV422)
{
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    const ChannelData* const pChannels = buffer.pChannels;
    const int width = buffer.iWidth;
    forEachRow(width, buffer.iHeight, rows, [&](int row, unsigned char* pOut) {
        // Each plane uses its own pitch, so the chroma planes may be spaced differently from plane
        // 0.
        const unsigned char* const p0 = pData + row * static_cast<std::ptrdiff_t>(pChannels[0].iLinePitch);
        const unsigned char* const p1 =
            pData + pChannels[1].iChannelOffset + row * static_cast<std::ptrdiff_t>(pChannels[1].iLinePitch);
        const unsigned char* const p2 =
            pData + pChannels[2].iChannelOffset + row * static_cast<std::ptrdiff_t>(pChannels[2].iLinePitch);
        if (isYUV422) {
            for (int x = 0; x < width; ++x)
                yuvToRgb(p0[x], p1[x / 2], p2[x / 2], pOut + 3 * x);
        } else {
            for (int x = 0; x < width; ++x)
                setRgb(pOut + 3 * x, p0[x], p1[x], p2[x]);
        }
    });
}

// 4:2:2 pairs of samples in the order Y0 U Y1 V (or U Y0 V Y1); a pair of an odd width's last pixel is read whole.
template <bool kIsUYVY, bool kIs16Bit>
void convertYUV422Pairs(const ImageBuffer& buffer, const RgbRows& rows, int shift)
{
    constexpr int kSampleBytes = kIs16Bit ? 2 : 1;
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    const std::ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
    const int width = buffer.iWidth;
    // The index counts samples, not bytes. The 8-bit variants ignore the shift, which
    // appliedShiftFor returns as 0 for them.
    const auto sample = [shift](const unsigned char* p, int index) -> int {
        return kIs16Bit ? shifted(load16(p + 2 * index), shift) : p[index];
    };
    forEachRow(width, buffer.iHeight, rows, [&](int row, unsigned char* pOut) {
        const unsigned char* pPair = pData + row * pitch;
        // An odd width takes one more pair: width 5 runs for x = 0, 2 and 4 and reads three pairs,
        // 12 bytes of 8-bit samples. The layout check rounds up in the same way.
        for (int x = 0; x < width; x += 2, pPair += 4 * kSampleBytes, pOut += 6) {
            const int y0 = sample(pPair, kIsUYVY ? 1 : 0);
            const int u = sample(pPair, kIsUYVY ? 0 : 1);
            const int y1 = sample(pPair, kIsUYVY ? 3 : 2);
            const int v = sample(pPair, kIsUYVY ? 2 : 3);
            yuvToRgb(y0, u, v, pOut);
            // For an odd width the second pixel of the last pair does not exist, and writing it
            // would run 3 bytes past the pixels of the row.
            if (x + 1 < width)
                yuvToRgb(y1, u, v, pOut + 3);
        }
    });
}

// One sample of each of Y, U, V per pixel, at the sample positions given.
template <int kY, int kU, int kV, bool kIs16Bit>
void convertYUV444Packed(const ImageBuffer& buffer, const RgbRows& rows, int shift)
{
    // The sample positions are template arguments, so one body serves both the Y U V and the U Y V
    // order without a test per pixel.
    if constexpr (kIs16Bit) {
        convertPerPixel<6>(buffer, rows, [shift](const unsigned char* p, unsigned char* pOut) {
            yuvToRgb(shifted(load16(p + 2 * kY), shift), shifted(load16(p + 2 * kU), shift),
                     shifted(load16(p + 2 * kV), shift), pOut);
        });
    } else {
        convertPerPixel<3>(buffer, rows,
                           [](const unsigned char* p, unsigned char* pOut) { yuvToRgb(p[kY], p[kU], p[kV], pOut); });
    }
}

// Groups of four pixels in six bytes U Y0 Y1 V Y2 Y3.
void convertYUV411(const ImageBuffer& buffer, const RgbRows& rows)
{
    // Byte positions of the four luma samples within a group; U is at 0 and V at 3.
    static constexpr int kLumaPosition[4] = {1, 2, 4, 5};
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    const std::ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
    const int width = buffer.iWidth;
    forEachRow(width, buffer.iHeight, rows, [&](int row, unsigned char* pOut) {
        const unsigned char* const pRow = pData + row * pitch;
        for (int x = 0; x < width; ++x) {
            // For x = 6 the group starts at byte 6, luma is at 6 + 4 = 10, U at 6 and V at 9. A
            // last group with fewer than four pixels works too, as the loop is bounded by the
            // width.
            const unsigned char* const pGroup = pRow + (x / 4) * 6;
            yuvToRgb(pGroup[kLumaPosition[x % 4]], pGroup[0], pGroup[3], pOut + 3 * x);
        }
    });
}

} // namespace

bool isDisplayablePixelFormat(int pixelFormat)
{
    FormatTraits traits;
    return traitsOf(pixelFormat, traits);
}

bool hasDisplayableLayout(const ImageBuffer& buffer)
{
    FormatTraits traits;
    // The format, pointer and sizes are tested first, because the arithmetic below relies on a
    // width and height of at least 1 and a size that is not negative.
    if (!traitsOf(buffer.pixelFormat, traits) || buffer.vpData == nullptr || buffer.iWidth < 1 || buffer.iHeight < 1 ||
        buffer.iSize < 0)
        return false;
    const int64_t width = buffer.iWidth;
    const int64_t height = buffer.iHeight;
    const int64_t size = buffer.iSize;
    // Also bounds the products and indices computed later, here and in the row functions.
    if (width * height > kMaxDisplayPixelCount)
        return false;
    // Decided before the channel records are looked at, since these formats do not use them. The
    // run takes 1.5 bytes per pixel, rounded up: 5 x 3 pixels need (45 + 1) / 2 = 23 bytes.
    if (traits.layout == TLayout::kPackedRun)
        return (3 * width * height + 1) / 2 <= size;
    if (buffer.iChannelCount < 1 || buffer.pChannels == nullptr)
        return false;
    const ChannelData* const pChannels = buffer.pChannels;
    if (traits.layout == TLayout::kPacked) {
        // Rounds up to whole groups: width 5 makes 3 pairs of 4 bytes in 8-bit 4:2:2 and 2 groups
        // of 6 bytes in 4:1:1, 12 bytes either way.
        const int64_t groups = (width + traits.groupPixels - 1) / traits.groupPixels;
        return isPlaneInside(0, pChannels[0].iLinePitch, groups * traits.groupBytes, height, size);
    }
    // Plane 0 is checked at offset 0, not at its channel offset, because convertPlanar reads it
    // from vpData itself.
    if (buffer.iChannelCount < 3 || !isPlaneInside(0, pChannels[0].iLinePitch, width, height, size))
        return false;
    // Only YUV422Planar has chroma rows of half width; in the planar RGB formats planes 1 and 2
    // are as wide as plane 0.
    const int64_t chromaBytes = buffer.pixelFormat == ibpfYUV422Planar ? (width + 1) / 2 : width;
    for (int channel = 1; channel < 3; ++channel)
        if (!isPlaneInside(pChannels[channel].iChannelOffset, pChannels[channel].iLinePitch, chromaBytes, height, size))
            return false;
    return true;
}

int appliedShiftFor(int pixelFormat, int shiftValue)
{
    FormatTraits traits;
    if (!traitsOf(pixelFormat, traits) || traits.shiftBits == 0)
        return 0;
    // A larger shift value brightens the picture until nothing is shifted out. Mono12 has a shift
    // of 4 at value 0, 2 at value 2 and 0 from value 4 on, where max prevents a negative shift.
    return std::max(traits.shiftBits - shiftValue, 0);
}

int convertToRgbRows(const ImageBuffer& buffer, int shiftValue, const RgbRows& rows)
{
    // Has to come before the first converter call, as this is the only bounds check on the input.
    // The size of the output rows is not checked and remains up to the caller.
    if (!hasDisplayableLayout(buffer))
        return -1;
    const int shift = appliedShiftFor(buffer.pixelFormat, shiftValue);
    switch (buffer.pixelFormat) {
    case ibpfMono8:
        convertMono8(buffer, rows);
        break;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        convertPerPixel<2>(buffer, rows, [shift](const unsigned char* p, unsigned char* pOut) {
            setGrey(pOut, shifted(load16(p), shift));
        });
        break;
    case ibpfMono32:
        convertPerPixel<4>(buffer, rows, [shift](const unsigned char* p, unsigned char* pOut) {
            setGrey(pOut, shifted(load32(p), shift));
        });
        break;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        convertMono12Packed(buffer, rows, shift, buffer.pixelFormat == ibpfMono12Packed_V1);
        break;
    case ibpfRGBx888Packed:
        // Blue comes first in memory and is written last; the fourth byte of each pixel is
        // skipped.
        convertPerPixel<4>(buffer, rows,
                           [](const unsigned char* p, unsigned char* pOut) { setRgb(pOut, p[2], p[1], p[0]); });
        break;
    case ibpfRGB888Packed:
        convertRGB888Packed(buffer, rows);
        break;
    case ibpfBGR888Packed:
        convertBGR888Packed(buffer, rows);
        break;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        convertPerPixel<6>(buffer, rows, [shift](const unsigned char* p, unsigned char* pOut) {
            // The three 16-bit samples are stored blue, green, red, so red is read at byte 4 and
            // blue at byte 0.
            setRgb(pOut, shifted(load16(p + 4), shift), shifted(load16(p + 2), shift), shifted(load16(p), shift));
        });
        break;
    case ibpfBGR101010Packed_V2:
        convertPerPixel<4>(buffer, rows, [shift](const unsigned char* p, unsigned char* pOut) {
            const uint32_t word = load32(p);
            // Red is in bits 0 to 9, green in 10 to 19 and blue in 20 to 29. The masks keep the
            // neighbouring channel out, which would otherwise saturate the result; the top two
            // bits are ignored.
            setRgb(pOut, shifted(word & 0x3FF, shift), shifted((word >> 10) & 0x3FF, shift),
                   shifted((word >> 20) & 0x3FF, shift));
        });
        break;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        convertPlanar(buffer, rows, false);
        break;
    case ibpfYUV422Planar:
        convertPlanar(buffer, rows, true);
        break;
    case ibpfYUV422Packed:
        convertYUV422Pairs<false, false>(buffer, rows, shift);
        break;
    case ibpfYUV422_UYVYPacked:
        convertYUV422Pairs<true, false>(buffer, rows, shift);
        break;
    case ibpfYUV422_10Packed:
        convertYUV422Pairs<false, true>(buffer, rows, shift);
        break;
    case ibpfYUV422_UYVY_10Packed:
        convertYUV422Pairs<true, true>(buffer, rows, shift);
        break;
    case ibpfYUV444Packed:
        convertYUV444Packed<0, 1, 2, false>(buffer, rows, shift);
        break;
    case ibpfYUV444_UYVPacked:
        convertYUV444Packed<1, 0, 2, false>(buffer, rows, shift);
        break;
    case ibpfYUV444_10Packed:
        convertYUV444Packed<0, 1, 2, true>(buffer, rows, shift);
        break;
    case ibpfYUV444_UYV_10Packed:
        convertYUV444Packed<1, 0, 2, true>(buffer, rows, shift);
        break;
    case ibpfYUV411_UYYVYY_Packed:
        convertYUV411(buffer, rows);
        break;
    // Reports a format without a converter in the same way as a refused buffer.
    default:
        return -1;
    }
    return shift;
}

// For the formats deeper than 8 bits, the depth less 8 equals shiftBits in traitsOf, for example
// 12 - 8 = 4 for Mono12. The two tables are separate, so a new deep format has to be entered in
// both.
int channelBitDepth(int pixelFormat)
{
    switch (pixelFormat) {
    case ibpfRaw:
        return 0;
    case ibpfMono10:
    case ibpfRGB101010Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        return 10;
    case ibpfMono12:
    case ibpfRGB121212Packed:
    // The packed formats count by the bits of a sample, 12, not by the space a pixel takes in
    // memory.
    case ibpfMono12Packed_V2:
    case ibpfMono12Packed_V1:
        return 12;
    case ibpfMono14:
    case ibpfRGB141414Packed:
        return 14;
    case ibpfMono16:
    case ibpfRGB161616Packed:
        return 16;
    case ibpfMono32:
        return 32;
    // Also covers values that are no known format, so a result of 8 does not show that a format
    // can be displayed; isDisplayablePixelFormat tells that.
    default:
        return 8;
    }
}
