#include "gevTextsFuzzEntry.h"

#include "gev/gevAdapters.h"

#include "praxen/ipv4AddressText.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <set>
#include <string>

namespace zv {

namespace {

constexpr size_t kLargestInputBytes = 4096;

bool checkAddress(const std::string& text)
{
    uint32_t address = 0;
    try {
        address = ParseIPv4Address(text);
    } catch (const ETLInvalidParameter&) {
        return true;
    }
    // The octets as the text spells them, leading zeros allowed.
    std::vector<std::string> octets;
    if (splitString(text, ".", octets) != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const unsigned octet = (address >> (24 - 8 * i)) & 0xFF;
        if (octets[i].empty() || octets[i].size() > 3 || std::stoul(octets[i]) != octet)
            return false;
    }
    return true;
}

bool checkDestinations(const std::string& text)
{
    const auto destinations = ParseUnicastDestinations(text);
    std::set<GigEVision::UnicastDestination> written;
    for (const GigEVision::UnicastDestination& destination : destinations) {
        if (destination.address != 0)
            written.insert(destination);
    }
    const auto again = ParseUnicastDestinations(FormatUnicastDestinations(destinations));
    const std::set<GigEVision::UnicastDestination> readBack(again.begin(), again.end());
    return readBack == written && again.size() == written.size();
}

} // namespace

bool checkGEVTextInput(const uint8_t* pData, size_t size)
{
    if (size == 0)
        return true;
    const std::string text(reinterpret_cast<const char*>(pData) + 1, std::min(size, kLargestInputBytes) - 1);
    return (pData[0] & 1) == 0 ? checkAddress(text) : checkDestinations(text);
}

} // namespace zv
