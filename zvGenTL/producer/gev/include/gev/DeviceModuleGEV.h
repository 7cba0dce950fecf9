#pragma once

#include "gev/GenTLDeviceEventGEV.h"

#include "praxen/DeviceModule.h"

#include "gentlcommon/GigEVisionClient.h"
#include "gentlcommon/gvcpPackets.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class DeviceAccessLock;
class InterfaceModuleGEV;
class TrafficSim;

// Register addresses of the GigE Vision device module (its description's register map).
namespace gevDeviceRegisters {
inline constexpr uint64_t kLinkCommandTimeoutUs = 0x1000004;
inline constexpr uint64_t kLinkCommandTimeoutCheckGranularity = 0x1000008;
inline constexpr uint64_t kLinkCommandRetryCount = 0x100000C;
inline constexpr uint64_t kDeviceUserID = 0x20000C4;
inline constexpr size_t kDeviceUserIDBytes = 64;
inline constexpr uint64_t kDeviceVersion = 0x2000184;
inline constexpr size_t kDeviceVersionBytes = 64;
inline constexpr uint64_t kDeviceManufacturerInfo = 0x20001D4;
inline constexpr size_t kDeviceManufacturerInfoBytes = 64;
inline constexpr uint64_t kDeviceDisplayName = 0x2000218;
inline constexpr size_t kDeviceDisplayNameBytes = 64;
inline constexpr uint64_t kMACAddress = 0x2000264;
inline constexpr uint64_t kIPAddress = 0x200026C;
inline constexpr uint64_t kSubnetMask = 0x2000270;
inline constexpr uint64_t kGateway = 0x2000274;
inline constexpr uint64_t kCCSP = 0x2000278;
inline constexpr uint64_t kParentInterfaceIPAddress = 0x200027C;
inline constexpr uint64_t kParentInterfaceSubnetMask = 0x2000280;
inline constexpr uint64_t kGevVersionMajor = 0x2000284;
inline constexpr uint64_t kGevVersionMinor = 0x2000288;
inline constexpr uint64_t kImplemented0 = 0x80000000;
inline constexpr uint64_t kImplemented1 = 0x80000004;
inline constexpr uint64_t kImplemented2 = 0x80000008;
} // namespace gevDeviceRegisters

// GigE Vision bootstrap registers and capability bits the device module uses.
namespace gevBootstrap {
inline constexpr uint32_t kUserDefinedName = 0x00E8;
inline constexpr uint32_t kUserDefinedNameBytes = 16;
inline constexpr uint32_t kNetworkInterfaceCount = 0x0600;
inline constexpr uint32_t kLinkSpeed0 = 0x0670;
inline constexpr uint32_t kMessageChannelCount = 0x0900;
inline constexpr uint32_t kStreamChannelCount = 0x0904;
inline constexpr uint32_t kGVSPCapability = 0x092C;
inline constexpr uint32_t kMessageChannelCapability = 0x0930;
inline constexpr uint32_t kGVCPCapability = 0x0934;
inline constexpr uint32_t kHeartbeatTimeout = 0x0938;
inline constexpr uint32_t kTimestampFrequencyHigh = 0x093C;
inline constexpr uint32_t kTimestampFrequencyLow = 0x0940;
inline constexpr uint32_t kGVCPConfiguration = 0x0954;
inline constexpr uint32_t kPendingTimeout = 0x0958;
inline constexpr uint32_t kGVSPConfiguration = 0x0960;
inline constexpr uint32_t kIEEE1588ExtendedCapability = 0x0974;
inline constexpr uint32_t kIEEE1588SupportedProfiles = 0x0978;
inline constexpr uint32_t kCCP = 0x0A00;
inline constexpr uint32_t kMCP = 0x0B00;
inline constexpr uint32_t kMCDA = 0x0B10;
inline constexpr uint32_t kMCSP = 0x0B1C;
inline constexpr uint32_t kLastMessageChannelRegister = 0x0B1B;
// Writes below this address may concern the producer's own state.
inline constexpr uint32_t kEndOfHookedRegisters = 0xA000;
inline constexpr uint32_t kCapabilityConcatenation = 0x00000001;
inline constexpr uint32_t kCapabilityWriteMem = 0x00000002;
inline constexpr uint32_t kCapabilityEvent = 0x00000008;
inline constexpr uint32_t kCapabilityEventData = 0x00000010;
inline constexpr uint32_t kCapabilityIEEE1588 = 0x00010000;
inline constexpr uint32_t kCapabilitySwitchover = 0x00200000;
inline constexpr uint32_t kCapabilityLinkSpeedRegister = 0x10000000;
inline constexpr uint32_t kMessageChannelSourcePortSupported = 0x80000000;
inline constexpr uint32_t kGVSPCapabilityTCP = 0x00000400;
inline constexpr uint32_t kLargestMemoryBlockBytes = 536;
} // namespace gevBootstrap

