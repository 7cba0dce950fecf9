#pragma once

#include "CaptureEventTarget.h"
#include "RequestData.h"
#include "RequestInfoData.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class JpegDecoder;
class wxWindow;

// Which image GetImageData takes.
enum TImageDataRetrievalMode
{
    // The image waiting for display, else the one shown.
    idrmDefault = 0,
    // The recorded image at the sequence display position.
    idrmRecordedSequence = 1
};

// How the capture setting of each request is chosen.
enum TCaptureSettingUsageMode
{
    // The setting the request control "Base" holds.
    csumManual = 0,
    // The thread spreads the requests over all settings, round robin.
    csumAutomatic = 1
};

// Keeps the requests of one open device flowing to the displays: while live it keeps requests queued at the
// driver, and every request that comes back goes to the displays, into the recorded sequence or straight back to the
// driver. Only the active thread (SetActive) reports to the frame; requests returning to any other are unlocked at
// once. It reaches the device through the object API only and tells the frame what happened through events posted to
// its event target (a window: wxCommandEvents with the window's id):
//   imageInfoEvent      every request of the active thread; client data a RequestInfoData the event owns (a
//                       receiver that keeps it takes it and clears the client data)
//   imageTimeoutEvent   a request with result 1
//   imageReadyEvent     an image waits for display and no earlier announcement is unserved; client data the Device*
//   imageSkippedEvent   the first skip since GetSkippedImageCount; int the skipped request's SettingUsed or -1
//   sequenceReadyEvent  int 0 recording complete, 1 recording stopped for lack of memory, 2 multi-frame done
//   liveModeAborted     live mode ended by an error; string the reason
//
// Threads: Entry runs on the thread itself; every other member is called by the GUI thread. The owner calls
// Create(0), SetPriority(80), SetImagesPerDisplayCount, Run() and SetActive(), and at the end SetLiveMode(false,
// true), Delete() (which returns once Entry has seen TestDestroy, within one wait of at most 200 ms) and delete.
// Lock order: the device handler's lock, then the main lock, then the counter lock.
class CaptureThread : public wxThread
{
public:
    // Events go to pTarget (not owned); pJpegDecoder (not owned, may be null: compressed parts stay compressed)
    // unpacks JPEG buffer parts. pendingImageQueueDepth 0 counts as 1.
    CaptureThread(Vexlor::acquire::FunctionInterface* pFunctionInterface, Vexlor::acquire::Device* pDevice,
                  CaptureEventTarget* pTarget, unsigned int pendingImageQueueDepth,
                  const JpegDecoder* pJpegDecoder = nullptr);
    // Events are queued to the window's event handler with the window's id; JPEG parts are decoded with wxImage.
    // Part of the viewer's windows (CaptureThreadWindow.cpp).
    CaptureThread(Vexlor::acquire::FunctionInterface* pFunctionInterface, Vexlor::acquire::Device* pDevice,
                  wxWindow* pTarget, unsigned int pendingImageQueueDepth);
    // Returns the pending requests and every recorded one to the driver.
    ~CaptureThread() override;
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    // Acquisition.
    // Starts or stops live acquisition; with askBeforeRestart a start in record mode over recorded images asks
    // before it discards them. A failed start tells the user (UserPrompt) once the lock is released. The live flag
    // afterwards.
    bool SetLiveMode(bool on, bool askBeforeRestart);
    // Queues one request (and starts the acquisition when the request control's Mode is 0); 0 or the error code.
    int RequestSingle(bool askBeforeRestart);
    // Clears the driver's request queues and the counts of requests in flight; the driver's result.
    int RequestReset();

    // Keeps the loop from queuing, waiting for and taking results while someone else acquires from the device
    // (pauses nest). Returns once a wait the loop had begun is over, at the latest after kPauseWaitTimeoutMs:
    // false then, and the loop pauses after that wait. Called without the main lock.
    bool PauseResultWaits();
    void ResumeResultWaits();
    // Pauses the loop's result waits of a thread (null: none) for its lifetime.
    class ScopedPause
    {
    public:
        explicit ScopedPause(CaptureThread* pThread);
        ~ScopedPause();
        ScopedPause(const ScopedPause&) = delete;
        ScopedPause& operator=(const ScopedPause&) = delete;
        // Whether the loop was out of its waits when the pause began.
        bool IsLoopOutOfWaits() const { return m_isLoopOutOfWaits; }

    private:
        CaptureThread* const m_pThread;
        bool m_isLoopOutOfWaits = true;
    };
    // The longest PauseResultWaits waits for the loop.
    static constexpr int kPauseWaitTimeoutMs = 5000;

