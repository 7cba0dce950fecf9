/*
 * Turns image buffers into buffers of an imaging library that is loaded at run time. buildImage is
 * the way in: it checks the image, reuses or frees the buffer handed to it, allocates one if
 * needed and has fill bring in the pixels. Depending on mode and format the buffer lies over the
 * image's own memory or gets a copy, as one plane or three. Conversions that need room of their
 * own share two sets of scratch planes, one for 8-bit and one for 16-bit samples, under a mutex
 * per set. Results are 0 or an error code, whereas the library calls tested here return 0 on
 * failure.
 */
#include "LegacyImageAdapter.h"

#include "dmrFrame.h"
#include "imageBufferLayout.h"
#include "quandorLibrary.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/mono12PackedPixels.h"
#include "falcrum/falcrum.h"
#include "mediaAdapters/runTimeLibraries.h"
#include "osAbstraction/CLibrary.h"

#include <array>
#include <cstring>
#include <mutex>

namespace zv {

namespace {

constexpr const char* kLibraryBaseName = "dolvent";
// Data types.
constexpr int32_t kDolvent8Bit = 2;
// Two bytes per sample, also for 10, 12 and 14-bit formats: their values occupy part of the 16
// bits.
constexpr int32_t kDolvent16Bit = 4;
constexpr int32_t kDolvent32Bit = 6;
// Usages of a one-plane buffer.
constexpr int32_t kUsagePlain = 1;
constexpr int32_t kUsageBayer = 15;
// The bayerParity of an image without a Bayer pattern; it selects the plain usage.
constexpr int32_t kNoBayerParity = -1;
// Controls and queries.
constexpr int32_t kControlBitsPerSample = 21;
constexpr int32_t kControlBayerParity = 207;
// Moves an existing buffer to other memory; buildImage uses it to attach a reused buffer to the
// next image.
constexpr int32_t kControlDataPointer = 208;
constexpr int32_t kInquireXSize = 0;
constexpr int32_t kInquireYSize = 1;
constexpr int32_t kInquireBands = 4;
constexpr int32_t kInquireDataType = 5;
constexpr int32_t kInquireUsage = 6;
// The access of a mapped plane.
constexpr int32_t kMapReadWrite = 2;
// Colour buffers get three planes whatever the image holds, so the fourth byte of
// ibpfRGBx888Packed has no place in them.
constexpr int32_t kThreePlanes = 3;

// Guards g_pInstance and g_libraryName.
std::mutex g_instanceMutex;
// Created by the first instance() call and kept until destroyInstance, even if its library could
// not be loaded.
std::unique_ptr<LegacyImageAdapter> g_pInstance;
std::string g_libraryName;

int32_t sampleBytes(int32_t dataType)
{
    // Values other than the two wider types count as one byte per sample.
    return dataType == kDolvent32Bit ? 4 : dataType == kDolvent16Bit ? 2 : 1;
}

// The formats that are converted, never handed over in their own memory.
bool needsConversion(TImageBufferPixelFormat format)
{
    // A format listed here needs a converting branch in fill. buildImage does not attach these
    // formats, even in attach mode, because the buffer could not read their samples as they lie in
    // the image.
    switch (format) {
    case ibpfYUV422Packed:
    case ibpfYUV422Planar:
    case ibpfYUV422_UYVYPacked:
    case ibpfMono12Packed_V2:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfMono12Packed_V1:
    case ibpfYUV411_UYYVYY_Packed:
        return true;
    default:
        return false;
    }
}

bool isMono16Bit(TImageBufferPixelFormat format)
{
    // The two packed 12-bit formats belong here because processMono12PackedData unpacks them to
    // two bytes per pixel: the buffer's type follows the result, not the source.
    return format == ibpfMono10 || format == ibpfMono12 || format == ibpfMono14 || format == ibpfMono16 ||
           format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2;
}

// The data type of the buffer a format gets; 0 for formats without one.
int32_t dataTypeOf(TImageBufferPixelFormat format)
{
    // Describes the samples in the destination, not in the image: ibpfBGR101010Packed_V2 packs
    // three samples into 32 bits, yet gets 16-bit planes. Allocation and validation both refuse a
    // format that yields 0.
    switch (format) {
    case ibpfMono8:
    case ibpfRGBx888Packed:
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
    case ibpfRGB888Packed:
    case ibpfYUV444Planar:
    case ibpfBGR888Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
    case ibpfYUV422Packed:
    case ibpfYUV422Planar:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV411_UYYVYY_Packed:
        return kDolvent8Bit;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        return kDolvent16Bit;
    case ibpfMono32:
        return kDolvent32Bit;
    default:
        return isMono16Bit(format) ? kDolvent16Bit : 0;
    }
}

bool isOnePlane(TImageBufferPixelFormat format)
{
    return format == ibpfMono8 || format == ibpfMono32 || isMono16Bit(format);
}

bool isPlanarFormat(TImageBufferPixelFormat format)
{
    return format == ibpfRGBx888Planar || format == ibpfRGB888Planar || format == ibpfYUV444Planar;
}

// An attached buffer sees plane k at k x width x height samples: the image must lie in its memory that way.
bool isLaidOutForAttach(const ImageBuffer& buffer)
{
    // An ibpfMono16 image of 640 x 480 needs a pitch of 1280. ibpfRGB888Planar of that size needs
    // a pitch of 640 and planes at 0, 307200 and 614400. The products are 64-bit so that large
    // sizes do not overflow.
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const int64_t width = buffer.iWidth;
    const int64_t plane = width * buffer.iHeight;
    if (isOnePlane(format) && !needsConversion(format))
        return buffer.pChannels[0].iLinePitch == width * sampleBytes(dataTypeOf(format));
    if (isPlanarFormat(format)) {
        for (int c = 0; c < kThreePlanes; ++c)
            if (buffer.pChannels[c].iLinePitch != width || buffer.pChannels[c].iChannelOffset != c * plane)
                return false;
    }
    // Interleaved formats pass with whatever pitch they have, since processInterleaved lays the
    // planes out itself.
    return true;
}

// Channel k of the memory of an interleaved format goes to plane kPlaneOf[k]: R, G, B for the RGB formats (whose
// packed memory holds B, G, R; BGR888Packed R, G, B), Y, U, V for the YUV formats (UYV: U, Y, V); RGBx888Packed's
// fourth byte to a plane of its own.
std::array<int, 4> planeOrderOf(TImageBufferPixelFormat format)
{
    // With the bytes 10, 20, 30 in ibpfRGB888Packed, 10 goes to plane 2, 20 to plane 1 and 30 to
    // plane 0. The entries must be a permutation, or two channels would share a plane and another
    // plane would stay unwritten.
    switch (format) {
    case ibpfRGBx888Packed:
        return {2, 1, 0, 3};
    case ibpfRGB888Packed:
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        return {2, 1, 0, 3};
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_UYV_10Packed:
        return {1, 0, 2, 3};
    default:
        return {0, 1, 2, 3};
    }
}

} // namespace

std::optional<int> getChannelBitDepth(TImageBufferPixelFormat format)
{
    // Counts the bits that carry the value, not those occupied in memory: a 12-bit format gives 12
    // whether it is packed or stored in two bytes. allocateVEXLORBuffer passes the number on as
    // the bits per sample of 16-bit buffers.
    switch (format) {
    case ibpfMono8:
    case ibpfRGBx888Packed:
    case ibpfYUV422Packed:
    case ibpfRGBx888Planar:
    case ibpfRGB888Packed:
    case ibpfYUV444Planar:
    case ibpfYUV422Planar:
    case ibpfYUV422_UYVYPacked:
    case ibpfBGR888Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
    case ibpfRGB888Planar:
        return 8;
    case ibpfMono10:
    case ibpfRGB101010Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        return 10;
    case ibpfMono12:
    case ibpfRGB121212Packed:
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return 12;
    case ibpfMono14:
    case ibpfRGB141414Packed:
        return 14;
    case ibpfMono16:
    case ibpfRGB161616Packed:
        return 16;
    case ibpfMono32:
        return 32;
    default:
        quandorLog().writeError("%s: Error! Unsupported pixel format: %d.\n", "getChannelBitDepth",
                                static_cast<int>(format));
        return std::nullopt;
    }
}

// Keeps the memory while count and size fit, so a run of equal images allocates once. The planes
// then still hold the previous image, and callers must write whatever is read later. The number of
// planes does not shrink: after 3 planes, a request for 1 plane of another size makes 3 of the new
// size. Call it with the mutex held, and take plane pointers after it, because a change can move
// the data.
void LegacyImageAdapter::ScratchPlanes::prepare(size_t count, size_t size)
{
    if (planes.size() < count || planeSize != size) {
        planes.assign(std::max(count, planes.size()), std::vector<uint8_t>(size));
        planeSize = size;
    }
}

LegacyImageAdapter::LegacyImageAdapter(const std::string& name)
{
    // An empty name, the state unless a test sets one, selects the default library.
    m_pLibrary = std::make_unique<CLibrary>(name.empty() ? kLibraryBaseName : name.c_str(), name.empty());
    if (!m_pLibrary->isLoaded()) {
        // Construction does not throw for a missing library: the code stays in initError_, and
        // buildImage returns it before it reaches a function pointer.
        initError_ = DMR_LIBRARY_NOT_FOUND;
        setDeviceManagerLastError(initError_, sprintf("'%s' could not be loaded", m_pLibrary->getPath()));
        return;
    }
    // The first missing symbol ends the list and leaves the later pointers unresolved; initError_
    // then keeps buildImage from using them. A further library function needs its line in this
    // list.
    try {
        const CLibrary& library = *m_pLibrary;
        pDLV_BufAlloc_ = resolveRequiredSymbol<DLV_BufAllocFunction>(library, "DLV_BufAlloc");
        pDLV_BufAlloc2D_ = resolveRequiredSymbol<DLV_BufAlloc2DFunction>(library, "DLV_BufAlloc2D");
        pDLV_BufControl_ = resolveRequiredSymbol<DLV_BufControlFunction>(library, "DLV_BufControl");
        pDLV_BufInquire_ = resolveRequiredSymbol<DLV_BufInquireFunction>(library, "DLV_BufInquire");
        pDLV_PutBufDataEx_ = resolveRequiredSymbol<DLV_PutBufDataExFunction>(library, "DLV_PutBufDataEx");
        pDLV_BufFree_ = resolveRequiredSymbol<DLV_BufFreeFunction>(library, "DLV_BufFree");
        pDLV_GetErrorCode_ = resolveRequiredSymbol<DLV_GetErrorCodeFunction>(library, "DLV_GetErrorCode");
        pDLV_GetPtrEx_ = resolveRequiredSymbol<DLV_GetPtrExFunction>(library, "DLV_GetPtrEx");
        pDLV_ReleasePtrEx_ = resolveRequiredSymbol<DLV_ReleasePtrExFunction>(library, "DLV_ReleasePtrEx");
    } catch (const EExportedSymbolNotFound& error) {
        initError_ = error.getErrorCode();
        setDeviceManagerLastError(initError_, error.getErrorString());
    }
}

LegacyImageAdapter::~LegacyImageAdapter() = default;

LegacyImageAdapter& LegacyImageAdapter::instance()
{
    // The lock covers the creation, so two first callers do not load the library twice. The
    // reference outlives the lock: it is valid until destroyInstance, which must not run while a
    // caller still uses it.
    std::scoped_lock lock(g_instanceMutex);
    if (!g_pInstance)
        g_pInstance = std::make_unique<LegacyImageAdapter>(g_libraryName);
    return *g_pInstance;
}

void LegacyImageAdapter::destroyInstance()
{
    // Declared before the lock and therefore destroyed after it: the adapter and its library
    // object go away without g_instanceMutex being held. A later instance() call creates a new
    // adapter.
    std::unique_ptr<LegacyImageAdapter> pAdapter;
    std::scoped_lock lock(g_instanceMutex);
    pAdapter = std::move(g_pInstance);
}

void LegacyImageAdapter::setLibraryNameForTesting(const std::string& name)
{
    // Takes effect when the next adapter is created; an existing one keeps its library.
    std::scoped_lock lock(g_instanceMutex);
    g_libraryName = name;
}

int LegacyImageAdapter::fail(const char* function, int line, int code, const std::string& text) const
{
    return reportErrorAtLine(function, line, code, text);
}

// *phBuffer is both input and output: kNoBuffer asks for a new buffer, another value is a buffer
// to reuse or to free first, as mode says. If a step after the allocation fails, the new handle is
// still left in *phBuffer.
int LegacyImageAdapter::buildImage(const ImageBuffer* pBuffer, int32_t bayerParity, int64_t* phBuffer, uint32_t mode)
{
    if (initError_ != 0)
        return initError_;
    if (pBuffer == nullptr)
        return setDeviceManagerLastError(DMR_INVALID_PARAMETER, "Invalid value for 'pSrcBuf'(NULL)");
    if (phBuffer == nullptr)
        return setDeviceManagerLastError(DMR_INVALID_PARAMETER, "Invalid value for 'hDstBuf'(NULL)");
    const ImageBuffer& buffer = *pBuffer;
    // Comes before a buffer is freed or allocated, so an image that is refused here leaves the
    // caller's buffer untouched. The copy loops further down read by pitch and offset without
    // range tests of their own.
    const std::string fault = findImageBufferLayoutFault(buffer);
    if (!fault.empty())
        return fail("buildImage", __LINE__, DEV_INPUT_PARAM_INVALID, fault);
    const bool isReuse = (mode & kModeReuse) != 0;
    if (*phBuffer != kNoBuffer) {
        if (isReuse) {
            // A buffer that does not fit is refused, not replaced, and stays with the caller.
            const int mismatch = validateVEXLORDestinationBuffer(buffer, bayerParity, *phBuffer);
            if (mismatch != 0)
                return mismatch;
        } else {
            // The handle is cleared along with it, so a failing allocation does not leave the
            // caller with a freed one.
            pDLV_BufFree_(*phBuffer);
            *phBuffer = kNoBuffer;
        }
    }
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const bool isAttachWanted = (mode & kModeAttach) != 0;
    // Attaching needs a format whose samples the buffer can use where they lie. A format without a
    // data type is left to allocateVEXLORBuffer, which reports it.
    bool isAttachable = isAttachWanted && !needsConversion(format) && dataTypeOf(format) != 0;
    if (isAttachable && !isLaidOutForAttach(buffer)) {
        quandorLog().writeWarning("%s: The lines of this '%s' image do not lie as a buffer in its memory needs them: "
                                  "the image is copied.\n",
                                  "buildImage", getImageBufferPixelFormatName(format));
        isAttachable = false;
    }
    // Handed over if isAttachable holds; with null in its place the pixels are copied. The image's
    // memory has to stay valid for as long as an attached buffer is in use.
    DolventAttachRecord record;
    record.pData = buffer.vpData;
    bool isAttached = false;
    if (*phBuffer == kNoBuffer) {
        const int allocated =
            allocateVEXLORBuffer(buffer, bayerParity, phBuffer, isAttachWanted, isAttachable ? &record : nullptr);
        if (allocated != 0)
            return allocated;
        isAttached = isAttachable;
    } else if (isAttachable) {
        // A reused buffer moves to this image's memory only in attach mode: otherwise it keeps its own.
        void* pData = buffer.vpData;
        // The control takes the address of the pointer, not the pointer itself.
        if (pDLV_BufControl_(*phBuffer, kControlDataPointer, &pData) == 0)
            return fail("buildImage", __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Failed to set new data pointer(code: %d)", pDLV_GetErrorCode_()));
        isAttached = true;
    }
    // An attached buffer goes through fill too, because interleaved pixels still have to be split
    // into planes within its memory.
    return fill(buffer, *phBuffer, isAttached);
}

// Makes one plane for mono formats and three for the rest, then tells the library what the data
// type alone does not say: the Bayer parity and the number of used bits.
int LegacyImageAdapter::allocateVEXLORBuffer(const ImageBuffer& buffer, int32_t bayerParity, int64_t* phBuffer,
                                             bool isAttachWanted, DolventAttachRecord* pAttachRecord)
{
    constexpr const char* kFunction = "allocateVEXLORBuffer";
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const char* pName = getImageBufferPixelFormatName(format);
    if (format == ibpfRaw || format == ibpfAuto)
        return fail(kFunction, __LINE__, DEV_UNSUPPORTED_PARAMETER,
                    sprintf("Pixel format '%s' is not supported by this function", pName));
    const int32_t dataType = dataTypeOf(format);
    if (dataType == 0)
        return fail(kFunction, __LINE__, DEV_UNSUPPORTED_PARAMETER,
                    sprintf("Unsupported pixel format value(%s(%d))", pName, static_cast<int>(format)));
    // Attach mode with a format that must be converted: the packed mono formats and
    // ibpfBGR101010Packed_V2 are refused, while the YUV formats log an error line and go on with a
    // buffer of their own. buildImage passes no record in either case.
    if (isAttachWanted && needsConversion(format)) {
        switch (format) {
        case ibpfMono12Packed_V1:
        case ibpfMono12Packed_V2:
        case ibpfBGR101010Packed_V2:
            return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Can't use user data pointer for pixel format '%s'", pName));
        case ibpfYUV422_10Packed:
        case ibpfYUV422_UYVY_10Packed:
            quandorLog().writeError("%s: Error! Can't use user data pointer for pixel format '%s'.\n", kFunction,
                                    pName);
            break;
        default:
            quandorLog().writeError("%s: Error! Can't use user data pointer for this pixel format '%s'.\n", kFunction,
                                    pName);
            break;
        }
    }
    const int32_t width = buffer.iWidth;
    const int32_t height = buffer.iHeight;
    const bool hasParity = bayerParity != kNoBayerParity;
    if (isOnePlane(format)) {
        const bool isMono16 = isMono16Bit(format);
        const char* pKind = isMono16 ? "(2 byte mono): " : "";
        // A parity makes this a Bayer buffer, with ibpfMono32 as the exception: it stays plain and
        // returns below before a parity is set.
        const int32_t usage = hasParity && format != ibpfMono32 ? kUsageBayer : kUsagePlain;
        if (pDLV_BufAlloc2D_(phBuffer, width, height, dataType, usage, pAttachRecord) == 0)
            return fail(
                kFunction, __LINE__, DEV_INTERNAL_ERROR,
                sprintf("%sCan't allocate buffer for pixel format '%s'(code: %d)", pKind, pName, pDLV_GetErrorCode_()));
        if (format == ibpfMono32)
            return 0;
        int32_t parity = bayerParity;
        if (hasParity && pDLV_BufControl_(*phBuffer, kControlBayerParity, &parity) == 0)
            return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("%sCan't set Bayer parity (%d) for pixel format '%s'(code: %d)", pKind, bayerParity,
                                pName, pDLV_GetErrorCode_()));
        if (!isMono16)
            return 0;
        // ibpfMono12 and its two packed forms state 12 here, ibpfMono10 states 10. The formats
        // that reach this line have a depth, so 16 is the fallback for one added later.
        int32_t bits = getChannelBitDepth(format).value_or(16);
        if (pDLV_BufControl_(*phBuffer, kControlBitsPerSample, &bits) == 0)
            return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("(2 byte mono): Failed to set bits per sample property for pixel format '%s'(code: %d)",
                                pName, pDLV_GetErrorCode_()));
        return 0;
    }
    // bayerParity plays no part in buffers with three planes.
    if (pDLV_BufAlloc_(phBuffer, width, height, kThreePlanes, 1, 1, dataType, 1, pAttachRecord) == 0)
        return fail(
            kFunction, __LINE__, DEV_INTERNAL_ERROR,
            sprintf("(3 planes): Can't allocate buffer for pixel format '%s'(code: %d)", pName, pDLV_GetErrorCode_()));
    // 8-bit planes use their full range and need no statement of used bits; the two 10-bit 4:2:2
    // formats are left without one as well.
    if (dataType != kDolvent16Bit || format == ibpfYUV422_10Packed || format == ibpfYUV422_UYVY_10Packed)
        return 0;
    int32_t bits = getChannelBitDepth(format).value_or(16);
    if (pDLV_BufControl_(*phBuffer, kControlBitsPerSample, &bits) == 0)
        return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("(3 planes): Failed to set bits per sample property for pixel format '%s'(code: %d)", pName,
                            pDLV_GetErrorCode_()));
    return 0;
}

