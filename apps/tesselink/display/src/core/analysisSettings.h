#pragma once

// The settings of an analysis plot page in the viewer's configuration store: one group per plot under "/Controls/",
// every value but the plot selection read back as an integer. The file is the user's and may hold anything, so each
// value is limited to what its control takes.

#include <wx/config.h>
#include <wx/string.h>

// The entries of a plot's group, in the order they are saved and loaded.
namespace analysisSettingNames {
constexpr const char* kAOIFullMode = "AOIFullMode";
constexpr const char* kProcessBayerParity = "ProcessBayerParity";
constexpr const char* kAOIh = "AOIh";
constexpr const char* kAOIw = "AOIw";
constexpr const char* kAOIx = "AOIx";
constexpr const char* kAOIy = "AOIy";
constexpr const char* kPlotSelection = "PlotSelection";
constexpr const char* kHistoryDepth = "HistoryDepth";
constexpr const char* kDrawStartPercent = "DrawStartPercent";
constexpr const char* kDrawWindowPercent = "DrawWindowPercent";
constexpr const char* kDrawStepWidth = "DrawStepWidth";
constexpr const char* kGridStepsX = "GridStepsX";
constexpr const char* kGridStepsY = "GridStepsY";
constexpr const char* kUpdateSpeed = "UpdateSpeed";
constexpr const char* kDisplayMethod = "DisplayMethod";
} // namespace analysisSettingNames

// "/Controls/<configName>/<name>".
wxString analysisSettingKey(const wxString& configName, const char* pName);
// Copies each entry of the plot's group that source holds into target, as text; the others are left as
// target has them.
void copyAnalysisSettings(const wxConfigBase& source, wxConfigBase& target, const wxString& configName);

// The entry as an integer limited to min ... max; defaultValue (limited too) when it is missing or holds anything but
// a whole number.
int readLimitedInteger(const wxConfigBase& config, const wxString& key, int defaultValue, int min, int max);
// The entry as a flag: a whole number other than 0; defaultValue when it is missing or holds anything else.
bool readFlag(const wxConfigBase& config, const wxString& key, bool defaultValue);
// The display method entry: 1 (numerical) only when it holds 1, else 0 (graphical).
int readDisplayMethod(const wxConfigBase& config, const wxString& key);
