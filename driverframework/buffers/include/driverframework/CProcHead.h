#pragma once

#include "driverframework/CImageBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/pixelFormats.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CStopWatch.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

class CDriver;

// Description of one part of a multi-part buffer, filled by the acquisition code. Sizes in bytes, geometry in
// pixels, the per-channel vectors one element per channel.
struct BufferPartInfo
{
    void* pAddress = nullptr;
    int64_t size = 0;
    // A TBufferPartDataType value.
    int32_t dataType = 0;
    // A TImageBufferPixelFormat value.
    int32_t pixelFormat = 0;
    int64_t width = 0;
    int64_t height = 0;
    int64_t offsetX = 0;
    int64_t offsetY = 0;
    int64_t paddingX = 0;
    int64_t channelCount = 0;
    std::vector<int64_t> pixelPitches;
    std::vector<int64_t> channelOffsets;
    std::vector<int64_t> linePitches;
    std::vector<std::string> channelDescs;
    std::vector<int64_t> channelBitDepths;
    int64_t bytesPerPixel = 0;
    int32_t bayerMosaicParity = -1;
    int64_t sourceID = 0;
    int64_t regionID = 0;
    int64_t groupID = 0;
};

// What a processing head takes from its driver: list handles (entry handles of the lists, INVALID_ID for none) and
// the driver's log writer. CDriver implements it; nothing is owned, and the view outlives its heads.
class ProcHeadDriverView
{
public:
    virtual ~ProcHeadDriverView() = default;
    // The driver's "Setting" template, in which "RequestInfo" is looked up.
    virtual HOBJ GetSettingTemplate() const = 0;
    // The driver's "Info" list; entry 6 is "CaptureBufferAlignment".
    virtual HOBJ GetInfoList() const = 0;
    // The "ImageBuffer" template (CImageBuffer::CreateList).
    virtual HOBJ GetImageBufferTemplate() const = 0;
    // The "BufferPart" template (CreateBufferPartList).
    virtual HOBJ GetBufferPartTemplate() const = 0;
    virtual const ILogMsgWriter& GetLogWriter() const = 0;
    // The driver object behind the view; null for a view that is none.
    virtual CDriver* GetDriverObject() = 0;
};

// Seconds a request spent in the stages of its way, for the driver's statistics.
struct RequestDurations
{
    double queue_s = 0.0;
    double capture_s = 0.0;
    double imageProcessing_s = 0.0;
    double formatConversion_s = 0.0;
};

// How a multi-tap sensor delivered the image: a horizontal and a vertical tap geometry code, 0 ("1X", "1Y") for a
// plain image.
struct TapGeometry
{
    int32_t x = 0;
    int32_t y = 0;
};

// Values the processing steps share while one request is prepared and processed.
struct ProcessingParameters
{
    // Formats the steps prepared so far accept as their input, in order of preference.
    std::vector<TImageBufferPixelFormat> candidateInputFormats;
    TImageBufferPixelFormat currentPixelFormat = ibpfMono8;
    TImageBufferPixelFormat destinationPixelFormat = ibpfMono8;
    // Set by stages that must not see the request dropped.
    bool keep = false;
};

// One image request on its way through the processing chain, and the bridge between the request and its property
// lists. Values that change with every image are cached and written back in batches. The request worker, the
// application threads (lock, unlock, state, configuration) and the drivers' acquisition threads reach it; the
// state lock guards the lock count and the read-modify-write of "State", the info lock the stage results. The
// information setters and the cached Result, BufferSizeFilled and PayloadType are written only by the thread that
// currently processes the request.
class CProcHead
{
public:
    // Request states (dictionary of "State").
    enum TRequestState : int32_t
    {
        rsIdle = 0,
        rsWaiting = 1,
        rsCapturing = 2,
        rsReady = 3,
        rsBeingConfigured = 4
    };
    // Results of a processing step ("ImageProcessingResults").
    enum TStageResult : uint32_t
    {
        srNotActive = 0,
        srApplied = 1,
        srFailed = 2,
        srSkipped = 3,
        srNotApplicable = 4
    };
    // SetState flag: change the state whatever the current one is.
    static constexpr int kForceStateChange = 0x1;

    // A layout whose image size the head may reset before it installs application memory.
    class CRequestLayout : public CImageLayout2D
    {
    public:
        explicit CRequestLayout(TImageBufferPixelFormat format) : CImageLayout2D(format) {}
        void ResetImageSize() { SetImageSize(0); }
    };

