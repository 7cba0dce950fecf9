#pragma once

#include <wx/string.h>

class wxTextAttr;
class wxTextCtrl;

// Appends the start-up banner to pLog (nothing for null): the help hint and "Processed command-line parameters: …"
// ("none" for an empty processed) in style, separated by empty lines in the button-text colour, then warnings in red
// when there are any. Each piece is appended, styled from its start to the new end and scrolled into view.
void DisplayCommandLineProcessingInformation(wxTextCtrl* pLog, const wxString& processed, const wxString& warnings,
                                             const wxTextAttr& style);
