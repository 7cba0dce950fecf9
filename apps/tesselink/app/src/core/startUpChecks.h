#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

// One warning line when the environment the viewer logs into is not in order (VEXLOR_RIRUVUR_DATA_DIR and its
// "logs" folder, the value taken as it is: a trailing separator doubles the one before "logs"); empty when it is.
wxString checkEnvDataDir();

// Whether the weekly update check is due on today (a date at 00:00): a week or more after lastCheck. A lastCheck that
// is no valid date counts as due.
bool isWeeklyUpdateCheckDue(const wxDateTime& today, const wxDateTime& lastCheck);
