// Opening and closing the selected device from the main frame: the log lines, what the frame sets up and tears down,
// the checks before an open (deprecated layout, firmware, reachability with the network tool's start), a device
// another process holds and the welcome dialog; on the simulated cameras and the scripted GenICam camera, the
// questions answered by the scripted prompt and the programs started by a recording launcher.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "ModalDialog.h"
#include "OptionsDlg.h"
#include "RecordingProcessLauncher.h"
#include "ScriptedGenICamCamera.h"
#include "ScriptedGevInterface.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"
#include "deviceHelperProcess.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "driverframework/propertyTreeCalls.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace deviceOpenCloseGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

const char* const kOpenCloseFirstEntry = "VD000001 | (VirtualDevice, DeviceID: '0')";

class TesselinkFrameOpenClose : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        pumpPending();
        m_pFrame = nullptr;
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }
    // The frame with its combo box filled, the first device active and the log empty; warnings: whether every
    // warning option is checked (the frame's options dialog otherwise has none checked).
    void makeFrame(bool warnings)
    {
        m_pFrame = createFrame();
        std::map<OptionsDlg::TWarnings, bool> checked;
        for (const OptionsDlg::TWarnings item :
             {OptionsDlg::wOutdatedFirmware, OptionsDlg::wDamagedFirmware, OptionsDlg::wReducedDriverPerformance,
              OptionsDlg::wPotentialBufferIssues, OptionsDlg::wPotentialFirewallIssues})
            checked[item] = warnings;
        access().optionsDlg() = std::make_unique<OptionsDlg>(
            m_pFrame, checked, std::map<OptionsDlg::TAppearance, bool>{}, std::map<OptionsDlg::TPropertyGrid, bool>{},
            std::map<OptionsDlg::TMiscellaneous, bool>{});
        m_pFrame->UpdateDeviceComboBox();
        access().logWindow()->Clear();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString log() { return access().logWindow()->GetValue(); }
    bool isFrameClosed() { return m_pFrame->IsBeingDeleted() || wxPendingDelete.Member(m_pFrame); }
    va::Device* device(const std::string& serial)
    {
        if (!m_manager)
            m_manager.emplace();
        va::Device* const pDev = m_manager->getDevice(va::dmdsmSerial, serial);
        if (pDev == nullptr)
            throw std::runtime_error("no device " + serial);
        return pDev;
    }
    // Makes the combo box entry that starts with serial the selected and active device.
    void select(const std::string& serial)
    {
        wxComboBox* const pCombo = access().deviceCombo();
        for (unsigned int i = 0; i < pCombo->GetCount(); ++i)
            if (pCombo->GetString(i).StartsWith(wxString::FromUTF8(serial))) {
                pCombo->SetSelection(static_cast<int>(i));
                m_pFrame->UpdateDeviceFromComboBox();
                return;
            }
        FAIL() << "no entry for " << serial;
    }
    va::Device* active() { return access().devicePropertyHandler().GetActiveDevice(nullptr, nullptr, nullptr); }
    static int countOf(const wxString& text, const wxString& part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
            ++count;
        return count;
    }

    TesselinkFrame* m_pFrame = nullptr;
    RecordingProcessLauncher m_launcher;
    ScopedLauncher m_scopedLauncher{m_launcher};
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
};

