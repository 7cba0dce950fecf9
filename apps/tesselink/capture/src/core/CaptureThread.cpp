/*
 * Runs a joinable thread that keeps a device's requests queued while live, waits for finished ones
 * and passes them to the displays through posted events, optionally recording them. A finished
 * request goes from HandleReturnedRequest to DeliverRequest, waits as pending until GetImageData
 * makes it the displayed one, and returns to the driver through UnlockRequest. m_mainMutex guards
 * this state and is locked again by methods that already hold it, so it has to be recursive.
 * m_counterMutex guards the queue counters and is taken after m_mainMutex, and m_pauseMutex lets
 * other threads keep the loop out of its driver waits.
 */
#include "CaptureThread.h"

#include "ConvertedString.h"
#include "JpegDecoder.h"
#include "Seams.h"
#include "TesselinkEvents.h"
#include "freeMemory.h"
#include "imageTiles.h"

#include <wx/log.h>
#include <wx/time.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>

namespace va = Vexlor::acquire;

// Both start at 0 and the first thread takes number 0, so it is the active one without a call of
// SetActive.
std::atomic<int> CaptureThread::m_activeInstance{0};
std::atomic<int> CaptureThread::m_instanceCnt{0};

namespace {

// While requests keep coming the loop sleeps kYieldSleepMs after every kYieldBudgetUs without a wait, so that
// the GUI and the other threads keep running.
constexpr int64_t kYieldBudgetUs = 60000;
// Under a steady stream this gives at most 10 ms of sleep to about 60 ms of work, roughly one
// seventh of the time.
constexpr unsigned long kYieldSleepMs = 10;
// The wait for a finished request once none was ready; also the longest a Delete waits for the loop.
constexpr int kRequestWaitTimeoutMs = 200;
// Free memory below this counts as low while recording copies.
constexpr long long kLowFreeMemoryBytes = 0x20000000;
// The last FrameNr of a setting before any request of it was counted.
constexpr int64_t kNoFrameNr = INT64_MAX;
// Component types of the plotted request property.
constexpr int kTypeInt32 = 0x10001;
constexpr int kTypeDouble = 0x10002;
constexpr int kTypeInt64 = 0x10005;

constexpr const char* kAcquisitionStartFailedCaption = "Failed To Start Acquisition";

// A text of the object API as the viewer shows it; a plain wxString, as wxString::Format takes.
wxString fromUtf8(const std::string& text)
{
    return ConvertedString(text);
}

// Results with the sign bit set: no image could be made at all.
bool isErrorResult(int result)
{
    return result < 0;
}

// Buffer part data types of images, image planes, confidence maps and their GenDC form.
bool isImageDataType(long long type)
{
    // The range test takes in whatever lies between the two enumerators, so it depends on the
    // order of the enumeration.
    return (type >= va::bpdt2DImage && type <= va::bpdtConfidenceMap) || type == va::bpdtGenDC2DImage;
}

// Buffer part data types of JPEG and JPEG 2000 data, plain and GenDC.
bool isJpegDataType(long long type)
{
    return type == va::bpdtJPEG || type == va::bpdtJPEG2000 || type == 0x4201 || type == 0x4202;
}

// "name(last error text)" of a device manager code, as the messages of a failed queue or start show it.
wxString describeError(int code)
{
    // The null test is needed because a std::string must not be built from a null pointer.
    const char* pName = DMR_ErrorCodeToString(code);
    return wxString::Format("%s(%s)", fromUtf8(pName != nullptr ? pName : ""),
                            fromUtf8(va::ExceptionFactory::getLastErrorString()));
}

wxString describeException(const std::exception& e)
{
    // The library's own exceptions carry an error code beside their text; for others what() is all
    // there is.
    if (const auto* pError = dynamic_cast<const va::VexlorRiruvurException*>(&e))
        return wxString::Format("%s(%s)", fromUtf8(pError->getErrorString()), fromUtf8(pError->getErrorCodeAsString()));
    return fromUtf8(e.what());
}

wxDateTime nowWithMilliseconds()
{
    // Now() has whole seconds only, so the milliseconds come from the UTC clock's remainder:
    // 1234567 ms gives 567.
    wxDateTime now = wxDateTime::Now();
    now.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(wxGetUTCTimeMillis().GetValue() % 1000));
    return now;
}

} // namespace

// For a caller that keeps ownership of the target: it is not deleted here and must outlive the
// thread's events. With a null target PostEvent drops the events.
CaptureThread::CaptureThread(va::FunctionInterface* pFunctionInterface, va::Device* pDevice,
                             CaptureEventTarget* pTarget, unsigned int pendingImageQueueDepth,
                             const JpegDecoder* pJpegDecoder)
    : CaptureThread(pFunctionInterface, pDevice, nullptr, pTarget, pendingImageQueueDepth, pJpegDecoder)
{
}

// The constructor the others end in. An owned target wins over the borrowed pointer, and
// m_pEventTarget is set from the member because the parameter has been moved from by then;
// m_pOwnedEventTarget must therefore stay declared before it. A queue depth of 0 becomes 1. As the
// thread is joinable, its creator has to end it and delete the object.
CaptureThread::CaptureThread(va::FunctionInterface* pFunctionInterface, va::Device* pDevice,
                             std::unique_ptr<CaptureEventTarget> pOwnedTarget, CaptureEventTarget* pTarget,
                             unsigned int pendingImageQueueDepth, const JpegDecoder* pJpegDecoder)
    : wxThread(wxTHREAD_JOINABLE), m_instanceID(m_instanceCnt++),
      m_pendingImageQueueDepth(std::max(pendingImageQueueDepth, 1u)), m_pDevice(pDevice),
      m_pFunctionInterface(pFunctionInterface), m_requestControl(pDevice, "Base"), m_systemSettings(pDevice),
      m_pOwnedEventTarget(std::move(pOwnedTarget)),
      m_pEventTarget(m_pOwnedEventTarget ? m_pOwnedEventTarget.get() : pTarget), m_pJpegDecoder(pJpegDecoder),
      m_freeMemoryProbe(availableMemoryBytes), m_multiImageBuffer(1), m_liveStartTime(wxDateTime::Now())
{
}

CaptureThread::~CaptureThread()
{
    std::scoped_lock lock(m_mainMutex);
    // An exception that left the destructor would end the program, so a failing driver call only
    // cuts the returning short.
    try {
        UnlockPendingRequests();
        while (!m_recordedSequence.empty())
            FreeAndUnlockLastRequestFromSequence(-1);
    } catch (const std::exception&) {
        // The device went first: there is nobody left to give the requests back to.
    }
    // After an exception entries may be left; clearing them frees their copies without another
    // driver call.
    m_recordedSequence.clear();
    m_sequenceDisplayPosition = 0;
}

// ---- The capture loop ----

