#pragma once

#include "propGridTypes.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

#include <sstream>
#include <vector>

// The base of the items that bind one component to one grid property.
class PropData
{
public:
    // The editor kind of a grid item (TEditorKind: ctrlNone ... ctrlBool).
    using ECtrl = TEditorKind;
    using enum TEditorKind;

    // Appends the component's debug information to text: selector relations, visibility, handle, the change
    // counters given, type, flags and a property's limits.
    static void AppendComponentInfo(const Vexlor::acquire::Component& component, wxString& text,
                                    unsigned int valueChangedCounter, unsigned int attributeChangedCounter);
    // "[" + names joined by ", " + "]".
    static void AppendSelectorInfo(std::ostringstream& out, const std::vector<Vexlor::acquire::Component>& components);
};
