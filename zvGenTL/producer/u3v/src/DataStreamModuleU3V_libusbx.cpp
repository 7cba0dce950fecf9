/*
 * Implements the transfer side of the stream with libusb's asynchronous bulk transfers. Each
 * leader, payload part and trailer of a buffer has a slot that holds its transfer and three flags:
 * queued, canceled and completed. Transfers are filled and submitted under the stream lock,
 * cancelled from whichever thread ends a block or the stream, and freed only after their
 * completion has been collected. The wait thread does the collecting in block order, pumps
 * libusb's events itself while it waits, and turns transfer results into buffer status bits.
 * Cancelling never frees anything; it just makes the completion arrive sooner.
 */
#include "u3v/DataStreamModuleU3V_libusbx.h"

#include "u3v/DeviceModuleU3V_libusbx.h"
#include "u3v/LibraryAdapter.h"
#include "u3v/U3VImpl.h"
#include "u3v/U3VPipe.h"
#include "u3v/u3vTexts.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "osAbstraction/systemQueries.h"

#include <mutex>
#include <sys/time.h>
#include <utility>

namespace zv {

namespace {

// Site numbers of the back end's lines.
constexpr int kSiteAllocation = 140;
constexpr int kSiteTimedOutCanceled = 245;
constexpr int kSiteQueuingFailed = 259;
constexpr int kSiteUnexpectedResult = 266;
constexpr int kSiteUnexpectedStatus = 340;
constexpr int kSiteNoCompletion = 230;
constexpr int kSiteInvalidKind = 236;

// LIBUSB_TRANSFER_TYPE_BULK.
constexpr unsigned char kTransferTypeBulk = 2;
// Result bits of failed transfers.
constexpr uint32_t kStatusTransferProblem = bsIncomplete;
// A cancelled transfer brought nothing, a timed out one was given up; either way the block lacks a
// part, hence the common bsIncomplete.
constexpr uint32_t kStatusCancelled = bsNoNewData | bsIncomplete;
constexpr uint32_t kStatusTimedOut = bsGivenUpAfterTimeout | bsIncomplete;

// Indexed by libusb_transfer_status, so the order must follow that enumeration: 0 is COMPLETED, 4
// is STALL.
constexpr const char* kTransferStatusNames[] = {
    "LIBUSB_TRANSFER_COMPLETED", "LIBUSB_TRANSFER_ERROR",     "LIBUSB_TRANSFER_TIMED_OUT", "LIBUSB_TRANSFER_CANCELLED",
    "LIBUSB_TRANSFER_STALL",     "LIBUSB_TRANSFER_NO_DEVICE", "LIBUSB_TRANSFER_OVERFLOW"};

// Runs inside libusb's event handling on the pumping thread; the waiter reads the flag after its call returns.
void onTransferComplete(libusb_transfer* pTransfer)
{
    // The release store pairs with the acquire load in isCompleted: whoever reads 1 also sees the
    // status and length libusb stored before. user_data points into the slot, so the slot must
    // stay in place while its transfer is submitted.
    __atomic_store_n(static_cast<int*>(pTransfer->user_data), 1, __ATOMIC_RELEASE);
}

bool isCompleted(const GenTLBufferU3V_libusbx::TransferSlot& slot)
{
    return __atomic_load_n(&slot.completed, __ATOMIC_ACQUIRE) != 0;
}

} // namespace

DataStreamModuleU3V_libusbx::DataStreamModuleU3V_libusbx(uint16_t streamIndex, libusb_device_handle* pHandle,
                                                         const U3VPipe& pipe, DeviceModuleU3V_libusbx* pDevice)
    : DataStreamModuleU3V(streamIndex, pipe, pDevice), m_pDeviceU3V(pDevice), m_pHandle(pHandle)
{
    // Last step on purpose: the thread calls overrides of this class and uses m_pHandle, which are
    // ready only now.
    if (!StartWaitThread()) {
        throw ETLResourceExhausted(sprintf("The wait thread of stream %u of device '%s' could not be started",
                                           static_cast<unsigned>(streamIndex), pDevice->GetDeviceID().c_str()));
    }
}

DataStreamModuleU3V_libusbx::~DataStreamModuleU3V_libusbx()
{
    // The interface is released last, after StopWaitThread has had the remaining transfers
    // cancelled and collected. Both steps need the overrides of this class, so they cannot be left
    // to the base destructor.
    Shutdown();
    StopWaitThread();
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const int result = adapter.plibusb_release_interface_(m_pHandle, GetInterfaceNumber());
    if (result < 0) {
        adapter.logCallFailure(Log(), "~DataStreamModuleU3V_libusbx",
                               "libusbx::LibraryAdapter::instance()->plibusb_release_interface_",
                               "( dynamic_cast<DeviceModuleU3V_libusbx*>( pDevice_ )->GetImpl()->handle_, "
                               "endpointData_.getInterfaceNumber() )",
                               result);
    }
}

std::string DataStreamModuleU3V_libusbx::TransferStatusName(int status)
{
    // A value outside the table, such as 7, gives "UNKNOWN libusb_transfer_status(7)" instead of a
    // read past its end.
    if (status >= 0 && static_cast<size_t>(status) < std::size(kTransferStatusNames)) {
        return kTransferStatusNames[status];
    }
    return sprintf("UNKNOWN libusb_transfer_status(%d)", status);
}

// Buffers made here have the type to which the methods below cast without a check, so this stream
// must not be given buffers of another kind.
std::unique_ptr<GenTLBuffer> DataStreamModuleU3V_libusbx::CreateBuffer(void* pMemory, size_t size, void* pPrivate)
{
    return std::make_unique<GenTLBufferU3V_libusbx>(pMemory, size, pPrivate, m_pDeviceU3V->GetTimestampFrequency(),
                                                    &Log(), GetScratchSize());
}

void DataStreamModuleU3V_libusbx::RevokeBuffer(GenTLBuffer* pBuffer, void** ppMemory, void** ppPrivate)
{
    // Keeps a buffer from being freed while AbortAllTransfers walks the announced buffers under
    // the same lock.
    std::scoped_lock lock(GetStreamLock());
    DataStreamModuleU3V::RevokeBuffer(pBuffer, ppMemory, ppPrivate);
}

// Allocates the transfer of one slot; 0 is the number of isochronous packets, which bulk transfers
// do not use. A failed allocation stores null in the slot, and the caller then gives back the
// handles it already got.
bool DataStreamModuleU3V_libusbx::RiruvurBufferHandle(GenTLBufferU3V* pBuffer, uint32_t kind, size_t index)
{
    auto* const pOwn = static_cast<GenTLBufferU3V_libusbx*>(pBuffer);
    GenTLBufferU3V_libusbx::TransferSlot* const pSlot = pOwn->Slot(kind, index);
    if (pSlot == nullptr) {
        return false;
    }
    libusb_transfer* const pTransfer = libusbx::LibraryAdapter::instance()->plibusb_alloc_transfer_(0);
    if (pTransfer == nullptr) {
        std::string text;
        const int error = getLastErrorString(&text);
        Log().writeError("%s(%d): Failed to allocate transfer structure for '%s'(%u). Last error: 0x%08x(%u)(%s).\n",
                         "RiruvurBufferHandle", kSiteAllocation, THandleTypeName(kind), static_cast<unsigned>(index),
                         static_cast<unsigned>(error), static_cast<unsigned>(error), text.c_str());
    }
    pSlot->transfer = pTransfer;
    return pTransfer != nullptr;
}

bool DataStreamModuleU3V_libusbx::QueueBufferInKernel(uint8_t* pMemory, size_t length, GenTLBufferU3V* pBuffer,
                                                      uint32_t kind, size_t index)
{
    auto* const pOwn = static_cast<GenTLBufferU3V_libusbx*>(pBuffer);
    GenTLBufferU3V_libusbx::TransferSlot* const pSlot = pOwn->Slot(kind, index);
    if (pSlot == nullptr || pSlot->transfer == nullptr) {
        return false;
    }
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    libusb_transfer* const pTransfer = pSlot->transfer;
    // Cleared before the submission, because the completion may arrive before the submit call has
    // returned.
    pSlot->completed = 0;
    pTransfer->dev_handle = m_pHandle;
    pTransfer->endpoint = GetEndpointAddress();
    pTransfer->type = kTransferTypeBulk;
    // 0 means that libusb never times the transfer out. A submitted buffer may wait long for its
    // block; the time limit is applied by HandleEvents instead.
    pTransfer->timeout = 0;
    pTransfer->buffer = pMemory;
    pTransfer->length = static_cast<int>(length);
    pTransfer->callback = &onTransferComplete;
    pTransfer->user_data = &pSlot->completed;
    // libusb takes the length as an int, so a larger one is refused without submitting anything.
    const int result = length <= static_cast<size_t>(INT32_MAX) ? adapter.plibusb_submit_transfer_(pTransfer)
                                                                 : LIBUSB_ERROR_INVALID_PARAM;
    const bool isQueued = result == 0;
    if (!isQueued) {
        Log().writeError("%s(%d): Error while trying to queue '%s'(%u) in kernel. libusbx error code: %d(%s).\n",
                         "QueueBufferInKernel", __LINE__, THandleTypeName(kind), static_cast<unsigned>(index), result,
                         adapter.errorName(result).c_str());
    } else {
        AddTransfersInKernel(1);
    }
    // Recorded for failures as well: HandleEvents uses the flag to tell whether a completion will
    // come at all, and waiting for one that cannot arrive would never end.
    pOwn->SetTransferQueued(isQueued, kind, index);
    return isQueued;
}

// Asks libusb to cancel a submitted transfer, at most once. The cancellation is asynchronous, so
// the slot keeps its transfer until HandleEvents has collected it. Idle slots are skipped, which
// allows calls for any buffer. The callers hold the stream lock.
void DataStreamModuleU3V_libusbx::CleanUpTransferHandle(GenTLBufferU3V_libusbx::TransferSlot& slot)
{
    if (!slot.queued || slot.canceled || slot.transfer == nullptr) {
        return;
    }
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const int result = adapter.plibusb_cancel_transfer_(slot.transfer);
    if (result < 0) {
        adapter.logCallFailure(Log(), "CleanUpTransferHandle",
                               "libusbx::LibraryAdapter::instance()->plibusb_cancel_transfer_", "( pTransfer )",
                               result);
    }
    // Also set when the call failed: a transfer that has already finished can no longer be
    // cancelled, yet its completion is still there to be collected.
    slot.canceled = true;
}

void DataStreamModuleU3V_libusbx::CancelBufferTransfers(GenTLBufferU3V_libusbx* pBuffer)
{
    std::scoped_lock lock(GetStreamLock());
    CleanUpTransferHandle(*pBuffer->Slot(htLeader, 0));
    for (size_t i = 0; i < pBuffer->GetPayloadSlotCount(); ++i) {
        CleanUpTransferHandle(*pBuffer->Slot(htPayload, i));
    }
    if (GetFinalTransfer2Size() != 0) {
        CleanUpTransferHandle(*pBuffer->Slot(htFinalTransfer2, 0));
    }
    CleanUpTransferHandle(*pBuffer->Slot(htTrailer, 0));
}

// Waits for the completion of one slot, evaluates the result and frees the transfer. The stream
// lock is not taken for the wait itself, so a stop on another thread can get in and cancel. Bits
// are only added to status, so it gathers the faults of the whole buffer.
bool DataStreamModuleU3V_libusbx::HandleEvents(GenTLBufferU3V_libusbx* pBuffer, uint32_t& status, uint32_t kind,
                                               size_t index)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    GenTLBufferU3V_libusbx::TransferSlot* const pSlot = kind <= htTrailer ? pBuffer->Slot(kind, index) : nullptr;
    if (pSlot == nullptr) {
        // An internal fault: reported, and the block marked, but the host process goes on.
        Log().writeCriticalError("%s(%d): Invalid handle type (%d)(index %u)! Terminating!\n", "HandleEvents",
                                 kSiteInvalidKind, static_cast<int>(kind), static_cast<unsigned>(index));
        status |= bsCorrupt;
        return true;
    }
    libusb_transfer* const pTransfer = pSlot->transfer;
    if (pTransfer != nullptr && pSlot->queued && pTransfer->user_data != &pSlot->completed) {
        Log().writeCriticalError("%s(%d): No transfer completion parameter is attached to this(%p) transfer structure "
                                 "while processing the '%s'(%u) of buffer %p. It does not make sense to continue! "
                                 "Terminating!\n",
                                 "HandleEvents", kSiteNoCompletion, static_cast<void*>(pTransfer), THandleTypeName(kind),
                                 static_cast<unsigned>(index), static_cast<void*>(pBuffer));
        status |= bsCorrupt;
        // Nothing can tell when libusb is done with it: it is not freed.
        std::scoped_lock lock(GetStreamLock());
        pSlot->transfer = nullptr;
        pSlot->queued = false;
        return true;
    }
    // Stays in effect for a transfer that was never submitted. Unless the block has already ended,
    // HandleStreamReadErrors then adds bsNoNewData and bsIncomplete.
    int transferStatus = LIBUSB_TRANSFER_CANCELLED;
    int actualLength = 0;
    if (!pSlot->queued || pTransfer == nullptr) {
        Log().writeError("%s(%d): Queuing the(%p) transfer for '%s'(%u) of buffer %p has failed.\n", "HandleEvents",
                         kSiteQueuingFailed, static_cast<void*>(pTransfer), THandleTypeName(kind),
                         static_cast<unsigned>(index), static_cast<void*>(pBuffer));
    } else {
        timeval tv{0, kEventSliceUs};
        bool hasTimedOut = false;
        // A transfer stays libusb's until its completion arrives, also when it was cancelled after the block
        // timeout: it is only freed once collected.
        while (!isCompleted(*pSlot)) {
            tv = timeval{0, kEventSliceUs};
            int result = adapter.plibusb_handle_events_timeout_completed_(adapter.getLibContext(), &tv,
                                                                          &pSlot->completed);
            if (result < 0) {
                adapter.logCallFailure(Log(), "HandleEvents",
                                       "libusbx::LibraryAdapter::instance()->plibusb_handle_events_timeout_completed_",
                                       "( pContext, &tv, pCompleted )", result);
            }
            if (!hasTimedOut && !isCompleted(*pSlot) && pBuffer->HasBlockTimedOut()) {
                {
                    std::scoped_lock lock(GetStreamLock());
                    // Another thread may have cancelled the transfer since the last look, so the
                    // flag is read under the lock.
                    if (!pSlot->canceled) {
                        CleanUpTransferHandle(*pSlot);
                    } else {
                        Log().writeError("%s(%d): Transfer for this(%p) transfer structure has timed out but is also "
                                         "marked as canceled while processing the '%s'(%u) of buffer %p.\n",
                                         "HandleEvents", kSiteTimedOutCanceled, static_cast<void*>(pTransfer),
                                         THandleTypeName(kind), static_cast<unsigned>(index),
                                         static_cast<void*>(pBuffer));
                    }
                }
                // One more slice right after the cancellation, to pick up its completion.
                // hasTimedOut then keeps the timeout from being handled again for this transfer.
                tv = timeval{0, kEventSliceUs};
                const int again = adapter.plibusb_handle_events_timeout_completed_(adapter.getLibContext(), &tv,
                                                                                   &pSlot->completed);
                if (again < 0) {
                    adapter.logCallFailure(
                        Log(), "HandleEvents",
                        "libusbx::LibraryAdapter::instance()->plibusb_handle_events_timeout_completed_",
                        "( pContext, &tv, pCompleted )", again);
                }
                hasTimedOut = true;
            }
            if (result != 0) {
                Log().writeError("%s(%d): Unexpected result returned from libusbx(%d/%s) for this(%p) transfer "
                                 "structure while processing the '%s'(%u) of buffer %p.\n",
                                 "HandleEvents", kSiteUnexpectedResult, result, adapter.errorName(result).c_str(),
                                 static_cast<void*>(pTransfer), THandleTypeName(kind), static_cast<unsigned>(index),
                                 static_cast<void*>(pBuffer));
            }
        }
        transferStatus = pTransfer->status;
        actualLength = pTransfer->actual_length > 0 ? pTransfer->actual_length : 0;
    }
    if (transferStatus == LIBUSB_TRANSFER_COMPLETED) {
        const size_t received = static_cast<size_t>(actualLength);
        switch (kind) {
        case htLeader:
            ProcessLeaderPacket(pBuffer, received);
            break;
        case htPayload:
            AddPayloadTransfer(pBuffer, pTransfer->buffer, received,
                               pTransfer->length > 0 ? static_cast<size_t>(pTransfer->length) : 0);
            break;
        case htFinalTransfer2:
            ProcessFinalTransfer2Packet(pBuffer, received);
            break;
        default:
            ProcessTrailerPacket(pBuffer, received);
            break;
        }
    } else if (transferStatus != LIBUSB_TRANSFER_CANCELLED ||
               pBuffer->GetBlockProgress() != GenTLBufferU3V::BlockProgress::Ended) {
        // A transfer cancelled because the block ended before it was not missing.
        HandleStreamReadErrors(status, pBuffer, transferStatus, kind, index);
    }
    // Under the lock, because CleanUpTransferHandle tests and cancels slot.transfer under it and
    // must not meet a freed one. The cleared flags leave the slot ready for its next submission.
    std::scoped_lock lock(GetStreamLock());
    pSlot->queued = false;
    pSlot->canceled = false;
    pSlot->completed = 0;
    if (pSlot->transfer != nullptr) {
        adapter.plibusb_free_transfer_(pSlot->transfer);
        pSlot->transfer = nullptr;
    }
    return true;
}

