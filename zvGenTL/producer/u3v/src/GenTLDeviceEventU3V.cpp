#include "u3v/GenTLDeviceEventU3V.h"

#include "praxen/userBufferHelpers.h"
#include "u3v/genCPPackets.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

namespace {

// The event id stands after the packet header and the event's size field.
constexpr size_t kEventIdOffset = 14;
constexpr size_t kPacketHeaderSize_bytes = 12;

} // namespace

GenTLDeviceEventU3V::GenTLDeviceEventU3V(const ILogMsgWriter* pLog) : m_pLog(pLog) {}

void GenTLDeviceEventU3V::Update(zv::Observable<Message>*, Message message)
{
    if (message.first == nullptr) {
        return;
    }
    const auto* pBytes = reinterpret_cast<const uint8_t*>(message.first);
    std::scoped_lock lock(m_lock);
    if (!m_isRegistered) {
        return;
    }
    if (m_queue.size() >= kQueueLimit) {
        const std::vector<uint8_t>& oldest = m_queue.front();
        if (m_pLog != nullptr && oldest.size() >= kPacketHeaderSize_bytes) {
            m_pLog->writeWarning("%s: Dropped oldest remote device event as the message queues size limit(%d) has "
                                 "been reached. Dropped packet: flags 0x%04x, command 0x%04x, length %u, request id "
                                 "%u.\n",
                                 "OnNotify", static_cast<int>(kQueueLimit), genCP::getUInt16LE(oldest.data() + 4),
                                 genCP::getUInt16LE(oldest.data() + 6), genCP::getUInt16LE(oldest.data() + 8),
                                 genCP::getUInt16LE(oldest.data() + 10));
        }
        m_queue.pop_front();
    }
    m_queue.emplace_back(pBytes, pBytes + message.second);
}

void GenTLDeviceEventU3V::SetRegistered(bool isRegistered)
{
    std::scoped_lock lock(m_lock);
    m_isRegistered = isRegistered;
    if (!isRegistered) {
        m_queue.clear();
    }
}

bool GenTLDeviceEventU3V::IsRegistered() const
{
    std::scoped_lock lock(m_lock);
    return m_isRegistered;
}

bool GenTLDeviceEventU3V::Pop(std::vector<uint8_t>& message)
{
    std::scoped_lock lock(m_lock);
    if (m_queue.empty()) {
        return false;
    }
    message = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

size_t GenTLDeviceEventU3V::GetQueuedCount() const
{
    std::scoped_lock lock(m_lock);
    return m_queue.size();
}

void GenTLDeviceEventU3V::SetLogWriter(const ILogMsgWriter* pLog)
{
    std::scoped_lock lock(m_lock);
    m_pLog = pLog;
}

void GenTLDeviceEventU3V::ClearLogWriter()
{
    SetLogWriter(nullptr);
}

void GenTLDeviceEventU3V::GetEventDataInfo(const void* pMessage, size_t size, EVENT_DATA_INFO_CMD iInfoCmd,
                                           void* pBuffer, size_t* piSize) const
{
    if (pMessage == nullptr) {
        throw zv::ETLInvalidParameter("Invalid pInBuffer parameter(NULL)");
    }
    if (size < kMinimumMessageSize_bytes) {
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid iInSize parameter(needed at least: %d, got: %d)",
                                                  static_cast<int>(kMinimumMessageSize_bytes), static_cast<int>(size)));
    }
    if (piSize == nullptr) {
        throw zv::ETLInvalidParameter("Invalid piSize parameter(NULL)");
    }
    const auto* pBytes = static_cast<const uint8_t*>(pMessage);
    const uint16_t eventId = genCP::getUInt16LE(pBytes + kEventIdOffset);
    switch (iInfoCmd) {
    case EVENT_DATA_ID:
        zv::CopyStringToUserBuffer(zv::sprintf("%.4X", eventId), static_cast<char*>(pBuffer), piSize);
        return;
    case EVENT_DATA_VALUE: {
        const size_t count = size - kPacketHeaderSize_bytes;
        if (pBuffer != nullptr && *piSize >= count) {
            std::copy(pBytes + kPacketHeaderSize_bytes, pBytes + size, static_cast<uint8_t*>(pBuffer));
        }
        *piSize = count;
        return;
    }
    case EVENT_DATA_NUMID:
        zv::CopyValueToUserBuffer<uint64_t>(eventId, pBuffer, piSize);
        return;
    default:
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid/unsupported event data info command(%d) for this event type(%d(%s))", iInfoCmd,
                        static_cast<int>(EVENT_REMOTE_DEVICE), zv::EventTypeToString(EVENT_REMOTE_DEVICE)));
    }
}