    // hRequestList: the request's list as an entry of its parent (its index is the request number). Binds the
    // request's entries and creates the "Image" list at entry 5. Property-tree errors throw, also for a request
    // list without "Info" or "ImageProcessingResults".
    CProcHead(HOBJ hRequestList, ProcHeadDriverView& driver);
    virtual ~CProcHead();
    CProcHead(const CProcHead&) = delete;
    CProcHead& operator=(const CProcHead&) = delete;

    // Image size of the current layout in bytes; 0 without one.
    virtual uint64_t GetImageSize() const;
    // Writes the dirty information values and every stage result ("Skipped" where none was recorded) that differs
    // from the one it wrote last under the tree's component lock, then forgets both. A failed write throws and
    // keeps them.
    virtual void FlushRequestInfo();

    // The new lock count.
    uint32_t Lock();
    uint32_t Unlock();
    uint32_t GetLockCount() const;
    // Bit 0 clear resets the lock count to 0.
    void SetLockCountingEnabled(uint8_t flags);
    bool IsLockCountingEnabled() const { return m_isLockCountingEnabled; }

    // Writes newState when the current state equals expectedState, or always with kForceStateChange; entering or
    // leaving rsBeingConfigured switches write access to the memory properties of "Image", and leaving it takes
    // what the application wrote into them back into the image description's cache. 0 when the current state was
    // the expected one, else -1 (also when the change was forced).
    int SetState(int32_t newState, int32_t expectedState, int flags);
    int32_t GetState() const;

    // Each writes the property only when the value differs from the cached one.
    void SetResult(int32_t result);
    void SetBufferSizeFilled(int64_t size);
    void SetPayloadType(int32_t payloadType);
    int32_t GetResult() const { return m_result; }

    void SetFrameID(int64_t value) { setInfo(m_frameID, value, kDirtyFrameID); }
    int64_t GetFrameID() const { return m_frameID; }
    void SetFrameNr(int64_t value) { setInfo(m_frameNr, value, kDirtyFrameNr); }
    void SetExposeTime_us(int32_t value) { setInfo(m_exposeTime_us, value, kDirtyExposeTime); }
    void SetExposeStart_us(int32_t value) { setInfo(m_exposeStart_us, value, kDirtyExposeStart); }
    void SetTimeStamp_us(int64_t value) { setInfo(m_timeStamp_us, value, kDirtyTimeStamp); }
    void SetGain_dB(double value) { setInfo(m_gain_dB, value, kDirtyGain); }
    void SetMissingData_pc(double value) { setInfo(m_missingData_pc, value, kDirtyMissingData); }
    double GetMissingData_pc() const { return m_missingData_pc; }
    void SetVideoChannel(int32_t value) { setInfo(m_videoChannel, value, kDirtyVideoChannel); }
    uint32_t GetInfoDirtyMask() const { return m_infoDirtyMask; }

    // Records the result of the step with that chain index; any thread.
    void SetStageResult(uint16_t chainIndex, uint32_t result);

    // Makes "BufferParts" hold exactly count lists derived from the buffer-part template ("BufferPart%u"),
    // deleting surplus ones last first; "BufferParts" is shown and "Image" hidden while parts exist. The count it
    // made last is kept, as the other values are: the same count again touches nothing.
    void SetBufferPartCount(uint32_t count);
    // The first entry of part partIndex's list; a missing part throws EComponentNotFound.
    HOBJ GetBufferPartList(uint32_t partIndex) const;
    // Writes the part's values and adjusts which of its entries are visible; returns 0. A channel count outside 0 to
    // CImageBuffer::kMaxChannels, or one that differs from the length of a per-channel vector, is logged and
    // returns -2124 (DEV_INTERNAL_ERROR) without writing anything.
    int SetBufferPartInfo(uint32_t partIndex, const BufferPartInfo& info, bool showGeometryOfCompressedData);
    // Shows the geometry and pixel layout entries of a part as far as its data type has them; returns 0.
    int UpdateBufferPartVisibility(uint32_t partIndex, int32_t dataType, bool showGeometryOfCompressedData);
    void SetSelectedBufferPart(int64_t partIndex) { m_selectedBufferPart = partIndex; }
    int64_t GetSelectedBufferPart() const { return m_selectedBufferPart; }