wxThread::ExitCode CaptureThread::Entry()
{
    // Linux allows 15 characters and the terminator for a thread name; "Capture" takes 7, which
    // leaves 8 for the number.
    char name[16];
    std::snprintf(name, sizeof(name), "Capture%d", m_instanceID);
    pthread_setname_np(pthread_self(), name);
    if (TestDestroy())
        return nullptr;
    int64_t deadlineUs = Seams::clock().nowUs() + kYieldBudgetUs;
    for (;;) {
        // A pause gives false after each timeout, so the loop still notices a Delete while it is
        // paused.
        if (!BeginResultWaits()) {
            if (TestDestroy())
                return nullptr;
            continue;
        }
        {
            std::scoped_lock lock(m_mainMutex);
            if (m_isLive) {
                try {
                    const int result = RequestImages(nullptr);
                    // Having no free request is normal in live mode: they are with the driver, the
                    // displays or the recording. The next turn tries again.
                    if (result != 0 && result != DEV_NO_FREE_REQUEST_AVAILABLE)
                        AbortLiveModeAndInformMainWindow(wxString::Format(
                            "Continuous acquisition terminated as queuing requests did fail for the following "
                            "reason:\n\n%s!\n\nMore information can be found in the *.log-file or the debug output.\n",
                            describeError(result)));
                } catch (const std::exception& e) {
                    AbortLiveModeAndInformMainWindow(describeException(e));
                }
            }
        }
        // Outside both locks: the GUI is never kept waiting for the driver.
        int requestNr = m_pFunctionInterface->imageRequestWaitFor(0);
        Clock& clock = Seams::clock();
        // The first call only polls. If a request was ready although the budget is used up, the
        // loop sleeps: with a deadline of 60000 and a time of 61000 it wakes at about 71000 and
        // sets the next deadline to 131000.
        if (requestNr >= 0) {
            if (clock.nowUs() > deadlineUs) {
                clock.sleepMs(kYieldSleepMs);
                deadlineUs = clock.nowUs() + kYieldBudgetUs;
            }
        } else {
            // Blocking here already leaves time to the other threads, so a request that ends the
            // wait starts a new budget.
            requestNr = m_pFunctionInterface->imageRequestWaitFor(kRequestWaitTimeoutMs);
            if (requestNr >= 0)
                deadlineUs = clock.nowUs() + kYieldBudgetUs;
        }
        // Ends before m_mainMutex is taken, so a pausing thread does not wait for the handling
        // below. The reverse holds too: a request already fetched may still be handled during a
        // pause.
        EndResultWaits();
        if (requestNr >= 0) {
            std::scoped_lock lock(m_mainMutex);
            // A reference parameter and not a return value, because it has to be known after an
            // exception as well: it tells whether the request number must still be unlocked here.
            bool isHandedOver = false;
            try {
                HandleReturnedRequest(requestNr, isHandedOver);
            } catch (const std::exception& e) {
                HandleRequestFailure(requestNr, isHandedOver, describeException(e));
            }
        }
        if (TestDestroy())
            return nullptr;
    }
}

// Lets the loop enter its section of driver calls unless a pause is on; false means it was still
// paused after the timeout. The test and the flag share one lock, so no pause can slip in between
// them.
bool CaptureThread::BeginResultWaits()
{
    std::unique_lock lock(m_pauseMutex);
    if (!m_pauseChanged.wait_for(lock, std::chrono::milliseconds(kRequestWaitTimeoutMs),
                                 [this] { return m_pauseCount == 0; }))
        return false;
    m_isLoopInResultWaits = true;
    return true;
}

void CaptureThread::EndResultWaits()
{
    {
        std::scoped_lock lock(m_pauseMutex);
        m_isLoopInResultWaits = false;
    }
    // Notified after the lock is released, so a woken thread can take the mutex at once.
    m_pauseChanged.notify_all();
}

// Keeps the loop from starting new waits and waits until it has left the current one. False means
// the loop may still be in the driver. The count stays raised in either case, so every call needs
// its ResumeResultWaits. Pauses nest: after two of them one resume leaves the loop paused.
bool CaptureThread::PauseResultWaits()
{
    std::unique_lock lock(m_pauseMutex);
    ++m_pauseCount;
    return m_pauseChanged.wait_for(lock, std::chrono::milliseconds(kPauseWaitTimeoutMs),
                                   [this] { return !m_isLoopInResultWaits; });
}

void CaptureThread::ResumeResultWaits()
{
    {
        std::scoped_lock lock(m_pauseMutex);
        // A resume without a pause is ignored; a negative count would keep the loop out for good,
        // as it waits for exactly 0.
        if (m_pauseCount > 0)
            --m_pauseCount;
    }
    m_pauseChanged.notify_all();
}

CaptureThread::ScopedPause::ScopedPause(CaptureThread* pThread) : m_pThread(pThread)
{
    // A null thread is allowed and makes the whole object do nothing.
    if (m_pThread != nullptr)
        m_isLoopOutOfWaits = m_pThread->PauseResultWaits();
}

CaptureThread::ScopedPause::~ScopedPause()
{
    // Resumes even if the pause timed out, since the count was raised then too.
    if (m_pThread != nullptr)
        m_pThread->ResumeResultWaits();
}

// Takes one finished request through counting, the information event, delivery or return, and the
// recording's bookkeeping. The caller holds m_mainMutex. isHandedOver turns true once the request
// is unlocked or has an owner, so that HandleRequestFailure does not unlock it a second time.
void CaptureThread::HandleReturnedRequest(int requestNr, bool& isHandedOver)
{
    // Without an object for the number there is nothing to read or to give back.
    va::Request* const pRequest = FindRequest(requestNr);
    if (pRequest == nullptr) {
        isHandedOver = true;
        return;
    }
    // A thread that is not the active one returns its requests without any event or recording.
    if (m_activeInstance != m_instanceID) {
        m_pFunctionInterface->imageRequestUnlock(requestNr);
        isHandedOver = true;
        return;
    }
    {
        std::scoped_lock counterLock(m_counterMutex);
        // Single requests and those that came back after a reset were never counted in flight.
        if (m_requestsInFlight > 0)
            --m_requestsInFlight;
        // Counts every result, timeouts and errors too; the multi-frame sequence ends on this
        // number.
        ++m_imagesReceived;
    }

    const va::TRequestResult result = pRequest->result.read();
    // Read while the request is still locked: once unlocked, the driver may fill it for another
    // setting.
    int settingUsed = ReadSettingUsed(*pRequest);
    UpdateOutstandingPerSetting(*pRequest, settingUsed, result);
    auto pInfo = std::make_unique<RequestInfoData>();
    GetRequestInfoData(pInfo.get(), pRequest, settingUsed);
    // Posted for failed requests as well. The unique_ptr frees the data if filling it throws; from
    // release() on PostEvent is responsible for it.
    PostEvent(imageInfoEvent, 0, wxString(), pInfo.release());
    const bool isSkipped = pRequest->hasProcessingBeenSkipped();
    // The base of the displayed percentage: an incomplete or skipped image counts here although it
    // may not reach a display.
    if (result != va::rrRequestAborted && !isErrorResult(result))
        ++m_imagesValid;
    m_pFunctionInterface->updateRequests();
    // A lowered request count dropped the request's object; the driver has dropped the request.
    if (static_cast<size_t>(requestNr) >= RequestCount()) {
        isHandedOver = true;
        return;
    }

    // Incomplete frames are shown in capture mode only, and a request whose processing was skipped
    // is not shown at all.
    const bool isDelivered = !isSkipped && (result == va::rrOK || (result == va::rrFrameIncomplete && m_isCaptureMode));
    if (isDelivered) {
        DeliverRequest(requestNr, isHandedOver);
    } else {
        if (result == va::rrTimeout)
            PostEvent(imageTimeoutEvent);
        // The text has to be taken before the unlock gives the request away.
        if (isErrorResult(result))
            m_lastFailureText = ConvertedString(pRequest->result.readS());
        if (isSkipped)
            settingUsed = ReadSettingUsed(*pRequest);
        m_pFunctionInterface->imageRequestUnlock(requestNr);
        isHandedOver = true;
        if (isSkipped)
            SendImageSkippedEvent(settingUsed);
        // The request is already handed over here, so an exception while stopping cannot unlock it
        // twice.
        if (isErrorResult(result) && m_isLive)
            AbortLiveModeAndInformMainWindow(m_lastFailureText);
    }
    // Comes after the delivery, because the lengths checked there include the entry just recorded.
    UpdateSequenceBookkeeping();
}

