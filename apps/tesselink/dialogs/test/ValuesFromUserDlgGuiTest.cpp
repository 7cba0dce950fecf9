// The value dialog of the property grid's "set multiple" actions: a row per record, read after OK.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "ValuesFromUserDlg.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <array>
#include <memory>

namespace {

// Searches depth first and returns the first match in child order, or null when no caption fits.
// The label has to match exactly, and the dialog's captions start with a space: "a" finds nothing
// where " a" does.
const wxStaticText* findCaption(const wxWindow* pRoot, const wxString& label)
{
    for (const wxWindow* pChild : pRoot->GetChildren()) {
        if (const auto* pText = dynamic_cast<const wxStaticText*>(pChild);
            pText != nullptr && pText->GetLabel() == label)
            return pText;
        // Captions sit below the dialog's own child window, so looking at direct children alone
        // would miss them.
        if (const wxStaticText* pFound = findCaption(pChild, label))
            return pFound;
    }
    return nullptr;
}

class ValuesFromUserDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Parent", wxPoint(20, 20), wxSize(300, 200));
        showAndPaint(m_pFrame);
        // The numbers come back from the spin control as minimum 0, maximum 10, increment 1 and
        // start value 5.
        m_records.push_back(std::make_unique<ValueRangeData>("a", 0, 10, 1, 5));
        // The temporary array lives until the end of this statement, which is enough because
        // wxArrayString copies the strings.
        m_records.push_back(std::make_unique<ValueChoiceData>("b", wxArrayString(2, std::array{"x", "y"}.data())));
        m_records.push_back(std::make_unique<ValueData>("c"));
    }

    // Hands out plain pointers in the current order of m_records, and that order decides the rows.
    // The fixture stays the owner, so a test that reorders the records has to do it before this
    // call.
    std::vector<ValueData*> records() const
    {
        std::vector<ValueData*> pointers;
        for (const auto& pRecord : m_records)
            pointers.push_back(pRecord.get());
        return pointers;
    }

    wxFrame* m_pFrame = nullptr;
    // Owns the records. As a fixture member it outlives the dialogs, which the tests create as
    // local variables.
    std::vector<std::unique_ptr<ValueData>> m_records;
};

TEST_F(ValuesFromUserDlgTest, MakesAControlPerRecordKind)
{
    ValuesFromUserDlg dialog(m_pFrame, "Set Values", records());
    EXPECT_EQ(dialog.GetTitle(), "Set Values");
    EXPECT_EQ(dialog.GetName(), "OkAndCancelDlg");
    const std::vector<wxControl*>& controls = dialog.GetUserInputControls();
    // One entry per record, the plain one included, so index i in the list belongs to record i.
    // The assertion also guards the indexing below.
    ASSERT_EQ(controls.size(), 3u);

    auto* pSpin = dynamic_cast<wxSpinCtrl*>(controls[0]);
    ASSERT_NE(pSpin, nullptr);
    // Ids are 100 plus the record's index: 100 for the spin control, 101 for the combo box.
    EXPECT_EQ(pSpin->GetId(), 100);
    EXPECT_EQ(pSpin->GetValue(), 5);
    EXPECT_EQ(pSpin->GetMin(), 0);
    EXPECT_EQ(pSpin->GetMax(), 10);
    EXPECT_EQ(pSpin->GetIncrement(), 1);
    EXPECT_TRUE(pSpin->HasFlag(wxSP_ARROW_KEYS));

    auto* pCombo = dynamic_cast<wxComboBox*>(controls[1]);
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->GetId(), 101);
    EXPECT_EQ(pCombo->GetValue(), "x");
    ASSERT_EQ(pCombo->GetCount(), 2u);
    EXPECT_EQ(pCombo->GetString(1), "y");
    EXPECT_TRUE(pCombo->HasFlag(wxCB_READONLY));

    // A record without a control leaves a null entry instead of being skipped, so code that walks
    // the list has to test for null.
    EXPECT_EQ(controls[2], nullptr);
    EXPECT_EQ(wxWindow::FindWindowById(102, &dialog), nullptr);
    for (const char* caption : {" a", " b", " c"})
        EXPECT_NE(findCaption(&dialog, caption), nullptr) << caption;

    // The grid: caption and control per row; the plain record's control cell holds nothing.
    const wxSizer* const pMain = pSpin->GetParent()->GetSizer();
    ASSERT_NE(pMain, nullptr);
    const wxSizerItem* const pGridItem = pMain->GetChildren()[1];
    ASSERT_TRUE(pGridItem->IsSizer());
    const auto* pGrid = dynamic_cast<const wxFlexGridSizer*>(pGridItem->GetSizer());
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->GetCols(), 2);
    const wxSizerItemList& cells = pGrid->GetChildren();
    // Three rows of two columns: row r has its caption in cell 2r and its control in cell 2r + 1.
    // Cell 1 is therefore the spin control, and cell 5 belongs to the plain record "c".
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[1]->GetWindow(), pSpin);
    EXPECT_TRUE(cells[1]->GetFlag() & wxEXPAND);
    // The sizer fills its cells strictly in order, so a row without a control still needs an item
    // to use up its second column.
    EXPECT_TRUE(cells[5]->IsSpacer());
    EXPECT_EQ(cells[5]->GetSpacer(), wxSize(0, 0));
}

