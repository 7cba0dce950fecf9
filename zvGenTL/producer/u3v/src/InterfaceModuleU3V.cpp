/*
 * Finds the USB3 Vision devices on one USB host controller and keeps the interface's device
 * modules and registers in step with them. UpdateDeviceList scans the bus, filters the records,
 * and then removes or marks missing devices, refreshes known ones and creates new ones, in that
 * order. Records and modules are matched by the text from deviceIDOfRecord.
 * UpdateSelectedDeviceInfo copies the selected device's discovery data into the registers and is
 * called again whenever an update ends normally.
 */
#include "u3v/InterfaceModuleU3V.h"

#include "praxen/DevicePort.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"
#include "u3v/Ardex3BootloaderUpdateHandler.h"
#include "u3v/DeviceModuleU3V.h"
#include "u3v/usbDescriptors.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "osAbstraction/timeHelpers.h"

namespace {

constexpr uint32_t kInterfaceTypeU3V = 8;
constexpr uint32_t kDeviceTypeU3V = 8;
// Registers of the selected device that only USB3 Vision fills, and their implemented bits.
constexpr uint64_t kSelectedDeviceGUID = 0x2000338;
constexpr size_t kSelectedDeviceGUIDBytes = 16;
constexpr uint64_t kSelectedDeviceTLVersionMajor = 0x2000348;
constexpr uint64_t kSelectedDeviceTLVersionMinor = 0x200034C;
constexpr uint64_t kSelectedGenCPVersionMajor = 0x2000368;
constexpr uint64_t kSelectedGenCPVersionMinor = 0x200036C;
constexpr uint64_t kSelectedU3vVersionMajor = 0x2000370;
constexpr uint64_t kSelectedU3vVersionMinor = 0x2000374;
constexpr uint64_t kImplemented = 0x80000004;
// zvInterfaceAutoDeleteLostDevicesEnable, zvU3VDeviceGUID and the four version features.
constexpr uint32_t kImplementedBits = (1u << 1) | (1u << 2) | (0xFu << 7);
constexpr char kU3VFunction[] = "USB3 Vision Device";

// One table serves all interfaces of the process. Entries are never removed, so a device keeps its
// index when it is unplugged and found again, even on another interface.
struct GUIDTable
{
    // Guards indices.
    std::mutex lock;
    std::map<std::string, uint64_t> indices;
};

GUIDTable& guidTable()
{
    static GUIDTable s_table;
    return s_table;
}

// The 32-bit version text of a discovery string: major in the high half.
std::pair<uint32_t, uint32_t> versionOf(const std::string& text)
{
    // Starts at 0, so a text that sets nothing gives version 0.0. A value of 0x00010002 is split
    // into 1 and 2.
    uint32_t value = 0;
    zv::stringToUInt32(text, &value, false);
    return {value >> 16, value & 0xFFFF};
}

// A missing string and an empty one look the same to the callers, which use emptiness to choose a
// fallback.
std::string stringOf(const zv::USBDeviceRecord& record, uint32_t key)
{
    const auto found = record.strings.find(key);
    return found != record.strings.end() ? found->second : "";
}

} // namespace

// Vendor 0x1234, product 0xAB and serial 77 give "VID1234_PID00AB_77". UpdateDeviceList compares
// this text with GetDeviceID of the modules, so a change of format here must be matched there, or
// known devices would be taken as lost and created anew.
std::string deviceIDOfRecord(const zv::USBDeviceRecord& record)
{
    std::string serial = stringOf(record, zv::usU3VSerialNumber);
    if (serial.empty()) {
        serial = stringOf(record, zv::usSerialNumber);
    }
    return zv::sprintf("VID%04X_PID%04X_%s", record.vendorID, record.productID, serial.c_str());
}

uint64_t InterfaceModuleU3V::DeviceIndexOfGUID(const std::string& guid)
{
    GUIDTable& table = guidTable();
    std::scoped_lock lock(table.lock);
    // The size is taken before the insertion, so the first GUID gets 0 and the next new one 1. For
    // a known GUID emplace inserts nothing and returns the existing entry with its old index.
    return table.indices.emplace(guid, table.indices.size()).first->second;
}

InterfaceModuleU3V::InterfaceModuleU3V(const zv::USBHostControllerRecord& controller) : m_controller(controller)
{
    using namespace interfaceRegisters;
    Registers().WriteText(kInterfaceID, kInterfaceIDBytes, m_controller.identifier);
    Registers().Write32(kInterfaceType, kInterfaceTypeU3V);
    Registers().Write32(kInterfaceTLVersionMajor, 1);
    Registers().Write32(kInterfaceTLVersionMinor, 0);
    Registers().Write32(kImplemented, Registers().Read32(kImplemented) | kImplementedBits);
    UpdateSelectedDeviceInfo();
}

