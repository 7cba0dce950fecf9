#include "praxen/eventHandles.h"

#include "praxen/DataStreamModule.h"
#include "praxen/DeviceModule.h"
#include "praxen/ErrorHandler.h"
#include "praxen/GenTLDeviceEvent.h"
#include "praxen/SystemModule.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "gentlcommon/genTLHelpers.h"

namespace {

uint64_t handleValue(const void* hEvent)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hEvent));
}

} // namespace

bool IsUnsupportedEventType(int32_t type)
{
    return type == EVENT_FEATURE_INVALIDATE || type == EVENT_FEATURE_CHANGE || type == EVENT_MODULE;
}

bool IsProducerInLegacyMode()
{
    const SystemModule* pSystem = SystemModule::GetInstance();
    return pSystem != nullptr && pSystem->IsLegacyMode();
}

int32_t EventTypeOfHandle(const void* hEvent)
{
    return static_cast<int32_t>(handleValue(hEvent) >> 16) - 1;
}

EVENT_HANDLE MakeEventHandle(uint32_t base, uint16_t slot)
{
    return reinterpret_cast<EVENT_HANDLE>(static_cast<uintptr_t>(base + slot));
}

ErrorHandler& ResolveErrorEventHandle(const void* hEvent)
{
    DeviceModule* pDevice = zv::producerRegistries().errorEvents.find(handleValue(hEvent));
    if (pDevice == nullptr)
        throw zv::ETLInvalidHandle("Invalid device handle");
    ErrorHandler* pHandler = pDevice->GetErrorHandler();
    if (pHandler == nullptr)
        throw zv::ETLInvalidHandle("Invalid error event handle");
    return *pHandler;
}

zv::DataStreamModule& FindNewBufferEventSlot(const void* hEvent)
{
    zv::DataStreamModule* pStream = zv::producerRegistries().dataStreams.FindNewBufferEvent(handleValue(hEvent));
    if (pStream == nullptr)
        throw zv::ETLInvalidHandle("Invalid data stream handle");
    return *pStream;
}

zv::DataStreamModule& ResolveNewBufferEventHandle(const void* hEvent)
{
    zv::DataStreamModule& stream = FindNewBufferEventSlot(hEvent);
    if (!stream.IsNewBufferEventRegistered())
        throw zv::ETLInvalidHandle("No new buffer event has been registered");
    return stream;
}

GenTLDeviceEvent& FindRemoteDeviceEventSlot(const void* hEvent)
{
    GenTLDeviceEvent* pEvent = zv::producerRegistries().remoteDeviceEvents.find(handleValue(hEvent));
    if (pEvent == nullptr)
        throw zv::ETLInvalidHandle("Invalid device-Event container handle");
    return *pEvent;
}

GenTLDeviceEvent& ResolveRemoteDeviceEventHandle(const void* hEvent)
{
    GenTLDeviceEvent& event = FindRemoteDeviceEventSlot(hEvent);
    if (!event.IsRegistered())
        throw zv::ETLInvalidHandle("Invalid device-Event handle");
    return event;
}

uint16_t RegisterRemoteDeviceEventSlot(GenTLDeviceEvent* pEvent)
{
    return zv::producerRegistries().remoteDeviceEvents.registerObject(pEvent);
}

void ReleaseRemoteDeviceEventSlot(const GenTLDeviceEvent* pEvent)
{
    zv::CHandleManager<GenTLDeviceEvent>& table = zv::producerRegistries().remoteDeviceEvents;
    try {
        table.unregisterObject(table.getHandle(pEvent));
    } catch (const zv::EInvalidInputData&) {
        // The object holds no slot.
    }
}
