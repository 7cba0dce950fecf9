/*
 * Writes the start-up banner into a log control piece by piece; one helper appends, styles and
 * scrolls, so each piece keeps its own colour.
 */
#include "startUpBanner.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {

void appendStyledAndShow(wxTextCtrl* pLog, const wxString& text, const wxTextAttr& style)
{
    // The end before appending is where the new piece starts; taken afterwards, the range to style
    // would be empty.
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
    appendStyledAndShow(pLog, "\n", separator);
    appendStyledAndShow(pLog, "Press 'F1' for help.\n", style);
    appendStyledAndShow(pLog, "\n", separator);
    appendStyledAndShow(pLog,
                 wxString::Format("Processed command-line parameters: %s\n", processed.empty() ? "none" : processed),
                 style);
    appendStyledAndShow(pLog, "\n", separator);
    // Without warnings their separator is left out too, so the banner ends with a single empty
    // line.
    if (!warnings.empty()) {
        appendStyledAndShow(pLog, warnings, wxTextAttr(*wxRED));
        appendStyledAndShow(pLog, "\n", separator);
    }
}
