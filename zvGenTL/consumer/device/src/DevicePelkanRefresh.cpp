// Refreshing a device-list entry from the device: user data, flags, firmware and boot programmer state.
#include "gentlconsumer/DevicePelkan.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "devicePelkanCodes.h"
#include "driverframework/NotificationSuppressionScope.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GVCPTimeoutScope.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/deviceFamily.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "gentlconsumer/pelkanRegisters.h"
#include "osAbstraction/Socket.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zv {

namespace {

using namespace treecalls;

constexpr int kUserDataBytes = 512;
// Devices carry user data from this firmware version on.
constexpr int32_t kFirstFirmwareWithUserData = 0x010003C0;
// The oldest Pelkan variant negotiates the packet size from this firmware version on.
constexpr uint32_t kFirstFirmwareWithNegotiation = 0x10014;
constexpr const char* kIPAddressUnavailable = "Unavailable";
constexpr int32_t kCapabilityNonVolatileUserData = 4;

bool isGigEVisionTLType(const std::string& tlType)
{
    return tlType == "GigE Vision" || tlType == "GigEVision" || tlType == "GEV";
}

// The families whose user data block this object reads and writes.
bool hasUserDataArea(uint32_t family)
{
    return isFamilyIn(family, {0x10003, 0x10005, 0x10006, 0x10007, kFamilyQuorin, 0x1000A, 0x1000B, 0x1000C, 0x1000D,
                               kFamilyArdex3, kFamilySorvit});
}

uint64_t userDataAddress(uint32_t family)
{
    return family == kFamilyArdex3 ? pelkanregisters::kUserDataAddressArdex3 : pelkanregisters::kUserDataAddress;
}

void removeTranslations(HOBJ hProp)
{
    check(hProp, zvPropRemoveTranslationTable(hProp, kCallerFlag));
}

} // namespace

void DevicePelkan::UpdatePropsCustom(const DetectedDeviceInfo& info)
{
    // Other threads read the ID while they use the device; it is written only when it changed.
    if (m_deviceID != info.deviceID)
        m_deviceID = info.deviceID;
    writeString(GetEntry(eiProduct), info.model);
    if (!info.userDefinedName.empty()) {
        const HOBJ hDeviceID = GetEntry(eiDeviceID);
        addTranslation(hDeviceID, info.userDefinedName.c_str(), readInt32(hDeviceID));
    }
    writeString(GetEntry(eiDeviceVersion), info.version);

    const HOBJ hFirmware = GetEntry(eiFirmwareVersion);
    removeTranslations(hFirmware);
    addTranslation(hFirmware, info.firmwareVersionText.c_str(), static_cast<int32_t>(info.firmwareVersion));
    writeInt32(hFirmware, static_cast<int32_t>(info.firmwareVersion));

    writeString(GetEntry(eiManufacturer), info.vendor);
    writeString(GetEntry(eiManufacturerSpecificInformation), info.manufacturerSpecificInfo);

    const HOBJ hIPAddress = GetEntry(eiDeviceIPAddress);
    removeTranslations(hIPAddress);
    if (info.ipAddress == kIPAddressUnavailable) {
        addTranslation(hIPAddress, kIPAddressUnavailable, -1);
    } else {
        addTranslation(hIPAddress, info.ipAddress.c_str(),
                       static_cast<int32_t>(networkToHostLong(stringToIPv4(info.ipAddress))));
    }
    writeString(hIPAddress, info.ipAddress);

    const std::map<std::string, std::pair<std::string, std::string>> interfaces = info.interfaces;
    {
        const std::scoped_lock lock(m_interfacesLock);
        m_interfaces = interfaces;
    }
    {
        const HOBJ hInterfaceID = GetEntry(eiInterfaceID);
        const HOBJ hInterfaceGUID = GetEntry(eiInterfaceGUID);
        const NotificationSuppressionScope suppression(hInterfaceID);
        removeTranslations(hInterfaceID);
        removeTranslations(hInterfaceGUID);
        int64_t n = 0;
        for (const auto& [interfaceID, names] : interfaces) {
            addTranslation(hInterfaceID, interfaceID.c_str(), static_cast<int64_t>(macStringToUInt64(interfaceID)));
            addTranslation(hInterfaceGUID, names.second.c_str(), n++);
        }
    }

    if (info.deviceFamily == kFamilyPelkanOldest) {
        if (info.firmwareVersion < kFirstFirmwareWithNegotiation)
            m_boAutoNegotiationSupported = false;
    } else if (!isGigEVisionTLType(m_TLType)) {
        m_boAutoNegotiationSupported = false;
    }
    const bool isNegotiationWritable = m_hDev.load() == nullptr && m_boAutoNegotiationSupported;
    const HOBJ hNegotiate = GetEntry(eiAutoNegotiatePacketSize);
    setFlag(hNegotiate, cfWriteAccess, isNegotiationWritable);
    if (!m_boAutoNegotiationSupported && readInt32(hNegotiate) == 1)
        writeInt32(hNegotiate, 0);
    setFlag(GetEntry(eiAutoNegotiatePacketSizeMode), cfWriteAccess, isNegotiationWritable);

    UpdateXMLDescriptionSublists();
    ReadUserData(info.deviceFamily);
}

