#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>

class wxTextCtrl;

// Stores length bytes at pData in the file (created, or emptied first) and appends the outcome to pLogWindow: the
// success line in the button-text colour, a failure ("…Could not open file." or "…Could not write all data.") in
// red. Success means the data reached the disk. With a null log window nothing is reported. GUI thread.
void WriteFile(const void* pData, size_t length, const wxString& fileName, wxTextCtrl* pLogWindow);

// A tool-bar icon from PNG data compiled into the program: 16 x 16 pixels when smallIcon is set, else 32 x 32,
// whatever the PNG's own size. Data the PNG handler cannot read gives a transparent icon of that size.
wxImage PNGToIconImage(const void* pData, size_t size, bool smallIcon);
