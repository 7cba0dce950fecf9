#include "base/VersionInfo.h"

#include <vector>

#include "base/textHelpers.h"

namespace zv {

VersionInfo::VersionInfo(const std::string& text, const std::string& separators)
{
    fromString(text, separators);
}

void VersionInfo::set(int32_t newMajor, int32_t newMinor, int32_t newSubMinor, int32_t newBuild)
{
    const auto assign = [](int32_t& field, int32_t value) {
        if (value != kKeepField)
            field = value;
    };
    assign(major, newMajor);
    assign(minor, newMinor);
    assign(subMinor, newSubMinor);
    assign(build, newBuild);
}

size_t VersionInfo::fromString(const std::string& text, const std::string& separators)
{
    std::vector<std::string> tokens;
    const size_t count = splitString(text, separators, tokens);
    int32_t* const fields[] = {&major, &minor, &subMinor, &build};
    for (size_t i = 0; i < count && i < std::size(fields); ++i) {
        uint32_t value = 0;
        stringToUInt32(tokens[i], &value, false);
        *fields[i] = static_cast<int32_t>(value);
    }
    return count;
}

VersionInfo VersionInfo::parse(const std::string& text, const std::string& separators)
{
    return VersionInfo(text, separators);
}

std::string VersionInfo::toString(const std::string& separator) const
{
    const char* sep = separator.c_str();
    return sprintf("%d%s%d%s%d%s%d", major, sep, minor, sep, subMinor, sep, build);
}

} // namespace zv
