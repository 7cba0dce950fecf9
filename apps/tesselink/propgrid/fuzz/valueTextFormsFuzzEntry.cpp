/*
 * Feeds one text to the parsers for MAC addresses, IPv4 addresses, binary data and Booleans, and
 * aborts on a result that breaks their rules. Addresses are formatted and parsed again and must
 * come back unchanged; binary data is compared with a separate count of the hex digits.
 */
#include "valueTextFormsFuzzEntry.h"

#include "binaryDataText.h"
#include "valueTextForms.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Texts typed into one grid cell or pasted into it.
constexpr size_t kMaxValueTextInputBytes = 4096;
constexpr int64_t kMACAddressLimit = int64_t{1} << 48;

void requireValueText(bool condition)
{
    if (!condition)
        std::abort();
}

void checkMACAddress(const wxString& text)
{
    const int64_t address = MACAddressFromString(text);
    requireValueText(address >= 0 && address < kMACAddressLimit);
    // Zero ends the check, so such a text is only tested for its range.
    if (address == 0)
        return;
    const wxString formatted = MACAddressToString(address);
    // Six pairs of digits and five separators.
    requireValueText(formatted.length() == 17);
    requireValueText(MACAddressFromString(formatted) == address);
}

void checkIPv4Address(const std::string& text)
{
    // A marker value: a failed parse must leave the output untouched.
    uint32_t address = 0xA5A5A5A5;
    if (!IPv4AddressFromString(text, address)) {
        requireValueText(address == 0xA5A5A5A5);
        return;
    }
    uint32_t again = 0;
    requireValueText(IPv4AddressFromString(IPv4AddressToString(address).utf8_string(), again));
    requireValueText(again == address);
}

void checkBinaryData(const std::string& text)
{
    size_t digits = 0;
    bool isHexText = true;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            ++digits;
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            isHexText = false;
    }
    try {
        const std::string bytes = BinaryDataFromString(text);
        // An odd last digit gets a byte of its own: three digits give (3 + 1) / 2 = 2 bytes.
        requireValueText(isHexText && bytes.size() == (digits + 1) / 2);
    } catch (const std::invalid_argument&) {
        requireValueText(!isHexText);
    }
}

} // namespace

int valueTextFormsFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxValueTextInputBytes)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkMACAddress(wxString::FromUTF8(text.data(), text.size()));
    checkMACAddress(wxString::From8BitData(text.data(), text.size()));
    checkIPv4Address(text);
    checkBinaryData(text);
    // Only this exact spelling counts as true.
    requireValueText(isBooleanTrueText(text) == (text == "True"));
    return 0;
}
