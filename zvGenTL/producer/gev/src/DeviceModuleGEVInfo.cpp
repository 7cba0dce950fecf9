// The device information commands of the GigE Vision device module.
#include "gev/DeviceModuleGEV.h"

#include "praxen/InterfaceModule.h"
#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/gigEVisionProtocol.h"

namespace {

using namespace gevBootstrap;

constexpr uint32_t kCapabilityUserDefinedName = 0x80000000;
// Addresses for network interface 0. For a further interface, its index times the stride is added:
// the persistent address of interface 2 is at 0x064C + 2 * 0x80 = 0x074C.
constexpr uint32_t kPersistentIPAddress = 0x064C;
constexpr uint32_t kPersistentSubnetMask = 0x065C;
constexpr uint32_t kPersistentGateway = 0x066C;
constexpr uint32_t kNetworkInterfaceStride = 0x80;
// The names ending in N are used as bases for interface 1 and up. For interface 0 the same facts
// come from the discovery answer, without a register access.
constexpr uint32_t kMACHighN = 0x0600;
constexpr uint32_t kMACLowN = 0x0604;
constexpr uint32_t kCapabilityN = 0x0608;
constexpr uint32_t kConfigurationN = 0x060C;
constexpr uint32_t kCurrentIPN = 0x061C;
constexpr uint32_t kCurrentSubnetMaskN = 0x062C;
constexpr uint32_t kCurrentGatewayN = 0x063C;
// These are shift counts from the least significant bit, as bitOf() expects them, not masks. The
// GigE Vision standard counts bits from the most significant end, so its bit 31 is 0 here.
constexpr uint32_t kIPConfigurationLLABit = 2;
constexpr uint32_t kIPConfigurationDHCPBit = 1;
constexpr uint32_t kIPConfigurationPersistentBit = 0;

// The bit has to be below 32, since a larger shift is undefined. For the value 0x6, bits 1 and 2
// are set and bit 0 is not.
bool bitOf(uint32_t value, uint32_t bit)
{
    return ((value >> bit) & 1U) != 0;
}

// Being marked as not returning, it can end a switch branch without a break, and the code after
// the switch can rely on a supported command.
[[noreturn]] void throwUnsupported(DEVICE_INFO_CMD iInfoCmd)
{
    throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section",
                                              static_cast<int>(iInfoCmd), zv::DeviceInfoCmdToString(iInfoCmd)));
}

// The IP configuration bit of a command 1020..1025, and whether it is a capability (else a configuration) bit.
bool ipConfigurationBitOf(DEVICE_INFO_CMD iInfoCmd, uint32_t& bit)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_SUPPORTS_IP_LLA:
    case DEVICE_INFO_CURRENT_IP_LLA:
        bit = kIPConfigurationLLABit;
        break;
    case DEVICE_INFO_SUPPORTS_IP_DHCP:
    case DEVICE_INFO_CURRENT_IP_DHCP:
        bit = kIPConfigurationDHCPBit;
        break;
    // Stands for the two persistent commands, but would accept any other command as well. Callers
    // must therefore pass only the six IP configuration commands.
    default:
        bit = kIPConfigurationPersistentBit;
        break;
    }
    // The result selects the register or field to test. DEVICE_INFO_SUPPORTS_IP_DHCP yields bit 1
    // and true, DEVICE_INFO_CURRENT_IP_LLA yields bit 2 and false.
    return iInfoCmd == DEVICE_INFO_SUPPORTS_IP_LLA || iInfoCmd == DEVICE_INFO_SUPPORTS_IP_DHCP ||
           iInfoCmd == DEVICE_INFO_SUPPORTS_IP_PERSISTENT;
}

} // namespace