void InterfaceModuleU3V::UpdateSelectedDeviceInfo()
{
    using namespace interfaceRegisters;
    InterfaceModule::UpdateSelectedDeviceInfo();
    std::scoped_lock lock(GetRegisterLock());
    Registers().Write32(kDeviceType, kDeviceTypeU3V);
    const uint32_t selected = Registers().Read32(kDeviceSelector);
    // The selector may point past the end, for instance with an empty list. The registers below
    // then keep their contents.
    if (selected >= GetDevices().size()) {
        return;
    }
    // The cast relies on this interface's list holding nothing but DeviceModuleU3V objects.
    const auto* pDevice = static_cast<const DeviceModuleU3V*>(GetDevices()[selected].get());
    const zv::USBDeviceRecord& record = pDevice->GetDiscoveryRecord();
    const auto genCP = versionOf(stringOf(record, zv::usGenCPVersion));
    const auto u3v = versionOf(stringOf(record, zv::usU3VVersion));
    Registers().Write32(kSelectedGenCPVersionMajor, genCP.first);
    Registers().Write32(kSelectedGenCPVersionMinor, genCP.second);
    Registers().Write32(kSelectedU3vVersionMajor, u3v.first);
    Registers().Write32(kSelectedU3vVersionMinor, u3v.second);
    // The transport layer version of a device is its USB3 Vision version, so the same pair is
    // written twice.
    Registers().Write32(kSelectedDeviceTLVersionMajor, u3v.first);
    Registers().Write32(kSelectedDeviceTLVersionMinor, u3v.second);
    Registers().WriteText(kSelectedDeviceGUID, kSelectedDeviceGUIDBytes, stringOf(record, zv::usDeviceGUID));
}

std::string InterfaceModuleU3V::GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const
{
    // The name is the one query answered here. GetInfoValue and GetInfoDataType single out the
    // same command, and the three have to agree on it being a string.
    if (iInfoCmd == INTERFACE_INFO_NAME) {
        return m_controller.providerClass;
    }
    return InterfaceModule::GetInfoString(iInfoCmd);
}

void InterfaceModuleU3V::GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const
{
    if (iInfoCmd == INTERFACE_INFO_NAME) {
        zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
        return;
    }
    InterfaceModule::GetInfoValue(iInfoCmd, pBuffer, piSize);
}

INFO_DATATYPE InterfaceModuleU3V::GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const
{
    if (iInfoCmd == INTERFACE_INFO_NAME) {
        return INFO_DATATYPE_STRING;
    }
    return InterfaceModule::GetInfoDataType(iInfoCmd);
}

uint32_t InterfaceModuleU3V::UpdateDevicesInBootloaderMode()
{
    const SystemModule* pSystem = SystemModule::GetInstance();
    Ardex3BootloaderUpdateHandler handler;
    handler.UpdateDevicesInBootloaderMode(GetInterfaceID(),
                                          pSystem != nullptr && pSystem->AreProductionFeaturesUnlocked());
    return handler.GetUpdatedDeviceCount();
}

