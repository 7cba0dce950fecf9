#pragma once

#include "base/BlockingQueue.h"
#include "gentlcommon/GenTL.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ILogMsgWriter;

namespace zv {

class CGenTLFunc;
class GenICamAdapter;
class GenTLEvent;
class GenTLPort;
class GenTLProducerAdapter;
class ProcHeadGenTLConsumer;
struct GenTLBufferMsg;

// The consumer's handle on one data stream of an opened GenTL device: opens the stream, announces, queues and
// revokes request buffers, waits for the producer's new-buffer event and describes delivered buffers. Devices with
// more than one stream run a capture thread per channel that posts buffer messages to the owner's queue.
//
// m_lock (recursive) guards the stream handle, the event pointer, the announced-buffer table and every producer
// call; the event wait runs without it. Open throws; every other producer failure is logged and returned.
class StreamChannelData
{
public:
    // Stack of the capture thread.
    static constexpr uint32_t kCaptureThreadStackSizeBytes = 0x20000;
    static constexpr uint32_t kCaptureThreadPriority = 6;
    // One wait of the capture thread.
    static constexpr uint32_t kCaptureWait_ms = 200;

    // pOwner may be null (no capture thread messages then); producer, log and owner must outlive the channel.
    StreamChannelData(GenTLProducerAdapter* pProducer, const ILogMsgWriter* pLog, uint32_t streamIndex,
                      CGenTLFunc* pOwner);
    virtual ~StreamChannelData();
    StreamChannelData(const StreamChannelData&) = delete;
    StreamChannelData& operator=(const StreamChannelData&) = delete;

    // ---- Operations of the flavours ----

    virtual void ConfigureGEVAutoNegotiation(bool enable, uint32_t mode, DEV_HANDLE hDev) = 0;
    virtual GC_ERROR ReadExtendedStreamInfo() { return GC_ERR_SUCCESS; }
    // Fill msg.info, and one part record; called under m_lock with the stream open.
    virtual GC_ERROR DoGetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg) = 0;
    virtual GC_ERROR DoGetMultiPartBufferInfo(BUFFER_HANDLE hBuf, uint32_t partIndex, GenTLBufferMsg& msg) = 0;
    virtual bool HasBuffersInUse() = 0;
    virtual bool PrefersAllocAndAnnounce() const { return false; }
    // Queues an announced buffer; timeout_ms is the request's image request time-out.
    GC_ERROR QueueBuffer(BUFFER_HANDLE hBuf, int32_t timeout_ms);
    virtual bool SupportsResendParams() const { return false; }

    // ---- Stream ----

    // Opens the stream and registers its new-buffer event (a capture thread "C_W<index>" with
    // startCaptureThread). Throws EInternalError (-2124) "Failed to create data stream ..." when DevOpenDataStream
    // fails, and "Failed to register the new-buffer event of data stream ..." when GCRegisterEvent does, after
    // closing the stream again: a stream whose buffers could never be told of would keep every request queued.
    void Open(bool autoNegotiationEnable, uint32_t autoNegotiationMode, DEV_HANDLE hDev, bool startCaptureThread);
    // Builds the stream module's feature list "Stream<index>" under hParentList; nothing without an open stream.
    void CreateFeatureTree(uint32_t flags, int64_t hParentList);
    void InvalidateFeatureTree();
    // DSGetInfo; GC_ERR_INVALID_HANDLE without a call when the stream is closed.
    GC_ERROR GetStreamInfo(STREAM_INFO_CMD cmd, void* pBuffer, size_t* pSize);
    std::string GetStreamID(DEV_HANDLE hDev);
    bool IsGrabbing();
    // False and 0 when the stream does not define the payload size (no producer call then).
    bool GetPayloadSize(size_t& size);
    void ResetStatistics();

    // ---- Buffers ----

