#pragma once

#include "praxen/RegisterBlock.h"
#include "praxen/TransportLayerLibInternalPort.h"
#include "praxen/ignoredInterfacesFile.h"

#include "base/CountedInstance.h"
#include "gentlcommon/GenTL.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class DeviceModule;
class SystemRegisters;

inline constexpr char kInterfaceModuleClassName[] = "InterfaceModule";

// Register addresses of the interface module that the System module and the technologies use.
namespace interfaceRegisters {
inline constexpr uint64_t kDeviceUpdateList = 0x100011C;
inline constexpr uint64_t kDeviceUpdateTimeoutMs = 0x1000120;
inline constexpr uint64_t kAutoDeleteLostDevicesEnable = 0x1000124;
inline constexpr uint64_t kInterfaceID = 0x2000010;
inline constexpr size_t kInterfaceIDBytes = 256;
inline constexpr uint64_t kInterfaceDisplayName = 0x2000110;
inline constexpr size_t kInterfaceDisplayNameBytes = 256;
inline constexpr uint64_t kInterfaceType = 0x2000210;
inline constexpr uint64_t kInterfaceTLVersionMajor = 0x2000214;
inline constexpr uint64_t kDeviceUpdateTimeoutMaximumMs = 0x200000C;
inline constexpr uint64_t kDeviceSelector = 0x1000128;
inline constexpr uint64_t kDeviceSelectorMaximum = 0x2000008;
inline constexpr uint64_t kInterfaceTLVersionMinor = 0x2000218;
inline constexpr uint64_t kDeviceID = 0x2000238;
inline constexpr size_t kDeviceIDBytes = 128;
inline constexpr uint64_t kDeviceVendorName = 0x20002B8;
inline constexpr size_t kDeviceVendorNameBytes = 32;
inline constexpr uint64_t kDeviceModelName = 0x20002D8;
inline constexpr size_t kDeviceModelNameBytes = 32;
inline constexpr uint64_t kDeviceSerialNumber = 0x20002F8;
inline constexpr size_t kDeviceSerialNumberBytes = 64;
inline constexpr uint64_t kDeviceType = 0x2000350;
inline constexpr uint64_t kDeviceLinkSpeed = 0x2000354;
inline constexpr uint64_t kDeviceAccessStatus = 0x200035C;
inline constexpr uint64_t kDeviceNetworkInterfaceCount = 0x200037C;
inline constexpr uint32_t kCommandIdle = 0xFFFFFFFF;
} // namespace interfaceRegisters

// Device-update-list behaviour of an interface (zvDeviceUpdateListBehaviour).
enum DeviceUpdateListBehaviour : uint32_t
{
    dulbNotConfigured = 0,
    dulbForceIgnore = 1,
    dulbForceEnumerate = 2
};

// The behaviour that the ignore table gives an interface by its ID: no entry dulbNotConfigured, the flag "I"
// dulbForceIgnore, any other flag dulbForceEnumerate.
uint32_t DeviceUpdateListBehaviourFromIgnoreTable(const zv::IgnoreTable& table, const std::string& interfaceID);

// The GenTL interface of one host-side interface of a technology (a network adapter, a USB host controller):
// its registers and description as a port, its information queries and the list of devices found on it, which it
// owns. The technologies derive from it and scan for devices; their enumerator creates and deletes the modules.
// The device list, the open count and the accessible device count are changed and read under the global producer
// lock.
class InterfaceModule : public TransportLayerLibInternalPort
{
public:
    // Deletes every device (after taking its access lock as writer); no hook runs.
    ~InterfaceModule() override;

