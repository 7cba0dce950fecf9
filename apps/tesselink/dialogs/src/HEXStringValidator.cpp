/*
 * Restricts typing to the characters hexInputChars returns for the separator; Clone supplies the
 * copy a control keeps.
 */
#include "HEXStringValidator.h"

#include "binaryDataText.h"

HEXStringValidator::HEXStringValidator(const wxUniChar& separator, wxString* pValue)
    : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST, pValue)
{
    SetCharIncludes(hexInputChars(separator));
}

wxObject* HEXStringValidator::Clone() const
{
    return new HEXStringValidator(*this);
}
