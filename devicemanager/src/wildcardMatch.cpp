#include "wildcardMatch.h"

namespace zv {

namespace {

bool isPrefixMatch(std::string_view value, std::string_view pattern, size_t count, char wildcard)
{
    for (size_t i = 0; i < count; ++i)
        if (pattern[i] != wildcard && pattern[i] != value[i])
            return false;
    return true;
}

} // namespace

bool isWildcardMatch(std::string_view value, std::string_view pattern, char wildcard)
{
    const size_t valueLength = value.size();
    const size_t patternLength = pattern.size();
    if (patternLength < valueLength)
        return patternLength > 0 && pattern.back() == wildcard &&
               isPrefixMatch(value, pattern, patternLength - 1, wildcard);
    if (patternLength == valueLength)
        return isPrefixMatch(value, pattern, valueLength, wildcard);
    // Longer pattern: only trailing wildcards may lie beyond the value's end.
    const size_t lastOrdinary = pattern.find_last_not_of(wildcard);
    if (valueLength == 0 || lastOrdinary == std::string_view::npos || lastOrdinary > valueLength - 1)
        return false;
    return isPrefixMatch(value, pattern, valueLength, wildcard);
}

} // namespace zv
