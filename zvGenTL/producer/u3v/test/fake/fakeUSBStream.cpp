/*
 * Plays the device side of asynchronous bulk IN transfers, with its state in g_stream under one
 * mutex. A submitted transfer is entered both in the flights map and in its endpoint's pending
 * queue; a cancel takes it out of the queue only, so that it still completes later. Event handling
 * collects what can complete while it holds the mutex, then releases it and runs the callbacks.
 * Changes that can complete a transfer notify the condition variable, which wakes a waiting
 * event-handling call.
 */
#include "fakeUSBStream.h"

#include "fakeUSBEventLock.h"
#include "fakeUSBStreamEngine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace fakeusb {

namespace {

// Exists from the submit until the transfer is collected or forgotten. It is erased before the
// callback runs, so the callback can submit the same transfer again.
struct Flight
{
    size_t device = 0;
    uint8_t endpoint = 0;
    bool isCancelled = false;
    // Event-handling calls the cancellation still waits for.
    uint32_t cancelDelayLeft = 0;
    // Cancelled before the running event-handling call began and delayed by it.
    bool isHeldThisCall = false;
    // Bytes received so far: a transfer fills over several chunks that end in full packets.
    size_t filled = 0;
};

struct StreamEndpoint
{
    std::deque<StreamChunk> chunks;
    // Bytes of the front chunk already sent.
    size_t frontOffset = 0;
    // Asked only when chunks is empty and a transfer is pending.
    StreamSource source;
    // In flight and not cancelled, in submission order; only the front one may hold bytes.
    std::deque<libusb_transfer*> pending;
    // Divisor in fillFront, so it must not be 0; addStreamEndpoint turns 0 into 1.
    uint16_t maxPacketSize = 1024;
    bool isHalted = false;
    bool isUnplugged = false;
};

struct StreamState
{
    std::map<std::pair<size_t, uint8_t>, StreamEndpoint> endpoints;
    std::map<libusb_transfer*, Flight> flights;
    uint32_t cancelDelay = 0;
    int cancelledStatus = LIBUSB_TRANSFER_CANCELLED;
    uint32_t allocationFailures = 0;
    int failResult = 0;
    uint32_t failCount = 0;
    uint32_t failSkip = 0;
    StreamCounters counters;
    std::vector<int> submittedLengths;
    std::vector<std::string> faults;
};

// Guards g_stream; wakes event-handling calls on every change that can complete a transfer.
std::mutex g_streamMutex;
std::condition_variable g_streamChanged;
StreamState g_stream;

// Creates a missing entry with default values, after which isStreamEndpoint answers true for it.
// Callers that must tell undeclared endpoints apart use find instead. Lock held.
StreamEndpoint& endpointOf(size_t device, uint8_t endpoint)
{
    return g_stream.endpoints[{device, endpoint}];
}

// Completes pTransfer of flight with status and its bytes so far. Lock held.
void complete(libusb_transfer* pTransfer, int status, std::vector<libusb_transfer*>& ready)
{
    const auto found = g_stream.flights.find(pTransfer);
    pTransfer->status = static_cast<libusb_transfer_status>(status);
    pTransfer->actual_length = static_cast<int>(found != g_stream.flights.end() ? found->second.filled : 0);
    if (found != g_stream.flights.end()) {
        g_stream.flights.erase(found);
    }
    ++g_stream.counters.completed;
    ready.push_back(pTransfer);
}

// The oldest pending transfer of endpoint takes bytes of the chunks as USB packets; true when it completed (or must
// complete now), false when it waits for more bytes. Lock held.
bool fillFront(StreamEndpoint& endpoint, std::vector<libusb_transfer*>& ready)
{
    // A pending transfer has a flight, which at() relies on: submit adds both, and cancel and
    // forget take the transfer out of pending.
    libusb_transfer* const pTransfer = endpoint.pending.front();
    Flight& flight = g_stream.flights.at(pTransfer);
    // Ends the front transfer. complete erases its flight, so the flight reference is dead after
    // this call and the callers return at once.
    const auto finish = [&](int status) {
        endpoint.pending.pop_front();
        if (status == LIBUSB_TRANSFER_STALL) {
            ++g_stream.counters.stalled;
        }
        complete(pTransfer, status, ready);
        return true;
    };
    // Both states are checked before any chunk is looked at, so queued chunks stay for the time
    // after the halt is cleared. Being unplugged wins over being halted.
    if (endpoint.isUnplugged) {
        return finish(LIBUSB_TRANSFER_NO_DEVICE);
    }
    if (endpoint.isHalted) {
        return finish(LIBUSB_TRANSFER_STALL);
    }
    // A transfer of length 0 still waits until a chunk is there, then completes without taking
    // bytes from it.
    const size_t length = pTransfer->length > 0 ? static_cast<size_t>(pTransfer->length) : 0;
    while (true) {
        if (endpoint.chunks.empty()) {
            std::vector<StreamChunk> more;
            // An answer of true without chunks counts as nothing to send; otherwise the loop would
            // go on with an empty queue.
            if (!endpoint.source || !endpoint.source(more) || more.empty()) {
                return false;
            }
            endpoint.chunks.insert(endpoint.chunks.end(), more.begin(), more.end());
            endpoint.frontOffset = 0;
        }
        // A copy, because the status is still read after pop_front has destroyed the queue's
        // element.
        const StreamChunk chunk = endpoint.chunks.front();
        if (chunk.status != LIBUSB_TRANSFER_COMPLETED) {
            endpoint.chunks.pop_front();
            endpoint.frontOffset = 0;
            // Only a stall halts. After another failure status the next transfer goes on with the
            // next chunk.
            endpoint.isHalted = chunk.status == LIBUSB_TRANSFER_STALL;
            return finish(chunk.status);
        }
        const size_t chunkSize = chunk.bytes ? chunk.bytes->size() : 0;
        // Takes what fits. With packets of 1024 and a transfer of 4096, chunks of 1024 and 100
        // bytes end in one transfer of 1124 bytes. A chunk of 5000 bytes fills the transfer with
        // 4096 and leaves 904 for the next one, which completes as short.
        const size_t count = std::min(length - flight.filled, chunkSize - endpoint.frontOffset);
        // With nothing to copy, chunk.bytes may be null.
        if (count != 0) {
            std::memcpy(pTransfer->buffer + flight.filled, chunk.bytes->data() + endpoint.frontOffset, count);
        }
        flight.filled += count;
        endpoint.frontOffset += count;
        bool isShortPacket = false;
        if (endpoint.frontOffset >= chunkSize) {
            endpoint.chunks.pop_front();
            endpoint.frontOffset = 0;
            // Judged by the size of the whole chunk, once its last byte is sent: 2048 with packets
            // of 1024 is not short, 2049 is.
            isShortPacket = chunkSize == 0 || chunkSize % endpoint.maxPacketSize != 0;
        }
        if (flight.filled >= length || isShortPacket) {
            return finish(LIBUSB_TRANSFER_COMPLETED);
        }
    }
}

// Moves every transfer that can complete now into ready, with status and length set. Lock held.
void collect(std::vector<libusb_transfer*>& ready)
{
    // Cancelled transfers come out in the map's order, which is by address and not by submission.
    // They do not pass through complete, so they count as cancelled and not as completed, and they
    // keep the bytes received before the cancel in actual_length.
    for (auto it = g_stream.flights.begin(); it != g_stream.flights.end();) {
        Flight& flight = it->second;
        if (flight.isCancelled && flight.cancelDelayLeft == 0 && !flight.isHeldThisCall) {
            it->first->status = static_cast<libusb_transfer_status>(g_stream.cancelledStatus);
            it->first->actual_length = static_cast<int>(flight.filled);
            ready.push_back(it->first);
            ++g_stream.counters.cancelled;
            it = g_stream.flights.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, endpoint] : g_stream.endpoints) {
        // The condition does the work: it completes transfers from the front until none is left or
        // the front one waits for bytes.
        while (!endpoint.pending.empty() && fillFront(endpoint, ready)) {
        }
    }
}

} // namespace

