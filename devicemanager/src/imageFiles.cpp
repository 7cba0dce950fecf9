/*
 * Saves image buffers to files and loads them back through FreeImage bitmaps. A save picks 8- or
 * 16-bit output from the file type, checks the buffer's layout, lets BitmapFiller convert it line
 * by line, writes the file and keeps the bitmap for the next save. A load tests the file type, the
 * completeness of a BMP and the declared size before it reads the pixels and copies them into a
 * buffer from DMR_AllocImageBuffer. Saves share the kept bitmap behind its mutex and the YUV
 * tables, which are read-only once built; releaseFreeImage drops the bitmap before the library.
 */
#include "imageFiles.h"

#include "dmrFrame.h"
#include "imageBufferLayout.h"
#include "imageBufferRecords.h"
#include "quandorLibrary.h"

#include "base/textHelpers.h"
#include "driverframework/mono12PackedPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace zv {

namespace {

// FreeImage's FREE_IMAGE_FORMAT values of the formats TImageFileFormat names.
constexpr int kFifBMP = 0;
constexpr int kFifJPEG = 2;
constexpr int kFifPNG = 13;
constexpr int kFifTIFF = 18;
constexpr int kGreyPaletteEntries = 256;
// A palette entry is four bytes with red in the third. The fourth byte is not looked at.
constexpr size_t kPaletteEntryBytes = 4;
constexpr size_t kPaletteRed = 2;

// What a bitmap holds per pixel.
enum class TOutput
{
    // The order of these values is the index into kShapes in renderImageBuffer, so both must
    // change together.
    grey8,
    grey16,
    bgr24,
    rgb48
};

// The bitmap a format is written into, and the shift of its samples: right for 8-bit output, left for 16-bit.
struct Target
{
    TOutput output;
    // Never negative. The output decides the direction, so the same 4 means down for a 12-bit
    // sample going to 8 bits and up for one going to 16.
    int shift;
};

int fifOf(TImageFileFormat format)
{
    switch (format) {
    case iffBMP:
        return kFifBMP;
    case iffJPEG:
        return kFifJPEG;
    case iffPNG:
        return kFifPNG;
    case iffTIFF:
        return kFifTIFF;
    default:
        // iffAuto ends here too; saveImageBuffer then asks FreeImage for the format the file name
        // stands for.
        return FreeImageAdapter::kUnknownFormat;
    }
}

bool isLimitedTo8Bits(int fif)
{
    // An unknown format counts as not limited, so deep samples are then rendered with 16 bits.
    return fif == kFifBMP || fif == kFifJPEG;
}

std::optional<Target> targetOf(TImageBufferPixelFormat format, bool limited)
{
    // Only formats with more than 8 bits a sample depend on the limit; the 8-bit ones get the same
    // target for every file type.
    const TOutput grey = limited ? TOutput::grey8 : TOutput::grey16;
    const TOutput colour = limited ? TOutput::bgr24 : TOutput::rgb48;
    // Shifts of samples of depth bits: into 8 bits, or up to 16.
    const auto shiftOf = [limited](int bits) { return limited ? bits - 8 : 16 - bits; };
    // A 12-bit sample has shift 4 both ways: 4095 becomes 255 in 8 bits or 65520 in 16. For 10
    // bits the shifts are 2 and 6, for 16 bits 8 and 0. A format added here needs its own case in
    // BitmapFiller::fillLine, whose default reads 10-bit YUV.
    switch (format) {
    case ibpfMono8:
        return Target{TOutput::grey8, 0};
    case ibpfMono10:
        return Target{grey, shiftOf(10)};
    case ibpfMono12:
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return Target{grey, shiftOf(12)};
    case ibpfMono14:
        return Target{grey, shiftOf(14)};
    case ibpfMono16:
        return Target{grey, shiftOf(16)};
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfRGBx888Packed:
    case ibpfRGB888Planar:
    case ibpfRGBx888Planar:
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422Planar:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Planar:
    case ibpfYUV411_UYYVYY_Packed:
        return Target{TOutput::bgr24, 0};
    case ibpfRGB161616Packed:
        return Target{colour, shiftOf(16)};
    case ibpfRGB101010Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        return Target{colour, shiftOf(10)};
    case ibpfRGB121212Packed:
        return Target{colour, shiftOf(12)};
    case ibpfRGB141414Packed:
        return Target{colour, shiftOf(14)};
    default:
        // renderImageBuffer reports these formats as unsupported. ibpfMono32 is one of them,
        // although the layout check knows it.
        return std::nullopt;
    }
}

uint16_t load16(const uint8_t* p)
{
    uint16_t value = 0;
    // Copied bytewise because a caller's pixels and pitches need not be aligned for 16-bit access.
    std::memcpy(&value, p, sizeof(value));
    return value;
}

uint32_t load32(const uint8_t* p)
{
    uint32_t value = 0;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

void store16(uint8_t* p, uint32_t value)
{
    // Keeps the low 16 bits. greyLine relies on this to drop what a left shift pushes out.
    const auto sample = static_cast<uint16_t>(value);
    std::memcpy(p, &sample, sizeof(sample));
}

// R = Y + 1.14 (V - o), G = Y - 0.394 (U - o) - 0.581 (V - o), B = Y + 2.032 (U - o) in double precision, cut towards
// zero and clamped to [0, maximum]; o is half the range.
struct YUVToRGB
{
    // The chroma value that stands for no colour; chroma() measures from it.
    double offset;
    double maximum;

    uint32_t clamp(double value) const
    {
        // The lower bound is tested first because converting a negative double to an unsigned type
        // is undefined.
        return value <= 0.0 ? 0u : value >= maximum ? static_cast<uint32_t>(maximum) : static_cast<uint32_t>(value);
    }
    double chroma(uint32_t sample) const { return static_cast<double>(sample) - offset; }
    void convert(uint32_t y, uint32_t u, uint32_t v, uint32_t& r, uint32_t& g, uint32_t& b) const
    {
        const double dy = y;
        // With 8-bit Y = 128, U = 128 and V = 255, R is 272.78 and clamps to 255, G is 54.213 and
        // is cut to 54, and B stays 128.
        r = clamp(dy + 1.14 * chroma(v));
        g = clamp(dy - 0.394 * chroma(u) - 0.581 * chroma(v));
        b = clamp(dy + 2.032 * chroma(u));
    }
};

constexpr YUVToRGB k8BitYUV{128.0, 255.0};
constexpr YUVToRGB k16BitYUV{32768.0, 65535.0};

// k8BitYUV's results through tables: R of (V, Y) and B of (U, Y) computed with its expressions, and G as
// clamp(Y - ceil(gu + gv)) of the pair (U, V). G = trunc((Y - gu) - gv) is that wherever the sum lies farther from an
// integer than the rounding of the two subtractions reaches (about 1e-13); for the few pairs near an integer it is
// computed with k8BitYUV's expression. The tests compare the tables with k8BitYUV for every U and V.
class YUV8Tables
{
public:
    static const YUV8Tables& instance()
    {
        // Built once, on first use; the language makes that initialisation thread-safe, and
        // afterwards the tables are only read, so parallel saves can share them.
        static const YUV8Tables tables;
        return tables;
    }
    // One pixel as B, G, R bytes.
    void toBGR(uint32_t y, uint32_t u, uint32_t v, uint8_t* pOut) const
    {
        // The samples index the tables directly, so y, u and v must be at most 255.
        const int offset = m_greenOffset[u << 8 | v];
        pOut[0] = m_b[u << 8 | y];
        // For Y = 128, U = 128, V = 255 the sum is 73.787, the offset -74, and 128 - 74 = 54, the
        // same as the formula's cut of 54.213. The bias keeps the index from going negative.
        pOut[1] = offset != kNotExact ? m_clamp[y + offset + kClampBias] : greenByFormula(y, u, v);
        pOut[2] = m_r[v << 8 | y];
    }
    // Two pixels of one U and V (4:2:2) as B, G, R bytes.
    void pairToBGR(uint32_t y0, uint32_t y1, uint32_t u, uint32_t v, uint8_t* pOut) const
    {
        // Both pixels share U and V, so the green offset and the table rows are looked up once per
        // pair.
        const int offset = m_greenOffset[u << 8 | v];
        const uint8_t* pBlue = &m_b[u << 8];
        const uint8_t* pRed = &m_r[v << 8];
        pOut[0] = pBlue[y0];
        pOut[2] = pRed[y0];
        pOut[3] = pBlue[y1];
        pOut[5] = pRed[y1];
        if (offset != kNotExact) {
            pOut[1] = m_clamp[y0 + offset + kClampBias];
            pOut[4] = m_clamp[y1 + offset + kClampBias];
        } else {
            pOut[1] = greenByFormula(y0, u, v);
            pOut[4] = greenByFormula(y1, u, v);
        }
    }

private:
    // Outside the range of real offsets, which stay within 125 of zero, so it cannot be mistaken
    // for one.
    static constexpr int16_t kNotExact = INT16_MIN;
    // Beyond this distance from an integer no rounding of the subtractions changes the cut.
    static constexpr double kSafeDistance = 1e-9;
    // Y + offset lies in [-kClampBias, 255 + kClampBias]: |gu + gv| stays below 0.394 * 128 + 0.581 * 128 + 1.
    static constexpr int kClampBias = 128;

    YUV8Tables()
    {
        // The products come first, since the loop below and greenByFormula use them.
        for (uint32_t c = 0; c < 256; ++c) {
            m_gu[c] = 0.394 * k8BitYUV.chroma(c);
            m_gv[c] = 0.581 * k8BitYUV.chroma(c);
        }
        // x plays two parts: it is Y in the red and blue tables and V in the green one. Likewise c
        // is V for red and U for blue and green.
        for (uint32_t c = 0; c < 256; ++c)
            for (uint32_t x = 0; x < 256; ++x) {
                const double dy = x;
                m_r[c << 8 | x] = static_cast<uint8_t>(k8BitYUV.clamp(dy + 1.14 * k8BitYUV.chroma(c)));
                m_b[c << 8 | x] = static_cast<uint8_t>(k8BitYUV.clamp(dy + 2.032 * k8BitYUV.chroma(c)));
                const double sum = m_gu[c] + m_gv[x];
                // U = V = 128 gives a sum of exactly 0, so neutral grey is among the pairs that go
                // through the formula.
                m_greenOffset[c << 8 | x] = std::fabs(sum - std::nearbyint(sum)) < kSafeDistance
                                                ? kNotExact
                                                : static_cast<int16_t>(-std::ceil(sum));
            }
        // The table covers every Y + offset: index 0 stands for -128 and index 511 for 383. Values
        // outside 0 to 255 are cut to the nearer end.
        for (size_t i = 0; i < m_clamp.size(); ++i)
            m_clamp[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(i) - kClampBias, 0, 255));
    }

    uint8_t greenByFormula(uint32_t y, uint32_t u, uint32_t v) const
    {
        // The two subtractions keep the order of YUVToRGB::convert. Subtracting the sum instead
        // could round differently and change the cut.
        return static_cast<uint8_t>(k8BitYUV.clamp(static_cast<double>(y) - m_gu[u] - m_gv[v]));
    }

    // Indexed by V << 8 | Y.
    std::array<uint8_t, 65536> m_r{};
    // Indexed by U << 8 | Y.
    std::array<uint8_t, 65536> m_b{};
    // Indexed by U << 8 | V; kNotExact marks pairs whose green must be computed.
    std::array<int16_t, 65536> m_greenOffset{};
    std::array<uint8_t, 256 + 2 * kClampBias> m_clamp{};
    std::array<double, 256> m_gu{};
    std::array<double, 256> m_gv{};
};

// Pixels of a packed 8-bit YUV format, whose samples lie where positions(x) says.
template <typename TPositions>
void packedYUV8ToBGR(const uint8_t* pIn, uint8_t* pOut, size_t width, TPositions positions)
{
    const YUV8Tables& tables = YUV8Tables::instance();
    for (size_t x = 0; x < width; ++x) {
        // positions counts samples, which are single bytes in these formats, so its results serve
        // as byte offsets.
        const YUVPositions at = positions(x);
        tables.toBGR(pIn[at.y], pIn[at.u], pIn[at.v], pOut + 3 * x);
    }
}

// 16-bit samples into 8 bits (shifted right) or 16 (shifted left), cut to the output's bits.
template <bool is8Bit> void greyLine(const uint8_t* pIn, uint8_t* pOut, size_t width, int shift)
{
    for (size_t x = 0; x < width; ++x) {
        // A sample with stray bits above its depth is cut, not clamped: 0x1FFF shifted right by 4
        // is 0x1FF and is stored as 0xFF. scale in fillLine does the same.
        const uint32_t sample = load16(pIn + 2 * x);
        if constexpr (is8Bit)
            pOut[x] = static_cast<uint8_t>(sample >> shift);
        else
            store16(pOut + 2 * x, sample << shift);
    }
}

// Fills the bitmap of the checked image, line y into scan line height - 1 - y.
class BitmapFiller
{
public:
    // Only references to the adapter and the buffer are kept, so both must outlive the filler. The
    // buffer must have passed checkImageBufferLayout, because no read below tests a bound.
    BitmapFiller(const FreeImageAdapter& adapter, FIBITMAP* pBitmap, const ImageBuffer& buffer, const Target& target)
        : m_adapter(adapter), m_pBitmap(pBitmap), m_buffer(buffer), m_target(target),
          m_pData(static_cast<const uint8_t*>(buffer.vpData)), m_width(static_cast<size_t>(buffer.iWidth))
    {
    }

