#include "gev/InterfaceModuleGEV.h"

#include "gev/DeviceModuleGEV.h"

#include "praxen/DeviceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/stringListHelpers.h"
#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/deviceNetworkHelpers.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/Socket.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

using namespace gevInterfaceRegisters;
using zv::GigEVision::UnicastDestination;

constexpr uint32_t kTLTypeGEV = 2;
constexpr uint32_t kTLVersionMajor = 2;
constexpr uint32_t kTLVersionMinor = 1;
constexpr uint32_t kDefaultCommandTimeoutMs = 200;
constexpr uint32_t kDefaultRetryCount = 3;
constexpr uint32_t kDefaultAcknowledgesExpected = 1;
constexpr uint32_t kDefaultAcknowledgeTimeoutMs = 20;
constexpr uint32_t kCommandIdle = 0xFFFFFFFF;
constexpr size_t kUnusedIPQueryBytesPerAddress = 16;
constexpr size_t kStringListEndBytes = 2;
// Implemented bits: every action command feature; the interface features of the device data and the switchover,
// ForceIP and its parameters (not the USB3 Vision GUID, the GenCP and USB3 Vision versions, the firmware update);
// the adapter's gateway, MAC, subnet, unicast discovery, MTU and link speed features.
constexpr uint32_t kImplementedActionBits = 0x1FFF;
constexpr uint32_t kImplementedDeviceBits = 0x01FFF87B;
constexpr uint32_t kImplementedAdapterBits = 0x1FFE;

uint32_t hostOrder(const std::string& text)
{
    return zv::networkToHostLong(zv::stringToIPv4(text));
}

// The host-order address at index of a list of dotted texts; 0 beyond it.
uint32_t addressAt(const std::vector<std::string>& list, uint32_t index)
{
    return index < list.size() ? hostOrder(list[index]) : 0;
}

uint32_t largestIndex(const std::vector<std::string>& list)
{
    return list.empty() ? 0 : static_cast<uint32_t>(list.size() - 1);
}

bool touches(uint64_t address, size_t size, uint64_t reg)
{
    return address < reg + 4 && address + size > reg;
}

} // namespace

InterfaceModuleGEV::InterfaceModuleGEV(const zv::NetworkInterfaceInfo& adapter, TrafficSim* pTrafficSim,
                                       UnicastDestinationMap destinations)
    : m_adapter(adapter), m_pTrafficSim(pTrafficSim), m_unicastDestinations(std::move(destinations))
{
    for (const std::string& address : m_adapter.addresses)
        m_unicastDestinations.try_emplace(hostOrder(address));
    {
        std::scoped_lock lock(GetRegisterLock());
        RegisterBlock& registers = Registers();
        registers.Write32(kImplemented0, registers.Read32(kImplemented0) | kImplementedActionBits);
        registers.Write32(kImplemented1, registers.Read32(kImplemented1) | kImplementedDeviceBits);
        registers.Write32(kImplemented2, registers.Read32(kImplemented2) | kImplementedAdapterBits);
        registers.WriteText(interfaceRegisters::kInterfaceID, interfaceRegisters::kInterfaceIDBytes,
                            MakeAdapterKey(m_adapter));
        registers.Write32(kGatewaySelector, 0);
        registers.Write32(kSubnetSelector, 0);
        registers.Write32(interfaceRegisters::kInterfaceType, kTLTypeGEV);
        registers.Write32(interfaceRegisters::kInterfaceTLVersionMajor, kTLVersionMajor);
        registers.Write32(interfaceRegisters::kInterfaceTLVersionMinor, kTLVersionMinor);
        registers.Write32(kCommandChannelTimeoutMs, kDefaultCommandTimeoutMs);
        registers.Write32(kCommandChannelRetryCount, kDefaultRetryCount);
        registers.Write32(kActionCommand, kCommandIdle);
        registers.Write32(kActionAcknowledgesExpected, kDefaultAcknowledgesExpected);
        registers.Write32(kActionAcknowledgeTimeoutMs, kDefaultAcknowledgeTimeoutMs);
        registers.Write32(kActionDestinationAddress,
                          addressAt(m_adapter.addresses, 0) | ~addressAt(m_adapter.netMasks, 0));
        registers.Write32(kActionDestinationPort, zv::GigEVision::kGVCPPort);
        registers.Write32(kForceIP, kCommandIdle);
        WriteAddressRegisters();
    }
    UpdateSelectedDeviceInfo();
    std::scoped_lock lock(GetRegisterLock());
    const auto selected = m_unicastDestinations.find(Registers().Read32(kSubnetAddress));
    if (selected == m_unicastDestinations.end() || selected->second.empty())
        return;
    const uint32_t length = static_cast<uint32_t>(selected->second.size());
    Registers().Write32(kUnicastDiscoveryCount, length);
    uint32_t index = Registers().Read32(kUnicastDiscoverySelector);
    if (index != 0 && index >= length) {
        index = length - 1;
        Registers().Write32(kUnicastDiscoverySelector, index);
    }
    WriteUnicastDestinationRegisters(selected->second, index);
}

