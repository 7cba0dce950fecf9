#pragma once

#include "u3v/GenTLBufferU3V.h"
#include "u3v/libusbTypes.h"

#include <cstddef>
#include <vector>

namespace zv {

// The USB3 Vision buffer on libusb: one transfer slot for the leader, each payload transfer (the first final
// transfer is the last payload slot), the second final transfer and the trailer. The stream's threads use the slots
// under the stream's rules (Concurrency of DataStreamModuleU3V_libusbx).
class GenTLBufferU3V_libusbx : public GenTLBufferU3V
{
public:
    struct TransferSlot
    {
        // Owned; allocated anew for every queuing into the kernel.
        libusb_transfer* transfer = nullptr;
        // Submitted and not yet collected.
        bool queued = false;
        // libusb_cancel_transfer was called for it.
        bool canceled = false;
        // Set to 1 by the completion callback; the transfer's user_data points here.
        int completed = 0;
    };

    GenTLBufferU3V_libusbx(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                           const ILogMsgWriter* pLogWriter, size_t scratchSize);
    // Frees the transfers; the stream has collected them before.
    ~GenTLBufferU3V_libusbx() override;

    // The base's Reset, then FreeTransfers.
    void Reset() override;
    void SetTransferCount(size_t n, bool hasFinalTransfer2) override;
    bool IsTransferQueued(uint32_t kind, size_t index) const override;
    void SetTransferQueued(bool isQueued, uint32_t kind, size_t index) override;
    size_t GetPayloadSlotCount() const override { return m_payload.size(); }

    // The slot of kind and index; a kind above htTrailer is the leader slot; null for a payload index outside the
    // slots.
    TransferSlot* Slot(uint32_t kind, size_t index);
    const TransferSlot* Slot(uint32_t kind, size_t index) const;
    // Clears queued and completed of every slot and frees its transfer; an empty slot is left unwritten.
    void FreeTransfers();

private:
    TransferSlot m_leader;
    std::vector<TransferSlot> m_payload;
    TransferSlot m_finalTransfer2;
    TransferSlot m_trailer;
};

} // namespace zv
