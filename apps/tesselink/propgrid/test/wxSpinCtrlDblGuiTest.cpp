// The double spin control in a frame of its own (keys typed, arrows and slider moved by their events) and as the
// property grid's spin editor of fixture properties of the simulated camera's tree, shown by a PropTree.
#include "wxSpinCtrlDbl.h"

#include "ClippedWindows.h"
#include "EventPump.h"
#include "FakeClock.h"
#include "PixelProbes.h"
#include "PropGridGuiTest.h"
#include "PropTree.h"
#include "ScopedSeam.h"
#include "Screenshot.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/propgrid/props.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace spinctrldblguitest {

namespace tc = zv::treecalls;

// Several controls of one case share this id. That does no harm, as the tests reach them by
// pointer and not by id.
constexpr int kSpinTestCtrlId = 4711;

// A frame with one panel that records what the control reports to its parents.
class SpinTestFrame : public wxFrame
{
public:
    SpinTestFrame() : wxFrame(nullptr, wxID_ANY, "Spin control", wxPoint(20, 20), wxSize(420, 160))
    {
        // The windows belong to their parents in wxWidgets: the frame destroys the panel, and the
        // panel the text field and the spin controls made on it.
        m_pPanel = new wxPanel(this);
        m_pOther = new wxTextCtrl(m_pPanel, wxID_ANY, "other", wxPoint(10, 90), wxSize(120, -1));
        // Spin events are command events and travel up from the control to the panel. GetInt()
        // holds whole numbers, so the text is kept too, to show what the control displayed.
        m_pPanel->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& event) {
            values.push_back(event.GetInt());
            texts.push_back(event.GetString());
        });
        // Skip() lets the usual handling of the navigation go on after the recording.
        m_pPanel->Bind(wxEVT_NAVIGATION_KEY, [this](wxNavigationKeyEvent& event) {
            navigations.push_back(event);
            event.Skip();
        });
    }
    wxPanel* panel() const { return m_pPanel; }
    // Another window to give the focus to.
    wxTextCtrl* other() const { return m_pOther; }

    // Grows together with texts, one entry for each event, so its size is the number of reports so
    // far.
    std::vector<int> values;
    std::vector<wxString> texts;
    // Copies, since an event object does not outlive its handler.
    std::vector<wxNavigationKeyEvent> navigations;

private:
    wxPanel* m_pPanel;
    wxTextCtrl* m_pOther;
};

// The arguments of one control. A test names just those it cares about with designated
// initializers, which must follow the order of the members here.
struct SpinCtrlArgs
{
    double min = 0;
    double max = 100;
    double initial = 0;
    double increment = 1;
    TMode mode = tmFloatingPoint;
    // Empty leaves the choice to the control: 9.5 is then shown as "9.5".
    const char* format = "";
    bool withSlider = false;
    bool logarithmic = false;
    int width = 300;
};

class SpinCtrlDblTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        // Not held by a smart pointer: windows are destroyed through wxWidgets, here by
        // destroyAllWindows() in TearDown.
        m_pFrame = new SpinTestFrame();
        showAndPaint(m_pFrame);
    }
    void TearDown() override
    {
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    wxSpinCtrlDbl* make(const SpinCtrlArgs& args)
    {
        // Made in two steps, so that the mode is already set when Create() takes in the limits,
        // the initial value and the format.
        auto* const pSpin = new wxSpinCtrlDbl();
        pSpin->SetMode(args.mode);
        // An EXPECT and not an ASSERT, because the function returns a pointer. The start value
        // comes from args.initial, as the text passed is empty.
        EXPECT_TRUE(pSpin->Create(m_pFrame->panel(), kSpinTestCtrlId, wxEmptyString, wxPoint(10, 10),
                                  wxSize(args.width, -1), wxSP_ARROW_KEYS, args.min, args.max, args.initial,
                                  args.increment, -1, args.format, "wxSpinCtrlDbl", args.withSlider, args.logarithmic));
        // Handles what the creation left in the event queue, so that it does not arrive in the
        // middle of the test.
        pumpPending();
        return pSpin;
    }
    // The text field has the focus, as after the user clicked into it.
    static void focus(wxSpinCtrlDbl* pSpin)
    {
        // The focus is given to the control but awaited on its text field, where the keys go. It
        // arrives through the event loop, hence the wait. A failed ASSERT leaves this helper but
        // not the calling test.
        pSpin->SetFocus();
        ASSERT_TRUE(pumpUntil([pSpin] { return pSpin->GetTextCtrl()->HasFocus(); }));
    }
    // An arrow button click as the spin button reports it.
    static void clickArrow(wxSpinCtrlDbl* pSpin, bool isUp)
    {
        // The event is handled before ProcessEvent() returns, so callers can check the value at
        // once. It carries the button as its object, as a real click does.
        wxSpinEvent event(isUp ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, pSpin->GetSpinButton()->GetId());
        event.SetEventObject(pSpin->GetSpinButton());
        pSpin->GetSpinButton()->GetEventHandler()->ProcessEvent(event);
    }
    static void typeText(wxSpinCtrlDbl* pSpin, const wxString& text)
    {
        // With everything selected the first key replaces the old text. The simulator types into
        // whatever has the focus, so focus() has to come first. A character the field refuses
        // makes the wait run out.
        pSpin->GetTextCtrl()->SelectAll();
        wxUIActionSimulator().Text(text.utf8_str());
        ASSERT_TRUE(pumpUntil([&] { return pSpin->GetTextCtrl()->GetValue() == text; }))
            << pSpin->GetTextCtrl()->GetValue();
    }
    size_t eventCount() const { return m_pFrame->values.size(); }
    // A key as the text field's own character event (the toolkit keeps Escape and Tab for itself).
    static void sendChar(wxSpinCtrlDbl* pSpin, int keyCode, bool isShiftDown = false)
    {
        // Given straight to the text field's handler, without the toolkit and its queue, so the
        // effect is there on return.
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = keyCode;
        key.SetShiftDown(isShiftDown);
        key.SetEventObject(pSpin->GetTextCtrl());
        pSpin->GetTextCtrl()->GetEventHandler()->ProcessEvent(key);
    }
    void pressKey(int keyCode, int modifiers = wxMOD_NONE)
    {
        // Counted before the key is sent, or a quick report would be missed. The wait needs a
        // report from the control: a key that changes nothing and reports nothing would fail here,
        // which is why Escape goes through sendChar().
        const size_t before = eventCount();
        wxUIActionSimulator().Char(keyCode, modifiers);
        ASSERT_TRUE(pumpUntil([&] { return eventCount() > before; })) << "key " << keyCode;
    }

    // Owned by wxWidgets and gone after destroyAllWindows().
    SpinTestFrame* m_pFrame = nullptr;
};

