#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

// The text forms of MAC addresses, IPv4 addresses and Boolean values as the property grid shows and takes them. Pure
// functions over text: any length and any bytes are fine.

// "%02x:%02x:%02x:%02x:%02x:%02x" of bits 47 to 0, most significant byte first; higher bits are ignored.
wxString MACAddressToString(int64_t value);
// Six groups of exactly two hexadecimal digits (either case) separated by ":"; empty groups (successive, leading or
// trailing colons) are skipped. 0 for any other text.
int64_t MACAddressFromString(const wxString& text);

// "%d.%d.%d.%d", the most significant byte first.
wxString IPv4AddressToString(uint32_t address);
// A dotted IPv4 address by inet_pton's rules (four decimal parts), the first part most significant;
// false, address untouched, for any other text.
bool IPv4AddressFromString(const std::string& text, uint32_t& address);

// Whether a Boolean property takes the text as 1: only the exact text "True" does.
bool isBooleanTrueText(const std::string& text);
// "True" for any value but 0, which is "False".
wxString booleanText(int64_t value);
