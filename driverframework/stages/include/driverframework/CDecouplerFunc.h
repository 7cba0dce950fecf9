#pragma once

#include "driverframework/CImageProcFunc.h"

#include "base/BlockingQueue.h"
#include "osAbstraction/CThread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// The stage (name "Decoupler") that moves a device's host-side image processing onto a worker thread of its own
// (thread name: serial + "B_De"): Execute only queues the request, the worker runs every stage behind it. With the
// driver's "ImageProcessingMode" at 1 ("ProcessLatestOnly") a request that is not marked must-process goes straight
// to the bypass stage (the Buffer stage) while newer ones wait. No feature list, no per-request data.
class CDecouplerFunc : public CImageProcFunc
{
public:
    // Result of Execute when the queue refuses the request.
    static constexpr int kRefusedResult = -2124;

    // pBypassStage (not owned, may be null) receives bypassed and refused requests and must outlive the worker.
    // Starts the worker.
    CDecouplerFunc(CDriver* pDriver, CFuncObj* pBypassStage);
    // Stops the worker as ReleaseInternalBuffers does.
    ~CDecouplerFunc() override;

    // Queues the request for the worker: 0. A refused request (the worker has stopped) records Failed, gets the
    // result rrUnprocessible and goes to the bypass stage, which posts it; kRefusedResult then. Runs on the chain
    // head's thread.
    int Execute(CProcHead& head) override;
    // Stops the worker and waits for it; the requests still queued then run through the successor first. Later
    // requests are refused. A stopped worker is not restarted.
    void ReleaseInternalBuffers() override;
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }

    CFuncObj* GetBypassStage() const { return m_pBypassStage; }
    // False once a stop was requested; any thread.
    bool IsWorkerRunning() const { return m_workerThread.isRunning(); }
    // Requests waiting for the worker; any thread.
    size_t GetQueuedRequestCount() const { return m_queue.size(); }

private:
    static void* WorkerThreadFunction(void* pStage);
    void WorkerThread();
    // Runs one request through the stages behind this one, or hands it to the bypass stage when mayBypass and
    // newer requests wait. An exception of a stage is logged; the request is then recorded Failed and posted with
    // the result rrUnprocessible.
    void HandleRequest(CProcHead& head, bool mayBypass);
    // Gives the request result and the bypass stage (or, without one, the driver's worker), which posts it.
    void HandOver(CProcHead& head, int32_t result);
    void ApplyThreadCount();

    // The OpenMP thread count last applied on the worker thread; touched by the worker only.
    int32_t m_ompThreadCount = 0;
    // Unbounded; closed by the worker once it stops.
    BlockingQueue<CProcHead*> m_queue;
    CFuncObj* m_pBypassStage;
    // Declared last: stopped before anything it uses is destroyed.
    CThread m_workerThread;
};

} // namespace zv
