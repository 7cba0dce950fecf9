#pragma once

#include "driverframework/CCameraDeviceFuncObj.h"
#include "driverframework/requestTemplate.h"
#include "gentlcodegen/GeneratedCodeCollection.h"
#include "gentlconsumer/AcquisitionRun.h"
#include "gentlconsumer/ChunkFeatureSet.h"
#include "gentlconsumer/DefectivePixelFeatureSet.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/MandatoryFeatureSet.h"
#include "gentlconsumer/PendingRequests.h"
#include "gentlconsumer/PostProcessingHandOver.h"
#include "gentlconsumer/StreamChannelData.h"
#include "gentlconsumer/StreamChannelSet.h"
#include "gentlconsumer/pixelFormatHashTable.h"
#include "gentlconsumer/productModelTable.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CThread.h"

#include <genapi/GenApi.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace GenApi {
class CChunkAdapter;
class CChunkAdapterGenDC;
} // namespace GenApi

namespace zv {

class CDriver;
class CPelkan;
class CProcHead;
class ProcHeadGenTLConsumer;
class DevicePelkan;
class GenICamAdapterRemoteDevice;
class GenTLEvent;
class GenTLPortRemoteDevice;
class GenTLProducerAdapter;
struct GenTLBufferMsg;

// The device end of a GenTL device's processing chain: opens the device through its DevicePelkan, mirrors the
// remote device's node map into the property tree (GenICamAdapterRemoteDevice over GenTLPortRemoteDevice) and keeps
// the node pointers the acquisition uses. One per opened device; abstract, the interface layouts derive from it.
//
// The constructor runs on the thread that opens the device and starts only the event listener ("C_EV"), last. The
// other operations run on the driver's threads. The acquisition state is kept in parts with interfaces of their
// own: the stream channels (StreamChannelSet, guarded by the acquisition lock), the pending requests
// (PendingRequests), the hand-over of delivered buffers to the post-processing thread (PostProcessingHandOver) and
// the current acquisition run (AcquisitionRun). The layouts reach them, and the object's collaborators, through the
// accessors below; the data members are the object's own.
class CGenTLFunc : public CCameraDeviceFuncObj, public ICodeGenerator
{
public:
    // Per-setting camera parameters of the device-specific layouts (CGenTLFuncData.h).
    class CData;
    // The per-request data of the device end: capture and chain-preparation layouts and the geometry the device
    // delivers (CGenICamDeviceData.h).
    class CGenICamDeviceData;
    // The chunk adapters and what the post-processing thread remembers between buffers (CGenTLFuncChunks.cpp).
    struct ChunkDecodingContext;

    // Stack of the event listener thread.
    static constexpr uint32_t kEventListenerStackSizeBytes = 0x40000;
    // Ticks per microsecond assumed when the device reports no time stamp frequency (nanosecond ticks).
    static constexpr double kDefaultTimestampTicksPerMicrosecond = 1000.0;

    // pDriver's device must be a DevicePelkan. Opens it with its "DesiredAccess" and builds the object. Throws
    // EAccessDenied (-2140) when the open fails (the device stays closed, nothing logged here), EInternalError
    // (-2124) without a description or for a GenICam exception of the node map, and the property tree's
    // exceptions; after a failure behind the open the change-handler method is removed and the device is closed
    // again.
    explicit CGenTLFunc(CDriver* pDriver);
    // Joins the event listener, deletes the event, removes the change-handler method (it calls into the adapter),
    // deletes the adapter and the port and closes the device. Never throws.
    ~CGenTLFunc() override;

    // ---- Operations of the interface layouts ----

    // Sets the sensor code from the product name and, when that leaves the unidentified 0x11000, from the device's
    // "SensorName" (or "zvDeviceSensorName") and the sensor table.
    void UpdateSensorFromSensorName(const std::vector<ProductModelGroup>& modelTable = GetProductModelTable());
    // Sets the sensor code from the product name ("Product" of the device-list entry) and the model table; leaves
    // it unchanged when no model matches. Property-tree failures throw.
    void UpdateSensorFromProductName(const std::vector<ProductModelGroup>& modelTable = GetProductModelTable());
    // Creates the remote-device event when there is none and starts "C_EV" when the event is usable and the thread
    // does not run.
    void StartEventListenerThread();

    // Adds pEntry's name under its value to m_pixelFormatHashTable (a value present already keeps its entry). A null
    // entry and a name without a PFNC code in the device's pixel format namespace are logged (a Custom name space
    // entry silently) and not added. GenICam exceptions pass.
    void AddPixelFormatHashTableEntry(GenApi::IEnumEntry* pEntry);
    // Logs the table's names, each with "(declared as 0x<value>, PFNC value: 0x<code>)" when the device's value is
    // not the PFNC code, as one information line; nothing for an empty table.
    void LogPixelFormatHashTable();

