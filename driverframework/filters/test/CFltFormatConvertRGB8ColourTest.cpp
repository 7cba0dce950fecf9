// GCC 12 at -O3 reports a false -Warray-bounds inside the vector inserts of small byte lists (GCC bug 105329 and
// kin); the pragma has to precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "driverframework/CFltFormatConvert.h"

#include "driverframework/imageProcessingErrors.h"
#include "falcrum/falcrum.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace zv::test {
namespace {

// A pixel by colour name, independent of any memory order. redFirst and writePixels decide which
// member goes to which byte, so one table of pixels serves the expected values and all the source
// layouts.
struct RGB
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// Width has to stay a multiple of four: expectedFor cuts the 4:2:2 bytes into 8-byte groups of
// four pixels without regard to rows, and at width 4 a row is exactly one group. An even width is
// also needed for the halved chroma planes.
constexpr uint32_t kColourWidth = 4;
// More than one row is needed for a wrong line pitch to show; with a single row the pitch would
// never be applied.
constexpr uint32_t kColourHeight = 2;
// Pure colours, mid grey, white and pixels whose chroma lands near a step.
const std::array<RGB, kColourWidth* kColourHeight> kPixels = {RGB{255, 0, 0},   RGB{0, 0, 255},    RGB{128, 128, 128},
                                                              RGB{10, 200, 30}, RGB{0, 255, 0},    RGB{247, 3, 99},
                                                              RGB{1, 2, 3},     RGB{255, 255, 255}};

// The image bytes a destination holds: per plane, the rows one after the other.
using Planes = std::vector<std::vector<uint8_t>>;

// Red-first pixels, rows without padding.
std::vector<uint8_t> redFirst(const RGB* pPixels, uint32_t count)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), {pPixels[i].r, pPixels[i].g, pPixels[i].b});
    }
    return bytes;
}

// Turns each byte into a 16-bit sample, low byte first, with the value moved up by shift and the
// vacated low bits zero. With shift 2, 255 becomes 1020 = 0x03FC and is stored as FC 03; with
// shift 8 it becomes 0xFF00, stored as 00 FF. A shift above 8 would lose high bits in the cast to
// 16 bits.
std::vector<uint8_t> widened(const std::vector<uint8_t>& bytes, int shift)
{
    std::vector<uint8_t> samples;
    for (const uint8_t v : bytes) {
        const auto sample = static_cast<uint16_t>(v << shift);
        samples.push_back(static_cast<uint8_t>(sample & 0xFF));
        samples.push_back(static_cast<uint8_t>(sample >> 8));
    }
    return samples;
}

