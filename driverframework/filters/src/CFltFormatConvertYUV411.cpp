// Conversions of CFltFormatConvert from and into YUV 4:1:1 (groups of four pixels U, Y0, Y1, V, Y2, Y3 sharing one
// U and one V).
//
// A row holds (3 x width) / 2 bytes, so the last group of a width that is not a multiple of 4 is cut short: at
// width mod 4 = 1 or 2 it has no V byte, at width mod 4 = 1 or 3 the last pixel has no Y byte. Every reader and
// writer stays inside its rows: a reader gives a pixel without a V byte the neutral 128 and a pixel without a Y
// byte the Y of the pixel before it (0 at width 1); a writer fills the bytes of a short group that the row holds.
#include "driverframework/CFltFormatConvert.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "driverframework/BufferInstallationScope.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"
#include "yuvFormatConvertHelpers.h"

namespace zv {

using formatconvert::boundedRegion;
using formatconvert::forEachRow;
using formatconvert::isHighBitDepthRGB;
using formatconvert::isWideMono;
using formatconvert::kNeutralChroma;
using formatconvert::kRedBlueSwapOrder;
using formatconvert::kUYVOrder;
using formatconvert::kYUV444Order;
using formatconvert::planeOf;
using formatconvert::requireData;
using formatconvert::rowOf;

namespace {

// Stands in for the Y of a row that holds no Y byte at all. A row of one pixel has 3 x 1 / 2 = 1
// byte, and that byte is the U of its group.
constexpr uint8_t kMissingLuma = 0;
// Four pixels in six bytes are the 3 / 2 bytes per pixel from which rowBytesOf takes the length of
// a row. Pixel and byte positions step by these two constants together: the group of pixel 8
// starts at byte 8 / 4 x 6 = 12.
constexpr int32_t kGroupPixels = 4;
constexpr int32_t kGroupBytes = 6;
constexpr int32_t kUOffset = 0;
constexpr int32_t kVOffset = 3;
// Byte of the Y of pixel x mod 4 within its group.
constexpr int32_t kLumaOffset[4] = {1, 2, 4, 5};
// Pixel of the group (0 ... 3) whose Y a byte offset holds; -1 for the chroma bytes.
constexpr int32_t kPixelOfOffset[6] = {-1, 0, 1, -1, 2, 3};
// Refusals of HandleYUV411_UYYVYYPackedConversions.
constexpr int kLineYUV411ToYUV444Planar = 2480;
constexpr int kLineYUV411ToMono32 = 2486;

// Bytes of a 4:1:1 row of width pixels that a layout with line pitch holds.
int64_t rowBytesOf(int32_t width, uint64_t linePitch)
{
    // The width is widened to 64 bits before the multiplication, so 3 x width cannot overflow, and
    // the division rounds down: width 5 gives 15 / 2 = 7 bytes, one whole group and the U of the
    // next. A smaller line pitch wins, so bounds taken from this value stay inside the line.
    return static_cast<int64_t>(std::min<uint64_t>(linePitch, (3 * static_cast<uint64_t>(width)) / 2));
}

// One 4:1:1 source row: the samples of its pixels, inside the row's bytes.
class CYUV411Row
{
public:
    // Keeps the pointer without copying the row, so the bytes must outlive the object. The rows
    // below build it inside their row lambda, where the source layout is still in use.
    CYUV411Row(const uint8_t* pRow, int64_t rowBytes) : m_pRow(pRow), m_rowBytes(rowBytes) {}

