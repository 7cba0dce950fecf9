#include "praxen/vendorGigEVision.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <vector>

namespace {

constexpr size_t kShortestIPv4TextBytes = 7;
constexpr size_t kLongestIPv4TextBytes = 15;
constexpr size_t kOctetCount = 4;
constexpr size_t kMostOctetDigits = 3;
constexpr uint32_t kLargestOctet = 255;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

uint32_t ParseIPv4Address(const std::string& text)
{
    const char* pText = text.c_str();
    if (text.size() < kShortestIPv4TextBytes || text.size() > kLongestIPv4TextBytes)
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid buffer size. Needed at least %d but not more than %d "
                                                  "bytes, got %d",
                                                  static_cast<int>(kShortestIPv4TextBytes),
                                                  static_cast<int>(kLongestIPv4TextBytes),
                                                  static_cast<int>(text.size())));
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i]) && text[i] != '.')
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid character detected at position %d of string %s. "
                                                      "This is not a valid IP address.",
                                                      static_cast<int>(i), pText));
    }
    size_t digits = 0;
    for (const char c : text) {
        if (c == '.') {
            if (digits == 0)
                throw zv::ETLInvalidParameter(zv::sprintf("'%s' is not a valid IP address(too many dots).", pText));
            digits = 0;
        } else if (digits == kMostOctetDigits) {
            throw zv::ETLInvalidParameter(zv::sprintf("'%s' is not a valid IP address(too many digits).", pText));
        } else {
            ++digits;
        }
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
                                                  pText, static_cast<int>(octets.size())));
    uint32_t address = 0;
    for (uint32_t index = 0; index < kOctetCount; ++index) {
        // Only the last octet can be empty here: a '.' ends the text.
        if (octets[index].empty())
            throw zv::ETLInvalidParameter(
                zv::sprintf("'%s' is not a valid IP address(octet %u is empty).", pText, index));
        uint32_t value = 0;
        for (const char c : octets[index])
            value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > kLargestOctet)
            throw zv::ETLInvalidParameter(
                zv::sprintf("'%s' is not a valid IPv4 address(value of octet %u is larger than 255).", pText, index));
        address = (address << 8) | value;
    }
    return address;
}
