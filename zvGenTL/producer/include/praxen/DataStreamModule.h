#pragma once

#include "praxen/GenTLBuffer.h"
#include "praxen/RegisterBlock.h"
#include "praxen/TransportLayerLibInternalPort.h"

#include "base/BlockingQueue.h"
#include "base/CountedInstance.h"
#include "base/LogMsgWriter.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Register addresses of the data stream module.
namespace dataStreamRegisters {
inline constexpr uint64_t kResendActive = 0x1000004;
inline constexpr uint64_t kResendMode = 0x100000C;
inline constexpr uint64_t kResendBatchingActive = 0x1000010;
inline constexpr uint64_t kResendMaximumGapSize = 0x1000014;
inline constexpr uint64_t kResendThreshold = 0x1000018;
inline constexpr uint64_t kResendRequestCredits = 0x1000020;
inline constexpr uint64_t kResendResponseTimeout = 0x1000024;
inline constexpr uint64_t kResendsPerTimeout = 0x1000028;
inline constexpr uint64_t kResendResponseTimeoutMinimum = 0x2000000;
inline constexpr uint64_t kResendResponseTimeoutMaximum = 0x2000004;
inline constexpr uint64_t kStreamID = 0x2000014;
inline constexpr size_t kStreamIDBytes = 128;
inline constexpr uint64_t kStreamType = 0x2000094;
inline constexpr uint64_t kDriverTechnology = 0x2000098;
inline constexpr size_t kDriverTechnologyBytes = 64;
inline constexpr uint64_t kPrefersAllocAndAnnounce = 0x20000D8;
inline constexpr uint64_t kAnnouncedBufferCount = 0x20000E0;
inline constexpr uint64_t kAnnounceBufferMinimum = 0x20000E4;
inline constexpr uint64_t kAnnounceBufferMaximum = 0x20000E8;
inline constexpr uint64_t kDeliveredFrameCount = 0x20000EC;
inline constexpr uint64_t kLostFrameCount = 0x20000F4;
inline constexpr uint64_t kInputBufferCount = 0x20000FC;
inline constexpr uint64_t kOutputBufferCount = 0x2000100;
inline constexpr uint64_t kStartedFrameCount = 0x2000104;
inline constexpr uint64_t kIsGrabbing = 0x2000110;
inline constexpr uint64_t kBufferAlignment = 0x2000118;
inline constexpr uint64_t kImplementedFlagsA = 0x80000000;
inline constexpr uint64_t kImplementedFlagsB = 0x80000004;
} // namespace dataStreamRegisters

namespace zv {

// A command for a stream's capture thread, or (kQueuedBuffer) a buffer in a technology's pool of queued buffers.
struct AcquisitionEngineCommand
{
    static constexpr uint32_t kStart = 0;
    static constexpr uint32_t kStop = 1;
    // Every buffer of the pool to the output queue with bsNoNewData.
    static constexpr uint32_t kFlush = 2;
    static constexpr uint32_t kQueuedBuffer = 3;

    uint32_t code = kStart;
    // Commands 0 to 2: signalled once the command is carried out; each command has its own, so that a command
    // carried out after its poster gave up cannot end a later command's wait.
    std::shared_ptr<CEvent> pDone;
    // kQueuedBuffer: the buffer.
    GenTLBuffer* pBuffer = nullptr;
    // kStop: the ACQ_STOP_FLAGS value.
    uint64_t value = 0;

    // Tells the poster that the command is carried out.
    void Complete() const
    {
        if (pDone)
            pDone->set();
    }
};

using CommandQueue = BlockingQueue<AcquisitionEngineCommand>;

inline constexpr char kDataStreamModuleClassName[] = "DataStreamModule";

// A copy of a GenDC table of the device (flow table, prefetch descriptor) as the technology last read it.
struct GenDCTableCache
{
    bool valid = false;
    std::vector<uint8_t> bytes;
};

// A GenTL data stream of the producer (DS_HANDLE): it owns the buffers announced to it, queues them to the
// technology, runs the technology's capture loop on its own thread "P_Li<index>" and hands delivered buffers out
// through its output queue. The technologies derive from it, keep their pool of queued buffers, fill the buffers
// and deliver them with PushToResultQueue; their destructors call Shutdown first.
//
// Consumer calls hold the global producer lock, except the waits for new buffers (module access lock as reader).
// Locks, in order: the announce lock (announced set, pending count, image counters), an output or command queue's
// lock, a buffer's queue-count lock; the registration lock guards the new-buffer flag and the delivered counter.
//
// Contract of Listen, the technology's capture loop:
// - it returns once IsCaptureThreadRunning is false, and takes commands from GetCommandQueue with a time-out of
//   at most 200 ms so that it sees that soon;
// - start: when not running, prepare the transport, SetRunning(true) and receive (a failed preparation is logged
//   "Listen: Error while preparing capture thread: <text>(<code>).");
// - stop: when running, SetRunning(false) and stop receiving;
// - flush: every buffer of the pool goes to PushToResultQueue with bsNoNewData;
// - after each of these three it calls the command's Complete;
// - each block received goes to PushToResultQueue; a buffer given back undelivered goes through QueueBuffer with
//   flags bit 0; lost blocks are added with AddLostFrames.
class DataStreamModule : public TransportLayerLibInternalPort
{
public:
    // How long a command may take the capture thread before its poster gives up with ETLIOError.
    static constexpr uint64_t kCommandTimeoutMs = 10000;
    // The stack of the capture thread.
    static constexpr uint32_t kCaptureThreadStackBytes = 0x40000;
    // The capture thread's priority level unless the technology names another.
    static constexpr int32_t kDefaultCaptureThreadPriority = 6;