TEST_F(SpinCtrlDblTest, ArrowButtonStopsAtTheLimitTheUpKeyRefusesButStillReports)
{
    wxSpinCtrlDbl* const pSpin = make({.min = 0, .max = 10, .initial = 9.5, .increment = 1});
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "9.5");
    // The arrow button has a value of its own that is not the control's: it stands at 1 while the
    // control is at 9.5.
    EXPECT_EQ(pSpin->GetSpinButton()->GetValue(), 1);

    // 9.5 + 1 would be 10.5, and the arrow stops at the maximum of 10.
    clickArrow(pSpin, true);
    EXPECT_EQ(pSpin->GetValue(), 10);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "10");
    ASSERT_EQ(m_pFrame->values, std::vector<int>({10}));
    EXPECT_EQ(m_pFrame->texts.back(), "10");
    clickArrow(pSpin, false);
    EXPECT_EQ(pSpin->GetValue(), 9);

    // Setting the value from code reports nothing. The count of 3 below is made up of the two
    // clicks and the refused Up key.
    pSpin->SetValue(9.5);
    focus(pSpin);
    pressKey(WXK_UP);
    EXPECT_EQ(pSpin->GetValue(), 9.5);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "9.5");
    EXPECT_EQ(eventCount(), 3u);
    pressKey(WXK_DOWN);
    EXPECT_EQ(pSpin->GetValue(), 8.5);
    pSpin->SetValue(0);
    // At the minimum the arrow down has nowhere to go and the value stays 0.
    clickArrow(pSpin, false);
    EXPECT_EQ(pSpin->GetValue(), 0);
}

TEST_F(SpinCtrlDblTest, ReturnLimitsTypedTextEscapeRestoresTheValueAtFocusGain)
{
    wxSpinCtrlDbl* const pSpin = make({.min = 0, .max = 100, .initial = 42, .increment = 1});
    focus(pSpin);
    typeText(pSpin, "150");
    EXPECT_EQ(pSpin->GetValue(), 42) << "typing alone takes nothing over";
    // 150 is above the maximum, so Return takes over 100, writes it back into the field and
    // reports it.
    pressKey(WXK_RETURN);
    EXPECT_EQ(pSpin->GetValue(), 100);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "100");
    EXPECT_EQ(m_pFrame->values.back(), 100);

    // The value at focus gain is 100 now.
    m_pFrame->other()->SetFocus();
    // The focus has to be really gone before it comes back: the value Escape restores is noted
    // when it is gained, and would otherwise still be 42.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->other()->HasFocus(); }));
    focus(pSpin);
    typeText(pSpin, "150");
    sendChar(pSpin, WXK_ESCAPE);
    EXPECT_EQ(pSpin->GetValue(), 100);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "100");

    // 55 lies within the limits. This tells a restored value from a limited one, as 150 would have
    // ended at 100 either way.
    typeText(pSpin, "55");
    sendChar(pSpin, WXK_ESCAPE);
    EXPECT_EQ(pSpin->GetValue(), 100);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "100");

    // Losing the focus takes typed text over, limited.
    typeText(pSpin, "-7");
    // -7 is below the minimum of 0. The report is the sign that the focus loss has been handled,
    // so the value is read after it.
    const size_t before = eventCount();
    m_pFrame->other()->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return eventCount() > before; }));
    EXPECT_EQ(pSpin->GetValue(), 0);
}

