// The binary data editor as the property grid opens it: laid-out hexadecimal text, typing in it, the ASCII view.
#include "BinaryDataDlg.h"
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>

namespace {

// The first count digits of 0123456789abcdef, over and over.
wxString hexDigitRun(size_t count)
{
    const wxString digits = "0123456789abcdef";
    wxString run;
    // 36 digits are two full runs and "0123".
    for (size_t i = 0; i < count; ++i)
        run += digits[i % digits.length()];
    return run;
}

// Gives each test a painted parent frame and finds the dialog's two views by their window ids, 100
// for the hexadecimal one and 101 for the ASCII one.
class BinaryDataDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Parent", wxPoint(20, 20), wxSize(300, 200));
        showAndPaint(m_pFrame);
    }

    static wxTextCtrl* hexView(const BinaryDataDlg& dialog)
    {
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(100));
    }
    static wxTextCtrl* asciiView(const BinaryDataDlg& dialog)
    {
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(101));
    }

    // Types the characters into the hexadecimal view at position, as a user would, and waits until the last one
    // was handled; give a refused character only in front of one that is taken.
    static void typeAt(BinaryDataDlg& dialog, long position, const char* pCharacters)
    {
        wxTextCtrl* const pHex = hexView(dialog);
        // A click may move the cursor, so it comes before the insertion point is set and is left
        // out when the view has the focus. A failed assertion leaves this helper, not the calling
        // test.
        if (!pHex->HasFocus()) {
            clickWithMouse(pHex);
            ASSERT_TRUE(pumpUntil([pHex] { return pHex->HasFocus(); }));
        }
        pHex->SetInsertionPoint(position);
        const wxString before = pHex->GetValue();
        wxUIActionSimulator simulator;
        for (const char* pC = pCharacters; *pC != '\0'; ++pC)
            simulator.Char(*pC);
        // The wait ends at the first change of the text; pumpPending then handles the events still
        // queued. A text of refused characters alone would change nothing and time out.
        ASSERT_TRUE(pumpUntil([&] { return pHex->GetValue() != before; })) << "nothing of " << pCharacters;
        pumpPending();
    }

    wxFrame* m_pFrame = nullptr;
};

TEST_F(BinaryDataDlgTest, LaysOutTheGivenDigitsAsTheyCame)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", hexDigitRun(36));
    EXPECT_EQ(dialog.GetTitle(), "Binary Data Editor(Gains)");
    EXPECT_EQ(dialog.GetName(), "OkAndCancelDlg");
    EXPECT_EQ(dialog.GetSize(), wxSize(560, 200));
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    wxTextCtrl* const pHex = hexView(dialog);
    wxTextCtrl* const pAscii = asciiView(dialog);
    ASSERT_TRUE(pHex != nullptr && pAscii != nullptr);
    EXPECT_TRUE(pHex->IsMultiLine());
    EXPECT_TRUE(pHex->IsEditable());
    EXPECT_FALSE(pAscii->IsEditable());
    // A line holds four groups of 8 digits, 32 digits in 35 characters; the other 4 of the 36
    // begin the second line.
    EXPECT_EQ(pHex->GetValue(), "01234567 89abcdef 01234567 89abcdef\n0123");
    // The bytes 23, 45 and 67 show as '#', 'E' and 'g'. 01 is a control character and 89 to EF lie
    // above 7F, so they show as dots. The grouping is four bytes, as in the hexadecimal view.
    EXPECT_EQ(pAscii->GetValue(), ".#Eg .... .#Eg ....\n.#");
    EXPECT_EQ(dialog.GetBinaryData(), hexDigitRun(36));
    wxTextAttr style;
    ASSERT_TRUE(pHex->GetStyle(3, style));
    EXPECT_EQ(style.GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_EQ(style.GetFont().GetPointSize(), 10);
}

