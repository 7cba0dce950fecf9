// The stream channel for the system's own producer: its extended buffer information and queueing.
#include "gentlconsumer/StreamChannelDataZV.h"

#include "base/LogMsgWriter.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genTLInfoQueries.h"

#include <cstring>

namespace zv {

StreamChannelDataZV::~StreamChannelDataZV()
{
    // Run from this class's destructor so that virtual calls during teardown can still reach the
    // overrides below.
    Destroy();
}

void StreamChannelDataZV::ConfigureGEVAutoNegotiation(bool enable, uint32_t mode, DEV_HANDLE hDev)
{
    // Packet size negotiation concerns GigE Vision devices only, so other transport types leave
    // before the extension function is looked up.
    if (GetDeviceStringInfo(&Log(), Producer(), hDev, DEVICE_INFO_TLTYPE) != "GEV")
        return;
    const PTLIZV_DevSetParam pSetParam = Producer()->pTLIZV_DevSetParam_;
    // The setter is an optional extension. Without it the device keeps its settings and nothing is
    // logged.
    if (pSetParam == nullptr)
        return;
    // The setter gets an address and a byte count, so the local's type fixes the width sent: one
    // byte for the switch, four for the mode below.
    const uint8_t autoNegPacketSize = enable ? 1 : 0;
    GC_ERROR result = pSetParam(hDev, static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE),
                                &autoNegPacketSize, sizeof(autoNegPacketSize));
    // A failure is only logged, and the mode is still sent afterwards. The two settings are
    // independent calls, and the caller gets no result from either.
    if (result != GC_ERR_SUCCESS)
        Producer()->LogCallFailure(Log(), "ConfigureGEVAutoNegotiation", "pTLIZV_DevSetParam_",
                                   "( hDev, GenTL::DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &autoNegPacketSize, sizeof( "
                                   "autoNegPacketSize ) )",
                                   result);
    const uint32_t autoNegPacketSizeMode = mode;
    result = pSetParam(hDev, static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE),
                       &autoNegPacketSizeMode, sizeof(autoNegPacketSizeMode));
    if (result != GC_ERR_SUCCESS)
        Producer()->LogCallFailure(
            Log(), "ConfigureGEVAutoNegotiation", "pTLIZV_DevSetParam_",
            "( hDev, GenTL::DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE, &autoNegPacketSizeMode, "
            "sizeof( autoNegPacketSizeMode ) )",
            result);
}

// Asks for two optional capabilities. Each member changes only if its own query succeeds, so its
// previous value serves as the default. The returned code is that of the resend query alone.
GC_ERROR StreamChannelDataZV::ReadExtendedStreamInfo()
{
    bool8_t flag = 0;
    size_t size = sizeof(flag);
    if (GetStreamInfo(static_cast<STREAM_INFO_CMD>(STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE), &flag, &size) ==
        GC_ERR_SUCCESS)
        m_prefersAllocAndAnnounce = flag != 0;
    // Flag and size are reset because the previous call could write to both.
    flag = 0;
    size = sizeof(flag);
    const GC_ERROR result =
        GetStreamInfo(static_cast<STREAM_INFO_CMD>(STREAM_INFO_SUPPORTS_RESEND_PARAMS), &flag, &size);
    if (result == GC_ERR_SUCCESS)
        m_supportsResendParams = flag != 0;
    return result;
}

GC_ERROR StreamChannelDataZV::DoGetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg)
{
    // Straight into the message, which GetBufferInfo cleared: a shorter record leaves the rest 0.
    INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
    // Passes in the room available in the record, so the producer knows how much it may write.
    size_t infoSize = sizeof(msg.info);
    const GC_ERROR result = Producer()->pDSGetBufferInfo_(
        GetStreamHandle(), hBuf, static_cast<BUFFER_INFO_CMD>(BUFFER_INFO_FULL), &dataType, &msg.info, &infoSize);
    if (result != GC_ERR_SUCCESS) {
        Producer()->LogCallFailure(Log(), "DoGetBufferInfo", "pDSGetBufferInfo_",
                                   "( GetStreamHandle(), hBuf, GenTL::BUFFER_INFO_FULL, &dataType, &info, &infoSize )",
                                   result);
        // Nothing of a failed query is used.
        std::memset(&msg.info, 0, sizeof(msg.info));
        // Cleared together with the record, so that zeros are not taken for the data of a real
        // buffer.
        msg.valid = false;
        return result;
    }
    // The query itself succeeded, so the result stays success and the record stays filled. Only
    // msg.valid tells the caller that the frame is corrupt.
    if (msg.info.frameCorrupt != 0)
        msg.valid = false;
    return result;
}

GC_ERROR StreamChannelDataZV::DoGetMultiPartBufferInfo(BUFFER_HANDLE hBuf, uint32_t partIndex, GenTLBufferMsg& msg)
{
    // With a partCount of 3, indexes 0 to 2 pass. The check comes before parts is accessed, and a
    // producer without the part query gives the same error code.
    if (partIndex >= msg.partCount || Producer()->pDSGetBufferPartInfo_ == nullptr)
        return GC_ERR_INVALID_INDEX;
    INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
    // Filled separately and copied into the message only on success, so a failed query leaves the
    // stored part unchanged.
    BufferPartRecord record;
    size_t infoSize = sizeof(record);
    const GC_ERROR result = Producer()->pDSGetBufferPartInfo_(GetStreamHandle(), hBuf, partIndex,
                                                              static_cast<BUFFER_PART_INFO_CMD>(BUFFER_PART_INFO_FULL),
                                                              &dataType, &record, &infoSize);
    if (result != GC_ERR_SUCCESS) {
        Producer()->LogCallFailure(Log(), "DoGetMultiPartBufferInfo", "pDSGetBufferPartInfo_",
                                   "( GetStreamHandle(), hBuf, partIndex, GenTL::BUFFER_PART_INFO_FULL, &dataType, "
                                   "pPartInfo, &infoSize )",
                                   result);
        msg.valid = false;
        return result;
    }
    msg.parts[partIndex] = record;
    return result;
}

// One pending count answers the question here. A failed query counts as no buffers in use.
bool StreamChannelDataZV::HasBuffersInUse()
{
    uint64_t pending = 0;
    size_t size = sizeof(pending);
    return GetStreamInfo(static_cast<STREAM_INFO_CMD>(STREAM_INFO_NUM_PENDING), &pending, &size) == GC_ERR_SUCCESS &&
           pending != 0;
}

GC_ERROR StreamChannelDataZV::DoQueueBuffer(BUFFER_HANDLE hBuf, int32_t timeout_ms)
{
    // The extended call is preferred because it accepts the timeout. Without it the standard call
    // queues the buffer and the timeout has no effect.
    const PTLIZV_DSQueueBufferEx pQueue = Producer()->pTLIZV_DSQueueBufferEx_;
    // The cast turns a negative timeout into a large unsigned one: -1 arrives as 4294967295.
    const GC_ERROR result = pQueue != nullptr ? pQueue(GetStreamHandle(), hBuf, static_cast<uint32_t>(timeout_ms))
                                              : Producer()->pDSQueueBuffer_(GetStreamHandle(), hBuf);
    if (result != GC_ERR_SUCCESS)
        Log().writeError("%s: ERROR during call to TLIZV_DSQueueBufferEx( %p, %p, %d ): %s\n", "QueueBuffer",
                         GetStreamHandle(), hBuf, timeout_ms, GCErrorToString(result));
    return result;
}

} // namespace zv
