#pragma once

#include <cstdint>
#include <string>

namespace zv {

// Fixed texts of the component vocabulary; unknown values give the "unknown"/"Unknown" texts.
const char* typeToString(uint32_t componentType);
const char* visibilityToString(uint32_t visibility);
const char* representationToString(uint32_t representation);
// Names of the set flags from the highest bit down, separator between two names; empty for no known flag.
std::string flagsToString(uint32_t flags, const std::string& separator);

} // namespace zv
