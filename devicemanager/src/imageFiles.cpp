#include "imageFiles.h"

#include "dmrFrame.h"
#include "imageBufferLayout.h"
#include "quandorLibrary.h"

#include "base/textHelpers.h"
#include "driverframework/mono12PackedPixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace zv {

namespace {

// FreeImage's FREE_IMAGE_FORMAT values of the formats TImageFileFormat names.
constexpr int kFifBMP = 0;
constexpr int kFifJPEG = 2;
constexpr int kFifPNG = 13;
constexpr int kFifTIFF = 18;
constexpr int kGreyPaletteEntries = 256;
constexpr size_t kPaletteEntryBytes = 4;
constexpr size_t kPaletteRed = 2;

// What a bitmap holds per pixel.
enum class TOutput
{
    grey8,
    grey16,
    bgr24,
    rgb48
};

// The bitmap a format is written into, and the shift of its samples: right for 8-bit output, left for 16-bit.
struct Target
{
    TOutput output;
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
        return FreeImageAdapter::kUnknownFormat;
    }
}

bool isLimitedTo8Bits(int fif)
{
    return fif == kFifBMP || fif == kFifJPEG;
}

std::optional<Target> targetOf(TImageBufferPixelFormat format, bool limited)
{
    const TOutput grey = limited ? TOutput::grey8 : TOutput::grey16;
    const TOutput colour = limited ? TOutput::bgr24 : TOutput::rgb48;
    // Shifts of samples of depth bits: into 8 bits, or up to 16.
    const auto shiftOf = [limited](int bits) { return limited ? bits - 8 : 16 - bits; };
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
        return std::nullopt;
    }
}

uint16_t load16(const uint8_t* p)
{
    uint16_t value = 0;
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
    const auto sample = static_cast<uint16_t>(value);
    std::memcpy(p, &sample, sizeof(sample));
}

// R = Y + 1.14 (V - o), G = Y - 0.394 (U - o) - 0.581 (V - o), B = Y + 2.032 (U - o) in double precision, cut towards
// zero and clamped to [0, maximum]; o is half the range.
struct YUVToRGB
{
    double offset;
    double maximum;

    uint32_t clamp(double value) const
    {
        const double cut = static_cast<double>(static_cast<int64_t>(value));
        return static_cast<uint32_t>(std::clamp(cut, 0.0, maximum));
    }
    void convert(uint32_t y, uint32_t u, uint32_t v, uint32_t& r, uint32_t& g, uint32_t& b) const
    {
        const double dy = y;
        const double du = static_cast<double>(u) - offset;
        const double dv = static_cast<double>(v) - offset;
        r = clamp(dy + 1.14 * dv);
        g = clamp(dy - 0.394 * du - 0.581 * dv);
        b = clamp(dy + 2.032 * du);
    }
};

constexpr YUVToRGB k8BitYUV{128.0, 255.0};
constexpr YUVToRGB k16BitYUV{32768.0, 65535.0};

