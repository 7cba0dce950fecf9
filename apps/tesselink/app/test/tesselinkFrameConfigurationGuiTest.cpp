// The main frame's persistent configuration in real frames over the store under the test's HOME: a first start, the
// round trip of every key, the corrections of an edited store, the migration from the store of earlier releases, the
// settings of plot pages built when first shown, the window records, and the frame's shut-down with the simulated
// camera live.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "FramePositionStorage.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "PlotCanvasImageAnalysis.h"
#include "RequestInfoData.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"
#include "viewerConfiguration.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frameConfigurationGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Counts what reaches wx's log while it is the active target.
class CountingLog : public wxLog
{
public:
    // Installing the target in the initialiser keeps the earlier one, which SetActiveTarget
    // returns, for the destructor to put back. Objects of this class must therefore end in the
    // reverse order of their creation.
    CountingLog() : m_pPrevious(wxLog::SetActiveTarget(this)) {}
    ~CountingLog() override { wxLog::SetActiveTarget(m_pPrevious); }
    // A copy would put the previous target back a second time, at a moment when another target may
    // be active.
    CountingLog(const CountingLog&) = delete;
    CountingLog& operator=(const CountingLog&) = delete;
    int messages() const { return m_messages; }

protected:
    // wx numbers its levels from the most severe upwards, so errors, warnings, messages, status
    // and info records (0 to 5) count, while debug and trace records (6 and 7) do not. The record
    // is not passed on to the previous target, so nothing is displayed while the count runs.
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        // wx's own debug chatter about focus is no message of the configuration.
        if (level <= wxLOG_Info)
            ++m_messages;
    }

private:
    // Not owned: wx hands over the pointer without giving up the object, and it may be null when
    // no target was set.
    wxLog* const m_pPrevious;
    int m_messages = 0;
};

// Fixture for tests that start and close the frame over wx's global configuration object. A test
// fills that object, lets createFrame() read it, closes the frame so that its destructor saves,
// and then looks at the result with stored(). Each step works on whatever wxConfigBase::Get()
// returns at that moment.
class FrameConfiguration : public TesselinkGuiTest
{
protected:
    // A test that starts the frame with the slider option switched off leaves the flag false, and
    // the next test in the same process would build its spin editors without sliders.
    void TearDown() override
    {
        // The spin editor's slider flag is shared by every grid of the process.
        wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider = true;
        TesselinkGuiTest::TearDown();
    }
    // Built anew from m_pFrame at each call, so it must not be called between closeFrameAndStore()
    // and the next createFrame(), when the pointer is null.
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    // Destroys the frame (its destructor saves) and writes the store's file; the next Get() reads it.
    void closeFrameAndStore()
    {
        // The order matters: the frame's destructor writes into the global configuration object,
        // so that object has to outlive the windows. Set(nullptr) hands it to the caller, and
        // deleting it flushes the entries to the file.
        destroyAllWindows();
        m_pFrame = nullptr;
        delete wxConfigBase::Set(nullptr);
    }
    // Writes into the live configuration object, not directly to the file. A test that wants the
    // frame to read from the file deletes the object afterwards, as the round-trip test does.
    void store(const std::vector<std::pair<wxString, wxString>>& entries)
    {
        wxConfigBase* const pConfig = wxConfigBase::Get();
        for (const auto& [key, value] : entries)
            pConfig->Write(key, value);
    }
    // The marker tells a key that does not exist from one stored with an empty value.
    static wxString stored(const wxString& key) { return wxConfigBase::Get()->Read(key, wxString("<missing>")); }
    std::filesystem::path homePath() const { return homeFolder(); }

    // Not owned: wx destroys the frame with the other windows. It is null before createFrame() and
    // after closeFrameAndStore().
    TesselinkFrame* m_pFrame = nullptr;
};