    void fill()
    {
        for (int y = 0; y < m_buffer.iHeight; ++y)
            fillLine(y, m_adapter.getScanLine(m_pBitmap, m_buffer.iHeight - 1 - y));
    }

private:
    const uint8_t* packedLine(int y) const
    {
        // The product is formed in ptrdiff_t, as a large image could overflow int. Channel 0's
        // iChannelOffset is left out here just as in the layout check.
        return m_pData + static_cast<ptrdiff_t>(y) * m_buffer.pChannels[0].iLinePitch;
    }
    const uint8_t* planeLine(int c, int y) const
    {
        const ChannelData& channel = m_buffer.pChannels[c];
        // The pitch may be negative for planes, so the arithmetic has to stay signed.
        return m_pData + channel.iChannelOffset + static_cast<ptrdiff_t>(y) * channel.iLinePitch;
    }

    void fillLine(int y, uint8_t* pOut) const
    {
        const int shift = m_target.shift;
        const bool is8Bit = m_target.output == TOutput::grey8 || m_target.output == TOutput::bgr24;
        // The masks drop bits that lie above the format's depth, so that a neighbouring sample or
        // the clamping never sees them.
        const auto scale = [shift, is8Bit](uint32_t sample) -> uint32_t {
            return is8Bit ? (sample >> shift) & 0xFF : (sample << shift) & 0xFFFF;
        };
        const TImageBufferPixelFormat format = m_buffer.pixelFormat;
        switch (format) {
        case ibpfMono8:
        case ibpfRGB888Packed:
            // These pixels already have the bitmap's own layout, with B first in the colour
            // format. Only the pixels are copied, which leaves the line padding alone.
            std::memcpy(pOut, packedLine(y), m_width * static_cast<size_t>(packedBytesPerPixel(format)));
            return;
        case ibpfMono10:
        case ibpfMono12:
        case ibpfMono14:
        case ibpfMono16:
            // The choice is made once per line, so the loop itself has no branch on the depth.
            if (is8Bit)
                greyLine<true>(packedLine(y), pOut, m_width, shift);
            else
                greyLine<false>(packedLine(y), pOut, m_width, shift);
            return;
        case ibpfMono12Packed_V1:
        case ibpfMono12Packed_V2: {
            const auto read = format == ibpfMono12Packed_V1 ? ReadMono12Packed_V1Pixel : ReadMono12Packed_V2Pixel;
            // The format is one stream without line starts, so a pixel is addressed by its number
            // in the whole image. The layout check has shown that at least one and a half bytes
            // per pixel fit the 32-bit iSize, so the number fits int32_t.
            const auto first = static_cast<int32_t>(static_cast<size_t>(y) * m_width);
            for (size_t x = 0; x < m_width; ++x)
                putGrey(pOut, x, scale(read(m_pData, first + static_cast<int32_t>(x))));
            return;
        }
        case ibpfBGR888Packed:
        case ibpfRGBx888Packed: {
            const uint8_t* pIn = packedLine(y);
            const size_t step = static_cast<size_t>(packedBytesPerPixel(format));
            // ibpfRGBx888Packed already has its bytes in the bitmap's order and only loses the
            // fourth; ibpfBGR888Packed needs its outer bytes swapped.
            const bool isReversed = format == ibpfBGR888Packed;
            for (size_t x = 0; x < m_width; ++x, pIn += step, pOut += 3) {
                pOut[0] = pIn[isReversed ? 2 : 0];
                pOut[1] = pIn[1];
                pOut[2] = pIn[isReversed ? 0 : 2];
            }
            return;
        }
        case ibpfRGB888Planar:
        case ibpfRGBx888Planar: {
            // The planes are R, G, B and the bitmap wants B, G, R. The fourth plane of
            // ibpfRGBx888Planar is not read.
            const uint8_t* pR = planeLine(0, y);
            const uint8_t* pG = planeLine(1, y);
            const uint8_t* pB = planeLine(2, y);
            for (size_t x = 0; x < m_width; ++x, pOut += 3) {
                pOut[0] = pB[x];
                pOut[1] = pG[x];
                pOut[2] = pR[x];
            }
            return;
        }
        case ibpfRGB101010Packed:
        case ibpfRGB121212Packed:
        case ibpfRGB141414Packed:
        case ibpfRGB161616Packed: {
            // Three 16-bit samples B, G, R a pixel.
            const uint8_t* pIn = packedLine(y);
            for (size_t x = 0; x < m_width; ++x, pIn += 6)
                putColour(pOut, x, scale(load16(pIn + 4)), scale(load16(pIn + 2)), scale(load16(pIn)));
            return;
        }
        case ibpfBGR101010Packed_V2: {
            // R in bits 0-9, G in 10-19, B in 20-29: the 8 bits each of the top of its field, or the field shifted up.
            const uint8_t* pIn = packedLine(y);
            for (size_t x = 0; x < m_width; ++x, pIn += 4) {
                const uint32_t word = load32(pIn);
                // For 8 bits the two lowest bits of each 10-bit field are dropped by shifting past
                // them: R comes from bits 2 to 9, G from 12 to 19, B from 22 to 29.
                if (is8Bit)
                    putColour(pOut, x, (word >> 2) & 0xFF, (word >> 12) & 0xFF, (word >> 22) & 0xFF);
                else
                    putColour(pOut, x, scale(word & 0x3FF), scale((word >> 10) & 0x3FF), scale((word >> 20) & 0x3FF));
            }
            return;
        }
        case ibpfYUV444Planar:
        case ibpfYUV422Planar: {
            const uint8_t* pY = planeLine(0, y);
            const uint8_t* pU = planeLine(1, y);
            const uint8_t* pV = planeLine(2, y);
            // Two neighbouring pixels share a chroma sample in the 4:2:2 format: pixels 4 and 5
            // both read sample 2. In the 4:4:4 format every pixel has its own.
            const size_t chromaShift = format == ibpfYUV422Planar ? 1 : 0;
            const YUV8Tables& tables = YUV8Tables::instance();
            for (size_t x = 0; x < m_width; ++x)
                tables.toBGR(pY[x], pU[x >> chromaShift], pV[x >> chromaShift], pOut + 3 * x);
            return;
        }
        case ibpfYUV422Packed:
        case ibpfYUV422_UYVYPacked: {
            // Whole pairs first: Y0 U Y1 V or U Y0 V Y1.
            const uint8_t* pIn = packedLine(y);
            const YUV8Tables& tables = YUV8Tables::instance();
            const bool isUYVY = format == ibpfYUV422_UYVYPacked;
            const size_t pairs = m_width / 2;
            for (size_t pair = 0; pair < pairs; ++pair, pIn += 4, pOut += 6) {
                if (isUYVY)
                    tables.pairToBGR(pIn[1], pIn[3], pIn[0], pIn[2], pOut);
                else
                    tables.pairToBGR(pIn[0], pIn[2], pIn[1], pIn[3], pOut);
            }
            // With an odd width the pointers now stand at a last pair of which only the first
            // pixel is drawn. Its U and V are still read, which is why packedLineBytes rounds the
            // pairs up.
            if (m_width % 2 != 0)
                tables.toBGR(pIn[isUYVY ? 1 : 0], pIn[isUYVY ? 0 : 1], pIn[isUYVY ? 2 : 3], pOut);
            return;
        }
        case ibpfYUV444Packed:
            packedYUV8ToBGR(packedLine(y), pOut, m_width,
                            [](size_t x) { return packedYUVPositions(ibpfYUV444Packed, x); });
            return;
        case ibpfYUV444_UYVPacked:
            packedYUV8ToBGR(packedLine(y), pOut, m_width,
                            [](size_t x) { return packedYUVPositions(ibpfYUV444_UYVPacked, x); });
            return;
        case ibpfYUV411_UYYVYY_Packed:
            packedYUV8ToBGR(packedLine(y), pOut, m_width,
                            [](size_t x) { return packedYUVPositions(ibpfYUV411_UYYVYY_Packed, x); });
            return;
        default: {
            // The 10-bit YUV formats: 16-bit samples brought to 8 or 16 bits first.
            const uint8_t* pIn = packedLine(y);
            // Scaling comes before the conversion, so the constants must match the output's range
            // and not the 10 bits of the input.
            const YUVToRGB& conversion = is8Bit ? k8BitYUV : k16BitYUV;
            for (size_t x = 0; x < m_width; ++x) {
                const YUVPositions at = packedYUVPositions(format, x);
                uint32_t r = 0;
                uint32_t g = 0;
                uint32_t b = 0;
                // Positions count samples; two bytes each make the byte offset.
                conversion.convert(scale(load16(pIn + 2 * at.y)), scale(load16(pIn + 2 * at.u)),
                                   scale(load16(pIn + 2 * at.v)), r, g, b);
                putColour(pOut, x, r, g, b);
            }
            return;
        }
        }
    }