// Adds the request to the recording if one runs and then makes it wait for the display, pushing
// out the oldest waiting one when there is no room. One display uses the single slot
// m_pendingRequest, several use the list m_pendingRequests.
void CaptureThread::DeliverRequest(int requestNr, bool& isHandedOver)
{
    if (m_isRecordMode) {
        std::unique_ptr<RequestData> pCopy;
        // A copy needs pixels and information lines of its own, since the request returns to the
        // driver and is filled again.
        if (IsRecordingCopies()) {
            pCopy = std::make_unique<RequestData>();
            GetRequestData(*pCopy, requestNr, true);
            if (const va::Request* pRequest = FindRequest(requestNr))
                InternalGetImageInfo(pCopy->infoLines, pRequest);
        }
        // Evaluated before the move, which leaves pCopy null. With a copy the request still has no
        // owner until it is pending, so an exception in between must unlock it.
        const bool holdsRequest = !pCopy;
        m_recordedSequence.emplace_back(requestNr, std::move(pCopy));
        isHandedOver = holdsRequest;
    }
    if (m_pendingImageQueueDepth == 1) {
        // A ready event is sent only when the slot was empty. Otherwise the earlier event is still
        // unanswered and GetImageData will find the newer image, so the replaced one is reported
        // as skipped instead.
        if (m_pendingRequest < 0) {
            SendImageReadyEvent();
        } else {
            const int replaced = m_pendingRequest;
            const va::Request* pReplaced = FindRequest(replaced);
            // Read before the unlock, after which the request may belong to another image.
            const int setting = pReplaced != nullptr ? ReadSettingUsed(*pReplaced) : -1;
            m_pendingRequest = -1;
            // With false a request that the recorded sequence also holds stays locked; only its
            // place at the display is lost.
            InternalUnlockRequest(replaced, false, pReplaced);
            SendImageSkippedEvent(setting);
        }
        m_pendingRequest = requestNr;
    } else {
        if (m_pendingRequests.size() < m_pendingImageQueueDepth) {
            SendImageReadyEvent();
        } else {
            // With a depth of 3 and three waiting, the oldest is returned and reported as skipped,
            // and the new one makes it three again.
            while (m_pendingRequests.size() >= m_pendingImageQueueDepth) {
                const int replaced = m_pendingRequests.front();
                const va::Request* pReplaced = FindRequest(replaced);
                const int setting = pReplaced != nullptr ? ReadSettingUsed(*pReplaced) : -1;
                m_pendingRequests.pop_front();
                InternalUnlockRequest(replaced, false, pReplaced);
                SendImageSkippedEvent(setting);
            }
        }
        m_pendingRequests.push_back(requestNr);
    }
    isHandedOver = true;
}

// Lowers the count of requests queued for the setting of a returned request; RequestImages uses
// these counts to choose the next setting. For a good result the FrameNr decides, so that further
// requests of the same frame are not counted twice.
void CaptureThread::UpdateOutstandingPerSetting(const va::Request& request, int settingUsed, va::TRequestResult result)
{
    {
        std::scoped_lock counterLock(m_counterMutex);
        if (m_outstandingPerSetting.empty())
            return;
    }
    int64_t frameNr = 0;
    int offsetY = 0;
    // The properties are read between the two locks, so no driver access happens under
    // m_counterMutex. A handle of -1 means the request lacks the property, and 0 stands in.
    if (result == va::rrOK) {
        if (request.frameNr.hObj() != -1)
            frameNr = request.frameNr.read();
        if (request.offsetY.hObj() != -1)
            offsetY = request.offsetY.read();
    }
    std::scoped_lock counterLock(m_counterMutex);
    if (m_outstandingPerSetting.empty())
        return;
    // Without a known setting the first entry is charged.
    if (settingUsed == -1) {
        if (m_outstandingPerSetting.front() != 0)
            --m_outstandingPerSetting.front();
        return;
    }
    for (size_t i = 0; i < m_settingTable.size(); ++i) {
        if (m_settingTable[i].second != settingUsed || m_outstandingPerSetting[i] == 0)
            continue;
        // With two outstanding, FrameNr 7 lowers the count to 1. A second request with FrameNr 7
        // and offset 0 leaves it at 1, while one with offset 512 is another area and brings it to
        // 0. Failed requests have no usable FrameNr and always count.
        if (result != va::rrOK) {
            --m_outstandingPerSetting[i];
        } else if (frameNr != m_lastFrameNrPerSetting[i]) {
            --m_outstandingPerSetting[i];
            m_lastFrameNrPerSetting[i] = frameNr;
        } else if (offsetY != 0) {
            // One frame of several areas: each area is a request of its own.
            --m_outstandingPerSetting[i];
        }
        return;
    }
}

// Decides after each handled request whether a sequence is complete and whether a continuous
// recording has to give up its oldest entry. The int of sequenceReadyEvent tells the cause: 0 for
// the wanted length, 1 for low memory, 2 for a complete multi-frame sequence.
void CaptureThread::UpdateSequenceBookkeeping()
{
    bool isMultiFrameComplete = false;
    int captureQueueDepth = 0;
    {
        std::scoped_lock counterLock(m_counterMutex);
        // Only worked out under the lock; the stop below runs RequestReset, which takes
        // m_counterMutex itself.
        isMultiFrameComplete =
            m_isLive && m_multiFrameSequenceSize != 0 && m_multiFrameSequenceSize == m_imagesReceived;
        captureQueueDepth = m_captureQueueDepth;
    }
    if (isMultiFrameComplete) {
        InternalSetLiveMode(false, true);
        PostEvent(sequenceReadyEvent, 2);
    }
    if (m_isContinuousRecording) {
        if (IsRecordingCopies()) {
            // With a size of 100 the 101st copy pushes out the first; low memory does so earlier.
            if (!m_recordedSequence.empty() && (m_recordedSequence.size() > m_recordSequenceSize || MustFreeMemory()))
                FreeLastRequestFromSequence();
            return;
        }
        // The requests themselves: at least the capture queue depth (or half of them) stay with the driver.
        const size_t requestCount = RequestCount();
        const auto depth = static_cast<size_t>(std::max(captureQueueDepth, 0));
        // Ten requests and a queue depth of 4 let the sequence hold 6, a depth of 12 lets it hold
        // none, and without a depth it may hold 5. Holding more would leave the driver too few to
        // fill.
        const size_t keptLength =
            captureQueueDepth > 0 ? (requestCount > depth ? requestCount - depth : 0) : requestCount / 2;
        if (m_recordedSequence.size() <= keptLength)
            return;
        // The display shows it: it goes back when the display is done with it, not under its pixels.
        if (m_recordedSequence.front().first == m_displayedRequest) {
            // Removes the entry without unlocking the request.
            FreeLastRequestFromSequence();
            return;
        }
        const bool hasOnePending = m_pendingImageQueueDepth == 1;
        // With several displays the newest waiting request is spared, as it has yet to be shown.
        const int keep =
            hasOnePending ? m_displayedRequest : (m_pendingRequests.empty() ? -1 : m_pendingRequests.back());
        const int unlocked = FreeAndUnlockLastRequestFromSequence(keep);
        // An unlocked request must not stay in the waiting list, or a display would take pixels
        // the driver may be overwriting.
        if (!hasOnePending && unlocked >= 0)
            m_pendingRequests.remove(unlocked);
        return;
    }
    if (m_framesLeftToRecord != 0 && m_isRecordMode) {
        --m_framesLeftToRecord;
        const bool isMemoryLow = IsRecordingCopies() && MustFreeMemory();
        // The frame that uses up the count, or the first one that finds memory low, stops live
        // mode and announces the end.
        if (isMemoryLow || m_framesLeftToRecord == 0) {
            InternalSetLiveMode(false, true);
            PostEvent(sequenceReadyEvent, isMemoryLow ? 1 : 0);
        }
    }
}

void CaptureThread::HandleRequestFailure(int requestNr, bool isHandedOver, const wxString& reason)
{
    // Unlocking a request that already has an owner would pull it from under the display or the
    // recording.
    if (!isHandedOver)
        m_pFunctionInterface->imageRequestUnlock(requestNr);
    if (m_isLive)
        AbortLiveModeAndInformMainWindow(reason);
}

// ---- Acquisition ----

bool CaptureThread::SetLiveMode(bool on, bool askBeforeRestart)
{
    // The text is collected under the lock and shown after it, so the open message box does not
    // hold up the capture loop.
    wxString failure;
    bool isLive = false;
    {
        std::scoped_lock lock(m_mainMutex);
        isLive = InternalSetLiveMode(on, askBeforeRestart, &failure);
    }
    if (!failure.empty())
        Seams::prompt().message(failure, kAcquisitionStartFailedCaption, wxOK | wxICON_WARNING, nullptr);
    return isLive;
}

