// The acquire command and the control state update of the main frame on the scripted GenICam camera in the GenICam
// layout: modes the device refuses, "MultiFrame" with and without a frame count, and the layout's controls.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkIds.h"
#include "controlState.h"
#include "privateNetwork.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <optional>
#include <string>

namespace acquisitionGenICamGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Counts hits that do not overlap, because the search resumes behind each one. The part must not
// be empty: it would be found again at the same position and the loop would not end.
size_t occurrences(const wxString& text, const wxString& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}

// The main frame with the scripted camera ("Continuous" and "MultiFrame", with an AcquisitionFrameCount) open and
// active in the GenICam layout.
class TesselinkFrameAcquisitionGenICam : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // GoogleTest still runs TearDown() after a skip in SetUp(), so the pointers there are
        // tested for null before they are used.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
        ScriptedGenICamCamera::Script script;
        // "SingleFrame" is absent here, which is what makes it a refused mode in the first case.
        script.acquisitionModes = {{"Continuous", 0}, {"MultiFrame", 2}};
        script.features.push_back("AcquisitionFrameCount");
        // Gives the frame count a readable and writable register of four unsigned bytes, so that
        // the cases can write 0 or 5 to it through the property.
        script.nodes = "<IntReg Name=\"AcquisitionFrameCount\"><Address>" +
                       std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister) +
                       "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned"
                       "</Sign><Endianess>LittleEndian</Endianess></IntReg>";
        // The camera is set up before the device manager that has to find it. TearDown() goes the
        // other way round, so the manager is gone before the camera is.
        m_scripted.emplace(script);
        m_manager.emplace();
        va::Device* const pDev =
            m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        ASSERT_NE(pDev, nullptr);
        // The layout is chosen while the device is still closed; the frame opens it further down
        // and then meets the GenICam layout.
        pDev->interfaceLayout.write(va::dilGenICam);
        m_serial = wxString(pDev->serial.read());

        m_pFrame = createFrame();
        access().logWindow()->Clear();
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        // The steps build on one another: update the map of devices, make this one active, open
        // it. GetActiveDevice() then hands out the device and its capture thread, which the cases
        // question directly.
        handler.UpdateTreeMap();
        handler.SetActiveDevice(m_serial);
        handler.OpenDriver(m_serial, m_pFrame, 1);
        m_pCamera = handler.GetActiveDevice(nullptr, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pThread, nullptr);
        // Fills the selector with the device's modes. Without them select() would have no entry to
        // choose.
        ASSERT_TRUE(m_pFrame->UpdateAcquisitionModes());
    }
    void TearDown() override
    {
        // Live mode ends first, then the events already queued are handled while the frame and the
        // device still exist. Only after that are the driver closed and the windows destroyed.
        if (m_pThread != nullptr)
            m_pThread->SetLiveMode(false, true);
        pumpPending();
        if (m_pFrame != nullptr)
            access().closeDriver(m_serial);
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    // Dereferences m_pFrame, so it may be called only once SetUp() has created the frame.
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString logText() { return access().logWindow()->GetValue(); }
    wxString deviceText() { return access().deviceCombo()->GetValue(); }
    // A failing ASSERT leaves just this helper; the case that called it goes on with the old
    // selection.
    void select(const wxString& mode) { ASSERT_TRUE(access().acquisitionModeCombo()->SetStringSelection(mode)); }
    void setFrameCount(long long count)
    {
        // Uses the property the frame's own handler finds, so that a missing property fails here
        // and is not mistaken for a count of 0.
        const va::PropertyI64 frameCount = access().devicePropertyHandler().GetActiveDeviceAcquisitionFrameCount();
        ASSERT_TRUE(frameCount.isValid());
        frameCount.write(count);
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    wxString m_serial;
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    CaptureThread* m_pThread = nullptr;
};

TEST_F(TesselinkFrameAcquisitionGenICam, RefusedModeIsReportedOnceAndStartsNothing)
{
    // The device's dictionary does not hold it.
    access().acquisitionModeCombo()->Append("SingleFrame");
    select("SingleFrame");
    // Two commands, but the comparison with the whole log allows the message once: the second
    // refusal is silent.
    m_pFrame->Diridor();
    m_pFrame->Diridor();
    EXPECT_EQ(logText(),
              wxString::Format("Acquisition mode 'SingleFrame' is not supported by device %s!\n", deviceText()));
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_FALSE(access().isSingleCaptureInProgress());

    // Another mode in between: the refused one is reported again.
    select("Continuous");
    // The command toggles: this call starts live mode, the next one ends it.
    m_pFrame->Diridor();
    ASSERT_TRUE(m_pThread->GetLiveMode());
    m_pFrame->Diridor();
    ASSERT_FALSE(m_pThread->GetLiveMode());
    // The control state update may have refilled the selector meanwhile.
    if (access().acquisitionModeCombo()->FindString("SingleFrame") == wxNOT_FOUND)
        access().acquisitionModeCombo()->Append("SingleFrame");
    select("SingleFrame");
    m_pFrame->Diridor();
    // One message from the first pair of commands and one from after the change of mode. The hits
    // are counted because the log need not hold these lines alone by now.
    EXPECT_EQ(occurrences(logText(), "Acquisition mode 'SingleFrame' is not supported"), 2U) << logText();
}

TEST_F(TesselinkFrameAcquisitionGenICam, MultiFrameWithoutAFrameCountWarnsWhileNotLiveAndRunsContinuous)
{
    // A count of 0 leads to the same warning as a device without the property would, although the
    // property exists, as setFrameCount() asserts.
    setFrameCount(0);
    select("MultiFrame");
    m_pFrame->Diridor();
    const wxString warning = wxString::Format("Device %s does not support 'AcquisitionFrameCount' property while "
                                              "supporting 'MultiFrame' acquisition. Strange behaviour is possible "
                                              "now.\n",
                                              deviceText());
    EXPECT_EQ(logText(), warning);
    EXPECT_TRUE(m_pThread->GetLiveMode());
    // The device itself stays in "MultiFrame" while the thread has a sequence of size 0, meaning
    // no number of frames to stop at. It therefore runs until the next command.
    EXPECT_EQ(m_pThread->GetMultiFrameSequenceSize(), 0U);
    EXPECT_EQ(access().devicePropertyHandler().GetActiveDeviceAcquisitionMode().readS(), "MultiFrame");
    // Stopping: live already, no warning.
    m_pFrame->Diridor();
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_EQ(occurrences(logText(), "does not support 'AcquisitionFrameCount'"), 1U) << logText();
}

TEST_F(TesselinkFrameAcquisitionGenICam, MultiFrameSequenceEndsByItselfAndIsReported)
{
    // The count has to be written before the command, since the thread holds it as its sequence
    // size once live mode has started.
    setFrameCount(5);
    select("MultiFrame");
    m_pFrame->Diridor();
    ASSERT_TRUE(m_pThread->GetLiveMode());
    EXPECT_EQ(m_pThread->GetMultiFrameSequenceSize(), 5U);
    for (int i = 0; i < 5; ++i) {
        // Five deliveries match the frame count of 5, so no command is needed to end the sequence.
        // Pumping after each one lets the frame handle its events before the next image arrives.
        ASSERT_TRUE(m_scripted->deliverFrame(5000)) << i;
        pumpPending();
    }
    // The report comes through the event queue, so it may appear later than the last delivery
    // returns.
    ASSERT_TRUE(pumpUntil([&] { return logText().Contains("MultiFrame sequence ready."); })) << logText();
    EXPECT_EQ(logText(), "MultiFrame sequence ready. 5 requests processed.\n");
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_TRUE(prompt().asked().empty());
}

TEST_F(TesselinkFrameAcquisitionGenICam, ControlStateOfTheGenICamLayoutWithItsGrantedAccess)
{
    m_pFrame->SetupDlgControls();
    ASSERT_EQ(m_pCamera->interfaceLayout.read(), va::dilGenICam);
    ASSERT_TRUE(m_pCamera->grantedAccess.isValid());
    // The access is read from the device instead of assumed, because the entries offered depend on
    // what was granted when it was opened.
    const long long granted = m_pCamera->grantedAccess.read();
    ControlStateInputs in;
    in.isOpen = true;
    in.isPresent = true;
    in.interfaceLayout = 2;
    in.hasControlAccess = hasControlAccess(true, granted);
    in.isDeviceSelected = deviceText() != TesselinkFrame::kNoDevice;
    in.isDeviceActive = true;
    in.hasAutoLoadSettingOrder = m_pCamera->autoLoadSettingOrder.isValid();
    for (const auto& entry : access().devicePropertyHandler().GetActiveDeviceSupportedWizards())
        in.supportedWizards.insert(entry.first);
    in.displayCanvasCount = access().displays().size();
    in.isDisplayShown = access().displayActiveItem()->IsChecked();
    in.currentWizard = m_pFrame->GetCurrentWizard();
    // The expected state is computed from values read independently of the widgets; the loops
    // below then compare each listed entry and tool with it.
    const ControlState state = computeControlState(in);
    for (const ControlItemState& expected : state.menuItems) {
        wxMenuItem* const pItem = m_pFrame->GetMenuBar()->FindItem(expected.id);
        ASSERT_NE(pItem, nullptr) << expected.id;
        EXPECT_EQ(pItem->IsEnabled(), expected.isEnabled) << "menu entry " << expected.id;
    }
    for (const ControlItemState& expected : state.leftTools)
        EXPECT_EQ(access().leftToolBar()->GetToolEnabled(expected.id), expected.isEnabled) << expected.id;
    for (const ControlItemState& expected : state.upperTools)
        EXPECT_EQ(access().upperToolBar()->GetToolEnabled(expected.id), expected.isEnabled) << expected.id;
    // The family-wide settings and the capture settings are the device specific layout's.
    for (int id : {miSaveToDefault, miLoadFromDefault, miCapture_CaptureSettings_CreateCaptureSetting,
                   miCapture_CaptureSettings_CaptureSettingHierarchy, miCapture_CaptureSettings_UsageMode_Manual})
        EXPECT_FALSE(m_pFrame->GetMenuBar()->FindItem(id)->IsEnabled()) << id;
    // The expectations by name do not rest on computeControlState(). The loops above show just
    // that the widgets agree with that function, not that its answer is the wanted one.
    EXPECT_TRUE(m_pFrame->GetMenuBar()->FindItem(miSaveActiveDevice)->IsEnabled());
    EXPECT_FALSE(access().leftToolBar()->GetToolEnabled(miCapture_CaptureSettings_CaptureSettingHierarchy));
    // The acquisition mode is writable while idle.
    EXPECT_TRUE(access().acquisitionModeCombo()->IsEnabled());
    EXPECT_EQ(logText(), "");
}

} // namespace
} // namespace acquisitionGenICamGuiTest
