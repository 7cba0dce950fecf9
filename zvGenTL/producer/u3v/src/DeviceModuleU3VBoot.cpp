#include "u3v/DeviceModuleU3V.h"

#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "u3v/ardex3Images.h"
#include "u3v/ownCameras.h"
#include "u3v/usbDescriptors.h"

#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLTexts.h"

namespace {

// The image's first two bytes (its signature) are written last, once the body is verified.
constexpr size_t kSignatureSize_bytes = 2;

zv::VersionInfo requiredBootProgrammerVersion()
{
    zv::VersionInfo version;
    version.set(2, 21, 829, 0);
    return version;
}

zv::VersionInfo versionOne()
{
    zv::VersionInfo version;
    version.set(1, 0, 0, 0);
    return version;
}

// The image is one whose sections and checksum hold; else a line naming what and why.
bool isUsableImage(const ILogMsgWriter& log, const char* operation, const char* what,
                   const ardex3::FirmwareImage& image)
{
    if (!image.isPresent()) {
        log.writeError("%s: No %s image is built into this driver.\n", operation, what);
        return false;
    }
    std::vector<ardex3::ImageSection> sections;
    uint32_t entry = 0;
    std::string error;
    if (image.bytes.size() <= kSignatureSize_bytes ||
        !ardex3::parseImage(image.bytes.data(), image.bytes.size(), sections, entry, error)) {
        log.writeError("%s: The %s image '%s' is invalid(%s). Nothing will be written.\n", operation, what,
                       image.versionText.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

void DeviceModuleU3V::WriteArdex3DebugMessage(Ardex3DebugMessage& message) const
{
    static constexpr char kOperation[] = "WriteArdex3DebugMessage";
    constexpr uint32_t kLongestText = Ardex3DebugMessage::kTextBytes - 1;
    const ILogMsgWriter& log = *GetLogWriter();
    const std::string deviceID = GetDeviceID();
    uint32_t length = message.length;
    const bool isTruncated = length >= kLongestText;
    if (isTruncated) {
        log.writeError("%s(%d)(%s): The next debug message will be truncated. Max. supported length: %u, reported "
                       "length: %u.\n",
                       kOperation, __LINE__, deviceID.c_str(), Ardex3DebugMessage::kTextBytes, message.length);
        length = kLongestText;
    }
    message.text[length] = '\0';
    log.writeInformation("%s(%d)(%s): Debug message(P:0x%02x, T:0x%02x, M:0x%04x): '%s'%s.\n", kOperation, __LINE__,
                         deviceID.c_str(), message.p, message.t, message.m, message.text,
                         isTruncated ? "(truncated!!!)" : "");
}

void DeviceModuleU3V::Ardex3CheckForOutdatedBootProgrammer()
{
    bootProgrammerOutdated = false;
    if (!ownCameras::isArdex3Camera(discovery.vendorID, discovery.productID)) {
        return;
    }
    const auto info = discovery.strings.find(zv::usManufacturerInfo);
    zv::VersionInfo version =
        info != discovery.strings.end() ? ExtractFirmwareVersion(info->second) : zv::VersionInfo();
    bool isOutdated = false;
    if (version.major != 0) {
        isOutdated = version == versionOne();
    } else {
        version = ardex3::rotateVersion(version);
        isOutdated = version == versionOne() || version < requiredBootProgrammerVersion();
    }
    if (!isOutdated) {
        return;
    }
    bootProgrammerOutdated = true;
    GetLogWriter()->writeInformation(
        "%s: Device '%s' created at '%s' is running with an outdated boot programmer(%s). This version does not "
        "support all features needed to guarantee smooth operation and thus this device should be updated to version "
        "'%s'!\n",
        "Ardex3CheckForOutdatedBootProgrammer", GetDeviceID().c_str(),
        GetParentInterface() != nullptr ? GetParentInterface()->GetInterfaceID().c_str() : "",
        version.toString().c_str(), requiredBootProgrammerVersion().toString().c_str());
}

bool DeviceModuleU3V::Ardex3WriteFlashFile(const uint8_t* pImage, size_t size, const zv::VersionInfo& version,
                                           const char* what, uint32_t sectorSize, uint32_t firstSector)
{
    static constexpr char kOperation[] = "Ardex3WriteFlashFile";
    const ILogMsgWriter& log = *GetLogWriter();
    const std::string deviceID = GetDeviceID();
    if (pImage == nullptr || size <= kSignatureSize_bytes || sectorSize == 0) {
        log.writeError("%s: Cannot write %s of %zu bytes with a sector size of %u to device '%s'.\n", kOperation, what,
                       size, sectorSize, deviceID.c_str());
        return false;
    }
    // Whole sectors that hold the image; the image and its sectors must lie inside the flash's 32-bit addresses.
    const uint64_t sectors = (static_cast<uint64_t>(size) + sectorSize - 1) / sectorSize;
    const uint64_t start = static_cast<uint64_t>(firstSector) * sectorSize;
    if (size > UINT32_MAX || firstSector + sectors - 1 > UINT32_MAX || start + sectors * sectorSize - 1 > UINT32_MAX) {
        log.writeError("%s: %s of %zu bytes does not fit the flash from sector %u(sector size %u) of device '%s'.\n",
                       kOperation, what, size, firstSector, sectorSize, deviceID.c_str());
        return false;
    }
    for (uint64_t sector = firstSector; sector < firstSector + sectors; ++sector) {
        log.writeInformation("%s: Erasing flash sector %zu of device '%s'.\n", kOperation, static_cast<size_t>(sector),
                             deviceID.c_str());
        if (!Ardex3EraseSPISector(static_cast<uint32_t>(sector))) {
            log.writeError("%s: Failed to erase flash sector %u of device '%s'.\n", kOperation,
                           static_cast<uint32_t>(sector), deviceID.c_str());
            return false;
        }
    }
    const std::string versionText = version.toString();
    log.writeInformation("%s: Uploading version %s '%s' into device '%s'.\n", kOperation, what, versionText.c_str(),
                         deviceID.c_str());
    const uint64_t address = start;
    size_t bodySize = size - kSignatureSize_bytes;
    if (!Ardex3SPIWrite(address + kSignatureSize_bytes, pImage + kSignatureSize_bytes, bodySize) ||
        bodySize != size - kSignatureSize_bytes) {
        log.writeError("%s: Failed to upload new %s into device '%s'.\n", kOperation, what, deviceID.c_str());
        return false;
    }
    log.writeInformation("%s: Downloading %s just uploaded from device '%s' for verification.\n", kOperation, what,
                         deviceID.c_str());
    std::vector<uint8_t> readBack(size - kSignatureSize_bytes);
    size_t readSize = readBack.size();
    if (!Ardex3SPIRead(address + kSignatureSize_bytes, readBack.data(), readSize) || readSize != readBack.size()) {
        log.writeError("%s: Failed to download %s from device '%s'.\n", kOperation, what, deviceID.c_str());
        return false;
    }
    for (size_t i = kSignatureSize_bytes; i < size; ++i) {
        const uint8_t got = readBack[i - kSignatureSize_bytes];
        if (got != pImage[i]) {
            log.writeError("%s: Verification failure at byte %zu. Expected: 0x%02x, got 0x%02x. Bailing out!\n",
                           kOperation, i, pImage[i], got);
            return false;
        }
    }
    size_t signatureSize = kSignatureSize_bytes;
    if (!Ardex3SPIWrite(address, pImage, signatureSize) || signatureSize != kSignatureSize_bytes) {
        log.writeError("%s: Failed to activate %s '%s' in device '%s'.\n", kOperation, what, versionText.c_str(),
                       deviceID.c_str());
        return false;
    }
    return true;
}

bool DeviceModuleU3V::Ardex3UpdateBootProgrammer()
{
    static constexpr char kOperation[] = "Ardex3UpdateBootProgrammer";
    if (!bootProgrammerOutdated) {
        return true;
    }
    if (!ownCameras::isArdex3Camera(discovery.vendorID, discovery.productID)) {
        return false;
    }
    const ILogMsgWriter& log = *GetLogWriter();
    const ardex3::FirmwareImage& image = ardex3::GetBootProgrammerImage();
    const zv::VersionInfo newVersion = ardex3::rotateVersion(ardex3::parseImageVersion(image.versionText));
    const zv::VersionInfo current =
        ardex3::rotateVersion(ExtractFirmwareVersion(DiscoveryString(zv::usManufacturerInfo)));
    log.writeInformation("%s: Trying to update the boot programmer of device '%s' from version '%s' to '%s' now.\n",
                         kOperation, GetDeviceID().c_str(), current.toString().c_str(), newVersion.toString().c_str());
    if (!isUsableImage(log, kOperation, "boot programmer", image)) {
        return false;
    }
    uint32_t sectorSize = 0;
    uint32_t startSector = 0;
    if (!Ardex3ReadFlashInfo(&sectorSize, &startSector) ||
        !Ardex3WriteFlashFile(image.bytes.data(), image.bytes.size(), newVersion, "boot programmer", sectorSize,
                              startSector)) {
        return false;
    }
    log.writeInformation("%s: Successfully activated new boot programmer '%s' in device '%s'. Will reset the device "
                         "now!\n",
                         kOperation, newVersion.toString().c_str(), GetDeviceID().c_str());
    bootProgrammerOutdated = false;
    try {
        ResetDevice();
    } catch (const zv::Ezv& e) {
        // The device may reset before it answers.
        log.writeWarning("%s: %s.\n", kOperation, e.getErrorString().c_str());
    }
    return true;
}

bool DeviceModuleU3V::Ardex3WriteBootLoaderAndBootProgrammer()
{
    static constexpr char kOperation[] = "Ardex3WriteBootLoaderAndBootProgrammer";
    const SystemModule* pSystem = SystemModule::GetInstance();
    if (pSystem == nullptr || !pSystem->AreProductionFeaturesUnlocked()) {
        return false;
    }
    if (!ownCameras::isArdex3Camera(discovery.vendorID, discovery.productID)) {
        return false;
    }
    const ILogMsgWriter& log = *GetLogWriter();
    const ardex3::FirmwareImage& programmer = ardex3::GetBootProgrammerImage();
    const ardex3::FirmwareImage& loader = ardex3::GetBootLoaderImage();
    const zv::VersionInfo programmerVersion = ardex3::rotateVersion(ardex3::parseImageVersion(programmer.versionText));
    const zv::VersionInfo loaderVersion = ardex3::rotateVersion(ardex3::parseImageVersion(loader.versionText));
    log.writeInformation("%s: Trying to write the boot programmer '%s' and then the boot loader '%s' to device '%s' "
                         "now.\n",
                         kOperation, programmerVersion.toString().c_str(), loaderVersion.toString().c_str(),
                         GetDeviceID().c_str());
    // Both images are checked before the flash is touched.
    if (!isUsableImage(log, kOperation, "boot programmer", programmer) ||
        !isUsableImage(log, kOperation, "boot loader", loader)) {
        return false;
    }
    uint32_t sectorSize = 0;
    uint32_t startSector = 0;
    if (!Ardex3ReadFlashInfo(&sectorSize, &startSector) ||
        !Ardex3WriteFlashFile(programmer.bytes.data(), programmer.bytes.size(), programmerVersion, "boot programmer",
                              sectorSize, startSector)) {
        return false;
    }
    log.writeInformation("%s: Successfully written boot programmer '%s' to device '%s'.\n", kOperation,
                         programmerVersion.toString().c_str(), GetDeviceID().c_str());
    bootProgrammerOutdated = false;
    if (!Ardex3WriteFlashFile(loader.bytes.data(), loader.bytes.size(), loaderVersion, "boot loader", sectorSize, 0)) {
        return false;
    }
    log.writeInformation("%s: Successfully written boot loader '%s' to device '%s'. Will reset the device now!\n",
                         kOperation, loaderVersion.toString().c_str(), GetDeviceID().c_str());
    try {
        ResetDevice();
    } catch (const zv::Ezv& e) {
        log.writeWarning("%s: %s.\n", kOperation, e.getErrorString().c_str());
    }
    return true;
}

void DeviceModuleU3V::SetParam(DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize)
{
    bool succeeded = false;
    switch (iInfoCmd) {
    case DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER:
        succeeded = Ardex3UpdateBootProgrammer();
        break;
    case DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER:
        succeeded = Ardex3WriteBootLoaderAndBootProgrammer();
        break;
    default:
        DeviceModule::SetParam(iInfoCmd, pBuffer, iSize);
        return;
    }
    if (!succeeded) {
        throw zv::ETLGeneralError(
            zv::sprintf("%s failed for device '%s'", zv::DeviceInfoCmdToString(iInfoCmd), GetDeviceID().c_str()));
    }
}