    void putGrey(uint8_t* pOut, size_t x, uint32_t value) const
    {
        if (m_target.output == TOutput::grey8)
            pOut[x] = static_cast<uint8_t>(value);
        else
            store16(pOut + 2 * x, value);
    }
    // 24-bit bitmaps hold B, G, R bytes, 48-bit ones R, G, B samples.
    void putColour(uint8_t* pOut, size_t x, uint32_t r, uint32_t g, uint32_t b) const
    {
        if (m_target.output == TOutput::bgr24) {
            uint8_t* p = pOut + 3 * x;
            p[0] = static_cast<uint8_t>(b);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
        } else {
            uint8_t* p = pOut + 6 * x;
            // The 48-bit order is the reverse of the 24-bit one, so R is stored first here.
            store16(p, r);
            store16(p + 2, g);
            store16(p + 4, b);
        }
    }
    const FreeImageAdapter& m_adapter;
    FIBITMAP* m_pBitmap;
    const ImageBuffer& m_buffer;
    const Target m_target;
    const uint8_t* m_pData;
    const size_t m_width;
};

// Only grey palettes (red = green = blue in every entry) map an 8-bit image to grey values.
bool isGreyPalette(const uint8_t* pPalette)
{
    // An image without a palette is not taken as grey, and loadedFormatOf then finds no format for
    // it.
    if (pPalette == nullptr)
        return false;
    for (int i = 0; i < kGreyPaletteEntries; ++i) {
        const uint8_t* pEntry = pPalette + kPaletteEntryBytes * static_cast<size_t>(i);
        if (pEntry[0] != pEntry[1] || pEntry[1] != pEntry[2])
            return false;
    }
    return true;
}

// A BMP file's headers: the file header and the start of the information header (any of its versions).
constexpr size_t kBmpFileHeaderBytes = 14;
// Later header versions are longer but begin with the same 40 bytes, which hold every field read
// here.
constexpr size_t kBmpInfoHeaderBytes = 40;
// The oldest header, with 16-bit width and height and no compression field.
constexpr uint32_t kBmpCoreHeaderBytes = 12;
constexpr uint32_t kBmpRLE8 = 1;
constexpr uint32_t kBmpRLE4 = 2;

uint32_t readLE(const uint8_t* pBytes, size_t count)
{
    uint32_t value = 0;
    // Walks from the highest byte down, so the result does not depend on the host's byte order.
    // The bytes 36 04 give 0x0436, which is 1078. count may be at most 4.
    for (size_t i = count; i > 0; --i)
        value = (value << 8) | pBytes[i - 1];
    return value;
}

// Whether the run-length coded pixels from the file's position end in an end-of-bitmap mark before the file does.
bool hasRunLengthEnd(FILE* pFile, bool isRLE4)
{
    while (true) {
        // The data are byte pairs. A count above 0 repeats the code as pixels; with count 0 the
        // code is a command: 0 ends a line, 1 ends the bitmap, 2 moves the position and higher
        // values announce that many literal pixels.
        const int count = std::fgetc(pFile);
        const int code = std::fgetc(pFile);
        if (count == EOF || code == EOF)
            return false;
        if (count != 0 || code == 0)
            continue;
        if (code == 1)
            return true;
        // A delta (two bytes) or an absolute run of code pixels, padded to 16 bits.
        const long skipped = code == 2 ? 2 : (isRLE4 ? (code + 1) / 2 : code);
        // An absolute run of 5 pixels skips 5 + 1 bytes in RLE8 and 3 + 1 in RLE4. Seeking beyond
        // the end of the file succeeds, but the next fgetc returns EOF and the loop ends there.
        if (std::fseek(pFile, skipped + (code != 2 && skipped % 2 != 0 ? 1 : 0), SEEK_CUR) != 0)
            return false;
    }
}

// Why the BMP file at path would not load whole, as the text in parentheses of the failure; empty when its pixel
// data are all there (or it has a coding whose data FreeImage checks itself).
std::string bmpFileProblem(const std::string& path)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    struct stat info = {};
    // A file that cannot be opened is not judged here; the FreeImage calls that follow in
    // loadImageBuffer meet it themselves.
    if (!file || fstat(fileno(file.get()), &info) != 0)
        return std::string();
    std::array<uint8_t, kBmpFileHeaderBytes + kBmpInfoHeaderBytes> bytes{};
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
    const uint8_t* const pInfo = bytes.data() + kBmpFileHeaderBytes;
    // The header's own size field tells the versions apart. It needs 18 bytes of file; with fewer
    // the size counts as 0 and the length check below rejects the file.
    const uint32_t infoSize = read >= kBmpFileHeaderBytes + 4 ? readLE(pInfo, 4) : 0;
    const bool isCore = infoSize == kBmpCoreHeaderBytes;
    // A file of 26 bytes is long enough with the 12-byte header, while any other version needs 54.
    if (read < kBmpFileHeaderBytes + (isCore ? kBmpCoreHeaderBytes : kBmpInfoHeaderBytes))
        return "its headers are cut";
    const uint64_t offset = readLE(bytes.data() + 10, 4);
    // The old header stores unsigned 16-bit sizes, the others signed 32-bit ones. A negative
    // height marks lines stored from the top, so its magnitude is used below.
    const int64_t width = isCore ? readLE(pInfo + 4, 2) : static_cast<int32_t>(readLE(pInfo + 4, 4));
    const int64_t height = isCore ? readLE(pInfo + 6, 2) : static_cast<int32_t>(readLE(pInfo + 8, 4));
    const uint32_t bitCount = readLE(pInfo + (isCore ? 10 : 14), 2);
    const uint32_t compression = isCore ? 0 : readLE(pInfo + 16, 4);
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    if (compression == kBmpRLE8 || compression == kBmpRLE4) {
        // The size of run-length coded pixels does not follow from width and height, so the codes
        // are walked to their end mark instead.
        if (offset >= fileSize || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
            !hasRunLengthEnd(file.get(), compression == kBmpRLE4))
            return "its run-length coded pixels end before their end mark";
        return std::string();
    }
    // No line length can be computed from such values, so the decision is left to FreeImage.
    if (width <= 0 || bitCount == 0 || bitCount > 64)
        return std::string();
    // BMP lines are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, rounded up to 4 words or
    // 16 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    uint64_t pixelBytes = 0;
    uint64_t end = 0;
    // The header can declare sizes beyond 64 bits. They become the largest value, so that the
    // comparison with the file size fails as it should.
    if (__builtin_mul_overflow(stride, static_cast<uint64_t>(std::llabs(height)), &pixelBytes) ||
        __builtin_add_overflow(offset, pixelBytes, &end))
        end = UINT64_MAX;
    if (end > fileSize)
        return sprintf("%lld x %lld pixels of %u bits at offset %llu need %llu bytes, the file has %llu",
                       static_cast<long long>(width), static_cast<long long>(std::llabs(height)), bitCount,
                       static_cast<unsigned long long>(offset), static_cast<unsigned long long>(end),
                       static_cast<unsigned long long>(fileSize));
    return std::string();
}

