// The viewer's configuration keys: defaults of a first start, the round trip through a store file, the corrections
// and hostile values of a file the user edited, and the store of earlier releases.
#include "viewerConfiguration.h"

#include "analysisSettings.h"
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace viewerConfigurationTest {
namespace {

// The text is parsed while the store is constructed, so the local stream may end with the
// function. A store built from a stream has no file name behind it, so what a test writes into it
// stays in memory. An empty text gives a store without entries, which is how the tests stand in
// for a first start.
std::unique_ptr<wxFileConfig> storeOf(const wxString& text)
{
    wxStringInputStream stream(text);
    return std::make_unique<wxFileConfig>(stream);
}

// The length of scaling is the number of displays the reader fills: {false} gives one
// DisplayConfiguration, four elements give four. Each element tells whether that display has
// scaling modes. The frequency is the fallback for a store without one, and a level of
// std::nullopt stands for a viewer without user levels.
ViewerConfigurationReadContext contextFor(std::vector<bool> scaling, long frequency = 50,
                                          std::optional<wxString> level = wxString("Beginner"))
{
    ViewerConfigurationReadContext context;
    context.displayHasScalingModes = std::move(scaling);
    context.currentDisplayUpdateFrequencyHz = frequency;
    context.defaultUserExperience = std::move(level);
    return context;
}

// at() throws for a list or item that the reader left out, so an option that was never read fails
// the test instead of passing as false.
bool option(const ViewerConfiguration& c, OptionList list, int item)
{
    return c.options.at(list).at(item);
}

// Every member that reading and writing share, as one text per member, so that a difference names its member.
std::vector<std::string> fieldsOf(const ViewerConfiguration& c)
{
    // The order of the entries is fixed, because the hostile value test compares two of these
    // vectors index by index. An optional without a value prints as "-", which keeps "not there"
    // apart from a stored 0. The display counts and the property grid's splitter position are left
    // out here; the key table of the round trip test checks those in the file itself.
    std::vector<std::string> fields;
    const auto add = [&fields](const char* pName, const wxString& value) {
        fields.push_back(std::string(pName) + "=" + value.ToStdString());
    };
    // Flags pass through here as well and print as 0 or 1. The parameter type makes the argument
    // match %lld whatever integer type the member has.
    const auto number = [](long long value) { return wxString::Format("%lld", value); };
    add("verticalSplitter", number(c.verticalSplitter));
    add("horizontalSplitter", number(c.horizontalSplitter));
    add("selectedPage", number(c.selectedPage));
    // One entry holds a whole display, led by its index. The first display of
    // changedConfiguration() prints as "display=0:1 2 1 0 1 rgb(255, 0, 0) 1 Monospace Bold 14":
    // fit to screen, scaling mode 2, the two warnings, request infos, colour, overlay flag and
    // font.
    for (size_t i = 0; i < c.displays.size(); ++i) {
        const DisplayConfiguration& d = c.displays[i];
        add("display",
            wxString::Format("%zu:%d %s %d %d %d %s %d %s", i, d.isFitToScreen,
                             d.scalingMode ? number(*d.scalingMode) : wxString("-"), d.isPerformanceWarningShown,
                             d.isImageModificationWarningShown, d.areRequestInfosShown, d.overlayColour.value_or("-"),
                             d.isCustomOverlayShown, d.customOverlayFont.value_or("-")));
    }
    add("monitor", number(c.isMonitorDisplayShown));
    add("log", number(c.isLogWindowShown));
    add("displayActive", number(c.isDisplayActive));
    add("matchCase", number(c.isFindFeatureMatchCaseActive));
    add("incomplete", number(c.areIncompleteFramesShown));
    add("frequency", number(c.displayUpdateFrequencyHz));
    add("silent", number(c.isRecordingSilent));
    add("continuous", number(c.isRecordingContinuous));
    add("activeOnly", number(c.areActiveDevicesOnlyListed));
    add("synchronise", number(c.areAOIsSynchronised));
    add("propGrid", number(c.isPropGridShown));
    add("viewMode", number(c.propGridViewMode));
    add("behaviour", c.defaultAcquisitionStartStopBehaviour);
    add("layout", c.defaultDeviceInterfaceLayout);
    add("userExperience", c.userExperience.value_or("-"));
    add("processing", number(c.defaultImageProcessingMode));
    add("usageMode", c.captureSettingsUsageMode.value_or("-"));
    // Each option prints its list number, item number and state, so a failing comparison shows
    // which option differs although they share the name "option".
    for (const auto& [list, items] : c.options)
        for (const auto& [item, state] : items)
            add("option", wxString::Format("%d/%d=%d", static_cast<int>(list), item, state));
    add("quickSetup", number(c.isQuickSetupShownOnDeviceOpen));
    add("weekly", number(c.isAutoCheckForUpdatesWeekly));
    // Only the day is compared. The store keeps the date as an ISO date such as 2026-12-22, so a
    // time of day would not survive the round trip.
    add("lastCheck", c.lastUpdateCheck ? c.lastUpdateCheck->FormatISODate() : wxString("-"));
    add("newest", c.newestVersionAvailable);
    // Both plots use the same type and so share one format. The info plot of
    // changedConfiguration() prints as "info=1 300 7 1 1".
    for (const auto& [pName, plot] : {std::pair{"info", c.infoPlot}, std::pair{"feature", c.featureVsTimePlot}})
        add(pName, wxString::Format("%d %d %d %d %d", plot.isEnabled, plot.historyDepth, plot.updateSpeed,
                                    plot.isPlottingDifferences, plot.isAutoScaling));
    return fields;
}

// A folder of the test's own, removed again.
class TemporaryFolder
{
public:
    // The process id and the test's name go into the folder name, so test processes running side
    // by side do not share a folder. current_test_info() is null outside a running test, so an
    // object of this class has to be created in a test body or as a member of a fixture, not as a
    // global.
    TemporaryFolder()
    {
        const ::testing::TestInfo* const pTest = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("viewerConfiguration-" + std::to_string(getpid()) + "-" + pTest->name());
        // A folder of the same name may be left from a run that ended before its destructor ran,
        // and its store file would then be read as the test's own. Removing a path that does not
        // exist is no error.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    // A wxFileConfig with unsaved changes writes its file when it is destroyed. The tests
    // therefore declare the folder before their stores, so that the stores go first and the folder
    // is removed last.
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened gives an empty string, so a search in the text then fails in the
// calling test.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A store file at path: written by the callback, flushed when the store goes.
template <typename F> void writeStoreFile(const std::filesystem::path& path, F&& write)
{
    // The path is complete, so the application and vendor names stay empty. Asking for the local
    // file alone keeps a system-wide configuration file from mixing its entries into the test. The
    // store lives until the function returns, so callers may open the same path right afterwards.
    wxFileConfig store(wxEmptyString, wxEmptyString, path.string(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    write(store);
}

std::unique_ptr<wxFileConfig> openStoreFile(const std::filesystem::path& path)
{
    // The file is read during construction. A store opened here thus shows what reached the disk,
    // not what another store object still holds in memory, and it has to be opened after the
    // writing store has been flushed or destroyed.
    return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, path.string(), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

TEST(ViewerConfiguration, FirstStartTakesEveryDefault)
{
    const auto store = storeOf("");
    // Some of the values expected below come from this context and not from the reader: the
    // frequency of 50, the level "Beginner", and the absent scaling mode, which follows from the
    // single display being marked as having none.
    const ViewerConfiguration c = readViewerConfiguration(*store, contextFor({false}));
    EXPECT_EQ(c.verticalSplitter, -1);
    EXPECT_EQ(c.horizontalSplitter, -1);
    EXPECT_EQ(c.selectedPage, -1);
    ASSERT_EQ(c.displays.size(), 1u);
    EXPECT_FALSE(c.displays[0].scalingMode.has_value());
    EXPECT_TRUE(c.displays[0].isImageModificationWarningShown);
    EXPECT_FALSE(c.displays[0].overlayColour.has_value());
    EXPECT_FALSE(c.displays[0].customOverlayFont.has_value());
    EXPECT_TRUE(c.isDisplayActive);
    EXPECT_FALSE(c.isPropGridShown);
    EXPECT_FALSE(c.isLogWindowShown);
    EXPECT_EQ(c.displayUpdateFrequencyHz, 50);
    EXPECT_TRUE(option(c, OptionList::appearance, 1)) << "upper tool bar";
    EXPECT_TRUE(option(c, OptionList::appearance, 2)) << "status bar";
    EXPECT_FALSE(option(c, OptionList::appearance, 0)) << "left tool bar";
    for (int warning = 0; warning < 5; ++warning)
        EXPECT_TRUE(option(c, OptionList::warnings, warning)) << warning;
    EXPECT_TRUE(c.isQuickSetupShownOnDeviceOpen);
    EXPECT_EQ(c.infoPlot.historyDepth, 20);
    EXPECT_EQ(c.infoPlot.updateSpeed, 3);
    EXPECT_EQ(c.featureVsTimePlot.historyDepth, 20);
    // The two plots share their type and the history depth of 20, but not the default update
    // speed: 3 for the info plot, 1000 for this one.
    EXPECT_EQ(c.featureVsTimePlot.updateSpeed, 1000);
    EXPECT_TRUE(c.isAutoCheckForUpdatesWeekly);
    // A missing date reads as 2000-01-01, whereas a stored date that does not parse reads as no
    // date at all. LastCheckDate checks the second case, and the two must stay distinct.
    ASSERT_TRUE(c.lastUpdateCheck.has_value());
    EXPECT_EQ(c.lastUpdateCheck->FormatISODate(), "2000-01-01");
    EXPECT_EQ(c.newestVersionAvailable, "None");
    EXPECT_EQ(c.defaultAcquisitionStartStopBehaviour, "User");
    EXPECT_EQ(c.defaultDeviceInterfaceLayout, "GenICam");
    EXPECT_EQ(c.captureSettingsUsageMode, wxString("Manual"));
    EXPECT_EQ(c.userExperience, wxString("Beginner"));
    EXPECT_EQ(c.defaultImageProcessingMode, 1);
    EXPECT_EQ(c.propGridViewMode, 0);
    // Nineteen options in four lists, each read once.
    size_t count = 0;
    // Options are keyed by list and item, so two entries of optionKeys() with the same pair would
    // fall together into one. The sum would then be below the size of the key table, which is why
    // both numbers are checked.
    for (const auto& [list, items] : c.options)
        count += items.size();
    EXPECT_EQ(count, 19u);
    EXPECT_EQ(optionKeys().size(), 19u);
}

// One run's values: every member away from its default.
ViewerConfiguration changedConfiguration()
{
    // The values have to differ from the defaults and still be ones the reader accepts, or the
    // round trip would compare corrected values. The frequency of 25 lies within 5 to 200, view
    // mode 1 is kept, and the behaviour, layout and usage mode are words the reader knows.
    ViewerConfiguration c;
    c.verticalSplitter = 412;
    c.horizontalSplitter = 333;
    c.selectedPage = 3;
    c.displayCountX = 2;
    c.displayCountY = 1;
    c.propGridSplitterPosition = 150;
    DisplayConfiguration first;
    first.isFitToScreen = true;
    first.scalingMode = 2;
    first.isPerformanceWarningShown = true;
    first.isImageModificationWarningShown = false;
    first.areRequestInfosShown = true;
    first.overlayColour = "rgb(255, 0, 0)";
    first.isCustomOverlayShown = true;
    first.customOverlayFont = "Monospace Bold 14";
    // The scaling mode stays unset here on purpose. The round trip test expects no ScalingMode
    // entry for this display and reads it back with a context that gives it no scaling modes.
    DisplayConfiguration second;
    second.overlayColour = "rgb(0, 0, 255)";
    second.customOverlayFont = "Sans 9";
    c.displays = {first, second};
    c.isMonitorDisplayShown = true;
    c.isLogWindowShown = true;
    c.isDisplayActive = false;
    c.isFindFeatureMatchCaseActive = true;
    c.areIncompleteFramesShown = true;
    c.displayUpdateFrequencyHz = 25;
    c.isRecordingSilent = true;
    c.isRecordingContinuous = true;
    c.areActiveDevicesOnlyListed = true;
    c.areAOIsSynchronised = true;
    c.isPropGridShown = true;
    c.propGridViewMode = 1;
    c.defaultAcquisitionStartStopBehaviour = "Default";
    c.defaultDeviceInterfaceLayout = "DeviceSpecific";
    c.userExperience = "Guru";
    c.defaultImageProcessingMode = 0;
    c.captureSettingsUsageMode = "Automatic";
    // Inverting each default keeps this in step with the key table: an option added there is
    // covered without a change here. The upper tool bar, for example, is on by default and is
    // therefore stored as 0.
    for (const OptionKey& key : optionKeys())
        c.options[key.list][key.item] = !key.defaultValue;
    c.isQuickSetupShownOnDeviceOpen = false;
    c.isAutoCheckForUpdatesWeekly = false;
    c.lastUpdateCheck = wxDateTime(22, wxDateTime::Dec, 2026);
    c.newestVersionAvailable = "3.7.1";
    // The initialisers follow the member order: enabled, history depth, update speed, then the
    // flags for plotting differences and automatic scaling. Reordering the members of the plot
    // type would change what these two lines mean.
    c.infoPlot = {true, 300, 7, true, true};
    c.featureVsTimePlot = {true, 400, 250, true, true};
    return c;
}

TEST(ViewerConfiguration, EveryKeyWrittenIsReadBackEqual)
{
    const TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "Tesselink";
    const ViewerConfiguration written = changedConfiguration();
    writeStoreFile(file, [&written](wxConfigBase& store) { writeViewerConfiguration(store, written); });

    // The keys as the next run finds them in the file.
    struct KeyCase
    {
        const char* pKey;
        const char* pText;
    };
    // The keys are spelled out as literals instead of being taken from the code under test. If a
    // key changed in the reader and the writer alike, the round trip at the end would still
    // succeed, but files already stored would lose that setting. This table catches such a change,
    // down to the exact spelling of each key.
    const KeyCase keys[] = {
        {"/MainFrame/verticalSplitter", "412"},
        {"/MainFrame/horizontalSplitter", "333"},
        {"/MainFrame/selectedPage", "3"},
        {"/MainFrame/displayCountX", "2"},
        {"/MainFrame/displayCountY", "1"},
        {"/MainFrame/Settings/Display/0/FitToScreen", "1"},
        {"/MainFrame/Settings/Display/0/ScalingMode", "2"},
        {"/MainFrame/Settings/Display/0/ShowPerformanceWarnings", "1"},
        {"/MainFrame/Settings/Display/0/ShowImageModificationWarning", "0"},
        {"/MainFrame/Settings/Display/0/ShowRequestInfos", "1"},
        {"/MainFrame/Settings/Display/0/OverlayColour", "rgb(255, 0, 0)"},
        {"/MainFrame/Settings/Display/0/ShowCustomOverlay", "1"},
        {"/MainFrame/Settings/Display/0/CustomOverlayFont", "Monospace Bold 14"},
        {"/MainFrame/Settings/Display/1/OverlayColour", "rgb(0, 0, 255)"},
        {"/MainFrame/Settings/monitorDisplay", "1"},
        {"/MainFrame/Settings/displayLogWindow", "1"},
        {"/MainFrame/Settings/displayActive", "0"},
        {"/MainFrame/Settings/findFeatureMatchCaseActive", "1"},
        {"/MainFrame/Settings/displayIncompleteFrames", "1"},
        {"/MainFrame/Settings/displayUpdateFrequency", "25"},
        {"/MainFrame/Settings/silentRecording", "1"},
        {"/MainFrame/Settings/continuousRecording", "1"},
        {"/MainFrame/Settings/activeDevicesOnly", "1"},
        {"/MainFrame/Settings/synchroniseAOIs", "1"},
        {"/MainFrame/Settings/displayPropGrid", "1"},
        {"/MainFrame/Settings/showLeftToolBar", "1"},
        {"/MainFrame/Settings/showToolBar", "0"},
        {"/MainFrame/Settings/showStatusBar", "0"},
        {"/MainFrame/Settings/warnOnOutdatedFirmware", "0"},
        {"/MainFrame/Settings/warnOnPotentialFirewallIssues", "0"},
        {"/MainFrame/Settings/propgrid_displayToolTips", "0"},
        {"/MainFrame/Settings/displayPropsWithHexIndices", "1"},
        {"/MainFrame/Settings/synchronousMethodExecution", "1"},
        {"/MainFrame/Settings/allowFastSingleFrameAcquisition", "1"},
        {"/MainFrame/Settings/DisplayStatusBarTooltip", "0"},
        {"/MainFrame/Settings/propgrid_SplitterPosisiton", "150"},
        {"/MainFrame/Settings/propGridViewMode", "1"},
        {"/MainFrame/Settings/defaultAcquisitionStartStopBehaviourString", "Default"},
        {"/MainFrame/Settings/defaultDeviceInterfaceLayoutString", "DeviceSpecific"},
        {"/MainFrame/Settings/UserExperience", "Guru"},
        {"/MainFrame/Settings/Capture_DefaultImageProcessingMode", "0"},
        {"/MainFrame/Settings/CaptureSettings_UsageMode", "Automatic"},
        {"/MainFrame/Help/AutoCheckForUpdatesWeekly", "0"},
        {"/MainFrame/Help/LastCheck", "2026-12-22"},
        {"/MainFrame/Help/NewestVXLAVersionAvailable", "3.7.1"},
        {"/Controls/InfoPlot/Enable", "1"},
        {"/Controls/InfoPlot/HistoryDepth", "300"},
        {"/Controls/InfoPlot/UpdateSpeed", "7"},
        {"/Controls/InfoPlot/PlotDifferences", "1"},
        {"/Controls/InfoPlot/AutoScale", "1"},
        {"/Controls/FeatureValueVsTimePlot/HistoryDepth", "400"},
        {"/Controls/FeatureValueVsTimePlot/UpdateSpeed", "250"},
        {"/Wizards/QuickSetup/Show", "0"},
    };
    const auto store = openStoreFile(file);
    // Values are read as text to check the stored form, such as 0 and 1 for flags. The fallback
    // text tells an absent entry apart from one that is stored but empty.
    for (const KeyCase& key : keys)
        EXPECT_EQ(store->Read(key.pKey, wxString("<missing>")), key.pText) << key.pKey;
    // An empty optional is not written at all, not even as a placeholder value.
    EXPECT_FALSE(store->HasEntry("/MainFrame/Settings/Display/1/ScalingMode"));

    // The context has to match the written displays: two of them, the first with scaling modes and
    // the second without. With {true, true} the second display would read a default scaling mode
    // of 0, and the comparison would fail.
    const ViewerConfiguration read = readViewerConfiguration(*store, contextFor({true, false}));
    EXPECT_EQ(fieldsOf(read), fieldsOf(written));
}

TEST(ViewerConfiguration, DisplaysBeyondTheCountAreNeitherReadNorRewritten)
{
    const TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "Tesselink";
    writeStoreFile(file, [](wxConfigBase& store) {
        for (unsigned int i = 0; i < 6; ++i) {
            store.Write(displaySettingKey(i, "FitToScreen"), true);
            store.Write(displaySettingKey(i, "OverlayColour"), wxString::Format("stored %u", i));
        }
        // Something this release would never write.
        store.Write(displaySettingKey(5, "ShowRequestInfos"), "kept as it is");
    });

    auto store = openStoreFile(file);
    // Six displays are stored, but the context announces four, so indexes 4 and 5 lie beyond the
    // count.
    ViewerConfiguration c = readViewerConfiguration(*store, contextFor({false, false, false, false}));
    ASSERT_EQ(c.displays.size(), 4u);
    EXPECT_EQ(c.displays[3].overlayColour, wxString("stored 3"));
    // Every stored flag is 1, so turning it off for the displays in range makes rewritten entries
    // (0) distinguishable from untouched ones (1) in the file.
    for (DisplayConfiguration& display : c.displays)
        display.isFitToScreen = false;
    writeViewerConfiguration(*store, c);
    // Destroying the store writes the changes to the file. Without this the store opened next
    // would still read the state from before writeViewerConfiguration().
    store.reset();

    const auto reread = openStoreFile(file);
    EXPECT_EQ(reread->Read(displaySettingKey(3, "FitToScreen"), wxString()), "0");
    for (unsigned int i : {4u, 5u}) {
        EXPECT_EQ(reread->Read(displaySettingKey(i, "FitToScreen"), wxString()), "1") << i;
        EXPECT_EQ(reread->Read(displaySettingKey(i, "OverlayColour"), wxString()), wxString::Format("stored %u", i));
        // The setup stored no such key for these displays, while the writer does store it for a
        // display it handles. Its absence shows that the writer did not reach them, which the
        // unchanged values alone would not prove.
        EXPECT_FALSE(reread->HasEntry(displaySettingKey(i, "ShowPerformanceWarnings"))) << i;
    }
    EXPECT_EQ(reread->Read(displaySettingKey(5, "ShowRequestInfos"), wxString()), "kept as it is");
}

TEST(ViewerConfiguration, ScalingModeBelongsToDisplaysWithScalingMethodsOnly)
{
    const auto store = storeOf("[MainFrame/Settings/Display/0]\nScalingMode=2\n[MainFrame/Settings/Display/1]\n"
                               "ScalingMode=1\n");
    // Three situations in one read: display 0 has a stored mode but no scaling methods, so the
    // entry is ignored; display 1 has both and takes 1; display 2 has the methods but no entry and
    // takes the default 0.
    const ViewerConfiguration c = readViewerConfiguration(*store, contextFor({false, true, true}));
    EXPECT_FALSE(c.displays[0].scalingMode.has_value());
    EXPECT_EQ(c.displays[1].scalingMode, 1);
    EXPECT_EQ(c.displays[2].scalingMode, 0) << "the default of a display with scaling methods";

    // A fresh store is needed here. In the one read above, the ScalingMode entry of display 0
    // would still be present whether or not the writer added it.
    const auto written = storeOf("");
    writeViewerConfiguration(*written, c);
    EXPECT_FALSE(written->HasEntry(displaySettingKey(0, "ScalingMode")));
    EXPECT_EQ(written->Read(displaySettingKey(1, "ScalingMode"), wxString()), "1");
}

// One store text and the single member it must produce. The remaining members are not compared, so
// a case stays valid when other defaults change.
struct NormalisationCase
{
    const char* pName;
    const char* pStoreText;
    // Which member, printed as fieldsOf prints it.
    const char* pExpectedField;
};
class Normalisation : public ::testing::TestWithParam<NormalisationCase>
{
};

TEST_P(Normalisation, CorrectsTheValueOnReading)
{
    const auto store = storeOf(GetParam().pStoreText);
    const ViewerConfiguration c = readViewerConfiguration(*store, contextFor({}));
    // The whole entry has to match, name and value. A stored propGridViewMode=7 must appear as
    // exactly "viewMode=0"; on a failure the full list is printed to show what was read instead.
    const std::vector<std::string> fields = fieldsOf(c);
    EXPECT_NE(std::find(fields.begin(), fields.end(), GetParam().pExpectedField), fields.end())
        << ::testing::PrintToString(fields);
}

// Words are compared with their case: "devicespecific" falls back to GenICam, and the usage mode
// "manual" reads as none. The weekly flag is 1 when the key is missing but 0 for the text "false".
// Unlike the view mode, the processing mode is not limited on reading, so a stored 4 stays 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalisation,
    ::testing::Values(
        NormalisationCase{"ViewModeSeven", "[MainFrame/Settings]\npropGridViewMode=7\n", "viewMode=0"},
        NormalisationCase{"ViewModeOne", "[MainFrame/Settings]\npropGridViewMode=1\n", "viewMode=1"},
        NormalisationCase{"ViewModeNegative", "[MainFrame/Settings]\npropGridViewMode=-1\n", "viewMode=0"},
        NormalisationCase{"LayoutUnknown", "[MainFrame/Settings]\ndefaultDeviceInterfaceLayoutString=Unknown\n",
                          "layout=GenICam"},
        NormalisationCase{"LayoutDeviceSpecific",
                          "[MainFrame/Settings]\ndefaultDeviceInterfaceLayoutString=DeviceSpecific\n",
                          "layout=DeviceSpecific"},
        NormalisationCase{"LayoutOtherCase",
                          "[MainFrame/Settings]\ndefaultDeviceInterfaceLayoutString=devicespecific\n",
                          "layout=GenICam"},
        NormalisationCase{"BehaviourEmpty", "[MainFrame/Settings]\ndefaultAcquisitionStartStopBehaviourString=\n",
                          "behaviour=User"},
        NormalisationCase{"BehaviourDefault",
                          "[MainFrame/Settings]\ndefaultAcquisitionStartStopBehaviourString=Default\n",
                          "behaviour=Default"},
        NormalisationCase{"UsageModeLowerCase", "[MainFrame/Settings]\nCaptureSettings_UsageMode=manual\n",
                          "usageMode=-"},
        NormalisationCase{"UsageModeAutomatic", "[MainFrame/Settings]\nCaptureSettings_UsageMode=Automatic\n",
                          "usageMode=Automatic"},
        NormalisationCase{"WeeklyTrueText", "[MainFrame/Help]\nAutoCheckForUpdatesWeekly=True\n", "weekly=1"},
        NormalisationCase{"WeeklyOne", "[MainFrame/Help]\nAutoCheckForUpdatesWeekly=1\n", "weekly=1"},
        NormalisationCase{"WeeklyZero", "[MainFrame/Help]\nAutoCheckForUpdatesWeekly=0\n", "weekly=0"},
        NormalisationCase{"WeeklyFalseText", "[MainFrame/Help]\nAutoCheckForUpdatesWeekly=false\n", "weekly=0"},
        NormalisationCase{"WeeklyMissing", "", "weekly=1"},
        NormalisationCase{"ProcessingModeOther", "[MainFrame/Settings]\nCapture_DefaultImageProcessingMode=4\n",
                          "processing=4"}),
    [](const auto& info) { return std::string(info.param.pName); });

struct FrequencyCase
{
    // Becomes the last part of the generated test name, where googletest accepts only letters,
    // digits and underscores.
    const char* pName;
    // A null pointer means that the store has no such key, which differs from a stored text that
    // is no number.
    const char* pStored;
    // The frequency in effect when the configuration is read. It replaces a stored value that is
    // missing or unusable.
    long current;
    long expected;
};
class DisplayUpdateFrequency : public ::testing::TestWithParam<FrequencyCase>
{
};

TEST_P(DisplayUpdateFrequency, StaysWithinTheMenusLimits)
{
    const wxString text = GetParam().pStored != nullptr
                              ? wxString("[MainFrame/Settings]\ndisplayUpdateFrequency=") + GetParam().pStored + "\n"
                              : wxString();
    const auto store = storeOf(text);
    const ViewerConfiguration c = readViewerConfiguration(*store, contextFor({}, GetParam().current));
    EXPECT_EQ(c.displayUpdateFrequencyHz, GetParam().expected);
}

// Stored numbers are clamped to 5 to 200: 4 gives 5 and 201 gives 200. A text such as "fast" and
// the huge number are not clamped but replaced by the current frequency, hence 50 and not 200. The
// fallback is clamped as well, so a missing key with a current value of 0 ends at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayUpdateFrequency,
    ::testing::Values(FrequencyCase{"Zero", "0", 50, 5}, FrequencyCase{"Negative", "-20", 50, 5},
                      FrequencyCase{"BelowLowest", "4", 50, 5}, FrequencyCase{"Lowest", "5", 50, 5},
                      FrequencyCase{"Inside", "60", 50, 60}, FrequencyCase{"Highest", "200", 50, 200},
                      FrequencyCase{"AboveHighest", "201", 50, 200}, FrequencyCase{"Huge", "99999999999", 50, 50},
                      FrequencyCase{"Text", "fast", 50, 50}, FrequencyCase{"MissingKeepsCurrent", nullptr, 80, 80},
                      FrequencyCase{"MissingWithCurrentZero", nullptr, 0, 5}),
    [](const auto& info) { return std::string(info.param.pName); });

// Each hostile value, stored under one key, reads as that key's default and changes nothing else.
struct HostileCase
{
    const char* pName;
    const char* pKey;
};
class HostileValue : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileValue, GivesTheKeysDefault)
{
    // Display 1 is the one with scaling modes, which is why the ScalingMode case below uses its
    // key. Under display 0 the entry would be ignored, and the case would pass without testing the
    // conversion.
    const ViewerConfigurationReadContext context = contextFor({false, true});
    const std::vector<std::string> defaults = fieldsOf(readViewerConfiguration(*storeOf(""), context));
    // Besides numbers out of range and plain text, the list holds texts that start like a number.
    // "12abc", "0x10" and "1e3" must be rejected as a whole and not be read as 12, 0 or 1 from
    // their leading digits.
    const wxString values[] = {"99999999999999999999999",
                               "-99999999999999999999999",
                               "",
                               "nan",
                               "12abc",
                               wxString(10 * 1024, 'x'),
                               "0x10",
                               "1e3"};
    const wxString key = GetParam().pKey;
    for (const wxString& value : values) {
        const auto store = storeOf("");
        store->Write(key, value);
        std::vector<std::string> fields = fieldsOf(readViewerConfiguration(*store, context));
        // The overlay texts go on as stored: the display parses them, and keeps its own when that fails.
        if (key.Contains("Overlay")) {
            ASSERT_EQ(fields.size(), defaults.size());
            // A field may differ from its default only if it contains the start of the stored
            // value. With "nan" as the overlay colour, the entry of display 0 changes from "-" to
            // "nan" in that place, while a change in an unrelated member would lack the text and
            // fail. Twenty characters are enough to recognise the 10 KB value.
            for (size_t i = 0; i < fields.size(); ++i) {
                if (fields[i] != defaults[i]) {
                    EXPECT_NE(fields[i].find(value.Left(20).ToStdString()), std::string::npos) << fields[i];
                }
            }
            continue;
        }
        // Comparing the complete lists also shows that a bad value under one key leaves the other
        // members alone.
        EXPECT_EQ(fields, defaults) << key << " = " << value.Left(30);
    }
}

// The keys cover the different kinds of values: splitter and page numbers, flags, optional display
// settings, options from the key table and plot settings. A key given here has to be one that the
// reader asks for with this context, otherwise its case passes without testing anything.
INSTANTIATE_TEST_SUITE_P(
    Keys, HostileValue,
    ::testing::Values(HostileCase{"VerticalSplitter", "/MainFrame/verticalSplitter"},
                      HostileCase{"SelectedPage", "/MainFrame/selectedPage"},
                      HostileCase{"FitToScreen", "/MainFrame/Settings/Display/0/FitToScreen"},
                      HostileCase{"ScalingMode", "/MainFrame/Settings/Display/1/ScalingMode"},
                      HostileCase{"OverlayColour", "/MainFrame/Settings/Display/0/OverlayColour"},
                      HostileCase{"CustomOverlayFont", "/MainFrame/Settings/Display/1/CustomOverlayFont"},
                      HostileCase{"DisplayActive", "/MainFrame/Settings/displayActive"},
                      HostileCase{"DisplayUpdateFrequency", "/MainFrame/Settings/displayUpdateFrequency"},
                      HostileCase{"ShowToolBar", "/MainFrame/Settings/showToolBar"},
                      HostileCase{"Warning", "/MainFrame/Settings/warnOnDamagedFirmware"},
                      HostileCase{"ViewMode", "/MainFrame/Settings/propGridViewMode"},
                      HostileCase{"Processing", "/MainFrame/Settings/Capture_DefaultImageProcessingMode"},
                      HostileCase{"InfoHistory", "/Controls/InfoPlot/HistoryDepth"},
                      HostileCase{"FeatureUpdate", "/Controls/FeatureValueVsTimePlot/UpdateSpeed"},
                      HostileCase{"QuickSetup", "/Wizards/QuickSetup/Show"}),
    [](const auto& info) { return std::string(info.param.pName); });

TEST(ViewerConfiguration, HostileTextsOfTheTextKeys)
{
    // A behaviour or layout text that is no known word reads as the frame's own choice.
    for (const wxString& value : {wxString(""), wxString("nan"), wxString(10 * 1024, 'D'), wxString("Default ")}) {
        // The value "Default " with its trailing space shows that the texts are compared as they
        // are: it is not trimmed into the known word "Default".
        const auto store = storeOf("");
        store->Write("/MainFrame/Settings/defaultAcquisitionStartStopBehaviourString", value);
        store->Write("/MainFrame/Settings/defaultDeviceInterfaceLayoutString", value);
        // This flag differs from the other flags: an unreadable text under
        // /Wizards/QuickSetup/Show gives that key's default, whereas here it gives false although
        // the default is true.
        store->Write("/MainFrame/Help/AutoCheckForUpdatesWeekly", value);
        const ViewerConfiguration c = readViewerConfiguration(*store, contextFor({}));
        EXPECT_EQ(c.defaultAcquisitionStartStopBehaviour, "User");
        EXPECT_EQ(c.defaultDeviceInterfaceLayout, "GenICam");
        // The weekly rule: any stored text but "True" and "1" unchecks.
        EXPECT_FALSE(c.isAutoCheckForUpdatesWeekly) << value.Left(10);
    }
}

TEST(LastCheckDate, ParsesWholeIsoDatesOnly)
{
    const std::optional<wxDateTime> date = parseLastCheckDate("2026-12-22");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->GetYear(), 2026);
    EXPECT_EQ(date->GetMonth(), wxDateTime::Dec);
    EXPECT_EQ(date->GetDay(), 22);
    // Each text breaks one part of the rule: month 13, a day that February does not have even in a
    // leap year, a character after a complete date, no date at all, another notation, and a date
    // without its day.
    for (const char* pText : {"2024-13-45", "2024-02-30", "2024-01-01x", "", "nan", "01.01.2000", "2024-1"})
        EXPECT_FALSE(parseLastCheckDate(pText).has_value()) << pText;
    EXPECT_FALSE(parseLastCheckDate(wxString(10 * 1024, '9')).has_value());

    // A stored date that does not parse leaves the frame's date: none is read.
    const auto store = storeOf("[MainFrame/Help]\nLastCheck=2024-13-45\nNewestVXLAVersionAvailable=2.1\n");
    // The version is read independently of the date, so it arrives as 2.1 although the date beside
    // it is rejected.
    const ViewerConfiguration c = readViewerConfiguration(*store, contextFor({}));
    EXPECT_FALSE(c.lastUpdateCheck.has_value());
    EXPECT_EQ(c.newestVersionAvailable, "2.1");
}

TEST(ViewerConfiguration, DateAndVersionAreWrittenOnlyAfterACheck)
{
    ViewerConfiguration c;
    // The date decides for both entries. With none set, the writer leaves LastCheck and the
    // version as stored, even though the configuration holds "9.9.9".
    c.lastUpdateCheck.reset();
    c.newestVersionAvailable = "9.9.9";
    const auto store = storeOf("[MainFrame/Help]\nLastCheck=2020-05-05\nNewestVXLAVersionAvailable=1.0\n");
    writeViewerConfiguration(*store, c);
    EXPECT_EQ(store->Read("/MainFrame/Help/LastCheck", wxString()), "2020-05-05");
    EXPECT_EQ(store->Read("/MainFrame/Help/NewestVXLAVersionAvailable", wxString()), "1.0");
    // The store had no such entry before, so the 1 was written from the configuration's initial
    // value. The weekly flag does not depend on a check having taken place.
    EXPECT_EQ(store->Read("/MainFrame/Help/AutoCheckForUpdatesWeekly", wxString()), "1");
}

TEST(ViewerConfiguration, UserExperienceOnlyWithUserLevels)
{
    const auto store = storeOf("[MainFrame/Settings]\nUserExperience=Expert\n");
    EXPECT_EQ(readViewerConfiguration(*store, contextFor({}, 50, wxString("Beginner"))).userExperience,
              wxString("Expert"));
    // The same store, still holding "Expert", now reads as no level: the context decides whether
    // the key counts, not its presence in the file.
    EXPECT_FALSE(readViewerConfiguration(*store, contextFor({}, 50, std::nullopt)).userExperience.has_value());

    ViewerConfiguration c;
    c.userExperience.reset();
    c.captureSettingsUsageMode.reset();
    // Both members were emptied above, and the store starts without entries, so any entry found
    // below would have come from the writer.
    const auto written = storeOf("");
    writeViewerConfiguration(*written, c);
    EXPECT_FALSE(written->HasEntry("/MainFrame/Settings/UserExperience"));
    EXPECT_FALSE(written->HasEntry("/MainFrame/Settings/CaptureSettings_UsageMode"));
}

class LegacyStore : public ::testing::Test
{
protected:
    // HOME has to point to the test's folder before a test opens the store, because the store's
    // file is placed under it. Otherwise the test would read, and later erase, settings in the
    // real home directory.
    void SetUp() override { m_home.emplace("HOME", m_folder.path().c_str()); }
    void TearDown() override { m_home.reset(); }

    // Declared before m_home and therefore destroyed after it.
    const TemporaryFolder m_folder;
    // An optional, so that SetUp can create it once the folder exists and TearDown can end it
    // while the folder is still there.
    std::optional<quandortest::ScopedEnvironmentVariable> m_home;
};

TEST_F(LegacyStore, IsFoundWithGroupsAndErasedWithItsFile)
{
    {
        const std::unique_ptr<wxConfigBase> pStore = openLegacyStore("TesselinkLegacy");
        // Asking with true, the form that erases, must also cope with a store that has no file
        // yet.
        EXPECT_FALSE(hasLegacySettings(*pStore, true)) << "no file";
        // Entries at the top level alone are no settings of the viewer.
        pStore->Write("/loose", 1L);
        // After the flush the file exists, so the next answer rests on the store holding no group
        // and not on the absence of a file.
        pStore->Flush();
        EXPECT_FALSE(hasLegacySettings(*pStore, false));
        // The group created by this entry makes the store count as legacy settings. It reaches the
        // file when pStore is destroyed at the end of the block, before the folder is listed.
        pStore->Write("/MainFrame/Settings/displayActive", false);
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        files.push_back(entry.path());
    // The file's name is taken from the listing instead of being assumed, and finding exactly one
    // shows that nothing else was created beside it.
    ASSERT_EQ(files.size(), 1u) << "the store's file lies under HOME";
    EXPECT_NE(fileText(files[0]).find("displayActive=0"), std::string::npos);

    {
        const std::unique_ptr<wxConfigBase> pStore = openLegacyStore("TesselinkLegacy");
        // The fallback is true, so the false can only come from the file.
        EXPECT_FALSE(readFlag(*pStore, "/MainFrame/Settings/displayActive", true));
        EXPECT_TRUE(hasLegacySettings(*pStore, false));
        EXPECT_TRUE(hasLegacySettings(*pStore, false)) << "asking erases nothing";
        // The call that erases still answers true, for what it found before erasing. The same
        // question asked again on the same object then gives false.
        EXPECT_TRUE(hasLegacySettings(*pStore, true));
        EXPECT_FALSE(hasLegacySettings(*pStore, false));
    }
    // Checked after the block, because a store can write its file once more when it is destroyed;
    // the erased file must not come back that way.
    EXPECT_FALSE(std::filesystem::exists(files[0]));
    const std::unique_ptr<wxConfigBase> pStore = openLegacyStore("TesselinkLegacy");
    EXPECT_FALSE(hasLegacySettings(*pStore, false));
}

} // namespace
} // namespace viewerConfigurationTest
