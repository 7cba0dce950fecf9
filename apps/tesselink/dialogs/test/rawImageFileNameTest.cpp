// What the raw image import reads from a raw file's name.
#include "rawImageFileName.h"
#include "rawImageFileNameFuzzEntry.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace rawImageFileNameTest {
namespace {

// One file path with the answers expected for it. The first member only names the test case, so it
// has to be unique and made of letters, digits or underscores.
struct RawNameCase
{
    const char* name;
    wxString path;
    const char* pixelFormat;
    const char* bayerParity;
    int width;
    int height;
    // The image's format text for these answers.
    const char* formatText;
    // The log line; empty when the name has every piece.
    wxString failure;
};
class RawImageFileNameCase : public ::testing::TestWithParam<RawNameCase>
{
};

// The format text and the failure line are computed from the parsed parts, not from the expected
// ones, so a row checks the chain of the three functions as the import would see it.
TEST_P(RawImageFileNameCase, ReadsWhatTheNameCarries)
{
    const wxFileName file(GetParam().path);
    const RawImageFileNameParts parts = parseRawImageFileName(file);
    EXPECT_EQ(parts.pixelFormat, GetParam().pixelFormat);
    EXPECT_EQ(parts.bayerParity, GetParam().bayerParity);
    EXPECT_EQ(parts.width, GetParam().width);
    EXPECT_EQ(parts.height, GetParam().height);
    EXPECT_EQ(rawImageFormatText(parts.pixelFormat, parts.bayerParity), GetParam().formatText);
    EXPECT_EQ(rawImageFileNameFailure(file, parts), GetParam().failure);
}

// Used for width and height in one row, which makes a name of more than 10000 characters with
// numbers far beyond the range of long. Both must end at the bound, 262144.
const std::string kRawTenKilobyteDigits(5000, '9');

// A piece that is absent or not listed falls back to Mono8, Undefined or 0. Sizes are held between
// 0 and 262144: 99999999999 gives 262144 and -5 gives 0. Reading a number skips leading blanks,
// takes a sign and stops at the first other character, so " +12abc" gives 12. The parity is
// accepted behind "=" and behind ": ", but the format text is always written with ": ". A size of
// 0 does not by itself cause a failure line, as ThreeDots and NegativeSizes show.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawImageFileNameCase,
    ::testing::Values(
        RawNameCase{"FormatWithParity", "/data/img.640x480.Mono12(BayerParity=Green-blue).raw", "Mono12", "Green-blue",
                    640, 480, "Mono12(BayerParity: Green-blue)", ""},
        RawNameCase{"FormatWithoutParity", "/data/img.640x480.YUV422Packed.raw", "YUV422Packed", "Undefined", 640, 480,
                    "YUV422Packed", ""},
        RawNameCase{"NoSizeNoFormat", "/data/img.raw", "Mono8", "Undefined", 0, 0, "Mono8",
                    "Failed to extract file format from /data/img.raw(img x img).\n"},
        RawNameCase{"FormatInOtherCase", "/data/img.640x480.mono8.raw", "Mono8", "Undefined", 640, 480, "Mono8", ""},
        RawNameCase{"FormatNotListed", "/data/img.8x2.Mono32.raw", "Mono8", "Undefined", 8, 2, "Mono8", ""},
        RawNameCase{"ParityNotListed", "/data/img.8x2.Mono10(BayerParity=red-green).raw", "Mono10", "Undefined", 8, 2,
                    "Mono10", ""},
        // The dots of a folder are not the name's.
        RawNameCase{"DotsInAFolder", "/data/cam.640x480.Mono16/shot.raw", "Mono8", "Undefined", 0, 0, "Mono8",
                    "Failed to extract file format from /data/cam.640x480.Mono16/shot.raw(shot x shot).\n"},
        // The viewer saves an imported Bayer image with its format text; the parity used to read back "Undefined".
        RawNameCase{"ParityAsTheViewerSavesIt", "/data/img.640x480.Mono8(BayerParity: Red-green).raw", "Mono8",
                    "Red-green", 640, 480, "Mono8(BayerParity: Red-green)", ""},
        RawNameCase{"WidthAboveTheBound", "/data/x.99999999999x1.Mono8.raw", "Mono8", "Undefined", 262144, 1, "Mono8",
                    ""},
        RawNameCase{"NumbersAsStrtolReadsThem", "/data/x. +12abcx-0.Mono14.raw", "Mono14", "Undefined", 12, 0, "Mono14",
                    ""},
        RawNameCase{"NoDotAtAll", "/data/plain", "Mono8", "Undefined", 0, 0, "Mono8",
                    "Failed to extract file format from /data/plain(plain x plain).\n"},
        RawNameCase{"ThreeDots", "/data/a.b.c.raw", "Mono8", "Undefined", 0, 0, "Mono8", ""},
        RawNameCase{"SizeWithoutHeight", "/data/x.640x.Mono8.raw", "Mono8", "Undefined", 640, 0, "Mono8", ""},
        RawNameCase{"NegativeSizes", "/data/x.-5x-7.raw", "Mono8", "Undefined", 0, 0, "Mono8", ""},
        RawNameCase{"ParityWithoutBracket", "/data/q.1x2.Mono8(BayerParity=Blue-green.raw", "Mono8", "Blue-green", 1, 2,
                    "Mono8(BayerParity: Blue-green)", ""},
        RawNameCase{"EmptyBaseAndSize", "/data/..Mono8.raw", "Mono8", "Undefined", 0, 0, "Mono8",
                    "Failed to extract file format from /data/..Mono8.raw( x Mono8).\n"},
        RawNameCase{"TenKilobyteName", "/data/x." + kRawTenKilobyteDigits + "x" + kRawTenKilobyteDigits + ".Mono8.raw",
                    "Mono8", "Undefined", 262144, 262144, "Mono8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A name of bytes that are no UTF-8 (a file system's own encoding) reads within bounds.
TEST(RawImageFileName, BytesOfAnotherEncodingStayInBounds)
{
    // The bytes behind the "x" hold no digit, so the height is 0. The byte between "Red-green" and
    // the bracket makes the parity differ from the listed one, so it reads as Undefined, while the
    // format before the bracket is still found.
    const char bytes[] = "/data/n\xff\xfe.12x\xc3\xa9.Mono8(BayerParity=Red-green\xe9).raw";
    // ISO 8859-1 maps each byte to one character, so the conversion cannot fail and drop the name,
    // as a UTF-8 conversion of these bytes could.
    const wxFileName file(wxString(bytes, wxConvISO8859_1));
    const RawImageFileNameParts parts = parseRawImageFileName(file);
    EXPECT_EQ(parts.width, 12);
    EXPECT_EQ(parts.height, 0);
    EXPECT_EQ(parts.pixelFormat, "Mono8");
    EXPECT_EQ(parts.bayerParity, "Undefined");
    EXPECT_TRUE(rawImageFileNameFailure(file, parts).empty());
}

// Feeds the stored seed files to the fuzz entry in the normal test run, so a seed that breaks it
// shows up without a fuzzer. A missing corpus folder makes the iterator throw, which fails the
// test.
TEST(RawImageFileNameFuzzCorpus, SeedsStayInBounds)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_RAW_IMAGE_FILE_NAME_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as the
        // declaration of a function.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rawImageFileNameFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    // Without a lower limit, an empty folder would let the test pass with nothing checked.
    EXPECT_GE(seeds, 8u);
}

} // namespace
} // namespace rawImageFileNameTest
