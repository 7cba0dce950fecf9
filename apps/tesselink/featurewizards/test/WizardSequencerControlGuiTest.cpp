// The sequencer wizard over the scripted sequencer camera, with a real main frame as its parent: its pages, the set
// management, page switching, storing and the checks' colours, as the user sees them.
#include "WizardSequencerControl.h"

#include "ClippedWindows.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkGuiTest.h"
#include "WizardSequencerTestDevice.h"
#include "privateNetwork.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Gives the tests the wizard's controls and state without going through the screen. It holds a
// reference and no state of its own, so a copy is cheap, but it must not be used after the wizard
// is destroyed.
class WizardSequencerControlTestAccess
{
public:
    explicit WizardSequencerControlTestAccess(WizardSequencerControl& wizard) : m_wizard(wizard) {}
    wxNotebook* notebook() { return m_wizard.pNBSequencerSets_; }
    // at() throws for a set without a page, so a wrong number ends the test instead of adding an
    // empty entry.
    WizardSequencerControl::SequencerSetControls& set(long long setNr) { return *m_wizard.setControls_.at(setNr); }
    // The numbers come in the iteration order of setControls_. The tests compare them with
    // ascending lists, even after set 2 was added later than set 3.
    std::vector<long long> sets() const
    {
        std::vector<long long> numbers;
        for (const auto& entry : m_wizard.setControls_)
            numbers.push_back(entry.first);
        return numbers;
    }
    // Finds the box by its visible label. The result is null when no label matches, and the
    // callers here dereference it directly, so they must pass the label of an existing feature.
    wxCheckBox* checkBox(const wxString& label)
    {
        for (const auto& entry : m_wizard.featureCheckBoxes_)
            if (entry.second->GetLabel() == label)
                return entry.second;
        return nullptr;
    }
    wxStaticText* errorText() { return m_wizard.pErrorText_; }
    long long startingSet() const { return m_wizard.startingSet_; }

private:
    WizardSequencerControl& m_wizard;
};

namespace {

namespace va = Vexlor::acquire;
namespace wst = wizardsequencertest;

// Sends the toolkit's event of a control, processed now.
void sendSequencerSpinEvent(wxSpinCtrl* pSpin, int value)
{
    // SetValue() changes the number without sending an event, so the event that a user's click
    // would cause is built by hand below.
    pSpin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, pSpin->GetId());
    event.SetEventObject(pSpin);
    event.SetPosition(value);
    // The handlers run inside this call, so a test can check their effects as soon as the helper
    // returns.
    pSpin->ProcessWindowEvent(event);
}

void sendSequencerTextEvent(wxComboBox* pComboBox, const wxString& text)
{
    // ChangeValue() sends no wxEVT_TEXT, unlike SetValue() on a text field, so the handler runs
    // once, for the event made below.
    pComboBox->ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT, pComboBox->GetId());
    event.SetEventObject(pComboBox);
    event.SetString(text);
    pComboBox->ProcessWindowEvent(event);
}

void toggleSequencerCheckBox(wxCheckBox* pCheckBox)
{
    // The box is switched before the event is filled, because the event has to carry the new
    // state.
    pCheckBox->SetValue(!pCheckBox->IsChecked());
    wxCommandEvent event(wxEVT_CHECKBOX, pCheckBox->GetId());
    event.SetEventObject(pCheckBox);
    event.SetInt(pCheckBox->IsChecked() ? 1 : 0);
    pCheckBox->ProcessWindowEvent(event);
}

class WizardSequencerControlGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // The skip returns before the base class is set up. GoogleTest still calls TearDown()
        // afterwards, so TearDown() has to cope with an empty wizard, manager and camera.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        // The order matters. The wizard uses the frame and the device, so it goes before both. The
        // windows and the global storage follow, then the device manager, and the camera goes last
        // so that the driver has its counterpart until the manager is gone.
        m_pWizard.reset();
        destroyAllWindows();
        delete GlobalDataStorage::Instance();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_camera.reset();
    }

    // The camera; its registers may be scripted before open().
    ScriptedGenICamCamera& camera(const wst::SequencerDeviceOptions& options = {})
    {
        // emplace() builds the camera from these options, so they must be complete here; changing
        // them afterwards does not alter the script.
        m_options = options;
        m_camera.emplace(wst::sequencerScript(options));
        // Every feature is part of the sets but ReverseX.
        for (uint32_t i = 0; i < 3; ++i)
            wst::setSequencerRegister(*m_camera, wst::kFeatureEnableTable + 4 * i, 1);
        return *m_camera;
    }
    // The sets 0 -> 1 -> ... -> count-1 -> 0 over path 0 ("ExposureEnd"); path 1 leads nowhere new.
    void chainSets(long long count)
    {
        // The modulo closes the ring: with count 3 the next sets are 1, 2 and 0. With count 1, set
        // 0 leads to itself.
        for (long long set = 0; set < count; ++set) {
            // The last argument is the register value of the trigger source; among the default
            // sources 1 is "ExposureEnd". Path 1 leads from a set back to itself, so it makes no
            // further set reachable.
            wst::setSequencerPath(*m_camera, set, 0, static_cast<uint32_t>((set + 1) % count), 1);
            wst::setSequencerPath(*m_camera, set, 1, static_cast<uint32_t>(set), 1);
        }
    }
    // The frame, the device opened and the wizard made on it.
    WizardSequencerControl& wizard(unsigned long displayCount = 1, const std::map<long long, long>& table = {})
    {
        // The frame comes first because it is the wizard's parent. camera() must have run before
        // this method, otherwise the device search below finds no scripted camera.
        m_pFrame = createFrame();
        m_manager.emplace();
        m_pDev = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // Throwing ends the test with a clear message before the null pointer can be used.
        if (m_pDev == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The interface layout is chosen before the device is opened, and SequencerControl is
        // built on the open device.
        m_pDev->interfaceLayout.write(va::dilGenICam);
        m_pDev->open();
        const va::GenICam::SequencerControl sc(m_pDev);
        // In the GenICam naming convention the sequencer sets can be edited while the
        // configuration mode is on, so it is switched on before the wizard reads and writes them.
        sc.sequencerConfigurationMode.writeS("On");
        // The fixture owns the dialog although the frame is its parent window. A wxWidgets parent
        // deletes its remaining children, so the dialog has to be reset before the frame is
        // destroyed.
        m_pWizard = std::make_unique<WizardSequencerControl>(m_pFrame, "Sequencer Control For Device GC000167", m_pDev,
                                                             displayCount, table);
        return *m_pWizard;
    }
    WizardSequencerControlTestAccess access() { return WizardSequencerControlTestAccess(*m_pWizard); }
    wxWindow* button(int id) { return m_pWizard->FindWindow(id); }
    // SetSelection() sends the page change events, where ChangeSelection() would not. The wizard's
    // saving of the old set and loading of the new one therefore runs here as it does for a user.
    void selectPage(size_t page) { access().notebook()->SetSelection(page); }
    // The accesses of GCWritePort to address since the call log was last read through here.
    std::vector<std::string> writesSinceMark()
    {
        // The call log holds the writes since the camera was made; m_writeMark tells where the
        // unread part starts.
        const std::vector<zv::test::AccessRecord> all = m_camera->client().accesses("GCWritePort");
        std::vector<std::string> texts;
        // The driver may write a register more than once per feature write: a run of writes to one register counts
        // as its last value.
        for (size_t i = m_writeMark; i < all.size(); ++i) {
            const std::string text = describeSequencerWrite(all[i]);
            const std::string name = text.substr(0, text.find('='));
            // Commands are not merged, since two saves in a row are two actions although both read
            // "SetSave=1".
            const bool isCommand = name == "SetSave" || name == "SetLoad";
            // A run is recognised by the name before '='. For the tables this name leaves out the
            // set and the path.
            if (!texts.empty() && texts.back().substr(0, texts.back().find('=')) == name && !isCommand)
                texts.back() = text;
            else
                texts.push_back(text);
        }
        // Moving the mark to the end makes the next call return later writes alone.
        m_writeMark = all.size();
        return texts;
    }
    // Reads the log and drops the result, so that the writes made while the wizard was built do
    // not show up in a test's list.
    void markWrites() { writesSinceMark(); }
    // Turns one port write into "name=value", which lets a test compare a whole sequence as
    // readable text.
    static std::string describeSequencerWrite(const zv::test::AccessRecord& record)
    {
        // The bytes are joined with the lowest first: 2A 00 00 00 gives 42. The cast to uint8_t
        // keeps a byte of 80 or more from being sign-extended into the higher bits. Bytes after
        // the fourth are ignored.
        uint32_t value = 0;
        for (size_t i = 0; i < record.bytes.size() && i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(record.bytes[i])) << (8 * i);
        // Here record.number is the register address. A table covers 0x1000 addresses from its
        // start, and the end is excluded, so the address right behind it does not count.
        const auto in = [&](uint64_t table) { return record.number >= table && record.number < table + 0x1000; };
        std::string name = "0x" + std::to_string(record.number);
        if (record.number == SCRIPTED_SEQUENCER_SET_SELECTOR)
            name = "SetSelector";
        else if (record.number == SCRIPTED_SEQUENCER_SET_LOAD)
            name = "SetLoad";
        else if (record.number == SCRIPTED_SEQUENCER_SET_SAVE)
            name = "SetSave";
        else if (record.number == wst::kPathSelectorRegister)
            name = "PathSelector";
        else if (record.number == wst::kSetStartRegister)
            name = "SetStart";
        else if (in(wst::kSetNextTable))
            name = "SetNext";
        else if (in(wst::kTriggerSourceTable))
            name = "TriggerSource";
        else if (in(wst::kTriggerActivationTable))
            name = "TriggerActivation";
        return name + "=" + std::to_string(value);
    }
    // The grid row of the feature on set's page; fails the test when there is none.
    wxPGProperty* row(long long set, const char* pName)
    {
        wxPGProperty* const pRow = access().set(set).pPropGrid->GetPropertyByName(pName);
        // GoogleTest reports the exception as a failure, so callers can use the returned row
        // without a null check.
        if (pRow == nullptr)
            throw std::runtime_error(std::string("no row ") + pName + " on the page of set " + std::to_string(set));
        return pRow;
    }

    wst::SequencerDeviceOptions m_options;
    // Optional because the script depends on the options of the single test; it stays empty until
    // camera() is called.
    std::optional<ScriptedGenICamCamera> m_camera;
    std::optional<va::DeviceManager> m_manager;
    // Belongs to m_manager and becomes invalid when that is reset.
    va::Device* m_pDev = nullptr;
    TesselinkFrame* m_pFrame = nullptr;
    std::unique_ptr<WizardSequencerControl> m_pWizard;
    // Index of the first record in the write log that no test has read yet.
    size_t m_writeMark = 0;
};