    // Logs the delivered and lost counts, destroys every buffer still announced (after taking its access lock as
    // writer). Shutdown has run.
    ~DataStreamModule() override;

    std::string GetModuleName() const override { return "TLDataStream"; }
    // The StreamID register text.
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "StreamPort"; }
    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override;

    // The technology's capture loop, run by the capture thread (contract above).
    virtual void Listen() = 0;
    // Before CreateBuffer in AnnounceBuffer.
    virtual void PrepareAnnounce(void* pMemory, size_t size, void* pPrivate);
    // The technology's buffer over the consumer's memory, or allocating size bytes when pMemory is null.
    virtual std::unique_ptr<GenTLBuffer> CreateBuffer(void* pMemory, size_t size, void* pPrivate) = 0;
    // Puts a queued buffer into the technology's pool; called with the announce lock held.
    virtual void OnBufferQueued(GenTLBuffer* pBuffer) = 0;
    // After every command is posted: a technology whose loop blocks elsewhere wakes it here.
    virtual void NotifyCommand(uint32_t code);
    // The level of CThread::setPriority for the capture thread.
    virtual int32_t GetCaptureThreadPriority() const;
    // Ends the acquisition after the last requested image, as a stop command would; called from
    // PushToResultQueue with the announce lock held.
    virtual void OnAcquisitionCountReached() = 0;
    // Delivers a filled buffer: the delivery bits from flags and the block's completeness (an incomplete block is
    // logged unless flags has bsNoNewData), the JPEG size of a complete JPEG block, the counters, then the output
    // queue. A null buffer does nothing; after Shutdown the buffer is not queued.
    virtual void PushToResultQueue(GenTLBuffer* pBuffer, uint32_t flags);
    // A new buffer over pMemory (null: allocated), entered into the announced set; its address is the handle.
    virtual GenTLBuffer* AnnounceBuffer(void* pMemory, size_t size, void* pPrivate);
    // The GenTL payload type of a payload type code of the transport.
    virtual uint32_t ToGenTLPayloadType(uint32_t technologyPayloadType) const = 0;
    // The alignment that announced memory must have; 0 or 1 accept any.
    virtual size_t GetBufferAlignment() const;
    // The text of zvStreamDriverTechnology.
    virtual std::string GetDriverTechnology() const = 0;
    // The size of the technology's pool of queued buffers.
    virtual size_t GetNumQueuedBuffers() const = 0;
    // The type section of DSGetInfo and TLIZV_DSSetStreamParam: the INFO_DATATYPE of a STREAM_INFO_CMD. Commands
    // the stream does not define throw ETLNotImplemented naming GetDriverTechnology; unknown ones
    // ETLInvalidParameter "... in type section". Technologies answer their own commands first.
    virtual int32_t GetInfoDataType(int32_t cmd) const;
    // The value section of DSGetInfo by the GenTL size rules (null pBuffer: size query); a failed query writes
    // nothing and leaves *piSize.
    virtual void GetInfo(int32_t cmd, void* pBuffer, size_t* piSize);
    // TLIZV_DSSetStreamParam: STREAM_INFO_DO_RESET_STATISTICS runs ResetStatistics; other commands throw.
    virtual void SetStreamParam(int32_t cmd, const void* pBuffer, size_t iSize);
    // The technology resets its statistics; the base has none.
    virtual void ResetStatistics();
    // Makes the flow table cache valid and consistent, or throws; the base throws ETLNotImplemented.
    virtual void PrepareFlowTable();
    // Makes the prefetch descriptor cache valid, or throws; the base throws ETLNotImplemented.
    virtual void UpdateGenDCPrefetchDescriptor();
    virtual int32_t GetFlowInfoDataType(int32_t cmd) const;
    // FLOW_INFO_SIZE of a flow of the cached flow table; ETLInvalidIndex beyond its flows.
    virtual void GetFlowInfo(uint32_t flowIndex, int32_t cmd, void* pBuffer, size_t* piSize);
    // Refreshes the volatile registers that the request touches, then reads as every module port.
    void Read(uint64_t address, void* pBuffer, size_t* piSize) override;

