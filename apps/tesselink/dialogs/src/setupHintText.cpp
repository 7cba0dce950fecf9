/*
 * Fills a text control with hints: a heading first, then body text in the same font without bold
 * and underline. Each piece is appended and then styled over the range it took up. Font and
 * attribute are passed by value, so the change from heading to body stays inside WriteSetupHints.
 */
#include "setupHintText.h"

#include <wx/textctrl.h>

namespace {

constexpr int kSetupHintFontSizePt = 10;

void appendStyled(wxTextCtrl* pTextCtrl, const wxString& text, const wxTextAttr& style)
{
    const long start = pTextCtrl->GetLastPosition();
    pTextCtrl->AppendText(text);
    // Asked from the control instead of computed from the text's length, so the range fits the
    // control's own positions.
    const long end = pTextCtrl->GetLastPosition();
    pTextCtrl->SetStyle(start, end, style);
}

} // namespace

wxFont SetupHintHeadingFont()
{
    wxFont font(kSetupHintFontSizePt, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetUnderlined(true);
    return font;
}

wxTextAttr TextAttrOfFont(const wxFont& font)
{
    wxTextAttr attr;
    attr.SetFont(font);
    return attr;
}

void WriteSetupHints(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr heading, std::initializer_list<const char*> pieces)
{
    // Frozen, GTK's text view does not follow the appended text: the hints show from their top once on the screen.
    pTextCtrl->Freeze();
    bool isHeading = true;
    for (const char* pPiece : pieces) {
        appendStyled(pTextCtrl, pPiece, heading);
        if (isHeading) {
            isHeading = false;
            font.SetWeight(wxFONTWEIGHT_NORMAL);
            font.SetUnderlined(false);
            // From here on heading serves as the body style; just its font changes, and other
            // attributes such as a colour stay.
            heading.SetFont(font);
        }
    }
    pTextCtrl->Thaw();
    pTextCtrl->SetInsertionPoint(0);
}
