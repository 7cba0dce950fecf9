#pragma once

#include "gentlcommon/GenTL.h"

#include <cstddef>
#include <cstdint>

class ErrorHandler;
class GenTLDeviceEvent;

namespace zv {
class DataStreamModule;
}

// Event handles are numbers, not addresses: bits 16 to 31 hold the event type plus one, bits 0 to 15 the slot
// of that type's handle table. Callers hold the global producer lock, under which the tables change.
inline constexpr uint32_t kNewBufferEventHandleBase = 0x20000;
inline constexpr uint32_t kRemoteDeviceEventHandleBase = 0x50000;
// What EventGetData hands out: an error record, and a new buffer's handle and user pointer.
inline constexpr size_t kErrorEventDataBytes = 516;
inline constexpr size_t kNewBufferEventDataBytes = 16;

// EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE and EVENT_MODULE: event types that the producer does not support.
bool IsUnsupportedEventType(int32_t type);
// The System module's legacy mode; off without a System module.
bool IsProducerInLegacyMode();

// The event type of a handle: bits 16 to 31 minus one (so -1 for handles below 0x10000).
int32_t EventTypeOfHandle(const void* hEvent);
// The handle of a slot for an event type.
EVENT_HANDLE MakeEventHandle(uint32_t base, uint16_t slot);

// The device's error handler; zv::ETLInvalidHandle "Invalid device handle" for a free slot, "Invalid error event
// handle" when the device has no handler.
ErrorHandler& ResolveErrorEventHandle(const void* hEvent);
// The stream with a registered new-buffer event; zv::ETLInvalidHandle "Invalid data stream handle" for a free
// slot, "No new buffer event has been registered" when its flag is clear.
zv::DataStreamModule& ResolveNewBufferEventHandle(const void* hEvent);
// The stream of the slot without the registration test; "Invalid data stream handle" for a free slot.
zv::DataStreamModule& FindNewBufferEventSlot(const void* hEvent);
// The registered event object; zv::ETLInvalidHandle "Invalid device-Event container handle" for a free slot,
// "Invalid device-Event handle" without a wake-up event.
GenTLDeviceEvent& ResolveRemoteDeviceEventHandle(const void* hEvent);
// The event object of the slot without the registration test; "Invalid device-Event container handle" for a free
// slot.
GenTLDeviceEvent& FindRemoteDeviceEventSlot(const void* hEvent);

// A slot of the remote-device event table for pEvent; the table's EContainerFull when full.
uint16_t RegisterRemoteDeviceEventSlot(GenTLDeviceEvent* pEvent);
// Releases the slot of pEvent; an object without one changes nothing. The device that holds the event object
// calls it from its destructor, under the global producer lock.
void ReleaseRemoteDeviceEventSlot(const GenTLDeviceEvent* pEvent);
