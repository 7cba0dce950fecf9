// The remote register and memory access of the GigE Vision device module and its device parameters.
#include "gev/DeviceModuleGEV.h"

#include "praxen/DevicePort.h"
#include "praxen/ipv4AddressText.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/Socket.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace gevBootstrap;

constexpr uint16_t kStatusNoAnswer = 0xFFFF;
constexpr uint64_t kAddressMask = 0xFFFFFFFF;
constexpr int32_t kEvenRequestIDs = 0;
constexpr int32_t kClientRequestIDs = -1;
constexpr uint32_t kRegisterBytes = 4;
constexpr uint32_t kNetworkInterfaceConfiguration0 = 0x0014;
constexpr uint32_t kNetworkInterfaceConfigurationN = 0x060C;
constexpr uint32_t kNetworkInterfaceStride = 0x80;
constexpr uint32_t kPersistentIPAddress = 0x064C;
constexpr uint32_t kPersistentSubnetMask = 0x065C;
constexpr uint32_t kPersistentGateway = 0x066C;
constexpr uint32_t kIPConfigurationPersistentBit = 0;
constexpr uint32_t kIPConfigurationDHCPBit = 1;

std::string statusName(uint16_t status)
{
    return zv::GigEVision::GEVStatusToString(status);
}

[[noreturn]] void throwForStatus(uint16_t status, const std::string& text)
{
    switch (status) {
    case 0x8001:
        throw zv::ETLNotImplemented(text);
    case 0x8002:
    case 0x8008:
    case 0x8009:
    case 0x800A:
    case 0x800E:
    case 0x800F:
        throw zv::ETLInvalidParameter(text);
    case 0x8003:
    case 0x8005:
        throw zv::ETLInvalidAddress(text);
    case 0x8004:
    case 0x8006:
        throw zv::ETLAccessDenied(text);
    case 0x8007:
        throw zv::ETLBusy(text);
    case 0x800B:
        throw zv::ETLTimeout(text);
    default:
        throw zv::ETLIOError(text);
    }
}

void requireSize(const void* pBuffer, size_t size, size_t needed)
{
    if (pBuffer == nullptr || size < needed)
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid buffer size. Needed %d bytes, got %d",
                                                  static_cast<int>(needed),
                                                  static_cast<int>(pBuffer == nullptr ? 0 : size)));
}

template <typename T> T readValue(const void* pBuffer)
{
    T value{};
    std::memcpy(&value, pBuffer, sizeof(value));
    return value;
}

uint32_t interfaceConfigurationRegister(uint32_t index)
{
    return index == 0 ? kNetworkInterfaceConfiguration0
                      : kNetworkInterfaceConfigurationN + kNetworkInterfaceStride * index;
}

} // namespace

void DeviceModuleGEV::ValidateAddressRange(uint64_t address, size_t size) const
{
    if ((address & kAddressMask) + static_cast<uint64_t>(size) > kAddressMask)
        throw zv::ETLInvalidParameter(zv::sprintf("The requested address(0x%lx) is out of bounds for device '%s'",
                                                  static_cast<unsigned long>(address), GetDeviceID().c_str()));
}

