// Classification of a detected device from the texts its producer reports.
#include "gentlconsumer/manufacturerInfo.h"

#include "base/LogMsgWriter.h"
#include "base/deviceNetworkHelpers.h"
#include "base/textHelpers.h"
#include "gentlconsumer/DetectedDeviceInfo.h"
#include "gentlconsumer/deviceFamily.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace zv {

namespace {

constexpr const char* kFunctionName = "ParseManufacturerSpecificInfo";
constexpr uint32_t kVersionByteMax = 255;
constexpr size_t kMaxVersionParts = 4;
constexpr size_t kMinBootDeviceIDLength = 7;

// Device classes of the device list.
constexpr uint32_t kDeviceClassCamera = 1;
constexpr uint32_t kDeviceClassIntelligentCamera = 2;
constexpr uint32_t kDeviceClass3DCamera = 4;

std::string toLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The text from its first decimal digit on; empty without one.
std::string fromFirstDigit(const std::string& text)
{
    const auto it = std::find_if(text.begin(), text.end(), isDigit);
    return std::string(it, text.end());
}

// The leading decimal number of text as atoi reads it, saturated to the int range instead of overflowing.
int64_t leadingNumber(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

bool isTembarLike(uint32_t family)
{
    return isFamilyInRange(family, kFamilyTembarFirst, kFamilyTembarLast) || family == kFamilyDravil;
}

bool isPackedFirmwareFamily(uint32_t family)
{
    return isFamilyIn(family, {0x10003, 0x10005, 0x10006, 0x10007, kFamilyQuorin, kFamilyPelkanRB, 0x1000B, 0x1000C,
                               0x1000D, 0x1000E, kFamilyArdex3, kFamilyHalvet, kFamilySorvit});
}

uint32_t familyOfU3VDevice(const DetectedDeviceInfo& device)
{
    if (IsBootDeviceID(device.deviceID))
        return kFamilyArdex3;
    if (!IsOwnManufacturer(device.vendor))
        return device.deviceFamily;
    if (toLower(device.model).find("zvardex3") != std::string::npos)
        return kFamilyArdex3;
    if (MatchesPartNumberPattern(device.manufacturerSpecificInfo))
        return kFamilyArdex3;
    const std::string token = GetTrailingProductToken(device.manufacturerSpecificInfo);
    if (token.size() > 3 && token[0] == '2' && isDigit(token[1]) && isDigit(token[2]) && isDigit(token[3]))
        return kFamilyArdex3;
    return device.deviceFamily;
}

uint32_t familyOfOtherDevice(const DetectedDeviceInfo& device, const std::set<std::string>& macsToTreatAsPelkanS)
{
    if (!isVendorMACAddress(device.macAddress) && !IsOwnManufacturer(device.vendor)) {
        if (!macsToTreatAsPelkanS.empty() && macsToTreatAsPelkanS.count(toLower(macToString(device.macAddress))) != 0)
            return kFamilyPelkanOldest;
        return device.deviceFamily;
    }
    uint32_t family = getDeviceFamilyFromModelAndMAC(device.model, device.manufacturerSpecificInfo, device.macAddress);
    for (auto it = device.interfaces.begin(); family == 0 && it != device.interfaces.end(); ++it)
        family = getDeviceFamilyFromGUID(it->second.second);
    return family;
}

void applyDeviceClass(DetectedDeviceInfo& device)
{
    const uint32_t family = device.deviceFamily;
    if (isTembarLike(family)) {
        device.deviceClass = kDeviceClassIntelligentCamera;
        device.defaultRequestCount = 6;
    } else if (family == kFamilyHalvet) {
        device.deviceClass = kDeviceClassCamera;
        device.defaultRequestCount = 10;
    } else if (family == kFamilySorvit) {
        device.deviceClass = kDeviceClassCamera;
        device.defaultRequestCount = 32;
    } else if (family == kFamilyPelkanRB) {
        device.deviceClass = kDeviceClassCamera;
        device.defaultRequestCount = 25;
    } else if (family == kFamilyQuorin) {
        device.deviceClass = kDeviceClass3DCamera;
    } else {
        device.deviceClass = kDeviceClassCamera;
    }
}

// How one family group writes its firmware information.
struct FirmwareTextRule
{
    const std::string* pText;
    const char* pTokenSeparator;
    const char* pKeyValueSeparator;
    const char* pKey;
    std::vector<std::string> silentKeys;
    bool isLastTokenExempt;
};

void parseFirmwareTokens(DetectedDeviceInfo& device, const FirmwareTextRule& rule, const ILogMsgWriter* pLog)
{
    std::vector<std::string> tokens;
    splitString(*rule.pText, rule.pTokenSeparator, tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        std::vector<std::string> parts;
        if (splitString(token, rule.pKeyValueSeparator, parts) != 2) {
            const bool isExempt = rule.isLastTokenExempt && i + 1 == tokens.size();
            if (!isExempt && pLog != nullptr)
                pLog->writeError("%s: Invalid manufacturer specific string entry(%s) detected while processing "
                                 "device %s. Skipped.\n",
                                 kFunctionName, token.c_str(), device.serial.c_str());
            continue;
        }
        const std::string& key = parts[0];
        std::string value = parts[1];
        if (key == rule.pKey) {
            const uint32_t family = device.deviceFamily;
            if (family == kFamilyPelkanOldest) {
                device.firmwareVersion = ParseFirmwareVersion(value);
                TrimLeft(value, "v0");
                device.firmwareVersionText = value;
            } else if (isTembarLike(family)) {
                device.firmwareVersion = ParseFirmwareVersion(value);
                device.firmwareVersionText = value;
            } else {
                device.firmwareVersion = family == kFamilyHalvet ? PackVersionFields(value, {8, 8, 16})
                                                                 : PackVersionFields(value, {8, 8, 12, 4});
                device.firmwareVersionText = value;
            }
        } else if (std::find(rule.silentKeys.begin(), rule.silentKeys.end(), key) == rule.silentKeys.end()) {
            if (pLog != nullptr)
                pLog->writeWarning("%s: Unsupported manufacturer specific string entry(%s) detected while "
                                   "processing device %s. Skipped.\n",
                                   kFunctionName, token.c_str(), device.serial.c_str());
        }
    }
}

} // namespace

bool IsBootDeviceID(const std::string& deviceID)
{
    const std::string id = toLower(deviceID);
    if (id.size() < kMinBootDeviceIDLength)
        return false;
    const bool hasVendor = id.find(sprintf("vid%04x", kFirstOwnUSBVendorID)) != std::string::npos ||
                           id.find(sprintf("vid%04x", kSecondOwnUSBVendorID)) != std::string::npos;
    return hasVendor && id.find(sprintf("pid%04x", kOwnUSBBootLoaderProductID)) != std::string::npos;
}

bool MatchesPartNumberPattern(const std::string& info)
{
    const std::string token = GetTrailingProductToken(info);
    if (token.size() >= 5 && token[0] == '2' && token.find(kPartNumberMarker) != std::string::npos)
        return true;
    return MatchesDashedPartNumber(token, kPartNumberPrefix);
}

bool MatchesDashedPartNumber(const std::string& token, const std::string& prefix)
{
    std::vector<std::string> parts;
    if (splitString(token, "-", parts) != 4)
        return false;
    if (parts[0].size() != 3 || parts[1].size() != 6 || parts[2].size() != 6 || parts[3].size() != 4)
        return false;
    return parts[3].compare(0, prefix.size(), prefix) == 0 && prefix.size() <= parts[3].size();
}

uint32_t ParseFirmwareVersion(const std::string& text)
{
    std::vector<std::string> parts;
    splitString(fromFirstDigit(text), ".", parts);
    const size_t count = std::min(parts.size(), kMaxVersionParts);
    uint32_t version = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint32_t>(std::clamp<int64_t>(leadingNumber(parts[i]), 0, kVersionByteMax));
        version |= value << (8 * (count - 1 - i));
    }
    return version;
}

