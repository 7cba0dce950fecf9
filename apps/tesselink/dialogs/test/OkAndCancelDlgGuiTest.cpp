// The dialog base: its button row, its layout's last step and the buttons' handlers, in dialogs shown modally from
// a frame as the viewer shows them.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "OkAndCancelDlg.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// A dialog as the viewer's dialogs are made: a panel with a vertical main sizer, a line of text, the buttons.
class SampleDlg : public OkAndCancelDlg
{
public:
    // fontGrowth: points the text's font is enlarged by, as the dialogs do with headings.
    SampleDlg(wxWindow* pParent, bool withApply, long style = wxDEFAULT_DIALOG_STYLE, int fontGrowth = 0)
        : OkAndCancelDlg(pParent, wxID_ANY, "Sample", wxDefaultPosition, wxDefaultSize, style)
    {
        m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
        m_pSizer = new wxBoxSizer(wxVERTICAL);
        m_pText = new wxStaticText(m_pPanel, wxID_ANY, "A line of text above the buttons");
        // The font changes before the layout's last step, so the dialog's first size is computed
        // with the enlarged text already in place.
        if (fontGrowth != 0) {
            wxFont font = m_pText->GetFont();
            font.SetPointSize(font.GetPointSize() + fontGrowth);
            // Bold() returns a bold copy, so the text gets wider by its weight as well as by its
            // points.
            m_pText->SetFont(font.Bold());
        }
        m_pSizer->Add(m_pText);
        // The order matters: the text becomes item 0, AddButtons appends a spacer and the button
        // row as items 1 and 2, and FinalizeDlgCreation sizes the dialog from the filled sizer.
        AddButtons(m_pPanel, m_pSizer, withApply);
        FinalizeDlgCreation(m_pPanel, m_pSizer);
    }

    // These accessors open the base's button pointers to the tests. apply() is null unless the
    // dialog was made with withApply.
    wxButton* apply() const { return pBtnApply_; }
    wxButton* cancel() const { return pBtnCancel_; }
    wxButton* ok() const { return pBtnOk_; }
    wxPanel* panel() const { return m_pPanel; }
    wxBoxSizer* sizer() const { return m_pSizer; }
    wxStaticText* text() const { return m_pText; }

private:
    // Plain pointers, because wxWidgets parents delete their child windows and a panel deletes the
    // sizer set on it.
    wxPanel* m_pPanel = nullptr;
    wxStaticText* m_pText = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
};

// Apply ends this one with 42: the base's Bind must reach an override.
class ApplyingDlg : public SampleDlg
{
public:
    explicit ApplyingDlg(wxWindow* pParent) : SampleDlg(pParent, true) {}
    void OnBtnApply(wxCommandEvent&) override
    {
        ++applied;
        // 42 differs from wxID_OK and wxID_CANCEL, so this result can only come from the override.
        EndModal(42);
    }
    int applied = 0;
};

// Tests create their dialogs on the stack with this frame as parent, so each dialog is destroyed
// at the end of the test body, before the fixture's TearDown runs.
class OkAndCancelDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Parent", wxPoint(20, 20), wxSize(300, 200));
        showAndPaint(m_pFrame);
    }

    wxFrame* m_pFrame = nullptr;
};

