#include "gentlconsumer/zvuFirmwareArchive.h"

#include "base/CZipFile.h"
#include "base/textHelpers.h"
#include "firmwareArchiveNames.h"
#include "gentlconsumer/PackageDescriptionFileParser.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <regex>

namespace zv {

namespace {

constexpr const char* kFunctionName = "GetCompatibleFirmwareEntryFromZVU";
constexpr const char* kFirmwareType = "Firmware";
// Package description versions above this one give their product keys as regular expressions.
constexpr VersionNumber kLastWildcardPackageVersion{1, 0, 0, 0};

// atoi's value, saturated instead of overflowing, as its 32-bit pattern.
int64_t versionPart(const std::string& text)
{
    const long long value = std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX);
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

bool isArchivePath(const std::string& path)
{
    return path.find("zvu") != std::string::npos || path.find("zip") != std::string::npos;
}

std::string archiveMessage(const char* pText, const std::string& archivePath)
{
    return std::string(kFunctionName) + pText + archivePath + "'";
}

// Compiles the pattern of productKey; throws std::regex_error for one that is no valid expression.
std::regex compileProductKey(const FirmwarePackageEntry& entry, const std::string& productKey)
{
    return std::regex(ProductKeyToPattern(entry, productKey), std::regex::ECMAScript);
}

} // namespace

VersionNumber ParseVersionString(const std::string& text)
{
    std::vector<std::string> parts;
    splitString(text, ".", parts);
    VersionNumber version;
    int64_t* const fields[] = {&version.major, &version.minor, &version.subMinor, &version.build};
    for (size_t i = 0; i < parts.size() && i < std::size(fields); ++i)
        *fields[i] = versionPart(parts[i]);
    return version;
}

std::string VersionToHighestVersionText(const VersionNumber& version)
{
    return sprintf("%" PRId64 ".%" PRId64 ".%" PRId64, version.major, version.minor, version.subMinor);
}

std::string VersionToText(const VersionNumber& version)
{
    return sprintf("%d.%d.%d.%d", static_cast<int32_t>(version.major), static_cast<int32_t>(version.minor),
                   static_cast<int32_t>(version.subMinor), static_cast<int32_t>(version.build));
}

std::string ProductKeyToPattern(const FirmwarePackageEntry& entry, const std::string& productKey)
{
    if (entry.packageDescriptionVersion > kLastWildcardPackageVersion)
        return productKey;
    std::string pattern = productKey;
    ReplaceAll(pattern, "?", ".");
    ReplaceAll(pattern, "*", ".*");
    return pattern;
}

std::string ValidateProductKey(const FirmwarePackageEntry& entry, const std::string& productKey)
{
    if (productKey.size() > kMaxProductKeyLength)
        return sprintf("longer than %zu characters", kMaxProductKeyLength);
    try {
        compileProductKey(entry, productKey);
    } catch (const std::regex_error& error) {
        return sprintf("no valid regular expression: %s", error.what());
    }
    return std::string();
}

bool IsMatchingProductKey(const FirmwarePackageEntry& entry, const std::string& productKey, const std::string& text)
{
    if (productKey.size() > kMaxProductKeyLength)
        return false;
    try {
        return std::regex_match(text, compileProductKey(entry, productKey));
    } catch (const std::regex_error&) {
        return false;
    }
}

std::string FindInvalidProductKey(const std::vector<FirmwarePackageEntry>& entries)
{
    for (const FirmwarePackageEntry& entry : entries) {
        for (const auto& [keyName, key] : entry.suitableProductKeys) {
            const std::string reason = ValidateProductKey(entry, keyName);
            if (!reason.empty())
                return "Invalid product key '" + keyName + "' of file '" + entry.name + "' (" + reason + ")";
        }
    }
    return std::string();
}

std::vector<const SuitableProductKey*> GetMatchingSuitableProductKeys(const FirmwarePackageEntry& entry,
                                                                      const std::string& productName,
                                                                      const std::string& alternativeProductKey)
{
    std::vector<const SuitableProductKey*> matching;
    if (!alternativeProductKey.empty()) {
        for (const auto& [keyName, key] : entry.suitableProductKeys) {
            if (IsMatchingProductKey(entry, keyName, alternativeProductKey))
                matching.push_back(&key);
        }
    }
    for (const auto& [keyName, key] : entry.suitableProductKeys) {
        if (IsMatchingProductKey(entry, keyName, productName))
            matching.push_back(&key);
    }
    return matching;
}

std::vector<FirmwarePackageEntry> SelectCompatibleFirmwareEntries(const std::vector<FirmwarePackageEntry>& entries,
                                                                  const std::string& productName,
                                                                  const std::string& alternativeProductKey,
                                                                  const VersionNumber& hardwareRevision)
{
    std::vector<FirmwarePackageEntry> compatible;
    for (const FirmwarePackageEntry& entry : entries) {
        const std::vector<const SuitableProductKey*> keys =
            GetMatchingSuitableProductKeys(entry, productName, alternativeProductKey);
        if (entry.type != kFirmwareType)
            continue;
        const bool isSuitable = std::any_of(keys.begin(), keys.end(), [&](const SuitableProductKey* pKey) {
            return pKey->revisionMin <= hardwareRevision && hardwareRevision <= pKey->revisionMax;
        });
        if (isSuitable)
            compatible.push_back(entry);
    }
    return compatible;
}

bool GetCompatibleFirmwareEntryFromZVU(const std::string& archivePath, const std::string& productName,
                                       const VersionNumber& hardwareRevision, const CZipFile& archive,
                                       const std::string& alternativeProductKey,
                                       std::vector<FirmwarePackageEntry>& compatibleEntries,
                                       std::string& highestVersion, std::string& errorMessage)
{
    if (!isArchivePath(archivePath)) {
        errorMessage = archiveMessage(": Error: Invalid file format of ZVU-file '", archivePath);
        return false;
    }
    const std::vector<std::string>& names = archive.getEntryNames();
    if (std::find(names.begin(), names.end(), kPackageDescriptionName) == names.end()) {
        errorMessage = archiveMessage(": Error: No 'packageDescription.xml' in ZVU-file '", archivePath);
        return false;
    }
    // The size is the archive directory's claim: a larger one is refused before anything is allocated.
    std::string text;
    if (archive.getEntrySize(kPackageDescriptionName) > kMaxPackageDescriptionBytes ||
        !archive.readEntry(kPackageDescriptionName, text)) {
        errorMessage = archiveMessage(": Error while reading 'packageDescription.xml' of ZVU-file '", archivePath);
        return false;
    }
    PackageDescriptionFileParser parser;
    if (!parser.ParseDocument(text)) {
        errorMessage = archiveMessage(": Error while parsing 'packageDescription.xml' of ZVU-file '", archivePath);
        return false;
    }
    if (!parser.m_lastError.empty()) {
        errorMessage = std::string(kFunctionName) +
                       ": Package description file parser error (last error: " + parser.m_lastError + ")";
        return false;
    }
    if (parser.m_entries.empty()) {
        errorMessage =
            archiveMessage(": No device entries found in 'packageDescription.xml' of ZVU-file '", archivePath);
        return false;
    }
    // Every key is compiled before one is matched: a key that cannot be compiled fails the whole archive, named.
    const std::string invalidKey = FindInvalidProductKey(parser.m_entries);
    if (!invalidKey.empty()) {
        errorMessage = std::string(kFunctionName) + ": Error: " + invalidKey +
                       " in 'packageDescription.xml' of ZVU-file '" + archivePath + "'";
        return false;
    }
    std::vector<FirmwarePackageEntry>& entries = parser.m_entries;
    std::stable_sort(entries.begin(), entries.end(), [](const FirmwarePackageEntry& a, const FirmwarePackageEntry& b) {
        return a.version > b.version;
    });
    std::vector<FirmwarePackageEntry> compatible =
        SelectCompatibleFirmwareEntries(entries, productName, alternativeProductKey, hardwareRevision);
    highestVersion = VersionToHighestVersionText(entries.front().version);
    compatibleEntries = std::move(compatible);
    return true;
}

} // namespace zv