    // Searches backwards from pixel x until a Y byte lies inside the row, which is how a cut-off
    // last pixel repeats its neighbour. The caller passes x >= 0; a negative x skips the loop and
    // gives kMissingLuma.
    uint8_t Y(int32_t x) const
    {
        for (; x >= 0; --x) {
            // At width 7 the row has 10 bytes. Pixel 6 maps to 1 x 6 + 4 = 10, just past the end,
            // so the loop steps back to pixel 5 at 1 x 6 + 2 = 8 and returns that byte.
            const int64_t at = int64_t{x / kGroupPixels} * kGroupBytes + kLumaOffset[x % kGroupPixels];
            if (at < m_rowBytes) {
                return m_pRow[at];
            }
        }
        return kMissingLuma;
    }
    uint8_t U(int32_t x) const { return chroma(x, kUOffset); }
    uint8_t V(int32_t x) const { return chroma(x, kVOffset); }

private:
    // The four pixels of a group give the same position, since x counts only through x / 4. At
    // width 6 the row has 9 bytes: pixels 4 and 5 find U at byte 6, while V would be byte 9 and
    // becomes the neutral value.
    uint8_t chroma(int32_t x, int32_t offset) const
    {
        const int64_t at = int64_t{x / kGroupPixels} * kGroupBytes + offset;
        return at < m_rowBytes ? m_pRow[at] : kNeutralChroma;
    }

    // Not owned; bytes at or beyond m_rowBytes are never read through it.
    const uint8_t* m_pRow;
    int64_t m_rowBytes;
};

// Pixels below this lie in whole groups whose bytes the row holds.
int32_t wholeGroupPixels(int32_t width)
{
    // The division comes first and drops the remainder, so width 7 gives 4 and width 3 gives 0.
    // The loops that run up to this limit index their group without a check against the row's byte
    // count; pixels from here on go through CYUV411Row, which has that check.
    return width / kGroupPixels * kGroupPixels;
}

// Refuses regions without one whole group. The conversions to packed 4:2:2 and 4:4:4 call it with
// the configured width, before boundedRegion is applied; the mono and planar conversions do not
// call it and handle widths 1 to 3 through their tail loops.
void requireGroupWidth(const char* routine, int32_t width)
{
    if (width < kGroupPixels) {
        ThrowImageProcessingExceptionWithCode(routine, kDevInputParamInvalid,
                                              "This function needs an input width greater than 3 in order to work");
    }
}

// Writes the 4:1:1 bytes of a row below rowBytes; sample(pixel, offset) gives the byte at offset (0 ... 5) of the
// group of pixel (a multiple of 4).
template <typename Sample> void writeYUV411Row(uint8_t* pOut, int64_t rowBytes, Sample&& sample)
{
    // A rowBytes of 0 writes nothing, so callers need no special case for a width that is a
    // multiple of 4. For widths with remainder 1, 2 or 3 and a pitch that covers the row, 1, 3 or
    // 4 bytes are left after the whole groups.
    for (int64_t at = 0; at < rowBytes; ++at) {
        // Byte 3 asks for pixel 0 at offset 3, the V; byte 7 would ask for pixel 4 at offset 1.
        // The pixel counts from the start of pOut, so a caller that passes a pointer into the
        // middle of a row adds its own first pixel.
        pOut[at] =
            sample(static_cast<int32_t>(at / kGroupBytes) * kGroupPixels, static_cast<int32_t>(at % kGroupBytes));
    }
}

} // namespace

// Copies the Y bytes and drops the chroma. Whole groups are copied by fixed offsets, and the up to
// three remaining pixels go through the checked reader, so any width is accepted.
void CFltFormatConvert::YUV411_UYYVYY_PackedToMono(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const auto data = requireData("YUV411_UYYVYY_PackedToMono", source, destination);
    const auto region = boundedRegion(m_regionSize, source, destination);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    // The 4:1:1 side sets the byte limit, so the pitch here is the source's. The conversions that
    // write 4:1:1 use the destination's pitch instead.
    const int64_t rowBytes = rowBytesOf(region.width, sourcePitch);
    const int32_t whole = wholeGroupPixels(region.width);
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const s = rowOf(data.pSource, sourcePitch, y);
        uint8_t* const d = rowOf(data.pDestination, destinationPitch, y);
        for (int32_t x = 0; x < whole; x += kGroupPixels) {
            const uint8_t* const group = s + x / kGroupPixels * kGroupBytes;
            d[x] = group[1];
            d[x + 1] = group[2];
            d[x + 2] = group[4];
            d[x + 3] = group[5];
        }
        const CYUV411Row row(s, rowBytes);
        // At width 7 this loop fills d[4] from byte 7 and d[5] from byte 8. The Y of pixel 6 would
        // be byte 10 of a 10-byte row, so d[6] repeats byte 8.
        for (int32_t x = whole; x < region.width; ++x) {
            d[x] = row.Y(x);
        }
    });
}

