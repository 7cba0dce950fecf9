#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Runs the identifier, literal and comment writers on the bytes; false when an output breaks its rule (an
// identifier outside [A-Za-z_][A-Za-z0-9_]* or a keyword, a comment line with a control character or ending in
// '\', a literal with an unescaped quote, backslash or control character, a default file name outside its
// folder).
bool fuzzCodeText(const uint8_t* pData, size_t size);

} // namespace zv
