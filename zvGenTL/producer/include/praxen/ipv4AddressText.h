#pragma once

#include <cstdint>
#include <string>

// The dotted IPv4 text check of the producer: four decimal octets of at most three digits, each below 256,
// separated by single dots, 7 to 15 characters in all. Returns the address in host order; every refusal is
// zv::ETLInvalidParameter (-1009) with a text naming the fault:
// - "Invalid buffer size. Needed at least 7 but not more than 15 bytes, got <length>"
// - "Invalid character detected at position <index> of string <text>. This is not a valid IP address."
// - "'<text>' is not a valid IP address(too many digits)." / "(too many dots)."
// - "'<text>' is not a valid IP address(<n> octets found, should be 4)."
// - "'<text>' is not a valid IPv4 address(value of octet <index> is larger than 255)."
// - "'<text>' is not a valid IP address(octet <index> is empty)." for a text that ends in a dot.
uint32_t ParseIPv4Address(const std::string& text);
