#pragma once

#include "PropData.h"

#include <wx/string.h>

#include <string>

class wxPGChoices;

// A property in the grid, or one value of a multi-value property.
class PropertyObject : public PropData
{
public:
    // The editor kind for the component labelled label (its display name or name).
    static ECtrl GetEditorType(const Vexlor::acquire::Component& component, const wxString& label);
    // Value index as text for an editor of that kind.
    static wxString GetCurrentValueAsString(const Vexlor::acquire::Component& component, ECtrl kind, int index);
    // The same with the kind its name gives it.
    static wxString GetCurrentValueAsString(const Vexlor::acquire::Component& component, int index);
    // Writes text (UTF-8) into value index; an empty text of a combinable enumeration writes zeroEntryText.
    static void WritePropVal(const std::string& text, const Vexlor::acquire::Component& component, int index,
                             const std::string& zeroEntryText);
    // Appends the dictionary's entries to choices; the text of a combinable enumeration's value-0 entry.
    static wxString GetTransformedDict(const Vexlor::acquire::Component& component, wxPGChoices& choices);
};
