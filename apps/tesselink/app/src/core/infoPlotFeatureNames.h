#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/arrstr.h>
#include <wx/string.h>

// Appends to names the plottable properties (32-bit and 64-bit integers, floating point) of first and its following
// siblings, depth first in tree order, each as its path below pathPrefix with "/" between the list names ("Info" then
// "ExposeTime_us" gives "Info/ExposeTime_us"). Strings, pointers and methods are skipped. The object API's exceptions
// of a failing handle query leave; names then holds what was appended before.
void CollectFeatureNamesForInfoPlot(Vexlor::acquire::Component first, wxArrayString& names, const wxString& pathPrefix);