void addStreamEndpoint(size_t device, uint8_t endpoint, uint16_t maxPacketSize)
{
    std::scoped_lock lock(g_streamMutex);
    endpointOf(device, endpoint).maxPacketSize = maxPacketSize != 0 ? maxPacketSize : 1;
}

bool isStreamEndpointHalted(size_t device, uint8_t endpoint)
{
    std::scoped_lock lock(g_streamMutex);
    return endpointOf(device, endpoint).isHalted;
}

void queueStreamChunks(size_t device, uint8_t endpoint, const std::vector<StreamChunk>& chunks)
{
    {
        std::scoped_lock lock(g_streamMutex);
        StreamEndpoint& stream = endpointOf(device, endpoint);
        stream.chunks.insert(stream.chunks.end(), chunks.begin(), chunks.end());
    }
    g_streamChanged.notify_all();
}

void setStreamSource(size_t device, uint8_t endpoint, StreamSource source)
{
    {
        std::scoped_lock lock(g_streamMutex);
        endpointOf(device, endpoint).source = std::move(source);
    }
    g_streamChanged.notify_all();
}

size_t queuedStreamChunks(size_t device, uint8_t endpoint)
{
    std::scoped_lock lock(g_streamMutex);
    return endpointOf(device, endpoint).chunks.size();
}

