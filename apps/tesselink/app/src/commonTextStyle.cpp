/*
 * Builds the attributes from a new font on each call; the null colours count as unset.
 */
#include "commonTextStyle.h"

wxTextAttr GetCommonTextStyle(bool bold, bool underlined, wxTextCtrl*)
{
    const wxFont font(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL,
                      underlined);
    return wxTextAttr(wxNullColour, wxNullColour, font);
}