// What the destination of the red-first pixels must hold: the primitives' results, reordered and widened.
Planes expectedFor(TImageBufferPixelFormat destination)
{
    const std::vector<uint8_t> rgb = redFirst(kPixels.data(), kColourWidth * kColourHeight);
    // Braces refuse a narrowing from uint32_t to int unless the value is a constant that fits, so
    // this line and the steps array below compile only while the two sizes are constexpr.
    const IppiSize roi{kColourWidth, kColourHeight};
    const int rgbStep = 3 * kColourWidth;
    std::vector<uint8_t> grey(kColourWidth * kColourHeight);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns Planes. A failing primitive is therefore reported and the
    // function carries on.
    EXPECT_EQ(ippiRGBToGray_8u_C3C1R(rgb.data(), rgbStep, grey.data(), kColourWidth, roi), ippStsNoErr);
    std::vector<uint8_t> yuv444(3 * kColourWidth * kColourHeight);
    EXPECT_EQ(ippiRGBToYUV_8u_C3R(rgb.data(), rgbStep, yuv444.data(), rgbStep, roi), ippStsNoErr);
    std::vector<uint8_t> uyv444 = yuv444;
    // Y U V becomes U Y V: the first two bytes of each triple change places and V stays third.
    for (size_t i = 0; i < uyv444.size(); i += 3) {
        std::swap(uyv444[i], uyv444[i + 1]);
    }
    std::vector<uint8_t> yuv422(2 * kColourWidth * kColourHeight);
    EXPECT_EQ(ippiRGBToYUV422_8u_C3C2R(rgb.data(), rgbStep, yuv422.data(), 2 * kColourWidth, roi), ippStsNoErr);
    std::vector<uint8_t> uyvy422 = yuv422;
    // Y U Y V becomes U Y V Y, by exchanging the bytes of each pair; luma and chroma keep their
    // own order.
    for (size_t i = 0; i < uyvy422.size(); i += 2) {
        std::swap(uyvy422[i], uyvy422[i + 1]);
    }
    // Read only by the deeper mono formats, where the grey byte is shifted up to fill the sample's
    // depth: 10 bits give a shift of 2, 16 bits a shift of 8. The YUV formats of ten bits use the
    // literal 2 instead.
    const int bits = GetChannelBitDepth(destination);
    switch (destination) {
    case ibpfMono8:
        return {grey};
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        return {widened(grey, bits - 8)};
    case ibpfYUV444Packed:
        return {yuv444};
    case ibpfYUV444_UYVPacked:
        return {uyv444};
    case ibpfYUV444_10Packed:
        return {widened(yuv444, 2)};
    case ibpfYUV444_UYV_10Packed:
        return {widened(uyv444, 2)};
    case ibpfYUV422Packed:
        return {yuv422};
    case ibpfYUV422_UYVYPacked:
        return {uyvy422};
    case ibpfYUV422_10Packed:
        return {widened(yuv422, 2)};
    case ibpfYUV422_UYVY_10Packed:
        return {widened(uyvy422, 2)};
    case ibpfYUV422Planar: {
        // The planes come from the primitive's own planar routine and not from splitting yuv422,
        // since the two routines can differ by one in U; PlanarAndPackedYUV422DifferInTheirUFactor
        // shows 236 against 235 for the same pixels.
        Planes planes = {std::vector<uint8_t>(kColourWidth * kColourHeight),
                         std::vector<uint8_t>(kColourWidth / 2 * kColourHeight),
                         std::vector<uint8_t>(kColourWidth / 2 * kColourHeight)};
        Ipp8u* pPlanes[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        int steps[3] = {kColourWidth, kColourWidth / 2, kColourWidth / 2};
        EXPECT_EQ(ippiRGBToYUV422_8u_C3P3R(rgb.data(), rgbStep, pPlanes, steps, roi), ippStsNoErr);
        return planes;
    }
    case ibpfYUV411_UYYVYY_Packed: {
        // U, Y0, Y1, V, Y2, Y3 from the Y0 U0 Y1 V0 Y2 U2 Y3 V2 of each group.
        std::vector<uint8_t> yuv411;
        // Eight bytes of 4:2:2 hold four pixels and shrink to six. The second chroma pair, p[5]
        // and p[7], is dropped and not averaged with the first, so the 16 bytes of the test image
        // give 12.
        for (size_t s = 0; s < yuv422.size(); s += 8) {
            const uint8_t* const p = &yuv422[s];
            yuv411.insert(yuv411.end(), {p[1], p[0], p[2], p[3], p[4], p[6]});
        }
        return {yuv411};
    }
    case ibpfBGR101010Packed_V2: {
        std::vector<uint8_t> words;
        for (const RGB& p : kPixels) {
            // Each colour fills a ten-bit field with its eight bits shifted up by two: red from
            // bit 0, green from bit 10, blue from bit 20, which makes the shifts 2, 12 and 22. The
            // pixel 1, 2, 3 gives 4 + 8192 + 12582912 = 12591108. Bits 30 and 31 stay zero.
            const uint32_t word = uint32_t{p.r} << 2 | uint32_t{p.g} << 12 | uint32_t{p.b} << 22;
            for (int k = 0; k < 4; ++k) {
                // The word is taken apart low byte first, so the expected bytes do not depend on
                // the byte order of the machine running the test.
                words.push_back(static_cast<uint8_t>(word >> (8 * k)));
            }
        }
        return {words};
    }
    default:
        // A destination added to the suite without a case here ends up in this branch; the empty
        // result then also fails the plane count check in the test, before any row is compared.
        ADD_FAILURE() << "no expectation for " << GetPixelFormatAsString(destination);
        return {};
    }
}

// The parameter is a pair of source format first and destination format second; the test body and
// the name generator both rely on that order.
class RGB8ColourRoute
    : public FormatConvertTest,
      public ::testing::WithParamInterface<std::tuple<TImageBufferPixelFormat, TImageBufferPixelFormat>>
{
};

// Pixels into the source layout in its memory order.
void writePixels(CImageLayout2D& layout, const RGB* pPixels, uint32_t width, uint32_t height)
{
    // Rows are placed by the layout's line pitch and not by the width, so padding after a row is
    // left as it was. The layout must already own a buffer, which makeImage provides before the
    // call.
    uint8_t* const pData = layout.GetBuffer()->GetBufferPointer();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const RGB& p = pPixels[y * width + x];
            uint8_t* const pRow = pData + y * layout.GetLinePitch(0);
            switch (layout.GetPixelFormat()) {
            case ibpfRGBx888Packed:
                // Only three of the four bytes are written. The fourth keeps what the buffer held,
                // and since expectedFor knows nothing of it, a conversion that let it into the
                // result would fail the comparison.
                std::memcpy(pRow + 4 * x, std::array<uint8_t, 3>{p.b, p.g, p.r}.data(), 3);
                break;
            case ibpfRGB888Packed:
                std::memcpy(pRow + 3 * x, std::array<uint8_t, 3>{p.b, p.g, p.r}.data(), 3);
                break;
            case ibpfBGR888Packed:
                // The format names read opposite to memory: ibpfBGR888Packed has red in its first
                // byte, while ibpfRGB888Packed and ibpfRGBx888Packed start with blue.
                std::memcpy(pRow + 3 * x, std::array<uint8_t, 3>{p.r, p.g, p.b}.data(), 3);
                break;
            // Reached by the two planar sources. Channels 0, 1 and 2 are red, green and blue, each
            // with its own offset and line pitch, and a sample is one byte wide.
            default: {
                const uint8_t values[3] = {p.r, p.g, p.b};
                for (int k = 0; k < 3; ++k) {
                    pData[layout.GetChannelOffset(k) + y * layout.GetLinePitch(k) + x] = values[k];
                }
            }
            }
        }
    }
}

