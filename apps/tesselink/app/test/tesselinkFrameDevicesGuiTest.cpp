// The device combo box, the device list refresh behind its progress dialog and automatic device switching of the
// main frame, on the simulated cameras VD000001 and VD000002.
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "ScriptedGevInterface.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "deviceListUpdate.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menuitem.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

namespace devicesGuiTest {
namespace {

namespace va = Vexlor::acquire;

const char* const kDevicesFirstEntry = "VD000001 | (VirtualDevice, DeviceID: '0')";
const char* const kDevicesSecondEntry = "VD000002 | (VirtualDevice, DeviceID: '1')";

class TesselinkFrameDevices : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
    }
    void TearDown() override
    {
        m_pFrame = nullptr;
        TesselinkGuiTest::TearDown();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    std::vector<wxString> entries()
    {
        std::vector<wxString> texts;
        for (unsigned int i = 0; i < access().deviceCombo()->GetCount(); ++i)
            texts.push_back(access().deviceCombo()->GetString(i));
        return texts;
    }
    wxString log() { return access().logWindow()->GetValue(); }

    TesselinkFrame* m_pFrame = nullptr;
};

TEST_F(TesselinkFrameDevices, TheComboBoxListsEveryDeviceAndTheMissingEntry)
{
    m_pFrame->UpdateDeviceComboBox();
    EXPECT_EQ(entries(),
              (std::vector<wxString>{kDevicesFirstEntry, kDevicesSecondEntry, "Missing A Device? Click here..."}));
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 0);
    va::DeviceManager manager;
    EXPECT_EQ(access().deviceListChangeCount(),
              static_cast<int>(va::Component(manager[0]->hDev()).parent().changedCounter()));
    EXPECT_EQ(access().highestFirmwarePerProduct().count("VirtualDevice"), 1u);

    // The remembered entry is found again whatever its case.
    access().deviceCombo()->Clear();
    access().deviceCombo()->Append(wxString(kDevicesSecondEntry).Lower());
    access().deviceCombo()->SetSelection(0);
    m_pFrame->UpdateDeviceComboBox();
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 1);
    showAndPaint(m_pFrame);
    takeScreenshot(access().upperToolBar(), "deviceCombo");
}

TEST_F(TesselinkFrameDevices, ConnectedDevicesOnlyWithoutAPresentDeviceShowsNoDevice)
{
    va::DeviceManager manager;
    for (unsigned int i = 0; i < manager.deviceCount(); ++i) {
        vexlortest::setFlag(static_cast<HOBJ>(manager[i]->state.hObj()), cfWriteAccess, true);
        manager[i]->state.write(va::dsAbsent);
    }
    access().connectedDevicesOnlyItem()->Check(true);
    m_pFrame->UpdateDeviceComboBox();
    EXPECT_EQ(entries(), (std::vector<wxString>{"No Device", "Missing A Device? Click here..."}));
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 0);
    // The absent devices' firmware still counts.
    EXPECT_EQ(access().highestFirmwarePerProduct().count("VirtualDevice"), 1u);
    for (unsigned int i = 0; i < manager.deviceCount(); ++i)
        manager[i]->state.write(va::dsPresent);
}

TEST_F(TesselinkFrameDevices, TheDeviceListRefreshIsLoggedWithItsDuration)
{
    m_pFrame->UpdateDeviceList(false);
    EXPECT_TRUE(log().Contains("Updating device list...\n")) << log();
    EXPECT_TRUE(log().Matches("*Updating device list took * ms.\n*")) << log();
    access().logWindow()->Clear();
    m_pFrame->UpdateDeviceList(true);
    EXPECT_TRUE(log().Matches("Updating device list...\nUpdating device list took * ms.\n")) << log();
}

// The test's clock: each sleep moves it on; the third takes a screenshot of the progress dialog; from the thirtieth
// on (3 s) the test thread may end, and each later sleep takes a millisecond of real time while it does.
class ProgressClock : public Clock
{
public:
    int64_t nowUs() const override { return m_nowUs; }
    void sleepMs(unsigned long ms) override
    {
        {
            std::scoped_lock lock(m_mutex);
            if (m_isDone) {
                ++m_sleepsAfterDone;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
        }
        m_nowUs += static_cast<int64_t>(ms) * 1000;
        ++m_sleeps;
        if (m_sleeps == 3) {
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* pDialog = dynamic_cast<wxProgressDialog*>(pWindow)) {
                    pumpPending();
                    m_title = pDialog->GetTitle();
                    m_wasShown = pDialog->IsShown();
                    for (wxWindow* pChild : pDialog->GetChildren())
                        if (auto* pButton = dynamic_cast<wxButton*>(pChild))
                            m_buttons.push_back(pButton->GetLabel());
                    takeScreenshot(pDialog, "progress");
                }
        }
        if (m_nowUs - m_startUs >= 3'000'000) {
            std::scoped_lock lock(m_mutex);
            m_isDone = true;
            m_done.notify_all();
        }
    }
    // Blocks the test thread until the clock reached 3 s, at most 60 s of real time.
    void waitForThreeSeconds()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_isDone; });
    }

    // Sleeps until the clock reached 3 s, and after that while the thread ends.
    int m_sleeps = 0;
    int m_sleepsAfterDone = 0;
    wxString m_title;
    bool m_wasShown = false;
    std::vector<wxString> m_buttons;