// Starts or stops live mode and returns the resulting state. The caller holds m_mainMutex. A
// failed start does not throw for a driver code but leaves its message in pFailure, which may be
// null.
bool CaptureThread::InternalSetLiveMode(bool on, bool askBeforeRestart, wxString* pFailure)
{
    m_imagesValid = 0;
    m_imagesSentToDisplay = 0;
    m_displayPercentage = 100.0;
    if (!on) {
        // Cleared before acquisitionStop and not set again afterwards.
        const va::EnumPropertyI<va::TBoolean>& waitOnStop = m_systemSettings.waitForPendingRequestsOnStopEnable;
        if (waitOnStop.isValid() && waitOnStop.read() == va::bTrue)
            waitOnStop.write(va::bFalse);
        // Cleared before the driver calls, so an exception from them does not leave live mode on.
        m_isLive = false;
        m_pFunctionInterface->acquisitionStop();
        RequestReset();
        return false;
    }

    // Waiting images go back first, to have as many free requests as possible for the start.
    UnlockPendingRequests();
    if (m_isRecordMode) {
        // An empty sequence restarts without a question, as nothing would be lost.
        if (m_recordedSequence.empty() || CheckSequenceRestart(askBeforeRestart))
            RestartRecording(-1);
    } else {
        while (!m_recordedSequence.empty())
            FreeAndUnlockLastRequestFromSequence(-1);
        m_sequenceDisplayPosition = 0;
    }
    // While recording the default mode is used instead of the one chosen with
    // SetImageProcessingMode.
    if (m_systemSettings.imageProcessingMode.isValid())
        m_systemSettings.imageProcessingMode.write(m_isRecordMode ? va::ipmDefault : m_imageProcessingMode);
    m_imagesSkippedSinceQuery = 0;
    m_liveStartTime = nowWithMilliseconds();

    int queued = 0;
    // Requests are queued before the acquisition starts, so the first frames find somewhere to go.
    const int queueResult = RequestImages(&queued);
    if (queueResult != 0) {
        // Running out is how filling the queue normally ends: with ten requests and no depth, ten
        // are queued and the eleventh call returns this code. Only if none was queued does the
        // start give up.
        if (queueResult == DEV_NO_FREE_REQUEST_AVAILABLE) {
            if (queued == 0)
                return m_isLive;
        } else {
            if (pFailure != nullptr)
                *pFailure = wxString::Format(
                    "Failed To Start Acquisition\n\nContinuous acquisition not started as queuing requests did fail "
                    "for the following reason:\n\n%s!\n\nMore information can be found in the *.log-file or the "
                    "debug output.\n",
                    describeError(queueResult));
            return m_isLive;
        }
    }
    const int startResult = m_pFunctionInterface->acquisitionStart();
    // A device without this feature counts as started.
    if (startResult == 0 || startResult == DMR_FEATURE_NOT_AVAILABLE) {
        m_isLive = true;
    } else if (pFailure != nullptr) {
        const wxString reason = describeError(startResult);
        wxString hint;
        if (m_pDeviceRegistersValid != nullptr && m_pDeviceRegistersValid->isValid() &&
            m_pDeviceRegistersValid->read() == va::bFalse)
            hint = "Your device currently reports to be in an invalid state(the 'DeviceRegistersValid' property is "
                   "'False'). Resolving this may fix the current problem!\n\n";
        *pFailure = wxString::Format("Failed To Start Acquisition\n\nContinuous acquisition not started as calling "
                                     "'AcquisitionStart' did fail for the following reason:\n\n%s!\n\n%sMore "
                                     "information can be found in the *.log-file or the debug output.",
                                     reason, hint);
    }
    return m_isLive;
}

// Queues requests until one of the limits or the driver stops it. The result is 0 when an own
// limit ended the loop, otherwise the driver's code; pQueued, if given, gets the number accepted.
// The capture loop calls it on every turn, so each returned request is soon replaced.
int CaptureThread::RequestImages(int* pQueued)
{
    int queued = 0;
    const size_t requestCount = RequestCount();
    int result = 0;
    for (;;) {
        // Kept to give the setting its turn back if the driver refuses the request.
        const int searchStart = m_nextLiveSetting;
        int winner = -1;
        {
            std::scoped_lock counterLock(m_counterMutex);
            // With 5 frames left and 5 requests in flight no more are queued, as their images
            // would exceed the recording.
            if (m_isRecordMode && m_recordSequenceSize != 0 &&
                static_cast<size_t>(std::max(m_requestsInFlight, 0)) >= m_framesLeftToRecord)
                break;
            if (m_multiFrameSequenceSize != 0 && m_requestsQueuedTotal >= m_multiFrameSequenceSize)
                break;
            // Checked before queuing too: the loop calls in again after every request.
            if (m_captureQueueDepth >= 1 && m_requestsInFlight >= m_captureQueueDepth)
                break;
            if (m_captureSettingUsageMode == csumAutomatic) {
                const size_t count = m_settingTable.size();
                if (count == 0)
                    break;
                // The requests are shared out evenly: 16 requests and 3 settings allow 5 each.
                const size_t limit = requestCount / count;
                for (size_t i = 0; i < count; ++i) {
                    const size_t index = (static_cast<size_t>(searchStart) + i) % count;
                    const unsigned int outstanding = m_outstandingPerSetting[index];
                    // The setting with the fewest outstanding requests wins, and the first found
                    // wins a tie. With counts 2, 1, 1 and a start at index 2, index 2 is chosen
                    // and the next search starts at 0.
                    if (outstanding < limit &&
                        (winner < 0 || outstanding < m_outstandingPerSetting[static_cast<size_t>(winner)]))
                        winner = static_cast<int>(index);
                }
                if (winner < 0) {
                    m_nextLiveSetting = searchStart;
                    break;
                }
                // The setting travels in the request control, so it has to be written before the
                // request is queued.
                m_requestControl.setting.write(m_settingTable[static_cast<size_t>(winner)].second);
                m_nextLiveSetting = static_cast<int>((static_cast<size_t>(winner) + 1) % count);
            }
        }
        result = m_pFunctionInterface->imageRequestSingle(&m_requestControl, nullptr);
        if (result != 0) {
            m_nextLiveSetting = searchStart;
            break;
        }
        bool isDepthReached = false;
        {
            std::scoped_lock counterLock(m_counterMutex);
            // Counted only after the driver has accepted the request, so a refusal needs no
            // correction.
            if (winner >= 0)
                ++m_outstandingPerSetting[static_cast<size_t>(winner)];
            ++m_requestsInFlight;
            ++m_requestsQueuedTotal;
            isDepthReached = m_captureQueueDepth >= 1 && m_requestsInFlight >= m_captureQueueDepth;
        }
        ++queued;
        if (isDepthReached)
            break;
    }
    if (pQueued != nullptr)
        *pQueued = queued;
    return result;
}

// Queues one request and starts the acquisition if needed; returns 0 or the driver's code. It
// leaves the in-flight counters alone.
int CaptureThread::RequestSingle(bool askBeforeRestart)
{
    std::scoped_lock lock(m_mainMutex);
    // A recording whose requests ran out restarts once when the user agrees; a second failure is reported.
    bool mayRestart = true;
    for (;;) {
        if (!m_isRecordMode) {
            // The displayed request loses its entry but stays locked, because its pixels are still
            // on the screen.
            while (!m_recordedSequence.empty())
                FreeAndUnlockLastRequestFromSequence(m_displayedRequest);
            m_sequenceDisplayPosition = 0;
        }
        if (m_captureSettingUsageMode == csumAutomatic && !m_settingTable.empty()) {
            // The modulo keeps the index in range if the table has become shorter since the last
            // call.
            const size_t index = static_cast<size_t>(m_nextSingleSetting) % m_settingTable.size();
            m_requestControl.setting.write(m_settingTable[index].second);
            m_nextSingleSetting = static_cast<int>((index + 1) % m_settingTable.size());
        }
        const int result = m_pFunctionInterface->imageRequestSingle(&m_requestControl, nullptr);
        if (result == 0)
            break;
        // Outside a recording, on a second failure or when the user declines, the code goes to the
        // caller.
        if (!m_isRecordMode || !mayRestart || !CheckSequenceRestart(askBeforeRestart))
            return result;
        InternalSetRecordMode(true, false);
        mayRestart = false;
    }
    // Only with mode 0 is the acquisition started from here.
    if (m_requestControl.mode.read() != 0)
        return 0;
    const int startResult = m_pFunctionInterface->acquisitionStart();
    return startResult == DMR_FEATURE_NOT_AVAILABLE ? 0 : startResult;
}