    void SetImageBufferFromLayout(CImageLayout2D* pLayout) { m_pImageBuffer->SetFromLayout(pLayout); }
    CImageLayout2D* DetachImageBuffer() { return m_pImageBuffer->Detach(); }
    // Publishes the image description into "Image" and, when the request has buffer parts, into the selected
    // part's list.
    void UpdateImageBufferProps();

    // Binds the request control hControl (its entry in the request controls list) when it is not bound already:
    // caches its entries "Mode" (0), "Setting" (2), "RequestQueue" (3) and "ResultQueue" (4), INVALID_ID where
    // absent. Property-tree errors throw and leave the binding as it was.
    void BindRequestControl(HOBJ hControl);
    HOBJ GetRequestControl() const { return m_hRequestControl; }
    HOBJ GetRequestControlMode() const { return m_hRequestControlMode; }
    HOBJ GetRequestControlSetting() const { return m_hRequestControlSetting; }
    HOBJ GetRequestControlRequestQueue() const { return m_hRequestControlRequestQueue; }
    HOBJ GetRequestControlResultQueue() const { return m_hRequestControlResultQueue; }
    // Refreshes the setting bindings, the queues and the per-request flags before the request is processed.
    void UpdateRequestControlBinding();
    // Hides the "Info" entries whose "RequestInfo" switch is off or invisible.
    void UpdateRequestInfoVisibility();
    // Checks and installs application memory for a request in "User" memory mode: 0, -2138 for a null address,
    // -2139 for a misaligned one, -2123 for a size of 0 or below. An alignment that is not a power of two throws
    // std::invalid_argument; a buffer too small for the layout throws EMaxBufferSizeExceeded.
    int ValidateAndConfigureUserBuffer();
    void DumpToLogFile() const;

    ProcessingParameters& GetProcessingParameters() { return m_processingParameters; }
    const ProcessingParameters& GetProcessingParameters() const { return m_processingParameters; }
    CImageLayout2D* GetCurrentLayout() const { return m_pCurrentLayout; }
    void SetCurrentLayout(CImageLayout2D* pLayout) { m_pCurrentLayout = pLayout; }
    CRequestLayout& GetResultLayout() { return m_resultLayout; }
    CRequestLayout& GetCaptureLayout() { return m_captureLayout; }
    CImageBuffer& GetImageBuffer() { return *m_pImageBuffer; }
    // The application's memory of the request is a CUserSuppliedBuffer in the capture layout. Whether the image went
    // into it during the current acquisition (a stage installed into it, or the buffer stage copied there), and the
    // output buffers that stages still install in driver memory before the last one takes it. Both are cleared at
    // construction and by UpdateRequestControlBinding.
    bool IsCopiedToUserBuffer() const { return m_isCopiedToUserBuffer; }
    void SetCopiedToUserBuffer(bool isCopied) { m_isCopiedToUserBuffer = isCopied; }
    uint32_t GetIntermediateBufferCount() const { return m_intermediateBufferCount; }
    void AddIntermediateBuffers(uint32_t count) { m_intermediateBufferCount += count; }
    // One of them installed; the count stays at 0.
    void RemoveIntermediateBuffer()
    {
        if (m_intermediateBufferCount > 0) {
            --m_intermediateBufferCount;
        }
    }
    bool IsConfigurationChanged() const { return m_isConfigurationChanged; }
    // The index of the request's list in its parent, unless set otherwise: the head that describes the current
    // buffer layout is numbered -1, so that every stage gives it its common data object.
    int32_t GetRequestNr() const { return m_requestNr; }
    void SetRequestNr(int32_t requestNr) { m_requestNr = requestNr; }
    HOBJ GetRequestList() const { return m_hRequestList; }
    // First entry of the request's "Info" list and the request's "BufferParts" entry with its first entry;
    // INVALID_ID where the request has none.
    HOBJ GetInfoFirstEntry() const { return m_hInfoFirst; }
    HOBJ GetBufferParts() const { return m_hBufferParts; }
    HOBJ GetBufferPartsFirstEntry() const { return m_hBufferPartsFirst; }
    int32_t GetSequenceID() const { return m_sequenceID; }
    void SetSequenceID(int32_t sequenceID) { m_sequenceID = sequenceID; }
    int32_t GetRequestQueue() const { return m_requestQueue; }
    int32_t GetResultQueue() const { return m_resultQueue; }
    HOBJ GetSettingFirstEntry() const { return m_hSettingFirst; }
    HOBJ GetImageProcessingFirstEntry() const { return m_hImageProcessingFirst; }
    HOBJ GetImageDestination() const { return m_hImageDestination; }
    const ProcHeadDriverView& GetDriverView() const { return m_driver; }
    CDriver* GetDriver() const { return m_driver.GetDriverObject(); }
    // Stop watches of the request as a whole (from its queueing on), of its image processing and of its format
    // conversion; the driver core and the stages start and read them and store what they measured in the
    // durations.
    CStopWatch& GetRequestStopWatch() { return m_requestStopWatch; }
    CStopWatch& GetImageProcessingStopWatch() { return m_imageProcessingStopWatch; }
    CStopWatch& GetFormatConversionStopWatch() { return m_formatConversionStopWatch; }
    RequestDurations& GetDurations() { return m_durations; }
    const RequestDurations& GetDurations() const { return m_durations; }

