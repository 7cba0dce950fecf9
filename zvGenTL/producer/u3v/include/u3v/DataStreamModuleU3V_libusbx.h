#pragma once

#include "u3v/DataStreamModuleU3V.h"
#include "u3v/GenTLBufferU3V_libusbx.h"
#include "u3v/libusbTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class U3VPipe;

class DeviceModuleU3V_libusbx;

namespace zv {

// The USB3 Vision stream on libusb: one asynchronous bulk transfer per slot, submitted straight into the buffer's
// memory or areas, collected by the thread that waits (the wait thread; the stopping thread for a flush) in slices
// of kEventSliceUs with the buffer's block timeout, cancelled under the stream lock, failures mapped onto the
// buffer's flags. libusb events of all devices are pumped by whichever thread waits; each waiter passes the
// completion int of its own slot.
class DataStreamModuleU3V_libusbx : public DataStreamModuleU3V
{
public:
    static constexpr long kEventSliceUs = 100000;

    // The device has claimed the pipe's interface; pHandle is its open handle (not owned). Starts the wait thread
    // (ETLResourceExhausted when it cannot start).
    DataStreamModuleU3V_libusbx(uint16_t streamIndex, libusb_device_handle* pHandle, const U3VPipe& pipe,
                                DeviceModuleU3V_libusbx* pDevice);
    // Shuts the stream down, ends the wait thread and releases the streaming interface.
    ~DataStreamModuleU3V_libusbx() override;

    std::unique_ptr<GenTLBuffer> CreateBuffer(void* pMemory, size_t size, void* pPrivate) override;
    // The base's revoke under the stream lock, which AbortAllTransfers holds while it walks the announced buffers:
    // a buffer leaves the set and goes only between two walks.
    void RevokeBuffer(GenTLBuffer* pBuffer, void** ppMemory, void** ppPrivate) override;
    std::string GetDriverTechnology() const override { return "libusbx Kernel Streaming"; }

    bool FlushBuffer(GenTLBufferU3V* pBuffer, uint32_t& status) override;
    bool QueueBufferInKernel(uint8_t* pMemory, size_t length, GenTLBufferU3V* pBuffer, uint32_t kind,
                             size_t index) override;
    bool RiruvurBufferHandle(GenTLBufferU3V* pBuffer, uint32_t kind, size_t index) override;
    bool IsQueueingPossible() const override { return true; }
    // Under the stream lock.
    int AbortAllTransfers() override;
    bool WaitForBuffer(GenTLBufferU3V*& pBuffer, uint32_t& status, bool& reenableStream) override;
    void ReleaseBufferHandles(GenTLBufferU3V* pBuffer) override;

    // libusb's name of a transfer status; "UNKNOWN libusb_transfer_status(%d)" otherwise.
    static std::string TransferStatusName(int status);

protected:
    // Waits for the slot's transfer: true when collected (completed, failed or cancelled), false when it had no
    // transfer.
    bool HandleEvents(GenTLBufferU3V_libusbx* pBuffer, uint32_t& status, uint32_t kind, size_t index);
    void HandleStreamReadErrors(uint32_t& status, GenTLBufferU3V_libusbx* pBuffer, int transferStatus, uint32_t kind,
                                size_t index);

private:
    // Cancels a queued, not yet cancelled transfer; stream lock held.
    void CleanUpTransferHandle(GenTLBufferU3V_libusbx::TransferSlot& slot);
    void CancelBufferTransfers(GenTLBufferU3V_libusbx* pBuffer);
    // Collects every transfer of the buffer in slot order; the trailer's result.
    bool CollectAll(GenTLBufferU3V_libusbx* pBuffer, uint32_t& status);

    DeviceModuleU3V_libusbx* const m_pDeviceU3V;
    libusb_device_handle* const m_pHandle;
};

} // namespace zv