private:
    const int64_t m_startUs = 1'000'000;
    int64_t m_nowUs = 1'000'000;
    // Guards m_isDone.
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_isDone = false;
};

class ThreeSecondThread : public wxThread
{
public:
    explicit ThreeSecondThread(ProgressClock& clock) : wxThread(wxTHREAD_JOINABLE), m_clock(clock) {}

protected:
    ExitCode Entry() override
    {
        m_clock.waitForThreeSeconds();
        return nullptr;
    }

private:
    ProgressClock& m_clock;
};

class InstantThread : public wxThread
{
public:
    InstantThread() : wxThread(wxTHREAD_JOINABLE) {}
    std::atomic<bool> m_hasRun{false};

protected:
    ExitCode Entry() override
    {
        m_hasRun = true;
        return nullptr;
    }
};

TEST_F(TesselinkFrameDevices, TheProgressDialogPulsesUntilTheThreadEndsAndThenHides)
{
    ProgressClock clock;
    const ScopedClock scopedClock(clock);
    wxProgressDialog dialog("Scanning For Drivers, Interfaces and Devices",
                            "Scanning for drivers, interfaces and devices...\n\nThis dialog will disappear "
                            "automatically once this operation completes!",
                            10000, m_pFrame, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    ThreeSecondThread thread(clock);
    RunThreadAndShowProgress(&thread, &dialog, 100, 10000);
    EXPECT_GE(clock.m_sleeps, 29);
    EXPECT_LE(clock.m_sleeps, 31);
    // The polling ends with the thread, within the thread's 60 s bound.
    EXPECT_LT(clock.m_sleepsAfterDone, 60000);
    EXPECT_TRUE(clock.m_wasShown);
    EXPECT_EQ(clock.m_title, "Scanning For Drivers, Interfaces and Devices");
    for (const wxString& label : clock.m_buttons)
        EXPECT_EQ(label.Lower().Find("cancel"), wxNOT_FOUND) << label;
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(TesselinkFrameDevices, AThreadThatEndsAtOnceIsJoinedAndTheDialogHidden)
{
    wxProgressDialog dialog("Scanning For Drivers, Interfaces and Devices", "Scanning", 10000, m_pFrame,
                            wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    InstantThread thread;
    RunThreadAndShowProgress(&thread, &dialog, 1, 10000);
    EXPECT_TRUE(thread.m_hasRun);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(TesselinkFrameDevices, TheSwitchingPeriodAndItsTimer)
{
    access().automaticDeviceSwitchingItem()->Check(true);
    wxCommandEvent event(wxEVT_MENU, miCapture_AutomaticDeviceSwitching_SetSwitchingPeriod);
    prompt().expectNumber(300000, "Enter the new switching period in ms");
    m_pFrame->OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod(event);
    EXPECT_EQ(access().autoSwitchingPeriod(), 300000);
    EXPECT_TRUE(access().timer(teTimerAutomaticDeviceSwitching).IsRunning());
    EXPECT_EQ(access().timer(teTimerAutomaticDeviceSwitching).GetInterval(), 300000);
    prompt().expectNumber(0, "Enter the new switching period in ms");
    m_pFrame->OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod(event);
    EXPECT_FALSE(access().timer(teTimerAutomaticDeviceSwitching).IsRunning());
    prompt().expectNumber(-1, "Enter the new switching period in ms");
    m_pFrame->OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod(event);
    EXPECT_EQ(access().autoSwitchingPeriod(), 0);
    EXPECT_TRUE(log().Contains("Operation canceled by the user.\n")) << log();
}

TEST_F(TesselinkFrameDevices, ATickSelectsTheNextOpenedDevice)
{
    m_pFrame->UpdateDeviceComboBox();
    access().openedDeviceEntries() = {kDevicesFirstEntry, kDevicesSecondEntry};
    access().automaticDeviceSwitchingTick();
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 1);
    access().automaticDeviceSwitchingTick();
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 0);
    access().openedDeviceEntries() = {kDevicesFirstEntry};
    access().automaticDeviceSwitchingTick();
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 0);
    access().openedDeviceEntries().clear();
    access().deviceCombo()->SetSelection(1);
    access().automaticDeviceSwitchingTick();
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 1);
}