void DeviceModuleGEV::ThrowControlChannelError(uint16_t status, const char* operation, const char* direction,
                                               uint64_t address, uint32_t size) const
{
    const unsigned long addressValue = static_cast<unsigned long>(address);
    if (status == kStatusNoAnswer) {
        const zv::GigEVision::TransactionOutcome outcome =
            zv::GigEVision::GigEVisionClient::GetLastTransactionOutcome();
        if (outcome.failure == zv::GigEVision::TransactionFailure::PendingTooLong)
            throw zv::ETLIOError(zv::sprintf("Could not %s data %s 0x%lx(%u bytes). The device kept %s pending for "
                                             "longer than the %u ms allowed.",
                                             operation, direction, addressValue, size,
                                             zv::GigEVision::GVCPCommandToString(outcome.command),
                                             m_pClient->maxPendingTime_ms_.load()));
        if (outcome.failure == zv::GigEVision::TransactionFailure::ShortAcknowledge)
            throw zv::ETLIOError(zv::sprintf("Could not %s data %s 0x%lx(%u bytes). The acknowledge held less data "
                                             "than asked for.",
                                             operation, direction, addressValue, size));
    }
    if (status == kStatusNoAnswer)
        throwForStatus(
            status,
            zv::sprintf("Could not %s data %s 0x%lx(%u bytes). %s(%hx).", operation, direction, addressValue, size,
                        m_pClient->IsConnected() ? "No answer from device" : "Connection to device failed", status));
    if (status == 0x8002 || status == 0x8003 || status == 0x8006)
        throwForStatus(status, zv::sprintf("Device returned %s while trying to %s %u bytes %s address 0x%lx",
                                           statusName(status).c_str(), operation, size, direction, addressValue));
    throwForStatus(status, zv::sprintf("Could not %s data %s 0x%lx(%u bytes). Status: %s.", operation, direction,
                                       addressValue, size, statusName(status).c_str()));
}

void DeviceModuleGEV::ReadMemoryChunked(uint64_t address, uint8_t* pBuffer, size_t* piSize, int32_t requestIDMode)
{
    const size_t total = *piSize;
    *piSize = 0;
    while (*piSize < total) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(total - *piSize, kLargestMemoryBlockBytes));
        const uint32_t chunkAddress = static_cast<uint32_t>(address + *piSize);
        zv::GigEVision::GVCPAckHeader header;
        const bool acknowledged =
            m_pClient->ReadMemory(chunkAddress, chunk, pBuffer + *piSize, &header, nullptr, requestIDMode);
        if (!acknowledged || header.status != 0)
            ThrowControlChannelError(acknowledged ? header.status : kStatusNoAnswer, "read", "from", chunkAddress,
                                     chunk);
        *piSize += chunk;
        m_idleTimeMs = 0;
    }
}

void DeviceModuleGEV::WriteMemoryChunked(uint64_t address, const uint8_t* pData, size_t* piSize, int32_t requestIDMode)
{
    const size_t total = *piSize;
    *piSize = 0;
    while (*piSize < total) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(total - *piSize, kLargestMemoryBlockBytes));
        const uint32_t chunkAddress = static_cast<uint32_t>(address + *piSize);
        zv::GigEVision::GVCPWriteAck ack;
        const bool acknowledged =
            m_pClient->WriteMemory(chunkAddress, pData + *piSize, chunk, &ack, nullptr, requestIDMode);
        if (!acknowledged || ack.header.status != 0)
            ThrowControlChannelError(acknowledged ? ack.header.status : kStatusNoAnswer, "write", "to", chunkAddress,
                                     chunk);
        *piSize += chunk;
        m_idleTimeMs = 0;
    }
}

void DeviceModuleGEV::ReadRemote(uint64_t address, void* pBuffer, size_t* piSize)
{
    ReadRemoteMemory(address, pBuffer, piSize, false);
}

void DeviceModuleGEV::WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize)
{
    WriteRemoteMemory(address, pBuffer, piSize, false);
}