// The pixel format an image of FreeImage's type and depth loads as; nullopt for any other image. isHeader: the
// bitmap holds the header only, whose palette is not looked at.
std::optional<TImageBufferPixelFormat> loadedFormatOf(const FreeImageAdapter& adapter, FIBITMAP* pBitmap,
                                                      bool isHeader = false)
{
    // Depth alone is not enough: a 16-bit image of the plain bitmap type holds packed colour, not
    // grey, and must not load as ibpfMono16.
    const int type = adapter.getImageType(pBitmap);
    switch (adapter.getBPP(pBitmap)) {
    case 8:
        if (type == FreeImageAdapter::kTypeBitmap && (isHeader || isGreyPalette(adapter.getPalette(pBitmap))))
            return ibpfMono8;
        break;
    case 16:
        if (type == FreeImageAdapter::kTypeUInt16)
            return ibpfMono16;
        break;
    case 24:
        if (type == FreeImageAdapter::kTypeBitmap)
            return ibpfRGB888Packed;
        break;
    case 32:
        if (type == FreeImageAdapter::kTypeBitmap)
            return ibpfRGBx888Packed;
        break;
    case 48:
        if (type == FreeImageAdapter::kTypeRGB16)
            return ibpfRGB161616Packed;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The bitmap of the last save, kept for the next one of the same kind: allocating and clearing a bitmap costs about as
// much as filling it. Every pixel of a kept bitmap is written again; its line padding and palette stay as FreeImage
// made them.
struct KeptBitmap
{
    // Guards the members.
    std::mutex mutex;
    // The adapter that made the bitmap and has to unload it.
    const FreeImageAdapter* pAdapter = nullptr;
    // Null while no bitmap is kept, including while a save is using it.
    FIBITMAP* pBitmap = nullptr;
    int type = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

KeptBitmap g_keptBitmap;

// A bitmap of the kind, the kept one when it fits, else a new one; null when FreeImage cannot allocate it.
FIBITMAP* takeBitmap(const FreeImageAdapter& adapter, int type, int width, int height, int bitsPerPixel)
{
    {
        std::scoped_lock lock(g_keptBitmap.mutex);
        KeptBitmap& kept = g_keptBitmap;
        if (kept.pBitmap != nullptr && kept.pAdapter == &adapter && kept.type == type && kept.width == width &&
            kept.height == height && kept.bitsPerPixel == bitsPerPixel)
            return std::exchange(kept.pBitmap, nullptr);
    }
    return adapter.allocate(type, width, height, bitsPerPixel);
}

// Keeps the bitmap of the kind for the next save, in place of the one kept before.
void keepBitmap(const FreeImageAdapter& adapter, FIBITMAP* pBitmap, int type, int width, int height, int bitsPerPixel)
{
    FIBITMAP* pOld = nullptr;
    const FreeImageAdapter* pOldAdapter = nullptr;
    {
        std::scoped_lock lock(g_keptBitmap.mutex);
        KeptBitmap& kept = g_keptBitmap;
        // The new bitmap and its description change together under the lock. The old one is
        // unloaded after the lock is released, so other saves do not wait for it.
        pOld = std::exchange(kept.pBitmap, pBitmap);
        pOldAdapter = std::exchange(kept.pAdapter, &adapter);
        kept.type = type;
        kept.width = width;
        kept.height = height;
        kept.bitsPerPixel = bitsPerPixel;
    }
    if (pOld != nullptr)
        pOldAdapter->unload(pOld);
}

void copyFromBitmap(const FreeImageAdapter& adapter, FIBITMAP* pBitmap, ImageBuffer& buffer)
{
    auto* pData = static_cast<uint8_t*>(buffer.vpData);
    const size_t width = static_cast<size_t>(buffer.iWidth);
    // Pixels of an 8-bit bitmap are palette indices. With an inverted grey palette index 0 means
    // 255, so copying the indices would turn the image into its negative.
    const uint8_t* pPalette = buffer.pixelFormat == ibpfMono8 ? adapter.getPalette(pBitmap) : nullptr;
    for (int y = 0; y < buffer.iHeight; ++y) {
        // Turns the image over again, the reverse of BitmapFiller::fill.
        const uint8_t* pIn = adapter.getScanLine(pBitmap, buffer.iHeight - 1 - y);
        uint8_t* pOut = pData + static_cast<ptrdiff_t>(y) * buffer.pChannels[0].iLinePitch;
        if (pPalette != nullptr) {
            for (size_t x = 0; x < width; ++x)
                pOut[x] = pPalette[kPaletteEntryBytes * pIn[x] + kPaletteRed];
        } else if (buffer.pixelFormat == ibpfRGB161616Packed) {
            // FreeImage's R, G, B become the buffer's B, G, R.
            for (size_t x = 0; x < width; ++x, pIn += 6, pOut += 6) {
                std::memcpy(pOut, pIn + 4, 2);
                std::memcpy(pOut + 2, pIn + 2, 2);
                std::memcpy(pOut + 4, pIn, 2);
            }
        } else {
            // The buffer comes from DMR_AllocImageBuffer, whose bytes per pixel equal the bitmap's
            // for the formats that get here. Line padding is not copied.
            std::memcpy(pOut, pIn, width * static_cast<size_t>(buffer.iBytesPerPixel));
        }
    }
}

} // namespace

void yuv8ToBGR(uint32_t y, uint32_t u, uint32_t v, uint8_t* pOut)
{
    // Gives the same bytes as yuv8ToBGRByFormula, through the tables that saving uses. The samples
    // must be at most 255.
    YUV8Tables::instance().toBGR(y, u, v, pOut);
}

void yuv8ToBGRByFormula(uint32_t y, uint32_t u, uint32_t v, uint8_t* pOut)
{
    uint32_t r = 0;
    uint32_t g = 0;
    uint32_t b = 0;
    // Works without the tables, as the reference they can be compared with.
    k8BitYUV.convert(y, u, v, r, g, b);
    pOut[0] = static_cast<uint8_t>(b);
    pOut[1] = static_cast<uint8_t>(g);
    pOut[2] = static_cast<uint8_t>(r);
}

void releaseFreeImage()
{
    FIBITMAP* pKept = nullptr;
    const FreeImageAdapter* pAdapter = nullptr;
    {
        std::scoped_lock lock(g_keptBitmap.mutex);
        // The members are emptied under the lock, so a save that comes later finds no stale
        // bitmap.
        pKept = std::exchange(g_keptBitmap.pBitmap, nullptr);
        pAdapter = std::exchange(g_keptBitmap.pAdapter, nullptr);
    }
    // The bitmap must go before FreeImageAdapter::release, while the function that unloads it can
    // still be called.
    if (pKept != nullptr)
        pAdapter->unload(pKept);
    FreeImageAdapter::release();
}

const FreeImageAdapter& loadedFreeImage()
{
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    // Save and load both get the adapter from here, so its functions have been looked up before
    // the first use.
    adapter.resolveFunctions(&quandorLog());
    return adapter;
}

int renderImageBuffer(const FreeImageAdapter& adapter, const ImageBuffer& buffer, bool isLimitedTo8Bits,
                      const std::string& fileName, std::unique_ptr<FreeImageBitmapPtr>& pBitmap)
{
    // The buffer must already have passed checkImageBufferLayout, since the filler reads it
    // unchecked. pBitmap is set only on success.
    const std::optional<Target> target = targetOf(buffer.pixelFormat, isLimitedTo8Bits);
    if (!target)
        return reportErrorAtLine("saveImageBuffer", __LINE__, DEV_INPUT_PARAM_INVALID,
                                 sprintf("Unsupported pixel format value(%s(%d))",
                                         getImageBufferPixelFormatName(buffer.pixelFormat),
                                         static_cast<int>(buffer.pixelFormat)));
    struct Shape
    {
        int type;
        int bitsPerPixel;
    };
    // One entry for each TOutput value, in the same order.
    constexpr std::array<Shape, 4> kShapes = {{{FreeImageAdapter::kTypeBitmap, 8},
                                               {FreeImageAdapter::kTypeUInt16, 16},
                                               {FreeImageAdapter::kTypeBitmap, 24},
                                               {FreeImageAdapter::kTypeRGB16, 48}}};
    const Shape& shape = kShapes[static_cast<size_t>(target->output)];
    // The wrapper takes the bitmap at once, so the error return below needs no clean-up of its
    // own.
    auto pNew = std::make_unique<FreeImageBitmapPtr>(
        adapter, takeBitmap(adapter, shape.type, buffer.iWidth, buffer.iHeight, shape.bitsPerPixel));
    if (pNew->get() == nullptr)
        return setDeviceManagerLastError(
            DMR_INTERNAL_ERROR,
            sprintf("Failed to allocate internal image structure for storing image to file '%s'", fileName.c_str()));
    BitmapFiller(adapter, pNew->get(), buffer, *target).fill();
    pBitmap = std::move(pNew);
    return 0;
}

void keepRenderedBitmap(std::unique_ptr<FreeImageBitmapPtr> pBitmap)
{
    const FreeImageAdapter& adapter = pBitmap->adapter();
    // The raw pointer is fetched before release() gives up ownership, because the arguments below
    // may be evaluated in any order.
    FIBITMAP* pRaw = pBitmap->get();
    keepBitmap(adapter, pBitmap->release(), adapter.getImageType(pRaw), static_cast<int>(adapter.getWidth(pRaw)),
               static_cast<int>(adapter.getHeight(pRaw)), static_cast<int>(adapter.getBPP(pRaw)));
}

int saveImageBuffer(const ImageBuffer& buffer, const std::string& fileName, TImageFileFormat format)
{
    const FreeImageAdapter& adapter = loadedFreeImage();
    int fif = fifOf(format);
    // iffAuto takes the limit from the file name, but save still receives the unknown value in
    // fif.
    const bool isLimited = isLimitedTo8Bits(
        fif == FreeImageAdapter::kUnknownFormat && format == iffAuto ? adapter.getFormatFromFileName(fileName) : fif);
    // Must come before rendering: it throws for a buffer that is too small, and the filler trusts
    // its result.
    checkImageBufferLayout(buffer);
    std::unique_ptr<FreeImageBitmapPtr> pBitmap;
    const int rendered = renderImageBuffer(adapter, buffer, isLimited, fileName, pBitmap);
    if (rendered != 0)
        return rendered;
    const bool isSaved = adapter.save(pBitmap->get(), fileName, fif);
    // The bitmap is kept even when writing failed, since the next save overwrites all its pixels.
    // The result was stored first because the bitmap is moved away here.
    keepRenderedBitmap(std::move(pBitmap));
    if (!isSaved)
        return setDeviceManagerLastError(DMR_INTERNAL_ERROR,
                                         sprintf("Failed to store image with format '%s'(%dx%d)to file '%s'",
                                                 getImageBufferPixelFormatName(buffer.pixelFormat), buffer.iWidth,
                                                 buffer.iHeight, fileName.c_str()));
    return 0;
}

int loadImageBuffer(ImageBuffer*& pBuffer, const std::string& fileName)
{
    const FreeImageAdapter& adapter = loadedFreeImage();
    const auto notLoaded = [&](const std::string& reason) {
        return setDeviceManagerLastError(DMR_FILE_ACCESS_ERROR,
                                         sprintf("File '%s' could not be loaded", fileName.c_str()) + reason);
    };
    // The type comes from the file and not from its name or the caller's format.
    const int fileFormat = adapter.getFileFormat(fileName);
    if (fileFormat == FreeImageAdapter::kUnknownFormat)
        return notLoaded("");
    if (fileFormat != FreeImageAdapter::kFormatBMP && fileFormat != FreeImageAdapter::kFormatJPEG &&
        fileFormat != FreeImageAdapter::kFormatPNG && fileFormat != FreeImageAdapter::kFormatTIFF)
        return notLoaded(" (only BMP, JPEG, PNG and TIFF files are read)");
    if (fileFormat == FreeImageAdapter::kFormatBMP) {
        // FreeImage fills what a cut file lacks with zeros.
        const std::string problem = bmpFileProblem(fileName);
        if (!problem.empty())
            return notLoaded(" (" + problem + ")");
    }
    // What the file declares is checked before anything of that size is allocated.
    {
        // The block ends the header bitmap's life before the full image is loaded.
        const FreeImageBitmapPtr header(adapter, adapter.loadHeader(fileName));
        if (header.get() == nullptr)
            return notLoaded("");
        const std::optional<TImageBufferPixelFormat> format = loadedFormatOf(adapter, header.get(), true);
        if (!format)
            return reportErrorAtLine("loadImageBuffer", __LINE__, DEV_UNSUPPORTED_PARAMETER,
                                     sprintf("Unsupported bit depth(%u) detected in file '%s'",
                                             adapter.getBPP(header.get()), fileName.c_str()));
        const unsigned width = adapter.getWidth(header.get());
        const unsigned height = adapter.getHeight(header.get());
        if (width == 0 || height == 0)
            return notLoaded(sprintf(" (it declares %u x %u pixels)", width, height));
        // Throws for an image too large for a buffer, while the other failures here return a code.
        requireAllocatableImageSize(*format, width, height);
    }
    const FreeImageBitmapPtr bitmap(adapter, adapter.load(fileName));
    if (bitmap.get() == nullptr)
        return notLoaded("");
    // Determined again because only the full bitmap's palette is examined. An 8-bit image with a
    // coloured palette passes the header test and is refused here.
    const std::optional<TImageBufferPixelFormat> format = loadedFormatOf(adapter, bitmap.get());
    if (!format)
        return reportErrorAtLine(
            "loadImageBuffer", __LINE__, DEV_UNSUPPORTED_PARAMETER,
            sprintf("Unsupported bit depth(%u) detected in file '%s'", adapter.getBPP(bitmap.get()), fileName.c_str()));
    ImageBuffer* pNew = nullptr;
    const int allocated = DMR_AllocImageBuffer(&pNew, *format, static_cast<int>(adapter.getWidth(bitmap.get())),
                                               static_cast<int>(adapter.getHeight(bitmap.get())));
    if (allocated != 0)
        return allocated;
    copyFromBitmap(adapter, bitmap.get(), *pNew);
    // Assigned last, so the caller's pointer is unchanged after any failure.
    pBuffer = pNew;
    return 0;
}

} // namespace zv