    // Time stamp of the image in device microseconds, 0 for none; set by the device end.
    uint64_t GetDeviceTimeStamp_us() const { return m_deviceTimeStamp_us; }
    void SetDeviceTimeStamp_us(uint64_t timeStamp_us) { m_deviceTimeStamp_us = timeStamp_us; }
    // The format in which the device end delivers the image.
    TImageBufferPixelFormat GetDeliveredPixelFormat() const { return m_deliveredPixelFormat; }
    void SetDeliveredPixelFormat(TImageBufferPixelFormat format) { m_deliveredPixelFormat = format; }
    const TapGeometry& GetTapGeometry() const { return m_tapGeometry; }
    void SetTapGeometry(const TapGeometry& geometry) { m_tapGeometry = geometry; }
    // Set: the buffer stage hands the request on as completed, so that the worker delivers it without counting it
    // in the statistics. Clear at construction.
    bool IsCompletionFlagSet() const { return m_isCompletionFlagSet; }
    void SetCompletionFlag(bool isSet) { m_isCompletionFlagSet = isSet; }
    // The result queue in which the request's number waits for ImageRequestWaitFor, -1 when it waits in none (not
    // finished yet, or handed out already). Guarded by the driver's lock.
    int32_t GetWaitingResultQueue() const { return m_waitingResultQueue; }
    void SetWaitingResultQueue(int32_t queueNr) { m_waitingResultQueue = queueNr; }

    // ---- Look-up tables (CImageProcFuncLUT) ----
    // What the LUT stage hands on for the request: written in its Prepare before its predecessor's Prepare, read by
    // its filter (software) and by a device end that loads tables into the camera (hardware, implementation 0).
    static constexpr int kLUTCount = 4;
    struct LUTData
    {
        bool isEnabled = false;
        // 0 hardware, 1 software.
        int32_t implementation = 1;
        // Table n: output values of LUT n; for Gamma and Direct the index is the input value, in Interpolated
        // software mode the entries belong to samplingPoints[n].
        std::vector<int32_t> tables[kLUTCount];
        // Input levels of LUT n (software).
        std::vector<int32_t> samplingPoints[kLUTCount];
    };
    LUTData& GetLUTData() { return m_lutData; }
    const LUTData& GetLUTData() const { return m_lutData; }

private:
    LUTData m_lutData;
    // ---- end of look-up tables ----

private:
    static constexpr uint32_t kDirtyFrameID = 0x01;
    static constexpr uint32_t kDirtyFrameNr = 0x02;
    static constexpr uint32_t kDirtyExposeTime = 0x04;
    static constexpr uint32_t kDirtyExposeStart = 0x08;
    static constexpr uint32_t kDirtyTimeStamp = 0x10;
    static constexpr uint32_t kDirtyGain = 0x20;
    static constexpr uint32_t kDirtyMissingData = 0x40;
    static constexpr uint32_t kDirtyVideoChannel = 0x80;