    std::string GetModuleName() const override { return "TLInterface"; }
    // "Kestrow_TLInterface_<InterfaceID>_Port".
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "InterfacePort"; }
    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override;
    // Notes a DeviceUpdateList command (the register is idle again at once) or a refresh of the selected-device
    // registers; both use the device list and so run in OnWriteCompleted.
    void OnWrite(uint64_t address, size_t size) override;
    // Under the global lock: the device-list update with the DeviceUpdateTimeout, else the selected-device refresh.
    void OnWriteCompleted() override;

    // Appends the addresses of the index-th accessible device to a device-list summary; the base writes nothing.
    virtual void WriteDeviceDetails(std::ostream& os, uint32_t index) const;
    virtual std::string GetDisplayName() const = 0;
    // INTERFACE_INFO_ID, _DISPLAYNAME and _TLTYPE; technologies answer their own commands first. Any other
    // command throws zv::ETLInvalidParameter "Unsupported value for iInfoCmd(%d(%s)) in value section".
    virtual std::string GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const;
    // The value of a command into pBuffer by the GenTL size rules (the three texts by zv::CopyStringToUserBuffer).
    virtual void GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const;
    // INFO_DATATYPE_STRING for the three texts; any other command throws zv::ETLInvalidParameter
    // "Unsupported value for iInfoCmd(%d(%s)) in type section".
    virtual INFO_DATATYPE GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const;
    // The settable commands of TLIZV_IFSetInterfaceParam; the base refuses every command with the value-section
    // text. piSize is handed on unread.
    virtual void SetParam(INTERFACE_INFO_CMD iInfoCmd, const void* pBuffer, size_t* piSize);
    // DeviceUpdateList idle, DeviceSelector kept inside the list (lost devices count), and the registers of the
    // selected device; technologies call this first and add their own.
    virtual void UpdateSelectedDeviceInfo();
    // Rescans for devices, waiting for answers up to timeoutMs; true when the list changed. The technologies keep
    // this contract: it refuses an interface that is not open; while IsIgnored it scans nothing and only runs
    // UpdateSelectedDeviceInfo; otherwise new devices are appended (AppendDevice), a listed device that no longer
    // answers is deleted (DeleteDevice) or, when it is open and lost devices are kept, marked lost, and a lost one
    // that answers again is unmarked; then UpdateAccessibleDeviceCount, the WriteDeviceListSummary text logged,
    // UpdateSelectedDeviceInfo.
    virtual bool UpdateDeviceList(uint64_t timeoutMs) = 0;
    // Writes the technology's details of this interface into the System module's selected-interface registers.
    virtual void FillSystemInterfaceInfo(SystemRegisters& registers);

    // The first opening writes the display name (at most 254 characters, else ETLBufferTooSmall and the count
    // stays 0) and runs OnOpen; every opening counts.
    void Open();
    // The last closing runs OnClosing, deletes every device after taking its access lock as writer, then runs
    // OnClosed. The accessible device count stays until the next device-list update.
    void Close();
    uint32_t GetOpenCount() const { return m_openCount; }
    // The interface info query: both pointers checked, then *piType and the value.
    void GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const;
    // *piType (when given) = the command's type, then SetParam.
    void SetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize);
    // The InterfaceID register text.
    std::string GetInterfaceID() const;
    uint32_t GetDeviceUpdateListBehaviour() const { return m_deviceUpdateListBehaviour; }
    void SetDeviceUpdateListBehaviour(uint32_t behaviour) { m_deviceUpdateListBehaviour = behaviour; }

    // The listed device with exactly that ID, lost ones included; null when none.
    DeviceModule* FindDevice(const std::string& deviceID) const;
    // The index-th device without the lost flag, in list order; null beyond them.
    DeviceModule* GetAccessibleDevice(uint32_t index) const;
    void UpdateAccessibleDeviceCount();
    // As of the last UpdateAccessibleDeviceCount.
    uint32_t GetAccessibleDeviceCount() const { return m_accessibleDeviceCount; }
    const std::vector<std::unique_ptr<DeviceModule>>& GetDevices() const { return m_devices; }
    bool IsAutoDeleteLostDevicesEnabled() const;
    // The DeviceUpdateTimeout register in milliseconds.
    uint32_t GetDeviceUpdateTimeout() const;
    // ForceIgnore, or NotConfigured while the ignore table says "I" for the technology.
    bool IsIgnored() const;
    // The text that the device-list update logs: the accessible devices with ID, serial number, link speed and
    // details, or "NO response from any <TLType> compliant device"; no line end.
    void WriteDeviceListSummary(std::ostream& os) const;

protected:
    InterfaceModule();

    // Hooks of the first opening and the last closing (before and after the devices go).
    virtual void OnOpen();
    virtual void OnClosing();
    virtual void OnClosed();

    // Takes ownership of a new device at the end of the list and enters it in the device module registry.
    DeviceModule& AppendDevice(std::unique_ptr<DeviceModule> pDevice);
    // Deletes the device at index after taking its access lock as writer (a port transfer inside it ends first)
    // and removing it from the device module registry.
    void DeleteDevice(size_t index);

    RegisterBlock& Registers() { return m_registers; }
    const RegisterBlock& Registers() const { return m_registers; }

private:
    void DeleteAllDevices();

    // Guarded by the register lock of the port base.
    RegisterBlock m_registers;
    // Changed under the global producer lock.
    uint32_t m_deviceUpdateListBehaviour = dulbNotConfigured;
    uint32_t m_openCount = 0;
    uint32_t m_accessibleDeviceCount = 0;
    std::vector<std::unique_ptr<DeviceModule>> m_devices;
    // Work of OnWrite that waits for OnWriteCompleted.
    std::atomic<bool> m_deviceListUpdateRequested{false};
    std::atomic<bool> m_refreshRequested{false};
    [[no_unique_address]] zv::CountedInstance<InterfaceModule, kInterfaceModuleClassName> m_instanceCount;
};