TEST_F(WizardSequencerControlGuiTest, PagesShowTheReachableSetsWithTheirPathsAndFeatures)
{
    wst::SequencerDeviceOptions options;
    // ReverseX can be selected as a feature of the sets, but camera() enables the first three
    // entries alone, so it starts unchecked.
    options.extraSelectorEntries = {"ReverseX"};
    camera(options);
    chainSets(3);
    // Changes the stored copy of set 1 and not the live register, so 42 can reach the grid only if
    // the wizard loads set 1 while it builds the pages.
    wst::setStoredSequencerValue(*m_camera, 1, wst::kGainRegister, 42);
    WizardSequencerControl& dialog = wizard();
    WizardSequencerControlTestAccess a = access();
    ASSERT_EQ(a.sets(), (std::vector<long long>{0, 1, 2}));
    wxNotebook* const pNotebook = a.notebook();
    ASSERT_EQ(pNotebook->GetPageCount(), 3u);
    EXPECT_EQ(pNotebook->GetPageText(2), "Set 2");
    EXPECT_EQ(pNotebook->GetPage(2)->GetName(), "Set 2");
    EXPECT_EQ(pNotebook->GetPage(2)->GetId(), 6015);
    EXPECT_EQ(a.set(2).pPropGrid->GetId(), 6015 + 3);
    WizardSequencerControl::SequencerSetControls& set1 = a.set(1);
    ASSERT_EQ(set1.nextSetControls.size(), 2u);
    EXPECT_EQ(set1.nextSetControls[0]->GetValue(), 2);
    // The limit follows the highest set number of the device, not the number of pages: three sets
    // are shown, yet 3 can be entered.
    EXPECT_EQ(set1.nextSetControls[0]->GetMax(), 3);
    ASSERT_EQ(set1.triggerSourceControls.size(), 2u);
    EXPECT_EQ(set1.triggerSourceControls[0]->GetValue(), "ExposureEnd");
    EXPECT_EQ(set1.triggerSourceControls[0]->GetCount(), 4u);
    EXPECT_EQ(set1.triggerActivationControls.size(), 2u);
    // The rows of the three features of the sets, each with the value its set stores.
    ASSERT_NE(row(1, "Gain"), nullptr);
    EXPECT_EQ(row(1, "Gain")->GetValueAsString(), "42");
    EXPECT_TRUE(row(1, "ExposureTime")->IsVisible());
    // Both the integer and the floating-point row must use the application's own spin editor in
    // place of the grid's default one.
    EXPECT_EQ(row(1, "Gain")->GetEditorClass(), wxPGCustomSpinCtrlEditor_HOBJ::Instance()->m_pRegisteredEditor);
    EXPECT_EQ(row(1, "ExposureTime")->GetEditorClass(), wxPGCustomSpinCtrlEditor_HOBJ::Instance()->m_pRegisteredEditor);
    // A boolean feature that is not part of the sets: a check-box row, hidden.
    EXPECT_NE(dynamic_cast<wxBoolProperty*>(row(1, "ReverseX")), nullptr);
    // The row exists even though it is hidden, so checking the feature later has something to
    // show.
    EXPECT_FALSE(row(1, "ReverseX")->IsVisible());
    EXPECT_FALSE(a.checkBox("ReverseX")->IsChecked());
    EXPECT_EQ(set1.pDisplayComboBox->GetValue(), "Display 0");
    EXPECT_EQ(a.errorText()->GetLabel(), "") << "no checks at construction";
    EXPECT_EQ(a.startingSet(), 0);

    // The dialog must be laid out and painted before the search for clipped windows and the
    // screenshot mean anything.
    showAndPaint(&dialog);
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>());
    takeScreenshot(&dialog, "threeSets");
    dialog.Hide();
}

