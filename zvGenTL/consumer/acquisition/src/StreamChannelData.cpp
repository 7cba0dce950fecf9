// The consumer's handle on one data stream: open, announce, queue, revoke, wait for buffers and describe them.
#include "gentlconsumer/StreamChannelData.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDriver.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/GenTLEvent.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"

#include <genapi/GenApi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace zv {

// Keeps one data stream's handle, the table of buffers announced on it and the event that reports
// filled ones. A buffer is announced, queued, delivered through the event, described into a
// message and posted to the owner's hand-over, then queued again or revoked. The capture thread
// and the request path share the table, the stream handle and the count of buffers in use under
// m_lock, while the wait itself runs outside it. Open registers the event before it starts the
// thread; Destroy ends the thread before it drains, revokes and closes.
struct StreamChannelData::ScopedLock
{
    // The section has to be recursive: IsGrabbing calls GetStreamInfo, and CaptureLoop calls
    // GetBufferInfo, with m_lock already held by the same thread. With a plain mutex these calls
    // would block on themselves.
    explicit ScopedLock(CCriticalSection& lock) : m_lock(lock) { m_lock.lock(); }
    ~ScopedLock() { m_lock.unlock(); }
    // A copy would unlock the same section a second time when it is destroyed.
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    CCriticalSection& m_lock;
};

namespace {

constexpr const char* kCaptureThreadName = "C_W%u";
// Linux takes thread names of at most 15 characters plus the terminating zero.
constexpr size_t kMaxThreadNameBytes = 15;
// Fills the low 16 bits. CreateFeatureTree also ors it with the caller's flags, so a flag below
// bit 16 makes no difference in that argument.
constexpr uint32_t kFeatureListLimit = 65535;
constexpr uint64_t kMaxRevokedOnClose = 65536;

std::string captureThreadName(const std::string& serial, uint32_t index)
{
    const std::string name = sprintf(kCaptureThreadName, index);
    // The serial is shortened, not the suffix, so that the threads of several streams stay
    // distinguishable. For index 12 the suffix "C_W12" has 5 characters and leaves 10 for the
    // serial. The inner min keeps the unsigned subtraction from wrapping.
    return serial.substr(0, kMaxThreadNameBytes - std::min(kMaxThreadNameBytes, name.size())) + name;
}

} // namespace

StreamChannelData::StreamChannelData(GenTLProducerAdapter* pProducer, const ILogMsgWriter* pLog, uint32_t streamIndex,
                                     CGenTLFunc* pOwner)
    : m_streamIndex(streamIndex), m_pOwner(pOwner), m_pProducer(pProducer), m_pLog(pLog)
{
    // The port exists from the start, with no handle and no access, so that UpdatePortHandle has
    // something to switch when the stream opens. Without an owner the serial stays empty and
    // thread names consist of the suffix alone.
    m_pPort = std::make_unique<GenTLPort>(pProducer, nullptr);
    m_pPort->SetAccessMode(GenApi::NA);
    if (pOwner != nullptr)
        m_serial = pOwner->GetSerial();
}

StreamChannelData::~StreamChannelData()
{
    // Comes first because it ends the capture thread and closes the stream. After that no wait of
    // this channel's own thread can still use the events deleted below.
    Destroy();
    {
        const ScopedLock lock(m_lock);
        DeleteNewBufferEvent();
        m_retiredEvents.clear();
    }
    m_pFeatureTree.reset();
    m_pPort.reset();
}

GC_ERROR StreamChannelData::QueueBuffer(BUFFER_HANDLE hBuf, int32_t timeout_ms)
{
    // The lock spans the producer call and the bookkeeping. Otherwise a buffer filled at once
    // could reach TakeDelivered before isQueued is set; it would be ignored there, and
    // m_buffersInUse would stay one too high.
    const ScopedLock lock(m_lock);
    const GC_ERROR result = DoQueueBuffer(hBuf, timeout_ms);
    if (result != GC_ERR_SUCCESS)
        return result;
    ++m_buffersInUse;
    if (const auto it = m_announced.find(hBuf); it != m_announced.end()) {
        it->second.isQueued = true;
        // A mark from an earlier abort does not apply to the new round; left standing, it would
        // let TakeBackAbortedBuffers revoke a buffer that is in normal use.
        it->second.isAborted = false;
    }
    return result;
}

// Throws EInternalError when the stream cannot be opened or its event cannot be registered; the
// thread is not started and the open count does not advance in either case. The properties read
// after the registration are optional, and a failing query does not make the opening fail.
void StreamChannelData::Open(bool autoNegotiationEnable, uint32_t autoNegotiationMode, DEV_HANDLE hDev,
                             bool startCaptureThread)
{
    m_newBufferEventFailure.clear();
    ConfigureGEVAutoNegotiation(autoNegotiationEnable, autoNegotiationMode, hDev);
    const std::string streamID = GetStreamID(hDev);
    {
        const ScopedLock lock(m_lock);
        DS_HANDLE hDataStream = nullptr;
        const GC_ERROR result = m_pProducer->pDevOpenDataStream_(hDev, streamID.c_str(), &hDataStream);
        if (result != GC_ERR_SUCCESS) {
            std::string lastError;
            m_pProducer->GetLastErrorText(&lastError);
            throw EInternalError(
                sprintf("Failed to create data stream %d(GenTL producer reported: '%s'(%d), autoneg: %d)",
                        static_cast<int>(m_streamIndex), lastError.c_str(), result, autoNegotiationEnable ? 1 : 0));
        }
        m_hDataStream = hDataStream;
        // The port has to follow the new handle before RegisterNewBufferEvent runs, which may
        // close the stream again and then resets the port itself.
        UpdatePortHandle();
        RegisterNewBufferEvent();
    }
    bool8_t flag = 0;
    size_t size = sizeof(flag);
    if (GetStreamInfo(STREAM_INFO_DEFINES_PAYLOADSIZE, &flag, &size) == GC_ERR_SUCCESS)
        m_definesPayloadSize = flag != 0;
    flag = 0;
    size = sizeof(flag);
    if (GetStreamInfo(static_cast<STREAM_INFO_CMD>(STREAM_INFO_DEFINES_PIXELFORMAT), &flag, &size) == GC_ERR_SUCCESS)
        m_definesPixelFormat = flag != 0;
    // Accepted only as a power of two: 64 & 63 is 0 and passes, 48 & 47 is 32 and falls back to 1.
    // Zero needs its own test, as 0 & anything is 0 too.
    uint64_t alignment = 0;
    size = sizeof(alignment);
    // An alignment that is no power of two would make every capture buffer address invalid.
    m_bufferAlignment = GetStreamInfo(STREAM_INFO_BUF_ALIGNMENT, &alignment, &size) == GC_ERR_SUCCESS &&
                                alignment != 0 && (alignment & (alignment - 1)) == 0
                            ? static_cast<size_t>(alignment)
                            : 1;
    ReadExtendedStreamInfo();
    // Started once the event is registered and the stream's properties are read, so the loop's
    // first wait finds a usable event. A thread that is already running is kept.
    if (startCaptureThread && !m_captureThread.isRunning()) {
        m_captureThread.begin(&StreamChannelData::CaptureThreadEntry, kCaptureThreadStackSizeBytes, this, m_serial,
                              captureThreadName(m_serial, m_streamIndex));
        m_captureThread.setPriority(kCaptureThreadPriority);
    }
    // Heads remember the count at which they were announced. Once it has moved on,
    // IsAnnouncementStale tells that a head's handle belongs to an earlier opening: announced at
    // 1, compared with 2, stale.
    ++m_openCount;
}

