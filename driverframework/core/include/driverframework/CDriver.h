#pragma once

#include "driverframework/CFuncObjChain.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CMemoryInit.h"
#include "driverframework/CProcHead.h"
#include "driverframework/CRQItem.h"
#include "driverframework/DriverStatistics.h"
#include "driverframework/SettingHierarchy.h"
#include "driverframework/requestTemplate.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CStopWatch.h"
#include "osAbstraction/CThread.h"
#include "proptree/kelvaneTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

class BufferAllocator;
class CDeviceFuncObj;
class CFuncObj;
class DeviceBase;

// The driver object: one per opened device, created by a plug-in's DriverInit through its own derived class. The
// constructor publishes the device in the property tree's "root" list: the driver root list (named after the
// device's device-list entry) with "DriverData" ("Methods" is the driver function interface), and the hidden list
// "<name>Invisible" with the templates from which the visible lists are derived. It also constructs the members that
// the request engine runs. While the object exists the pre-open entries of the device-list entry are read-only.
//
// A derived constructor, after this one: creates its device function object and the processing chain, calls
// CreateImagingSubsystemLists once, stores CreateSetting("Base", "") and binds "DriverUpdateSystemSettings@i" to
// the derived "System" list (BindSystemSettingsCallback).
//
// List handles held here are the entry handles of the lists in their owners (INVALID_ID until set). Every failing
// property-tree call throws through throwPropertyTreeError. The constructor and the list operations run on the
// thread that opens the device; the callback entry points run on whatever thread writes the bound property, inside
// the tree's change notification; the method entry points on application threads.
class CDriver : public ProcHeadDriverView
{
public:
    // Positions of the entries of "DriverData".
    static constexpr uint32_t kDriverDataImagingSubsystem = 0;
    static constexpr uint32_t kDriverDataMethods = 2;
    static constexpr uint32_t kDriverDataStatistics = 3;
    static constexpr uint32_t kDriverDataSystem = 4;
    static constexpr uint32_t kDriverDataInfo = 5;
    // Positions of the entries of "ImagingSubsystem".
    static constexpr uint32_t kImagingSubsystemSetting = 0;
    static constexpr uint32_t kImagingSubsystemRequestCtrl = 1;
    static constexpr uint32_t kImagingSubsystemRequests = 2;
    // Positions of the entries of the "System" list.
    static constexpr uint32_t kSystemWorkerPriority = 0;
    static constexpr uint32_t kSystemRequestCount = 1;
    static constexpr uint32_t kSystemMemoryInit = 2;
    static constexpr uint32_t kSystemImageProcessingControl = 3;
    // Positions of the entries of a request control.
    static constexpr uint32_t kRequestCtrlMode = 0;
    static constexpr uint32_t kRequestCtrlImageCount = 1;
    static constexpr uint32_t kRequestCtrlSetting = 2;
    static constexpr uint32_t kRequestCtrlRequestQueue = 3;
    static constexpr uint32_t kRequestCtrlResultQueue = 4;
    static constexpr uint32_t kRequestCtrlRequestToUse = 5;
    // Highest value of "RequestCount".
    static constexpr int32_t kMaxRequestCount = 0x7FFF;

    // Builds the device tree of the device. Throws the Ezv of the failing step after logging it
    // ("CDriver(<line>): Exception while setting up the driver instance: ...") and storing it as the last error;
    // everything built so far is removed again.
    explicit CDriver(DeviceBase& device);
    // Stops the request worker, then removes the device tree (CDriverCleanup).
    ~CDriver() override;
    CDriver(const CDriver&) = delete;
    CDriver& operator=(const CDriver&) = delete;

    // ---- Virtual operations, with their default behaviour ----