TEST_F(WizardSequencerControlGuiTest, InvalidNextSetColoursItsSpinControlAndNamesItInTheErrorLine)
{
    wst::SequencerDeviceOptions options;
    // Raises the device's limit so that the spin control accepts 7, although the chain below makes
    // pages for sets 0 to 2 alone.
    options.maxSetNr = 7;
    camera(options);
    chainSets(3);
    WizardSequencerControl& dialog = wizard();
    showAndPaint(&dialog);
    selectPage(1);
    wxSpinCtrl* const pSpin = access().set(1).nextSetControls[0];
    sendSequencerSpinEvent(pSpin, 7);
    EXPECT_EQ(access().errorText()->GetLabel(), "Set 1: 'Next Set' Points To An Invalid Set (Set 7)!");
    EXPECT_EQ(pSpin->GetBackgroundColour(), wxColour(239, 123, 135));
    // The theme draws the background over a lighter base: a clearly red tint where white was, once repainted.
    const wxRect spin = rectIn(pSpin, &dialog);
    // A small patch near the left edge of the field, at half its height. GetBottom() and
    // GetRight() name the last row and column inside the rectangle, so the loops below with '<'
    // visit 5 x 5 = 25 pixels.
    const wxRect field(spin.x + 3, spin.y + spin.height / 2 - 3, 6, 6);
    const auto tintedPixels = [&](const wxImage& image) {
        int tinted = 0;
        for (int y = field.y; y < field.GetBottom(); ++y)
            for (int x = field.x; x < field.GetRight(); ++x) {
                const wxColour pixel = pixelAt(image, wxPoint(x, y));
                // White gives differences of 0 and is not counted. The full colour 239, 123, 135
                // gives 116 and 104, so the limits 25 and 20 leave room for the lighter mix drawn
                // by the theme.
                tinted += pixel.Red() - pixel.Green() > 25 && pixel.Red() - pixel.Blue() > 20 ? 1 : 0;
            }
        return tinted;
    };
    wxImage shot;
    // The repaint may come later than the event, so a new screenshot is taken until more than 20
    // of the 25 pixels are tinted. The image lives outside the lambda so that the failure message
    // can show the last one.
    EXPECT_TRUE(pumpUntil([&] {
        shot = takeScreenshot(&dialog, "nextSetSeven");
        return tintedPixels(shot) > 20;
    })) << describe(pixelAt(shot, field.GetPosition()));
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>());

    // Set 2 has a page, so the same check now passes and the error line must be emptied again.
    sendSequencerSpinEvent(pSpin, 2);
    EXPECT_EQ(access().errorText()->GetLabel(), "");
    dialog.Hide();
}

// One device variant and the controls expected for it. The grid shrinks from 6 to 4 columns
// without a trigger activation, but it keeps 6 when just the list of sources is empty.
struct PathLayoutCase
{
    const char* name;
    bool hasActivation;
    bool isPathSelectorReadOnly;
    bool hasSources;
    size_t pathRows;
    size_t sourceBoxes;
    size_t activationBoxes;
    int columns;
};

class WizardSequencerPathLayout : public WizardSequencerControlGuiTest,
                                  public ::testing::WithParamInterface<PathLayoutCase>
{
};