TEST_F(FrameConfiguration, FirstStartTakesTheDefaultsAndCloseSavesThemOnce)
{
    // Has to come before the frame is created, because the frame reads its settings while it
    // starts.
    wxConfigBase::Get()->DeleteAll();
    // The weekly check is due on a first start; this machine has no server to ask.
    prompt().expectMessage(wxOK, "wxURL Error: The web request could not be created.");
    m_pFrame = createFrame();
    // The message comes up once events are handled, not inside createFrame(), so the loop runs
    // until the prompt has been asked. The checks below then see the state after the failed
    // request.
    ASSERT_TRUE(pumpUntil([this] { return !prompt().asked().empty(); }));

    EXPECT_EQ(m_pFrame->GetPosition(), wxPoint(0, 0));
    EXPECT_TRUE(m_pFrame->IsMaximized());
    EXPECT_TRUE(access().upperToolBar()->IsShown());
    EXPECT_TRUE(access().statusBar()->IsShown());
    EXPECT_FALSE(access().leftToolBar()->IsShown());
    EXPECT_FALSE(access().propGridShowItem()->IsChecked());
    EXPECT_FALSE(access().verticalSplitter()->IsSplit());
    // A splitter that is not split shows its first window alone. With the property grid hidden,
    // that has to be the part holding the displays and the analysis.
    EXPECT_EQ(access().verticalSplitter()->GetWindow1(), access().horizontalSplitter());
    EXPECT_FALSE(access().analysisShowItem()->IsChecked());
    EXPECT_TRUE(access().displayActiveItem()->IsChecked());
    for (ImageCanvas* pCanvas : access().displays())
        EXPECT_TRUE(pCanvas->IsActive());
    OptionsDlg* const pOptions = m_pFrame->GetOptionsDlg();
    ASSERT_NE(pOptions, nullptr);
    // The five warning entries have the indices 0 to 4. The index is streamed so that a failure
    // tells which entry was off.
    for (unsigned int warning = 0; warning < 5; ++warning)
        EXPECT_TRUE(pOptions->GetCLBWarnings()->IsChecked(warning)) << warning;
    EXPECT_TRUE(pOptions->GetCBShowQuickSetupOnDeviceOpen()->GetValue());
    EXPECT_TRUE(m_pFrame->IsQuickSetupShownOnDeviceOpen());
    // The argument selects the plot: false is the info plot, whose stored HistoryDepth of 77 comes
    // back through this same call in the legacy store test. The two plots share the default depth
    // of 20 but differ in speed, 3 against 1000.
    EXPECT_EQ(access().plotHistoryDepthControl(false)->GetValue(), 20);
    EXPECT_EQ(access().plotUpdateSpeedControl(false)->GetValue(), 3);
    EXPECT_EQ(access().plotHistoryDepthControl(true)->GetValue(), 20);
    EXPECT_EQ(access().plotUpdateSpeedControl(true)->GetValue(), 1000);
    EXPECT_TRUE(access().autoCheckForUpdatesItem()->IsChecked());
    // The date used when no check is recorded lies far more than a week back, which is what makes
    // the weekly check due here.
    EXPECT_EQ(access().lastUpdateCheck().FormatISODate(), "2000-01-01");
    // The interval is 1000 ms divided by the update frequency, so 20 ms stands for 50 updates per
    // second. The stored frequency of 25 in the next test gives 40 ms.
    EXPECT_EQ(access().displayUpdateTimer().GetInterval(), 20);

    // The close handler stops everything; the windows stay until the frame goes.
    ImageCanvas* const pCanvas = access().displays().front();
    // Passing true means the close cannot be vetoed. The canvas pointer taken just before stays
    // usable for the checks that follow, as no window has been destroyed yet.
    m_pFrame->Close(true);
    EXPECT_TRUE(access().isDeInitialised());
    EXPECT_FALSE(access().devicePropertyHandlerOwner());
    for (int id : {teTimerPropertyGrid, teTimerDisplayUpdate, teTimerStatusBarTooltip, teTimerAutomaticDeviceSwitching})
        EXPECT_FALSE(access().timer(id).IsRunning()) << id;
    EXPECT_FALSE(pCanvas->IsActive());
    // Only the first call works: a timer started since stays as it is.
    access().displayUpdateTimer().Start(1000);
    // The close handler stopped this very timer a moment ago. If a second Deinit() did its work
    // again, the timer would be stopped once more, so a running timer shows that the call returned
    // early.
    m_pFrame->Deinit();
    EXPECT_TRUE(access().displayUpdateTimer().IsRunning());
    // Stopped by hand, because the repeated Deinit() leaves it running and it would otherwise go
    // on firing for a frame that has already shut down.
    access().displayUpdateTimer().Stop();

    // None of the optional dialogs is open; the destructor still saves.
    closeFrameAndStore();
    // The switch belongs to the process and not to the frame. Without turning it on again, code
    // that runs later could log nothing.
    EXPECT_FALSE(wxLog::IsEnabled()) << "logging stays off after the frame";
    wxLog::EnableLogging(true);
    // These are the values checked on the live frame above, now in their stored form: wx writes a
    // bool as 1 or 0.
    EXPECT_EQ(stored("/MainFrame/x"), "0");
    EXPECT_EQ(stored("/MainFrame/y"), "0");
    EXPECT_EQ(stored("/MainFrame/maximized"), "1");
    EXPECT_EQ(stored("/MainFrame/Settings/displayActive"), "1");
    EXPECT_EQ(stored("/MainFrame/Settings/showLeftToolBar"), "0");
    EXPECT_EQ(stored("/MainFrame/Help/AutoCheckForUpdatesWeekly"), "1");
    EXPECT_EQ(stored("/MainFrame/Help/LastCheck"), "<missing>") << "no check succeeded";
    // The Show entry is written from the option that was found ticked above.
    EXPECT_EQ(stored("/Wizards/QuickSetup/Show"), "1");
    // The frame's displays offer no scaling methods.
    EXPECT_EQ(stored("/MainFrame/Settings/Display/0/ScalingMode"), "<missing>");
    // The monitor display writes its record as it is destroyed.
    EXPECT_NE(stored("/MonitorDisplay/w"), "<missing>");
    // Together with the width above, this shows a complete record: the monitor display had a
    // positive size and is a top-level window, the two conditions the window record test checks
    // one by one.
    EXPECT_NE(stored("/MonitorDisplay/maximized"), "<missing>");
}