    template <typename T> void setInfo(T& cached, T value, uint32_t dirtyBit)
    {
        if (cached != value) {
            cached = value;
            m_infoDirtyMask |= dirtyBit;
        }
    }
    void logError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    CStopWatch m_requestStopWatch;
    CStopWatch m_imageProcessingStopWatch;
    CStopWatch m_formatConversionStopWatch;
    RequestDurations m_durations;
    uint64_t m_deviceTimeStamp_us = 0;
    TImageBufferPixelFormat m_deliveredPixelFormat = ibpfMono8;
    TapGeometry m_tapGeometry;
    bool m_isCompletionFlagSet = false;
    int32_t m_waitingResultQueue = -1;
    CImageLayout2D* m_pCurrentLayout = nullptr;
    ProcessingParameters m_processingParameters;
    // Guarded by m_stateLock.
    uint32_t m_lockCount = 0;
    CRequestLayout m_resultLayout{ibpfMono8};
    CRequestLayout m_captureLayout{ibpfMono8};
    bool m_isCopiedToUserBuffer = false;
    uint32_t m_intermediateBufferCount = 0;
    int64_t m_frameID = 0;
    int64_t m_frameNr = 0;
    int32_t m_exposeTime_us = 0;
    int32_t m_exposeStart_us = 0;
    int64_t m_timeStamp_us = 0;
    double m_gain_dB = 0.0;
    double m_missingData_pc = 0.0;
    int32_t m_videoChannel = 0;
    uint32_t m_infoDirtyMask = 0;
    // Guarded by m_infoLock.
    std::map<uint16_t, uint32_t> m_stageResults;
    // What "ImageProcessingResults" holds, by chain index, as last written by FlushRequestInfo; guarded by
    // m_infoLock.
    static constexpr int64_t kNoStageResultPublished = -1;
    std::vector<int64_t> m_publishedStageResults;
    HOBJ m_hRequestList;
    HOBJ m_hState = INVALID_ID;
    HOBJ m_hResult = INVALID_ID;
    HOBJ m_hBufferSizeFilled = INVALID_ID;
    HOBJ m_hPayloadType = INVALID_ID;
    HOBJ m_hInfoFirst = INVALID_ID;
    HOBJ m_hFrameNr = INVALID_ID;
    HOBJ m_hExposeTime = INVALID_ID;
    HOBJ m_hFrameID = INVALID_ID;
    HOBJ m_hExposeStart = INVALID_ID;
    HOBJ m_hTimeStamp = INVALID_ID;
    HOBJ m_hGain = INVALID_ID;
    HOBJ m_hVideoChannel = INVALID_ID;
    HOBJ m_hMissingData = INVALID_ID;
    HOBJ m_hStageResultsFirst = INVALID_ID;
    HOBJ m_hBufferParts = INVALID_ID;
    HOBJ m_hBufferPartsFirst = INVALID_ID;
    // The part count SetBufferPartCount made last; -1 before its first call and after a call that failed.
    int64_t m_bufferPartCount = -1;
    ProcHeadDriverView& m_driver;
    int32_t m_requestNr = 0;
    std::unique_ptr<CImageBuffer> m_pImageBuffer;
    int32_t m_sequenceID = 0;
    int32_t m_requestQueue = 0;
    int32_t m_resultQueue = 0;
    int64_t m_settingChangeCounter = -1;
    bool m_isConfigurationChanged = true;
    HOBJ m_hSettingFirst = INVALID_ID;
    HOBJ m_hImageProcessing = INVALID_ID;
    HOBJ m_hImageProcessingFirst = INVALID_ID;
    HOBJ m_hImageDestination = INVALID_ID;
    HOBJ m_hRequestControl = INVALID_ID;
    HOBJ m_hRequestControlMode = INVALID_ID;
    HOBJ m_hRequestControlSetting = INVALID_ID;
    HOBJ m_hRequestControlRequestQueue = INVALID_ID;
    HOBJ m_hRequestControlResultQueue = INVALID_ID;
    HOBJ m_hCaptureBufferAlignment = INVALID_ID;
    // Guards m_lockCount and the read-modify-write of "State". Taken before the tree's component lock.
    mutable CCriticalSection m_stateLock;
    // Guards m_stageResults. Taken inside the tree's component lock in FlushRequestInfo.
    CCriticalSection m_infoLock;
    int64_t m_requestInfoChangeCounter = -1;
    uint16_t m_requestInfoIndex = 0xFFFF;
    bool m_isLockCountingEnabled = false;
    int32_t m_result = 0;
    int64_t m_bufferSizeFilled = 0;
    int32_t m_payloadType = 0;
    int64_t m_selectedBufferPart = -1;
};

} // namespace zv
