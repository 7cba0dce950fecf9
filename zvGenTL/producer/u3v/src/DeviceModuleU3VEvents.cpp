/*
 * Brings up the device's event channel and turns received event packets into notifications.
 * SetupEventThread settles the transfer length, resets the event pipe, sets the enable bit in the
 * device and starts the thread, then waits until SignalEventThreadReady reports the start-up or
 * the time limit passes. ProcessEvent checks one received packet and hands its events to Notify,
 * split up when the device packs several into one packet. The ready flag shared by the two threads
 * has its own lock and condition variable.
 */
#include "u3v/DeviceModuleU3V.h"

#include "u3v/genCPPackets.h"
#include "u3v/u3vTexts.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

using namespace u3vBootstrap;

namespace {

// EIRM offsets.
constexpr uint64_t kEIControl = 0x00;
constexpr uint64_t kMaximumEventTransferLength = 0x04;
constexpr uint32_t kEventEnable = 1u << 0;
// The GenCP header of an event packet and the header of one event inside its SCD.
constexpr size_t kPacketHeaderSize_bytes = 12;
constexpr size_t kEventHeaderSize_bytes = 12;
constexpr size_t kMinimumEventPacketSize_bytes = kPacketHeaderSize_bytes + kEventHeaderSize_bytes;
// How long SetupEventThread waits for the thread's start-up.
constexpr auto kEventThreadStartTimeout = std::chrono::seconds(5);

void* eventThreadEntry(void* pArgument)
{
    static_cast<DeviceModuleU3V*>(pArgument)->RunEventThreadBody();
    return nullptr;
}

} // namespace

void DeviceModuleU3V::RunEventThreadBody()
{
    EventThread();
}

// Sets the enable bit by read, modify and write, so the other bits of the register keep their
// values. The result tells whether the register could be read: a write that throws zv::Ezv is
// logged and still gives true.
bool DeviceModuleU3V::EnableEvents()
{
    uint8_t bytes[sizeof(uint32_t)] = {};
    size_t size = sizeof(bytes);
    if (!ReadRegister(eirmAddress + kEIControl, bytes, &size)) {
        return false;
    }
    genCP::putUInt32LE(bytes, genCP::getUInt32LE(bytes) | kEventEnable);
    // Open runs read-only until it ends, and the event thread may start before: the mode asked for allows the write.
    try {
        size = sizeof(bytes);
        WriteMemoryChunked(eirmAddress + kEIControl, bytes, size);
    } catch (const zv::Ezv& e) {
        GetLogWriter()->writeError("%s.\n", e.getErrorString().c_str());
    }
    return true;
}