    // Executes pCommand when it is writable: 0 (also when it is not executed), -2122 for a null command (silently)
    // or a GenICam exception, the driver code of a zv::Ezv's code. Failures are logged and become the property
    // tree's last error; nothing throws.
    int CallAcquisitionCommand(GenApi::ICommand* pCommand);
    uint32_t GetCachedRawFormat() const { return m_rawFormat; }
    bool HasAnyStreamChannelBuffersInUse() const { return m_streamChannels.HasAnyBuffersInUse(); }
    bool IsAnyStreamChannelGrabbing() const { return m_streamChannels.IsAnyGrabbing(); }
    // Whether a caller may go on because a request reached, or is about to reach, the producer. Prepared requests
    // not yet queued are waited for (until they are, or the pending requests' waiter is released; at most
    // WorkerWaits::pendingRequestWaitMax_ms, then -2134 (DMR_TIMEOUT) with a message) when waitForPendingRequests
    // is set or no stream channel has buffers in use; otherwise buffers in use give 0 at once. -2106
    // (DMR_DEV_REQUEST_QUEUE_EMPTY) at once with neither.
    int IsAcquisitionPending(bool waitForPendingRequests = true);
    static constexpr uint32_t kPendingRequestWaitMax_ms = 10000;
    static constexpr uint32_t kAbortReturnWait_ms = 2000;
    // Longest wait of a stop for buffers to drain.
    static constexpr uint32_t kBuffersDrainWait_ms = 10000;

    // ---- Worker threads and shut-down ----

    // The waits of the worker threads and the clock of the standby heartbeat; tests shorten them.
    struct WorkerWaits
    {
        // One wait of the post-processing thread for a buffer; also what an empty wait adds to the idle time.
        uint32_t bufferWait_ms = 150;
        // One wait of the error and event listeners on their events.
        uint32_t listenerWait_ms = 200;
        // The pause of the error listener between reconnect polls.
        uint32_t reconnectPause_ms = 200;
        uint32_t pendingRequestWaitMax_ms = kPendingRequestWaitMax_ms;
        // How long the buffers queued when an abort came may take to come back through the producer's output; then
        // the post-processing thread takes back those the producer keeps and gives their requests back aborted.
        uint32_t abortReturnWait_ms = kAbortReturnWait_ms;
        // Longest wait of a stop for the streams to drain.
        uint32_t buffersDrainWait_ms = kBuffersDrainWait_ms;
        // Seconds on a monotonic clock; empty: the steady clock.
        std::function<double()> clock_s;
        // Sleeps; empty: the calling thread sleeps.
        std::function<void(uint32_t)> sleep_ms;
    };
    // Set before the threads start.
    void SetWorkerWaits(WorkerWaits waits) { m_workerWaits = std::move(waits); }
    const WorkerWaits& GetWorkerWaits() const { return m_workerWaits; }

    // What the post-processing thread keeps from its start to its end (CGenTLFuncPostProcessing.cpp).
    struct PostProcessingState
    {
        PostProcessingState();
        ~PostProcessingState();
        PostProcessingState(PostProcessingState&&) noexcept;
        PostProcessingState& operator=(PostProcessingState&&) noexcept;

        // The message a single stream's buffers are described in, one for all of them.
        std::shared_ptr<GenTLBufferMsg> pMessage;
        std::unique_ptr<ChunkDecodingContext> pContext;
        StreamChannelData* pFirstChannel = nullptr;
        bool isSingleStream = false;
        uint32_t idleTime_ms = 0;
        // "FrameNr" of the next buffer.
        int64_t frameCounter = 0;
        // Messages of several streams taken from the hand-over in one stretch.
        PostProcessingHandOver::Batch batch;
    };
    // The message, the chunk decoding context and the channel choice of a post-processing thread starting now.
    PostProcessingState BeginPostProcessing();
    // One pass of the post-processing loop: one wait for a buffer, and its processing.
    void PostProcessingStep(PostProcessingState& state);
    // Completes the request of one delivered buffer: result, information, layout, then the chain or the driver
    // core's result queue. A buffer without a usable request is logged with the requests and dropped; one whose
    // request gave its buffer up meanwhile is logged and dropped; one whose description could not be used
    // (GC_ERR_INVALID_BUFFER) returns its request with the result Error.
    void ProcessBufferMessage(GenTLBufferMsg& msg, PostProcessingState& state);
    // Marks the buffers queued on the open channels now, for ReturnAbortedBuffers once the abort return wait is up.
    void ScheduleReturnOfAbortedBuffers();
    // On the post-processing thread: the buffers still queued since the abort are taken back from their channels
    // and their requests go back to the driver core aborted.
    void ReturnAbortedBuffers();
    // The error listener's state between two steps.
    struct ErrorListenerState
    {
        bool isConnected = true;
        // The listener ends after this step.
        bool isStopped = false;
    };
    // One pass of the error listener on event (EVENT_ERROR of the device).
    void ErrorListenerStep(GenTLEvent& event, ErrorListenerState& state);
    // The event listener's state between two steps.
    struct EventListenerState
    {
        EventListenerState();
        ~EventListenerState();
        EventListenerState(EventListenerState&&) noexcept;
        EventListenerState& operator=(EventListenerState&&) noexcept;
        std::unique_ptr<GenApi::CEventAdapterGeneric> pAdapter;
        GenApi::CIntegerPtr pStandbyTimeout;
        // The heartbeat interval, computed once; 0 before.
        int64_t heartbeatInterval_s = 0;
        // Clock reading of the last heartbeat (or the start).
        double lastHeartbeat_s = 0.0;
        HOBJ hStandbyHeartbeatEnable = INVALID_ID;
    };
    EventListenerState BeginEventListener();
    // One pass of the event listener: one wait on the remote-device event, then the heartbeat when it is due. A
    // zv::Ezv or GenICam exception passes (the thread ends on it).
    void EventListenerStep(EventListenerState& state);
    // Stops the acquisition and joins the object's threads; the channels, the event, the adapter and the port stay
    // and the device stays open. Never throws; a second call does no harm.
    void StopAllAcquisitionActivity();
    void ReleaseInternalBuffers() override { StopAllAcquisitionActivity(); }
    // Each clears its thread's running flag, ends the wait the thread is in or about to begin and joins it; a
    // thread that does not run is only joined.
    void EndErrorListenerThread();
    void EndPostProcessingThread();
    void EndEventListenerThread();

