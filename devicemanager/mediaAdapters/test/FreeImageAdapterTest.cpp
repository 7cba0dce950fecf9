/*
 * Exercises the FreeImage adapter against real image files that the tests write themselves.
 * makeBmp builds a bitmap byte by byte, the fixture stores it in a temporary directory, and the
 * adapter reads it back, so each expected pixel is known in advance. The adapter is one shared
 * instance with a library name set for the whole process, which is why the fixture destroys the
 * instance around each test. A new instance answers nothing until resolveFunctions has run;
 * loadedAdapter does that for the tests that need a working library. The last tests swap the
 * library name to provoke failures and to watch the library being unmapped.
 */
#include "mediaAdapters/FreeImageAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Writes the lowest byte first, as BMP headers need: value 54 with size 4 appends 54, 0, 0, 0. The
// size may be at most 4, because shifting a 32-bit value by 32 or more is undefined.
void appendLE(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A bottom-up BMP of 24 (rows of B, G, R) or 8 bits per pixel (with a grey palette). rows[0] is the top line.
std::vector<uint8_t> makeBmp(int width, const std::vector<std::vector<uint8_t>>& rows, int bitsPerPixel)
{
    const uint32_t rowBytes = static_cast<uint32_t>(width * bitsPerPixel / 8);
    // BMP lines are padded to a multiple of four bytes: 3 bytes become (3 + 3) & ~3 = 4, and 6
    // become 8.
    const uint32_t stride = (rowBytes + 3) & ~3u;
    const uint32_t paletteBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
    // The pixels follow the file header of 14 bytes, the info header of 40 and the palette: offset
    // 54 for 24 bits, 54 + 1024 = 1078 for 8 bits.
    const uint32_t dataOffset = 14 + 40 + paletteBytes;
    const uint32_t height = static_cast<uint32_t>(rows.size());
    std::vector<uint8_t> bytes{'B', 'M'};
    appendLE(bytes, dataOffset + stride * height, 4);
    appendLE(bytes, 0, 4);
    appendLE(bytes, dataOffset, 4);
    appendLE(bytes, 40, 4);
    appendLE(bytes, static_cast<uint32_t>(width), 4);
    // A positive height declares the lines as stored bottom-up, so it has to agree with the
    // reversed loop below.
    appendLE(bytes, height, 4);
    appendLE(bytes, 1, 2);
    appendLE(bytes, static_cast<uint32_t>(bitsPerPixel), 2);
    appendLE(bytes, 0, 4);
    appendLE(bytes, stride * height, 4);
    appendLE(bytes, 2835, 4);
    appendLE(bytes, 2835, 4);
    appendLE(bytes, bitsPerPixel == 8 ? 256 : 0, 4);
    appendLE(bytes, 0, 4);
    // Entry i is the grey i in blue, green and red plus a reserved zero, so a pixel's index equals
    // its brightness. Without a palette the loop doesn't run.
    for (uint32_t i = 0; i < paletteBytes / 4; ++i) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
    }
    // Starts with the last row, since the file begins with the bottom line. Each row is copied
    // before it is padded, which leaves the caller's rows unchanged.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::vector<uint8_t> line = *row;
        line.resize(stride, 0);
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

// Whether the library is mapped into the process.
bool isLibraryMapped(const char* pName)
{
    // RTLD_NOLOAD yields a handle only if the library is already mapped, so asking doesn't load
    // it. A handle obtained this way still counts as a reference; without the dlclose the check
    // itself would keep the library mapped.
    void* pHandle = dlopen(pName, RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle) {
        dlclose(pHandle);
    }
    return pHandle != nullptr;
}

// Keeps the error messages.
class CErrorLog : public CDropAllLogWriter
{
public:
    void writeError(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        // vsnprintf cuts a message after 511 characters and still ends it with a zero.
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        messages.push_back(text);
    }

    // Mutable because the overridden writeError is const.
    mutable std::vector<std::string> messages;
};

// A fresh adapter and a temporary directory; the library name seam is restored afterwards.
class FreeImageAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeImageAdapter::destroyInstance();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zvFreeImageTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }

    void TearDown() override
    {
        FreeImageAdapter::setLibraryNameForTesting("");
        FreeImageAdapter::destroyInstance();
        // The overload with an error code doesn't throw when the removal fails, so cleaning up
        // can't fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::string path = m_directory + "/" + name;
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // file is complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static FreeImageAdapter& loadedAdapter()
    {
        FreeImageAdapter& adapter = FreeImageAdapter::instance();
        adapter.resolveFunctions(nullptr);
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and this
        // function returns a reference.
        EXPECT_TRUE(adapter.isLoaded());
        return adapter;
    }

    std::string m_directory;
};