// Does nothing while the stream is closed. The existing port and tree are each replaced only when
// the call delivered a new one, so a producer without a usable description leaves the channel with
// the port it had.
void StreamChannelData::CreateFeatureTree(uint32_t flags, int64_t hParentList)
{
    const ScopedLock lock(m_lock);
    if (m_hDataStream == nullptr)
        return;
    std::unique_ptr<GenTLPort> pPort;
    std::unique_ptr<GenICamAdapterTLI> pAdapter;
    // The stream's change handler goes where the device's own does: the owner's driver's callbacks.
    const HOBJ hMethodList = m_pOwner != nullptr ? m_pOwner->GetDriver()->GetCallbacksList() : INVALID_ID;
    GenICamAdapter::CreateFeaturesFromXML(const_cast<ILogMsgWriter*>(m_pLog), m_pProducer, m_hDataStream, pPort,
                                          pAdapter, hMethodList, "Stream",
                                          sprintf("Stream%d", static_cast<int>(m_streamIndex)), kFeatureListLimit,
                                          static_cast<HOBJ>(hParentList), kFeatureListLimit | flags);
    if (pPort)
        m_pPort = std::move(pPort);
    if (pAdapter)
        m_pFeatureTree = std::move(pAdapter);
}

void StreamChannelData::InvalidateFeatureTree()
{
    if (m_pFeatureTree)
        m_pFeatureTree->InvalidateNodes();
}

// On a closed stream this returns GC_ERR_INVALID_HANDLE without a log entry; a failure of the
// producer is logged here, so callers need not repeat it. *pSize is the room in pBuffer on entry
// and belongs to the producer's answer afterwards.
GC_ERROR StreamChannelData::GetStreamInfo(STREAM_INFO_CMD cmd, void* pBuffer, size_t* pSize)
{
    const ScopedLock lock(m_lock);
    if (m_hDataStream == nullptr)
        return GC_ERR_INVALID_HANDLE;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    const GC_ERROR result = m_pProducer->pDSGetInfo_(m_hDataStream, cmd, &type, pBuffer, pSize);
    if (result != GC_ERR_SUCCESS)
        m_pLog->writeError("%s: ERROR during call to DSGetInfo( %p, %s, %s, %p, %p ): %s.\n", "GetStreamInfo",
                           m_hDataStream, StreamInfoCmdToString(cmd), InfoDatatypeToString(type), pBuffer,
                           static_cast<void*>(pSize), GCErrorToString(result));
    return result;
}

// Asks twice, first for the length and then for the text. Each failure yields an empty string
// instead of an exception, and Open passes that on to the producer, whose refusal then becomes the
// exception.
std::string StreamChannelData::GetStreamID(DEV_HANDLE hDev)
{
    size_t size = 0;
    GC_ERROR result = m_pProducer->pDevGetDataStreamID_(hDev, m_streamIndex, nullptr, &size);
    if (result != GC_ERR_SUCCESS) {
        m_pLog->writeError("%s(%d): ERROR during call to DevGetDataStreamID( %p, %d, 0, %p ): %s.\n", "GetStreamID",
                           __LINE__, hDev, static_cast<int>(m_streamIndex), static_cast<void*>(&size),
                           GCErrorToString(result));
        return std::string();
    }
    // The length comes from the producer, so it is limited before memory is allocated for it.
    if (size == 0 || size > kMaxProducerDataBytes)
        return std::string();
    std::string id(size, '\0');
    result = m_pProducer->pDevGetDataStreamID_(hDev, m_streamIndex, id.data(), &size);
    if (result != GC_ERR_SUCCESS) {
        m_pLog->writeError("%s(%d): ERROR during call to DevGetDataStreamID( %p, %d, %p, %p ): %s.\n", "GetStreamID",
                           __LINE__, hDev, static_cast<int>(m_streamIndex), static_cast<void*>(id.data()),
                           static_cast<void*>(&size), GCErrorToString(result));
        return std::string();
    }
    // The reported length may include the terminating zero. With 4 bytes holding "ds0" and a zero,
    // find gives 3 and the zero is cut off. With no zero find gives npos, the largest value, and
    // min keeps the full length.
    id.resize(std::min(id.size(), id.find('\0')));
    return id;
}

// A closed stream and a failed query both count as not grabbing, which makes GetPayloadSize ask
// the producer again instead of relying on its stored value.
bool StreamChannelData::IsGrabbing()
{
    const ScopedLock lock(m_lock);
    if (m_hDataStream == nullptr)
        return false;
    bool8_t grabbing = 0;
    size_t size = sizeof(grabbing);
    return GetStreamInfo(STREAM_INFO_IS_GRABBING, &grabbing, &size) == GC_ERR_SUCCESS && grabbing != 0;
}

