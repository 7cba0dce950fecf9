#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Feeds the text after the first byte to one parser, chosen by the first byte modulo 3: 0 the dotted IPv4 check,
// which must answer a host-order address whose octets the text spells or throw ETLInvalidParameter; 1 the
// destination list of the ignore table, whose non-zero entries must read back unchanged from the value written
// for them; 2 the announced ports of a discovery answer's 48-byte manufacturer field without NUL, at most one per
// piece. Inputs above 4 KiB are cut.
bool checkGEVTextInput(const uint8_t* pData, size_t size);

} // namespace zv
