// The description URLs of the GigE Vision device module: the manifest table or the two URL registers.
#include "gev/DeviceModuleGEV.h"

#include "gevStatusText.h"
#include "praxen/stringListHelpers.h"

#include "gentlcommon/GenICamURLParser.h"
#include "gentlcommon/gigEVisionProtocol.h"

#include <cstring>

namespace {

using zv::statusText;

// Two text blocks of 512 bytes lie back to back from here, so the second one starts at 0x0200 +
// 0x0200 = 0x0400.
constexpr uint32_t kFirstURL = 0x0200;
constexpr uint32_t kURLBytes = 512;
constexpr uint32_t kManifestHeader = 0x9000;
constexpr uint32_t kManifestTable = 0x9008;
// An entry is two 32-bit registers: the high word with the versions at +0 and the low word with
// the URL address at +4. Entry 2 therefore starts at 0x9008 + 16 = 0x9018.
constexpr uint32_t kManifestEntryBytes = 8;
constexpr uint32_t kCapabilityManifestTable = 0x04000000;
// The count is the top six bits of the header word, so a table has at most 63 entries.
constexpr uint32_t kManifestCountShift = 26;

} // namespace

// Takes the bytes up to the first NUL, or all of them when there is none. A block that begins with
// a NUL gives an empty string, which ReadURLRegisters leaves out.
std::string URLTextOfBlock(const uint8_t* pBlock, size_t size)
{
    const auto* pText = reinterpret_cast<const char*>(pBlock);
    return std::string(pText, strnlen(pText, size));
}

// Both present flags are set so that AppendURLInfoRecords keeps the versions of the manifest entry
// and does not replace them with those parsed from the URL text.
zv::PortURLInfo ManifestEntryTemplate(uint32_t highWord)
{
    zv::PortURLInfo record;
    record.fileVersionPresent = true;
    record.schemaVersionPresent = true;
    zv::GigEVision::DecodeManifestEntryHeader(highWord, &record.fileVersionMajor, &record.fileVersionMinor,
                                              &record.fileVersionSubminor, &record.schemaVersionMajor,
                                              &record.schemaVersionMinor);
    return record;
}

// Parses all texts in one go and pairs result i with text i, so the parser's results must keep the
// order of the texts. Records are added behind those already in urls.
void AppendURLInfoRecords(std::vector<zv::PortURLInfo>& urls, const std::vector<std::string>& texts,
                          const zv::PortURLInfo& templateRecord, const ILogMsgWriter* pLogWriter)
{
    if (texts.empty())
        return;
    zv::GenICamURLParserDevice parser(pLogWriter);
    parser.Parse(BuildStringList(texts));
    const std::vector<zv::PortURLInfo>& entries = parser.GetResults();
    for (size_t i = 0; i < texts.size() && i < entries.size(); ++i) {
        const zv::PortURLInfo& entry = entries[i];
        // An unusable URL is dropped without an error. Scheme 0 also needs a register address
        // other than 0, while other schemes pass with address 0.
        if (entry.scheme == zv::kURLSchemeUnset || entry.fileName.empty() ||
            (entry.scheme == 0 && entry.registerAddress == 0))
            continue;
        // Starting from a new copy of the template keeps versions taken from one URL out of the
        // next record.
        zv::PortURLInfo record = templateRecord;
        record.scheme = entry.scheme;
        record.registerAddress = entry.registerAddress;
        record.fileSize = entry.fileSize;
        record.fileName = entry.fileName;
        record.sha1Hash = entry.sha1Hash;
        record.url = texts[i];
        // File and schema versions are decided separately and as whole groups: the URL's values
        // count only where the template has none, so numbers from the two sources do not mix
        // within a group.
        if (!record.fileVersionPresent) {
            record.fileVersionPresent = entry.fileVersionPresent;
            record.fileVersionMajor = entry.fileVersionMajor;
            record.fileVersionMinor = entry.fileVersionMinor;
            record.fileVersionSubminor = entry.fileVersionSubminor;
        }
        if (!record.schemaVersionPresent) {
            record.schemaVersionPresent = entry.schemaVersionPresent;
            record.schemaVersionMajor = entry.schemaVersionMajor;
            record.schemaVersionMinor = entry.schemaVersionMinor;
        }
        urls.push_back(record);
    }
}

// Reads up to two neighbouring blocks and appends the texts that are not empty. The result counts
// only what this call added, not what texts held before.
size_t DeviceModuleGEV::ReadURLRegisters(uint32_t address, std::vector<std::string>& texts)
{
    size_t count = 0;
    // With address 0xFFFFFC00 the first limit is 0xFFFFFDFF and the block is read; the second
    // limit is 0xFFFFFBFF, so the loop stops before the address would wrap.
    for (uint32_t block = 0; block < 2; ++block) {
        // An entry address near the top of the map cannot reach past it.
        if (address > UINT32_MAX - kURLBytes * (block + 1))
            break;
        // Zeroed on each pass: bytes the read leaves unwritten stay NUL and end the text, so a
        // block that was not filled at all counts as no URL.
        uint8_t bytes[kURLBytes] = {};
        size_t size = sizeof(bytes);
        ReadRemoteMemory(address + kURLBytes * block, bytes, &size, true);
        // A device need not end a full block with a NUL.
        const std::string text = URLTextOfBlock(bytes, sizeof(bytes));
        if (!text.empty()) {
            texts.push_back(text);
            ++count;
        }
    }
    return count;
}