InterfaceModuleGEV::~InterfaceModuleGEV()
{
    // The devices' heartbeat threads discover through this module: they end before its members go (the base
    // deletes the devices afterwards).
    for (const std::unique_ptr<DeviceModule>& pDevice : GetDevices()) {
        if (auto* pGEV = dynamic_cast<DeviceModuleGEV*>(pDevice.get()))
            pGEV->SetHeartbeatThreadRunning(false);
    }
}

void InterfaceModuleGEV::WriteAddressRegisters()
{
    RegisterBlock& registers = Registers();
    registers.Write64(kMACAddress, GetMAC());
    registers.Write32(kMTU, m_adapter.mtu);
    registers.Write32(kLinkSpeedMbits, m_adapter.linkSpeed);
    registers.Write32(kGatewaySelectorMaximum, largestIndex(m_adapter.gateways));
    registers.Write32(kSubnetSelectorMaximum, largestIndex(m_adapter.addresses));
    if (registers.Read32(kGatewaySelector) > largestIndex(m_adapter.gateways))
        registers.Write32(kGatewaySelector, 0);
    if (registers.Read32(kSubnetSelector) > largestIndex(m_adapter.addresses))
        registers.Write32(kSubnetSelector, 0);
    const uint32_t subnet = registers.Read32(kSubnetSelector);
    registers.Write32(kGateway, addressAt(m_adapter.gateways, registers.Read32(kGatewaySelector)));
    registers.Write32(kSubnetAddress, addressAt(m_adapter.addresses, subnet));
    registers.Write32(kSubnetMask, addressAt(m_adapter.netMasks, subnet));
}

void InterfaceModuleGEV::WriteUnicastDestinationRegisters(const std::vector<UnicastDestination>& list, uint32_t index)
{
    const UnicastDestination destination =
        index < list.size() ? list[index] : UnicastDestination{0, zv::GigEVision::kGVCPPort};
    Registers().Write32(kUnicastDiscoveryAddress, destination.address);
    Registers().Write32(kUnicastDiscoveryPort, destination.port);
}

std::vector<UnicastDestination>* InterfaceModuleGEV::SelectedUnicastList()
{
    const auto selected = m_unicastDestinations.find(Registers().Read32(kSubnetAddress));
    return selected == m_unicastDestinations.end() ? nullptr : &selected->second;
}

uint64_t InterfaceModuleGEV::GetMAC() const
{
    return zv::makeUInt64(m_adapter.macHigh, m_adapter.macLow);
}

std::string InterfaceModuleGEV::GetAdapterKey() const
{
    return GetInfoString(INTERFACE_INFO_MAC_STRING) + "_" + GetInfoString(INTERFACE_INFO_NAME);
}