void setCancelCompletionDelay(uint32_t pumps)
{
    std::scoped_lock lock(g_streamMutex);
    // Copied into a flight by cancel, so a change affects later cancels only. The cancelled
    // status, in contrast, is read at collection and also applies to transfers cancelled before it
    // was set.
    g_stream.cancelDelay = pumps;
}

void setCancelledStatus(int status)
{
    std::scoped_lock lock(g_streamMutex);
    g_stream.cancelledStatus = status;
}

void failTransferAllocations(uint32_t count)
{
    std::scoped_lock lock(g_streamMutex);
    g_stream.allocationFailures = count;
}

void failStreamSubmits(int result, uint32_t count, uint32_t skip)
{
    std::scoped_lock lock(g_streamMutex);
    g_stream.failResult = result;
    g_stream.failCount = count;
    g_stream.failSkip = skip;
}

StreamCounters streamCounters()
{
    std::scoped_lock lock(g_streamMutex);
    StreamCounters counters = g_stream.counters;
    // Taken from the map, which is the only place that knows it; the stored counter stays 0. A
    // cancelled transfer counts until it is collected.
    counters.inFlight = g_stream.flights.size();
    return counters;
}

std::vector<int> submittedStreamLengths()
{
    std::scoped_lock lock(g_streamMutex);
    return g_stream.submittedLengths;
}