void DeviceModuleGEV::ReadRemoteMemory(uint64_t address, void* pBuffer, size_t* piSize, bool clientDefaultIds)
{
    ValidateAddressRange(address, *piSize);
    if (GetRemotePort() == nullptr || !GetRemotePort()->HasReadAccess())
        throw zv::ETLAccessDenied(zv::sprintf("No read access to device '%s'(current access %s)", GetDeviceID().c_str(),
                                              zv::DeviceAccessStatusToString(GetCurrentAccessStatus())));
    const size_t size = *piSize;
    if (size == 0)
        return;
    const int32_t ids = clientDefaultIds ? kClientRequestIDs : kEvenRequestIDs;
    const uint32_t start = static_cast<uint32_t>(address);
    auto* pBytes = static_cast<uint8_t*>(pBuffer);
    if (size == kRegisterBytes && start % 4 == 0) {
        zv::GigEVision::GVCPAckHeader header;
        const bool acknowledged = m_pClient->ReadRegister(pBytes, kRegisterBytes, start, &header, nullptr, ids);
        if (!acknowledged || header.status != 0)
            ThrowControlChannelError(acknowledged ? header.status : kStatusNoAnswer, "read", "from", start,
                                     kRegisterBytes);
        m_idleTimeMs = 0;
        return;
    }
    if (start % 4 == 0 && size % 4 == 0) {
        ReadMemoryChunked(start, pBytes, piSize, ids);
        return;
    }
    // The smallest aligned range that covers the request; the range check keeps it below 2^32.
    const uint64_t first = start & ~uint64_t{3};
    const uint64_t end = (static_cast<uint64_t>(start) + size + 3) & ~uint64_t{3};
    std::vector<uint8_t> covering(static_cast<size_t>(end - first));
    size_t read = covering.size();
    ReadMemoryChunked(first, covering.data(), &read, ids);
    std::memcpy(pBytes, covering.data() + (start - first), size);
}

void DeviceModuleGEV::WriteRemoteMemory(uint64_t address, const void* pData, size_t* piSize, bool clientDefaultIds)
{
    ValidateAddressRange(address, *piSize);
    const size_t size = *piSize;
    const uint32_t start = static_cast<uint32_t>(address);
    const int32_t ids = clientDefaultIds ? kClientRequestIDs : kEvenRequestIDs;
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    if (size != 0) {
        const bool aligned = start % 4 == 0 && size % 4 == 0;
        const bool legacyRegister = IsLegacyEndianessMechanism() && size == kRegisterBytes && start % 4 == 0;
        if ((m_gvcpCapability & kCapabilityWriteMem) != 0 && !legacyRegister) {
            if (aligned) {
                WriteMemoryChunked(start, pBytes, piSize, ids);
            } else {
                const uint64_t first = start & ~uint64_t{3};
                const uint64_t end = (static_cast<uint64_t>(start) + size + 3) & ~uint64_t{3};
                std::vector<uint8_t> covering(static_cast<size_t>(end - first));
                size_t count = covering.size();
                ReadMemoryChunked(first, covering.data(), &count, ids);
                std::memcpy(covering.data() + (start - first), pBytes, size);
                count = covering.size();
                WriteMemoryChunked(first, covering.data(), &count, ids);
            }
        } else {
            // Without WRITEMEM every aligned word is one WRITEREG; words the request covers only in part are read
            // first, so that the bytes around it stay as they are.
            const uint64_t first = start & ~uint64_t{3};
            const uint64_t end = (static_cast<uint64_t>(start) + size + 3) & ~uint64_t{3};
            for (uint64_t word = first; word < end; word += kRegisterBytes) {
                uint8_t bytes[kRegisterBytes] = {};
                const uint64_t from = std::max<uint64_t>(word, start);
                const uint64_t to = std::min<uint64_t>(word + kRegisterBytes, static_cast<uint64_t>(start) + size);
                if (from != word || to != word + kRegisterBytes) {
                    zv::GigEVision::GVCPAckHeader header;
                    const bool acknowledged = m_pClient->ReadRegister(
                        bytes, kRegisterBytes, static_cast<uint32_t>(word), &header, nullptr, ids);
                    if (!acknowledged || header.status != 0)
                        ThrowControlChannelError(acknowledged ? header.status : kStatusNoAnswer, "read", "from", word,
                                                 kRegisterBytes);
                }
                std::memcpy(bytes + (from - word), pBytes + (from - start), static_cast<size_t>(to - from));
                uint32_t value = 0;
                std::memcpy(&value, bytes, sizeof(value));
                zv::GigEVision::GVCPWriteAck ack;
                const bool acknowledged =
                    m_pClient->WriteRegister(static_cast<uint32_t>(word), value, &ack, nullptr, ids);
                if (!acknowledged || ack.header.status != 0)
                    ThrowControlChannelError(acknowledged ? ack.header.status : kStatusNoAnswer, "write", "to", word,
                                             kRegisterBytes);
                m_idleTimeMs = 0;
            }
        }
    }
    RunPostWriteHooks(start, size);
}