// Asks an existing buffer for its properties and compares them with what the image needs. The
// buffer is not changed, so a mismatch leaves it usable for other images.
int LegacyImageAdapter::validateVEXLORDestinationBuffer(const ImageBuffer& buffer, int32_t bayerParity, int64_t hBuffer)
{
    constexpr const char* kFunction = "validateVEXLORDestinationBuffer";
    struct Check
    {
        int32_t query;
        const char* pQueryName;
        int32_t expected;
        const char* pWhat;
    };
    const int32_t dataType = dataTypeOf(buffer.pixelFormat);
    // Walked in order, and the first mismatch or failed query ends the check, so the order decides
    // which error is reported. For an ibpfMono8 image of 640 x 480 without parity the buffer must
    // answer plain usage, 640, 480, the image's channel count and the 8-bit type.
    const std::array<Check, 5> checks = {{
        {kInquireUsage, "DLV_USAGETYPE", bayerParity != kNoBayerParity ? kUsageBayer : kUsagePlain, "type"},
        {kInquireXSize, "DLV_XSIZE", buffer.iWidth, "width"},
        {kInquireYSize, "DLV_YSIZE", buffer.iHeight, "height"},
        {kInquireBands, "DLV_NB_BANDS", buffer.iChannelCount, "bands"},
        {kInquireDataType, "DLV_DATATYPE", dataType, "data type"},
    }};
    for (const Check& check : checks) {
        // Tested when its turn comes, so a different size is reported ahead of an unhandled
        // format.
        if (check.query == kInquireDataType && dataType == 0)
            return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Unhandled pixel format(is: %d)", static_cast<int>(buffer.pixelFormat)));
        int32_t value = 0;
        if (pDLV_BufInquire_(hBuffer, check.query, &value) == 0)
            return fail(
                kFunction, __LINE__, DEV_INTERNAL_ERROR,
                sprintf("Failed to call DLV_BufInquire for %s(code: %d)", check.pQueryName, pDLV_GetErrorCode_()));
        if (value != check.expected)
            return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Buffer %s mismatch(is: %d, must be %d)", check.pWhat, value, check.expected));
    }
    return 0;
}