    // Body of "DriverAOIPropChangedStub@ii": writes "X:%d Y:%d W:%d H:%d" from entries 0 to 3 of the area-of-interest
    // list hList (its list component or any of its entries) into that list's content descriptor. 0, or the code of
    // an Ezv, which is logged as a warning and stored as the last error; the descriptor then stays as it was.
    virtual int DriverAOIPropChanged(int hList);
    // Derives a setting into "ImagingSubsystem/Setting" (appended, named name) from the setting baseName, or from
    // the "Setting" template when baseName is empty; writes baseName into its "BasedOn" and adds name = handle to
    // the "Setting" selector of the request controls and to "SettingUsed" of the request information. The new
    // setting's handle. A baseName that names no setting throws the tree's error and leaves nothing behind. A
    // derived driver may refuse further settings with EFeatureNotAvailable.
    virtual HOBJ CreateSetting(const std::string& name, const std::string& baseName);
    // Whether the device delivers the request information value with that code (3 FrameID, 4 ExposeStart_us,
    // 5 ExposeTime_us, 6 Gain_dB, 7 VideoChannel, 8 MissingData_pc); false here.
    virtual bool IsRequestInfoPropertySupported(int code) const;
    // A new processing head for the request list hRequestList (its entry in "Requests"), handed to the caller.
    // Derived drivers return their own head class.
    virtual std::unique_ptr<CProcHead> CreateProcHead(HOBJ hRequestList);
    // Called once while the request template is built, before the switches exist; derived drivers register their
    // request information values in "Info" of hRequestTemplate from entry 10 on and add an item under the same key
    // for each, which then gets its switch. Nothing here.
    virtual void RegisterAdditionalRequestProperties(HOBJ hRequestTemplate, RequestInfoItems& items);
    // Builds the derived "System" list, "ImagingSubsystem" with "Setting", "ImageRequestCtrl" (with the request
    // control "Base") and "Requests", and derives "DeviceSpecificData" at index into hParent, or into
    // "ImagingSubsystem" when hParent is INVALID_ID or names no component. Called once by derived constructors.
    virtual void CreateImagingSubsystemLists(int index, HOBJ hParent);
    // Appends device-specific steps for the chain; returns the new element count of records. Adds nothing here.
    virtual size_t CreateCustomFuncObjs(std::vector<CustomFuncObjRecord>& records);
    // Called when the system settings were applied; 0 here.
    virtual int OnSystemSettingsUpdated();
    // Lets a driver add its own list paths to "RecommendedListsForUIs"; leaves paths unchanged here.
    virtual void AddRecommendedLists(std::vector<std::string>& paths);
    // Called by the request worker after the statistics update of every finished request (reset 0) and by
    // "ResetStatistics@i" (result 0, pHead null, reset 1). Nothing here.
    virtual void UpdateDeviceSpecificStatistics(int requestResult, CProcHead* pHead, int reset);

    // ---- Operations ----

    // Derives a request control into "ImagingSubsystem/ImageRequestCtrl" (appended, named name) from the request
    // control sourceName, or from the template when sourceName is empty; the new control's handle.
    HOBJ CreateRequestControl(const std::string& name, const std::string& sourceName);
    // Binds "DriverUpdateSystemSettings@i" as change callback of the derived "System" list.
    void BindSystemSettingsCallback();
    // Sets text as content descriptor and list type descriptor of "DriverData".
    void SetDriverDataDescriptor(const std::string& text);

    // ---- Settings (storage flags and scope as the tree's setting functions take them) ----

    // Saves "DriverData" as the setting name through the device end's SaveSettings and stores the hierarchy of the
    // acquisition settings with it. The device end's answer, or the code of the failure, which is logged.
    int SaveSettings(const std::string& name, uint32_t storageFlags, int scope);
    // Loads the setting name into "DriverData" through the device end's LoadSettings after giving "Setting" the
    // shape its stored hierarchy records; updateFuncObjs then updates the chain. The device end's answer; -2025
    // without a message when the setting is stored nowhere; other failures become the last error.
    int LoadSettings(const std::string& name, uint32_t storageFlags, int scope, bool updateFuncObjs);
    // Import into, or export of, the hidden list under the file name given by the application.
    int LoadDocFile(const std::string& fileName);
    int SaveDocFile(const std::string& fileName);
    // The system settings of the family, stored as its device setting name followed by "_SYS" (native store,
    // user scope). LoadSystem returns -2025 silently when none is stored.
    int SaveSystem(const std::string& familyName);
    int LoadSystem(const std::string& familyName);
    // Applies the derived "System" list to the running driver; body of "DriverUpdateSystemSettings@i".
    int UpdateSystemSettings();
    // Loads the most specific stored setting of the device (serial, product, family, "Default") unless
    // "LoadSettings" of the device-list entry is not 0, and publishes its name in "LoadedSettings".
    void AutoLoadSettings();
    // Loads the device setting of name, user scope first; logs and returns true on success.
    bool AutoLoadSettingsStage(const std::string& name, const std::string& label);
    // Creates the settings below parentName, every parent before its children, in name order. Names that exist
    // already ("Base" among them) are not created again.
    void CreateDerivedSettings(const SettingHierarchyMap& hierarchy, const std::string& parentName);

    // ---- Device-specific data ----

    // Binary blocks of entry index of "DeviceSpecificData"; a missing entry throws EComponentNotFound.
    int WriteFilterParameterData(uint16_t index, const void* pData, uint32_t size);
    int ReadFilterParameterData(uint16_t index, void* pBuffer, uint32_t bufferSize);
    uint32_t GetFilterParameterDataSize(uint16_t index);
    // Labels the device-specific data list "<product> data(interface layout: <layout>)".
    void CreateDeviceSpecificDataListForLayout();
    void SetDeviceSpecificDataListDescriptor(const std::string& text);
    // ---- Acquisition and driver callbacks ----