// Returns false with size 0 when the stream does not define a payload size of its own or the query
// fails.
bool StreamChannelData::GetPayloadSize(size_t& size)
{
    size = 0;
    if (!m_definesPayloadSize)
        return false;
    // The stored size is reused only while the stream is grabbing. When stopped, the value is
    // asked for anew, since a changed setting may have altered it. A stored 0 means nothing is
    // known yet and leads to the query as well.
    if (m_payloadSize != 0 && IsGrabbing()) {
        size = m_payloadSize;
        return true;
    }
    size_t payloadSize = 0;
    size_t bytes = sizeof(payloadSize);
    if (GetStreamInfo(STREAM_INFO_PAYLOAD_SIZE, &payloadSize, &bytes) != GC_ERR_SUCCESS)
        return false;
    m_payloadSize = payloadSize;
    size = payloadSize;
    return true;
}

void StreamChannelData::ResetStatistics()
{
    // The function is an extension that a producer need not offer; without it the statistics
    // simply run on.
    if (m_pProducer->pTLIZV_DSSetStreamParam_ == nullptr)
        return;
    const ScopedLock lock(m_lock);
    const bool8_t reset = 1;
    int32_t type = INFO_DATATYPE_BOOL8;
    m_pProducer->pTLIZV_DSSetStreamParam_(m_hDataStream, STREAM_INFO_DO_RESET_STATISTICS, &type, &reset, sizeof(reset));
}

GC_ERROR StreamChannelData::AnnounceBuffer(ProcHeadGenTLConsumer& head)
{
    const ScopedLock lock(m_lock);
    // A head holds at most one announcement. A second call leaves it as it is and reports success,
    // so a caller that wants other memory announced has to revoke first.
    if (head.m_hBuf != nullptr)
        return GC_ERR_SUCCESS;
    head.m_pStreamChannel = this;
    head.m_announcedOpenCount = m_openCount;
    CImageLayout2D* pLayout = head.GetCurrentLayout();
    CBuffer* pBuffer = pLayout != nullptr ? pLayout->GetBuffer() : nullptr;
    void* pData = pBuffer != nullptr ? pBuffer->GetBufferPointer() : nullptr;
    // Without a layout or a buffer the address stays null and the size 0, and it is left to the
    // producer to refuse them.
    uint64_t size = pLayout != nullptr ? pLayout->GetImageSize() : 0;
    // Never more than the memory behind the data address: the producer writes that much.
    if (pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr) {
        const uint64_t skipped =
            static_cast<uint64_t>(static_cast<uint8_t*>(pData) - static_cast<uint8_t*>(pBuffer->GetRawPointer()));
        // The aligned data address may lie behind the start of the allocation. With 4096 bytes
        // allocated and 64 skipped, an image size of 4096 is cut to 4032. If the skipped part
        // reaches the whole allocation the result is 0, not a wrapped huge number.
        size = std::min(size, pBuffer->GetAllocatedSize() > skipped ? pBuffer->GetAllocatedSize() - skipped : 0);
    }
    BUFFER_HANDLE hBuf = nullptr;
    const GC_ERROR result =
        m_pProducer->pDSAnnounceBuffer_(m_hDataStream, pData, static_cast<size_t>(size), &head, &hBuf);
    if (result != GC_ERR_SUCCESS) {
        m_pLog->writeError("%s: ERROR during call to DSAnnounceBuffer( %p, %p, %d, %p, %p ): %s \n", "AnnounceBuffer",
                           m_hDataStream, pData, static_cast<int>(size), static_cast<void*>(&head),
                           static_cast<void*>(&head.m_hBuf), GCErrorToString(result));
        return result;
    }
    head.m_hBuf = hBuf;
    // The head's address is both the user pointer given to the producer and the entry's pHead, and
    // GetBufferInfo later compares the two. The head must therefore neither move nor be destroyed
    // while it is announced; its destructor revokes for this reason.
    m_announced[hBuf] = AnnouncedMemory{reinterpret_cast<uintptr_t>(pData), size, &head};
    // Noted only when the capture layout's own memory was announced, not when the current layout
    // is another one. ResetGenTLBufferBinding clears both marks.
    if (pLayout == &head.GetCaptureLayout()) {
        head.m_boOwnMemoryAnnounced = true;
        head.m_pAnnouncedMemory = pData;
    }
    return GC_ERR_SUCCESS;
}

// The producer supplies the memory, and *ppBase receives its address, or null if the producer does
// not tell it. When the head already has a handle, *ppBase is not written;
// GenTLProducerBuffer::Allocate frees first and starts from null.
GC_ERROR StreamChannelData::AllocAndAnnounceBuffer(ProcHeadGenTLConsumer& head, size_t size, void** ppBase)
{
    const ScopedLock lock(m_lock);
    if (head.m_hBuf != nullptr)
        return GC_ERR_SUCCESS;
    head.m_pStreamChannel = this;
    head.m_announcedOpenCount = m_openCount;
    BUFFER_HANDLE hBuf = nullptr;
    const GC_ERROR result = m_pProducer->pDSAllocAndAnnounceBuffer_(m_hDataStream, size, &head, &hBuf);
    if (result != GC_ERR_SUCCESS) {
        m_pLog->writeError("%s: ERROR during call to DSAllocAndAnnounceBuffer( %p, %d, %p, %p ): %s \n",
                           "AllocAndAnnounceBuffer", m_hDataStream, static_cast<int>(size), static_cast<void*>(&head),
                           static_cast<void*>(&head.m_hBuf), GCErrorToString(result));
        return result;
    }
    head.m_hBuf = hBuf;
    uint64_t base = 0;
    // GC_ERR_NOT_IMPLEMENTED is an accepted answer and is not logged. The announcement succeeds
    // even without an address; Allocate then sees the null pointer and gives the buffer back.
    const GC_ERROR baseResult = QueryBufferInfo(hBuf, BUFFER_INFO_BASE, &base, sizeof(base));
    if (baseResult != GC_ERR_SUCCESS && baseResult != GC_ERR_NOT_IMPLEMENTED)
        m_pLog->writeError("%s(%d): ERROR during call to DSGetBufferInfo( %p %p, %s, %s, %p, %d ): %s.\n",
                           "GetBufferPODInfo", __LINE__, m_hDataStream, hBuf, BufferInfoCmdToString(BUFFER_INFO_BASE),
                           InfoDatatypeToString(INFO_DATATYPE_PTR), static_cast<void*>(&base),
                           static_cast<int>(sizeof(base)), GCErrorToString(baseResult));
    // A failed call may have written something into base; it must not be taken for an address.
    if (baseResult != GC_ERR_SUCCESS)
        base = 0;
    // Without a base address nothing of the buffer's data is ever read.
    m_announced[hBuf] = AnnouncedMemory{base, base != 0 ? size : 0, &head};
    if (ppBase != nullptr)
        *ppBase = reinterpret_cast<void*>(static_cast<uintptr_t>(base));
    return GC_ERR_SUCCESS;
}

