#pragma once

#include <wx/valtext.h>

// The validator of hexadecimal text input: it takes the digits of both cases and the separator, and refuses every
// other typed character without a message. Pasted text passes unchecked (BinaryDataFromString refuses it).
class HEXStringValidator : public wxTextValidator
{
public:
    explicit HEXStringValidator(const wxUniChar& separator, wxString* pValue = nullptr);
    HEXStringValidator(const HEXStringValidator&) = default;
    HEXStringValidator& operator=(const HEXStringValidator&) = delete;

    wxObject* Clone() const override;
};
