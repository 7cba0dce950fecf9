// The colour correction wizard as the frame shows it: made once, the capture setting pushed and live acquisition
// started around each showing; OK, Cancel and the close box with what they give back; and the live image of the
// simulated camera's colour test pattern at the factors 0 and 1.
#include "CaptureThread.h"
#include "ClippedWindows.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "ModalDialog.h"
#include "OkAndCancelDlg.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardColorCorrectionTestAccess.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wizardColorCorrectionShowingGuiTest {
namespace {

namespace va = Vexlor::acquire;

using Rows = std::vector<std::vector<double>>;

// The rows a user set before the wizard was ever shown.
const Rows kUserRows = {{0.9, 0.05, 0.05}, {0.1, 0.8, 0.1}, {0.2, 0.2, 0.6}};

Rows rowsOfFactor(double k)
{
    const double weights[] = {0.299, 0.587, 0.114};
    Rows rows(3, std::vector<double>(3));
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            rows[r][c] = r == c ? weights[r] + (1.0 - weights[r]) * k : (1.0 - k) * weights[c];
    return rows;
}

void scrollTo(wxSlider* pSlider, int position)
{
    pSlider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, pSlider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(pSlider);
    pSlider->ProcessWindowEvent(event);
}

class WizardColorCorrectionShowing : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        m_pFrame->SetSize(1200, 900);
        showAndPaint(m_pFrame);
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice(vexlortest::kCameraSerial);
        handler.OpenDriver(vexlortest::kCameraSerial, m_pFrame, 1);
        m_pDev = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pCaptureThread);
        ASSERT_NE(m_pDev, nullptr);
        access().logWindow()->Clear();
    }
    void TearDown() override
    {
        if (m_pDev != nullptr) {
            access().closeDevice(vexlortest::kCameraSerial);
        }
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    bool isLive() const { return m_pCaptureThread != nullptr && m_pCaptureThread->GetLiveMode(); }
    Rows rows()
    {
        const va::ImageProcessing host(m_pDev);
        Rows values;
        for (const va::EnumPropertyF<double>* pRow : {&host.colorTwistRow0, &host.colorTwistRow1, &host.colorTwistRow2})
            values.push_back({pRow->read(0), pRow->read(1), pRow->read(2)});
        return values;
    }
    void setRows(const Rows& values)
    {
        const va::ImageProcessing host(m_pDev);
        const va::EnumPropertyF<double>* rowProperties[] = {&host.colorTwistRow0, &host.colorTwistRow1,
                                                            &host.colorTwistRow2};
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
                rowProperties[r]->write(values[r][c], static_cast<int>(c));
    }
    // The driver keeps the rows to about six significant digits.
    static void expectRows(const Rows& seen, const Rows& expected, const char* pWhat)
    {
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[r][c], expected[r][c], 2e-5) << pWhat << " row " << r << " value " << c;
    }
    // One showing through the colour correction command; act runs inside it and ends it.
    void show(const std::function<void(WizardColorCorrection&)>& act)
    {
        ScopedModalDialogAction action([&](wxDialog& dialog) {
            auto* const pWizard = dynamic_cast<WizardColorCorrection*>(&dialog);
            ASSERT_NE(pWizard, nullptr) << dialog.GetTitle();
            act(*pWizard);
        });
        wxCommandEvent event(wxEVT_MENU, miWizards_ColorCorrection);
        m_pFrame->ProcessWindowEvent(event);
        EXPECT_EQ(action.actedCount(), 1);
    }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pDev = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pCaptureThread = nullptr;
};