bool LegacyImageAdapter::copyPlane(const ImageBuffer& buffer, int64_t hBuffer, int c, int32_t dataType)
{
    const ChannelData& channel = buffer.pChannels[c];
    // Formats that are not planar are read from vpData itself. The pitch passed below lets the
    // library step over padding at the line ends.
    const int32_t offset = isPlanarFormat(buffer.pixelFormat) ? channel.iChannelOffset : 0;
    return pDLV_PutBufDataEx_(hBuffer, 0, 0, c, 0, 0, buffer.iWidth, buffer.iHeight, 0, channel.iLinePitch,
                              static_cast<const uint8_t*>(buffer.vpData) + offset, dataType) != 0;
}

// Picks the route by format. Mono and planar images are copied as they are, or left alone when
// attached; interleaved ones are split in both cases; the converting branches take no isAttached,
// since buildImage does not attach their formats. A format that gets a data type in dataTypeOf
// needs a case here, or buildImage allocates a buffer and then fails.
int LegacyImageAdapter::fill(const ImageBuffer& buffer, int64_t hBuffer, bool isAttached)
{
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const char* pName = getImageBufferPixelFormatName(format);
    switch (format) {
    case ibpfMono8:
        if (isAttached || copyPlane(buffer, hBuffer, 0, kDolvent8Bit))
            return 0;
        return fail("buildImage", __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("Can't copy mono8 data(code: %d)", pDLV_GetErrorCode_()));
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        if (isAttached || copyPlane(buffer, hBuffer, 0, kDolvent16Bit))
            return 0;
        return fail("buildImage", __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("Can't copy 2 byte per pixel mono data(code: %d)", pDLV_GetErrorCode_()));
    case ibpfMono32:
        if (isAttached || copyPlane(buffer, hBuffer, 0, kDolvent32Bit))
            return 0;
        return fail("buildImage", __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("Can't copy %s data(code: %d)", pName, pDLV_GetErrorCode_()));
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
    case ibpfYUV444Planar:
        // Attached planes already lie where the buffer looks for them, which isLaidOutForAttach
        // has checked. A fourth plane in ibpfRGBx888Planar is not copied.
        for (int c = 0; c < kThreePlanes && !isAttached; ++c) {
            if (!copyPlane(buffer, hBuffer, c, kDolvent8Bit))
                return fail(
                    "buildImage", __LINE__, format == ibpfYUV444Planar ? DEV_UNSUPPORTED_PARAMETER : DEV_INTERNAL_ERROR,
                    sprintf("Can't copy plane %d of pixel format '%s'(code: %d)", c, pName, pDLV_GetErrorCode_()));
        }
        return 0;
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        return processInterleaved(buffer, hBuffer, isAttached);
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfYUV411_UYYVYY_Packed:
        return convertYUVBuffer(buffer, hBuffer);
    case ibpfYUV422Planar:
        return convertYUV422PlanarBuffer(buffer, hBuffer);
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return processMono12PackedData(buffer, hBuffer);
    case ibpfBGR101010Packed_V2:
        return processBGR101010PackedV2Data(buffer, hBuffer);
    case ibpfRaw:
    case ibpfAuto:
        return fail("buildImage", __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("Format '%s' is not supported by this function", pName));
    default:
        return fail("buildImage", __LINE__, DEV_UNSUPPORTED_PARAMETER,
                    sprintf("Unsupported pixel format value(%d)", static_cast<int>(format)));
    }
}