TEST_F(FreeImageAdapterTest, InstanceStartsUnloadedAndAnswersNothing)
{
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    EXPECT_EQ(&adapter, &FreeImageAdapter::instance());
    EXPECT_FALSE(adapter.isLoaded());
    const std::string path = writeFile("a.bmp", makeBmp(1, {{1, 2, 3}}, 24));
    EXPECT_EQ(adapter.load(path), nullptr);
    EXPECT_EQ(adapter.getBPP(nullptr), 0u);
    EXPECT_EQ(adapter.getScanLine(nullptr, 0), nullptr);
    adapter.unload(nullptr);
}

TEST_F(FreeImageAdapterTest, LoadsColourBmpWithLinesFromTheBottom)
{
    FreeImageAdapter& adapter = loadedAdapter();
    // Each line has 6 bytes of pixels and is padded to 8 in the file; the comparison below
    // therefore stops after 6.
    const std::string path = writeFile("colour.bmp", makeBmp(2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, 24));
    FIBITMAP* pBitmap = adapter.load(path);
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(adapter.getWidth(pBitmap), 2u);
    EXPECT_EQ(adapter.getHeight(pBitmap), 2u);
    EXPECT_EQ(adapter.getBPP(pBitmap), 24u);
    const uint8_t* pBottom = adapter.getScanLine(pBitmap, 0);
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pBottom, pBottom + 6), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12}));
    adapter.unload(pBitmap);
}

TEST_F(FreeImageAdapterTest, LoadsGreyBmpWithItsPalette)
{
    FreeImageAdapter& adapter = loadedAdapter();
    FIBITMAP* pBitmap = adapter.load(writeFile("grey.bmp", makeBmp(3, {{0, 128, 255}}, 8)));
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(adapter.getBPP(pBitmap), 8u);
    const uint8_t* pPalette = adapter.getPalette(pBitmap);
    ASSERT_NE(pPalette, nullptr);
    // Palette entries take four bytes each, so entry 200 covers the bytes 800 to 803.
    EXPECT_EQ(std::vector<uint8_t>(pPalette + 4 * 200, pPalette + 4 * 201), (std::vector<uint8_t>{200, 200, 200, 0}));
    const uint8_t* pLine = adapter.getScanLine(pBitmap, 0);
    EXPECT_EQ(std::vector<uint8_t>(pLine, pLine + 3), (std::vector<uint8_t>{0, 128, 255}));
    adapter.unload(pBitmap);
}

// The content decides before the name: a BMP named like a PNG file still loads.
TEST_F(FreeImageAdapterTest, TypeComesFromContentBeforeName)
{
    FreeImageAdapter& adapter = loadedAdapter();
    FIBITMAP* pBitmap = adapter.load(writeFile("misnamed.png", makeBmp(1, {{1, 2, 3}}, 24)));
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(adapter.getBPP(pBitmap), 24u);
    adapter.unload(pBitmap);
}