    // DSGetInfo after the handle: both pointers required, *piType, then the value.
    void GetInfoEntry(int32_t cmd, int32_t* piType, void* pBuffer, size_t* piSize);
    // TLIZV_DSSetStreamParam after the handle: *piType (when given) = the command's type, then SetStreamParam.
    void SetStreamParamEntry(int32_t cmd, int32_t* piType, const void* pBuffer, size_t iSize);
    // PrepareFlowTable, then the number of flows of the cached table.
    uint32_t GetNumFlows();
    // DSGetFlowInfo after the handle: both pointers required, *piType, then GetFlowInfo.
    void GetFlowInfoEntry(uint32_t flowIndex, int32_t cmd, int32_t* piType, void* pBuffer, size_t* piSize);

    // Takes a buffer out of the announced set and destroys it; *ppMemory (when given) is the consumer's memory, or
    // null for producer memory, *ppPrivate its private pointer. A buffer that the stream holds is refused.
    virtual void RevokeBuffer(GenTLBuffer* pBuffer, void** ppMemory, void** ppPrivate);

    // StreamType, the first implemented-flag word (when at least 1) and the announce maximum (when at least 1);
    // clears the resend settings and the second flag word.
    void InitStreamRegisters(uint32_t streamType, int32_t implementedFlagsA, int32_t announceMaximum);
    // After the parent is set: StreamID, zvStreamDriverTechnology, then starts the capture thread with its priority.
    // A thread that cannot start throws ETLResourceExhausted.
    void Init(const std::string& streamID);
    void AnnounceCompositeBuffer();
    // The announced buffer at hBuffer; ETLInvalidHandle "Invalid buffer handle(0x%p)(not announced)" otherwise.
    GenTLBuffer* FindBuffer(const void* hBuffer) const;
    // The index-th announced buffer by ascending address; ETLInvalidIndex beyond them.
    GenTLBuffer* GetBufferByIndex(uint32_t index) const;
    // The capture side's queuing of a buffer it holds; flags bit 0: the buffer is counted already. A null buffer
    // does nothing.
    void QueueBuffer(GenTLBuffer* pBuffer, uint32_t flags);
    // Queues an announced buffer. ETLInvalidBuffer "Invalid buffer(0x%p)(not announced)" for any other handle, and
    // ETLBusy "Buffer 0x%p is already queued or waiting for delivery" for one the stream holds (queuing it again
    // would hand its memory out twice). queueOption becomes the buffer's queue option only when it is queued, so a
    // refused call never changes the option of a buffer that the capture side is filling.
    void QueueBufferByHandle(const void* hBuffer, uint32_t queueOption = 0);
    // Queues every announced buffer that the stream does not hold, in address order.
    void QueueAllUnqueued();
    // numImages: 0xFFFFFFFFFFFFFFFF until stopped. ETLResourceAlreadyInUse while running; ETLIOError when the
    // capture thread does not carry the command out in time.
    void StartAcquisition(uint64_t numImages);
    // ETLResourceAlreadyInUse while not running; ETLIOError as for the start.
    void StopAcquisition(uint32_t stopFlags);
    size_t GetNumAnnounced() const;
    // Announced buffers with bsAcquiring.
    size_t GetNumStarted() const;
    uint64_t GetNumPending() const;
    void RegisterNewBufferEvent();
    void UnregisterNewBufferEvent();
    bool IsNewBufferEventRegistered() const;
    // Stops a running acquisition, ends the capture thread and closes the output queue, which wakes its waiters
    // and ends every later wait at once. Once; the device module calls it when it closes the stream.
    void Shutdown();

