#include "praxen/InterfaceModule.h"

#include "praxen/DeviceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr uint32_t kDefaultDeviceUpdateTimeoutMs = 1100;
constexpr uint32_t kMaximumDeviceUpdateTimeoutMs = 5000;
// The display name register takes at most 254 characters and the NUL.
constexpr size_t kDisplayNameQueryBytes = 255;

} // namespace

uint32_t DeviceUpdateListBehaviourFromIgnoreTable(const zv::IgnoreTable& table, const std::string& interfaceID)
{
    const auto entry = table.find(interfaceID);
    if (entry == table.end())
        return dulbNotConfigured;
    return entry->second == "I" ? dulbForceIgnore : dulbForceEnumerate;
}

InterfaceModule::InterfaceModule()
    : TransportLayerLibInternalPort(mtInterface, nullptr),
      m_registers({{0x1000000, 384, true}, {0x2000000, 1192, false}, {0x80000000, 12, false}})
{
    using namespace interfaceRegisters;
    m_registers.Write32(kDeviceUpdateList, kCommandIdle);
    m_registers.Write32(kDeviceUpdateTimeoutMs, kDefaultDeviceUpdateTimeoutMs);
    m_registers.Write32(kAutoDeleteLostDevicesEnable, 1);
    m_registers.Write32(kDeviceUpdateTimeoutMaximumMs, kMaximumDeviceUpdateTimeoutMs);
    m_registers.Write32(kInterfaceTLVersionMajor, 1);
}

InterfaceModule::~InterfaceModule()
{
    DeleteAllDevices();
}

std::string InterfaceModule::GetPortID() const
{
    return zv::sprintf("%s_%s_%s_Port", kProducerVendorName, GetModuleName().c_str(), GetInterfaceID().c_str());
}

uint8_t* InterfaceModule::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize,
                                            size_t* pOffset)
{
    return m_registers.Map(address, pWritable, pSectionSize, pOffset);
}

std::string InterfaceModule::GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
        return GetInterfaceID();
    case INTERFACE_INFO_DISPLAYNAME:
        return GetDisplayName();
    case INTERFACE_INFO_TLTYPE:
        return GetTLType();
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                                  zv::InterfaceInfoCmdToString(iInfoCmd)));
    }
}

void InterfaceModule::GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const
{
    zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
}

INFO_DATATYPE InterfaceModule::GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
    case INTERFACE_INFO_DISPLAYNAME:
    case INTERFACE_INFO_TLTYPE:
        return INFO_DATATYPE_STRING;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section", iInfoCmd,
                                                  zv::InterfaceInfoCmdToString(iInfoCmd)));
    }
}

void InterfaceModule::FillSystemInterfaceInfo(SystemRegisters&) {}

void InterfaceModule::SetParam(INTERFACE_INFO_CMD iInfoCmd, const void*, size_t*)
{
    throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                              zv::InterfaceInfoCmdToString(iInfoCmd)));
}

void InterfaceModule::WriteDeviceDetails(std::ostream&, uint32_t) const {}

void InterfaceModule::OnOpen() {}

void InterfaceModule::OnClosing() {}

void InterfaceModule::OnClosed() {}

void InterfaceModule::OnWrite(uint64_t, size_t)
{
    if (m_registers.Read32(interfaceRegisters::kDeviceUpdateList) != interfaceRegisters::kCommandIdle) {
        // Idle again at once, so that writes before the update runs are handled as writes.
        m_registers.Write32(interfaceRegisters::kDeviceUpdateList, interfaceRegisters::kCommandIdle);
        m_deviceListUpdateRequested = true;
        return;
    }
    m_refreshRequested = true;
}

void InterfaceModule::OnWriteCompleted()
{
    if (m_deviceListUpdateRequested.exchange(false)) {
        m_refreshRequested = false;
        UpdateDeviceList(GetDeviceUpdateTimeout());
        return;
    }
    if (m_refreshRequested.exchange(false))
        UpdateSelectedDeviceInfo();
}

void InterfaceModule::UpdateSelectedDeviceInfo()
{
    using namespace interfaceRegisters;
    DeviceModule* pSelected = nullptr;
    {
        std::scoped_lock lock(GetRegisterLock());
        m_registers.Write32(kDeviceUpdateList, kCommandIdle);
        const uint32_t largest = m_devices.empty() ? 0 : static_cast<uint32_t>(m_devices.size() - 1);
        m_registers.Write32(kDeviceSelectorMaximum, largest);
        if (m_registers.Read32(kDeviceSelector) > largest)
            m_registers.Write32(kDeviceSelector, largest);
        if (m_devices.empty())
            return;
        pSelected = m_devices[m_registers.Read32(kDeviceSelector)].get();
    }
    // Asked outside the register lock: the device's answers may reach the camera.
    const std::string id = pSelected->GetDeviceID();
    const uint64_t linkSpeed = pSelected->GetLinkSpeed();
    const int32_t accessStatus = pSelected->GetCurrentAccessStatus();
    const std::string modelName = pSelected->GetModelName();
    const std::string serial = pSelected->GetInfoText(DEVICE_INFO_SERIAL_NUMBER);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint32_t interfaceCount = 0;
    size_t countSize = sizeof(interfaceCount);
    pSelected->GetInfo(kDeviceInfoInterfaceCount, &type, &interfaceCount, &countSize);

    std::scoped_lock lock(GetRegisterLock());
    m_registers.WriteText(kDeviceID, kDeviceIDBytes, id);
    m_registers.Write64(kDeviceLinkSpeed, linkSpeed);
    m_registers.Write32(kDeviceAccessStatus, static_cast<uint32_t>(accessStatus));
    m_registers.WriteFullText(kDeviceModelName, kDeviceModelNameBytes, modelName);
    m_registers.WriteText(kDeviceSerialNumber, kDeviceSerialNumberBytes, serial);
    m_registers.Write32(kDeviceNetworkInterfaceCount, interfaceCount);
}