// There are two ways to the planes. An attached buffer shares the image's memory, so the pixels
// are split into scratch planes and written back over the image. Otherwise the library maps its
// own planes and the split goes straight into them.
int LegacyImageAdapter::processInterleaved(const ImageBuffer& buffer, int64_t hBuffer, bool isAttached)
{
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const bool isFourChannels = format == ibpfRGBx888Packed;
    const bool is16Bit = dataTypeOf(format) == kDolvent16Bit;
    const int channels = isFourChannels ? 4 : kThreePlanes;
    const char* pFunction = isFourChannels ? "buildImage" : is16Bit ? "process_16u_C3_Data" : "process_8u_C3_Data";
    const char* pName = getImageBufferPixelFormatName(format);
    const int32_t sampleSize = is16Bit ? 2 : 1;
    const int32_t sourceStep = buffer.pChannels[0].iLinePitch;
    auto* pData = static_cast<uint8_t*>(buffer.vpData);
    // The OR lets one test of the lowest bit cover address and pitch: with an odd pitch such as
    // 1925, every second line would start at an odd address. The samples are read as Ipp16u, which
    // needs even ones.
    if (is16Bit && ((reinterpret_cast<uintptr_t>(pData) | static_cast<uintptr_t>(sourceStep)) & 1) != 0)
        return fail(pFunction, __LINE__, DEV_INPUT_PARAM_INVALID,
                    sprintf("The 16-bit samples of this '%s' image do not start at even addresses", pName));
    const std::array<int, 4> planeOf = planeOrderOf(format);
    const IppiSize roi{buffer.iWidth, buffer.iHeight};
    ScratchPlanes& scratch = is16Bit ? m_scratch16 : m_scratch8;
    // Held to the end of the method, because the scratch planes are in use up to the last copy.
    std::scoped_lock scratchLock(scratch.mutex);
    // Reorders the plane pointers instead of the pixels: channel k is written to plane planeOf[k],
    // so for ibpfRGB888Packed the targets are planes 2, 1 and 0. pPlanes needs an entry for each
    // channel, and the one step holds for all of them.
    const auto split = [&](uint8_t* const* pPlanes, int step) -> int {
        std::array<uint8_t*, 4> destination{};
        for (int k = 0; k < channels; ++k)
            destination[static_cast<size_t>(k)] = pPlanes[planeOf[static_cast<size_t>(k)]];
        if (isFourChannels)
            return ippiCopy_8u_C4P4R(pData, sourceStep, destination.data(), step, roi);
        if (is16Bit)
            return ippiCopy_16u_C3P3R(reinterpret_cast<const Ipp16u*>(pData), sourceStep,
                                      reinterpret_cast<Ipp16u* const*>(destination.data()), step, roi);
        return ippiCopy_8u_C3P3R(pData, sourceStep, destination.data(), step, roi);
    };
    // 4 x 2 pixels make lines of 4 bytes and planes of 8, or 8 and 16 with 16-bit samples. Padding
    // of the image's lines is not included.
    const size_t lineBytes = static_cast<size_t>(buffer.iWidth) * static_cast<size_t>(sampleSize);
    const size_t planeBytes = lineBytes * static_cast<size_t>(buffer.iHeight);
    if (isAttached) {
        // The buffer lies in the image's memory: split into scratch planes, then lay them over the image one after
        // another.
        scratch.prepare(static_cast<size_t>(channels), planeBytes);
        std::array<uint8_t*, 4> planes{};
        for (int k = 0; k < channels; ++k)
            planes[static_cast<size_t>(k)] = scratch.planes[static_cast<size_t>(k)].data();
        const int status = split(planes.data(), static_cast<int>(lineBytes));
        if (status != 0)
            return fail(pFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf(isFourChannels
                                    ? "Splitting packed format into planes for pixel format '%s' failed(code: %d)"
                                    : "Splitting packed format into planes failed for pixel format '%s'(code: %d)",
                                pName, status));
        // Splitting directly onto the image would overwrite pixels not yet read, hence the scratch
        // planes. With 4 x 2 pixels of ibpfRGB888Packed the planes land at bytes 0, 8 and 16; the
        // fourth plane of ibpfRGBx888Packed follows at 24, behind those the buffer sees. Together
        // they take no more room than the interleaved lines did. The caller's image is no longer
        // interleaved afterwards.
        for (int k = 0; k < channels; ++k)
            std::memcpy(pData + static_cast<size_t>(k) * planeBytes, planes[static_cast<size_t>(k)], planeBytes);
        return 0;
    }
    std::array<uint8_t*, 4> planes{};
    std::array<int32_t, kThreePlanes> pitches{};
    int mapped = 0;
    // Shared by the failing and the normal path; it gives back the planes counted in mapped.
    const auto releaseMapped = [&] {
        for (int k = 0; k < mapped; ++k)
            pDLV_ReleasePtrEx_(hBuffer, kMapReadWrite, 0, 0, k, 0, 0, buffer.iWidth, buffer.iHeight,
                               planes[static_cast<size_t>(k)]);
    };
    // mapped goes up once a plane is accepted, so it is both the index of the current plane and
    // the number of those to release.
    for (; mapped < kThreePlanes; ++mapped) {
        void* pPlane = nullptr;
        const size_t k = static_cast<size_t>(mapped);
        // The IPP copy takes a single step for its target planes, so the pitches must agree, and a
        // mapped line must have room for lineBytes.
        if (pDLV_GetPtrEx_(hBuffer, kMapReadWrite, 0, 0, mapped, 0, 0, buffer.iWidth, buffer.iHeight, &pPlane,
                           &pitches[k]) == 0 ||
            pPlane == nullptr || pitches[k] != pitches[0] || pitches[k] < static_cast<int32_t>(lineBytes)) {
            // Read before the planes are released, as those calls may change the library's error
            // code.
            const int32_t error = pDLV_GetErrorCode_();
            releaseMapped();
            return fail(pFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Can't retrieve plane pointer for pixel format '%s'(code: %d)", pName, error));
        }
        planes[k] = static_cast<uint8_t*>(pPlane);
    }
    // The four-channel copy needs a fourth target although the buffer has three planes; what it
    // receives is not used.
    if (isFourChannels) {
        // The fourth byte goes to a scratch plane of the mapped planes' pitch.
        scratch.prepare(1, static_cast<size_t>(pitches[0]) * static_cast<size_t>(buffer.iHeight));
        planes[3] = scratch.planes[0].data();
    }
    const int status = split(planes.data(), pitches[0]);
    // Stands ahead of the status test, so a failed split does not leave the planes mapped.
    releaseMapped();
    if (status != 0)
        return fail(pFunction, __LINE__, DEV_INTERNAL_ERROR,
                    sprintf(isFourChannels
                                ? "Splitting packed format into planes(fast) for pixel format '%s' failed(code: %d)"
                                : "Splitting packed format into planes(fast) failed for pixel format '%s'(code: %d)",
                            pName, status));
    return 0;
}

// The caller holds the mutex of scratch across this call; without it another image could overwrite
// the planes while they are copied.
int LegacyImageAdapter::putScratchPlanes(const ImageBuffer& buffer, int64_t hBuffer, const ScratchPlanes& scratch,
                                         int count, int32_t dataType, const char* function)
{
    // Scratch planes carry no padding, so the pitch is the width in bytes: 1280 for 640 samples of
    // 16 bits.
    const int32_t pitch = buffer.iWidth * sampleBytes(dataType);
    for (int k = 0; k < count; ++k) {
        if (pDLV_PutBufDataEx_(hBuffer, 0, 0, k, 0, 0, buffer.iWidth, buffer.iHeight, 0, pitch,
                               scratch.planes[static_cast<size_t>(k)].data(), dataType) == 0)
            return fail(function, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Can't copy plane %d of pixel format '%s'(code: %d)", k,
                                getImageBufferPixelFormatName(buffer.pixelFormat), pDLV_GetErrorCode_()));
    }
    return 0;
}