// The timeout argument is unnamed because the scan does not use it. The result tells whether
// devices were added or went missing; a mere refresh of known devices does not count.
bool InterfaceModuleU3V::UpdateDeviceList(uint64_t)
{
    static constexpr char kOperation[] = "UpdateDeviceList";
    const ILogMsgWriter& log = *zv::producerLogWriter();
    if (GetOpenCount() == 0) {
        throw zv::ETLInvalidParameter("This interface has not been opened so far");
    }
    // The devices already in the list stay untouched when the interface is ignored.
    if (IsIgnored()) {
        log.writeInformation("%s: Explicitly ignoring interface '%s' during device enumeration.\n", kOperation,
                             GetInterfaceID().c_str());
        UpdateSelectedDeviceInfo();
        return false;
    }
    UpdateUSBDeviceList(log);
    // Only if devices were updated is the pause taken and the USB list read a second time, so that
    // the scan below sees the state after the update.
    if (UpdateDevicesInBootloaderMode() != 0) {
        zv::sleepMs(m_bootLoaderPause_ms);
        UpdateUSBDeviceList(log);
    }
    std::vector<zv::USBDeviceRecord> scanned;
    zv::getUSBDevices(GetInterfaceID(), scanned, 0xFFFFFFFF, 0xFFFFFFFF);
    std::vector<zv::USBDeviceRecord> kept;
    for (const zv::USBDeviceRecord& record : scanned) {
        // A record with this flag needs no further check. The others must show the expected
        // function text in an interface association.
        if (record.hasU3VInterface) {
            kept.push_back(record);
            continue;
        }
        const std::string deviceID = deviceIDOfRecord(record);
        if (record.interfaceAssociations.empty()) {
            log.writeInformation("%s: Device '%s' does NOT specify an IAD and therefore cannot be a U3V compliant "
                                 "device. Skipped.\n",
                                 kOperation, deviceID.c_str());
            continue;
        }
        for (size_t i = 0; i < record.interfaceAssociations.size(); ++i) {
            const std::string& function = record.interfaceAssociations[i].functionText;
            if (function == kU3VFunction) {
                kept.push_back(record);
            } else {
                log.writeInformation("%s: IAD %u of device '%s' does not specify a 'USB3 Vision Device' iFunction "
                                     "string descriptor, but '%s'. Skipped.\n",
                                     kOperation, static_cast<unsigned>(i), deviceID.c_str(), function.c_str());
            }
        }
    }
    if (kept.empty() && GetDevices().empty()) {
        UpdateSelectedDeviceInfo();
        return false;
    }
    bool changed = false;
    // Backwards again, because DeleteDevice shortens the list being walked.
    for (size_t i = GetDevices().size(); i > 0; --i) {
        DeviceModule* pDevice = GetDevices()[i - 1].get();
        const std::string deviceID = pDevice->GetDeviceID();
        const bool isFound = std::any_of(kept.begin(), kept.end(), [&deviceID](const zv::USBDeviceRecord& record) {
            return deviceIDOfRecord(record) == deviceID;
        });
        if (isFound) {
            continue;
        }
        changed = true;
        // A missing device survives as a lost one only if it is open and automatic deletion is
        // off, since a client still holds it. In all other cases its module is deleted, even an
        // open one when automatic deletion is on.
        if (!IsAutoDeleteLostDevicesEnabled() && zv::producerRegistries().openDevices.count(pDevice) != 0) {
            pDevice->SetLost(true);
        } else {
            DeleteDevice(i - 1);
        }
    }
    for (const std::unique_ptr<DeviceModule>& pDevice : GetDevices()) {
        const std::string deviceID = pDevice->GetDeviceID();
        const auto found = std::find_if(kept.begin(), kept.end(), [&deviceID](const zv::USBDeviceRecord& record) {
            return deviceIDOfRecord(record) == deviceID;
        });
        if (found == kept.end()) {
            continue;
        }
        auto* pU3VDevice = static_cast<DeviceModuleU3V*>(pDevice.get());
        // A device that stayed or came back keeps its module and gets the fresh record. The cached
        // URL information is dropped along with the old record, and a lost mark from an earlier
        // update is cleared.
        pU3VDevice->UpdateDiscoveryInfo(*found);
        if (DevicePort* pPort = pDevice->GetRemotePort()) {
            pPort->ClearURLInfoCache();
        }
        pDevice->SetLost(false);
        // What is left in kept after this loop is new. The iterator is invalid from here on, so
        // the record has to be used before.
        kept.erase(found);
    }
    for (const zv::USBDeviceRecord& record : kept) {
        std::string serial = stringOf(record, zv::usU3VSerialNumber);
        if (serial.empty()) {
            serial = stringOf(record, zv::usSerialNumber);
        }
        // Without a serial the ID would end after the underscore, and two devices of one model
        // could not be told apart.
        if (serial.empty()) {
            log.writeInformation("%s: Could not read serial number from device '%s'. Skipped.\n", kOperation,
                                 deviceIDOfRecord(record).c_str());
            continue;
        }
        std::string guid = stringOf(record, zv::usDeviceGUID);
        // The device ID stands in for a missing GUID, so such a device still gets the same index
        // on every scan.
        if (guid.empty()) {
            guid = deviceIDOfRecord(record);
        }
        // The index comes from the process-wide table and is not the position in this interface's
        // list.
        const uint64_t index = DeviceIndexOfGUID(guid);
        AppendDevice(CreateDeviceModule(record, serial, static_cast<uint32_t>(index)));
        changed = true;
    }
    // Comes after the last change to the list and the lost marks, so that the count covers the
    // final state.
    UpdateAccessibleDeviceCount();
    std::ostringstream summary;
    summary << kOperation << ": Interface " << GetInterfaceID() << " got ";
    WriteDeviceListSummary(summary);
    log.writeInformation("%s.\n", summary.str().c_str());
    // Removals and additions can put another device at the selected position, so the registers are
    // filled again at the end.
    UpdateSelectedDeviceInfo();
    return changed;
}
