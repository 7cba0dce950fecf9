// Choosing and reading the firmware file meant for a device from the update's archive.
#include "gentlconsumer/CGenICamFirmwareFiles.h"

#include "base/CSHA1.h"
#include "base/CZipFile.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/firmwareArchiveNames.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "osAbstraction/CStopWatch.h"

#include <algorithm>
#include <cctype>

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kSystemFirmwareUpdateIndex = 4;
constexpr const char* kSelectedContentFunction = "GetSelectedFirmwareUpdateFileContent";
constexpr const char* kFileContentFunction = "GetFirmwareUpdateFileContent";
constexpr const char* kCompanionFunction = "operator()";
constexpr const char* kManufacturerInfoName = "ManufacturerSpecificInformation";
// The breaking-change boundary of the firmware.
constexpr VersionNumber kBreakingChangeVersion{1, 1, 86, 0};
// Hexadecimal digits of a SHA-1 digest.
constexpr size_t kSHA1TextLength = 2 * CSHA1::kDigestBytes;
constexpr uint32_t kProgressArchiveOpening = 5;

bool isArchiveName(const std::string& path)
{
    return path.size() >= 3 && (path.find("zvu") != std::string::npos || path.find("zip") != std::string::npos);
}

bool holdsName(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the first 40 characters of text are the hexadecimal digits (either case) of the SHA-1 of the data.
bool matchesSHA1Text(const uint8_t* data, size_t size, const std::string& text)
{
    if (text.size() < kSHA1TextLength)
        return false;
    CSHA1 sha1;
    sha1.update(data, size);
    sha1.finalize();
    std::string digest;
    if (!sha1.reportToString(digest, CSHA1::kReportHexPlain) || digest.size() != kSHA1TextLength)
        return false;
    for (size_t i = 0; i < kSHA1TextLength; ++i) {
        const unsigned char given = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(given) || std::tolower(given) != std::tolower(static_cast<unsigned char>(digest[i])))
            return false;
    }
    return true;
}

void freeContent(uint8_t** data, size_t* size)
{
    delete[] * data;
    *data = nullptr;
    if (size != nullptr)
        *size = 0;
}

} // namespace

HOBJ CGenICamFirmwareFiles::GetFirmwareUpdateList() const
{
    return listOf(entryOf(listOf(m_driver.GetSystemList()), kSystemFirmwareUpdateIndex));
}

HOBJ CGenICamFirmwareFiles::GetDeviceEntry(uint32_t index) const
{
    return entryOf(listOf(m_driver.GetDevice().GetDeviceListEntry()), index);
}

bool CGenICamFirmwareFiles::HasDeviceEntry(const std::string& name) const
{
    const HOBJ hList = listOf(m_driver.GetDevice().GetDeviceListEntry());
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(name.c_str());
    ParamRecord out{};
    check(hList, zvCompGetParam(hList, pidHasEntry, &in, 1, &out, 1, kCallerFlag));
    return out.value.uintRep != 0;
}

