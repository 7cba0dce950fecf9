#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// Device family codes and the family texts of the device-list entry. The enumerator attaches a family code to every
// detected device; codes 0x10002-0x1000E, 0x20000, 0x30001-0x30004, 0x40000 and 0x50000 are lines of the maker,
// every other code is a device of another maker.
namespace zv {

struct DetectedDeviceInfo;

// The Pelkan GigE line: 0x10002 is its oldest variant (manufacturer-mode register set), 0x10009 the Quorin line,
// 0x1000A-0x1000D the board-based variants.
constexpr uint32_t kFamilyPelkanFirst = 0x10002;
constexpr uint32_t kFamilyPelkanOldest = 0x10002;
constexpr uint32_t kFamilyPelkanRA = 0x10003;
constexpr uint32_t kFamilyQuorin = 0x10009;
constexpr uint32_t kFamilyPelkanRB = 0x1000A;
constexpr uint32_t kFamilyPelkanLast = 0x1000E;
constexpr uint32_t kFamilyArdex3 = 0x20000;
constexpr uint32_t kFamilyTembarFirst = 0x30001;
constexpr uint32_t kFamilyTembarLast = 0x30003;
constexpr uint32_t kFamilyHalvet = 0x30004;
constexpr uint32_t kFamilyDravil = 0x40000;
constexpr uint32_t kFamilySorvit = 0x50000;

// Manufacturer classes of ClassifyManufacturer.
constexpr int kManufacturerOther = 0;
constexpr int kManufacturerMaker = 1;
constexpr int kManufacturerOwningCompany = 2;

// Whether code is one of codes.
inline bool isFamilyIn(uint32_t code, std::initializer_list<uint32_t> codes)
{
    for (const uint32_t candidate : codes) {
        if (candidate == code)
            return true;
    }
    return false;
}

inline bool isFamilyInRange(uint32_t code, uint32_t first, uint32_t last)
{
    return code >= first && code <= last;
}

// kManufacturerMaker when the text contains "torvane" in any letter case, else kManufacturerOwningCompany when it
// contains "kestrow", else kManufacturerOther.
int ClassifyManufacturer(const std::string& text);
// The text names the maker or its owning company.
bool IsOwnManufacturer(const std::string& text);
// The "Family" text of a detected device: from its family code, the manufacturer class of its vendor and, for
// devices of other makers, its transport-layer type ("USB3VisionDevice", "GigEVisionDevice", "zvSorvit",
// "UnknownDevice").
std::string GetFamily(const DetectedDeviceInfo& info);
// The "DeviceFamilyName" text (product series): the first 10 characters of a model name that starts with "KRV CA-"
// (any letter case) and has its next '-' at position 10; else "KRV CA-" and the part before the '-' of the
// manufacturer-specific information's trailing token when that '-' stands at position 0 to 3; else the series of
// the family code.
std::string GetDeviceFamilyName(const DetectedDeviceInfo& info);
// The last ';'-separated piece of text when it holds no '=' (empty pieces skipped), else an empty text.
std::string GetTrailingProductToken(const std::string& text);

} // namespace zv