// Runs the frame three times' worth of state through the store: a first frame supplies the texts
// that depend on the build, the second reads values that differ from the defaults, and its close
// has to write each of them back unchanged.
TEST_F(FrameConfiguration, EveryKeyOneRunWritesTheNextReadsBackEqual)
{
    // This frame exists to be asked for names. They have to be copied out before
    // closeFrameAndStore(), which destroys the controls they come from.
    m_pFrame = createFrame();
    // Entry 1 is used because entry 0 is the one selected by default. Without the combo box the
    // text stays empty, and the key is then left out of the comparison further down.
    const wxString userLevel =
        access().userExperienceCombo() != nullptr ? access().userExperienceCombo()->GetString(1) : wxString();
    // The name is part of the key "/Controls/<name>/UpdateSpeed", so it is asked from the plot in
    // slot 1 instead of being written out here.
    const wxString plotName = access().analysisControls(1).pPlot->GetConfigName();
    const wxFont font(wxFontInfo(14).Family(wxFONTFAMILY_TELETYPE).Bold());
    // The saved entry is compared as text, so the font has to go in exactly as wx itself would
    // print it.
    const wxString fontText = wxToString(font);
    // Closing saves this frame's defaults first. The entries stored below then replace them.
    closeFrameAndStore();

    // Key, value: every value away from its default and as wx writes it.
    std::vector<std::pair<wxString, wxString>> keys = {
        {"/MainFrame/verticalSplitter", "420"},
        {"/MainFrame/selectedPage", "3"},
        {"/MainFrame/displayCountX", "2"},
        {"/MainFrame/displayCountY", "1"},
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
        {"/MainFrame/Settings/propGridViewMode", "1"},
        {"/MainFrame/Settings/defaultAcquisitionStartStopBehaviourString", "Default"},
        {"/MainFrame/Settings/defaultDeviceInterfaceLayoutString", "DeviceSpecific"},
        {"/MainFrame/Settings/Capture_DefaultImageProcessingMode", "0"},
        {"/MainFrame/Settings/CaptureSettings_UsageMode", "Automatic"},
        {"/MainFrame/Help/NewestVXLAVersionAvailable", "3.7.9"},
        {"/Controls/InfoPlot/Enable", "1"},
        {"/Controls/InfoPlot/HistoryDepth", "300"},
        {"/Controls/InfoPlot/UpdateSpeed", "7"},
        {"/Controls/InfoPlot/PlotDifferences", "1"},
        {"/Controls/InfoPlot/AutoScale", "1"},
        {"/Controls/FeatureValueVsTimePlot/Enable", "1"},
        {"/Controls/FeatureValueVsTimePlot/HistoryDepth", "400"},
        {"/Controls/FeatureValueVsTimePlot/UpdateSpeed", "250"},
        {"/Controls/FeatureValueVsTimePlot/PlotDifferences", "1"},
        {"/Controls/FeatureValueVsTimePlot/AutoScale", "1"},
        {"/Controls/" + plotName + "/UpdateSpeed", "9"},
        {"/Wizards/QuickSetup/Show", "0"},
    };
    // The indices 0 and 1 match the 2 by 1 displays requested above. Each display gets its own
    // colour, red or blue, so settings that ended up at the wrong display would fail the
    // comparison.
    for (unsigned int display : {0u, 1u}) {
        const wxString colour = display == 0 ? "rgb(255, 0, 0)" : "rgb(0, 0, 255)";
        for (const auto& [pEntry, value] :
             std::vector<std::pair<const char*, wxString>>{{"FitToScreen", "1"},
                                                           {"ShowPerformanceWarnings", "1"},
                                                           {"ShowImageModificationWarning", "0"},
                                                           {"ShowRequestInfos", "1"},
                                                           {"OverlayColour", colour},
                                                           {"ShowCustomOverlay", "1"},
                                                           {"CustomOverlayFont", fontText}})
            keys.emplace_back(displaySettingKey(display, pEntry), value);
    }
    // Each option is stored as the opposite of its default, so an option that was not read, and
    // came back as its default, could not pass.
    for (const OptionKey& option : optionKeys())
        keys.emplace_back(wxString("/MainFrame/Settings/") + option.pName, option.defaultValue ? "0" : "1");
    if (!userLevel.empty())
        keys.emplace_back("/MainFrame/Settings/UserExperience", userLevel);
    // The list is written as a whole and kept, because the final loop compares the store against
    // the same pairs.
    store(keys);
    // Displays beyond the two restored ones stay as the store has them.
    store({{displaySettingKey(2, "FitToScreen"), "kept"}, {displaySettingKey(5, "OverlayColour"), "kept too"}});
    // Kept out of the list because its value is meant to change: it is read as this date and
    // written back as today's.
    wxConfigBase::Get()->Write("/MainFrame/Help/LastCheck", "2026-01-05");
    // Flushes the entries to the file, so the frame created next reads them from disk and not from
    // the object they were written to.
    delete wxConfigBase::Set(nullptr);

    m_pFrame = createFrame();
    // Two columns times one row. It is an assertion that ends the test, since the lines below use
    // the first display and the loops assume exactly two.
    ASSERT_EQ(access().displays().size(), 2u);
    const ImageCanvas& first = *access().displays().front();
    EXPECT_TRUE(first.IsFitToWindow());
    // The stored "rgb(255, 0, 0)" for display 0 is wxRED.
    EXPECT_EQ(first.GetOverlayColour(), *wxRED);
    EXPECT_EQ(wxToString(first.GetCustomOverlayFont()), fontText);
    EXPECT_FALSE(first.IsActive());
    // None of these three bars has an entry spelled out in the list; their options come from
    // optionKeys() and were stored inverted. That is why the left bar is now visible and the other
    // two are hidden, the reverse of a first start.
    EXPECT_TRUE(access().leftToolBar()->IsShown());
    EXPECT_FALSE(access().upperToolBar()->IsShown());
    EXPECT_FALSE(access().statusBar()->IsShown());
    EXPECT_TRUE(access().verticalSplitter()->IsSplit());
    EXPECT_EQ(access().propGridViewMode(), 1);
    // 1000 ms / 25 updates per second = 40 ms.
    EXPECT_EQ(access().displayUpdateTimer().GetInterval(), 40);
    EXPECT_EQ(access().lastUpdateCheck().FormatISODate(), "2026-01-05");
    EXPECT_EQ(access().analysisNotebook()->GetSelection(), 3);
    EXPECT_FALSE(m_pFrame->IsQuickSetupShownOnDeviceOpen());
    // The flag lives in the one editor object of the process, so it stays false after this frame
    // is gone. TearDown() sets it back.
    EXPECT_FALSE(wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider);
    EXPECT_EQ(m_pFrame->GetMethodExecutionThread(), nullptr) << "synchronous method execution";
    // The usage mode is stored as text and matched to a radio item, whereas the processing mode on
    // the next line is stored as a number, with 0 for the "process all" item.
    EXPECT_TRUE(access().menuItem(miCapture_CaptureSettings_UsageMode_Automatic)->IsChecked());
    EXPECT_TRUE(access().menuItem(miCapture_DefaultImageProcessingMode_ProcessAll)->IsChecked());
    // A check of this run writes today's date and the version it holds.
    access().isUpdateCheckSucceeded() = true;
    closeFrameAndStore();

    // The loop covers the version entry as well: 3.7.9 was read, held by the frame and written
    // back together with the new date.
    for (const auto& [key, value] : keys)
        EXPECT_EQ(stored(key), value) << key;
    EXPECT_EQ(stored("/MainFrame/Help/LastCheck"), wxDateTime::Today().FormatISODate());
    // Entries of displays that do not exist in this run are neither rewritten nor deleted, so a
    // larger layout chosen later finds its settings again. Even a value that is no valid bool
    // survives.
    EXPECT_EQ(stored(displaySettingKey(2, "FitToScreen")), "kept");
    EXPECT_EQ(stored(displaySettingKey(5, "OverlayColour")), "kept too");
    // Display 2 was given one entry in the store. That a second one did not appear shows that
    // saving wrote nothing at all for it.
    EXPECT_EQ(stored(displaySettingKey(2, "ShowRequestInfos")), "<missing>");
    EXPECT_EQ(stored(displaySettingKey(0, "ScalingMode")), "<missing>");
}

