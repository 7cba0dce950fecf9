#pragma once

#include <string_view>

namespace zv {

// True when value matches pattern: a wildcard character in the pattern stands for exactly one character, and a
// pattern shorter than the value matches when it ends in the wildcard and its other characters match the value's
// start ("AB*" matches "AB123456"); wildcards beyond the value's end are ignored ("AB123456**"). An empty value
// matches only the empty pattern.
bool isWildcardMatch(std::string_view value, std::string_view pattern, char wildcard);

} // namespace zv