// Gives the text form of a command for interface 0. The current addresses come from the stored
// discovery answer, so they are as recent as that answer, while the persistent ones are not part
// of it and go through GetRegister(). Commands not handled here are left to the base class.
std::string DeviceModuleGEV::GetInfoString(DEVICE_INFO_CMD iInfoCmd)
{
    const auto& ack = m_discoveryData.ack;
    switch (iInfoCmd) {
    case DEVICE_INFO_SERIAL_NUMBER: {
        const std::string serial = GetSerialNumber();
        // A device without a serial number is identified by its MAC address, so this text is not
        // empty just because the serial number is. The heartbeat thread is started with the same
        // text.
        return serial.empty() ? GetMACText() : serial;
    }
    case DEVICE_INFO_USER_DEFINED_NAME:
        return GetUserDefinedName();
    case DEVICE_INFO_VERSION:
        return GetDeviceVersion();
    case DEVICE_INFO_MAC_STRING:
        return GetMACText();
    case DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO:
        return GetManufacturerSpecificInformation();
    case DEVICE_INFO_PERSISTENT_IP_STRING:
        return GEVAddressText(GetRegister(kPersistentIPAddress, true, nullptr));
    case DEVICE_INFO_PERSISTENT_NETMASK_STRING:
        return GEVAddressText(GetRegister(kPersistentSubnetMask, true, nullptr));
    case DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING:
        return GEVAddressText(GetRegister(kPersistentGateway, true, nullptr));
    case DEVICE_INFO_CURRENT_NETMASK_STRING:
        return GEVAddressText(ack.currentSubnetMask);
    case DEVICE_INFO_CURRENT_DEFAULT_GATEWAY_STRING:
        return GEVAddressText(ack.defaultGateway);
    case DEVICE_INFO_IP_STRING:
        return GEVAddressText(ack.currentIP);
    case DEVICE_INFO_ADAPTERNAME:
        // A module without a parent interface gives an empty name instead of an error.
        return GetParentInterface() != nullptr ? GetParentInterface()->GetInfoString(INTERFACE_INFO_NAME)
                                               : std::string();
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING:
        return GetParentInterfaceIPAddress();
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK_STRING:
        return GEVAddressText(GetParentInterfaceSubnetMaskValue());
    default:
        return DeviceModule::GetInfoString(iInfoCmd);
    }
}

// Copies the value of a command into the caller's buffer. The width copied has to agree with
// GetInfoDataType(): flag writes one byte for BOOL8, u32 four bytes for UINT32, and the MAC
// address eight bytes for UINT64. A new command therefore needs an entry in both methods, and a
// text command one in GetInfoString() too.
void DeviceModuleGEV::GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize)
{
    const auto& ack = m_discoveryData.ack;
    const auto flag = [&](bool value) { zv::CopyValueToUserBuffer<uint8_t>(value ? 1 : 0, pBuffer, piSize); };
    const auto u32 = [&](uint32_t value) { zv::CopyValueToUserBuffer<uint32_t>(value, pBuffer, piSize); };
    switch (iInfoCmd) {
    case DEVICE_INFO_SERIAL_NUMBER:
    case DEVICE_INFO_USER_DEFINED_NAME:
    case DEVICE_INFO_VERSION:
    case DEVICE_INFO_MAC_STRING:
    case DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO:
    case DEVICE_INFO_PERSISTENT_IP_STRING:
    case DEVICE_INFO_PERSISTENT_NETMASK_STRING:
    case DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING:
    case DEVICE_INFO_CURRENT_NETMASK_STRING:
    case DEVICE_INFO_CURRENT_DEFAULT_GATEWAY_STRING:
    case DEVICE_INFO_IP_STRING:
    case DEVICE_INFO_ADAPTERNAME:
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING:
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK_STRING:
        // All texts take this one path, so the direct string query and the buffer query cannot
        // differ. A command listed above but missing in GetInfoString() would end up in the base
        // class there.
        zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
        return;
    case DEVICE_INFO_GVCP_MESSAGE_TIMEOUT:
        // The timeout in use by the client, which can be higher than the configured one after the
        // pending timeout of the device was taken into account.
        u32(m_pClient->ackTimeout_ms_);
        return;
    case DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME:
        flag((m_gvcpCapability & kCapabilityUserDefinedName) != 0);
        return;
    case DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE:
        flag(m_autoNegotiatePacketSize);
        return;
    case DEVICE_INFO_MAC:
        zv::CopyValueToUserBuffer<uint64_t>(GetMAC(), pBuffer, piSize);
        return;
    case DEVICE_INFO_IP:
        u32(ack.currentIP);
        return;
    case DEVICE_INFO_SUBNET:
        u32(ack.currentSubnetMask);
        return;
    case DEVICE_INFO_GATEWAY:
        u32(ack.defaultGateway);
        return;
    case DEVICE_INFO_SUPPORTS_IP_LLA:
    case DEVICE_INFO_SUPPORTS_IP_DHCP:
    case DEVICE_INFO_SUPPORTS_IP_PERSISTENT:
    case DEVICE_INFO_CURRENT_IP_LLA:
    case DEVICE_INFO_CURRENT_IP_DHCP:
    case DEVICE_INFO_CURRENT_IP_PERSISTENT: {
        uint32_t bit = 0;
        const bool capability = ipConfigurationBitOf(iInfoCmd, bit);
        // The options field tells what the device can do, the current field what is switched on.
        // With 0x5 in the current field, LLA (bit 2) and persistent (bit 0) report 1 and DHCP (bit
        // 1) reports 0.
        flag(bitOf(capability ? ack.ipConfigOptions : ack.ipConfigCurrent, bit));
        return;
    }
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED:
        flag((m_gvcpCapability & kCapabilitySwitchover) != 0);
        return;
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE:
        flag(m_switchoverEnable);
        return;
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY:
        u32(m_switchoverKey);
        return;
    case DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE:
        u32(m_packetSizeNegotiationMode);
        return;
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS:
        u32(GetParentInterfaceIPAddressValue());
        return;
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK:
        u32(GetParentInterfaceSubnetMaskValue());
        return;
    case DEVICE_INFO_GVCP_PORT:
        // The port is widened from 16 to 32 bits, because the command is declared as UINT32.
        u32(GetGVCPPort());
        return;
    default:
        DeviceModule::GetInfoValue(iInfoCmd, pBuffer, piSize);
    }
}

