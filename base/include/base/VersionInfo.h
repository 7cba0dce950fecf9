#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// A four-part version number. -1 marks a field that was not given.
struct VersionInfo
{
    // Passed to set(), leaves its field unchanged.
    static constexpr int32_t kKeepField = -2;
    static constexpr int32_t kNotGiven = -1;

    int32_t major = kNotGiven;
    int32_t minor = kNotGiven;
    int32_t subMinor = kNotGiven;
    int32_t build = kNotGiven;

    VersionInfo() = default;
    // All fields -1, then fromString(text, separators).
    explicit VersionInfo(const std::string& text, const std::string& separators = ".");

    // Stores every argument but kKeepField in its field.
    void set(int32_t newMajor, int32_t newMinor, int32_t newSubMinor, int32_t newBuild);
    // Parses up to four decimal tokens (split at any separator character) into major, minor, subMinor and
    // build; fields without a token keep their value. Returns the full token count.
    size_t fromString(const std::string& text, const std::string& separators = ".");
    static VersionInfo parse(const std::string& text, const std::string& separators = ".");
    // The four fields as signed decimal numbers: {3, 7, 1, -1} gives "3.7.1.-1".
    std::string toString(const std::string& separator = ".") const;

    // Field by field in declaration order, signed.
    auto operator<=>(const VersionInfo&) const = default;
};

} // namespace zv