TEST_P(WizardSequencerPathLayout, RowsAndColumnsFollowTheDevice)
{
    const PathLayoutCase& c = GetParam();
    wst::SequencerDeviceOptions options;
    options.hasTriggerActivation = c.hasActivation;
    options.isPathSelectorReadOnly = c.isPathSelectorReadOnly;
    if (!c.hasSources)
        options.triggerSources.clear();
    camera(options);
    wizard();
    // No path is scripted in this test, and the page of set 0 is expected all the same.
    WizardSequencerControl::SequencerSetControls& set0 = access().set(0);
    EXPECT_EQ(set0.nextSetControls.size(), c.pathRows);
    EXPECT_EQ(set0.triggerSourceControls.size(), c.sourceBoxes);
    EXPECT_EQ(set0.triggerActivationControls.size(), c.activationBoxes);
    wxFlexGridSizer* pGrid = nullptr;
    // The box of a wxStaticBoxSizer names that sizer as its containing sizer, so the path grid is
    // found among the sizers nested in it. The last nested sizer visited decides, and pGrid is
    // null if that one is no flex grid.
    for (wxWindow* pChild : set0.pPanel->GetChildren())
        if (auto* pBox = dynamic_cast<wxStaticBox*>(pChild); pBox != nullptr && pBox->GetContainingSizer() != nullptr)
            for (wxSizerItem* pItem : pBox->GetContainingSizer()->GetChildren())
                if (pItem->IsSizer())
                    pGrid = dynamic_cast<wxFlexGridSizer*>(pItem->GetSizer());
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->GetCols(), c.columns);
}

// A path selector that cannot be written leaves one path row instead of two, since the wizard
// could not switch to another path.
INSTANTIATE_TEST_SUITE_P(Cases, WizardSequencerPathLayout,
                         ::testing::Values(PathLayoutCase{"WithActivation", true, false, true, 2, 2, 2, 6},
                                           PathLayoutCase{"WithoutActivation", false, false, true, 2, 2, 0, 4},
                                           PathLayoutCase{"ReadOnlyPathSelector", true, true, true, 1, 1, 1, 6},
                                           PathLayoutCase{"EmptyTriggerDictionary", true, false, false, 2, 0, 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardSequencerControlGuiTest, RefusedGridWriteShowsTheDeviceValueAgain)
{
    camera();
    chainSets(2);
    WizardSequencerControl& dialog = wizard();
    showAndPaint(&dialog);
    wxPropertyGrid* const pGrid = access().set(0).pPropGrid;
    // ChangePropertyValue() acts like an edit by the user and sends the grid's change events,
    // which is how the value reaches the register.
    pGrid->ChangePropertyValue("Gain", "17");
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::kGainRegister), 17u);
    // The expected message has to be registered before the edit, because the box appears while
    // ChangePropertyValue() is still running.
    prompt().expectMessage(wxOK, "Can't set value(Error: ");
    pGrid->ChangePropertyValue("Gain", "500");
    // The row must fall back to 17, the last accepted value, so that the page does not show a
    // number the camera refused.
    EXPECT_EQ(row(0, "Gain")->GetValueAsString(), "17");
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::kGainRegister), 17u);
    dialog.Hide();
}

TEST_F(WizardSequencerControlGuiTest, UncheckingAFeatureHidesItsRowsAndWritesItsEnable)
{
    wst::SequencerDeviceOptions options;
    // A feature whose enable register is read-only cannot be taken out of the sets, so its box
    // must be greyed while the others stay usable.
    options.readOnlyFeatureEnable = "CounterDuration";
    camera(options);
    chainSets(2);
    wizard();
    WizardSequencerControlTestAccess a = access();
    EXPECT_FALSE(a.checkBox("CounterDuration")->IsEnabled());
    EXPECT_TRUE(a.checkBox("Gain")->IsEnabled());
    EXPECT_TRUE(a.checkBox("CounterDuration")->GetToolTipText().StartsWith("The number of images"));
    toggleSequencerCheckBox(a.checkBox("Gain"));
    // The enable table has 4 bytes per feature, so offset 4 is the second entry, which belongs to
    // Gain.
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::kFeatureEnableTable + 4), 0u);
    // The enable applies to the sets together, so the row disappears on the hidden page of set 1
    // as well as on the shown one.
    EXPECT_FALSE(row(0, "Gain")->IsVisible());
    EXPECT_FALSE(row(1, "Gain")->IsVisible());
    EXPECT_TRUE(row(1, "ExposureTime")->IsVisible());
}

