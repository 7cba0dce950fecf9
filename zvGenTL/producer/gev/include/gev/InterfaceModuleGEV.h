#pragma once

#include "gev/gevAdapters.h"

#include "praxen/InterfaceModule.h"

#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/GigEVisionClient.h"
#include "osAbstraction/NetworkInterfaceInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class DeviceModuleGEV;
class TrafficSim;

// Register addresses of the System module's GigE Vision features.
namespace gevSystemRegisters {
inline constexpr uint64_t kGevVersionMajor = 0x2000304;
inline constexpr uint64_t kGevVersionMinor = 0x2000308;
inline constexpr uint64_t kInterfaceMACAddress = 0x2000518;
inline constexpr uint64_t kInterfaceDefaultIPAddress = 0x2000520;
inline constexpr uint64_t kInterfaceDefaultSubnetMask = 0x2000524;
inline constexpr uint64_t kInterfaceDefaultGateway = 0x2000528;
inline constexpr uint64_t kInterfaceMTU = 0x200052C;
inline constexpr uint64_t kInterfaceLinkSpeed = 0x2000530;
inline constexpr uint64_t kImplemented0 = 0x80000000;
inline constexpr uint64_t kImplemented1 = 0x80000004;
inline constexpr uint64_t kImplemented2 = 0x80000008;
inline constexpr uint64_t kImplemented3 = 0x8000000C;
inline constexpr uint64_t kImplemented4 = 0x80000010;
} // namespace gevSystemRegisters

// Register addresses of the GigE Vision interface module (its description's register map).
namespace gevInterfaceRegisters {
inline constexpr uint64_t kGatewaySelector = 0x1000100;
inline constexpr uint64_t kSubnetSelector = 0x1000104;
inline constexpr uint64_t kUnicastDiscoveryCount = 0x1000108;
inline constexpr uint64_t kUnicastDiscoverySelector = 0x100010C;
inline constexpr uint64_t kUnicastDiscoveryAddress = 0x1000110;
inline constexpr uint64_t kUnicastDiscoveryPort = 0x1000114;
inline constexpr uint64_t kAdvancedDeviceDiscoveryEnable = 0x1000118;
inline constexpr uint64_t kCommandChannelTimeoutMs = 0x100012C;
inline constexpr uint64_t kCommandChannelRetryCount = 0x1000130;
inline constexpr uint64_t kSwitchoverEnable = 0x1000134;
inline constexpr uint64_t kSwitchoverKey = 0x1000138;
inline constexpr uint64_t kForceIP = 0x100013C;
inline constexpr uint64_t kForceIPAddress = 0x1000140;
inline constexpr uint64_t kForceSubnetMask = 0x1000144;
inline constexpr uint64_t kForceGateway = 0x1000148;
inline constexpr uint64_t kActionCommand = 0x1000150;
inline constexpr uint64_t kActionDeviceKey = 0x1000154;
inline constexpr uint64_t kActionGroupKey = 0x1000158;
inline constexpr uint64_t kActionGroupMask = 0x100015C;
inline constexpr uint64_t kActionScheduledTimeEnable = 0x1000160;
inline constexpr uint64_t kActionScheduledTime = 0x1000164;
inline constexpr uint64_t kActionDestinationAddress = 0x100016C;
inline constexpr uint64_t kActionDestinationPort = 0x1000170;
inline constexpr uint64_t kActionAcknowledgeEnable = 0x1000174;
inline constexpr uint64_t kActionAcknowledgesExpected = 0x1000178;
inline constexpr uint64_t kActionAcknowledgeTimeoutMs = 0x100017C;
inline constexpr uint64_t kActionAcknowledgesReceived = 0x20004A0;
inline constexpr uint64_t kActionAcknowledgesFailed = 0x20004A4;
inline constexpr uint64_t kGatewaySelectorMaximum = 0x2000000;
inline constexpr uint64_t kSubnetSelectorMaximum = 0x2000004;
inline constexpr uint64_t kGateway = 0x200021C;
inline constexpr uint64_t kMACAddress = 0x2000220;
inline constexpr uint64_t kSubnetAddress = 0x2000228;
inline constexpr uint64_t kSubnetMask = 0x200022C;
inline constexpr uint64_t kMTU = 0x2000230;
inline constexpr uint64_t kLinkSpeedMbits = 0x2000234;
inline constexpr uint64_t kDeviceTLVersionMajor = 0x2000348;
inline constexpr uint64_t kDeviceTLVersionMinor = 0x200034C;
inline constexpr uint64_t kGevVersionMajor = 0x2000360;
inline constexpr uint64_t kGevVersionMinor = 0x2000364;
inline constexpr uint64_t kSwitchoverSupported = 0x2000378;
inline constexpr uint64_t kDeviceMACAddress = 0x2000380;
inline constexpr uint64_t kDeviceIPAddress = 0x2000388;
inline constexpr uint64_t kDeviceSubnetMask = 0x200038C;
inline constexpr uint64_t kDeviceCCSP = 0x2000390;
inline constexpr uint64_t kParentInterfaceIPAddress = 0x2000394;
inline constexpr uint64_t kParentInterfaceSubnetMask = 0x2000398;
inline constexpr uint64_t kImplemented0 = 0x80000000;
inline constexpr uint64_t kImplemented1 = 0x80000004;
inline constexpr uint64_t kImplemented2 = 0x80000008;
// The unicast list of one address holds at most this many destinations (the description's limit).
inline constexpr uint32_t kLargestUnicastDiscoveryCount = 32;
} // namespace gevInterfaceRegisters