// Names the type that belongs to the bytes GetInfoValue() and GetInterfaceParam() copy. Callers
// size and interpret their buffer by it, so a type must not be changed without the matching copy.
// The serial number, the user defined name and the version are not listed here; their type comes
// from the base class.
INFO_DATATYPE DeviceModuleGEV::GetInfoDataType(DEVICE_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO:
    case DEVICE_INFO_PERSISTENT_IP_STRING:
    case DEVICE_INFO_PERSISTENT_NETMASK_STRING:
    case DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING:
    case DEVICE_INFO_CURRENT_NETMASK_STRING:
    case DEVICE_INFO_CURRENT_DEFAULT_GATEWAY_STRING:
    case DEVICE_INFO_IP_STRING:
    case DEVICE_INFO_MAC_STRING:
    case DEVICE_INFO_ADAPTERNAME:
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING:
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK_STRING:
        return INFO_DATATYPE_STRING;
    case DEVICE_INFO_GVCP_MESSAGE_TIMEOUT:
    case DEVICE_INFO_IP:
    case DEVICE_INFO_SUBNET:
    case DEVICE_INFO_GATEWAY:
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY:
    case DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE:
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS:
    case DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK:
    case DEVICE_INFO_GVCP_PORT:
        return INFO_DATATYPE_UINT32;
    case DEVICE_INFO_MAC:
        return INFO_DATATYPE_UINT64;
    case DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME:
    case DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE:
    case DEVICE_INFO_SUPPORTS_IP_LLA:
    case DEVICE_INFO_SUPPORTS_IP_DHCP:
    case DEVICE_INFO_SUPPORTS_IP_PERSISTENT:
    case DEVICE_INFO_CURRENT_IP_LLA:
    case DEVICE_INFO_CURRENT_IP_DHCP:
    case DEVICE_INFO_CURRENT_IP_PERSISTENT:
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE:
        return INFO_DATATYPE_BOOL8;
    default:
        return DeviceModule::GetInfoDataType(iInfoCmd);
    }
}

// Reads one bit of an IP capability or configuration register at a complete address, so the caller
// has already added the offset of the interface. A missing acknowledge and an error status both
// throw, since returning false would look like an option that is switched off.
bool DeviceModuleGEV::ReadNetworkInterfaceIPConfigBit(uint32_t address, uint32_t bit)
{
    uint32_t value = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(address, &value, &status);
    if (!acknowledged)
        throw zv::ETLIOError(
            zv::sprintf("Failed to read current IP configuration register from device %s", GetDeviceID().c_str()));
    if (status != 0)
        throw zv::ETLIOError(zv::sprintf("Failed to read current IP configuration register from device %s(status: %s)",
                                         GetDeviceID().c_str(), zv::GigEVision::GEVStatusToString(status)));
    return bitOf(value, bit);
}