// Adds to urls without clearing it, since DeviceGetURLs calls this once per manifest entry. If no
// text is found, urls stays as it was.
void DeviceModuleGEV::BuildURLInfoList(std::vector<zv::PortURLInfo>& urls, uint32_t address,
                                       const zv::PortURLInfo& templateRecord)
{
    std::vector<std::string> texts;
    ReadURLRegisters(address, texts);
    AppendURLInfoRecords(urls, texts, templateRecord, GetLogWriter());
}

// Gives true only if both registers were read. After false, high may already be overwritten, so
// the caller must use neither word. The caller's index ends at 62, which keeps the entry address
// at or below 0x91F8.
bool DeviceModuleGEV::ReadDocumentManifestTableEntry(uint32_t index, uint32_t& high, uint32_t& low)
{
    static constexpr const char* kFunction = "ReadDocumentManifestTableEntry";
    const uint32_t entry = kManifestTable + kManifestEntryBytes * index;
    uint16_t status = 0;
    // A read fails in two ways: no acknowledge, or an acknowledge with a non-zero status. Only the
    // second has a status worth logging.
    bool acknowledged = ReadRegisterChecked(entry, &high, &status);
    if (!acknowledged || status != 0) {
        if (!acknowledged)
            GetLogWriter()->writeError("%s: Failed to read high register of manifest table entry %d from device %s.\n",
                                       kFunction, static_cast<int>(index), GetDeviceID().c_str());
        else
            GetLogWriter()->writeError("%s: Failed to read high register of manifest table entry %d from device "
                                       "%s(status: %s).\n",
                                       kFunction, static_cast<int>(index), GetDeviceID().c_str(),
                                       statusText(status).c_str());
        return false;
    }
    acknowledged = ReadRegisterChecked(entry + 4, &low, &status);
    if (!acknowledged || status != 0) {
        if (!acknowledged)
            GetLogWriter()->writeError("%s: Failed to read low register of manifest table entry %d from device %s.\n",
                                       kFunction, static_cast<int>(index), GetDeviceID().c_str());
        else
            GetLogWriter()->writeError("%s: Failed to read low register of manifest table entry %d from device "
                                       "%s(status: %s).\n",
                                       kFunction, static_cast<int>(index), GetDeviceID().c_str(),
                                       statusText(status).c_str());
        return false;
    }
    return true;
}

// Replaces the content of urls. The manifest table is tried first, and the two URL registers serve
// whenever that leaves the list empty.
void DeviceModuleGEV::DeviceGetURLs(std::vector<zv::PortURLInfo>& urls)
{
    static constexpr const char* kFunction = "DeviceGetURLs";
    urls.clear();
    if (IsGEVVersionAtLeast(1, 1) && (m_gvcpCapability & kCapabilityManifestTable) != 0) {
        uint32_t header = 0;
        uint16_t status = 0;
        const bool acknowledged = ReadRegisterChecked(kManifestHeader, &header, &status);
        if (!acknowledged) {
            GetLogWriter()->writeError("%s: Failed to read high register of manifest header from device %s. Using "
                                       "fall-back method.\n",
                                       kFunction, GetDeviceID().c_str());
        } else if (status != 0) {
            GetLogWriter()->writeError("%s: Failed to read high register of manifest header from device %s(status: "
                                       "%s). Using fall-back method.\n",
                                       kFunction, GetDeviceID().c_str(), statusText(status).c_str());
        } else {
            // A header of 0x0C000000 gives 3 entries. A count of 0 skips the loop and leads to the
            // URL registers below.
            const uint32_t entries = header >> kManifestCountShift;
            for (uint32_t i = 0; i < entries; ++i) {
                uint32_t high = 0;
                uint32_t low = 0;
                // One unreadable entry is passed over, so the remaining entries can still supply
                // URLs.
                if (!ReadDocumentManifestTableEntry(i, high, low))
                    continue;
                const zv::PortURLInfo record = ManifestEntryTemplate(high);
                GetLogWriter()->writeInformation(
                    "%s: Manifest table entry %02d of device %s: XML Version: "
                    "%02d.%02d.%02d, Schema version: %02d.%02d, address: 0x%08x\n",
                    kFunction, static_cast<int>(i), GetDeviceID().c_str(), static_cast<int>(record.fileVersionMajor),
                    static_cast<int>(record.fileVersionMinor), static_cast<int>(record.fileVersionSubminor),
                    static_cast<int>(record.schemaVersionMajor), static_cast<int>(record.schemaVersionMinor), low);
                // The low word is the address of the URL text. Two blocks are read from it, so one
                // entry can add up to two records with the same manifest versions.
                BuildURLInfoList(urls, low, record);
            }
        }
    }
    // Testing the list itself covers a missing capability, a failed header read, an empty table
    // and entries without a usable URL alike.
    if (urls.empty())
        BuildURLInfoList(urls, kFirstURL, zv::PortURLInfo{});
}