// The GenTL interface of one host network adapter: the adapter's addresses and the selected device's discovery
// data as registers, the custom information commands 1000-1011, the GVCP client of the open interface (discovery,
// ForceIP and action commands leave through it) and the adapter's unicast discovery destinations, kept in the
// System module's ignore table. Runs on the caller's thread under the producer's locking.
class InterfaceModuleGEV : public InterfaceModule
{
public:
    // pTrafficSim: the enumerator's dummy-packet sender, borrowed, handed to the device modules.
    InterfaceModuleGEV(const zv::NetworkInterfaceInfo& adapter, TrafficSim* pTrafficSim,
                       UnicastDestinationMap destinations);
    ~InterfaceModuleGEV() override;

    std::string GetTLType() const override { return "GEV"; }
    // The unicast destination registers, before the base's handling; notes an ACTION or ForceIP command.
    void OnWrite(uint64_t address, size_t size) override;
    // Under the global producer lock: a noted ACTION command (its failure thrown as ETLIOError after everything
    // else), then a noted ForceIP (failures only logged), then the base's work.
    void OnWriteCompleted() override;
    // "(current IP: <ip>, detected on interface IP: <ip>)" of the index-th accessible device.
    void WriteDeviceDetails(std::ostream& os, uint32_t index) const override;
    // The adapter's display name; its system name where the system gives none (Linux, the loopback adapter).
    std::string GetDisplayName() const override
    {
        return m_adapter.displayName.empty() ? m_adapter.interfaceName : m_adapter.displayName;
    }
    std::string GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const override;
    void GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const override;
    INFO_DATATYPE GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const override;
    // INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE only: a u32 at pBuffer; a null buffer or a size below 4 throws
    // ETLInvalidParameter "Invalid buffer size. Needed 4 bytes, got <size>" and stores nothing.
    void SetParam(INTERFACE_INFO_CMD iInfoCmd, const void* pBuffer, size_t* piSize) override;
    void UpdateSelectedDeviceInfo() override;
    bool UpdateDeviceList(uint64_t timeoutMs) override;
    void FillSystemInterfaceInfo(SystemRegisters& registers) override;

