#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/datetime.h>
#include <wx/string.h>

// The texts of the feature change reports the viewer writes to its log. Any thread: they read the component through
// the object API only.

// "2024, Jan 05, 13:04:05:007": year, abbreviated month name, day, hours, minutes, seconds and milliseconds of the
// time in local time.
wxString BuildDateTimeString(const wxDateTime& time);

// "Component <name> has changed." followed, for a property, by " Its current value is <value>." and, with
// isDetailed, by " Detailed info: <the grid's debug information>."; the whole line prefixed by
// BuildDateTimeString(now) with isDetailed. A value or detail that cannot be read gives " An exception was thrown
// while accessing the feature: <error>(<code>)." instead of both. Ends with a line feed. Raises the object API's
// exception only when the name cannot be read.
wxString featureChangeReport(const Vexlor::acquire::Component& component, bool isDetailed, const wxDateTime& now);
