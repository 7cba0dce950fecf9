/*
 * Answers queries about a received remote device event by reading the raw GenCP packet in the
 * caller's buffer. The constructor only sets the queue limit and the log writer; GetEventDataInfo
 * checks its arguments, takes the event id from the packet and returns the id as text, the id as
 * number or the event data.
 */
#include "u3v/GenTLDeviceEventU3V.h"

#include "praxen/userBufferHelpers.h"
#include "u3v/genCPPackets.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

namespace {

// The event id stands after the packet header and the event's size field.
constexpr size_t kEventIdOffset = 14;
constexpr size_t kPacketHeaderSize_bytes = 12;

} // namespace

GenTLDeviceEventU3V::GenTLDeviceEventU3V(const ILogMsgWriter* pLog)
{
    SetMessageQueueSizeLimit(kQueueLimit);
    SetLogWriter(pLog);
}

int GenTLDeviceEventU3V::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                          void* pOutBuffer, size_t* piOutSize)
{
    if (pInBuffer == nullptr) {
        throw zv::ETLInvalidParameter("Invalid pInBuffer parameter(NULL)");
    }
    // Has to stay ahead of the id read at bytes 14 and 15 and of the subtraction of the 12 header
    // bytes below.
    if (iInSize < kMinimumMessageSize_bytes) {
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid iInSize parameter(needed at least: %d, got: %d)",
                                                  static_cast<int>(kMinimumMessageSize_bytes), static_cast<int>(iInSize)));
    }
    if (piOutSize == nullptr) {
        throw zv::ETLInvalidParameter("Invalid piSize parameter(NULL)");
    }
    const auto* pBytes = static_cast<const uint8_t*>(pInBuffer);
    const uint16_t eventId = genCP::getUInt16LE(pBytes + kEventIdOffset);
    switch (iInfoCmd) {
    case EVENT_DATA_ID:
        // Four upper-case hex digits with leading zeros: id 0x9A becomes "009A".
        zv::CopyStringToUserBuffer(zv::sprintf("%.4X", eventId), static_cast<char*>(pOutBuffer), piOutSize);
        return 0;
    case EVENT_DATA_VALUE: {
        // The value is all that follows the header, so it still begins with the fields that
        // precede the id. A 40 byte message gives 28 bytes.
        const size_t count = iInSize - kPacketHeaderSize_bytes;
        // With a null or too small buffer nothing is copied and no error is raised; the caller
        // learns the needed size from piOutSize. The given size must be tested before it is
        // overwritten below.
        if (pOutBuffer != nullptr && *piOutSize >= count) {
            std::copy(pBytes + kPacketHeaderSize_bytes, pBytes + iInSize, static_cast<uint8_t*>(pOutBuffer));
        }
        *piOutSize = count;
        return 0;
    }
    case EVENT_DATA_NUMID:
        zv::CopyValueToUserBuffer<uint64_t>(eventId, pOutBuffer, piOutSize);
        return 0;
    default:
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid/unsupported event data info command(%d) for this event type(%d(%s))", iInfoCmd,
                        static_cast<int>(EVENT_REMOTE_DEVICE), zv::EventTypeToString(EVENT_REMOTE_DEVICE)));
    }
}