uint32_t PackVersionFields(const std::string& text, std::initializer_list<uint32_t> widths)
{
    std::vector<std::string> parts;
    splitString(fromFirstDigit(text), ".", parts);
    uint32_t version = 0;
    uint32_t usedBits = 0;
    size_t i = 0;
    for (const uint32_t requestedWidth : widths) {
        if (i >= parts.size() || usedBits >= 32)
            break;
        // A field never reaches beyond the 32 bits; widths above 31 take all that is left.
        const uint32_t width = std::min(requestedWidth, 32 - usedBits);
        const uint64_t maximum = (uint64_t{1} << width) - 1;
        const int64_t number = leadingNumber(parts[i]);
        // atoi's value taken as unsigned: a negative one is larger than any field.
        const uint64_t value = number < 0 ? maximum : std::min<uint64_t>(static_cast<uint64_t>(number), maximum);
        usedBits += width;
        version |= static_cast<uint32_t>(value << (32 - usedBits));
        ++i;
    }
    return version;
}

void ClassifyDetectedDevice(DetectedDeviceInfo& device, const std::set<std::string>& macsToTreatAsPelkanS,
                            const ILogMsgWriter* pLog)
{
    device.deviceFamily =
        device.tlType == "U3V" ? familyOfU3VDevice(device) : familyOfOtherDevice(device, macsToTreatAsPelkanS);
    applyDeviceClass(device);

    const uint32_t family = device.deviceFamily;
    if (family == kFamilyPelkanOldest) {
        parseFirmwareTokens(device, FirmwareTextRule{&device.version, " ", ":", "Firmware", {"FPGA"}, false}, pLog);
    } else if (isTembarLike(family)) {
        parseFirmwareTokens(
            device, FirmwareTextRule{&device.manufacturerSpecificInfo, ";", "=", "FW", {"CPU", "REV"}, false}, pLog);
    } else if (isPackedFirmwareFamily(family)) {
        parseFirmwareTokens(device, FirmwareTextRule{&device.manufacturerSpecificInfo, ";", "=", "FW", {}, true}, pLog);
    }
}

} // namespace zv