// Translates a failed transfer into status bits. A stall on a running stream gives bsIncomplete
// and bsCorrupt and notes the fault for DeliverKernelBuffer; during a stop it gives bsIncomplete
// and bsNoNewData, with no fault.
void DataStreamModuleU3V_libusbx::HandleStreamReadErrors(uint32_t& status, GenTLBufferU3V_libusbx* pBuffer,
                                                         int transferStatus, uint32_t kind, size_t index)
{
    status |= kStatusTransferProblem;
    switch (transferStatus) {
    case LIBUSB_TRANSFER_ERROR:
    case LIBUSB_TRANSFER_STALL:
        status |= IsStopping() ? bsNoNewData : bsCorrupt;
        if (transferStatus == LIBUSB_TRANSFER_STALL && !IsStopping()) {
            // The endpoint stays halted, and every later transfer fails, until the pipe is reset.
            pBuffer->SetStreamFault(GenTLBufferU3V::StreamFault::Stall);
        }
        break;
    case LIBUSB_TRANSFER_TIMED_OUT:
        status |= kStatusTimedOut;
        break;
    case LIBUSB_TRANSFER_CANCELLED:
        status |= kStatusCancelled;
        break;
    default:
        Log().writeError("%s(%d): An unexpected transfer status has been reported: %d(%s) while processing '%s'(%u) of "
                         "the current buffer.\n",
                         "HandleStreamReadErrors", kSiteUnexpectedStatus, transferStatus,
                         TransferStatusName(transferStatus).c_str(), THandleTypeName(kind),
                         static_cast<unsigned>(index));
        status |= bsCorrupt;
        break;
    }
    // A transfer cancelled by the block timeout arrives as CANCELLED. This adds the reason, so the
    // result differs from a cancellation by a stop.
    if (pBuffer->HasBlockTimedOut()) {
        status |= bsGivenUpAfterTimeout;
    }
}

