#include "driverframework/CDecouplerFunc.h"

#include <omp.h>

#include <exception>
#include <mutex>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/requestTemplate.h"

namespace zv {

namespace {

constexpr const char* kWorkerThreadSuffix = "B_De";
constexpr int32_t kProcessLatestOnly = 1;

} // namespace

CDecouplerFunc::CDecouplerFunc(CDriver* pDriver, CFuncObj* pBypassStage)
    : CImageProcFunc(pDriver, "Decoupler"), m_pBypassStage(pBypassStage)
{
    // A stop's wake-up that comes before the worker waits ends its next wait at once instead of being dropped.
    m_queue.setWakeUpAfterWaitOnly(false);
    const std::string serial = pDriver ? pDriver->GetDevice().GetSerial() : std::string();
    const int result =
        m_workerThread.begin(&WorkerThreadFunction, 0, this, "CDecouplerFunc", serial + kWorkerThreadSuffix);
    // Without real-time rights (EPERM) the thread runs at the default policy all the same.
    if (result != 0 && !m_workerThread.isRunning()) {
        GetLogWriter().writeError("%s: The image processing thread could not be started(%d).\n", "CDecouplerFunc",
                                  result);
        m_queue.setClosed(true);
    }
}

CDecouplerFunc::~CDecouplerFunc()
{
    ReleaseInternalBuffers();
}

int CDecouplerFunc::Execute(CProcHead& head)
{
    if (m_queue.push(&head) == BlockingQueue<CProcHead*>::kPushed) {
        return 0;
    }
    head.SetStageResult(GetChainIndex(), CProcHead::srFailed);
    HandOver(head, rrUnprocessible);
    return kRefusedResult;
}

void CDecouplerFunc::ReleaseInternalBuffers()
{
    m_workerThread.requestStop();
    m_queue.requestWakeUp();
    m_workerThread.end(kInfiniteTimeoutMs);
    // A worker that never ran leaves nothing queued: the queue was closed at once.
    m_queue.setClosed(true);
}

void* CDecouplerFunc::WorkerThreadFunction(void* pStage)
{
    static_cast<CDecouplerFunc*>(pStage)->WorkerThread();
    return nullptr;
}

void CDecouplerFunc::WorkerThread()
{
    CProcHead* pHead = nullptr;
    // Only a request or the stop's wake-up ends a wait; the wake-up is kept until a take finds it.
    while (m_workerThread.isRunning()) {
        if (m_queue.pop(kInfiniteTimeoutMs, &pHead) == BlockingQueue<CProcHead*>::kPopTaken && pHead) {
            HandleRequest(*pHead, true);
        }
    }
    {
        std::lock_guard<CCriticalSection> lock(m_queue.getLock());
        m_queue.setClosed(true);
    }
    // What was queued before the stop is processed in full, never bypassed.
    while (m_queue.pop(0, &pHead) == BlockingQueue<CProcHead*>::kPopTaken) {
        if (pHead && GetSuccessor()) {
            HandleRequest(*pHead, false);
        }
    }
}

void CDecouplerFunc::ApplyThreadCount()
{
    const CDriver* const pDriver = GetDriver();
    if (!pDriver) {
        return;
    }
    const int32_t count = pDriver->GetImageProcessingMaximumThreadCount();
    if (count != m_ompThreadCount) {
        // A per-thread setting: it holds for the parallel regions of the filters that run on this thread.
        if (count > 0) {
            omp_set_num_threads(count);
        }
        m_ompThreadCount = count;
    }
}

void CDecouplerFunc::HandleRequest(CProcHead& head, bool mayBypass)
{
    try {
        ApplyThreadCount();
        head.SetStageResult(GetChainIndex(), CProcHead::srApplied);
        const CDriver* const pDriver = GetDriver();
        if (mayBypass && m_pBypassStage && !head.GetProcessingParameters().keep && pDriver &&
            pDriver->GetImageProcessingMode() == kProcessLatestOnly && m_queue.size() > 0) {
            m_pBypassStage->Execute(head);
            return;
        }
        if (GetSuccessor()) {
            GetSuccessor()->Execute(head);
        }
        return;
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: ERROR! An exception was raised while processing request %d(%s/%d).\n",
                                  "CDecouplerFunc", head.GetRequestNr(), error.getErrorString().c_str(),
                                  error.getErrorCode());
    } catch (const std::exception& error) {
        GetLogWriter().writeError("%s: ERROR! An exception was raised while processing request %d(%s).\n",
                                  "CDecouplerFunc", head.GetRequestNr(), error.what());
    }
    // The stages post a request only at the Buffer stage, their last step, so a request that threw is not posted
    // yet. "Result" holds request results only, not the exception's code, which is logged.
    head.SetStageResult(GetChainIndex(), CProcHead::srFailed);
    HandOver(head, rrUnprocessible);
}

void CDecouplerFunc::HandOver(CProcHead& head, int32_t result)
{
    try {
        head.SetResult(result);
    } catch (const Ezv& error) {
        // The bypass stage posts the result it finds; the Buffer stage writes none of its own.
        GetLogWriter().writeError("%s: ERROR! The result %d of request %d could not be stored(%s/%d).\n",
                                  "CDecouplerFunc", result, head.GetRequestNr(), error.getErrorString().c_str(),
                                  error.getErrorCode());
    }
    try {
        if (m_pBypassStage) {
            m_pBypassStage->Execute(head);
        } else {
            CBufferFunc::PostRequest(GetDriver(), head, result);
        }
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: ERROR! Request %d could not be handed back(%s/%d).\n", "CDecouplerFunc",
                                  head.GetRequestNr(), error.getErrorString().c_str(), error.getErrorCode());
    } catch (const std::exception& error) {
        GetLogWriter().writeError("%s: ERROR! Request %d could not be handed back(%s).\n", "CDecouplerFunc",
                                  head.GetRequestNr(), error.what());
    }
}

} // namespace zv