    // Recording. Switching on restarts the recorded sequence (keeping the displayed request); the flag afterwards.
    bool SetRecordMode(bool on);
    // Frees every recorded entry, unlocking each request but keep.
    void FreeSequence(int keep);
    // Puts the recorded entry at index (clamped to the last one) where the display takes it; posts nothing. The
    // position; 0 for an empty sequence, which changes nothing else.
    size_t DisplaySequenceRequest(size_t index);

    // Gives a request back: at once unless the recorded sequence holds it, which it then keeps unless
    // removeFromSequence. A displayed request nr stops being the displayed one.
    void UnlockRequest(int nr, bool removeFromSequence);

    // Counters. The images skipped since the last call; the next skip posts imageSkippedEvent again.
    size_t GetSkippedImageCount();
    // The smoothed share of valid images that reached the display since the last call, in percent.
    double GetPercentageOfImagesSentToDisplay();
    // Whether free memory is known and below 512 MiB.
    bool MustFreeMemory() const;

    // Settings.
    void SetActive();
    void SetCaptureMode(bool on);
    // 0 or less: no limit of requests in flight.
    void SetCaptureQueueDepth(int depth);
    int GetCaptureQueueDepth() const;
    void SetCaptureSettingUsageMode(TCaptureSettingUsageMode mode);
    void SetContinuousRecording(bool on);
    // Path, below a request's own list, of the request property the info plot shows; empty: none.
    void SetCurrentPlotInfoPath(const std::string& path);
    void SetImageProcessingMode(Vexlor::acquire::TImageProcessingMode mode);
    // Images tiled into one display (values below 1 count as 1); the tiled buffer starts empty.
    void SetImagesPerDisplayCount(long count);
    // Live mode stops after that many returned requests; 0: no limit. Resets the counts of queued and received
    // requests.
    void SetMultiFrameSequenceSize(size_t size);
    // How many finished requests may wait for the displays (0 counts as 1); the ones waiting beyond a smaller
    // depth go back to the driver, the newest stay.
    void SetPendingImageQueueDepth(unsigned int depth);
    // Wanted recording length; 0: the device's request count.
    void SetRecordSequenceSize(size_t size);
    // Reads the capture settings again from the request control's Setting dictionary.
    void UpdateSettingTable();
    // The device's DeviceRegistersValid property, read when an acquisition start fails; null: none. Not owned; it
    // must outlive the thread or be replaced first.
    void SetDeviceRegistersValid(const Vexlor::acquire::EnumPropertyI<Vexlor::acquire::TBoolean>* pProperty);
    // Free memory in bytes, negative when unknown; availableMemoryBytes unless replaced (tests).
    void SetFreeMemoryProbe(std::function<long long()> probe);
    // Which buffer part of a multi-part request is shown; a part the request lacks shows part 0.
    void SetBufferPartIndex(int index) { m_bufferPartIndex = index; }
    // When live mode started; the frame's acquire command sets it too.
    void SetLiveStartTime(const wxDateTime& time);

    // State the frame reads; the flags without a lock.
    bool GetLiveMode() const { return m_isLive; }
    bool GetRecordMode() const { return m_isRecordMode; }
    bool GetContinuousRecording() const { return m_isContinuousRecording; }
    bool GetCaptureMode() const { return m_isCaptureMode; }
    int GetBufferPartIndex() const { return m_bufferPartIndex; }
    // The recorded sequence's length and display position, read together.
    struct SequenceState
    {
        size_t size = 0;
        size_t position = 0;
    };
    SequenceState GetSequenceState() const;
    size_t GetRecordSequenceSize() const;
    size_t GetMultiFrameSequenceSize() const;
    long GetImagesPerDisplayCount() const;
    wxDateTime GetLiveStartTime() const;
    // The text of the Result of the last request that returned with an error result.
    wxString GetLastFailureText() const;
    const Vexlor::acquire::SystemSettings& GetSystemSettings() const { return m_systemSettings; }

    // Request data.
    // Moves the next image waiting for display to the displayed request and fills data from it (mode 0) or from
    // the recorded entry at the sequence display position (mode 1); JPEG data is unpacked after the lock is
    // released. Images that cannot be tiled end live mode (liveModeAborted) and are shown alone; other failures of
    // the object API raise its exceptions.
    void GetImageData(RequestData& data, TImageDataRetrievalMode mode);
    // Fills data from request requestNumber (-1: an empty record), sharing its image or, with deepCopy, copying it.
    // A request the function interface does not know gives result 2 and leaves the image. A copy holds the
    // request's own image, never the tiled one. Caller holds the main lock.
    void GetRequestData(RequestData& data, int requestNumber, bool deepCopy);
    // Fills the numbers of the request; a plotted property the request lacks leaves value type and value. Caller
    // holds the main lock.
    void GetRequestInfoData(RequestInfoData* pInfo, const Vexlor::acquire::Request* pRequest, int settingUsed) const;
    // Replaces data's compressed image by the decoded one; result 7 when it does not decode.
    void UnpackJpegData(RequestData& data) const;
    // Appends the information lines of the displayed request; nothing when there is none.
    void GetImageInfo(std::vector<wxString>& lines) const;
    // Appends one line per visible property from first on ("prefix name: value", "prefix name[i]: value" for
    // every value of a property with several), lists walked with their name and "/" added to the prefix; the list
    // whose first entry is imageProcessingResultsFirst gives the line of the applied processing steps instead.
    static void CollectBufferInfo(Vexlor::acquire::Component first,
                                  Vexlor::acquire::Component imageProcessingResultsFirst, std::vector<wxString>& lines,
                                  const wxString& prefix);

protected:
    ExitCode Entry() override;

private:
    friend class CaptureThreadTestAccess;