void DeviceModuleGEV::RunPostWriteHooks(uint32_t address, size_t size)
{
    if (address >= kEndOfHookedRegisters || size == 0)
        return;
    const uint64_t last = static_cast<uint64_t>(address) + size - 1;
    const auto touches = [&](uint32_t first, uint32_t end) { return address <= end && last >= first; };
    if (touches(kHeartbeatTimeout, kHeartbeatTimeout + 3))
        m_heartbeatEvent.set();
    if (touches(kGVCPConfiguration, kGVCPConfiguration + 3))
        RefreshHeartbeatThreadState();
    if (address <= kLastMessageChannelRegister && last >= kMCP)
        RefreshMessageChannel();
}

void DeviceModuleGEV::WritePersistentIPRegister(const std::string& text, uint32_t registerAddress)
{
    ParseIPv4Address(text);
    in_addr converted{};
    inet_aton(text.c_str(), &converted);
    uint16_t status = 0;
    zv::GigEVision::GVCPWriteAck ack;
    const bool acknowledged = m_pClient->WriteRegister(registerAddress, converted.s_addr, &ack, nullptr);
    status = ack.header.status;
    if (!acknowledged)
        throw zv::ETLIOError(zv::sprintf("Failed to assign persistent IP parameter to register 0x%x of device %s",
                                         registerAddress, GetDeviceID().c_str()));
    if (status != 0)
        throw zv::ETLIOError(zv::sprintf("Failed to assign persistent IP parameter to register 0x%x of device "
                                         "%s(status: %s)",
                                         registerAddress, GetDeviceID().c_str(), statusName(status).c_str()));
}

void DeviceModuleGEV::SetCurrentIPConfigurationBit(uint32_t interfaceIndex, uint32_t bit, bool enable)
{
    const uint32_t address = interfaceConfigurationRegister(interfaceIndex);
    uint32_t old = 0;
    uint16_t status = 0;
    bool acknowledged = ReadRegisterChecked(address, &old, &status);
    if (!acknowledged)
        throw zv::ETLIOError(
            zv::sprintf("Failed to read current IP configuration register from device %s", GetDeviceID().c_str()));
    if (status != 0)
        throw zv::ETLIOError(zv::sprintf("Failed to read current IP configuration register from device %s(status: %s)",
                                         GetDeviceID().c_str(), statusName(status).c_str()));
    const uint32_t value = enable ? (old | (1U << bit)) : (old & ~(1U << bit));
    if (value == old)
        return;
    acknowledged = WriteRegisterChecked(address, value, &status);
    if (!acknowledged)
        throw zv::ETLIOError(zv::sprintf("Failed to write new IP configuration register value 0x%x to device %s.\n",
                                         value, GetDeviceID().c_str()));
    if (status != 0)
        throw zv::ETLIOError(zv::sprintf("Failed to write new IP configuration register value 0x%x to device "
                                         "%s(status: %s).\n",
                                         value, GetDeviceID().c_str(), statusName(status).c_str()));
}