void InterfaceModuleGEV::OnWrite(uint64_t address, size_t size)
{
    // With the register lock held (the port's write).
    if (DeviceModuleGEV* pDevice = SelectedDevice()) {
        RegisterBlock& registers = Registers();
        if (touches(address, size, kSwitchoverEnable))
            pDevice->SetSwitchoverEnable(registers.Read32(kSwitchoverEnable) != 0);
        if (touches(address, size, kSwitchoverKey))
            pDevice->SetSwitchoverKey(registers.Read32(kSwitchoverKey));
        if (touches(address, size, kCommandChannelRetryCount))
            pDevice->GetGVCPClient()->retryCount_ = registers.Read32(kCommandChannelRetryCount);
        if (touches(address, size, kCommandChannelTimeoutMs))
            pDevice->SetLinkCommandTimeout(registers.Read32(kCommandChannelTimeoutMs));
    }
    if (touches(address, size, kActionCommand) && Registers().Read32(kActionCommand) != kCommandIdle)
        m_actionRequested = true;
    if (touches(address, size, kForceIP) && Registers().Read32(kForceIP) != kCommandIdle)
        m_forceIPRequested = true;
    std::vector<UnicastDestination>* pList = m_unicastDestinations.empty() ? nullptr : SelectedUnicastList();
    if (pList != nullptr) {
        RegisterBlock& registers = Registers();
        if (touches(address, size, kUnicastDiscoveryCount)) {
            // The description allows 0 to 32; a larger raw write is cut there so that no list can grow unbounded.
            const uint32_t count = std::min(registers.Read32(kUnicastDiscoveryCount), kLargestUnicastDiscoveryCount);
            registers.Write32(kUnicastDiscoveryCount, count);
            pList->resize(count, UnicastDestination{0, zv::GigEVision::kGVCPPort});
            SaveUnicastDiscoveryDestinations();
            if (count != 0) {
                registers.Write32(kUnicastDiscoverySelector, count - 1);
                WriteUnicastDestinationRegisters(*pList, count - 1);
            }
        }
        const uint32_t index = registers.Read32(kUnicastDiscoverySelector);
        if (touches(address, size, kUnicastDiscoverySelector))
            WriteUnicastDestinationRegisters(*pList, index);
        if (touches(address, size, kUnicastDiscoveryAddress) || touches(address, size, kUnicastDiscoveryPort)) {
            if (index < pList->size()) {
                (*pList)[index] = UnicastDestination{registers.Read32(kUnicastDiscoveryAddress),
                                                     static_cast<uint16_t>(registers.Read32(kUnicastDiscoveryPort))};
                SaveUnicastDiscoveryDestinations();
            } else {
                // A selector beyond the list (after a subnet change, or an empty list): nothing to store.
                WriteUnicastDestinationRegisters(*pList, index);
            }
        }
    }
    InterfaceModule::OnWrite(address, size);
}

void InterfaceModuleGEV::SaveUnicastDiscoveryDestinations()
{
    SystemModule* pSystem = SystemModule::GetInstance();
    if (pSystem == nullptr)
        return;
    const std::string adapterKey = MakeAdapterKey(m_adapter);
    for (const auto& [address, list] : m_unicastDestinations)
        pSystem->SetIgnoredInterfaceInfo(MakeUnicastDestinationKey(adapterKey, zv::ipv4ToString(address)),
                                         FormatUnicastDestinations(list));
    pSystem->FileWriteIgnoredInterfacesInfo();
}

void InterfaceModuleGEV::WriteDeviceDetails(std::ostream& os, uint32_t index) const
{
    const auto* pDevice = dynamic_cast<const DeviceModuleGEV*>(GetAccessibleDevice(index));
    if (pDevice == nullptr)
        return;
    os << "(current IP: " << zv::ipv4ToString(pDevice->GetCurrentIP())
       << ", detected on interface IP: " << pDevice->GetParentInterfaceIPAddress() << ")";
}

std::string InterfaceModuleGEV::GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_MAC_STRING:
        return zv::macToString(static_cast<uint16_t>(m_adapter.macHigh), m_adapter.macLow);
    case INTERFACE_INFO_IP_STRINGLIST:
        return BuildStringList(m_adapter.addresses);
    case INTERFACE_INFO_NETMASK_STRINGLIST:
        return BuildStringList(m_adapter.netMasks);
    case INTERFACE_INFO_NAME:
        return m_adapter.interfaceName;
    case INTERFACE_INFO_UNUSED_IP_STRINGLIST:
        return BuildStringList(ProposeLinkLocalIPAddresses(m_adapter.addresses, m_adapter.netMasks));
    default:
        return InterfaceModule::GetInfoString(iInfoCmd);
    }
}

