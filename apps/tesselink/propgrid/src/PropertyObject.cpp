#include "PropertyObject.h"

#include "ConvertedString.h"
#include "componentText.h"

#include <wx/propgrid/property.h>

#include <vector>

PropertyObject::ECtrl PropertyObject::GetEditorType(const Vexlor::acquire::Component& component, const wxString& label)
{
    return editorKindOf(component, label);
}

wxString PropertyObject::GetCurrentValueAsString(const Vexlor::acquire::Component& component, ECtrl kind, int index)
{
    return currentValueAsString(component, kind, index);
}

wxString PropertyObject::GetCurrentValueAsString(const Vexlor::acquire::Component& component, int index)
{
    return currentValueAsString(component, editorKindOf(component, ConvertedString(component.name())), index);
}

void PropertyObject::WritePropVal(const std::string& text, const Vexlor::acquire::Component& component, int index,
                                  const std::string& zeroEntryText)
{
    writePropVal(text, component, index, zeroEntryText);
}

wxString PropertyObject::GetTransformedDict(const Vexlor::acquire::Component& component, wxPGChoices& choices)
{
    std::vector<DictionaryChoice> entries;
    const wxString zeroEntryText = transformedDictionary(component, entries);
    for (const DictionaryChoice& entry : entries)
        choices.Add(entry.text, entry.value);
    return zeroEntryText;
}