TEST_F(SpinCtrlDblTest, KeysMultiplyTheIncrementAndTabNavigates)
{
    // Multiples of 0.5 are exact in binary, so the differences below can be compared without a
    // tolerance. The limits are far enough away that no step is cut short.
    wxSpinCtrlDbl* const pSpin = make({.min = -1000, .max = 1000, .initial = 0, .increment = 0.5});
    focus(pSpin);
    // Shift doubles the step, Control takes it ten times, and both together twenty times: 0.5 * 2
    // * 10 = 10. The page keys start from ten steps, and Shift doubles those as well.
    const struct
    {
        int keyCode;
        int modifiers;
        double delta;
    } rows[] = {{WXK_UP, wxMOD_NONE, 0.5},
                {WXK_UP, wxMOD_SHIFT, 1},
                {WXK_UP, wxMOD_CONTROL, 5},
                {WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL, 10},
                {WXK_DOWN, wxMOD_SHIFT | wxMOD_CONTROL, -10},
                {WXK_PAGEUP, wxMOD_NONE, 5},
                {WXK_PAGEDOWN, wxMOD_NONE, -5},
                {WXK_PAGEUP, wxMOD_SHIFT, 10}};
    for (const auto& row : rows) {
        // Each row is measured from where the last one ended, so the rows do not depend on each
        // other's sum.
        const double before = pSpin->GetValue();
        pressKey(row.keyCode, row.modifiers);
        EXPECT_EQ(pSpin->GetValue() - before, row.delta) << "key " << row.keyCode << " modifiers " << row.modifiers;
    }

    // Typed text is taken over before the step.
    typeText(pSpin, "20");
    // 20 was typed but not confirmed; the Up key reads it first and then adds 0.5. Without that
    // the step would start from the old value.
    pressKey(WXK_UP);
    EXPECT_EQ(pSpin->GetValue(), 20.5);

    // Tab: the typed text, then the parent is asked to move on.
    typeText(pSpin, "30");
    sendChar(pSpin, WXK_TAB);
    EXPECT_EQ(pSpin->GetValue(), 30);
    ASSERT_EQ(m_pFrame->navigations.size(), 1u);
    EXPECT_TRUE(m_pFrame->navigations[0].GetDirection());
    // The control is named as the origin and not its inner text field, so the parent moves on from
    // the control as a whole.
    EXPECT_EQ(m_pFrame->navigations[0].GetEventObject(), pSpin);
    // Shift turns the direction round: the second navigation goes backwards.
    sendChar(pSpin, WXK_TAB, true);
    ASSERT_EQ(m_pFrame->navigations.size(), 2u);
    EXPECT_FALSE(m_pFrame->navigations[1].GetDirection());
}

TEST_F(SpinCtrlDblTest, ClicksInQuickSuccessionAccelerate)
{
    // The clock is declared before the object that installs it, so it is still there when that
    // object is destroyed and takes it out again.
    FakeClock clock;
    const ScopedClock scopedClock(clock);
    wxSpinCtrlDbl* const pSpin = make({.min = 0, .max = 100000, .initial = 1000, .increment = 1});
    // Clicks 0.1 s apart: the step is 1 up to the sixth fast click, then 2.
    std::vector<double> steps;
    for (int click = 0; click < 8; ++click) {
        const double before = pSpin->GetValue();
        clickArrow(pSpin, true);
        // The increase is noted for each click, since the sum of 10 would not show where the
        // acceleration starts.
        steps.push_back(pSpin->GetValue() - before);
        clock.advanceMs(100);
    }
    EXPECT_EQ(steps, std::vector<double>({1, 1, 1, 1, 1, 1, 2, 2}));
    // However long the clicks take the processor: 0.3 s apart on the clock never accelerate.
    for (int click = 0; click < 12; ++click) {
        // The clock moves before the click, so the first slow click is also at least 0.3 s after
        // the last fast one.
        clock.advanceMs(300);
        const double before = pSpin->GetValue();
        clickArrow(pSpin, false);
        EXPECT_EQ(pSpin->GetValue() - before, -1) << click;
    }
}

TEST_F(SpinCtrlDblTest, SnappingDigitsAndFormats)
{
    wxSpinCtrlDbl* const pSpin = make({.min = -100, .max = 100, .initial = 0.5, .increment = 1});
    // The ticks are counted from the initial value of 0.5 and not from the minimum: 0.5, 1.5, 2.5
    // and so on. 2.9 is 2.4 steps away and goes to 2.5; 3.0 is exactly 2.5 steps away and goes up
    // to 3.5.
    pSpin->SetSnapToTicks(true);
    pSpin->SetValue(2.9);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "2.5");
    pSpin->SetValue(3.0);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "3.5");
    EXPECT_EQ(pSpin->GetValue(), 3.5);
    pSpin->SetSnapToTicks(false);

    // In the general format the digits are significant ones, so 1.23456 becomes "1.2". The value
    // then follows the text and loses the rest.
    pSpin->SetDigits(2, wxSpinCtrlDbl::fmtGeneral);
    pSpin->SetValue(1.23456);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "1.2");
    EXPECT_EQ(pSpin->GetValue(), 1.2) << "the value as displayed";
    // A negative number gives the general format with its absolute value, even though the fixed
    // one is asked for.
    pSpin->SetDigits(-2, wxSpinCtrlDbl::fmtFixed);
    EXPECT_EQ(pSpin->GetFormat(), "%.2lg");
    EXPECT_EQ(pSpin->GetDigits(), 2);
    // In the fixed format the digits are decimals: 1.2 is shown with three.
    pSpin->SetDigits(3, wxSpinCtrlDbl::fmtFixed);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "1.200");

    // An empty format is rebuilt from the digits and the kind set last, here three and fixed.
    pSpin->SetFormat("");
    EXPECT_EQ(pSpin->GetFormat(), "%.3lf");
    // Text around a single conversion for a double is accepted.
    pSpin->SetFormat("%.1lf mm");
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "1.2 mm");
    // Never handed to printf: a format for another value or several.
    pSpin->SetFormat("%s");
    EXPECT_EQ(pSpin->GetFormat(), "%lg");
    EXPECT_EQ(pSpin->GetTextCtrl()->GetValue(), "1.2");

    // A value set from code beyond the limits is ignored, whereas typed text is limited.
    pSpin->SetValue(500);
    EXPECT_EQ(pSpin->GetValue(), 1.2) << "out of range";
    // New limits do apply to the present value: 1.2 is above 1 and comes down to it.
    pSpin->SetRange(0, 1);
    EXPECT_EQ(pSpin->GetValue(), 1);
}