TEST_F(OkAndCancelDlgTest, AddsOkAndCancelRightAlignedBelowASpacer)
{
    SampleDlg dialog(m_pFrame, false);
    // SampleDlg passes no name, so this one comes from the base class.
    EXPECT_EQ(dialog.GetName(), "OkAndCancelDlg");
    EXPECT_EQ(dialog.apply(), nullptr);
    ASSERT_NE(dialog.ok(), nullptr);
    ASSERT_NE(dialog.cancel(), nullptr);
    EXPECT_EQ(dialog.ok()->GetId(), 1);
    EXPECT_EQ(dialog.ok()->GetLabel(), "&Ok");
    EXPECT_EQ(dialog.cancel()->GetId(), 2);
    EXPECT_EQ(dialog.cancel()->GetLabel(), "&Cancel");
    EXPECT_EQ(dialog.ok()->GetParent(), dialog.panel());
    EXPECT_EQ(dialog.panel()->GetSizer(), dialog.sizer());

    const wxSizerItemList& items = dialog.sizer()->GetChildren();
    // The three items are the text, the spacer and the button row. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(items.size(), 3u);
    const wxSizerItem* const pSpacer = items[1];
    ASSERT_TRUE(pSpacer->IsSpacer());
    EXPECT_EQ(pSpacer->GetSpacer().GetHeight(), 10);
    const wxSizerItem* const pRowItem = items[2];
    ASSERT_TRUE(pRowItem->IsSizer());
    // The row has to span the full width, or its stretching spacer would have no room to push the
    // buttons right. Proportion 0 keeps it from taking extra height.
    EXPECT_TRUE(pRowItem->GetFlag() & wxEXPAND);
    EXPECT_EQ(pRowItem->GetProportion(), 0);
    EXPECT_EQ(pRowItem->GetBorder(), 0);

    const wxSizerItemList& row = pRowItem->GetSizer()->GetChildren();
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(row[0]->IsSpacer());
    // The spacer alone has a proportion, the buttons have 0, so all extra width goes to it: in a
    // row 100 pixels wider, the buttons move right by 100.
    EXPECT_EQ(row[0]->GetProportion(), 100);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(row[i]->GetWindow(), i == 1 ? static_cast<wxWindow*>(dialog.ok()) : dialog.cancel());
        EXPECT_EQ(row[i]->GetBorder(), 7);
        // Compared with the whole mask, since a plain non-zero test would also pass with a border
        // on one side only.
        EXPECT_EQ(row[i]->GetFlag() & wxALL, wxALL);
        EXPECT_EQ(row[i]->GetProportion(), 0);
    }
}

TEST_F(OkAndCancelDlgTest, AddsApplyWhenAskedFor)
{
    SampleDlg dialog(m_pFrame, true);
    ASSERT_NE(dialog.apply(), nullptr);
    EXPECT_EQ(dialog.apply()->GetId(), 3);
    EXPECT_EQ(dialog.apply()->GetLabel(), "&Apply");
    // Child 2 of the main sizer is the button row. With Apply it holds the spacer, OK, Cancel and
    // Apply, in that order.
    const wxSizerItemList& row = dialog.sizer()->GetChildren()[2]->GetSizer()->GetChildren();
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[3]->GetWindow(), dialog.apply());
    EXPECT_EQ(row[3]->GetBorder(), 7);
    // Right-aligned, in this order.
    EXPECT_LT(dialog.ok()->GetPosition().x, dialog.cancel()->GetPosition().x);
    // The dialog is never shown here, so these positions exist only because the constructor has
    // already laid out the panel.
    EXPECT_LT(dialog.cancel()->GetPosition().x, dialog.apply()->GetPosition().x);
}

// One row per button: the id it is found by and the result ShowModal must return.
struct DialogEndCase
{
    const char* name;
    int buttonId;
    int result;
};
class OkAndCancelDlgEnd : public OkAndCancelDlgTest, public ::testing::WithParamInterface<DialogEndCase>
{
};

// The buttons carry the ids 1 and 2, yet the dialog ends with the toolkit's wxID_OK and wxID_CANCEL.
TEST_P(OkAndCancelDlgEnd, ClickEndsTheModalLoopWithTheStandardResult)
{
    SampleDlg dialog(m_pFrame, true);
    // ShowModal blocks until the dialog ends, so the click has to happen in the act that runs
    // inside the modal loop.
    const int result = showModalAndAct(dialog, [&] { clickWithMouse(dialog.FindWindow(GetParam().buttonId)); });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_FALSE(dialog.IsShown());
}

// The results are written as numbers, 5100 for wxID_OK and 5101 for wxID_CANCEL, to pin the values
// themselves. The name becomes the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, OkAndCancelDlgEnd,
                         ::testing::Values(DialogEndCase{"Ok", 1, 5100}, DialogEndCase{"Cancel", 2, 5101}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OkAndCancelDlgTest, ApplyOfTheBaseKeepsTheDialogOpen)
{
    SampleDlg dialog(m_pFrame, true);
    int clicks = 0;
    // A handler bound later is called first. Skip() passes the event on to the base's own handler;
    // without it that handler would not run and the test would prove nothing.
    dialog.apply()->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent& event) {
        ++clicks;
        event.Skip();
    });
    const int result = showModalAndAct(dialog, [&] {
        clickWithMouse(dialog.apply());
        // Waits until the click has been handled, then drains the queue, so that a close caused by
        // Apply would have taken effect before the dialog is checked.
        EXPECT_TRUE(pumpUntil([&] { return clicks == 1; }));
        pumpPending();
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_TRUE(dialog.IsShown());
        // Apply leaves the modal loop running, so OK has to end it.
        clickWithMouse(dialog.ok());
    });
    EXPECT_EQ(result, wxID_OK);
}