// Spreads packed samples over Y, U and V planes of full size, because the buffer's three planes
// have equal dimensions: pixels of a group each get a copy of the chroma they share. The planes
// are built in scratch memory and then handed over by putScratchPlanes.
int LegacyImageAdapter::convertYUVBuffer(const ImageBuffer& buffer, int64_t hBuffer)
{
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const bool is16Bit = dataTypeOf(format) == kDolvent16Bit;
    const bool is411 = format == ibpfYUV411_UYYVYY_Packed;
    const size_t sampleSize = is16Bit ? 2 : 1;
    const size_t width = static_cast<size_t>(buffer.iWidth);
    // Whole pairs (4:2:2) or groups of four (4:1:1) only; the rest of a line stays 0.
    const size_t groupPixels = is411 ? 4 : 2;
    // Width 5 in 4:2:2 gives 4 and width 10 in 4:1:1 gives 8. A cut-off group may lack its chroma
    // samples, so it is not read.
    const size_t converted = width / groupPixels * groupPixels;
    const size_t lineBytes = width * sampleSize;
    const auto* pData = static_cast<const uint8_t*>(buffer.vpData);
    const ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
    ScratchPlanes& scratch = is16Bit ? m_scratch16 : m_scratch8;
    std::scoped_lock scratchLock(scratch.mutex);
    scratch.prepare(kThreePlanes, lineBytes * static_cast<size_t>(buffer.iHeight));
    std::array<uint8_t*, kThreePlanes> planes{};
    for (size_t k = 0; k < planes.size(); ++k)
        planes[k] = scratch.planes[k].data();
    for (int y = 0; y < buffer.iHeight; ++y) {
        const uint8_t* pLine = pData + y * pitch;
        const size_t lineStart = static_cast<size_t>(y) * lineBytes;
        for (size_t x = 0; x < converted; ++x) {
            // Positions count samples from the start of the line, hence the factor sampleSize.
            // memcpy copes with 16-bit samples at odd addresses, so the alignment test of
            // processInterleaved is not needed here.
            const YUVPositions at = packedYUVPositions(format, x);
            const size_t out = lineStart + x * sampleSize;
            std::memcpy(planes[0] + out, pLine + at.y * sampleSize, sampleSize);
            std::memcpy(planes[1] + out, pLine + at.u * sampleSize, sampleSize);
            std::memcpy(planes[2] + out, pLine + at.v * sampleSize, sampleSize);
        }
        // Needed because the scratch planes may still hold an earlier image. For width 5 with
        // 16-bit samples, 2 bytes from offset 8 of the line are cleared; for a width of whole
        // groups the length is 0.
        for (uint8_t* pPlane : planes)
            std::memset(pPlane + lineStart + converted * sampleSize, 0, (width - converted) * sampleSize);
    }
    return putScratchPlanes(buffer, hBuffer, scratch, kThreePlanes, is16Bit ? kDolvent16Bit : kDolvent8Bit,
                            is411 ? "convertYUV411PackedBuffer" : "convertYUV422PackedBuffer");
}