TEST_F(TesselinkFrameOpenClose, OpensAndClosesWithTheirLogLinesAndGivesEveryRequestBack)
{
    makeFrame(false);
    ASSERT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(log().Matches("Trying to open device 0 (VD000001)...\nOpening device 'VD000001' took * ms.\n*"
                              "Device 0 (VD000001) opened\n"))
        << log();
    EXPECT_EQ(access().openedDeviceEntries(), std::set<wxString>{kOpenCloseFirstEntry});
    EXPECT_FALSE(wxIsBusy());

    // One image held by display 0, an issue and both display maps filled.
    va::FunctionInterface* pFunctions = nullptr;
    CaptureThread* pThread = nullptr;
    va::Device* const pCamera = access().devicePropertyHandler().GetActiveDevice(&pFunctions, nullptr, &pThread);
    ASSERT_NE(pThread, nullptr);
    ASSERT_TRUE(pCamera->isOpen());
    va::Property(va::DeviceComponentLocator(pCamera, va::dmltSetting, "Base").findComponent("Camera/FrameDelay_us"))
        .writeS("0");
    int readyEvents = 0;
    m_pFrame->Bind(imageReadyEvent, [&](wxCommandEvent&) { ++readyEvents; });
    ASSERT_EQ(pThread->RequestSingle(false), 0);
    ASSERT_TRUE(pumpUntil([&] { return readyEvents > 0; }));
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    const int held = access().displayData().at(0).requestNr;
    ASSERT_GE(held, 0);
    ASSERT_FALSE(access().settingToDisplayMap().empty());
    access().sequencerSetToDisplayMap()[1] = 0;
    m_pFrame->AddIssue(m_pFrame->GetRequestTimeoutIssue());

    access().logWindow()->Clear();
    const ScopedRequestUnlockRecorder recorder;
    ASSERT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(log().Matches("Trying to close device 0 (VD000001)...\n*Closing device 'VD000001' took * ms.\n"
                              "Device 0 (VD000001) closed\n"))
        << log();
    EXPECT_FALSE(pCamera->isOpen());
    // The held request went back to the driver, successfully, before the device closed.
    const auto calls = recorder.calls();
    const auto close =
        std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.function == "close"; });
    ASSERT_NE(close, calls.end());
    EXPECT_TRUE(std::any_of(calls.begin(), close, [&](const auto& call) {
        return call.function == "unlock" && call.requestNr == held && call.result == 0;
    }));
    for (const RequestData& data : access().displayData()) {
        EXPECT_EQ(data.requestNr, -1);
        ASSERT_NE(data.image.getBuffer(), nullptr);
        const void* const pPixels = data.image.getBuffer()->vpData;
        EXPECT_EQ(pPixels, nullptr);
    }
    EXPECT_TRUE(access().settingToDisplayMap().empty());
    EXPECT_TRUE(access().sequencerSetToDisplayMap().empty());
    EXPECT_TRUE(access().issues().empty());
    EXPECT_TRUE(access().openedDeviceEntries().empty());
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(TesselinkFrameOpenClose, WithoutDevicesTheBoxOffersNoDeviceAndToggleDoesNothing)
{
    removePlugins();
    makeFrame(false);
    std::vector<wxString> entries;
    for (unsigned int i = 0; i < access().deviceCombo()->GetCount(); ++i)
        entries.push_back(access().deviceCombo()->GetString(i));
    EXPECT_EQ(entries, (std::vector<wxString>{"No Device", "Missing A Device? Click here..."}));
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 0);
    EXPECT_EQ(active(), nullptr);
    EXPECT_FALSE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(log().empty()) << log();
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(TesselinkFrameOpenClose, ADeviceAnotherProcessHoldsIsRetriedOnceAfterARefreshThenReported)
{
    quandortest::CDeviceHelper helper;
    ASSERT_EQ(helper.receive(), "ready");
    ASSERT_EQ(helper.ask("open VD000001"), "0");
    makeFrame(false);
    EXPECT_FALSE(m_pFrame->ToggleCurrentDevice());
    const wxString text = log();
    EXPECT_TRUE(text.StartsWith("Trying to open device 0 (VD000001)...\nUpdating device list...\n")) << text;
    EXPECT_EQ(countOf(text, "Updating device list took "), 1) << text;
    EXPECT_TRUE(text.Matches("*\n\n*(*)\nError origin: *.\n")) << text;
    EXPECT_FALSE(text.Contains("Device 0 (VD000001) opened")) << text;
    EXPECT_FALSE(active()->isOpen());
    EXPECT_TRUE(access().openedDeviceEntries().empty());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ(helper.ask("close"), "0");
}