TEST_F(FrameConfiguration, EditedValuesAreCorrectedOrIgnoredWithoutAMessage)
{
    // The entries cover several kinds of wrong value: a mode out of range (7), an unknown or empty
    // name, a name in the wrong case ("manual"), a word for a bool, a number of twenty digits that
    // fits no 64-bit integer, text that is no number, and an unusable colour and font. Today's
    // date as the last check keeps the weekly check from being due, so no request gets in the way.
    store({{"/MainFrame/Settings/propGridViewMode", "7"},
           {"/MainFrame/Settings/defaultDeviceInterfaceLayoutString", "Unknown"},
           {"/MainFrame/Settings/defaultAcquisitionStartStopBehaviourString", ""},
           {"/MainFrame/Settings/CaptureSettings_UsageMode", "manual"},
           {"/MainFrame/Help/AutoCheckForUpdatesWeekly", "True"},
           {"/MainFrame/Help/LastCheck", wxDateTime::Today().FormatISODate()},
           {"/MainFrame/Settings/displayPropsWithHexIndices", "1"},
           {"/MainFrame/Settings/useDisplayNameIfAvailable", "0"},
           // Hostile values: each keeps the frame's own.
           {"/MainFrame/Settings/displayUpdateFrequency", "0"},
           {"/MainFrame/selectedPage", "99"},
           {"/MainFrame/horizontalSplitter", "99999999999999999999"},
           {"/MainFrame/Settings/displayActive", "nan"},
           {"/MainFrame/Settings/showToolBar", wxString(10 * 1024, '7') + "x"},
           {"/MainFrame/Settings/UserExperience", "Wizard"},
           {displaySettingKey(0, "OverlayColour"), "no colour at all"},
           {displaySettingKey(0, "CustomOverlayFont"), "Sans 100000"}});
    // The default font depends on the platform, so it is taken from a running frame instead of
    // being written down. The lambda destroys that frame again and leaves m_pFrame to be set anew
    // below.
    const wxFont defaultFont = [this] {
        m_pFrame = createFrame();
        const wxFont font = access().displays().front()->GetCustomOverlayFont();
        destroyAllWindows();
        // Destroying the frame has switched logging off. Without this line the counter below would
        // see no record at all, and its zero would mean nothing.
        wxLog::EnableLogging(true);
        return font;
    }();
    // The optional gives the counter a shorter life than the test body: it covers the start of the
    // frame and nothing after it.
    std::optional<CountingLog> log(std::in_place);
    m_pFrame = createFrame();
    // Read out before reset(), which destroys the counter and puts the previous log target back
    // before the checks run.
    const int messages = log->messages();
    log.reset();
    EXPECT_EQ(messages, 0);

    // The stored 7 is replaced by 0, the standard view, and the matching radio item is checked, so
    // that the number and the menu agree.
    EXPECT_EQ(access().propGridViewMode(), 0);
    EXPECT_TRUE(access().menuItem(miSettings_PropGrid_ViewMode_StandardView)->IsChecked());
    // An unknown layout name ends as GenICam, and an empty start/stop behaviour as User. Saving
    // writes these names back, as the end of the test shows.
    EXPECT_TRUE(access().menuItem(miAction_DefaultDeviceInterface_GenICam)->IsChecked());
    EXPECT_TRUE(access().menuItem(miAction_DefaultAcquisitionStartStopBehaviour_User)->IsChecked());
    // As the menu was built: the first radio item.
    EXPECT_TRUE(access().menuItem(miCapture_CaptureSettings_UsageMode_Manual)->IsChecked());
    EXPECT_TRUE(access().autoCheckForUpdatesItem()->IsChecked());
    OptionsDlg* const pOptions = m_pFrame->GetOptionsDlg();
    EXPECT_TRUE(pOptions->GetCLBPropertyGrid()->IsChecked(OptionsDlg::pgDisplayPropertyIndicesAsHex));
    EXPECT_FALSE(pOptions->GetCLBPropertyGrid()->IsChecked(OptionsDlg::pgPreferDisplayNames));
    // The stored 0 ends as a rate of 5, and 1000 ms / 5 gives the timer interval of 200 ms. The
    // same 5 is what the save writes.
    EXPECT_EQ(access().displayRefreshRate(), 5);
    EXPECT_EQ(access().displayUpdateTimer().GetInterval(), 200);
    // Page 99 does not exist, so the notebook stays on its first page.
    EXPECT_EQ(access().analysisNotebook()->GetSelection(), 0);
    EXPECT_TRUE(access().displayActiveItem()->IsChecked());
    EXPECT_TRUE(access().upperToolBar()->IsShown());
    EXPECT_EQ(access().userExperienceCombo()->GetSelection(), 0);
    // "no colour at all" cannot be parsed, and the overlay colour remains white.
    EXPECT_EQ(access().displays().front()->GetOverlayColour(), *wxWHITE);
    EXPECT_EQ(wxToString(access().displays().front()->GetCustomOverlayFont()), wxToString(defaultFont));

    // The radio item checked now is what the next save writes; the options go back unchanged.
    access().menuItem(miCapture_CaptureSettings_UsageMode_Automatic)->Check(true);
    closeFrameAndStore();
    // Corrections reach the store: where an entry was out of range, unknown or empty, the value in
    // use replaces it, so the next start finds a valid one. The word "True" likewise comes back as
    // 1.
    EXPECT_EQ(stored("/MainFrame/Settings/CaptureSettings_UsageMode"), "Automatic");
    EXPECT_EQ(stored("/MainFrame/Settings/propGridViewMode"), "0");
    EXPECT_EQ(stored("/MainFrame/Settings/defaultDeviceInterfaceLayoutString"), "GenICam");
    EXPECT_EQ(stored("/MainFrame/Settings/defaultAcquisitionStartStopBehaviourString"), "User");
    EXPECT_EQ(stored("/MainFrame/Settings/displayPropsWithHexIndices"), "1");
    EXPECT_EQ(stored("/MainFrame/Settings/useDisplayNameIfAvailable"), "0");
    EXPECT_EQ(stored("/MainFrame/Settings/displayUpdateFrequency"), "5");
    EXPECT_EQ(stored("/MainFrame/Help/AutoCheckForUpdatesWeekly"), "1");
}

