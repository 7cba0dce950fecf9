#include "u3v/Ardex3BootloaderUpdateHandler.h"

#include "praxen/gentlFrame.h"
#include "u3v/DeviceEnumerator.h"
#include "u3v/LibraryAdapter.h"
#include "u3v/U3VImpl.h"
#include "u3v/ardex3Images.h"
#include "u3v/ownCameras.h"

#include <algorithm>
#include <cstring>

#include "base/LogMsgWriter.h"

namespace {

constexpr uint8_t kVendorToDevice = 0x42;
constexpr uint8_t kVendorFromDevice = 0xC2;
constexpr uint8_t kRequestFirmwareLoad = 0xA0;
// No time-out: a boot loader answers at once or not at all.
constexpr unsigned kNoTimeout = 0;

const char* plural(size_t count)
{
    return count == 1 ? "" : "s";
}

const char* hasHave(size_t count)
{
    return count == 1 ? " has" : "s have";
}

} // namespace

bool Ardex3BootloaderUpdateHandler::UpdateDevicesInBootloaderMode(const std::string& interfaceID,
                                                                  bool areProductionFeaturesUnlocked)
{
    bool result = UpdateAllDevices(interfaceID, ownCameras::kFirstUSBVendorID, ownCameras::kArdex3BootLoaderProductID,
                                   "zvArdex3 bootloader");
    if (areProductionFeaturesUnlocked) {
        result = UpdateAllDevices(interfaceID, ownCameras::kCypressVendorID, ownCameras::kCypressBootLoaderProductID,
                                  "Cypress WestBridge") &&
                 result;
    }
    return result;
}

bool Ardex3BootloaderUpdateHandler::UpdateAllDevices(const std::string& interfaceID, uint32_t vendorID,
                                                     uint32_t productID, const char* name)
{
    std::vector<zv::USBDeviceRecord> records;
    if (zv::getUSBDevices(interfaceID, records, vendorID, productID) == 0) {
        return false;
    }
    zv::producerLogWriter()->writeInformation("%s(%d): %d %s device%s(vendor ID: 0x%08x, product ID: 0x%08x) found.\n",
                                              "UpdateAllDevices", 424, static_cast<int>(records.size()), name,
                                              plural(records.size()), vendorID, productID);
    return DoUpdateAllDevices(records, vendorID, productID, name);
}

bool Ardex3BootloaderUpdateHandler::DoUpdateAllDevices(const std::vector<zv::USBDeviceRecord>& records,
                                                       uint32_t vendorID, uint32_t productID, const char* name)
{
    static constexpr char kOperation[] = "DoUpdateAllDevices";
    const ILogMsgWriter& log = *zv::producerLogWriter();
    libusbx::DeviceEnumerator enumerator;
    enumerator.enumerate(log, vendorID, productID);
    std::vector<libusbx::DeviceInfo> infos;
    enumerator.getDeviceInfosByVidPid(infos, vendorID, productID);
    if (records.size() != infos.size()) {
        log.writeInformation("%s(%d): %d %s device%s been detected, but %d device%s been reported via our U3V "
                             "interface driver.\n",
                             kOperation, 304, static_cast<int>(records.size()), name, hasHave(records.size()),
                             static_cast<int>(infos.size()), hasHave(infos.size()));
    }
    for (size_t i = 0; i < infos.size(); ++i) {
        U3VImpl device(infos[i]);
        log.writeInformation("%s(%d): Trying to update %s device '%d' with a valid firmware image into RAM now.\n",
                             kOperation, 337, name, static_cast<int>(i));
        if (UpdateDevice(device)) {
            log.writeInformation("%s(%d): Successfully uploaded a valid firmware image into the RAM of %s device '%d'. "
                                 "Please use Korbel to permanently write a firmware image to this device now.\n",
                                 kOperation, 340, name, static_cast<int>(i));
            ++m_updatedDevices;
        }
    }
    return records.size() == infos.size();
}

