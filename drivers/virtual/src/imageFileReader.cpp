#include "virelo/imageFileReader.h"

#include "base/LogFilePtr.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CImageLayout2D.h"
#include "mediaAdapters/FreeImageAdapter.h"
#include "osAbstraction/FileDescriptor.h"
#include "virelo/imageFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zv {

namespace {

constexpr const char* kReader = "ReadImageFromFile";
// A PGM file must hold more than this many bytes.
constexpr int64_t kPgmMinFileBytes = 10;
// Header values longer than this (digits and sign) are no numbers the reader takes.
constexpr size_t kPgmTokenMaxChars = 24;
constexpr uint16_t kBmpMagic = 0x4D42;
constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpInfoHeaderBytes = 40;
// Location number of the invalid-pointer message.
constexpr int kInvalidPointerLocation = 1;

bool hasExtension(const std::string& path, const char* pExtension)
{
    const size_t length = std::strlen(pExtension);
    return path.size() >= length && compareNoCase(path.substr(path.size() - length), pExtension) == 0;
}

bool isPgmName(const std::string& path)
{
    return hasExtension(path, ".pgm");
}

bool isBmpName(const std::string& path)
{
    return hasExtension(path, ".bmp");
}

bool isFreeImageLoaded()
{
    return FreeImageAdapter::instance().isLoaded();
}

uint16_t readLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

enum class TOpening
{
    Opened,
    Failed,
    NotRegular
};

// Opens path for reading without waiting: a FIFO or a device in the image directory would block an open or a read
// without end. Only a regular file is kept open.
TOpening openRegularFile(const std::string& path, FileDescriptor& file)
{
    file.reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return TOpening::Failed;
    struct stat info = {};
    const bool isStated = fstat(file.get(), &info) == 0;
    if (isStated && S_ISREG(info.st_mode))
        return TOpening::Opened;
    file.reset(-1);
    return isStated ? TOpening::NotRegular : TOpening::Failed;
}

// A stream that takes over file's descriptor; null (file keeps it) when none can be made.
FILE* streamOf(FileDescriptor& file)
{
    FILE* const pStream = fdopen(file.get(), "rb");
    if (pStream != nullptr)
        file.release();
    return pStream;
}

// The name under which FreeImage opens the file behind fd again, whatever its path turns into meanwhile.
std::string pathOfDescriptor(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// The part of a file image that goes into the destination: pixels x lines from column x0 and line y0 (from the
// top) of the file into destination column 0 and line 0.
struct FileWindow
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t pixels = 0;
    int32_t lines = 0;
};

// In AOI mode "User" the file's first min(file, destination) columns and lines, cut at the offset, which keeps
// clampMargin pixels (lines) where there are as many; in mode "Full" the file from the offset on, as far as the
// destination reaches. The window never leaves the file or the destination.
FileWindow computeFileWindow(int32_t fileWidth, int32_t fileHeight, int32_t destWidth, int32_t destHeight,
                             int32_t offsetX, int32_t offsetY, int32_t aoiMode, int32_t clampMargin)
{
    const auto axis = [&](int32_t fileSize, int32_t destSize, int32_t offset, int32_t& start, int32_t& count) {
        if (aoiMode == kImageFileAoiModeFull) {
            start = std::clamp(offset, 0, std::max(0, fileSize - 1));
            count = std::max(0, std::min(destSize, fileSize - start));
        } else {
            const int32_t covered = std::min(fileSize, destSize);
            start = std::clamp(offset, 0, std::max(0, covered - clampMargin));
            count = std::max(0, covered - start);
        }
    };
    FileWindow window;
    axis(fileWidth, destWidth, offsetX, window.x0, window.pixels);
    axis(fileHeight, destHeight, offsetY, window.y0, window.lines);
    return window;
}

// Destination of the copy: the layout's buffer, or null (logged) when it holds no memory.
uint8_t* destinationPointer(const IImageFileTarget& target, const CImageLayout2D& layout, const void* pSource)
{
    const CBuffer* pBuffer = layout.GetBuffer();
    uint8_t* pDst = pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr ? pBuffer->GetBufferPointer() : nullptr;
    if (pDst == nullptr) {
        target.GetLogWriter().writeError("%s(%d): At least one pointer is invalid: pSrc: %p pDst: %p.\n", kReader,
                                         kInvalidPointerLocation, pSource, static_cast<void*>(pDst));
    }
    return pDst;
}

// ---- PGM ----

struct PgmHeader
{
    int64_t width = 0;
    int64_t height = 0;
    int64_t maxval = 0;
    // Byte position of the first sample.
    int64_t rasterOffset = 0;
};

bool isPgmSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The header of a binary greymap as a stream of tokens: "P5", width, height and maxval, separated by whitespace,
// with a comment from "#" to the end of its line wherever whitespace may stand.
class CPgmHeaderTokens
{
public:
    explicit CPgmHeaderTokens(FILE* pFile) : m_pFile(pFile) {}