void DevicePelkan::ReadUserData(uint32_t family)
{
    const int size = GetUserDataMemorySize();
    if (size < 1)
        return;
    if (family == kFamilyHalvet) {
        GetLogWriter().writeError("%s(%d): IMPLEMENTATION MISSING!\n", "UpdatePropsCustom", __LINE__);
        return;
    }
    if (!hasUserDataArea(family))
        return;
    const uint64_t address = userDataAddress(family);

    const OpenScope scope(*this, DEVICE_ACCESS_READONLY);
    if (!scope.IsDeviceOpen()) {
        GetLogWriter().writeError("%s(%d): No access to device. Cannot read user data entries\n", "UpdatePropsCustom",
                                  __LINE__);
        return;
    }
    std::vector<uint8_t> block(static_cast<size_t>(size));
    size_t bytesRead = block.size();
    const GC_ERROR result = m_pProducer->pGCReadPort_(m_hPort, address, block.data(), &bytesRead);
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: Failed to read %d bytes of user data(status: %d).\n", "UpdatePropsCustom", size,
                                  result);
        return;
    }
    // A producer reporting more than it was asked for never makes the block reach past its end.
    CreateUserDataList(block.data(), std::min(bytesRead, block.size()));
    const HOBJ hCapabilities = GetEntry(eiCapabilities);
    writeInt32(hCapabilities, readInt32(hCapabilities) | kCapabilityNonVolatileUserData);
}

int DevicePelkan::UpdateEntryFlags(int deviceOpen)
{
    DeviceBase::UpdateEntryFlags(deviceOpen);
    const bool isClosed = deviceOpen == 0;
    for (const uint32_t index : {eiInterfaceID, eiCustomDescriptionFileName, eiDescriptionToUse, eiDesiredAccess})
        setFlag(GetEntry(index), cfWriteAccess, isClosed);
    for (const uint32_t index : {eiPrimaryApplicationSwitchoverEnable, eiPrimaryApplicationSwitchoverKey}) {
        if (HasEntry(index))
            setFlag(GetEntry(index), cfWriteAccess, isClosed);
    }
    if (m_TLType != "Ethernet" && m_TLType != "GEV" && m_familyCode != kFamilyDravil) {
        setFlag(GetEntry(eiDeviceIPAddress), cfInvisible, true);
        setFlag(GetEntry(eiDeviceMACAddress), cfInvisible, true);
    }
    if (m_TLType == "U3V" || m_TLType == "PCI")
        m_pixelFormatNamespace = 4;
    for (const uint32_t index : {eiAutoNegotiatePacketSize, eiAutoNegotiatePacketSizeMode}) {
        setFlag(GetEntry(index), cfWriteAccess, isClosed && m_boAutoNegotiationSupported);
        setFlag(GetEntry(index), cfInvisible, !m_boAutoNegotiationSupported);
    }
    setFlag(GetEntry(eiRegisterErrorEvent), cfWriteAccess, isClosed);
    setFlag(GetEntry(eiReportLowLevelErrors), cfWriteAccess, isClosed);
    return 0;
}

int DevicePelkan::GetUserDataMemorySize()
{
    if (!isFamilyIn(m_familyCode, {0x10003, 0x10005, 0x10006, 0x10007, kFamilyQuorin, 0x1000B, 0x1000C, 0x1000D,
                                   kFamilyArdex3, kFamilyHalvet, kFamilySorvit}))
        return 0;
    return ReadEntryInt(eiFirmwareVersion) >= kFirstFirmwareWithUserData ? kUserDataBytes : 0;
}

int DevicePelkan::WriteToHardware(const void* pData, size_t sizeBytes)
{
    if (!hasUserDataArea(m_familyCode))
        return kDmrFunctionNotImplemented;
    const uint64_t address = userDataAddress(m_familyCode);
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(), GetLogWriter());
    size_t size = sizeBytes;
    const GC_ERROR result = m_pProducer->pGCWritePort_(m_hPort, address, pData, &size);
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to write %d bytes of user data to device(%d) at address 0x%x.\n",
                                  "WriteToHardware", static_cast<int>(sizeBytes), result,
                                  static_cast<unsigned>(address));
        return kDmrInternalError;
    }
    return 0;
}

bool DevicePelkan::IsArdex3BootProgrammerOutdated()
{
    if (m_familyCode != kFamilyArdex3 || !IsOwnProducer())
        return false;
    INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
    uint8_t boBootProgrammerOutdated = 0;
    size_t bufSize = sizeof(boBootProgrammerOutdated);
    const GC_ERROR result = m_pProducer->pIFGetDeviceInfo_(GetInterfaceHandle(), m_deviceID.c_str(),
                                                           DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED, &dataType,
                                                           &boBootProgrammerOutdated, &bufSize);
    if (result != GC_ERR_SUCCESS) {
        m_pProducer->LogCallFailure(GetLogWriter(), "IsArdex3BootProgrammerOutdated", "pIFGetDeviceInfo_",
                                    "( GetInterfaceHandle(), m_deviceID.c_str(), "
                                    "GenTL::DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED, &dataType, "
                                    "&boBootProgrammerOutdated, &bufSize )",
                                    result);
        return false;
    }
    return boBootProgrammerOutdated != 0;
}

std::string DevicePelkan::GetFirmwareVersionLatest()
{
    if (!IsOwnProducer() || (m_familyCode != kFamilySorvit && m_familyCode != kFamilyHalvet))
        return "Unknown";
    return GetDeviceStringInfo(&GetLogWriter(), m_pProducer, GetInterfaceHandle(), m_deviceID,
                               DEVICE_INFO_FIRMWARE_VERSION_LATEST);
}

} // namespace zv
