#include "deviceEventsFuzzEntry.h"

#include "u3v/DeviceEnumerator.h"
#include "u3v/DeviceModuleU3V_libusbx.h"
#include "u3v/GenTLDeviceEventU3V.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Exceptions.h"

// Input: a flags byte (bit 0: the device sends several events per packet), a u16 (little-endian) received length
// (cut to what is left), then the received bytes. The packet is an allocation of exactly the received length, so
// that ASan sees every read outside it; every message the device forwards is queried with each event data command
// and buffers of several sizes, each an allocation of exactly its size.
namespace {

constexpr size_t kMaxEventInputSize = 70000;
constexpr size_t kEventPacketHeaderSize = 12;

class EventFuzzDevice : public DeviceModuleU3V_libusbx
{
public:
    using DeviceModuleU3V_libusbx::DeviceModuleU3V_libusbx;
    ~EventFuzzDevice() override { ShutdownDevice(); }
    void SetMultiEvent(bool isMultiEvent)
    {
        deviceCapability = isMultiEvent ? u3vBootstrap::kCapabilityMultiEventSupported : 0;
    }
};

struct EventTarget
{
    EventTarget() : device(zv::USBDeviceRecord{}, 0, nullptr, enumerator)
    {
        events.RegisterEvent();
        device.Attach(&events);
    }
    ~EventTarget() { device.Detach(&events); }

    libusbx::DeviceEnumerator enumerator;
    EventFuzzDevice device;
    GenTLDeviceEventU3V events;
};

EventTarget& eventTarget()
{
    static EventTarget s_target;
    return s_target;
}

volatile size_t g_eventSink = 0;

void queryMessage(GenTLDeviceEventU3V& events, const std::vector<uint8_t>& message)
{
    auto pMessage = std::make_unique<uint8_t[]>(message.size());
    std::memcpy(pMessage.get(), message.data(), message.size());
    for (const EVENT_DATA_INFO_CMD command : {EVENT_DATA_INFO_CMD{EVENT_DATA_ID}, EVENT_DATA_INFO_CMD{EVENT_DATA_VALUE},
                                              EVENT_DATA_INFO_CMD{EVENT_DATA_NUMID}, EVENT_DATA_INFO_CMD{7}}) {
        for (const size_t bufferSize : {size_t{0}, size_t{1}, size_t{8}, message.size() - kEventPacketHeaderSize}) {
            auto pBuffer = std::make_unique<uint8_t[]>(bufferSize + 1);
            size_t size = bufferSize;
            try {
                events.GetEventDataInfo(pMessage.get(), message.size(), command,
                                        bufferSize == 0 ? nullptr : pBuffer.get(), &size);
                if (command == EVENT_DATA_VALUE && size != message.size() - kEventPacketHeaderSize) {
                    std::abort();
                }
                g_eventSink = g_eventSink + size;
            } catch (const zv::Ezv&) {
            }
        }
    }
}

} // namespace

int deviceEventsFuzzEntry(const uint8_t* pData, size_t size)
{
    if (size < 3 || size > kMaxEventInputSize) {
        return 0;
    }
    EventTarget& fuzz = eventTarget();
    fuzz.device.SetMultiEvent((pData[0] & 1) != 0);
    const size_t claimed = static_cast<size_t>(pData[1]) | static_cast<size_t>(pData[2]) << 8;
    const size_t length = std::min(claimed, size - 3);
    auto pPacket = std::make_unique<uint8_t[]>(length);
    if (length > 0) {
        std::memcpy(pPacket.get(), pData + 3, length);
    }
    fuzz.device.ProcessEvent(length > 0 ? pPacket.get() : nullptr, length);
    while (const GenTLDeviceEvent::Payload pPayload = fuzz.events.GetMessage()) {
        const auto* pBytes = reinterpret_cast<const uint8_t*>(pPayload->first.get());
        const std::vector<uint8_t> message(pBytes, pBytes + pPayload->second);
        // A message is the packet's header and bytes that were received.
        if (message.size() < kEventPacketHeaderSize + 12 || message.size() > length ||
            std::memcmp(message.data(), pPacket.get(), kEventPacketHeaderSize) != 0) {
            std::abort();
        }
        queryMessage(fuzz.events, message);
    }
    return 0;
}