    // Registers "AcquisitionStart@i" (0) and "AcquisitionStop@i" (1) in "Methods". Called once after the chain
    // exists.
    void RegisterAcquisitionMethods();
    // Start or stop the device end's acquisition engine: its result, or the code of an Ezv, which is logged as
    // "Failed to start (stop) the acquisition engine. Message: <text>(<code>)" and stored as the last error.
    int AcquisitionStart();
    int AcquisitionStop();
    // Body of "DriverRequestControlPropChangedStub@ii": hides or shows "Setting", "ResultQueue" and
    // "RequestToUse" of the request control that holds hChanged after its "Mode". 0, or the code of an Ezv, which
    // is logged as a warning and stored as the last error.
    int DriverRequestControlPropChanged(int hChanged);
    // Sets (state 1) or clears (0) one flag bit of a component.
    void SetComponentFlag(HOBJ hObj, int state, uint32_t flag);
    // Reports firmware update progress to the application's "ProgressListenerAddress": 0 to go on (also without
    // a listener), else the listener's answer, with the abort text in "UpdateStatusMessage" and as last error
    // (-2136). A missing "FirmwareUpdate" list throws.
    int DoFirmwareUpdateInfoCallback(uint32_t firstValue, uint32_t secondValue, double elapsed_s);
    int FirmwareUpdateProgressCallback(uint32_t value, double elapsed_s);

    // ---- Forwards to the device end ----
    // Those without a fallback throw EInternalError (-2124) while the driver has no device end.

