#pragma once

#include <cstdint>

namespace zv {

class CEvent;

// What a GenTL device object needs of the driver object that has the device open: the device posts device controls
// (deviceControl.h) to the driver's request worker and mirrors its "State" into the driver's "DriverData". The
// driver detaches itself from the device before it is destroyed. Callable from any thread.
class PelkanDriverView
{
public:
    virtual ~PelkanDriverView() = default;
    // Queues a device control for the request worker, which sets pDoneEvent once it has handled it; false when the
    // driver accepts no more items (shutting down). pDoneEvent must live until it is set or the driver is gone.
    virtual bool PostDeviceControl(int32_t code, uint64_t parameter, CEvent* pDoneEvent) = 0;
    virtual bool IsWorkerRunning() const = 0;
    // Whether the acquisition's error listener runs; it reports the loss of the device itself.
    virtual bool IsErrorListenerRunning() const = 0;
    // Writes "State" of the driver's "DriverData" (a device "State" value).
    virtual void SetDriverState(int32_t state) = 0;
};

} // namespace zv
