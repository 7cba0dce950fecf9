#include "startUpBanner.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {

void appendStyled(wxTextCtrl* pLog, const wxString& text, const wxTextAttr& style)
{
    const long start = pLog->GetLastPosition();
    pLog->AppendText(text);
    pLog->SetStyle(start, pLog->GetLastPosition(), style);
    pLog->ScrollLines(1);
    pLog->ShowPosition(pLog->GetLastPosition());
}

} // namespace

void DisplayCommandLineProcessingInformation(wxTextCtrl* pLog, const wxString& processed, const wxString& warnings,
                                             const wxTextAttr& style)
{
    if (pLog == nullptr)
        return;
    const wxTextAttr separator(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    appendStyled(pLog, "\n", separator);
    appendStyled(pLog, "Press 'F1' for help.\n", style);
    appendStyled(pLog, "\n", separator);
    appendStyled(pLog,
                 wxString::Format("Processed command-line parameters: %s\n", processed.empty() ? "none" : processed),
                 style);
    appendStyled(pLog, "\n", separator);
    if (!warnings.empty()) {
        appendStyled(pLog, warnings, wxTextAttr(*wxRED));
        appendStyled(pLog, "\n", separator);
    }
}
