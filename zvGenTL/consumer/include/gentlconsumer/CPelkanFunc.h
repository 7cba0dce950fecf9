#pragma once

#include "driverframework/CRQItem.h"
#include "gentlcommon/GigEVisionClient.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/CGenTLFuncData.h"
#include "gentlconsumer/pelkanFeatureBlocks.h"
#include "osAbstraction/NetworkInterfaceInfo.h"

#include <genapi/GenApi.h>

#include <array>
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
    // Hands the entries 14, 15 and 18 of "System" that exist to writeLocator with "dltSystemSettings".
    using LocatorCodeWriter = std::function<void(HOBJ hList, const std::string& listType, const std::string& prefix)>;
    void WriteSettingLocatorCode(const LocatorCodeWriter& writeLocator);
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

    // The adapter list, destinations and time limit of WaitForDeviceOnNetwork.
    DeviceOnNetworkWaitOptions m_networkWait;

    bool m_waitingForStreamsIdle = false;
    bool m_waitingForPendingRequests = false;
    GenApi::CEnumEntryPtr m_pAcquisitionModeSingleFrame;
    std::array<uint16_t, kTLParamCount> m_tlParamIndex;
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
    // Entry handles of the system lists this object created; INVALID_ID until then.
    HOBJ m_hGenTLList = INVALID_ID;
    HOBJ m_hTransportLayerList = INVALID_ID;
    HOBJ m_hFileExchangeList = INVALID_ID;

private:
    static void* DispatchThreadEntry(void* pArgument);
    void ThreadDispatchRequests();
    // Clears the running flag, wakes the thread's wait and joins it.
    void StopDispatchThread();
    void CreateCustomSystemElementsSteps();
};

} // namespace zv