// Returns null for a handle that is not in the table. The lock ends with the call, so the caller
// has to make sure itself that the head is not destroyed while it uses the pointer.
ProcHeadGenTLConsumer* StreamChannelData::GetProcHeadFromGenTLBuffersUserPointer(BUFFER_HANDLE hBuf)
{
    // The producer's user pointer is not taken as an address: only what this channel announced is.
    const ScopedLock lock(m_lock);
    const auto it = m_announced.find(hBuf);
    return it != m_announced.end() ? it->second.pHead : nullptr;
}

// First half of an abort: it only marks what is queued now and returns how many that is. The
// producer still holds the buffers. One that is delivered after all loses its mark in
// TakeDelivered, so TakeBackAbortedBuffers takes back just those that never came.
size_t StreamChannelData::MarkQueuedBuffersAborted()
{
    const ScopedLock lock(m_lock);
    size_t count = 0;
    for (auto& [hBuf, announced] : m_announced) {
        if (!announced.isQueued)
            continue;
        announced.isAborted = true;
        ++count;
    }
    return count;
}

std::vector<ProcHeadGenTLConsumer*> StreamChannelData::TakeBackAbortedBuffers()
{
    const ScopedLock lock(m_lock);
    // Collected first because ForgetAnnouncement erases from m_announced, which must not happen
    // while a loop walks over it.
    std::vector<BUFFER_HANDLE> handles;
    for (const auto& [hBuf, announced] : m_announced)
        if (announced.isQueued && announced.isAborted)
            handles.push_back(hBuf);
    std::vector<ProcHeadGenTLConsumer*> heads;
    for (const BUFFER_HANDLE hBuf : handles) {
        // Read before ForgetAnnouncement removes the entry that holds it.
        ProcHeadGenTLConsumer* const pHead = m_announced[hBuf].pHead;
        if (m_hDataStream != nullptr)
            RevokeForeignBuffer(hBuf);
        ForgetAnnouncement(hBuf);
        // A head that has meanwhile taken another handle keeps it and is not returned. The
        // returned heads have no handle left and need a new announcement before they can be
        // queued.
        if (pHead != nullptr && pHead->m_hBuf == hBuf) {
            pHead->m_hBuf = nullptr;
            heads.push_back(pHead);
        }
    }
    return heads;
}

// Clears the head's handle and its table entry even when the producer refuses, so the handle is
// not used again; the result still tells of the refusal. The head's binding to this channel
// remains, which lets GenTLProducerBuffer::Allocate announce anew right after its Free. On a
// closed stream only the bookkeeping is done.
GC_ERROR StreamChannelData::RevokeCaptureBuffer(ProcHeadGenTLConsumer* pHead)
{
    if (pHead == nullptr) {
        m_pLog->writeError("%s: ERROR! Invalid CProcHead pointer.\n", "RevokeCaptureBuffer");
        return GC_ERR_INVALID_HANDLE;
    }
    const ScopedLock lock(m_lock);
    GC_ERROR result = GC_ERR_INVALID_HANDLE;
    if (m_hDataStream != nullptr) {
        result = m_pProducer->pDSRevokeBuffer_(m_hDataStream, pHead->m_hBuf, nullptr, nullptr);
        if (result != GC_ERR_SUCCESS)
            m_pLog->writeError("%s: ERROR during call to DSRevokeBuffer( %p, %p, 0, 0 ): %s.\n", "RevokeCaptureBuffer",
                               m_hDataStream, pHead->m_hBuf, GCErrorToString(result));
    }
    // Only a handle that is this head's: another head's announcement stays.
    if (const auto it = m_announced.find(pHead->m_hBuf); it != m_announced.end() && it->second.pHead == pHead)
        ForgetAnnouncement(pHead->m_hBuf);
    pHead->m_hBuf = nullptr;
    return result;
}

bool StreamChannelData::IsAnnouncedHere(BUFFER_HANDLE hBuf) const
{
    const ScopedLock lock(m_lock);
    return m_announced.count(hBuf) != 0;
}

// Works from the handle alone, without a head, and leaves m_announced untouched. A caller whose
// handle is in the table, as in TakeBackAbortedBuffers, has to remove the entry itself.
void StreamChannelData::RevokeForeignBuffer(BUFFER_HANDLE hBuf)
{
    const ScopedLock lock(m_lock);
    const GC_ERROR result = m_pProducer->pDSRevokeBuffer_(m_hDataStream, hBuf, nullptr, nullptr);
    if (result != GC_ERR_SUCCESS)
        m_pLog->writeError("%s: ERROR during call to DSRevokeBuffer( %p, %p, 0, 0 ): %s.\n", "RevokeCaptureBuffer",
                           m_hDataStream, hBuf, GCErrorToString(result));
}

// To be called with m_lock held. The count drops only for a buffer that is still queued, since a
// delivered one was counted out by TakeDelivered. With 3 queued and 1 delivered the count is 2;
// forgetting the delivered one leaves 2, forgetting a queued one gives 1.
void StreamChannelData::ForgetAnnouncement(BUFFER_HANDLE hBuf)
{
    const auto it = m_announced.find(hBuf);
    if (it == m_announced.end())
        return;
    if (it->second.isQueued)
        --m_buffersInUse;
    m_announced.erase(it);
}

// To be called with m_lock held, once per delivery. A handle that is unknown or not marked as
// queued is ignored, so a buffer reported twice lowers the count only once.
void StreamChannelData::TakeDelivered(BUFFER_HANDLE hBuf)
{
    const auto it = m_announced.find(hBuf);
    if (it == m_announced.end() || !it->second.isQueued)
        return;
    it->second.isQueued = false;
    it->second.isAborted = false;
    --m_buffersInUse;
}