// Answers a device information command for one network interface of the device. Index 0 has the
// full set of commands; higher indexes support just the addresses, the MAC and the IP
// configuration flags, read from the registers of that interface. The type is determined first but
// stored last, so an exception leaves *piType untouched.
void DeviceModuleGEV::GetInterfaceParam(uint32_t interfaceIndex, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                        void* pBuffer, size_t* piSize)
{
    zv::CheckInfoQueryPointers(piType, piSize);
    const INFO_DATATYPE type = GetInfoDataType(iInfoCmd);
    // The first interface is the one described by the discovery answer, so the ordinary query
    // already has its values.
    if (interfaceIndex == 0) {
        GetInfoValue(iInfoCmd, pBuffer, piSize);
        *piType = type;
        return;
    }
    // The blocks of interface 1 and up; the index is bounded so that the addresses stay inside the bootstrap map.
    const auto reg = [&](uint32_t base) {
        // Dividing first avoids the overflow the check is meant to detect. For base 0x064C the
        // largest index accepted is 33554419; one more would wrap the 32-bit address around to an
        // unrelated low register.
        if (interfaceIndex > (0xFFFFFFFFU - base) / kNetworkInterfaceStride)
            throw zv::ETLInvalidParameter(
                zv::sprintf("Interface index %u is too large for device '%s'", interfaceIndex, GetDeviceID().c_str()));
        // The current IP address of interface 1 is read at 0x061C + 0x80 = 0x069C.
        return GetRegister(base + kNetworkInterfaceStride * interfaceIndex, true, nullptr);
    };
    const auto text = [&](const std::string& value) {
        zv::CopyStringToUserBuffer(value, static_cast<char*>(pBuffer), piSize);
    };
    switch (iInfoCmd) {
    case DEVICE_INFO_PERSISTENT_IP_STRING:
        text(GEVAddressText(reg(kPersistentIPAddress)));
        break;
    case DEVICE_INFO_PERSISTENT_NETMASK_STRING:
        text(GEVAddressText(reg(kPersistentSubnetMask)));
        break;
    case DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING:
        text(GEVAddressText(reg(kPersistentGateway)));
        break;
    case DEVICE_INFO_CURRENT_NETMASK_STRING:
        text(GEVAddressText(reg(kCurrentSubnetMaskN)));
        break;
    case DEVICE_INFO_CURRENT_DEFAULT_GATEWAY_STRING:
        text(GEVAddressText(reg(kCurrentGatewayN)));
        break;
    case DEVICE_INFO_IP_STRING:
        text(GEVAddressText(reg(kCurrentIPN)));
        break;
    case DEVICE_INFO_MAC_STRING: {
        const uint32_t high = reg(kMACHighN);
        const uint32_t low = reg(kMACLowN);
        // Only the lower 16 bits of the high register belong to the MAC address, and the cast
        // drops the rest.
        text(zv::macToString(static_cast<uint16_t>(high), low));
        break;
    }
    case DEVICE_INFO_MAC: {
        // Held in 64 bits so that the shift by 32 below is defined. A high part of 0x0011 and a
        // low part of 0x22334455 give 0x001122334455.
        const uint64_t high = reg(kMACHighN) & 0xFFFF;
        const uint64_t low = reg(kMACLowN);
        zv::CopyValueToUserBuffer<uint64_t>((high << 32) | low, pBuffer, piSize);
        break;
    }
    case DEVICE_INFO_IP:
        zv::CopyValueToUserBuffer<uint32_t>(reg(kCurrentIPN), pBuffer, piSize);
        break;
    case DEVICE_INFO_SUBNET:
        zv::CopyValueToUserBuffer<uint32_t>(reg(kCurrentSubnetMaskN), pBuffer, piSize);
        break;
    case DEVICE_INFO_GATEWAY:
        zv::CopyValueToUserBuffer<uint32_t>(reg(kCurrentGatewayN), pBuffer, piSize);
        break;
    case DEVICE_INFO_SUPPORTS_IP_LLA:
    case DEVICE_INFO_SUPPORTS_IP_DHCP:
    case DEVICE_INFO_SUPPORTS_IP_PERSISTENT:
    case DEVICE_INFO_CURRENT_IP_LLA:
    case DEVICE_INFO_CURRENT_IP_DHCP:
    case DEVICE_INFO_CURRENT_IP_PERSISTENT: {
        // Must come before the address is computed, because this branch does not use reg and so
        // lacks its check of the index.
        ValidateNetworkInterfaceIndex(interfaceIndex);
        uint32_t bit = 0;
        // For DEVICE_INFO_CURRENT_IP_DHCP on interface 1 the base is 0x060C, the address 0x068C
        // and the bit 1. The matching SUPPORTS command tests the same bit at 0x0688.
        const uint32_t base = ipConfigurationBitOf(iInfoCmd, bit) ? kCapabilityN : kConfigurationN;
        const bool value = ReadNetworkInterfaceIPConfigBit(base + kNetworkInterfaceStride * interfaceIndex, bit);
        zv::CopyValueToUserBuffer<uint8_t>(value ? 1 : 0, pBuffer, piSize);
        break;
    }
    default:
        // Reached by commands that describe the device as a whole, such as the serial number. They
        // work with index 0 but throw for any other interface.
        throwUnsupported(iInfoCmd);
    }
    *piType = type;
}
