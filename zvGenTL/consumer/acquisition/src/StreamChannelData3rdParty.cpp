// The stream channel for producers of other makers: their buffer information and queueing.
#include "gentlconsumer/StreamChannelData3rdParty.h"

#include "base/LogMsgWriter.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

#include <cstring>

namespace zv {
namespace {

// Fallback with every bit set, which ReadPOD copies byte by byte. In a 64-bit field it reads as
// 18446744073709551615, so a pixel format, width or height whose query failed can't be mistaken
// for a real 0.
constexpr uint64_t kAllOnes = ~uint64_t{0};
constexpr uint64_t kZero = 0;
constexpr uint64_t kImagePayload = PAYLOAD_TYPE_IMAGE;

// Selects the payload types for which DoGetBufferInfo asks whether an image is present. For other
// known types that query is skipped and imagePresent keeps the value it had.
bool isImageOrChunkPayload(uint64_t payloadType)
{
    return payloadType == PAYLOAD_TYPE_IMAGE || payloadType == PAYLOAD_TYPE_CHUNK_DATA ||
           payloadType == PAYLOAD_TYPE_CHUNK_ONLY;
}

} // namespace

StreamChannelData3rdParty::~StreamChannelData3rdParty()
{
    // While this body runs the object is still of this class, so virtual calls made during the
    // teardown can reach its overrides. From a base class destructor they no longer could.
    Destroy();
}

// Changes nothing on the device: the arguments are ignored and the log entry is the only effect.
void StreamChannelData3rdParty::ConfigureGEVAutoNegotiation(bool /*enable*/, uint32_t /*mode*/, DEV_HANDLE /*hDev*/)
{
    Log().writeInformation(
        "%s: This GenTL producer(%s) does not allow to configure auto negotiation of the max. packet "
        "size but might do this internally.\n",
        "ConfigureGEVAutoNegotiation", Producer()->GetLibraryPath());
}

// Reads one fixed-size value straight into the caller's field. Success and "not implemented" come
// back without a log entry and leave msg.valid alone, so an optional query a producer lacks
// doesn't spoil the message. Other errors are logged, clear msg.valid and apply the fallback if
// there is one. The fallback must be at least size bytes long, because that many are copied from
// it.
GC_ERROR StreamChannelData3rdParty::ReadPOD(BUFFER_HANDLE hBuf, BUFFER_INFO_CMD cmd, void* pValue, size_t size,
                                            GenTLBufferMsg& msg, const void* pFallback)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t bytes = size;
    const GC_ERROR result = Producer()->pDSGetBufferInfo_(GetStreamHandle(), hBuf, cmd, &type, pValue, &bytes);
    // With "not implemented" the fallback is not applied either, so the field keeps its earlier
    // content. Callers that care must preset the field or test the result.
    if (result == GC_ERR_SUCCESS || result == GC_ERR_NOT_IMPLEMENTED)
        return result;
    Log().writeError("%s(%d): ERROR during call to DSGetBufferInfo( %p %p, %s, %s, %p, %d ): %s.\n", "GetBufferPODInfo",
                     __LINE__, GetStreamHandle(), hBuf, BufferInfoCmdToString(cmd), InfoDatatypeToString(type), pValue,
                     static_cast<int>(size), GCErrorToString(result));
    msg.valid = false;
    if (pFallback != nullptr)
        std::memcpy(pValue, pFallback, size);
    return result;
}