    // Registers the int32 "AcquisitionMode" at index of hList's list when the camera implements AcquisitionMode:
    // flags from the node plus cfFixedSize, one translation per entry (its symbolic name), the value of the entry
    // "Continuous" as value; its handle. Otherwise logs the firmware warning, registers nothing and returns
    // INVALID_ID. Property-tree errors throw; GenICam exceptions pass (a missing "Continuous" after the property).
    HOBJ RegisterAcquisitionModeProperty(HOBJ hList, uint32_t index);

    // Reads pairs 0 .. count - 1 through "zvDefectivePixelSelector" and the two offset features and appends those
    // with both coordinates >= 0 to xs and ys. The selector gets its old value back on every way out, a failing
    // read included. GenICam exceptions pass to the caller. The three features must be bound.
    void ReadDefectivePixelListBySelector(std::vector<int32_t>& xs, std::vector<int32_t>& ys, uint64_t count);

    // Writes pairs 0 .. count - 1 of xs and ys through "zvDefectivePixelSelector", "zvDefectivePixelOffsetX" and
    // "zvDefectivePixelOffsetY", then puts the selector back unless its old value is above the selector's maximum
    // now. Only the pairs both lists hold are written. GenICam exceptions pass to the caller.
    void UploadDefectivePixelList(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys, size_t count);

    // Appends "At least one mandatory feature is <what>! This applies to the following feature(s): " and the
    // entries as "<name>(<reason>)" joined by ", ", ending with ". "; nothing for an empty map.
    static void AppendMandatoryFeatureReport(const std::map<std::string, std::string>& features,
                                             const std::string& what, std::ostringstream& text);

    // ---- Streams and stops ----

    // Creates the missing channels (own flavour for the system's own producer), opens every channel and
    // publishes "RequestCount" limits, the "RequestQueue" maximum and the capture buffer alignment. A channel that
    // fails to open is logged, stored as last error and stays in the list; property-tree failures throw.
    void CreateStreams(bool invalidateFeatureTrees);
    // Starts "C_ER" (only when "RegisterErrorEvent" is 1) or ends it; whether it ran before.
    bool SetErrorListenerThreadActive(bool active);
    // The multi-source stop when "SourceSelector" is writable, the standard stop otherwise.
    int DispatchStopAcquisition(bool notifyLayout, bool flush, bool forceStopCommand);
    // 0 or a driver error code; nothing throws.
    int StopAcquisition_Standard(bool notifyLayout, bool flush, bool forceStopCommand);
    int StopAcquisition_MultiSource(bool flush);
    // Waits until the post-processing thread reports that no channel has buffers in use, at most
    // WorkerWaits::buffersDrainWait_ms; then a warning and the caller goes on.
    void WaitForBuffersToDrain();

    // ---- Acquisition start and stop of the driver core ----

    // The application's start ("AcquisitionStart@i"): waits until the prepared requests have reached the
    // producer (IsAcquisitionPending), then the multi-source start when "SourceSelector" is writable, else the
    // standard start; the start's result.
    int StartAcquisition() override;
    // The application's stop ("AcquisitionStop@i"): IsAcquisitionPending(false), which waits for prepared requests
    // only while no stream has buffers in use, then the multi-source stop without flush when "SourceSelector" is
    // writable, else the standard stop that tells the layout and always sends "AcquisitionStop"; the stop's result.
    int StopAcquisition() override;

