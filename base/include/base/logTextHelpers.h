#pragma once

#include <cstdint>
#include <string>

namespace zv {

// Bit string of the debug-flags file: the last character is bit 0, the one before it bit 1, and so on (positions
// modulo 32); "1" sets its bit, any other character leaves it clear.
uint32_t bitMaskFromString(const std::string& text);

// Log entry form of a message for an XML attribute value, so that the document stays well formed whatever the
// message holds: '&', '"', '<', '>' become entities, newlines are dropped, tab and carriage return become character
// references, other control characters (not allowed in XML 1.0 at all) and bytes that are not valid UTF-8 become
// "\xNN". Apostrophes stay. A message without any of these is returned unchanged.
std::string escapeXmlText(const std::string& text);

// Replaces every '"', '<', '>', '&' and newline by '#'.
std::string replaceMarkupCharacters(const std::string& text);

// Text of a level mask: binary digits from the highest set bit down, grouped by eight from the right with blanks.
std::string bitMaskToString(uint32_t mask);

} // namespace zv