GC_ERROR StreamChannelData3rdParty::DoGetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg)
{
    BufferInfoFullRecord& info = msg.info;
    GenTLProducerAdapter& producer = *Producer();
    ReadPOD(hBuf, BUFFER_INFO_USER_PTR, &info.userPointer, sizeof(info.userPointer), msg, nullptr);
    // Preset to 1 so that a producer without this query has its buffers treated as new. With 0
    // they would all be dropped below.
    bool8_t newData = 1;
    ReadPOD(hBuf, BUFFER_INFO_NEW_DATA, &newData, sizeof(newData), msg, nullptr);
    info.noNewData = newData != 0 ? 0 : 1;
    // A buffer without new data ends here with success but an invalid message, and only the user
    // pointer and noNewData have been filled in. Callers have to look at msg.valid as well as the
    // result.
    if (info.noNewData != 0) {
        msg.valid = false;
        return GC_ERR_SUCCESS;
    }
    ReadPOD(hBuf, BUFFER_INFO_IS_INCOMPLETE, &info.isIncomplete, sizeof(info.isIncomplete), msg, nullptr);
    ReadPOD(hBuf, BUFFER_INFO_SIZE_FILLED, &info.sizeFilled, sizeof(info.sizeFilled), msg, nullptr);
    info.dataSize = info.sizeFilled;
    ReadPOD(hBuf, BUFFER_INFO_FRAMEID, &info.frameID, sizeof(info.frameID), msg, nullptr);
    // False for "not implemented" too, where kImagePayload is not copied. That is why the tests
    // below check this flag first and don't rely on payloadType alone.
    const bool payloadTypeRead = ReadPOD(hBuf, BUFFER_INFO_PAYLOADTYPE, &info.payloadType, sizeof(info.payloadType),
                                         msg, &kImagePayload) == GC_ERR_SUCCESS;
    if (!payloadTypeRead || isImageOrChunkPayload(info.payloadType))
        ReadPOD(hBuf, BUFFER_INFO_IMAGEPRESENT, &info.imagePresent, sizeof(info.imagePresent), msg, nullptr);
    // An unknown payload type is treated as an image. For example, chunk data with imagePresent 1
    // gets its image fields read, while chunk data with imagePresent 0 skips them.
    const bool readsImage = !payloadTypeRead || info.payloadType == PAYLOAD_TYPE_IMAGE ||
                            (info.imagePresent != 0 && info.payloadType != PAYLOAD_TYPE_MULTI_PART &&
                             info.payloadType != PAYLOAD_TYPE_GENDC);
    if (readsImage) {
        // Offsets and paddings fall back to 0, a usable default, while format and size fall back
        // to all ones. In both cases the failed read has already made the message invalid.
        ReadPOD(hBuf, BUFFER_INFO_XOFFSET, &info.xOffset, sizeof(info.xOffset), msg, &kZero);
        ReadPOD(hBuf, BUFFER_INFO_YOFFSET, &info.yOffset, sizeof(info.yOffset), msg, &kZero);
        ReadPOD(hBuf, BUFFER_INFO_XPADDING, &info.xPadding, sizeof(info.xPadding), msg, &kZero);
        ReadPOD(hBuf, BUFFER_INFO_YPADDING, &info.yPadding, sizeof(info.yPadding), msg, &kZero);
        ReadPOD(hBuf, BUFFER_INFO_PIXELFORMAT, &info.pixelFormat, sizeof(info.pixelFormat), msg, &kAllOnes);
        ReadPOD(hBuf, BUFFER_INFO_PIXELFORMAT_NAMESPACE, &info.pixelFormatNamespace, sizeof(info.pixelFormatNamespace),
                msg, &kZero);
        ReadPOD(hBuf, BUFFER_INFO_WIDTH, &info.width, sizeof(info.width), msg, &kAllOnes);
        ReadPOD(hBuf, BUFFER_INFO_HEIGHT, &info.height, sizeof(info.height), msg, &kAllOnes);
        ReadPOD(hBuf, BUFFER_INFO_IMAGEOFFSET, &info.imageOffset, sizeof(info.imageOffset), msg, &kZero);
    }
    // Covers a skipped image block, a failed query and a producer that reports 0, so later code
    // never sees namespace 0 from here.
    if (info.pixelFormatNamespace == 0)
        info.pixelFormatNamespace = kPixelFormatNamespacePFNC32;
    ReadPOD(hBuf, BUFFER_INFO_BASE, &info.base, sizeof(info.base), msg, nullptr);
    bool timestampRead = false;
    // Calls the producer directly instead of through ReadPOD, because a failure here is no error:
    // it must neither be logged nor invalidate the message. The plain timestamp is read instead,
    // and timestampIsNs is then not set.
    if (producer.SupportsGenTLVersion(1, 4)) {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        uint64_t timestamp = 0;
        size_t size = sizeof(timestamp);
        if (producer.pDSGetBufferInfo_(GetStreamHandle(), hBuf, BUFFER_INFO_TIMESTAMP_NS, &type, &timestamp, &size) ==
            GC_ERR_SUCCESS) {
            info.timestamp = timestamp;
            info.timestampIsNs = 1;
            timestampRead = true;
        }
    }
    if (!timestampRead)
        ReadPOD(hBuf, BUFFER_INFO_TIMESTAMP, &info.timestamp, sizeof(info.timestamp), msg, nullptr);
    const uint8_t noChunks = 0;
    ReadPOD(hBuf, BUFFER_INFO_CONTAINS_CHUNKDATA, &info.containsChunkData, sizeof(info.containsChunkData), msg,
            &noChunks);
    // Chunk details are read by payload type from 1.2 on, and by the chunk flag from 1.4 on. A
    // producer that supports 1.2 but not 1.4 and delivers an image payload with the flag set is
    // therefore not asked for them.
    if ((producer.SupportsGenTLVersion(1, 2) && info.payloadType == PAYLOAD_TYPE_CHUNK_DATA) ||
        (producer.SupportsGenTLVersion(1, 4) && info.containsChunkData != 0)) {
        ReadPOD(hBuf, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE, &info.deliveredChunkPayloadSize,
                sizeof(info.deliveredChunkPayloadSize), msg, nullptr);
        ReadPOD(hBuf, BUFFER_INFO_CHUNKLAYOUTID, &info.chunkLayoutID, sizeof(info.chunkLayoutID), msg, &kZero);
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR StreamChannelData3rdParty::DoGetMultiPartBufferInfo(BUFFER_HANDLE hBuf, uint32_t partIndex,
                                                             GenTLBufferMsg& msg)
{
    if (partIndex >= msg.partCount || Producer()->pDSGetBufferPartInfo_ == nullptr)
        return GC_ERR_INVALID_INDEX;
    BufferPartRecord& part = msg.parts[partIndex];
    // Indexed by the command value in the loop below, so the order must follow the
    // BUFFER_PART_INFO_CMD numbering, starting with base at 0. Swapping two entries would silently
    // store values in the wrong fields.
    uint64_t* const fields[] = {&part.base,
                                &part.dataSize,
                                &part.dataType,
                                &part.dataFormat,
                                &part.dataFormatNamespace,
                                &part.width,
                                &part.height,
                                &part.xOffset,
                                &part.yOffset,
                                &part.xPadding,
                                &part.sourceID,
                                &part.deliveredImageHeight,
                                &part.regionID,
                                &part.dataPurposeID};
    // Region and data purpose IDs are requested only from producers supporting 1.6. Older ones
    // stop at index 11, the delivered image height, and the last two fields stay untouched.
    const int32_t lastCommand = Producer()->SupportsGenTLVersion(1, 6) ? BUFFER_PART_INFO_DATA_PURPOSE_ID
                                                                       : BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT;
    GC_ERROR last = GC_ERR_SUCCESS;
    for (int32_t cmd = BUFFER_PART_INFO_BASE; cmd <= lastCommand; ++cmd) {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // Read into a local first, so a failed query leaves the part's field as it was.
        uint64_t value = 0;
        size_t size = sizeof(value);
        last = Producer()->pDSGetBufferPartInfo_(GetStreamHandle(), hBuf, partIndex,
                                                 static_cast<BUFFER_PART_INFO_CMD>(cmd), &type, &value, &size);
        if (last == GC_ERR_SUCCESS) {
            *fields[cmd] = value;
            continue;
        }
        // Source, region and data purpose IDs may be unavailable for a part without harm. The same
        // code for another field, such as the width, counts as an error.
        const bool tolerated =
            last == GC_ERR_NOT_AVAILABLE && (cmd == BUFFER_PART_INFO_SOURCE_ID || cmd == BUFFER_PART_INFO_REGION_ID ||
                                             cmd == BUFFER_PART_INFO_DATA_PURPOSE_ID);
        if (tolerated)
            continue;
        Log().writeError("%s(%d): ERROR during call to DSGetBufferPartInfo( %p %p, %u, %s, %s, %p, %d ): %s.\n",
                         "GetBufferPartPODInfo", __LINE__, GetStreamHandle(), hBuf, partIndex,
                         BufferPartInfoCmdToString(cmd), InfoDatatypeToString(type), static_cast<void*>(fields[cmd]),
                         static_cast<int>(sizeof(value)), GCErrorToString(last));
        // The loop carries on after an error so the remaining fields still get filled. Since the
        // next pass overwrites last, msg.valid is what preserves an earlier failure.
        msg.valid = false;
    }
    return last;
}

bool StreamChannelData3rdParty::HasBuffersInUse()
{
    uint64_t count = 0;
    size_t size = sizeof(count);
    // A successful answer is final, even if it is 0. The started count is consulted only when the
    // queued count can't be read, and if both queries fail the result is false.
    if (GetStreamInfo(STREAM_INFO_NUM_QUEUED, &count, &size) == GC_ERR_SUCCESS)
        return count != 0;
    // Both variables are set again because the failed call received their addresses and may have
    // changed them.
    count = 0;
    size = sizeof(count);
    return GetStreamInfo(STREAM_INFO_NUM_STARTED, &count, &size) == GC_ERR_SUCCESS && count != 0;
}

// The standard queue call takes no timeout, so the argument is ignored here.
GC_ERROR StreamChannelData3rdParty::DoQueueBuffer(BUFFER_HANDLE hBuf, int32_t /*timeout_ms*/)
{
    const GC_ERROR result = Producer()->pDSQueueBuffer_(GetStreamHandle(), hBuf);
    if (result != GC_ERR_SUCCESS)
        Log().writeError("%s: ERROR during call to DSQueueBuffer( %p, %p ): %s\n", "QueueBuffer", GetStreamHandle(),
                         hBuf, GCErrorToString(result));
    return result;
}

} // namespace zv
