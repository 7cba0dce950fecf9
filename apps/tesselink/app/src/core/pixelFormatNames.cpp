/*
 * Translates between driver names and numeric values by linear search in two constant tables.
 * Since -1 is a regular value in both, an unknown name or value is reported as an empty optional
 * and not as a number.
 */
#include "pixelFormatNames.h"

#include <array>
#include <utility>

namespace {

using PixelFormatNameEntry = std::pair<int, const char*>;

// The values have a gap at 19 and start at -1, so an entry's position is not its value and lookups
// must compare the value. The "_V1" and "_V2" endings do not follow the numbers either:
// Mono12Packed_V2 is 18, Mono12Packed_V1 is 28. The array size has to match the entries, as a
// larger one would add entries with a null name.
constexpr std::array<PixelFormatNameEntry, 31> kPixelFormatNames = {{
    {-1, "Auto"},
    {0, "Raw"},
    {1, "Mono8"},
    {2, "Mono16"},
    {3, "RGBx888Packed"},
    {4, "YUV422Packed"},
    {5, "RGBx888Planar"},
    {6, "Mono10"},
    {7, "Mono12"},
    {8, "Mono14"},
    {9, "RGB888Packed"},
    {10, "YUV444Planar"},
    {11, "Mono32"},
    {12, "YUV422Planar"},
    {13, "RGB101010Packed"},
    {14, "RGB121212Packed"},
    {15, "RGB141414Packed"},
    {16, "RGB161616Packed"},
    {17, "YUV422_UYVYPacked"},
    {18, "Mono12Packed_V2"},
    {20, "YUV422_10Packed"},
    {21, "YUV422_UYVY_10Packed"},
    {22, "BGR888Packed"},
    {23, "BGR101010Packed_V2"},
    {24, "YUV444_UYVPacked"},
    {25, "YUV444_UYV_10Packed"},
    {26, "YUV444Packed"},
    {27, "YUV444_10Packed"},
    {28, "Mono12Packed_V1"},
    {29, "YUV411_UYYVYY_Packed"},
    {30, "RGB888Planar"},
}};

constexpr std::array<PixelFormatNameEntry, 5> kBayerParityNames = {{
    {-1, "Undefined"},
    {0, "Green-red"},
    {1, "Red-green"},
    {2, "Blue-green"},
    {3, "Green-blue"},
}};

// N is deduced, so one search serves both tables despite their different lengths.
template <size_t N>
std::optional<int> valueOfName(const std::array<PixelFormatNameEntry, N>& table, const wxString& name)
{
    for (const auto& [value, pName] : table)
        if (name == pName)
            return value;
    return std::nullopt;
}

} // namespace

std::optional<wxString> pixelFormatName(int format)
{
    for (const auto& [value, pName] : kPixelFormatNames)
        if (value == format)
            return wxString(pName);
    return std::nullopt;
}

std::optional<int> pixelFormatFromName(const wxString& name)
{
    return valueOfName(kPixelFormatNames, name);
}

std::optional<int> bayerParityFromName(const wxString& name)
{
    return valueOfName(kBayerParityNames, name);
}
