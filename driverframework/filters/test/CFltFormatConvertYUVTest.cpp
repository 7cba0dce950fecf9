/*
 * Checks, byte by byte, how CFltFormatConvert turns YUV images (4:2:2 packed and planar, packed
 * 4:1:1 and 4:4:4, 8-bit and 10-bit) into mono, RGB and other YUV layouts. In the table-driven
 * tests makeInput fills m_input, convert runs the filter, expectRows compares the start of each
 * output row, and releaseOutput frees the result unless the filter worked in place and returned
 * m_input. Refused conversions are checked by their error text. Tests that call a filter routine
 * directly set the region with SetRegionSize first and release their own layouts. A closing sweep
 * compares the output of one thread with that of all threads at many sizes.
 */
#include "driverframework/CFltFormatConvert.h"

#include "base/Exceptions.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
namespace {
// Expected bytes; -1 for a byte whose value is not checked.
using Expected = std::vector<int>;

// Lies outside the byte range 0 to 255, so it cannot be mistaken for an expected value. This is
// why Expected holds int and not uint8_t.
constexpr int kAny = -1;
// Prefill for the output buffers the filter gets from the fixture. A byte that a conversion leaves
// alone still shows this value, so an expected kOther means "not written", while kAny means "may
// be anything".
constexpr uint8_t kOther = 0x5A;

// Expands each sample into two bytes, low byte first, as samples of 10 to 16 bits lie in memory:
// 400 = 0x190 becomes 0x90, 0x01. A negative sample marks both of its bytes as kAny. A sample must
// not exceed 65535, since the high byte is not masked. The counterpart for input rows is
// le16Bytes, which yields Bytes.
Expected le16(std::initializer_list<int> samples)
{
    Expected bytes;
    for (const int sample : samples) {
        bytes.push_back(sample < 0 ? kAny : sample & 0xFF);
        bytes.push_back(sample < 0 ? kAny : sample >> 8);
    }
    return bytes;
}

// Repeats the pixel pattern count times.
Expected repeat(const Expected& pattern, size_t count)
{
    Expected bytes;
    // A count of 0 yields an empty list, which expectRows would accept without comparing anything.
    for (size_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), pattern.begin(), pattern.end());
    }
    return bytes;
}

// One conversion of an image that is kHeight rows high and holds the same bytes in both rows. The
// tables below initialise it by position, so a new field has to go at the end or every entry must
// change.
struct YUVCase
{
    // Becomes the last part of the test's name, so it must be unique within its table and consist
    // of letters, digits and underscores. The same name may appear in another table, whose prefix
    // keeps the two apart.
    const char* name;
    TImageBufferPixelFormat source;
    uint32_t width;
    // Per channel entry of the source: the bytes of every row.
    std::vector<Bytes> input;
    // Also the format the output layout must report after the conversion, whether or not it was
    // done in place.
    TImageBufferPixelFormat destination;
    // Per channel entry of the output: the bytes every row starts with.
    std::vector<Expected> rows;
};

// Shared helpers for the parameterised and the plain tests. They work on m_input, the layout of
// the fixture that also comes back from convert when a conversion is done in place.
class YUVSourceTest : public FormatConvertTest
{
protected:
    // More than one row, so that a wrong step from one row to the next shows up as a mismatch in
    // row 1.
    static constexpr uint32_t kHeight = 2;

    // Entry k of planes goes to channel entry k of the image, so a packed format takes one list
    // and 4:2:2 planar takes Y, U, V. Entries left out keep what makeImage put there; the width 1
    // planar cases use this, as one pixel has no chroma pair. May be called again within a test to
    // start over with another format.
    void makeInput(TImageBufferPixelFormat format, uint32_t width, const std::vector<Bytes>& planes,
                   uint32_t height = kHeight)
    {
        makeImage(m_input, format, width, height);
        for (size_t k = 0; k < planes.size(); ++k) {
            // Called after makeImage, which sets up the format and size that decide where entry k
            // lies.
            fillRows(m_input, planes[k], static_cast<int>(k));
        }
    }

    // Compares a prefix of each row: bytes beyond the length of rows[k] are not looked at, and
    // neither are channel entries beyond rows.size(). A case that must prove an entry is untouched
    // therefore has to list it, as the Planar422 case ToRGBx888Planar does with its fourth plane.
    static void expectRows(const CImageLayout2D& output, const std::vector<Expected>& rows)
    {
        for (uint32_t y = 0; y < output.GetHeight(); ++y) {
            for (size_t k = 0; k < rows.size(); ++k) {
                const Bytes actual = rowBytes(output, y, rows[k].size(), static_cast<int>(k));
                for (size_t i = 0; i < rows[k].size(); ++i) {
                    if (rows[k][i] != kAny) {
                        // EXPECT and not ASSERT, so one run reports every wrong byte with its row,
                        // entry and position.
                        EXPECT_EQ(actual[i], rows[k][i]) << "row " << y << " entry " << k << " byte " << i;
                    }
                }
            }
        }
    }

    // Frees an output buffer the filter obtained for the result. For an in-place conversion
    // pOutput is m_input itself, whose buffer is still in use by the test or the fixture and must
    // not be released here.
    void releaseOutput(CImageLayout2D* pOutput)
    {
        if (pOutput != &m_input) {
            pOutput->ReleaseBuffer();
        }
    }
};

// Runs each YUVCase as its own test. The tables are split by source format and edge case only to
// group the names.
class YUVConversion : public YUVSourceTest, public ::testing::WithParamInterface<YUVCase>
{
};

// The general path for all YUVCase tables. It runs the filter through convert and does not care
// whether the result is a new buffer or m_input.
TEST_P(YUVConversion, WritesEveryRow)
{
    const YUVCase& c = GetParam();
    // Has to come before convert, because the output buffer is obtained during the conversion.
    // Without the prefill the cases that expect kOther would compare against arbitrary memory.
    fillInstalledBuffers(true, kOther);
    makeInput(c.source, c.width, c.input);
    CImageLayout2D* const pOutput = convert(c.destination, m_input);
    // These three are ASSERTs because expectRows reads rows by the format and size of the output;
    // with a wrong layout its messages would mislead.
    ASSERT_EQ(pOutput->GetPixelFormat(), c.destination);
    ASSERT_EQ(pOutput->GetWidth(), c.width);
    ASSERT_EQ(pOutput->GetHeight(), kHeight);
    expectRows(*pOutput, c.rows);
    releaseOutput(pOutput);
}

// The YUYV pair Y0 100, Y1 200 with neutral chroma, and one with colour: Y 100, U 200, V 50 gives R 11, G 116,
// B 246 (R = 100 + 1.14 x -78, G = 100 - 0.394 x 72 - 0.581 x -78, B = 100 + 2.032 x 72, truncated).
const Bytes kGreyPair{100, 128, 200, 128};
// The pixels of kGreyPair with chroma first: U, Y0, V, Y1. Both byte orders must give the same
// results.
const Bytes kGreyPairUYVY{128, 100, 128, 200};
// Both pixels share Y 100, so each gives the same colour. Red, green and blue all differ, which
// makes swapped channels visible: RGB888 rows hold blue first (246, 116, 11), BGR888 rows red
// first (11, 116, 246), and the planar formats have red in entry 0.
const Bytes kColourPair{100, 200, 100, 50};

