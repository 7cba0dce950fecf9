#pragma once

#include <wx/string.h>

#include <optional>

// The names that drivers give the pixel format and Bayer parity values of a request, as image meta data files and
// the raw image import carry them. Names compare exactly (case matters).

// The name of a TImageBufferPixelFormat value; nothing for 19 and values outside the enumeration.
std::optional<wxString> pixelFormatName(int format);
// The TImageBufferPixelFormat value of a name; nothing for a name no format has.
std::optional<int> pixelFormatFromName(const wxString& name);
// The TBayerMosaicParity value of a name ("Undefined" is -1); nothing for another name.
std::optional<int> bayerParityFromName(const wxString& name);