    // ---- Raw format and Bayer attribute (CGenTLFuncRawFormat.cpp) ----

    // The raw format class of the device's current PixelFormat (by name first with preferName), else of
    // PixelColorFilter: 0 unknown, 1 mono, 2 Bayer, 4 RGB, 5 YUV. Never throws.
    uint32_t GetRawFormatFromGenICamPixelFormat(bool preferName);
    // The class of a code in the device's pixel format namespace; an unknown code is logged to log.
    uint32_t GetRawFormatFromGenICamPixelFormat(uint64_t code, const ILogMsgWriter& log) const;
    // The class of a name; name is lower-cased in place, an unknown one is logged to log.
    static uint32_t GetRawFormatFromGenICamPixelFormat(std::string& name, const ILogMsgWriter& log);
    // The code rule for an explicit namespace.
    static uint32_t RawFormatFromPixelFormatCode(int64_t pixelFormatNamespace, uint64_t code,
                                                 const ILogMsgWriter& log);
    // GenApi callback on PixelFormat: refreshes m_rawFormat and the driver's raw-format dependent flags.
    void OnPixelFormatChanged(GenApi::INode* pNode);
    // Sets or removes the Bayer parity attribute of the head's current layout for pixelFormat.
    void SetBufferBayerAttribute(CProcHead& head, uint64_t pixelFormat);

    // ---- Image layout fitting and buffer parts (CGenTLFuncImageLayout.cpp) ----

    uint64_t GetBufferSize(uint32_t streamIndex);
    void AdjustLinePitches(uint64_t paddingX, CProcHead& head);
    // Describes a single-image buffer in layout; a geometry the layout cannot hold sets msg's frameCorrupt.
    void HandleImageData(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg, CImageLayout2D& layout);
    // Lists the parts of a multi-part, GenDC or JPEG buffer; with describeImage the first image part describes
    // layout. Chunk parts are decoded through context.
    void HandleMultiPartData(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg, CImageLayout2D& layout,
                             ChunkDecodingContext& context, bool describeImage);
    // partIndex -1: the whole buffer. A data size beyond the layout's buffer sets frameCorrupt of pMsg (when given).
    void HandleImageDataDescribedByLayoutPointer(ProcHeadGenTLConsumer& head, CImageLayout2D& layout,
                                                 int64_t partIndex, uint64_t dataSize, uint64_t pixelFormatNamespace,
                                                 uint64_t pixelFormat, uint64_t offsetX, uint64_t offsetY,
                                                 uint64_t width, uint64_t height, uint64_t paddingX,
                                                 uint64_t bufferOffset, GenTLBufferMsg* pMsg = nullptr);
    // Whether the layout was set; pass 0 for the first attempt, 1 for the retry.
    bool ResizeImageLayout(CImageLayout2D& layout, uint64_t pixelFormatNamespace, uint64_t pixelFormat,
                           uint64_t paddingX, TImageBufferPixelFormat format, uint64_t width, uint64_t height,
                           uint64_t bufferOffset, uint32_t pass);
    // Bytes height x (paddingX + width x bits per pixel / 8) + paddingY needs; false when the geometry is not a
    // byte count (all ones from a failed query) or overflows 64 bits.
    // Bytes CImageLayout2D::Allocate gives an image of format, width and height (Raw as one byte per pixel).
    static uint64_t LayoutBytes(TImageBufferPixelFormat format, uint32_t width, uint32_t height);
    static bool ComputeDeliveredImageBytes(uint64_t pixelFormatNamespace, uint64_t pixelFormat, uint64_t width,
                                           uint64_t height, uint64_t paddingX, uint64_t paddingY, uint64_t& total);

    // ---- Chunk data (CGenTLFuncChunks.cpp) ----

    // A context for the calling thread's buffers: a generic single-buffer adapter for GenTL 1.3 producers and
    // later, else a GigE Vision one, both on the remote device's node map.
    std::unique_ptr<ChunkDecodingContext> CreateChunkDecodingContext();
    // True when decoding failed or the buffer is not usable.
    bool HandleChunkData(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg, CImageLayout2D& layout,
                         ChunkDecodingContext& context);
    // The image geometry from the chunk features; throws ESizeMismatch (-2009) and sets frameCorrupt when the
    // filled size cannot hold the reported geometry.
    void ResizeImageLayout(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg);
    // True on failure.
    bool HandleMultiPartOrGenDCChunkData(ProcHeadGenTLConsumer& head, const BufferPartRecord& part, size_t partIndex,
                                         GenTLBufferMsg& msg, ChunkDecodingContext& context);
    void UpdateChunkDataProperties(CProcHead& head);
    // The request's "ChunkData" list, or INVALID_ID.
    HOBJ GetChunkDataListHandle(const CProcHead& head) const;