// Called by Open with m_lock held. Either a usable event is published at the end, or the stream is
// closed again and EInternalError is thrown.
void StreamChannelData::RegisterNewBufferEvent()
{
    // An event of an earlier opening belongs to a closed module, and a waiter may still be inside it: it is kept
    // until that waiter is back.
    if (m_pNewBufferEvent) {
        m_pNewBufferEvent->ClearModuleHandle();
        m_retiredEvents.push_back(std::move(m_pNewBufferEvent));
        m_hasRetiredEvents.store(true);
    }
    m_pUsableEvent.store(nullptr, std::memory_order_release);
    auto pEvent = std::make_unique<GenTLEvent>(m_pProducer, m_hDataStream, EVENT_NEW_BUFFER, m_pLog);
    if (!pEvent->IsUsable()) {
        // Fetched before the event is deleted and the stream closed, since those calls may replace
        // the producer's last error.
        std::string lastError;
        m_pProducer->GetLastErrorText(&lastError);
        const GC_ERROR code = pEvent->GetRegistrationResult();
        // The event belongs to the stream's module and has to go while that module is still open.
        pEvent.reset();
        if (m_pProducer->pDSClose_(m_hDataStream) != GC_ERR_SUCCESS)
            m_pLog->writeError("%s: ERROR: during call to DSClose( %p ).\n", "Open", m_hDataStream);
        m_hDataStream = nullptr;
        UpdatePortHandle();
        m_newBufferEventFailure = sprintf("Failed to register the new-buffer event of data stream %d(GenTL producer "
                                          "reported: '%s'(%d))",
                                          static_cast<int>(m_streamIndex), lastError.c_str(), code);
        throw EInternalError(m_newBufferEventFailure);
    }
    // An abort that came before the stream opened ends the first wait on it.
    if (m_isWaitAborted.load())
        pEvent->Kill();
    m_pNewBufferEvent = std::move(pEvent);
    // Still set from an earlier Destroy when the stream is reopened. If it stayed set, the next
    // WaitForNewBuffer would delete the event just registered.
    m_closing.store(false);
    // Published last: a waiter that sees the pointer without taking the lock also sees the
    // finished event.
    m_pUsableEvent.store(m_pNewBufferEvent.get(), std::memory_order_release);
}

// To be called with m_lock held and no thread inside the event's wait. The published pointer is
// withdrawn before the object is deleted, so that a later wait does not pick it up.
void StreamChannelData::DeleteNewBufferEvent()
{
    m_pUsableEvent.store(nullptr, std::memory_order_release);
    if (!m_pNewBufferEvent)
        return;
    // A closed module has no event left to unregister.
    if (m_hDataStream == nullptr)
        m_pNewBufferEvent->ClearModuleHandle();
    m_pNewBufferEvent.reset();
}

// Meant for one waiting thread at a time. Returns the event's result, or GC_ERR_INVALID_HANDLE
// after sleeping for the timeout when there is no usable event.
GC_ERROR StreamChannelData::WaitForNewBuffer(uint32_t timeout_ms)
{
    // A wait with a usable event and neither a close nor an open to follow takes no lock: the waiting thread is
    // the only one that replaces the event, and the capture thread would otherwise take m_lock twice per buffer,
    // each time against the queueing of buffers on the request path.
    GenTLEvent* pEvent = nullptr;
    if (!m_closing.load(std::memory_order_acquire))
        pEvent = m_pUsableEvent.load(std::memory_order_acquire);
    if (pEvent == nullptr) {
        const ScopedLock lock(m_lock);
        // Destroy only sets m_closing, as it cannot know whether a wait is still inside the event.
        // The waiting thread is certainly outside it here and deletes it itself.
        if (m_closing.load()) {
            DeleteNewBufferEvent();
            m_closing.store(false);
        }
        if (m_pNewBufferEvent && m_pNewBufferEvent->IsUsable())
            pEvent = m_pNewBufferEvent.get();
        // Published again, so that the next wait can take the path without the lock; null keeps it
        // on this one.
        m_pUsableEvent.store(pEvent, std::memory_order_release);
    }
    if (pEvent == nullptr) {
        // Callers poll in slices: without an event they must not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return GC_ERR_INVALID_HANDLE;
    }
    // Runs without m_lock: buffers can be queued meanwhile, and AbortWait, which needs the lock,
    // can end the wait.
    const GC_ERROR result = pEvent->Wait(timeout_ms);
    // The abort has done its work. If the flag stayed set, RegisterNewBufferEvent would also kill
    // the first wait of the next opening.
    if (result == GC_ERR_ABORT)
        m_isWaitAborted.store(false);
    // The events of earlier openings: this wait was the last that could be inside one of them.
    if (m_hasRetiredEvents.load(std::memory_order_acquire)) {
        const ScopedLock lock(m_lock);
        m_retiredEvents.clear();
        m_hasRetiredEvents.store(false);
    }
    return result;
}

// Ends one wait. With no event at hand only the flag is left behind, and RegisterNewBufferEvent
// applies it to the event of the next opening.
void StreamChannelData::AbortWait()
{
    const ScopedLock lock(m_lock);
    m_isWaitAborted.store(true);
    if (m_pNewBufferEvent && m_pNewBufferEvent->IsUsable())
        m_pNewBufferEvent->Kill();
}

namespace {

// The data of a new-buffer event begins with the buffer's handle. It is copied byte by byte
// because the data need not be aligned for a pointer. Missing or too short data, such as 4 bytes
// where a handle has 8, gives null.
BUFFER_HANDLE deliveredHandle(const GenTLEvent* pEvent)
{
    BUFFER_HANDLE hBuf = nullptr;
    if (pEvent != nullptr && pEvent->GetData() != nullptr && pEvent->GetDataSize() >= sizeof(hBuf))
        std::memcpy(&hBuf, pEvent->GetData(), sizeof(hBuf));
    return hBuf;
}

} // namespace

// hBuf is written only on success. The buffer is then counted out and belongs to the caller, who
// has to queue or revoke it.
GC_ERROR StreamChannelData::WaitForBuffer(uint32_t timeout_ms, BUFFER_HANDLE& hBuf)
{
    const GC_ERROR result = WaitForNewBuffer(timeout_ms);
    if (result == GC_ERR_SUCCESS) {
        const ScopedLock lock(m_lock);
        hBuf = deliveredHandle(m_pNewBufferEvent.get());
        TakeDelivered(hBuf);
    }
    return result;
}

