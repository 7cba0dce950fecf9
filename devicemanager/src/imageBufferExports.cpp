// The image buffer descriptors: allocation, copies and release, and DMR_AllocImageBuffer.
#include "dmrFrame.h"
#include "imageBufferRecords.h"

#include "base/textHelpers.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// These names are what each export passes to dmrFrame. kAllocDesc has a second use:
// DMR_AllocImageBuffer registers it for the descriptor it creates.
constexpr const char* kAllocDesc = "DMR_AllocImageRequestBufferDesc";
constexpr const char* kCopyDesc = "DMR_CopyImageRequestBufferDesc";
constexpr const char* kCopyBuffer = "DMR_CopyImageBuffer";
constexpr const char* kReleaseDesc = "DMR_ReleaseImageRequestBufferDesc";
constexpr const char* kReleaseBuffer = "DMR_ReleaseImageBuffer";
constexpr const char* kAllocBuffer = "DMR_AllocImageBuffer";

constexpr int kLastPixelFormat = ibpfRGB888Planar;
// This value lies between ibpfAuto and kLastPixelFormat but names no format, so a range check
// alone would let it through.
constexpr int kUnassignedPixelFormat = 19;

// One channel of an allocated image; sizes in bytes, computed in 64 bits.
struct ChannelShape
{
    const char* pDesc = "";
    int64_t offset = 0;
    // Bytes from the start of one line to the start of the next.
    int64_t linePitch = 0;
    // Bytes from one sample of this channel to its next sample in the same line.
    int64_t pixelPitch = 0;
};

struct ImageShape
{
    int32_t bytesPerPixel = 0;
    int64_t size = 0;
    // Three unless a layout says otherwise. DMR_AllocImageBuffer allocates and fills this many
    // channel records and reads no further in channels.
    int32_t channelCount = 3;
    std::array<ChannelShape, 3> channels{};
};

// Three channels of one pitch each, described by pDescs.
ImageShape packed3(int32_t bytesPerPixel, int64_t w, int64_t h, const std::array<const char*, 3>& descs)
{
    // The channels share every line, so they all get offset 0 and the same pitches, and only the
    // order of descs tells them apart. For 640 x 480 pixels of 3 bytes the line pitch is 1920 and
    // the size 921600.
    ImageShape shape;
    shape.bytesPerPixel = bytesPerPixel;
    shape.size = bytesPerPixel * w * h;
    for (size_t c = 0; c < 3; ++c)
        shape.channels[c] = {descs[c], 0, bytesPerPixel * w, bytesPerPixel};
    return shape;
}

// Three channels in one line pitch, with their own pixel pitches.
ImageShape interleaved3(int32_t bytesPerPixel, int64_t linePitch, int64_t size, const std::array<const char*, 3>& descs,
                        const std::array<int64_t, 3>& pixelPitches)
{
    // Used where luma and chroma repeat at different distances. A line of 4 pixels of
    // ibpfYUV422Packed is 8 bytes long, with a Y every 2 bytes and a U and a V every 4.
    ImageShape shape;
    shape.bytesPerPixel = bytesPerPixel;
    shape.size = size;
    for (size_t c = 0; c < 3; ++c)
        shape.channels[c] = {descs[c], 0, linePitch, pixelPitches[c]};
    return shape;
}

ImageShape mono(const char* pDesc, int32_t bytesPerPixel, int64_t linePitch, int64_t h)
{
    // The pixel pitch is the rounded-up bytesPerPixel, while the size follows the line pitch. The
    // 12-bit packed formats therefore report 2 bytes a pixel although their lines take one and a
    // half.
    ImageShape shape;
    shape.bytesPerPixel = bytesPerPixel;
    shape.size = linePitch * h;
    shape.channelCount = 1;
    shape.channels[0] = {pDesc, 0, linePitch, bytesPerPixel};
    return shape;
}

// Planes of w one-byte samples per line, plane k at k * w * h.
ImageShape planar3(int64_t planeCount, int64_t w, int64_t h, const std::array<const char*, 3>& descs)
{
    // A planeCount of 4 makes the buffer one plane larger, but only the first three planes get a
    // channel. For 4 x 2 pixels the channels start at 0, 8 and 16, and four planes take 32 bytes.
    ImageShape shape;
    shape.bytesPerPixel = 3;
    shape.size = planeCount * w * h;
    for (size_t c = 0; c < 3; ++c)
        shape.channels[c] = {descs[c], static_cast<int64_t>(c) * w * h, w, 1};
    return shape;
}