    // pOwnedTarget, when given, is the target; else pTarget.
    CaptureThread(Vexlor::acquire::FunctionInterface* pFunctionInterface, Vexlor::acquire::Device* pDevice,
                  std::unique_ptr<CaptureEventTarget> pOwnedTarget, CaptureEventTarget* pTarget,
                  unsigned int pendingImageQueueDepth, const JpegDecoder* pJpegDecoder);

    // One recorded image: the request number and, when the recording is longer than the request count, a deep
    // copy (the request was returned); without a copy the request itself stays locked.
    using RecordedEntry = std::pair<int, std::unique_ptr<RequestData>>;

    // The capture loop's work on one returned request; main lock held. isHandedOver tells, when it raises,
    // whether the request went back to the driver or to the displays or the sequence already.
    void HandleReturnedRequest(int requestNr, bool& isHandedOver);
    // Puts a request with a displayable result into the recorded sequence and where the displays take it.
    void DeliverRequest(int requestNr, bool& isHandedOver);
    // The counts per capture setting after a request of that setting returned.
    void UpdateOutstandingPerSetting(const Vexlor::acquire::Request& request, int settingUsed,
                                     Vexlor::acquire::TRequestResult result);
    // Ends multi-frame acquisitions and recordings, and keeps a continuous recording at its length.
    void UpdateSequenceBookkeeping();
    // Gives a request back after an exception while it was handled, unless displays or the sequence hold it.
    void HandleRequestFailure(int requestNr, bool isHandedOver, const wxString& reason);

    // Marks the loop as in its waits; false, after at most one wait timeout, while paused. Takes the pause lock.
    bool BeginResultWaits();
    void EndResultWaits();

    // Caller holds the main lock. pFailure receives the text of a failed start to show once the lock is released.
    bool InternalSetLiveMode(bool on, bool askBeforeRestart, wxString* pFailure = nullptr);
    // Fills the driver's queue; the number queued goes to *pQueued. 0 or the driver's code. Main lock held.
    int RequestImages(int* pQueued);
    void InternalSetRecordMode(bool on, bool freeAll);
    // Restarts the recording: position 0, queues reset, pending and recorded requests returned but keep.
    void RestartRecording(int keep);
    // Removes the oldest recorded entry and unlocks its request unless it is keep; the unlocked number, else -1.
    int FreeAndUnlockLastRequestFromSequence(int keep);
    void FreeLastRequestFromSequence();
    // Asks the user whether the recorded images may go; true at once without ask.
    bool CheckSequenceRestart(bool ask) const;
    // UnlockRequest with the main lock held; pRequest, when given, is the request of that number.
    void InternalUnlockRequest(int nr, bool removeFromSequence, const Vexlor::acquire::Request* pRequest);
    // Unlocks a known request that is Ready; pRequest, when given, is the request of that number.
    void CheckedImageRequestUnlock(int nr, const Vexlor::acquire::Request* pRequest = nullptr) const;
    void UnlockPendingRequests();
    void SendImageSkippedEvent(int setting);
    void SendImageReadyEvent();
    void AbortLiveModeAndInformMainWindow(const wxString& message);
    // Posts an event to the target; the RequestInfoData of imageInfoEvent goes with it.
    void PostEvent(wxEventType type, int intValue = 0, const wxString& text = wxString(),
                   void* pClientData = nullptr) const;
    // The request of that number, refreshing the request list once; null for a number the driver lacks.
    Vexlor::acquire::Request* FindRequest(int requestNr) const;
    // The request's SettingUsed, -1 when it has none.
    static int ReadSettingUsed(const Vexlor::acquire::Request& request);
    // The number of requests, whatever the driver's current count is.
    size_t RequestCount() const;
    // The record sequence size, the request count for 0.
    size_t WantedRecordLength() const;
    // Whether the recorded sequence holds deep copies (the recording is longer than the request count).
    bool IsRecordingCopies() const;