// When the heartbeat thread reads CCP: after thresholdMs without other control traffic, checking every intervalMs.
struct HeartbeatPeriod
{
    uint32_t thresholdMs;
    uint32_t intervalMs;

    bool operator==(const HeartbeatPeriod&) const = default;
};
// The threshold is timeoutMs / granularity (0 for granularity 0), the interval the threshold capped at 200 ms and
// never below 1 ms, so that a granularity of 0 cannot make the thread spin.
HeartbeatPeriod ComputeHeartbeatPeriod(uint32_t timeoutMs, uint32_t granularity);

// The URL text of one block of description-URL bytes: up to its first NUL, at most the block.
std::string URLTextOfBlock(const uint8_t* pBlock, size_t size);
// The record a manifest entry's first word gives: scheme unset, file and schema version from the word, both flags set.
zv::PortURLInfo ManifestEntryTemplate(uint32_t highWord);
// Appends one record per valid URL of texts (parsed as one string list): scheme, address, size, file name, hash
// and URL text from the parse, the versions from the template where it has them.
void AppendURLInfoRecords(std::vector<zv::PortURLInfo>& urls, const std::vector<std::string>& texts,
                          const zv::PortURLInfo& templateRecord, const ILogMsgWriter* pLogWriter);

// What a device module takes from its discovery record, without any packet: the texts, each read within its
// field, the MAC text, the device ID "<serial>_<model>(<MAC>)" and the base name of the device's log writer.
struct DiscoveryRecordTexts
{
    std::string serialNumber;
    std::string modelName;
    std::string manufacturerName;
    std::string deviceVersion;
    std::string manufacturerSpecificInformation;
    std::string userDefinedName;
    std::string macText;
    std::string deviceID;
    std::string logWriterBaseName;
};
DiscoveryRecordTexts DescribeDiscoveryRecord(const zv::GigEVision::GVCPDiscoveryACKData& record);

// The GenTL device of one GigE Vision camera found by discovery: its GVCP client (every register and memory access
// to the camera), the capability bootstrap, opening in the three access modes under the device's named access locks,
// the message channel, the access status, the remote-device port's register and memory access and the device
// parameters. The interface module that found the device owns it; application threads call it under the producer's
// locking, and every GVCP transaction is serialised by the client.
class DeviceModuleGEV : public DeviceModule
{
public:
    // answer: the discovery acknowledge and the port it came from; deviceIndex names the log writer; the texts are
    // the adapter address through which the device answered.
    DeviceModuleGEV(const zv::GigEVision::GVCPDiscoveryACKData& answer, uint64_t deviceIndex,
                    InterfaceModuleGEV* pParent, TrafficSim* pTrafficSim, const std::string& adapterAddress,
                    const std::string& adapterNetMask);
    ~DeviceModuleGEV() override;