    // The next token; false at the end of the file. The character that ended it is read too (see terminator).
    bool next(std::string& token)
    {
        token.clear();
        if (m_terminator == '#')
            skipComment();
        int c = skipSpaceAndComments(std::getc(m_pFile));
        if (c == EOF)
            return false;
        // A token longer than any number is kept cut; it is no value the reader takes.
        while (c != EOF && !isPgmSpace(c) && c != '#') {
            if (token.size() <= kPgmTokenMaxChars)
                token.push_back(static_cast<char>(c));
            c = std::getc(m_pFile);
        }
        m_terminator = c;
        return true;
    }

    // The character behind the last token: whitespace, '#' or EOF.
    int terminator() const { return m_terminator; }

    // Reads the rest of the comment that the last token's terminator began, up to and with its line end.
    void skipTerminatingComment()
    {
        if (m_terminator == '#') {
            skipComment();
            m_terminator = '\n';
        }
    }

private:
    // Reads the rest of a comment, up to and with its line end.
    void skipComment()
    {
        int c = std::getc(m_pFile);
        while (c != EOF && c != '\n' && c != '\r')
            c = std::getc(m_pFile);
    }

    int skipSpaceAndComments(int c)
    {
        for (;;) {
            if (c == '#') {
                skipComment();
                c = std::getc(m_pFile);
            } else if (isPgmSpace(c)) {
                c = std::getc(m_pFile);
            } else {
                return c;
            }
        }
    }

