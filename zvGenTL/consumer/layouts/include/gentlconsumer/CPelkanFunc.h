#pragma once

#include "driverframework/CRQItem.h"
#include "gentlcommon/GigEVisionClient.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/CGenTLFuncData.h"
#include "gentlconsumer/pelkanFeatureBlocks.h"
#include "osAbstraction/NetworkInterfaceInfo.h"

#include <genapi/GenApi.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ILogMsgWriter;

namespace zv {

// One trigger selector value of the trigger lists: its selector value, then four values of the trigger handler.
struct TriggerSelectorRecord
{
    int64_t selectorValue = -1;
    std::array<int64_t, 4> values{};
};

// One chunk of the camera: its ChunkSelector value and the node "Chunk<entry name>" (null when there is none).
struct ChunkNodePair
{
    int64_t selectorValue = -1;
    GenApi::IValue* pNode = nullptr;
};

// How WaitForDeviceOnNetwork searches; the defaults are those of a real network.
struct DeviceOnNetworkWaitOptions
{
    // Fills the adapters to broadcast on; the host's adapters when empty.
    std::function<void(std::vector<NetworkInterfaceInfo>&)> listInterfaces;
    // Where the discovery broadcasts really go; the client's default when empty.
    GigEVision::GigEVisionClient::BroadcastDestinationHook destinationHook;
    double timeLimit_s = 300.0;
    uint32_t acknowledgeTimeout_ms = 1100;
    // Least time between the starts of two passes, so that adapters failing at once do not spin.
    uint32_t minimumPassInterval_ms = 200;
};

// Broadcasts discoveries on every adapter until a device answers whose serial field equals serial exactly: 0, or
// -2134 (DMR_TIMEOUT) after the first pass that ends beyond the time limit. pLogWriter is borrowed (may be null).
int WaitForDeviceOnNetwork(const std::string& serial, const ILogMsgWriter* pLogWriter,
                           const DeviceOnNetworkWaitOptions& options);

// The Bayer parity of the first name longer than 6 characters that holds "BayerGR" (0), "BayerRG" (1), "BayerGB" (3)
// or "BayerBG" (2), tried in that order; -1 when none does.
int32_t BayerParityFromPixelFormatNames(const std::vector<std::string>& names);

// The request information values the GenTL driver offers for the device end pDeviceFunc: 3, 5, 6 and 8, and 7 for a
// device-specific layout.
bool IsPelkanRequestInfoPropertySupported(int code, const CDeviceFuncObj* pDeviceFunc);

// The device end of the classic "DeviceSpecific" layout of the maker's GigE Vision cameras. The constructor resolves
// the camera and digital I/O features and starts the dispatch thread, which runs until ReleaseInternalBuffers (the
// destructor stops it too). Abstract: the model layouts derive from it. The I/O, trigger and file-exchange handlers
// run on the application thread that reaches their property or method.
class CPelkanFunc : public CGenTLFunc
{
public:
    // Wait of the dispatch thread on its queue.
    static constexpr uint32_t kDispatchWait_ms = 200;
    // Highest level of the thread wrapper.
    static constexpr uint32_t kDispatchThreadPriority = 6;
    // Entries of m_tlParamIndex; kTLParamNotCreated where the property does not exist.
    static constexpr size_t kTLParamCount = 10;
    static constexpr uint16_t kTLParamNotCreated = 0xFFFF;
    // Entry indices in the driver's "System" list (14, 15, 18, 19) and its system settings base list (16, 17).
    static constexpr uint32_t kSystemTransportLayerIndex = 14;
    static constexpr uint32_t kSystemGenTLIndex = 15;
    static constexpr uint32_t kSystemAcquisitionModeIndex = 16;
    static constexpr uint32_t kSystemFileExchangeIndex = 17;
    static constexpr uint32_t kSystemDeviceSpecificParametersIndex = 18;
    static constexpr uint32_t kSystemAdvancedSettingsIndex = 19;
    // Entries of "FileExchange".
    static constexpr uint32_t kFileExchangeSourceFileName = 0;
    static constexpr uint32_t kFileExchangeDestinationFileName = 1;
    static constexpr uint32_t kFileExchangeTransferMode = 2;
    static constexpr uint32_t kFileExchangeTransferBuffer = 3;
    static constexpr uint32_t kFileExchangeDoFileUpload = 4;
    static constexpr uint32_t kFileExchangeDoFileDownload = 5;
    static constexpr uint32_t kFileExchangeDoInstallFile = 6;
    static constexpr uint32_t kFileExchangeExecutionCommand = 7;
    static constexpr uint32_t kFileExchangeDoExecuteFile = 8;
    static constexpr uint32_t kFileExchangeDoFirmwareUpdate = 9;
    static constexpr uint32_t kFileExchangeLastResult = 10;