void InterfaceModuleGEV::GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
    case INTERFACE_INFO_DISPLAYNAME:
    case INTERFACE_INFO_TLTYPE:
    case INTERFACE_INFO_MAC_STRING:
    case INTERFACE_INFO_NAME:
        zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
        return;
    case INTERFACE_INFO_IP_STRINGLIST:
        zv::CopyStringListToUserBuffer(static_cast<char*>(pBuffer), piSize, m_adapter.addresses);
        return;
    case INTERFACE_INFO_NETMASK_STRINGLIST:
        zv::CopyStringListToUserBuffer(static_cast<char*>(pBuffer), piSize, m_adapter.netMasks);
        return;
    case INTERFACE_INFO_UNUSED_IP_STRINGLIST:
        // The proposal probes the network: only for a caller that offers room for at least one address.
        if (*piSize < kUnusedIPQueryBytesPerAddress) {
            *piSize = kUnusedIPQueryBytesPerAddress * m_adapter.addresses.size() + kStringListEndBytes;
            return;
        }
        zv::CopyStringListToUserBuffer(static_cast<char*>(pBuffer), piSize,
                                       ProposeLinkLocalIPAddresses(m_adapter.addresses, m_adapter.netMasks));
        return;
    case INTERFACE_INFO_MAC:
        zv::CopyValueToUserBuffer<uint64_t>(GetMAC(), pBuffer, piSize);
        return;
    case INTERFACE_INFO_IP:
        zv::CopyValueToUserBuffer<uint32_t>(addressAt(m_adapter.addresses, 0), pBuffer, piSize);
        return;
    case INTERFACE_INFO_NETMASK:
        zv::CopyValueToUserBuffer<uint32_t>(addressAt(m_adapter.netMasks, 0), pBuffer, piSize);
        return;
    case INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE: {
        uint32_t mode = 0;
        {
            std::scoped_lock lock(GetRegisterLock());
            mode = Registers().Read32(kAdvancedDeviceDiscoveryEnable);
        }
        zv::CopyValueToUserBuffer<uint32_t>(mode, pBuffer, piSize);
        return;
    }
    case INTERFACE_INFO_GATEWAY:
        zv::CopyValueToUserBuffer<uint32_t>(addressAt(m_adapter.gateways, 0), pBuffer, piSize);
        return;
    case INTERFACE_INFO_MTU:
        zv::CopyValueToUserBuffer<uint32_t>(m_adapter.mtu, pBuffer, piSize);
        return;
    case INTERFACE_INFO_LINK_SPEED:
        zv::CopyValueToUserBuffer<uint32_t>(m_adapter.linkSpeed, pBuffer, piSize);
        return;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                                  zv::InterfaceInfoCmdToString(iInfoCmd)));
    }
}

INFO_DATATYPE InterfaceModuleGEV::GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_MAC_STRING:
    case INTERFACE_INFO_NAME:
        return INFO_DATATYPE_STRING;
    case INTERFACE_INFO_MAC:
        return INFO_DATATYPE_UINT64;
    case INTERFACE_INFO_IP_STRINGLIST:
    case INTERFACE_INFO_NETMASK_STRINGLIST:
    case INTERFACE_INFO_UNUSED_IP_STRINGLIST:
        return INFO_DATATYPE_STRINGLIST;
    case INTERFACE_INFO_IP:
    case INTERFACE_INFO_NETMASK:
    case INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE:
    case INTERFACE_INFO_GATEWAY:
    case INTERFACE_INFO_MTU:
    case INTERFACE_INFO_LINK_SPEED:
        return INFO_DATATYPE_UINT32;
    default:
        return InterfaceModule::GetInfoDataType(iInfoCmd);
    }
}

void InterfaceModuleGEV::SetParam(INTERFACE_INFO_CMD iInfoCmd, const void* pBuffer, size_t* piSize)
{
    if (iInfoCmd != INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE) {
        InterfaceModule::SetParam(iInfoCmd, pBuffer, piSize);
        return;
    }
    const size_t given = (pBuffer == nullptr || piSize == nullptr) ? 0 : *piSize;
    if (given < sizeof(uint32_t))
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid buffer size. Needed %d bytes, got %d",
                                                  static_cast<int>(sizeof(uint32_t)), static_cast<int>(given)));
    uint32_t mode = 0;
    std::memcpy(&mode, pBuffer, sizeof(mode));
    std::scoped_lock lock(GetRegisterLock());
    Registers().Write32(kAdvancedDeviceDiscoveryEnable, mode);
}

DeviceModuleGEV* InterfaceModuleGEV::SelectedDevice() const
{
    const uint32_t index = Registers().Read32(interfaceRegisters::kDeviceSelector);
    if (index >= GetDevices().size())
        return nullptr;
    return dynamic_cast<DeviceModuleGEV*>(GetDevices()[index].get());
}

