#pragma once

// The viewer's persistent user interface state in a configuration store: every key the main frame reads while it is
// built and writes back while it is destroyed, with the corrections applied on reading. The store is the user's file
// and may hold anything: a value that is missing, no number where one belongs or outside its type's range reads as
// the key's default. No message is written.

#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The window name of the main frame's geometry record ("/MainFrame/x" ...).
constexpr const char* kMainFrameWindowName = "MainFrame";

// The display refresh frequency the menu offers, in Hz; stored values outside are limited to it.
constexpr long kMinDisplayUpdateFrequencyHz = 5;
constexpr long kMaxDisplayUpdateFrequencyHz = 200;
long limitDisplayUpdateFrequency(long frequencyHz);

// "/MainFrame/Settings/Display/<index>/<entry>".
wxString displaySettingKey(unsigned int displayIndex, const char* pEntry);

// The entry as an integer; defaultValue when it is missing, no whole number or outside int.
int readConfigInteger(const wxConfigBase& config, const wxString& key, int defaultValue);

// Corrections of stored texts and numbers: the view mode is 0 or 1 (anything else 0); the start/stop behaviour is
// "Default" or "User", the interface layout "DeviceSpecific" or "GenICam" (anything else the second).
int normalisedPropGridViewMode(long mode);
wxString normalisedAcquisitionStartStopBehaviour(const wxString& text);
wxString normalisedDeviceInterfaceLayout(const wxString& text);
// "Manual" or "Automatic" as stored (letter case counts); none for any other text.
std::optional<wxString> recognisedCaptureSettingsUsageMode(const wxString& text);

// "/MainFrame/Help/AutoCheckForUpdatesWeekly": a stored text checks the item when it is "True" or "1" (any other
// text unchecks it); without an entry the item is checked.
bool readAutoCheckForUpdatesWeekly(const wxConfigBase& config);
// A "%Y-%m-%d" date that fills the whole text; none otherwise.
std::optional<wxDateTime> parseLastCheckDate(const wxString& text);

// The lists of the "Options" dialog; an option's item is its position in its list.
enum class OptionList
{
    warnings,
    appearance,
    propertyGrid,
    miscellaneous
};
struct OptionKey
{
    // Below "/MainFrame/Settings/".
    const char* pName;
    OptionList list;
    int item;
    bool defaultValue;
};
// Every option key in the order the frame reads them.
const std::vector<OptionKey>& optionKeys();

// One image display's keys.
struct DisplayConfiguration
{
    bool isFitToScreen = false;
    // Read and written only for a display that offers a choice of scaling methods.
    std::optional<int> scalingMode;
    bool isPerformanceWarningShown = false;
    bool isImageModificationWarningShown = true;
    bool areRequestInfosShown = false;
    // The stored texts of wxToString; none while the store has none (the display keeps its own).
    std::optional<wxString> overlayColour;
    bool isCustomOverlayShown = false;
    std::optional<wxString> customOverlayFont;
};

// The keys of the info plot ("/Controls/InfoPlot/") or of the feature-versus-time plot
// ("/Controls/FeatureValueVsTimePlot/").
struct PlotConfiguration
{
    bool isEnabled = false;
    int historyDepth = 20;
    int updateSpeed = 0;
    bool isPlottingDifferences = false;
    bool isAutoScaling = false;
};

// Everything the frame keeps in the store but the window geometry and the analysis plot pages.
struct ViewerConfiguration
{
    int verticalSplitter = -1;
    int horizontalSplitter = -1;
    int selectedPage = -1;
    // Written only; the frame's constructor reads these three itself, from the default store.
    int displayCountX = 1;
    int displayCountY = 1;
    int propGridSplitterPosition = 0;
    std::vector<DisplayConfiguration> displays;
    bool isMonitorDisplayShown = false;
    bool isLogWindowShown = false;
    bool isDisplayActive = true;
    bool isFindFeatureMatchCaseActive = false;
    bool areIncompleteFramesShown = false;
    long displayUpdateFrequencyHz = 50;
    bool isRecordingSilent = false;
    bool isRecordingContinuous = false;
    bool areActiveDevicesOnlyListed = false;
    bool areAOIsSynchronised = false;
    bool isPropGridShown = false;
    int propGridViewMode = 0;
    wxString defaultAcquisitionStartStopBehaviour = "User";
    wxString defaultDeviceInterfaceLayout = "GenICam";
    // Read only when the caller supports user levels; written only when set.
    std::optional<wxString> userExperience;
    int defaultImageProcessingMode = 1;
    // Read only when the text names one of the two radio items; written only when set.
    std::optional<wxString> captureSettingsUsageMode;
    // Option list to its items' check states.
    std::map<OptionList, std::map<int, bool>> options;
    bool isQuickSetupShownOnDeviceOpen = true;
    bool isAutoCheckForUpdatesWeekly = true;
    // Read when the stored date parses; the date and the newest version are written only while it is set.
    std::optional<wxDateTime> lastUpdateCheck;
    wxString newestVersionAvailable = "None";
    PlotConfiguration infoPlot{false, 20, 3, false, false};
    PlotConfiguration featureVsTimePlot{false, 20, 1000, false, false};
};

// What reading takes from the frame: one entry per display whose keys are read (whether it offers scaling methods),
// the refresh frequency it has now and the user level to assume while none is stored (none: levels unsupported,
// the key is not read).
struct ViewerConfigurationReadContext
{
    std::vector<bool> displayHasScalingModes;
    long currentDisplayUpdateFrequencyHz = 50;
    std::optional<wxString> defaultUserExperience;
};

// Every key above, from the store, corrected; the display counts and the property grid splitter keep their defaults.
ViewerConfiguration readViewerConfiguration(const wxConfigBase& config, const ViewerConfigurationReadContext& context);
// Writes every key of configuration (the displays it lists, by index).
void writeViewerConfiguration(wxConfigBase& config, const ViewerConfiguration& configuration);

// The store of earlier releases under applicationName: a local and a global file, texts converted automatically.
std::unique_ptr<wxConfigBase> openLegacyStore(const wxString& applicationName);
// Whether the store holds settings (a first group and at least one group in all); with erase they are deleted, file
// and all.
bool hasLegacySettings(wxConfigBase& store, bool erase);
