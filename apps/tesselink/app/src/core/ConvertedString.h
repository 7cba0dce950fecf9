#pragma once

#include <wx/string.h>

#include <string>

// A wxString made from UTF-8 text: every text of the object API, the C interface or an exception reaches a window
// through it.
class ConvertedString : public wxString
{
public:
    explicit ConvertedString(const char* pUtf8) : wxString(wxString::FromUTF8(pUtf8 != nullptr ? pUtf8 : "")) {}
    explicit ConvertedString(const std::string& utf8) : wxString(wxString::FromUTF8(utf8.data(), utf8.size())) {}
};
