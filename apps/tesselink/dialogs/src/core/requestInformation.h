#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

// What the request information shows of a request's component. GUI thread.

// The tree text of a request's component: a property as "<name>[ (currently invisible)]: <value>", its values as
// "[ a, b, c ]" when it has 2 or more, each read as text in the property's own format; a list or a method by its
// name. A failing read raises the object API's exception.
wxString requestComponentText(const Vexlor::acquire::Component& component);