TEST_F(SpinCtrlDblTest, ToolTipGoesToTheTextFieldAndNotToStandardOutput)
{
    wxSpinCtrlDbl* const pSpin = make({.min = 0, .max = 10, .initial = 1, .increment = 1});
    testing::internal::CaptureStdout();
    pSpin->SetToolTip("Exposure in us");
    // Empties the C output buffer, so that a printed text would be in what is captured.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // An ASSERT, since the next line uses the pointer.
    ASSERT_NE(pSpin->GetTextCtrl()->GetToolTip(), nullptr);
    EXPECT_EQ(pSpin->GetTextCtrl()->GetToolTip()->GetTip(), "Exposure in us");
    EXPECT_EQ(pSpin->GetToolTipText(), "Exposure in us");
}

TEST_F(SpinCtrlDblTest, IntegerModesShowAndReadTheirFormat)
{
    wxSpinCtrlDbl* const pHex =
        make({.min = 0, .max = 4096, .initial = 16, .increment = 1, .mode = tmInt32, .format = "0x%08x"});
    EXPECT_EQ(pHex->GetTextCtrl()->GetValue(), "0x00000010");
    focus(pHex);
    // The field reads in the base of its format: "ff" without a prefix is 15 * 16 + 15 = 255. The
    // prefix is allowed as well, as "0x1f" below shows.
    typeText(pHex, "ff");
    pressKey(WXK_RETURN);
    EXPECT_EQ(pHex->GetValue(), 255);
    EXPECT_EQ(pHex->GetTextCtrl()->GetValue(), "0x000000ff");
    pHex->SetValue("0x1f", false);
    EXPECT_EQ(pHex->GetValue(), 31);
    // The text field admits only the characters of numbers.
    typeText(pHex, "12");
    // Refused characters bring no change to wait for, so the queue is just run empty before
    // looking.
    wxUIActionSimulator().Text("xyz;");
    pumpPending();
    EXPECT_EQ(pHex->GetTextCtrl()->GetValue(), "12");

    // The full range of a 64-bit integer. As a double the minimum is exact, while the maximum is
    // rounded to 2 to the power of 63.
    wxSpinCtrlDbl* const pBig = make({.min = -9223372036854775808.0,
                                      .max = 9223372036854775807.0,
                                      .initial = 0,
                                      .increment = 1,
                                      .mode = tmInt64,
                                      .format = "%lld",
                                      .withSlider = true});
    pBig->SetValue("-12", false);
    EXPECT_EQ(pBig->GetValue(), -12);
    pBig->SetValue("1a", false);
    EXPECT_EQ(pBig->GetTextCtrl()->GetValue(), "20");
    // This number is above the largest 64-bit integer of about 9.22e18. The result is 0, not the
    // nearest limit.
    pBig->SetValue("12345678901234567890", false);
    EXPECT_EQ(pBig->GetValue(), 0);
    ASSERT_NE(pBig->GetSlider(), nullptr);
    // The range of about 1.8e19 is far beyond the int positions a slider can have, so one position
    // stands for more than a thousand million values.
    EXPECT_GE(pBig->GetSliderScale(), 1e9);
}

TEST_F(SpinCtrlDblTest, SliderIsLinearLogarithmicScaledOrAbsent)
{
    // The width of this range is not finite as a double, so no slider could be divided over it.
    // The control does without one although it was asked for, and the scale keeps its neutral 1.
    wxSpinCtrlDbl* const pUnbounded =
        make({.min = -DBL_MAX, .max = DBL_MAX, .initial = 0, .increment = 1, .withSlider = true});
    EXPECT_EQ(pUnbounded->GetSlider(), nullptr);
    EXPECT_EQ(pUnbounded->GetSliderScale(), 1);
    // Without a step there is nothing to divide the slider by, so it is left out here too.
    EXPECT_EQ(make({.min = 0, .max = 10, .increment = 0, .withSlider = true})->GetSlider(), nullptr);

    // The logarithmic slider is asked for, but a minimum of 0 has no logarithm: the control stays
    // linear, and with steps of 1 the position equals the value.
    wxSpinCtrlDbl* const pLinear =
        make({.min = 0, .max = 100, .initial = 30, .increment = 1, .withSlider = true, .logarithmic = true});
    ASSERT_NE(pLinear->GetSlider(), nullptr);
    EXPECT_FALSE(pLinear->IsLogarithmic());
    EXPECT_EQ(pLinear->GetSlider()->GetValue(), 30);
    pLinear->SetValue(64);
    EXPECT_EQ(pLinear->GetSlider()->GetValue(), 64);

    // Four decades over positions up to 10000, thus 2500 for each: 10 is one decade above the
    // minimum and stands at 2500. The tolerance allows for rounding to a whole position.
    wxSpinCtrlDbl* const pDecades =
        make({.min = 1, .max = 10000, .initial = 10, .increment = 1, .withSlider = true, .logarithmic = true});
    ASSERT_NE(pDecades->GetSlider(), nullptr);
    EXPECT_TRUE(pDecades->IsLogarithmic());
    EXPECT_NEAR(pDecades->GetSlider()->GetValue(), 2500, 1);
    // The thumb moved to the middle: 100.
    wxSlider* const pSlider = pDecades->GetSlider();
    // Setting the slider from code sends no event, so the one a dragged thumb would send follows
    // by hand. 5000 is two decades up: 1 * 10 * 10 = 100.
    pSlider->SetValue(5000);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, pSlider->GetId(), 5000, wxHORIZONTAL);
    track.SetEventObject(pSlider);
    const size_t before = eventCount();
    pSlider->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(eventCount(), before + 1);
    EXPECT_NEAR(pDecades->GetValue(), 100, 0.1);

    // The positions end at 1e9, so a range of 1e10 needs 10 values for each position, and 5e9 is
    // found at 5e8.
    wxSpinCtrlDbl* const pWide = make({.min = 0, .max = 1e10, .initial = 5e9, .increment = 1, .withSlider = true});
    ASSERT_NE(pWide->GetSlider(), nullptr);
    EXPECT_EQ(pWide->GetSliderScale(), 10);
    EXPECT_EQ(pWide->GetSlider()->GetMax(), 1000000000);
    EXPECT_EQ(pWide->GetSlider()->GetValue(), 500000000);
}

