#include "u3v/DeviceModuleU3V_libusbx.h"

#include "u3v/LibraryAdapter.h"
#include "u3v/U3VEventBuffer_libusbx.h"
#include "u3v/U3VImpl.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/time.h>
#include <vector>

#include "base/LogMsgWriter.h"
#include "osAbstraction/timeHelpers.h"

namespace {

constexpr size_t kEventBufferCount = 8;
constexpr unsigned char kTransferTypeBulk = 2;
// One slice of libusb event handling; also the pause before a buffer without transfer is tried again.
constexpr long kEventSlice_us = 100000;
constexpr uint32_t kRetryPause_ms = 100;
constexpr uint32_t kRetryPauseStep_ms = 10;
// Slices the thread waits at its end for cancelled transfers to be reported.
constexpr int kCancelWaitSlices = 50;
constexpr int kAllocSite = 333;
constexpr int kNoTransferSite = 1012;
constexpr int kUnexpectedResultSite = 1021;
constexpr int kUnpluggedSite = 1041;
constexpr int kStatusSite = 1049;
constexpr int kQueueSite = 1066;
constexpr int kNoCompletionSite = 1003;

using EventBuffers = std::vector<std::shared_ptr<U3VEventBuffer_libusbx>>;

// Runs inside libusb's event handling on whichever thread pumps it (a stream's wait thread, the hot-plug thread or
// another device's event thread); the event thread reads the flag after its call returns.
void onTransferComplete(libusb_transfer* pTransfer)
{
    if (pTransfer->user_data != nullptr) {
        __atomic_store_n(static_cast<int*>(pTransfer->user_data), 1, __ATOMIC_RELEASE);
    }
}

bool isCompleted(const U3VEventBuffer_libusbx& buffer)
{
    return __atomic_load_n(&buffer.completed, __ATOMIC_ACQUIRE) != 0;
}

const char* transferStatusName(int status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return "LIBUSB_TRANSFER_COMPLETED";
    case LIBUSB_TRANSFER_ERROR:
        return "LIBUSB_TRANSFER_ERROR";
    case LIBUSB_TRANSFER_TIMED_OUT:
        return "LIBUSB_TRANSFER_TIMED_OUT";
    case LIBUSB_TRANSFER_CANCELLED:
        return "LIBUSB_TRANSFER_CANCELLED";
    case LIBUSB_TRANSFER_STALL:
        return "LIBUSB_TRANSFER_STALL";
    case LIBUSB_TRANSFER_NO_DEVICE:
        return "LIBUSB_TRANSFER_NO_DEVICE";
    case LIBUSB_TRANSFER_OVERFLOW:
        return "LIBUSB_TRANSFER_OVERFLOW";
    default:
        return "UNKNOWN TRANSFER STATUS";
    }
}

} // namespace

libusb_transfer* DeviceModuleU3V_libusbx::AllocTransferHandle()
{
    libusb_transfer* pTransfer = libusbx::LibraryAdapter::instance()->plibusb_alloc_transfer_(0);
    if (pTransfer == nullptr) {
        const int error = errno;
        GetLogWriter()->writeError("%s(%d): Failed to allocate transfer structure. Last error: 0x%08x(%u)(%s).\n",
                                   "AllocTransferHandle", kAllocSite, static_cast<unsigned>(error),
                                   static_cast<unsigned>(error), std::strerror(error));
    }
    return pTransfer;
}

int DeviceModuleU3V_libusbx::SubmitEventBuffer(U3VEventBuffer_libusbx& buffer)
{
    libusb_transfer* pTransfer = buffer.pTransfer;
    buffer.completed = 0;
    buffer.cancelled = false;
    pTransfer->dev_handle = pU3VImpl_->handle_;
    pTransfer->flags = 0;
    pTransfer->endpoint = eventPipe ? eventPipe->getEndpointAddress() : 0;
    pTransfer->type = kTransferTypeBulk;
    pTransfer->timeout = 0;
    pTransfer->status = LIBUSB_TRANSFER_COMPLETED;
    pTransfer->length = static_cast<int>(buffer.GetSize());
    pTransfer->actual_length = 0;
    pTransfer->callback = onTransferComplete;
    pTransfer->user_data = &buffer.completed;
    pTransfer->buffer = buffer.GetData();
    const int result = libusbx::LibraryAdapter::instance()->plibusb_submit_transfer_(pTransfer);
    buffer.queued = result == 0;
    return result;
}

