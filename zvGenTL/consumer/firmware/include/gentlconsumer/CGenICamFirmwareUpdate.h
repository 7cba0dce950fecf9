#pragma once

#include "gentlconsumer/CGenICamFirmwareFiles.h"

#include <genapi/GenApi.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv {

class CZipFile;
class GenICamAdapter;

// What the update steps need from outside the node maps. Empty members take the defaults named.
struct FirmwareUpdateHooks
{
    // Every pause of the steps, in milliseconds; empty: zv::sleepMs.
    std::function<void(uint32_t)> sleep;
    // Whether the boot programmer of a USB3-family device is outdated; empty: the DevicePelkan's answer when the
    // driver's device is one, else false.
    std::function<bool()> isBootProgrammerOutdated;
    // Updates that boot programmer: 0, or -2140 (DEV_ACCESS_DENIED); empty: the DevicePelkan's, else 0.
    std::function<int()> updateBootProgrammer;
};

// The update steps and family flows of the GenICam function object: they move a firmware image into a device
// through the GenICam file access features of the remote device (or, for the Halvet family, through the registers
// of the producer's device module), keep the user sets across, restart the device and wait for it. Texts go to
// "UpdateStatusMessage", the driver's log and, where said, the last error; progress goes through the driver's
// callbacks with the elapsed seconds of the stop watch passed in. Results: 0 or a negative device-manager code.
// Property-tree failures throw. Runs on the thread of the driver's firmware update method while the feature
// polling thread is stopped.
class CGenICamFirmwareUpdate : public CGenICamFirmwareFiles
{
public:
    // Storage flags of the temporary user-set setting: the in-memory store with the device's sequencer and user set
    // data, and the fallback without the sequencer data.
    static constexpr uint32_t kUserSetStorageFlags = 0xC4000;
    static constexpr uint32_t kUserSetFallbackStorageFlags = 0x84000;
    static constexpr int kUserSetScope = 1;
    static constexpr size_t kWaitReadingCount = 182;
    static constexpr uint32_t kWaitInterval_ms = 500;
    // The largest image the Halvet producer takes.
    static constexpr uint64_t kMaxHalvetImageBytes = 512000;
    // The longest blob register written (a description could declare any length); a longer one is -2147.
    static constexpr uint64_t kMaxHalvetBlobRegisterBytes = 16 * 1024 * 1024;
    static constexpr uint32_t kFpgaBlockBytes = 64;
    // "ForceDowngrade" of the "FirmwareUpdate" list; a list without it reads as 0.
    static constexpr uint32_t kFirmwareForceDowngradeIndex = 9;

    // driver and remoteDevice must outlive the object; pDeviceModuleNodeMap (the producer's device module; may be
    // null) too.
    CGenICamFirmwareUpdate(CDriver& driver, GenICamAdapter& remoteDevice,
                           GenApi::CNodeMapRef* pDeviceModuleNodeMap = nullptr, FirmwareUpdateHooks hooks = {});

    // ---- Family flows ----
    // The GigE family: user sets saved, image uploaded and flashed, device restarted and awaited, user sets back.
    // blockSize is the bytes per stream write (not 0). GenICam exceptions end it with -2136 and their text.
    int DoFirmwareUpdatePelkan(uint8_t** ppContent, uint64_t size, uint64_t blockSize, const CStopWatch& updateTimer);
    // The USB3 family: the GigE flow plus the boot programmer update and the erase before the upload.
    int DoFirmwareUpdateArdex3(uint8_t** ppContent, uint64_t size, uint64_t blockSize, const CStopWatch& updateTimer);
    // The Halvet family: the image into the device module's blob register and its update command; "CM3" devices
    // then get their FPGA file and a restart. 0, -2133, -2147, -2123, -2136 or the FPGA upload's result.
    int DoFirmwareUpdateHalvet(uint8_t** ppContent, uint64_t size);

