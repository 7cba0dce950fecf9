#pragma once

#include "praxen/DataStreamModule.h"
#include "u3v/GenTLBufferU3V.h"
#include "u3v/u3vStreamPackets.h"

#include "base/BlockingQueue.h"
#include "gentlcommon/GenTL.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class DeviceModuleU3V;
class U3VPipe;

namespace zv {

// The GenTL data stream of one USB3 Vision stream channel. Each block arrives on the streaming bulk IN endpoint as
// a leader, equal payload transfers, an optional first and second final transfer and a trailer; this class sets the
// stream interface registers that fix those sizes when the acquisition starts, hands every buffer to the kernel
// with all its transfers at once, and runs the wait thread "P_SW<index>" that waits for the input queue and for the
// oldest buffer in the kernel, processes leader, second final transfer and trailer and delivers the buffer. The USB
// side is the back end's, through the pure operations below.
//
// The transfers of all kernel buffers take the device's bytes in their order, so a block that does not fit its
// transfers would put every later one out of step. A block whose payload ends early ends in the transfer that holds
// its trailer, and the transfers it does not use are cancelled before the next block reaches them. A leader transfer
// that holds no leader (after a block that carried too many bytes), or a stall of the endpoint, resets the stream:
// every kernel transfer is collected, the pipe reset (which clears a halt) and the buffers are queued again, so that
// the next block begins in a leader transfer.
//
// Threads: the consumer's (OnBufferQueued), the capture thread "P_Li<index>" (commands, register set-up, stopping
// the stream) and the wait thread (kernel queue, transfer processing, delivery). Locks, in order: the stream lock
// (queuing into the kernel, the transfer counts, the stop state and the block-ID bookkeeping), then the base's
// announce lock (taken by deliveries), then a queue's own lock. The back end's destructor calls StopWaitThread first.
class DataStreamModuleU3V : public DataStreamModule
{
public:
    // Bulk transfers at SuperSpeed and faster (speed index 3 to 6), and below.
    static constexpr uint32_t kMaxBulkTransferSizeSuperSpeed_bytes = 0xF00000;
    static constexpr uint32_t kMaxBulkTransferSizeHighSpeed_bytes = 0x200000;
    static constexpr uint32_t kWaitThreadStackBytes = 0x40000;
    static constexpr uint32_t kWaitThreadPriority = 6;
    // How long the wait thread sleeps on its queues at most, and the capture thread on its commands.
    static constexpr uint64_t kWaitSliceMs = 300;
    static constexpr uint64_t kCommandSliceMs = 200;

    ~DataStreamModuleU3V() override;

    std::string GetTLType() const override { return "U3V"; }
    void Listen() override;
    // Into the input queue; any thread, with the announce lock held.
    void OnBufferQueued(GenTLBuffer* pBuffer) override;
    // Ends the acquisition; HandleCountReached stops the stream and puts the kernel buffers back to the input side.
    void OnAcquisitionCountReached() override;
    uint32_t ToGenTLPayloadType(uint32_t technologyPayloadType) const override;
    size_t GetNumQueuedBuffers() const override;

    // STREAM_INFO_PAYLOAD_SIZE is SIZET, STREAM_INFO_DEFINES_PAYLOADSIZE BOOL8; the rest by the base.
    int32_t GetInfoDataType(int32_t cmd) const override;
    // STREAM_INFO_PAYLOAD_SIZE: SI Required Payload Size, read from the device first, so that a failed read throws
    // ETLIOError even for a size query. STREAM_INFO_DEFINES_PAYLOADSIZE: true. A null pBuffer only reports the
    // size; a buffer too small throws ETLBufferTooSmall. The rest by the base.
    void GetInfo(int32_t cmd, void* pBuffer, size_t* piSize) override;

    // The back end.
    // Collects or cancels every transfer of the buffer; bits of failed transfers go to status.
    virtual bool FlushBuffer(GenTLBufferU3V* pBuffer, uint32_t& status) = 0;
    // Submits one transfer of length bytes into pMemory; the stream lock is held.
    virtual bool QueueBufferInKernel(uint8_t* pMemory, size_t length, GenTLBufferU3V* pBuffer, uint32_t kind,
                                     size_t index) = 0;
    // Obtains the transfer of one slot.
    virtual bool RiruvurBufferHandle(GenTLBufferU3V* pBuffer, uint32_t kind, size_t index) = 0;
    virtual bool IsQueueingPossible() const = 0;
    // Cancels every transfer and resets the pipe; the pipe reset's result.
    virtual int AbortAllTransfers() = 0;
    // Waits for the transfers of the oldest kernel buffer, processes and delivers it and refills the kernel; clears
    // pBuffer. reenableStream: whether the stream must be enabled again afterwards.
    virtual bool WaitForBuffer(GenTLBufferU3V*& pBuffer, uint32_t& status, bool& reenableStream) = 0;
    virtual void ReleaseBufferHandles(GenTLBufferU3V* pBuffer) = 0;

    // What the last start set up.
    u3vstream::TransferLayout GetTransferLayout() const;
    uint32_t GetMaxBulkTransferSize() const { return m_maxBulkTransferSize; }
    uint64_t GetTransfersInKernel() const;
    // Stream resets after stream faults since the stream was created.
    uint64_t GetResynchronizationCount() const { return m_resynchronizations.load(); }
    size_t GetKernelBufferCount() const { return m_kernelQueue.size(); }
    uint8_t GetEndpointAddress() const { return m_endpointAddress; }
    uint8_t GetInterfaceNumber() const { return m_interfaceNumber; }
    uint64_t GetMaxPacketSize() const { return m_maxPacketSize; }

protected:
    DataStreamModuleU3V(uint16_t streamIndex, const U3VPipe& pipe, DeviceModuleU3V* pDevice);

