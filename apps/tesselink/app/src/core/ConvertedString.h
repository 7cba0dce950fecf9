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
    // The text turned into the C library's local encoding and those bytes read as UTF-8. A text the local encoding
    // cannot hold (any non-ASCII text under the C locale), or whose local bytes are no UTF-8, stays as it was
    // instead of vanishing.
    explicit ConvertedString(const wxString& text) : wxString(reencoded(text)) {}

private:
    static wxString reencoded(const wxString& text)
    {
        if (text.empty())
            return text;
        const wxScopedCharBuffer local = text.mb_str(wxConvLibc);
        if (local.data() == nullptr || local.length() == 0)
            return text;
        const wxString decoded = wxString::FromUTF8(local.data(), local.length());
        return decoded.empty() ? text : decoded;
    }
};