void InterfaceModule::Open()
{
    if (m_openCount == 0) {
        {
            std::scoped_lock lock(GetRegisterLock());
            size_t size = kDisplayNameQueryBytes;
            GetInfoValue(INTERFACE_INFO_DISPLAYNAME,
                         m_registers.At(interfaceRegisters::kInterfaceDisplayName,
                                        interfaceRegisters::kInterfaceDisplayNameBytes),
                         &size);
        }
        OnOpen();
    }
    ++m_openCount;
}

void InterfaceModule::Close()
{
    if (m_openCount > 1) {
        --m_openCount;
        return;
    }
    m_openCount = 0;
    OnClosing();
    DeleteAllDevices();
    OnClosed();
}

void InterfaceModule::SetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize)
{
    if (piType != nullptr)
        *piType = GetInfoDataType(iInfoCmd);
    SetParam(iInfoCmd, pBuffer, piSize);
}

DeviceModule* InterfaceModule::FindDevice(const std::string& deviceID) const
{
    for (const std::unique_ptr<DeviceModule>& pDevice : m_devices) {
        if (pDevice->GetDeviceID() == deviceID)
            return pDevice.get();
    }
    return nullptr;
}

DeviceModule* InterfaceModule::GetAccessibleDevice(uint32_t index) const
{
    uint32_t position = 0;
    for (const std::unique_ptr<DeviceModule>& pDevice : m_devices) {
        if (pDevice->IsLost())
            continue;
        if (position == index)
            return pDevice.get();
        ++position;
    }
    return nullptr;
}

void InterfaceModule::UpdateAccessibleDeviceCount()
{
    m_accessibleDeviceCount = static_cast<uint32_t>(
        std::count_if(m_devices.begin(), m_devices.end(), [](const auto& pDevice) { return !pDevice->IsLost(); }));
}

bool InterfaceModule::IsAutoDeleteLostDevicesEnabled() const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.Read32(interfaceRegisters::kAutoDeleteLostDevicesEnable) != 0;
}

uint32_t InterfaceModule::GetDeviceUpdateTimeout() const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.Read32(interfaceRegisters::kDeviceUpdateTimeoutMs);
}

bool InterfaceModule::IsIgnored() const
{
    if (m_deviceUpdateListBehaviour == dulbForceIgnore)
        return true;
    const SystemModule* pSystem = SystemModule::GetInstance();
    if (pSystem == nullptr || !pSystem->IsIgnored(GetTLType()))
        return false;
    return m_deviceUpdateListBehaviour == dulbNotConfigured;
}

void InterfaceModule::WriteDeviceListSummary(std::ostream& os) const
{
    const uint32_t count = m_accessibleDeviceCount;
    const std::string tlType = GetTLType();
    if (count == 0) {
        os << "NO response from any " << tlType << " compliant device";
        return;
    }
    os << "response from the following " << tlType << " device" << (count >= 2 ? "s" : "") << ": ";
    for (uint32_t i = 0; i < count; ++i) {
        DeviceModule* pDevice = GetAccessibleDevice(i);
        if (pDevice == nullptr)
            break;
        if (i != 0)
            os << ", ";
        os << "ID: '" << pDevice->GetDeviceID() << "'(Serial: " << pDevice->GetInfoText(DEVICE_INFO_SERIAL_NUMBER)
           << ", "
           << "LinkSpeed: " << pDevice->GetLinkSpeed() << ")";
        WriteDeviceDetails(os, i);
    }
}

DeviceModule& InterfaceModule::AppendDevice(std::unique_ptr<DeviceModule> pDevice)
{
    m_devices.push_back(std::move(pDevice));
    try {
        zv::producerRegistries().deviceModules.registerObject(m_devices.back().get());
    } catch (...) {
        m_devices.pop_back();
        throw;
    }
    return *m_devices.back();
}

void InterfaceModule::DeleteDevice(size_t index)
{
    std::unique_ptr<DeviceModule> pDevice = std::move(m_devices.at(index));
    m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(index));
    // Held until the device is gone: a transfer that still runs inside it ends first.
    pDevice->GetAccessLock().lockWrite();
    zv::CHandleManager<DeviceModule>& registry = zv::producerRegistries().deviceModules;
    registry.unregisterObject(registry.getHandle(pDevice.get()));
}

void InterfaceModule::DeleteAllDevices()
{
    for (const std::unique_ptr<DeviceModule>& pDevice : m_devices)
        pDevice->GetAccessLock().lockWrite();
    zv::CHandleManager<DeviceModule>& registry = zv::producerRegistries().deviceModules;
    for (std::unique_ptr<DeviceModule>& pDevice : m_devices) {
        registry.unregisterObject(registry.getHandle(pDevice.get()));
        pDevice.reset();
    }
    m_devices.clear();
}

void InterfaceModule::GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const
{
    zv::CheckInfoQueryPointers(piType, piSize);
    *piType = GetInfoDataType(iInfoCmd);
    GetInfoValue(iInfoCmd, pBuffer, piSize);
}

std::string InterfaceModule::GetInterfaceID() const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.ReadText(interfaceRegisters::kInterfaceID, interfaceRegisters::kInterfaceIDBytes);
}
