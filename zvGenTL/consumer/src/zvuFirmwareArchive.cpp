#include "gentlconsumer/zvuFirmwareArchive.h"

#include "base/CZipFile.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zv {

namespace {

bool refuseArchive(const std::string&, const std::string&, const FirmwareVersionRecord&, const CZipFile&,
                   std::string& errorText, std::vector<ZVUFirmwareEntry>&, std::string&, std::string&)
{
    errorText = "Reading the package description of ZVU-files is not available in this build";
    return false;
}

ZVUFirmwareEntryReader& installedReader()
{
    static ZVUFirmwareEntryReader reader = refuseArchive;
    return reader;
}

// atoi's value, saturated instead of overflowing, as its 32-bit pattern.
int64_t versionPart(const std::string& text)
{
    const long long value = std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX);
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

} // namespace

FirmwareVersionRecord ParseVersionString(const std::string& text)
{
    std::vector<std::string> parts;
    splitString(text, ".", parts);
    FirmwareVersionRecord record;
    int64_t* const fields[] = {&record.major, &record.minor, &record.subMinor, &record.build};
    for (size_t i = 0; i < parts.size() && i < std::size(fields); ++i)
        *fields[i] = versionPart(parts[i]);
    return record;
}

bool GetCompatibleFirmwareEntryFromZVU(const std::string& archivePath, const std::string& product,
                                       const FirmwareVersionRecord& hardwareRevision, const CZipFile& archive,
                                       std::string& errorText, std::vector<ZVUFirmwareEntry>& entries,
                                       std::string& highestVersion, std::string& furtherText)
{
    return installedReader()(archivePath, product, hardwareRevision, archive, errorText, entries, highestVersion,
                             furtherText);
}

void SetZVUFirmwareEntryReader(ZVUFirmwareEntryReader reader)
{
    installedReader() = reader ? std::move(reader) : ZVUFirmwareEntryReader(refuseArchive);
}

} // namespace zv
