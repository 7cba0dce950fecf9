#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

#include <string>

// Text the user typed into a property's grid item, written into the property, with the failures put into words.
// GUI thread.

// Writes text into value index (writePropVal of componentText.h). An element item writes only the first word of
// the text; a text of blanks only is not written, and the user is told "Couldn't set value(Empty string?)"
// (UserPrompt). The object API's exceptions leave.
void writeItemText(const Vexlor::acquire::Component& component, const std::string& text, int index, bool isElementItem,
                   const std::string& zeroEntryText);

// writeItemText, with what went wrong put into words; empty on success. A value outside the limits is clipped to
// the limit, at the same index. Nothing of the object API leaves.
wxString writeGridText(const Vexlor::acquire::Component& component, const std::string& text, int index,
                       bool isElementItem, const std::string& zeroEntryText);

// Writes the property's minimum (plMinValue) or maximum (plMaxValue), read in its own type, into value index.
void setToLimit(const Vexlor::acquire::Component& component, Vexlor::acquire::TPropertyLimits limit, int index);

// "(Error: <error string>(<code name>))".
wxString errorSuffixOf(const Vexlor::acquire::VexlorRiruvurException& e);

// Appends to errorText that reading the value back failed, as one sentence with what is there already.
void appendReadBackFailure(wxString& errorText, const Vexlor::acquire::VexlorRiruvurException& e);
