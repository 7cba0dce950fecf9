#pragma once

#include <libusb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The core's side of the fake's streaming endpoints (fakeUSBStream.h): the core checks handles, transfers and claims
// and hands the asynchronous transfer calls over. The engine has a lock of its own, taken after the core's; it never
// calls the core.
namespace fakeusb::streamengine {

// Whether this libusb_alloc_transfer is to fail (counts the failure down).
bool takeAllocationFailure();
bool isStreamEndpoint(size_t device, uint8_t endpoint);
int submit(size_t device, libusb_transfer* transfer);
// LIBUSB_ERROR_NOT_FOUND for a transfer that is not in flight or was cancelled already.
int cancel(libusb_transfer* transfer);
bool isInFlight(libusb_transfer* transfer);
// Drops a transfer that is freed in flight (a fault of the caller, recorded by the core).
void forget(libusb_transfer* transfer);
// libusb_handle_events_timeout_completed.
int handleEvents(const timeval* tv, int* completed);
// The host's SET_FEATURE(ENDPOINT_HALT) (true) and libusb_clear_halt (false) on a streaming endpoint.
void setHalted(size_t device, uint8_t endpoint, bool isHalted);
// The device is gone: its transfers complete with LIBUSB_TRANSFER_NO_DEVICE, submits answer LIBUSB_ERROR_NO_DEVICE.
void unplug(size_t device);
void reset();
std::vector<std::string> faults();

} // namespace fakeusb::streamengine