void DeviceModuleGEV::SetParam(DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_USER_DEFINED_NAME: {
        if (iSize > kUserDefinedNameBytes)
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid buffer size. Max: %d bytes, got %d",
                                                      static_cast<int>(kUserDefinedNameBytes),
                                                      static_cast<int>(iSize)));
        if (pBuffer == nullptr && iSize != 0)
            throw zv::ETLInvalidParameter("Invalid buffer size. Needed 1 bytes, got 0");
        uint8_t block[kUserDefinedNameBytes] = {};
        if (iSize != 0)
            std::memcpy(block, pBuffer, iSize);
        block[kUserDefinedNameBytes - 1] = 0;
        zv::GigEVision::GVCPWriteAck ack;
        const bool acknowledged = m_pClient->WriteMemory(kUserDefinedName, block, sizeof(block), &ack, nullptr);
        if (!acknowledged)
            throw zv::ETLGeneralError(
                zv::sprintf("Failed to write user defined name to device %s.\n", GetDeviceID().c_str()));
        if (ack.header.status != 0)
            throw zv::ETLGeneralError(zv::sprintf("Failed to write user defined name to device %s(status: %s).\n",
                                                  GetDeviceID().c_str(), statusName(ack.header.status).c_str()));
        m_idleTimeMs = 0;
        return;
    }
    case DEVICE_INFO_GVCP_MESSAGE_TIMEOUT:
        requireSize(pBuffer, iSize, sizeof(uint32_t));
        SetLinkCommandTimeout(readValue<uint32_t>(pBuffer));
        return;
    case DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE:
        requireSize(pBuffer, iSize, 1);
        m_autoNegotiatePacketSize = *static_cast<const uint8_t*>(pBuffer) != 0;
        return;
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE:
        requireSize(pBuffer, iSize, 1);
        m_switchoverEnable = *static_cast<const uint8_t*>(pBuffer) != 0;
        return;
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY:
        if (pBuffer == nullptr || iSize < sizeof(uint32_t))
            throw zv::ETLBufferTooSmall(zv::sprintf("Invalid buffer size. Needed %d bytes, got %d",
                                                    static_cast<int>(sizeof(uint32_t)),
                                                    static_cast<int>(pBuffer == nullptr ? 0 : iSize)));
        m_switchoverKey = readValue<uint32_t>(pBuffer);
        return;
    case DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE:
        requireSize(pBuffer, iSize, sizeof(uint32_t));
        m_packetSizeNegotiationMode = readValue<uint32_t>(pBuffer) != 0 ? 1 : 0;
        return;
    default:
        DeviceModule::SetParam(iInfoCmd, pBuffer, iSize);
    }
}

void DeviceModuleGEV::SetInterfaceParam(uint32_t interfaceIndex, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer,
                                        size_t iSize)
{
    const auto text = [&] {
        if (pBuffer == nullptr)
            throw zv::ETLInvalidParameter("Invalid buffer size. Needed 1 bytes, got 0");
        return std::string(static_cast<const char*>(pBuffer), strnlen(static_cast<const char*>(pBuffer), iSize));
    };
    const auto flag = [&] {
        if (pBuffer == nullptr || iSize == 0)
            throw zv::ETLBufferTooSmall("Invalid buffer size. Needed 1 bytes, got 0");
        return *static_cast<const uint8_t*>(pBuffer) != 0;
    };
    switch (iInfoCmd) {
    case DEVICE_INFO_PERSISTENT_IP_STRING:
        ValidateNetworkInterfaceIndex(interfaceIndex);
        WritePersistentIPRegister(text(), kPersistentIPAddress + kNetworkInterfaceStride * interfaceIndex);
        return;
    case DEVICE_INFO_PERSISTENT_NETMASK_STRING:
        ValidateNetworkInterfaceIndex(interfaceIndex);
        WritePersistentIPRegister(text(), kPersistentSubnetMask + kNetworkInterfaceStride * interfaceIndex);
        return;
    case DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING:
        ValidateNetworkInterfaceIndex(interfaceIndex);
        WritePersistentIPRegister(text(), kPersistentGateway + kNetworkInterfaceStride * interfaceIndex);
        return;
    case DEVICE_INFO_CURRENT_IP_DHCP:
        ValidateNetworkInterfaceIndex(interfaceIndex);
        SetCurrentIPConfigurationBit(interfaceIndex, kIPConfigurationDHCPBit, flag());
        return;
    case DEVICE_INFO_CURRENT_IP_PERSISTENT:
        ValidateNetworkInterfaceIndex(interfaceIndex);
        SetCurrentIPConfigurationBit(interfaceIndex, kIPConfigurationPersistentBit, flag());
        return;
    default:
        DeviceModule::SetInterfaceParam(interfaceIndex, iInfoCmd, pBuffer, iSize);
    }
}