    std::string GetTLType() const override { return "GEV"; }
    // LinkCommandTimeout, zvLinkCommandTimeoutCheckGranularity and LinkCommandRetryCount, then the base's refresh.
    void OnWrite(uint64_t address, size_t size) override;
    void OnStreamClosing(uint32_t index, zv::DataStreamModule* pStream) override;
    std::string GetInfoString(DEVICE_INFO_CMD iInfoCmd) override;
    void GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) override;
    INFO_DATATYPE GetInfoDataType(DEVICE_INFO_CMD iInfoCmd) override;
    // The device parameters 6, 1001, 1011, 1030, 1031 and 1035; a short or missing buffer is refused.
    void SetParam(DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize) override;
    // The persistent IP settings 1005 to 1007 and the IP configuration bits 1024 and 1025 of one interface.
    void SetInterfaceParam(uint32_t interfaceIndex, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer,
                           size_t iSize) override;
    bool Close() override;
    zv::DataStreamModule* CreateStream(uint32_t index) override;
    int32_t GetCurrentAccessStatus() override;
    GenTLDeviceEvent* GetRemoteDeviceEvent() override { return &m_deviceEvent; }
    // TLIZV_DevGetInterfaceParam: interface 0 as GetInfoValue, other interfaces from their bootstrap registers.
    void GetInterfaceParam(uint32_t interfaceIndex, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                           size_t* piSize) override;
    uint64_t GetLinkSpeed() override { return m_linkSpeedBps; }
    std::string GetModelName() override;
    bool IsOpen() const override { return m_isOpen; }
    GC_ERROR Open(uint32_t accessFlags) override;
    bool SupportsErrorEvents() const override { return true; }
    bool SupportsMessageChannel() const override;
    // "Kestrow_Device_<MAC>_GVCP_Port".
    std::string GetRemotePortID() const override;
    // The manifest's entries (spec version 1.1 or later with the manifest capability), else the two URL registers.
    void DeviceGetURLs(std::vector<zv::PortURLInfo>& urls) override;
    // The two words of manifest entry index in host order; false (logged) when a read failed.
    bool ReadDocumentManifestTableEntry(uint32_t index, uint32_t& high, uint32_t& low);
    // Appends a record per valid URL of the two 512-byte texts at address, each read within its block.
    void BuildURLInfoList(std::vector<zv::PortURLInfo>& urls, uint32_t address, const zv::PortURLInfo& templateRecord);
    // The non-empty texts of the 512-byte blocks at address and address + 512 appended; their count.
    size_t ReadURLRegisters(uint32_t address, std::vector<std::string>& texts);
    void ReadRemote(uint64_t address, void* pBuffer, size_t* piSize) override;
    void WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize) override;
    zv::GigEVision::GigEVisionClient* GetGVCPClient() const override { return m_pClient.get(); }
    std::string GetParentInterfaceIPAddress() const override;

    // The remote accesses with the request-id policy of the port (even ids) or the client's own.
    void ReadRemoteMemory(uint64_t address, void* pBuffer, size_t* piSize, bool clientDefaultIds);
    void WriteRemoteMemory(uint64_t address, const void* pData, size_t* piSize, bool clientDefaultIds);
    // One register in host order. Failure: ETLIOError with throwOnError, else logged, *pOK false and 0.
    uint32_t GetRegister(uint32_t address, bool throwOnError, bool* pOK);
    // The capability bootstrap: 0, or the code of the failed GVCP capability read.
    int ReadStreamChannelCount();
    // Refills the information registers from the discovery answer.
    void UpdateDeviceInfoRegisters();
    // A newer discovery answer of this device, found through the adapter address parentAddress.
    void TakeOverDiscoveryAnswer(const zv::GigEVision::GVCPDiscoveryACKData& answer);
    void SetParentInterfaceIPAddress(const std::string& address);
    void SetParentInterfaceSubnetMask(const std::string& netMask);
    // LinkCommandTimeout = ms * 1000 µs and the client's acknowledge timeout = ms.
    void SetLinkCommandTimeout(uint32_t timeoutMs);

    const zv::GigEVision::GVCPDiscoveryACKData& GetDiscoveryData() const { return m_discoveryData; }
    // "%02x:..." of the discovery MAC.
    std::string GetMACText() const;
    uint64_t GetMAC() const;
    // Whether a discovery answer is this device's: the same MAC and serial number text, the two parts of its
    // device ID. Cameras of one MAC with different serials are different devices.
    bool IsAnswerOf(const zv::GigEVision::GVCPDiscoveryACKData& answer) const;
    uint32_t GetCurrentIP() const { return m_discoveryData.ack.currentIP; }
    uint32_t GetCurrentSubnetMask() const { return m_discoveryData.ack.currentSubnetMask; }
    uint16_t GetGVCPPort() const { return m_discoveryData.port; }
    // The discovery texts, each read within its field.
    std::string GetSerialNumber() const;
    std::string GetManufacturerName() const;
    std::string GetManufacturerSpecificInformation() const;
    std::string GetUserDefinedName() const;
    std::string GetDeviceVersion() const;
    uint32_t GetParentInterfaceIPAddressValue() const;
    uint32_t GetParentInterfaceSubnetMaskValue() const;
    bool IsGEVVersionAtLeast(uint16_t major, uint16_t minor) const;
    uint32_t GetGVCPCapability() const { return m_gvcpCapability; }
    // Raised on every loss of access: a stream that saw another value refreshes its channel registers. A count
    // instead of a walk over the streams, whose map the heartbeat thread cannot lock.
    uint64_t GetStreamDataEpoch() const { return m_streamDataEpoch.load(); }
    uint32_t GetMessageChannelCount() const { return m_messageChannelCount; }
    bool IsSwitchoverEnabled() const { return m_switchoverEnable; }
    uint32_t GetSwitchoverKey() const { return m_switchoverKey; }
    void SetSwitchoverEnable(bool enable) { m_switchoverEnable = enable; }
    void SetSwitchoverKey(uint32_t key) { m_switchoverKey = key; }
    bool IsPacketSizeAutoNegotiated() const { return m_autoNegotiatePacketSize; }
    uint8_t GetPacketSizeNegotiationMode() const { return m_packetSizeNegotiationMode; }
    DeviceAccessLock& GetDeviceAccessLock() const { return *m_pAccessLock; }
    TrafficSim* GetTrafficSim() const { return m_pTrafficSim; }
    GenTLDeviceEventGEV& GetDeviceEvent() { return m_deviceEvent; }

    // The GVCP configuration register and the client's request-id policy for the device's spec version and
    // capabilities; true when the heartbeat thread is needed (the device's heartbeat is not disabled).
    bool ConfigureGEVControlChannelConfigurationRegister();
    // Starts ("P_HB") or stops and joins the heartbeat thread; any other combination does nothing.
    void SetHeartbeatThreadRunning(bool run);
    bool IsHeartbeatThreadRunning() const;
    // After the application wrote the GVCP configuration register: the thread runs exactly while the heartbeat
    // disable bit is clear (spec version 1.1 or later).
    void RefreshHeartbeatThreadState();
    // The heartbeat timeout register (at least 50 ms; 3000 ms when unanswered); the idle time starts again.
    void UpdateHeartbeatTimeout();
    uint32_t GetHeartbeatTimeoutMs() const { return m_heartbeatTimeoutMs.load(); }
    // A discovery answer of this device that arrived through adapterAddress from port: the control channel follows
    // a new address or port, the discovery data and registers follow the answer, the description URLs are read
    // again, a lost device is back. An answer that is not IsAnswerOf this device changes nothing. Called by the
    // heartbeat thread and the interface's device-list update.
    void ReconnectControlChannelSocketIfNecessary(const zv::GigEVision::GVCPDiscoveryACKData& answer,
                                                  const std::string& adapterAddress, uint16_t port);
    // The answer window of the heartbeat's discovery after a loss of access (1100 ms); tests shorten it.
    void SetHeartbeatDiscoveryTimeoutMs(uint32_t timeoutMs) { m_heartbeatDiscoveryTimeoutMs = timeoutMs; }

    // 127.0.0.1 for a device at 127.0.0.1, else the adapter address (dotted).
    std::string GetLocalControlAddress() const;

    // Streams (DeviceModuleGEVStream.cpp).
    // The GVSP configuration register of a 2.0 device or later: 64-bit block IDs where possible; only logs.
    void ConfigureGEVStreamChannelsConfigurationRegister();
    // Whether a device of the maker's own range offers the RSS registers (their capability bit 0).
    bool HasCustomRSSRegisters(uint64_t mac);
    void ReadCustomRSSRegisters();
    bool IsTCPStreamingSupported() const { return (m_gvspCapability & gevBootstrap::kGVSPCapabilityTCP) != 0; }
    uint32_t GetGVSPCapability() const { return m_gvspCapability; }
    uint32_t GetRSSCapability() const { return m_rssCapability; }
    uint32_t GetRSSInterfaceVersion() const { return m_rssInterfaceVersion; }
    // Where the multi-core port table goes; 0 while the RSS registers were not read.
    uint32_t GetRSSConfigurationAddress() const { return m_rssConfigurationAddress; }
    uint32_t GetRSSMaxPorts() const { return m_rssMaxPorts; }

