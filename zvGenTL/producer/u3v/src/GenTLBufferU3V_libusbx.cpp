/*
 * Keeps the libusb transfers of one buffer in slots: leader, payload pieces, second final transfer
 * and trailer. SetTransferCount sizes the payload part, Slot maps a kind and index to its entry,
 * and the queued flag is read and set through it. Reset, SetTransferCount and the destructor all
 * release through FreeTransfers, and none of them may run while a transfer is in flight, because
 * libusb forbids freeing a submitted transfer that has not completed.
 */
#include "u3v/GenTLBufferU3V_libusbx.h"

#include "u3v/LibraryAdapter.h"

namespace zv {

GenTLBufferU3V_libusbx::GenTLBufferU3V_libusbx(void* pMemory, size_t size, void* pUserPointer,
                                               uint64_t timestampFrequency, const ILogMsgWriter* pLogWriter,
                                               size_t scratchSize)
    : GenTLBufferU3V(pMemory, size, pUserPointer, timestampFrequency, pLogWriter, scratchSize)
{
}

GenTLBufferU3V_libusbx::~GenTLBufferU3V_libusbx()
{
    FreeTransfers();
}

void GenTLBufferU3V_libusbx::Reset()
{
    GenTLBufferU3V::Reset();
    FreeTransfers();
}

void GenTLBufferU3V_libusbx::SetTransferCount(size_t n, bool hasFinalTransfer2)
{
    FreeTransfers();
    // The second final transfer has a slot of its own and is taken off the count: n = 5 with it
    // gives 4 payload slots. The test for n > 0 keeps 0 from wrapping around.
    m_payload.assign(hasFinalTransfer2 && n > 0 ? n - 1 : n, TransferSlot{});
}

// Only a payload index out of range gives null; an unknown kind falls through to the leader slot.
GenTLBufferU3V_libusbx::TransferSlot* GenTLBufferU3V_libusbx::Slot(uint32_t kind, size_t index)
{
    switch (kind) {
    case htPayload:
        return index < m_payload.size() ? &m_payload[index] : nullptr;
    case htFinalTransfer2:
        return &m_finalTransfer2;
    case htTrailer:
        return &m_trailer;
    default:
        return &m_leader;
    }
}

const GenTLBufferU3V_libusbx::TransferSlot* GenTLBufferU3V_libusbx::Slot(uint32_t kind, size_t index) const
{
    return const_cast<GenTLBufferU3V_libusbx*>(this)->Slot(kind, index);
}

bool GenTLBufferU3V_libusbx::IsTransferQueued(uint32_t kind, size_t index) const
{
    const TransferSlot* const pSlot = Slot(kind, index);
    return pSlot != nullptr && pSlot->queued;
}

void GenTLBufferU3V_libusbx::SetTransferQueued(bool isQueued, uint32_t kind, size_t index)
{
    if (TransferSlot* const pSlot = Slot(kind, index)) {
        pSlot->queued = isQueued;
    }
}

void GenTLBufferU3V_libusbx::FreeTransfers()
{
    auto release = [](TransferSlot& slot) {
        // An empty slot is not written: a stop's cancel walk on another thread reads the slots of every announced
        // buffer, also of one that a consumer resets.
        if (slot.transfer == nullptr && !slot.queued && !slot.canceled && slot.completed == 0) {
            return;
        }
        slot.queued = false;
        slot.completed = 0;
        slot.canceled = false;
        if (slot.transfer != nullptr) {
            libusbx::LibraryAdapter::instance()->plibusb_free_transfer_(slot.transfer);
            slot.transfer = nullptr;
        }
    };
    // Slots are cleared in place, so after a Reset the buffer still has its payload slot count.
    release(m_leader);
    for (TransferSlot& slot : m_payload) {
        release(slot);
    }
    release(m_finalTransfer2);
    release(m_trailer);
}

} // namespace zv