    ~CPelkanFunc() override;

    // ---- Operations of the model layouts ----

    // The component named name in hList (a list component), else the one named alternative when that is not
    // empty; INVALID_ID when neither exists. Property-tree errors throw.
    static HOBJ FindComponentByName(const std::string& name, HOBJ hList);
    static HOBJ FindComponentByName(HOBJ hList, const std::string& name, const std::string& alternative);
    // Creates "BinningMode" at index of hList's list (flags | read | fixed size, Expert) or rebuilds the dictionary
    // of the one there; a rebuild keeps a value still offered, else writes 0 ("Off"). The property's handle.
    HOBJ RegisterBinningModeProperty(HOBJ hList, uint32_t flags, uint32_t index, int64_t maxBinningH,
                                     int64_t maxBinningV);
    static bool SupportsTriggerWidthExposure(const CameraFeatures& features);
    // Waits until the device answers a discovery again (after a reset); see the free function.
    int WaitForDeviceOnNetwork();

    // Copies the camera's area of interest, gains, exposure time, pixel clock and test mode into the "Camera"
    // list of hSetting and the shadow, then runs SyncAutoGainControlFromDevice; its result. Errors pass.
    int ReadSettingFromDevice(HOBJ hSetting);
    void OnDigitalOutputsWrite(HOBJ hSetting) override;

    // ---- Device information ----

    // "Camera" at entry 8 of the driver's "Info" list: the camera's "DeviceControl" features (else a list of its
    // own when the sensor size or colour filter is known) and the classic sensor entries; sets m_bayerParity.
    // A Ezv is logged and passes; a GenICam error becomes EInternalError (-2124). The list is gone after either.
    virtual void CreateCustomInfoElements();
    void CreateDeviceSpecificLists() override;

    // ---- Digital I/O ----

    // Refreshes the input property hProperty (its pointer parameter holds its LineRecord) from LineStatus.
    int OnDigitalInputsRead(HOBJ hProperty) override;
    // Carries the output line list hList ("Mode", "State", "Inverter"; pointer parameter its LineRecord) to the
    // camera. Always 0; failures are logged.
    int OnDigitalOutputsChanged(int hList);
    // Writes newValue with verification when pEnum is writable, unless it is there already: with compare the
    // camera's current value is compared with expected, else newValue.
    static void SetEnumerationValueIfWritable(const GenApi::CEnumerationPtr& pEnum, int64_t expected, int64_t newValue,
                                              bool compare);

    // ---- Request information and software trigger ----

    // Stores the descriptor under index of items and attaches its pair to the information property there.
    static void AttachChunkToRequestInfo(HOBJ hInfoList, RequestInfoItems& items, const RequestInfoItem& descriptor,
                                         uint16_t index);
    // Reads the chunk switches of the request's setting into its data object's chunk flags.
    void CollectChunkEnableFlags(CProcHead& head);
    // The same for the switch list hSwitches (a list component) and the data object data.
    void CollectChunkEnableFlags(HOBJ hSwitches, CData& data);
    // Fires TriggerSoftware for the selector of the trigger list hList (its pointer parameter).
    int OnTriggerSoftware(int hList);

    // ---- System settings ----

    // The "FileExchange" list at entry 17 of the system settings base list; its entry handle.
    HOBJ CreateFileExchangeList();
    int UpdateSystemSettings(HOBJ hSystemList) override;