TEST_F(BinaryDataDlgTest, FirstEditTurnsTheTextToUpperCase)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", hexDigitRun(36));
    showAndPaint(&dialog);
    wxTextCtrl* const pHex = hexView(dialog);
    // The 37th digit has no partner: the hexadecimal view shows it as typed, and the ASCII view
    // gives it a dot of its own. The digits that were there before turn to upper case too.
    typeAt(dialog, pHex->GetLastPosition(), "a");
    EXPECT_EQ(pHex->GetValue(), "01234567 89ABCDEF 01234567 89ABCDEF\n0123A");
    EXPECT_EQ(dialog.GetBinaryData(), hexDigitRun(36).Upper() + "A");
    EXPECT_EQ(asciiView(dialog)->GetValue(), ".#Eg .... .#Eg ....\n.#.");
    dialog.Hide();
}

TEST_F(BinaryDataDlgTest, DigitAtTheEndOfAGroupLeavesTheCursorBehindIt)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", "0011223344556677");
    showAndPaint(&dialog);
    wxTextCtrl* const pHex = hexView(dialog);
    ASSERT_EQ(pHex->GetValue(), "00112233 44556677");
    // Position 8 is the blank between the groups. The 9 becomes the first digit of the second
    // group at index 9 and pushes that group's last 7 into a third; the cursor belongs behind the
    // 9, at 10.
    typeAt(dialog, 8, "9");
    EXPECT_EQ(pHex->GetValue(), "00112233 94455667 7");
    EXPECT_EQ(pHex->GetInsertionPoint(), 10);
    // Typing on goes on behind it.
    typeAt(dialog, pHex->GetInsertionPoint(), "a");
    EXPECT_EQ(pHex->GetValue(), "00112233 9A445566 77");
    EXPECT_EQ(pHex->GetInsertionPoint(), 11);
    dialog.Hide();
}

TEST_F(BinaryDataDlgTest, DigitBehindAFullLineMovesToTheNextLine)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", hexDigitRun(64));
    showAndPaint(&dialog);
    wxTextCtrl* const pHex = hexView(dialog);
    // Behind the first line's last digit, in front of its line break.
    typeAt(dialog, 35, "7");
    EXPECT_EQ(pHex->GetValue(), "01234567 89ABCDEF 01234567 89ABCDEF\n70123456 789ABCDE F0123456 789ABCDE\nF");
    long x = -1;
    long y = -1;
    ASSERT_TRUE(pHex->PositionToXY(pHex->GetInsertionPoint(), &x, &y));
    // Rows and columns count from 0, so this is the second line, just behind the 7.
    EXPECT_EQ(y, 1);
    EXPECT_EQ(x, 1);
    dialog.Hide();
}

TEST_F(BinaryDataDlgTest, RefusesTypedCharactersThatAreNoDigits)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", "ab");
    showAndPaint(&dialog);
    wxTextCtrl* const pHex = hexView(dialog);
    // Only the c is a hexadecimal digit, and it comes last so that typeAt sees the text change
    // after the refused ones.
    typeAt(dialog, 2, "gx,z-c");
    EXPECT_EQ(pHex->GetValue(), "ABC");
    dialog.Hide();
}

TEST_F(BinaryDataDlgTest, SixtyFiveDigitsShowThirtyThreeBytes)
{
    // 65 digits are 32 whole bytes of 44, the letter 'D', and one lone digit that shows as a dot.
    BinaryDataDlg dialog(m_pFrame, "Gains", wxString('4', 65));
    wxString ascii = asciiView(dialog)->GetValue();
    EXPECT_EQ(ascii, "DDDD DDDD DDDD DDDD\nDDDD DDDD DDDD DDDD\n.");
    // Changes its argument in place; with blanks and line breaks gone, 32 letters and the dot
    // remain.
    BinaryDataDlg::RemoveSeparatorChars(ascii);
    EXPECT_EQ(ascii.length(), 33u);
}

TEST_F(BinaryDataDlgTest, AsciiViewShowsBytesUpTo7FAndDotsAbove)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", "417F80");
    // 7F is the last value shown as its own character, and 80 the first that becomes a dot.
    EXPECT_EQ(asciiView(dialog)->GetValue(), wxString("A") + wxUniChar(0x7F) + ".");
}

TEST_F(BinaryDataDlgTest, BinaryDataHoldsTheDigitsAlone)
{
    // Blanks in irregular places and a CR LF pair go in, 44 digits come out. Without an edit they
    // keep their lower case.
    BinaryDataDlg dialog(m_pFrame, "Gains", "00 11\r\n2233445566778899aabbccddeeff 0011 2233 4455");
    const wxString data = dialog.GetBinaryData();
    EXPECT_EQ(data, "00112233445566778899aabbccddeeff001122334455");
    for (const char c : {' ', '\n', '\r'})
        EXPECT_EQ(data.Find(c), wxNOT_FOUND) << int(c);
}