// Deeper outputs scale the 8-bit value: 100 becomes 400 in 10 bits and 1600 in 12 bits. In the
// 12-bit packed rows 0x640 and 0xC80 share the middle byte: V2 stores the high bytes outside (64
// 00 C8), V1 starts with the low byte (40 06 C8). BGR101010Packed_V2 is the word 44 | 464 << 10 |
// 984 << 20 = 0x3D87402C, thus the bytes 2C 40 87 3D. ToYUV411 keeps the chroma of the first pair,
// 90 and 160, and drops 91 and 161.
INSTANTIATE_TEST_SUITE_P(
    Packed422, YUVConversion,
    ::testing::Values(
        YUVCase{"ToRGB888", ibpfYUV422Packed, 2, {kGreyPair}, ibpfRGB888Packed, {{100, 100, 100, 200, 200, 200}}},
        YUVCase{"ToBGR888", ibpfYUV422Packed, 2, {kGreyPair}, ibpfBGR888Packed, {{100, 100, 100, 200, 200, 200}}},
        YUVCase{"ColourToRGB888", ibpfYUV422Packed, 2, {kColourPair}, ibpfRGB888Packed, {{246, 116, 11, 246, 116, 11}}},
        YUVCase{"ColourToBGR888", ibpfYUV422Packed, 2, {kColourPair}, ibpfBGR888Packed, {{11, 116, 246, 11, 116, 246}}},
        YUVCase{"ColourToRGBx888",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfRGBx888Packed,
                {{246, 116, 11, kAny, 246, 116, 11, kAny}}},
        YUVCase{"ColourToRGB888Planar",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfRGB888Planar,
                {{11, 11}, {116, 116}, {246, 246}}},
        YUVCase{"ToYUV444", ibpfYUV422Packed, 2, {kGreyPair}, ibpfYUV444Packed, {{100, 128, 128, 200, 128, 128}}},
        YUVCase{
            "ToYUV444_UYV", ibpfYUV422Packed, 2, {kGreyPair}, ibpfYUV444_UYVPacked, {{128, 100, 128, 128, 200, 128}}},
        YUVCase{"ColourToYUV444_UYV",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfYUV444_UYVPacked,
                {{200, 100, 50, 200, 100, 50}}},
        YUVCase{"ColourToYUV444_10",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfYUV444_10Packed,
                {le16({400, 800, 200, 400, 800, 200})}},
        YUVCase{"ColourToYUV444_UYV_10",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfYUV444_UYV_10Packed,
                {le16({800, 400, 200, 800, 400, 200})}},
        YUVCase{"UYVYToYUV444",
                ibpfYUV422_UYVYPacked,
                2,
                {{200, 100, 50, 100}},
                ibpfYUV444Packed,
                {{100, 200, 50, 100, 200, 50}}},
        YUVCase{"UYVYToYUV422Planar",
                ibpfYUV422_UYVYPacked,
                2,
                {kGreyPairUYVY},
                ibpfYUV422Planar,
                {{100, 200}, {128}, {128}}},
        YUVCase{"ColourToYUV422Planar",
                ibpfYUV422Packed,
                4,
                {{1, 2, 3, 4, 5, 6, 7, 8}},
                ibpfYUV422Planar,
                {{1, 3, 5, 7}, {2, 6}, {4, 8}}},
        YUVCase{"ToMono8", ibpfYUV422Packed, 2, {kGreyPair}, ibpfMono8, {{100, 200}}},
        YUVCase{"ToMono12", ibpfYUV422Packed, 2, {kGreyPair}, ibpfMono12, {le16({1600, 3200})}},
        YUVCase{"ToRGB121212",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfRGB121212Packed,
                {le16({246 * 16, 116 * 16, 11 * 16, 246 * 16, 116 * 16, 11 * 16})}},
        YUVCase{"ToYUV422_10", ibpfYUV422Packed, 2, {kColourPair}, ibpfYUV422_10Packed, {le16({400, 800, 400, 200})}},
        YUVCase{"ToYUV422_UYVY_10",
                ibpfYUV422Packed,
                2,
                {kColourPair},
                ibpfYUV422_UYVY_10Packed,
                {le16({800, 400, 200, 400})}},
        YUVCase{"UYVYToYUV422_10",
                ibpfYUV422_UYVYPacked,
                2,
                {{200, 100, 50, 100}},
                ibpfYUV422_10Packed,
                {le16({400, 800, 400, 200})}},
        YUVCase{"UYVYToYUV422_UYVY_10",
                ibpfYUV422_UYVYPacked,
                2,
                {{200, 100, 50, 100}},
                ibpfYUV422_UYVY_10Packed,
                {le16({800, 400, 200, 400})}},
        YUVCase{"UYVYToMono8", ibpfYUV422_UYVYPacked, 2, {kGreyPairUYVY}, ibpfMono8, {{100, 200}}},
        YUVCase{"UYVYToRGB888",
                ibpfYUV422_UYVYPacked,
                2,
                {{200, 100, 50, 100}},
                ibpfRGB888Packed,
                {{246, 116, 11, 246, 116, 11}}},
        // Y x 16 = 0x640, 0xC80 in a continuous stream: three bytes per row.
        YUVCase{"ToMono12Packed_V2", ibpfYUV422Packed, 2, {kGreyPair}, ibpfMono12Packed_V2, {{0x64, 0x00, 0xC8}}},
        YUVCase{"ToMono12Packed_V1", ibpfYUV422Packed, 2, {kGreyPair}, ibpfMono12Packed_V1, {{0x40, 0x06, 0xC8}}},
        // Red 11, green 116, blue 246, each x 4.
        YUVCase{
            "ToBGR101010Packed_V2",
            ibpfYUV422Packed,
            2,
            {kColourPair},
            ibpfBGR101010Packed_V2,
            {repeat({(44) & 0xFF, ((44 >> 8) | (464 << 2)) & 0xFF, ((464 >> 6) | (984 << 4)) & 0xFF, 984 >> 4}, 2)}},
        YUVCase{"ToYUV411",
                ibpfYUV422Packed,
                4,
                {{10, 90, 20, 160, 30, 91, 40, 161}},
                ibpfYUV411_UYYVYY_Packed,
                {{90, 10, 20, 160, 30, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The planar source has one U and one V entry per two pixels, so width 2 needs {200} and {50} and
// width 4 needs two of each. The colour cases repeat Y 100, U 200, V 50 and must end in the same
// 11, 116, 246 as the packed source. Scaling to 16 bits multiplies by 256: 100 becomes 25600.
// ToYUV411 again takes the first pair's chroma of the four pixels and drops 91 and 161.
INSTANTIATE_TEST_SUITE_P(
    Planar422, YUVConversion,
    ::testing::Values(
        // The fourth bytes keep what the installed output held.
        YUVCase{"ToRGBx888",
                ibpfYUV422Planar,
                2,
                {{100, 100}, {200}, {50}},
                ibpfRGBx888Packed,
                {{246, 116, 11, kOther, 246, 116, 11, kOther}}},
        YUVCase{"ToRGB888",
                ibpfYUV422Planar,
                2,
                {{100, 100}, {200}, {50}},
                ibpfRGB888Packed,
                {{246, 116, 11, 246, 116, 11}}},
        YUVCase{"ToBGR888",
                ibpfYUV422Planar,
                2,
                {{100, 100}, {200}, {50}},
                ibpfBGR888Packed,
                {{11, 116, 246, 11, 116, 246}}},
        YUVCase{"ToRGBx888Planar",
                ibpfYUV422Planar,
                2,
                {{100, 100}, {200}, {50}},
                ibpfRGBx888Planar,
                {{11, 11}, {116, 116}, {246, 246}, {kOther, kOther}}},
        YUVCase{"ToRGB161616",
                ibpfYUV422Planar,
                2,
                {{100, 100}, {200}, {50}},
                ibpfRGB161616Packed,
                {le16({246 * 256, 116 * 256, 11 * 256, 246 * 256, 116 * 256, 11 * 256})}},
        YUVCase{"ToMono16", ibpfYUV422Planar, 2, {{100, 200}, {50}, {60}}, ibpfMono16, {le16({25600, 51200})}},
        YUVCase{"ToYUV422", ibpfYUV422Planar, 2, {{100, 200}, {50}, {60}}, ibpfYUV422Packed, {{100, 50, 200, 60}}},
        YUVCase{"ToUYVY", ibpfYUV422Planar, 2, {{100, 200}, {50}, {60}}, ibpfYUV422_UYVYPacked, {{50, 100, 60, 200}}},
        YUVCase{"ToYUV422_10",
                ibpfYUV422Planar,
                2,
                {{100, 200}, {50}, {60}},
                ibpfYUV422_10Packed,
                {le16({400, 200, 800, 240})}},
        YUVCase{"ToYUV422_UYVY_10",
                ibpfYUV422Planar,
                2,
                {{100, 200}, {50}, {60}},
                ibpfYUV422_UYVY_10Packed,
                {le16({200, 400, 240, 800})}},
        YUVCase{
            "ToYUV444", ibpfYUV422Planar, 2, {{100, 200}, {50}, {60}}, ibpfYUV444Packed, {{100, 50, 60, 200, 50, 60}}},
        YUVCase{"ToYUV444_UYV",
                ibpfYUV422Planar,
                2,
                {{100, 200}, {50}, {60}},
                ibpfYUV444_UYVPacked,
                {{50, 100, 60, 50, 200, 60}}},
        YUVCase{"ToYUV444_10",
                ibpfYUV422Planar,
                2,
                {{100, 200}, {50}, {60}},
                ibpfYUV444_10Packed,
                {le16({400, 200, 240, 800, 200, 240})}},
        YUVCase{"ToYUV444_UYV_10",
                ibpfYUV422Planar,
                2,
                {{100, 200}, {50}, {60}},
                ibpfYUV444_UYV_10Packed,
                {le16({200, 400, 240, 200, 800, 240})}},
        YUVCase{"ToYUV411",
                ibpfYUV422Planar,
                4,
                {{10, 20, 30, 40}, {90, 91}, {160, 161}},
                ibpfYUV411_UYYVYY_Packed,
                {{90, 10, 20, 160, 30, 40}}},
        YUVCase{"ToMono12Packed_V2",
                ibpfYUV422Planar,
                2,
                {{100, 200}, {50}, {60}},
                ibpfMono12Packed_V2,
                {{0x64, 0x00, 0xC8}}},
        YUVCase{
            "ToBGR101010Packed_V2",
            ibpfYUV422Planar,
            2,
            {{100, 100}, {200}, {50}},
            ibpfBGR101010Packed_V2,
            {repeat({(44) & 0xFF, ((44 >> 8) | (464 << 2)) & 0xFF, ((464 >> 6) | (984 << 4)) & 0xFF, 984 >> 4}, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The group U 90, Y 10 20, V 160, Y 30 40, and two groups with Y 1 ... 8.
const Bytes kGroup{90, 10, 20, 160, 30, 40};
// The chroma of the second group differs by one from the first (91 for 90, 161 for 160), so an
// output that uses the neighbouring group's chroma is caught. The Y values count up to reveal
// pixels in the wrong place.
const Bytes kTwoGroups{90, 1, 2, 160, 3, 4, 91, 5, 6, 161, 7, 8};

// One U and one V serve four pixels. Going to 4:2:2 each is used for both pairs: kGroup gives 10
// 90 20 160 and then 30 90 40 160. Going to 4:4:4 each is used four times. ToMono14 scales by 64,
// so 10 becomes 640. The colour cases again use Y 100, U 200, V 50; ColourToRGBx888 requires the
// fourth byte to stay untouched, while ColourToRGBx888Planar lists three planes and leaves the
// fourth unchecked.
INSTANTIATE_TEST_SUITE_P(
    Packed411, YUVConversion,
    ::testing::Values(
        YUVCase{
            "ToYUV422", ibpfYUV411_UYYVYY_Packed, 4, {kGroup}, ibpfYUV422Packed, {{10, 90, 20, 160, 30, 90, 40, 160}}},
        YUVCase{"ToUYVY",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {kGroup},
                ibpfYUV422_UYVYPacked,
                {{90, 10, 160, 20, 90, 30, 160, 40}}},
        YUVCase{"ToYUV444", ibpfYUV411_UYYVYY_Packed, 8, {kTwoGroups}, ibpfYUV444Packed, {{1, 90, 160, 2, 90, 160,
                                                                                           3, 90, 160, 4, 90, 160,
                                                                                           5, 91, 161, 6, 91, 161,
                                                                                           7, 91, 161, 8, 91, 161}}},
        YUVCase{"ToYUV444_UYV",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {kGroup},
                ibpfYUV444_UYVPacked,
                {{90, 10, 160, 90, 20, 160, 90, 30, 160, 90, 40, 160}}},
        YUVCase{"ToYUV444_10",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {kGroup},
                ibpfYUV444_10Packed,
                {le16({40, 360, 640, 80, 360, 640, 120, 360, 640, 160, 360, 640})}},
        YUVCase{"ToYUV422Planar",
                ibpfYUV411_UYYVYY_Packed,
                8,
                {kTwoGroups},
                ibpfYUV422Planar,
                {{1, 2, 3, 4, 5, 6, 7, 8}, {90, 90, 91, 91}, {160, 160, 161, 161}}},
        YUVCase{"ToMono8", ibpfYUV411_UYYVYY_Packed, 8, {kTwoGroups}, ibpfMono8, {{1, 2, 3, 4, 5, 6, 7, 8}}},
        YUVCase{"ToMono14", ibpfYUV411_UYYVYY_Packed, 4, {kGroup}, ibpfMono14, {le16({640, 1280, 1920, 2560})}},
        YUVCase{"ToYUV422_10",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {kGroup},
                ibpfYUV422_10Packed,
                {le16({40, 360, 80, 640, 120, 360, 160, 640})}},
        YUVCase{"ToYUV422_UYVY_10",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {kGroup},
                ibpfYUV422_UYVY_10Packed,
                {le16({360, 40, 640, 80, 360, 120, 640, 160})}},
        YUVCase{"ToRGB888",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {{128, 10, 20, 128, 30, 40}},
                ibpfRGB888Packed,
                {{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}}},
        YUVCase{"ColourToBGR888",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {{200, 100, 100, 50, 100, 100}},
                ibpfBGR888Packed,
                {repeat({11, 116, 246}, 4)}},
        YUVCase{"ColourToRGBx888",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {{200, 100, 100, 50, 100, 100}},
                ibpfRGBx888Packed,
                {repeat({246, 116, 11, kOther}, 4)}},
        YUVCase{"ColourToRGBx888Planar",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {{200, 100, 100, 50, 100, 100}},
                ibpfRGBx888Planar,
                {{11, 11, 11, 11}, {116, 116, 116, 116}, {246, 246, 246, 246}}},
        YUVCase{"ColourToRGB101010",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {{200, 100, 100, 50, 100, 100}},
                ibpfRGB101010Packed,
                {repeat(le16({984, 464, 44}), 4)}},
        YUVCase{"ToMono12Packed_V2",
                ibpfYUV411_UYYVYY_Packed,
                4,
                {{128, 100, 200, 128, 100, 200}},
                ibpfMono12Packed_V2,
                {{0x64, 0x00, 0xC8, 0x64, 0x00, 0xC8}}},
        YUVCase{
            "ToBGR101010Packed_V2",
            ibpfYUV411_UYYVYY_Packed,
            4,
            {{200, 100, 100, 50, 100, 100}},
            ibpfBGR101010Packed_V2,
            {repeat({(44) & 0xFF, ((44 >> 8) | (464 << 2)) & 0xFF, ((464 >> 6) | (984 << 4)) & 0xFF, 984 >> 4}, 4)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Widths that are no multiple of 4 cut the last group short: width 5 holds 7 bytes per row (U0 Y0 Y1 V0 Y2 Y3 U1),
// width 6 nine (... U1 Y4 Y5), width 7 ten (... U1 Y4 Y5 V1).
INSTANTIATE_TEST_SUITE_P(
    ShortGroups411, YUVConversion,
    ::testing::Values(
        // Pixel 4 has no Y byte: it takes pixel 3's; it has U1 but no V: 128.
        YUVCase{"Width5ToYUV444",
                ibpfYUV411_UYYVYY_Packed,
                5,
                {{90, 1, 2, 160, 3, 4, 91}},
                ibpfYUV444Packed,
                {{1, 90, 160, 2, 90, 160, 3, 90, 160, 4, 90, 160, 4, 91, 128}}},
        YUVCase{"Width6ToYUV422",
                ibpfYUV411_UYYVYY_Packed,
                6,
                {{90, 1, 2, 160, 3, 4, 91, 5, 6}},
                ibpfYUV422Packed,
                {{1, 90, 2, 160, 3, 90, 4, 160, 5, 91, 6, 128}}},
        YUVCase{"Width7ToYUV422Planar",
                ibpfYUV411_UYYVYY_Packed,
                7,
                {{90, 1, 2, 160, 3, 4, 91, 5, 6, 161}},
                ibpfYUV422Planar,
                {{1, 2, 3, 4, 5, 6, 6}, {90, 90, 91}, {160, 160, 161}}},
        YUVCase{"Width5ToYUV422Planar",
                ibpfYUV411_UYYVYY_Packed,
                5,
                {{90, 1, 2, 160, 3, 4, 91}},
                ibpfYUV422Planar,
                {{1, 2, 3, 4, 4}, {90, 90}, {160, 160}}},
        YUVCase{
            "Width5ToMono8", ibpfYUV411_UYYVYY_Packed, 5, {{90, 1, 2, 160, 3, 4, 91}}, ibpfMono8, {{1, 2, 3, 4, 4}}},
        // The short group takes the chroma of the pair before its unpaired first pixel.
        YUVCase{"PlanarWidth5ToYUV411",
                ibpfYUV422Planar,
                5,
                {{1, 2, 3, 4, 5}, {90, 91}, {160, 161}},
                ibpfYUV411_UYYVYY_Packed,
                {{90, 1, 2, 160, 3, 4, 91}}},
        YUVCase{"PlanarWidth7ToYUV411",
                ibpfYUV422Planar,
                7,
                {{1, 2, 3, 4, 5, 6, 7}, {90, 91, 92}, {160, 161, 162}},
                ibpfYUV411_UYYVYY_Packed,
                {{90, 1, 2, 160, 3, 4, 92, 5, 6, 162}}},
        YUVCase{"PlanarWidth1ToYUV411", ibpfYUV422Planar, 1, {{1}}, ibpfYUV411_UYYVYY_Packed, {{128}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The unpaired last pixel of an odd 4:2:2 width.
INSTANTIATE_TEST_SUITE_P(OddWidths422, YUVConversion,
                         ::testing::Values(
                             // Y2 and U1 of its own, the V of the pair before it.
                             YUVCase{"PackedToYUV444",
                                     ibpfYUV422Packed,
                                     3,
                                     {{1, 90, 2, 160, 3, 91}},
                                     ibpfYUV444Packed,
                                     {{1, 90, 160, 2, 90, 160, 3, 91, 160}}},
                             YUVCase{"UYVYToYUV444_UYV",
                                     ibpfYUV422_UYVYPacked,
                                     3,
                                     {{90, 1, 160, 2, 91, 3}},
                                     ibpfYUV444_UYVPacked,
                                     {{90, 1, 160, 90, 2, 160, 91, 3, 160}}},
                             // The chroma planes have one entry per pair only.
                             YUVCase{"PackedToPlanar",
                                     ibpfYUV422Packed,
                                     3,
                                     {{1, 90, 2, 160, 3, 91}},
                                     ibpfYUV422Planar,
                                     {{1, 2, 3}, {90}, {160}}},
                             YUVCase{"PlanarToYUV444",
                                     ibpfYUV422Planar,
                                     3,
                                     {{1, 2, 3}, {90}, {160}},
                                     ibpfYUV444Packed,
                                     {{1, 90, 160, 2, 90, 160, 3, 90, 160}}},
                             YUVCase{
                                 "PlanarWidth1ToYUV444", ibpfYUV422Planar, 1, {{7}}, ibpfYUV444Packed, {{7, 128, 128}}},
                             YUVCase{"PlanarToYUV422",
                                     ibpfYUV422Planar,
                                     3,
                                     {{1, 2, 3}, {90}, {160}},
                                     ibpfYUV422Packed,
                                     {{1, 90, 2, 160, 3, 90}}},
                             YUVCase{"PlanarToUYVY",
                                     ibpfYUV422Planar,
                                     3,
                                     {{1, 2, 3}, {90}, {160}},
                                     ibpfYUV422_UYVYPacked,
                                     {{90, 1, 160, 2, 90, 3}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 10-bit 4:2:2: 400 512 600 512 is grey; Y 1023, U 1023, V 512 limits blue; zeros give G = 499 (the chroma terms
// truncated before Y is added).
const Bytes kGrey10 = le16Bytes({400, 512, 600, 512});
// The pixels of kGrey10 with chroma first. U and V are both the 10-bit neutral value 512, so red,
// green and blue each equal Y.
const Bytes kGrey10UYVY = le16Bytes({512, 400, 512, 600});

// Width3 traced: the first pair has U 512 and V 522, so for Y 100 red is 100 + 1.14 x 10 = 111,
// green 100 - 5 = 95 and blue 100. The third pixel has Y 500, U 612, V 522: blue 500 + 203 = 703,
// green 500 - 45 = 455, red 511. BlueLimited would reach 1023 + 1038 and is held at 1023. 8-bit
// outputs divide by 4 (600 becomes 150), 16-bit outputs multiply by 64.
INSTANTIATE_TEST_SUITE_P(
    Packed422_10, YUVConversion,
    ::testing::Values(
        YUVCase{"ToRGB101010",
                ibpfYUV422_10Packed,
                2,
                {kGrey10},
                ibpfRGB101010Packed,
                {le16({400, 400, 400, 600, 600, 600})}},
        YUVCase{"UYVYToRGB101010",
                ibpfYUV422_UYVY_10Packed,
                2,
                {kGrey10UYVY},
                ibpfRGB101010Packed,
                {le16({400, 400, 400, 600, 600, 600})}},
        YUVCase{"BlueLimited",
                ibpfYUV422_10Packed,
                2,
                {le16Bytes({1023, 1023, 1023, 512})},
                ibpfRGB101010Packed,
                {le16({1023, 822, 1023, 1023, 822, 1023})}},
        YUVCase{"Zeros",
                ibpfYUV422_10Packed,
                2,
                {le16Bytes({0, 0, 0, 0})},
                ibpfRGB101010Packed,
                {le16({0, 499, 0, 0, 499, 0})}},
        YUVCase{"ZerosToRGB161616",
                ibpfYUV422_10Packed,
                2,
                {le16Bytes({0, 0, 0, 0})},
                ibpfRGB161616Packed,
                {le16({0, 499 << 6, 0, 0, 499 << 6, 0})}},
        // The third pixel: its own Y 500 and U 612 with the first pair's V 522.
        YUVCase{"Width3",
                ibpfYUV422_10Packed,
                3,
                {le16Bytes({100, 512, 200, 522, 500, 612})},
                ibpfRGB101010Packed,
                {le16({100, 95, 111, 200, 195, 211, 703, 455, 511})}},
        YUVCase{"UYVYWidth3",
                ibpfYUV422_UYVY_10Packed,
                3,
                {le16Bytes({512, 100, 522, 200, 612, 500})},
                ibpfRGB101010Packed,
                {le16({100, 95, 111, 200, 195, 211, 703, 455, 511})}},
        YUVCase{"ToMono16", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfMono16, {le16({400 * 64, 600 * 64})}},
        YUVCase{"ToMono10", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfMono10, {le16({400, 600})}},
        YUVCase{"ToMono8", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfMono8, {{100, 150}}},
        YUVCase{"UYVYToMono8", ibpfYUV422_UYVY_10Packed, 2, {kGrey10UYVY}, ibpfMono8, {{100, 150}}},
        YUVCase{"ToRGB888", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfRGB888Packed, {{100, 100, 100, 150, 150, 150}}},
        YUVCase{"ToYUV422", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfYUV422Packed, {{100, 128, 150, 128}}},
        YUVCase{"UYVYToYUV422", ibpfYUV422_UYVY_10Packed, 2, {kGrey10UYVY}, ibpfYUV422Packed, {{100, 128, 150, 128}}},
        YUVCase{"ToUYVY", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfYUV422_UYVYPacked, {{128, 100, 128, 150}}},
        YUVCase{"UYVYToYUV422Planar",
                ibpfYUV422_UYVY_10Packed,
                2,
                {kGrey10UYVY},
                ibpfYUV422Planar,
                {{100, 150}, {128}, {128}}},
        YUVCase{"ToYUV444_UYV_10",
                ibpfYUV422_10Packed,
                2,
                {kGrey10},
                ibpfYUV444_UYV_10Packed,
                {le16({512, 400, 512, 512, 600, 512})}},
        YUVCase{"UYVYToYUV444_10",
                ibpfYUV422_UYVY_10Packed,
                2,
                {kGrey10UYVY},
                ibpfYUV444_10Packed,
                {le16({400, 512, 512, 600, 512, 512})}},
        YUVCase{"UYVYToYUV444",
                ibpfYUV422_UYVY_10Packed,
                2,
                {kGrey10UYVY},
                ibpfYUV444Packed,
                {{100, 128, 128, 150, 128, 128}}},
        // 400 and 600 as 12 bits: 1600 = 0x640, 2400 = 0x960.
        YUVCase{"ToMono12Packed_V2", ibpfYUV422_10Packed, 2, {kGrey10}, ibpfMono12Packed_V2, {{0x64, 0x00, 0x96}}},
        YUVCase{"ToYUV411",
                ibpfYUV422_10Packed,
                4,
                {le16Bytes({40, 360, 80, 640, 120, 364, 160, 644})},
                ibpfYUV411_UYYVYY_Packed,
                {{90, 10, 20, 160, 30, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 8-bit 4:4:4 in U Y V order: (100, 50, 200), (110, 60, 201), (120, 70, 202).
const Bytes kUYVPixels{100, 50, 200, 110, 60, 201, 120, 70, 202};

// Going to 4:2:2 averages the chroma of a pair and truncates: U (100 + 110) / 2 = 105, V (200 +
// 201) / 2 = 200. An unpaired last pixel contributes its own U, here 120. Going to 4:1:1 does not
// average: UYVToYUV411 takes the first pixel's 90 and 160 for the whole group. From 10 to 8 bits
// the samples are divided by 4, so 1000, 200, 300 become 250, 50, 75.
INSTANTIATE_TEST_SUITE_P(
    Packed444, YUVConversion,
    ::testing::Values(
        YUVCase{"UYVToYUV422", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfYUV422Packed, {{50, 105, 60, 200}}},
        YUVCase{"UYVToUYVY", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfYUV422_UYVYPacked, {{105, 50, 200, 60}}},
        // The third pixel gives its Y and U; its V position keeps what the output held.
        YUVCase{"UYVWidth3ToYUV422",
                ibpfYUV444_UYVPacked,
                3,
                {kUYVPixels},
                ibpfYUV422Packed,
                {{50, 105, 60, 200, 70, 120}}},
        YUVCase{"UYVToYUV422Planar", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfYUV422Planar, {{50, 60}, {105}, {200}}},
        YUVCase{
            "UYVToYUV422_10", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfYUV422_10Packed, {le16({200, 420, 240, 800})}},
        YUVCase{"UYVToMono8", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfMono8, {{50, 60}}},
        YUVCase{"UYVToMono14", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfMono14, {le16({50 * 64, 60 * 64})}},
        YUVCase{"YUVToUYV_10", ibpfYUV444Packed, 1, {{50, 100, 200}}, ibpfYUV444_UYV_10Packed, {le16({400, 200, 800})}},
        YUVCase{"UYVToYUV_10", ibpfYUV444_UYVPacked, 1, {{100, 50, 200}}, ibpfYUV444_10Packed, {le16({200, 400, 800})}},
        // Y 100, U 200, V 50 as in the 4:2:2 cases: R 11, G 116, B 246.
        YUVCase{"UYVToRGB888", ibpfYUV444_UYVPacked, 1, {{200, 100, 50}}, ibpfRGB888Packed, {{246, 116, 11}}},
        YUVCase{"YUVToBGR888", ibpfYUV444Packed, 1, {{100, 200, 50}}, ibpfBGR888Packed, {{11, 116, 246}}},
        YUVCase{"UYVToRGBx888", ibpfYUV444_UYVPacked, 1, {{200, 100, 50}}, ibpfRGBx888Packed, {{246, 116, 11, kOther}}},
        YUVCase{"UYVToRGB888Planar", ibpfYUV444_UYVPacked, 1, {{200, 100, 50}}, ibpfRGB888Planar, {{11}, {116}, {246}}},
        YUVCase{"UYVToRGB121212",
                ibpfYUV444_UYVPacked,
                1,
                {{200, 100, 50}},
                ibpfRGB121212Packed,
                {le16({246 * 16, 116 * 16, 11 * 16})}},
        YUVCase{"UYVToYUV411",
                ibpfYUV444_UYVPacked,
                4,
                {{90, 10, 160, 91, 20, 161, 92, 30, 162, 93, 40, 163}},
                ibpfYUV411_UYYVYY_Packed,
                {{90, 10, 20, 160, 30, 40}}},
        YUVCase{
            "UYVToMono12Packed_V2", ibpfYUV444_UYVPacked, 2, {kUYVPixels}, ibpfMono12Packed_V2, {{0x32, 0x00, 0x3C}}},
        // 10-bit 4:4:4.
        YUVCase{"10ToMono16", ibpfYUV444_10Packed, 1, {le16Bytes({1000, 512, 512})}, ibpfMono16, {le16({64000})}},
        YUVCase{"UYV10ToMono10", ibpfYUV444_UYV_10Packed, 1, {le16Bytes({512, 1000, 512})}, ibpfMono10, {le16({1000})}},
        YUVCase{"10ToUYV10",
                ibpfYUV444_10Packed,
                1,
                {le16Bytes({1000, 200, 300})},
                ibpfYUV444_UYV_10Packed,
                {le16({200, 1000, 300})}},
        YUVCase{"UYV10To10",
                ibpfYUV444_UYV_10Packed,
                1,
                {le16Bytes({200, 1000, 300})},
                ibpfYUV444_10Packed,
                {le16({1000, 200, 300})}},
        YUVCase{
            "10ToUYV", ibpfYUV444_10Packed, 1, {le16Bytes({1000, 200, 300})}, ibpfYUV444_UYVPacked, {{50, 250, 75}}},
        YUVCase{
            "UYV10ToYUV", ibpfYUV444_UYV_10Packed, 1, {le16Bytes({200, 1000, 300})}, ibpfYUV444Packed, {{250, 50, 75}}},
        YUVCase{"10ToYUV", ibpfYUV444_10Packed, 1, {le16Bytes({1000, 200, 300})}, ibpfYUV444Packed, {{250, 50, 75}}},
        YUVCase{"UYV10ToYUV422_10",
                ibpfYUV444_UYV_10Packed,
                2,
                {le16Bytes({100, 400, 200, 110, 600, 201})},
                ibpfYUV422_10Packed,
                {le16({400, 105, 600, 200})}},
        YUVCase{"UYV10ToUYVY",
                ibpfYUV444_UYV_10Packed,
                2,
                {le16Bytes({400, 200, 800, 440, 240, 804})},
                ibpfYUV422_UYVYPacked,
                {{105, 50, 200, 60}}},
        YUVCase{"10ToRGB101010",
                ibpfYUV444_10Packed,
                1,
                {le16Bytes({400, 512, 512})},
                ibpfRGB101010Packed,
                {le16({400, 400, 400})}},
        YUVCase{"10ToRGB161616",
                ibpfYUV444_10Packed,
                1,
                {le16Bytes({400, 512, 512})},
                ibpfRGB161616Packed,
                {le16({400 << 6, 400 << 6, 400 << 6})}},
        YUVCase{"UYV10ToBGR888",
                ibpfYUV444_UYV_10Packed,
                1,
                {le16Bytes({800, 400, 200})},
                ibpfBGR888Packed,
                {{11, 116, 246}}},
        YUVCase{"UYV10ToRGBx888",
                ibpfYUV444_UYV_10Packed,
                1,
                {le16Bytes({800, 400, 200})},
                ibpfRGBx888Packed,
                {{246, 116, 11, kOther}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing pOutput with &m_input tells whether a buffer was reused. 8-bit 4:4:4 and 10-bit 4:2:2
// swap their byte or sample order in place, while 10-bit 4:4:4 goes to a separate output that the
// test has to release.
TEST_F(YUVSourceTest, YUV444ReordersInPlaceAndTenBitPairsUseASeparateOutput)
{
    makeInput(ibpfYUV444Packed, 2, {{1, 2, 3, 4, 5, 6}});
    CImageLayout2D* pOutput = convert(ibpfYUV444_UYVPacked, m_input);
    ASSERT_EQ(pOutput, &m_input);
    expectRows(m_input, {{2, 1, 3, 5, 4, 6}});
    // Takes the result of the first call as its source. The bytes come back as 1 2 3 4 5 6 only if
    // the first call also changed the format of m_input; under the old label this would be a
    // conversion into its own format.
    pOutput = convert(ibpfYUV444Packed, m_input);
    ASSERT_EQ(pOutput, &m_input);
    expectRows(m_input, {{1, 2, 3, 4, 5, 6}});
    // Starts over with fresh contents, since the calls before left m_input as 8-bit 4:4:4.
    makeInput(ibpfYUV422_10Packed, 2, {kGrey10});
    pOutput = convert(ibpfYUV422_UYVY_10Packed, m_input);
    ASSERT_EQ(pOutput, &m_input);
    expectRows(m_input, {le16({512, 400, 512, 600})});
    makeInput(ibpfYUV444_UYV_10Packed, 1, {le16Bytes({200, 1000, 300})});
    pOutput = convert(ibpfYUV444_10Packed, m_input);
    // Must hold before releaseOutput matters: only a result other than m_input owns a buffer that
    // has to be freed here.
    ASSERT_NE(pOutput, &m_input);
    expectRows(*pOutput, {le16({1000, 200, 300})});
    releaseOutput(pOutput);
}

// Pure red as 8-bit YUV (Y 76, U 91, V 255 from R 255, G 0, B 0) lands in bits 0 ... 9.
TEST_F(YUVSourceTest, RedYUV444ToBGR101010Packed_V2HasRedInTheLowField)
{
    // Both byte orders describe the same pixel and have to give the same placement of red, so a
    // route that mixes up Y and U for one of them fails.
    for (const TImageBufferPixelFormat source : {ibpfYUV444Packed, ibpfYUV444_UYVPacked}) {
        makeInput(source, 1, {source == ibpfYUV444Packed ? Bytes{76, 91, 255} : Bytes{91, 76, 255}});
        CImageLayout2D* const pOutput = convert(ibpfBGR101010Packed_V2, m_input);
        uint32_t word = 0;
        // Copies the pixel into an integer instead of casting the byte pointer, which needs no
        // alignment. Reading the fields with masks relies on a little-endian machine, where byte 0
        // holds bits 0 to 7.
        std::memcpy(&word, data(*pOutput), 4);
        const uint32_t low = word & 1023;
        // Compares sizes instead of exact values, as the test is about which field holds red. With
        // the 8-bit formulas above, Y 76, U 91, V 255 gives red 76 + 1.14 x 127, about 220,
        // against green near 17 and blue near 1, so the distance is large.
        EXPECT_GT(low, (word >> 10) & 1023) << GetPixelFormatAsString(source);
        EXPECT_GT(low, (word >> 20) & 1023) << GetPixelFormatAsString(source);
        // Three fields of 10 bits use bits 0 to 29; the top two bits have to stay zero.
        EXPECT_EQ(word >> 30, 0u);
        releaseOutput(pOutput);
    }
}

// Goes from YUYV to UYVY and back on one buffer. Each step swaps the two bytes of every chroma and
// Y pair, so doing it twice restores the first row.
TEST_F(YUVSourceTest, PackedToPackedRelabelsOrReordersInPlace)
{
    makeInput(ibpfYUV422Packed, 2, {kColourPair});
    CImageLayout2D* pOutput = convert(ibpfYUV422_UYVYPacked, m_input);
    ASSERT_EQ(pOutput, &m_input);
    // The format must change together with the bytes, because the next convert call interprets the
    // buffer by it.
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfYUV422_UYVYPacked);
    expectRows(m_input, {{200, 100, 50, 100}});
    pOutput = convert(ibpfYUV422Packed, m_input);
    ASSERT_EQ(pOutput, &m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfYUV422Packed);
    expectRows(m_input, {{100, 200, 100, 50}});
    // Into its own format nothing is written.
    pOutput = convert(ibpfYUV422Packed, m_input);
    ASSERT_EQ(pOutput, &m_input);
    // A swap carried out by mistake would turn the row into 200 100 50 100.
    expectRows(m_input, {{100, 200, 100, 50}});
}

// In 4:2:2 planar the Y plane is channel entry 0 and already has the layout of an 8-bit mono
// image, so a conversion can keep the buffer. The test therefore expects the same layout back,
// relabelled, with the Y row unchanged.
TEST_F(YUVSourceTest, PlanarToMono8IsTheYPlaneInPlace)
{
    makeInput(ibpfYUV422Planar, 4, {{1, 2, 3, 4}, {90, 91}, {160, 161}});
    CImageLayout2D* const pOutput = convert(ibpfMono8, m_input);
    ASSERT_EQ(pOutput, &m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfMono8);
    expectRows(m_input, {{1, 2, 3, 4}});
}

// A source that is too narrow for its route, together with the error it must raise.
struct WidthRefusalCase
{
    const char* name;
    TImageBufferPixelFormat source;
    // The widest width that is refused. The test also converts width + 1, so the value has to sit
    // exactly at the limit: 1 where two pixels are needed, 3 where four are.
    uint32_t width;
    TImageBufferPixelFormat destination;
    // The routine that raises the error, which need not carry the name of the requested
    // destination.
    std::string routine;
    std::string text;
};

class YUVWidthRefusal : public YUVSourceTest, public ::testing::WithParamInterface<WidthRefusalCase>
{
};

// Checks both sides of the limit: the given width must be refused with the complete error text,
// and one pixel more must convert.
TEST_P(YUVWidthRefusal, ThrowsMinus2112)
{
    const WidthRefusalCase& c = GetParam();
    // No row contents are given, since the refusal depends on the width alone.
    makeInput(c.source, c.width, {});
    try {
        convert(c.destination, m_input);
        // FAIL returns from the test, so a conversion that wrongly succeeds does not run into the
        // checks below.
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), "'" + c.routine + "' raised an internal exception (errorCode: -2112, " +
                                          "additional information: " + c.text + ")");
    }
    // A refused conversion must not leave an output buffer behind, as no caller has received a
    // pointer through which to release it.
    EXPECT_EQ(m_pFilter->GetCurrentOutputLayout()->GetBuffer(), nullptr);
    // One pixel more converts.
    makeInput(c.source, c.width + 1, {});
    releaseOutput(convert(c.destination, m_input));
}

// Compared literally as part of the full error text. "Greater than 1" means that 2 is the first
// width accepted, because a lone pixel has no V of its own and no pair before it to take one from.
const std::string kNeedsTwo = "This function needs an input width greater than 1 in order to work";
// The limit for 4:1:1 sources, where four pixels make one group. With fewer there is no complete
// group to take the chroma from.
const std::string kNeedsFour = "This function needs an input width greater than 3 in order to work";

// The expected routine shows the path a conversion takes. YUV411ToRGB888 is refused by
// YUV411PackedToYUV422Packed, because the route to RGB first expands to 4:2:2. UYVYToYUV444_10 is
// refused by the 8-bit 4:4:4 routine, which runs before the samples are widened.
INSTANTIATE_TEST_SUITE_P(
    Routines, YUVWidthRefusal,
    ::testing::Values(WidthRefusalCase{"PackedToYUV444", ibpfYUV422Packed, 1, ibpfYUV444Packed,
                                       "YUV422PackedToYUV444Packed", kNeedsTwo},
                      WidthRefusalCase{"UYVYToYUV444_10", ibpfYUV422_UYVYPacked, 1, ibpfYUV444_10Packed,
                                       "YUV422PackedToYUV444Packed", kNeedsTwo},
                      WidthRefusalCase{"YUV411ToYUV444", ibpfYUV411_UYYVYY_Packed, 3, ibpfYUV444Packed,
                                       "YUV411PackedToYUV444Packed", kNeedsFour},
                      WidthRefusalCase{"YUV411ToYUV422", ibpfYUV411_UYYVYY_Packed, 3, ibpfYUV422Packed,
                                       "YUV411PackedToYUV422Packed", kNeedsFour},
                      WidthRefusalCase{"YUV411ToRGB888", ibpfYUV411_UYYVYY_Packed, 3, ibpfRGB888Packed,
                                       "YUV411PackedToYUV422Packed", kNeedsFour}),
    [](const auto& info) { return std::string(info.param.name); });

// A pair of formats without a route, and the function whose name must open the error text.
struct CannotConvertCase
{
    const char* name;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
    std::string routine;
};

// Uses the same fixture helpers as the conversions, but with a fixed width of 4 and contents
// chosen by the test itself.
class YUVCannotConvert : public YUVSourceTest, public ::testing::WithParamInterface<CannotConvertCase>
{
};

// A refusal has to come before any work is done: the error names both formats, no output buffer
// remains, and m_input keeps its format and bytes.
TEST_P(YUVCannotConvert, NamesTheHandlerAndLeavesTheInput)
{
    const CannotConvertCase& c = GetParam();
    // Has to fit into a row of each source at width 4. The narrowest packed row is 4:1:1 with 12
    // bits per pixel, thus 6 bytes; the Y plane of the planar source has 4. Sources with longer
    // rows are filled and compared in this first part.
    const Bytes row = c.source == ibpfYUV422Planar ? Bytes{1, 2, 3, 4} : Bytes{1, 2, 3, 4, 5, 6};
    makeInput(c.source, 4, {row});
    try {
        convert(c.destination, m_input);
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        // Ends before the number of the source line, which the message goes on with. Comparing
        // only up to here keeps the test valid when code in the filter moves.
        const std::string prefix =
            "'" + c.routine + "' raised an internal exception (additional information: " + "Cannot convert '" +
            GetPixelFormatAsString(c.source) + "' to '" + GetPixelFormatAsString(c.destination) + "' in line ";
        EXPECT_EQ(e.getErrorString().substr(0, prefix.size()), prefix);
    }
    EXPECT_EQ(m_pFilter->GetCurrentOutputLayout()->GetBuffer(), nullptr);
    EXPECT_EQ(m_input.GetPixelFormat(), c.source);
    // Converts the bytes to int so that expectRows can compare them; all of them are real values
    // and none is kAny.
    expectRows(m_input, {Expected(row.begin(), row.end())});
}

// Mono32 and YUV444Planar are the two destinations no source here can reach, and isRefused further
// down leaves the same two out of the sweep. A new route to one of them must be reflected in both
// places. The packed sources are refused by the handler for their family, which YUYV and UYVY
// share; the planar source is refused in DoExecute.
INSTANTIATE_TEST_SUITE_P(
    Handlers, YUVCannotConvert,
    ::testing::Values(
        CannotConvertCase{"PackedToMono32", ibpfYUV422Packed, ibpfMono32, "HandleYUV422PackedConversions"},
        CannotConvertCase{"PackedToYUV444Planar", ibpfYUV422Packed, ibpfYUV444Planar, "HandleYUV422PackedConversions"},
        // Refused before the source would be flipped: the text names the source's own format.
        CannotConvertCase{"UYVYToMono32", ibpfYUV422_UYVYPacked, ibpfMono32, "HandleYUV422PackedConversions"},
        CannotConvertCase{"UYVYToYUV444Planar", ibpfYUV422_UYVYPacked, ibpfYUV444Planar,
                          "HandleYUV422PackedConversions"},
        CannotConvertCase{"YUV411ToMono32", ibpfYUV411_UYYVYY_Packed, ibpfMono32,
                          "HandleYUV411_UYYVYYPackedConversions"},
        CannotConvertCase{"YUV411ToYUV444Planar", ibpfYUV411_UYYVYY_Packed, ibpfYUV444Planar,
                          "HandleYUV411_UYYVYYPackedConversions"},
        CannotConvertCase{"YUV422_10ToMono32", ibpfYUV422_10Packed, ibpfMono32, "HandleYUV422_10PackedConversions"},
        CannotConvertCase{"UYVY_10ToYUV444Planar", ibpfYUV422_UYVY_10Packed, ibpfYUV444Planar,
                          "HandleYUV422_10PackedConversions"},
        CannotConvertCase{"YUV444ToMono32", ibpfYUV444Packed, ibpfMono32, "HandleYUV444PackedConversions"},
        CannotConvertCase{"UYVToYUV444Planar", ibpfYUV444_UYVPacked, ibpfYUV444Planar, "HandleYUV444PackedConversions"},
        CannotConvertCase{"YUV444_10ToMono32", ibpfYUV444_10Packed, ibpfMono32, "HandleYUV444_10PackedConversions"},
        CannotConvertCase{"UYV_10ToYUV444Planar", ibpfYUV444_UYV_10Packed, ibpfYUV444Planar,
                          "HandleYUV444_10PackedConversions"},
        CannotConvertCase{"PlanarToMono32", ibpfYUV422Planar, ibpfMono32, "DoExecute"},
        CannotConvertCase{"PlanarToYUV444Planar", ibpfYUV422Planar, ibpfYUV444Planar, "DoExecute"}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the routine directly with 10-bit layouts on both sides. It has to copy whole 16-bit
// samples: from 400 512 1023 7 the Y samples 400 and 1023 remain, the second being the largest
// 10-bit value.
TEST_F(YUVSourceTest, MonoOfATenBitLayoutKeepsTheYSamples)
{
    CImageLayout2D source(ibpfYUV422_10Packed);
    CImageLayout2D destination(ibpfMono10);
    makeImage(source, ibpfYUV422_10Packed, 2, 2);
    makeImage(destination, ibpfMono10, 2, 2);
    fillRows(source, le16Bytes({400, 512, 1023, 7}));
    // The routines take the area to process from the filter's region and not from the layouts, so
    // a direct call needs this first.
    m_pFilter->SetRegionSize(2, 2);
    m_pFilter->YUV422PackedToMono(source, destination);
    expectRows(destination, {le16({400, 1023})});
    // Both layouts are local and were given buffers by makeImage, so the test releases them
    // itself.
    source.ReleaseBuffer();
    destination.ReleaseBuffer();
}

// A region left from a wider image must not make the odd last pixel read the V before the row.
TEST_F(YUVSourceTest, ExpandingTo444RefusesLayoutsNarrowerThanAPair)
{
    // The identity order. Its content has no influence here, since both calls are expected to
    // throw on the width.
    constexpr int kOrder[3] = {0, 1, 2};
    // One pair for the 8-bit routine and one for the 16-bit routine, which need the same check.
    for (const auto& [source, destination] : {std::pair{ibpfYUV422Packed, ibpfYUV444Packed},
                                              std::pair{ibpfYUV422_10Packed, ibpfYUV444_10Packed}}) {
        CImageLayout2D from(source);
        CImageLayout2D to(destination);
        makeImage(from, source, 1, 1);
        makeImage(to, destination, 1, 1);
        // The region says four pixels while the layouts have one. A check of the region width
        // alone would let the call through, so the refusal has to look at the layouts.
        m_pFilter->SetRegionSize(4, 1);
        try {
            if (source == ibpfYUV422Packed) {
                m_pFilter->YUV422PackedToYUV444Packed(from, to, true, kOrder);
            } else {
                m_pFilter->YUV422PackedToYUV444Packed16(from, to, true, kOrder);
            }
            // Unlike FAIL this does not return, so the buffers below are still released and the
            // second pair of formats still runs.
            ADD_FAILURE() << GetPixelFormatAsString(source) << ": no exception";
        } catch (const EImageProcessing& e) {
            // The 16-bit routine reports the same name as the 8-bit one, hence one expected text
            // for both.
            EXPECT_EQ(e.getErrorString(), "'YUV422PackedToYUV444Packed' raised an internal exception (errorCode: -2112, "
                                          "additional information: " + kNeedsTwo + ")")
                << GetPixelFormatAsString(source);
        }
        from.ReleaseBuffer();
        to.ReleaseBuffer();
    }
}

// Every routine listed must check its pointers before anything else. The destination is a YUV444
// layout throughout, even for routines that write other formats, because the call has to fail
// before the format plays a role.
TEST_F(YUVSourceTest, RoutinesRefuseLayoutsWithoutBuffer)
{
    // Has a format but gets no buffer; this is the null pointer the routines are expected to
    // report.
    CImageLayout2D source(ibpfYUV422Packed);
    CImageLayout2D destination(ibpfYUV444Packed);
    makeImage(destination, ibpfYUV444Packed, 4, 1);
    m_pFilter->SetRegionSize(4, 1);
    const std::string text = "additional information: Either source or destination pointer is null)";
    // Runs one call and compares the full message, which carries no error code, unlike the width
    // refusals. FAIL returns from the lambda only, so the remaining routines are still checked
    // after a failure.
    const auto expectNull = [&](const char* routine, const auto& call) {
        try {
            call();
            FAIL() << routine << ": no exception";
        } catch (const EImageProcessing& e) {
            EXPECT_EQ(e.getErrorString(), std::string("'") + routine + "' raised an internal exception (" + text);
        }
    };
    constexpr int kOrder[3] = {0, 1, 2};
    expectNull("YUV422PackedToMono", [&] { m_pFilter->YUV422PackedToMono(source, destination); });
    expectNull("YUV422PackedToYUV444Packed",
               [&] { m_pFilter->YUV422PackedToYUV444Packed(source, destination, true, kOrder); });
    expectNull("YUV422PackedToYUV422Planar", [&] { m_pFilter->YUV422PackedToYUV422Planar(source, destination); });
    expectNull("YUV422PlanarToYUV422Packed", [&] { m_pFilter->YUV422PlanarToYUV422Packed(source, destination, true); });
    expectNull("YUV422PlanarToYUV444Packed",
               [&] { m_pFilter->YUV422PlanarToYUV444Packed(source, destination, kOrder, kOrder); });
    expectNull("YUV411_UYYVYY_PackedToMono", [&] { m_pFilter->YUV411_UYYVYY_PackedToMono(source, destination); });
    expectNull("YUV411PackedToYUV422Packed", [&] { m_pFilter->YUV411PackedToYUV422Packed(source, destination, true); });
    expectNull("YUV411PackedToYUV444Packed",
               [&] { m_pFilter->YUV411PackedToYUV444Packed(source, destination, kOrder); });
    expectNull("YUV411_UYYVYY_PackedToYUV422Planar",
               [&] { m_pFilter->YUV411_UYYVYY_PackedToYUV422Planar(source, destination); });
    expectNull("YUV422PlanarToYUV411_UYYVYY_Packed",
               [&] { m_pFilter->YUV422PlanarToYUV411_UYYVYY_Packed(source, destination); });
    expectNull("YUV444PackedToYUV411_UYYVYY_Packed",
               [&] { m_pFilter->YUV444PackedToYUV411_UYYVYY_Packed(source, destination, true); });
    // One row of 4 pixels with 3 bytes each. Parentheses are needed: Expected{12, kUntouched}
    // would be a list of two values. The row proves that none of the calls wrote to the
    // destination before it threw.
    expectRows(destination, {Expected(12, kUntouched)});
    destination.ReleaseBuffer();
}

// A primitive's failure names the routine and the primitive: a destination without buffer.
TEST_F(YUVSourceTest, PrimitiveFailureNamesThePrimitive)
{
    // Here the source is the layout with a buffer and the destination has none, the reverse of the
    // test before.
    CImageLayout2D source(ibpfYUV422Packed);
    CImageLayout2D destination(ibpfRGB888Packed);
    makeImage(source, ibpfYUV422Packed, 2, 1);
    m_pFilter->SetRegionSize(2, 1);
    try {
        // This routine hands the pointers on to the IPP function, which returns -8, its status for
        // a null pointer. The error therefore carries that code and the function's name instead of
        // the text about null pointers.
        m_pFilter->YUV422PackedToRGB888Packed(source, destination);
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), "'YUV422PackedToRGB888Packed' raised an internal exception (errorCode: -8, "
                                      "additional information: (ippiYUV422ToRGB_8u_C2C3R))");
    }
    source.ReleaseBuffer();
}

// One direct call of YUV444PackedToYUV411_UYYVYY_Packed with the source row and the row of groups
// it must produce.
struct YUV444To411Case
{
    const char* name;
    // Selects the source format and is also passed to the routine, so the two cannot disagree.
    bool isYUV;
    uint32_t width;
    Bytes pixels;
    Expected groups;
};

// Covers the routine by itself, without the choice of route that convert makes.
class YUV444ToYUV411 : public YUVSourceTest, public ::testing::WithParamInterface<YUV444To411Case>
{
};

// Of the four chroma values in a group only the first pixel's U and V are kept, without averaging,
// while the Y of each pixel is copied. A short last group is written as far as the row's bytes
// reach.
TEST_P(YUV444ToYUV411, TakesEachGroupsFirstChroma)
{
    const YUV444To411Case& c = GetParam();
    const TImageBufferPixelFormat format = c.isYUV ? ibpfYUV444Packed : ibpfYUV444_UYVPacked;
    CImageLayout2D source(format);
    CImageLayout2D destination(ibpfYUV411_UYYVYY_Packed);
    makeImage(source, format, c.width, 2);
    makeImage(destination, ibpfYUV411_UYYVYY_Packed, c.width, 2);
    fillRows(source, c.pixels);
    // Must match the layouts' width, because the routine takes the number of pixels from the
    // region.
    m_pFilter->SetRegionSize(static_cast<int32_t>(c.width), 2);
    m_pFilter->YUV444PackedToYUV411_UYYVYY_Packed(source, destination, c.isYUV);
    expectRows(destination, {c.groups});
    source.ReleaseBuffer();
    destination.ReleaseBuffer();
}

// In the first case pixels 1 to 4 carry U 90 to 93 and V 160 to 163; the group holds 90 and 160.
// Pixels 5 to 8 give 94 and 164. The chroma differs in every pixel, so averaging or taking a later
// pixel would change the result.
INSTANTIATE_TEST_SUITE_P(
    Orders, YUV444ToYUV411,
    ::testing::Values(
        YUV444To411Case{
            "YUV",
            true,
            8,
            {1, 90, 160, 2, 91, 161, 3, 92, 162, 4, 93, 163, 5, 94, 164, 6, 95, 165, 7, 96, 166, 8, 97, 167},
            {90, 1, 2, 160, 3, 4, 94, 5, 6, 164, 7, 8}},
        YUV444To411Case{"UYV", false, 4, {90, 1, 160, 91, 2, 161, 92, 3, 162, 93, 4, 163}, {90, 1, 2, 160, 3, 4}},
        // The row's 7 bytes end with the short group's U; width 6 adds Y4 and Y5.
        YUV444To411Case{
            "Width5", true, 5, {1, 90, 160, 2, 91, 161, 3, 92, 162, 4, 93, 163, 5, 94, 164}, {90, 1, 2, 160, 3, 4, 94}},
        YUV444To411Case{"Width6",
                        true,
                        6,
                        {1, 90, 160, 2, 91, 161, 3, 92, 162, 4, 93, 163, 5, 94, 164, 6, 95, 165},
                        {90, 1, 2, 160, 3, 4, 94, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// YUV422PackedToMono uses the neutral chroma buffer as scratch; grey to YUV 4:2:2 afterwards still gets 128.
TEST_F(YUVSourceTest, NeutralChromaIsRefilledAfterItServedAsScratch)
{
    // Converts a mono image of constant value 9 to YUYV and requires 9 for every Y and 128 for
    // every chroma byte. ASSERT leaves the lambda at the first wrong pixel, which avoids one
    // message for each of thousands of pixels.
    const auto greyToYUV422 = [&](uint32_t width, uint32_t height) {
        // The fifth argument is the value the whole image is filled with. It differs from the 7
        // below and from 128, so a wrong byte in the output tells where it came from.
        makeImage(m_input, ibpfMono8, width, height, 9);
        CImageLayout2D* const pOutput = convert(ibpfYUV422Packed, m_input);
        for (uint32_t y = 0; y < height; ++y) {
            const Bytes row = rowBytes(*pOutput, y, 2 * width);
            for (uint32_t x = 0; x < width; ++x) {
                ASSERT_EQ(row[2 * x], 9) << width << "x" << height << " pixel " << x << "," << y;
                ASSERT_EQ(row[2 * x + 1], 128) << width << "x" << height << " pixel " << x << "," << y;
            }
        }
        releaseOutput(pOutput);
    };
    // The first run sets up the neutral chroma buffer for a small image, so that the next
    // conversion meets one that is already filled.
    greyToYUV422(64, 8);
    // All bytes are 7, chroma included, and the image is larger than both grey images. If the
    // scratch contents were taken for neutral chroma afterwards, 7 would appear where 128 is
    // expected.
    makeImage(m_input, ibpfYUV422Packed, 64, 128, 7);
    releaseOutput(convert(ibpfMono8, m_input));
    // The size is the same as before the scratch use, so a check of the buffer's size alone would
    // not notice that it has to be refilled.
    greyToYUV422(64, 8);
    // Needs eight times the chroma of the call before but less than the scratch use did. It fails
    // if the refill covered only the 64x8 part and the rest was assumed to be neutral already.
    greyToYUV422(64, 64);
}

// Every route of these sources at small sizes, in buffers of exactly the image size (sanitizer builds see every
// stray access), and one image large enough for the row loops to run in parallel: the same bytes on one thread
// and on all threads.
struct SweepSource
{
    TImageBufferPixelFormat format;
    // Narrowest width that every route converts; narrower ones may be refused with -2112.
    uint32_t minWidth;
};

// Compares runs of the filter with each other, not with stored bytes, so it can cover many formats
// and sizes without a table. What the bytes should be is left to the YUVCase tables.
class YUVSweep : public YUVSourceTest, public ::testing::WithParamInterface<SweepSource>
{
protected:
    // The output bytes, or empty when refused with -2112.
    Bytes convertWith(TImageBufferPixelFormat destination, uint32_t width, uint32_t height, int threadCount)
    {
        // Creates a new buffer for each call; it is released at the end, so an access past the
        // image is not hidden by a larger buffer from an earlier size.
        makeImage(m_input, GetParam().format, width, height);
        // Seeded from the size alone. The two calls that are compared thus work on identical
        // input, and a failure can be repeated.
        std::mt19937 random(width * 131 + height);
        for (uint64_t i = 0; i < m_input.GetImageSize(); ++i) {
            data(m_input)[i] = static_cast<uint8_t>(random());
        }
        // The thread count is global to the calling thread's later parallel regions, so it is
        // saved here and restored on both the normal and the exception path.
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threadCount);
        Bytes bytes;
        try {
            CImageLayout2D* const pOutput = convert(destination, m_input);
            omp_set_num_threads(previous);
            EXPECT_EQ(pOutput->GetPixelFormat(), destination);
            EXPECT_EQ(pOutput->GetWidth(), width);
            EXPECT_EQ(pOutput->GetHeight(), height);
            // Takes the whole image, including bytes the conversion may leave unwritten. They are
            // equal in both runs because the caller has the output buffers prefilled. The copy has
            // to be made before the buffer is released.
            bytes.assign(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
            releaseOutput(pOutput);
        } catch (const EImageProcessing& e) {
            omp_set_num_threads(previous);
            // A refusal is accepted only below the minimum width and only with -2112. Both thread
            // counts then return an empty list and compare as equal, so without these two checks a
            // route that always throws would pass.
            EXPECT_LT(width, GetParam().minWidth) << GetPixelFormatAsString(destination) << " " << e.getErrorString();
            EXPECT_NE(e.getErrorString().find("errorCode: -2112"), std::string::npos) << e.getErrorString();
        }
        // For an in-place result this frees the output as well, since releaseOutput leaves m_input
        // alone.
        m_input.ReleaseBuffer();
        return bytes;
    }
};

// The two destinations that the YUVCannotConvert table expects to be refused from the sources it
// lists. They would fail the sweep, because their error is not -2112.
bool isRefused(TImageBufferPixelFormat destination)
{
    return destination == ibpfYUV444Planar || destination == ibpfMono32;
}

// Two runs that give the same bytes show that the rows are independent of how they are shared
// among threads.
TEST_P(YUVSweep, EveryRouteStaysInsideAndIgnoresTheThreadCount)
{
    // Needed because whole buffers are compared: the fourth bytes of RGBx888, for example, may
    // keep what the output held before.
    fillInstalledBuffers(true, kOther);
    // Read before the first convertWith call, which changes the setting for a while.
    const int allThreads = omp_get_max_threads();
    // Walks the enumeration by number. Values in the range that are no format are skipped below,
    // and a format added within the range is swept automatically; one placed after
    // ibpfRGB888Planar would need a new upper bound.
    for (int d = ibpfMono8; d <= ibpfRGB888Planar; ++d) {
        const auto destination = static_cast<TImageBufferPixelFormat>(d);
        if (!isValidPixelFormat(destination) || isRefused(destination)) {
            continue;
        }
        for (uint32_t height = 1; height <= 3; ++height) {
            // Widths 1 to 9 include every remainder of a 4:1:1 group, with up to two full groups
            // before it, and both even and odd 4:2:2 widths. Widths below the source's minWidth
            // may be refused.
            for (uint32_t width = 1; width <= 9; ++width) {
                EXPECT_EQ(convertWith(destination, width, height, 1),
                          convertWith(destination, width, height, allThreads))
                    << GetPixelFormatAsString(destination) << " " << width << "x" << height;
            }
        }
        // 259 = 64 x 4 + 3 ends in a short 4:1:1 group and an unpaired 4:2:2 pixel, and 129 rows
        // do not divide evenly among 2, 4 or 8 threads.
        EXPECT_EQ(convertWith(destination, 259, 129, 1), convertWith(destination, 259, 129, allThreads))
            << GetPixelFormatAsString(destination);
    }
}

// The minimum widths agree with the refusal table: 2 where an odd last pixel takes its V from the
// pair before, 4 for whole 4:1:1 groups, 1 for the planar and 4:4:4 sources. The name generator
// skips the first four characters of the format's text; what remains has to be unique for each
// source.
INSTANTIATE_TEST_SUITE_P(Sources, YUVSweep,
                         ::testing::Values(SweepSource{ibpfYUV422Packed, 2}, SweepSource{ibpfYUV422_UYVYPacked, 2},
                                           SweepSource{ibpfYUV422Planar, 1}, SweepSource{ibpfYUV411_UYYVYY_Packed, 4},
                                           SweepSource{ibpfYUV422_10Packed, 2},
                                           SweepSource{ibpfYUV422_UYVY_10Packed, 2}, SweepSource{ibpfYUV444Packed, 1},
                                           SweepSource{ibpfYUV444_UYVPacked, 1}, SweepSource{ibpfYUV444_10Packed, 1},
                                           SweepSource{ibpfYUV444_UYV_10Packed, 1}),
                         [](const auto& info) { return std::string(GetPixelFormatAsString(info.param.format) + 4); });

} // namespace
} // namespace zv::test