TEST_F(TesselinkFrameDevices, StartUpSwitchingNeedsTwoOpenedDevices)
{
    access().autoSwitchingPeriod() = 5000;
    m_pFrame->ApplyAutomaticDeviceSwitchingAtStartUp(1);
    EXPECT_FALSE(access().timer(teTimerAutomaticDeviceSwitching).IsRunning());
    EXPECT_FALSE(access().automaticDeviceSwitchingItem()->IsChecked());
    m_pFrame->ApplyAutomaticDeviceSwitchingAtStartUp(0);
    EXPECT_TRUE(
        log().EndsWith("WARNING: A automatic device switching period of 5000 ms was requested but only 1 device "
                       "has been opened. Therefore automatic switching remains off.\nWARNING: A automatic "
                       "device switching period of 5000 ms was requested but only 0 devices have been opened. "
                       "Therefore automatic switching remains off.\n"))
        << log();
    access().quickSetupMode() = 1;
    m_pFrame->ApplyAutomaticDeviceSwitchingAtStartUp(2);
    EXPECT_TRUE(access().timer(teTimerAutomaticDeviceSwitching).IsRunning());
    EXPECT_EQ(access().timer(teTimerAutomaticDeviceSwitching).GetInterval(), 5000);
    EXPECT_FALSE(access().timer(teTimerAutomaticDeviceSwitching).IsOneShot());
    EXPECT_TRUE(access().automaticDeviceSwitchingItem()->IsChecked());
    EXPECT_EQ(access().quickSetupMode(), 2);

    // "E&nable" while the period is 0 leaves the timer stopped.
    access().autoSwitchingPeriod() = 0;
    wxCommandEvent event(wxEVT_MENU, miCapture_AutomaticDeviceSwitching_Enable);
    m_pFrame->OnCapture_AutomaticDeviceSwitching_Enable(event);
    EXPECT_FALSE(access().timer(teTimerAutomaticDeviceSwitching).IsRunning());
}

TEST_F(TesselinkFrameDevices, ATickWithoutASelectionTriesTheFirstEntryFirst)
{
    m_pFrame->UpdateDeviceComboBox();
    access().openedDeviceEntries() = {kDevicesFirstEntry, kDevicesSecondEntry};
    access().deviceCombo()->SetSelection(wxNOT_FOUND);
    access().automaticDeviceSwitchingTick();
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 0);
}

// A frame over a driver whose enumeration a test makes fail: the device manager's fake plug-in beside the simulated
// camera.
class TesselinkFrameFailingEnumeration : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        const std::filesystem::path plugin(ZV_FAILING_ENUMERATION_PLUGIN);
        const std::filesystem::path link = std::filesystem::path(quandortest::pluginFolder()) / plugin.filename();
        std::filesystem::remove(link);
        std::filesystem::create_symlink(plugin, link);
        setKnob("zvArdex", "DEVICES", "AB1,F,P,0");
        m_pFrame = createFrame();
        m_pFrame->UpdateDeviceComboBox();
        access().logWindow()->Clear();
        // From now on the plug-in finds a device whose entry cannot be read.
        setKnob("zvArdex", "DEVICES", "AB1,F,P,0;AB2,F,P,1");
        setKnob("zvArdex", "OMIT", "DriverLib");
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString log() { return access().logWindow()->GetValue(); }
    unsigned int deviceCount() { return m_pFrame->GetDeviceManager().deviceCount(); }

    TesselinkFrame* m_pFrame = nullptr;
};

TEST_F(TesselinkFrameFailingEnumeration, TheProgressDialogsWorkerEndsAsAfterSuccessWithTheListUnchanged)
{
    const unsigned int before = deviceCount();
    ASSERT_EQ(before, 3u);
    {
        // As the frame calls it: its timers, which the progress dialog lets run, wait for the rebuilt list.
        const bool wasUpdating = access().isDeviceListUpdating();
        access().isDeviceListUpdating() = true;
        UpdateDeviceListWithProgressMessage(m_pFrame, m_pFrame->GetDeviceManager());
        access().isDeviceListUpdating() = wasUpdating;
    }
    m_pFrame->GetDeviceManager().updateInfoVector();
    EXPECT_EQ(deviceCount(), before);
    m_pFrame->UpdateDeviceList(true);
    EXPECT_TRUE(log().Matches("Updating device list...\nUpdating device list took * ms.\n")) << log();
}

