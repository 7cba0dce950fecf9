/*
 * Checks the logging environment and the date of the last update check. checkEnvDataDir reports
 * the first problem only, as the folder can be tested only once the variable is known.
 */
#include "startUpChecks.h"

#include <wx/filefn.h>
#include <wx/utils.h>

namespace {

constexpr const char* kStartUpProductName = "Vexlor Diridor";

} // namespace

wxString checkEnvDataDir()
{
    wxString dataDir;
    if (!wxGetEnv("VEXLOR_RIRUVUR_DATA_DIR", &dataDir))
        return wxString::Format("WARNING: The environment variable VEXLOR_RIRUVUR_DATA_DIR has not been found! The %s "
                                "log messages may not be written!\n",
                                kStartUpProductName);
    const wxString logs = dataDir + "/logs";
    if (!wxDirExists(logs))
        return wxString::Format("WARNING: The %s log directory '%s' does not exist! The %s log messages will therefore "
                                "not be written!\n",
                                kStartUpProductName, logs, kStartUpProductName);
    return wxString();
}

bool isWeeklyUpdateCheckDue(const wxDateTime& today, const wxDateTime& lastCheck)
{
    if (!lastCheck.IsValid())
        return true;
    // wxDateSpan(0, 0, 1, 0) is one calendar week, and the same day a week later already counts:
    // after a check on the 1st, the 7th is not due, the 8th is.
    return !today.IsEarlierThan(lastCheck + wxDateSpan(0, 0, 1, 0));
}