// Cancel of the first showing gives back the rows the user had and the stopped live mode; OK keeps the wizard's
// factor and leaves live acquisition on; the close box of a later showing gives back the setting of that showing. Each
// showing starts live with the capture setting pushed, shows the kept dialog with the slider where it was and applies
// its factor.
TEST_F(WizardColorCorrectionShowing, EachShowingIsUndoneByCancelAndKeptByOK)
{
    const va::ImageProcessing host(m_pDev);
    host.colorTwistEnable.write(va::bTrue);
    setRows(kUserRows);
    ASSERT_FALSE(isLive());

    WizardColorCorrection* pFirst = nullptr;
    show([&](WizardColorCorrection& wizard) {
        pFirst = &wizard;
        EXPECT_EQ(wizard.GetTitle(), "Color Correction For Device VD000001");
        EXPECT_TRUE(isLive());
        EXPECT_EQ(m_pFunctions->getSettingStack().size(), 1u);
        WizardColorCorrectionTestAccess controls(wizard);
        // The frame's refresh after the push applied the slider's factor.
        expectRows(rows(), rowsOfFactor(controls.slider()->GetValue() / 1000.0), "first showing");
        scrollTo(controls.slider(), 500);
        expectRows(rows(), rowsOfFactor(0.5), "slider at 500");
        clickButton(wizard.FindWindow(OkAndCancelDlg::widBtnCancel));
    });
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(access().wizardColorCorrection(), pFirst);
    EXPECT_FALSE(pFirst->IsShown());
    EXPECT_FALSE(isLive());
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    expectRows(rows(), kUserRows, "after Cancel");
    EXPECT_EQ(host.colorTwistEnable.read(), va::bTrue);

    show([&](WizardColorCorrection& wizard) {
        EXPECT_EQ(&wizard, pFirst);
        WizardColorCorrectionTestAccess controls(wizard);
        EXPECT_EQ(controls.slider()->GetValue(), 500);
        expectRows(rows(), rowsOfFactor(0.5), "second showing");
        EXPECT_TRUE(isLive());
        clickButton(wizard.FindWindow(OkAndCancelDlg::widBtnOk));
    });
    EXPECT_TRUE(isLive()) << "OK leaves live on, also when it was off";
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    expectRows(rows(), rowsOfFactor(0.5), "after OK");

    show([&](WizardColorCorrection& wizard) {
        scrollTo(WizardColorCorrectionTestAccess(wizard).slider(), 0);
        expectRows(rows(), rowsOfFactor(0.0), "slider at 0");
        requestClose(&wizard);
    });
    EXPECT_FALSE(pFirst->IsShown());
    EXPECT_TRUE(isLive()) << "the live state before the showing";
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    expectRows(rows(), rowsOfFactor(0.5), "after the close box");
    EXPECT_EQ(access().logWindow()->GetValue().ToStdString(), "");
}

// The live colour test pattern: K 1 keeps its colours, K 0 turns display 0 grey at the same sampled points; the
// wizard's controls lie inside its window.
TEST_F(WizardColorCorrectionShowing, TheFactorZeroMakesTheLiveImageGrey)
{
    const va::DeviceComponentLocator base(m_pDev, va::dmltSetting, "Base");
    va::Property(base.findComponent("Camera/TestMode")).writeS("MovingRGB888PackedImage");
    va::ImageDestination(m_pDev).pixelFormat.writeS("RGB888Packed");
    ImageCanvas* const pDisplay = access().displays().front();
    // Points of a grid over display 0 outside the wizard's window: how many are grey (channels within 1) and how
    // many colourful in a screenshot of the display.
    struct Count
    {
        int points = 0;
        int grey = 0;
        int colourful = 0;
    };
    const auto countPoints = [&](const std::string& name, const wxWindow& wizard) {
        const wxImage shot = takeScreenshot(pDisplay, name);
        const wxRect covered(pDisplay->ScreenToClient(wizard.GetScreenPosition()), wizard.GetSize());
        Count count;
        for (int i = 1; i < 24; ++i)
            for (int j = 1; j < 24; ++j) {
                const wxPoint point(shot.GetWidth() * i / 24, shot.GetHeight() * j / 24);
                if (covered.Contains(point))
                    continue;
                const int r = shot.GetRed(point.x, point.y);
                const int g = shot.GetGreen(point.x, point.y);
                const int b = shot.GetBlue(point.x, point.y);
                const int spread = std::max({r, g, b}) - std::min({r, g, b});
                ++count.points;
                count.grey += spread <= 1 ? 1 : 0;
                count.colourful += spread > 40 ? 1 : 0;
            }
        return count;
    };
    Count atOne;
    Count atZero;
    std::vector<std::string> clipped{"not looked at"};
    show([&](WizardColorCorrection& wizard) {
        WizardColorCorrectionTestAccess controls(wizard);
        clipped = clippedWindows(&wizard);
        takeScreenshot(&wizard, "wizard");
        controls.saturationEnable()->SetValue(true);
        wxCommandEvent check(wxEVT_CHECKBOX, controls.saturationEnable()->GetId());
        check.SetEventObject(controls.saturationEnable());
        check.SetInt(1);
        controls.saturationEnable()->ProcessWindowEvent(check);
        scrollTo(controls.slider(), 1000);
        pumpUntil([&] {
            atOne = countPoints("factorOne", wizard);
            return atOne.colourful >= 10;
        });
        scrollTo(controls.slider(), 0);
        pumpUntil([&] {
            atZero = countPoints("factorZero", wizard);
            return atZero.grey == atZero.points;
        });
        clickButton(wizard.FindWindow(OkAndCancelDlg::widBtnCancel));
    });
    EXPECT_EQ(clipped, std::vector<std::string>());
    EXPECT_GE(atOne.colourful, 10) << "the pattern's colours at K 1";
    EXPECT_GT(atZero.points, 100);
    EXPECT_EQ(atZero.grey, atZero.points) << "grey at K 0";
}

} // namespace
} // namespace wizardColorCorrectionShowingGuiTest
