/*
 * Checks the parsing and ordering of version numbers on arbitrary bytes. The input is cut at its
 * first zero byte into two texts, and both are parsed. Each result is tested on its own against
 * the dots in its text, then the pair's operators are tested against a separate field by field
 * comparison. A broken rule aborts the process.
 */
#include "versionTextFuzzEntry.h"

#include "VersionNumbers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

// A feed's version texts are short; long ones only repeat the same paths.
constexpr size_t kMaxVersionTextInputBytes = 4096;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The text up to its fourth '.', which is all VersionFromString may read.
wxString firstFourParts(const wxString& text)
{
    size_t dots = 0;
    for (size_t i = 0; i < text.length(); ++i)
        if (text[i] == '.' && ++dots == 4)
            return text.Left(i);
    return text;
}

void checkParts(const wxString& text, const VersionNumbers& version)
{
    require(VersionFromString(firstFourParts(text)) == version);
    // Parts without a dot before them keep their defaults: "5.2" has one dot, so subMinor must be
    // -1 and build 0, while minor is left open.
    const size_t dots = static_cast<size_t>(std::count(text.begin(), text.end(), wxUniChar('.')));
    if (dots < 3)
        require(version.build == 0);
    if (dots < 2)
        require(version.subMinor == -1);
    if (dots < 1)
        require(version.minor == -1);
}

// The ordering, written out field by field.
int compareFields(const VersionNumbers& a, const VersionNumbers& b)
{
    const std::array<int64_t, 4> x{a.major, a.minor, a.subMinor, a.build};
    const std::array<int64_t, 4> y{b.major, b.minor, b.subMinor, b.build};
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

} // namespace

int versionTextFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxVersionTextInputBytes)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Without a zero byte find returns npos, which min turns into the size; the second text is
    // then empty.
    const size_t split = std::min(input.find('\0'), input.size());
    // Latin-1, so that every byte is a character.
    const wxString first = wxString::From8BitData(input.data(), split);
    const wxString second =
        split < input.size() ? wxString::From8BitData(input.data() + split + 1, input.size() - split - 1) : "";

    const VersionNumbers a = VersionFromString(first);
    const VersionNumbers b = VersionFromString(second);
    checkParts(first, a);
    checkParts(second, b);
    require(!(a < a) && a == a);
    const int expected = compareFields(a, b);
    require((a < b) == (expected < 0));
    require((b < a) == (expected > 0));
    require((a == b) == (expected == 0));
    // The bools add up as 0 or 1, so exactly one of the three relations must hold.
    require((a < b) + (b < a) + (a == b) == 1);
    return 0;
}