TEST_F(WizardSequencerControlGuiTest, TriggerSourceEditWritesEveryPathOfTheShownSet)
{
    camera();
    chainSets(2);
    wizard();
    // The device's path registers are reached through the selected set, so set 1 has to be the
    // shown page before its boxes are edited.
    selectPage(1);
    WizardSequencerControl::SequencerSetControls& set1 = access().set(1);
    // Changed without an event, so the wizard hears of it only through the edit of path 0 on the
    // next line. That one event must write both paths: 0 for "Off" and 3 for "FrameTrigger".
    set1.triggerSourceControls[1]->ChangeValue("FrameTrigger");
    sendSequencerTextEvent(set1.triggerSourceControls[0], "Off");
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::sequencerPathAddress(wst::kTriggerSourceTable, 1, 0)), 0u);
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::sequencerPathAddress(wst::kTriggerSourceTable, 1, 1)), 3u);
    // Set 0 keeps 1, "ExposureEnd", from chainSets(); an edit must not spill over into a set that
    // is not shown.
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::sequencerPathAddress(wst::kTriggerSourceTable, 0, 0)), 1u);
}

TEST_F(WizardSequencerControlGuiTest, AddingStopsAtTheHighestSetAndFillsTheFirstGap)
{
    camera();
    // Sets 0 -> 1 -> 3 -> 0.
    wst::setSequencerPath(*m_camera, 0, 0, 1, 1);
    wst::setSequencerPath(*m_camera, 1, 0, 3, 1);
    wst::setSequencerPath(*m_camera, 3, 0, 0, 1);
    for (long long set : {0, 1, 3})
        wst::setSequencerPath(*m_camera, set, 1, static_cast<uint32_t>(set), 1);
    wizard();
    // The new set is inserted after the selected one, so the selection decides which link is
    // changed.
    selectPage(1);
    clickButton(button(WizardSequencerControl::widBtnAddAnotherSet));
    WizardSequencerControlTestAccess a = access();
    // The new set gets the lowest free number, 2, and not the one after the highest. Its page goes
    // between those of sets 1 and 3 and becomes the selected one.
    EXPECT_EQ(a.sets(), (std::vector<long long>{0, 1, 2, 3}));
    EXPECT_EQ(a.notebook()->GetPageText(2), "Set 2");
    EXPECT_EQ(a.notebook()->GetSelection(), 2);
    // Set 2 goes between 1 and 3.
    EXPECT_EQ(a.set(2).nextSetControls[0]->GetValue(), 3);
    // As in a linked list, the new set takes over the old target 3 and set 1 is pointed at the new
    // set, so the ring stays closed.
    EXPECT_EQ(a.set(1).nextSetControls[0]->GetValue(), 2);
    // Sets 0 to 3 fill the device's range, so a further click must give a message and leave the
    // four pages alone.
    prompt().expectMessage(wxOK, "Maximum Number Of Supported Sequencer Sets Reached!");
    clickButton(button(WizardSequencerControl::widBtnAddAnotherSet));
    EXPECT_EQ(a.sets().size(), 4u);
}

TEST_F(WizardSequencerControlGuiTest, TheLastSetCannotBeRemoved)
{
    camera();
    // Set 0 leads to itself, so it is the one reachable set and the wizard starts with a single
    // page.
    wst::setSequencerPath(*m_camera, 0, 0, 0, 1);
    wizard();
    prompt().expectMessage(wxOK, "The last set cannot be removed!");
    clickButton(button(WizardSequencerControl::widBtnRemoveSelectedSet));
    EXPECT_EQ(access().sets().size(), 1u);
}

TEST_F(WizardSequencerControlGuiTest, RemovingTheStartingSetIsFound)
{
    camera();
    chainSets(3);
    wizard();
    selectPage(0);
    clickButton(button(WizardSequencerControl::widBtnRemoveSelectedSet));
    // Removing a page does not move the start to another set: the starting set is still 0, which
    // the error line reports.
    EXPECT_EQ(access().sets(), (std::vector<long long>{1, 2}));
    EXPECT_EQ(access().errorText()->GetLabel(), "Set 0: Is Configured As Starting Set But It Is Missing!");
    // After the removal the page of set 1 is the selected one, so it becomes the starting set.
    // With that error gone, the line shows the next problem.
    clickButton(button(WizardSequencerControl::widBtnSetSelectedSetAsStartSet));
    EXPECT_EQ(access().startingSet(), 1);
    // Set 1 now leads to set 2, which still leads to the removed set 0.
    EXPECT_EQ(access().set(1).nextSetControls[0]->GetValue(), 2);
    EXPECT_EQ(access().errorText()->GetLabel(), "Set 2: 'Next Set' Points To An Invalid Set (Set 0)!");
    // Pointing set 2 at set 1 closes the ring over the two remaining sets, and the checks find
    // nothing more.
    sendSequencerSpinEvent(access().set(2).nextSetControls[0], 1);
    EXPECT_EQ(access().errorText()->GetLabel(), "");
}