// The text field, the slider and the arrows side by side within the control.
static void expectPartsSideBySide(const wxSpinCtrlDbl* pSpin, const wxWindow* pRoot)
{
    ASSERT_NE(pSpin->GetSlider(), nullptr);
    // The rectangles are all taken relative to the same root window, or they could not be
    // compared.
    const wxRect whole = rectIn(pSpin, pRoot);
    const wxRect text = rectIn(pSpin->GetTextCtrl(), pRoot);
    const wxRect slider = rectIn(pSpin->GetSlider(), pRoot);
    const wxRect arrows = rectIn(pSpin->GetSpinButton(), pRoot);
    for (const wxRect& part : {text, slider, arrows}) {
        EXPECT_TRUE(whole.Contains(part)) << part.x << "," << part.y << " " << part.width << "x" << part.height;
        // A part squeezed to almost nothing would still lie within the control, so a width is
        // asked for as well.
        EXPECT_GT(part.width, 10);
    }
    // GetRight() is the last column inside a rectangle, so neighbours may share one column at
    // most.
    EXPECT_LE(text.GetRight(), slider.GetLeft());
    EXPECT_LE(slider.GetRight(), arrows.GetLeft());
}

// Whether the screenshot shows the control whole: the text field's white box with dark digits, the slider's
// groove and thumb, the arrows' signs.
static bool spinPartsDrawn(const wxImage& shot, const wxSpinCtrlDbl* pSpin, const wxWindow* pRoot)
{
    const wxRect text = rectIn(pSpin->GetTextCtrl(), pRoot);
    const wxRect slider = rectIn(pSpin->GetSlider(), pRoot);
    // The corner of the slider shows neither groove nor thumb, which gives the background colour
    // of whatever theme is in use.
    const wxColour background = pixelAt(shot, slider.GetTopLeft());
    // More than a third of the field has to be white, with over ten dark pixels for the digits;
    // the field is shrunk by 3 so that its border does not count as digits. At least a tenth of
    // the slider must differ from the background, and the arrows need dark pixels of their own.
    return countPixels(shot, text, *wxWHITE, 10) > text.width * text.height / 3 &&
           countPixels(shot, text.Deflate(3, 3), *wxBLACK, 90) > 10 &&
           countPixels(shot, slider, background, 8) < slider.width * slider.height * 9 / 10 &&
           countPixels(shot, rectIn(pSpin->GetSpinButton(), pRoot), *wxBLACK, 90) > 10;
}

// The screenshot once the whole control is on the screen (the toolkit draws new controls late).
static wxImage paintedShot(const wxSpinCtrlDbl* pSpin, wxWindow* pRoot, const std::string& name)
{
    wxImage shot;
    // Each try takes a new picture under the same name, so the image returned is the one that
    // passed. If time runs out, the last one is returned and the failure is recorded.
    EXPECT_TRUE(pumpUntil([&] {
        shot = takeScreenshot(pRoot, name);
        return spinPartsDrawn(shot, pSpin, pRoot);
    })) << "the control is not drawn whole";
    return shot;
}

TEST_F(SpinCtrlDblTest, ScreenshotShowsTextSliderAndArrowsSideBySide)
{
    // Made before the frame is shown, as a dialog makes it.
    m_pFrame->Hide();
    // The control is 360 wide and starts at 10, so it ends at 370 and fits the client width of 400
    // set below. A narrower frame would clip it.
    wxSpinCtrlDbl* const pSpin =
        make({.min = 0, .max = 200, .initial = 150, .increment = 1, .withSlider = true, .width = 360});
    m_pFrame->SetClientSize(400, 140);
    showAndPaint(m_pFrame);
    EXPECT_EQ(clippedWindows(m_pFrame), std::vector<std::string>());
    expectPartsSideBySide(pSpin, m_pFrame);
    // The picture itself is not needed here; the check is made while it is taken.
    paintedShot(pSpin, m_pFrame, "spin");
}

