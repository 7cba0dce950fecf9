/*
 * Draws mono, 12-bit packed and Bayer ramps and a flat white balance image into buffers of the
 * caller, and widens the lines of an image layout. Horizontal ramps compute their first line, or
 * first two for Bayer and packed data, with a ramp::RampCursor and copy them downwards; the
 * vertical ramp and the white balance image fill line by line. The mono and packed mono ramps take
 * the phase by reference and move it on, even without a buffer. The Bayer functions take it by
 * value, so there the caller has to advance it between images.
 */
#include "virelo/testPatterns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "rampLevel.h"

namespace zv {

namespace {

enum class TBayerColour
{
    Red,
    Green,
    Blue
};

// The colours of one Bayer line: at even and at odd x.
struct BayerLine
{
    TBayerColour even;
    TBayerColour odd;
};

// By parity 0..3 (green-red, red-green, blue-green, green-blue): the even line, then the odd line.
constexpr BayerLine kBayerLines[4][2] = {
    {{TBayerColour::Green, TBayerColour::Red}, {TBayerColour::Blue, TBayerColour::Green}},
    {{TBayerColour::Red, TBayerColour::Green}, {TBayerColour::Green, TBayerColour::Blue}},
    {{TBayerColour::Blue, TBayerColour::Green}, {TBayerColour::Green, TBayerColour::Red}},
    {{TBayerColour::Green, TBayerColour::Blue}, {TBayerColour::Red, TBayerColour::Green}},
};

// Guards the index into kBayerLines; callers treat other values as an image without a mosaic.
bool isBayerParity(int32_t parity)
{
    return parity >= 0 && parity <= 3;
}

bool isSwitchedOn(const RampBandSpec& band, TBayerColour colour)
{
    switch (colour) {
    case TBayerColour::Red:
        return band.red != 0;
    case TBayerColour::Green:
        return band.green != 0;
    case TBayerColour::Blue:
        return band.blue != 0;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

// Whether the samples at even and at odd x of line y (counted from an even line) carry the level.
struct LineMask
{
    bool even;
    bool odd;
};

LineMask bayerMask(int32_t parity, int32_t y, const RampBandSpec& band)
{
    // Without a valid parity both samples carry the level whatever the band's switches say, so the
    // band becomes a plain mono ramp.
    if (!isBayerParity(parity))
        return {true, true};
    const BayerLine& line = kBayerLines[parity][y & 1];
    return {isSwitchedOn(band, line.even), isSwitchedOn(band, line.odd)};
}

// Sets the three switches, which are all that the Bayer code reads from a band.
RampBandSpec colourBand(uint8_t red, uint8_t green, uint8_t blue)
{
    RampBandSpec band;
    band.red = red;
    band.green = green;
    band.blue = blue;
    return band;
}

// Indexed by the band number from forBayerBands: red, green, blue, white from top to bottom.
const RampBandSpec kBayerBands[4] = {colourBand(1, 0, 0), colourBand(0, 1, 0), colourBand(0, 0, 1),
                                     colourBand(1, 1, 1)};

// Calls draw(band index, first line, lines) for the four Bayer bands: 2 x (height / 8) lines each, the white band
// the rest.
template <typename TDraw> void forBayerBands(int32_t height, TDraw draw)
{
    const int32_t bandLines = 2 * (height / 8);
    for (int32_t k = 0; k < 4; ++k)
        draw(k, k * bandLines, k < 3 ? bandLines : height - 3 * bandLines);
}

uint8_t* lineAt(void* pBuffer, int32_t y, int32_t linePitch)
{
    // The product is formed in ptrdiff_t because line times pitch can exceed 32 bits in a large
    // image.
    return static_cast<uint8_t*>(pBuffer) + static_cast<std::ptrdiff_t>(y) * linePitch;
}

// x counts samples, not bytes: sample 3 of a uint16_t line lies at byte 6.
template <typename TSample> uint8_t* sampleAt(uint8_t* pLine, int32_t x)
{
    return pLine + static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(sizeof(TSample));
}

// Fills bytes bytes with a 4-byte pattern repeated. Aligned lines go to the C library's wide-character fill, which
// stores a vector unit per step; others are filled in blocks.
void fillPattern(uint8_t* p, size_t bytes, const uint8_t (&pattern)[sizeof(wchar_t)])
{
    // The pattern is reinterpreted as one wchar_t, so a platform with 2-byte wide characters must
    // fail to compile here.
    static_assert(sizeof(wchar_t) == 4);
    size_t done = 0;
    if (reinterpret_cast<uintptr_t>(p) % alignof(wchar_t) == 0) {
        wchar_t word;
        std::memcpy(&word, pattern, sizeof(word));
        // Rounded down to whole words: for 10 bytes, wmemset stores 8 and the loop at the end
        // stores the last 2.
        done = bytes / sizeof(wchar_t) * sizeof(wchar_t);
        std::wmemset(reinterpret_cast<wchar_t*>(p), word, done / sizeof(wchar_t));
    } else {
        // The block length is a multiple of the pattern length, so successive blocks join without
        // a break in the pattern.
        constexpr size_t kBlockBytes = 64;
        uint8_t block[kBlockBytes];
        for (size_t i = 0; i < kBlockBytes; i += sizeof(pattern))
            std::memcpy(block + i, pattern, sizeof(pattern));
        for (; done + kBlockBytes <= bytes; done += kBlockBytes)
            std::memcpy(p + done, block, kBlockBytes);
    }
    // done is a multiple of 4 after either branch, so the rest starts again at pattern[0]. After
    // the block branch up to 63 bytes are left.
    for (size_t i = 0; done < bytes; ++done, ++i)
        p[done] = pattern[i % sizeof(pattern)];
}

// Fills count samples with the pair even, odd repeated (even first).
template <typename TSample> void fillPairs(uint8_t* pLine, int32_t count, TSample even, TSample odd)
{
    // Four bytes hold two pairs of 8-bit samples or one pair of 16-bit samples. A wider sample
    // type would write past the array.
    uint8_t pattern[sizeof(wchar_t)];
    for (size_t i = 0; i < sizeof(pattern); i += 2 * sizeof(TSample)) {
        ramp::storeSample(pattern + i, even);
        ramp::storeSample(pattern + i + sizeof(TSample), odd);
    }
    // count need not be even: the fill is cut off by bytes, so 3 samples come out as even, odd,
    // even.
    fillPattern(pLine, static_cast<size_t>(count) * sizeof(TSample), pattern);
}

template <typename TSample> void fillLine(uint8_t* pLine, int32_t count, TSample value)
{
    // memset repeats a single byte and therefore serves 8-bit samples only; 16-bit samples go
    // through the pair pattern with both halves equal.
    if constexpr (sizeof(TSample) == 1)
        std::memset(pLine, value, static_cast<size_t>(count));
    else
        fillPairs(pLine, count, value, value);
}

// Replaces a sample by maxValue minus the sample. The sample must not exceed maxValue, or the
// difference wraps; a second call restores the first value, which is why the borders below take
// care not to invert a sample twice by accident.
template <typename TSample> void invertSample(uint8_t* p, TSample maxValue)
{
    ramp::storeSample(p, static_cast<TSample>(maxValue - ramp::loadSample<TSample>(p)));
}

template <typename TSample> void invertLine(uint8_t* pLine, int32_t count, TSample maxValue)
{
    for (int32_t x = 0; x < count; ++x)
        invertSample(sampleAt<TSample>(pLine, x), maxValue);
}

// With count 1 both calls hit the same sample and cancel out, leaving it as it was.
template <typename TSample> void invertEnds(uint8_t* pLine, int32_t count, TSample maxValue)
{
    invertSample(pLine, maxValue);
    invertSample(sampleAt<TSample>(pLine, count - 1), maxValue);
}

// Lines 2 .. lines - 1 repeat lines 0 and 1; a last single line copies line 0 only.
void repeatTwoLines(uint8_t* pFirst, int32_t lines, int32_t linePitch)
{
    const auto pitch = static_cast<size_t>(linePitch);
    int32_t y = 2;
    for (; y + 1 < lines; y += 2)
        std::memcpy(lineAt(pFirst, y, linePitch), pFirst, 2 * pitch);
    if (y < lines)
        std::memcpy(lineAt(pFirst, y, linePitch), pFirst, pitch);
}

// Runs draw(write) with the sample writer as a call the compiler can inline when it is one of the two known ones.
template <typename TDraw> void withInlineWriter(Mono12PackedSampleWriter writeSample, TDraw draw)
{
    // draw is instantiated once for each kind of writer, so it has to be a generic callable. An
    // unknown writer still works, through the function pointer.
    if (writeSample == SetMono12PackedV1Sample)
        draw([](uint8_t* p, int64_t i, uint16_t value) { SetMono12PackedV1Sample(p, i, value); });
    else if (writeSample == SetMono12PackedV2Sample)
        draw([](uint8_t* p, int64_t i, uint16_t value) { SetMono12PackedV2Sample(p, i, value); });
    else
        draw(writeSample);
}

// Repeats the block of the first two lines of a 12-bit packed stream (3 x width bytes) for lines lines: whole blocks,
// then for an odd line count the first half of the block, the low nibble of the byte behind it cleared for an odd
// width.
void repeatMono12PackedBlock(uint8_t* pBlock, int32_t width, int32_t lines)
{
    // Two lines hold 2 x width samples of 12 bits, which is 3 x width bytes. That is a whole
    // number for any width, while a single line of odd width ends in the middle of a byte.
    const int64_t blockBytes = 3 * static_cast<int64_t>(width);
    // Starts at 1 because block 0 is the source, already drawn by the caller.
    for (int32_t c = 1; c < lines / 2; ++c)
        std::memcpy(pBlock + c * blockBytes, pBlock, static_cast<size_t>(blockBytes));
    if (lines % 2 == 0)
        return;
    uint8_t* pHalf = pBlock + (lines / 2) * blockBytes;
    // Rounded up to take in the half byte of an odd width: width 5 has blocks of 15 bytes, and one
    // line needs 7.5, so 8 are copied.
    const int64_t halfBytes = (blockBytes + 1) / 2;
    // With one line the half block is the source itself, and memcpy must not be given overlapping
    // ranges.
    if (pHalf != pBlock)
        std::memcpy(pHalf, pBlock, static_cast<size_t>(halfBytes));
    // The last pixel of an odd width opens a 3-byte pixel pair of its own, and this is the third
    // byte of that pair: with width 5 the pair covers bytes 6 to 8. The stream must therefore
    // reach to the end of the pair.
    if (width % 2 != 0)
        pHalf[halfBytes] = static_cast<uint8_t>(pHalf[halfBytes] & 0xF0);
}

// Inner lines 1 .. height - 2: copies of the pattern line with their first and last sample inverted.
template <typename TSample>
void copyWithInvertedEnds(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, TSample maxValue,
                          const uint8_t* pTemplate)
{
    // The template must still be uninverted when this runs. Heights 1 and 2 have no inner lines,
    // so the loop does nothing for them.
    for (int32_t y = 1; y < height - 1; ++y) {
        uint8_t* pLine = lineAt(pBuffer, y, linePitch);
        std::memcpy(pLine, pTemplate, static_cast<size_t>(linePitch));
        invertEnds(pLine, width, maxValue);
    }
}

// The largest image a layout allocates; its planes and lines lie inside it, so their 32-bit offsets cannot wrap.
constexpr uint64_t kMaxImageSize = 0xFFFFFFFFu;

// Shared by the size check and the pitch check of ApplyHorizontalPadding, both of which run before
// the layout is touched.
[[noreturn]] void throwPaddingTooLarge(int32_t paddingBytes, const CImageLayout2D& layout)
{
    throw EImageLayout(zv::sprintf("ApplyHorizontalPadding: padding %d makes the %ux%u image of format %s too large",
                                   paddingBytes, layout.GetWidth(), layout.GetHeight(),
                                   GetPixelFormatAsString(layout.GetPixelFormat())));
}

} // namespace

template <typename TSample>
void DrawHorizontalMonoRamp(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                            int32_t barWidth, int32_t& phase, bool hasBorder, double gain)
{
    if (width <= 0 || height <= 0)
        return;
    if (pBuffer != nullptr) {
        // Levels are computed in 64 bits here, unlike in the other ramps, as this one also has a
        // uint32_t instance.
        const uint64_t maxLevel = ramp::maxLevel<int64_t>(bitDepth);
        uint8_t* pLine0 = lineAt(pBuffer, 0, linePitch);
        ramp::RampCursor<int64_t> levels(phase, barWidth, bitDepth, width, gain, maxLevel);
        for (int32_t x = 0; x < width; ++x)
            ramp::storeSample(sampleAt<TSample>(pLine0, x), static_cast<TSample>(levels.next()));
        if (!hasBorder) {
            ramp::copyFirstLine(pLine0, height, linePitch);
        } else {
            // Line 0 is the pattern of every other line, so it is inverted last. Inner lines are finished while
            // they are in the cache.
            const auto maxSample = static_cast<TSample>(maxLevel);
            copyWithInvertedEnds(pBuffer, width, height, linePitch, maxSample, pLine0);
            if (height > 1) {
                uint8_t* pLast = lineAt(pBuffer, height - 1, linePitch);
                std::memcpy(pLast, pLine0, static_cast<size_t>(linePitch));
                invertLine(pLast, width, maxSample);
                invertLine(pLine0, width, maxSample);
            }
        }
    }
    phase = ramp::advancedPhase(phase, width);
}

// The level changes from line to line and is constant along a line, so the cursor is given the
// height as its length and next() is called once per line. Nothing can be copied down. Border and
// phase behave as in DrawHorizontalMonoRamp, except that the phase moves by the height.
template <typename TSample>
void DrawVerticalMonoRamp(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                          int32_t barWidth, int32_t& phase, bool hasBorder, double gain)
{
    if (width <= 0 || height <= 0)
        return;
    if (pBuffer != nullptr) {
        const uint32_t maxLevel = ramp::maxLevel<int32_t>(bitDepth);
        const auto maxSample = static_cast<TSample>(maxLevel);
        ramp::RampCursor<int32_t> levels(phase, barWidth, bitDepth, height, gain, maxLevel);
        for (int32_t y = 0; y < height; ++y) {
            const auto level = static_cast<TSample>(levels.next());
            uint8_t* pLine = lineAt(pBuffer, y, linePitch);
            // A 1-line image is inverted twice, as is the single sample of an inner line of a 1-column image.
            const bool isEdgeLine = y == 0 || y == height - 1;
            if (!hasBorder || height == 1) {
                fillLine(pLine, width, level);
            } else if (isEdgeLine) {
                fillLine(pLine, width, static_cast<TSample>(maxSample - level));
            } else {
                fillLine(pLine, width, level);
                // Skipping the call for one column gives the same result as inverting its only
                // sample twice.
                if (width > 1)
                    invertEnds(pLine, width, maxSample);
            }
        }
    }
    phase = ramp::advancedPhase(phase, height);
}

// The stream has no line pitch: samples follow one another across line ends. The first two lines
// are therefore drawn as one run and repeated as a block of whole bytes. The phase advances as in
// the mono ramps.
void DrawMono12PackedRamp(uint8_t* pStream, int32_t width, int32_t height, int32_t bitDepth, int32_t barWidth,
                          int32_t& phase, Mono12PackedSampleWriter writeSample, double gain)
{
    if (width <= 0 || height <= 0)
        return;
    if (pStream != nullptr) {
        const uint32_t maxLevel = ramp::maxLevel<int32_t>(bitDepth);
        // A one-line image must not receive a second line, for which the stream has no room.
        const int64_t samples = height == 1 ? width : 2 * static_cast<int64_t>(width);
        ramp::RampCursor<int32_t> levels(phase, barWidth, bitDepth, width, gain, maxLevel);
        withInlineWriter(writeSample, [&](auto write) {
            for (int64_t i = 0; i < samples; ++i)
                write(pStream, i, static_cast<uint16_t>(levels.next() & 0xFFFF));
        });
        if (height > 1)
            repeatMono12PackedBlock(pStream, width, height);
    }
    phase = ramp::advancedPhase(phase, width);
}

// A layout without the attribute yields 0, which is itself a valid parity (green-red), so the
// result never turns the mosaic off.
int32_t GetBayerParityAttribute(const CImageLayout2D& layout)
{
    int32_t parity = 0;
    return layout.GetAttribute(ilaBayerMosaicParity, parity) ? parity : 0;
}

// Draws the ramp into the first two lines of a band, with 0 where the colour of the mosaic is
// switched off, and repeats them. y counts from the band's start, so pBand must point to an even
// line of the image for the mosaic to continue across bands.
template <typename TSample>
void DrawBayerRampBand(void* pBand, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth, int32_t parity,
                       int32_t barWidth, const RampBandSpec& band, double gain, int32_t phase)
{
    if (pBand == nullptr || width < 1 || lines < 1)
        return;
    const uint32_t maxLevel = ramp::maxLevel<int32_t>(bitDepth);
    ramp::RampCursor<int32_t> levels(phase, barWidth, bitDepth, width, gain, maxLevel);
    for (int32_t y = 0; y < std::min(lines, 2); ++y) {
        const LineMask mask = bayerMask(parity, y, band);
        uint8_t* pLine = lineAt(pBand, y, linePitch);
        for (int32_t x = 0; x < width; ++x) {
            // Taken before the mask is looked at, so that switched-off samples use up a level too
            // and the ramp keeps in step with x.
            const uint32_t level = levels.next();
            const bool isOn = (x & 1) == 0 ? mask.even : mask.odd;
            ramp::storeSample(sampleAt<TSample>(pLine, x), static_cast<TSample>(isOn ? level : 0));
        }
    }
    repeatTwoLines(static_cast<uint8_t*>(pBand), lines, linePitch);
}

// Each band starts at the same phase, so the ramps of the four colours line up vertically.
template <typename TSample>
void DrawBayerFourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                        int32_t parity, int32_t barWidth, double gain, int32_t phase)
{
    forBayerBands(height, [&](int32_t k, int32_t firstLine, int32_t lines) {
        // A null buffer is passed on as null: an offset added to it would get past the null check
        // of DrawBayerRampBand for the later bands.
        DrawBayerRampBand<TSample>(pBuffer == nullptr ? nullptr : lineAt(pBuffer, firstLine, linePitch), width, lines,
                                   linePitch, bitDepth, parity, barWidth, kBayerBands[k], gain, phase);
    });
}

// Packed counterpart of DrawBayerRampBand. It takes the whole stream and the number of the band's
// first line, since a packed line has no pitch and may not start on a byte.
void DrawBayer12PackedRampBand(uint8_t* pStream, int32_t firstLine, int32_t width, int32_t lines, int32_t bitDepth,
                               int32_t parity, int32_t barWidth, const RampBandSpec& band, double gain, int32_t phase,
                               Mono12PackedSampleWriter writeSample)
{
    if (pStream == nullptr || width <= 0 || lines <= 0)
        return;
    // The writer takes 16-bit values, so larger depths are capped at 0xFFFF; masking alone would
    // drop the high bits.
    const uint32_t maxLevel = std::min<uint32_t>(ramp::maxLevel<int32_t>(bitDepth), 0xFFFF);
    // firstLine is even, so the block of the band's first two lines starts on a pixel pair.
    uint8_t* pBlock = pStream + 3 * static_cast<int64_t>(width) * (firstLine / 2);
    ramp::RampCursor<int32_t> levels(phase, barWidth, bitDepth, width, gain, maxLevel);
    // A band of one line gets that line only: the stream may end behind it.
    withInlineWriter(writeSample, [&](auto write) {
        for (int32_t y = 0; y < std::min(lines, 2); ++y) {
            const LineMask mask = bayerMask(parity, y, band);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t level = levels.next();
                const bool isOn = (x & 1) == 0 ? mask.even : mask.odd;
                write(pBlock, static_cast<int64_t>(y) * width + x, static_cast<uint16_t>(isOn ? level & 0xFFFF : 0));
            }
        }
    });
    // Also called for a single line: then nothing is copied, and only the nibble behind an odd
    // width is cleared.
    repeatMono12PackedBlock(pBlock, width, lines);
}

// The stream is handed on unshifted, so the null check in DrawBayer12PackedRampBand covers all
// bands, and forBayerBands supplies the even first lines it needs.
void DrawBayer12PackedFourBands(uint8_t* pStream, int32_t width, int32_t height, int32_t bitDepth, int32_t parity,
                                int32_t barWidth, double gain, int32_t phase, Mono12PackedSampleWriter writeSample)
{
    forBayerBands(height, [&](int32_t k, int32_t firstLine, int32_t lines) {
        DrawBayer12PackedRampBand(pStream, firstLine, width, lines, bitDepth, parity, barWidth, kBayerBands[k], gain,
                                  phase, writeSample);
    });
}

// Gives each mosaic colour one constant value. It needs at least two lines, because one line
// cannot show all three colours, and it writes width samples per line, leaving the padding behind
// them untouched.
template <typename TSample>
void DrawBayerWhiteBalanceImage(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, uint32_t red,
                                uint32_t green, uint32_t blue, int32_t parity)
{
    if (pBuffer == nullptr || width < 1 || height < 2)
        return;
    // Values are cut to the sample type, not limited: 0x1FF becomes 0xFF in an 8-bit image.
    const auto valueOf = [&](TBayerColour colour) {
        switch (colour) {
        case TBayerColour::Red:
            return static_cast<TSample>(red);
        case TBayerColour::Blue:
            return static_cast<TSample>(blue);
        case TBayerColour::Green:
            break;
        }
        return static_cast<TSample>(green);
    };
    // Every line is filled on its own: as fast as a fill, where copies of the first two lines read them again.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* pLine = lineAt(pBuffer, y, linePitch);
        // Without a valid parity the whole image takes the green value.
        if (!isBayerParity(parity)) {
            fillLine(pLine, width, static_cast<TSample>(green));
            continue;
        }
        const BayerLine& colours = kBayerLines[parity][y & 1];
        fillPairs(pLine, width, valueOf(colours.even), valueOf(colours.odd));
    }
}

