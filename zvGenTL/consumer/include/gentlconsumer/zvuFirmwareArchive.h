#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the GenTL driver needs of a firmware archive (a "zvu" zip file with a package description): the firmware
// images that fit a product and hardware revision, and the highest firmware version the archive carries.
namespace zv {

class CZipFile;

// A version: four fields, each a 32-bit number; kVersionPartNotGiven marks a part the text did not give.
struct FirmwareVersionRecord
{
    static constexpr int64_t kVersionPartNotGiven = -1;

    int64_t major = kVersionPartNotGiven;
    int64_t minor = kVersionPartNotGiven;
    int64_t subMinor = kVersionPartNotGiven;
    int64_t build = 0;
};

struct ZVUFirmwareEntry
{
    // The image's file name inside the archive.
    std::string fileName;
    FirmwareVersionRecord version;
};

// The '.'-separated numbers of text (empty parts skipped), the first up to four as atoi reads them, each kept as its
// 32-bit pattern: "1.0" -> 1, 0, not given, 0; "." -> not given, not given, not given, 0.
FirmwareVersionRecord ParseVersionString(const std::string& text);

// Reads the archive's package description: true with the fitting entries (possibly none) and the archive's highest
// firmware version text; false with errorText ("Invalid file format of ZVU-file", "No 'packageDescription.xml' in
// ZVU-file", ...). furtherText may carry a remark.
using ZVUFirmwareEntryReader =
    std::function<bool(const std::string& archivePath, const std::string& product,
                       const FirmwareVersionRecord& hardwareRevision, const CZipFile& archive, std::string& errorText,
                       std::vector<ZVUFirmwareEntry>& entries, std::string& highestVersion, std::string& furtherText)>;

// Runs the installed reader. Until the firmware update brings the package-description reader, the installed one
// refuses every archive with an error text.
bool GetCompatibleFirmwareEntryFromZVU(const std::string& archivePath, const std::string& product,
                                       const FirmwareVersionRecord& hardwareRevision, const CZipFile& archive,
                                       std::string& errorText, std::vector<ZVUFirmwareEntry>& entries,
                                       std::string& highestVersion, std::string& furtherText);
// Installs reader (an empty one restores the built-in one). Not while another thread reads an archive.
void SetZVUFirmwareEntryReader(ZVUFirmwareEntryReader reader);

} // namespace zv