    // ---- Method stubs of the property tree ----
    static int DoFileUploadCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DoFileDownloadCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DoInstallFileCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DoExecuteFileCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DoFirmwareUpdateCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord* pCallerRecords, size_t callerRecordCount);
    // hOwner: the trigger list that holds the method.
    static int TriggerSoftwareCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                   ParamRecord* pCallerRecords, size_t callerRecordCount);

    // ---- The "Camera" list ----

    // Creates the list name at entry 1 of the driver's setting template with every classic property the model
    // has, at its fixed index, and the property-changed method. A Ezv deletes the list again and passes; a GenICam
    // error is logged and thrown as EInternalError (-2124).
    void CreateBase(const std::string& name);
    // The registrations of the list's entries; each answers the entry's handle, INVALID_ID when it registered
    // nothing (the warning names the property then).
    void RegisterAOIList(HOBJ hList);
    HOBJ RegisterExposureModeProperty(HOBJ hList);
    HOBJ RegisterExposureTimeProperty(HOBJ hList);
    HOBJ RegisterGainProperty(HOBJ hList);
    HOBJ RegisterTestModeProperty(HOBJ hList);
    HOBJ RegisterOffset_pcProperty(HOBJ hList);
    HOBJ RegisterPartialScanModeProperty(HOBJ hList);
    HOBJ RegisterSharpnessProperty(HOBJ hList);
    HOBJ RegisterAcquisitionFrameRateProperty(HOBJ hList);
    HOBJ RegisterFrameDelay_usProperty(HOBJ hList);
    // The camera's PixelFormat entries the driver can capture, into m_captureFormats and the transfer dictionary.
    void RegisterCapturePixelFormats();
    // User record 0: the function object; caller record 0: the changed component.
    static int PelkanCameraPropChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                           ParamRecord* pCallerRecords, size_t callerRecordCount);

    // ---- Trigger features ----

    // One entry of m_triggerSelectorSettings: a selector value and the initial values of its four mirrors.
    struct TriggerSelectorSetting
    {
        int64_t selectorValue = 0;
        int64_t mode = 0;
        int64_t source = 0;
        int64_t activation = 0;
        double delay = 0.0;
    };
    static constexpr size_t kTriggerSelectorSettingCount = 15;
    // The legacy trigger entries 16 to 19 and, with a writable TriggerSelector, "TriggerControls" (20) with one
    // sub-list per selector value; the legacy "TriggerMode"'s handle.
    HOBJ RegisterTriggerFeatures(HOBJ hList, bool mapFrameStartActivation);
    // Rebuilds the legacy "TriggerMode" dictionary from the activation mirror hActivation (INVALID_ID: none); its
    // value stays when still offered.
    static void UpdateTriggerModeTranslations(HOBJ hTriggerMode, HOBJ hActivation, bool addOnHighExpose);

    // ---- Request dispatch ----

    // Queues the request for the dispatch thread; 0.
    int Execute(CProcHead& head) override;
    // Whether data's camera parameters equal the shadow's (the exposure time only while both are in mode 0) and
    // the model reports no change of its own.
    bool IsDeviceStateUpToDate(const CData& data, CProcHead& head);
    // The compared part of two data objects.
    static bool IsCameraParameterPartEqual(const CData& a, const CData& b);
    // Waits, without a limit, until no stream channel has buffers in use (CheckAcquisitionIdleTime and
    // ReleaseInternalBuffers end the wait).
    void WaitForStreamsIdle();
    // Returns once the dispatch thread has handed over every request Execute accepted; at once when none is pending
    // or the thread does not run.
    void ReleasePendingCommandWaiters();
    // Ends a WaitForStreamsIdle when the streams are idle; stops an acquisition idle for the limit; idleTime_ms is
    // reset once beyond it.
    void CheckAcquisitionIdleTime(uint32_t& idleTime_ms) override;
    // Clears (locked) or sets cfWriteAccess on the transport-layer properties recorded in m_tlParamIndex. A missing
    // mandatory one throws the property tree's exception.
    virtual void SetTLParamsLocked(bool locked);
    // The acquisition's lock of the transport-layer properties (SetTLParamsLocked), and whether it is on.
    void SetLayoutAcquisitionActive(bool active) override;
    bool IsLayoutAcquisitionActive() override { return m_tlParamsLocked.load(std::memory_order_acquire); }
    int UpdateAutoControlAccess(HOBJ hAutoControlMode, HOBJ hAutoGainControl, HOBJ hAutoExposeControl) override;
    // The software gain and exposure control step for the request.
    void RunAutoControl(CProcHead& head) override;
    // The chunk's video channel into the request's information, when ChunkVideoChannel is readable.
    void UpdateVideoChannelFromChunk(CProcHead& head) override;
    // Writes what differs between data and the shadow to the camera, then the model's part; the shadow takes data.
    // 0, or the code of the error that ended it (the shadow then stays).
    int UpdateSensor(CData& data, CProcHead& head);

    // The firmware functions of the driver: not in this layout.
    int UpdateFirmware() override;
    int VerifyFirmwareChecksum() override;
    void ReleaseInternalBuffers() override;

