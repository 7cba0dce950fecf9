#include "valueTextForms.h"

#include "binaryDataText.h"

#include <arpa/inet.h>

#include <array>
#include <cstdio>

namespace {

constexpr size_t kMACGroupCount = 6;
constexpr size_t kMACGroupDigits = 2;
constexpr int kBitsPerByte = 8;
constexpr int kMACTopByteShift = 40;

} // namespace

wxString MACAddressToString(int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "%02x:%02x:%02x:%02x:%02x:%02x", static_cast<unsigned>(bits >> 40 & 0xFF),
                  static_cast<unsigned>(bits >> 32 & 0xFF), static_cast<unsigned>(bits >> 24 & 0xFF),
                  static_cast<unsigned>(bits >> 16 & 0xFF), static_cast<unsigned>(bits >> 8 & 0xFF),
                  static_cast<unsigned>(bits & 0xFF));
    return wxString::FromAscii(text.data());
}

int64_t MACAddressFromString(const wxString& text)
{
    const std::string utf8 = text.utf8_string();
    uint64_t address = 0;
    size_t groups = 0;
    size_t position = 0;
    while (position < utf8.size()) {
        const size_t start = utf8.find_first_not_of(':', position);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(utf8.find(':', start), utf8.size());
        position = end;
        if (end - start != kMACGroupDigits || groups == kMACGroupCount)
            return 0;
        const int high = hexDigitValue(utf8[start]);
        const int low = hexDigitValue(utf8[start + 1]);
        if (high < 0 || low < 0)
            return 0;
        const int shift = kMACTopByteShift - kBitsPerByte * static_cast<int>(groups);
        address |= static_cast<uint64_t>(high << 4 | low) << shift;
        ++groups;
    }
    return groups == kMACGroupCount ? static_cast<int64_t>(address) : 0;
}

wxString IPv4AddressToString(uint32_t address)
{
    return wxString::Format("%d.%d.%d.%d", static_cast<int>(address >> 24 & 0xFF),
                            static_cast<int>(address >> 16 & 0xFF), static_cast<int>(address >> 8 & 0xFF),
                            static_cast<int>(address & 0xFF));
}

bool IPv4AddressFromString(const std::string& text, uint32_t& address)
{
    // inet_pton reads up to the terminating zero: an embedded zero byte would cut the text short.
    if (text.find('\0') != std::string::npos)
        return false;
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

bool isBooleanTrueText(const std::string& text)
{
    return text == "True";
}

wxString booleanText(int64_t value)
{
    return value != 0 ? wxString("True") : wxString("False");
}