    int GetDefectivePixelMaxCount(uint32_t& count);
    int GetDeviceSpecificDefectivePixelCount(uint32_t& count);
    bool IsDefectivePixelDataSupported(bool* pIsWritable);
    int ExecuteDefectivePixelDataCommand();
    bool IsDefectivePixelDataWritable();
    int ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y);
    int WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y);
    // The device end's sensor code; CDeviceFuncObj::kUnidentifiedSensor without one.
    uint32_t GetDeviceCapabilityFlags() const;
    // The format the device delivers for the setting hSetting; 0 without a device end.
    int GetDeviceTransferFormat(HOBJ hSetting);

    // ---- Statistics ----

    // Writes the statistics of one finished request with that result ("Statistics" entries), then calls
    // UpdateDeviceSpecificStatistics(result, &head, 0). countAsError counts a non-zero result as an error. The
    // caller holds the tree's component access lock.
    void UpdateStatistics(int32_t result, CProcHead& head, bool countAsError);
    // Kilobytes per second at the current period and average image size.
    double GetBandwidthConsumed() const;
    void UpdateImageSizeAverage(uint64_t imageSize);
    // The worker's idle step, called only while no request is in process: once the device idles for more than
    // ten periods, forgets the period and writes 0 into "FramesPerSecond" and "BandwidthConsumed".
    void ResetStatisticsOnIdle();
    // Body of "ResetStatistics@i" (hMethod: the method's own handle): clears the statistics, calls
    // UpdateDeviceSpecificStatistics(0, nullptr, 1) and writes 0 into every number of the method's list. 0, or the
    // code of an Ezv, logged as "Failed reset statistical data(<text>/<code>)" and stored as the last error.
    int ResetStatistics(int hMethod);

    // ---- Auxiliary lists and values ----

    // Creates "IOSubSystem" (display name "Digital I/O") at entry 1 of hList's list; the new entry's handle.
    HOBJ CreateIOSubSystemList(HOBJ hList);
    // Registers "RecommendedListsForUIs" at entry 10 of "Info" with the default paths as AddRecommendedLists left
    // them; its handle.
    HOBJ CreateRecommendedListsForUIs();
    // Applies the configured image-processing thread count to OpenMP when it differs from the applied one; true
    // when it did.
    bool ApplyThreadCount();
    // The memory manager's alignment per memory mode (0 heap, 1 pool blocks, 2 block-size addition); another index
    // throws EInternalError.
    void SetIndexedValue(uint32_t index, int32_t value);
    int32_t GetIndexedValue(uint32_t index) const;

    // ---- Processing chain and request template (derived constructors, before CreateImagingSubsystemLists) ----

    // Creates "ImageProcessing" (3) and "ImageDestination" (4) in the "Setting" template, then links the chain:
    // pDeviceHead (owned from now on), the standard stages made by createStage (bayerArgument goes to the colour
    // processing), the decoupler when the device's user-controlled image processing is on and the records of
    // CreateCustomFuncObjs; numbers the stages behind the head. A list failure throws before anything of the chain
    // exists. Drivers pass CreateChainStage (chainStages.h).
    void CreateImageProcessingLists(std::unique_ptr<CDeviceFuncObj> pDeviceHead, int bayerArgument,
                                    const ChainStageFactory& createStage);
    // Links the record's stage behind its key; a null stage, an unknown key or a key in use is logged and the stage
    // deleted, the chain stays as it was.
    void InsertCustomFuncObject(CustomFuncObjRecord record);
    // Fills the request template hRequestEntry and creates the "RequestInfo" switches in the setting template
    // hSettingEntry (both entry handles), asking IsRequestInfoPropertySupported and
    // RegisterAdditionalRequestProperties; the stage results mirror the chain as numbered now. An Ezv is logged
    // ("CreateDefRequest(<line>): <text>.\n"), the lists made so far are removed, the error becomes the last error
    // and is thrown on.
    void CreateDefRequest(HOBJ hSettingEntry, HOBJ hRequestEntry);

    // Walks over every stage in chain-key order, not chain order.
    void ReleaseFuncObjBuffers();
    void UpdateFuncObjs();
    // Logs "Current 'RequestCount' for device <serial>(<product>): <count>." and gives every stage requestCount
    // per-request data objects. The caller holds the request pool lock.
    void ApplyRequestCount(uint32_t requestCount);
    // Suppresses and releases at once the change notification of the colour processing mode (entry 10 of
    // "ImageProcessing" in the "Setting" template); nothing when it does not exist.
    void UpdateComponentFlags();

    CDeviceFuncObj* GetDeviceFuncObj() const { return m_pDeviceFuncObj; }
    const CFuncObjChain& GetFuncObjChain() const { return m_funcObjs; }

    // Auto-delete argument of the buffer installations of the simulated camera: true while the system setting
    // "ImageProcessingOptimization" (as last applied) is 1, minimum memory usage.
    bool IsBufferAutoDeleteRequested() const { return GetImageProcessingOptimization() == 1; }

    // ---- Image processing system settings, as last applied; any thread ----

    // 0 "MaximizeSpeed", 1 "MinimizeMemoryUsage".
    int32_t GetImageProcessingOptimization() const { return m_imageProcessingOptimization.load(); }
    int32_t GetImageProcessingMaximumThreadCount() const { return m_imageProcessingMaximumThreadCount.load(); }
    // 0 "Default", 1 "ProcessLatestOnly".
    int32_t GetImageProcessingMode() const { return m_imageProcessingMode.load(); }

    // ---- ProcHeadDriverView ----

    HOBJ GetSettingTemplate() const override { return m_hSettingTemplate; }
    HOBJ GetInfoList() const override { return m_hInfo; }
    HOBJ GetImageBufferTemplate() const override { return m_hImageBufferTemplate; }
    HOBJ GetBufferPartTemplate() const override { return m_hBufferPartTemplate; }
    // Every message of the driver goes to this writer.
    const ILogMsgWriter& GetLogWriter() const override { return *m_pLogWriter; }
    CDriver* GetDriverObject() override { return this; }

    // ---- Tree handles ----

    HOBJ GetDriverRootList() const { return m_hDriverRoot; }
    HOBJ GetDriverData() const { return m_hDriverData; }
    HOBJ GetHiddenList() const { return m_hHidden; }
    HOBJ GetCallbacksList() const { return m_hCallbacks; }
    HOBJ GetAoiTemplate() const { return m_hAoiTemplate; }
    HOBJ GetRequestCtrlTemplate() const { return m_hRequestCtrlTemplate; }
    HOBJ GetSystemTemplate() const { return m_hSystemTemplate; }
    HOBJ GetDeviceSpecificDataTemplate() const { return m_hDeviceSpecificDataTemplate; }
    HOBJ GetRequestTemplate() const { return m_hRequestTemplate; }
    HOBJ GetMethodsList() const { return m_hMethods; }
    HOBJ GetStatisticsList() const { return m_hStatistics; }
    HOBJ GetImagingSubsystem() const { return m_hImagingSubsystem; }
    HOBJ GetRequestsList() const { return m_hRequests; }
    HOBJ GetRequestControlsList() const { return m_hRequestControls; }
    HOBJ GetSettingsList() const { return m_hSettings; }
    HOBJ GetSystemList() const { return m_hSystem; }
    HOBJ GetDeviceSpecificDataList() const { return m_hDeviceSpecificData; }
    DeviceBase& GetDevice() const { return m_device; }

    // ---- Queues ----

    CRQItemQueue& GetRequestQueue() { return m_requestQueue; }
    CRQItemQueue& GetControlQueue() { return m_controlQueue; }
    CQueueEvent<CRQItem>& GetQueueEvent() { return m_queueEvent; }
    size_t GetResultQueueCount() const { return m_resultQueues.size(); }
    // The result queue index (0 .. GetResultQueueCount() - 1); any other index throws EInternalError.
    CRQItemQueue& GetResultQueue(size_t index) const;

    // Request worker: one thread per driver moves requests from the request queue to the device end and finished
    // ones into the result queues, and carries out resets and device controls posted to the control queue.

    // Starts the worker (thread name: serial + "B_Wo") at priority level 5. 0 while the thread runs, also when the
    // process may not use real-time priorities; else the start error, logged. Derived constructors call it once,
    // after the chain and the requests exist.
    int StartWorkerThread();
    // Stops and joins the worker; a control queue left open (worker never started) is closed and the done events
    // of its items are set. Idempotent; the most-derived destructor calls it first, ~CDriver again.
    void ShutDownRequestWorker() noexcept;
    // ShutDownRequestWorker; 1.
    int WaitForWorkerThread();
    bool IsWorkerRunning() const { return m_workerThread.isRunning(); }
    // Post to the control queue: a device control (1 queued, 0 refused), a request the chain has finished, with or
    // without statistics (0 queued, -2 closed).
    int PostDeviceControl(uint32_t code, uint64_t parameter, CEvent* pDoneEvent);
    int QueueRequestResult(int32_t result, CProcHead* pRequest, int countAsError);
    int QueueRequestComplete(int32_t result, CProcHead* pRequest, int countAsError);
    // The device end's DeviceControl on the calling thread; 0 and an error line without a device end.
    int SendDeviceControl(uint32_t code, int64_t* pParameters, int32_t count);

    // Bodies of the image request methods. Each answers a code (or a number) and stores the last error as the
    // method's failure says; none throws a Ezv.
    // Reserves a request, binds it to request control requestCtrlNr, prepares the chain and queues it: the request
    // number. Mode "UpdateBufferLayout" prepares "CurrentRequestLayout" instead and queues nothing.
    int ImageRequestSingle(int requestCtrlNr);
    // The next finished request of result queue queueNr, waiting up to timeout_ms (negative: no limit). Only a
    // number whose request still waits there to be handed out comes out; others are passed over.
    int ImageRequestWaitFor(int timeout_ms, int queueNr);
    int ImageRequestUnlock(int requestNr);
    int ImageRequestConfigure(int requestNr);
    int ImageRequestResultQueueElementCount(int queueNr);
    // Makes the worker give back every queued and finished request; waits until it has, at most the reset wait
    // (SetResetWait): then -2134 (DMR_TIMEOUT) with a message, and the worker ends the reset when the requests still
    // at the device come back.
    int ImageRequestReset(int requestCtrlNr, int mode);
    static constexpr uint32_t kResetWait_ms = 10000;
    // Tests shorten the reset wait.
    void SetResetWait(uint32_t wait_ms) { m_resetWait_ms = wait_ms; }

    // ---- Waits while the device closes ----
    // ImageRequestWaitFor runs on application threads without the tree's lock, so the device may be closed while a
    // thread waits in it. Every driver is in a process-wide registry from the end of its construction on; the
    // method "ImageRequestWaitFor@iii" waits only on a driver it finds there and keeps it from going away meanwhile.
    // AbandonWaiters refuses further waits, ends those in progress (-2135, "Wait operation has been abandoned") and
    // returns once none is inside the driver any more, which then leaves the registry. Derived destructors call it
    // first, ~CDriver again; idempotent. Not on a waiting thread.
    void AbandonWaiters() noexcept;
    // ImageRequestWaitFor on pDriver while it is in the registry and not closing; else -2111 (DEV_HANDLE_INVALID)
    // without touching it.
    static int WaitForOnLiveDriver(CDriver* pDriver, int timeout_ms, int queueNr);
    // The waits inside the driver now.
    int GetActiveWaitCount() const;

