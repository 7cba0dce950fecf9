#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <optional>
#include <utility>
#include <vector>

// File names and the meta data text of a saved image.

// The file an image of an image file format goes to: the whole file name of path (name and any extension) becomes
// the name and extension is appended (dir/a.png with "bmp" gives dir/a.png.bmp).
wxFileName imageFileTarget(const wxString& path, const wxString& extension);
// The suffix of a raw image file, ".<width>x<height>.<pixel format name>". The name is driver text: '/', '\' and NUL
// in it become '_', so that the suffix never names another folder.
wxString rawFileSuffix(int width, int height, const wxString& pixelFormatName);
// The file a raw image goes to: the whole file name of path followed by suffix, with the extension "raw"
// (dir/img.raw gives dir/img.raw.<suffix>.raw); a whole file name that already ends with the suffix keeps its name
// and only its last extension becomes "raw".
wxFileName rawFileTarget(const wxString& path, const wxString& suffix);
// The meta data file beside an image file: its extension replaced by "xml".
wxFileName metaDataFileOf(wxFileName imageFile);

// One request information line ("name: value") split into property name (the text before the first colon) and value
// (the text after that colon with everything up to and including the first blank removed); nothing for a line that
// holds no colon followed by a blank.
std::optional<std::pair<wxString, wxString>> parseImageInfoLine(const wxString& line);
// Text as an XML 1.0 attribute value: & < > " ' as entities, tab, line feed and carriage return as character
// references (so that a parser does not normalise them to blanks), and every character XML 1.0 forbids (other
// control characters, surrogates, U+FFFE, U+FFFF) as U+FFFD.
wxString xmlAttributeText(const wxString& text);

struct ImageMetaData
{
    // The whole file: declaration, "<metadata>", the property "imageFile" with imagePath, one property per parsable
    // line in order, "</metadata>".
    wxString xml;
    // The lines that could not be parsed, in order.
    std::vector<wxString> skippedLines;
};
ImageMetaData imageMetaDataXml(const wxString& imagePath, const std::vector<wxString>& infoLines);
