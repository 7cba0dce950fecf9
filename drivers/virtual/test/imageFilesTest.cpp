/*
 * Checks how image files become the content of a CImageLayout2D: which reader a file name selects,
 * which window of the file lands where, and how damaged or unsuitable files are refused. Helpers
 * build PGM and BMP files byte by byte and others through FreeImage, mostly from the filePixel
 * formula, so a test can work out the value due at a destination position. ImageFilesTest supplies
 * the directory, the layout and the read call, and the parameterized fixtures add a table of cases
 * each. A test that wants FreeImage must call loadFreeImage before it reads, because that changes
 * the routing.
 */
#include "virelo/imageFiles.h"

#include "base/textHelpers.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/propertyTreeCalls.h"
#include "mediaAdapters/FreeImageAdapter.h"

#include "vireloTestSupport.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;
using Bytes = std::vector<uint8_t>;

// Byte c of the pixel in column x of line y (from the top) of every file the tests write.
uint8_t filePixel(int x, int y, int c)
{
    // The sum wraps at 256. Steps of 7 per column, 13 per line and 50 per byte make a shifted
    // window or swapped channels show up as wrong values. Zero can occur as file data too: (29, 4)
    // gives 203 + 52 + 1 = 256, hence 0.
    return static_cast<uint8_t>(x * 7 + y * 13 + c * 50 + 1);
}

void appendText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Writes the low count bytes of value, lowest first: 24 with a count of 2 becomes 18 00 in hex.
// The count may be at most 4, since a 32-bit value can't be shifted by 32 or more.
void appendLE(Bytes& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Works on its own copy, so the caller's bytes stay whole. A keep beyond the size would append
// zeros instead of cutting.
Bytes truncated(Bytes bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// A binary greymap of filePixel samples (16-bit samples most significant byte first) behind the given header.
Bytes pgmFile(const std::string& header, int width, int height, int bytesPerSample)
{
    Bytes bytes;
    // The header is taken as it is and not checked against width and height. That lets a test put
    // a header that claims 0 x 16 or 100000 x 100000 in front of a 16 x 16 raster.
    appendText(bytes, header);
    for (int y = 0; y < height; ++y) {
        // With two bytes per sample the byte index takes the place of c, so sample (0, 0) is 1, 51
        // or 307. Samples are not held below the header's maxval: (1, 0) is 8 x 256 + 58 = 2106
        // even under a maxval of 1023.
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bytesPerSample; ++b)
                bytes.push_back(filePixel(x, y, b));
        }
    }
    return bytes;
}

Bytes pgmFile(int width, int height)
{
    return pgmFile("P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n", width, height, 1);
}

struct BmpShape
{
    int32_t width = 0;
    int32_t height = 0; // negative: top-down
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    std::optional<uint32_t> pixelDataOffset; // default: behind headers and palette
};

// A bitmap of filePixel bytes, 8-bit ones with a grey palette.
Bytes bmpFile(const BmpShape& shape)
{
    // INT_MIN could not be negated here, so a file with that height is made by overwriting the
    // field in a finished file.
    const int32_t lines = shape.height < 0 ? -shape.height : shape.height;
    // Lines are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes for 15 bytes of pixels.
    const uint32_t stride = (static_cast<uint32_t>(shape.width) * shape.bitCount + 31) / 32 * 4;
    const uint32_t paletteBytes = shape.bitCount == 8 ? 1024 : 0;
    // The two headers take 14 + 40 = 54 bytes. An offset given by the shape changes the header
    // fields alone; the pixels still follow directly behind the headers and the palette, which is
    // how a file can point beyond its own end.
    const uint32_t offset = shape.pixelDataOffset.value_or(54 + paletteBytes);
    Bytes bytes;
    appendText(bytes, "BM");
    appendLE(bytes, offset + stride * lines, 4);
    appendLE(bytes, 0, 4);
    appendLE(bytes, offset, 4);
    appendLE(bytes, 40, 4);
    appendLE(bytes, static_cast<uint32_t>(shape.width), 4);
    // The cast keeps the bit pattern of a negative height, which is how the format marks lines
    // stored from the top.
    appendLE(bytes, static_cast<uint32_t>(shape.height), 4);
    appendLE(bytes, 1, 2);
    appendLE(bytes, shape.bitCount, 2);
    appendLE(bytes, shape.compression, 4);
    appendLE(bytes, stride * lines, 4);
    // Completes the 40 bytes announced above. A count of used colours of zero means the full
    // palette of 256 entries for 8 bits.
    bytes.insert(bytes.end(), 16, 0);
    // Each entry has equal blue, green and red and a zero fourth byte, so entry 5 is 05 05 05 00
    // and a pixel's index equals its grey value.
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        appendLE(bytes, i | i << 8 | i << 16, 4);
    const int bytesPerPixel = shape.bitCount / 8;
    for (int32_t stored = 0; stored < lines; ++stored) {
        const int y = shape.height < 0 ? stored : lines - 1 - stored;
        // Starting from zeros gives the padding bytes a fixed value.
        Bytes line(stride, 0);
        for (int x = 0; x < shape.width && bytesPerPixel > 0; ++x) {
            for (int c = 0; c < bytesPerPixel; ++c)
                line[x * bytesPerPixel + c] = filePixel(x, y, c);
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

// Writes a FreeImage bitmap of type and bits per pixel whose byte c of pixel (x, y from the top) is filePixel, or
// as bytesOf says; an 8-bit bitmap gets the palette of paletteOf (entry index: blue, green, red).
struct FreeImageShape
{
    FREE_IMAGE_TYPE type = FIT_BITMAP;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;
    FREE_IMAGE_FORMAT format = FIF_PNG;
    // Called after the entry has been given its grey default, so it may change single components.
    // Left empty, the palette stays grey.
    std::function<void(int, RGBQUAD&)> paletteOf;
};

// Returns nothing because the fatal gtest assertions need a void function. Such a failure leaves
// this helper alone; the calling test carries on and then fails at its read.
void writeFreeImage(const std::string& path, const FreeImageShape& shape)
{
    FIBITMAP* pBitmap = FreeImage_AllocateT(shape.type, shape.width, shape.height, shape.bitsPerPixel);
    ASSERT_NE(pBitmap, nullptr);
    const int bytesPerPixel = shape.bitsPerPixel / 8;
    for (int line = 0; line < shape.height; ++line) {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, line);
        for (int x = 0; x < shape.width; ++x) {
            for (int c = 0; c < bytesPerPixel; ++c)
                pLine[x * bytesPerPixel + c] = filePixel(x, shape.height - 1 - line, c);
        }
    }
    // With one bit per pixel the bytes per pixel come to 0 and the loop above writes nothing. This
    // gives the bottom line eight alternating pixels.
    if (shape.bitsPerPixel == 1) {
        std::memset(FreeImage_GetScanLine(pBitmap, 0), 0xAA, 1);
    }
    // FreeImage returns no palette for bitmaps that have none, such as 24-bit or 16-bit grey ones,
    // and these skip the block. The palette has 256 entries at 8 bits and two at 1 bit.
    if (RGBQUAD* pPalette = FreeImage_GetPalette(pBitmap)) {
        for (int i = 0; i < (shape.bitsPerPixel == 8 ? 256 : 2); ++i) {
            pPalette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
            if (shape.paletteOf)
                shape.paletteOf(i, pPalette[i]);
        }
    }
    const BOOL isSaved = FreeImage_Save(shape.format, pBitmap, path.c_str(), 0);
    // Unloaded before the result is checked, because a failing assertion returns at once and would
    // leave the bitmap allocated.
    FreeImage_Unload(pBitmap);
    ASSERT_TRUE(isSaved) << path;
}

// A simulated camera's device head on a test driver, a layout to read into and a directory of image files.
class ImageFilesTest : public VirtualCameraTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the directory below lies under the base's m_root.
        VirtualCameraTest::SetUp();
        buildDriver();
        m_directory = m_root + "/images/";
        std::filesystem::create_directories(m_directory);
        m_pLayout = std::make_unique<CImageLayout2D>();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse, so the layout is gone before the base's tear-down runs.
        m_pLayout.reset();
        VirtualCameraTest::TearDown();
    }

    // Returns the full path for use in read. The stream closes the file when it goes out of scope,
    // so the bytes are on their way to the file system before the caller opens it again.
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = m_directory + name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The adapter is a single shared instance. Tests that leave this call out expect the behaviour
    // without FreeImage: names such as a.pg or c.png can't be handled, while .pgm and .bmp still
    // have a reader.
    void loadFreeImage() { FreeImageAdapter::instance().resolveFunctions(&m_log); }

    // With the defaults the whole file is read, as the full mode takes the size from the file and
    // the offsets. Width and height matter in the user mode.
    bool read(const std::string& path, int32_t offsetX = 0, int32_t offsetY = 0, int32_t width = 0, int32_t height = 0,
              int32_t aoiMode = kImageFileAoiModeFull)
    {
        return ReadImageFromFile(head(), path, *m_pLayout, offsetX, offsetY, width, height, aoiMode);
    }

    CImageLayout2D& layout() const { return *m_pLayout; }
    const uint8_t* line(uint32_t y) const
    {
        // Steps by the line pitch and not by the width, so the tests hold for layouts with padded
        // lines. The cast widens the product before it is formed.
        return m_pLayout->GetBuffer()->GetBufferPointer() + static_cast<size_t>(y) * m_pLayout->GetLinePitch(0);
    }
    std::vector<std::string> errors() const { return m_log.messagesOfLevel('E'); }
    bool hasError(const std::string& part) const
    {
        const std::vector<std::string> found = errors();
        return std::any_of(found.begin(), found.end(),
                           [&](const std::string& message) { return message.find(part) != std::string::npos; });
    }

    // Checks that the destination holds the file window from (x0, y0), pixels x lines of bytesPerPixel bytes, and 0
    // elsewhere.
    void expectWindow(int x0, int y0, int pixels, int lines, int bytesPerPixel) const
    {
        // Walks the whole destination and not just the window, so memory that was not cleared is
        // found too. For a 64 x 32 destination with a window of 54 x 27, columns from 54 and lines
        // from 27 must be 0.
        for (uint32_t y = 0; y < layout().GetHeight(); ++y) {
            for (uint32_t x = 0; x < layout().GetWidth(); ++x) {
                for (int c = 0; c < bytesPerPixel; ++c) {
                    const bool isInside = static_cast<int>(x) < pixels && static_cast<int>(y) < lines;
                    const uint8_t expected =
                        isInside ? filePixel(x0 + static_cast<int>(x), y0 + static_cast<int>(y), c) : 0;
                    ASSERT_EQ(line(y)[x * bytesPerPixel + c], expected) << "x " << x << " y " << y << " c " << c;
                }
            }
        }
    }

    std::string m_directory;
    std::unique_ptr<CImageLayout2D> m_pLayout;
};