// Resets the driver's request queue and the matching counts under one lock, so no other thread
// sees one without the other. The totals of a multi-frame sequence are not touched;
// SetMultiFrameSequenceSize restarts them.
int CaptureThread::RequestReset()
{
    std::scoped_lock counterLock(m_counterMutex);
    const int result = m_pFunctionInterface->imageRequestReset(0, 0);
    m_requestsInFlight = 0;
    std::fill(m_outstandingPerSetting.begin(), m_outstandingPerSetting.end(), 0u);
    // With this value the first frame of each setting counts as new, whatever its number.
    std::fill(m_lastFrameNrPerSetting.begin(), m_lastFrameNrPerSetting.end(), kNoFrameNr);
    return result;
}

// Ends live mode from inside request handling or tiling and tells the window why. The caller holds
// m_mainMutex.
void CaptureThread::AbortLiveModeAndInformMainWindow(const wxString& message)
{
    try {
        InternalSetLiveMode(false, true);
    } catch (const std::exception&) {
        // The stop itself failed; live mode is over all the same.
        m_isLive = false;
    }
    PostEvent(liveModeAborted, 0, message);
    // A recording cut short still has to end: 40 frames left become 1, and the next bookkeeping
    // brings that to 0 and posts sequenceReadyEvent. A value of 0 stays 0.
    m_framesLeftToRecord = std::min<size_t>(m_framesLeftToRecord, 1);
}

// ---- Recording ----

bool CaptureThread::SetRecordMode(bool on)
{
    std::scoped_lock lock(m_mainMutex);
    InternalSetRecordMode(on, false);
    return m_isRecordMode;
}

// Switching on empties the old sequence; switching off keeps it, so it can still be looked at.
void CaptureThread::InternalSetRecordMode(bool on, bool freeAll)
{
    if (on)
        RestartRecording(freeAll ? -1 : m_displayedRequest);
    m_isRecordMode = on;
}

// Empties the sequence and sets the count for a new recording. The request numbered keep stays
// locked for the display; -1 spares none. The driver's queue is reset first, then the waiting and
// the recorded requests go back.
void CaptureThread::RestartRecording(int keep)
{
    m_sequenceDisplayPosition = 0;
    RequestReset();
    UnlockPendingRequests();
    while (!m_recordedSequence.empty())
        FreeAndUnlockLastRequestFromSequence(keep);
    m_sequenceDisplayPosition = 0;
    m_framesLeftToRecord = WantedRecordLength();
    m_isRecordMode = true;
}

void CaptureThread::FreeSequence(int keep)
{
    std::scoped_lock lock(m_mainMutex);
    while (!m_recordedSequence.empty())
        FreeAndUnlockLastRequestFromSequence(keep);
    m_sequenceDisplayPosition = 0;
}

// Removes the oldest entry, and the sequence must not be empty. Returns its number, or -1 if it
// was the one to keep: that entry is removed too, but its request stays locked.
int CaptureThread::FreeAndUnlockLastRequestFromSequence(int keep)
{
    const RecordedEntry entry = std::move(m_recordedSequence.front());
    m_recordedSequence.pop_front();
    if (entry.first == keep)
        return -1;
    // An entry with a copy returned its request long ago; the number may belong to a newer image by now.
    if (!entry.second)
        CheckedImageRequestUnlock(entry.first);
    return entry.first;
}

// Drops the oldest entry with its copy but unlocks nothing; the sequence must not be empty.
void CaptureThread::FreeLastRequestFromSequence()
{
    m_recordedSequence.pop_front();
}

size_t CaptureThread::DisplaySequenceRequest(size_t index)
{
    std::scoped_lock lock(m_mainMutex);
    if (m_recordedSequence.empty())
        return 0;
    // An index past the end shows the last entry: 25 of ten entries becomes 9.
    index = std::min(index, m_recordedSequence.size() - 1);
    m_sequenceDisplayPosition = index;
    const RecordedEntry& entry = m_recordedSequence[index];
    // A copy is shown as it is; only a request the sequence holds goes where the display takes it.
    if (entry.second || entry.first == m_displayedRequest)
        return index;
    const int requestNr = entry.first;
    if (m_pendingImageQueueDepth == 1) {
        const int replaced = m_pendingRequest;
        m_pendingRequest = -1;
        // With nothing waiting the number is -1, for which no request is found and nothing is
        // unlocked.
        UnlockRequest(replaced, false);
        m_pendingRequest = requestNr;
    } else {
        while (m_pendingRequests.size() >= m_pendingImageQueueDepth) {
            const int replaced = m_pendingRequests.front();
            m_pendingRequests.pop_front();
            UnlockRequest(replaced, false);
        }
        m_pendingRequests.push_back(requestNr);
    }
    return index;
}

bool CaptureThread::CheckSequenceRestart(bool ask) const
{
    if (!ask)
        return true;
    const wxString text = wxString::Format(
        "Restarts the image recording. All current recorded images (%lu) will be lost. Check 'Settings -> Silent "
        "recording' to get rid of this and other questions.",
        static_cast<unsigned long>(m_recordedSequence.size()));
    // No is the default button, so a hasty Enter keeps the recorded images.
    return Seams::prompt().message(text, "Warning", wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION, nullptr) == wxYES;
}

// ---- Returning requests ----

void CaptureThread::UnlockRequest(int nr, bool removeFromSequence)
{
    std::scoped_lock lock(m_mainMutex);
    InternalUnlockRequest(nr, removeFromSequence, nullptr);
}

// Returns a request unless the recorded sequence still needs it; with removeFromSequence its entry
// goes too. pRequest only saves the lookup and may be null.
void CaptureThread::InternalUnlockRequest(int nr, bool removeFromSequence, const va::Request* pRequest)
{
    // A sequence of copies holds no requests, so a matching number there means nothing.
    if (IsRecordingCopies() || m_recordedSequence.empty()) {
        CheckedImageRequestUnlock(nr, pRequest);
    } else {
        const auto it = std::find_if(m_recordedSequence.begin(), m_recordedSequence.end(),
                                     [nr](const RecordedEntry& entry) { return entry.first == nr; });
        if (it == m_recordedSequence.end()) {
            CheckedImageRequestUnlock(nr, pRequest);
        } else if (removeFromSequence) {
            CheckedImageRequestUnlock(nr, pRequest);
            m_recordedSequence.erase(it);
        }
    }
    // Cleared even if the sequence keeps the request locked, as the display is done with it.
    if (m_displayedRequest == nr)
        m_displayedRequest = -1;
}

void CaptureThread::CheckedImageRequestUnlock(int nr, const va::Request* pRequest) const
{
    if (pRequest == nullptr)
        pRequest = FindRequest(nr);
    // Only a finished request is unlocked; one that is already back or queued again is left alone.
    if (pRequest != nullptr && pRequest->state.read() == va::rsReady)
        m_pFunctionInterface->imageRequestUnlock(nr);
}

// Unlocks without looking at the request's state or at the recorded sequence, unlike
// InternalUnlockRequest.
void CaptureThread::UnlockPendingRequests()
{
    if (m_pendingRequest >= 0)
        m_pFunctionInterface->imageRequestUnlock(m_pendingRequest);
    m_pendingRequest = -1;
    for (const int requestNr : m_pendingRequests)
        m_pFunctionInterface->imageRequestUnlock(requestNr);
    m_pendingRequests.clear();
}