// The header tells what the file holds; the pixels stay undecoded. A 16-bit bitmap is RGB (FIT_BITMAP), not grey.
TEST_F(FreeImageAdapterTest, HeaderOnlyLoadTellsTypeAndSizeWithoutPixels)
{
    FreeImageAdapter& adapter = loadedAdapter();
    constexpr int kFitBitmap = 1;
    for (const int bitsPerPixel : {24, 16}) {
        // Four pixels per line: 12 bytes at 24 bits, 8 bytes at 16 bits. Both are multiples of
        // four and need no padding.
        const std::vector<uint8_t> line(static_cast<size_t>(4 * bitsPerPixel / 8), 7);
        const std::string path =
            writeFile("h" + std::to_string(bitsPerPixel) + ".bmp", makeBmp(4, {line, line}, bitsPerPixel));
        FIBITMAP* pBitmap = adapter.loadHeader(path);
        ASSERT_NE(pBitmap, nullptr) << bitsPerPixel;
        EXPECT_EQ(adapter.getBPP(pBitmap), static_cast<unsigned>(bitsPerPixel));
        EXPECT_EQ(adapter.getWidth(pBitmap), 4u);
        EXPECT_EQ(adapter.getHeight(pBitmap), 2u);
        EXPECT_EQ(adapter.getImageType(pBitmap), kFitBitmap);
        // Size and type are known, yet there is no line to read: this is what separates loadHeader
        // from load.
        EXPECT_EQ(adapter.getScanLine(pBitmap, 0), nullptr);
        adapter.unload(pBitmap);
    }
    EXPECT_EQ(adapter.getImageType(nullptr), 0);
}

TEST_F(FreeImageAdapterTest, SavedBitmapLoadsBackWithItsFormatFromTheName)
{
    FreeImageAdapter& adapter = loadedAdapter();
    FIBITMAP* pBitmap = adapter.allocate(FreeImageAdapter::kTypeBitmap, 2, 1, 24);
    ASSERT_NE(pBitmap, nullptr);
    // No unload call follows in this test; the bitmap is left to its owner, also when an ASSERT
    // returns early.
    const FreeImageBitmapPtr owner(adapter, pBitmap);
    const std::vector<uint8_t> pixels{1, 2, 3, 250, 251, 252};
    std::copy(pixels.begin(), pixels.end(), adapter.getScanLine(pBitmap, 0));
    constexpr int kPng = 13;
    const std::string path = m_directory + "/saved.png";
    EXPECT_EQ(adapter.getFormatFromFileName(path), kPng);
    ASSERT_TRUE(adapter.save(pBitmap, path, FreeImageAdapter::kUnknownFormat));
    const FreeImageBitmapPtr loaded(adapter, adapter.load(path));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(adapter.getBPP(loaded.get()), 24u);
    const uint8_t* pLine = adapter.getScanLine(loaded.get(), 0);
    // PNG compresses without loss, so the pixels must come back exactly equal.
    EXPECT_EQ(std::vector<uint8_t>(pLine, pLine + 6), pixels);
}

TEST_F(FreeImageAdapterTest, SaveWithoutAFormatForTheNameFails)
{
    FreeImageAdapter& adapter = loadedAdapter();
    const FreeImageBitmapPtr bitmap(adapter, adapter.allocate(FreeImageAdapter::kTypeBitmap, 1, 1, 8));
    EXPECT_EQ(adapter.getFormatFromFileName("a.nothing"), FreeImageAdapter::kUnknownFormat);
    EXPECT_FALSE(adapter.save(bitmap.get(), m_directory + "/a.nothing", FreeImageAdapter::kUnknownFormat));
    // A refused save must not leave an empty file behind either.
    EXPECT_FALSE(std::filesystem::exists(m_directory + "/a.nothing"));
}