// The return value is that of the wait alone. Whether the description succeeded is told by
// msg.valid and msg.result, which a caller has to check separately.
GC_ERROR StreamChannelData::WaitForBufferAndGetInfo(uint32_t timeout_ms, GenTLBufferMsg& msg)
{
    const GC_ERROR result = WaitForNewBuffer(timeout_ms);
    if (result == GC_ERR_SUCCESS) {
        const ScopedLock lock(m_lock);
        const BUFFER_HANDLE hBuf = deliveredHandle(m_pNewBufferEvent.get());
        TakeDelivered(hBuf);
        GetBufferInfo(hBuf, msg);
        ReadUnderrunCount();
    }
    return result;
}

void StreamChannelData::ReadUnderrunCount()
{
    uint64_t underruns = 0;
    size_t size = sizeof(underruns);
    // Stored only when it changed, so that the post-processing thread, which reads it with every buffer, keeps
    // its copy of the cache line.
    if (GetStreamInfo(STREAM_INFO_NUM_UNDERRUN, &underruns, &size) == GC_ERR_SUCCESS &&
        underruns != m_underrunCount.load(std::memory_order_relaxed))
        m_underrunCount.store(underruns, std::memory_order_relaxed);
}

// A wait in progress uses the event without holding m_lock, so the lock taken here does not
// protect it. Call this only when no thread is inside WaitForNewBuffer.
void StreamChannelData::ReleaseNewBufferEvent()
{
    const ScopedLock lock(m_lock);
    DeleteNewBufferEvent();
}

// Has to follow each change of m_hDataStream; otherwise the port would go on using the handle of a
// closed stream.
void StreamChannelData::UpdatePortHandle()
{
    if (!m_pPort)
        return;
    m_pPort->SetPortHandle(m_hDataStream);
    m_pPort->SetAccessMode(m_hDataStream != nullptr ? GenApi::RW : GenApi::NA);
}

void* StreamChannelData::CaptureThreadEntry(void* pArgument)
{
    static_cast<StreamChannelData*>(pArgument)->CaptureLoop();
    return nullptr;
}

void StreamChannelData::CaptureLoop()
{
    // The message for the next buffer is ready before the wait, so that taking a delivered buffer is one stretch
    // under m_lock: counted out, its handle taken and described, the stream's underrun count read, with no
    // allocation while the lock is held.
    std::shared_ptr<GenTLBufferMsg> pMsg;
    while (m_captureThread.isRunning()) {
        // Needed in the first round and when there is no owner. Otherwise Post has already handed
        // back a cleared spare or a new message.
        if (!pMsg)
            pMsg = std::make_shared<GenTLBufferMsg>();
        // Timeouts, aborts and errors all lead back to the loop condition, so a stop request is
        // noticed after kCaptureWait_ms at the latest, or sooner through AbortWait.
        if (WaitForNewBuffer(kCaptureWait_ms) != GC_ERR_SUCCESS)
            continue;
        {
            const ScopedLock lock(m_lock);
            const BUFFER_HANDLE hBuf = deliveredHandle(m_pNewBufferEvent.get());
            // Nothing was delivered that could be described; the prepared message is kept for the
            // next round.
            if (hBuf == nullptr)
                continue;
            TakeDelivered(hBuf);
            // The result is not looked at here: a message whose description failed is posted as
            // well, with valid set to false, so that its request can be ended rather than lost.
            GetBufferInfo(hBuf, *pMsg);
            ReadUnderrunCount();
        }
        // Outside m_lock: the post-processing thread that the push wakes queues buffers to this channel.
        if (m_pOwner != nullptr)
            pMsg = m_pOwner->GetPostProcessingHandOver().Post(std::move(pMsg));
        else
            pMsg.reset();
    }
}

// Does not log, as some callers accept certain errors, such as AllocAndAnnounceBuffer with a base
// address that is not implemented.
GC_ERROR StreamChannelData::QueryBufferInfo(BUFFER_HANDLE hBuf, BUFFER_INFO_CMD cmd, void* pValue, size_t size)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t bytes = size;
    return m_pProducer->pDSGetBufferInfo_(m_hDataStream, hBuf, cmd, &type, pValue, &bytes);
}

// Limits what may be read at base to the announced memory. With 4096 bytes announced at 0x1000, a
// base of 0x1100 and 8192 reported bytes give min(8192, 4096 - 256) = 3840. A base outside the
// memory, or an entry without an address, gives 0. Comparing differences avoids a sum that could
// overflow.
uint64_t StreamChannelData::ReadableBytes(BUFFER_HANDLE hBuf, uint64_t base, uint64_t deliveredSize) const
{
    const auto it = m_announced.find(hBuf);
    if (it == m_announced.end() || base < it->second.address || it->second.address == 0)
        return 0;
    const uint64_t skipped = base - it->second.address;
    if (skipped >= it->second.size)
        return 0;
    return std::min(deliveredSize, it->second.size - skipped);
}

void StreamChannelData::ReadChunkList(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg)
{
    // Both producer calls are spared when the layout is flagged as unchanged and the message
    // already has a chunk array. A message without one is filled in either case.
    if (!msg.chunkLayoutChanged && msg.chunks)
        return;
    if (m_pProducer->pDSGetBufferChunkData_ == nullptr)
        return;
    size_t numChunks = 0;
    const GC_ERROR countResult = m_pProducer->pDSGetBufferChunkData_(m_hDataStream, hBuf, nullptr, &numChunks);
    if (countResult != GC_ERR_SUCCESS) {
        m_pProducer->LogCallFailure(*m_pLog, "GetBufferInfo", "pDSGetBufferChunkData_", "( hDS, hBuf, 0, &numChunks )",
                                    countResult);
        // A failed count is treated as no chunks; the block itself stays valid.
        numChunks = 0;
    }
    // Checked before the array is sized, because the number is the producer's. Unlike a failed
    // count, an excessive one makes the whole message invalid.
    if (numChunks > kMaxBufferChunkCount) {
        m_pLog->writeError("%s: ERROR: The producer reports %zu chunks for block 0x%lx; at most %llu are accepted.\n",
                           "GetBufferInfo", numChunks, static_cast<unsigned long>(msg.info.frameID),
                           static_cast<unsigned long long>(kMaxBufferChunkCount));
        msg.ResizeChunkData(0);
        msg.valid = false;
        return;
    }
    msg.ResizeChunkData(numChunks);
    if (countResult != GC_ERR_SUCCESS || numChunks == 0)
        return;
    // Passes the array's capacity in and takes the number of written records out.
    size_t filled = numChunks;
    const GC_ERROR result = m_pProducer->pDSGetBufferChunkData_(m_hDataStream, hBuf, msg.GetChunkData(), &filled);
    if (result != GC_ERR_SUCCESS)
        m_pProducer->LogCallFailure(*m_pLog, "GetBufferInfo", "pDSGetBufferChunkData_",
                                    "( hDS, hBuf, msg.GetChunkData(), &numChunks )", result);
    // A producer that reports fewer chunks on the second call leaves no stale records counted.
    else if (filled < numChunks)
        msg.chunkCount = filled;
}