// The editor of the property grid, on fixture properties drawn by a PropTree.
class SpinEditorTest : public PropTreeGuiTest
{
protected:
    void TearDown() override
    {
        // The option sits in an object shared by all tests. A test that ends early with the slider
        // switched off would otherwise change the ones after it.
        wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider = true;
        PropTreeGuiTest::TearDown();
    }
    // The editor control of the grid item, selected as the user selects it.
    wxSpinCtrlDbl* edit(wxPGProperty* pGridItem, wxPropertyGrid* pGrid = nullptr)
    {
        // Recorded here and answered with a null pointer, so callers have to check the result
        // before they use it.
        EXPECT_NE(pGridItem, nullptr);
        if (pGridItem == nullptr)
            return nullptr;
        if (pGrid == nullptr)
            pGrid = m_pFrame->grid();
        // The grid makes the editor when a property is selected and destroys it when the selection
        // moves on. The pointer returned is therefore good until the next edit() or
        // ClearSelection().
        EXPECT_TRUE(pGrid->SelectProperty(pGridItem, true));
        pumpPending();
        // Gives null if the property has another kind of editor.
        auto* const pSpin = dynamic_cast<wxSpinCtrlDbl*>(pGrid->GetEditorControl());
        EXPECT_NE(pSpin, nullptr) << "editor of " << pGridItem->GetName();
        return pSpin;
    }
    // Sets the two limits but neither a value nor a step width. The editor then has to find a step
    // by itself.
    HOBJ doubleProperty(const std::string& name, double minimum, double maximum)
    {
        const HOBJ hProp = property(name, tc::kTypeDouble);
        tc::writeDouble(hProp, minimum, tc::kLimitMinimum);
        tc::writeDouble(hProp, maximum, tc::kLimitMaximum);
        return hProp;
    }
};

TEST_F(SpinEditorTest, NumericPropertiesGetTheSpinEditorWithTheirLimits)
{
    // The steps follow from the limits, as the properties have no step width: 0.01 for a range of
    // 1, 5 for 5000 and 1 for 200000.
    const struct
    {
        const char* name;
        double maximum;
        double step;
    } rows[] = {{"Ratio", 1, 0.01}, {"Exposure", 5000, 5}, {"Delay", 200000, 1}};
    std::vector<HOBJ> handles;
    for (const auto& row : rows)
        handles.push_back(doubleProperty(row.name, 0, row.maximum));
    // Unlike the doubles it has a step width, which the editor has to take over. 14 is reachable
    // in steps of 2 from 10.
    const HOBJ hBinning = property("Binning", tc::kTypeInt32);
    tc::writeInt32(hBinning, 10, tc::kLimitMinimum);
    tc::writeInt32(hBinning, 20, tc::kLimitMaximum);
    tc::writeInt32(hBinning, 2, tc::kLimitStepWidth);
    tc::writeInt32(hBinning, 14);
    const HOBJ hGain = doubleProperty("Gain", 1, 1000);
    // Set before draw(), so the property has its representation when its item is made.
    represent(hGain, crLogarithmic);
    const HOBJ hName = property("Name", tc::kTypeString);
    const HOBJ hCount = property("Count", tc::kTypeInt64);
    draw();

    // The index ties a row to the handle made for it above.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        wxSpinCtrlDbl* const pSpin = edit(gridItemOf(handles[i]));
        ASSERT_NE(pSpin, nullptr) << row.name;
        EXPECT_EQ(pSpin->GetMode(), tmFloatingPoint);
        EXPECT_EQ(pSpin->GetMin(), 0) << row.name;
        EXPECT_EQ(pSpin->GetMax(), row.maximum) << row.name;
        EXPECT_EQ(pSpin->GetIncrement(), row.step) << row.name;
        EXPECT_FALSE(pSpin->IsLogarithmic()) << row.name;
    }

    wxSpinCtrlDbl* const pBinning = edit(gridItemOf(hBinning));
    ASSERT_NE(pBinning, nullptr);
    EXPECT_EQ(pBinning->GetMode(), tmInt32);
    EXPECT_EQ(pBinning->GetMin(), 10);
    EXPECT_EQ(pBinning->GetMax(), 20);
    EXPECT_EQ(pBinning->GetIncrement(), 2);
    EXPECT_EQ(pBinning->GetValue(), 14);
    EXPECT_NE(pBinning->GetSlider(), nullptr);
    EXPECT_EQ(pBinning->GetName(), "wxSpinCtrlDbl");

    // The option takes effect with the next editor.
    wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider = false;
    // The open editor keeps the slider it was made with.
    EXPECT_NE(pBinning->GetSlider(), nullptr);
    // The selection has to be cleared first: selecting the property that is already selected would
    // keep the old editor.
    m_pFrame->grid()->ClearSelection();
    wxSpinCtrlDbl* const pAgain = edit(gridItemOf(hBinning));
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetSlider(), nullptr);
    // Switched back before the next editor is made; TearDown covers a test that ended before this
    // line.
    wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider = true;

    wxSpinCtrlDbl* const pGain = edit(gridItemOf(hGain));
    ASSERT_NE(pGain, nullptr);
    EXPECT_TRUE(pGain->IsLogarithmic());

    wxSpinCtrlDbl* const pCount = edit(gridItemOf(hCount));
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->GetMode(), tmInt64);
    // No limits were written, so the minimum is that of the 64-bit integer, which a double holds
    // exactly.
    EXPECT_EQ(pCount->GetMin(), -9223372036854775808.0);

    // Texts keep the grid's text editors.
    ASSERT_NE(gridItemOf(hName), nullptr);
    EXPECT_NE(gridItemOf(hName)->GetEditorClass(),
              wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_pRegisteredEditor);
    m_pFrame->grid()->SelectProperty(gridItemOf(hName), true);
    // The text control of the grid is another class, so the cast gives null.
    EXPECT_EQ(dynamic_cast<wxSpinCtrlDbl*>(m_pFrame->grid()->GetEditorControl()), nullptr);
}

