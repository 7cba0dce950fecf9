/*
 * Feeds hand-made byte strings and a directory of corpus files to zv::GetJPEGDimensions, which
 * gives 1 and the size for the first complete start-of-frame segment and 0 otherwise. The strings
 * are joined by concat from a start marker, segments without a size and startOfFrame. The tests
 * also hold that width and height stay untouched when nothing is found, and that cutting the data
 * at each possible length never yields a size too early.
 */
#include "gentlcommon/jpegHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A start-of-frame segment of the given kind: FF code, length 17, precision 8, height, width.
Bytes startOfFrame(uint8_t code, uint16_t height, uint16_t width)
{
    return {0xFF,
            code,
            0x00,
            0x11,
            0x08,
            static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(height & 0xFF),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(width & 0xFF)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes result;
    for (const Bytes& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

const Bytes kStartOfImage{0xFF, 0xD8};
// A Huffman table marker (FF C4) and an application segment, neither of which holds the frame size.
const Bytes kOtherSegments{0xFF, 0xC4, 0x00, 0x03, 0x01, 0xFF, 0xE0, 0x00, 0x04, 0xC0, 0xC2};

// One input with its result. The width and height of a row are ignored when found is 0.
struct DimensionsCase
{
    const char* name;
    Bytes data;
    int found;
    uint32_t width;
    uint32_t height;
};

class GetJPEGDimensionsCases : public ::testing::TestWithParam<DimensionsCase>
{
};

TEST_P(GetJPEGDimensionsCases, FindsTheFirstFrameHeaderInsideTheData)
{
    const DimensionsCase& c = GetParam();
    // An exactly sized heap copy, so that a read past the end is caught.
    const Bytes data(c.data);
    // Two different start values show that a failed search writes neither output and that a
    // successful one does not swap them.
    uint32_t width = 77;
    uint32_t height = 88;
    EXPECT_EQ(zv::GetJPEGDimensions(data.empty() ? nullptr : data.data(), data.size(), width, height), c.found);
    EXPECT_EQ(width, c.found != 0 ? c.width : 77u);
    EXPECT_EQ(height, c.found != 0 ? c.height : 88u);
}

// startOfFrame takes the height first, so startOfFrame(0xC0, 1024, 768) must give width 768 and
// height 1024. A header needs nine bytes from its FF to the low byte of the width:
// MarkerJustFitsAtTheEnd has exactly nine left after 50 zeros, MarkerInTheLastEightBytes has one
// too few. FillByteBeforeMarker starts FF FF C0, so a search that skips two bytes after the first
// FF would miss the marker.
INSTANTIATE_TEST_SUITE_P(
    GetJPEGDimensions, GetJPEGDimensionsCases,
    ::testing::Values(
        DimensionsCase{"Baseline", concat({kStartOfImage, startOfFrame(0xC0, 1024, 768)}), 1, 768, 1024},
        DimensionsCase{"Progressive", concat({kStartOfImage, startOfFrame(0xC2, 480, 640)}), 1, 640, 480},
        DimensionsCase{"BigEndianValues", startOfFrame(0xC0, 0x0102, 0xA0B0), 1, 0xA0B0, 0x0102},
        DimensionsCase{"SkipsOtherMarkers", concat({kStartOfImage, kOtherSegments, startOfFrame(0xC2, 3, 4)}), 1, 4, 3},
        DimensionsCase{"FirstOfTwoFrameHeaders", concat({startOfFrame(0xC2, 10, 20), startOfFrame(0xC0, 30, 40)}), 1,
                       20, 10},
        DimensionsCase{"FillByteBeforeMarker", concat({{0xFF}, startOfFrame(0xC0, 5, 6)}), 1, 6, 5},
        DimensionsCase{"MarkerJustFitsAtTheEnd", concat({Bytes(50, 0x00), startOfFrame(0xC0, 9, 8)}), 1, 8, 9},
        DimensionsCase{"MarkerInTheLastEightBytes",
                       concat({Bytes(50, 0x00), {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x09, 0x00}}), 0, 0, 0},
        DimensionsCase{"MarkerAsLastByte", Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, 0, 0, 0},
        DimensionsCase{"NoMarker", concat({kStartOfImage, kOtherSegments}), 0, 0, 0},
        DimensionsCase{"NoData", Bytes{}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<DimensionsCase>& info) { return std::string(info.param.name); });

TEST(GetJPEGDimensions, EveryTruncationStaysInsideTheData)
{
    // The parts are 2 + 11 + 9 = 22 bytes long, so lengths 0 to 21 must give 0. The bytes C0 C2
    // inside the application segment follow no FF and must not count as a marker.
    const Bytes full = concat({kStartOfImage, kOtherSegments, startOfFrame(0xC0, 600, 800)});
    for (size_t length = 0; length <= full.size(); ++length) {
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        uint32_t width = 0;
        uint32_t height = 0;
        const int found = zv::GetJPEGDimensions(prefix.data(), prefix.size(), width, height);
        EXPECT_EQ(found, length == full.size() ? 1 : 0) << "length " << length;
    }
}

TEST(GetJPEGDimensions, NullDataWithLengthGivesZero)
{
    // The pointer has to be checked apart from the length, which claims 100 bytes here.
    uint32_t width = 1;
    uint32_t height = 2;
    EXPECT_EQ(zv::GetJPEGDimensions(nullptr, 100, width, height), 0);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 2u);
}

TEST(GetJPEGDimensions, FuzzCorpusRunsClean)
{
    size_t count = 0;
    // The directory comes from a macro that the build has to define. The iterator throws if the
    // directory cannot be opened, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(ZV_JPEG_DIMENSIONS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint32_t width = 0;
        uint32_t height = 0;
        zv::GetJPEGDimensions(data.data(), data.size(), width, height);
        // The return value is not checked, as the contents of the corpus are arbitrary. Both sizes
        // come from two-byte fields, so a larger value would mean a wrongly assembled number.
        EXPECT_LE(width, 0xFFFFu);
        EXPECT_LE(height, 0xFFFFu);
        ++count;
    }
    // Without this an empty directory would pass with nothing tested.
    EXPECT_GT(count, 0u);
}

} // namespace