namespace streamengine {

bool takeAllocationFailure()
{
    std::scoped_lock lock(g_streamMutex);
    if (g_stream.allocationFailures == 0) {
        return false;
    }
    --g_stream.allocationFailures;
    return true;
}

bool isStreamEndpoint(size_t device, uint8_t endpoint)
{
    std::scoped_lock lock(g_streamMutex);
    return g_stream.endpoints.count({device, endpoint}) != 0;
}

int submit(size_t device, libusb_transfer* transfer)
{
    {
        std::scoped_lock lock(g_streamMutex);
        // Checked first, since a second entry in pending would outlive the flight. A cancelled
        // transfer that is not yet collected is still in flight here.
        if (g_stream.flights.count(transfer) != 0) {
            g_stream.faults.push_back("libusb_submit_transfer: transfer submitted again while in flight");
            return LIBUSB_ERROR_BUSY;
        }
        const auto found = g_stream.endpoints.find({device, transfer->endpoint});
        if (found == g_stream.endpoints.end()) {
            return LIBUSB_ERROR_NOT_SUPPORTED;
        }
        if (found->second.isUnplugged) {
            return LIBUSB_ERROR_NO_DEVICE;
        }
        // Submits refused above use up neither number. With skip 2 and count 1, two submits
        // succeed, the third answers failResult and the fourth succeeds again. A submit failed
        // here is not counted and its length is not recorded.
        if (g_stream.failCount != 0) {
            if (g_stream.failSkip != 0) {
                --g_stream.failSkip;
            } else {
                --g_stream.failCount;
                return g_stream.failResult;
            }
        }
        g_stream.submittedLengths.push_back(transfer->length);
        ++g_stream.counters.submitted;
        g_stream.flights[transfer] = Flight{device, transfer->endpoint};
        found->second.pending.push_back(transfer);
    }
    g_streamChanged.notify_all();
    return LIBUSB_SUCCESS;
}

int cancel(libusb_transfer* transfer)
{
    {
        std::scoped_lock lock(g_streamMutex);
        const auto found = g_stream.flights.find(transfer);
        if (found == g_stream.flights.end() || found->second.isCancelled) {
            return LIBUSB_ERROR_NOT_FOUND;
        }
        Flight& flight = found->second;
        flight.isCancelled = true;
        flight.cancelDelayLeft = g_stream.cancelDelay;
        std::deque<libusb_transfer*>& pending = endpointOf(flight.device, flight.endpoint).pending;
        // Later bytes go to the next pending transfer. What this one has already received is not
        // given back to the chunk.
        pending.erase(std::remove(pending.begin(), pending.end(), transfer), pending.end());
    }
    g_streamChanged.notify_all();
    return LIBUSB_SUCCESS;
}

bool isInFlight(libusb_transfer* transfer)
{
    std::scoped_lock lock(g_streamMutex);
    return g_stream.flights.count(transfer) != 0;
}

// Removes both entries without completion or callback. A pointer left in pending would make
// fillFront use a freed transfer.
void forget(libusb_transfer* transfer)
{
    std::scoped_lock lock(g_streamMutex);
    const auto found = g_stream.flights.find(transfer);
    if (found == g_stream.flights.end()) {
        return;
    }
    std::deque<libusb_transfer*>& pending = endpointOf(found->second.device, found->second.endpoint).pending;
    pending.erase(std::remove(pending.begin(), pending.end(), transfer), pending.end());
    g_stream.flights.erase(found);
}

int handleEvents(const timeval* tv, int* completed)
{
    // A null tv gives a deadline of now, so the call only polls. One second and 500000
    // microseconds give 1500000.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(tv != nullptr ? tv->tv_sec * 1000000 + tv->tv_usec : 0);
    std::vector<libusb_transfer*> ready;
    {
        std::unique_lock lock(g_streamMutex);
        // Counts the delay down once per call. With a delay of 1, the first call brings it to 0
        // but holds the transfer through isHeldThisCall, and the second call completes it. With 0
        // the first call completes it.
        for (auto& [pTransfer, flight] : g_stream.flights) {
            if (flight.isCancelled && flight.cancelDelayLeft != 0) {
                --flight.cancelDelayLeft;
                flight.isHeldThisCall = true;
            }
        }
        collect(ready);
        // The flag is the caller's, set by completion callbacks that other pumping threads run.
        if (ready.empty() && (completed == nullptr || __atomic_load_n(completed, __ATOMIC_ACQUIRE) == 0)) {
            // The predicate itself collects, under the lock, at every wake and once more at the
            // deadline. A wake that completes nothing goes on waiting.
            g_streamChanged.wait_until(lock, deadline, [&] {
                collect(ready);
                return !ready.empty();
            });
        }
        for (auto& [pTransfer, flight] : g_stream.flights) {
            flight.isHeldThisCall = false;
        }
    }
    if (!ready.empty()) {
        // Taken after the stream mutex is released: callbacks may submit or cancel, which lock
        // that mutex, and it is not recursive. The callbacks run even when the event lock could
        // not be had.
        const eventlock::Guard eventLock("libusb_handle_events_timeout_completed");
        for (libusb_transfer* pTransfer : ready) {
            if (pTransfer->callback != nullptr) {
                pTransfer->callback(pTransfer);
            }
        }
    }
    return LIBUSB_SUCCESS;
}

void setHalted(size_t device, uint8_t endpoint, bool isHalted)
{
    {
        std::scoped_lock lock(g_streamMutex);
        // An undeclared endpoint is ignored and not created.
        const auto found = g_stream.endpoints.find({device, endpoint});
        if (found == g_stream.endpoints.end()) {
            return;
        }
        found->second.isHalted = isHalted;
    }
    // Either value can wake a waiting call: setting the halt completes pending transfers with a
    // stall, clearing it lets the queued chunks flow again.
    g_streamChanged.notify_all();
}

void unplug(size_t device)
{
    {
        std::scoped_lock lock(g_streamMutex);
        for (auto& [key, endpoint] : g_stream.endpoints) {
            if (key.first == device) {
                // Stays set until reset. The pending transfers complete in the next event-handling
                // call, not here.
                endpoint.isUnplugged = true;
            }
        }
    }
    g_streamChanged.notify_all();
}

void reset()
{
    std::scoped_lock lock(g_streamMutex);
    // Drops transfers in flight without running their callbacks, along with endpoints, sources,
    // counters and faults.
    g_stream = StreamState();
}

std::vector<std::string> faults()
{
    std::scoped_lock lock(g_streamMutex);
    return g_stream.faults;
}

} // namespace streamengine

} // namespace fakeusb