protected:
    // The worker's own bookkeeping, from its start to its exit.
    struct WorkerState;
    static void* WorkerThreadFunction(void* pDriver);
    void WorkerThread();
    // 1 with pSource naming a queue that holds an item, else the wait result (2 for a time-out). Once
    // ShutDownRequestWorker has begun, an empty look at the queues returns 2 without waiting.
    int WaitForQueueItem(uint64_t timeout_ms, CRQItemQueue*& pSource, bool includeRequestQueue);
    // True while requests are in process; else wakes every result queue, sets the pending reset events and false.
    bool ReleaseWaitersIfIdle(WorkerState& state);
    // Gives back what waits in the request queue and in the result queues.
    void RemovePendingRequests(WorkerState& state);
    void HandleProcessRequest(WorkerState& state, CProcHead& request);
    // Codes 5 (withStatistics) and 13.
    void HandleRequestFinished(WorkerState& state, const CRQItem& item, bool withStatistics);
    void HandleReset(WorkerState& state, const CRQItem& item);
    // Between a device removal and its arrival the device end cannot take requests: each request taken is held
    // instead, and comes back with the device-lost result once it was held kLostDeviceRequestHoldMs, so that an
    // application that queues it again at once waits too; at the arrival the held requests go to the device end.
    static constexpr uint64_t kLostDeviceRequestHoldMs = 1000;
    void HandleDeviceControl(WorkerState& state, const CRQItem& item);
    // Held requests back with result: all of them, or those held long enough.
    void ReturnHeldRequests(WorkerState& state, bool all, int32_t result);
    // Puts the finished request's number into its result queue; a number outside the queues is logged and the
    // request given back.
    void DeliverResult(CProcHead& request);
    void WriteWorkerExitLog(const WorkerState& state);
    void ReportWorkerException(const char* pStep, const Ezv& error) const;
    // ImageRequestSingle's step after a claim failed: the request made Ready and given back.
    void ReturnClaimedRequest(CProcHead& request);
    // The layout request prepared for the request control hControl.
    int UpdateCurrentRequestLayout(HOBJ hControl);
    // The driver of a method call that brings at least need call records; else null with code -2111, or -2113
    // logged for pFunction.
    // Appends the request to the free list, on a node a reservation left behind when there is one.
    void AppendFreeRequest(CProcHead& request);
    // Nodes of the free list whose requests are out of the pool; guarded by m_driverLock.
    std::list<CProcHead*> m_spareFreeListNodes;
    static CDriver* DriverForCall(const char* pFunction, const ParamRecord* pUserRecords, size_t userRecordCount,
                                  const ParamRecord* pCallerRecords, size_t callerRecordCount, size_t need, int& code);
    // 0 for a result queue index in range, else -2144 logged for pFunction.
    int CheckResultQueueIndex(const char* pFunction, int queueNr) const;
    // Body of the "@iss" factories: create(name, sourceName) from call records 0 and 1, the new handle into record 2
    // when the caller brought one. pWhat names the source in the message of an empty source name.
    int CreateListFromCall(const char* pFunction, const char* pWhat,
                           HOBJ (CDriver::*create)(const std::string&, const std::string&), ParamRecord* pCallerRecords,
                           size_t callerRecordCount);

