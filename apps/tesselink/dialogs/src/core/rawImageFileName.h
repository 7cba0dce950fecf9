#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <array>

// What the raw image import reads from a raw file's name: "<base>.<width>x<height>.<format>[(BayerParity=<parity>)]"
// (also "BayerParity: <parity>", as the viewer saves imported Bayer images), e.g.
// img.640x480.Mono8(BayerParity=Red-green).raw.

// The pixel formats the import offers, in the order of its list.
extern const std::array<const char*, 27> kRawImagePixelFormats;
// The Bayer parities the import offers, in the order of its list; the first means no parity.
extern const std::array<const char*, 5> kRawImageBayerParities;
// The bounds of a raw image's width and height.
constexpr int kRawImageMinDimension = 0;
constexpr int kRawImageMaxDimension = 262144;

struct RawImageFileNameParts
{
    // The name's pieces as found: before the first '.', between the first and the second, the size piece split at
    // its first 'x', and after the last '.'.
    wxString basePart;
    wxString sizePart;
    wxString widthText;
    wxString heightText;
    wxString lastPart;
    // One of kRawImagePixelFormats: the format text of the last piece when the list holds it exactly, else "Mono8".
    wxString pixelFormat;
    // One of kRawImageBayerParities: the parity text when the list holds it exactly, else "Undefined".
    wxString bayerParity;
    // Read base 10 as strtol does (0 without digits), clamped into the bounds above.
    int width = 0;
    int height = 0;
};

// The parts of the file's name, without its folders and its last extension. Any text is taken.
RawImageFileNameParts parseRawImageFileName(const wxFileName& file);
// The log line for a name that lacks its base, size or last piece ("Failed to extract file format from
// <path>(<base> <width>x<height> <last>).\n"); empty for a name that has all three.
wxString rawImageFileNameFailure(const wxFileName& file, const RawImageFileNameParts& parts);
// The image's format text: the format, then "(BayerParity: <parity>)" unless the parity is "Undefined"; a parity
// alone when the format is empty.
wxString rawImageFormatText(const wxString& pixelFormat, const wxString& bayerParity);
// Base-10 text as strtol reads it (blanks and a sign first, digits up to the first other character; 0 without
// digits), clamped into [kRawImageMinDimension, kRawImageMaxDimension].
int rawImageDimensionFromText(const wxString& text);