    // ---- Steps ----
    // Saves the device's settings to the in-memory store under a name made from the serial and this object; the
    // name goes to settingName in any case. 0 or -2136.
    int SaveUserSets(std::string& settingName, const CStopWatch& updateTimer);
    // Loads that setting back and deletes it. 0 or -2136 (empty name, both loads failed).
    int LoadUserSets(const std::string& settingName, const CStopWatch& updateTimer);
    // Deletes the device file "DeviceFirmware". 0 or -2136; GenICam exceptions of the file access features pass.
    int EraseDeviceFirmware();
    int UploadFirmwareAndReboot(const uint8_t* pContent, uint64_t size, uint64_t blockSize,
                                const CStopWatch& updateTimer);
    // Writes the content into the device file "DeviceFirmware" and has the device flash it. 0, -2108 (no content
    // or block size 0), -2143, -2122 or -2136.
    int UploadFirmwareFile(const uint8_t* pContent, uint64_t size, uint64_t blockSize, const CStopWatch& updateTimer);
    // 0, -2136 or -2127 (no "DeviceReset").
    int RebootDevice(const CStopWatch& updateTimer);
    // Waits until the device-list "State" goes Absent and then Present again. 0 or -2136.
    int WaitForDeviceToReappear(const CStopWatch& updateTimer);

    // ---- The FPGA file of CM3 devices ----
    // 0, -2108 or -2143; the outputs hold what was reached.
    int PrepareCM3FirmwareArchiveAccess(std::string& archivePath, std::unique_ptr<CZipFile>& archive,
                                        std::string& manufacturerInfo);
    // The suitable entries of type "FPGA" in document order. 0, -2143 or -2129.
    int GetCompatibleCM3FirmwareEntryFromZVU(const std::string& archivePath, const std::string& productName,
                                             const VersionNumber& hardwareRevision, const std::string& manufacturerInfo,
                                             CZipFile* archive, std::vector<std::string>& entryNames,
                                             std::vector<FirmwarePackageEntry>& fpgaEntries);
    // Writes the FPGA file of the archive into the device file "FPGA". 0, -2143, -2129 or -2136.
    int DoUploadCM3FpgaFirmwareFromArchive();

    GenICamAdapter& GetRemoteDevice() const { return m_remoteDevice; }

private:
    void Sleep(uint32_t milliseconds) const;
    void WriteStatus(const std::string& message) const;
    // The message into "UpdateStatusMessage" (withStatus), at error level as "<function>(<line>): <message>." and as
    // the last error with code; returns code.
    int ReportFlowFailure(const char* pFunction, int line, int code, const std::string& message,
                          bool withStatus = true) const;
    // The downgrade warning and the user-set save shared by the GigE and USB3 flows.
    int OpenPelkanFlow(const char* pFunction, bool& keepUserSets, std::string& settingName,
                       const CStopWatch& updateTimer);
    // Upload, reboot, wait and user-set load shared by the GigE and USB3 flows.
    int FinishPelkanFlow(const char* pFunction, bool keepUserSets, const std::string& settingName,
                         const uint8_t* pContent, uint64_t size, uint64_t blockSize, const CStopWatch& updateTimer);
    int RunHalvetFlow(const uint8_t* pContent, uint64_t size);
    int UploadFpgaFile(const std::vector<uint8_t>& content, const CStopWatch& timer);
    std::string DeviceText(uint32_t index) const;

    GenICamAdapter& m_remoteDevice;
    GenApi::CNodeMapRef* m_pDeviceModuleNodeMap;
    FirmwareUpdateHooks m_hooks;
};

// Sets the feature from text when it shows another text (read without verification) or is write-only; a write is
// verified. Nothing for an empty pointer or a feature that is neither readable nor writable. A read-only feature
// showing another text is written all the same, so its access error reaches the caller.
void SetFeatureStringIfDifferent(const GenApi::CValuePtr& pFeature, const char* pText);

} // namespace zv