public:
    // ---- Requests ----
    // Requests are numbered 0 .. GetRequestCount() - 1; the pool keeps the free ones (Idle) first in, first out.
    // Everything here runs under the request pool lock (m_driverLock).

    // Takes a free request into newState: the oldest free one for a negative requestNr, else that one. 0 with the
    // request in pRequest, or -2118 with the last error "There is currently no free request available" and
    // pRequest null. Throws ERequest: -2137 for a number in use, -2116 for a number beyond the count, -2124 for a
    // free request that was not Idle, which stays in the pool made Idle again.
    int ReserveRequest(int32_t requestNr, CProcHead*& pRequest, int32_t newState);
    // Gives a request back to the pool, requestNr naming it in messages. A Ready request becomes Idle, loses its
    // image buffer and a wake-up item goes to the control queue. A BeingConfigured request takes the application's
    // memory configured for it (CProcHead::ValidateAndConfigureUserBuffer, whose failure code is returned, the
    // request staying out of the pool) and becomes Idle. Any other state, or a failed change to Idle: -2115,
    // logged and stored as last error, the request unchanged.
    int ProcHeadUnlock(CProcHead& request, int32_t requestNr);
    // Logs every request in number order.
    void DumpRequestsToLogFile();
    size_t GetRequestCount();
    // Null for a number beyond the count.
    CProcHead* GetRequest(size_t requestNr);
    size_t GetFreeRequestCount();
    // Makes the request array follow "RequestCount" of the "System" list: appends "Entry <n>" lists in "Requests"
    // with their heads (CreateProcHead) to the back of the pool, or removes the highest numbers when every request
    // is free; else writes the current count back and logs that requests are in use. ApplyRequestCount follows
    // only a change. The first run also creates the hidden "CurrentRequestLayout" at "Info" 7 with a head
    // numbered -1. Nothing while the request template is empty. Property-tree errors throw; what was built
    // before stays.
    void UpdateRequestArray();
    // Null before the first UpdateRequestArray.
    CProcHead* GetCurrentRequestLayout();

    // ---- Buffer installation and memory init ----
    // Stages get their image memory here: the layout keeps its buffer or gets a new one (from pAllocator when given,
    // else from the memory manager for memoryMode), which is locked (when lock is set), given dataOffset and sized
    // for the image plus additionalSize bytes, marked auto-delete as asked (never a user-supplied buffer), and filled
    // while memory init is enabled. 1 when memory was (re)allocated, else 0; a null layout is logged and gives 0.
    // A memory mode without buffer throws ENoBufferAvailable; a failed sizing throws and leaves no new buffer
    // attached (an existing one stays).
    int InstallBuffer_Prologue(CImageLayout2D* pLayout, TImageBufferPixelFormat format, int32_t width, int32_t height,
                               bool autoDelete, int32_t memoryMode, int32_t dataOffset, int32_t additionalSize,
                               bool lock, BufferAllocator* pAllocator);
    // The same for an image of size bytes; always locks.
    int InstallBuffer_Prologue(CImageLayout2D* pLayout, uint64_t size, bool autoDelete, int32_t memoryMode,
                               int32_t dataOffset, int32_t additionalSize, BufferAllocator* pAllocator);
    // The installation of a stage of the request's chain. When the application gave the request memory, the last
    // stage that writes a new image gets it: while the request counts intermediate buffers one is taken and pLayout
    // kept; otherwise pLayout's buffer is released and pLayout redirected to the capture layout. Then the format
    // form with lock and no allocator.
    int InstallBuffer(CProcHead& request, CImageLayout2D*& pLayout, TImageBufferPixelFormat format, int32_t width,
                      int32_t height, bool autoDelete, int32_t memoryMode, int32_t dataOffset, int32_t additionalSize);
    // Fills the layout's image bytes as "MemoryInit" says, enabled or not. Any thread.
    void ApplyMemoryInitPattern(const CImageLayout& layout) const;
    const CMemoryInit& GetMemoryInit() const { return m_memoryInit; }
    // Body of "MemoryInitFeatureChanged@ii": copies entries 0 to 3 of the "MemoryInit" list of hComponent into the
    // memory init state and shows the entries of the mode. 0, or the code of an Ezv, which is logged and stored.
    int MemoryInitFeatureChanged(int hComponent);
    // Body of "MemoryInitPatternLoad@i": reads the file named by "MemoryInitPatternFileName" into
    // "MemoryInitPattern". 0, or -2143 for a file that cannot be used, logged and stored as last error.
    int MemoryInitPatternLoad(int hMethod);

    // ---- Property-tree entry points ----
    // Each checks user record 0 (a pointer record holding the driver; else -2111) and runs a member. Callbacks
    // (ii) get the handle of the component whose change fired them as call record 0; methods without parameters
    // (i) get their own handle. Those not built yet answer -2126 with a last error naming them (methods) or 0
    // (change callbacks).

    // "Methods", index 2 to 17.
    static int DriverCreateRequestControl(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                          ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverCreateSetting(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                   ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverGetInstance(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverImageRequestConfigure(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                           ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverImageRequestResultQueueElementCount(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                         size_t userRecordCount, ParamRecord* pCallerRecords,
                                                         size_t callerRecordCount);
    static int DriverImageRequestReset(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverImageRequestSingle(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverImageRequestUnlock(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverImageRequestWaitFor(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverLoadDocFile(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverLoadSettings(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverLoadSettingsFromDefault(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                             ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverSaveDocFile(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverSaveSettings(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverSaveSettingsToDefault(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                           ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverSaveSystemToDefault(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount);

    // "Callbacks", "MemoryInit" and "Statistics".
    // "Methods", index 0 and 1.
    static int DriverAcquisitionStart(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                      ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverAcquisitionStop(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverAOIPropChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DriverRequestControlPropChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                   size_t userRecordCount, ParamRecord* pCallerRecords,
                                                   size_t callerRecordCount);
    static int DriverUpdateSystemSettings(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                          ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int MemoryInitFeatureChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                            ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int MemoryInitPatternLoadStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int ResetStatisticsStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                   ParamRecord* pCallerRecords, size_t callerRecordCount);

protected:
    // Test seams: a log writer other than the device's, and a processor count other than OpenMP's.
    struct Options
    {
        // Null: the device's log writer.
        const ILogMsgWriter* pLogWriter = nullptr;
        // 0 or less: omp_get_num_procs().
        int processorCount = 0;
    };
    CDriver(DeviceBase& device, const Options& options);

    // Releases what the constructor built: chain, processing heads, the hidden and the driver root list, the
    // read-only state of the device-list entry, the result queues. Never throws; a second call does nothing more.
    void CDriverCleanup() noexcept;
    // Labels "DriverData" with "<family> data".
    void CreateDeviceSpecificDataList();
    // The handle of entry index of the device-list entry; INVALID_ID when none is there.
    HOBJ DeviceEntry(uint32_t index) const;
    // Stores code and text as the last error and writes "<function>(<line>): <text>.\n" as an error.
    void ReportError(const char* pFunction, int line, int code, const std::string& text) const;
    // The same as a warning.
    void ReportWarning(const char* pFunction, int line, int code, const std::string& text) const;

    // Device link; neither is owned.
    DeviceBase& m_device;
    const ILogMsgWriter* m_pLogWriter;

    // Tree handles set by the constructor.
    HOBJ m_hDriverRoot = INVALID_ID;
    HOBJ m_hDriverData = INVALID_ID;
    HOBJ m_hHidden = INVALID_ID;
    HOBJ m_hInfo = INVALID_ID;
    HOBJ m_hState = INVALID_ID;
    HOBJ m_hImageBufferTemplate = INVALID_ID;
    HOBJ m_hCallbacks = INVALID_ID;
    HOBJ m_hAoiTemplate = INVALID_ID;
    HOBJ m_hRequestCtrlTemplate = INVALID_ID;
    // The "Setting" selector of the request-control template.
    HOBJ m_hRequestCtrlSetting = INVALID_ID;
    HOBJ m_hSystemTemplate = INVALID_ID;
    HOBJ m_hMemoryInit = INVALID_ID;
    HOBJ m_hImageProcessingControl = INVALID_ID;
    HOBJ m_hUpdateSystemSettingsMethod = INVALID_ID;
    HOBJ m_hDeviceSpecificDataTemplate = INVALID_ID;
    HOBJ m_hSettingTemplate = INVALID_ID;
    HOBJ m_hBufferPartTemplate = INVALID_ID;
    HOBJ m_hRequestTemplate = INVALID_ID;
    HOBJ m_hMethods = INVALID_ID;
    HOBJ m_hStatistics = INVALID_ID;
    // Entries of "Statistics" by position: 0 "ResetStatistics@i", 1 to 15 the values (11 stays INVALID_ID).
    HOBJ m_hStatisticsEntries[16] = {INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID,
                                     INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID,
                                     INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID};
    // Tree handles set by CreateImagingSubsystemLists.
    HOBJ m_hImagingSubsystem = INVALID_ID;
    HOBJ m_hRequests = INVALID_ID;
    HOBJ m_hRequestControls = INVALID_ID;
    HOBJ m_hSettings = INVALID_ID;
    HOBJ m_hSystem = INVALID_ID;
    HOBJ m_hDeviceSpecificData = INVALID_ID;
    // Set by the request template's builder: "SettingUsed" of the request information; CreateSetting adds to it.
    HOBJ m_hSettingUsed = INVALID_ID;
    // Stored by derived constructors from CreateSetting("Base", "").
    HOBJ m_hBaseSetting = INVALID_ID;

    // Request engine. The queue event is the listener of the request and the control queue, so it is declared
    // before them.
    CQueueEvent<CRQItem> m_queueEvent;
    CRQItemQueue m_requestQueue;
    CRQItemQueue m_controlQueue;
    // Set by the worker from before it looks at the control queue until its wait ends, while the wait leaves the
    // request queue out: only then does an unlock's wake-up item have to wake it.
    std::atomic<bool> m_isWorkerWaitingWithoutRequestQueue{false};
    // Set by ShutDownRequestWorker before it sets the queue event, and never cleared: a wait whose event reset took
    // that wake-up reads it instead and does not sleep.
    std::atomic<bool> m_isWorkerStopRequested{false};
    // One per "ResultQueueCount"; index = the "ResultQueue" value of a request's control.
    std::vector<std::unique_ptr<CRQItemQueue>> m_resultQueues;
    // Indexed by request number.
    std::vector<std::unique_ptr<CProcHead>> m_requests;
    // Describes the buffer layout of the current settings; never queued.
    std::unique_ptr<CProcHead> m_pCurrentRequestLayout;
    CThread m_workerThread;
    // The done events of resets whose caller stopped waiting: the worker still sets them. Guarded by
    // m_resetEventsLock; taken alone.
    std::vector<std::unique_ptr<CEvent>> m_abandonedResetEvents;
    std::mutex m_resetEventsLock;
    uint32_t m_resetWait_ms = kResetWait_ms;
    CStopWatch m_stopWatch;
    // Guards the request bookkeeping (recursive). Taken before a queue's lock, never inside one.
    CCriticalSection m_driverLock;
    // Guards m_pCurrentRequestLayout while it is prepared.
    CCriticalSection m_layoutLock;
    // The processing chain by chain key; owned.
    CFuncObjChain m_funcObjs{m_pLogWriter};
    // The device end of the chain; the head of m_funcObjs, null until the chain exists.
    CDeviceFuncObj* m_pDeviceFuncObj = nullptr;
    // Sequence id of the next queued request.
    int32_t m_requestSequenceCounter = 1;
    // Image processing values applied from the system settings. Atomic: the processing stages read them on the
    // threads that process requests while a settings load writes them.
    std::atomic<int32_t> m_imageProcessingOptimization = 1;
    std::atomic<int32_t> m_imageProcessingMaximumThreadCount = 1;
    std::atomic<int32_t> m_imageProcessingMode = 0;
    // The OpenMP thread count last applied.
    int32_t m_lastAppliedThreadCount = 1;
    // Processor count at construction (the maximum of "ImageProcessingMaximumThreadCount").
    int m_processorCount = 1;
    // Frame rate, counters and average image size behind "Statistics".
    DriverStatistics m_statistics;
    CMemMGR m_memMGR;
    // The free requests, oldest first; guarded by m_driverLock.
    std::list<CProcHead*> m_freeRequests;
    // Copies of "MemoryInit" and its pattern, read by every installation.
    CMemoryInit m_memoryInit;

private:
    // Enters the driver into the registry of AbandonWaiters; the constructor's last step.
    void RegisterForWaits();
    // Under the driver lock: whether request requestNr still waited in result queue queueNr, which is then no longer
    // so (ImageRequestWaitFor hands it out).
    bool TakeWaitingResult(int requestNr, int queueNr);
    // Takes the request's number out of the result queue it waits in; the caller holds the driver lock.
    void WithdrawWaitingResult(CProcHead& request);
    // Bodies of the "Methods" entries without parameters.
    int LoadSettingsFromDefault();
    int SaveSettingsToDefault();
    int SaveSystemToDefault();
    // The text of entry index of the device-list entry.
    std::string DeviceText(uint32_t index) const;
    // Setting name to "BasedOn" of every entry of "Setting".
    SettingHierarchyMap CollectSettingHierarchy() const;
    // Deletes every setting not based on "Default", with its names in the selectors.
    void DeleteDerivedSettings();
    // The name of the setting each request control selects, by the control's entry.
    std::map<HOBJ, std::string> CollectControlSettings() const;
    // Lets every control of selected that selects no existing setting any more select the setting of its name in
    // selected again, when there is one.
    void RebindControlSettings(const std::map<HOBJ, std::string>& selected);
    HOBJ FilterParameterEntry(uint16_t index) const;

    void BuildTree();
    void CreateInfoList();
    void CreateCallbacksAndAoi();
    void CreateRequestCtrlTemplate();
    void CreateSystemTemplate();
    void CreateMemoryInitList();
    void CreateImageProcessingControlList();
    void CreateSettingTemplate();
    void CreateMethodsList();
    void CreateStatisticsList();
    void RegisterDeviceSpecificDataProperties();
    int reportUnlockError(int line, int32_t requestNr) const;
    int reportMemoryInitError(const char* pFunction, int line, const Ezv& error) const;
    // The device end; EInternalError while the chain has none.
    CDeviceFuncObj& deviceFuncObj() const;
};

} // namespace zv
