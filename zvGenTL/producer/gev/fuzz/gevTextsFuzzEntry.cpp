/*
 * Sends the text behind the first byte to one of three parsers and checks the result against the
 * text itself. Addresses are compared octet by octet, destination lists by writing and parsing
 * them again, and announced ports by their number. A refused address counts as a pass; the other
 * two checks expect no exception.
 */
#include "gevTextsFuzzEntry.h"

#include "gev/gevAdapters.h"

#include "praxen/ipv4AddressText.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <cstring>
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
        // The most significant octet comes first: 0x01020304 gives 1, 2, 3, 4 for shifts of 24,
        // 16, 8 and 0.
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
        // Entries with address 0 are not expected back, and the set folds duplicates.
        if (destination.address != 0)
            written.insert(destination);
    }
    const auto again = ParseUnicastDestinations(FormatUnicastDestinations(destinations));
    const std::set<GigEVision::UnicastDestination> readBack(again.begin(), again.end());
    // The set alone would hide a duplicate in the list read back; comparing the sizes reveals it.
    return readBack == written && again.size() == written.size();
}

// The manufacturer-specific field of a discovery answer, 48 bytes that need not end with a NUL.
bool checkAnnouncedPorts(const std::string& bytes)
{
    char field[48];
    // Filled with a character other than NUL, so a short text runs on to all 48 bytes unless it
    // brings its own NUL.
    std::memset(field, 'P', sizeof(field));
    std::memcpy(field, bytes.data(), std::min(bytes.size(), sizeof(field)));
    const std::string text(field, strnlen(field, sizeof(field)));
    const std::vector<uint16_t> ports = ParseAnnouncedPorts(text);
    // At most one port per ',' or ';' separated piece.
    const size_t pieces =
        1 + static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c == ',' || c == ';'; }));
    return ports.size() <= pieces && text.size() <= sizeof(field);
}

} // namespace

bool checkGEVTextInput(const uint8_t* pData, size_t size)
{
    if (size == 0)
        return true;
    // The size is at least 1 here, so taking off the selector byte cannot wrap.
    const std::string text(reinterpret_cast<const char*>(pData) + 1, std::min(size, kLargestInputBytes) - 1);
    switch (pData[0] % 3) {
    case 0:
        return checkAddress(text);
    case 1:
        return checkDestinations(text);
    default:
        return checkAnnouncedPorts(text);
    }
}

} // namespace zv
