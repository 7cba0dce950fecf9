#pragma once

#include <wx/font.h>
#include <wx/textctrl.h>

#include <initializer_list>

class wxTextCtrl;

// The heading font of the recording set-up hints: 10 points, modern family, bold and underlined.
wxFont SetupHintHeadingFont();
// An attribute that carries every attribute of font.
wxTextAttr TextAttrOfFont(const wxFont& font);

// Appends the pieces to pTextCtrl one by one, each styled on its own range: the first in heading, the rest in the
// heading's font made normal (weight 400, not underlined). The control shows the text from its top.
void WriteSetupHints(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr heading, std::initializer_list<const char*> pieces);