TEST_F(TesselinkFrameOpenClose, OnlyTheOlderFirmwareOfAProductAsksAndUnknownNeverDoes)
{
    makeFrame(true);
    va::Device* const pFirst = device("VD000001");
    va::Device* const pSecond = device("VD000002");
    for (va::Device* pDev : {pFirst, pSecond})
        vexlortest::setFlag(static_cast<HOBJ>(pDev->firmwareVersion.hObj()), cfWriteAccess, true);
    pFirst->firmwareVersion.write(3);
    pSecond->firmwareVersion.write(5);
    m_pFrame->UpdateDeviceComboBox();
    ASSERT_EQ(access().highestFirmwarePerProduct().at("VirtualDevice"), 5);

    select("VD000001");
    prompt().expectMessage(wxYES, "Device 'VD000001' uses an outdated firmware version.");
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_EQ(prompt().asked().back().caption, "Firmware Update Available");
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    select("VD000002");
    const size_t asked = prompt().asked().size();
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_EQ(prompt().asked().size(), asked);

    // The older one reading "Unknown" in any case asks nothing.
    tc::addTranslation(static_cast<HOBJ>(pFirst->firmwareVersion.hObj()), "UNKNOWN", 3);
    select("VD000001");
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_EQ(prompt().asked().size(), asked);

    // A "FirmwareVersionLatest" that differs asks with the reboot hint; one reading "unknown" asks nothing.
    const HOBJ hLatest =
        vexlortest::addProperty(static_cast<HOBJ>(pSecond->hDev()), "FirmwareVersionLatest", tc::kTypeString);
    va::Property(hLatest).writeS("unknown");
    select("VD000002");
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_EQ(prompt().asked().size(), asked);
    va::Property(hLatest).writeS("5.1");
    prompt().expectMessage(wxYES, "Device 'VD000002' uses an outdated firmware version.");
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(log().Contains("It's recommended to update the firmware with the Korbel tool and then reboot the "
                               "system.\n"))
        << log();
    EXPECT_TRUE(m_pFrame->ToggleCurrentDevice());
    vexlortest::removeComponent(hLatest);
}

TEST_F(TesselinkFrameOpenClose, ReachabilityCancelLogsTheLayoutAndNoClosesTheFrameWithoutTheNetworkTool)
{
    makeFrame(false);
    va::Device* const pDev = device("VD000001");
    vexlortest::setFlag(static_cast<HOBJ>(pDev->state.hObj()), cfWriteAccess, true);
    pDev->state.write(va::dsUnreachable);
    prompt().expectMessage(wxCANCEL, "is currently reported as 'unreachable'.");
    EXPECT_FALSE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(log().EndsWith("Opening of device 'VD000001' in 'DeviceSpecific' interface layout canceled by user.\n"))
        << log();
    EXPECT_FALSE(pDev->isOpen());
    EXPECT_FALSE(wxIsBusy());

    // Not a GigE Vision device: No offers no network tool, the frame closes.
    prompt().expectMessage(wxNO, "is currently reported as 'unreachable'.");
    EXPECT_FALSE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(m_launcher.launches().empty());
    EXPECT_TRUE(isFrameClosed());
    pDev->state.write(va::dsPresent);
}

// The scripted GenICam camera; skipped outside a network namespace of the program's own.
class TesselinkFrameOpenCloseGenICam : public TesselinkFrameOpenClose
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkFrameOpenClose::SetUp();
    }
    const std::string kScriptedSerial = std::string(ScriptedGenICamCamera::kSerial) + "*";
};

TEST_F(TesselinkFrameOpenCloseGenICam, ADeprecatedLayoutAsksAndNoCancels)
{
    m_scripted.emplace();
    makeFrame(false);
    va::Device* const pDev = device(kScriptedSerial);
    tc::addTranslation(static_cast<HOBJ>(pDev->interfaceLayout.hObj()), "DeviceSpecific", 1);
    pDev->interfaceLayout.write(va::dilDeviceSpecific);
    select(pDev->serial.readS());
    access().logWindow()->Clear();
    prompt().expectMessage(wxNO, "Deprecated Interface Layout detected:\n\nThis interface layout has been declared "
                                 "deprecated.");
    EXPECT_FALSE(m_pFrame->ToggleCurrentDevice());
    EXPECT_EQ(prompt().asked().back().caption, "Deprecated interface layout detected");
    EXPECT_EQ(log(),
              wxString::Format("Trying to open device %d (%s)...\nOpening of device '%s' in 'DeviceSpecific' "
                               "interface layout canceled by user.\n",
                               access().deviceCombo()->GetSelection(), pDev->serial.readS(), pDev->serial.readS()));
    EXPECT_FALSE(pDev->isOpen());
    pDev->interfaceLayout.write(va::dilGenICam);
}