void StreamChannelData::ReadMultiPartInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg)
{
    uint32_t numParts = 0;
    if (m_pProducer->pDSGetNumBufferParts_ == nullptr)
        return;
    const GC_ERROR countResult = m_pProducer->pDSGetNumBufferParts_(m_hDataStream, hBuf, &numParts);
    if (countResult != GC_ERR_SUCCESS) {
        m_pProducer->LogCallFailure(*m_pLog, "GetBufferInfo", "pDSGetNumBufferParts_", "( hDS, hBuf, &numParts )",
                                    countResult);
        // A failed count leaves a block without parts, and the message stays valid; only a count
        // above the limit below invalidates it.
        numParts = 0;
    }
    if (numParts > kMaxBufferPartCount) {
        m_pLog->writeError("%s: ERROR: The producer reports %u parts for block 0x%lx; at most %llu are accepted.\n",
                           "GetBufferInfo", numParts, static_cast<unsigned long>(msg.info.frameID),
                           static_cast<unsigned long long>(kMaxBufferPartCount));
        msg.ResizePartInfo(0);
        msg.valid = false;
        return;
    }
    msg.ResizePartInfo(numParts);
    for (uint32_t i = 0; i < numParts; ++i)
        msg.result = DoGetMultiPartBufferInfo(hBuf, i, msg);
}

// Fills msg for a delivered handle in steps: look up the announcement, read the producer's
// description, check it against the table, then parse chunks, parts, JPEG or GenDC content. Later
// steps rely on the earlier checks, so their order matters.
GC_ERROR StreamChannelData::GetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg)
{
    const ScopedLock lock(m_lock);
    std::memset(&msg.info, 0, sizeof(msg.info));
    // A message used again describes no part of an earlier block.
    msg.ResizePartInfo(0);
    msg.pStream = this;
    msg.hBuffer = hBuf;
    msg.valid = true;
    BufferInfoFullRecord& info = msg.info;
    if (m_hDataStream == nullptr) {
        msg.result = GC_ERR_INVALID_HANDLE;
        return msg.result;
    }
    // The table decides whether the handle is known, before the producer is asked anything about
    // it.
    const auto announced = m_announced.find(hBuf);
    if (announced == m_announced.end()) {
        m_pLog->writeError("%s: ERROR: Stream %u delivered buffer %p, which it was never given; the buffer is "
                           "dropped.\n",
                           "GetBufferInfo", m_streamIndex, hBuf);
        msg.valid = false;
        msg.result = GC_ERR_INVALID_HANDLE;
        return msg.result;
    }
    ProcHeadGenTLConsumer* const pHead = announced->second.pHead;
    const GC_ERROR described = DoGetBufferInfo(hBuf, msg);
    const uint64_t ownUserPointer = reinterpret_cast<uintptr_t>(pHead);
    // AnnounceBuffer and AllocAndAnnounceBuffer both gave the head's address as the user pointer.
    // A description that names another one does not belong to this buffer, so its sizes and
    // addresses must not be used either.
    if (described != GC_ERR_SUCCESS || info.userPointer != ownUserPointer) {
        if (described != GC_ERR_SUCCESS)
            m_pLog->writeError("%s: ERROR: The description of buffer %p of stream %u could not be read(%s); its "
                               "request fails.\n",
                               "GetBufferInfo", hBuf, m_streamIndex, GCErrorToString(described));
        else
            m_pLog->writeError("%s: ERROR: The producer names 0x%llx as the user pointer of buffer %p of stream %u, "
                               "which was announced with 0x%llx; its request fails.\n",
                               "GetBufferInfo", static_cast<unsigned long long>(info.userPointer), hBuf, m_streamIndex,
                               static_cast<unsigned long long>(ownUserPointer));
        // Nothing of the description is used but the request it belongs to.
        std::memset(&info, 0, sizeof(info));
        info.userPointer = ownUserPointer;
        msg.valid = false;
        msg.result = GC_ERR_INVALID_BUFFER;
        return msg.result;
    }
    msg.result = GC_ERR_SUCCESS;
    // The chunk payload size takes precedence if the producer gives one. With 0 there and 307200
    // in sizeFilled, 307200 counts. If both are 0 there is nothing to parse and the method ends
    // here.
    const uint64_t delivered = info.deliveredChunkPayloadSize != 0 ? info.deliveredChunkPayloadSize : info.sizeFilled;
    if (msg.result != GC_ERR_SUCCESS || delivered == 0)
        return msg.result;
    // Such a block is still described successfully, but its content is not parsed. The remembered
    // chunk layout also stays that of the last good block.
    if (info.noNewData != 0 || info.frameCorrupt != 0) {
        msg.result = GC_ERR_SUCCESS;
        return msg.result;
    }
    if (info.containsChunkData != 0) {
        // Compared before the remembered values are replaced. ID 7 with 5000 bytes twice in a row
        // is unchanged the second time; ID 7 with 5200 bytes is a change. An ID of 0 identifies no
        // layout and therefore always counts as one.
        msg.chunkLayoutChanged =
            info.chunkLayoutID == 0 || info.chunkLayoutID != m_lastChunkLayoutID || delivered != m_lastChunkDataSize;
        m_lastChunkLayoutID = info.chunkLayoutID;
        m_lastChunkDataSize = delivered;
    }
    // Producers from version 1.3 on are judged by the payload type; from 1.4 on the chunk flag
    // counts too, so chunks attached to an image or a multi-part block are also listed.
    if ((m_pProducer->SupportsGenTLVersion(1, 3) && info.payloadType == PAYLOAD_TYPE_CHUNK_DATA) ||
        (m_pProducer->SupportsGenTLVersion(1, 4) && info.containsChunkData != 0))
        ReadChunkList(hBuf, msg);

    if (m_pProducer->SupportsGenTLVersion(1, 5) && info.payloadType == PAYLOAD_TYPE_MULTI_PART) {
        ReadMultiPartInfo(hBuf, msg);
    } else if (info.payloadType == PAYLOAD_TYPE_JPEG || info.payloadType == PAYLOAD_TYPE_JPEG2000) {
        // The base address comes from the producer and is handed on only if it lies within the
        // announced memory; otherwise the parser gets null and a length of 0.
        const uint64_t readable = ReadableBytes(hBuf, info.base, info.sizeFilled);
        DescribeJPEGBuffer(msg, readable != 0 ? reinterpret_cast<const uint8_t*>(info.base) : nullptr, readable,
                           *m_pLog, "GetBufferInfo");
    } else if (m_pProducer->SupportsGenTLVersion(1, 6) && info.payloadType == PAYLOAD_TYPE_GENDC) {
        if (!m_genDCParserEnabled) {
            msg.ResizePartInfo(0);
        } else {
            // Same limit as for JPEG, but measured against delivered, which may be the chunk
            // payload size.
            const uint64_t readable = ReadableBytes(hBuf, info.base, delivered);
            DescribeGenDCContainer(msg, readable != 0 ? reinterpret_cast<const uint8_t*>(info.base) : nullptr, readable,
                                   *m_pLog, "GetBufferInfo");
        }
    }
    return msg.result;
}