TEST_P(RGB8ColourRoute, GivesThePrimitivesResultOfTheRedFirstPixels)
{
    const auto [source, destination] = GetParam();
    makeImage(m_input, source, kColourWidth, kColourHeight);
    writePixels(m_input, kPixels.data(), kColourWidth, kColourHeight);
    CImageLayout2D* const pOutput = convert(destination, m_input);
    // Without a separate output the later check that the input has lost its buffer would make no
    // sense, so the test stops here if convert hands back the input itself.
    ASSERT_NE(pOutput, &m_input);
    ASSERT_EQ(pOutput->GetPixelFormat(), destination);
    const Planes expected = expectedFor(destination);
    ASSERT_EQ(expected.size(), destination == ibpfYUV422Planar ? 3u : 1u);
    for (size_t k = 0; k < expected.size(); ++k) {
        // The expected planes have no padding, so a row is half of the plane: 4 bytes for Mono8, 6
        // for 4:1:1, 16 for the packed ten-bit words, 2 for a chroma plane. Only that many bytes
        // of an output row are compared, and padding in the output is ignored.
        const size_t perRow = expected[k].size() / kColourHeight;
        for (uint32_t y = 0; y < kColourHeight; ++y) {
            const std::vector<uint8_t> want(expected[k].begin() + static_cast<std::ptrdiff_t>(y * perRow),
                                            expected[k].begin() + static_cast<std::ptrdiff_t>((y + 1) * perRow));
            EXPECT_EQ(rowBytes(*pOutput, y, perRow, static_cast<int>(k)), want) << "plane " << k << " row " << y;
        }
    }
    // A separate output: the input has given its buffer back.
    EXPECT_EQ(m_input.GetBuffer(), nullptr);
}

// Combine pairs each of the 5 sources with each of the 16 destinations, 80 tests in all. A new
// destination also needs a case in expectedFor, a new source one in writePixels unless its planes
// suit the default branch.
INSTANTIATE_TEST_SUITE_P(
    EveryRoute, RGB8ColourRoute,
    ::testing::Combine(::testing::Values(ibpfRGBx888Packed, ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGB888Planar,
                                         ibpfRGBx888Planar),
                       ::testing::Values(ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfYUV422Packed,
                                         ibpfYUV422_UYVYPacked, ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed,
                                         ibpfYUV422Planar, ibpfYUV444Packed, ibpfYUV444_UYVPacked, ibpfYUV444_10Packed,
                                         ibpfYUV444_UYV_10Packed, ibpfYUV411_UYYVYY_Packed, ibpfBGR101010Packed_V2)),
    [](const auto& info) {
        // The first four characters of both names are cut off. What remains must be unique per
        // pair and made of letters, digits and underscores, as GoogleTest demands of parameter
        // names; a name shorter than four characters would make substr throw.
        return std::string(GetPixelFormatAsString(std::get<0>(info.param))).substr(4) + "To" +
               std::string(GetPixelFormatAsString(std::get<1>(info.param))).substr(4);
    });