    // Tiles one image into the multi-image buffer, top to bottom, wrapping around to the top. Raises when the
    // buffer for all images cannot be allocated.
    void UpdateMultiImageBuffer(const Vexlor::acquire::ImageBufferDesc& image);
    // UpdateMultiImageBuffer; false, with live mode ended and the frame told, when it raised.
    bool TileForDisplay(const Vexlor::acquire::ImageBufferDesc& image);
    template <typename TParity, typename TFormat>
    static void GetRequestData_BayerInfo(RequestData& data, const TParity& parity, const TFormat& pixelFormat);
    static void InternalGetImageInfo(std::vector<wxString>& lines, const Vexlor::acquire::Request* pRequest);
    static void CollectBufferInfo_ImageProcessingResults(Vexlor::acquire::Component first,
                                                         std::vector<wxString>& lines);

    // Instance id of the active capture thread.
    static std::atomic<int> m_activeInstance;
    // Instance id of the next capture thread.
    static std::atomic<int> m_instanceCnt;

    std::atomic<bool> m_isLive{false};
    std::atomic<bool> m_isRecordMode{false};
    // The recorded sequence is a rolling window instead of a fixed-length recording.
    std::atomic<bool> m_isContinuousRecording{false};
    // Requests with result 4 (frame incomplete) go to the display.
    std::atomic<bool> m_isCaptureMode{false};
    std::atomic<int> m_bufferPartIndex{0};

    // Guards everything below that is not under m_counterMutex or atomic. Recursive: the loop posts skips
    // through SendImageSkippedEvent, which takes it again. Taken after the device handler's lock, before
    // m_counterMutex.
    mutable std::recursive_mutex m_mainMutex;
    // Guards requests in flight, requests queued total, images received, the capture queue depth and, while
    // RequestImages and RequestReset run, the counts per setting. Taken after m_mainMutex.
    mutable std::recursive_mutex m_counterMutex;

    // Guards the pause count and the loop's in-waits flag; taken alone.
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
    int m_pauseCount = 0;
    // The loop queues or waits for results between BeginResultWaits and EndResultWaits.
    bool m_isLoopInResultWaits = false;

    int m_displayedRequest = -1;
    const int m_instanceID;
    wxString m_lastFailureText;
    std::string m_infoPlotPath;
    // The one request waiting for display while the pending image queue depth is 1.
    int m_pendingRequest = -1;
    unsigned int m_pendingImageQueueDepth;
    // The requests waiting for display while the depth is above 1, oldest first.
    std::list<int> m_pendingRequests;
    Vexlor::acquire::Device* const m_pDevice;
    Vexlor::acquire::FunctionInterface* const m_pFunctionInterface;
    Vexlor::acquire::ImageRequestControl m_requestControl;
    Vexlor::acquire::SystemSettings m_systemSettings;
    Vexlor::acquire::TImageProcessingMode m_imageProcessingMode = Vexlor::acquire::ipmDefault;
    const Vexlor::acquire::EnumPropertyI<Vexlor::acquire::TBoolean>* m_pDeviceRegistersValid = nullptr;
    // Round-robin position for live queuing (automatic setting usage).
    int m_nextLiveSetting = 0;
    // The request control's Setting dictionary: (setting name, value).
    std::vector<std::pair<std::string, int>> m_settingTable;
    // Per setting table entry: requests queued and not yet returned, and the FrameNr of the last counted result.
    std::vector<unsigned int> m_outstandingPerSetting;
    std::vector<int64_t> m_lastFrameNrPerSetting;
    int m_nextSingleSetting = 0;
    TCaptureSettingUsageMode m_captureSettingUsageMode = csumManual;
    const std::unique_ptr<CaptureEventTarget> m_pOwnedEventTarget;
    CaptureEventTarget* const m_pEventTarget;
    const JpegDecoder* const m_pJpegDecoder;
    std::function<long long()> m_freeMemoryProbe;
    std::deque<RecordedEntry> m_recordedSequence;
    size_t m_sequenceDisplayPosition = 0;
    size_t m_framesLeftToRecord = 0;
    size_t m_recordSequenceSize = 0;
    size_t m_multiFrameSequenceSize = 0;
    // Under m_counterMutex.
    uint64_t m_requestsQueuedTotal = 0;
    uint64_t m_imagesReceived = 0;
    uint64_t m_imagesSkippedSinceQuery = 0;
    uint64_t m_imagesValid = 0;
    uint64_t m_imagesSentToDisplay = 0;
    double m_displayPercentage = 100.0;
    // Under m_counterMutex.
    int m_captureQueueDepth = 0;
    int m_requestsInFlight = 0;
    // The display buffer several images are tiled into, and the next free row in it.
    Vexlor::acquire::ImageBufferDesc m_multiImageBuffer;
    long m_imagesPerDisplay = 1;
    int m_tileRow = 0;
    wxDateTime m_liveStartTime;
};