protected:
    // Same arguments as CGenTLFunc. Throws EInternalError (-2124) when AcquisitionMode has no "SingleFrame".
    explicit CPelkanFunc(CDriver* pDriver);

    // ---- Hooks of the model layouts ----

    // The layout's part of ReadSettingFromDevice.
    virtual int SyncAutoGainControlFromDevice(HOBJ hSetting) = 0;
    // True: the layout took over the output change.
    virtual bool OnDigitalOutputModeCustom(int /*hList*/) { return false; }
    // The camera parameter part of the shadow as before any setting; the next request writes the camera.
    virtual void InvalidateAppliedSetting();
    // The model's own entries of the "Camera" list, and the handler of its property-changed method.
    virtual void CreateBaseCustom(HOBJ hList) = 0;
    virtual int CamPropHandler(int hComponent) = 0;
    // Lower bound of "Offset_pc".
    virtual double GetOffsetMin_pc() { return 0.0; }
    // True: the timing, analog or area-of-interest properties are made read-only whatever the camera allows.
    virtual bool AreTimingFeaturesReadOnly() { return false; }
    virtual bool AreAnalogFeaturesReadOnly() { return false; }
    virtual bool AreAOIFeaturesReadOnly() { return false; }
    // True: the "Offset_pc" range follows the sign of the black level range.
    virtual bool UseBlackLevelRangeForOffset() { return false; }
    // The model's own comparison of a request's setting with what it applied last; true: nothing of its own changed.
    virtual bool IsSettingUnchangedCustom(const CData& /*data*/, CProcHead& /*head*/) { return true; }
    // The model's writes after UpdateSensor's own.
    virtual void UpdateSensorCustom(CData& data, CProcHead& head) = 0;
    // True: UpdateSensor ends at once.
    virtual bool UpdateSensorPrologue() { return false; }
    // Hands a dispatched request with its data object to the acquisition engine (ProcessRequest); a request
    // without them leaves with rrError.
    virtual int HandOverRequest(CProcHead& head);
    // A request that leaves without reaching the acquisition, with rrError or rrRequestAborted: its result is queued
    // at the driver.
    virtual void FinishRequestUnprocessed(CProcHead& head, int32_t result);
    void AbortWaitForPendingRequests() override { ReleasePendingCommandWaiters(); }
    // "FileExchange" methods: -2127 (DMR_FEATURE_NOT_AVAILABLE) unless a model does the transfer.
    virtual int OnDoFileDownload(int hMethod);
    virtual int OnDoFileUpload(int hMethod);
    virtual int OnDoInstallFile(int hMethod);
    virtual int OnDoExecuteFile(int hMethod);
    virtual int OnDoFirmwareUpdate(int hMethod);

    void RegisterAdditionalRequestProperties(HOBJ hRequestList, RequestInfoItems& items) override;
    // The camera's PayloadSize as it is cached (0 without a readable one, or for a negative value); the same for
    // every stream.
    uint64_t GetStreamPayloadSize(uint32_t streamIndex) override;
    // The "System" lists "TransportLayer", "GenTL", "DeviceSpecificParameters", "AdvancedSettings", and
    // "AcquisitionMode" and "FileExchange" in the base list. A Ezv deletes "GenTL", "TransportLayer" and
    // "FileExchange" again and passes.
    void RegisterSystemSettings() override;
    // One "dltSystemSettings" class for each of the entries 14, 15 and 18 of "System" that exists.
    void WriteSettingListCode(CodeGenerationData& output) override;

    // The adapter list, destinations and time limit of WaitForDeviceOnNetwork.
    DeviceOnNetworkWaitOptions m_networkWait;

    bool m_waitingForStreamsIdle = false;
    // Requests Execute accepted and the dispatch thread has not handed over yet, a waiter of
    // ReleasePendingCommandWaiters and its event; under the acquisition lock (GetAcquisitionLock), named apart from
    // the pending requests of CGenTLFunc.
    bool m_isWaitingForDispatch = false;
    uint64_t m_dispatchPendingCount = 0;
    CEvent m_dispatchDoneEvent;
    // Signalled when the streams are idle or the dispatch thread stops.
    CEvent m_streamsIdleEvent;
    GenApi::CEnumEntryPtr m_pAcquisitionModeSingleFrame;
    std::array<uint16_t, kTLParamCount> m_tlParamIndex;
    // Set by the acquisition's start, cleared by its stop; read by the post-processing thread.
    std::atomic<bool> m_tlParamsLocked{false};
    std::set<std::unique_ptr<ChunkNodePair>> m_chunkNodes;
    int64_t m_chunkSelectorValuePixelFormat = -1;
    int64_t m_chunkSelectorValueImage = -1;
    int64_t m_frameBurstStartSelectorValue = -1;
    HOBJ m_hCameraPropChangedMethod = INVALID_ID;
    HOBJ m_hSensorColorPattern = INVALID_ID;
    CameraFeatures m_features;
    DigitalIOFeatures m_ioFeatures;
    int32_t m_bayerParity = -1;
    double m_offsetScale = 1.0;
    double m_offsetMin_pc = -100.0;
    int64_t m_frameStartSelectorValue = 0;
    int64_t m_frameStartSecondValue = 0;
    std::set<uint32_t> m_captureFormats;
    CThread m_dispatchThread;
    CRQItemQueue m_requestQueue{CRQItemQueue::kUnlimitedCapacity, nullptr, CRQItemQueue::kOverflowReject};
    CData m_appliedSetting;
    std::set<std::unique_ptr<LineRecord>> m_lineRecords;
    std::set<std::unique_ptr<TriggerSelectorRecord>> m_triggerSelectorRecords;
    HOBJ m_hIOSubSystem = INVALID_ID;
    HOBJ m_hDigitalOutputs = INVALID_ID;
    HOBJ m_hDigitalInputs = INVALID_ID;
    HOBJ m_hIOFurtherList = INVALID_ID;
    std::vector<int64_t> m_gainSelectorValues;
    // Per trigger selector, as the camera had them when the lists were built; the first 15 selectors only.
    std::array<TriggerSelectorSetting, kTriggerSelectorSettingCount> m_triggerSelectorSettings{};
    // Entry handles of the system lists this object created; INVALID_ID until then.
    HOBJ m_hGenTLList = INVALID_ID;
    HOBJ m_hTransportLayerList = INVALID_ID;
    HOBJ m_hFileExchangeList = INVALID_ID;

private:
    static void* DispatchThreadEntry(void* pArgument);
    void ThreadDispatchRequests();
    // Clears the running flag, wakes the thread's wait and joins it.
    void StopDispatchThread();
    // One popped request: setting applied when changed, then handed over.
    void DispatchRequest(CProcHead& head);
    // The requests still queued leave with rrRequestAborted.
    void AbortQueuedRequests();
    // One request less pending; wakes a waiter at 0.
    void CountRequestHandedOver();
    void CreateCustomSystemElementsSteps();
};

} // namespace zv