    // ---- Request processing (CGenTLFuncRequests.cpp) ----

    // Hands the request to its stream (announced once, then only queued) or returns it at once with its result.
    void ProcessRequest(CGenICamDeviceData& data, ProcHeadGenTLConsumer& head);
    using CCameraDeviceFuncObj::ProcessRequest;
    // Whether the head's current layout holds a usable capture buffer; never throws.
    bool PrepareBuffer(ProcHeadGenTLConsumer& head, CGenICamDeviceData& data);
    using CCameraDeviceFuncObj::PrepareBuffer;
    // Prepares layout for the request's geometry without capturing.
    void PrepareRequestLayout(CProcHead& head, CGenICamDeviceData& data, CImageLayout2D& layout);
    bool IsAcquisitionRunning() const;
    void HideChunkDataList(CProcHead& head);

    // ---- Acquisition start (CGenTLFuncAcquisition.cpp) ----

    int DispatchStartAcquisition();
    int StartAcquisition_Standard();
    int StartAcquisition_MultiSource();
    // Creates and opens the streams and, with at least one, starts "C_PP". Throws EInternalError (-2124) with the
    // reason when the producer refused a stream's new-buffer event.
    void StartPostProcessingThread();
    static void* PostProcessingThreadEntry(void* pArgument);
    void ThreadPostProcessBuffer();
    void ResetStreamChannelStatistics();
    static constexpr uint32_t kPostProcessingThreadPriority = 5;
    // Index of the "ChunkData" list in a request's "Info" list.
    static constexpr uint32_t kInfoChunkDataIndex = 10;

    // ---- Setting handlers (change callbacks of the system settings) ----

    // 0, or the code of a caught exception.
    int OnFeaturePollingParamsChanged();
    int OnMethodPollingParamsChanged();
    int OnGenDCParserConfigurationChanged();
    // The remote device's feature tree reads every feature again; then the layout's device-arrival hook.
    void InvalidateFeatureCaches();
    // The property-tree methods of the three handlers ("GenTLFeaturePollingParamsChanged@i" and the others): user
    // record 0 must point to the function object, else -2111 and nothing is called.
    static int FeaturePollingParamsChangedMethod(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                 size_t userRecordCount, ParamRecord* pCallerRecords,
                                                 size_t callerRecordCount);
    static int MethodPollingParamsChangedMethod(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                size_t userRecordCount, ParamRecord* pCallerRecords,
                                                size_t callerRecordCount);
    static int GenDCParserConfigurationChangedMethod(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                     size_t userRecordCount, ParamRecord* pCallerRecords,
                                                     size_t callerRecordCount);

    // Positions in the system settings list.
    static constexpr uint32_t kSettingFeaturePollingEnable = 5;
    static constexpr uint32_t kSettingFeaturePollingInterval = 6;
    static constexpr uint32_t kSettingMethodPollingInterval = 7;
    static constexpr uint32_t kSettingMethodPollingMaxRetryCount = 8;
    static constexpr uint32_t kSettingGenDCParserEnable = 9;
    // Stack of the error listener thread.
    static constexpr uint32_t kErrorListenerStackSizeBytes = 0x40000;

