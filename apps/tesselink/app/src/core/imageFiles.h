#pragma once

// What the viewer tells of a loaded image file, without windows.

#include <wx/filename.h>
#include <wx/string.h>

#include <vector>

// Whether the file is read as raw pixel data: its extension is "raw" in any letter case.
bool isRawImageFile(const wxFileName& file);
// The one line "Meta data file: <path>" when the file beside file with the extension "xml" exists; else none.
std::vector<wxString> ReadImageMetaDataFromXMLFile(const wxFileName& file);
// lines becomes "Filename: <full path>" and the meta data line, if any.
void SetRequestInfoStringFromMetaFile(const wxFileName& file, std::vector<wxString>& lines);