// Turns each 6-byte group into two 4-byte pixel pairs. Both pairs get the group's one U and one V,
// so chroma is repeated and not interpolated. isYUYV selects Y0 U Y1 V, otherwise U Y0 V Y1 is
// written.
void CFltFormatConvert::YUV411PackedToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   bool isYUYV)
{
    const auto data = requireData("YUV411PackedToYUV422Packed", source, destination);
    requireGroupWidth("YUV411PackedToYUV422Packed", m_regionSize.width);
    const auto region = boundedRegion(m_regionSize, source, destination);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int64_t rowBytes = rowBytesOf(region.width, sourcePitch);
    const int32_t whole = wholeGroupPixels(region.width);
    // Positions inside the two bytes of a pixel. They are complementary, so one loop body serves
    // both byte orders.
    const int32_t lumaAt = isYUYV ? 0 : 1;
    const int32_t chromaAt = isYUYV ? 1 : 0;
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const s = rowOf(data.pSource, sourcePitch, y);
        uint8_t* const d = rowOf(data.pDestination, destinationPitch, y);
        for (int32_t x = 0; x < whole; x += kGroupPixels) {
            const uint8_t* const group = s + x / kGroupPixels * kGroupBytes;
            // The output has two bytes per pixel, so pixel 4 starts at byte 8, while its source
            // group starts at byte 6.
            uint8_t* const pairs = d + 2 * x;
            pairs[lumaAt] = group[1];
            pairs[chromaAt] = group[0];
            pairs[2 + lumaAt] = group[2];
            pairs[2 + chromaAt] = group[3];
            pairs[4 + lumaAt] = group[4];
            pairs[4 + chromaAt] = group[0];
            pairs[6 + lumaAt] = group[5];
            pairs[6 + chromaAt] = group[3];
        }
        const CYUV411Row row(s, rowBytes);
        for (int32_t x = whole; x < region.width; ++x) {
            d[2 * x + lumaAt] = row.Y(x);
            // Even pixels carry U and odd ones V, as in the whole groups. At width 5 the last
            // pixel is number 4: it gets the U from byte 6 and, as byte 7 is outside the row, the
            // Y of pixel 3 from byte 5.
            d[2 * x + chromaAt] = x % 2 == 0 ? row.U(x) : row.V(x);
        }
    });
}

// Repeats the group's U and V for its four pixels. order gives the byte position of Y, U and V, in
// that sequence, within an output pixel: {1, 0, 2} would write U Y V.
void CFltFormatConvert::YUV411PackedToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   const int order[3])
{
    // An array parameter is a pointer, and the lambda's [=] would copy just that pointer. The
    // std::array puts the three values themselves into the lambda.
    const std::array<int, 3> slot{order[0], order[1], order[2]};
    const auto data = requireData("YUV411PackedToYUV444Packed", source, destination);
    requireGroupWidth("YUV411PackedToYUV444Packed", m_regionSize.width);
    const auto region = boundedRegion(m_regionSize, source, destination);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int64_t rowBytes = rowBytesOf(region.width, sourcePitch);
    const int32_t whole = wholeGroupPixels(region.width);
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const s = rowOf(data.pSource, sourcePitch, y);
        uint8_t* const d = rowOf(data.pDestination, destinationPitch, y);
        for (int32_t x = 0; x < whole; x += kGroupPixels) {
            const uint8_t* const group = s + x / kGroupPixels * kGroupBytes;
            for (int32_t k = 0; k < kGroupPixels; ++k) {
                uint8_t* const pixel = d + 3 * (x + k);
                pixel[slot[0]] = group[kLumaOffset[k]];
                pixel[slot[1]] = group[kUOffset];
                pixel[slot[2]] = group[kVOffset];
            }
        }
        const CYUV411Row row(s, rowBytes);
        for (int32_t x = whole; x < region.width; ++x) {
            uint8_t* const pixel = d + 3 * x;
            pixel[slot[0]] = row.Y(x);
            pixel[slot[1]] = row.U(x);
            pixel[slot[2]] = row.V(x);
        }
    });
}

