// Fitting the request's image layout to a delivered buffer, and the buffer parts of multi-part, GenDC and JPEG
// payloads. Every size from the producer is checked before it is used.
#include "gentlconsumer/CGenICamDeviceData.h"
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/bufferPartList.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <cstdint>
#include <limits>

namespace zv {
namespace {

// Serves two purposes: it is the mark of a failed producer query, and in ResizeImageLayout it is a
// required size that no layout can satisfy.
constexpr uint64_t kAllOnes = std::numeric_limits<uint64_t>::max();
// Decides which part type numbering systemPartDataType applies.
constexpr uint64_t kPayloadTypeGenDC = 11;

bool isKnownNamespace(uint64_t pixelFormatNamespace)
{
    // Only for these namespaces is the pixel size taken from the format code; with others,
    // lineBytes counts one byte per pixel.
    return pixelFormatNamespace == 1 || pixelFormatNamespace == kPixelFormatNamespacePFNC32;
}

uint32_t bitsPerPixel(uint64_t pixelFormat)
{
    return GigEVision::GetPixelSizeInBits(static_cast<uint32_t>(pixelFormat));
}

// Bytes of one line: padding + width x bits per pixel / 8 for a known code, else padding + width.
bool lineBytes(uint64_t pixelFormatNamespace, uint64_t pixelFormat, uint64_t width, uint64_t paddingX, uint64_t& line)
{
    // With a known code, 640 pixels of 12 bits are 7680 bits, so 960 bytes, and a padding of 8
    // gives a line of 968. With an unknown code the same line counts as 648.
    uint64_t pixels = width;
    if (isKnownNamespace(pixelFormatNamespace) && pixelFormat != 0) {
        // The product is in bits and can overflow although the byte count would fit; such a width
        // is refused, not wrapped. The variable holds bytes again only after the division.
        if (__builtin_mul_overflow(width, uint64_t{bitsPerPixel(pixelFormat)}, &pixels))
            return false;
        pixels /= 8;
    }
    return !__builtin_add_overflow(pixels, paddingX, &line);
}

// The system's part data type of a producer's part data type.
int32_t systemPartDataType(uint64_t payloadType, uint64_t dataType)
{
    // GenDC part types are passed through by value, but only those listed; others become unknown
    // so that HandleMultiPartData does not interpret them.
    if (payloadType == kPayloadTypeGenDC) {
        switch (dataType) {
        case bpdtGenDCGenICamChunkData:
        case bpdtGenDCGenICamXML:
        case bpdtGenDC2DImage:
        case bpdtGenDCJPEG:
        case bpdtGenDCJPEG2000:
        case bpdtGenDCH264:
            return static_cast<int32_t>(dataType);
        default:
            return bpdtUnknown;
        }
    }
    // Outside GenDC, the values 1 to 9 are the same in both numberings. The JPEG types and the
    // chunk type 1000 lie beyond that range and are mapped one by one.
    if (dataType >= 1 && dataType <= 9)
        return static_cast<int32_t>(dataType);
    if (dataType == kPartDataTypeJPEG)
        return bpdtJPEG;
    if (dataType == kPartDataTypeJPEG2000)
        return bpdtJPEG2000;
    if (dataType == 1000)
        return bpdtGenICamChunkData;
    return bpdtUnknown;
}

int64_t toInt64(uint64_t value)
{
    // Saturates instead of casting: a field left at all ones by a failed query becomes the largest
    // int64_t and not -1.
    return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : static_cast<int64_t>(value);
}

bool fitsUInt32(uint64_t value)
{
    // Has to be asked before a 64-bit producer value is cast to uint32_t; a cast alone would drop
    // the upper bits and make a huge size look small.
    return value <= std::numeric_limits<uint32_t>::max();
}

} // namespace

// Gives the bytes a layout needs, without line padding. For 640x480 that is 307200 in raw format
// and 1228800 in the planar RGBx format, which counts four bytes per pixel.
uint64_t CGenTLFunc::LayoutBytes(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
{
    // One factor is widened first, as 70000 x 70000 would already overflow 32 bits.
    const uint64_t pixels = uint64_t{width} * height;
    if (format == ibpfRaw)
        return pixels;
    if (format == ibpfRGBx888Planar)
        return pixels * 4;
    return GetRequiredBufferSize(format, width, height);
}

bool CGenTLFunc::ComputeDeliveredImageBytes(uint64_t pixelFormatNamespace, uint64_t pixelFormat, uint64_t width,
                                            uint64_t height, uint64_t paddingX, uint64_t paddingY, uint64_t& total)
{
    // All ones is what a failed producer query leaves: no geometry at all.
    if (width == kAllOnes || height == kAllOnes || paddingX == kAllOnes || paddingY == kAllOnes)
        return false;
    // The horizontal padding counts for each line, the vertical one once as bytes at the end. An
    // 8-bit image of 640x480 with paddings 8 and 16 needs 648 x 480 + 16 = 311056 bytes. On a
    // false return the total may be unset or half computed and must not be used.
    uint64_t line = 0;
    return lineBytes(pixelFormatNamespace, pixelFormat, width, paddingX, line) &&
           !__builtin_mul_overflow(height, line, &total) && !__builtin_add_overflow(total, paddingY, &total);
}

uint64_t CGenTLFunc::GetBufferSize(uint32_t streamIndex)
{
    // The size known to the stream channel has priority; the feature-based one is the fallback for
    // a missing channel or one that cannot tell. A result of 0 can mean that neither source gave a
    // size, so callers have to expect it.
    StreamChannelData* const pChannel = m_streamChannels.Get(streamIndex);
    size_t size = 0;
    if (pChannel != nullptr && pChannel->GetPayloadSize(size))
        return size;
    try {
        return GetStreamPayloadSize(streamIndex);
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "GetBufferSize", __LINE__, GetLogWriter());
    }
    return 0;
}

// Each pitch is computed from the format's default and not from the current pitch, so repeated
// calls do not add the padding twice, and a padding of 0 restores the defaults. A default pitch of
// 640 with a padding of 8 becomes 648.
void CGenTLFunc::AdjustLinePitches(uint64_t paddingX, CProcHead& head)
{
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    if (pLayout == nullptr)
        return;
    for (int c = 0; c < pLayout->GetChannelEntryCount(); ++c) {
        // Added in 64 bits so that a large padding shows up in the range check below instead of
        // wrapping.
        const uint64_t pitch =
            uint64_t{GetDefaultLinePitch(pLayout->GetPixelFormat(), pLayout->GetWidth(), c)} + paddingX;
        // A pitch beyond 32 bits cannot describe a line of this layout.
        if (fitsUInt32(pitch) && pitch != pLayout->GetLinePitch(c))
            pLayout->SetLinePitch(static_cast<uint32_t>(pitch), c);
    }
}

// Path for a buffer that holds one image and no parts. It compares the reported geometry with the
// layout before anything is fitted.
void CGenTLFunc::HandleImageData(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg, CImageLayout2D& layout)
{
    head.SetBufferPartCount(0);
    // A reference, not a copy: the corrupt mark set through msg.info below is seen by the later
    // test of info.frameCorrupt.
    const BufferInfoFullRecord& info = msg.info;
    uint64_t total = 0;
    // The total is compared only if the computation succeeded, since the or-condition stops at a
    // failure. Either outcome marks the frame corrupt, and the layout then stays untouched.
    if (!ComputeDeliveredImageBytes(info.pixelFormatNamespace, info.pixelFormat, info.width, info.height,
                                    info.xPadding, info.yPadding, total) ||
        total > layout.GetImageSize())
        msg.info.frameCorrupt = 1;
    // Part index -1 stands for the whole buffer and the offset 0 for its start, in contrast to the
    // calls made for single parts.
    if (info.noNewData == 0 && info.frameCorrupt == 0)
        HandleImageDataDescribedByLayoutPointer(head, layout, -1, info.sizeFilled, info.pixelFormatNamespace,
                                                info.pixelFormat, info.xOffset, info.yOffset, info.width, info.height,
                                                info.xPadding, 0, &msg);
}

void CGenTLFunc::HandleImageDataDescribedByLayoutPointer(ProcHeadGenTLConsumer& head, CImageLayout2D& layout,
                                                         int64_t partIndex, uint64_t dataSize,
                                                         uint64_t pixelFormatNamespace, uint64_t pixelFormat,
                                                         uint64_t offsetX, uint64_t offsetY, uint64_t width,
                                                         uint64_t height, uint64_t paddingX, uint64_t bufferOffset,
                                                         GenTLBufferMsg* pMsg)
{
    // A layout without a buffer counts as capacity 0, so any reported data at all is then too
    // much.
    CBuffer* const pBuffer = layout.GetBuffer();
    const uint64_t capacity = pBuffer != nullptr ? pBuffer->GetAllocatedSize() : 0;
    if (capacity < dataSize) {
        GetLogWriter().writeError("%s(%d): Reported captured buffer(%p) of procHead %d size(%zu) exceeds allocated "
                                  "buffer size(%zu).\n",
                                  "HandleImageDataDescribedByLayoutPointer", __LINE__,
                                  pBuffer != nullptr ? static_cast<void*>(pBuffer->GetBufferPointer()) : nullptr,
                                  head.GetRequestNr(), static_cast<size_t>(dataSize), static_cast<size_t>(capacity));
        // The layout no longer describes what the producer reported.
        if (pMsg != nullptr)
            pMsg->info.frameCorrupt = 1;
    } else {
        // Both the format and the geometry have to match for the layout to be kept. A width or
        // height of 0 counts as a match.
        const auto ns = static_cast<int32_t>(pixelFormatNamespace);
        const TImageBufferPixelFormat format = PixelFormatToImageBufferFormat(ns, pixelFormat);
        const bool sameGeometry = (width == 0 || width == layout.GetWidth()) &&
                                  (height == 0 || height == layout.GetHeight()) && format == layout.GetPixelFormat();
        if (!sameGeometry) {
            // Taken before the resize, because a successful resize gives the layout a new and
            // possibly smaller image size. The padding check further down needs the old limit.
            const uint64_t rememberedSize = layout.GetImageSize();
            // First pass: fit the layout to what the producer reported.
            bool fitted = ResizeImageLayout(layout, pixelFormatNamespace, pixelFormat, paddingX, format, width, height,
                                            bufferOffset, 0);
            if (!fitted) {
                auto* pData = dynamic_cast<CGenICamDeviceData*>(GetData(head.GetRequestNr()));
                if (pData != nullptr) {
                    // Second pass: fall back to the geometry and format prepared for this request,
                    // but only if the layout differs from them. An expected width or height of 0
                    // is unknown and does not count as a difference.
                    const auto expectedWidth = static_cast<uint32_t>(pData->m_width);
                    const auto expectedHeight = static_cast<uint32_t>(pData->m_height);
                    if (pData->m_pixelFormat != layout.GetPixelFormat() ||
                        (expectedWidth != 0 && expectedWidth != layout.GetWidth()) ||
                        (expectedHeight != 0 && expectedHeight != layout.GetHeight()))
                        fitted = ResizeImageLayout(layout, pixelFormatNamespace, pixelFormat, paddingX,
                                                   pData->m_pixelFormat, expectedWidth, expectedHeight, bufferOffset,
                                                   1);
                }
            }
            // A layout left as it was describes an earlier image, not this one.
            if (!fitted && pMsg != nullptr)
                pMsg->info.frameCorrupt = 1;
            // The padded image, behind its offset, must stay inside what the layout held: the memory never moves.
            uint64_t padding = 0;
            uint64_t padded = 0;
            uint64_t end = 0;
            // An 8-bit image of 640x480 has 307200 bytes; a padding of 8 per line adds 3840,
            // giving 311040. With an offset of 1000 the end is 312040, which is accepted if the
            // layout held at least that much before. Each step is checked for overflow, and on any
            // miss the image size stays without the padding.
            if (paddingX != 0 && !__builtin_mul_overflow(paddingX, height, &padding) &&
                !__builtin_add_overflow(layout.GetImageSize(), padding, &padded) &&
                !__builtin_add_overflow(padded, bufferOffset, &end) && rememberedSize >= end) {
                // The image size is raised first because GetSizeWithFooter, used for the buffer
                // below, is read from the layout.
                layout.SetImageSize(padded);
                try {
                    if (CBuffer* pSized = layout.GetBuffer())
                        pSized->SizeBuffer(layout.GetSizeWithFooter());
                } catch (const Ezv& e) {
                    GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "HandleImageDataDescribedByLayoutPointer",
                                              e.getErrorString().c_str(), e.getErrorCode());
                    if (pMsg != nullptr)
                        pMsg->info.frameCorrupt = 1;
                }
            }
        }
        // Also runs when the geometry was unchanged, as the padding can differ from one frame to
        // the next while size and format stay the same.
        AdjustLinePitches(paddingX, head);
    }
    // Reached on the error branch too: offsets and selected part are recorded even for a frame
    // that was marked corrupt.
    if (CImageLayout2D* pRequestLayout = head.GetCurrentLayout()) {
        pRequestLayout->SetAttribute(ilaOffsetX, static_cast<int32_t>(offsetX));
        pRequestLayout->SetAttribute(ilaOffsetY, static_cast<int32_t>(offsetY));
    }
    head.SetSelectedBufferPart(partIndex);
}