bool Ardex3BootloaderUpdateHandler::UpdateDevice(U3VImpl& device)
{
    static constexpr char kOperation[] = "UpdateDevice";
    const ILogMsgWriter& log = *zv::producerLogWriter();
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const ardex3::FirmwareImage& image = ardex3::GetBootProgrammerImage();
    std::vector<ardex3::ImageSection> sections;
    uint32_t entryAddress = 0;
    std::string error;
    // A program that does not check out is never sent: the camera stays in boot-loader mode.
    if (!image.isPresent()) {
        log.writeError("%s: No boot programmer image is built into this driver.\n", kOperation);
        return false;
    }
    if (!ardex3::parseImage(image.bytes.data(), image.bytes.size(), sections, entryAddress, error)) {
        log.writeError("%s: The boot programmer image '%s' is invalid(%s). Nothing will be uploaded.\n", kOperation,
                       image.versionText.c_str(), error.c_str());
        return false;
    }
    int result = adapter.plibusb_open_(device.deviceInfo_.pDevice_, &device.handle_);
    if (result != 0) {
        device.handle_ = nullptr;
        log.writeError("%s(%d): Failed to open device. Calling 'libusb_open' failed (%s).", kOperation, 182,
                       adapter.errorName(result).c_str());
        return false;
    }
    libusbx::libusb_claim_interface_and_set_alt_setting(device.handle_, 0, 0);
    bool succeeded = true;
    std::vector<uint8_t> readBack(kChunkSize_bytes);
    int chunkCounter = 0;
    for (const ardex3::ImageSection& section : sections) {
        uint32_t address = section.address;
        const uint8_t* pData = image.bytes.data() + section.offset;
        size_t remaining = section.length;
        while (succeeded && remaining > 0) {
            const auto chunk = static_cast<uint16_t>(std::min(remaining, kChunkSize_bytes));
            const auto value = static_cast<uint16_t>(address & 0xFFFF);
            const auto index = static_cast<uint16_t>(address >> 16);
            result = adapter.plibusb_control_transfer_(device.handle_, kVendorToDevice, kRequestFirmwareLoad, value,
                                                       index, const_cast<uint8_t*>(pData), chunk, kNoTimeout);
            if (result < 1) {
                log.writeError("%s(%d): Control Transfer failed for bootloader device at address 0x%08x. Error code: "
                               "%d(%s)\n",
                               kOperation, 237, address, result, adapter.errorName(result).c_str());
                succeeded = false;
                break;
            }
            std::fill(readBack.begin(), readBack.end(), 0);
            result = adapter.plibusb_control_transfer_(device.handle_, kVendorFromDevice, kRequestFirmwareLoad, value,
                                                       index, readBack.data(), chunk, kNoTimeout);
            if (result < 1) {
                log.writeError("%s(%d): Control Transfer failed for bootloader device at address 0x%08x. Error code: "
                               "%d(%s)\n",
                               kOperation, 227, address, result, adapter.errorName(result).c_str());
                succeeded = false;
                break;
            }
            if (result != chunk || std::memcmp(readBack.data(), pData, chunk) != 0) {
                log.writeError("%s(%d): Data access over control endpoint failed at address 0x%08x (Data segment %d) "
                               "for bootloader device.\n",
                               kOperation, 218, address, chunkCounter);
                succeeded = false;
                break;
            }
            address += chunk;
            pData += chunk;
            remaining -= chunk;
            ++chunkCounter;
        }
        if (!succeeded) {
            break;
        }
    }
    if (succeeded) {
        result = adapter.plibusb_control_transfer_(device.handle_, kVendorToDevice, kRequestFirmwareLoad,
                                                   static_cast<uint16_t>(entryAddress & 0xFFFF),
                                                   static_cast<uint16_t>(entryAddress >> 16), nullptr, 0, kNoTimeout);
        if (result < 0) {
            log.writeError("%s(%d): Control Transfer failed while writing last address for bootloader device. Error "
                           "code: %d(%s)\n",
                           kOperation, 251, result, adapter.errorName(result).c_str());
            succeeded = false;
        }
    }
    result = adapter.plibusb_release_interface_(device.handle_, 0);
    if (result < 0) {
        adapter.logCallFailure(log, kOperation, "libusbx::LibraryAdapter::instance()->plibusb_release_interface_",
                               "( U3VImpl.handle_, 0 )", result);
    }
    adapter.plibusb_close_(device.handle_);
    device.handle_ = nullptr;
    return succeeded;
}