// ---- Routing by name ----

enum class Content
{
    // Both readers accept this content but give it different formats, so the format tells which
    // one ran. The 16-bit bitmap is refused by both, and there the error text tells them apart.
    PgmMaxval1023,
    Bmp16Bit
};

struct RoutingCase
{
    const char* name;
    const char* fileName;
    Content content;
    bool withFreeImage;
    bool result;
    // Compared for files that are read; a case that expects a refusal checks the error text
    // instead. The unused one of the two is filled with ibpfAuto or an empty string.
    TImageBufferPixelFormat format;
    const char* error;
};

// Found by gtest through the namespace of the type, so a failing case is shown by its name instead
// of as raw bytes. The overloads further down serve the other case types.
void PrintTo(const RoutingCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

// ImageFilesTest already derives from the gtest base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base a second time.
class ImageFileRouting : public ImageFilesTest, public ::testing::WithParamInterface<RoutingCase>
{
};

// The own PGM reader gives a greymap of maxval 1023 Mono10, FreeImage Mono16; both BMP readers refuse 16 bits.
TEST_P(ImageFileRouting, TakesTheReaderOfTheName)
{
    const RoutingCase& testCase = GetParam();
    if (testCase.withFreeImage)
        loadFreeImage();
    const Bytes bytes = testCase.content == Content::PgmMaxval1023 ? pgmFile("P5\n4 2\n1023\n", 4, 2, 2)
                                                                   : bmpFile({4, 2, 16, 0, std::nullopt});
    const std::string path = write(testCase.fileName, bytes);
    // Paths shorter than the extension are given relative to the directory.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back right after the read
    // and before any check. Other tests would otherwise run inside this directory.
    std::filesystem::current_path(m_directory);
    // The name "pgm" has three characters, fewer than ".pgm", and must be passed bare: as a full
    // path it would be long enough to compare with the extension.
    const bool result = read(std::strlen(testCase.fileName) < 4 ? testCase.fileName : path);
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, testCase.result);
    if (testCase.result) {
        EXPECT_EQ(layout().GetPixelFormat(), testCase.format);
        EXPECT_EQ(layout().GetWidth(), 4u);
        EXPECT_EQ(layout().GetHeight(), 2u);
    } else {
        EXPECT_TRUE(hasError(testCase.error)) << testing::PrintToString(errors());
    }
}