// Picks the event transfer length and starts the thread; eirmAddress must be known by now. The
// device's value, 0 if it cannot be read, is raised to wMaxPacketSize if smaller and then capped,
// so the cap wins over both. A register value of 512 with a packet size of 1024 gives 1024,
// provided the cap allows it.
void DeviceModuleU3V::SetupEventThread(uint8_t endpointAddress, uint32_t wMaxPacketSize)
{
    static constexpr char kOperation[] = "SetupEventThread";
    const uint64_t lengthAddress = eirmAddress + kMaximumEventTransferLength;
    uint8_t bytes[sizeof(uint32_t)] = {};
    size_t size = sizeof(bytes);
    uint32_t length = ReadRegister(lengthAddress, bytes, &size) ? genCP::getUInt32LE(bytes) : 0;
    if (length < wMaxPacketSize) {
        GetLogWriter()->writeError(
            "%s: Device '%s' reports a maximum transfer length of %u at address 0x%lx for endpoint 0x%02X, which is "
            "smaller than 'wMaxPacketSize'(%zd). This is a VIOLATION of the spec. and will be ignored.\n",
            kOperation, GetDeviceID().c_str(), length, static_cast<unsigned long>(lengthAddress), endpointAddress,
            static_cast<ssize_t>(wMaxPacketSize));
        length = wMaxPacketSize;
    }
    if (length > kMaximumEventTransferLength_bytes) {
        GetLogWriter()->writeError("%s: Device '%s' reports a maximum event transfer length of %u at address 0x%lx, "
                                   "more than the %u bytes this driver supports. Using %u bytes.\n",
                                   kOperation, GetDeviceID().c_str(), length, static_cast<unsigned long>(lengthAddress),
                                   kMaximumEventTransferLength_bytes, kMaximumEventTransferLength_bytes);
        length = kMaximumEventTransferLength_bytes;
    }
    {
        const ControlChannelGuard guard(*this);
        if (eventPipe) {
            eventPipe->resizeBuffer(wMaxPacketSize);
        }
    }
    maxEventTransferLength = length;
    AbortAndResetPipe(eventPipe.get());
    EnableEvents();
    {
        // Cleared before the thread begins: a true left from an earlier run would end the wait at
        // once, and clearing it after begin could wipe out the new thread's signal.
        std::scoped_lock lock(m_eventThreadReadyLock);
        m_isEventThreadReady = false;
    }
    const int result =
        eventThread.begin(eventThreadEntry, 0, this, kOperation, zv::sprintf("P_EV%s", serialNumber.c_str()));
    if (result != 0 && !eventThread.isRunning()) {
        GetLogWriter()->writeError("%s: Failed to start the event thread of device '%s'(%d).\n", kOperation,
                                   GetDeviceID().c_str(), result);
        return;
    }
    std::unique_lock lock(m_eventThreadReadyLock);
    // The predicate covers a signal sent before this wait starts as well as spurious wake-ups. The
    // result is not used, so the method also returns normally when the time limit passes.
    m_eventThreadReadyChanged.wait_for(lock, kEventThreadStartTimeout, [this] { return m_isEventThreadReady; });
}

// The flag changes under the lock so that the waiter cannot miss it between testing and sleeping.
// Notifying after the unlock spares the woken thread a wait for the mutex.
void DeviceModuleU3V::SignalEventThreadReady()
{
    {
        std::scoped_lock lock(m_eventThreadReadyLock);
        m_isEventThreadReady = true;
    }
    m_eventThreadReadyChanged.notify_all();
}

bool DeviceModuleU3V::ResetEventPipeAndEnableEvents()
{
    AbortAndResetPipe(eventPipe.get());
    return EnableEvents();
}

// ShutdownDevice calls this even for a device that was never opened, so end has to cope with a
// thread that was never begun.
void DeviceModuleU3V::StopEventThread()
{
    eventThread.end();
}