void DeviceModuleU3V_libusbx::CleanUpTransferHandle(const EventBuffers& buffers)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    for (const auto& pBuffer : buffers) {
        if (!pBuffer->queued || pBuffer->pTransfer == nullptr || pBuffer->cancelled) {
            continue;
        }
        const int result = adapter.plibusb_cancel_transfer_(pBuffer->pTransfer);
        if (result < 0) {
            adapter.logCallFailure(*GetLogWriter(), "CleanUpTransferHandle",
                                   "libusbx::LibraryAdapter::instance()->plibusb_cancel_transfer_", "( pTransfer )",
                                   result);
        } else {
            pBuffer->cancelled = true;
        }
    }
}

void DeviceModuleU3V_libusbx::PauseWhileRunning(uint32_t pause_ms)
{
    for (uint32_t waited = 0; waited < pause_ms && eventThread.isRunning(); waited += kRetryPauseStep_ms) {
        zv::sleepMs(kRetryPauseStep_ms);
    }
}

void DeviceModuleU3V_libusbx::EventThread()
{
    static constexpr char kOperation[] = "EventThread";
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const ILogMsgWriter& log = *GetLogWriter();
    const size_t length = static_cast<size_t>(GetMaxEventTransferLength());
    EventBuffers buffers;
    for (size_t attempt = 0; attempt < kEventBufferCount; ++attempt) {
        libusb_transfer* pTransfer = AllocTransferHandle();
        if (pTransfer == nullptr) {
            continue;
        }
        auto pBuffer = std::make_shared<U3VEventBuffer_libusbx>(length);
        pBuffer->pTransfer = pTransfer;
        const int result = SubmitEventBuffer(*pBuffer);
        if (result != 0) {
            log.writeError("%s(%d): Error while trying to queue event buffer in kernel. libusbx error code: %d(%s).\n",
                           kOperation, kQueueSite, result, adapter.errorName(result).c_str());
            break;
        }
        buffers.push_back(std::move(pBuffer));
    }
    EnableEvents();
    SignalEventThreadReady();
    const size_t count = buffers.size();
    size_t i = 0;
    bool isFatal = false;
    while (eventThread.isRunning() && !isFatal) {
        if (count == 0) {
            PauseWhileRunning(kRetryPause_ms);
            continue;
        }
        U3VEventBuffer_libusbx& buffer = *buffers[i];
        if (buffer.pTransfer == nullptr) {
            log.writeError("%s(%d): There is no transfer handle associated with event buffer %u.\n", kOperation,
                           kNoTransferSite, static_cast<unsigned>(i));
            // A pause, then a new transfer for this buffer.
            PauseWhileRunning(kRetryPause_ms);
            if (eventThread.isRunning()) {
                buffer.pTransfer = AllocTransferHandle();
                if (buffer.pTransfer != nullptr) {
                    const int result = SubmitEventBuffer(buffer);
                    if (result != 0) {
                        buffer.ReleaseTransfer();
                        log.writeError("%s(%d): Error while trying to queue event buffer %u in kernel. libusbx error "
                                       "code: %d(%s).\n",
                                       kOperation, kQueueSite, static_cast<unsigned>(i), result,
                                       adapter.errorName(result).c_str());
                    }
                }
            }
            i = (i + 1) % count;
            continue;
        }
        if (buffer.pTransfer->user_data == nullptr) {
            log.writeCriticalError(
                "%s(%d): No transfer completion parameter is attached to this(%p) transfer structure "
                "while processing event buffer %u. It does not make sense to continue! Terminating!\n",
                kOperation, kNoCompletionSite, static_cast<void*>(buffer.pTransfer), static_cast<unsigned>(i));
            isFatal = true;
            break;
        }
        timeval tv{0, kEventSlice_us};
        const int result =
            adapter.plibusb_handle_events_timeout_completed_(adapter.getLibContext(), &tv, &buffer.completed);
        if (result < 0) {
            adapter.logCallFailure(log, kOperation,
                                   "libusbx::LibraryAdapter::instance()->plibusb_handle_events_timeout_completed_",
                                   "( pContext, &tv, pCompleted )", result);
        }
        if (result != 0) {
            log.writeError("%s(%d): Unexpected result returned from libusbx(%d/%s) for this(%p) transfer structure "
                           "while processing event buffer %u.\n",
                           kOperation, kUnexpectedResultSite, result, adapter.errorName(result).c_str(),
                           static_cast<void*>(buffer.pTransfer), static_cast<unsigned>(i));
        }
        if (!isCompleted(buffer)) {
            continue;
        }
        buffer.queued = false;
        const int status = buffer.pTransfer->status;
        const bool wasCancelledHere = buffer.cancelled;
        buffer.cancelled = false;
        if (status == LIBUSB_TRANSFER_COMPLETED) {
            const int received = buffer.pTransfer->actual_length;
            ProcessEvent(buffer.GetData(),
                         received > 0 ? std::min(static_cast<size_t>(received), buffer.GetSize()) : 0);
        } else if (status == LIBUSB_TRANSFER_NO_DEVICE) {
            // Reported before the thread shows as stopping.
            if (!adapter.isHotplugSupported()) {
                log.writeError("%s(%d): Device '%s' is reported as being no longer present. As hotplug is not "
                               "supported on this platform the event thread will be shut down now.\n",
                               kOperation, kUnpluggedSite, GetDeviceID().c_str());
                OnDeviceUnplugged();
            }
            eventThread.requestStop();
        } else if (status == LIBUSB_TRANSFER_CANCELLED && (wasCancelledHere || !eventThread.isRunning())) {
            // Our own cancellation (after a fault or at the end) completing: nothing more to report.
        } else {
            CleanUpTransferHandle(buffers);
            ResetEventPipeAndEnableEvents();
            log.writeError("%s(%d): An unexpected transfer status has been reported: %d(%s) while processing event "
                           "buffer %u. Aborting all buffers.\n",
                           kOperation, kStatusSite, status, transferStatusName(status), static_cast<unsigned>(i));
        }
        if (eventThread.isRunning()) {
            const int submitted = SubmitEventBuffer(buffer);
            if (submitted != 0) {
                buffer.ReleaseTransfer();
                log.writeError("%s(%d): Error while trying to queue event buffer %u in kernel. libusbx error code: "
                               "%d(%s).\n",
                               kOperation, kQueueSite, static_cast<unsigned>(i), submitted,
                               adapter.errorName(submitted).c_str());
            }
        }
        i = (i + 1) % count;
    }
    FinishEventBuffers(buffers);
}

void DeviceModuleU3V_libusbx::FinishEventBuffers(EventBuffers& buffers)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    CleanUpTransferHandle(buffers);
    // A transfer is given back only once libusb reported its end; one that never ends is left to libusb.
    for (const auto& pBuffer : buffers) {
        for (int slice = 0; pBuffer->queued && !isCompleted(*pBuffer) && slice < kCancelWaitSlices; ++slice) {
            timeval tv{0, kEventSlice_us};
            adapter.plibusb_handle_events_timeout_completed_(adapter.getLibContext(), &tv, &pBuffer->completed);
        }
        if (pBuffer->queued && !isCompleted(*pBuffer)) {
            GetLogWriter()->writeError("%s: The transfer of an event buffer of device '%s' did not end after its "
                                       "cancellation; it is not freed.\n",
                                       "EventThread", GetDeviceID().c_str());
            pBuffer->pTransfer = nullptr;
        }
        pBuffer->queued = false;
    }
    ResetEventPipeAndEnableEvents();
    for (const auto& pBuffer : buffers) {
        pBuffer->ReleaseTransfer();
    }
    buffers.clear();
}