// Can be called again on a closed stream: the drain, the revoking and the close are then skipped.
// Afterwards the event object may still exist; the next wait, the next opening or the destructor
// deals with it.
void StreamChannelData::Destroy()
{
    if (m_captureThread.isRunning()) {
        // The stop is requested before the wait is aborted. The other way round, the loop could
        // wake, find itself still running and begin another wait.
        m_captureThread.requestStop();
        AbortWait();
    }
    // The loop must be over before the drain below, which waits on the same event from this
    // thread.
    m_captureThread.end();
    BUFFER_HANDLE hBuf = nullptr;
    // A stop's abort that found no wait may come first; it is taken once.
    bool mayTakeAbort = true;
    while (m_hDataStream != nullptr) {
        // A timeout of 0 collects what has already been delivered without blocking; once nothing
        // is left the result is an error and the drain ends.
        const GC_ERROR result = WaitForBuffer(0, hBuf);
        // The first abort is skipped and the drain goes on; exchange sets the flag to false, so a
        // second abort ends it.
        if (result == GC_ERR_ABORT && std::exchange(mayTakeAbort, false))
            continue;
        if (result != GC_ERR_SUCCESS)
            break;
        if (!IsAnnouncedHere(hBuf)) {
            RevokeForeignBuffer(hBuf);
            continue;
        }
        ProcHeadGenTLConsumer* pHead = GetProcHeadFromGenTLBuffersUserPointer(hBuf);
        // A failed revoke ends the drain. The announcement is forgotten even then, so if the
        // buffer is still listed by the producer, the loop below revokes it by its handle.
        if (pHead == nullptr || RevokeCaptureBuffer(pHead) != GC_ERR_SUCCESS)
            break;
        // Memory is let go only after the revoke, when the producer no longer writes to it. As
        // m_hBuf is already null, GenTLProducerBuffer::Free does not revoke a second time.
        if (CImageLayout2D* pLayout = pHead->GetCurrentLayout(); pLayout != nullptr)
            pLayout->ReleaseBuffer();
    }
    {
        const ScopedLock lock(m_lock);
        if (m_hDataStream != nullptr) {
            uint64_t announced = 0;
            size_t size = sizeof(announced);
            if (GetStreamInfo(STREAM_INFO_NUM_ANNOUNCED, &announced, &size) != GC_ERR_SUCCESS)
                announced = 0;
            // Every revoke removes the first entry: index 0 each time. A count beyond any real stream's is cut,
            // so that a producer cannot hold the close for ever.
            const uint64_t count = std::min<uint64_t>(announced, kMaxRevokedOnClose);
            for (uint64_t i = 0; i < count; ++i) {
                BUFFER_HANDLE hAnnounced = nullptr;
                const GC_ERROR result = m_pProducer->pDSGetBufferID_(m_hDataStream, 0, &hAnnounced);
                if (result != GC_ERR_SUCCESS) {
                    m_pProducer->LogCallFailure(*m_pLog, "Destroy", "pDSGetBufferID_", "( m_hDataStream, 0, &hBuf )",
                                                result);
                    // The failed try still uses up a round, so repeated errors cannot prolong the
                    // loop beyond count.
                    continue;
                }
                // A buffer this channel did not announce has no head to trust behind its user pointer.
                if (m_announced.count(hAnnounced) == 0) {
                    RevokeForeignBuffer(hAnnounced);
                    continue;
                }
                if (ProcHeadGenTLConsumer* pHead = GetProcHeadFromGenTLBuffersUserPointer(hAnnounced); pHead != nullptr)
                    RevokeCaptureBuffer(pHead);
            }
        }
        // Set before the handle is closed and while m_lock is held: the next wait leaves its path
        // without the lock, waits here for the close to finish and then deletes the event.
        m_closing = true;
        if (m_hDataStream != nullptr) {
            if (m_pProducer->pDSClose_(m_hDataStream) != GC_ERR_SUCCESS)
                m_pLog->writeError("%s: ERROR: during call to DSClose( %p ).\n", "Destroy", m_hDataStream);
            // From here on GetStreamInfo, IsGrabbing and GetBufferInfo find the stream closed and
            // do not call the producer with the old handle.
            m_hDataStream = nullptr;
            UpdatePortHandle();
        }
        // Handles lose their meaning with the stream. A head that still holds one can be revoked
        // later without a producer call, which just clears its handle.
        m_announced.clear();
    }
    m_closePending = false;
    m_buffersInUse = 0;
}

} // namespace zv