std::string CGenICamFirmwareFiles::GetManufacturerInfoSuffix() const
{
    if (!HasDeviceEntry(kManufacturerInfoName))
        return std::string();
    const HOBJ hList = listOf(m_driver.GetDevice().GetDeviceListEntry());
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(kManufacturerInfoName);
    ParamRecord out{};
    check(hList, zvCompGetParam(hList, pidEntryByName, &in, 1, &out, 1, kCallerFlag));
    const std::string text = CComponentAccessor(out.value.hObj).readValueAsString();
    const size_t separator = text.rfind(';');
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

void CGenICamFirmwareFiles::SetStatusMessage(const std::string& message) const
{
    writeString(entryOf(GetFirmwareUpdateList(), kFirmwareStatusMessageIndex), message);
}

void CGenICamFirmwareFiles::ReportSelectionFailure(int line, int code, const std::string& message,
                                                   const CStopWatch& updateTimer, bool withProgress) const
{
    m_driver.GetLogWriter().writeError("%s(%d): %s.\n", kSelectedContentFunction, line, message.c_str());
    kelvaneSetLastError(code, message.c_str());
    SetStatusMessage(message);
    if (withProgress)
        m_driver.FirmwareUpdateProgressCallback(kProgressFailed, updateTimer.elapsed());
}

int CGenICamFirmwareFiles::GetSelectedFirmwareUpdateFileContent(uint8_t** firmwareData, size_t* firmwareSize,
                                                                uint8_t** sha1Data, size_t* sha1Size,
                                                                uint8_t** crc32bData, size_t* crc32bSize,
                                                                const CStopWatch& updateTimer,
                                                                FirmwareVersionRestrictions restrictions)
{
    const HOBJ hFirmwareUpdate = GetFirmwareUpdateList();
    const std::string archivePath =
        CComponentAccessor(entryOf(hFirmwareUpdate, kFirmwareFileNameIndex)).readValueAsString();
    if (!isArchiveName(archivePath)) {
        const std::string message = "Unsupported file format";
        SetStatusMessage(message);
        m_driver.FirmwareUpdateProgressCallback(kProgressFailed, updateTimer.elapsed());
        m_driver.GetLogWriter().writeError("%s(%d): %s.\n", kSelectedContentFunction, __LINE__, message.c_str());
        kelvaneSetLastError(kDmrInvalidParameter, message.c_str());
        return kDmrInvalidParameter;
    }

    const std::string product = CComponentAccessor(GetDeviceEntry(DeviceBase::eiProduct)).readValueAsString();
    const std::string suffix = GetManufacturerInfoSuffix();
    const std::string revisionText =
        HasDeviceEntry(kDeviceVersionName)
            ? CComponentAccessor(GetDeviceEntry(DeviceBase::eiDeviceVersion)).readValueAsString()
            : std::string(kDefaultHardwareRevision);
    const VersionNumber hardwareRevision = ParseVersionString(revisionText);

    if (m_driver.FirmwareUpdateProgressCallback(kProgressArchiveOpening, updateTimer.elapsed()) != 0)
        return kDmrExecutionFailed;

    const CZipFile archive(archivePath);
    std::vector<FirmwarePackageEntry> compatibleEntries;
    std::string highestVersion;
    std::string errorMessage;
    if (!GetCompatibleFirmwareEntryFromZVU(archivePath, product, hardwareRevision, archive, suffix, compatibleEntries,
                                           highestVersion, errorMessage)) {
        ReportSelectionFailure(__LINE__, kDmrFileNotFound, errorMessage, updateTimer, true);
        return kDmrFileNotFound;
    }

    std::vector<FirmwarePackageEntry> candidates;
    if (!SelectFirmwareUpdateCandidates(*this, compatibleEntries, candidates, restrictions.forceBreakingChange,
                                        restrictions.forceDowngrade, restrictions.forceOverrideSameVersion,
                                        restrictions.allowNewerVersion)) {
        const std::string serial = CComponentAccessor(GetDeviceEntry(DeviceBase::eiSerial)).readValueAsString();
        const std::string family = CComponentAccessor(GetDeviceEntry(DeviceBase::eiFamily)).readValueAsString();
        std::string message = sprintf(
            "Due to applied version restrictions, no firmware fulfilling all requirements for device %s (%s) has "
            "been found in archive %s. To override a broken firmware, try using the 'force' parameter or, if "
            "available, the 'forceBreakingChange' parameter. To verify a firmware, ensure that the selected archive "
            "contains the same firmware version as the one running on the device. The following version%s been "
            "found in the archive: ",
            serial.c_str(), family.c_str(), archivePath.c_str(), compatibleEntries.size() > 1 ? "s have" : " has");
        for (size_t i = 0; i < compatibleEntries.size(); ++i) {
            if (i != 0)
                message += ", ";
            message += VersionToText(compatibleEntries[i].version);
        }
        ReportSelectionFailure(__LINE__, kDmrFileNotFound, message, updateTimer, true);
        return kDmrFileNotFound;
    }

    std::string fileName = GetBestMatchingFirmwareFileName(candidates);
    return GetFirmwareUpdateFileContent(&archive, candidates, fileName, firmwareData, firmwareSize, sha1Data, sha1Size,
                                        crc32bData, crc32bSize);
}

std::string
CGenICamFirmwareFiles::GetBestMatchingFirmwareFileName(const std::vector<FirmwarePackageEntry>& candidates) const
{
    std::string identity = GetManufacturerInfoSuffix();
    if (identity.empty())
        identity = CComponentAccessor(GetDeviceEntry(DeviceBase::eiProduct)).readValueAsString();
    uint32_t bestScore = 0;
    std::string result;
    for (const FirmwarePackageEntry& candidate : candidates) {
        for (const auto& [keyName, key] : candidate.suitableProductKeys) {
            const auto wildcards = static_cast<size_t>(
                std::count_if(keyName.begin(), keyName.end(), [](char c) { return c == '*' || c == '?'; }));
            if (!IsMatchingProductKey(candidate, keyName, identity))
                continue;
            // A key that passed IsMatchingProductKey is at most kMaxProductKeyLength long.
            const auto score = static_cast<uint32_t>(keyName.size() - wildcards);
            if (score > bestScore) {
                result = candidate.name;
                bestScore = score;
            }
        }
    }
    return result;
}

int CGenICamFirmwareFiles::GetFirmwareUpdateFileContent(const CZipFile* archive,
                                                        const std::vector<FirmwarePackageEntry>& candidates,
                                                        std::string& fileName, uint8_t** firmwareData,
                                                        size_t* firmwareSize, uint8_t** sha1Data, size_t* sha1Size,
                                                        uint8_t** crc32bData, size_t* crc32bSize)
{
    const ILogMsgWriter& log = m_driver.GetLogWriter();
    const HOBJ hFirmwareUpdate = GetFirmwareUpdateList();
    const auto fail = [&](int code, const std::string& message) {
        log.writeError("%s: %s\n", kFileContentFunction, message.c_str());
        SetStatusMessage(message);
        return code;
    };
    if (archive == nullptr)
        return fail(kDmrInternalError, "ERROR: No archive has been opened");
    if (fileName.empty()) {
        if (candidates.empty())
            return fail(kDmrFileNotFound, "Error: No firmware file candidate has been passed");
        fileName = candidates.front().name;
    }

    const std::string archivePath =
        CComponentAccessor(entryOf(hFirmwareUpdate, kFirmwareFileNameIndex)).readValueAsString();
    const CZipFile zip(archivePath);
    const std::vector<std::string> names = zip.getEntryNames();
    const size_t lastDot = fileName.rfind('.');
    const std::string baseName = lastDot == std::string::npos ? fileName : fileName.substr(0, lastDot);

    if (!holdsName(names, fileName))
        return fail(kDmrFileNotFound,
                    sprintf("Error: No firmware file '%s' found within the provided zvu file", fileName.c_str()));

    const std::string sha1Name = baseName + ".sha1";
    if (firmwareData != nullptr) {
        uint64_t bytesRead = 0;
        const bool isRead = zip.readEntryToNewArray(fileName, *firmwareData, &bytesRead);
        if (firmwareSize != nullptr)
            *firmwareSize = isRead ? static_cast<size_t>(bytesRead) : 0;
        if (!isRead) {
            freeContent(firmwareData, firmwareSize);
            return fail(kDmrFileNotFound, sprintf("Error while reading firmware file: %s", fileName.c_str()));
        }
        // An image for the device is handed out only when it matches the digest the archive carries for it.
        if (holdsName(names, sha1Name)) {
            std::string sha1Text;
            if (!zip.readEntry(sha1Name, sha1Text) ||
                !matchesSHA1Text(*firmwareData, static_cast<size_t>(bytesRead), sha1Text)) {
                freeContent(firmwareData, firmwareSize);
                const std::string message =
                    sprintf("Error: The SHA-1 checksum of firmware file '%s' does not match the checksum file '%s' "
                            "of the provided zvu file",
                            fileName.c_str(), sha1Name.c_str());
                kelvaneSetLastError(kDmrExecutionFailed, message.c_str());
                return fail(kDmrExecutionFailed, message);
            }
        }
    }

    const auto readCompanion = [&](const std::string& name, const char* pLabel, uint8_t** data, size_t* size) {
        if (data == nullptr)
            return;
        if (!holdsName(names, name)) {
            log.writeError("%s: Missing %s file ('%s') in archive '%s'\n", kCompanionFunction, pLabel, name.c_str(),
                           archivePath.c_str());
            return;
        }
        uint64_t bytesRead = 0;
        if (!zip.readEntryToNewArray(name, *data, &bytesRead)) {
            // What the reader leaves after a failed read is no content.
            freeContent(data, size);
            log.writeError("%s: Failed to read %s file ('%s') from archive '%s'\n", kCompanionFunction, pLabel,
                           name.c_str(), archivePath.c_str());
            return;
        }
        if (size != nullptr)
            *size = static_cast<size_t>(bytesRead);
    };
    readCompanion(sha1Name, "SHA1", sha1Data, sha1Size);
    readCompanion(baseName + ".crc32b", "CRC32b", crc32bData, crc32bSize);
    return 0;
}

bool SelectFirmwareUpdateCandidates(const CGenICamFirmwareFiles& funcObj,
                                    const std::vector<FirmwarePackageEntry>& compatibleEntries,
                                    std::vector<FirmwarePackageEntry>& candidates, bool forceBreakingChange,
                                    bool forceDowngrade, bool forceOverrideSameVersion, bool allowNewerVersion)
{
    const VersionNumber deviceVersion = ParseVersionString(
        CComponentAccessor(funcObj.GetDeviceEntry(DeviceBase::eiFirmwareVersion)).readValueAsString());
    for (const FirmwarePackageEntry& entry : compatibleEntries) {
        const bool isAllowed = (entry.version > deviceVersion && allowNewerVersion) ||
                               (entry.version < deviceVersion && forceDowngrade) ||
                               (entry.version == deviceVersion && forceOverrideSameVersion);
        if (!isAllowed)
            continue;
        if (forceBreakingChange || !IsBreakingFirmwareChange(funcObj, deviceVersion, entry.version))
            candidates.push_back(entry);
    }
    return !candidates.empty();
}

bool IsBreakingFirmwareChange(const CGenICamFirmwareFiles& funcObj, const VersionNumber& deviceVersion,
                              const VersionNumber& fileVersion)
{
    if (deviceVersion == fileVersion)
        return false;
    if (deviceVersion.major == 0) {
        // User sets of a firmware of major version 0 are never carried over.
        writeInt32(entryOf(funcObj.GetFirmwareUpdateList(), CGenICamFirmwareFiles::kFirmwareKeepUserSetsIndex), 0);
        return false;
    }
    return (deviceVersion < kBreakingChangeVersion) != (fileVersion < kBreakingChangeVersion);
}

} // namespace zv