    // Announce the head's buffer once: nothing happens (0) while the head holds a handle.
    GC_ERROR AnnounceBuffer(ProcHeadGenTLConsumer& head);
    GC_ERROR AllocAndAnnounceBuffer(ProcHeadGenTLConsumer& head, size_t size, void** ppBase);
    // The head announced with hBuf by this channel; null for a buffer it did not announce, whatever the producer's
    // user pointer says.
    ProcHeadGenTLConsumer* GetProcHeadFromGenTLBuffersUserPointer(BUFFER_HANDLE hBuf);
    // Marks the buffers queued now as aborted; their number. A later queue of a buffer clears its mark.
    size_t MarkQueuedBuffersAborted();
    // Revokes the buffers still queued since MarkQueuedBuffersAborted and hands their heads back, each without
    // its handle: the producer keeps them, and a late delivery is refused as a buffer not announced here. Only the
    // thread that completes the channel's requests calls it.
    std::vector<ProcHeadGenTLConsumer*> TakeBackAbortedBuffers();
    // -1006 for a null head or a closed stream; the head forgets its handle in every case.
    GC_ERROR RevokeCaptureBuffer(ProcHeadGenTLConsumer* pHead);
    // A wait on the new-buffer event; GC_ERR_ABORT when AbortWait ended it.
    GC_ERROR WaitForNewBuffer(uint32_t timeout_ms);
    // Ends the wait on the new-buffer event that runs now or comes next with GC_ERR_ABORT, also when the waiting
    // thread creates the event anew first: a stop that cleared the waiter's running flag before this call finds
    // the waiter at once. Any thread.
    void AbortWait();
    GC_ERROR WaitForBuffer(uint32_t timeout_ms, BUFFER_HANDLE& hBuf);
    GC_ERROR WaitForBufferAndGetInfo(uint32_t timeout_ms, GenTLBufferMsg& msg);
    void ReleaseNewBufferEvent();
    void UpdatePortHandle();
    // Describes the delivered buffer hBuf in msg; data inside the buffer is read only within the memory announced
    // for hBuf by this channel. msg.info.userPointer is the head announced with hBuf. A buffer not announced here,
    // or delivered by a closed stream, gets GC_ERR_INVALID_HANDLE (dropped); one whose description cannot be read
    // or names another user pointer gets GC_ERR_INVALID_BUFFER (its request fails). Both are logged. Never throws.
    GC_ERROR GetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg);
    // Ends the capture thread, revokes every buffer and closes the stream.
    void Destroy();

    DS_HANDLE GetStreamHandle() const { return m_hDataStream; }
    uint32_t GetStreamIndex() const { return m_streamIndex; }
    uint32_t GetOpenCount() const { return m_openCount; }
    size_t GetBufferAlignment() const { return m_bufferAlignment; }
    bool DefinesPixelFormat() const { return m_definesPixelFormat; }
    int64_t GetBuffersInUse() const { return m_buffersInUse.load(); }
    uint64_t GetUnderrunCount() const { return m_underrunCount.load(std::memory_order_relaxed); }
    bool IsCaptureThreadRunning() const { return m_captureThread.isRunning(); }
    GenICamAdapter* GetFeatureTree() const { return m_pFeatureTree.get(); }
    void SetPayloadSizeCache(size_t size) { m_payloadSize = size; }
    void SetGenDCParserEnabled(bool enabled) { m_genDCParserEnabled = enabled; }
    bool IsGenDCParserEnabled() const { return m_genDCParserEnabled; }
    void SetClosePending(bool pending) { m_closePending = pending; }
    bool IsClosePending() const { return m_closePending; }
    // Why the last Open could not register the new-buffer event; empty when it could, or failed before.
    const std::string& GetNewBufferEventFailure() const { return m_newBufferEventFailure; }

protected:
    struct ScopedLock;

    // The producer query of one buffer information item of size bytes; failures are the caller's to log.
    GC_ERROR QueryBufferInfo(BUFFER_HANDLE hBuf, BUFFER_INFO_CMD cmd, void* pValue, size_t size);
    GenTLProducerAdapter* Producer() const { return m_pProducer; }
    const ILogMsgWriter& Log() const { return *m_pLog; }
    virtual GC_ERROR DoQueueBuffer(BUFFER_HANDLE hBuf, int32_t timeout_ms) = 0;

    // Guards the stream handle, the event, m_announced and every producer call of the channel.
    mutable CCriticalSection m_lock;