    FILE* m_pFile;
    int m_terminator = ' ';
};

// A whole token as a signed decimal number.
std::optional<int64_t> pgmNumber(const std::string& token)
{
    if (token.empty() || token.size() > kPgmTokenMaxChars)
        return std::nullopt;
    char* pEnd = nullptr;
    const long long value = std::strtoll(token.c_str(), &pEnd, 10);
    if (pEnd != token.c_str() + token.size())
        return std::nullopt;
    // Out of range saturates: the header check refuses it.
    return static_cast<int64_t>(value);
}

// Reads the header of a binary greymap; nullopt (logged) when the file ends before the header is complete, holds a
// text greymap or a header value that is no number. The raster starts behind the single whitespace character that
// ends maxval (behind its line when a comment ends it).
std::optional<PgmHeader> readPgmHeader(const IImageFileTarget& target, FILE* pFile, const std::string& path,
                                       int64_t fileSize)
{
    const ILogMsgWriter& log = target.GetLogWriter();
    CPgmHeaderTokens tokens(pFile);
    std::string token;
    std::vector<int64_t> values;
    const bool isBinary = tokens.next(token) && token == "P5";
    while (isBinary && values.size() < 3 && tokens.next(token)) {
        const std::optional<int64_t> value = pgmNumber(token);
        if (!value) {
            log.writeError("%s: %s has an invalid header value '%s'.\n", kReader, path.c_str(), token.c_str());
            return std::nullopt;
        }
        values.push_back(*value);
    }
    if (values.size() < 3) {
        log.writeError("%s: %s ends before a complete binary greymap (P5) header (%zu of 3 values found).\n", kReader,
                       path.c_str(), values.size());
        return std::nullopt;
    }
    tokens.skipTerminatingComment();
    off_t position = ftello(pFile);
    if (position < 0)
        return std::nullopt;
    // A header written with a carriage return and a line feed behind maxval: the raster follows the line feed when
    // exactly the raster's bytes are left behind it.
    if (tokens.terminator() == '\r' && values[0] > 0 && values[1] > 0 && values[0] <= INT32_MAX &&
        values[1] <= INT32_MAX) {
        const uint64_t bytesPerSample = values[2] <= 255 ? 1 : 2;
        const uint64_t rasterBytes =
            static_cast<uint64_t>(values[0]) * static_cast<uint64_t>(values[1]) * bytesPerSample;
        if (std::getc(pFile) == '\n' && static_cast<uint64_t>(fileSize - position) == rasterBytes + 1)
            ++position;
    }
    return PgmHeader{values[0], values[1], values[2], position};
}

TImageBufferPixelFormat pgmFormat(int64_t maxval)
{
    if (maxval < 256)
        return ibpfMono8;
    if (maxval < 1024)
        return ibpfMono10;
    if (maxval < 4096)
        return ibpfMono12;
    if (maxval < 16384)
        return ibpfMono14;
    return ibpfMono16;
}

// Samples of 16-bit greymaps are stored most significant byte first.
void bigEndianToNative16(uint8_t* pLine, size_t samples)
{
    for (size_t i = 0; i < samples; ++i) {
        uint16_t sample = 0;
        std::memcpy(&sample, pLine + 2 * i, 2);
        sample = static_cast<uint16_t>((sample >> 8) | (sample << 8));
        std::memcpy(pLine + 2 * i, &sample, 2);
    }
}

bool readPgm(IImageFileTarget& target, const CFilePtr& file, const std::string& path, CImageLayout2D& layout,
             int32_t offsetX, int32_t offsetY, int32_t width, int32_t height, int32_t aoiMode)
{
    const ILogMsgWriter& log = target.GetLogWriter();
    const int64_t fileSize = file.GetSize();
    if (fileSize < kPgmMinFileBytes) {
        log.writeError("%s: Image file %s is too small(%d bytes, while at least %d bytes are needed.\n", kReader,
                       path.c_str(), static_cast<int>(std::max<int64_t>(fileSize, -1)),
                       static_cast<int>(kPgmMinFileBytes));
        return false;
    }
    const std::optional<PgmHeader> header = readPgmHeader(target, file.get(), path, fileSize);
    if (!header)
        return false;
    if (header->width < 1 || header->width > INT32_MAX || header->height < 1 || header->height > INT32_MAX ||
        header->maxval < 1 || header->maxval > 65535) {
        log.writeError("%s: %s has an invalid header (width: %lld, height: %lld, maxval: %lld).\n", kReader,
                       path.c_str(), static_cast<long long>(header->width), static_cast<long long>(header->height),
                       static_cast<long long>(header->maxval));
        return false;
    }
    const int32_t fileWidth = static_cast<int32_t>(header->width);
    const int32_t fileHeight = static_cast<int32_t>(header->height);
    const uint64_t bytesPerSample = header->maxval <= 255 ? 1 : 2;
    const uint64_t lineBytes = static_cast<uint64_t>(fileWidth) * bytesPerSample;
    uint64_t rasterBytes = 0;
    const uint64_t available = static_cast<uint64_t>(fileSize - header->rasterOffset);
    if (__builtin_mul_overflow(lineBytes, static_cast<uint64_t>(fileHeight), &rasterBytes) || rasterBytes > available) {
        log.writeError("%s: %s holds %llu bytes of image data, while %d x %d samples need more.\n", kReader,
                       path.c_str(), static_cast<unsigned long long>(available), fileWidth, fileHeight);
        return false;
    }

    int destWidth = width;
    int destHeight = height;
    if (PrepareFileImageLayout(target, layout, pgmFormat(header->maxval), fileWidth, fileHeight, offsetX, offsetY,
                               destWidth, destHeight, aoiMode != kImageFileAoiModeFull) == 0) {
        return true;
    }
    const FileWindow window =
        computeFileWindow(fileWidth, fileHeight, destWidth, destHeight, offsetX, offsetY, aoiMode, 0);
    if (window.pixels == 0 || window.lines == 0)
        return true;
    uint8_t* const pDst = destinationPointer(target, layout, nullptr);
    if (pDst == nullptr)
        return true;
    const uint64_t linePitch = layout.GetLinePitch(0);
    const uint64_t firstLine = static_cast<uint64_t>(header->rasterOffset) + window.y0 * lineBytes;
    if (fseeko(file.get(), static_cast<off_t>(firstLine), SEEK_SET) != 0) {
        log.writeError("%s: %s (have: %d, expected: %ld)!!\n", kReader, std::strerror(errno), 0,
                       static_cast<long>(lineBytes));
        return false;
    }
    const size_t copyBytes = static_cast<size_t>(window.pixels) * bytesPerSample;
    const size_t skipBytes = static_cast<size_t>(window.x0) * bytesPerSample;
    // A window of whole lines is read straight into the buffer.
    const bool isWholeLine = skipBytes == 0 && copyBytes == lineBytes;
    std::vector<uint8_t> lineBuffer(isWholeLine ? 0 : lineBytes);
    for (int32_t k = 0; k < window.lines; ++k) {
        uint8_t* const pLine = pDst + k * linePitch;
        uint8_t* const pRead = isWholeLine ? pLine : lineBuffer.data();
        const size_t got = std::fread(pRead, 1, lineBytes, file.get());
        if (got != lineBytes) {
            log.writeError("%s: %s (have: %d, expected: %ld)!!\n", kReader, std::strerror(errno), static_cast<int>(got),
                           static_cast<long>(lineBytes));
            return false;
        }
        if (!isWholeLine)
            std::memcpy(pLine, pRead + skipBytes, copyBytes);
        if (bytesPerSample == 2)
            bigEndianToNative16(pLine, static_cast<size_t>(window.pixels));
    }
    return true;
}

// ---- BMP ----

struct BmpHeader
{
    uint32_t pixelDataOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
};

// Reads both headers; nullopt when they cannot be read or the magic is not "BM".
std::optional<BmpHeader> readBmpHeader(FILE* pFile)
{
    std::array<uint8_t, kBmpFileHeaderBytes + kBmpInfoHeaderBytes> bytes{};
    if (std::fread(bytes.data(), 1, bytes.size(), pFile) != bytes.size() || readLE16(bytes.data()) != kBmpMagic)
        return std::nullopt;
    const uint8_t* pInfo = bytes.data() + kBmpFileHeaderBytes;
    BmpHeader header;
    header.pixelDataOffset = readLE32(bytes.data() + 10);
    header.width = static_cast<int32_t>(readLE32(pInfo + 4));
    header.height = static_cast<int32_t>(readLE32(pInfo + 8));
    header.bitCount = readLE16(pInfo + 14);
    header.compression = readLE32(pInfo + 16);
    return header;
}

// Bytes of one stored line: a multiple of 4.
uint64_t bmpStride(const BmpHeader& header)
{
    return (static_cast<uint64_t>(header.width) * header.bitCount + 31) / 32 * 4;
}

// What is wrong with an uncompressed bitmap's geometry in a file of fileSize bytes; empty when it is sound.
std::string bmpGeometryProblem(const BmpHeader& header, int64_t fileSize)
{
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return sprintf("invalid size %d x %d", header.width, header.height);
    if (header.compression != 0)
        return sprintf("compression %u is not supported", header.compression);
    if (header.bitCount == 0 || header.bitCount > 32)
        return sprintf("invalid bit count %u", header.bitCount);
    uint64_t pixelBytes = 0;
    uint64_t end = 0;
    if (__builtin_mul_overflow(bmpStride(header), static_cast<uint64_t>(std::abs(header.height)), &pixelBytes) ||
        __builtin_add_overflow(pixelBytes, static_cast<uint64_t>(header.pixelDataOffset), &end) || fileSize < 0 ||
        end > static_cast<uint64_t>(fileSize)) {
        return sprintf("%d x %d pixels of %u bits at offset %u exceed the file's %lld bytes", header.width,
                       header.height, header.bitCount, header.pixelDataOffset, static_cast<long long>(fileSize));
    }
    return {};
}

bool readBmp(IImageFileTarget& target, const CFilePtr& file, const std::string& path, CImageLayout2D& layout,
             int32_t offsetX, int32_t offsetY, int32_t width, int32_t height, int32_t aoiMode)
{
    const ILogMsgWriter& log = target.GetLogWriter();
    const std::optional<BmpHeader> header = readBmpHeader(file.get());
    if (!header) {
        log.writeError("%s: Can't handle file '%s' (unsupported file type).\n", kReader, path.c_str());
        return false;
    }
    if (header->bitCount != 8 && header->bitCount != 24) {
        log.writeError("%s: %s has an unsupported bit count: %d. Only 8 and 24 bits are supported.\n", kReader,
                       path.c_str(), header->bitCount);
        return false;
    }
    const std::string problem = bmpGeometryProblem(*header, file.GetSize());
    if (!problem.empty()) {
        log.writeError("%s: Can't handle file '%s' (%s).\n", kReader, path.c_str(), problem.c_str());
        return false;
    }
    const bool isTopDown = header->height < 0;
    const int32_t fileWidth = header->width;
    const int32_t fileHeight = isTopDown ? -header->height : header->height;
    int destWidth = width;
    int destHeight = height;
    if (PrepareFileImageLayout(target, layout, header->bitCount == 8 ? ibpfMono8 : ibpfRGB888Packed, fileWidth,
                               fileHeight, offsetX, offsetY, destWidth, destHeight,
                               aoiMode != kImageFileAoiModeFull) == 0) {
        return true;
    }
    const uint64_t stride = bmpStride(*header);
    const size_t pixelBytes = static_cast<size_t>(stride * static_cast<uint64_t>(fileHeight));
    std::vector<uint8_t> pixels(pixelBytes);
    if (fseeko(file.get(), static_cast<off_t>(header->pixelDataOffset), SEEK_SET) != 0 ||
        std::fread(pixels.data(), 1, pixelBytes, file.get()) != pixelBytes) {
        log.writeError("%s: Failed to read %d bytes of pixel data from %s.\n", kReader, static_cast<int>(pixelBytes),
                       path.c_str());
        return false;
    }
    const FileWindow window =
        computeFileWindow(fileWidth, fileHeight, destWidth, destHeight, offsetX, offsetY, aoiMode, 2);
    if (window.pixels == 0 || window.lines == 0)
        return true;
    uint8_t* const pDst = destinationPointer(target, layout, pixels.data());
    if (pDst == nullptr)
        return true;
    const size_t bytesPerPixel = header->bitCount / 8;
    const size_t copyBytes = static_cast<size_t>(window.pixels) * bytesPerPixel;
    const uint64_t linePitch = layout.GetLinePitch(0);
    for (int32_t k = 0; k < window.lines; ++k) {
        const int64_t fileLine = window.y0 + k;
        const int64_t storedLine = isTopDown ? fileLine : fileHeight - 1 - fileLine;
        std::memcpy(pDst + k * linePitch, pixels.data() + storedLine * stride + window.x0 * bytesPerPixel, copyBytes);
    }
    return true;
}

// ---- FreeImage ----

enum class TBitmapContent
{
    Whole,
    HeaderOnly
};

// A FreeImage bitmap of an open regular file; unloaded on every exit.
class CFreeImageBitmap
{
public:
    // The type comes from the content: the name FreeImage opens the file under has no extension.
    CFreeImageBitmap(const FreeImageAdapter& adapter, const FileDescriptor& file, TBitmapContent content)
        : m_adapter(adapter),
          m_pBitmap(content == TBitmapContent::Whole ? adapter.load(pathOfDescriptor(file.get()))
                                                     : adapter.loadHeader(pathOfDescriptor(file.get())))
    {
    }
    ~CFreeImageBitmap() { m_adapter.unload(m_pBitmap); }
    CFreeImageBitmap(const CFreeImageBitmap&) = delete;
    CFreeImageBitmap& operator=(const CFreeImageBitmap&) = delete;

