#include "praxen/ipv4AddressText.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <cctype>
#include <vector>

namespace {

constexpr size_t kShortestAddressText = 7;
constexpr size_t kLongestAddressText = 15;
constexpr unsigned kMostDigitsPerOctet = 3;
constexpr unsigned kOctetCount = 4;
constexpr unsigned kLargestOctet = 255;

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

uint32_t ParseIPv4Address(const std::string& text)
{
    if (text.size() < kShortestAddressText || text.size() > kLongestAddressText)
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid buffer size. Needed at least %d but not more than %d bytes, "
                                                  "got %d",
                                                  static_cast<int>(kShortestAddressText),
                                                  static_cast<int>(kLongestAddressText),
                                                  static_cast<int>(text.size())));
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i]) && text[i] != '.')
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid character detected at position %d of string %s. This "
                                                      "is not a valid IP address.",
                                                      static_cast<int>(i), text.c_str()));
    }
    unsigned digits = 0;
    for (const char c : text) {
        if (c == '.') {
            if (digits == 0)
                throw zv::ETLInvalidParameter(
                    zv::sprintf("'%s' is not a valid IP address(too many dots).", text.c_str()));
            digits = 0;
            continue;
        }
        if (digits == kMostDigitsPerOctet)
            throw zv::ETLInvalidParameter(
                zv::sprintf("'%s' is not a valid IP address(too many digits).", text.c_str()));
        ++digits;
    }
    std::vector<std::string> octets(1);
    for (const char c : text) {
        if (c == '.')
            octets.emplace_back();
        else
            octets.back() += c;
    }
    if (octets.size() != kOctetCount)
        throw zv::ETLInvalidParameter(zv::sprintf("'%s' is not a valid IP address(%d octets found, should be 4).",
                                                  text.c_str(), static_cast<int>(octets.size())));
    uint32_t address = 0;
    for (unsigned i = 0; i < kOctetCount; ++i) {
        // Only the last octet can be empty here: every other one is followed by a dot that the scan above checked.
        if (octets[i].empty())
            throw zv::ETLInvalidParameter(
                zv::sprintf("'%s' is not a valid IP address(octet %u is empty).", text.c_str(), i));
        unsigned value = 0;
        for (const char c : octets[i])
            value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > kLargestOctet)
            throw zv::ETLInvalidParameter(zv::sprintf(
                "'%s' is not a valid IPv4 address(value of octet %u is larger than 255).", text.c_str(), i));
        address = (address << 8) | value;
    }
    return address;
}