// Widens the chroma planes to the luma's width, as the buffer's planes all have the same size.
// Both chroma planes go through one scratch plane, one after the other.
int LegacyImageAdapter::convertYUV422PlanarBuffer(const ImageBuffer& buffer, int64_t hBuffer)
{
    constexpr const char* kFunction = "buildImage";
    const char* pName = getImageBufferPixelFormatName(buffer.pixelFormat);
    const ChannelData& luma = buffer.pChannels[0];
    const auto* pData = static_cast<const uint8_t*>(buffer.vpData);
    // Luma has full resolution already and goes to plane 0 straight from the image, before the
    // scratch mutex is taken.
    if (pDLV_PutBufDataEx_(hBuffer, 0, 0, 0, 0, 0, buffer.iWidth, buffer.iHeight, 0, luma.iLinePitch,
                           pData + luma.iChannelOffset, kDolvent8Bit) == 0)
        return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("Can't copy plane 0 for pixel format '%s'(code: %d)", pName, pDLV_GetErrorCode_()));
    const size_t width = static_cast<size_t>(buffer.iWidth);
    std::scoped_lock scratchLock(m_scratch8.mutex);
    // Room for one widened plane is enough: U is put into the buffer before V overwrites it.
    m_scratch8.prepare(1, width * static_cast<size_t>(buffer.iHeight));
    uint8_t* pWide = m_scratch8.planes[0].data();
    for (int c = 1; c < kThreePlanes; ++c) {
        const ChannelData& channel = buffer.pChannels[c];
        for (int y = 0; y < buffer.iHeight; ++y) {
            const uint8_t* pLine = pData + channel.iChannelOffset + static_cast<ptrdiff_t>(y) * channel.iLinePitch;
            uint8_t* pOut = pWide + static_cast<size_t>(y) * width;
            // Doubles the samples: width 5 reads chroma 0, 0, 1, 1, 2, so a chroma line must hold
            // half the width, rounded up.
            for (size_t x = 0; x < width; ++x)
                pOut[x] = pLine[x / 2];
        }
        // The pitch is the plain width, as the widened lines follow each other without padding.
        if (pDLV_PutBufDataEx_(hBuffer, 0, 0, c, 0, 0, buffer.iWidth, buffer.iHeight, 0, buffer.iWidth, pWide,
                               kDolvent8Bit) == 0)
            return fail(kFunction, __LINE__, DEV_INTERNAL_ERROR,
                        sprintf("Can't copy plane %d for pixel format '%s'(code: %d)", c, pName, pDLV_GetErrorCode_()));
    }
    return 0;
}