bool CGenTLFunc::ResizeImageLayout(CImageLayout2D& layout, uint64_t pixelFormatNamespace, uint64_t pixelFormat,
                                   uint64_t paddingX, TImageBufferPixelFormat format, uint64_t width, uint64_t height,
                                   uint64_t bufferOffset, uint32_t pass)
{
    // True for a format code that is known but has no matching layout format. Such an image is
    // kept as raw bytes, with the line length in bytes as its width.
    const bool isRaw = format == ibpfRaw && isKnownNamespace(pixelFormatNamespace) && pixelFormat != 0;
    uint64_t rawLine = 0;
    // Starts at the impossible size, so a case that cannot be computed below, such as a width
    // beyond 32 bits, is refused by the size comparison without a check of its own.
    uint64_t required = kAllOnes;
    if (fitsUInt32(width) && fitsUInt32(height)) {
        if (format != ibpfRaw) {
            required = LayoutBytes(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        } else if (isRaw && lineBytes(pixelFormatNamespace, pixelFormat, width, paddingX, rawLine) &&
                   fitsUInt32(rawLine) && __builtin_mul_overflow(rawLine, height, &required)) {
            // Reached only when the multiplication overflows. If it succeeds, the condition itself
            // has already stored the product: 640 pixels of 12 bits with a padding of 8 make a
            // line of 968 and, for 480 lines, 464640 bytes.
            required = kAllOnes;
        } else if (!isRaw) {
            // Raw bytes of an unknown code: one byte per pixel, as the layout counts them.
            required = LayoutBytes(ibpfRaw, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        }
    }
    // The image has to fit behind its offset: 307200 bytes at offset 100000 need 407200.
    if (__builtin_add_overflow(required, bufferOffset, &required))
        required = kAllOnes;
    // The offset is limited to the int range because SetDataOffset is called with an int.
    // Returning here leaves the layout as it was, so the caller can try its second pass.
    if (required > layout.GetImageSize() || bufferOffset > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        GetLogWriter().writeError("%s: Invalid buffer parameters(%s(%dx%d)). These parameters would need a larger "
                                  "buffer(%zu bytes) than currently allocated(%zu bytes)(pass %u).\n",
                                  "ResizeImageLayout", GetPixelFormatAsString(format), static_cast<int>(width),
                                  static_cast<int>(height), static_cast<size_t>(required),
                                  static_cast<size_t>(layout.GetImageSize()), pass + 1);
        return false;
    }
    try {
        // The offset is set only where memory exists; it lets the layout point at a part inside
        // the delivered buffer without copying the image.
        if (CBuffer* pBuffer = layout.GetBuffer(); pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr)
            pBuffer->SetDataOffset(static_cast<int>(bufferOffset));
        // The raw case allocates the padded line length as width, so the padding is already part
        // of the image there.
        if (isRaw)
            layout.Allocate(ibpfRaw, static_cast<uint32_t>(rawLine), static_cast<uint32_t>(height));
        else
            layout.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "ResizeImageLayout", e.getErrorString().c_str(),
                                  e.getErrorCode());
        return false;
    }
    return true;
}

void CGenTLFunc::HandleMultiPartData(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg, CImageLayout2D& layout,
                                     ChunkDecodingContext& context, bool describeImage)
{
    // A message without a part array counts as zero parts, whatever its count field says.
    const size_t partCount = msg.parts ? msg.partCount : 0;
    head.SetBufferPartCount(static_cast<uint32_t>(partCount));
    // Only the first usable image part may shape the request's layout; later ones are recorded as
    // parts and leave it alone.
    bool described = false;
    for (size_t i = 0; i < partCount; ++i) {
        const BufferPartRecord& part = msg.parts[i];
        const auto ns = static_cast<int32_t>(part.dataFormatNamespace);
        BufferPartInfo description;
        // Points into the producer's memory; no data is copied, so the address is only good as
        // long as the buffer is held.
        description.pAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(part.base));
        description.size = toInt64(part.dataSize);
        // The payload type belongs to the lookup, since the same number can mean different things
        // in GenDC and in plain multi-part data.
        description.dataType = systemPartDataType(msg.info.payloadType, part.dataType);
        description.width = toInt64(part.width);
        // The recorded height is the delivered one, while the size check and the channel layout
        // below use the nominal height of the part.
        description.height = toInt64(part.deliveredImageHeight);
        description.offsetX = toInt64(part.xOffset);
        description.offsetY = toInt64(part.yOffset);
        description.paddingX = toInt64(part.xPadding);
        description.sourceID = toInt64(part.sourceID);
        description.regionID = toInt64(part.regionID);
        description.groupID = toInt64(part.dataPurposeID);
        bool describeChannels = false;
        switch (description.dataType) {
        case bpdtUnknown:
            description.pixelFormat = static_cast<int32_t>(part.dataFormat);
            break;
        case bpdt2DImage:
        case bpdt2DPlaneBiplanar:
        case bpdt2DPlaneTriplanar:
        case bpdt2DPlaneQuadplanar:
        case bpdtGenDC2DImage: {
            uint64_t line = 0;
            uint64_t needed = 0;
            // The part must hold all its lines: 480 lines of 648 bytes need 311040, and a smaller
            // dataSize marks the whole frame corrupt.
            if (!lineBytes(part.dataFormatNamespace, part.dataFormat, part.width, part.xPadding, line) ||
                __builtin_mul_overflow(part.height, line, &needed) || part.dataSize < needed)
                msg.info.frameCorrupt = 1;
            // The mark is shared by all parts, so one bad image part also ends the handling of the
            // image parts after it. The break leaves only the switch; the part is still recorded
            // at the end of the loop.
            if (msg.info.frameCorrupt != 0)
                break;
            if (describeImage && !described) {
                // Without new data the layout is not touched, yet the part still counts as the
                // described one.
                if (msg.info.noNewData == 0) {
                    // The part must lie behind the buffer's start, within 32 bits of it.
                    if (part.base < msg.info.base || !fitsUInt32(part.base - msg.info.base)) {
                        // Testing the order first keeps the unsigned difference from wrapping: a
                        // part in front of the buffer's start would otherwise look like a huge
                        // offset.
                        msg.info.frameCorrupt = 1;
                        break;
                    }
                    // The difference of the two base addresses becomes the data offset of the
                    // layout. A part at 4096 bytes behind the buffer's start is described with the
                    // offset 4096.
                    HandleImageDataDescribedByLayoutPointer(
                        head, layout, static_cast<int64_t>(i), part.dataSize, part.dataFormatNamespace,
                        part.dataFormat, part.xOffset, part.yOffset, part.width, part.height, part.xPadding,
                        part.base - msg.info.base, &msg);
                    SetBufferBayerAttribute(head, part.dataFormat);
                }
                described = true;
            }
            describeChannels = true;
            break;
        }
        case bpdt3DImage:
        case bpdt3DPlaneBiplanar:
        case bpdt3DPlaneTriplanar:
        case bpdt3DPlaneQuadplanar:
        case bpdtConfidenceMap:
            // These parts get channel details but never shape the request's layout, and their size
            // is not compared with their geometry here.
            describeChannels = true;
            break;
        case bpdtJPEG:
        case bpdtJPEG2000:
        case bpdtGenDCJPEG:
        case bpdtGenDCJPEG2000:
            // Compressed images are recorded with the translated layout format but without
            // channels or pitches, as their lines have no fixed length.
            description.pixelFormat = PixelFormatToImageBufferFormat(ns, part.dataFormat);
            break;
        case bpdtGenDCGenICamXML:
        case bpdtGenDCH264:
            description.pixelFormat = static_cast<int32_t>(part.dataFormat);
            break;
        case bpdtGenICamChunkData:
        case bpdtGenDCGenICamChunkData:
            description.pixelFormat = static_cast<int32_t>(part.dataFormat);
            // Chunk data is decoded at once, while the part's place in the list is known; the
            // context is shared by all parts of the frame.
            HandleMultiPartOrGenDCChunkData(head, part, i, msg, context);
            break;
        default:
            break;
        }
        // Width and height are cast to 32 bits below, so a part beyond that range is recorded
        // without channel details.
        if (describeChannels && fitsUInt32(part.width) && fitsUInt32(part.height)) {
            const TImageBufferPixelFormat format = PixelFormatToImageBufferFormat(ns, part.dataFormat);
            const auto width = static_cast<uint32_t>(part.width);
            const auto height = static_cast<uint32_t>(part.height);
            const int channelCount = GetChannelCount(format);
            description.channelCount = channelCount;
            // Each list gets one entry per channel in the same order, so index c means the same
            // channel in all of them.
            for (int c = 0; c < channelCount; ++c) {
                description.linePitches.push_back(
                    toInt64(uint64_t{GetDefaultLinePitch(format, width, c)} + part.xPadding));
                description.channelOffsets.push_back(GetDefaultChannelOffset(format, width, height, channelCount, c));
                description.channelDescs.push_back(GetChannelDesc(format, c));
                description.channelBitDepths.push_back(GetChannelBitDepth(format, c));
                description.pixelPitches.push_back(GetPixelPitch(format, c));
            }
            // Replaces the producer's format code by the translated layout format, the one the
            // channel values above were computed for.
            description.pixelFormat = format;
            description.bayerMosaicParity = GetBayerParity(ns, part.dataFormat);
            description.bytesPerPixel = GetBytesPerPixel(format);
        }
        // Runs for corrupt and unknown parts as well, so the recorded parts match the count set
        // before the loop. The last argument is true only if both the format namespace and the
        // width are non-zero.
        head.SetBufferPartInfo(static_cast<uint32_t>(i), description, ns != 0 && part.width != 0);
    }
}

} // namespace zv