TEST_F(TesselinkFrameOpenCloseGenICam, AnUnreachableGigEVisionDeviceOffersTheNetworkToolAndTheFrameCloses)
{
    m_scripted.emplace();
    ScriptedGevInterface gev;
    gev.subnetMask = 0xFFFF0000;
    scriptGevInterface(m_scripted->client(), gev);
    makeFrame(false);
    va::Device* const pDev = device(kScriptedSerial);
    pDev->interfaceLayout.write(va::dilGenICam);
    select(pDev->serial.readS());
    prompt().expectMessage(wxNO, "WARNING: GigE Vision device 'GCDEV167' will currently not work properly");
    prompt().expectMessage(wxYES, "Do you want to run Vendrox now?");
    EXPECT_FALSE(m_pFrame->ToggleCurrentDevice());
    EXPECT_EQ(prompt().asked().back().caption, "Start Vendrox");
    EXPECT_EQ(m_launcher.launches(), (std::vector<std::vector<std::string>>{{"Vendrox"}}));
    EXPECT_TRUE(isFrameClosed());
    EXPECT_FALSE(pDev->isOpen());
}

struct WelcomeCase
{
    const char* name;
    // The button's id; 0 the close box.
    int buttonId;
    bool isFirstRunLayoutApplied;
    bool isShowOnOpenKept;
};

TEST_F(TesselinkFrameOpenCloseGenICam, TheWelcomeDialogsAnswersDecideTheFollowUp)
{
    ScriptedGenICamCamera::Script script;
    // A product the quick setup wizard supports.
    script.model = "zvArdex Scripted";
    m_scripted.emplace(script);
    makeFrame(false);
    va::Device* const pDev = device(kScriptedSerial);
    pDev->interfaceLayout.write(va::dilGenICam);
    select(pDev->serial.readS());
    const WelcomeCase cases[] = {
        {"Now", 1, false, true}, {"NotNow", 2, true, true}, {"Never", 3, true, false}, {"CloseBox", 0, true, true}};
    wxToolBar* const pLeftToolBar = access().leftToolBar();
    for (const WelcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        access().isQuickSetupShownOnDeviceOpen() = true;
        access().optionsDlg()->GetCBShowQuickSetupOnDeviceOpen()->SetValue(true);
        pLeftToolBar->Hide();
        int acted = 0;
        {
            const ScopedModalDialogAction action([&](wxDialog& dialog) {
                ++acted;
                if (c.buttonId == 0)
                    requestClose(&dialog);
                else
                    clickButton(dialog.FindWindow(c.buttonId));
            });
            ASSERT_TRUE(m_pFrame->ToggleCurrentDevice());
        }
        EXPECT_EQ(acted, 1);
        ASSERT_TRUE(active()->isOpen());
        // The first-run layout shows the left tool bar again.
        EXPECT_EQ(pLeftToolBar->IsShown(), c.isFirstRunLayoutApplied);
        EXPECT_EQ(m_pFrame->IsQuickSetupShownOnDeviceOpen(), c.isShowOnOpenKept);
        EXPECT_EQ(access().optionsDlg()->GetCBShowQuickSetupOnDeviceOpen()->GetValue(), c.isShowOnOpenKept);
        ASSERT_TRUE(m_pFrame->ToggleCurrentDevice());
    }

    // Not offered when the command line ruled it out: no dialog, the first-run layout.
    access().isWelcomeDialogAllowed() = false;
    access().isQuickSetupShownOnDeviceOpen() = true;
    pLeftToolBar->Hide();
    ASSERT_TRUE(m_pFrame->ToggleCurrentDevice());
    EXPECT_TRUE(pLeftToolBar->IsShown());
    ASSERT_TRUE(m_pFrame->ToggleCurrentDevice());
}

} // namespace
} // namespace deviceOpenCloseGuiTest
