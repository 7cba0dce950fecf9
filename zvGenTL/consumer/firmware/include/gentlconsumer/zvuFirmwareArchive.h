#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the GenTL driver needs of a firmware archive (a "zvu" zip file with a package description): the records of
// its "packageDescription.xml", the firmware images that fit a product and hardware revision, and the highest
// firmware version the archive carries.
namespace zv {

class CZipFile;

// A version of four parts. A part the text did not give is kVersionPartNotGiven for major, minor and subMinor and
// 0 for build. Ordered lexicographically over (major, minor, subMinor, build), each part as a signed number, so a
// part not given sorts below any given one.
struct VersionNumber
{
    static constexpr int64_t kVersionPartNotGiven = -1;

    int64_t major = kVersionPartNotGiven;
    int64_t minor = kVersionPartNotGiven;
    int64_t subMinor = kVersionPartNotGiven;
    int64_t build = 0;

    friend auto operator<=>(const VersionNumber&, const VersionNumber&) = default;
};

// The '.'-separated parts of text (empty parts skipped), the first up to four as atoi reads them, each kept as its
// unsigned 32-bit pattern: "1.0" -> (1, 0, -1, 0); "." -> (-1, -1, -1, 0); "-1" -> (4294967295, -1, -1, 0).
VersionNumber ParseVersionString(const std::string& text);
// major, minor and subMinor as signed decimals joined by ".": (3, 1, -1, 0) -> "3.1.-1".
std::string VersionToHighestVersionText(const VersionNumber& version);
// The four parts, each as a signed 32-bit decimal, joined by ".": (3, 1, -1, 0) -> "3.1.-1.0".
std::string VersionToText(const VersionNumber& version);

// One "SuitableProductKey" element: the product key pattern and the inclusive range of hardware revisions.
struct SuitableProductKey
{
    std::string name;
    VersionNumber revisionMin;
    VersionNumber revisionMax;
};

// One "File" element of the package description.
struct FirmwarePackageEntry
{
    // The entry name of the file inside the archive.
    std::string name;
    // "Firmware", "FPGA" or any other text.
    std::string type;
    std::string description;
    VersionNumber version;
    // The package description version in force when the element was read: up to 1.0.0.0 the product keys are
    // wildcard patterns, above it regular expressions.
    VersionNumber packageDescriptionVersion;
    // By key name (byte-wise order); the first element of a name stays.
    std::map<std::string, SuitableProductKey> suitableProductKeys;
};

// The longest product key accepted, in characters; a longer one is refused before it is compiled.
constexpr size_t kMaxProductKeyLength = 256;
// The largest package description read, in bytes; the size comes from the archive's directory.
constexpr uint64_t kMaxPackageDescriptionBytes = 1024 * 1024;

// The regular expression (ECMAScript) of one product key of entry: the key itself above package description version
// 1.0.0.0, else the key with every "?" turned into "." and then every "*" into ".*".
std::string ProductKeyToPattern(const FirmwarePackageEntry& entry, const std::string& productKey);
// Whether the pattern of productKey matches the whole of text. The pattern runs as an automaton, in time bounded by
// the product of the pattern's and the text's lengths however it nests; it takes ECMAScript without
// back-references, lookaheads and word boundaries. A key that ValidateProductKey refuses matches nothing.
bool IsMatchingProductKey(const FirmwarePackageEntry& entry, const std::string& productKey, const std::string& text);
// Empty when the key of entry can be matched; else why not: longer than kMaxProductKeyLength, or "no valid regular
// expression: " and the construct that is refused (among them a repetition count above 1000 and a pattern that
// counted repetitions make too large).
std::string ValidateProductKey(const FirmwarePackageEntry& entry, const std::string& productKey);
// Empty when every product key of every entry can be matched; else a text naming the first key that cannot and the
// file it belongs to.
std::string FindInvalidProductKey(const std::vector<FirmwarePackageEntry>& entries);

// The records of entry whose pattern matches the whole of alternativeProductKey (when that is not empty), then
// those matching the whole of productName, each group in key order; a record matching both is listed twice. The
// pointers point into entry.
std::vector<const SuitableProductKey*> GetMatchingSuitableProductKeys(const FirmwarePackageEntry& entry,
                                                                      const std::string& productName,
                                                                      const std::string& alternativeProductKey);
// Copies of the entries of type "Firmware" with a matching key whose revision range holds hardwareRevision, in
// the order of entries.
std::vector<FirmwarePackageEntry> SelectCompatibleFirmwareEntries(const std::vector<FirmwarePackageEntry>& entries,
                                                                  const std::string& productName,
                                                                  const std::string& alternativeProductKey,
                                                                  const VersionNumber& hardwareRevision);

// Reads the package description of archive (opened from archivePath; the path is only checked for "zvu" or "zip"
// and quoted). True when it was read without error and lists at least one file: compatibleEntries then holds the
// fitting firmware files, highest version first (possibly none), and highestVersion the highest version text of
// all files. False with errorMessage on every failure, among them a product key that cannot be matched (the
// outputs then unchanged); errorMessage is untouched on success.
bool GetCompatibleFirmwareEntryFromZVU(const std::string& archivePath, const std::string& productName,
                                       const VersionNumber& hardwareRevision, const CZipFile& archive,
                                       const std::string& alternativeProductKey,
                                       std::vector<FirmwarePackageEntry>& compatibleEntries,
                                       std::string& highestVersion, std::string& errorMessage);

} // namespace zv