// As the property grid uses it: an empty value, OK, and the value's text is empty.
TEST_F(BinaryDataDlgTest, EmptyValueOpensEmptyAndGivesEmpty)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", "");
    // The actions run while the dialog is modal; the click on window 1 ends it with wxID_OK.
    const int result = showModalAndAct(dialog, [&] {
        EXPECT_EQ(hexView(dialog)->GetValue(), "");
        EXPECT_EQ(asciiView(dialog)->GetValue(), "");
        clickWithMouse(dialog.FindWindow(1));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetBinaryData(), "");
}

TEST_F(BinaryDataDlgTest, EditedValueComesBackAfterOk)
{
    BinaryDataDlg dialog(m_pFrame, "Gains", "0a0b");
    const int result = showModalAndAct(dialog, [&] {
        // With fewer than 8 digits there is no separator yet, so positions 4 and 5 are simply the
        // ends of the text before each digit.
        typeAt(dialog, 4, "c");
        typeAt(dialog, 5, "d");
        clickWithMouse(dialog.FindWindow(1));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetBinaryData(), "0A0BCD");
}

TEST_F(BinaryDataDlgTest, ScreenshotShowsTheHexViewLeftOfTheAsciiView)
{
    // 80 digits are 40 bytes: two full lines and a half-filled third.
    BinaryDataDlg dialog(m_pFrame, "Gains", hexDigitRun(80));
    const int result = showModalAndAct(dialog, [&] {
        const wxImage shot = takeScreenshot(&dialog, "fortyBytes");
        const std::vector<std::string> clipped = clippedWindows(&dialog);
        EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
        const wxRect hex = rectIn(hexView(dialog), &dialog);
        const wxRect ascii = rectIn(asciiView(dialog), &dialog);
        // The views lie side by side with a gap, the left one about twice as wide, since a byte
        // takes two digits there and one character on the right.
        EXPECT_LE(hex.GetRight() + 10, ascii.GetLeft());
        const double ratio = static_cast<double>(hex.GetWidth()) / ascii.GetWidth();
        EXPECT_NEAR(ratio, 2.0, 0.15) << hex.GetWidth() << " / " << ascii.GetWidth();
        EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(hex));
        EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(ascii));
        // Glyphs in both views: the hex view's three lines, the ASCII view's three.
        const wxColour text = hexView(dialog)->GetForegroundColour();
        // Counts pixels of the text colour inside each view, so a view that is laid out but left
        // blank fails.
        EXPECT_GT(countPixels(shot, hex, text, 100), 200);
        EXPECT_GT(countPixels(shot, ascii, text, 100), 50);
        clickButton(dialog.FindWindow(2));
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

// The property grid's shared validator and the editor's: exactly the digits and the separator.
TEST(HEXStringValidator, TakesDigitsOfBothCasesAndTheSeparator)
{
    // The separator passed in joins the permitted characters: the list expected below ends in a
    // blank.
    const HEXStringValidator validator(BinaryDataDlg::s_separator_);
    EXPECT_EQ(validator.GetStyle(), static_cast<long>(wxFILTER_INCLUDE_CHAR_LIST));
    EXPECT_EQ(validator.GetCharIncludes(), "abcdefABCDEF0123456789 ");
    // IsValid returns an empty string for accepted text and an error message otherwise.
    EXPECT_EQ(validator.IsValid("0a 1B ff"), "");
    // Each text has one character outside the list: g, the comma, x and the tab, which is refused
    // although the blank is taken.
    for (const char* pRefused : {"0g", "0a,1b", "0x1f", "0a\t1b"})
        EXPECT_NE(validator.IsValid(pRefused), "") << pRefused;
    // Controls keep a clone.
    std::unique_ptr<wxObject> pClone(validator.Clone());
    const auto* pCopy = dynamic_cast<const HEXStringValidator*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetCharIncludes(), validator.GetCharIncludes());
}

} // namespace
