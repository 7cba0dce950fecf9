#include "virelo/CVirtualDeviceFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/requestTemplate.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

namespace zv {

namespace {

// How long a thread waits for a queue item before it looks at its running flag again.
constexpr uint64_t kQueueWaitMs = 200;
constexpr double kMicrosecondsPerSecond = 1000000.0;

CProcHead& requestOf(const CRQItem& item)
{
    return *reinterpret_cast<CProcHead*>(static_cast<uintptr_t>(item.p0));
}

// An empty result: nothing filled, no payload.
void setEmptyResult(CProcHead& head, int32_t result)
{
    head.SetResult(result);
    head.SetBufferSizeFilled(0);
    head.SetPayloadType(ptUnknown);
}

// Runs step; an exception is logged for pFunction and the request and gives false. Nothing escapes a thread.
template <typename TStep>
bool runLogged(const ILogMsgWriter& log, const char* pFunction, int32_t requestNr, TStep&& step)
{
    try {
        step();
        return true;
    } catch (const Ezv& error) {
        log.writeError("%s: request %d: %s(%d).\n", pFunction, requestNr, error.getErrorString().c_str(),
                       error.getErrorCode());
    } catch (const std::exception& error) {
        log.writeError("%s: request %d: %s.\n", pFunction, requestNr, error.what());
    }
    return false;
}

} // namespace

void* CVirtualDeviceFunc::ThreadImageGenerator(void* pSelf)
{
    static_cast<CVirtualDeviceFunc*>(pSelf)->RunImageGenerator();
    return nullptr;
}

void* CVirtualDeviceFunc::ThreadRequestCompletion(void* pSelf)
{
    static_cast<CVirtualDeviceFunc*>(pSelf)->RunRequestCompletion();
    return nullptr;
}

void CVirtualDeviceFunc::RunImageGenerator()
{
    while (m_generatorThread.isRunning()) {
        CRQItem item;
        if (m_generationQueue.pop(kQueueWaitMs, &item) == CRQItemQueue::kPopTaken) {
            ProduceRequest(item);
        }
    }
}

void CVirtualDeviceFunc::ProduceRequest(const CRQItem& item)
{
    CProcHead& head = requestOf(item);
    const int32_t requestNr = head.GetRequestNr();
    const ILogMsgWriter& log = GetLogWriter();
    // A request whose image cannot be made still leaves in its turn, as one that could not be processed.
    const bool isProduced = runLogged(log, "ThreadImageGenerator", requestNr, [&] {
        head.GetDurations().queue_s = head.GetRequestStopWatch().elapsedAndRestart();
        head.SetResult(rrOK);
        GenerateImage(head);
        FillBufferParts(head, 0);
    });
    uint64_t wait_ms = 0;
    runLogged(log, "ThreadImageGenerator", requestNr, [&] {
        if (!isProduced) {
            setEmptyResult(head, rrUnprocessible);
        }
        std::scoped_lock lock(m_generatorLock);
        const CData& data = DataOf(head);
        if (data.m_frameDelay_us > 0 && !m_isAbortRequested && !m_isShuttingDown) {
            const int32_t delay_ms = data.m_frameDelay_us / 1000;
            const bool isTimeoutFirst = data.m_requestTimeout_ms > 0 && data.m_requestTimeout_ms < delay_ms;
            wait_ms = static_cast<uint64_t>(isTimeoutFirst ? data.m_requestTimeout_ms : delay_ms);
        }
    });
    if (wait_ms != 0) {
        m_abortEvent.waitFor(wait_ms);
    }
    std::scoped_lock lock(m_generatorLock);
    if (isProduced && (m_isAbortRequested || m_isShuttingDown)) {
        runLogged(log, "ThreadImageGenerator", requestNr, [&] { setEmptyResult(head, rrRequestAborted); });
    }
    // The completion thread may hand the request on from here: it is not touched again.
    SignalEvent(item, requestNr);
    --m_generatorRequestCount;
    if (m_isAbortRequested) {
        DrainGenerationQueue();
        m_abortEvent.reset();
        m_isAbortRequested = false;
    }
}

void CVirtualDeviceFunc::DrainGenerationQueue()
{
    CRQItem item;
    while (m_generationQueue.pop(0, &item) == CRQItemQueue::kPopTaken) {
        CProcHead& head = requestOf(item);
        const int32_t requestNr = head.GetRequestNr();
        runLogged(GetLogWriter(), "ThreadImageGenerator", requestNr, [&] {
            CData& data = DataOf(head);
            CImageLayout2D* pLayout = &data.m_layout;
            GetDriver()->InstallBuffer(head, pLayout, ibpfMono8, std::max(data.m_width, 0),
                                       std::max(data.m_height, 0), GetDriver()->IsBufferAutoDeleteRequested(), 0, 0, 0);
            head.SetCurrentLayout(pLayout);
        });
        runLogged(GetLogWriter(), "ThreadImageGenerator", requestNr,
                  [&] { setEmptyResult(head, rrRequestAborted); });
        SignalEvent(item, requestNr);
        --m_generatorRequestCount;
    }
}

void CVirtualDeviceFunc::SignalEvent(const CRQItem& item, int32_t requestNr)
{
    if (item.pDoneEvent) {
        item.pDoneEvent->set();
    } else {
        GetLogWriter().writeError("%s: ThreadImageGenerator: No event to signal for request %d",
                                  "SignalRequestAsProcessed", requestNr);
    }
    // Execute queued the item for the completion thread without waking it.
    m_completionQueue.notifyTakers();
}

void CVirtualDeviceFunc::RunRequestCompletion()
{
    uint64_t frameCounter = 0;
    while (m_completionThread.isRunning()) {
        CRQItem item;
        if (m_completionQueue.pop(kQueueWaitMs, &item) == CRQItemQueue::kPopTaken) {
            CompleteRequest(item, frameCounter);
        }
    }
    // Execute refuses new requests from now on; those still queued are produced (or aborted) and leave as usual.
    m_completionQueue.setClosed(true);
    CRQItem item;
    while (m_completionQueue.pop(0, &item) == CRQItemQueue::kPopTaken) {
        CompleteRequest(item, frameCounter);
    }
}

void CVirtualDeviceFunc::CompleteRequest(const CRQItem& item, uint64_t& frameCounter)
{
    const std::unique_ptr<CEvent> pEvent(item.pDoneEvent);
    // No deadline: handing on a request the generator may still write into is no way out. The generator signals
    // every request it takes within its frame delay, which an abort or the shut-down cuts short, and it opens no
    // file that could hold it up (a FIFO, a device).
    if (!pEvent || pEvent->waitFor(kInfiniteTimeoutMs) != kWaitSignalled) {
        return;
    }
    CProcHead& head = requestOf(item);
    const int32_t requestNr = head.GetRequestNr();
    const ILogMsgWriter& log = GetLogWriter();
    CDriver* const pDriver = GetDriver();
    // Result the request goes back to the driver core with; rrOK: it runs through the rest of the chain.
    int32_t handBackResult = rrOK;
    const bool isStamped = runLogged(log, "ThreadRequestCompletion", requestNr, [&] {
        pDriver->ApplyThreadCount();
        const CData& data = DataOf(head);
        head.SetGain_dB(data.m_gain_dB);
        head.SetTimeStamp_us(static_cast<int64_t>(m_timeBase.elapsed() * kMicrosecondsPerSecond));
        head.SetFrameNr(static_cast<int64_t>(frameCounter));
        ++frameCounter;
        head.SetFrameID(data.m_imageIndex != -1 ? data.m_imageIndex : static_cast<int64_t>(frameCounter));
        PublishUserData(head, data);
        if (data.m_requestTimeout_ms > 0 && data.m_requestTimeout_ms < data.m_frameDelay_us / 1000) {
            handBackResult = rrTimeout;
        } else if (head.GetResult() != rrOK) {
            handBackResult = head.GetResult();
        } else if (GetSuccessor()) {
            head.SetBufferSizeFilled(static_cast<int64_t>(head.GetImageSize()));
            head.SetPayloadType(data.m_bufferPartCount != 0 ? ptMultiPart : pt2DImage);
        }
    });
    if (!isStamped) {
        handBackResult = rrUnprocessible;
    }
    if (handBackResult != rrOK) {
        runLogged(log, "ThreadRequestCompletion", requestNr, [&] {
            if (CImageLayout2D* const pLayout = head.GetCurrentLayout()) {
                pLayout->ReleaseBuffer();
            }
            setEmptyResult(head, handBackResult);
        });
        pDriver->QueueRequestResult(handBackResult, &head, 1);
        return;
    }
    CFuncObj* const pSuccessor = GetSuccessor();
    if (!pSuccessor || runLogged(log, "ThreadRequestCompletion", requestNr, [&] { pSuccessor->Execute(head); })) {
        return;
    }
    // The stages post a request only at the Buffer stage, their last step, so a request whose stage threw (its
    // setting deleted under it, for one) is not posted yet: it goes back as one that could not be processed instead
    // of staying in process for good.
    runLogged(log, "ThreadRequestCompletion", requestNr, [&] {
        if (CImageLayout2D* const pLayout = head.GetCurrentLayout()) {
            pLayout->ReleaseBuffer();
        }
        setEmptyResult(head, rrUnprocessible);
    });
    CBufferFunc::PostRequest(pDriver, head, rrUnprocessible);
}

} // namespace zv