TEST_F(FrameConfiguration, LegacyStoreIsReadOnceAndMovedIntoTheDefaultStore)
{
    // The default store has to be empty on disk too, because settings found there would count as
    // an earlier start of this version.
    wxConfigBase::Get()->DeleteAll();
    delete wxConfigBase::Set(nullptr);
    {
        // The inner block ends the life of the legacy store's object, which writes its file,
        // before anything else opens that store.
        const std::unique_ptr<wxConfigBase> pLegacy = openLegacyStore(TesselinkFrame::s_previousAppName);
        // The values differ from the first start's defaults, for example a history depth of 77
        // against 20 and a left tool bar that is shown, so each one seen later must have come from
        // this store.
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, const char*>>{{"/MainFrame/x", "30"},
                                                              {"/MainFrame/y", "40"},
                                                              {"/MainFrame/w", "900"},
                                                              {"/MainFrame/h", "650"},
                                                              {"/MainFrame/maximized", "0"},
                                                              {"/MainFrame/displayCountX", "3"},
                                                              {"/MainFrame/Settings/propgrid_SplitterPosisiton", "222"},
                                                              {"/MainFrame/Settings/displayActive", "0"},
                                                              {"/MainFrame/Settings/showLeftToolBar", "1"},
                                                              {"/MainFrame/Settings/propGridViewMode", "1"},
                                                              {"/MainFrame/Settings/warnOnDamagedFirmware", "0"},
                                                              {"/MainFrame/Help/AutoCheckForUpdatesWeekly", "0"},
                                                              {"/Controls/InfoPlot/HistoryDepth", "77"},
                                                              {"/Controls/IntensityPlot/HistoryDepth", "555"},
                                                              {"/Wizards/QuickSetup/Show", "0"}})
            pLegacy->Write(key, wxString(value));
    }
    const std::unique_ptr<wxConfigBase> pCheck = openLegacyStore(TesselinkFrame::s_previousAppName);
    // Ends the test early if the entries did not reach the disk. Otherwise the frame would start
    // from its defaults, and the failures below would point to the wrong place.
    ASSERT_TRUE(hasLegacySettings(*pCheck, false));

    m_pFrame = createFrame();
    // The frame remembers that its settings came from the legacy store, and the second start at
    // the end of this test has to answer the opposite.
    EXPECT_TRUE(m_pFrame->LegacySettingsFound(false));
    EXPECT_EQ(access().displays().size(), 1u) << "the display counts come from the default store only";
    // The stored size is visible because maximized is 0 in the same store; a first start would
    // have filled the screen.
    EXPECT_EQ(m_pFrame->GetSize(), wxSize(900, 650));
    EXPECT_FALSE(m_pFrame->IsMaximized());
    EXPECT_FALSE(access().displays().front()->IsActive());
    EXPECT_TRUE(access().leftToolBar()->IsShown());
    EXPECT_EQ(access().propGridViewMode(), 1);
    EXPECT_FALSE(m_pFrame->GetOptionsDlg()->GetCLBWarnings()->IsChecked(OptionsDlg::wDamagedFirmware));
    EXPECT_EQ(access().plotHistoryDepthControl(false)->GetValue(), 77);
    EXPECT_FALSE(m_pFrame->IsQuickSetupShownOnDeviceOpen());
    closeFrameAndStore();

    // Opened again after the frame is gone, so it shows what is on disk. The argument true of
    // GetNumberOfEntries counts through the subgroups as well, and zero means the whole content
    // was removed.
    const std::unique_ptr<wxConfigBase> pLegacy = openLegacyStore(TesselinkFrame::s_previousAppName);
    EXPECT_FALSE(hasLegacySettings(*pLegacy, false));
    EXPECT_EQ(pLegacy->GetNumberOfEntries(true), 0u);
    // The values match what the legacy store held, with one exception: displayCountX is 1, the
    // count this run really used, and not the old 3.
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"/MainFrame/w", "900"},
                                                          {"/MainFrame/h", "650"},
                                                          {"/MainFrame/maximized", "0"},
                                                          {"/MainFrame/displayCountX", "1"},
                                                          {"/MainFrame/Settings/displayActive", "0"},
                                                          {"/MainFrame/Settings/showLeftToolBar", "1"},
                                                          {"/MainFrame/Settings/propGridViewMode", "1"},
                                                          {"/MainFrame/Settings/warnOnDamagedFirmware", "0"},
                                                          {"/MainFrame/Help/AutoCheckForUpdatesWeekly", "0"},
                                                          {"/Controls/InfoPlot/HistoryDepth", "77"},
                                                          // A plot page never shown moves its settings too.
                                                          {"/Controls/IntensityPlot/HistoryDepth", "555"},
                                                          {"/Wizards/QuickSetup/Show", "0"}})
        EXPECT_EQ(stored(key), value) << key;
    // The splitter position is one setting that does not arrive with its old value.
    EXPECT_NE(stored("/MainFrame/Settings/propgrid_SplitterPosisiton"), "222");

    // The next start reads the default store.
    m_pFrame = createFrame();
    // With the old store emptied, the migration cannot run again, and the left tool bar is still
    // shown because the setting now lives in the default store.
    EXPECT_FALSE(m_pFrame->LegacySettingsFound(false));
    EXPECT_TRUE(access().leftToolBar()->IsShown());
}