// Spreads the groups over three planes. The Y plane gets one sample per pixel and the chroma
// planes one per pixel pair, so a whole group fills two equal entries in U and in V.
void CFltFormatConvert::YUV411_UYYVYY_PackedToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const auto data = requireData("YUV411_UYYVYY_PackedToYUV422Planar", source, destination);
    const auto region = boundedRegion(m_regionSize, source, destination);
    uint8_t* const pY = planeOf(destination, 0);
    uint8_t* const pU = planeOf(destination, 1);
    uint8_t* const pV = planeOf(destination, 2);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t yPitch = destination.GetLinePitch(0);
    const uint64_t uPitch = destination.GetLinePitch(1);
    const uint64_t vPitch = destination.GetLinePitch(2);
    const int64_t rowBytes = rowBytesOf(region.width, sourcePitch);
    const int32_t whole = wholeGroupPixels(region.width);
    // Rounded down: the unpaired last pixel of an odd width has a Y sample but no chroma entry,
    // and writing one would go past the width / 2 samples of the plane.
    const int32_t chromaEntries = region.width / 2;
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const s = rowOf(data.pSource, sourcePitch, y);
        uint8_t* const pYRow = rowOf(pY, yPitch, y);
        uint8_t* const pURow = rowOf(pU, uPitch, y);
        uint8_t* const pVRow = rowOf(pV, vPitch, y);
        for (int32_t x = 0; x < whole; x += kGroupPixels) {
            const uint8_t* const group = s + x / kGroupPixels * kGroupBytes;
            pYRow[x] = group[1];
            pYRow[x + 1] = group[2];
            pYRow[x + 2] = group[4];
            pYRow[x + 3] = group[5];
            pURow[x / 2] = group[kUOffset];
            pURow[x / 2 + 1] = group[kUOffset];
            pVRow[x / 2] = group[kVOffset];
            pVRow[x / 2 + 1] = group[kVOffset];
        }
        // Chroma entry j serves pixels 2j and 2j + 1, both of group j / 2.
        const CYUV411Row row(s, rowBytes);
        for (int32_t x = whole; x < region.width; ++x) {
            pYRow[x] = row.Y(x);
        }
        // The limits differ from those of the Y loop because chroma counts pairs. At width 7 it
        // runs for j = 2 and reads U at byte 6 and V at byte 9. At width 6 byte 9 is outside the
        // row, so V becomes 128. At width 5 it does not run.
        for (int32_t j = whole / 2; j < chromaEntries; ++j) {
            pURow[j] = row.U(2 * j);
            pVRow[j] = row.V(2 * j);
        }
    });
}

