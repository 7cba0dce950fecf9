#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

class ILogMsgWriter;

// Classification of a detected device from the texts its producer reports: the maker's device family, the device
// class and default request count that follow from it, and the firmware version in the manufacturer-specific
// information (or, for the oldest GigE line, in the device version). Nothing here throws for bad texts: bad
// tokens are logged and skipped. Callable from any thread.
namespace zv {

struct DetectedDeviceInfo;

// The maker's USB vendor IDs and the product ID of its USB3 boot-loader device: configuration values.
constexpr uint16_t kFirstOwnUSBVendorID = 0x1AB2;
constexpr uint16_t kSecondOwnUSBVendorID = 0x1AB3;
constexpr uint16_t kOwnUSBBootLoaderProductID = 0x0300;
// The maker's part-number scheme: the marker a part number holds, and the prefix of the last part of a dashed
// part number: configuration values.
constexpr const char* kPartNumberMarker = "AX3CU";
constexpr const char* kPartNumberPrefix = "AX3";

// The lower-cased device ID holds "vid" and one of the maker's vendor IDs, and "pid" and the boot-loader's
// product ID, each as four lower-case hexadecimal digits; false below 7 characters.
bool IsBootDeviceID(const std::string& deviceID);
// The last plain token of info (GetTrailingProductToken) starts with '2', has 5 characters or more and holds
// kPartNumberMarker, or is a dashed part number with kPartNumberPrefix.
bool MatchesPartNumberPattern(const std::string& info);
// Exactly 4 '-'-separated parts (empty ones skipped) of 3, 6, 6 and 4 characters, the last beginning with prefix
// (an empty prefix always matches, one longer than 4 never).
bool MatchesDashedPartNumber(const std::string& token, const std::string& prefix);
// From the first decimal digit on, up to 4 '.'-separated numbers, each clamped to 0..255, the first in the most
// significant byte of the fields used (1.2.3.4 -> 0x01020304, 2.7 -> 0x0207); 0 without digits.
uint32_t ParseFirmwareVersion(const std::string& text);
// From the first decimal digit on, the '.'-separated numbers packed from the top of 32 bits, number i into
// widths[i] bits (limited to the largest value that fits; widths above 31 take all 32 bits); 0 without digits.
uint32_t PackVersionFields(const std::string& text, std::initializer_list<uint32_t> widths);

// Fills deviceFamily, deviceClass, defaultRequestCount, firmwareVersion and firmwareVersionText of device.
// macsToTreatAsPelkanS: lower-cased MAC texts of other makers' cameras to treat as the oldest GigE line. Token
// errors and warnings go to pLog (may be null).
void ClassifyDetectedDevice(DetectedDeviceInfo& device, const std::set<std::string>& macsToTreatAsPelkanS,
                            const ILogMsgWriter* pLog);

} // namespace zv