TEST_F(SpinEditorTest, ArrowsAndTypedTextReachTheDevice)
{
    const HOBJ hBinning = property("Binning", tc::kTypeInt32);
    tc::writeInt32(hBinning, 10, tc::kLimitMinimum);
    tc::writeInt32(hBinning, 20, tc::kLimitMaximum);
    tc::writeInt32(hBinning, 2, tc::kLimitStepWidth);
    tc::writeInt32(hBinning, 14);
    draw();
    wxPGProperty* const pItem = gridItemOf(hBinning);
    wxSpinCtrlDbl* const pSpin = edit(pItem);
    ASSERT_NE(pSpin, nullptr);

    wxSpinEvent up(wxEVT_SPIN_UP, pSpin->GetSpinButton()->GetId());
    up.SetEventObject(pSpin->GetSpinButton());
    pSpin->GetSpinButton()->GetEventHandler()->ProcessEvent(up);
    // The click passes from the control through the grid to the property of the device: 14 + 2 =
    // 16. Waiting for the device's value covers the whole way.
    ASSERT_TRUE(pumpUntil([&] { return tc::readInt32(hBinning) == 16; })) << tc::readInt32(hBinning);
    EXPECT_EQ(pItem->GetValueAsString(), "16");

    // Typed with the keyboard, above the maximum, and Return: the control limits it.
    pSpin->GetTextCtrl()->SetFocus();
    ASSERT_TRUE(pumpUntil([pSpin] { return pSpin->GetTextCtrl()->HasFocus(); }));
    pSpin->GetTextCtrl()->SelectAll();
    wxUIActionSimulator simulator;
    simulator.Text("300");
    ASSERT_TRUE(pumpUntil([pSpin] { return pSpin->GetTextCtrl()->GetValue() == "300"; }));
    // 300 becomes 20 inside the control, before anything is written. The device thus gets a value
    // it accepts, and the last error stays empty.
    simulator.Char(WXK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return tc::readInt32(hBinning) == 20; })) << tc::readInt32(hBinning);
    EXPECT_EQ(pItem->GetValueAsString(), "20");
    EXPECT_EQ(lastError(), "");

    // The device changed on its own: the refresh shows it in the open editor.
    tc::writeInt32(hBinning, 12);
    // The write went past the grid, so the item and the control learn of it through the refresh.
    // The control is still the same one, not a new editor.
    refresh();
    EXPECT_EQ(pItem->GetValueAsString(), "12");
    EXPECT_EQ(pSpin->GetValue(), 12);
}

TEST_F(SpinEditorTest, SpinEventWithoutAChangeLeavesTheGridUnmodified)
{
    const HOBJ hGain = doubleProperty("Gain", 0, 100);
    tc::writeDouble(hGain, 25);
    draw();
    wxPGProperty* const pItem = gridItemOf(hGain);
    wxSpinCtrlDbl* const pSpin = edit(pItem);
    ASSERT_NE(pSpin, nullptr);
    // The editor's methods are called directly, because their return values are what the grid acts
    // on.
    wxPGCustomSpinCtrlEditor* const pEditor = wxPGCustomSpinCtrlEditor_PropertyObject::Instance();
    wxPropertyGrid* const pGrid = m_pFrame->grid();

    wxSpinEvent spin(wxEVT_SPINCTRL, pSpin->GetId());
    spin.SetEventObject(pSpin);
    // Marked as modified first, so that the expectation below shows OnEvent() taking the mark away
    // and not just a grid nobody had touched.
    pGrid->EditorsValueWasModified();
    EXPECT_FALSE(pEditor->OnEvent(pGrid, pItem, pSpin, spin));
    EXPECT_FALSE(pGrid->IsEditorsValueModified());

    // The control now has 30 while the property still has 25, so the same event counts as a
    // change.
    pSpin->SetValue(30);
    EXPECT_TRUE(pEditor->OnEvent(pGrid, pItem, pSpin, spin));
    EXPECT_EQ(pEditor->GetValueFromControlAsString(pSpin), pSpin->GetTextCtrl()->GetValue());
    wxVariant value;
    pSpin->SetValue(31);
    // The value is handed over as the displayed text, not as a double.
    EXPECT_TRUE(pEditor->GetValueFromControl(value, pItem, pSpin));
    EXPECT_EQ(value.GetString(), pSpin->GetTextCtrl()->GetValue());
    pEditor->SetControlStringValue(pItem, pSpin, "40");
    EXPECT_EQ(pSpin->GetValue(), 40);
    pEditor->SetValueToUnspecified(pItem, pSpin);
    EXPECT_EQ(pSpin->GetValue(), 0);
}

// Every message wxWidgets' log is given while it is installed.
class SpinEditorRecordingLog : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    // Takes the message before it is formatted for output, and without regard to its level.
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        messages.push_back(message);
    }
};

