#pragma once

#include "gentlconsumer/zvuFirmwareArchive.h"
#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

class CDriver;
class CStopWatch;
class CZipFile;

// Which firmware versions an update or a verification may choose, against the device's running version.
struct FirmwareVersionRestrictions
{
    bool forceBreakingChange = false;
    bool forceDowngrade = false;
    bool forceOverrideSameVersion = false;
    bool allowNewerVersion = false;
};

// The firmware-file members of the GenICam function object: they find, inside the archive named by "FileName" of
// the driver's "FirmwareUpdate" list, the firmware file meant for the device and read it with its ".sha1" and
// ".crc32b" companions. They read only the driver's lists and the device-list entry; failure texts go to
// "UpdateStatusMessage", the driver's log (error level) and, where said, the calling thread's last error.
// Property-tree failures throw (throwPropertyTreeError). Runs on the thread that calls the firmware methods.
class CGenICamFirmwareFiles
{
public:
    // Indexes of the "FirmwareUpdate" list that these members read or write.
    static constexpr uint32_t kFirmwareFileNameIndex = 5;
    static constexpr uint32_t kFirmwareKeepUserSetsIndex = 6;
    static constexpr uint32_t kFirmwareStatusMessageIndex = 10;

    // driver must outlive the object.
    explicit CGenICamFirmwareFiles(CDriver& driver) : m_driver(driver) {}
    CGenICamFirmwareFiles(const CGenICamFirmwareFiles&) = delete;
    CGenICamFirmwareFiles& operator=(const CGenICamFirmwareFiles&) = delete;

    // Each content goes to a (data, size) pair; a null data pointer means not wanted. A buffer is made with array
    // new (what *data held is deleted first) and owned by the caller. An image read for an update is checked
    // against the first 40 hexadecimal digits of its ".sha1" companion when the archive holds one.
    // 0, -2108 (DMR_INVALID_PARAMETER: no "zvu" or "zip" in the path), -2129 (DMR_FILE_NOT_FOUND: no usable
    // description, no file passing restrictions, the chosen file missing or unreadable) or -2136
    // (DMR_EXECUTION_FAILED: the application stopped at progress 5, or the SHA-1 check failed). Progress goes
    // through the driver with updateTimer's seconds.
    int GetSelectedFirmwareUpdateFileContent(uint8_t** firmwareData, size_t* firmwareSize, uint8_t** sha1Data,
                                             size_t* sha1Size, uint8_t** crc32bData, size_t* crc32bSize,
                                             const CStopWatch& updateTimer, FirmwareVersionRestrictions restrictions);
    // The name of the candidate whose product key fits the device's identity (manufacturer information suffix,
    // else "Product") most specifically: key length minus its "*" and "?"; ties keep the earlier candidate. Empty
    // when no key with a literal character matches.
    std::string GetBestMatchingFirmwareFileName(const std::vector<FirmwarePackageEntry>& candidates) const;
    // Reads fileName (the first candidate's name when empty) from the archive at "FileName" into the outputs, and
    // the companions base name + ".sha1" and + ".crc32b" (base name: fileName before its last "."). archive only
    // has to be present. 0, -2122 (DMR_INTERNAL_ERROR: no archive), -2129 (the file missing or unreadable) or
    // -2136 (the SHA-1 check of the image failed: no image is handed out). A companion missing or unreadable is
    // logged only: a missing one leaves its pair as it was, an unreadable one leaves null and 0.
    int GetFirmwareUpdateFileContent(const CZipFile* archive, const std::vector<FirmwarePackageEntry>& candidates,
                                     std::string& fileName, uint8_t** firmwareData, size_t* firmwareSize,
                                     uint8_t** sha1Data, size_t* sha1Size, uint8_t** crc32bData, size_t* crc32bSize);
    // The text of "ManufacturerSpecificInformation" behind its last ';' (all of it without one); empty when the
    // device-list entry has no such entry.
    std::string GetManufacturerInfoSuffix() const;

    CDriver& GetFirmwareDriver() const { return m_driver; }
    // The "FirmwareUpdate" list of the driver's "System" list (a list handle).
    HOBJ GetFirmwareUpdateList() const;
    // The entry at index of the device's device-list entry.
    HOBJ GetDeviceEntry(uint32_t index) const;
    // Whether the device-list entry holds an entry of that name.
    bool HasDeviceEntry(const std::string& name) const;

private:
    // Writes message into "UpdateStatusMessage".
    void SetStatusMessage(const std::string& message) const;
    // The message at error level as "GetSelectedFirmwareUpdateFileContent(<line>): <message>.", as last error with
    // code, into "UpdateStatusMessage"; then progress -1 when withProgress.
    void ReportSelectionFailure(int line, int code, const std::string& message, const CStopWatch& updateTimer,
                                bool withProgress) const;

    CDriver& m_driver;
};

// Appends to candidates, in their order, the compatible entries the restrictions allow against the device's
// "FirmwareVersion": newer with allowNewerVersion, older with forceDowngrade, equal with forceOverrideSameVersion;
// a breaking change (IsBreakingFirmwareChange) only with forceBreakingChange. Whether candidates holds any entry.
bool SelectFirmwareUpdateCandidates(const CGenICamFirmwareFiles& funcObj,
                                    const std::vector<FirmwarePackageEntry>& compatibleEntries,
                                    std::vector<FirmwarePackageEntry>& candidates, bool forceBreakingChange,
                                    bool forceDowngrade, bool forceOverrideSameVersion, bool allowNewerVersion);
// Whether going from deviceVersion to fileVersion crosses 1.1.86.0 (either way). Equal versions: false. A device
// version of major 0 is never breaking, and writes 0 into "KeepUserSets".
bool IsBreakingFirmwareChange(const CGenICamFirmwareFiles& funcObj, const VersionNumber& deviceVersion,
                              const VersionNumber& fileVersion);

} // namespace zv