// ---- Events and counters ----

void CaptureThread::SendImageSkippedEvent(int setting)
{
    std::scoped_lock lock(m_mainMutex);
    // Only the first skip after a query posts an event, so a slow GUI is not flooded: five skips
    // give one event, and GetSkippedImageCount then returns 5.
    if (m_imagesSkippedSinceQuery++ == 0)
        PostEvent(imageSkippedEvent, setting);
}

void CaptureThread::SendImageReadyEvent()
{
    ++m_imagesSentToDisplay;
    // The client data is the borrowed device pointer, which the receiver must not delete.
    PostEvent(imageReadyEvent, 0, wxString(), m_pDevice);
}

size_t CaptureThread::GetSkippedImageCount()
{
    std::scoped_lock lock(m_mainMutex);
    const uint64_t count = m_imagesSkippedSinceQuery;
    m_imagesSkippedSinceQuery = 0;
    return static_cast<size_t>(count);
}

double CaptureThread::GetPercentageOfImagesSentToDisplay()
{
    std::scoped_lock lock(m_mainMutex);
    // Covers the images since the last call; without any the sample is 100. The result is
    // smoothed: from 100, a sample of 25 shown out of 50 gives 0.9 * 100 + 0.1 * 50 = 95.
    const double sample = m_imagesValid == 0
                              ? 100.0
                              : 100.0 * static_cast<double>(m_imagesSentToDisplay) / static_cast<double>(m_imagesValid);
    m_imagesValid = 0;
    m_imagesSentToDisplay = 0;
    m_displayPercentage = 0.9 * m_displayPercentage + 0.1 * sample;
    return m_displayPercentage;
}

bool CaptureThread::MustFreeMemory() const
{
    std::scoped_lock lock(m_mainMutex);
    const long long freeBytes = m_freeMemoryProbe ? m_freeMemoryProbe() : -1;
    // A negative value or a missing probe means the amount is unknown and does not count as low.
    // The limit is 512 MiB.
    return freeBytes >= 0 && freeBytes < kLowFreeMemoryBytes;
}

void CaptureThread::PostEvent(wxEventType type, int intValue, const wxString& text, void* pClientData) const
{
    // Without a target nobody would take over the request information, so it is deleted here; the
    // client data of other events is not owned.
    if (m_pEventTarget != nullptr)
        m_pEventTarget->post(type, intValue, text, pClientData);
    else if (type == imageInfoEvent)
        delete static_cast<RequestInfoData*>(pClientData);
}

// ---- Settings ----

void CaptureThread::SetActive()
{
    m_activeInstance = m_instanceID;
}

void CaptureThread::SetCaptureMode(bool on)
{
    m_isCaptureMode = on;
}

void CaptureThread::SetCaptureQueueDepth(int depth)
{
    std::scoped_lock counterLock(m_counterMutex);
    // Values below 1 mean no limit when queuing, and a continuous recording then leaves half of
    // the requests with the driver.
    m_captureQueueDepth = depth;
}

int CaptureThread::GetCaptureQueueDepth() const
{
    std::scoped_lock counterLock(m_counterMutex);
    return m_captureQueueDepth;
}

void CaptureThread::SetCaptureSettingUsageMode(TCaptureSettingUsageMode mode)
{
    std::scoped_lock lock(m_mainMutex);
    m_captureSettingUsageMode = mode;
}

void CaptureThread::SetContinuousRecording(bool on)
{
    std::scoped_lock lock(m_mainMutex);
    m_isContinuousRecording = on;
}

void CaptureThread::SetCurrentPlotInfoPath(const std::string& path)
{
    std::scoped_lock lock(m_mainMutex);
    m_infoPlotPath = path;
}

void CaptureThread::SetImageProcessingMode(va::TImageProcessingMode mode)
{
    std::scoped_lock lock(m_mainMutex);
    m_imageProcessingMode = mode;
}

void CaptureThread::SetImagesPerDisplayCount(long count)
{
    std::scoped_lock lock(m_mainMutex);
    m_imagesPerDisplay = std::max(count, 1L);
    // The old tiles are dropped, so the next image creates a buffer for the new count and starts
    // at the top.
    m_multiImageBuffer = va::ImageBufferDesc(1);
    m_tileRow = 0;
}

void CaptureThread::SetMultiFrameSequenceSize(size_t size)
{
    std::scoped_lock lock(m_mainMutex);
    // Always taken after m_mainMutex; the opposite order could deadlock with the capture loop.
    std::scoped_lock counterLock(m_counterMutex);
    m_multiFrameSequenceSize = size;
    // Both totals restart with the size, so a new sequence is counted from its first frame. A size
    // of 0 switches the limit off.
    m_requestsQueuedTotal = 0;
    m_imagesReceived = 0;
}

void CaptureThread::SetPendingImageQueueDepth(unsigned int depth)
{
    std::scoped_lock lock(m_mainMutex);
    const unsigned int wanted = std::max(depth, 1u);
    // The waiting requests move to the storage of the new depth; those beyond it go back, the newest stay.
    if (wanted == 1) {
        // With 4, 7 and 9 waiting, 9 moves to the single slot while 4 and 7 are returned.
        if (!m_pendingRequests.empty()) {
            const int newest = m_pendingRequests.back();
            m_pendingRequests.pop_back();
            while (!m_pendingRequests.empty()) {
                const int replaced = m_pendingRequests.front();
                m_pendingRequests.pop_front();
                UnlockRequest(replaced, false);
            }
            m_pendingRequest = newest;
        }
    } else {
        if (m_pendingRequest >= 0) {
            m_pendingRequests.push_back(m_pendingRequest);
            m_pendingRequest = -1;
        }
        while (m_pendingRequests.size() > wanted) {
            const int replaced = m_pendingRequests.front();
            m_pendingRequests.pop_front();
            UnlockRequest(replaced, false);
        }
    }
    m_pendingImageQueueDepth = wanted;
}

void CaptureThread::SetRecordSequenceSize(size_t size)
{
    std::scoped_lock lock(m_mainMutex);
    // 0 stands for one frame per request. A size above the request count switches the recording to
    // copies at once, whereas the frames left change only when a recording restarts.
    m_recordSequenceSize = size;
}

void CaptureThread::UpdateSettingTable()
{
    std::scoped_lock lock(m_mainMutex);
    std::vector<std::pair<std::string, int>> table;
    if (m_requestControl.setting.isValid())
        m_requestControl.setting.getTranslationDict(table);
    std::scoped_lock counterLock(m_counterMutex);
    m_settingTable = std::move(table);
    // Counts stay with their position in the table, and added settings start at 0. All three
    // vectors must have the same length, as one index is used for them.
    m_outstandingPerSetting.resize(m_settingTable.size(), 0u);
    m_lastFrameNrPerSetting.assign(m_settingTable.size(), kNoFrameNr);
}

void CaptureThread::SetDeviceRegistersValid(const va::EnumPropertyI<va::TBoolean>* pProperty)
{
    std::scoped_lock lock(m_mainMutex);
    // Only the pointer is kept, so the property must live until another one or null is set.
    m_pDeviceRegistersValid = pProperty;
}

void CaptureThread::SetFreeMemoryProbe(std::function<long long()> probe)
{
    std::scoped_lock lock(m_mainMutex);
    // The probe is called with m_mainMutex held, so a slow one holds up the capture loop. An empty
    // function turns the memory check off.
    m_freeMemoryProbe = std::move(probe);
}

void CaptureThread::SetLiveStartTime(const wxDateTime& time)
{
    std::scoped_lock lock(m_mainMutex);
    m_liveStartTime = time;
}

CaptureThread::SequenceState CaptureThread::GetSequenceState() const
{
    std::scoped_lock lock(m_mainMutex);
    return SequenceState{m_recordedSequence.size(), m_sequenceDisplayPosition};
}