TEST_F(OkAndCancelDlgTest, ButtonsReachTheOverridesOfADerivedDialog)
{
    ApplyingDlg dialog(m_pFrame);
    const int result = showModalAndAct(dialog, [&] { clickButton(dialog.apply()); });
    EXPECT_EQ(result, 42);
    // Exactly one call: a handler bound twice would count 2.
    EXPECT_EQ(dialog.applied, 1);
}

// The modeless setup dialogs are only hidden: ending a modal loop that does not run would assert.
TEST_F(OkAndCancelDlgTest, OkHidesAModelessDialogWithItsResult)
{
    SampleDlg dialog(m_pFrame, false);
    showAndPaint(&dialog);
    clickWithMouse(dialog.ok());
    // The click is handled in the event loop, so the test pumps until the dialog has gone instead
    // of checking at once.
    EXPECT_TRUE(pumpUntil([&] { return !dialog.IsShown(); }));
    // The return code is set although no ShowModal call is there to return it.
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

TEST_F(OkAndCancelDlgTest, FirstSizeIsTheMinimum)
{
    SampleDlg dialog(m_pFrame, false);
    const wxSize first = dialog.GetSize();
    EXPECT_EQ(dialog.GetMinSize(), first);
    // wxDefaultSize as maximum means no upper limit; only shrinking is restricted.
    EXPECT_EQ(dialog.GetMaxSize(), wxDefaultSize);
    // The client area is exactly what the sizer needs, with no spare space and nothing cut.
    EXPECT_EQ(dialog.GetClientSize(), dialog.sizer()->GetMinSize());
    showAndPaint(&dialog);
    // Half the first size is below the minimum, so the request must not take effect.
    dialog.SetSize(first / 2);
    pumpPending();
    EXPECT_GE(dialog.GetSize().GetWidth(), first.GetWidth());
    EXPECT_GE(dialog.GetSize().GetHeight(), first.GetHeight());
    dialog.Hide();
}

// GTK measures a text whose font changed before the first show with its old font; the dialog used to stay that
// small and cut the text and the buttons.
TEST_F(OkAndCancelDlgTest, GrowsOnceShownToTextsWithChangedFonts)
{
    SampleDlg dialog(m_pFrame, false, wxDEFAULT_DIALOG_STYLE, 12);
    const int result = showModalAndAct(dialog, [&] {
        // The dialog grows only after it is shown, so the width is awaited. The text's best size
        // is measured anew on each pass, as it changes once the new font counts.
        EXPECT_TRUE(pumpUntil([&] {
            return dialog.GetClientSize().GetWidth() >= dialog.text()->GetBestSize().GetWidth();
        })) << dialog.GetClientSize().GetWidth()
            << " < " << dialog.text()->GetBestSize().GetWidth();
        pumpPending();
        const std::vector<std::string> clipped = clippedWindows(&dialog);
        EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
        // The minimum must have followed the growth, or the dialog could be shrunk to its first
        // size and cut the text again.
        EXPECT_EQ(dialog.GetMinSize(), dialog.GetSize());
        clickButton(dialog.ok());
    });
    EXPECT_EQ(result, wxID_OK);
}

TEST_F(OkAndCancelDlgTest, ResizableDialogStillGrows)
{
    SampleDlg dialog(m_pFrame, false, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const wxSize first = dialog.GetSize();
    EXPECT_EQ(dialog.GetMinSize(), first);
    showAndPaint(&dialog);
    // Both directions grow by different amounts, so a mix-up of width and height would be noticed.
    const wxSize grown = first + wxSize(200, 100);
    dialog.SetSize(grown);
    EXPECT_TRUE(pumpUntil([&] { return dialog.GetSize() == grown; }))
        << dialog.GetSize().x << "x" << dialog.GetSize().y;
    // The panel follows, and the buttons stay at its right end.
    EXPECT_EQ(dialog.panel()->GetSize(), dialog.GetClientSize());
    // Inside the first width, the left edge of Cancel could be at most that width less its own.
    // With a first width of 250 and a button of 80 the limit is 170; after growing by 200 the
    // button sits well beyond it.
    EXPECT_GT(dialog.cancel()->GetPosition().x, first.GetWidth() - dialog.cancel()->GetSize().GetWidth());
    dialog.Hide();
}

} // namespace
