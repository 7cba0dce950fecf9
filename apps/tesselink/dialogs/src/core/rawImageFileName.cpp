/*
 * Splits a raw image's file name into base, size and format pieces and turns them into values the
 * import can use. parseRawImageFileName does the splitting and falls back to defaults where a
 * piece is not understood, so it has no failure result. rawImageFileNameFailure then tells from
 * the pieces whether the name was complete. rawImageFormatText goes the other way and builds a
 * format text whose parity the parser can read back.
 */
#include "rawImageFileName.h"

#include <algorithm>
#include <cstdint>

// The first entry doubles as the fallback for unknown formats, so a new format must not be put in
// front of it.
const std::array<const char*, 27> kRawImagePixelFormats = {"Mono8",
                                                           "Mono10",
                                                           "Mono12",
                                                           "Mono12Packed_V1",
                                                           "Mono12Packed_V2",
                                                           "Mono14",
                                                           "Mono16",
                                                           "BGR888Packed",
                                                           "BGR101010Packed_V2",
                                                           "RGB888Packed",
                                                           "RGB101010Packed",
                                                           "RGB121212Packed",
                                                           "RGB141414Packed",
                                                           "RGB161616Packed",
                                                           "RGBx888Packed",
                                                           "RGB888Planar",
                                                           "RGBx888Planar",
                                                           "YUV411_UYYVYY_Packed",
                                                           "YUV422Packed",
                                                           "YUV422_UYVYPacked",
                                                           "YUV422_10Packed",
                                                           "YUV422_UYVY_10Packed",
                                                           "YUV444_UYVPacked",
                                                           "YUV444_UYV_10Packed",
                                                           "YUV444Packed",
                                                           "YUV444_10Packed",
                                                           "YUV422Planar"};

// The first entry is the fallback for a missing or unknown parity, and rawImageFormatText compares
// with it to leave the parity out.
const std::array<const char*, 5> kRawImageBayerParities = {"Undefined", "Red-green", "Green-red", "Blue-green",
                                                           "Green-blue"};

namespace {

// What precedes the parity: the name's own form and the image's format text.
const char* const kRawImageParityMarkers[] = {"BayerParity=", "BayerParity: "};

// The comparison is exact and case-sensitive: "mono8" is not found and gives the first entry. N
// must be at least 1.
template <size_t N> wxString rawImageEntryOrFirst(const std::array<const char*, N>& entries, const wxString& text)
{
    for (const char* const pEntry : entries)
        if (text == pEntry)
            return pEntry;
    return entries.front();
}

wxString rawImageParityText(const wxString& lastPart)
{
    // The first marker of the text counts.
    size_t found = wxString::npos;
    // In "Mono8(BayerParity=Red-green)" the marker is found at 6 and is 12 characters long, so
    // start becomes 18 and the result is "Red-green".
    size_t start = wxString::npos;
    for (const char* const pMarker : kRawImageParityMarkers) {
        const size_t at = lastPart.find(pMarker);
        // npos is the largest size_t, so a marker that does not occur never passes this test.
        if (at < found) {
            found = at;
            start = at + wxStrlen(pMarker);
        }
    }
    if (found == wxString::npos)
        return wxString();
    // BeforeFirst gives the whole rest when there is no closing parenthesis.
    return lastPart.Mid(start).BeforeFirst(')');
}

} // namespace

int rawImageDimensionFromText(const wxString& text)
{
    size_t i = 0;
    const size_t length = text.length();
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool isNegative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        isNegative = text[i] == '-';
        ++i;
    }
    // Digits beyond the bound only keep it there: no overflow, whatever the length.
    int64_t value = 0;
    // The cap lies one above the bound: "300000" becomes 262145 here and 262144 in the clamp
    // below. The largest intermediate value is 262145 * 10 + 9, far within int64_t.
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i].GetValue() - '0'), int64_t{kRawImageMaxDimension} + 1);
    if (isNegative)
        value = -value;
    // With a lower bound of 0 a negative number ends as 0.
    return static_cast<int>(std::clamp<int64_t>(value, kRawImageMinDimension, kRawImageMaxDimension));
}

RawImageFileNameParts parseRawImageFileName(const wxFileName& file)
{
    // GetName has dropped the last extension: img.640x480.Mono8.raw gives "img.640x480.Mono8",
    // hence base "img", size "640x480" and last piece "Mono8".
    const wxString name = file.GetName();
    RawImageFileNameParts parts;
    parts.basePart = name.BeforeFirst('.');
    if (name.find('.') != wxString::npos)
        parts.sizePart = name.AfterFirst('.').BeforeFirst('.');
    parts.widthText = parts.sizePart.BeforeFirst('x');
    // A size piece without an 'x' is all width text; the height text stays empty and reads as 0.
    if (parts.sizePart.find('x') != wxString::npos)
        parts.heightText = parts.sizePart.AfterFirst('x');
    // A name without a dot is base and last piece at once, since AfterLast then gives the whole
    // text.
    parts.lastPart = name.AfterLast('.');
    parts.pixelFormat = rawImageEntryOrFirst(kRawImagePixelFormats, parts.lastPart.BeforeFirst('('));
    parts.bayerParity = rawImageEntryOrFirst(kRawImageBayerParities, rawImageParityText(parts.lastPart));
    parts.width = rawImageDimensionFromText(parts.widthText);
    parts.height = rawImageDimensionFromText(parts.heightText);
    return parts;
}

wxString rawImageFileNameFailure(const wxFileName& file, const RawImageFileNameParts& parts)
{
    // Tests the pieces as found, not the values derived from them: an unknown format or a size of
    // 0 is no failure here.
    if (!parts.basePart.empty() && !parts.sizePart.empty() && !parts.lastPart.empty())
        return wxString();
    return wxString::Format("Failed to extract file format from %s(%s %sx%s %s).\n", file.GetFullPath(), parts.basePart,
                            parts.widthText, parts.heightText, parts.lastPart);
}

wxString rawImageFormatText(const wxString& pixelFormat, const wxString& bayerParity)
{
    if (bayerParity == kRawImageBayerParities.front())
        return pixelFormat;
    // "Mono8" with "Red-green" gives "Mono8(BayerParity: Red-green)", the form the second parity
    // marker matches.
    return pixelFormat + wxString::Format("(BayerParity: %s)", bayerParity);
}