private:
    static void* HeartbeatThreadEntry(void* pDevice);
    void HeartbeatThread();
    // The heartbeat's CCP read: the access mode the device reports, or the one observed before.
    uint32_t ReadAccessModeForHeartbeat(uint32_t observed);
    // A change of the access mode seen by the heartbeat: the locks, the error event.
    void OnHeartbeatAccessChange(uint32_t before, uint32_t observed);
    // After a loss of access: finds the device again through the parent interface by MAC and serial number.
    void RediscoverAfterLoss();
    void DeliverPendingInitialErrorEvent();
    bool ReadNetworkInterfaceIPConfigBit(uint32_t address, uint32_t bit);
    int ReadGEVCapabilityRegister();
    void ReadGEVMessageChannelCapabilityRegister();
    void ReadGEVStreamChannelsCapabilityRegister();
    void ReadIEEE1588ExtendedCapabilityRegister();
    void ReadIEEE1588SupportedProfilesRegister();
    // The capability words the concatenated read fills; false when it failed.
    bool ReadBootstrapConcatenated();
    void ReadBootstrapSingly();
    void SetUpMessageChannel();
    uint16_t GetMessageChannelSourcePort();
    void RefreshMessageChannel();
    // The stream channel configuration bits of SCCx that the channel gets; the SCCx value read (0 when none).
    uint32_t ConfigureStreamChannelConfiguration(uint32_t index, bool acceptsConfigurationOption);
    // SCDAx and SCPx towards a port of this host, the source port's firewall opening and the packet size; throws
    // ETLGeneralError when SCPx cannot be read.
    void ConfigureStreamDestination(uint32_t index);
    // The packet size search with test packets to socket, under the client's transaction lock; the size written.
    uint16_t AutoNegotiateOptimalSCPSValue(uint32_t index, zv::Socket& socket);
    void ReadMemoryChunked(uint64_t address, uint8_t* pBuffer, size_t* piSize, int32_t requestIDMode);
    void WriteMemoryChunked(uint64_t address, const uint8_t* pData, size_t* piSize, int32_t requestIDMode);
    void ValidateAddressRange(uint64_t address, size_t size) const;
    [[noreturn]] void ThrowControlChannelError(uint16_t status, const char* operation, const char* direction,
                                               uint64_t address, uint32_t size) const;
    void RunPostWriteHooks(uint32_t address, size_t size);
    void WritePersistentIPRegister(const std::string& text, uint32_t registerAddress);
    void SetCurrentIPConfigurationBit(uint32_t interfaceIndex, uint32_t bit, bool enable);
    bool WriteRegisterChecked(uint32_t address, uint32_t value, uint16_t* pStatus);
    bool ReadRegisterChecked(uint32_t address, uint32_t* pValue, uint16_t* pStatus);

    zv::GigEVision::GVCPDiscoveryACKData m_discoveryData;
    std::unique_ptr<zv::GigEVision::GigEVisionClient> m_pClient;
    TrafficSim* const m_pTrafficSim;
    std::unique_ptr<DeviceAccessLock> m_pAccessLock;
    bool m_autoNegotiatePacketSize = true;
    uint8_t m_packetSizeNegotiationMode = 0;
    std::atomic<bool> m_isOpen{false};
    bool m_gvcpCapabilityRead = false;
    bool m_messageChannelCapabilityRead = false;
    bool m_ieee1588CapabilityRead = false;
    bool m_ieee1588ProfilesRead = false;
    // Milliseconds since the last successful control transaction; reset by every access.
    std::atomic<uint32_t> m_idleTimeMs{0};
    uint32_t m_gvcpCapability = 0;
    uint32_t m_messageChannelCapability = 0;
    uint32_t m_gvspCapability = 0;
    uint32_t m_ieee1588ExtendedCapability = 0;
    uint32_t m_ieee1588SupportedProfiles = 0;
    uint32_t m_messageChannelCount = 0;
    uint32_t m_rssCapability = 0;
    uint32_t m_rssInterfaceVersion = 0;
    uint32_t m_rssMaxPorts = 15;
    uint32_t m_rssConfigurationAddress = 0;
    std::atomic<uint64_t> m_linkSpeedBps{125000000};
    bool m_switchoverEnable = false;
    uint32_t m_switchoverKey = 0;

    // Observer of the client's message channel; attached after construction, detached before the client goes.
    GenTLDeviceEventGEV m_deviceEvent;
    // Serialises starting and stopping the heartbeat thread; never taken by that thread.
    std::mutex m_heartbeatControlLock;
    zv::CThread m_heartbeatThread;
    zv::CEvent m_heartbeatEvent;
    std::atomic<uint32_t> m_heartbeatTimeoutMs{0};
    std::atomic<uint32_t> m_heartbeatDiscoveryTimeoutMs{1100};
    // Serialises the reconnect of the heartbeat thread and of the device-list update, and guards
    // m_pendingInitialError. It stands in for the device lock there, which DevClose holds while Close joins the
    // heartbeat thread; taken before the client's and the register locks, never around a join.
    std::recursive_mutex m_reconnectLock;
    // An access loss seen before a consumer registered the error event: delivered once when it does.
    std::optional<std::pair<GC_ERROR, std::string>> m_pendingInitialError;
    std::atomic<uint64_t> m_streamDataEpoch{0};
};

// The dotted texts of a host-order address.
std::string GEVAddressText(uint32_t address);