    // Takes the oldest delivered buffer, waiting up to timeoutMs: the queue's pop result (1 taken, 0 aborted or
    // closed, 2 time-out); a buffer taken leaves the stream (queue count - 1) and, with countDelivery, counts as
    // delivered.
    int WaitForNewBuffer(uint64_t timeoutMs, GenTLBuffer** ppBuffer, bool countDelivery);
    // Every delivered buffer leaves the stream (queue count - 1) and is Reset; not counted as delivered.
    void DiscardOutputQueue();
    // The flush command: the technology's pool to the output queue.
    void FlushInputToOutput();
    void DiscardAll();

    BlockingQueue<GenTLBuffer*>& GetOutputQueue() { return m_outputQueue; }
    // Whether the acquisition runs.
    bool IsRunning() const { return m_running.load(); }
    uint16_t GetStreamIndex() const { return m_streamIndex; }
    uint64_t GetDeliveredFrameCount() const;
    // Buffers put into the output queue since the last start.
    uint64_t GetImagesDelivered() const;
    uint64_t GetLostFrameCount() const;
    // The bound of command waits; kCommandTimeoutMs unless tests shorten it.
    void SetCommandTimeoutMs(uint64_t timeoutMs) { m_commandTimeoutMs = timeoutMs; }

protected:
    DataStreamModule(uint16_t streamIndex, const ILogMsgWriter* pLogWriter);

    void SetRunning(bool running) { m_running.store(running); }
    // The capture thread's own flag, which Shutdown clears.
    bool IsCaptureThreadRunning() const { return m_captureThread.isRunning(); }
    CommandQueue& GetCommandQueue() { return m_commandQueue; }
    // The event that the technology's pool can share with the command queue.
    CQueueEvent<AcquisitionEngineCommand>& GetCommandEvent() { return m_commandEvent; }
    const ILogMsgWriter& GetLogWriter() const { return *m_pLogWriter; }
    // Adds lost blocks to StreamLostFrameCount.
    void AddLostFrames(uint64_t count);
    // The caches that PrepareFlowTable and UpdateGenDCPrefetchDescriptor fill; consumer calls only (global lock).
    GenDCTableCache& FlowTableCache() { return m_flowTableCache; }
    GenDCTableCache& PrefetchDescriptorCache() { return m_prefetchDescriptorCache; }
    // The pixel endianness that every delivered buffer gets.
    uint32_t GetPixelEndianness() const { return m_pixelEndianness.load(); }
    // Any thread; buffers delivered afterwards get it.
    void SetPixelEndianness(uint32_t endianness) { m_pixelEndianness.store(endianness); }

private:
    static void* CaptureEntry(void* pStream);
    // Posts a command and waits for its completion up to the command time-out.
    void PostCommand(uint32_t code, uint64_t value);
    // Queues an announced buffer (announce lock held): counted, reset, marked queued, handed to the technology.
    void QueueCounted(GenTLBuffer* pBuffer);
    // The StreamAnnouncedBufferCount register from the set; announce lock held.
    void UpdateAnnouncedCount();
    uint32_t ReadRegister32(uint64_t address) const;
    void WriteRegister32(uint64_t address, uint32_t value);
    uint64_t ReadRegister64(uint64_t address) const;
    void WriteRegister64(uint64_t address, uint64_t value);

    BlockingQueue<GenTLBuffer*> m_outputQueue;
    // Guards m_newBufferEventRegistered and the StreamDeliveredFrameCount register.
    mutable CCriticalSection m_registrationLock;
    bool m_newBufferEventRegistered = false;
    // Guarded by the register lock of the port base.
    RegisterBlock m_registers;
    CThread m_captureThread;
    // 0xFFFFFFFFFFFFFFFF: no limit.
    uint64_t m_imagesToAcquire = 0xFFFFFFFFFFFFFFFF;
    uint64_t m_imagesDelivered = 0;
    std::atomic<uint32_t> m_pixelEndianness{1};
    std::atomic<bool> m_running{false};
    const ILogMsgWriter* const m_pLogWriter;
    const uint16_t m_streamIndex;
    CQueueEvent<AcquisitionEngineCommand> m_commandEvent;
    CommandQueue m_commandQueue;
    uint64_t m_pendingCount = 0;
    mutable CCriticalSection m_announceLock;
    // The announced buffers by address, owned.
    std::map<const void*, std::unique_ptr<GenTLBuffer>> m_announced;
    std::atomic<uint64_t> m_commandTimeoutMs{kCommandTimeoutMs};
    bool m_shutDown = false;
    // Changed and read by consumer calls, under the global producer lock.
    GenDCTableCache m_flowTableCache;
    GenDCTableCache m_prefetchDescriptorCache;
    [[no_unique_address]] CountedInstance<DataStreamModule, kDataStreamModuleClassName> m_instanceCount;
};

} // namespace zv