// Unpacks the 12-bit pixels into a scratch plane of two bytes per pixel and copies that into the
// buffer's single plane. allocateVEXLORBuffer has declared 12 used bits for a new buffer.
int LegacyImageAdapter::processMono12PackedData(const ImageBuffer& buffer, int64_t hBuffer)
{
    // The two formats pack their bits differently; the reader is chosen once, ahead of the loop.
    const auto read = buffer.pixelFormat == ibpfMono12Packed_V1 ? ReadMono12Packed_V1Pixel : ReadMono12Packed_V2Pixel;
    const auto* pData = static_cast<const uint8_t*>(buffer.vpData);
    const int32_t pixels = buffer.iWidth * buffer.iHeight;
    std::scoped_lock scratchLock(m_scratch16.mutex);
    // 640 x 480 pixels take 614400 bytes. The loop writes the whole plane, so contents left from
    // an earlier image do not matter.
    m_scratch16.prepare(1, 2 * static_cast<size_t>(pixels));
    uint8_t* pOut = m_scratch16.planes[0].data();
    for (int32_t n = 0; n < pixels; ++n) {
        const uint16_t value = read(pData, n);
        std::memcpy(pOut + 2 * static_cast<size_t>(n), &value, sizeof(value));
    }
    if (pDLV_PutBufDataEx_(hBuffer, 0, 0, 0, 0, 0, buffer.iWidth, buffer.iHeight, 0, 2 * buffer.iWidth, pOut,
                           kDolvent16Bit) == 0)
        return fail("processMono12PackedData", __LINE__, DEV_INTERNAL_ERROR,
                    sprintf("Can't copy plane 0 for pixel format '%s'(code: %d)",
                            getImageBufferPixelFormatName(buffer.pixelFormat), pDLV_GetErrorCode_()));
    return 0;
}