// The layout of an image of a format that passed the checks; width and height are at least 1.
ImageShape shapeOf(TImageBufferPixelFormat format, int64_t w, int64_t h)
{
    // Bytes of a line at 12 bits a pixel: 8 pixels take 12 bytes. The division is exact for the
    // widths DMR_AllocImageBuffer lets through, multiples of 2 for the 12-bit mono formats and of
    // 4 for the 4:1:1 format.
    const int64_t half = (3 * w) / 2;
    switch (format) {
    case ibpfMono8:
        return mono("Mono8", 1, w, h);
    case ibpfMono16:
        return mono("Mono16", 2, 2 * w, h);
    case ibpfMono10:
        return mono("Mono10", 2, 2 * w, h);
    case ibpfMono12:
        return mono("Mono12", 2, 2 * w, h);
    case ibpfMono14:
        return mono("Mono14", 2, 2 * w, h);
    case ibpfMono32:
        return mono("Mono32", 4, 4 * w, h);
    case ibpfMono12Packed_V2:
        return mono("Mono12Packed_V2", 2, half, h);
    case ibpfMono12Packed_V1:
        return mono("Mono12Packed_V1", 2, half, h);
    case ibpfRGBx888Packed:
        return packed3(4, w, h, {"R", "G", "B"});
    case ibpfRGB888Packed:
        return packed3(3, w, h, {"R", "G", "B"});
    case ibpfBGR888Packed:
        return packed3(3, w, h, {"B", "G", "R"});
    case ibpfBGR101010Packed_V2:
        return packed3(4, w, h, {"B", "G", "R"});
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        return packed3(6, w, h, {"R", "G", "B"});
    case ibpfRGBx888Planar:
        return planar3(4, w, h, {"R", "G", "B"});
    case ibpfRGB888Planar:
        return planar3(3, w, h, {"R", "G", "B"});
    case ibpfYUV444Planar:
        return planar3(3, w, h, {"Y", "U", "V"});
    case ibpfYUV422Planar: {
        // A full Y plane is followed by U and V planes of half the line length. For 4 x 2 pixels Y
        // takes bytes 0 to 7, U starts at 8 and V at 12, each chroma line is 2 bytes long, and the
        // size is 16.
        ImageShape shape;
        shape.bytesPerPixel = 2;
        shape.size = 2 * w * h;
        shape.channels[0] = {"Y", 0, w, 1};
        shape.channels[1] = {"U", w * h, w / 2, 1};
        shape.channels[2] = {"V", (3 * w * h) / 2, w / 2, 1};
        return shape;
    }
    case ibpfYUV422Packed:
        return interleaved3(2, 2 * w, 2 * w * h, {"Y", "U", "V"}, {2, 4, 4});
    case ibpfYUV422_UYVYPacked:
        return interleaved3(2, 2 * w, 2 * w * h, {"U", "Y", "V"}, {4, 2, 4});
    case ibpfYUV422_10Packed:
        return interleaved3(4, 4 * w, 4 * w * h, {"Y", "U", "V"}, {4, 8, 8});
    case ibpfYUV422_UYVY_10Packed:
        return interleaved3(4, 4 * w, 4 * w * h, {"U", "Y", "V"}, {8, 4, 8});
    case ibpfYUV444Packed:
        return packed3(3, w, h, {"Y", "U", "V"});
    case ibpfYUV444_10Packed:
        return packed3(6, w, h, {"Y", "U", "V"});
    case ibpfYUV444_UYVPacked:
        return packed3(3, w, h, {"U", "Y", "V"});
    case ibpfYUV444_UYV_10Packed:
        return packed3(6, w, h, {"U", "Y", "V"});
    case ibpfYUV411_UYYVYY_Packed:
        return interleaved3(2, half, h * half, {"U", "Y", "V"}, {4, 2, 4});
    default:
        break;
    }
    // DMR_AllocImageBuffer sorts out such values before it gets here. For a caller that enters
    // through requireAllocatableImageSize this is the only check of the format.
    throw zv::EDeviceManagerError(zv::sprintf("Invalid pixel format: %d", static_cast<int>(format)),
                                  DMR_INVALID_PARAMETER);
}

void invalid(const std::string& text)
{
    throw zv::EDeviceManagerError(text, DMR_INVALID_PARAMETER);
}

// The release of DMR_ReleaseImageRequestBufferDesc after its pointer checks, counted under that name.
int releaseDescriptorCounted(ImageBuffer** ppBuffer)
{
    // Both release exports end here. The pixels at vpData are not freed by this step, so whoever
    // owns them must have dealt with them before the descriptor goes.
    return zv::dmrFrame(kReleaseDesc, [&]() -> int {
        zv::requireNotNull(ppBuffer, "ppBuffer");
        zv::requireNotNull(*ppBuffer, "*ppBuffer");
        zv::releaseDescriptor(*ppBuffer);
        return 0;
    });
}

} // namespace