    FIBITMAP* get() const { return m_pBitmap; }

private:
    const FreeImageAdapter& m_adapter;
    FIBITMAP* m_pBitmap;
};

// FreeImage's image types the reader takes.
constexpr int kFitBitmap = 1;
constexpr int kFitUInt16 = 2;
constexpr int kFitInt16 = 3;
constexpr int kFitRGB16 = 9;

bool isReadableBitDepth(unsigned bitsPerPixel)
{
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32 || bitsPerPixel == 48;
}

// The format of a bitmap of FreeImage's image type and bit depth; ibpfAuto for those the reader does not take. A
// 16-bit standard bitmap is RGB555 or RGB565, not grey; 32 bits of another type are numbers, not RGBx.
TImageBufferPixelFormat freeImageFormat(int imageType, unsigned bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8:
        return imageType == kFitBitmap ? ibpfMono8 : ibpfAuto;
    case 16:
        return imageType == kFitUInt16 || imageType == kFitInt16 ? ibpfMono16 : ibpfAuto;
    case 24:
        return imageType == kFitBitmap ? ibpfRGB888Packed : ibpfAuto;
    case 32:
        return imageType == kFitBitmap ? ibpfRGBx888Packed : ibpfAuto;
    case 48:
        return imageType == kFitRGB16 ? ibpfRGB161616Packed : ibpfAuto;
    default:
        return ibpfAuto;
    }
}