size_t CaptureThread::GetRecordSequenceSize() const
{
    std::scoped_lock lock(m_mainMutex);
    return m_recordSequenceSize;
}

size_t CaptureThread::GetMultiFrameSequenceSize() const
{
    std::scoped_lock lock(m_mainMutex);
    return m_multiFrameSequenceSize;
}

long CaptureThread::GetImagesPerDisplayCount() const
{
    std::scoped_lock lock(m_mainMutex);
    return m_imagesPerDisplay;
}

wxDateTime CaptureThread::GetLiveStartTime() const
{
    std::scoped_lock lock(m_mainMutex);
    return m_liveStartTime;
}

wxString CaptureThread::GetLastFailureText() const
{
    std::scoped_lock lock(m_mainMutex);
    return m_lastFailureText;
}

// ---- Helpers ----

va::Request* CaptureThread::FindRequest(int requestNr) const
{
    if (requestNr < 0)
        return nullptr;
    // The number may be newer than the list of request objects: if the count grew from 4 to 8,
    // request 6 is found only after an update. A number still out of range gives null.
    if (static_cast<size_t>(requestNr) >= RequestCount()) {
        m_pFunctionInterface->updateRequests();
        if (static_cast<size_t>(requestNr) >= RequestCount())
            return nullptr;
    }
    return m_pFunctionInterface->getRequest(requestNr);
}

int CaptureThread::ReadSettingUsed(const va::Request& request)
{
    return request.settingUsed.isValid() ? request.settingUsed.read() : -1;
}

size_t CaptureThread::RequestCount() const
{
    return m_pFunctionInterface->requestCount();
}

size_t CaptureThread::WantedRecordLength() const
{
    return m_recordSequenceSize != 0 ? m_recordSequenceSize : RequestCount();
}

bool CaptureThread::IsRecordingCopies() const
{
    // With 20 requests a size of 50 needs copies, while a size of 20 can hold the requests
    // themselves.
    return m_recordSequenceSize > RequestCount();
}

// ---- Request data ----

void CaptureThread::GetImageData(RequestData& data, TImageDataRetrievalMode mode)
{
    {
        // The next waiting request becomes the displayed one; with none waiting the current one is
        // read again. The number it replaces is just overwritten, so that request has to be
        // returned through UnlockRequest.
        std::scoped_lock lock(m_mainMutex);
        if (m_pendingImageQueueDepth == 1) {
            if (m_pendingRequest >= 0) {
                m_displayedRequest = m_pendingRequest;
                m_pendingRequest = -1;
            }
        } else if (!m_pendingRequests.empty()) {
            m_displayedRequest = m_pendingRequests.front();
            m_pendingRequests.pop_front();
        }
        const RequestData* pCopy = nullptr;
        // The pointer stays null if the entry holds its request: DisplaySequenceRequest has then
        // made that one pending, and it is read below like a live image.
        if (mode == idrmRecordedSequence && m_sequenceDisplayPosition < m_recordedSequence.size())
            pCopy = m_recordedSequence[m_sequenceDisplayPosition].second.get();
        if (pCopy != nullptr) {
            data.image = pCopy->image;
            data.bayerMosaicParity = pCopy->bayerMosaicParity;
            data.pixelFormatName = pCopy->pixelFormatName;
            data.requestInfo = pCopy->requestInfo;
            data.infoLines = pCopy->infoLines;
            data.requestNr = pCopy->requestNr;
            data.bufferPartIndex = pCopy->bufferPartIndex;
            data.isCompressed = pCopy->isCompressed;
            if (m_imagesPerDisplay > 1 && TileForDisplay(pCopy->image))
                data.image = m_multiImageBuffer;
        } else {
            GetRequestData(data, m_displayedRequest, false);
        }
    }
    // Decoding may take long and runs after the lock is released, so the capture loop can go on.
    if (data.isCompressed)
        UnpackJpegData(data);
}

// Fills data from a request; the caller holds m_mainMutex. The number -1 gives empty data, and a
// number without a request sets the result to rrError.
void CaptureThread::GetRequestData(RequestData& data, int requestNumber, bool deepCopy)
{
    data.requestNr = requestNumber;
    if (requestNumber == -1) {
        data = RequestData();
        return;
    }
    const va::Request* const pRequest = FindRequest(requestNumber);
    if (pRequest == nullptr) {
        data.requestInfo.result = va::rrError;
        return;
    }
    // A copy keeps the request's own image: it is tiled when it is shown.
    const bool isTiled = !deepCopy && m_imagesPerDisplay > 1 && TileForDisplay(pRequest->getImageBufferDesc());
    GetRequestInfoData(&data.requestInfo, pRequest, ReadSettingUsed(*pRequest));

    const va::ImageBufferDesc* pSource = nullptr;
    const unsigned int partCount = pRequest->getBufferPartCount();
    data.isCompressed = false;
    if (partCount > 0) {
        const int wanted = m_bufferPartIndex;
        // A part index the request does not have falls back to the first part: index 3 with two
        // parts gives 0.
        const unsigned int index = wanted >= 0 && static_cast<unsigned int>(wanted) < partCount ? wanted : 0;
        data.bufferPartIndex = static_cast<int>(index);
        const va::BufferPart& part = pRequest->getBufferPart(index);
        const long long dataType = part.dataType.read();
        if (isImageDataType(dataType)) {
            pSource = isTiled ? &m_multiImageBuffer : &part.getImageBufferDesc();
            GetRequestData_BayerInfo(data, part.bayerMosaicParity, part.pixelFormat);
        } else if (isJpegDataType(dataType)) {
            // There are no pixels yet, so pSource stays null and the image is left to
            // UnpackJpegData.
            data.isCompressed = true;
        }
    } else {
        data.bufferPartIndex = 0;
        pSource = isTiled ? &m_multiImageBuffer : &pRequest->getImageBufferDesc();
        GetRequestData_BayerInfo(data, pRequest->bayerMosaicParity, pRequest->pixelFormat);
    }
    // A recorded copy needs a clone, because the driver will fill the request's memory again.
    if (pSource != nullptr)
        data.image = deepCopy ? pSource->clone() : *pSource;
}

// Properties the request lacks leave their fields in pInfo as they were, so the caller should pass
// a fresh object.
void CaptureThread::GetRequestInfoData(RequestInfoData* pInfo, const va::Request* pRequest, int settingUsed) const
{
    if (!m_infoPlotPath.empty()) {
        const int hValue =
            va::ComponentLocator(pRequest->getComponentLocator().searchBase()).findComponent(m_infoPlotPath);
        // A request without the plotted property leaves type and value as they were.
        if (hValue != -1) {
            const va::Component value(hValue);
            const int type = value.type();
            pInfo->valueType = type;
            // The type decides which member of value is written; readers must go by valueType. For
            // other types only valueType is set.
            if (type == kTypeInt64)
                pInfo->value.i64 = va::PropertyI64(hValue).read();
            else if (type == kTypeDouble)
                pInfo->value.d = va::PropertyF(hValue).read();
            else if (type == kTypeInt32)
                pInfo->value.i = va::PropertyI(hValue).read();
        }
    }
    if (pRequest->exposeTime_us.hObj() != -1)
        pInfo->exposeTime_us = pRequest->exposeTime_us.read();
    if (pRequest->frameNr.hObj() != -1)
        pInfo->frameNr = pRequest->frameNr.read();
    if (pRequest->gain_dB.hObj() != -1)
        pInfo->gain_dB = pRequest->gain_dB.read();
    pInfo->settingUsed = settingUsed;
    if (pRequest->timeStamp_us.hObj() != -1)
        pInfo->timeStamp_us = pRequest->timeStamp_us.read();
    pInfo->result = pRequest->result.read();
    const va::EnumPropertyI64<long long>& sequencerSet = pRequest->chunkSequencerSetActive;
    // A missing or hidden property gives 0.
    pInfo->sequencerSetActive =
        sequencerSet.isValid() && (sequencerSet.flags() & va::cfInvisible) == 0 ? sequencerSet.read() : 0;
}

