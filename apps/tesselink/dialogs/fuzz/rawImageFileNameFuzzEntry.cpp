/*
 * Parses arbitrary bytes as a raw image path and checks the parts that come out. The entry point
 * decodes the bytes into a path, and the check then tests ranges, list membership and the failure
 * text. Last it builds a file name from the parsed answers and parses that again, so parser and
 * formatter have to agree with each other.
 */
#include "rawImageFileNameFuzzEntry.h"

#include "rawImageFileName.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Longer than any path a file system takes.
constexpr size_t kMaxRawImageFileNameInputBytes = 16 * 1024;

void requireRawImageFileName(bool condition)
{
    if (!condition)
        std::abort();
}

// Comparing a wxString with a char pointer compares the characters, not the addresses, so the
// parsed text need not point into the list.
template <size_t N> bool isRawImageListEntry(const std::array<const char*, N>& entries, const wxString& text)
{
    return std::any_of(entries.begin(), entries.end(), [&](const char* pEntry) { return text == pEntry; });
}

void checkRawImageFileName(const wxString& path)
{
    const wxFileName file(path);
    const RawImageFileNameParts parts = parseRawImageFileName(file);
    requireRawImageFileName(parts.width >= kRawImageMinDimension && parts.width <= kRawImageMaxDimension);
    requireRawImageFileName(parts.height >= kRawImageMinDimension && parts.height <= kRawImageMaxDimension);
    // The number and the text kept beside it must agree: converting the text again has to give the
    // same dimension, also where the input held no usable size.
    requireRawImageFileName(parts.width == rawImageDimensionFromText(parts.widthText));
    requireRawImageFileName(parts.height == rawImageDimensionFromText(parts.heightText));
    requireRawImageFileName(isRawImageListEntry(kRawImagePixelFormats, parts.pixelFormat));
    requireRawImageFileName(isRawImageListEntry(kRawImageBayerParities, parts.bayerParity));
    const bool isComplete = !parts.basePart.empty() && !parts.sizePart.empty() && !parts.lastPart.empty();
    // Checked in both directions: a message for a complete name is as wrong as none for an
    // incomplete one.
    requireRawImageFileName(rawImageFileNameFailure(file, parts).empty() == isComplete);
    // The pieces never hold the separator they were split at.
    requireRawImageFileName(parts.basePart.find('.') == wxString::npos);
    requireRawImageFileName(parts.sizePart.find('.') == wxString::npos);
    requireRawImageFileName(parts.lastPart.find('.') == wxString::npos);

    const wxString format = rawImageFormatText(parts.pixelFormat, parts.bayerParity);
    requireRawImageFileName(format.StartsWith(parts.pixelFormat));
    // What the viewer saves for the answers reads back as the same answers.
    const wxFileName saved(wxString::Format("/tmp/img.%dx%d.%s.raw", parts.width, parts.height, format));
    const RawImageFileNameParts again = parseRawImageFileName(saved);
    requireRawImageFileName(rawImageFileNameFailure(saved, again).empty());
    requireRawImageFileName(again.pixelFormat == parts.pixelFormat && again.bayerParity == parts.bayerParity);
    requireRawImageFileName(again.width == parts.width && again.height == parts.height);
}

} // namespace

int rawImageFileNameFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxRawImageFileNameInputBytes)
        return 0;
    const char* const pText = reinterpret_cast<const char*>(data);
    wxString path = wxString::FromUTF8(pText, size);
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8. ISO 8859-1 has a
    // character for each byte value, so such input still reaches the parser; an input of size 0
    // stays an empty path.
    if (path.empty() && size != 0)
        path = wxString(pText, wxConvISO8859_1, size);
    checkRawImageFileName(path);
    return 0;
}