    // The device serial, prefix of the thread names.
    const std::string& GetSerial() const { return m_serial; }
    // The device's defective-pixel list, through the bound zvDefectivePixel* features.
    bool IsDefectivePixelDataSupported(bool* pIsBulkAccess) override;
    int ExecuteDefectivePixelDataCommand() override;
    bool IsDefectivePixelDataWritable() override;
    int ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y) override;
    int WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y) override;
    int GetDefectivePixelMaxCount(uint32_t& count) override;
    int GetDeviceSpecificDefectivePixelCount(uint32_t& count) override;

    // ---- The device head's operations of the processing chain and the driver core ----

    // Refreshes the request's information from the device when its configuration changed, counts the request as
    // pending unless its Mode is UpdateBufferLayout (4), stores its RequestQueue as its stream index and restarts
    // its stop watch; 0. Property-tree failures throw.
    int Prepare(CProcHead& head) override;
    // Gives the chain-preparation layout of the request's data a memory-less buffer (CaptureBufferAlignment
    // aligned, image plus footer bytes) when it has none, prepares it and returns the successor's PrepareBuffer.
    int PrepareBuffer(CProcHead& head) override;
    // A new CData, handed to the caller.
    std::unique_ptr<CFuncObjData> CreateData() override;
    // The layout's lists, the system settings, the raw format with its pixel format callback and the feature
    // count line. On a failure the list hList names is deleted; a GenICam exception becomes EInternalError (-2124).
    void InitExternalListAccess(HOBJ hList) override;
    // dcArrival, dcRemoval, dcAbort: 0; any other code -1 after an error line.
    int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount) override;
    // Hands the GenTL buffer a consumer head still holds back to its channel; other heads are ignored.
    void ReleaseRequest(CProcHead& head) override;
    // The driver core took the request back from the device head: a request counted as pending is counted out,
    // once, and the pending-requests waiter is woken on the step to 0.
    void OnRequestDiscarded(CProcHead& head) override;
    void OnRequestFinished(CProcHead& head) override;

    // ---- System settings and code generation ----

    // Writes the wrapper header the "CodeGeneration" list of hMethod's list describes; 0 or the error code, whose
    // text goes to "LastResult" and the last error.
    virtual int OnGenerateCode(HOBJ hMethod);
    // The driver's device-control list (when the layout made one) and the layout's setting lists into output.
    void WriteInfoListCode(CodeGenerationData& output);
    // The collection of one code generation run: the information lists, then the layout's.
    void CollectCodeGenerationData(CodeGenerationData& data);
    // "GenerateCode@i": user record 0 must point to the function object, else -2111.
    static int GenerateCodeMethod(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount);
    // The device identity "<vendor>_<model>_<major>" of the description, an identifier: it names the generated
    // header and its innermost namespace.
    const std::string& GetCodeGenerationNamespace() const { return m_codeGenerationNamespace; }
    // The generator's innermost namespace: the device identity.
    std::string GetDeviceNamespace() const override { return m_codeGenerationNamespace; }
    uint32_t GetAcquisitionIdleTimeMax_ms() const { return m_acquisitionIdleTimeMax_ms; }

    // Positions of the function object's further system settings and of the code generation list's entries.
    static constexpr uint32_t kSettingStandbyHeartbeatEnable = 10;
    static constexpr uint32_t kSettingAcquisitionIdleTimeMax = 11;
    static constexpr uint32_t kSettingWaitForPendingRequestsOnStopEnable = 12;
    static constexpr uint32_t kSettingCodeGeneration = 13;
    static constexpr uint32_t kCodeGenerationOutputFileName = 0;
    static constexpr uint32_t kCodeGenerationGenerateCode = 1;
    static constexpr uint32_t kCodeGenerationLastResult = 2;

    double GetTimestampTicksPerMicrosecond() const { return m_timestampTicksPerMicrosecond; }
    // Reads the device's time stamp tick frequency: the producer's DEVICE_INFO_TIMESTAMP_FREQUENCY (GenTL 1.4 and
    // later), else "GevTimestampTickFrequency", else nanosecond ticks with a warning. Never throws.
    void ReadTimestampFrequency();

    // ---- The parts of the acquisition state ----

    // The stream channels; walks that may meet CreateStreams or the shut-down on another thread hold
    // GetAcquisitionLock().
    StreamChannelSet& GetStreamChannels() { return m_streamChannels; }
    const StreamChannelSet& GetStreamChannels() const { return m_streamChannels; }
    // The requests prepared and not taken back yet, and the wait for them.
    PendingRequests& GetPendingRequests() { return m_pendingRequests; }
    // The delivered buffers on their way to the post-processing thread, and the drain signal of a stop.
    PostProcessingHandOver& GetPostProcessingHandOver() { return m_postProcessingHandOver; }
    // The current acquisition run.
    AcquisitionRun& GetAcquisitionRun() { return m_acquisitionRun; }
    const AcquisitionRun& GetAcquisitionRun() const { return m_acquisitionRun; }
    // The function object's lock (recursive): it orders the request processing, the post-processing thread's
    // channel walks, the starts and stops, a reconnect and the copies of the system settings, and guards the
    // stream channels and the layouts' own acquisition state. Taken before the channels' and the parts' locks.
    CCriticalSection& GetAcquisitionLock() const { return m_acquisitionLock; }
    // The producer's buffer underruns of every stream, summed by the post-processing thread at each buffer.
    uint64_t GetTotalUnderrunCount() const { return m_totalUnderrunCount.load(); }

    // ---- Collaborators and bound features ----

    GenTLProducerAdapter* GetProducer() const { return m_pProducer; }
    GenICamAdapterRemoteDevice* GetGenICamAdapter() const { return m_pGenICamAdapter.get(); }
    DevicePelkan* GetDevicePelkan() const { return m_pDevicePelkan; }
    GenTLPortRemoteDevice* GetRemoteDevicePort() const { return m_pRemoteDevicePort.get(); }
    // The remote device's event object; null before the event listener's first start and after a removal.
    GenTLEvent* GetRemoteDeviceEvent() const { return m_pRemoteDeviceEvent.get(); }
    MandatoryFeatureSet& GetMandatoryFeatures() { return m_mandatoryFeatures; }
    const MandatoryFeatureSet& GetMandatoryFeatures() const { return m_mandatoryFeatures; }
    const ChunkFeatureSet& GetChunkFeatures() const { return m_chunkFeatures; }
    // Null when the device has no defective-pixel features.
    const DefectivePixelFeatureSet* GetDefectivePixelFeatures() const { return m_pDefectivePixelFeatures.get(); }
    // Pixel format values of the device with their PFNC codes; shared with the threads that prepare requests and
    // decode buffers: used under GetAcquisitionLock().
    PixelFormatHashTable& GetPixelFormatHashTable() { return m_pixelFormatHashTable; }
    // Nodes of the acquisition mode and the multi-source selector; invalid where the device has none.
    const GenApi::CEnumerationPtr& GetSourceSelector() const { return m_pSourceSelector; }
    const GenApi::CEnumerationPtr& GetPixelColorFilter() const { return m_pPixelColorFilter; }
    const GenApi::CEnumEntryPtr& GetMultiFrameEntry() const { return m_pMultiFrameEntry; }
    const GenApi::CEnumEntryPtr& GetSingleFrameEntry() const { return m_pSingleFrameEntry; }
    const GenApi::CIntegerPtr& GetAcquisitionFrameCount() const { return m_pAcquisitionFrameCount; }
    // The method "GenICamPropertyChangedStub@ii" the mirrored features report their changes to.
    HOBJ GetPropertyChangedStub() const { return m_hPropertyChangedStub; }
    // The layout's device-control list in the driver's information list, INVALID_ID while it has none; the wrapper
    // header describes it first.
    HOBJ GetDeviceControlList() const { return m_hDeviceControlList; }
    void SetDeviceControlList(HOBJ hList) { m_hDeviceControlList = hList; }
    // "WaitForPendingRequestsOnStopEnable" of the active system settings, INVALID_ID before they are registered.
    HOBJ GetWaitForPendingRequestsOnStopEnable() const { return m_hWaitForPendingRequestsOnStopEnable; }

    // ---- The worker threads, for the driver object and observers ----

    const CThread& GetPostProcessingThread() const { return m_postProcessingThread; }
    const CThread& GetEventListenerThread() const { return m_eventListenerThread; }
    const CThread& GetErrorListenerThread() const { return m_errorListenerThread; }

    // ---- Operations the driver object forwards ----

    // The layout's request information properties below hInfoList.
    virtual void RegisterAdditionalRequestProperties(HOBJ hInfoList, RequestInfoItems& items) = 0;
    // Registers entries 5 to 13 of the system settings with their change handlers; failures throw and leave the
    // entries made so far.
    virtual void RegisterSystemSettings();
    // Reads "AcquisitionIdleTimeMax_ms" of hSystemList (the active system settings); 0, or the code of a caught
    // Ezv after an error line.
    virtual int UpdateSystemSettings(HOBJ hSystemList);

