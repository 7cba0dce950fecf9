/*
 * Moves the viewer's user interface state between a wxConfigBase and a plain ViewerConfiguration.
 * Reading goes through small helpers that supply defaults, then through functions that map
 * unusable values to usable ones; writing stores the structure as it is, so corrections belong to
 * the reading side. The options are driven by one table that ties a key name to a list and a
 * position, and both directions use it. Optional members stand for keys without a usable value,
 * which writing then leaves untouched. Two further functions open and probe the legacy store.
 */
#include "viewerConfiguration.h"

#include "analysisSettings.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>

#include <algorithm>
#include <climits>

namespace {

// The prefixes end in a slash because entry names are appended to them directly.
constexpr const char* kSettings = "/MainFrame/Settings/";
constexpr const char* kHelp = "/MainFrame/Help/";
constexpr const char* kInfoPlot = "/Controls/InfoPlot/";
constexpr const char* kFeatureVsTimePlot = "/Controls/FeatureValueVsTimePlot/";
constexpr const char* kQuickSetupShowKey = "/Wizards/QuickSetup/Show";
constexpr const char* kAutoCheckForUpdatesWeeklyKey = "/MainFrame/Help/AutoCheckForUpdatesWeekly";
// Must stay in step with FormatISODate, which writes the entry; with another format the next
// reading could not parse the stored date.
constexpr const char* kLastCheckFormat = "%Y-%m-%d";

wxString settingKey(const char* pName)
{
    return wxString(kSettings) + pName;
}

bool readSettingFlag(const wxConfigBase& config, const char* pName, bool defaultValue)
{
    return readFlag(config, settingKey(pName), defaultValue);
}

// An entry that exists but is empty comes back empty; the default stands in only when Read finds
// nothing.
wxString readText(const wxConfigBase& config, const wxString& key, const wxString& defaultValue)
{
    wxString text;
    return config.Read(key, &text) ? text : defaultValue;
}

// Keeps a missing entry apart from an empty text, a difference that a default value would hide.
std::optional<wxString> readOptionalText(const wxConfigBase& config, const wxString& key)
{
    wxString text;
    if (!config.Read(key, &text))
        return std::nullopt;
    return text;
}

// The defaults come from the caller because the two plots differ: a missing UpdateSpeed reads as 3
// for the info plot and as 1000 for the feature-versus-time plot.
PlotConfiguration readPlot(const wxConfigBase& config, const wxString& prefix, const PlotConfiguration& defaults)
{
    PlotConfiguration plot;
    plot.isEnabled = readFlag(config, prefix + "Enable", defaults.isEnabled);
    plot.historyDepth = readConfigInteger(config, prefix + "HistoryDepth", defaults.historyDepth);
    plot.updateSpeed = readConfigInteger(config, prefix + "UpdateSpeed", defaults.updateSpeed);
    plot.isPlottingDifferences = readFlag(config, prefix + "PlotDifferences", defaults.isPlottingDifferences);
    plot.isAutoScaling = readFlag(config, prefix + "AutoScale", defaults.isAutoScaling);
    return plot;
}

// The entry names must match those in readPlot exactly, as nothing else links the two functions.
void writePlot(wxConfigBase& config, const wxString& prefix, const PlotConfiguration& plot)
{
    config.Write(prefix + "Enable", plot.isEnabled);
    config.Write(prefix + "HistoryDepth", static_cast<long>(plot.historyDepth));
    config.Write(prefix + "UpdateSpeed", static_cast<long>(plot.updateSpeed));
    config.Write(prefix + "PlotDifferences", plot.isPlottingDifferences);
    config.Write(prefix + "AutoScale", plot.isAutoScaling);
}

// A fresh DisplayConfiguration supplies the fallback values of the flags, so changing a member
// initialiser in the header also changes what a missing key reads as.
DisplayConfiguration readDisplay(const wxConfigBase& config, unsigned int index, bool hasScalingModes)
{
    DisplayConfiguration display;
    const auto key = [index](const char* pEntry) { return displaySettingKey(index, pEntry); };
    display.isFitToScreen = readFlag(config, key("FitToScreen"), display.isFitToScreen);
    // Without scaling modes the member stays empty and writeDisplay leaves a stored ScalingMode
    // alone; with them a missing entry gives 0.
    if (hasScalingModes)
        display.scalingMode = readConfigInteger(config, key("ScalingMode"), 0);
    display.isPerformanceWarningShown =
        readFlag(config, key("ShowPerformanceWarnings"), display.isPerformanceWarningShown);
    display.isImageModificationWarningShown =
        readFlag(config, key("ShowImageModificationWarning"), display.isImageModificationWarningShown);
    display.areRequestInfosShown = readFlag(config, key("ShowRequestInfos"), display.areRequestInfosShown);
    display.overlayColour = readOptionalText(config, key("OverlayColour"));
    display.isCustomOverlayShown = readFlag(config, key("ShowCustomOverlay"), display.isCustomOverlayShown);
    display.customOverlayFont = readOptionalText(config, key("CustomOverlayFont"));
    return display;
}

void writeDisplay(wxConfigBase& config, unsigned int index, const DisplayConfiguration& display)
{
    const auto key = [index](const char* pEntry) { return displaySettingKey(index, pEntry); };
    config.Write(key("FitToScreen"), display.isFitToScreen);
    if (display.scalingMode)
        config.Write(key("ScalingMode"), static_cast<long>(*display.scalingMode));
    config.Write(key("ShowPerformanceWarnings"), display.isPerformanceWarningShown);
    config.Write(key("ShowImageModificationWarning"), display.isImageModificationWarningShown);
    config.Write(key("ShowRequestInfos"), display.areRequestInfosShown);
    // An unset colour or font is not written as an empty text, because the next reading would take
    // that for a stored value.
    if (display.overlayColour)
        config.Write(key("OverlayColour"), *display.overlayColour);
    config.Write(key("ShowCustomOverlay"), display.isCustomOverlayShown);
    if (display.customOverlayFont)
        config.Write(key("CustomOverlayFont"), *display.customOverlayFont);
}

// Looks up without inserting, since the configuration is const. A list or item that was never
// filled counts as unchecked, not as the default in optionKeys, so writing a default-constructed
// ViewerConfiguration stores false for every option.
bool optionState(const ViewerConfiguration& configuration, const OptionKey& option)
{
    const auto list = configuration.options.find(option.list);
    if (list == configuration.options.end())
        return false;
    const auto item = list->second.find(option.item);
    return item != list->second.end() && item->second;
}

} // namespace