void InterfaceModuleGEV::UpdateSelectedDeviceInfo()
{
    InterfaceModule::UpdateSelectedDeviceInfo();
    std::scoped_lock lock(GetRegisterLock());
    RegisterBlock& registers = Registers();
    registers.Write32(interfaceRegisters::kDeviceType, kTLTypeGEV);
    if (const DeviceModuleGEV* pDevice = SelectedDevice()) {
        const auto& ack = pDevice->GetDiscoveryData().ack;
        registers.Write32(kGevVersionMajor, ack.specVersionMajor);
        registers.Write32(kGevVersionMinor, ack.specVersionMinor);
        registers.Write32(kDeviceTLVersionMajor, ack.specVersionMajor);
        registers.Write32(kDeviceTLVersionMinor, ack.specVersionMinor);
        registers.WriteFullText(interfaceRegisters::kDeviceVendorName, interfaceRegisters::kDeviceVendorNameBytes,
                                pDevice->GetManufacturerName());
        registers.Write32(kCommandChannelTimeoutMs, pDevice->GetGVCPClient()->ackTimeout_ms_);
        registers.Write32(kCommandChannelRetryCount, pDevice->GetGVCPClient()->retryCount_);
        registers.Write32(kSwitchoverSupported,
                          (pDevice->GetGVCPCapability() & gevBootstrap::kCapabilitySwitchover) != 0 ? 1 : 0);
        registers.Write32(kSwitchoverEnable, pDevice->IsSwitchoverEnabled() ? 1 : 0);
        registers.Write32(kSwitchoverKey, pDevice->GetSwitchoverKey());
        registers.Write32(kDeviceIPAddress, pDevice->GetCurrentIP());
        registers.Write32(kDeviceSubnetMask, pDevice->GetCurrentSubnetMask());
        registers.Write64(kDeviceMACAddress, pDevice->GetMAC());
        registers.Write32(kDeviceCCSP, pDevice->GetGVCPPort());
        registers.Write32(kParentInterfaceIPAddress, pDevice->GetParentInterfaceIPAddressValue());
        registers.Write32(kParentInterfaceSubnetMask, pDevice->GetParentInterfaceSubnetMaskValue());
    }
    WriteAddressRegisters();
}

void InterfaceModuleGEV::FillSystemInterfaceInfo(SystemRegisters& registers)
{
    const auto fill = [&](INTERFACE_INFO_CMD command, uint64_t address, size_t bytes) {
        size_t size = bytes;
        GetInfoValue(command, registers.At(address, bytes), &size);
    };
    fill(INTERFACE_INFO_MAC, gevSystemRegisters::kInterfaceMACAddress, sizeof(uint64_t));
    fill(INTERFACE_INFO_IP, gevSystemRegisters::kInterfaceDefaultIPAddress, sizeof(uint32_t));
    fill(INTERFACE_INFO_NETMASK, gevSystemRegisters::kInterfaceDefaultSubnetMask, sizeof(uint32_t));
    fill(INTERFACE_INFO_GATEWAY, gevSystemRegisters::kInterfaceDefaultGateway, sizeof(uint32_t));
    fill(INTERFACE_INFO_MTU, gevSystemRegisters::kInterfaceMTU, sizeof(uint32_t));
    fill(INTERFACE_INFO_LINK_SPEED, gevSystemRegisters::kInterfaceLinkSpeed, sizeof(uint32_t));
}

bool InterfaceModuleGEV::UpdateAdapter(const zv::NetworkInterfaceInfo& adapter)
{
    if (zv::hasSameAddressConfiguration(adapter, m_adapter))
        return false;
    std::unique_lock adapterLock(m_adapterLock);
    m_adapter.flag = adapter.flag;
    m_adapter.addresses = adapter.addresses;
    m_adapter.gateways = adapter.gateways;
    m_adapter.netMasks = adapter.netMasks;
    m_adapter.macHigh = adapter.macHigh;
    m_adapter.macLow = adapter.macLow;
    m_adapter.mtu = adapter.mtu;
    m_adapter.linkSpeed = adapter.linkSpeed;
    m_adapter.interfaceName = adapter.interfaceName;
    m_adapter.displayName = adapter.displayName;
    adapterLock.unlock();
    std::scoped_lock lock(GetRegisterLock());
    WriteAddressRegisters();
    return true;
}

bool InterfaceModuleGEV::RefreshAdapterIfNoAddress()
{
    if (FirstAdapterAddress(m_adapter) != 0)
        return false;
    std::vector<zv::NetworkInterfaceInfo> adapters;
    GetGEVNetworkInterfaces(adapters);
    const std::string key = GetAdapterKey();
    for (const zv::NetworkInterfaceInfo& adapter : adapters) {
        if (MakeAdapterKey(adapter) == key)
            return UpdateAdapter(adapter);
    }
    return false;
}

void InterfaceModuleGEV::OnOpen()
{
    auto pClient = std::make_shared<zv::GigEVision::GigEVisionClient>(zv::producerLogWriter());
    ApplyGEVClientHooks(*pClient);
    std::scoped_lock lock(m_adapterLock);
    m_pClient = std::move(pClient);
}

void InterfaceModuleGEV::OnClosed()
{
    std::shared_ptr<zv::GigEVision::GigEVisionClient> pGone;
    std::scoped_lock lock(m_adapterLock);
    pGone = std::move(m_pClient);
}