extern "C" QUANDOR_API int DMR_AllocImageRequestBufferDesc(ImageBuffer** ppBuffer, int channelCount)
{
    return zv::dmrFrame(kAllocDesc, [&]() -> int {
        zv::requireNotNull(ppBuffer, "ppBuffer");
        // The descriptor stays in a local until its channels exist. If their allocation throws,
        // the descriptor is released and *ppBuffer has not been touched.
        ImageBuffer* pBuffer = zv::allocateDescriptor();
        try {
            pBuffer->pChannels = zv::allocateChannels(channelCount, true);
        } catch (...) {
            zv::releaseDescriptor(pBuffer);
            throw;
        }
        // allocateChannels returns null for a count below 1, so the stored count becomes 0 to
        // match the absent array.
        pBuffer->iChannelCount = channelCount > 0 ? channelCount : 0;
        *ppBuffer = pBuffer;
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_CopyImageRequestBufferDesc(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags)
{
    return zv::dmrFrame(kCopyDesc, [&]() -> int {
        if (flags != 0)
            throw zv::EDeviceManagerError("'flags' must be 0", DEV_INPUT_PARAM_INVALID);
        zv::requireNotNull(pSrc, "pSrc");
        zv::requireNotNull(ppDst, "ppDst");
        // The new array first: a failed allocation leaves the destination as it was.
        ChannelData* pChannels = zv::allocateChannels(pSrc->iChannelCount, pSrc->pChannels == nullptr);
        // A source without an array gets zeroed records of its count instead of a copy. A count
        // below 1 yields a null array, which also keeps a negative count from being cast to a huge
        // size here.
        if (pChannels != nullptr && pSrc->pChannels != nullptr)
            std::memcpy(pChannels, pSrc->pChannels, static_cast<size_t>(pSrc->iChannelCount) * sizeof(ChannelData));
        ImageBuffer* pDst = *ppDst;
        // A null *ppDst asks for a new descriptor. Otherwise the caller's descriptor is reused at
        // its address and only its channel array is replaced.
        if (pDst == nullptr) {
            try {
                pDst = zv::allocateDescriptor();
            } catch (...) {
                // The new array has no owner yet, so it must be freed before the exception leaves.
                zv::freeChannels(pChannels);
                throw;
            }
        } else {
            zv::freeChannels(pDst->pChannels);
            pDst->pChannels = nullptr;
        }
        // This copies the source's pointers too. pChannels is replaced right after, because two
        // descriptors with one array would free it twice, while vpData goes on pointing at the
        // source's pixels.
        std::memcpy(pDst, pSrc, sizeof(ImageBuffer));
        pDst->pChannels = pChannels;
        *ppDst = pDst;
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_CopyImageBuffer(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags)
{
    return zv::dmrFrame(kCopyBuffer, [&]() -> int {
        // The nested export checks both pointers and flags, so pSrc and *ppDst may be dereferenced
        // below only after it has returned 0.
        const int result = DMR_CopyImageRequestBufferDesc(pSrc, ppDst, flags);
        if (result != 0)
            return result;
        ImageBuffer& copy = **ppDst;
        // The descriptor copy still points at the source's pixels. Without clearing it first, a
        // failed allocation would leave two descriptors with the same memory, and releasing both
        // images would free it twice.
        copy.vpData = nullptr;
        if (pSrc->iSize > 0 && pSrc->vpData != nullptr) {
            void* pPixels = std::malloc(static_cast<size_t>(pSrc->iSize));
            if (pPixels == nullptr)
                throw std::bad_alloc();
            std::memcpy(pPixels, pSrc->vpData, static_cast<size_t>(pSrc->iSize));
            copy.vpData = pPixels;
        }
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_ReleaseImageRequestBufferDesc(ImageBuffer** ppBuffer)
{
    return releaseDescriptorCounted(ppBuffer);
}

extern "C" QUANDOR_API int DMR_ReleaseImageBuffer(ImageBuffer** ppBuffer)
{
    return zv::dmrFrame(kReleaseBuffer, [&]() -> int {
        zv::requireNotNull(ppBuffer, "ppBuffer");
        // The pixels go back to the C heap with free, so vpData must have come from malloc, as it
        // does in DMR_AllocImageBuffer and DMR_CopyImageBuffer. A null *ppBuffer skips this step
        // and is reported by releaseDescriptorCounted.
        if (*ppBuffer != nullptr && (*ppBuffer)->vpData != nullptr) {
            std::free((*ppBuffer)->vpData);
            (*ppBuffer)->vpData = nullptr;
        }
        return releaseDescriptorCounted(ppBuffer);
    });
}

int64_t zv::requireAllocatableImageSize(TImageBufferPixelFormat pixelFormat, int64_t width, int64_t height)
{
    // Beyond INT_MAX pixels a line the product could overflow: no such image fits anyway.
    if (width > INT_MAX || height > INT_MAX)
        invalid(zv::sprintf("An image of %lld x %lld pixels in this format needs more than %d bytes",
                            static_cast<long long>(width), static_cast<long long>(height), INT_MAX));
    // At most 6 * INT_MAX * INT_MAX: no overflow in 64 bits.
    const ImageShape shape = shapeOf(pixelFormat, width, height);
    // The public record stores the size in 32 bits. An ibpfRGB888Packed image of 40000 x 20000
    // pixels needs 2400000000 bytes and is refused, since INT_MAX is 2147483647.
    if (shape.size > INT_MAX)
        invalid(zv::sprintf("An image of %lld x %lld pixels in this format needs %lld bytes, more than %d",
                            static_cast<long long>(width), static_cast<long long>(height),
                            static_cast<long long>(shape.size), INT_MAX));
    return shape.size;
}

extern "C" QUANDOR_API int DMR_AllocImageBuffer(ImageBuffer** ppBuffer, TImageBufferPixelFormat pixelFormat, int width,
                                                int height)
{
    return zv::dmrFrame(kAllocBuffer, [&]() -> int {
        // The order of the checks decides which error a caller sees when several arguments are
        // bad: size, format, width multiple, then the pointer.
        if (width < 1 || height < 1)
            invalid("Both 'width' and 'height' must be larger than 0");
        const int format = static_cast<int>(pixelFormat);
        if (format < ibpfAuto || format > kLastPixelFormat || format == kUnassignedPixelFormat)
            invalid(zv::sprintf("Invalid pixel format: %d", format));
        if (pixelFormat == ibpfRaw)
            invalid("'ibpfRaw' is not a valid pixel format for this operation");
        if (pixelFormat == ibpfAuto)
            invalid("'ibpfAuto' is not a valid pixel format for this operation");
        // Two pixels share three bytes in these formats, so an odd width would end a line in the
        // middle of a byte. This error is returned directly, where the checks above throw.
        if ((pixelFormat == ibpfMono12Packed_V1 || pixelFormat == ibpfMono12Packed_V2) && width % 2 != 0)
            return zv::reportErrorAtLine(kAllocBuffer, __LINE__, DMR_INVALID_PARAMETER,
                                         "For Mono12Packed_V1/V2 the width must be a multiple of 2");
        if (pixelFormat == ibpfYUV411_UYYVYY_Packed && width % 4 != 0)
            return zv::reportErrorAtLine(kAllocBuffer, __LINE__, DMR_INVALID_PARAMETER,
                                         "For YUV411_UYYVYY_Packed the width must be a multiple of 4");
        zv::requireNotNull(ppBuffer, "ppBuffer");
        // Called for its exception only. Once it has passed, the size and every offset and pitch
        // of the shape fit the 32-bit fields filled below.
        zv::requireAllocatableImageSize(pixelFormat, width, height);
        const ImageShape shape = shapeOf(pixelFormat, width, height);

        // The descriptor is made by allocateDescriptor and not through
        // DMR_AllocImageRequestBufferDesc, so that export's name is registered here by hand.
        zv::registerExportCall(kAllocDesc);
        ImageBuffer* pBuffer = zv::allocateDescriptor();
        try {
            pBuffer->pChannels = zv::allocateChannels(shape.channelCount, true);
            // The pixels are left uninitialised, while the descriptor and its channel records
            // start zeroed.
            pBuffer->vpData = std::malloc(static_cast<size_t>(shape.size));
            if (pBuffer->vpData == nullptr)
                throw std::bad_alloc();
        } catch (...) {
            // releaseDescriptor leaves vpData alone, which is enough here: the pixel allocation is
            // the last step that can fail in this block, and when it fails vpData is null.
            zv::releaseDescriptor(pBuffer);
            throw;
        }
        pBuffer->iChannelCount = shape.channelCount;
        pBuffer->iWidth = width;
        pBuffer->iHeight = height;
        pBuffer->pixelFormat = pixelFormat;
        pBuffer->iBytesPerPixel = shape.bytesPerPixel;
        pBuffer->iSize = static_cast<int32_t>(shape.size);
        for (int32_t c = 0; c < shape.channelCount; ++c) {
            const ChannelShape& channel = shape.channels[static_cast<size_t>(c)];
            ChannelData& record = pBuffer->pChannels[c];
            record.iChannelOffset = static_cast<int32_t>(channel.offset);
            record.iLinePitch = static_cast<int32_t>(channel.linePitch);
            record.iPixelPitch = static_cast<int32_t>(channel.pixelPitch);
            zv::writeChannelDesc(record, channel.pDesc);
        }
        *ppBuffer = pBuffer;
        return 0;
    });
}
