#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The streaming endpoints of the fake libusb: asynchronous bulk IN transfers (libusb_submit_transfer,
// libusb_cancel_transfer, libusb_handle_events_timeout_completed) on endpoints the test declared. The device side is a
// queue of chunks per endpoint: a chunk is what the camera sends in one go (a leader, a whole payload, a trailer) or a
// failure status. Submitted transfers take the bytes in submission order, packet by packet as USB does: a transfer
// completes when it is full or when a chunk ends in a short packet; a chunk whose size is a multiple of the
// endpoint's wMaxPacketSize ends in a full packet, and as the camera sends no zero-length packets, the next chunk
// goes on filling the same transfer (an empty chunk is a zero-length packet). The bytes are copied into the
// transfer's memory as a DMA would. A chunk of status LIBUSB_TRANSFER_STALL halts the endpoint: that transfer and
// every later one completes with the stall until libusb_clear_halt clears it. Completions, with their callbacks, happen
// only inside the event-handling calls, on the thread that makes them, under libusb's event lock
// (fakeUSBEventLock.h). Misuse is reported through fakeusb::faults(): a transfer freed or submitted again while in
// flight, a transfer on an interface not claimed.
namespace fakeusb {

struct StreamChunk
{
    // Null or empty: the transfer completes with no bytes.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // The libusb_transfer_status the transfer ends with; a failure status takes no bytes.
    int status = 0;
};

// Called when an endpoint's queue runs dry and a transfer waits: appends chunks and returns true, or false when
// the camera has nothing more (the transfer stays pending). Called under the fake's stream lock: it must not call
// the fake.
using StreamSource = std::function<bool(std::vector<StreamChunk>& chunks)>;

struct StreamCounters
{
    uint64_t submitted = 0;
    uint64_t completed = 0;
    uint64_t cancelled = 0;
    // Transfers submitted and not yet completed through their callback.
    uint64_t inFlight = 0;
    // Transfers completed with LIBUSB_TRANSFER_STALL.
    uint64_t stalled = 0;
};

// Declares endpoint of the added device as a streaming endpoint (submits to others answer NOT_SUPPORTED).
void addStreamEndpoint(size_t device, uint8_t endpoint, uint16_t maxPacketSize = 1024);
// Whether the endpoint is halted (a stall chunk was taken and no libusb_clear_halt followed).
bool isStreamEndpointHalted(size_t device, uint8_t endpoint);
void queueStreamChunks(size_t device, uint8_t endpoint, const std::vector<StreamChunk>& chunks);
void setStreamSource(size_t device, uint8_t endpoint, StreamSource source);
// Chunks still queued on the endpoint.
size_t queuedStreamChunks(size_t device, uint8_t endpoint);
// A cancelled transfer completes only at the pumps-th event-handling call after its cancel (0: the next one).
void setCancelCompletionDelay(uint32_t pumps);
// Cancelled transfers complete with this status (LIBUSB_TRANSFER_CANCELLED by default), as when the device stalls
// the endpoint while the host gives the transfers up.
void setCancelledStatus(int status);
// The next count calls of libusb_alloc_transfer answer null.
void failTransferAllocations(uint32_t count);
// libusb_submit_transfer answers result for the next count submits (after skip successful ones).
void failStreamSubmits(int result, uint32_t count, uint32_t skip = 0);
StreamCounters streamCounters();
// The lengths of every stream transfer submitted, in order.
std::vector<int> submittedStreamLengths();

} // namespace fakeusb
