#pragma once

#include "gev/DataStreamModuleGEV.h"
#include "gev/GenTLBufferGEV.h"

#include "base/BlockingQueue.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace zv {

// The block pool of the GigE Vision socket streams (UDP and TCP): the queued buffers, the blocks in progress (at
// most two, the oldest delivered as it is when a third starts unless the transport keeps it), their delivery, the
// capture thread's command loop and the stop and flush rules. TBuffer is the stream's buffer type. The transport
// supplies the receive loop and its own block start.
//
// Threads: the capture thread "P_Li<index>" runs Listen and alone touches the blocks in progress and the buffers
// it holds; consumer threads queue buffers (OnBufferQueued, into the pool with its own lock) and post commands.
template <class TBuffer>
class DataStreamModuleGEV_SocketBase : public DataStreamModuleGEV
{
public:
    static constexpr size_t kMaxBlocksInProgress = 2;
    static constexpr uint64_t kCommandWaitMs = 200;

    void Listen() override;
    std::unique_ptr<GenTLBuffer> CreateBuffer(void* pMemory, size_t size, void* pPrivate) override;
    void OnBufferQueued(GenTLBuffer* pBuffer) override;
    size_t GetNumQueuedBuffers() const override;

protected:
    using Buffer = TBuffer;

    // queueCapacity: the buffers the pool takes at most.
    DataStreamModuleGEV_SocketBase(zv::GigEVision::GigEVisionClient& client, const ILogMsgWriter* pLogWriter,
                                   uint32_t streamIndex, uint32_t gvcpCapability, size_t queueCapacity);

    // The transport's receive loop for the current buffer m_pCurrent; returns to let a command or the next buffer
    // be taken.
    virtual void ReceiveData() = 0;
    // The transport's part of a block start, before the block joins those in progress.
    virtual void PrepareBlock(Buffer* pBuffer) = 0;
    // After the acquisition ended, and after a stop taken while acquiring before the stop is reported done.
    virtual void OnAcquisitionEnded() {}
    // The capture thread ends: the transport lets go of its socket.
    virtual void OnListenEnded() {}
    // A block is about to be delivered (still marked as acquiring if it carried one).
    virtual void OnDelivering(const Buffer* /*pBuffer*/) {}
    // Whether the oldest block stays in progress although a new block made more than kMaxBlocksInProgress.
    virtual bool IsKeptBeyondTheLimit(const Buffer& /*oldest*/) const { return false; }

    // The blocks of one acquisition, until it stops or ends.
    void Acquire();
    // Carries out a command taken while acquiring.
    void HandleAcquiringCommand(const AcquisitionEngineCommand& command);
    // Stop: the blocks in progress that received a packet are delivered with bsNoNewData (with value 1, kill, none
    // is); the others go back to the front of the pool, which keeps its buffers for the next start or a flush.
    void StopBlocks(uint64_t value);
    // Flush: value 1 (kill) puts the blocks in progress back to the pool, any other value delivers them and the
    // pool with bsNoNewData.
    void FlushBlocks(uint64_t value);
    void FlushPool();
    // Takes one command if one waits; for the receive loops after every packet.
    void ProcessEngineCommands();
    // Delivers a block, incomplete when it misses a packet; its data-larger-than-buffer mark stays.
    void Deliver(Buffer* pBuffer, uint32_t flags);
    Buffer* TakeFromPool();
    // Starts a block on the buffer (nothing for null): the transport's preparation, then it joins the blocks in
    // progress; beyond two the oldest is delivered as it is, unless the transport keeps it.
    void StartBlock(Buffer* pBuffer);
    // The finished blocks (every packet ID came) at the front of those in progress, in order; every one for an
    // all-in packet format.
    void DeliverCompletedBlocks(uint8_t packetFormat);
    // The blocks at the front whose queue-option timeout passed, given up.
    void CheckBlockTimeouts();

    uint64_t m_lastBlockId = 0;
    std::deque<Buffer*> m_inProgress;
    // The block the last packet went to; null when none.
    Buffer* m_pCurrent = nullptr;
    // Both the pool and NotifyCommand signal it; the capture thread waits on it while it has no buffer.
    CQueueEvent<AcquisitionEngineCommand> m_wakeEvent;
    BlockingQueue<AcquisitionEngineCommand> m_bufferQueue;
};

extern template class DataStreamModuleGEV_SocketBase<GenTLBufferGEV_Socket>;
extern template class DataStreamModuleGEV_SocketBase<GenTLBufferGEV_UDP_Socket>;

} // namespace zv
