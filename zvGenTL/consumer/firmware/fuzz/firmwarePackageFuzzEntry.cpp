#include "firmwarePackageFuzzEntry.h"

#include "base/CZipFile.h"
#include "gentlconsumer/PackageDescriptionFileParser.h"
#include "gentlconsumer/zvuFirmwareArchive.h"

#include <string>
#include <vector>

namespace {

// Larger inputs only repeat what smaller ones reach.
constexpr size_t kMaxFuzzInputBytes = 2 * 1024 * 1024;
// Device texts are short; longer ones only make expressions backtrack longer.
constexpr size_t kMaxFuzzTextBytes = 12;

// Touches every byte of text, so that the sanitizer sees a text that points outside its storage.
size_t sumOf(const std::string& text)
{
    size_t sum = 0;
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    return sum;
}

size_t sumOf(const zv::VersionNumber& version)
{
    return static_cast<size_t>(version.major + version.minor + version.subMinor + version.build);
}

size_t sumOf(const std::vector<zv::FirmwarePackageEntry>& entries)
{
    size_t sum = 0;
    for (const zv::FirmwarePackageEntry& entry : entries) {
        sum += sumOf(entry.name) + sumOf(entry.type) + sumOf(entry.description) + sumOf(entry.version) +
               sumOf(entry.packageDescriptionVersion);
        for (const auto& [name, key] : entry.suitableProductKeys)
            sum += sumOf(name) + sumOf(key.name) + sumOf(key.revisionMin) + sumOf(key.revisionMax);
    }
    return sum;
}

// The next '\n'-ended line of at most kMaxFuzzTextBytes from position on; position moves behind it. Empty, position
// unchanged, without such a line.
std::string takeLine(const uint8_t* data, size_t size, size_t& position)
{
    for (size_t length = 0; length <= kMaxFuzzTextBytes && position + length < size; ++length) {
        if (data[position + length] == '\n') {
            std::string line(reinterpret_cast<const char*>(data + position), length);
            position += length + 1;
            return line;
        }
    }
    return std::string();
}

volatile size_t g_sink = 0;

} // namespace

int firmwarePackageFuzzEntry(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxFuzzInputBytes)
        return 0;
    if ((data[0] & 1) == 0) {
        zv::PackageDescriptionFileParser parser;
        const bool isParsed = parser.ParseDocument(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        g_sink = g_sink + (isParsed ? 1 : 0) + sumOf(parser.m_lastError) + sumOf(parser.m_entries) +
                 sumOf(parser.m_packageDescriptionVersion);
        return 0;
    }
    size_t position = 1;
    const std::string product = takeLine(data, size, position);
    const std::string alternativeKey = takeLine(data, size, position);
    const std::string revision = takeLine(data, size, position);
    const zv::CZipFile archive(data + position, size - position);
    std::vector<zv::FirmwarePackageEntry> entries;
    std::string highestVersion;
    std::string errorMessage;
    const bool isRead =
        zv::GetCompatibleFirmwareEntryFromZVU("fuzz.zvu", product, zv::ParseVersionString(revision), archive,
                                              alternativeKey, entries, highestVersion, errorMessage);
    g_sink = g_sink + (isRead ? 1 : 0) + sumOf(entries) + sumOf(highestVersion) + sumOf(errorMessage);
    return 0;
}
