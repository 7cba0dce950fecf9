#include "gev/DataStreamModuleGEV_SocketBase.h"

#include "gev/DeviceModuleGEV.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"

#include <vector>

namespace zv {

using namespace gvsp;

namespace {

constexpr uint32_t kStopModeKill = 1;

} // namespace

template <class TBuffer>
DataStreamModuleGEV_SocketBase<TBuffer>::DataStreamModuleGEV_SocketBase(zv::GigEVision::GigEVisionClient& client,
                                                                        const ILogMsgWriter* pLogWriter,
                                                                        uint32_t streamIndex, uint32_t gvcpCapability,
                                                                        size_t queueCapacity)
    : DataStreamModuleGEV(client, pLogWriter, streamIndex, gvcpCapability), m_bufferQueue(queueCapacity, &m_wakeEvent)
{
}

template <class TBuffer>
std::unique_ptr<GenTLBuffer> DataStreamModuleGEV_SocketBase<TBuffer>::CreateBuffer(void* pMemory, size_t size,
                                                                                   void* pPrivate)
{
    const uint64_t frequency = GetDevice() != nullptr ? GetDevice()->GetTimestampFrequency() : 0;
    return std::make_unique<Buffer>(pMemory, size, pPrivate, frequency, &GetLogWriter());
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::OnBufferQueued(GenTLBuffer* pBuffer)
{
    AcquisitionEngineCommand command;
    command.code = AcquisitionEngineCommand::kQueuedBuffer;
    command.pBuffer = pBuffer;
    m_bufferQueue.push(command);
}

template <class TBuffer>
size_t DataStreamModuleGEV_SocketBase<TBuffer>::GetNumQueuedBuffers() const
{
    return m_bufferQueue.size();
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::Listen()
{
    while (IsCaptureThreadRunning()) {
        AcquisitionEngineCommand command;
        if (GetCommandQueue().pop(kCommandWaitMs, &command) != CommandQueue::kPopTaken)
            continue;
        switch (command.code) {
        case AcquisitionEngineCommand::kStart:
            if (IsRunning()) {
                command.Complete();
                break;
            }
            try {
                PrepareAcquisition();
            } catch (const Ezv& e) {
                GetLogWriter().writeError("%s: Error while preparing capture thread: %s(%d).\n", "Listen",
                                          e.getErrorString().c_str(), e.getErrorCode());
            }
            SetRunning(true);
            command.Complete();
            Acquire();
            OnAcquisitionEnded();
            break;
        case AcquisitionEngineCommand::kStop:
            SetRunning(false);
            command.Complete();
            break;
        case AcquisitionEngineCommand::kFlush:
            FlushPool();
            command.Complete();
            break;
        default:
            break;
        }
    }
    OnListenEnded();
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::Acquire()
{
    while (IsRunning() && IsCaptureThreadRunning()) {
        AcquisitionEngineCommand command;
        if (GetCommandQueue().pop(0, &command) == CommandQueue::kPopTaken) {
            HandleAcquiringCommand(command);
            continue;
        }
        if (Buffer* pBuffer = TakeFromPool()) {
            m_pCurrent = pBuffer;
            ReceiveData();
            continue;
        }
        m_wakeEvent.waitFor(kCommandWaitMs);
    }
    // Ended by the requested count or the thread's end: the blocks in progress go back to the pool.
    for (Buffer* pBuffer : m_inProgress)
        QueueBuffer(pBuffer, 1);
    m_inProgress.clear();
    m_pCurrent = nullptr;
}

template <class TBuffer>
TBuffer* DataStreamModuleGEV_SocketBase<TBuffer>::TakeFromPool()
{
    if (m_bufferQueue.size() == 0)
        return nullptr;
    AcquisitionEngineCommand record;
    if (m_bufferQueue.pop(0, &record) != BlockingQueue<AcquisitionEngineCommand>::kPopTaken)
        return nullptr;
    return static_cast<Buffer*>(record.pBuffer);
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::HandleAcquiringCommand(const AcquisitionEngineCommand& command)
{
    switch (command.code) {
    case AcquisitionEngineCommand::kStop:
        SetRunning(false);
        StopBlocks(command.value);
        // Before the stop is reported done: its caller finds the transport's acquisition state ended.
        OnAcquisitionEnded();
        break;
    case AcquisitionEngineCommand::kFlush:
        FlushBlocks(command.value);
        break;
    default:
        break;
    }
    command.Complete();
}

template <class TBuffer> void DataStreamModuleGEV_SocketBase<TBuffer>::StopBlocks(uint64_t value)
{
    m_pCurrent = nullptr;
    std::deque<Buffer*> blocks;
    blocks.swap(m_inProgress);
    std::vector<Buffer*> untouched;
    for (Buffer* pBuffer : blocks) {
        // Assigned: a packet of the block reached the buffer.
        if (value != kStopModeKill && (pBuffer->GetFlags() & bsAcquiring) != 0)
            Deliver(pBuffer, bsNoNewData);
        else
            untouched.push_back(pBuffer);
    }
    if (untouched.empty())
        return;
    // Back in front of the pool, in the order they were taken from it.
    std::vector<Buffer*> pool;
    while (Buffer* pBuffer = TakeFromPool())
        pool.push_back(pBuffer);
    for (Buffer* pBuffer : untouched)
        QueueBuffer(pBuffer, 1);
    for (Buffer* pBuffer : pool)
        OnBufferQueued(pBuffer);
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::FlushBlocks(uint64_t value)
{
    m_pCurrent = nullptr;
    std::deque<Buffer*> blocks;
    blocks.swap(m_inProgress);
    if (value == kStopModeKill) {
        for (Buffer* pBuffer : blocks)
            QueueBuffer(pBuffer, 1);
        return;
    }
    for (Buffer* pBuffer : blocks)
        Deliver(pBuffer, bsNoNewData);
    FlushPool();
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::FlushPool()
{
    while (Buffer* pBuffer = TakeFromPool())
        Deliver(pBuffer, bsNoNewData);
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::Deliver(Buffer* pBuffer, uint32_t flags)
{
    if (pBuffer == m_pCurrent)
        m_pCurrent = nullptr;
    OnDelivering(pBuffer);
    // A block that misses a packet is incomplete whatever the counts say; a timed-out one carries its own flags.
    if ((flags & bsGivenUpAfterTimeout) == 0 && (pBuffer->GetFlags() & bsAcquiring) != 0 && !pBuffer->IsBlockComplete())
        flags |= bsIncomplete;
    pBuffer->SetFlags(false, bsAcquiring);
    // The delivery rewrites the data-larger-than-buffer bit: it is passed on.
    PushToResultQueue(pBuffer, flags | (pBuffer->GetFlags() & bsDataLargerThanBuffer));
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::ProcessEngineCommands()
{
    // Runs after every packet: the size is a plain look under the lock, an empty take would wait on the queue's
    // event, even with a time-out of 0.
    if (GetCommandQueue().size() == 0)
        return;
    AcquisitionEngineCommand command;
    if (GetCommandQueue().pop(0, &command) == CommandQueue::kPopTaken)
        HandleAcquiringCommand(command);
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::StartBlock(Buffer* pBuffer)
{
    if (pBuffer == nullptr)
        return;
    pBuffer->BlockStopwatch().restart();
    pBuffer->ClearPayloadIds();
    PrepareBlock(pBuffer);
    m_inProgress.push_back(pBuffer);
    while (m_inProgress.size() > kMaxBlocksInProgress && !IsKeptBeyondTheLimit(*m_inProgress.front())) {
        Buffer* const pOldest = m_inProgress.front();
        m_inProgress.pop_front();
        Deliver(pOldest, 0);
    }
    DeliverCompletedBlocks(0);
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::DeliverCompletedBlocks(uint8_t packetFormat)
{
    while (!m_inProgress.empty()) {
        Buffer* const pBuffer = m_inProgress.front();
        const bool complete = packetFormat == kFormatAllIn || pBuffer->IsBlockComplete();
        if (!complete)
            return;
        m_inProgress.pop_front();
        Deliver(pBuffer, 0);
    }
}

template <class TBuffer>
void DataStreamModuleGEV_SocketBase<TBuffer>::CheckBlockTimeouts()
{
    while (!m_inProgress.empty()) {
        Buffer* const pBuffer = m_inProgress.front();
        const uint64_t timeout = pBuffer->GetBlockTimeoutMs();
        if (timeout == 0 || pBuffer->GetBlockElapsedMs() <= timeout)
            return;
        m_inProgress.pop_front();
        Deliver(pBuffer, pBuffer->Delivery().packetsReceived == 0 ? bsGivenUpAfterTimeout
                                                                  : bsGivenUpAfterTimeout | bsIncomplete);
    }
}

template class DataStreamModuleGEV_SocketBase<GenTLBufferGEV_Socket>;
template class DataStreamModuleGEV_SocketBase<GenTLBufferGEV_UDP_Socket>;

} // namespace zv