// Collects all transfers of a buffer in the order of their submission. With 2 payload slots and a
// second final transfer count is 5: position 0 is the leader, 1 and 2 the payload, 3 the final
// transfer, 4 the trailer. Without the final transfer the trailer is at 3.
bool DataStreamModuleU3V_libusbx::CollectAll(GenTLBufferU3V_libusbx* pBuffer, uint32_t& status)
{
    // Positions in transfer order: the leader, the payload slots, the second final transfer, the trailer.
    const size_t payloadSlots = pBuffer->GetPayloadSlotCount();
    const bool hasFinalTransfer2 = GetFinalTransfer2Size() != 0;
    const size_t count = payloadSlots + (hasFinalTransfer2 ? 3 : 2);
    const auto slotAt = [&](size_t position) -> std::pair<uint32_t, size_t> {
        if (position == 0) {
            return {htLeader, 0};
        }
        if (position <= payloadSlots) {
            return {htPayload, position - 1};
        }
        return {hasFinalTransfer2 && position == payloadSlots + 1 ? htFinalTransfer2 : htTrailer, 0};
    };
    bool isCollected = false;
    for (size_t position = 0; position < count; ++position) {
        const auto [kind, index] = slotAt(position);
        isCollected = HandleEvents(pBuffer, status, kind, index);
        // A block that ended early gives back the transfers it does not use before the next block reaches them.
        const GenTLBufferU3V::BlockProgress progress = pBuffer->GetBlockProgress();
        // If the block has ended at position 1 of 5, positions 2 to 4 are cancelled. With
        // TrailerNext, position 2 must stay, as it receives the trailer, and only 3 and 4 go. The
        // loop still visits the cancelled ones to collect and free them.
        const size_t firstUnused = progress == GenTLBufferU3V::BlockProgress::Ended         ? position + 1
                                   : progress == GenTLBufferU3V::BlockProgress::TrailerNext ? position + 2
                                                                                            : count;
        if (firstUnused < count) {
            std::scoped_lock lock(GetStreamLock());
            for (size_t unused = firstUnused; unused < count; ++unused) {
                const auto [unusedKind, unusedIndex] = slotAt(unused);
                CleanUpTransferHandle(*pBuffer->Slot(unusedKind, unusedIndex));
            }
        }
    }
    return isCollected;
}