// Why a bitmap that loaded cannot be read, as the text in parentheses of the failure message.
std::string freeImageRefusal(int imageType, unsigned bitsPerPixel)
{
    if (!isReadableBitDepth(bitsPerPixel))
        return sprintf("unsupported bit depth: %u", bitsPerPixel);
    if (imageType == kFitBitmap && bitsPerPixel == 16)
        return "16-bit RGB bitmaps (RGB555, RGB565) are not supported";
    return sprintf("unsupported image type %d with %u bits per pixel", imageType, bitsPerPixel);
}

// Bytes per palette entry: blue, green, red, reserved.
constexpr size_t kPaletteEntryBytes = 4;
constexpr size_t kPaletteRed = 2;

bool isGreyPalette(const uint8_t* pPalette)
{
    for (size_t i = 0; i < 256; ++i) {
        if (pPalette[i * kPaletteEntryBytes + kPaletteRed] != i)
            return false;
    }
    return true;
}

bool readWithFreeImage(IImageFileTarget& target, const FileDescriptor& file, const std::string& path,
                       CImageLayout2D& layout, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height,
                       int32_t aoiMode)
{
    const ILogMsgWriter& log = target.GetLogWriter();
    const FreeImageAdapter& adapter = FreeImageAdapter::instance();
    if (!adapter.isLoaded()) {
        log.writeError("%s: Can't handle file '%s' (the FreeImage library is not available).\n", kReader, path.c_str());
        return false;
    }
    const CFreeImageBitmap bitmap(adapter, file, TBitmapContent::Whole);
    const unsigned bitsPerPixel = adapter.getBPP(bitmap.get());
    const int imageType = adapter.getImageType(bitmap.get());
    const TImageBufferPixelFormat format = freeImageFormat(imageType, bitsPerPixel);
    if (format == ibpfAuto) {
        log.writeError("%s: Can't handle file '%s' (%s).\n", kReader, path.c_str(),
                       freeImageRefusal(imageType, bitsPerPixel).c_str());
        return false;
    }
    const unsigned bitmapWidth = adapter.getWidth(bitmap.get());
    const unsigned bitmapHeight = adapter.getHeight(bitmap.get());
    if (bitmapWidth < 1 || bitmapWidth > INT32_MAX || bitmapHeight < 1 || bitmapHeight > INT32_MAX) {
        log.writeError("%s: Can't handle file '%s' (invalid size %u x %u).\n", kReader, path.c_str(), bitmapWidth,
                       bitmapHeight);
        return false;
    }
    const int32_t fileWidth = static_cast<int32_t>(bitmapWidth);
    const int32_t fileHeight = static_cast<int32_t>(bitmapHeight);
    const int32_t ox = std::clamp(offsetX, 0, std::max(0, fileWidth - 2));
    const int32_t oy = std::clamp(offsetY, 0, std::max(0, fileHeight - 2));
    int destWidth = width;
    int destHeight = height;
    if (PrepareFileImageLayout(target, layout, format, fileWidth, fileHeight, ox, oy, destWidth, destHeight,
                               aoiMode != kImageFileAoiModeFull) == 0) {
        return true;
    }
    const FileWindow window = computeFileWindow(fileWidth, fileHeight, destWidth, destHeight, ox, oy, aoiMode, 2);
    if (window.pixels == 0 || window.lines == 0)
        return true;
    uint8_t* const pDst = destinationPointer(target, layout, bitmap.get());
    if (pDst == nullptr)
        return true;
    const size_t bytesPerPixel = bitsPerPixel / 8;
    const size_t copyBytes = static_cast<size_t>(window.pixels) * bytesPerPixel;
    const size_t skipBytes = static_cast<size_t>(window.x0) * bytesPerPixel;
    const int64_t linePitch = layout.GetLinePitch(0);
    // FreeImage counts lines from the bottom; destination line k takes file line y0 + k from the top.
    const auto source = [&](int32_t k) {
        return adapter.getScanLine(bitmap.get(), fileHeight - 1 - (window.y0 + k)) + skipBytes;
    };
    const uint8_t* const pPalette = bitsPerPixel == 8 ? adapter.getPalette(bitmap.get()) : nullptr;
    if (pPalette != nullptr && !isGreyPalette(pPalette)) {
        const int32_t lines = window.lines;
#ifdef _OPENMP
#pragma omp parallel for schedule(static)
#endif
        for (int32_t k = 0; k < lines; ++k) {
            const uint8_t* const pSrc = source(k);
            uint8_t* const pLine = pDst + k * linePitch;
            for (size_t x = 0; x < copyBytes; ++x)
                pLine[x] = pPalette[pSrc[x] * kPaletteEntryBytes + kPaletteRed];
        }
        return true;
    }
    for (int32_t k = 0; k < window.lines; ++k) {
        const uint8_t* const pSrc = source(k);
        uint8_t* const pLine = pDst + k * linePitch;
        if (bitsPerPixel == 48) {
            for (int32_t x = 0; x < window.pixels; ++x) {
                uint16_t samples[3];
                std::memcpy(samples, pSrc + 6 * x, sizeof(samples));
                std::swap(samples[0], samples[2]);
                std::memcpy(pLine + 6 * x, samples, sizeof(samples));
            }
        } else {
            std::memcpy(pLine, pSrc, copyBytes);
        }
    }
    return true;
}

} // namespace