    // False and nothing changed when adapter has the same address configuration; otherwise the record and the
    // address registers follow it (the destination lists stay). True then.
    bool UpdateAdapter(const zv::NetworkInterfaceInfo& adapter);
    // When the first address is 0: the adapter read again by its key and UpdateAdapter; false otherwise.
    bool RefreshAdapterIfNoAddress();
    // Every destination list into the System module's ignore table, then its file (no System module: nothing).
    void SaveUnicastDiscoveryDestinations();
    zv::GigEVision::GigEVisionClient* GetClient() const { return m_pClient.get(); }
    TrafficSim* GetTrafficSim() const { return m_pTrafficSim; }
    const zv::NetworkInterfaceInfo& GetAdapter() const { return m_adapter; }
    const UnicastDestinationMap& GetUnicastDestinations() const { return m_unicastDestinations; }
    using DiscoveryResults = std::vector<zv::GigEVision::GVCPDiscoveryACKData>;
    // The discovery rounds from every adapter address (broadcast, configured unicast destinations, ports the answers
    // announce), at the same time on threads of their own; for every answer the adapter address and mask it is
    // attributed to. Each round waits up to timeoutMs; announced ports are asked in a later wave, once the answers
    // that announce them came. The device list stays.
    void DiscoverDevices(DiscoveryResults& results, uint32_t timeoutMs, std::vector<std::string>& parentAddresses,
                         std::vector<std::string>& parentMasks);
    // Appends the answers of one unicast exchange that results does not hold yet (same MAC and serial number).
    void DiscoverDevicesByUnicast(DiscoveryResults& results, uint32_t timeoutMs, const std::string& address,
                                  const std::set<zv::GigEVision::UnicastDestination>& destinations);
    // The first answer of the device (DeviceModuleGEV::IsAnswerOf); the end of the list when there is none.
    static DiscoveryResults::iterator FindDiscoveryRecordOf(DiscoveryResults& results, const DeviceModuleGEV& device);
    // The adapter key of the module's own information: "<INTERFACE_INFO_MAC_STRING>_<INTERFACE_INFO_NAME>".
    std::string GetAdapterKey() const;

protected:
    void OnOpen() override;
    void OnClosed() override;

private:
    // DiscoverDevices from these adapter addresses and masks through pClient (null: no broadcast, no unicast).
    void DiscoverDevicesFrom(zv::GigEVision::GigEVisionClient* pClient, const std::vector<std::string>& addresses,
                             const std::vector<std::string>& masks, DiscoveryResults& results, uint32_t timeoutMs,
                             std::vector<std::string>& parentAddresses, std::vector<std::string>& parentMasks);
    void DiscoverDevicesByUnicastWith(zv::GigEVision::GigEVisionClient* pClient, DiscoveryResults& results,
                                      uint32_t timeoutMs, const std::string& address,
                                      const std::set<zv::GigEVision::UnicastDestination>& destinations);
    // Appends the answers that results does not hold yet (same MAC and serial number); one dropped is logged when
    // isLogging.
    static void AppendNewUnicastAnswers(DiscoveryResults& results,
                                        const std::vector<zv::GigEVision::GVCPDiscoveryACKData>& answers,
                                        bool isLogging);
    // With the register lock held.
    void WriteAddressRegisters();
    void WriteUnicastDestinationRegisters(const std::vector<zv::GigEVision::UnicastDestination>& list, uint32_t index);
    std::vector<zv::GigEVision::UnicastDestination>* SelectedUnicastList();
    uint64_t GetMAC() const;
    // The device at DeviceSelector; null without one. With the register lock held.
    DeviceModuleGEV* SelectedDevice() const;
    // The noted ACTION command; the failure text, empty on success.
    std::string RunActionCommand();
    void RunForceIP();

    zv::NetworkInterfaceInfo m_adapter;
    // Guards m_pClient and the address lists of m_adapter against the heartbeat threads' discoveries, which hold
    // no producer lock; writers also hold the global producer lock, so readers under that lock need not take it.
    mutable std::mutex m_adapterLock;
    // Shared with a discovery that runs while the producer lock is released, so that closing the interface
    // meanwhile leaves that discovery's client alive.
    std::shared_ptr<zv::GigEVision::GigEVisionClient> m_pClient;
    TrafficSim* const m_pTrafficSim;
    UnicastDestinationMap m_unicastDestinations;
    // Commands noted by OnWrite for OnWriteCompleted.
    std::atomic<bool> m_actionRequested{false};
    std::atomic<bool> m_forceIPRequested{false};
};