private:
    // What this channel announced, by buffer handle: where data of a delivered buffer may be read, and the head the
    // buffer belongs to.
    struct AnnouncedMemory
    {
        uint64_t address = 0;
        uint64_t size = 0;
        ProcHeadGenTLConsumer* pHead = nullptr;
        // Queued and not yet taken back from the new-buffer event; counted in m_buffersInUse.
        bool isQueued = false;
        // Queued when an abort came (MarkQueuedBuffersAborted).
        bool isAborted = false;
    };

    static void* CaptureThreadEntry(void* pArgument);
    void CaptureLoop();
    // Takes the producer's underrun count into m_underrunCount; under m_lock.
    void ReadUnderrunCount();
    void DeleteNewBufferEvent();
    // Registers the new-buffer event of the stream just opened; under m_lock. Throws as Open says.
    void RegisterNewBufferEvent();
    // Counts a buffer taken from the new-buffer event out of m_buffersInUse, when it was queued here; under m_lock.
    void TakeDelivered(BUFFER_HANDLE hBuf);
    // Forgets the announcement of hBuf; a queued buffer leaves m_buffersInUse. Under m_lock.
    void ForgetAnnouncement(BUFFER_HANDLE hBuf);
    bool IsAnnouncedHere(BUFFER_HANDLE hBuf) const;
    // Revokes a buffer by its handle alone, without touching the head its user pointer names.
    void RevokeForeignBuffer(BUFFER_HANDLE hBuf);
    // The readable bytes at the reported base of hBuf: the delivered size bounded by the memory announced; 0 when
    // the buffer was not announced here or the base lies outside its memory.
    uint64_t ReadableBytes(BUFFER_HANDLE hBuf, uint64_t base, uint64_t deliveredSize) const;
    void ReadChunkList(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg);
    void ReadMultiPartInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg);

    uint32_t m_streamIndex;
    uint32_t m_openCount = 0;
    CThread m_captureThread;
    bool m_definesPayloadSize = false;
    bool m_definesPixelFormat = false;
    size_t m_bufferAlignment = 1;
    bool m_closePending = false;
    DS_HANDLE m_hDataStream = nullptr;
    std::unique_ptr<GenTLPort> m_pPort;
    std::unique_ptr<GenICamAdapter> m_pFeatureTree;
    CGenTLFunc* m_pOwner;
    // The producer's count as read with the last buffer taken, by the capture thread or the single stream's
    // post-processing thread; read by the post-processing thread after that buffer's message.
    std::atomic<uint64_t> m_underrunCount{0};
    // Written under m_lock; read by each wait without it first, so that a wait with nothing to change about the
    // event takes no lock.
    std::atomic<bool> m_closing{false};
    // Raised under m_lock by AbortWait, lowered by the wait that returns GC_ERR_ABORT; an event created while it
    // is raised is killed at once.
    std::atomic<bool> m_isWaitAborted{false};
    bool m_genDCParserEnabled = true;
    std::unique_ptr<GenTLEvent> m_pNewBufferEvent;
    // m_pNewBufferEvent while it is registered and usable, else null; written under m_lock, by Open (which creates
    // the event), by the waiting thread (which deletes it after a close) and by every deletion.
    std::atomic<GenTLEvent*> m_pUsableEvent{nullptr};
    // Events of earlier openings that a waiter may still be inside; the waiting thread frees them after its wait.
    // Guarded by m_lock; m_hasRetiredEvents lets a wait look without it.
    std::vector<std::unique_ptr<GenTLEvent>> m_retiredEvents;
    std::atomic<bool> m_hasRetiredEvents{false};
    std::string m_newBufferEventFailure;
    uint64_t m_lastChunkLayoutID = 0;
    uint64_t m_lastChunkDataSize = 0;
    size_t m_payloadSize = 0;
    // On a cache line of its own: the queueing threads and the waiting thread change it with every buffer, and
    // the members around it are read by both with every producer call.
    alignas(64) std::atomic<int64_t> m_buffersInUse{0};
    alignas(64) GenTLProducerAdapter* m_pProducer;
    const ILogMsgWriter* m_pLog;
    std::unordered_map<BUFFER_HANDLE, AnnouncedMemory> m_announced;
    // Device serial, the capture thread's name prefix.
    std::string m_serial;
};

} // namespace zv