// A failing device call in the add handler is reported, and the dialog stays usable: the device was closed meanwhile.
TEST_F(WizardSequencerControlGuiTest, AddFailureIsReportedAndTheDialogStaysUsable)
{
    camera();
    chainSets(2);
    wizard();
    // Closes the device through the C interface, behind the back of the wizard, whose next access
    // to a feature then fails. The result 0 means success.
    ASSERT_EQ(DMR_CloseDevice(m_pDev->hDrv(), m_pDev->hDev()), 0);
    // Two messages in this order: the failed switch to the selected set comes first, then the
    // failure of the button handler as a whole.
    prompt().expectMessage(wxOK, "Internal error while switching sequencer sets: ");
    prompt().expectMessage(wxOK, "Internal error while handling button event: ");
    clickButton(button(WizardSequencerControl::widBtnAddAnotherSet));
    // The failed addition must leave no trace, neither in the wizard's map of sets nor as a page
    // without a set.
    EXPECT_EQ(access().sets(), (std::vector<long long>{0, 1}));
    EXPECT_EQ(access().notebook()->GetPageCount(), 2u);
    clickButton(button(WizardSequencerControl::widBtnSetSelectedSetAsStartSet));
    EXPECT_EQ(access().startingSet(), 0);
}

TEST_F(WizardSequencerControlGuiTest, AutoAssignMakesADisplayMatrixForAllSets)
{
    wst::SequencerDeviceOptions options;
    // With 4 as the highest number, the five sets 0 to 4 fit.
    options.maxSetNr = 4;
    camera(options);
    chainSets(5);
    wizard(1);
    ASSERT_EQ(access().sets().size(), 5u);
    // With one display at the start, even the last set is assigned to display 0.
    EXPECT_EQ(access().set(4).pDisplayComboBox->GetValue(), "Display 0");
    clickButton(button(WizardSequencerControl::widBtnAutoAssignSetsToDisplays));
    // Five sets need at least five displays; the matrix of 3 x 2 has six, so one stays without a
    // set.
    EXPECT_EQ(m_pFrame->GetDisplayCanvases().size(), 6u) << "3 x 2";
    for (long long set = 0; set < 5; ++set)
        EXPECT_EQ(access().set(set).pDisplayComboBox->GetValue(),
                  wxString::Format("Display %d", static_cast<int>(set)));
    // A text that is not one of the display names does not count by its number: set 4 ends up on
    // display 0, not 1.
    access().set(4).pDisplayComboBox->SetValue("Screen 1");
    const std::map<long long, long> table = m_pWizard->GetSetToDisplayTable();
    EXPECT_EQ(table, (std::map<long long, long>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}}));
}

TEST_F(WizardSequencerControlGuiTest, LeavingAPageSavesItsSetAndLoadsTheNext)
{
    camera();
    chainSets(2);
    wst::setStoredSequencerValue(*m_camera, 1, wst::kGainRegister, 42);
    wizard();
    ASSERT_EQ(access().notebook()->GetSelection(), 0);
    // Goes to the live register alone; the stored copy of set 0 changes when the page is left.
    access().set(0).pPropGrid->ChangePropertyValue("Gain", "9");
    selectPage(1);
    // Saving has to come before loading. The other way round, the 42 of set 1 would overwrite the
    // live 9 before it was stored in set 0.
    EXPECT_EQ(wst::storedSequencerValue(*m_camera, 0, wst::kGainRegister), 9u);
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::kGainRegister), 42u);
    EXPECT_EQ(row(1, "Gain")->GetValueAsString(), "42");
}

// A button that closes the dialog, by its window id, and the result that ShowModal() must then
// return.
struct ClosingCase
{
    const char* name;
    int buttonId;
    int result;
};

class WizardSequencerClosing : public WizardSequencerControlGuiTest, public ::testing::WithParamInterface<ClosingCase>
{
};