// Writes straight into the planes mapped by the library and so needs neither scratch memory nor
// its mutex. A failure is kept in result instead of being returned at once, so that planes mapped
// before it still reach the release loop at the end.
int LegacyImageAdapter::processBGR101010PackedV2Data(const ImageBuffer& buffer, int64_t hBuffer)
{
    std::array<uint8_t*, kThreePlanes> planes{};
    std::array<int32_t, kThreePlanes> pitches{};
    int mapped = 0;
    int result = 0;
    for (; mapped < kThreePlanes; ++mapped) {
        void* pPlane = nullptr;
        const size_t k = static_cast<size_t>(mapped);
        // Unlike in processInterleaved the pitches may differ, because the loop below steps
        // through each plane by its own. A line must have room for two bytes per pixel.
        if (pDLV_GetPtrEx_(hBuffer, kMapReadWrite, 0, 0, mapped, 0, 0, buffer.iWidth, buffer.iHeight, &pPlane,
                           &pitches[k]) == 0 ||
            pPlane == nullptr || pitches[k] < 2 * buffer.iWidth) {
            result = fail("buildImage", __LINE__, DEV_INTERNAL_ERROR,
                          sprintf("Can't retrieve plane pointer for pixel format '%s'(code: %d)",
                                  getImageBufferPixelFormatName(buffer.pixelFormat), pDLV_GetErrorCode_()));
            break;
        }
        planes[k] = static_cast<uint8_t*>(pPlane);
    }
    if (result == 0) {
        const auto* pData = static_cast<const uint8_t*>(buffer.vpData);
        const ptrdiff_t pitch = buffer.pChannels[0].iLinePitch;
        for (int y = 0; y < buffer.iHeight; ++y) {
            const uint8_t* pLine = pData + y * pitch;
            for (size_t x = 0; x < static_cast<size_t>(buffer.iWidth); ++x) {
                // The word 0x00100C05 gives 5 from bits 0 to 9, 3 from bits 10 to 19 and 1 from
                // bits 20 to 29, for planes 0, 1 and 2; the top two bits are dropped. The word is
                // read in the machine's byte order, and memcpy allows a line to start at any
                // address.
                uint32_t word = 0;
                std::memcpy(&word, pLine + 4 * x, sizeof(word));
                for (size_t k = 0; k < planes.size(); ++k) {
                    const auto sample = static_cast<uint16_t>((word >> (10 * k)) & 0x3FF);
                    std::memcpy(planes[k] + static_cast<ptrdiff_t>(y) * pitches[k] + 2 * x, &sample, sizeof(sample));
                }
            }
        }
    }
    // Runs after success and failure alike; mapped counts the planes accepted above, so it is 0 if
    // the first one was refused.
    for (int k = 0; k < mapped; ++k)
        pDLV_ReleasePtrEx_(hBuffer, kMapReadWrite, 0, 0, k, 0, 0, buffer.iWidth, buffer.iHeight,
                           planes[static_cast<size_t>(k)]);
    return result;
}

} // namespace zv
