#include "praxen/GenTLDeviceEvent.h"

#include "praxen/eventHandles.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// A field of a GigE Vision event packet as the drop report shows it; multi-byte fields are big endian.
struct PacketField
{
    const char* name;
    size_t offset;
    size_t width;
};

constexpr PacketField kPacketFields[] = {
    {"magic", 0, 1},
    {"flags", 1, 1},
    {"command", 2, 2},
    {"length", 4, 2},
    {"req_id", 6, 2},
    {"size", 8, 2},
    {"id", 10, 2},
    {"sc", 12, 2},
    {"blockId/reserved", 14, 2},
    {"blockId/ts(high)", 16, 4},
    {"blockId/ts(low)", 20, 4},
};

// The fields that lie wholly inside the payload; a shorter payload shows fewer.
std::string describeDroppedPayload(const signed char* pData, size_t size)
{
    std::string text;
    const auto* pBytes = reinterpret_cast<const uint8_t*>(pData);
    for (const PacketField& field : kPacketFields) {
        if (field.offset + field.width > size)
            break;
        uint32_t value = 0;
        for (size_t i = 0; i < field.width; ++i)
            value = (value << 8) | pBytes[field.offset + i];
        text += zv::sprintf(" %s: 0x%0*x", field.name, static_cast<int>(field.width * 2), value);
    }
    return text;
}

} // namespace

GenTLDeviceEvent::GenTLDeviceEvent() = default;

GenTLDeviceEvent::~GenTLDeviceEvent()
{
    // The owning device releases the slot first; a slot still held would let a waiter resolve a freed object.
    ReleaseRemoteDeviceEventSlot(this);
    std::shared_ptr<zv::CEvent> pWakeUp;
    {
        std::scoped_lock lock(m_lock);
        pWakeUp = std::move(m_pWakeUpEvent);
    }
    if (pWakeUp)
        pWakeUp->set();
    while (m_queue.pop(0) == zv::BlockingQueue<Payload>::kPopTaken) {
    }
}

void GenTLDeviceEvent::Update(zv::Observable<Message>*, Message message)
{
    AddMessage(message.first, message.second);
}

int GenTLDeviceEvent::AddMessage(const signed char* pData, size_t size)
{
    std::scoped_lock lock(m_lock);
    if (!m_pWakeUpEvent)
        return 0;
    auto pBytes = std::make_unique<signed char[]>(size);
    if (size != 0)
        std::memcpy(pBytes.get(), pData, size);
    m_queue.push(std::make_shared<std::pair<std::unique_ptr<signed char[]>, size_t>>(std::move(pBytes), size));
    while (m_queue.size() > m_sizeLimit)
        DropOldestBeyondLimit(true);
    m_pWakeUpEvent->set();
    m_firedCount.fetch_add(1);
    return 0;
}

void GenTLDeviceEvent::DropOldestBeyondLimit(bool report)
{
    Payload pDropped;
    if (m_queue.pop(0, &pDropped) != zv::BlockingQueue<Payload>::kPopTaken || !report || m_pLogWriter == nullptr ||
        !pDropped)
        return;
    m_pLogWriter->writeError("%s: Dropped oldest remote device event as the message queues size limit(%d) has been "
                             "reached. There are %d events in the queue right now. Dropped data:%s\n",
                             "AddMessage", static_cast<int>(m_sizeLimit), static_cast<int>(m_queue.size()),
                             describeDroppedPayload(pDropped->first.get(), pDropped->second).c_str());
}

std::shared_ptr<zv::CEvent> GenTLDeviceEvent::RegisterEvent()
{
    std::scoped_lock lock(m_lock);
    if (!m_pWakeUpEvent) {
        m_pWakeUpEvent = std::make_shared<zv::CEvent>();
        m_killPending = false;
    }
    return m_pWakeUpEvent;
}

void GenTLDeviceEvent::UnregisterEvent()
{
    std::shared_ptr<zv::CEvent> pWakeUp;
    {
        std::scoped_lock lock(m_lock);
        if (!m_pWakeUpEvent)
            throw zv::ETLModuleNotInitialised("Trying to remove an unregistered event from the message channel");
        pWakeUp = std::move(m_pWakeUpEvent);
        m_killPending = false;
    }
    // A waiter resolves its handle again and finds the registration gone.
    pWakeUp->set();
}

GenTLDeviceEvent::Payload GenTLDeviceEvent::GetMessage()
{
    std::scoped_lock lock(m_lock);
    Payload pPayload;
    if (m_queue.pop(0, &pPayload) != zv::BlockingQueue<Payload>::kPopTaken)
        return {};
    if (m_queue.size() == 0 && m_pWakeUpEvent)
        m_pWakeUpEvent->reset();
    return pPayload;
}

void GenTLDeviceEvent::ResetWakeUpUnlessQueued()
{
    std::scoped_lock lock(m_lock);
    if (m_queue.size() == 0 && m_pWakeUpEvent)
        m_pWakeUpEvent->reset();
}

void GenTLDeviceEvent::SetLogWriter(const ILogMsgWriter* pLogWriter)
{
    std::scoped_lock lock(m_lock);
    m_pLogWriter = pLogWriter;
}

void GenTLDeviceEvent::ClearLogWriter()
{
    SetLogWriter(nullptr);
}

void GenTLDeviceEvent::SetMessageQueueSizeLimit(uint32_t limit)
{
    if (limit < 1)
        return;
    std::scoped_lock lock(m_lock);
    m_sizeLimit = limit;
    while (m_queue.size() > m_sizeLimit)
        DropOldestBeyondLimit(false);
}

uint32_t GenTLDeviceEvent::GetMessageQueueSizeLimit() const
{
    std::scoped_lock lock(m_lock);
    return m_sizeLimit;
}

std::shared_ptr<zv::CEvent> GenTLDeviceEvent::GetWakeUpEvent() const
{
    std::scoped_lock lock(m_lock);
    return m_pWakeUpEvent;
}