protected:
    // ---- Operations the interface layouts implement ----

    virtual void AbortWaitForPendingRequests() = 0;
    // Called by the post-processing thread after every wait for a buffer with the time it has been idle; may stop
    // the acquisition and reset the idle time.
    virtual void CheckAcquisitionIdleTime(uint32_t& idleTime_ms) = 0;
    virtual void CreateDeviceSpecificLists() {}
    virtual void CreateLayoutLists() {}
    // Adds the layout's setting lists to the code generation output.
    virtual void WriteSettingListCode(CodeGenerationData& /*output*/) {}
    virtual void PrepareRequestImageFormat(CProcHead& head) = 0;
    virtual uint64_t GetStreamPayloadSize(uint32_t streamIndex) = 0;
    // Called by the post-processing thread for every request that goes on to the chain, in this order.
    virtual void UpdateVideoChannelFromChunk(CProcHead& /*head*/) {}
    virtual void RunAutoControl(CProcHead& /*head*/) {}
    virtual void OnRequestPostProcessed(CProcHead& /*head*/) {}
    virtual void OnChunkDataUpdated() {}
    // The layout's raw format class; the layouts answer from GetRawFormatFromGenICamPixelFormat.
    virtual uint32_t GetRawFormat() { return GetRawFormatFromGenICamPixelFormat(true); }
    virtual void ResetLayoutState() {}
    virtual bool IsLayoutAcquisitionActive() { return false; }
    virtual void OnDeviceArrival() {}
    virtual void SetLayoutAcquisitionActive(bool active) = 0;
    // The one request-return bookkeeping, whatever path gives the request back (processed, finished, discarded):
    // counts it out of the pending requests when it was counted, true then; a waiter is woken on the step to none.
    bool UncountPendingRequest(const CProcHead& head);
    // The layouts' cache of GetRawFormat.
    void SetCachedRawFormat(uint32_t rawFormat) { m_rawFormat = rawFormat; }