// With a plain record between two others the next caption used to slip into the control column.
TEST_F(ValuesFromUserDlgTest, PlainRecordKeepsTheRowsAligned)
{
    // The order becomes a, c, b, which puts the plain record in the middle. At the end of the list
    // a missing cell would shift no later row.
    std::swap(m_records[1], m_records[2]);
    ValuesFromUserDlg dialog(m_pFrame, "Set Values", records());
    showAndPaint(&dialog);
    const wxStaticText* const pA = findCaption(&dialog, " a");
    const wxStaticText* const pC = findCaption(&dialog, " c");
    const wxStaticText* const pB = findCaption(&dialog, " b");
    ASSERT_TRUE(pA != nullptr && pB != nullptr && pC != nullptr);
    // Without a filler cell the order would be a, spin, c, b, combo: caption " b" would land in
    // the second column beside " c", with a larger x and no larger y.
    EXPECT_EQ(pC->GetPosition().x, pA->GetPosition().x);
    EXPECT_EQ(pB->GetPosition().x, pA->GetPosition().x);
    EXPECT_GT(pB->GetPosition().y, pC->GetPosition().y);
    EXPECT_EQ(dialog.GetUserInputControls()[1], nullptr);
    // The middle row made no control but still used up its number, so the combo box gets 100 + 2.
    EXPECT_EQ(dialog.GetUserInputControls()[2]->GetId(), 102);
    dialog.Hide();
}

TEST_F(ValuesFromUserDlgTest, EmptyListShowsOnlyTheButtons)
{
    ValuesFromUserDlg dialog(m_pFrame, "Nothing", {});
    EXPECT_TRUE(dialog.GetUserInputControls().empty());
    ASSERT_EQ(dialog.GetChildren().size(), 1u);
    const wxWindowList& children = dialog.GetChildren().front()->GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetId(), 1);
    EXPECT_EQ(children[1]->GetId(), 2);
    // The buttons carry the plain ids 1 and 2, while the modal result is one of the wxID
    // constants, so id 2 has to be translated to wxID_CANCEL.
    EXPECT_EQ(showModalAndAct(dialog, [&] { clickWithMouse(dialog.FindWindow(2)); }), wxID_CANCEL);
}

// As the property grid uses it: shown modally, a value changed with the keyboard, read after OK.
TEST_F(ValuesFromUserDlgTest, CallerReadsTheControlsAfterOk)
{
    ValuesFromUserDlg dialog(m_pFrame, "Set Values", records());
    auto* pSpin = dynamic_cast<wxSpinCtrl*>(dialog.GetUserInputControls()[0]);
    auto* pCombo = dynamic_cast<wxComboBox*>(dialog.GetUserInputControls()[1]);
    ASSERT_TRUE(pSpin != nullptr && pCombo != nullptr);
    const int result = showModalAndAct(dialog, [&] {
        clickWithMouse(pSpin);
        // Simulated keys go to whichever window has the focus, and the click takes effect only
        // once events are processed, hence the wait.
        EXPECT_TRUE(pumpUntil([&] { return pSpin->HasFocus(); }));
        wxUIActionSimulator simulator;
        // Key down and up apart: GTK's spin button steps on the press.
        for (const int expected : {6, 7}) {
            simulator.KeyDown(WXK_UP);
            // Starting at 5 with an increment of 1, the two presses give 6 and then 7. Waiting for
            // the value before the release ties each step to its own press.
            EXPECT_TRUE(pumpUntil([&] { return pSpin->GetValue() == expected; })) << pSpin->GetValue();
            simulator.KeyUp(WXK_UP);
        }
        // SetSelection sends no event, so the "y" read after OK comes from the control itself and
        // not from a handler.
        pCombo->SetSelection(1);
        clickWithMouse(dialog.FindWindow(1));
    });
    EXPECT_EQ(result, wxID_OK);
    // Ending the modal loop hides the dialog but does not destroy it. The controls live until the
    // local dialog object goes out of scope, so they can still be read here.
    EXPECT_EQ(pSpin->GetValue(), 7);
    EXPECT_EQ(pCombo->GetValue(), "y");
}

TEST_F(ValuesFromUserDlgTest, ScreenshotShowsEveryControlWhole)
{
    ValuesFromUserDlg dialog(m_pFrame, "Set Values", records());
    const int result = showModalAndAct(dialog, [&] {
        const wxImage shot = takeScreenshot(&dialog, "threeRecords");
        const std::vector<std::string> clipped = clippedWindows(&dialog);
        EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
        // Every caption's glyphs on the screen, dark on the panel.
        const wxColour text = dialog.GetForegroundColour();
        for (const char* caption : {" a", " b", " c"}) {
            const wxRect rect = rectIn(findCaption(&dialog, caption), &dialog);
            // The rectangle is in the dialog's coordinates, like the screenshot. A caption that is
            // laid out but not drawn would yield no matching pixels and fail here.
            EXPECT_GT(countPixels(shot, rect, text, 80), 3) << caption;
        }
        for (wxControl* pControl : dialog.GetUserInputControls()) {
            if (pControl != nullptr) {
                EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(rectIn(pControl, &dialog)));
            }
        }
        clickButton(dialog.FindWindow(1));
    });
    EXPECT_EQ(result, wxID_OK);
}

} // namespace