TEST_F(SpinEditorTest, WithoutAValidNumericComponentTheControlIsUnbounded)
{
    const HOBJ hName = property("Name", tc::kTypeString);
    const HOBJ hBinning = property("Binning", tc::kTypeInt32);
    tc::writeInt32(hBinning, 10, tc::kLimitMinimum);
    tc::writeInt32(hBinning, 20, tc::kLimitMaximum);
    // A grid of its own, as a wizard has it: its client data are no items.
    auto* const pGridFrame = new wxFrame(nullptr, wxID_ANY, "Wizard grid", wxPoint(30, 30), wxSize(400, 300));
    auto* const pGrid = new wxPropertyGrid(pGridFrame);
    showAndPaint(pGridFrame);
    // The grid owns the property after Append(). The editor and the client data have to be set
    // before the property is selected, because the control is made then and takes its limits from
    // them.
    const auto add = [&](const char* pName, wxPGEditor* pEditor, void* pClientData) {
        wxPGProperty* const pProperty = pGrid->Append(new wxStringProperty(pName, pName, "7"));
        pProperty->SetEditor(pEditor);
        pProperty->SetClientData(pClientData);
        return pProperty;
    };
    // The two editors read the client data differently: one as a pointer to a grid item, the other
    // as a component handle.
    wxPGEditor* const pByItem = wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_pRegisteredEditor;
    wxPGEditor* const pByHandle = wxPGCustomSpinCtrlEditor_HOBJ::Instance()->m_pRegisteredEditor;
    EXPECT_EQ(pByItem->GetName(), "CustomSpinCtrl_PropertyObject");
    EXPECT_EQ(pByHandle->GetName(), "CustomSpinCtrl_HOBJ");
    // The handle itself is stored in the pointer. It is widened to the size of a pointer first,
    // and nothing is there to be dereferenced or freed.
    const auto handleData = [](HOBJ hObj) { return reinterpret_cast<void*>(static_cast<intptr_t>(hObj)); };

    SpinEditorRecordingLog log;
    wxLog* const pPrevious = wxLog::SetActiveTarget(&log);
    // A missing item and an invalid handle are passed over in silence. A valid component that is
    // not numeric is logged, with its name.
    const struct
    {
        const char* name;
        wxPGEditor* pEditor;
        void* pClientData;
        bool isLogged;
    } rows[] = {{"NoItem", pByItem, nullptr, false},
                {"InvalidHandle", pByHandle, handleData(0x7fff0123), false},
                {"TextComponent", pByHandle, handleData(hName), true}};
    for (const auto& row : rows) {
        // Emptied for each row, so the count belongs to this editor alone.
        log.messages.clear();
        wxSpinCtrlDbl* const pSpin = edit(add(row.name, row.pEditor, row.pClientData), pGrid);
        ASSERT_NE(pSpin, nullptr) << row.name;
        EXPECT_EQ(pSpin->GetMode(), tmFloatingPoint) << row.name;
        EXPECT_EQ(pSpin->GetMin(), -DBL_MAX) << row.name;
        EXPECT_EQ(pSpin->GetMax(), DBL_MAX) << row.name;
        EXPECT_EQ(pSpin->GetIncrement(), 1) << row.name;
        // The 7 is the text of the string property: the value is kept even though no limits are
        // known.
        EXPECT_EQ(pSpin->GetValue(), 7) << row.name;
        // The limits are the largest doubles, and such a range gets no slider.
        EXPECT_EQ(pSpin->GetSlider(), nullptr) << row.name;
        // Hands on anything the log still holds back before the messages are counted.
        wxLog::FlushActive();
        ASSERT_EQ(log.messages.size(), row.isLogged ? 1u : 0u) << row.name;
        if (row.isLogged) {
            EXPECT_TRUE(log.messages[0].Contains("'Name'")) << log.messages[0];
        }
    }
    // The recording log ends with this test, so wxWidgets gets its former target back.
    wxLog::SetActiveTarget(pPrevious);

    // A valid handle: that property's limits.
    wxSpinCtrlDbl* const pByHandleSpin = edit(add("Handle", pByHandle, handleData(hBinning)), pGrid);
    ASSERT_NE(pByHandleSpin, nullptr);
    EXPECT_EQ(pByHandleSpin->GetMode(), tmInt32);
    EXPECT_EQ(pByHandleSpin->GetMax(), 20);
}

TEST_F(SpinEditorTest, ScreenshotShowsTheControlInTheValueCell)
{
    const HOBJ hBinning = property("Binning", tc::kTypeInt32);
    tc::writeInt32(hBinning, 0, tc::kLimitMinimum);
    tc::writeInt32(hBinning, 64, tc::kLimitMaximum);
    tc::writeInt32(hBinning, 32);
    draw();
    // A fixed splitter makes the width of the value column known: the control has to start at 200
    // or further right.
    m_pFrame->grid()->SetSplitterPosition(200);
    wxPGProperty* const pItem = gridItemOf(hBinning);
    wxSpinCtrlDbl* const pSpin = edit(pItem);
    ASSERT_NE(pSpin, nullptr);
    // Takes the highlight off the text, since selected digits on a coloured ground would spoil the
    // count of white and dark pixels.
    pSpin->GetTextCtrl()->SetSelection(0, 0);
    showAndPaint(m_pFrame);
    EXPECT_EQ(clippedWindows(m_pFrame), std::vector<std::string>());
    expectPartsSideBySide(pSpin, m_pFrame);
    // Inside the value cell: right of the splitter, in the row of the item.
    wxPropertyGrid* const pGrid = m_pFrame->grid();
    const wxRect cell = rectIn(pGrid, m_pFrame);
    const wxRect spin = rectIn(pSpin, m_pFrame);
    EXPECT_GE(spin.x, cell.x + pGrid->GetSplitterPosition());
    EXPECT_LE(spin.GetRight(), cell.GetRight());
    // From the item to itself, so the rectangle is one row high. The control may be off by up to
    // that height, which leaves room for the way the grid centres it.
    const wxRect row = pGrid->GetPropertyRect(pItem, pItem);
    EXPECT_NEAR(spin.y - cell.y, row.y - pGrid->GetScrollPos(wxVERTICAL), row.height);
    paintedShot(pSpin, m_pFrame, "editor");
}

} // namespace spinctrldblguitest