TEST_F(TesselinkFrameFailingEnumeration, WithoutTheProgressDialogTheFailureIsLoggedAndTheRefreshEnds)
{
    m_pFrame->UpdateDeviceList(false);
    EXPECT_TRUE(log().Matches("Updating device list...\n\nAn internal exception was raised: *(DMR_INTERNAL_ERROR)\n"
                              "Error origin: updateDeviceList*.\nUpdating device list took * ms.\n"))
        << log();
    m_pFrame->GetDeviceManager().updateInfoVector();
    EXPECT_EQ(deviceCount(), 3u);
}

// The device list refresh over the scripted GenICam camera behind a GigE Vision interface that offers advanced device
// discovery; skipped outside a network namespace of the program's own.
class TesselinkFrameDeviceListRefresh : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        m_pFrame = nullptr;
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    TesselinkFrame* m_pFrame = nullptr;
    std::optional<ScriptedGenICamCamera> m_scripted;
};

TEST_F(TesselinkFrameDeviceListRefresh, AWritableAdvancedDiscoveryIsSwitchedOnByTheFirstRefresh)
{
    m_scripted.emplace();
    ScriptedGevInterface gev;
    gev.hasAdvancedDiscovery = true;
    scriptGevInterface(m_scripted->client(), gev);
    const auto advancedDiscovery = [&] {
        return m_scripted->client().readRegisters(SCRIPTED_MODULE_INTERFACE, "ScriptedIF",
                                                  ScriptedGevInterface::kAdvancedDiscoveryRegister, 4);
    };
    ASSERT_EQ(advancedDiscovery(), std::string(4, '\0'));
    // The frame's constructor refreshes the device list.
    m_pFrame = createFrame();
    EXPECT_EQ(advancedDiscovery(), std::string("\x01\0\0\0", 4));
    EXPECT_TRUE(TesselinkFrameTestAccess(*m_pFrame).logWindow()->GetValue().Contains("Updating device list took "));
}

// The own producer's system module comes first; a stray entry in its interface list makes its walk raise after its
// interface was handled. The scripted camera's module after it is still switched on.
TEST_F(TesselinkFrameDeviceListRefresh, ASystemModuleThatRaisesIsReportedAndTheNextOneHandled)
{
    m_scripted.emplace();
    ScriptedGevInterface gev;
    gev.hasAdvancedDiscovery = true;
    scriptGevInterface(m_scripted->client(), gev);
    // The own producer joins the scripted one on the producer search path, for this test only.
    struct OwnProducerLink
    {
        OwnProducerLink()
        {
            std::filesystem::remove(path);
            std::filesystem::create_symlink(ZV_OWN_PRODUCER_FILE, path);
        }
        ~OwnProducerLink() { std::filesystem::remove(path); }
        OwnProducerLink(const OwnProducerLink&) = delete;
        OwnProducerLink& operator=(const OwnProducerLink&) = delete;
        const std::string path = quandortest::sandbox() + "/scriptedGenICamProducer/zvGenTLProducer.cti";
    } ownProducer;
    const va::DeviceManager manager;
    ASSERT_EQ(va::GenICam::SystemModule::getSystemModuleCount(), 2);
    const va::GenICam::SystemModule first(0);
    ASSERT_EQ(first.tlFileName.readS(), "praxen.cti");
    const HOBJ hInterfaces = static_cast<HOBJ>(
        va::ComponentLocator(va::Component(first.hObj()).parent().hObj()).findComponent("Interfaces"));
    const HOBJ hStray = vexlortest::addList(hInterfaces, "Stray");

    m_pFrame = createFrame();
    const wxString text = TesselinkFrameTestAccess(*m_pFrame).logWindow()->GetValue();
    EXPECT_TRUE(text.Matches("*Failed to configure GEV interfaces of system module 0 for 'advanced device "
                             "discovery'. *(numerical error representation: -* (*)). The associated GenTL producer "
                             "might not support a GenICam file for the System-module and therefore the required "
                             "properties are not available.\n*"))
        << text;
    EXPECT_FALSE(text.Contains("system module 1")) << text;
    EXPECT_EQ(m_scripted->client().readRegisters(SCRIPTED_MODULE_INTERFACE, "ScriptedIF",
                                                 ScriptedGevInterface::kAdvancedDiscoveryRegister, 4),
              std::string("\x01\0\0\0", 4));
    vexlortest::removeComponent(hStray);
}

} // namespace
} // namespace devicesGuiTest