bool DataStreamModuleU3V_libusbx::FlushBuffer(GenTLBufferU3V* pBuffer, uint32_t& status)
{
    auto* const pOwn = static_cast<GenTLBufferU3V_libusbx*>(pBuffer);
    // Cancelling all transfers before collecting the first keeps the wait short. One that finished
    // before its cancellation is still evaluated like any other.
    CancelBufferTransfers(pOwn);
    return CollectAll(pOwn, status);
}

bool DataStreamModuleU3V_libusbx::WaitForBuffer(GenTLBufferU3V*& pBuffer, uint32_t& status, bool&)
{
    auto* const pOwn = static_cast<GenTLBufferU3V_libusbx*>(pBuffer);
    // Runs from the start of the collection, not from the submission, so the time spent queued
    // behind earlier blocks is not measured.
    pOwn->GetStopWatch().restart();
    CollectAll(pOwn, status);
    DeliverKernelBuffer(pOwn, status);
    // After the delivery the buffer may already be in use elsewhere, so the caller gets no pointer
    // to it back.
    pBuffer = nullptr;
    return RefillKernelQueue();
}

// Cancels the submitted transfers of all announced buffers and then resets the pipe of this
// stream. Completions are not collected here; that is left to whoever flushes the buffers, which
// is why the transfers stay in their slots.
int DataStreamModuleU3V_libusbx::AbortAllTransfers()
{
    // Held through the walk: a buffer revoked meanwhile would be freed under it.
    std::scoped_lock lock(GetStreamLock());
    const size_t count = GetNumAnnounced();
    for (size_t i = 0; i < count; ++i) {
        try {
            if (auto* const pBuffer = dynamic_cast<GenTLBufferU3V_libusbx*>(GetBufferByIndex(static_cast<uint32_t>(i)))) {
                CancelBufferTransfers(pBuffer);
            }
        } catch (const Ezv&) {
            // A buffer revoked meanwhile holds no transfers.
        }
    }
    const auto& pipes = m_pDeviceU3V->GetStreamPipes();
    U3VPipe* const pPipe = GetStreamIndex() < pipes.size() ? pipes[GetStreamIndex()].get() : nullptr;
    return m_pDeviceU3V->AbortAndResetPipe(pPipe);
}

// Called when not all handles of a buffer could be acquired, thus before any submission: libusb
// does not allow a transfer to be freed while it is active.
void DataStreamModuleU3V_libusbx::ReleaseBufferHandles(GenTLBufferU3V* pBuffer)
{
    std::scoped_lock lock(GetStreamLock());
    static_cast<GenTLBufferU3V_libusbx*>(pBuffer)->FreeTransfers();
}

} // namespace zv
