#pragma once

#include <wx/textctrl.h>

// The viewer's emphasis styles for its rich text controls: font attributes only (10 pt, the default family, bold or
// normal weight, underlined or not), no colour, so that a control's own text colour stays. The control is not read.
wxTextAttr GetCommonTextStyle(bool bold, bool underlined, wxTextCtrl* pTextCtrl);