// Halves the chroma horizontally by keeping the even entries of U and V and skipping the odd ones;
// nothing is averaged. Going back to planar 4:2:2 therefore does not restore the odd entries.
void CFltFormatConvert::YUV422PlanarToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const auto data = requireData("YUV422PlanarToYUV411_UYYVYY_Packed", source, destination);
    const auto region = boundedRegion(m_regionSize, source, destination);
    const uint8_t* const pY = planeOf(source, 0);
    const uint8_t* const pU = planeOf(source, 1);
    const uint8_t* const pV = planeOf(source, 2);
    const uint64_t yPitch = source.GetLinePitch(0);
    const uint64_t uPitch = source.GetLinePitch(1);
    const uint64_t vPitch = source.GetLinePitch(2);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int64_t rowBytes = rowBytesOf(region.width, destinationPitch);
    const int32_t wholeGroups = region.width / kGroupPixels;
    const int32_t chromaEntries = region.width / 2;
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const pYRow = rowOf(pY, yPitch, y);
        const uint8_t* const pURow = rowOf(pU, uPitch, y);
        const uint8_t* const pVRow = rowOf(pV, vPitch, y);
        uint8_t* const d = rowOf(data.pDestination, destinationPitch, y);
        // Each group takes the chroma of its first pixel pair.
        for (int32_t g = 0; g < wholeGroups; ++g) {
            uint8_t* const group = d + g * kGroupBytes;
            group[0] = pURow[2 * g];
            group[1] = pYRow[4 * g];
            group[2] = pYRow[4 * g + 1];
            group[3] = pVRow[2 * g];
            group[4] = pYRow[4 * g + 2];
            group[5] = pYRow[4 * g + 3];
        }
        // The short last group: an unpaired first pixel takes the chroma of the pair before it (128 at width 1).
        const int64_t done = int64_t{wholeGroups} * kGroupBytes;
        // The inner lambda captures by reference, which is fine because writeYUV411Row calls it
        // before the row's locals go out of scope.
        writeYUV411Row(d + done, rowBytes - done, [&](int32_t pixel, int32_t offset) -> uint8_t {
            const int32_t first = wholeGroups * kGroupPixels + pixel;
            if (kPixelOfOffset[offset] >= 0) {
                // An offset is asked for only if the row holds its byte, which keeps this index
                // below the width. At width 7 the four tail bytes are U, Y of pixel 4, Y of pixel
                // 5 and V; the Y of pixel 6 is not stored.
                return pYRow[first + kPixelOfOffset[offset]];
            }
            // At width 5 the first tail pixel is 4 and its pair would be entry 2, but the planes
            // hold entries 0 and 1, so entry 1 is taken. At width 1 there are no entries and the
            // result is -1, caught by the test that follows.
            const int32_t entry = std::min(first / 2, chromaEntries - 1);
            if (entry < 0) {
                return kNeutralChroma;
            }
            return offset == kUOffset ? pURow[entry] : pVRow[entry];
        });
    });
}

// Keeps four Y samples per group and the chroma of its first pixel; the chroma of the other three
// is dropped. isYUV tells whether the source pixel is Y U V or U Y V; V is the third byte in both.
void CFltFormatConvert::YUV444PackedToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                           bool isYUV)
{
    const auto data = requireData("YUV444PackedToYUV411_UYYVYY_Packed", source, destination);
    const auto region = boundedRegion(m_regionSize, source, destination);
    const int32_t yAt = isYUV ? 0 : 1;
    const int32_t uAt = isYUV ? 1 : 0;
    constexpr int32_t vAt = 2;
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int64_t rowBytes = rowBytesOf(region.width, destinationPitch);
    const int32_t wholeGroups = region.width / kGroupPixels;
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const s = rowOf(data.pSource, sourcePitch, y);
        uint8_t* const d = rowOf(data.pDestination, destinationPitch, y);
        // Each group takes the chroma of its first pixel.
        for (int32_t g = 0; g < wholeGroups; ++g) {
            // Four source pixels of three bytes make 12 bytes per group, so the Y samples lie at
            // yAt, 3 + yAt, 6 + yAt and 9 + yAt.
            const uint8_t* const pixels = s + 3 * kGroupPixels * g;
            uint8_t* const group = d + g * kGroupBytes;
            group[0] = pixels[uAt];
            group[1] = pixels[yAt];
            group[2] = pixels[3 + yAt];
            group[3] = pixels[vAt];
            group[4] = pixels[6 + yAt];
            group[5] = pixels[9 + yAt];
        }
        const int64_t done = int64_t{wholeGroups} * kGroupBytes;
        // No neutral value is needed here, because a 4:4:4 pixel brings its own chroma. At width 6
        // the three tail bytes are the U of pixel 4 and the Y of pixels 4 and 5.
        writeYUV411Row(d + done, rowBytes - done, [&](int32_t pixel, int32_t offset) -> uint8_t {
            const uint8_t* const first = s + 3 * (wholeGroups * kGroupPixels + pixel);
            if (kPixelOfOffset[offset] >= 0) {
                return first[3 * kPixelOfOffset[offset] + yAt];
            }
            return first[offset == kUOffset ? uAt : vAt];
        });
    });
}