// The own greymap reader keeps .pgm in any mix of cases even when FreeImage is loaded. Bitmaps
// differ: they go to FreeImage once it is there and to the own reader otherwise. The same greymap
// named a.pg has no own reader and fails without FreeImage.
INSTANTIATE_TEST_SUITE_P(
    ImageFilesTest, ImageFileRouting,
    ::testing::Values(RoutingCase{"LowerPgm", "a.pgm", Content::PgmMaxval1023, true, true, ibpfMono10, ""},
                      RoutingCase{"UpperPgm", "a.PGM", Content::PgmMaxval1023, true, true, ibpfMono10, ""},
                      RoutingCase{"MixedPgm", "a.Pgm", Content::PgmMaxval1023, false, true, ibpfMono10, ""},
                      RoutingCase{"PgToFreeImage", "a.pg", Content::PgmMaxval1023, true, true, ibpfMono16, ""},
                      RoutingCase{"PgWithoutFreeImage", "a.pg", Content::PgmMaxval1023, false, false, ibpfAuto,
                                  "ReadImageFromFile: Can't handle file '"},
                      RoutingCase{"ShortNameToFreeImage", "pgm", Content::PgmMaxval1023, true, true, ibpfMono16, ""},
                      RoutingCase{"BmpOwnReader", "a.bmp", Content::Bmp16Bit, false, false, ibpfAuto,
                                  "has an unsupported bit count: 16. Only 8 and 24 bits are supported."},
                      RoutingCase{"UpperBmpOwnReader", "a.BMP", Content::Bmp16Bit, false, false, ibpfAuto,
                                  "has an unsupported bit count: 16."},
                      // RGB555 is no grey image.
                      RoutingCase{"BmpWithFreeImage", "a.bmp", Content::Bmp16Bit, true, false, ibpfAuto,
                                  "(16-bit RGB bitmaps (RGB555, RGB565) are not supported)"}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFilesTest, MissingFileIsReported)
{
    // The comparison covers the complete list of errors, so a second message about the same
    // failure would break the test as well.
    EXPECT_FALSE(read(m_directory + "none.pgm"));
    EXPECT_EQ(errors(), std::vector<std::string>{"ReadImageFromFile: Could not open image file '" + m_directory +
                                                 "none.pgm'.\n"});
}

// ---- Files that are no regular files ----

struct SpecialFileCase
{
    const char* name;
    const char* fileName;
    bool withFreeImage;
    bool isFifo; // else a directory
};

void PrintTo(const SpecialFileCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class SpecialImageFile : public ImageFilesTest, public ::testing::WithParamInterface<SpecialFileCase>
{
};

// A FIFO without a writer blocks an open or a read that waits: both the reader and the depth query refuse it at once.
TEST_P(SpecialImageFile, IsRefusedWithoutWaiting)
{
    const SpecialFileCase& testCase = GetParam();
    if (testCase.withFreeImage)
        loadFreeImage();
    const std::string path = m_directory + testCase.fileName;
    if (testCase.isFifo)
        makeFifo(path);
    else
        std::filesystem::create_directory(path);
    const std::vector<std::string> fifos{path};
    // Starts with the value that fails the check below, so a call that does not finish can't pass
    // for a refusal.
    bool isRead = true;
    EXPECT_TRUE(returnsWithoutAWriter([&] { isRead = read(path); }, fifos));
    EXPECT_FALSE(isRead);
    EXPECT_TRUE(hasError("ReadImageFromFile: Could not open image file '" + path + "' (not a regular file).\n"))
        << testing::PrintToString(errors());
    // Starts at 1, which is neither of the two expected results, so the query has to assign the
    // value itself.
    uint16_t bits = 1;
    EXPECT_TRUE(returnsWithoutAWriter([&] { bits = GetImageFileBitsPerPixel(path); }, fifos));
    // A greymap's depth comes from its name.
    EXPECT_EQ(bits, std::string(testCase.fileName) == "s.pgm" ? 8 : 0);
}

// The names spread the special files over the readers: the own PGM and BMP readers, and FreeImage
// for .bmp and .png. A directory must get the same answer as a FIFO.
INSTANTIATE_TEST_SUITE_P(ImageFilesTest, SpecialImageFile,
                         ::testing::Values(SpecialFileCase{"FifoPgm", "s.pgm", false, true},
                                           SpecialFileCase{"FifoBmp", "s.bmp", false, true},
                                           SpecialFileCase{"FifoBmpWithFreeImage", "s.bmp", true, true},
                                           SpecialFileCase{"FifoPng", "s.png", true, true},
                                           SpecialFileCase{"DirectoryPng", "s.png", true, false},
                                           SpecialFileCase{"DirectoryBmp", "s.bmp", false, false}),
                         [](const ::testing::TestParamInfo<SpecialFileCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- PGM ----

TEST_F(ImageFilesTest, PgmWithCommentHoldsTheFileBytes)
{
    const Bytes bytes = pgmFile("P5\n# a comment\n640 480\n255\n", 640, 480, 1);
    ASSERT_TRUE(read(write("a.pgm", bytes)));
    EXPECT_EQ(layout().GetPixelFormat(), ibpfMono8);
    ASSERT_EQ(layout().GetWidth(), 640u);
    ASSERT_EQ(layout().GetHeight(), 480u);
    // The raster is the last 640 x 480 bytes of the file, so the length of the header, comment
    // included, follows by subtraction.
    const size_t headerBytes = bytes.size() - 640 * 480;
    for (uint32_t y = 0; y < 480; ++y)
        ASSERT_EQ(std::memcmp(line(y), bytes.data() + headerBytes + y * 640, 640), 0) << y;
    EXPECT_TRUE(errors().empty());
}

// Headers as the greymap format allows them: a stream of values with comments, the raster behind the single
// whitespace that follows maxval, whatever bytes it starts with.
struct PgmHeaderCase
{
    const char* name;
    const char* header;
    // The first raster bytes, in place of those of filePixel.
    const char* rasterStart;
};

void PrintTo(const PgmHeaderCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class PgmHeader : public ImageFilesTest, public ::testing::WithParamInterface<PgmHeaderCase>
{
};

TEST_P(PgmHeader, IsReadAsAStreamOfValues)
{
    const std::string header = GetParam().header;
    Bytes bytes = pgmFile(header, 4, 3, 1);
    const std::string rasterStart = GetParam().rasterStart;
    // Overwrites raster bytes instead of inserting them, so the file keeps exactly 4 x 3 = 12 of
    // them. A rasterStart longer than that would run past the end of the vector.
    std::copy(rasterStart.begin(), rasterStart.end(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size()));
    ASSERT_TRUE(read(write("a.pgm", bytes))) << testing::PrintToString(errors());
    EXPECT_EQ(layout().GetPixelFormat(), ibpfMono8);
    ASSERT_EQ(layout().GetWidth(), 4u);
    ASSERT_EQ(layout().GetHeight(), 3u);
    // Compares with the file's own bytes behind the header. A reader that swallowed one whitespace
    // too many would shift all the samples by one and miss the last byte.
    for (uint32_t y = 0; y < 3; ++y)
        ASSERT_EQ(std::memcmp(line(y), bytes.data() + header.size() + y * 4, 4), 0) << y;
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());
}

// Two cases pull in opposite directions. In OtherWhitespace a single \r ends the header and the \n
// behind it is the first sample; in CarriageReturnsAndLineFeeds the \n behind the \r still belongs
// to the header. The first file has exactly 12 bytes behind that \r, the second 13. In
// CommentEndsMaxval the line end that closes the comment is the one whitespace, so the next \n is
// raster.
INSTANTIATE_TEST_SUITE_P(
    ImageFilesTest, PgmHeader,
    ::testing::Values(PgmHeaderCase{"OneLine", "P5 4 3 255\n", ""},
                      PgmHeaderCase{"RasterBehindABlank", "P5\n4 3\n255 ", ""},
                      PgmHeaderCase{"ValueBehindMaxvalIsRaster", "P5\n4 3 255 ", "7\n"},
                      PgmHeaderCase{"RasterStartsWithWhitespace", "P5\n4 3\n255\n", " \n\t#"},
                      PgmHeaderCase{"CommentsBetweenValues", "P5#magic\n4 # width\n3\n# maxval\n255\n", ""},
                      PgmHeaderCase{"CommentEndsMaxval", "P5 4 3 255# maxval\n", "\n "},
                      PgmHeaderCase{"OtherWhitespace", "P5\t4\v3\f255\r", "\n\r"},
                      PgmHeaderCase{"CarriageReturnsAndLineFeeds", "P5\r\n4 3\r\n255\r\n", ""}),
    [](const ::testing::TestParamInfo<PgmHeaderCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFilesTest, PgmHeaderValueThatIsNoNumberIsRefused)
{
    // The digits in front of the x must not be taken as a height of 3: the value is refused as a
    // whole and quoted in the message.
    const std::string path = write("a.pgm", pgmFile("P5\n4 3x\n255\n", 4, 3, 1));
    EXPECT_FALSE(read(path));
    EXPECT_EQ(errors(),
              std::vector<std::string>{"ReadImageFromFile: " + path + " has an invalid header value '3x'.\n"});
}

TEST_F(ImageFilesTest, PgmLongCommentIsSkippedWhole)
{
    // The comment is over 300 characters long and ends in numbers. A reader that took it in pieces
    // of limited length could mistake the tail for values and see 9 9 9 instead of 3 2 255.
    const std::string comment = "#" + std::string(300, 'c') + " 9 9 9\n";
    ASSERT_TRUE(read(write("a.pgm", pgmFile("P5\n" + comment + "3 2\n255\n", 3, 2, 1))));
    EXPECT_EQ(layout().GetWidth(), 3u);
    EXPECT_EQ(layout().GetHeight(), 2u);
    expectWindow(0, 0, 3, 2, 1);
}

struct MaxvalCase
{
    int maxval;
    TImageBufferPixelFormat format;
};

void PrintTo(const MaxvalCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.maxval;
}

class PgmMaxval : public ImageFilesTest, public ::testing::WithParamInterface<MaxvalCase>
{
};

TEST_P(PgmMaxval, ChoosesTheFormatAndReadsSamplesMostSignificantByteFirst)
{
    // The greymap format uses two bytes per sample as soon as maxval exceeds 255, so 256 is the
    // first value with wide samples.
    const int bytesPerSample = GetParam().maxval > 255 ? 2 : 1;
    const std::string header = "P5\n5 3\n" + std::to_string(GetParam().maxval) + "\n";
    Bytes bytes = pgmFile(header, 5, 3, bytesPerSample);
    // Makes the first wide sample 01 02, which is 1 x 256 + 2 = 258. Read in the wrong byte order
    // it would be 513, so the check at the end pins the order with a plain number.
    bytes[header.size()] = 0x01;
    if (bytesPerSample == 2)
        bytes[header.size() + 1] = 0x02;
    ASSERT_TRUE(read(write("a.pgm", bytes)));
    EXPECT_EQ(layout().GetPixelFormat(), GetParam().format);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const size_t at = header.size() + (y * 5 + x) * bytesPerSample;
            uint32_t expected = bytes[at];
            uint32_t actual = line(y)[x];
            if (bytesPerSample == 2) {
                expected = expected << 8 | bytes[at + 1];
                uint16_t sample = 0;
                // Copied out as bytes, so the check does not depend on the line's alignment. The
                // destination sample is in the machine's own byte order, unlike the file's.
                std::memcpy(&sample, line(y) + 2 * x, 2);
                actual = sample;
            }
            ASSERT_EQ(actual, expected) << x << ", " << y;
        }
    }
    if (bytesPerSample == 2) {
        uint16_t first = 0;
        std::memcpy(&first, line(0), 2);
        EXPECT_EQ(first, 258);
    }
}

// The values sit at the borders between formats, and the smallest format that holds maxval is
// chosen: 1023 still fits 10 bits and 1024 does not. Depths without a format move up, so 4096
// needs 13 bits and becomes Mono14, 16384 needs 15 and becomes Mono16.
INSTANTIATE_TEST_SUITE_P(ImageFilesTest, PgmMaxval,
                         ::testing::Values(MaxvalCase{255, ibpfMono8}, MaxvalCase{256, ibpfMono10},
                                           MaxvalCase{1023, ibpfMono10}, MaxvalCase{1024, ibpfMono12},
                                           MaxvalCase{4096, ibpfMono14}, MaxvalCase{16384, ibpfMono16},
                                           MaxvalCase{65535, ibpfMono16}),
                         [](const ::testing::TestParamInfo<MaxvalCase>& info) {
                             return "Maxval" + std::to_string(info.param.maxval);
                         });

TEST_F(ImageFilesTest, PgmOfNineBytesIsTooSmall)
{
    // These nine bytes are a complete header for a 1 x 1 image; its one sample would be the tenth
    // byte. The size check answers here, before any message about missing image data.
    const std::string path = write("a.pgm", Bytes{'P', '5', '\n', '1', ' ', '1', '\n', '9', '\n'});
    EXPECT_FALSE(read(path));
    EXPECT_EQ(errors(), std::vector<std::string>{"ReadImageFromFile: Image file " + path +
                                                 " is too small(9 bytes, while at least 10 bytes are needed.\n"});
}

TEST_F(ImageFilesTest, TextGreymapIsNotRead)
{
    Bytes bytes;
    // P2 marks the greymap variant with samples written as text. Its header values look the same
    // as those of P5, so the magic has to be checked.
    appendText(bytes, "P2\n2 2\n255\n1 2 3 4\n");
    EXPECT_FALSE(read(write("a.pgm", bytes)));
    EXPECT_TRUE(hasError("ends before a complete binary greymap"));
}

// ---- Windows ----

enum class Reader
{
    Pgm,
    Bmp8,
    Bmp24,
    Bmp8TopDown,
    Bmp24TopDown,
    // The one entry that needs FreeImage; the others are read by the own readers.
    Png8,
};

struct WindowCase
{
    const char* name;
    Reader reader;
    int fileWidth;
    int fileHeight;
    int32_t offsetX;
    int32_t offsetY;
    int32_t width;
    int32_t height;
    int32_t aoiMode;
    // The size of the destination, which can exceed the part that is filled from the file (pixels
    // x lines below).
    uint32_t expectedWidth;
    uint32_t expectedHeight;
    // The window of the file that arrives at destination (0, 0); the rest is 0.
    int x0;
    int y0;
    int pixels;
    int lines;
};

void PrintTo(const WindowCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class ImageFileWindow : public ImageFilesTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    // Writes a file for the case's reader and returns its path. FreeImage is loaded in the PNG
    // branch alone: loading it for the bitmap cases would send them away from the own BMP reader
    // they are meant to check.
    std::string writeFile(const WindowCase& testCase)
    {
        const int w = testCase.fileWidth;
        const int h = testCase.fileHeight;
        switch (testCase.reader) {
        case Reader::Pgm:
            return write("w.pgm", pgmFile(w, h));
        case Reader::Bmp8:
            return write("w.bmp", bmpFile({w, h, 8, 0, std::nullopt}));
        case Reader::Bmp24:
            return write("w.bmp", bmpFile({w, h, 24, 0, std::nullopt}));
        case Reader::Bmp8TopDown:
            // The negative height stores the lines from the top. The picture is the same as that
            // of Bmp8, so the same window is expected.
            return write("w.bmp", bmpFile({w, -h, 8, 0, std::nullopt}));
        case Reader::Bmp24TopDown:
            return write("w.bmp", bmpFile({w, -h, 24, 0, std::nullopt}));
        case Reader::Png8:
            loadFreeImage();
            writeFreeImage(m_directory + "w.png", {FIT_BITMAP, w, h, 8, FIF_PNG, {}});
            return m_directory + "w.png";
        }
        // Not reached for the listed readers, which all return from the switch; it gives the
        // function a value on this path too.
        return {};
    }
};

TEST_P(ImageFileWindow, CopiesTheWindowAndClearsTheRest)
{
    const WindowCase& testCase = GetParam();
    ASSERT_TRUE(read(writeFile(testCase), testCase.offsetX, testCase.offsetY, testCase.width, testCase.height,
                     testCase.aoiMode))
        << testing::PrintToString(errors());
    ASSERT_EQ(layout().GetWidth(), testCase.expectedWidth);
    ASSERT_EQ(layout().GetHeight(), testCase.expectedHeight);
    // The 24-bit readers deliver three bytes per pixel in file order, so the same filePixel
    // formula holds with c from 0 to 2.
    const bool isColour = testCase.reader == Reader::Bmp24 || testCase.reader == Reader::Bmp24TopDown;
    EXPECT_EQ(layout().GetPixelFormat(), isColour ? ibpfRGB888Packed : ibpfMono8);
    expectWindow(testCase.x0, testCase.y0, testCase.pixels, testCase.lines, isColour ? 3 : 1);
}

constexpr int32_t kFull = kImageFileAoiModeFull;
constexpr int32_t kUser = kImageFileAoiModeUser;

// In full mode the destination is the file less the offsets: 100 - 10 = 90 columns. Negative
// offsets enlarge it, 10 + 2 = 12, with the file at (0, 0) and zeros behind it. In user mode the
// destination keeps the requested size and the offsets reduce what is filled: 64 - 10 = 54
// columns. Offsets of 80 and 40 into 64 x 32 are pulled back to 62 and 30, which leaves 2 x 2
// pixels. An offset beyond the file's width in full mode is a successful read of width 0.
INSTANTIATE_TEST_SUITE_P(
    ImageFilesTest, ImageFileWindow,
    ::testing::Values(
        WindowCase{"FullOffsetsBmp8", Reader::Bmp8, 100, 50, 10, 20, 0, 0, kFull, 90, 30, 10, 20, 90, 30},
        WindowCase{"FullOffsetsBmp24", Reader::Bmp24, 100, 50, 10, 20, 0, 0, kFull, 90, 30, 10, 20, 90, 30},
        WindowCase{"FullOffsetsBmp8TopDown", Reader::Bmp8TopDown, 100, 50, 10, 20, 0, 0, kFull, 90, 30, 10, 20, 90, 30},
        WindowCase{"FullOffsetsBmp24TopDown", Reader::Bmp24TopDown, 100, 50, 10, 20, 0, 0, kFull, 90, 30, 10, 20, 90,
                   30},
        WindowCase{"FullOffsetsPgm", Reader::Pgm, 100, 50, 10, 20, 0, 0, kFull, 90, 30, 10, 20, 90, 30},
        WindowCase{"FullOffsetsPng", Reader::Png8, 100, 50, 10, 20, 0, 0, kFull, 90, 30, 10, 20, 90, 30},
        // Offsets beyond half the file still select the file's last columns and lines.
        WindowCase{"FullFarOffsetsPgm", Reader::Pgm, 100, 50, 60, 30, 0, 0, kFull, 40, 20, 60, 30, 40, 20},
        WindowCase{"FullFarOffsetsBmp", Reader::Bmp8, 100, 50, 60, 30, 0, 0, kFull, 40, 20, 60, 30, 40, 20},
        WindowCase{"FullFarOffsetsPng", Reader::Png8, 100, 50, 60, 30, 0, 0, kFull, 40, 20, 60, 30, 40, 20},
        WindowCase{"FullNegativeOffsetsPgm", Reader::Pgm, 10, 5, -2, -3, 0, 0, kFull, 12, 8, 0, 0, 10, 5},
        WindowCase{"UserAoiPgm", Reader::Pgm, 100, 50, 10, 5, 64, 32, kUser, 64, 32, 10, 5, 54, 27},
        WindowCase{"UserAoiBmp", Reader::Bmp24, 100, 50, 10, 5, 64, 32, kUser, 64, 32, 10, 5, 54, 27},
        WindowCase{"UserAoiPng", Reader::Png8, 100, 50, 10, 5, 64, 32, kUser, 64, 32, 10, 5, 54, 27},
        WindowCase{"UserAoiLargerThanFile", Reader::Bmp8, 20, 10, 0, 0, 30, 12, kUser, 30, 12, 0, 0, 20, 10},
        WindowCase{"UserOffsetBeyondAoiPng", Reader::Png8, 100, 50, 80, 40, 64, 32, kUser, 64, 32, 62, 30, 2, 2},
        WindowCase{"OnePixelWideBmp", Reader::Bmp8, 1, 10, 5, 3, 1, 10, kUser, 1, 10, 0, 3, 1, 7},
        WindowCase{"OnePixelWidePng", Reader::Png8, 1, 10, 5, 0, 0, 0, kFull, 1, 10, 0, 0, 1, 10},
        WindowCase{"OffsetBeyondWidthReadsNothing", Reader::Bmp8, 10, 10, 12, 0, 0, 0, kFull, 0, 10, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---- FreeImage ----

struct FreeImageCase
{
    const char* name;
    FreeImageShape shape;
    TImageBufferPixelFormat format;
};

void PrintTo(const FreeImageCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class FreeImageFiles : public ImageFilesTest, public ::testing::WithParamInterface<FreeImageCase>
{
};

TEST_P(FreeImageFiles, ReadAsStoredFromTheTop)
{
    loadFreeImage();
    const FreeImageShape& shape = GetParam().shape;
    const std::string path = m_directory + (shape.format == FIF_TIFF ? "f.tif" : "f.png");
    writeFreeImage(path, shape);
    ASSERT_TRUE(read(path)) << testing::PrintToString(errors());
    EXPECT_EQ(layout().GetPixelFormat(), GetParam().format);
    ASSERT_EQ(layout().GetWidth(), static_cast<uint32_t>(shape.width));
    ASSERT_EQ(layout().GetHeight(), static_cast<uint32_t>(shape.height));
    // Lines are turned to start at the top, but the bytes within a pixel stay in FreeImage's
    // order. The 16-bit samples are compared as they lie in memory on both sides, so the byte
    // order inside the PNG file plays no part.
    expectWindow(0, 0, shape.width, shape.height, shape.bitsPerPixel / 8);
}

INSTANTIATE_TEST_SUITE_P(
    ImageFilesTest, FreeImageFiles,
    ::testing::Values(FreeImageCase{"Png8Grey", {FIT_BITMAP, 9, 5, 8, FIF_PNG, {}}, ibpfMono8},
                      FreeImageCase{"Png16Grey", {FIT_UINT16, 9, 5, 16, FIF_PNG, {}}, ibpfMono16},
                      FreeImageCase{"Png24", {FIT_BITMAP, 9, 5, 24, FIF_PNG, {}}, ibpfRGB888Packed},
                      FreeImageCase{"Png32", {FIT_BITMAP, 9, 5, 32, FIF_PNG, {}}, ibpfRGBx888Packed}),
    [](const ::testing::TestParamInfo<FreeImageCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFilesTest, Tiff48BitReversesTheSampleOrder)
{
    loadFreeImage();
    const std::string path = m_directory + "f.tif";
    writeFreeImage(path, {FIT_RGB16, 6, 4, 48, FIF_TIFF, {}});
    ASSERT_TRUE(read(path)) << testing::PrintToString(errors());
    EXPECT_EQ(layout().GetPixelFormat(), ibpfRGB161616Packed);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            for (int sample = 0; sample < 3; ++sample) {
                // The three samples swap places while the two bytes of each keep their order:
                // destination bytes 0 and 1 come from c = 4 and 5, bytes 2 and 3 from the same
                // place, and bytes 4 and 5 from c = 0 and 1.
                const int source = 2 - sample;
                ASSERT_EQ(line(y)[x * 6 + sample * 2], filePixel(x, y, source * 2));
                ASSERT_EQ(line(y)[x * 6 + sample * 2 + 1], filePixel(x, y, source * 2 + 1));
            }
        }
    }
}

TEST_F(ImageFilesTest, ColourPaletteGivesTheRedComponents)
{
    loadFreeImage();
    const std::string path = m_directory + "p.png";
    writeFreeImage(path, {FIT_BITMAP, 7, 3, 8, FIF_PNG, [](int i, RGBQUAD& entry) {
                              // Red differs from the index and from the other two components, so
                              // the check can tell them apart. Pixel (0, 0) has index 1 and must
                              // arrive as 254; the raw index would give 1, and green or blue 3 or
                              // 4.
                              entry.rgbRed = static_cast<BYTE>(255 - i);
                              entry.rgbGreen = 3;
                              entry.rgbBlue = 4;
                          }});
    ASSERT_TRUE(read(path)) << testing::PrintToString(errors());
    EXPECT_EQ(layout().GetPixelFormat(), ibpfMono8);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(line(y)[x], 255 - filePixel(x, y, 0)) << x << ", " << y;
    }
}

// Bit depths FreeImage shares between image types: the type decides.
struct FreeImageTypeCase
{
    const char* name;
    FreeImageShape shape;
    const char* fileName;
    const char* error;
};

void PrintTo(const FreeImageTypeCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class FreeImageTypes : public ImageFilesTest, public ::testing::WithParamInterface<FreeImageTypeCase>
{
};

TEST_P(FreeImageTypes, AreRefusedWhereTheDepthIsNotTheFormats)
{
    loadFreeImage();
    const std::string path = m_directory + GetParam().fileName;
    writeFreeImage(path, GetParam().shape);
    EXPECT_FALSE(read(path));
    EXPECT_TRUE(hasError(GetParam().error)) << testing::PrintToString(errors());
}

// Both depths are readable with another type: 16 bits as FIT_UINT16 and 32 bits as a plain
// FIT_BITMAP. A reader that looked at the depth alone would take these files for grey or colour
// images. Type 6 in the message is the number of FIT_FLOAT.
INSTANTIATE_TEST_SUITE_P(ImageFilesTest, FreeImageTypes,
                         ::testing::Values(FreeImageTypeCase{"Rgb555Bmp",
                                                             {FIT_BITMAP, 6, 4, 16, FIF_BMP, {}},
                                                             "f.bmp",
                                                             "(16-bit RGB bitmaps (RGB555, RGB565) are not supported)"},
                                           FreeImageTypeCase{"FloatTiff",
                                                             {FIT_FLOAT, 6, 4, 32, FIF_TIFF, {}},
                                                             "f.tif",
                                                             "(unsupported image type 6 with 32 bits per pixel)"}),
                         [](const ::testing::TestParamInfo<FreeImageTypeCase>& info) {
                             return std::string(info.param.name);
                         });

// The depth comes from the header: a file whose pixels are cut off still tells it, while reading it fails.
TEST_F(ImageFilesTest, DepthIsTakenFromTheHeaderWithoutDecodingThePixels)
{
    loadFreeImage();
    const std::string path = m_directory + "whole.png";
    writeFreeImage(path, {FIT_BITMAP, 64, 64, 24, FIF_PNG, {}});
    std::ifstream whole(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // A PNG file states its size and depth in its first chunk, so half of the file still has them
    // while the compressed pixels are incomplete.
    const std::string cut = write("cut.png", truncated(bytes, bytes.size() / 2));
    EXPECT_EQ(GetImageFileBitsPerPixel(path), 24);
    EXPECT_EQ(GetImageFileBitsPerPixel(cut), 24);
    EXPECT_FALSE(read(cut));
}

TEST_F(ImageFilesTest, OneBitFileIsRefused)
{
    loadFreeImage();
    const std::string path = m_directory + "b.png";
    // The file itself is valid and FreeImage can open it, so the refusal has to come from the
    // check of the depth.
    writeFreeImage(path, {FIT_BITMAP, 8, 2, 1, FIF_PNG, {}});
    EXPECT_FALSE(read(path));
    EXPECT_EQ(errors(), std::vector<std::string>{"ReadImageFromFile: Can't handle file '" + path +
                                                 "' (unsupported bit depth: 1).\n"});
}

TEST_F(ImageFilesTest, UnreadableFileWithFreeImageHasBitDepthZero)
{
    loadFreeImage();
    Bytes bytes;
    // The name leads to FreeImage, but the content is no known image. Such a file ends up in the
    // same check as an odd depth, with 0 as the depth.
    appendText(bytes, "not an image at all");
    const std::string path = write("x.png", bytes);
    EXPECT_FALSE(read(path));
    EXPECT_TRUE(hasError("(unsupported bit depth: 0)"));
}

// ---- Damaged and hostile files ----

struct BadFileCase
{
    const char* name;
    const char* fileName;
    // A function instead of the bytes themselves, so a file is built when its test runs and not
    // when the table is registered.
    std::function<Bytes()> bytes;
    const char* error;
};

void PrintTo(const BadFileCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class DamagedImageFile : public ImageFilesTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(DamagedImageFile, IsRefusedWithoutTouchingMemoryBeyondTheBuffer)
{
    const std::string path = write(GetParam().fileName, GetParam().bytes());
    // The 8 x 8 window at (3, 2) would lie inside an intact 16 x 16 file, so the refusal must come
    // from the damage and not from the window. Both modes have to check the file first.
    for (const int32_t aoiMode : {kFull, kUser}) {
        EXPECT_FALSE(read(path, 3, 2, 8, 8, aoiMode)) << aoiMode;
        EXPECT_TRUE(hasError(GetParam().error)) << testing::PrintToString(errors());
    }
    // FreeImage is not loaded in this test. The depth of a greymap is taken from its name even if
    // the file is damaged, while a damaged bitmap gives 0, also when its header states 24 bits and
    // just the pixels are cut off.
    EXPECT_EQ(GetImageFileBitsPerPixel(path), std::string(GetParam().fileName) == "d.pgm" ? 8 : 0);
}

Bytes textBytes(const std::string& text)
{
    Bytes bytes;
    appendText(bytes, text);
    return bytes;
}

// Overwrites four bytes in place, lowest first, and leaves the length alone; at + 4 must not
// exceed the size. In the files of bmpFile the width is at 18 and the height at 22, behind the
// 14-byte file header and the 4-byte length field.
Bytes withLE32(Bytes bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

// The greymap cases include sizes that are hard to compute with: 9223372036854775807 is the
// largest signed 64-bit value, and 100000 x 100000 samples are 10000000000 bytes, more than 32
// bits hold. The product must not wrap to something that would fit the small file.
INSTANTIATE_TEST_SUITE_P(
    ImageFilesTest, DamagedImageFile,
    ::testing::Values(
        BadFileCase{"PgmHeaderTruncated", "d.pgm", [] { return textBytes("P5\n# comment\n640 480\n"); },
                    "ends before a complete binary greymap"},
        BadFileCase{"PgmRasterTruncated", "d.pgm", [] { return truncated(pgmFile(16, 16), 100); },
                    "bytes of image data"},
        BadFileCase{"PgmRasterOneByteShort", "d.pgm", [] { return truncated(pgmFile(16, 16), 16 * 16 + 9); },
                    "bytes of image data"},
        BadFileCase{"PgmWidthZero", "d.pgm", [] { return pgmFile("P5\n0 16\n255\n", 16, 16, 1); },
                    "has an invalid header (width: 0, height: 16, maxval: 255)"},
        BadFileCase{"PgmHeightZero", "d.pgm", [] { return pgmFile("P5\n16 0\n255\n", 16, 16, 1); },
                    "has an invalid header"},
        BadFileCase{"PgmHeightNegative", "d.pgm", [] { return pgmFile("P5\n16 -16\n255\n", 16, 16, 1); },
                    "(width: 16, height: -16, maxval: 255)"},
        BadFileCase{"PgmWidthBeyondFile", "d.pgm",
                    [] { return pgmFile("P5\n9223372036854775807 16\n255\n", 16, 16, 1); }, "has an invalid header"},
        BadFileCase{"PgmSizeBeyondFile", "d.pgm", [] { return pgmFile("P5\n100000 100000\n255\n", 16, 16, 1); },
                    "bytes of image data"},
        BadFileCase{"PgmMaxvalZero", "d.pgm", [] { return pgmFile("P5\n16 16\n0\n", 16, 16, 1); }, "maxval: 0)"},
        BadFileCase{"PgmMaxval70000", "d.pgm", [] { return pgmFile("P5\n16 16\n70000\n", 16, 16, 2); },
                    "maxval: 70000)"},
        BadFileCase{"BmpHeadersTruncated", "d.bmp",
                    [] {
                        // The two headers need 54 bytes, so this cuts the file inside the second
                        // one, although the magic is still there.
                        return truncated(bmpFile({16, 16, 8, 0, {}}), 40);
                    },
                    "(unsupported file type)"},
        BadFileCase{"BmpNoMagic", "d.bmp",
                    [] {
                        // Replaces the two letters at the start along with half of the size field
                        // behind them.
                        return withLE32(bmpFile({16, 16, 8, 0, {}}), 0, 0x12345678);
                    },
                    "(unsupported file type)"},
        BadFileCase{"BmpHeightIntMin", "d.bmp",
                    [] {
                        // This height has no positive counterpart in 32 bits, so it has to be
                        // refused before a reader takes its absolute value.
                        return withLE32(bmpFile({16, 16, 8, 0, {}}), 22, static_cast<uint32_t>(INT_MIN));
                    },
                    "invalid size 16 x -2147483648"},
        BadFileCase{"BmpHeightZero", "d.bmp",
                    [] {
                        return bmpFile({16, 0, 24, 0, {}});
                    },
                    "invalid size 16 x 0"},
        BadFileCase{"BmpWidthZero", "d.bmp",
                    [] {
                        return bmpFile({0, 16, 24, 0, {}});
                    },
                    "invalid size 0 x 16"},
        BadFileCase{"BmpWidthNegative", "d.bmp",
                    [] {
                        return withLE32(bmpFile({16, 16, 8, 0, {}}), 18, static_cast<uint32_t>(-16));
                    },
                    "invalid size -16 x 16"},
        BadFileCase{"BmpCompressed", "d.bmp",
                    [] {
                        // The field alone announces compression; the pixels behind it are plain.
                        // The reader must go by the field and not try the data.
                        return bmpFile({16, 16, 8, 1, {}});
                    },
                    "compression 1 is not supported"},
        BadFileCase{"BmpPixelOffsetBeyondEnd", "d.bmp",
                    [] {
                        // The offset of 1048576 stands in the header while the real file has 54 +
                        // 16 x 48 = 822 bytes, so the pixels would start far behind its end.
                        return bmpFile({16, 16, 24, 0, 1u << 20});
                    },
                    "exceed the file's"},
        BadFileCase{"BmpPixelsTruncated", "d.bmp",
                    [] {
                        // The headers are intact, but 300 - 54 = 246 bytes are left of the 768 the
                        // pixels need.
                        return truncated(bmpFile({16, 16, 24, 0, {}}), 300);
                    },
                    "exceed the file's"},
        BadFileCase{"BmpHugeSize", "d.bmp",
                    [] {
                        // Such lines take 6442450944 bytes each, and that times 2147483647 exceeds
                        // even a signed 64-bit number. The check against the file's length has to
                        // hold without forming a wrapped product.
                        return withLE32(withLE32(bmpFile({16, 16, 24, 0, {}}), 18, INT_MAX), 22, INT_MAX);
                    },
                    "exceed the file's"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// ---- Buffer preparation ----

struct PrepareCase
{
    const char* name;
    TImageBufferPixelFormat format;
    int fileWidth;
    int fileHeight;
    int offsetX;
    int offsetY;
    // Width and height go in and come back changed. With isUserSize 0 the -1 passed in is replaced
    // by the size worked out from the file and the offsets.
    int width;
    int height;
    int isUserSize;
    int expectedWidth;
    int expectedHeight;
    // 1 if there is something to read, 0 if a dimension came out as 0. The layout takes the
    // computed size in both cases.
    int result;
    bool isCleared;
};

void PrintTo(const PrepareCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class PrepareFileImage : public ImageFilesTest, public ::testing::WithParamInterface<PrepareCase>
{
};

// A buffer filled with a mark beforehand shows whether preparation cleared it.
TEST_P(PrepareFileImage, SizesAndClearsOnlyWhatTheFileDoesNotCover)
{
    const PrepareCase& testCase = GetParam();
    constexpr uint8_t kMark = 0xA5;
    // Gives the layout a buffer of 800 x 600 pixels of four bytes first, which is more than any
    // case below needs. The mark can then survive in the cases that expect no clearing, as long as
    // preparation keeps this memory.
    m_pDriver->InstallBuffer_Prologue(m_pLayout.get(), ibpfRGBx888Packed, 800, 600, false, 0, 0, 0, true, nullptr);
    std::memset(layout().GetBuffer()->GetBufferPointer(), kMark, static_cast<size_t>(layout().GetImageSize()));
    int width = testCase.width;
    int height = testCase.height;
    EXPECT_EQ(PrepareFileImageBuffer(head(), layout(), testCase.format, testCase.fileWidth, testCase.fileHeight,
                                     testCase.offsetX, testCase.offsetY, width, height, testCase.isUserSize),
              testCase.result);
    EXPECT_EQ(width, testCase.expectedWidth);
    EXPECT_EQ(height, testCase.expectedHeight);
    EXPECT_EQ(layout().GetWidth(), static_cast<uint32_t>(testCase.expectedWidth));
    EXPECT_EQ(layout().GetHeight(), static_cast<uint32_t>(testCase.expectedHeight));
    EXPECT_EQ(layout().GetPixelFormat(), testCase.format);
    const uint8_t* pBytes = layout().GetBuffer()->GetBufferPointer();
    const size_t size = static_cast<size_t>(layout().GetImageSize());
    const uint8_t expected = testCase.isCleared ? 0 : kMark;
    // Counts over the whole image, so one byte that differs fails the case. For an image of size 0
    // both sides are 0, and isCleared has no effect.
    EXPECT_EQ(std::count(pBytes, pBytes + size, expected), static_cast<std::ptrdiff_t>(size));
}

// An offset other than 0 leads to clearing, even in full mode where the destination shrinks along
// with it: 640 - 10 = 630. So does a user size larger than the file; a smaller one without offsets
// keeps the old bytes. The extreme offsets show the limits: 640 - INT_MIN does not fit an int and
// is held at INT_MAX, and 480 - INT_MAX is raised to 0.
INSTANTIATE_TEST_SUITE_P(
    ImageFilesTest, PrepareFileImage,
    ::testing::Values(PrepareCase{"FullCovered", ibpfMono8, 640, 480, 0, 0, -1, -1, 0, 640, 480, 1, false},
                      PrepareCase{"FullOffsetX", ibpfMono8, 640, 480, 10, 0, -1, -1, 0, 630, 480, 1, true},
                      PrepareCase{"FullOffsetY", ibpfRGB888Packed, 640, 480, 0, 7, -1, -1, 0, 640, 473, 1, true},
                      PrepareCase{"FullOffsetBeyondWidth", ibpfMono8, 640, 480, 700, 0, -1, -1, 0, 0, 480, 0, false},
                      PrepareCase{"FullNegativeOffset", ibpfMono8, 640, 480, -4, 0, -1, -1, 0, 644, 480, 1, true},
                      PrepareCase{"FullExtremeOffsets", ibpfMono8, 640, 480, INT_MIN, INT_MAX, -1, -1, 0, INT_MAX, 0, 0,
                                  false},
                      PrepareCase{"UserLargerThanFile", ibpfMono8, 640, 480, 0, 0, 800, 600, 1, 800, 600, 1, true},
                      PrepareCase{"UserSmallerThanFile", ibpfMono16, 640, 480, 0, 0, 320, 240, 1, 320, 240, 1, false},
                      PrepareCase{"UserWithOffset", ibpfMono8, 640, 480, 0, 1, 320, 240, 1, 320, 240, 1, true},
                      PrepareCase{"UserZeroHeight", ibpfMono8, 640, 480, 0, 0, 320, 0, 1, 320, 0, 0, false}),
    [](const ::testing::TestParamInfo<PrepareCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFilesTest, ColourFileImageDropsTheBayerAttribute)
{
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfRGB888Packed}) {
        // Set anew in each round, so the result for the colour format does not depend on the round
        // before. The attribute must survive for Mono8, whose samples can be a Bayer pattern, and
        // be gone for RGB888Packed.
        layout().SetAttribute(ilaBayerMosaicParity, bmpRG);
        int width = 8;
        int height = 4;
        ASSERT_EQ(PrepareFileImageBuffer(head(), layout(), format, 8, 4, 0, 0, width, height, 0), 1);
        int32_t parity = -1;
        // The return value of GetAttribute tells whether the attribute is present; the parity
        // itself is not compared.
        EXPECT_EQ(layout().GetAttribute(ilaBayerMosaicParity, parity), format == ibpfMono8) << format;
    }
}

// ---- Directory and file order ----

TEST(LessNoCase, SortsCaseInsensitivelyAndEmptyByLength)
{
    std::vector<std::string> names{"b.bmp", "A.bmp", "a.bmp", "B.PGM"};
    std::sort(names.begin(), names.end(), LessNoCase);
    // "A.bmp" and "a.bmp" are equal to LessNoCase, and std::sort does not keep the order of equal
    // elements. Either may come first, so these two are compared without regard to case.
    EXPECT_EQ(compareNoCase(names[0], "a.bmp"), 0);
    EXPECT_EQ(compareNoCase(names[1], "a.bmp"), 0);
    EXPECT_EQ(names[2], "b.bmp");
    EXPECT_EQ(names[3], "B.PGM");
    // Neither of two names that differ in case alone may be less than the other. std::sort needs
    // such a strict order, and with two true answers its behaviour would be undefined.
    EXPECT_FALSE(LessNoCase("A.bmp", "a.bmp"));
    EXPECT_FALSE(LessNoCase("a.bmp", "A.bmp"));
    // A plain comparison would put "ABC" first because capitals come before small letters in
    // ASCII. Here the first two characters are equal and the shorter name wins.
    EXPECT_TRUE(LessNoCase("ab", "ABC"));
    EXPECT_FALSE(LessNoCase("ABC", "ab"));
    EXPECT_TRUE(LessNoCase("", "a"));
    EXPECT_FALSE(LessNoCase("a", ""));
    EXPECT_FALSE(LessNoCase("", ""));
}

struct DirectoryCase
{
    const char* name;
    const char* value;
    const char* path;
};

void PrintTo(const DirectoryCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class ImageDirectoryPath : public ImageFilesTest, public ::testing::WithParamInterface<DirectoryCase>
{
};

TEST_P(ImageDirectoryPath, EndsInASeparatorUnlessEmpty)
{
    // The directory is written as a setting of the base camera and read back through the driver's
    // base setting, so the test covers the way from one to the other.
    tc::writeString(entryIn(baseCamera(), CVirtualDeviceFunc::ceImageDirectory), GetParam().value);
    EXPECT_EQ(GetImageDirectoryPath(m_pDriver->GetBaseSetting()), GetParam().path);
}

// A backslash counts as a separator, so no slash is added behind it. An empty setting stays empty:
// with a slash added it would name the root directory.
INSTANTIATE_TEST_SUITE_P(ImageFilesTest, ImageDirectoryPath,
                         ::testing::Values(DirectoryCase{"Slash", "/x/", "/x/"},
                                           DirectoryCase{"Backslash", "C:\\x\\", "C:\\x\\"},
                                           DirectoryCase{"NoSeparator", "/x", "/x/"}, DirectoryCase{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) {
                             return std::string(info.param.name);
                         });

struct BitsCase
{
    const char* name;
    const char* fileName;
    // Without a function no file is written from bytes, which is how the cases for missing files
    // work.
    std::function<Bytes()> bytes;
    bool withFreeImage;
    uint16_t bits;
};

void PrintTo(const BitsCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class ImageFileBits : public ImageFilesTest, public ::testing::WithParamInterface<BitsCase>
{
};

TEST_P(ImageFileBits, ComeFromTheNameOrTheHeader)
{
    const BitsCase& testCase = GetParam();
    if (testCase.withFreeImage)
        loadFreeImage();
    std::string path = m_directory + testCase.fileName;
    // There are three ways: bytes from the case, a PNG made by FreeImage for the name c.png, or no
    // file at all. The PNG is written by calling FreeImage directly, so it also exists in the case
    // that has not loaded it for the reader; the depth of 0 there is not due to a missing file.
    if (testCase.bytes)
        write(testCase.fileName, testCase.bytes());
    else if (std::string(testCase.fileName) == "c.png")
        writeFreeImage(path, {FIT_BITMAP, 4, 4, 32, FIF_PNG, {}});
    EXPECT_EQ(GetImageFileBitsPerPixel(path), testCase.bits);
}

// The greymap gets 8 although no file of that name was written, as its name decides; the missing
// bitmap gets 0 because its depth has to come from a header.
INSTANTIATE_TEST_SUITE_P(ImageFilesTest, ImageFileBits,
                         ::testing::Values(BitsCase{"PgmByName", "none.PGM", nullptr, false, 8},
                                           BitsCase{"Bmp8", "a.bmp",
                                                    [] {
                                                        return bmpFile({5, 3, 8, 0, {}});
                                                    },
                                                    false, 8},
                                           BitsCase{"Bmp24TopDown", "a.bmp",
                                                    [] {
                                                        // The negative height marks lines stored from the
                                                        // top and must not keep the query from finding the
                                                        // depth.
                                                        return bmpFile({5, -3, 24, 0, {}});
                                                    },
                                                    true, 24},
                                           BitsCase{"Bmp16", "a.bmp",
                                                    [] {
                                                        // The query reports 16 as the header states it,
                                                        // although reading such a bitmap is refused.
                                                        return bmpFile({5, 3, 16, 0, {}});
                                                    },
                                                    false, 16},
                                           BitsCase{"MissingBmp", "none.bmp", nullptr, false, 0},
                                           BitsCase{"PngWithFreeImage", "c.png", nullptr, true, 32},
                                           BitsCase{"PngWithoutFreeImage", "c.png", nullptr, false, 0},
                                           BitsCase{"MissingPngWithFreeImage", "none.png", nullptr, true, 0}),
                         [](const ::testing::TestParamInfo<BitsCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