// A plot page gets its controls when it is first shown: the page selected at the start at once, another on its
// first selection, each with the settings the start read; a page built while the plots analyse at their own speed
// takes its own, while they analyse every image it does too.
TEST_F(FrameConfiguration, PlotPagesAreBuiltWhenFirstShownWithTheSettingsReadAtTheStart)
{
    // Page 7 is chosen as the start page, and the settings of three other pages are prepared so
    // that each can be followed to the moment its page is built.
    store({{"/MainFrame/selectedPage", "7"},
           {"/Controls/VectorScope/GridStepsX", "12"},
           {"/Controls/PixelHistogram/AOIFullMode", "1"},
           {"/Controls/PixelHistogram/AOIw", "320"},
           {"/Controls/PixelHistogram/DisplayMethod", "1"},
           {"/Controls/HorizontalLineProfile/UpdateSpeed", "9"},
           {"/Controls/HorizontalLineProfile/DisplayMethod", "1"},
           {"/Controls/VerticalLineProfile/UpdateSpeed", "8"}});
    // Writes the entries to the file and makes the frame start with a freshly read configuration
    // object.
    delete wxConfigBase::Set(nullptr);
    m_pFrame = createFrame();
    for (int slot = 1; slot < kAnalysisPlotSlotCount; ++slot)
        EXPECT_TRUE(access().analysisPlotPage(slot)->GetChildren().empty()) << "slot " << slot;
    ASSERT_FALSE(access().analysisPlotPage(7)->GetChildren().empty());
    // The plot index is one less than the notebook page, since page 0 holds no plot: page 7 is
    // plot 6, and page 1 further down is plot 0.
    EXPECT_EQ(access().selectedAnalysisPlot(), 6);
    EXPECT_EQ(access().analysisControls(7).pSCGridStepsX->GetValue(), 12);

    // The store changes meanwhile: the page shows what the start read.
    wxConfigBase::Get()->Write("/Controls/PixelHistogram/AOIw", 100);
    // Turning to page 1 builds its controls. The pending events are handled before the page is
    // examined.
    access().analysisNotebook()->SetSelection(1);
    pumpPending();
    ASSERT_FALSE(access().analysisPlotPage(1)->GetChildren().empty());
    EXPECT_EQ(access().selectedAnalysisPlot(), 0);
    // The reference is used again near the end, where a change to this control has to reach the
    // store.
    ImageAnalysisPlotControls& pixel = access().analysisControls(1);
    EXPECT_TRUE(pixel.pCBAOIFullMode->GetValue());
    EXPECT_TRUE(pixel.pPlot->IsAOIFullMode());
    // In full mode the width cannot be edited, yet the control still has to hold the stored 320,
    // because its value is what a save writes.
    EXPECT_FALSE(pixel.pSCAOIw->IsEnabled());
    EXPECT_EQ(pixel.pSCAOIw->GetValue(), 320);
    // The notebook page and the plot's own method are checked separately, as the setting has to
    // reach both.
    EXPECT_EQ(pixel.pNBDisplayMethod->GetSelection(), 1);
    EXPECT_EQ(pixel.pPlot->GetDisplayMethod(), PlotCanvasImageAnalysis::dmNumerical);

    // Built unseen, a page leaves the keyboard focus where it is, though its method notebook turns.
    wxWindow* const pDisplay = access().displays().front();
    pDisplay->SetFocus();
    // Focus may arrive only after events have been handled, so the test waits for it. Checking the
    // focus later would prove nothing if the display had not held it first.
    ASSERT_TRUE(pumpUntil([pDisplay] { return wxWindow::FindFocus() == pDisplay; }));
    // Neither page 2 nor page 3 has been selected so far. Setting the update frequencies needs
    // their plots, and so builds them without showing them. With true, each plot takes the speed
    // of its own control, here the stored 9.
    m_pFrame->SetupUpdateFrequencies(true);
    EXPECT_EQ(access().analysisControls(2).pPlot->GetUpdateFrequency(), 9);
    // The stored method turns the inner notebook to its second page, which is the step that could
    // pull the focus away from the display.
    EXPECT_EQ(access().analysisControls(2).pNBDisplayMethod->GetSelection(), 1);
    EXPECT_EQ(wxWindow::FindFocus(), pDisplay);
    m_pFrame->SetupUpdateFrequencies(false);
    // With false, the plot analyses every image, a frequency of 1, while the control goes on
    // showing the stored 8. The user's setting is therefore not lost when the mode changes back.
    EXPECT_EQ(access().analysisControls(3).pSCUpdateSpeed->GetValue(), 8);
    EXPECT_EQ(access().analysisControls(3).pPlot->GetUpdateFrequency(), 1);

    // Three values now compete: 320 read at the start, 100 written to the store meanwhile, and 300
    // in the control. The save has to take the control's, although that control is disabled.
    pixel.pSCAOIw->SetValue(300);
    closeFrameAndStore();
    EXPECT_EQ(stored("/Controls/PixelHistogram/AOIw"), "300");
    EXPECT_EQ(stored("/Controls/VectorScope/GridStepsX"), "12");
    // The speed saved is the control's 9, although the last call made the plots analyse every
    // image. The effective frequency must not end up in the store.
    EXPECT_EQ(stored("/Controls/HorizontalLineProfile/UpdateSpeed"), "9");
}

