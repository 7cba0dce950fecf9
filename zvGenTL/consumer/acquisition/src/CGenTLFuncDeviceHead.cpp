// The device head's operations of the processing chain and of the driver core: request preparation, the
// chain-preparation buffer, the per-request data, list access, device controls and the request return.
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/CVirtualBuffer.h"
#include "driverframework/deviceControl.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/CGenTLFuncData.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLEvent.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <functional>
#include <mutex>
#include <string>

namespace zv {
namespace {

using treecalls::entryOf;
using treecalls::listOf;
using treecalls::readInt32;

constexpr int32_t kModeUpdateBufferLayout = 4;
// Entry of the driver's information list that holds the capture buffer alignment.
constexpr uint32_t kInfoCaptureBufferAlignment = 6;

} // namespace

// The image format is settled first, then the request is counted as pending, and last the
// per-request data is filled from the result. The count made here is taken back by
// OnRequestDiscarded or OnRequestFinished.
int CGenTLFunc::Prepare(CProcHead& head)
{
    if (head.IsConfigurationChanged())
        PrepareRequestImageFormat(head);
    {
        // The lock covers the mode check and the count only; the format preparation above runs
        // without it.
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        const HOBJ hMode = head.GetRequestControlMode();
        // A request without a control mode entry reads as -1, which differs from the layout-only
        // mode, so it is counted like a normal capture.
        const int32_t mode = hMode != INVALID_ID ? readInt32(hMode) : -1;
        // A request that only updates the buffer layout captures nothing and never comes back from the device;
        // counted once at most, whatever path takes it back.
        if (mode != kModeUpdateBufferLayout)
            m_pendingRequests.Count(head.GetRequestNr());
    }
    // Data of another type, or none, is tolerated here: the cast gives null and the request goes
    // on without a stream index or delivered format. PrepareBuffer throws in the same case.
    if (auto* pData = dynamic_cast<CGenICamDeviceData*>(GetData(head.GetRequestNr()))) {
        pData->m_streamChannelIndex = static_cast<uint32_t>(head.GetRequestQueue());
        head.SetDeliveredPixelFormat(pData->m_pixelFormat);
    }
    // Restarted last, so the measured time leaves out the preparation above.
    head.GetRequestStopWatch().restart();
    return 0;
}

// Counterpart of the Count call in Prepare, matched by request number. Layout-only requests come
// through here too although they were never counted, so callers must not take a call as proof that
// a request was pending.
bool CGenTLFunc::UncountPendingRequest(const CProcHead& head)
{
    return m_pendingRequests.Uncount(head.GetRequestNr());
}

void CGenTLFunc::OnRequestDiscarded(CProcHead& head)
{
    UncountPendingRequest(head);
}

void CGenTLFunc::OnRequestFinished(CProcHead& head)
{
    UncountPendingRequest(head);
}

// Works on the second layout of the request's data: gives it memory if it has none, describes the
// image in it, then passes the call down the chain.
int CGenTLFunc::PrepareBuffer(CProcHead& head)
{
    auto* pData = dynamic_cast<CGenICamDeviceData*>(GetData(head.GetRequestNr()));
    if (pData == nullptr)
        throw EInternalError("PrepareBuffer: the request has no data of the function object");
    CImageLayout2D& layout = pData->m_secondLayout;
    // Memory is created only on the first pass; later calls find a buffer attached and keep it.
    // The alignment comes from the driver's information list, and the buffer is sized before the
    // layout takes ownership of it.
    if (layout.GetBuffer() == nullptr) {
        const int32_t alignment = readInt32(entryOf(listOf(GetDriver()->GetInfoList()), kInfoCaptureBufferAlignment));
        auto pBuffer = std::make_unique<CVirtualBuffer>(alignment);
        pBuffer->SizeBuffer(layout.GetSizeWithFooter());
        layout.AttachBuffer(std::move(pBuffer));
    }
    PrepareRequestLayout(head, *pData, layout);
    // The last function object of a chain has no successor and ends the preparation with 0.
    CFuncObj* const pSuccessor = GetSuccessor();
    return pSuccessor != nullptr ? pSuccessor->PrepareBuffer(head) : 0;
}

std::unique_ptr<CFuncObj::CFuncObjData> CGenTLFunc::CreateData()
{
    // Prepare and PrepareBuffer look for a CGenICamDeviceData in what GetData returns, so a type
    // created here that is not one would make the first skip its work and the second throw.
    return std::make_unique<CData>();
}

void CGenTLFunc::InitExternalListAccess(HOBJ hList)
{
    try {
        // The layout lists and system settings are set up before the pixel format handler is
        // called by hand. That call, with a null node, brings the dependent state up to date once
        // without waiting for a change.
        CreateLayoutLists();
        RegisterSystemSettings();
        OnPixelFormatChanged(nullptr);
        GenApi::IEnumeration* pPixelFormat = m_mandatoryFeatures.m_pPixelFormat;
        // A handle of 0 means not yet registered, so running this again does not add a second
        // callback. The callback fires outside the node map lock, which lets the handler take
        // other locks without nesting them in that one.
        if (IsNodeReadable(pPixelFormat) && m_hPixelFormatCallback == 0)
            m_hPixelFormatCallback = GenApi::Register(pPixelFormat->GetNode(), *this, &CGenTLFunc::OnPixelFormatChanged,
                                                      GenApi::cbPostOutsideLock);
        GetLogWriter().writeInformation("%s: %d features created.\n", "InitExternalListAccess",
                                        static_cast<int>(m_pGenICamAdapter->GetCreatedElementCount()));
    } catch (const Ezv&) {
        // A half-built list is removed before the error goes on. The GenICam branch below does the
        // same and also converts the exception, so callers see an EInternalError for it.
        CComponentAccessor(hList).deleteList();
        throw;
    } catch (const GenICam::GenericException& e) {
        CComponentAccessor(hList).deleteList();
        throw EInternalError(FormatGenICamException(e, ""));
    }
}

void CGenTLFunc::FlushInputQueues()
{
    for (size_t i = 0; i < m_streamChannels.GetCount(); ++i) {
        StreamChannelData* pChannel = m_streamChannels.Get(i);
        // An empty slot or a channel without an open stream has no queue to flush.
        if (pChannel == nullptr || pChannel->GetStreamHandle() == nullptr)
            continue;
        // Moves the buffers waiting in the input pool to the output queue, where they can be
        // collected as returned buffers. A failure is logged and the loop goes on, so one bad
        // stream does not keep the others from being flushed.
        const GC_ERROR result = m_pProducer->pDSFlushQueue_(pChannel->GetStreamHandle(), ACQ_QUEUE_INPUT_TO_OUTPUT);
        if (result != GC_ERR_SUCCESS)
            GetLogWriter().writeError("%s: ERROR during call to DSFlushQueue( %p, %s ) for stream %u: %s.\n",
                                      "CallDSFlushQueue", static_cast<void*>(pChannel->GetStreamHandle()),
                                      "ACQ_QUEUE_INPUT_TO_OUTPUT", static_cast<unsigned>(i), GCErrorToString(result));
    }
}

// A return of 0 means that the code is known, not that all steps worked: a failed arrival is only
// logged and still gives 0. An unknown code gives -1.
int CGenTLFunc::DeviceControl(int32_t code, const int64_t* /*pArguments*/, int32_t /*argumentCount*/)
{
    switch (code) {
    case dcArrival: {
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        // The port gets the new handle before the node map is invalidated, so nodes read again
        // after that go to the device that has just arrived.
        m_pRemoteDevicePort->SetPortHandle(m_pDevicePelkan->GetPortHandle());
        // Three groups: the first failing one ends the arrival, the later ones do not run.
        const std::function<void()> groups[] = {
            [this] {
                if (m_pGenICamAdapter)
                    m_pGenICamAdapter->InvalidateNodes();
            },
            [this] {
                ResetLayoutState();
                OnFeaturePollingParamsChanged();
            },
            [this] {
                StartEventListenerThread();
                OnDeviceArrival();
                CreateStreams(true);
                SetErrorListenerThreadActive(true);
            },
        };
        // If ResetLayoutState throws, for example, the nodes are already invalidated, but the
        // listener thread is not started and no streams are created.
        for (const std::function<void()>& group : groups) {
            try {
                group();
            } catch (const Ezv& e) {
                GetLogWriter().writeError("%s: Failed to process 'dcArrival' request: %s(%d).\n", "DeviceControl",
                                          e.getErrorString().c_str(), e.getErrorCode());
                return 0;
            } catch (const GenICam::GenericException& e) {
                LogGenICamException(e, "DeviceControl", __LINE__, GetLogWriter());
                return 0;
            }
        }
        return 0;
    }
    case dcRemoval: {
        {
            const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
            // Sampled once before the loop, so all channels are judged by the same state of the
            // hand-over queue.
            const bool isQueueEmpty = m_postProcessingHandOver.GetPendingCount() == 0;
            m_streamChannels.ForEach([isQueueEmpty](StreamChannelData& channel, uint32_t) {
                // A channel is destroyed at once only if none of its buffers are in use and
                // nothing waits for post-processing. Otherwise it is just marked, because requests
                // may still refer to its buffers.
                if (channel.GetBuffersInUse() == 0 && isQueueEmpty)
                    channel.Destroy();
                else
                    channel.SetClosePending(true);
            });
            // Waiting threads are released before the acquisition is stopped, both still under the
            // lock.
            AbortWaitForPendingRequests();
            DispatchStopAcquisition(true, true, false);
        }
        // The listener and the polling thread may need the lock to finish: joined without it.
        EndEventListenerThread();
        // The event object may go only after the listener thread has ended, since that thread
        // could still be using it.
        m_pRemoteDeviceEvent.reset();
        if (m_pGenICamAdapter)
            m_pGenICamAdapter->SetPollingThreadActive(false);
        return 0;
    }
    case dcAbort:
        AbortWaitForPendingRequests();
        // With user-controlled acquisition the stream keeps running and only the queued buffers
        // are flushed; otherwise the acquisition itself is stopped.
        if (m_acquisitionRun.IsUserControlled())
            FlushInputQueues();
        else
            DispatchStopAcquisition(true, true, false);
        // The flushed buffers come back through the producer's output; those a producer keeps would hold their
        // requests, and the reset waiting for them, for ever.
        ScheduleReturnOfAbortedBuffers();
        return 0;
    default:
        GetLogWriter().writeError("%s: Unsupported device control: %s.\n", "DeviceControl",
                                  DeviceControlToString(code).c_str());
        return -1;
    }
}

void CGenTLFunc::ReleaseRequest(CProcHead& head)
{
    // Requests of another head type and requests that hold no producer buffer are passed over, so
    // the call is harmless for a request that never got one.
    auto* pHead = dynamic_cast<ProcHeadGenTLConsumer*>(&head);
    if (pHead != nullptr && pHead->m_hBuf != nullptr)
        pHead->ReleaseGenTLBuffer();
}

} // namespace zv
