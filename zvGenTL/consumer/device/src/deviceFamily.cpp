// Device family codes of the maker's lines and the family texts of the device-list entry.
#include "gentlconsumer/deviceFamily.h"

#include "base/textHelpers.h"
#include "gentlconsumer/DetectedDeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zv {

namespace {

constexpr const char* kSeriesPrefix = "KRV CA-";
constexpr size_t kSeriesPrefixLength = 7;
// A model name "KRV CA-xyz-..." names its series in its first 10 characters.
constexpr size_t kModelSeriesLength = 10;
// The trailing product token "AB-1234" names the series "KRV CA-AB" when its '-' stands at most here.
constexpr size_t kTokenDashLastPosition = 3;

std::string lowerCase(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string upperCase(const std::string& text)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The "Family" text of a device of another maker.
std::string familyOfTransportLayer(const std::string& tlType)
{
    if (tlType == "U3V")
        return "USB3VisionDevice";
    if (tlType == "GEV")
        return "GigEVisionDevice";
    if (tlType == "PCI")
        return "zvSorvit";
    return "UnknownDevice";
}

// The series text of the family code; empty for codes whose series is the "Family" text.
std::string seriesOfFamily(uint32_t code)
{
    if (isFamilyIn(code, {0x10002, 0x10003, 0x10005, 0x10006, 0x10007, kFamilyQuorin}))
        return "KRV CA-RA";
    switch (code) {
    case 0x1000A:
        return "KRV CA-RB";
    case 0x1000B:
        return "KRV CA-RC";
    case 0x1000C:
        return "KRV CA-RD";
    case 0x1000D:
        return "KRV CA-RE";
    case kFamilyArdex3:
        return "KRV CA-RF";
    case kFamilySorvit:
        return "KRV CA-RG";
    default:
        return std::string();
    }
}

} // namespace

int ClassifyManufacturer(const std::string& text)
{
    const std::string lower = lowerCase(text);
    if (lower.find("torvane") != std::string::npos)
        return kManufacturerMaker;
    if (lower.find("kestrow") != std::string::npos)
        return kManufacturerOwningCompany;
    return kManufacturerOther;
}

bool IsOwnManufacturer(const std::string& text)
{
    return ClassifyManufacturer(text) != kManufacturerOther;
}

std::string GetFamily(const DetectedDeviceInfo& info)
{
    const uint32_t code = info.deviceFamily;
    const bool isOwningCompany = ClassifyManufacturer(info.vendor) == kManufacturerOwningCompany;
    if (isFamilyIn(code, {0x10002, 0x10005, 0x10006, 0x10007, 0x1000A, 0x1000B, 0x1000C, 0x1000D}))
        return "zvPelkan";
    if (code == kFamilyPelkanRA)
        return isOwningCompany ? "KRV CA" : "zvPelkan";
    if (code == kFamilyQuorin)
        return "zvQuorin";
    if (code == kFamilyArdex3)
        return isOwningCompany ? "KRV CA" : "zvArdex3";
    if (isFamilyInRange(code, kFamilyTembarFirst, kFamilyTembarLast))
        return "zvTembar";
    if (code == kFamilyHalvet)
        return "zvHalvet";
    if (code == kFamilyDravil)
        return "zvDravil";
    if (code == kFamilySorvit)
        return "zvSorvit";
    return familyOfTransportLayer(info.tlType);
}

std::string GetDeviceFamilyName(const DetectedDeviceInfo& info)
{
    const std::string& model = info.model;
    if (upperCase(model).rfind(kSeriesPrefix, 0) == 0 && model.find('-', kSeriesPrefixLength) == kModelSeriesLength)
        return model.substr(0, kModelSeriesLength);

    const std::string token = GetTrailingProductToken(info.manufacturerSpecificInfo);
    const size_t dash = token.find('-');
    if (dash != std::string::npos && dash <= kTokenDashLastPosition)
        return kSeriesPrefix + token.substr(0, dash);

    const std::string series = seriesOfFamily(info.deviceFamily);
    return series.empty() ? GetFamily(info) : series;
}

std::string GetTrailingProductToken(const std::string& text)
{
    std::vector<std::string> pieces;
    if (splitString(text, ";", pieces) == 0)
        return std::string();
    const std::string last = pieces.back();
    std::vector<std::string> parts;
    return splitString(last, "=", parts) == 1 ? last : std::string();
}

} // namespace zv