TEST_F(FrameConfiguration, WindowRecordsWriteSizesWhenPositiveAndMaximizedForTopLevelWindowsOnly)
{
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "record");
    auto* pChild = new wxPanel(pFrame, wxID_ANY, wxPoint(7, 9), wxSize(0, 0));
    showAndPaint(pFrame);
    // A frame stretches its one child over the client area when it is shown, so the size of zero
    // given to the constructor is gone by now and has to be set again.
    pChild->SetSize(7, 9, 0, 0);
    // The second argument becomes the group of the record, as the "/Child/..." keys below show.
    FramePositionStorage::Save(pChild, "Child");
    // Flushed at once: the file on disk has it.
    wxFileConfig file(wxEmptyString, wxEmptyString, (homePath() / ".Tesselink").string(), wxEmptyString,
                      wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(file.Read("/Child/x", wxString()), "7");
    EXPECT_EQ(file.Read("/Child/y", wxString()), "9");
    // A size of 0 is left out, so a restored window cannot come back without any area. The
    // position is written regardless.
    EXPECT_FALSE(file.HasEntry("/Child/w"));
    EXPECT_FALSE(file.HasEntry("/Child/h"));
    // A panel is no top-level window and has no maximized state to record.
    EXPECT_FALSE(file.HasEntry("/Child/maximized"));

    pFrame->SetSize(wxRect(20, 30, 300, 200));
    // The window manager may apply the new size later, so saving at once could record the old one.
    ASSERT_TRUE(pumpUntil([&] { return pFrame->GetSize() == wxSize(300, 200); }));
    FramePositionStorage::Save(pFrame, "Frame");
    // The first object read the file when it was created and does not follow later changes, so a
    // new one is needed for the second record.
    wxFileConfig reread(wxEmptyString, wxEmptyString, (homePath() / ".Tesselink").string(), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(reread.Read("/Frame/w", wxString()), "300");
    EXPECT_EQ(reread.Read("/Frame/h", wxString()), "200");
    EXPECT_EQ(reread.Read("/Frame/maximized", wxString()), "0");
}

// Whether the data's buffer holds pixel data (read by value: the record is packed).
bool hasPixels(const RequestData& data)
{
    // Data can lack pixels in two ways, without a buffer or with a buffer whose pointer is null,
    // and both give false.
    const ImageBuffer* const pBuffer = data.image.getBuffer();
    if (pBuffer == nullptr)
        return false;
    const void* const pPixels = pBuffer->vpData;
    return pPixels != nullptr;
}

// The frame with the simulated camera opened through its device handler.
class FrameShutDown : public FrameConfiguration
{
protected:
    // The handlers are bound before the driver is opened, so no event of the capture is missed. A
    // test starts with the camera open but not live.
    void SetUp() override
    {
        FrameConfiguration::SetUp();
        m_pFrame = createFrame();
        // wx tries the handler bound last first, and without Skip() the event goes no further. An
        // image is therefore counted but not shown, and the test calls UpdateData() itself when it
        // wants one on the display.
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        // The thread comes back through the third argument; the other two results are not needed.
        m_pCamera = handler.GetActiveDevice(nullptr, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pThread, nullptr);
    }
    void TearDown() override
    {
        // Events still queued by the capture are delivered while the frame and the counter of the
        // bound handler exist.
        pumpPending();
        FrameConfiguration::TearDown();
    }
    // Brings the menu item into a known state, chosen by each caller to differ from what the next
    // call should produce. The tool bar button is not touched.
    void setAcquire(bool isEnabled, bool isChecked)
    {
        access().acquireItem()->Enable(isEnabled);
        access().acquireItem()->Check(isChecked);
    }

    // This pointer and the thread below come from the device handler, which closing the frame
    // destroys. After Close() the test asks a DeviceManager for the camera instead.
    va::Device* m_pCamera = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_readyEvents = 0;
};

TEST_F(FrameShutDown, SingleCaptureEndAndCloseWhileLive)
{
    // Nothing pending: nothing changes.
    setAcquire(false, true);
    // The state set above, disabled and checked, is the exact opposite of what the next step ends
    // with, so a call that ignored the flag would show.
    access().isSingleCaptureInProgress() = false;
    m_pFrame->ReEnableSingleCapture();
    EXPECT_FALSE(access().acquireItem()->IsEnabled());
    EXPECT_TRUE(access().acquireItem()->IsChecked());

    // Pending with the camera open and present: enabled, as the live state says.
    access().isSingleCaptureInProgress() = true;
    m_pFrame->ReEnableSingleCapture();
    EXPECT_FALSE(access().isSingleCaptureInProgress());
    EXPECT_TRUE(access().acquireItem()->IsEnabled());
    // Unchecked because the camera is not live, although the item was checked before the call.
    EXPECT_FALSE(access().acquireItem()->IsChecked());
    EXPECT_TRUE(access().upperToolBar()->GetToolEnabled(miAcquire));

    // Reading "State" fails: logged, disabled, nothing leaves.
    access().logWindow()->Clear();
    setAcquire(true, false);
    access().isSingleCaptureInProgress() = true;
    {
        // While this object lives, reading the camera's state property fails with the error for
        // missing read rights. The count of failed calls shows that the read was really tried and
        // that the test did not pass by taking another way.
        const ScopedPropertyReadFailure failure(m_pCamera->state.hObj(), va::ENoReadRights::kErrorCode);
        EXPECT_NO_THROW(m_pFrame->ReEnableSingleCapture());
        EXPECT_GE(ScopedPropertyReadFailure::failedCalls(), 1);
    }
    // The pending flag is cleared on failure too, so a failed read does not leave the frame
    // waiting for a capture that has ended.
    EXPECT_FALSE(access().isSingleCaptureInProgress());
    EXPECT_FALSE(access().acquireItem()->IsEnabled());
    EXPECT_FALSE(access().upperToolBar()->GetToolEnabled(miAcquire));
    EXPECT_NE(access().logWindow()->GetValue().find("ReEnableSingleCapture"), wxString::npos)
        << access().logWindow()->GetValue();

    // Live with an image on the display; closing ends it before any window goes.
    ASSERT_TRUE(m_pThread->SetLiveMode(true, true));
    // Waits for a real image from the capture thread, since the next call needs something to show.
    ASSERT_TRUE(pumpUntil([this] { return m_readyEvents > 0; }));
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    // A precondition for the end of this test: if no pixels had been there, finding none after the
    // close would prove nothing.
    ASSERT_TRUE(hasPixels(access().displayData().front()));
    ImageCanvas* const pCanvas = access().displays().front();
    // The canvas goes with the frame after this test body: the handler must not reach into its stack.
    const auto pIsCanvasDestroyed = std::make_shared<bool>(false);
    pCanvas->Bind(wxEVT_DESTROY, [pIsCanvasDestroyed](wxWindowDestroyEvent& event) {
        *pIsCanvasDestroyed = true;
        // Lets the event go on to the handlers wx and the canvas have for it.
        event.Skip();
    });
    // Closed while the camera is still delivering images. No events are pumped between here and
    // the checks, so the frame object is still there to be asked.
    m_pFrame->Close(true);
    EXPECT_FALSE(*pIsCanvasDestroyed);
    EXPECT_FALSE(access().devicePropertyHandlerOwner());
    const va::DeviceManager manager;
    // The camera is still listed after the close, and it has to be closed although it was live a
    // moment ago.
    va::Device* const pCamera = manager.getDevice(va::dmdsmSerial, "VD000001");
    ASSERT_NE(pCamera, nullptr);
    EXPECT_FALSE(pCamera->isOpen());
    // Each display's data must have let go of its image, and -1 marks it as belonging to no
    // request.
    for (const RequestData& data : access().displayData()) {
        EXPECT_FALSE(hasPixels(data));
        EXPECT_EQ(data.requestNr, -1);
    }

    // Without an active device a pending capture disables and unchecks the command.
    setAcquire(true, true);
    access().isSingleCaptureInProgress() = true;
    m_pFrame->ReEnableSingleCapture();
    EXPECT_FALSE(access().acquireItem()->IsEnabled());
    EXPECT_FALSE(access().acquireItem()->IsChecked());
    EXPECT_FALSE(access().upperToolBar()->GetToolState(miAcquire));
}

TEST_F(FrameConfiguration, ScreenshotShowsSixDisplaysAboveTheAnalysisTabsRightOfTheLeftBar)
{
    // Three columns and two rows make six displays. The property grid is hidden to leave the width
    // to them, and the log window is shown so that the analysis part appears below.
    store({{"/MainFrame/displayCountX", "3"},
           {"/MainFrame/displayCountY", "2"},
           {"/MainFrame/Settings/displayLogWindow", "1"},
           {"/MainFrame/Settings/showLeftToolBar", "1"},
           {"/MainFrame/Settings/displayActive", "1"},
           {"/MainFrame/Settings/displayPropGrid", "0"},
           {"/MainFrame/maximized", "0"}});
    m_pFrame = createFrame();
    wxWindow* const pRoot = access().mainPanel();
    // Before the first layout the canvases are only a few pixels wide, and a picture taken then
    // would not show the arrangement.
    ASSERT_TRUE(pumpUntil([&] { return access().displays().front()->GetClientSize().GetWidth() > 20; }));
    const wxImage shot = takeScreenshot(pRoot, "restored");
    const std::vector<ImageCanvas*>& displays = access().displays();
    ASSERT_EQ(displays.size(), 6u);
    // All rectangles are relative to the main panel, the same origin as the picture, so they can
    // be used directly as pixel positions.
    const wxRect notebook = rectIn(access().analysisNotebook(), pRoot);
    const wxRect leftBar = rectIn(access().leftToolBar(), pRoot);
    ASSERT_TRUE(access().leftToolBar()->IsShown());
    // Without this split the notebook would not be below the displays, and the comparisons in the
    // loop would have no meaning.
    ASSERT_TRUE(access().horizontalSplitter()->IsSplit());
    const wxColour grey(200, 200, 200);
    for (size_t i = 0; i < displays.size(); ++i) {
        const wxRect rect = rectIn(displays[i], pRoot);
        EXPECT_GT(rect.width, 20) << i;
        EXPECT_GT(rect.height, 20) << i;
        // GetBottom() is the last row inside the rectangle, so a display that ends directly above
        // the notebook passes.
        EXPECT_LE(rect.GetBottom(), notebook.GetTop()) << i;
        EXPECT_GT(rect.GetLeft(), leftBar.GetRight()) << i;
        // A display without an image shows the panel's grey under its darker hatch.
        int hatchPixels = 0;
        for (int y = rect.y; y < rect.GetBottom(); y += 2)
            for (int x = rect.x; x < rect.GetRight(); x += 2) {
                const wxColour colour = pixelAt(shot, wxPoint(x, y));
                // Counts neutral greys from 0x80 to 0xC7. The panel's own grey of 200 is 0xC8 and
                // falls just outside, so a plain empty area gives no count.
                if (colour.Red() == colour.Green() && colour.Green() == colour.Blue() && colour.Red() >= 0x80 &&
                    colour.Red() < 0xC8)
                    ++hatchPixels;
            }
        // Steps of 2 in both directions sample a quarter of the pixels, and more than a tenth of
        // those must be hatch. A display of 200 by 100 gives 5000 samples and needs over 500.
        EXPECT_GT(hatchPixels, rect.width * rect.height / 4 / 10) << i;
    }
    // Three in a row, two rows, the panel's grey between them.
    const wxRect r0 = rectIn(displays[0], pRoot);
    // The displays are numbered row by row: 0 and 1 share the first row, and 3 starts the second
    // one, straight below 0.
    const wxRect r1 = rectIn(displays[1], pRoot);
    const wxRect r3 = rectIn(displays[3], pRoot);
    EXPECT_EQ(r0.y, r1.y);
    EXPECT_EQ(r0.x, r3.x);
    EXPECT_GT(r3.y, r0.GetBottom());
    // Two pixels right of the first display, at half its height, lies the gap to its neighbour.
    EXPECT_TRUE(hasColour(shot, wxPoint(r0.GetRight() + 2, r0.y + r0.height / 2), grey, 2));
    // The tool bar's tools are drawn left of the displays.
    const wxColour barBackground = pixelAt(shot, wxPoint(leftBar.x + 1, leftBar.GetBottom() - 1));
    // At least about a twentieth of the area must differ from the background for tools to count as
    // drawn. A bar 40 wide and 200 or more high gives 8000 pixels, of which fewer than 7600 may
    // match. The height is capped at 200 so that the empty lower part of a long bar does not hide
    // the tools.
    EXPECT_LT(
        countPixels(shot, wxRect(leftBar.x, leftBar.y, leftBar.width, std::min(leftBar.height, 200)), barBackground, 8),
        leftBar.width * std::min(leftBar.height, 200) * 95 / 100);
    // The notebook shows the "Output" page's tab row below the displays.
    EXPECT_GT(notebook.height, 100);
}

} // namespace
} // namespace frameConfigurationGuiTest