bool LessNoCase(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a.size() < b.size();
    return compareNoCase(a, b) < 0;
}

uint16_t GetImageFileBitsPerPixel(const std::string& path)
{
    if (isPgmName(path))
        return 8;
    const bool isBmp = isBmpName(path);
    const FreeImageAdapter& adapter = FreeImageAdapter::instance();
    if (!isBmp && !adapter.isLoaded())
        return 0;
    FileDescriptor file;
    if (openRegularFile(path, file) != TOpening::Opened)
        return 0;
    if (isBmp) {
        const CFilePtr stream(streamOf(file));
        if (!stream.isOpen())
            return 0;
        const std::optional<BmpHeader> header = readBmpHeader(stream.get());
        if (!header || !bmpGeometryProblem(*header, stream.GetSize()).empty())
            return 0;
        return header->bitCount;
    }
    // The caller's thread learns the depth from the header; the pixels are decoded once, by the reader.
    const CFreeImageBitmap bitmap(adapter, file, TBitmapContent::HeaderOnly);
    const unsigned bitsPerPixel = adapter.getBPP(bitmap.get());
    return freeImageFormat(adapter.getImageType(bitmap.get()), bitsPerPixel) != ibpfAuto
               ? static_cast<uint16_t>(bitsPerPixel)
               : 0;
}