// Fills the bitmap of the checked image, line y into scan line height - 1 - y.
class BitmapFiller
{
public:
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
        return m_pData + static_cast<ptrdiff_t>(y) * m_buffer.pChannels[0].iLinePitch;
    }
    const uint8_t* planeLine(int c, int y) const
    {
        const ChannelData& channel = m_buffer.pChannels[c];
        return m_pData + channel.iChannelOffset + static_cast<ptrdiff_t>(y) * channel.iLinePitch;
    }

    void fillLine(int y, uint8_t* pOut) const
    {
        const int shift = m_target.shift;
        const bool is8Bit = m_target.output == TOutput::grey8 || m_target.output == TOutput::bgr24;
        const auto scale = [shift, is8Bit](uint32_t sample) -> uint32_t {
            return is8Bit ? (sample >> shift) & 0xFF : (sample << shift) & 0xFFFF;
        };
        const TImageBufferPixelFormat format = m_buffer.pixelFormat;
        switch (format) {
        case ibpfMono8:
        case ibpfRGB888Packed:
            std::memcpy(pOut, packedLine(y), m_width * static_cast<size_t>(packedBytesPerPixel(format)));
            return;
        case ibpfMono16:
            if (!is8Bit) {
                std::memcpy(pOut, packedLine(y), 2 * m_width);
                return;
            }
            [[fallthrough]];
        case ibpfMono10:
        case ibpfMono12:
        case ibpfMono14: {
            const uint8_t* pIn = packedLine(y);
            for (size_t x = 0; x < m_width; ++x)
                putGrey(pOut, x, scale(load16(pIn + 2 * x)));
            return;
        }
        case ibpfMono12Packed_V1:
        case ibpfMono12Packed_V2: {
            const auto read = format == ibpfMono12Packed_V1 ? ReadMono12Packed_V1Pixel : ReadMono12Packed_V2Pixel;
            const auto first = static_cast<int32_t>(static_cast<size_t>(y) * m_width);
            for (size_t x = 0; x < m_width; ++x)
                putGrey(pOut, x, scale(read(m_pData, first + static_cast<int32_t>(x))));
            return;
        }
        case ibpfBGR888Packed:
        case ibpfRGBx888Packed: {
            const uint8_t* pIn = packedLine(y);
            const size_t step = static_cast<size_t>(packedBytesPerPixel(format));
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
            const size_t chromaShift = format == ibpfYUV422Planar ? 1 : 0;
            for (size_t x = 0; x < m_width; ++x)
                putYUV(pOut, x, k8BitYUV, pY[x], pU[x >> chromaShift], pV[x >> chromaShift]);
            return;
        }
        case ibpfYUV422Packed:
        case ibpfYUV422_UYVYPacked:
        case ibpfYUV444Packed:
        case ibpfYUV444_UYVPacked:
        case ibpfYUV411_UYYVYY_Packed: {
            const uint8_t* pIn = packedLine(y);
            for (size_t x = 0; x < m_width; ++x) {
                const YUVPositions at = packedYUVPositions(format, x);
                putYUV(pOut, x, k8BitYUV, pIn[at.y], pIn[at.u], pIn[at.v]);
            }
            return;
        }
        default: {
            // The 10-bit YUV formats: 16-bit samples brought to 8 or 16 bits first.
            const uint8_t* pIn = packedLine(y);
            const YUVToRGB& conversion = is8Bit ? k8BitYUV : k16BitYUV;
            for (size_t x = 0; x < m_width; ++x) {
                const YUVPositions at = packedYUVPositions(format, x);
                putYUV(pOut, x, conversion, scale(load16(pIn + 2 * at.y)), scale(load16(pIn + 2 * at.u)),
                       scale(load16(pIn + 2 * at.v)));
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
            store16(p, r);
            store16(p + 2, g);
            store16(p + 4, b);
        }
    }
    void putYUV(uint8_t* pOut, size_t x, const YUVToRGB& conversion, uint32_t y, uint32_t u, uint32_t v) const
    {
        uint32_t r = 0;
        uint32_t g = 0;
        uint32_t b = 0;
        conversion.convert(y, u, v, r, g, b);
        putColour(pOut, x, r, g, b);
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
    if (pPalette == nullptr)
        return false;
    for (int i = 0; i < kGreyPaletteEntries; ++i) {
        const uint8_t* pEntry = pPalette + kPaletteEntryBytes * static_cast<size_t>(i);
        if (pEntry[0] != pEntry[1] || pEntry[1] != pEntry[2])
            return false;
    }
    return true;
}

// The pixel format an image of FreeImage's type and depth loads as; nullopt for any other image.
std::optional<TImageBufferPixelFormat> loadedFormatOf(const FreeImageAdapter& adapter, FIBITMAP* pBitmap)
{
    const int type = adapter.getImageType(pBitmap);
    switch (adapter.getBPP(pBitmap)) {
    case 8:
        if (type == FreeImageAdapter::kTypeBitmap && isGreyPalette(adapter.getPalette(pBitmap)))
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

void copyFromBitmap(const FreeImageAdapter& adapter, FIBITMAP* pBitmap, ImageBuffer& buffer)
{
    auto* pData = static_cast<uint8_t*>(buffer.vpData);
    const size_t width = static_cast<size_t>(buffer.iWidth);
    const uint8_t* pPalette = buffer.pixelFormat == ibpfMono8 ? adapter.getPalette(pBitmap) : nullptr;
    for (int y = 0; y < buffer.iHeight; ++y) {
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
            std::memcpy(pOut, pIn, width * static_cast<size_t>(buffer.iBytesPerPixel));
        }
    }
}

} // namespace

const FreeImageAdapter& loadedFreeImage()
{
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    adapter.resolveFunctions(&quandorLog());
    return adapter;
}

int renderImageBuffer(const FreeImageAdapter& adapter, const ImageBuffer& buffer, bool isLimitedTo8Bits,
                      const std::string& fileName, std::unique_ptr<FreeImageBitmapPtr>& pBitmap)
{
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
    constexpr std::array<Shape, 4> kShapes = {{{FreeImageAdapter::kTypeBitmap, 8},
                                               {FreeImageAdapter::kTypeUInt16, 16},
                                               {FreeImageAdapter::kTypeBitmap, 24},
                                               {FreeImageAdapter::kTypeRGB16, 48}}};
    const Shape& shape = kShapes[static_cast<size_t>(target->output)];
    auto pNew = std::make_unique<FreeImageBitmapPtr>(
        adapter, adapter.allocate(shape.type, buffer.iWidth, buffer.iHeight, shape.bitsPerPixel));
    if (pNew->get() == nullptr)
        return setDeviceManagerLastError(
            DMR_INTERNAL_ERROR,
            sprintf("Failed to allocate internal image structure for storing image to file '%s'", fileName.c_str()));
    BitmapFiller(adapter, pNew->get(), buffer, *target).fill();
    pBitmap = std::move(pNew);
    return 0;
}

int saveImageBuffer(const ImageBuffer& buffer, const std::string& fileName, TImageFileFormat format)
{
    const FreeImageAdapter& adapter = loadedFreeImage();
    int fif = fifOf(format);
    const bool isLimited = isLimitedTo8Bits(
        fif == FreeImageAdapter::kUnknownFormat && format == iffAuto ? adapter.getFormatFromFileName(fileName) : fif);
    checkImageBufferLayout(buffer);
    std::unique_ptr<FreeImageBitmapPtr> pBitmap;
    const int rendered = renderImageBuffer(adapter, buffer, isLimited, fileName, pBitmap);
    if (rendered != 0)
        return rendered;
    if (!adapter.save(pBitmap->get(), fileName, fif))
        return setDeviceManagerLastError(DMR_INTERNAL_ERROR,
                                         sprintf("Failed to store image with format '%s'(%dx%d)to file '%s'",
                                                 getImageBufferPixelFormatName(buffer.pixelFormat), buffer.iWidth,
                                                 buffer.iHeight, fileName.c_str()));
    return 0;
}

int loadImageBuffer(ImageBuffer*& pBuffer, const std::string& fileName)
{
    const FreeImageAdapter& adapter = loadedFreeImage();
    const FreeImageBitmapPtr bitmap(adapter, adapter.load(fileName));
    if (bitmap.get() == nullptr)
        return setDeviceManagerLastError(DMR_FILE_ACCESS_ERROR,
                                         sprintf("File '%s' could not be loaded", fileName.c_str()));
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
    pBuffer = pNew;
    return 0;
}

} // namespace zv