// Both limits are inclusive: 0 becomes 5, 60 stays 60 and 1000 becomes 200.
long limitDisplayUpdateFrequency(long frequencyHz)
{
    return std::clamp(frequencyHz, kMinDisplayUpdateFrequencyHz, kMaxDisplayUpdateFrequencyHz);
}

// Index 2 with "FitToScreen" gives "/MainFrame/Settings/Display/2/FitToScreen". Reading and
// writing both build their keys here, so a display finds its values again only while it keeps its
// index.
wxString displaySettingKey(unsigned int displayIndex, const char* pEntry)
{
    return wxString::Format("/MainFrame/Settings/Display/%u/%s", displayIndex, pEntry);
}

// Reads the entry as text so that the number can be checked as a whole and against the range of
// int before it is narrowed. " 42 " gives 42, while "4x", an empty text and "3000000000" give
// defaultValue.
int readConfigInteger(const wxConfigBase& config, const wxString& key, int defaultValue)
{
    wxString text;
    if (!config.Read(key, &text))
        return defaultValue;
    // On platforms where long is as narrow as int, a long could not hold the values that the range
    // check has to reject.
    long long value = 0;
    // A value outside int reads as the default, not as the nearest limit.
    if (!text.Trim(true).Trim(false).ToLongLong(&value) || value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

// Only 1 selects the other mode, so 2 and -1 both end at 0.
int normalisedPropGridViewMode(long mode)
{
    return mode == 1 ? 1 : 0;
}

// The comparison is case-sensitive, so "default" gives "User"; so does the "Unknown" that
// readViewerConfiguration passes for a missing entry.
wxString normalisedAcquisitionStartStopBehaviour(const wxString& text)
{
    return text == "Default" ? "Default" : "User";
}

// A missing entry arrives here as "Unknown" and therefore becomes "GenICam".
wxString normalisedDeviceInterfaceLayout(const wxString& text)
{
    return text == "DeviceSpecific" ? "DeviceSpecific" : "GenICam";
}

// Unlike the two functions above, this one has no catch-all value: an unknown text gives none, and
// writing then leaves the stored entry as it was.
std::optional<wxString> recognisedCaptureSettingsUsageMode(const wxString& text)
{
    if (text == "Manual" || text == "Automatic")
        return text;
    return std::nullopt;
}

// The entry may come in two forms: a text is compared here, anything else goes to readFlag. The
// comparison is case-sensitive, so "true" unchecks the item just as "0" does.
bool readAutoCheckForUpdatesWeekly(const wxConfigBase& config)
{
    const wxString key = kAutoCheckForUpdatesWeeklyKey;
    if (config.GetEntryType(key) == wxConfigBase::Type_String && config.HasEntry(key)) {
        wxString text;
        if (!config.Read(key, &text))
            return true;
        return text == "True" || text == "1";
    }
    return readFlag(config, key, true);
}

std::optional<wxDateTime> parseLastCheckDate(const wxString& text)
{
    wxDateTime date;
    wxString::const_iterator end;
    // ParseFormat can succeed on a leading part of the text, so the end position is compared as
    // well; a date followed by further characters gives none.
    if (!date.ParseFormat(text, kLastCheckFormat, &end) || end != text.end() || !date.IsValid())
        return std::nullopt;
    return date;
}

// Links each key name to its place in ViewerConfiguration::options. The pair of list and item must
// be unique, because reading fills the map with emplace, which would keep the first value and drop
// the second. A new option must also be named in writeViewerConfiguration, or it is read but not
// stored. The table is built on the first call and lives until the program ends, so the reference
// stays valid.
const std::vector<OptionKey>& optionKeys()
{
    using L = OptionList;
    static const std::vector<OptionKey> keys = {
        {"detailedInfosOnCallback", L::miscellaneous, 1, false},
        {"showToolBar", L::appearance, 1, true},
        {"allowFastSingleFrameAcquisition", L::miscellaneous, 0, false},
        {"showLeftToolBar", L::appearance, 0, false},
        {"showStatusBar", L::appearance, 2, true},
        {"warnOnOutdatedFirmware", L::warnings, 0, true},
        {"warnOnDamagedFirmware", L::warnings, 1, true},
        {"warnOnReducedDriverPerformance", L::warnings, 2, true},
        {"warnOnPotentialBufferIssues", L::warnings, 3, true},
        {"warnOnPotentialFirewallIssues", L::warnings, 4, true},
        {"propgrid_showMethodExecutionErrors", L::miscellaneous, 2, true},
        {"propgrid_showFeatureChangeTimeConsumption", L::miscellaneous, 3, false},
        {"DisplayStatusBarTooltip", L::miscellaneous, 4, true},
        {"displayPropsWithHexIndices", L::propertyGrid, 4, false},
        {"propgrid_displayToolTips", L::propertyGrid, 0, true},
        {"useDisplayNameIfAvailable", L::propertyGrid, 2, true},
        {"createEditorsWithSlider", L::propertyGrid, 3, true},
        {"synchronousMethodExecution", L::propertyGrid, 5, false},
        {"useSelectorGrouping", L::propertyGrid, 1, true},
    };
    return keys;
}

// Starts from the member defaults and replaces them entry by entry. What the caller does not
// support, such as user levels, is not read and stays empty.
ViewerConfiguration readViewerConfiguration(const wxConfigBase& config, const ViewerConfigurationReadContext& context)
{
    ViewerConfiguration c;
    c.verticalSplitter = readConfigInteger(config, "/MainFrame/verticalSplitter", -1);
    c.horizontalSplitter = readConfigInteger(config, "/MainFrame/horizontalSplitter", -1);
    // One element is added per context entry, so a position in displays equals the display index
    // in the keys.
    for (unsigned int i = 0; i < context.displayHasScalingModes.size(); ++i)
        c.displays.push_back(readDisplay(config, i, context.displayHasScalingModes[i]));
    c.isMonitorDisplayShown = readSettingFlag(config, "monitorDisplay", false);
    c.isLogWindowShown = readSettingFlag(config, "displayLogWindow", false);
    c.isDisplayActive = readSettingFlag(config, "displayActive", true);
    c.isFindFeatureMatchCaseActive = readSettingFlag(config, "findFeatureMatchCaseActive", false);
    c.areIncompleteFramesShown = readSettingFlag(config, "displayIncompleteFrames", false);
    // 0 would give the display timer no interval, and the menu offers nothing outside these limits.
    const int storedFrequency = readConfigInteger(
        config, settingKey("displayUpdateFrequency"),
        static_cast<int>(std::clamp<long>(context.currentDisplayUpdateFrequencyHz, INT_MIN, INT_MAX)));
    // The current frequency that stands in for a missing entry passes the same limits: a stored 0
    // becomes 5, and a current 300 becomes 200. The clamp to int above only keeps the cast from
    // changing the value.
    c.displayUpdateFrequencyHz = limitDisplayUpdateFrequency(storedFrequency);
    c.isRecordingSilent = readSettingFlag(config, "silentRecording", false);
    c.isRecordingContinuous = readSettingFlag(config, "continuousRecording", false);
    c.areActiveDevicesOnlyListed = readSettingFlag(config, "activeDevicesOnly", false);
    c.areAOIsSynchronised = readSettingFlag(config, "synchroniseAOIs", false);
    c.isPropGridShown = readSettingFlag(config, "displayPropGrid", false);
    for (const OptionKey& option : optionKeys())
        c.options[option.list].emplace(option.item, readSettingFlag(config, option.pName, option.defaultValue));
    c.selectedPage = readConfigInteger(config, "/MainFrame/selectedPage", -1);
    // Any number beyond int is no view mode either.
    c.propGridViewMode = normalisedPropGridViewMode(readConfigInteger(config, settingKey("propGridViewMode"), 0));
    c.defaultAcquisitionStartStopBehaviour = normalisedAcquisitionStartStopBehaviour(
        readText(config, settingKey("defaultAcquisitionStartStopBehaviourString"), "Unknown"));
    c.defaultDeviceInterfaceLayout =
        normalisedDeviceInterfaceLayout(readText(config, settingKey("defaultDeviceInterfaceLayoutString"), "Unknown"));
    if (context.defaultUserExperience)
        c.userExperience = readText(config, settingKey("UserExperience"), *context.defaultUserExperience);
    c.defaultImageProcessingMode = readConfigInteger(config, settingKey("Capture_DefaultImageProcessingMode"), 1);
    // A missing entry reads as "Manual"; only a text that is present but unknown leaves the member
    // empty.
    c.captureSettingsUsageMode =
        recognisedCaptureSettingsUsageMode(readText(config, settingKey("CaptureSettings_UsageMode"), "Manual"));
    c.isAutoCheckForUpdatesWeekly = readAutoCheckForUpdatesWeekly(config);
    // A missing entry counts as a check in the year 2000, so the member is set even when no check
    // was recorded; only a text that does not parse leaves it empty.
    c.lastUpdateCheck = parseLastCheckDate(readText(config, wxString(kHelp) + "LastCheck", "2000-01-01"));
    c.newestVersionAvailable = readText(config, wxString(kHelp) + "NewestVXLAVersionAvailable", "None");
    // readPlot builds a separate object before the assignment, so the member can supply its own
    // defaults.
    c.infoPlot = readPlot(config, kInfoPlot, c.infoPlot);
    c.featureVsTimePlot = readPlot(config, kFeatureVsTimePlot, c.featureVsTimePlot);
    c.isQuickSetupShownOnDeviceOpen = readFlag(config, kQuickSetupShowKey, true);
    return c;
}

// Stores the values without the corrections that reading applies. Keys of unset optional members
// are passed over, not deleted, so an earlier entry survives.
void writeViewerConfiguration(wxConfigBase& config, const ViewerConfiguration& c)
{
    config.Write("/MainFrame/verticalSplitter", static_cast<long>(c.verticalSplitter));
    config.Write("/MainFrame/horizontalSplitter", static_cast<long>(c.horizontalSplitter));
    config.Write("/MainFrame/selectedPage", static_cast<long>(c.selectedPage));
    config.Write("/MainFrame/displayCountX", static_cast<long>(c.displayCountX));
    config.Write("/MainFrame/displayCountY", static_cast<long>(c.displayCountY));
    // Only the listed displays are written; entries of higher indices that are already in the
    // store stay there.
    for (unsigned int i = 0; i < c.displays.size(); ++i)
        writeDisplay(config, i, c.displays[i]);

    const auto flag = [&config](const char* pName, bool value) { config.Write(settingKey(pName), value); };
    // Finds the table row by name, so a name that is not in optionKeys writes nothing. The
    // wxString makes the comparison one of characters; two plain pointers would be compared by
    // address.
    const auto option = [&config, &c](const char* pName) {
        for (const OptionKey& key : optionKeys())
            if (wxString(key.pName) == pName)
                config.Write(settingKey(pName), optionState(c, key));
    };
    flag("findFeatureMatchCaseActive", c.isFindFeatureMatchCaseActive);
    config.Write(settingKey("displayUpdateFrequency"), c.displayUpdateFrequencyHz);
    flag("monitorDisplay", c.isMonitorDisplayShown);
    flag("displayActive", c.isDisplayActive);
    flag("displayIncompleteFrames", c.areIncompleteFramesShown);
    flag("silentRecording", c.isRecordingSilent);
    flag("continuousRecording", c.isRecordingContinuous);
    flag("activeDevicesOnly", c.areActiveDevicesOnlyListed);
    flag("displayLogWindow", c.isLogWindowShown);
    flag("synchroniseAOIs", c.areAOIsSynchronised);
    option("detailedInfosOnCallback");
    flag("displayPropGrid", c.isPropGridShown);
    for (const char* pName :
         {"showToolBar", "allowFastSingleFrameAcquisition", "showLeftToolBar", "showStatusBar",
          "warnOnOutdatedFirmware", "warnOnDamagedFirmware", "warnOnReducedDriverPerformance",
          "warnOnPotentialBufferIssues", "warnOnPotentialFirewallIssues", "propgrid_showMethodExecutionErrors",
          "propgrid_showFeatureChangeTimeConsumption", "DisplayStatusBarTooltip", "propgrid_displayToolTips"})
        option(pName);
    config.Write(settingKey("propgrid_SplitterPosisiton"), static_cast<long>(c.propGridSplitterPosition));
    for (const char* pName : {"displayPropsWithHexIndices", "useDisplayNameIfAvailable", "useSelectorGrouping",
                              "createEditorsWithSlider", "synchronousMethodExecution"})
        option(pName);
    config.Write(settingKey("propGridViewMode"), static_cast<long>(c.propGridViewMode));
    config.Write(settingKey("defaultAcquisitionStartStopBehaviourString"), c.defaultAcquisitionStartStopBehaviour);
    config.Write(settingKey("defaultDeviceInterfaceLayoutString"), c.defaultDeviceInterfaceLayout);
    if (c.userExperience)
        config.Write(settingKey("UserExperience"), *c.userExperience);
    config.Write(settingKey("Capture_DefaultImageProcessingMode"), static_cast<long>(c.defaultImageProcessingMode));
    if (c.captureSettingsUsageMode)
        config.Write(settingKey("CaptureSettings_UsageMode"), *c.captureSettingsUsageMode);

    config.Write(kAutoCheckForUpdatesWeeklyKey, c.isAutoCheckForUpdatesWeekly);
    if (c.lastUpdateCheck) {
        config.Write(wxString(kHelp) + "LastCheck", c.lastUpdateCheck->FormatISODate());
        config.Write(wxString(kHelp) + "NewestVXLAVersionAvailable", c.newestVersionAvailable);
    }
    writePlot(config, kInfoPlot, c.infoPlot);
    writePlot(config, kFeatureVsTimePlot, c.featureVsTimePlot);
    config.Write(kQuickSetupShowKey, c.isQuickSetupShownOnDeviceOpen);
}

// The caller owns the store. It is not installed as the global configuration object, so
// wxConfigBase::Get is unaffected. Where both files hold an entry, the local one takes precedence.
std::unique_ptr<wxConfigBase> openLegacyStore(const wxString& applicationName)
{
    return std::make_unique<wxFileConfig>(applicationName, wxEmptyString, wxEmptyString, wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvAuto());
}

// The result tells what was there before any deletion, so with erase a first call can give true
// and the next one false. Entries that lie outside any group do not count as settings.
bool hasLegacySettings(wxConfigBase& store, bool erase)
{
    wxString group;
    long cookie = 0;
    const bool hasSettings = store.GetFirstGroup(group, cookie) && store.GetNumberOfGroups(true) > 0;
    if (hasSettings && erase)
        store.DeleteAll();
    return hasSettings;
}