private:
    GenTLProducerAdapter* m_pProducer;
    std::atomic<uint64_t> m_totalUnderrunCount{0};
    // See GetAcquisitionLock.
    mutable CCriticalSection m_acquisitionLock;
    std::unique_ptr<GenICamAdapterRemoteDevice> m_pGenICamAdapter;
    ChunkFeatureSet m_chunkFeatures;
    HOBJ m_hDeviceControlList = INVALID_ID;
    HOBJ m_hPropertyChangedStub = INVALID_ID;
    DevicePelkan* m_pDevicePelkan;
    // Guarded by m_acquisitionLock; the parts below lock themselves.
    StreamChannelSet m_streamChannels;
    PendingRequests m_pendingRequests;
    PostProcessingHandOver m_postProcessingHandOver;
    AcquisitionRun m_acquisitionRun;
    MandatoryFeatureSet m_mandatoryFeatures;
    GenApi::CEnumerationPtr m_pPixelColorFilter;
    GenApi::CEnumerationPtr m_pSourceSelector;
    std::unique_ptr<DefectivePixelFeatureSet> m_pDefectivePixelFeatures;
    PixelFormatHashTable m_pixelFormatHashTable;
    uint32_t m_acquisitionIdleTimeMax_ms = 150;
    HOBJ m_hWaitForPendingRequestsOnStopEnable = INVALID_ID;
    GenApi::CallbackHandleType m_hPixelFormatCallback = 0;
    uint32_t m_rawFormat = 0;
    std::string m_codeGenerationNamespace;
    CThread m_postProcessingThread;
    CThread m_eventListenerThread;
    std::unique_ptr<GenTLEvent> m_pRemoteDeviceEvent;
    // How a stop reaches the error listener at once: its event, which lives on that thread and is shared only while
    // a stop kills its wait, and its pause between reconnect polls. lock guards pEvent and orders the pause's look
    // at the running flag before the stop's notification.
    struct ErrorListenerWake
    {
        std::mutex lock;
        std::condition_variable stopped;
        std::weak_ptr<GenTLEvent> pEvent;
    };
    ErrorListenerWake m_errorListenerWake;
    // The channel a single stream's post-processing thread waits on, null for several streams; set by that thread
    // before its first look at its running flag.
    std::atomic<StreamChannelData*> m_pPostProcessingWaitChannel{nullptr};
    CThread m_errorListenerThread;
    std::unique_ptr<GenTLPortRemoteDevice> m_pRemoteDevicePort;
    // Set by an abort that left buffers queued, with the clock reading at which the post-processing thread takes
    // back those still queued then; cleared by that thread.
    std::atomic<bool> m_areAbortedBuffersDue{false};
    std::atomic<double> m_abortedBuffersDue_s{0.0};
    GenApi::CEnumEntryPtr m_pMultiFrameEntry;
    GenApi::CEnumEntryPtr m_pSingleFrameEntry;
    GenApi::CIntegerPtr m_pAcquisitionFrameCount;
    double m_timestampTicksPerMicrosecond = 0.0;

    // Steps behind the open; throws what the steps throw.
    void BuildFromDevice();
    // Deletes adapter, port and defective-pixel set and closes the device, after a failed construction.
    void ReleaseConstructionResources();
    static void* EventListenerThreadEntry(void* pArgument);
    static void* ErrorListenerThreadEntry(void* pArgument);
    void ThreadErrorListener();
    void ThreadEventListener();
    // The stop at the end of a single- or multi-frame acquisition; only for producers other than the own.
    void StopAfterLastFrame();
    // Whether the caller runs on this object's post-processing thread.
    bool IsPostProcessingThread() const;
    double WorkerClock_s() const;
    void WorkerSleep(uint32_t duration_ms) const;
    // The error listener's pause between reconnect polls; a stop ends it at once.
    void PauseErrorListener(uint32_t duration_ms);

    WorkerWaits m_workerWaits;
    // The system settings list (the driver's "System" template).
    HOBJ SystemSetting(uint32_t position) const;
    // DSFlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT) on every open channel; failures are logged.
    void FlushInputQueues();
    // The stop call, payload-size reset and optional flush of one open channel.
    void StopStream(StreamChannelData& channel, uint32_t index, bool flush, const char* function);

    // The device's serial, read while the object is built: the prefix of the thread names.
    std::string m_serial;
};

// Adds one translation per entry of pEnumeration to hProp, in symbolic-name order: the entry's symbolic name, or its
// value as a decimal text with numericTexts, to the value. Nothing for a null or unimplemented enumeration; hProp.
// Property-tree errors throw.
HOBJ RegisterTranslationEntriesFromEnumeration(HOBJ hProp, GenApi::IEnumeration* pEnumeration, bool numericTexts);

// "statistics.<serial>.txt" with every character a file name may not hold in serial replaced by '@', and a serial
// of dots only replaced by as many '@': the file stays in the log directory.
std::string RemoteDeviceStatisticsFileName(const std::string& serial);

} // namespace zv