TEST_P(WizardSequencerClosing, StoresExceptOnCancel)
{
    camera();
    chainSets(2);
    WizardSequencerControl& dialog = wizard();
    access().set(0).pPropGrid->ChangePropertyValue("Gain", "11");
    // Set without an event, so the wizard learns the new target when it reads the control while
    // storing.
    access().set(1).nextSetControls[0]->SetValue(1);
    markWrites();
    // The click happens inside the modal loop, which it ends, so the result belongs to the tested
    // button.
    const int result = showModalAndAct(dialog, [&] { clickButton(button(GetParam().buttonId)); });
    EXPECT_EQ(result, GetParam().result);
    const std::vector<std::string> writes = writesSinceMark();
    const bool isCancel = GetParam().result == wxID_CANCEL;
    // Both sides are booleans: no save may be logged after a cancel, and at least one must be
    // logged otherwise.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "SetSave=1") == 0, isCancel);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "SetLoad=1") == 0, isCancel);
    // The live register already holds 11 in either case. The stored copy tells the difference: it
    // stays 0 on a cancel.
    EXPECT_EQ(wst::storedSequencerValue(*m_camera, 0, wst::kGainRegister), isCancel ? 0u : 11u);
    // chainSets(2) lets set 1 lead to (1 + 1) % 2 = 0, which a cancel must keep; storing writes
    // the 1 from the spin control.
    EXPECT_EQ(wst::sequencerRegisterValue(*m_camera, wst::sequencerPathAddress(wst::kSetNextTable, 1, 0)),
              isCancel ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, WizardSequencerClosing,
                         ::testing::Values(ClosingCase{"SaveAndRun", 1, wxID_OK}, ClosingCase{"Save", 3, wxID_APPLY},
                                           ClosingCase{"Cancel", 2, wxID_CANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardSequencerControlGuiTest, SavingWithoutSetsKeepsTheDialogOpen)
{
    wst::SequencerDeviceOptions options;
    // Without a set selector the wizard cannot walk through the sets and makes no page.
    options.hasSetSelector = false;
    camera(options);
    // Without a page the set -1 is selected, which the device refuses: after construction and before storing.
    prompt().expectMessage(wxOK, "Internal error while switching sequencer sets: ");
    WizardSequencerControl& dialog = wizard();
    EXPECT_EQ(access().notebook()->GetPageCount(), 0u);
    prompt().expectMessage(wxOK, "Internal error while switching sequencer sets: ");
    // Expected after the switching error, since the save button first tries to store the current
    // page and then finds that there is no set.
    prompt().expectMessage(wxOK, "At Least 1 Sequencer Set Has To Be Configured!");
    const int result = showModalAndAct(dialog, [&] {
        clickButton(button(3));
        // The refused save must not end the modal loop. The cancel click after it is what lets
        // ShowModal() return.
        EXPECT_TRUE(dialog.IsModal());
        clickButton(button(2));
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// With exactly the two counter and exposure end sources and CounterDuration in the sets, each path is first given
// "Counter1End", then its next set, its own source and its activation.
TEST_F(WizardSequencerControlGuiTest, StoringWritesEachPathInItsOrder)
{
    wst::SequencerDeviceOptions options;
    // The position in this list is the register value: "ExposureEnd" is 0 and "Counter1End" is 1.
    options.triggerSources = {"ExposureEnd", "Counter1End"};
    // A highest path number of 0 leaves a single path, which keeps the expected list short.
    options.maxPathNr = 0;
    camera(options);
    wst::setSequencerPath(*m_camera, 0, 0, 0, 0);
    WizardSequencerControl& dialog = wizard();
    markWrites();
    const int result = showModalAndAct(dialog, [&] { clickButton(button(3)); });
    EXPECT_EQ(result, wxID_APPLY);
    const std::vector<std::string> writes = writesSinceMark();
    // The first four writes save and reload the current page. Then path 0 gets source 1, next set
    // 0, its own source 0 and its activation, and the set is saved. The start set follows, and set
    // 0 is selected again.
    const std::vector<std::string> expected = {
        "SetSelector=0",   "SetSave=1",  "SetSelector=0",   "SetLoad=1",           "PathSelector=0",
        "TriggerSource=1", "SetNext=0",  "TriggerSource=0", "TriggerActivation=0", "SetSelector=0",
        "SetSave=1",       "SetStart=0", "SetSelector=0"};
    EXPECT_EQ(writes, expected);
}

TEST_F(WizardSequencerControlGuiTest, RefusedMaximumMakesNoPage)
{
    wst::SequencerDeviceOptions options;
    // The wizard refuses a highest set number this large and names the selector in its message,
    // which comes before the failed switch.
    options.maxSetNr = 300;
    camera(options);
    prompt().expectMessage(wxOK, "'SequencerSetSelector'");
    // Without a page the set -1 is selected, which the device refuses.
    prompt().expectMessage(wxOK, "Internal error while switching sequencer sets: ");
    wizard();
    EXPECT_EQ(access().notebook()->GetPageCount(), 0u);
    // Adding a set by hand must be refused too, so that no page appears on a device whose range
    // was not accepted.
    prompt().expectMessage(wxOK, "Maximum Number Of Supported Sequencer Sets Reached!");
    clickButton(button(WizardSequencerControl::widBtnAddAnotherSet));
    EXPECT_EQ(access().notebook()->GetPageCount(), 0u);
}

} // namespace