// Adds paddingBytes to each line pitch and adjusts the offsets, image size and buffer to match.
// The new values are worked out and checked first and stored afterwards, so a padding that is
// rejected leaves the layout unchanged.
void ApplyHorizontalPadding(CImageLayout2D& layout, int32_t paddingBytes)
{
    if (paddingBytes == 0)
        return;
    if (paddingBytes < 0)
        throw EImageLayout(zv::sprintf("ApplyHorizontalPadding: invalid padding %d", paddingBytes));
    const auto padding = static_cast<uint32_t>(paddingBytes);
    const uint64_t height = layout.GetHeight();
    const bool isPlanar = IsPlanarFormat(layout.GetPixelFormat());
    // Every plane of a planar format grows, the x plane of RGBx888Planar included.
    const int entries = layout.GetChannelEntryCount();
    // With 480 lines and padding 16, a packed image grows by 7680 bytes and one with three planes
    // by 23040.
    const uint64_t growingLines = isPlanar ? height * static_cast<uint64_t>(entries) : height;
    uint64_t growth = 0;
    uint64_t imageSize = 0;
    if (__builtin_mul_overflow(growingLines, padding, &growth) ||
        __builtin_add_overflow(layout.GetImageSize(), growth, &imageSize) || imageSize > kMaxImageSize)
        throwPaddingTooLarge(paddingBytes, layout);
    std::vector<uint32_t> linePitches(static_cast<size_t>(entries));
    std::vector<uint32_t> channelOffsets(static_cast<size_t>(entries));
    uint64_t planeStart = 0;
    for (int c = 0; c < entries; ++c) {
        const auto i = static_cast<size_t>(c);
        if (__builtin_add_overflow(layout.GetLinePitch(c), padding, &linePitches[i]))
            throwPaddingTooLarge(paddingBytes, layout);
        // Planes are laid out back to back from the new pitches: three planes of 480 lines with
        // pitch 656 start at 0, 314880 and 629760. The channels of other formats keep their
        // offsets, since only line ends move.
        channelOffsets[i] = isPlanar ? static_cast<uint32_t>(planeStart) : layout.GetChannelOffset(c);
        planeStart += static_cast<uint64_t>(linePitches[i]) * height;
    }
    for (int c = 0; c < entries; ++c) {
        layout.SetLinePitch(linePitches[static_cast<size_t>(c)], c);
        layout.SetChannelOffset(channelOffsets[static_cast<size_t>(c)], c);
    }
    layout.SetImageSize(imageSize);
    // Comes last, once the layout holds the new image size. A layout without a buffer just gets
    // the new numbers.
    if (layout.GetBuffer() != nullptr)
        layout.GetBuffer()->SizeBuffer(layout.GetSizeWithFooter());
}

// The templates are defined in this file, so a sample type used from elsewhere needs an entry in
// this list.
template void DrawHorizontalMonoRamp<uint8_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t&, bool,
                                              double);
template void DrawHorizontalMonoRamp<uint16_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t&, bool,
                                               double);
template void DrawHorizontalMonoRamp<uint32_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t&, bool,
                                               double);
// There is no uint32_t instance here, in contrast to the horizontal ramp: the 4-byte pattern of
// fillPairs cannot hold a pair of 32-bit samples.
template void DrawVerticalMonoRamp<uint8_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t&, bool, double);
template void DrawVerticalMonoRamp<uint16_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t&, bool,
                                             double);
template void DrawBayerRampBand<uint8_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                         const RampBandSpec&, double, int32_t);
template void DrawBayerRampBand<uint16_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          const RampBandSpec&, double, int32_t);
template void DrawBayerFourBands<uint8_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double, int32_t);
template void DrawBayerFourBands<uint16_t>(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double,
                                           int32_t);
template void DrawBayerWhiteBalanceImage<uint8_t>(void*, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                                                  int32_t);
template void DrawBayerWhiteBalanceImage<uint16_t>(void*, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                                                   int32_t);

} // namespace zv