// Expects little-endian fields: prefix at byte 0, command at 6, SCD length at 8 and request id at
// 10, with the SCD from byte 12. Each event in the SCD begins with its own 16-bit size. Packets
// that fail a header check are logged and dropped whole.
void DeviceModuleU3V::ProcessEvent(const uint8_t* pPacket, size_t length)
{
    static constexpr char kOperation[] = "ProcessEvent";
    const ILogMsgWriter& log = *GetLogWriter();
    if (pPacket == nullptr || length < kPacketHeaderSize_bytes) {
        log.writeError("%s(%d): Short event command received(req_id: %d). Expected at least %d bytes, got %d"
                       "(discarded).\n",
                       kOperation, __LINE__, -1, static_cast<int>(kMinimumEventPacketSize_bytes),
                       static_cast<int>(length));
        return;
    }
    const uint32_t prefix = genCP::getUInt32LE(pPacket);
    const uint16_t commandId = genCP::getUInt16LE(pPacket + 6);
    const uint16_t scdLength = genCP::getUInt16LE(pPacket + 8);
    const uint16_t packetRequestId = genCP::getUInt16LE(pPacket + 10);
    if (prefix != genCP::kEventPrefix) {
        log.writeError("%s(%d): Invalid packet prefix magic(got 0x%08x while 0x%08x was expected). Command %s(req_id: "
                       "%d)(discarded).\n",
                       kOperation, __LINE__, prefix, genCP::kEventPrefix, zv::GenCPCommandName(commandId),
                       packetRequestId);
        return;
    }
    if (commandId != genCP::kEventCommand) {
        log.writeError("%s(%d): Invalid command received: %s(req_id: %d)(discarded).\n", kOperation, __LINE__,
                       zv::GenCPCommandName(commandId), packetRequestId);
        return;
    }
    const size_t packetSize = kPacketHeaderSize_bytes + scdLength;
    if (scdLength < kEventHeaderSize_bytes) {
        log.writeError("%s(%d): Short event command received(req_id: %d). Expected at least %d bytes, got %d"
                       "(discarded).\n",
                       kOperation, __LINE__, packetRequestId, static_cast<int>(kMinimumEventPacketSize_bytes),
                       static_cast<int>(packetSize));
        return;
    }
    // Only what was received is read: an SCD longer than the transfer is cut to it.
    const size_t available = std::min<size_t>(scdLength, length - kPacketHeaderSize_bytes);
    // A transfer of 30 bytes whose header claims an SCD of 24 has 18 available and counts as
    // truncated.
    const bool isTruncated = available < scdLength;
    const auto weirdSize = [&] {
        log.writeWarning("%s: The device just sent an EVENT_CMD with a weird size(%u)(id: 0x%x). Will not forward "
                         "all the data of this packet.\n",
                         kOperation, static_cast<unsigned>(packetSize), packetRequestId);
    };
    const auto forward = [this](const uint8_t* pMessage, size_t size) {
        Notify({reinterpret_cast<signed char*>(const_cast<uint8_t*>(pMessage)), static_cast<unsigned long>(size)});
    };
    const uint8_t* const pSCD = pPacket + kPacketHeaderSize_bytes;
    const bool isMultiEvent = (deviceCapability & kCapabilityMultiEventSupported) != 0;
    if (available < kEventHeaderSize_bytes) {
        weirdSize();
        return;
    }
    // Either the device does not pack several events or the first one fills the SCD: the packet
    // goes out as received. A truncated one is dropped, because its single event is incomplete.
    if (!isMultiEvent || genCP::getUInt16LE(pSCD) >= scdLength) {
        if (isTruncated) {
            weirdSize();
            return;
        }
        forward(pPacket, packetSize);
        return;
    }
    std::vector<uint8_t> message;
    size_t offset = 0;
    // With an SCD of 40 bytes holding events of 16 and 24, offset goes 0, 16, 40 and two messages
    // of 28 and 36 bytes go out. Events forwarded before a bad one stay forwarded.
    while (offset < available) {
        const size_t remaining = available - offset;
        if (remaining < kEventHeaderSize_bytes) {
            weirdSize();
            return;
        }
        const uint16_t sizeField = genCP::getUInt16LE(pSCD + offset);
        // A size field below 12 still forwards one event header; the loop then ends, as such a
        // size gives no usable start for the next event.
        const size_t eventSize = std::max<size_t>(sizeField, kEventHeaderSize_bytes);
        if (eventSize > remaining) {
            weirdSize();
            return;
        }
        // The packet header is copied unchanged, so its SCD length still covers the whole packet.
        // The buffer is reused for the next event, so Notify must be done with the bytes when it
        // returns.
        message.assign(pPacket, pPacket + kPacketHeaderSize_bytes);
        message.insert(message.end(), pSCD + offset, pSCD + offset + eventSize);
        forward(message.data(), message.size());
        if (sizeField < kEventHeaderSize_bytes) {
            log.writeWarning("%s: The device just sent an EVENT_CMD with a weird 'event_size'(%u)(id: 0x%x). Will not "
                             "forward all the data of this packet.\n",
                             kOperation, sizeField, packetRequestId);
            return;
        }
        offset += eventSize;
    }
    // Reached when the cut fell exactly between two events: those received have been forwarded and
    // the rest is reported.
    if (isTruncated) {
        weirdSize();
    }
}

// Without an error handler nothing happens, not even the change of access mode. The mode is set
// first so that whoever handles the event already finds the device inaccessible.
void DeviceModuleU3V::OnDeviceUnplugged()
{
    if (!HasErrorHandler()) {
        return;
    }
    SetAccessMode(DEVICE_ACCESS_NONE);
    PostErrorEvent(GC_ERR_ACCESS_DENIED, zv::sprintf("Device %s has been unplugged.", GetDeviceID().c_str()));
}