int PrepareFileImageLayout(IImageFileTarget& target, CImageLayout2D& layout, TImageBufferPixelFormat format,
                           int fileWidth, int fileHeight, int offsetX, int offsetY, int& width, int& height,
                           int isUserSize)
{
    if (isUserSize == 0) {
        const auto remaining = [](int fileSize, int offset) {
            return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(fileSize) - offset, 0, INT32_MAX));
        };
        width = remaining(fileWidth, offsetX);
        height = remaining(fileHeight, offsetY);
    }
    target.InstallBuffer(layout, format, std::max(width, 0), std::max(height, 0));
    if (layout.GetChannelCount() != 1)
        layout.RemoveAttribute(ilaBayerMosaicParity);
    if (width < 1 || height < 1)
        return 0;
    const bool isCoveredByFile = fileWidth >= width && fileHeight >= height && offsetX <= 0 && offsetY <= 0;
    if (!isCoveredByFile) {
        CBuffer* const pBuffer = layout.GetBuffer();
        if (pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr)
            std::memset(pBuffer->GetBufferPointer(), 0, static_cast<size_t>(layout.GetImageSize()));
    }
    return 1;
}

bool ReadImageFile(IImageFileTarget& target, const std::string& path, CImageLayout2D& layout, int32_t offsetX,
                   int32_t offsetY, int32_t width, int32_t height, int32_t aoiMode)
{
    FileDescriptor file;
    switch (openRegularFile(path, file)) {
    case TOpening::Opened:
        break;
    case TOpening::NotRegular:
        target.GetLogWriter().writeError("%s: Could not open image file '%s' (not a regular file).\n", kReader,
                                         path.c_str());
        return false;
    case TOpening::Failed:
        target.GetLogWriter().writeError("%s: Could not open image file '%s'.\n", kReader, path.c_str());
        return false;
    }
    const bool isPgm = isPgmName(path);
    if (isPgm || (isBmpName(path) && !isFreeImageLoaded())) {
        const CFilePtr stream(streamOf(file));
        if (!stream.isOpen()) {
            target.GetLogWriter().writeError("%s: Could not open image file '%s'.\n", kReader, path.c_str());
            return false;
        }
        return isPgm ? readPgm(target, stream, path, layout, offsetX, offsetY, width, height, aoiMode)
                     : readBmp(target, stream, path, layout, offsetX, offsetY, width, height, aoiMode);
    }
    return readWithFreeImage(target, file, path, layout, offsetX, offsetY, width, height, aoiMode);
}

} // namespace zv
