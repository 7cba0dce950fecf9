// The acquire, abort and unlock commands of the main frame and its receivers of the capture thread's events, on the
// simulated camera opened by the frame's own device data handler.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "RequestInfoData.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkIds.h"
#include "openMPThreads.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <memory>
#include <string>

namespace acquisitionGuiTest {
namespace {

namespace va = Vexlor::acquire;

constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;

// The main frame with VD000001 open and active, its acquisition modes offered in the selector.
class TesselinkFrameAcquisition : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        access().logWindow()->Clear();
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pThread, nullptr);
        const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
        va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::CameraSettingsBase settings(m_pCamera);
        settings.aoiWidth.write(kImageWidth);
        settings.aoiHeight.write(kImageHeight);
        va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
        m_pFrame->UpdateAcquisitionModes();
        select("Continuous");
    }
    void TearDown() override
    {
        if (m_pThread != nullptr)
            m_pThread->SetLiveMode(false, true);
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString logText() { return access().logWindow()->GetValue(); }
    void select(const wxString& mode) { ASSERT_TRUE(access().acquisitionModeCombo()->SetStringSelection(mode)); }
    // A start time no command of the frame sets.
    static wxDateTime sentinelTime() { return wxDateTime(1, wxDateTime::Jan, 2001, 1, 2, 3); }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
};

TEST_F(TesselinkFrameAcquisition, EnsureAcquisitionStateStartsOnlyWhatIsNotRunningAndReturnsTheStateBefore)
{
    EXPECT_FALSE(m_pFrame->EnsureAcquisitionState(true));
    EXPECT_TRUE(m_pThread->GetLiveMode());

    // Already live: nothing is started again.
    m_pThread->SetLiveStartTime(sentinelTime());
    EXPECT_TRUE(m_pFrame->EnsureAcquisitionState(true));
    EXPECT_TRUE(m_pThread->GetLiveMode());
    EXPECT_EQ(m_pThread->GetLiveStartTime(), sentinelTime());

    EXPECT_TRUE(m_pFrame->EnsureAcquisitionState(false));
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_FALSE(m_pFrame->EnsureAcquisitionState(false));
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_EQ(logText(), "");
}

TEST_F(TesselinkFrameAcquisition, EnsureAcquisitionStateOnAClosedDeviceStartsNothing)
{
    access().devicePropertyHandler().CloseDriver("VD000001");
    m_pThread = nullptr;
    EXPECT_FALSE(m_pFrame->EnsureAcquisitionState(true));
    EXPECT_FALSE(m_pCamera->isOpen());
    CaptureThread* pThread = nullptr;
    access().devicePropertyHandler().GetActiveDevice(nullptr, nullptr, &pThread);
    EXPECT_EQ(pThread, nullptr);
}

} // namespace
} // namespace acquisitionGuiTest