TEST_F(FormatConvertTest, RedGivesTheSameGreyAndYUVInEitherByteOrder)
{
    struct Case
    {
        TImageBufferPixelFormat source;
        std::vector<uint8_t> pixel;
    };
    // The same pure red in three memory orders. The fourth byte of the last case is 7 so that it
    // would disturb the result if it were counted as a colour.
    for (const Case& c : {Case{ibpfBGR888Packed, {255, 0, 0}}, Case{ibpfRGB888Packed, {0, 0, 255}},
                          Case{ibpfRGBx888Packed, {0, 0, 255, 7}}}) {
        SCOPED_TRACE(GetPixelFormatAsString(c.source));
        makeImage(m_input, c.source, 1, 1);
        std::memcpy(data(m_input), c.pixel.data(), c.pixel.size());
        // trunc(0.299 x 255) = 76.
        EXPECT_EQ(rowBytes(*convert(ibpfMono8, m_input), 0, 1), std::vector<uint8_t>{76});
        // The image has to be built again before the second conversion, because the first one went
        // to a separate output and took the input's buffer with it.
        makeImage(m_input, c.source, 1, 1);
        std::memcpy(data(m_input), c.pixel.data(), c.pixel.size());
        // U = 128 + trunc(-76.245 x 0.492), V = 128 + trunc(178.755 x 0.877) limited.
        EXPECT_EQ(rowBytes(*convert(ibpfYUV444Packed, m_input), 0, 3), (std::vector<uint8_t>{76, 91, 255}));
    }
}

TEST_F(FormatConvertTest, GreyAndLumaTruncate)
{
    makeImage(m_input, ibpfBGR888Packed, 2, 1);
    // Six bytes are two pixels, and with equal bytes the channel order plays no part. The three
    // weights add up to 1, so rounding would give 128; the expected 127 pins down that the
    // computed sum lands just below and is cut off. Chroma stays at its neutral 128.
    std::memset(data(m_input), 128, 6);
    EXPECT_EQ(rowBytes(*convert(ibpfMono8, m_input), 0, 2), (std::vector<uint8_t>{127, 127}));
    makeImage(m_input, ibpfBGR888Packed, 2, 1);
    std::memset(data(m_input), 128, 6);
    EXPECT_EQ(rowBytes(*convert(ibpfYUV422Packed, m_input), 0, 4), (std::vector<uint8_t>{127, 128, 127, 128}));
}

TEST_F(FormatConvertTest, PlanarAndPackedYUV422DifferInTheirUFactor)
{
    // B = 247: Y = trunc(28.158) = 28; packed U = 128 + trunc(0.247 x (494 - 56.316)) = 236, planar U = 128 +
    // trunc(0.246 x (494 - 56)) = 235.
    const std::vector<uint8_t> pair = {0, 0, 247, 0, 0, 247};
    makeImage(m_input, ibpfBGR888Packed, 2, 1);
    std::memcpy(data(m_input), pair.data(), pair.size());
    EXPECT_EQ(rowBytes(*convert(ibpfYUV422Packed, m_input), 0, 4)[1], 236);
    makeImage(m_input, ibpfBGR888Packed, 2, 1);
    std::memcpy(data(m_input), pair.data(), pair.size());
    CImageLayout2D* const pPlanar = convert(ibpfYUV422Planar, m_input);
    EXPECT_EQ(rowBytes(*pPlanar, 0, 2, 0), (std::vector<uint8_t>{28, 28}));
    EXPECT_EQ(rowBytes(*pPlanar, 0, 1, 1)[0], 235);
}