    // Starts "P_SW<index>"; false when it cannot start.
    bool StartWaitThread();
    // Ends a running wait thread (stopping the stream first); whether one ran.
    bool StopWaitThread();

    // Per completed transfer, in the buffer's transfer order, on the thread that collects them: received is the
    // transfer's actual length. A leader transfer without leader marks the buffer's stream fault.
    void ProcessLeaderPacket(GenTLBufferU3V* pBuffer, size_t received);
    void ProcessFinalTransfer2Packet(GenTLBufferU3V* pBuffer, size_t received);
    void ProcessTrailerPacket(GenTLBufferU3V* pBuffer, size_t received);
    // One payload transfer of length bytes, received of them at pData.
    void AddPayloadTransfer(GenTLBufferU3V* pBuffer, const uint8_t* pData, size_t received, size_t length);
    // Accounts the buffer's transfers back and delivers it; a kill stop in progress keeps it for FinishStop. A null
    // buffer does nothing.
    void PushKernelBufferToResultQueue(GenTLBufferU3V* pBuffer, uint32_t status);
    // For a collected kernel buffer, on the wait thread: delivers it, and resets the stream after a stream fault of
    // the buffer while the acquisition runs (the buffer of a block that began without leader is queued again
    // instead of delivered).
    void DeliverKernelBuffer(GenTLBufferU3V* pBuffer, uint32_t status);
    bool RefillKernelQueue();
    void LogQueueBufferError(GenTLBufferU3V* pBuffer) const;

    DeviceModuleU3V* GetDevice() const { return m_pDevice; }
    CCriticalSection& GetStreamLock() const { return m_streamLock; }
    const ILogMsgWriter& Log() const { return GetLogWriter(); }
    bool IsStopping() const { return m_stopping; }
    uint32_t GetPayloadTransferCount() const { return m_layout.payloadTransferCount; }
    uint64_t GetFinalTransfer1Size() const { return m_layout.finalTransfer1Size; }
    uint64_t GetFinalTransfer2Size() const { return m_layout.finalTransfer2Size; }
    size_t GetScratchSize() const { return m_scratchSize; }
    // A plain increment: the caller holds the stream lock.
    void AddTransfersInKernel(uint64_t count) { m_transfersInKernel += count; }

private:
    static void* WaitEntry(void* pStream);
    void WaitForStreamData();
    void SetMaxBulkTransferSize();
    // Throws ETLInvalidParameter when the device's values cannot be served.
    void ConfigureStreamInterface();
    void QueueBuffersInKernel();
    void StopStream();
    void WakeWaitThread();
    void FinishStop(uint32_t mode);
    void FlushKernelBuffers(GenTLBufferU3V* pBuffer, uint32_t status);
    void RequeueOutstandingBuffers();
    // Collects every kernel buffer's transfers, resets the pipe and queues them again, pCurrent (collected, not yet
    // accounted back; may be null) first. Only while acquiring and not stopping.
    void ResynchronizeStream(GenTLBufferU3V* pCurrent, GenTLBufferU3V::StreamFault fault);
    // After the last requested block was delivered: stops the stream and puts the kernel buffers back to the input
    // side. Any thread but the consumer's; takes the stream lock.
    void HandleCountReached();
    // transfersInKernel -= transfersPerBuffer, clamped at 0 with the BUG line; stream lock held.
    void UpdateUsedKernelBufferCount();
    // The stop and flush of the capture thread: the wait thread returns the kernel buffers and carries out mode.
    void StopAndWait(uint32_t mode);
    void SetStreamEnable(bool enable);
    uint64_t SIRegister(uint64_t offset) const;
    bool ReadSI32(uint64_t offset, uint32_t& value) const;
    bool ReadSI64(uint64_t offset, uint64_t& value) const;
    bool WriteSI32(uint64_t offset, uint32_t value) const;

    DeviceModuleU3V* const m_pDevice;
    const uint8_t m_interfaceNumber;
    const uint8_t m_endpointAddress;
    const uint64_t m_maxPacketSize;
    const size_t m_scratchSize;
    uint32_t m_maxBulkTransferSize = kMaxBulkTransferSizeSuperSpeed_bytes;
    // The stream lock (recursive): guards m_layout, m_transfersInKernel, m_stopMode, m_stopping, m_lastBlockID, the
    // queuing into the kernel and the back end's walk over the announced buffers against a revoke. Taken before the
    // base's announce lock.
    mutable CCriticalSection m_streamLock;
    u3vstream::TransferLayout m_layout;
    uint64_t m_lastBlockID = 0;
    uint64_t m_transfersInKernel = 0;
    uint32_t m_stopMode = 0;
    std::atomic<bool> m_stopping{false};
    // Set by OnAcquisitionCountReached, carried out by HandleCountReached outside the announce lock.
    std::atomic<bool> m_countReached{false};
    std::atomic<uint64_t> m_resynchronizations{0};
    // Both queues signal m_waitEvent, on which the wait thread sleeps.
    CQueueEvent<AcquisitionEngineCommand> m_waitEvent;
    BlockingQueue<AcquisitionEngineCommand> m_inputQueue;
    BlockingQueue<AcquisitionEngineCommand> m_kernelQueue;
    CEvent m_stopDone;
    CThread m_waitThread;
};

} // namespace zv