// A template because it serves both a buffer part and a whole request. Without a mosaic the name
// is the plain pixel format, otherwise the parity is added as in "format(BayerPattern=parity)".
template <typename TParity, typename TFormat>
void CaptureThread::GetRequestData_BayerInfo(RequestData& data, const TParity& parity, const TFormat& pixelFormat)
{
    const int value = parity.hObj() != -1 ? static_cast<int>(parity.read()) : -1;
    data.bayerMosaicParity = value;
    const wxString format =
        pixelFormat.hObj() != -1 ? ConvertedString(pixelFormat.readS()) : RequestData::UNKNOWN_PIXEL_FORMAT_STRING_;
    data.pixelFormatName =
        value == -1 ? format : wxString::Format("%s(BayerPattern=%s)", format, fromUtf8(parity.readS()));
}

// Adds the image to the combined buffer and returns whether that buffer can be shown. On a library
// error live mode ends and the caller shows the single image.
bool CaptureThread::TileForDisplay(const va::ImageBufferDesc& image)
{
    try {
        UpdateMultiImageBuffer(image);
        return true;
    } catch (const va::VexlorRiruvurException& e) {
        // Live images that cannot be combined would fail the same way one after another.
        AbortLiveModeAndInformMainWindow(wxString::Format("The images of one display could not be combined: %s(%s)",
                                                          fromUtf8(e.getErrorString()),
                                                          fromUtf8(e.getErrorCodeAsString())));
        return false;
    }
}

void CaptureThread::UpdateMultiImageBuffer(const va::ImageBufferDesc& image)
{
    const long count = m_imagesPerDisplay;
    const ImageBuffer* const pImage = image.getBuffer();
    // Without pixels, or with one image per display, the buffer and the row stay as they are.
    if (count < 2 || pImage == nullptr || pImage->vpData == nullptr || pImage->iHeight <= 0 || pImage->iWidth <= 0 ||
        pImage->iChannelCount <= 0 || pImage->pChannels == nullptr)
        return;
    if (!canTileInto(m_multiImageBuffer.getBuffer(), *pImage)) {
        // Calculated in 64 bits, as the product may not fit an int: 4 images of 1024 lines need
        // 4096, but 8 of 300000000 would pass INT_MAX.
        const int64_t height = static_cast<int64_t>(count) * pImage->iHeight;
        if (height > INT_MAX)
            va::ExceptionFactory::raiseException("UpdateMultiImageBuffer", __LINE__, DMR_INVALID_PARAMETER,
                                                 "An image of " + std::to_string(height) +
                                                     " lines exceeds the largest image buffer");
        va::ImageBufferDesc tiles(pImage->pixelFormat, pImage->iWidth, static_cast<int>(height));
        ImageBuffer* const pTiles = tiles.getBuffer();
        // Rows that no image has reached yet would otherwise show leftover memory.
        if (pTiles->vpData != nullptr && pTiles->iSize > 0)
            std::memset(pTiles->vpData, 0, static_cast<size_t>(pTiles->iSize));
        // Replaced only once the new buffer exists, so an exception before this keeps the old one.
        m_multiImageBuffer = std::move(tiles);
        m_tileRow = 0;
    }
    // The returned row is where the next image goes.
    m_tileRow = copyTile(*m_multiImageBuffer.getBuffer(), m_tileRow, *pImage);
}

void CaptureThread::UnpackJpegData(RequestData& data) const
{
    const void* pAddress = nullptr;
    long long size = 0;
    {
        // The function interface is the capture thread's too: only the decoding runs outside the lock. The request
        // stays locked for the display meanwhile, so its memory stays.
        std::scoped_lock lock(m_mainMutex);
        const va::Request* const pRequest = FindRequest(data.requestNr);
        if (pRequest == nullptr)
            return;
        const unsigned int partCount = pRequest->getBufferPartCount();
        if (data.bufferPartIndex >= 0 && static_cast<unsigned int>(data.bufferPartIndex) < partCount) {
            const va::BufferPart& part = pRequest->getBufferPart(static_cast<unsigned int>(data.bufferPartIndex));
            pAddress = part.address.read();
            size = part.dataSize.read();
        }
    }
    // Without a decoder the data stays marked as compressed and its result is unchanged.
    if (m_pJpegDecoder == nullptr)
        return;
    // Keeps wxWidgets from logging a message for each broken image; the failure is reported as
    // rrFrameCorrupt instead.
    const wxLogNull noLog;
    if (pAddress != nullptr && size > 0 && m_pJpegDecoder->decode(pAddress, static_cast<size_t>(size), data))
        data.isCompressed = false;
    else
        data.requestInfo.result = va::rrFrameCorrupt;
}

void CaptureThread::GetImageInfo(std::vector<wxString>& lines) const
{
    std::scoped_lock lock(m_mainMutex);
    if (const va::Request* pRequest = FindRequest(m_displayedRequest))
        InternalGetImageInfo(lines, pRequest);
}

// Collects the request's visible "Info" properties as text lines. The list of processing results
// is recognized by its first child, whose handle is passed down the recursion.
void CaptureThread::InternalGetImageInfo(std::vector<wxString>& lines, const va::Request* pRequest)
{
    va::ComponentLocator info;
    info.bindSearchBase(pRequest->getComponentLocator().searchBase(), "Info");
    const int hResults = info.findComponent("ImageProcessingResults");
    const va::Component resultsFirst = hResults != -1 ? va::Component(hResults).firstChild() : va::Component();
    CollectBufferInfo(va::Component(info.searchBase()).firstChild(), resultsFirst, lines, wxString());
}

// Walks the siblings from first on and descends into lists, extending the prefix: property B with
// value 5 in list A gives "A/B: 5". Two values give "A/B[0]: 5" and "A/B[1]: 6".
void CaptureThread::CollectBufferInfo(va::Component first, va::Component imageProcessingResultsFirst,
                                      std::vector<wxString>& lines, const wxString& prefix)
{
    for (va::Component component = first; component.isValid(); ++component) {
        // Skipping a hidden list leaves out everything below it as well.
        if ((component.flags() & va::cfInvisible) != 0)
            continue;
        const wxString name = ConvertedString(component.name());
        if (component.isList()) {
            const va::Component child = component.firstChild();
            // The test for -1 matters when the request has no results list: an empty list would
            // then have the same invalid handle and be mistaken for it.
            if (child.hObj() != -1 && child.hObj() == imageProcessingResultsFirst.hObj())
                CollectBufferInfo_ImageProcessingResults(child, lines);
            else
                CollectBufferInfo(child, imageProcessingResultsFirst, lines, prefix + name + "/");
        } else if (component.isProp()) {
            const va::Property property(component.hObj());
            const unsigned int valueCount = property.valCount();
            if (valueCount < 2) {
                const wxString value = valueCount == 0 ? wxString() : ConvertedString(property.readS());
                lines.push_back(wxString::Format("%s%s: %s", prefix, name, value));
            } else {
                for (unsigned int index = 0; index < valueCount; ++index)
                    lines.push_back(wxString::Format("%s%s[%d]: %s", prefix, name, static_cast<int>(index),
                                                     fromUtf8(property.readS(static_cast<int>(index)))));
            }
        }
    }
}

// Joins the steps that ran into one line, such as "A -> B(FAILED)"; steps with another state are
// left out, and without any step no line is added.
void CaptureThread::CollectBufferInfo_ImageProcessingResults(va::Component first, std::vector<wxString>& lines)
{
    wxString chain;
    for (va::Component entry = first; entry.isValid(); ++entry) {
        if ((entry.flags() & va::cfInvisible) != 0 || !entry.isProp())
            continue;
        const int value = va::PropertyI(entry.hObj()).read();
        if (value != va::iprApplied && value != va::iprFailure)
            continue;
        if (!chain.empty())
            chain += " -> ";
        chain += ConvertedString(entry.name());
        if (value == va::iprFailure)
            chain += "(FAILED)";
    }
    if (!chain.empty())
        lines.push_back(wxString::Format("Image Processing Applied: %s", chain));
}