// FreeImage's diagnostics reach the log of the adapter that resolved, named by their format.
TEST_F(FreeImageAdapterTest, FreeImageMessagesGoToTheLog)
{
    CErrorLog log;
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    adapter.resolveFunctions(&log);
    // The handler is static and gets no adapter passed, so these direct calls show that it finds
    // the log given to resolveFunctions. Format -1 has no name and is reported as UNKNOWN.
    FreeImageAdapter::errorHandler(-1, "first");
    FreeImageAdapter::errorHandler(13, "second");
    // The signature is enough to recognise a PNG, but the data ends right after the name of the
    // first chunk, so the reader has to give up and report it.
    const std::vector<uint8_t> broken{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    EXPECT_EQ(adapter.load(writeFile("broken.png", broken)), nullptr);
    // The library may report more than one message for the broken file, hence a minimum. ASSERT
    // keeps the indexing below within bounds.
    ASSERT_GE(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[0], "errorHandler: Format: 'UNKNOWN', Message: 'first'.\n");
    EXPECT_EQ(log.messages[1], "errorHandler: Format: 'PNG', Message: 'second'.\n");
    // Only the beginning is compared, because the rest is FreeImage's own wording.
    EXPECT_EQ(log.messages[2].rfind("errorHandler: Format: 'PNG', Message: '", 0), 0u) << log.messages[2];
}

TEST_F(FreeImageAdapterTest, UnknownOrUnreadableFilesGiveNull)
{
    FreeImageAdapter& adapter = loadedAdapter();
    const std::vector<uint8_t> garbage{'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_EQ(adapter.load(writeFile("garbage.xyz", garbage)), nullptr);
    // The name says PNG, the content is none: the PNG reader refuses it.
    EXPECT_EQ(adapter.load(writeFile("garbage.png", garbage)), nullptr);
    EXPECT_EQ(adapter.load(m_directory + "/missing.bmp"), nullptr);
}

TEST_F(FreeImageAdapterTest, MissingLibraryThrowsAndStaysUnloaded)
{
    FreeImageAdapter::setLibraryNameForTesting("libzvNoSuchFreeImage.so.3");
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    try {
        adapter.resolveFunctions(nullptr);
        // Without this line the test would pass if nothing were thrown.
        FAIL() << "no exception";
    } catch (const ELibraryNotFound& error) {
        EXPECT_EQ(error.getErrorCode(), -2125);
        EXPECT_NE(error.getErrorString().find("libzvNoSuchFreeImage.so.3"), std::string::npos);
    }
    EXPECT_FALSE(adapter.isLoaded());

    // The same instance is used again: a failed attempt must not prevent a later one from
    // succeeding.
    FreeImageAdapter::setLibraryNameForTesting("");
    adapter.resolveFunctions(nullptr);
    EXPECT_TRUE(adapter.isLoaded());
}

// A library without the FreeImage functions is released again, not kept half-resolved.
TEST_F(FreeImageAdapterTest, LibraryWithoutFunctionsThrowsAndIsReleased)
{
    const char* pOther = "libz.so.1";
    // The test process may have zlib mapped for other reasons, so the state before is compared
    // with the state after instead of expecting it to be unmapped.
    const bool wasMapped = isLibraryMapped(pOther);
    FreeImageAdapter::setLibraryNameForTesting(pOther);
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    try {
        adapter.resolveFunctions(nullptr);
        FAIL() << "no exception";
    } catch (const EExportedSymbolNotFound& error) {
        EXPECT_EQ(error.getErrorCode(), -2109);
        EXPECT_EQ(error.getErrorString(), "The symbol FreeImage_SetOutputMessage couldn't be found in libz.so.1");
    }
    EXPECT_FALSE(adapter.isLoaded());
    EXPECT_EQ(isLibraryMapped(pOther), wasMapped);
}

// The system's FreeImage is never unmapped once loaded, so a stand-in with its names shows the unload.
TEST_F(FreeImageAdapterTest, DestroyInstanceUnloadsLibrary)
{
    FreeImageAdapter::setLibraryNameForTesting(ZV_FAKE_FREEIMAGE);
    // If the library were mapped already, the checks below would prove nothing about loading and
    // unloading.
    ASSERT_FALSE(isLibraryMapped(ZV_FAKE_FREEIMAGE));
    FreeImageAdapter::instance().resolveFunctions(nullptr);
    ASSERT_TRUE(FreeImageAdapter::instance().isLoaded());
    EXPECT_TRUE(isLibraryMapped(ZV_FAKE_FREEIMAGE));
    FreeImageAdapter::destroyInstance();
    EXPECT_FALSE(isLibraryMapped(ZV_FAKE_FREEIMAGE));
    // instance() creates a new adapter here, which must not inherit the loaded state of the
    // destroyed one.
    EXPECT_FALSE(FreeImageAdapter::instance().isLoaded());
}

} // namespace
} // namespace zv::test