TEST_F(FormatConvertTest, RGB888PackedRoutinesLeaveTheirSourceRedFirst)
{
    using Routine = void (*)(CFltFormatConvert&, CImageLayout2D&, CImageLayout2D&, CDriver*);
    struct Case
    {
        const char* name;
        TImageBufferPixelFormat destination;
        // A plain function pointer, so the lambdas in the table cannot capture anything; filter,
        // layouts and driver reach them as arguments.
        Routine routine;
    };
    // The positions of red, green and blue inside a pixel that starts with blue: red is at index
    // 2, green at 1, blue at 0.
    const int fromBlueFirst[3] = {2, 1, 0};
    static const int* s_pOrder = fromBlueFirst;
    const Case cases[] = {
        {"RGBPackedToMonoNoAlpha", ibpfMono8,
         [](CFltFormatConvert& f, CImageLayout2D& s, CImageLayout2D& d, CDriver* pDriver) {
             f.RGBPackedToMonoNoAlpha(s, d, pDriver, s_pOrder);
         }},
        {"RGB888PackedToYUV422Packed", ibpfYUV422Packed,
         [](CFltFormatConvert& f, CImageLayout2D& s, CImageLayout2D& d, CDriver*) {
             f.RGB888PackedToYUV422Packed(s, d);
         }},
        {"RGB888PackedToYUV422Planar", ibpfYUV422Planar,
         [](CFltFormatConvert& f, CImageLayout2D& s, CImageLayout2D& d, CDriver*) {
             f.RGB888PackedToYUV422Planar(s, d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageLayout2D source(ibpfRGB888Packed);
        CImageLayout2D destination(c.destination);
        makeImage(source, ibpfRGB888Packed, 2, 1);
        makeImage(destination, c.destination, 2, 1);
        const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
        std::memcpy(data(source), pixels.data(), pixels.size());
        // The routines are called directly here and get no width or height, so the region has to
        // be set on the filter beforehand.
        m_pFilter->SetRegionSize(2, 1);
        c.routine(*m_pFilter, source, destination, m_pDriver.get());
        // The source is reordered in place: 1, 2, 3 comes back as 3, 2, 1. A caller that still
        // needs the pixels afterwards must treat them as red first, although the layout was made
        // as ibpfRGB888Packed.
        EXPECT_EQ(rowBytes(source, 0, 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
        // The checks before this point are EXPECTs, so a mismatch does not skip the release of the
        // two local layouts.
        source.ReleaseBuffer();
        destination.ReleaseBuffer();
    }
    // RGBx888PackedToMono8 likewise, its fourth bytes kept.
    CImageLayout2D source(ibpfRGBx888Packed);
    CImageLayout2D grey(ibpfMono8);
    makeImage(source, ibpfRGBx888Packed, 1, 1);
    makeImage(grey, ibpfMono8, 1, 1);
    std::memcpy(data(source), std::array<uint8_t, 4>{1, 2, 3, 4}.data(), 4);
    m_pFilter->SetRegionSize(1, 1);
    m_pFilter->RGBx888PackedToMono8(source, grey);
    EXPECT_EQ(rowBytes(source, 0, 4), (std::vector<uint8_t>{3, 2, 1, 4}));
    source.ReleaseBuffer();
    grey.ReleaseBuffer();
}

TEST_F(FormatConvertTest, GreyOf16BitRGBGoesThroughACopyAndLeavesTheSourceAlone)
{
    CImageLayout2D source(ibpfRGB161616Packed);
    CImageLayout2D grey(ibpfMono16);
    makeImage(source, ibpfRGB161616Packed, 1, 1);
    makeImage(grey, ibpfMono16, 1, 1);
    // Blue, green, red: 0.299 x 60000 = 17940, 0.587 x 0 and 0.114 x 1000 = 114.
    const uint16_t pixel[3] = {1000, 0, 60000};
    std::memcpy(data(source), pixel, sizeof(pixel));
    const int fromBlueFirst[3] = {2, 1, 0};
    m_pFilter->SetRegionSize(1, 1);
    m_pFilter->RGBPackedToMonoNoAlpha(source, grey, m_pDriver.get(), fromBlueFirst);
    EXPECT_EQ(rowSamples(grey, 0, 1), std::vector<uint16_t>{18054});
    // Unlike the 8-bit routines above, the 16-bit path must leave the samples in their blue-first
    // order; 17940 + 114 = 18054 is the grey value checked just before.
    EXPECT_EQ(rowSamples(source, 0, 3), (std::vector<uint16_t>{1000, 0, 60000}));
    source.ReleaseBuffer();
    grey.ReleaseBuffer();
}

uint32_t wordAt(const CImageLayout2D& layout, uint32_t x, uint32_t y = 0)
{
    uint32_t word = 0;
    // Copied with memcpy because a byte pointer may not simply be read as a uint32_t. The word
    // comes out in the machine's byte order, so the expected values in the tests hold on a
    // little-endian one.
    std::memcpy(&word, layout.GetBuffer()->GetBufferPointer() + y * layout.GetLinePitch(0) + 4 * x, 4);
    return word;
}

TEST_F(FormatConvertTest, PackedTenBitRGBHoldsRedInTheLowField)
{
    makeGreyInput({255, 0});
    CImageLayout2D* pOutput = convert(ibpfBGR101010Packed_V2, m_input);
    // White gives 1020 per field and not the ten-bit maximum of 1023: the eight bits are shifted
    // up by two and the low bits are not filled.
    EXPECT_EQ(wordAt(*pOutput, 0), 1020u | 1020u << 10 | 1020u << 20);
    EXPECT_EQ(wordAt(*pOutput, 0) >> 30, 0u);
    EXPECT_EQ(wordAt(*pOutput, 1, 1), 0u);

    struct Case
    {
        TImageBufferPixelFormat source;
        std::vector<uint8_t> pixel;
    };
    // All three cases describe the same pixel. The 0xFF in the fourth byte must not turn up in the
    // two top bits of the word.
    for (const Case& c : {Case{ibpfRGB888Packed, {1, 2, 3}}, Case{ibpfRGBx888Packed, {1, 2, 3, 0xFF}},
                          Case{ibpfBGR888Packed, {3, 2, 1}}}) {
        SCOPED_TRACE(GetPixelFormatAsString(c.source));
        makeImage(m_input, c.source, 1, 1);
        std::memcpy(data(m_input), c.pixel.data(), c.pixel.size());
        pOutput = convert(ibpfBGR101010Packed_V2, m_input);
        // Blue 1, green 2, red 3.
        EXPECT_EQ(wordAt(*pOutput, 0), 3u * 4 | 2u * 4096 | 1u * 4194304);
    }
}

TEST_F(FormatConvertTest, PackersAndRepackerRefuseAMissingBuffer)
{
    // This layout has a format but is never given a buffer, which is the condition under test.
    CImageLayout2D empty(ibpfRGB888Packed);
    CImageLayout2D destination(ibpfBGR101010Packed_V2);
    makeImage(destination, ibpfBGR101010Packed_V2, 2, 1);
    const int order[3] = {0, 1, 2};
    // Compares the whole message, including the routine's own name, so a renamed routine or a null
    // check moved into a shared helper under another name breaks the test. An exception of a
    // different type is not caught here and fails the test by itself.
    const auto expectNull = [](const auto& call, const std::string& routine) {
        try {
            call();
            ADD_FAILURE() << routine << ": no exception";
        } catch (const EImageProcessing& e) {
            EXPECT_EQ(e.getErrorString(), "'" + routine +
                                              "' raised an internal exception (additional information: Either source "
                                              "or destination pointer is null)");
        }
    };
    expectNull([&] { m_pFilter->PackToBGR101010Packed_V2_FromRGB888(empty, destination, 2, 1, order, 3); },
               "PackToBGR101010Packed_V2_FromRGB888");
    expectNull([&] { m_pFilter->PackToBGR101010Packed_V2_FromMono8(empty, destination, 2, 1); },
               "PackToBGR101010Packed_V2_FromMono8");
    expectNull([&] { m_pFilter->YUV422PackedToYUV411_UYYVYY_Packed(empty, destination, true); },
               "YUV422PackedToYUV411_UYYVYY_Packed");
    // Eight bytes are the two words of the destination. They must still hold the fill value, so
    // the refusal has to come before the first write.
    EXPECT_EQ(rowBytes(destination, 0, 8), std::vector<uint8_t>(8, kUntouched));
    destination.ReleaseBuffer();
}

TEST_F(FormatConvertTest, PackersRefuseRowsTheLayoutsDoNotHold)
{
    CImageLayout2D source(ibpfMono8);
    CImageLayout2D destination(ibpfBGR101010Packed_V2);
    makeImage(source, ibpfMono8, 2, 1);
    makeImage(destination, ibpfBGR101010Packed_V2, 2, 1);
    // Two rows are asked of layouts that are one row high.
    EXPECT_THROW(m_pFilter->PackToBGR101010Packed_V2_FromMono8(source, destination, 2, 2), EImageProcessing);
    // Index 3 asks for the fourth byte of a row, while the source image is only two Mono8 bytes
    // wide.
    const int order[3] = {0, 1, 3};
    EXPECT_THROW(m_pFilter->PackToBGR101010Packed_V2_FromRGB888(source, destination, 1, 1, order, 3), EImageProcessing);
    EXPECT_EQ(rowBytes(destination, 0, 8), std::vector<uint8_t>(8, kUntouched));
    source.ReleaseBuffer();
    destination.ReleaseBuffer();
}

// ---- 4:2:2 to 4:1:1 ----

class YUV411Repacking : public FormatConvertTest
{
protected:
    // A YUV422Packed source of width x 2 with byte i of each row = 10 x row + i, and an untouched destination.
    void make(uint32_t width, TImageBufferPixelFormat sourceFormat = ibpfYUV422Packed)
    {
        makeImage(m_source, sourceFormat, width, 2);
        makeImage(m_destination, ibpfYUV411_UYYVYY_Packed, width, 2);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t i = 0; i < 2 * width; ++i) {
                // Values identify position: byte 4 of row 0 holds 4, byte 4 of row 1 holds 14. The
                // expected results can therefore be read as source indices, plus 10 in the second
                // row.
                data(m_source)[y * m_source.GetLinePitch(0) + i] = static_cast<uint8_t>(10 * y + i);
            }
        }
    }
    void TearDown() override
    {
        // Releasing here and not in the test bodies covers the ways out that skip the end of a
        // body, such as FAIL or an exception. The layouts are released before the base class tears
        // down.
        m_source.ReleaseBuffer();
        m_destination.ReleaseBuffer();
        FormatConvertTest::TearDown();
    }

    CImageLayout2D m_source{ibpfYUV422Packed};
    CImageLayout2D m_destination{ibpfYUV411_UYYVYY_Packed};
};

TEST_F(YUV411Repacking, WidthOneIsRefusedWithItsCode)
{
    make(1);
    try {
        m_pFilter->YUV422PackedToYUV411_UYYVYY_Packed(m_source, m_destination, true);
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), "'YUV422PackedToYUV411_UYYVYY_Packed' raised an internal exception (errorCode: "
                                      "-2112, additional information: This function needs an input width greater "
                                      "than 1 in order to work)");
    }
}

TEST_F(YUV411Repacking, WidthsTwoAndThreeWriteNothing)
{
    // A 4:1:1 group needs four pixels. Two or three are accepted without an exception, unlike
    // width 1, but yield no output, and the row is checked over its full pitch.
    for (const uint32_t width : {2u, 3u}) {
        SCOPED_TRACE(width);
        make(width);
        m_pFilter->YUV422PackedToYUV411_UYYVYY_Packed(m_source, m_destination, true);
        for (uint32_t y = 0; y < 2; ++y) {
            EXPECT_EQ(rowBytes(m_destination, y, m_destination.GetLinePitch(0)),
                      std::vector<uint8_t>(m_destination.GetLinePitch(0), kUntouched));
        }
    }
}

TEST_F(YUV411Repacking, WidthSixWritesOneGroupPerRowAndDropsTheSecondChroma)
{
    make(6);
    m_pFilter->YUV422PackedToYUV411_UYYVYY_Packed(m_source, m_destination, true);
    const uint32_t pitch = m_destination.GetLinePitch(0);
    // Six pixels of 12 bits take 72 bits, which is 9 bytes, so the row has room beyond the one
    // group of 6 bytes that gets written.
    ASSERT_GE(pitch, 9u);
    for (uint32_t y = 0; y < 2; ++y) {
        const auto b = [y](int i) { return static_cast<uint8_t>(10 * y + i); };
        // Row 0 gives 1, 0, 2, 3, 4, 6: bytes 5 and 7, the second chroma pair, are left out, and
        // so are bytes 8 to 11 of the two pixels that fill no group. The resize then demands fill
        // values up to the pitch.
        std::vector<uint8_t> want = {b(1), b(0), b(2), b(3), b(4), b(6)};
        want.resize(pitch, kUntouched);
        EXPECT_EQ(rowBytes(m_destination, y, pitch), want) << y;
    }
}

TEST_F(YUV411Repacking, ClearedFlagReadsUYVY)
{
    make(4, ibpfYUV422_UYVYPacked);
    m_pFilter->YUV422PackedToYUV411_UYYVYY_Packed(m_source, m_destination, false);
    // Here luma sits at the odd bytes and chroma at the even ones. U is byte 0 and V byte 2, the
    // lumas are 1, 3, 5 and 7, and bytes 4 and 6 are dropped.
    EXPECT_EQ(rowBytes(m_destination, 0, 6), (std::vector<uint8_t>{0, 1, 3, 2, 5, 7}));
    EXPECT_EQ(rowBytes(m_destination, 1, 6), (std::vector<uint8_t>{10, 11, 13, 12, 15, 17}));
}

// ---- 4:2:2 byte-order flip ----

TEST_F(FormatConvertTest, FormatFlipTwiceRestoresTheBytes)
{
    for (const TImageBufferPixelFormat format : {ibpfYUV422Packed, ibpfYUV422_10Packed}) {
        SCOPED_TRACE(GetPixelFormatAsString(format));
        CImageLayout2D layout(format);
        makeImage(layout, format, 4, 2);
        for (uint32_t i = 0; i < layout.GetImageSize(); ++i) {
            // Neighbouring bytes differ, so a swap is bound to show in the check that the bytes
            // have changed. In the ten-bit format the samples exceed ten bits, which also proves
            // that they are moved whole and not masked.
            data(layout)[i] = static_cast<uint8_t>(i * 7);
        }
        const std::vector<uint8_t> before(data(layout), data(layout) + layout.GetImageSize());
        m_pFilter->SetRegionSize(4, 2);
        m_pFilter->YUV422PackedFormatFlip(layout, false);
        EXPECT_NE(std::vector<uint8_t>(data(layout), data(layout) + layout.GetImageSize()), before);
        m_pFilter->YUV422PackedFormatFlip(layout, false);
        EXPECT_EQ(std::vector<uint8_t>(data(layout), data(layout) + layout.GetImageSize()), before);
        EXPECT_EQ(layout.GetPixelFormat(), format);
        layout.ReleaseBuffer();
    }
}

TEST_F(FormatConvertTest, FormatFlipOfAnOddWidthLeavesTheLastPixel)
{
    CImageLayout2D layout(ibpfYUV422Packed);
    makeImage(layout, ibpfYUV422Packed, 3, 1);
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    std::memcpy(data(layout), bytes.data(), bytes.size());
    m_pFilter->SetRegionSize(3, 1);
    m_pFilter->YUV422PackedFormatFlip(layout, false);
    // The flip works on pairs of pixels, four bytes at a time. Three pixels hold one such pair, so
    // 5 and 6 stay in their old order.
    EXPECT_EQ(rowBytes(layout, 0, 6), (std::vector<uint8_t>{2, 1, 4, 3, 5, 6}));
    layout.ReleaseBuffer();
}

TEST_F(FormatConvertTest, FormatFlipOfTenBitsSwapsTheSamplesOfEveryWord)
{
    CImageLayout2D layout(ibpfYUV422_10Packed);
    makeImage(layout, ibpfYUV422_10Packed, 2, 1);
    const uint16_t samples[4] = {100, 512, 200, 513};
    std::memcpy(data(layout), samples, sizeof(samples));
    m_pFilter->SetRegionSize(2, 1);
    m_pFilter->YUV422PackedFormatFlip(layout, false);
    // Whole 16-bit samples change places within each 32-bit word. Exchanging single bytes instead
    // would turn 100, 0x0064, into 0x6400.
    EXPECT_EQ(rowSamples(layout, 0, 4), (std::vector<uint16_t>{512, 100, 513, 200}));
    layout.ReleaseBuffer();
}

TEST_F(FormatConvertTest, FormatFlipLeavesOtherDepthsAndRelabelsOnRequest)
{
    CImageLayout2D wide(ibpfMono32);
    makeImage(wide, ibpfMono32, 2, 1);
    m_pFilter->SetRegionSize(2, 1);
    // The relabel flag is set on purpose: for a depth the flip does not handle, neither the bytes
    // nor the format may change.
    m_pFilter->YUV422PackedFormatFlip(wide, true);
    EXPECT_EQ(rowBytes(wide, 0, 8), std::vector<uint8_t>(8, kUntouched));
    EXPECT_EQ(wide.GetPixelFormat(), ibpfMono32);
    wide.ReleaseBuffer();

    const std::pair<TImageBufferPixelFormat, TImageBufferPixelFormat> relabelled[] = {
        {ibpfYUV422Packed, ibpfYUV422_UYVYPacked},
        {ibpfYUV422_UYVYPacked, ibpfYUV422Packed},
        {ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed},
        {ibpfYUV422_UYVY_10Packed, ibpfYUV422_10Packed}};
    for (const auto& [from, to] : relabelled) {
        CImageLayout2D layout(from);
        makeImage(layout, from, 2, 1);
        // The region of 2 x 1 set for the first layout still applies. The relabelling has to work
        // in both directions at both depths.
        m_pFilter->YUV422PackedFormatFlip(layout, true);
        EXPECT_EQ(layout.GetPixelFormat(), to) << GetPixelFormatAsString(from);
        layout.ReleaseBuffer();
    }
}

TEST_F(FormatConvertTest, Mono8ToUYVYFormatsFlipTheGreyPairs)
{
    makeGreyInput({10, 20}, 1);
    // Grey has no colour, so both chroma bytes are the neutral 128, and in the UYVY order they
    // come before the lumas. In ten bits everything is four times as large: 512, 40 and 80.
    EXPECT_EQ(rowBytes(*convert(ibpfYUV422_UYVYPacked, m_input), 0, 4), (std::vector<uint8_t>{128, 10, 128, 20}));
    makeGreyInput({10, 20}, 1);
    EXPECT_EQ(rowSamples(*convert(ibpfYUV422_UYVY_10Packed, m_input), 0, 4), (std::vector<uint16_t>{512, 40, 512, 80}));
}

} // namespace
} // namespace zv::test
