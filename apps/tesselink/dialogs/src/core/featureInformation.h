#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

#include <vector>

// What the detailed feature information shows of one component, line by line: a label and its value. GUI thread,
// as the property grid.

struct FeatureInfoLine
{
    wxString label;
    wxString value;
};

// The value of a line whose read failed: "There was a problem reading this value: <text>(<code>(<code name>))".
wxString featureInfoReadProblem(const Vexlor::acquire::VexlorRiruvurException& e);

// The component's lines in their order: the 13 lines every component has, then a method's parameter list and
// signature, a list's content descriptor and size, or a property's format, counts, values, limits, binary buffer
// sizes and translation dictionary. The reads of values, limits and the dictionary that fail become problem lines;
// any other failing read raises the object API's exception (nothing is returned then).
std::vector<FeatureInfoLine> detailedFeatureInfoLines(const Vexlor::acquire::Component& component);