// Picks the chain of steps for the destination format. Chains that pass through packed 4:2:2 or
// 4:4:4 inherit the minimum width of 4 from requireGroupWidth; mono and planar 4:2:2 do not.
void CFltFormatConvert::HandleYUV411_UYYVYYPackedConversions(const Conversion& c)
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    if (isWideMono(d)) {
        widenThrough(c, ibpfMono8, 1, [&](CImageLayout2D& i1) { YUV411_UYYVYY_PackedToMono(c.source, i1); });
        return;
    }
    // The RGB destinations go through YUV 4:2:2 in I1 and 8-bit B G R.
    const auto toRGB888 = [&](CImageLayout2D& rgb) {
        // This step occupies intermediate 0 while it writes its result. A caller that wants the
        // result in an intermediate therefore installs number 1, as the cases below do.
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV422Packed, scope);
        YUV411PackedToYUV422Packed(c.source, i1, true);
        YUV422PackedToRGB888Packed(i1, rgb);
    };
    // Tested before the switch, which has no labels for these formats' common route: 4:1:1 to
    // 4:2:2, to 8-bit colour, then widening with three samples per pixel.
    if (isHighBitDepthRGB(d)) {
        Scope scope;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB888Packed, scope);
        toRGB888(i2);
        widen(c, i2, 3);
        return;
    }
    switch (d) {
    case ibpfMono8:
        YUV411_UYYVYY_PackedToMono(c.source, c.output);
        return;
    case ibpfRGBx888Packed: {
        Scope scope;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB888Packed, scope);
        toRGB888(i2);
        RGB888PackedToRGBx888Packed(i2, c.output);
        return;
    }
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        YUV411PackedToYUV422Packed(c.source, c.output, d == ibpfYUV422Packed);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar: {
        Scope scope;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB888Packed, scope);
        toRGB888(i2);
        RGB888PackedToRGBx888Planar(i2, c.output);
        return;
    }
    case ibpfRGB888Packed:
        toRGB888(c.output);
        return;
    case ibpfBGR888Packed: {
        Scope scope;
        // Does not use toRGB888, whose last step also swaps red and blue. Calling the BGR variant
        // on the 4:2:2 intermediate leaves that swap out.
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV422Packed, scope);
        YUV411PackedToYUV422Packed(c.source, i1, true);
        YUV422PackedToBGR888Packed(i1, c.output);
        return;
    }
    case ibpfYUV444Planar:
        // The case has no return of its own and relies on the throw to keep control from running
        // on into the next label.
        ThrowCannotConvert("HandleYUV411_UYYVYYPackedConversions", kLineYUV411ToYUV444Planar, source, d);
    case ibpfMono32:
        ThrowCannotConvert("HandleYUV411_UYYVYYPackedConversions", kLineYUV411ToMono32, source, d);
    case ibpfYUV422Planar:
        YUV411_UYYVYY_PackedToYUV422Planar(c.source, c.output);
        return;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        toMono12Packed(c, [&](CImageLayout2D& mono8) { YUV411_UYYVYY_PackedToMono(c.source, mono8); });
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed: {
        // The byte order is settled in the 8-bit step, with the intermediate's format chosen to
        // match, so the widened samples need no flip afterwards.
        const bool isYUYV = d == ibpfYUV422_10Packed;
        widenThrough(c, isYUYV ? ibpfYUV422Packed : ibpfYUV422_UYVYPacked, 2,
                     [&](CImageLayout2D& i1) { YUV411PackedToYUV422Packed(c.source, i1, isYUYV); });
        return;
    }
    case ibpfBGR101010Packed_V2: {
        Scope scope;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB888Packed, scope);
        toRGB888(i2);
        PackToBGR101010Packed_V2_FromRGB888(i2, c.output, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder,
                                            3);
        return;
    }
    case ibpfYUV444_UYVPacked:
        YUV411PackedToYUV444Packed(c.source, c.output, kUYVOrder);
        return;
    case ibpfYUV444Packed:
        YUV411PackedToYUV444Packed(c.source, c.output, kYUV444Order);
        return;
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed: {
        // The intermediate has the U Y V format for both destinations. The order argument, not
        // that format, decides where Y, U and V land.
        widenThrough(c, ibpfYUV444_UYVPacked, 3, [&](CImageLayout2D& i1) {
            YUV411PackedToYUV444Packed(c.source, i1, d == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder);
        });
        return;
    }
    default:
        // A destination without a case ends here with nothing written and no exception.
        return;
    }
}

} // namespace zv
