// The main frame's health checks, issue list and firmware warnings, on the simulated camera and on the scripted
// GenICam camera, with the questions answered by the scripted prompt and the programs started by a recording
// launcher.
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "RecordingProcessLauncher.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "ScriptedGevInterface.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "gentlcommon/GenTL.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include <wx/checklst.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace healthGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Kernel parameters as the test sets them; unknown names read -1.
class FixedKernelParameters : public KernelParameterReader
{
public:
    explicit FixedKernelParameters(std::map<std::string, int32_t> values) : m_values(std::move(values)) {}
    // The lookup does not insert, so a name left out of the map reads -1 each time. The receive
    // buffer test depends on this: a map without "net.inet.udp.recvspace" is how it makes the
    // frame report a reading error.
    int32_t read(const std::string& name) const override
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? -1 : found->second;
    }

private:
    std::map<std::string, int32_t> m_values;
};

// Base of the cases here. A case builds its frame with makeFrame(), scripts the answer to each
// question before the call that asks it, then looks at the log, the launcher's records and the
// warning options. A case that wants the scripted camera fills m_scripted first, because the
// camera has to exist before the frame.
class TesselinkFrameHealth : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        // The device manager goes before the base class cleans up and the scripted camera goes
        // after it, so the camera is still there while the base class does its work. The frame
        // pointer is cleared first because the base class is in charge of the window itself.
        m_pFrame = nullptr;
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }
    // The frame, with every warning option checked.
    void makeFrame()
    {
        m_pFrame = createFrame();
        // The dialog is replaced so that a case starts with all five warnings checked, whatever
        // createFrame() set up. An unchecked option at the end of a case is therefore the work of
        // the call under test. The other three option groups stay empty.
        access().optionsDlg() = std::make_unique<OptionsDlg>(
            m_pFrame,
            std::map<OptionsDlg::TWarnings, bool>{{OptionsDlg::wOutdatedFirmware, true},
                                                  {OptionsDlg::wDamagedFirmware, true},
                                                  {OptionsDlg::wReducedDriverPerformance, true},
                                                  {OptionsDlg::wPotentialBufferIssues, true},
                                                  {OptionsDlg::wPotentialFirewallIssues, true}},
            std::map<OptionsDlg::TAppearance, bool>{}, std::map<OptionsDlg::TPropertyGrid, bool>{},
            std::map<OptionsDlg::TMiscellaneous, bool>{});
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    bool isWarningChecked(OptionsDlg::TWarnings item)
    {
        // The enumerator's value is used directly as the row of the check list, so the rows must
        // stay in the order of TWarnings.
        return access().optionsDlg()->GetCLBWarnings()->IsChecked(static_cast<unsigned>(item));
    }
    wxString log() { return access().logWindow()->GetValue(); }
    // Destroying a top-level window only puts it in wxPendingDelete until idle time, so either
    // sign counts as closed. The frame object must still exist here: ask right after the call that
    // closes it, before events are pumped.
    bool isFrameClosed() { return m_pFrame->IsBeingDeleted() || wxPendingDelete.Member(m_pFrame); }
    va::Device* device(const std::string& serial)
    {
        // The manager is made at the first request for a device, not with the fixture. A case can
        // therefore script its camera first, and a case without devices opens no manager of its
        // own.
        if (!m_manager)
            m_manager.emplace();
        // The serial may be a pattern with a "*", as openScripted() uses it. A search without a
        // match throws, which Google Test reports as a failure of this case, so callers can use
        // the pointer without testing it.
        va::Device* const pDev = m_manager->getDevice(va::dmdsmSerial, serial);
        if (pDev == nullptr)
            throw std::runtime_error("no device " + serial);
        return pDev;
    }
    // The scripted GenICam camera in the GenICam layout, opened by the frame's device handler as the active device;
    // make the camera (m_scripted) before the frame.
    va::Device* openScripted()
    {
        // The star is needed because the device's serial is longer than kSerial: the producer's
        // file name follows it in parentheses.
        va::Device* const pDev = device(std::string(ScriptedGenICamCamera::kSerial) + "*");
        // The layout is chosen before OpenDriver(), so the handler opens the device with the
        // GenICam properties in place.
        pDev->interfaceLayout.write(va::dilGenICam);
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        // The handler gets the full serial read back from the device, not the pattern used to find
        // it.
        handler.SetActiveDevice(pDev->serial.readS());
        handler.OpenDriver(pDev->serial.readS(), m_pFrame, 1);
        return pDev;
    }
    // Answers true when the case has to be skipped. The GTEST_SKIP() stays in the test body
    // because it returns only from the function it is written in.
    bool skipWithoutNamespace() { return !zvtest::isInPrivateNetwork(); }

    TesselinkFrame* m_pFrame = nullptr;
    // Declared before m_scopedLauncher, which takes a reference to it: members are built in this
    // order and destroyed in reverse, so the recorder outlives the scope that uses it.
    RecordingProcessLauncher m_launcher;
    ScopedLauncher m_scopedLauncher{m_launcher};
    // Stands before m_manager so that, on destruction too, the manager is released before the
    // camera.
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
};

// An issue without a property name, for cases in which only kind and message matter.
ActiveIssue healthIssue(ActiveIssue::TActiveIssue kind, const char* message, const wxColour& colour = *wxBLACK)
{
    return ActiveIssue(kind, message, colour, "");
}

// An issue is identified by its kind and message together. Five additions are tried: (timeout,
// first), (registers, second), the first one again in red, (registers, first) and (timeout,
// third). Only the repeated one is refused, which leaves four.
TEST_F(TesselinkFrameHealth, TheIssueListKeepsEachIssueOnceInItsOrder)
{
    makeFrame();
    const ActiveIssue first = healthIssue(ActiveIssue::aiRequestTimeout, "first");
    const ActiveIssue second = healthIssue(ActiveIssue::aiDeviceRegistersInvalid, "second");
    const ActiveIssue third = healthIssue(ActiveIssue::aiRequestTimeout, "third");
    EXPECT_TRUE(m_pFrame->AddIssue(first));
    EXPECT_TRUE(m_pFrame->AddIssue(second));
    // Colour and property do not make another issue; the kind does.
    EXPECT_FALSE(m_pFrame->AddIssue(ActiveIssue(ActiveIssue::aiRequestTimeout, "first", *wxRED, "Other")));
    EXPECT_TRUE(m_pFrame->AddIssue(healthIssue(ActiveIssue::aiDeviceRegistersInvalid, "first")));
    EXPECT_TRUE(m_pFrame->AddIssue(third));
    ASSERT_EQ(access().issues().size(), 4u);
    // The bar shows the issue added last.
    EXPECT_EQ(access().issueText()->GetLabel(), "third");

    EXPECT_TRUE(access().removeIssue(second));
    // The second removal returns false because the issue is already gone; the return value tells
    // whether the list changed.
    EXPECT_FALSE(access().removeIssue(second));
    std::vector<wxString> messages;
    for (const ActiveIssue& issue : access().issues())
        messages.push_back(issue.message);
    // "first" stands here twice, once for each kind. Removing from the middle keeps the order of
    // the others.
    EXPECT_EQ(messages, (std::vector<wxString>{"first", "first", "third"}));
    // A removal that finds nothing still refreshes the bar.
    access().issues().pop_back();
    // The pop_back() above took "third" out behind the frame's back, so the bar still showed it.
    // The label "first" can only come from this call, although it returns false.
    EXPECT_FALSE(access().removeIssue(third));
    EXPECT_EQ(access().issueText()->GetLabel(), "first");
}

TEST_F(TesselinkFrameHealth, InvalidRegistersShowTheRedIssueUntilTheyAreValid)
{
    if (skipWithoutNamespace())
        GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
    m_scripted.emplace();
    makeFrame();
    openScripted();
    // The camera's "DeviceRegistersValid" reads 0.
    EXPECT_TRUE(m_pFrame->DeviceRegistersValidChanged());
    // The return value tells whether the issue list changed. The registers are still invalid, but
    // the issue is already listed, so the second call adds nothing.
    EXPECT_FALSE(m_pFrame->DeviceRegistersValidChanged());
    ASSERT_EQ(access().issues().size(), 1u);
    // A reference into the frame's own list, so it is used only before the issue is removed
    // further down.
    const ActiveIssue& issue = access().issues().front();
    EXPECT_EQ(issue.kind, ActiveIssue::aiDeviceRegistersInvalid);
    EXPECT_EQ(issue.message, "The selected device currently reports its register set as\nbeing INVALID. Please have a "
                             "look at your latest changes!");
    EXPECT_EQ(issue.propertyName, "DeviceRegistersValid");
    wxStaticText* const pText = access().issueText();
    // A property grid pane wide enough for the message.
    access().verticalSplitter()->SetSashPosition(600);
    // Moving the sash gives the text its new size only once the layout events have run, so the
    // case waits for the width instead of reading it at once.
    ASSERT_TRUE(pumpUntil([&] { return pText->IsShownOnScreen() && pText->GetSize().GetWidth() > 100; }))
        << pText->GetSize().GetWidth();
    // Lets outstanding paint events run, so the screenshot shows the text at its new place.
    pumpPending();
    const wxImage shot = takeScreenshot(m_pFrame, "invalidRegisters");
    const wxRect textRect = rectIn(pText, m_pFrame);
    // Smoothed letters have few pixels of pure red, hence the wide tolerance of 60 and the small
    // count of 20.
    EXPECT_GT(countPixels(shot, textRect, *wxRED, 60), 20);
    // The text keeps clear of the button beside it.
    EXPECT_FALSE(textRect.Intersects(rectIn(access().selectIssuePropertyButton(), m_pFrame)));

    // Writing the property does not update the list for this case; it calls the check itself, as
    // it did for the invalid state. True now means that the issue was taken away.
    access().devicePropertyHandler().GetActiveDeviceDeviceRegistersValid().write(va::bTrue);
    EXPECT_TRUE(m_pFrame->DeviceRegistersValidChanged());
    EXPECT_TRUE(access().issues().empty());
    // With an empty list the text is hidden, not just emptied.
    EXPECT_FALSE(access().issueText()->IsShown());
}

TEST_F(TesselinkFrameHealth, ADeviceWithoutRegisterValidityHasNoIssue)
{
    makeFrame();
    access().devicePropertyHandler().SetActiveDevice("VD000001");
    access().devicePropertyHandler().OpenDriver("VD000001", m_pFrame, 1);
    // Kind and message have to match the frame's own issue exactly, since both identify it; with
    // another wording the check would not find this entry. The opened virtual device has no such
    // property, so the check must clear an issue left from another device and return true.
    m_pFrame->AddIssue(ActiveIssue(ActiveIssue::aiDeviceRegistersInvalid,
                                   "The selected device currently reports its register set as\nbeing INVALID. Please "
                                   "have a look at your latest changes!",
                                   *wxRED, "DeviceRegistersValid"));
    EXPECT_TRUE(m_pFrame->DeviceRegistersValidChanged());
    EXPECT_TRUE(access().issues().empty());
}

// One answer to the outdated firmware question and what it must lead to.
struct OutdatedCase
{
    const char* name;
    int answer;
    // One inner list for each program start, the program's name first and its arguments behind it.
    // An empty outer list means that nothing was started.
    std::vector<std::vector<std::string>> launches;
    bool isOptionChecked;
};
class TesselinkFrameOutdatedFirmware : public TesselinkFrameHealth, public ::testing::WithParamInterface<OutdatedCase>
{
};

// Whatever the answer, the frame stays open and the warning is logged. Only "No" starts the tool,
// and only "Cancel" switches the warning off.
TEST_P(TesselinkFrameOutdatedFirmware, AnswersDecideTheToolAndTheOption)
{
    makeFrame();
    prompt().expectMessage(GetParam().answer, "Device 'VD000001' uses an outdated firmware version.");
    // False goes together with a frame that stays open. The incorrect firmware case further down
    // gets true from the same method, and its frame closes.
    EXPECT_FALSE(m_pFrame->ShowOutdatedFirmwareMessage(device("VD000001"), true));
    EXPECT_EQ(prompt().asked().back().caption, "Firmware Update Available");
    EXPECT_EQ(m_launcher.launches(), GetParam().launches);
    EXPECT_EQ(isWarningChecked(OptionsDlg::wOutdatedFirmware), GetParam().isOptionChecked);
    EXPECT_FALSE(isFrameClosed());
    EXPECT_TRUE(log().Contains("WARNING: Device 'VD000001' uses an outdated firmware version. It's recommended to "
                               "update the firmware with the Korbel tool and then reboot the system.\n"))
        << log();
}

// "No" declines to go on without an update, so it is the answer that starts the tool, with the
// serial inside its argument. The names become part of the test names and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, TesselinkFrameOutdatedFirmware,
                         ::testing::Values(OutdatedCase{"Yes", wxYES, {}, true},
                                           OutdatedCase{"No", wxNO, {{"Korbel", "update_fw=VD000001"}}, true},
                                           OutdatedCase{"Cancel", wxCANCEL, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameHealth, AFailedToolStartIsLogged)
{
    makeFrame();
    // Sets what the launcher reports for the coming start: a failure and its error text. The
    // attempt is still recorded, so one launch is expected below, and the log joins the program's
    // name with that text.
    m_launcher.answer(-1, "No such file or directory");
    prompt().expectMessage(wxNO, "outdated");
    EXPECT_FALSE(m_pFrame->ShowOutdatedFirmwareMessage(device("VD000001"), false));
    EXPECT_EQ(m_launcher.launches().size(), 1u);
    EXPECT_TRUE(log().Contains("StartKorbel: Korbel: No such file or directory\n")) << log();
}

TEST_F(TesselinkFrameHealth, ASerialThatIsNoPlainWordStartsNothing)
{
    makeFrame();
    // The serial holds a semicolon and spaces. It is refused before the launcher is reached, so
    // there is no recorded attempt at all, in contrast to a start that fails, and the log names
    // the refused serial.
    EXPECT_FALSE(access().startKorbel("S;rm -rf ~", true));
    EXPECT_TRUE(m_launcher.launches().empty());
    EXPECT_TRUE(log().Contains("StartKorbel: serial 'S;rm -rf ~' is not passed to the configuration tool.\n")) << log();
}

TEST_F(TesselinkFrameHealth, RescueModeYesStartsTheToolAndClosesTheFrame)
{
    makeFrame();
    // The expected text is only a part of the message, here its beginning. "Yes" agrees to end the
    // program, so the method returns true and the frame closes.
    prompt().expectMessage(wxYES, "Backup Firmware detected:\n\n");
    EXPECT_TRUE(m_pFrame->ShowRescueModeFirmwareMessageAndStartKorbel(device("VD000001")));
    EXPECT_EQ(prompt().asked().back().caption, "Firmware Update needed.");
    // The tool is started without arguments here; the outdated firmware question passes it the
    // device to update.
    EXPECT_EQ(m_launcher.launches(), (std::vector<std::vector<std::string>>{{"Korbel"}}));
    EXPECT_TRUE(isFrameClosed());
}

TEST_F(TesselinkFrameHealth, RescueModeCancelUnchecksTheOptionAndLogsInRed)
{
    makeFrame();
    va::Device* const pDev = device("VD000001");
    // "Cancel" lets the program go on: nothing is started, the frame stays, and the damaged
    // firmware warning is switched off for later.
    prompt().expectMessage(wxCANCEL, "Press 'Yes' to end Tesselink now and start the Korbel tool.");
    EXPECT_FALSE(m_pFrame->ShowRescueModeFirmwareMessageAndStartKorbel(pDev));
    EXPECT_TRUE(m_launcher.launches().empty());
    EXPECT_FALSE(isWarningChecked(OptionsDlg::wDamagedFirmware));
    EXPECT_FALSE(isFrameClosed());
    // The firmware version comes from the device at run time, so the expected line is built with
    // the same value instead of a fixed one.
    const wxString line = wxString::Format("Opening device 'VD000001' with backup firmware (%s). Reduced feature set "
                                           "available, image acquisition not possible.\n",
                                           pDev->firmwareVersion.readS());
    const wxString text = log();
    const long at = static_cast<long>(text.find(line));
    // Has to stop the case on a miss, because the position is used for the style query below.
    ASSERT_NE(at, static_cast<long>(wxString::npos)) << text;
    wxTextAttr style;
    // Reads the style two characters into the line, inside the red text and away from its border
    // with whatever was logged before.
    ASSERT_TRUE(access().logWindow()->GetStyle(at + 2, style));
    EXPECT_EQ(style.GetTextColour(), *wxRED);
}

// The sizes are shown in units of 1048576 bytes: 7454720 gives 7.11MB and 16777216 gives 16.00MB.
// Both values reach the recommended minimum, so both lines end with OK.
TEST_F(TesselinkFrameHealth, ReceiveBuffersAreReportedAndAnErrorEndsTheReport)
{
    makeFrame();
    access().kernelParameterReader() = std::make_unique<FixedKernelParameters>(
        std::map<std::string, int32_t>{{"net.inet.udp.recvspace", 7454720}, {"net.inet.raw.recvspace", 16777216}});
    access().reportReceiveBufferSizes();
    EXPECT_TRUE(log().Contains("   UDP Network Receive Buffer: \t7.11MB (recommended minimum: 7.11MB)  \tOK! \n"))
        << log();
    EXPECT_TRUE(log().Contains("   Network Raw Receive Buffer: \t16.00MB (recommended minimum: 16.00MB)  \tOK! \n"))
        << log();

    access().logWindow()->Clear();
    // The UDP value is missing and reads -1, which ends the report. The log must hold this one
    // line and nothing else, so the raw buffer is not reported although its value is there.
    access().kernelParameterReader() =
        std::make_unique<FixedKernelParameters>(std::map<std::string, int32_t>{{"net.inet.raw.recvspace", 1}});
    access().reportReceiveBufferSizes();
    EXPECT_EQ(log(), "Error reading UDP network receive buffer size.\n");

    // Low values, but no GenTL device: no box (the prompt fails on any question).
    access().logWindow()->Clear();
    // One byte less than the UDP value accepted above. It still prints as 7.11MB, so the verdict
    // has to come from the byte count and not from the rounded figure.
    access().kernelParameterReader() = std::make_unique<FixedKernelParameters>(
        std::map<std::string, int32_t>{{"net.inet.udp.recvspace", 7454719}, {"net.inet.raw.recvspace", 1}});
    access().reportReceiveBufferSizes();
    EXPECT_TRUE(log().Contains("\tLOW! \n")) << log();
}

// No reader is put in place here, so the frame uses its own. The sizes depend on the machine, so
// only the labels are compared.
TEST_F(TesselinkFrameHealth, TheLinuxReaderReportsTheSocketCeiling)
{
    makeFrame();
    access().reportReceiveBufferSizes();
    EXPECT_TRUE(log().Contains("UDP Network Receive Buffer: \t")) << log();
    EXPECT_TRUE(log().Contains("Network Raw Receive Buffer: \t")) << log();
}

TEST_F(TesselinkFrameHealth, AnUnreachableDeviceAsksAndLogs)
{
    makeFrame();
    va::Device* const pDev = device("VD000001");
    // The state has to be made writable before the case can write it.
    vexlortest::setFlag(static_cast<HOBJ>(pDev->state.hObj()), cfWriteAccess, true);
    pDev->state.write(va::dsUnreachable);
    prompt().expectMessage(wxNO, "WARNING: Device 'VD000001(VirtualDevice)' is currently reported as 'unreachable'.");
    // Starts with the opposite of the expected result, so the check below shows that the method
    // sets it.
    bool isGEVDevice = true;
    // The pressed button is handed back to the caller, which decides whether to open the device.
    EXPECT_EQ(m_pFrame->CheckIfDeviceIsReachable(pDev, isGEVDevice), wxNO);
    EXPECT_FALSE(isGEVDevice);
    EXPECT_EQ(prompt().asked().back().caption, "Unreachable Device Detected");
    EXPECT_TRUE(prompt().asked().back().message.EndsWith("Press 'Cancel' to stop attempting to open the device."));
    EXPECT_TRUE(log().Contains("is currently reported as 'unreachable'.")) << log();
    // Puts the device back into its normal state, so it is not left unreachable for whatever uses
    // it next.
    pDev->state.write(va::dsPresent);
}

// No question is scripted, and the prompt fails on any it gets. That is the whole check for
// CheckForPotentialFirewallIssues(), which returns nothing to compare.
TEST_F(TesselinkFrameHealth, ChecksThatFindNothingAskNothing)
{
    makeFrame();
    va::Device* const pDev = device("VD000001");
    bool isGEVDevice = true;
    // wxOK is the result when there was nothing to ask, as distinct from the buttons of the
    // question.
    EXPECT_EQ(m_pFrame->CheckIfDeviceIsReachable(pDev, isGEVDevice), wxOK);
    EXPECT_FALSE(isGEVDevice);
    // No GenTL driver here.
    EXPECT_FALSE(m_pFrame->IsGenTLDriverInstalled());
    EXPECT_EQ(m_pFrame->GetGenTLDeviceCount(), 0);
    m_pFrame->CheckForPotentialFirewallIssues();
    // A null device is accepted and counts as one without a boot section.
    EXPECT_FALSE(TesselinkFrame::DetectedBootSectionOnPelkanX(nullptr));
    EXPECT_FALSE(TesselinkFrame::DetectedBootSectionOnPelkanX(pDev));
    // Starts at 5 so that the 0 below must have been written by the call. The result is true
    // although 0 is below 6000: a virtual device has no network interface to complain about.
    int64_t mtu = 5;
    EXPECT_TRUE(m_pFrame->CheckIfNICMTUIsAboveACertainLimit(pDev, 6000, mtu));
    EXPECT_EQ(mtu, 0);
}

// The GenTL driver over the scripted camera; skipped outside a network namespace of the program's own.
class TesselinkFrameHealthGenICam : public TesselinkFrameHealth
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() leaves out the test body, but Google Test still calls TearDown(). The
        // frame pointer is then null and both optionals are empty, which TearDown() copes with.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkFrameHealth::SetUp();
    }
    // Valid only after m_scripted has been filled.
    zv::test::CScriptedProducerClient& client() { return m_scripted->client(); }
    static constexpr const char* kHealthDeviceID = "GCDEV167";
};

TEST_F(TesselinkFrameHealthGenICam, AGenTLDriverWithoutDevicesAsksAboutTheFirewall)
{
    m_scripted.emplace();
    // The device is taken away before the frame exists, so the driver is found installed but
    // without any device, which is the state the question is about.
    client().removeModule(SCRIPTED_MODULE_DEVICE, kHealthDeviceID);
    makeFrame();
    EXPECT_TRUE(m_pFrame->IsGenTLDriverInstalled());
    EXPECT_EQ(m_pFrame->GetGenTLDeviceCount(), 0);
    // "Cancel" also switches the warning off. The second check at the end therefore has to stay
    // silent, as no further answer is scripted.
    prompt().expectMessage(wxCANCEL, "Even though the GenICam/GenTL capture driver is installed no compatible device "
                                     "could be detected.");
    m_pFrame->CheckForPotentialFirewallIssues();
    EXPECT_EQ(prompt().asked().back().caption, "No GenICam/GenTL Devices Detected");
    EXPECT_FALSE(isWarningChecked(OptionsDlg::wPotentialFirewallIssues));
    // Unchecked: no second box.
    m_pFrame->CheckForPotentialFirewallIssues();
}

TEST_F(TesselinkFrameHealthGenICam, LowBuffersWithAGenTLDeviceAskAndNoClosesTheFrame)
{
    m_scripted.emplace();
    makeFrame();
    EXPECT_EQ(m_pFrame->GetGenTLDeviceCount(), 1);
    // A device present: no firewall box.
    m_pFrame->CheckForPotentialFirewallIssues();
    access().kernelParameterReader() = std::make_unique<FixedKernelParameters>(
        std::map<std::string, int32_t>{{"net.inet.udp.recvspace", 7454719}, {"net.inet.raw.recvspace", 16777216}});
    // The same UDP value brought no question in the case without a GenTL device; the device makes
    // the difference. The raw buffer is at its minimum, so the UDP line alone causes the box.
    prompt().expectMessage(wxNO, "   UDP Network Receive Buffer: \t7.11MB (recommended minimum: 7.11MB)  \tLOW! \n");
    access().reportReceiveBufferSizes();
    EXPECT_EQ(prompt().asked().back().caption, "Low GEV/U3V Buffer Settings Detected");
    EXPECT_TRUE(isFrameClosed());
}

// A camera model together with the source its firmware was started from.
struct BootSectionCase
{
    const char* name;
    const char* model;
    uint32_t source; // 0 BootSection, 1 Flash
    bool isBootSection;
};
// Adds the case's parameter to the fixture that skips without a private network.
class TesselinkFrameBootSection : public TesselinkFrameHealthGenICam,
                                  public ::testing::WithParamInterface<BootSectionCase>
{
};

TEST_P(TesselinkFrameBootSection, OnlyAPelkanXBootedFromItsBootSectionCounts)
{
    ScriptedGenICamCamera::Script script;
    script.model = GetParam().model;
    // The feature has to be announced here as well as described in the node text below.
    script.features.push_back("zvDeviceFirmwareSource");
    // The enumeration has no value of its own. It reads SourceReg, four bytes in little-endian
    // order at the first feature register, so the register's content selects BootSection (0) or
    // Flash (1).
    script.nodes = "<Enumeration Name=\"zvDeviceFirmwareSource\"><EnumEntry Name=\"BootSection\"><Value>0</Value>"
                   "</EnumEntry><EnumEntry Name=\"Flash\"><Value>1</Value></EnumEntry><pValue>SourceReg</pValue>"
                   "</Enumeration><IntReg Name=\"SourceReg\"><Address>" +
                   std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister) +
                   "</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
                   "<Endianess>LittleEndian</Endianess></IntReg>";
    m_scripted.emplace(script);
    const uint32_t source = GetParam().source;
    // Puts the case's number into that register as its raw four bytes, before the frame and its
    // device manager first read the camera.
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kHealthDeviceID, ScriptedGenICamCamera::kFirstFeatureRegister,
                          std::string(reinterpret_cast<const char*>(&source), sizeof(source)));
    makeFrame();
    EXPECT_EQ(TesselinkFrame::DetectedBootSectionOnPelkanX(openScripted()), GetParam().isBootSection);
}

// Model and source must both fit: the right model started from Flash gives false, and so does
// another model started from its boot section.
INSTANTIATE_TEST_SUITE_P(Sources, TesselinkFrameBootSection,
                         ::testing::Values(BootSectionCase{"PelkanXBootSection", "zvPelkan-X 1", 0, true},
                                           BootSectionCase{"PelkanXFlash", "zvPelkan-X 1", 1, false},
                                           BootSectionCase{"OtherBootSection", "Scripted Camera", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameHealthGenICam, IncorrectFirmwareNoStartsTheToolAndClosesTheFrame)
{
    m_scripted.emplace();
    // A "PCI" transport layer makes the family "zvSorvit", one of the KRV CA-BN series.
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kHealthDeviceID, DEVICE_INFO_TLTYPE,
                     zv::test::ScriptedValue::text("PCI"));
    makeFrame();
    va::Device* const pDev = device(std::string(ScriptedGenICamCamera::kSerial) + "*");
    // The incorrect firmware question is asked for this family, so the case stops here if the
    // changed transport layer did not produce it.
    ASSERT_TRUE(DevicePropertyHandler::IsKRV_CA_BN(pDev)) << pDev->family.readS();
    const std::string serial = pDev->serial.readS();
    // Another wording than for an outdated version, and "No" has another outcome: the method
    // returns true and the frame closes, even though the tool could not be started.
    prompt().expectMessage(wxNO, "uses an incorrect firmware version.\n\nPress 'Yes' to continue without updating the "
                                 "firmware - the device may be unusable.");
    EXPECT_TRUE(m_pFrame->ShowOutdatedFirmwareMessage(pDev, false));
    EXPECT_EQ(prompt().asked().back().caption, "Incorrect Firmware Version Used");
    // Devices of other makers' producers carry the producer's file name in parentheses behind their serial: no
    // plain word, so the tool is not given it.
    EXPECT_TRUE(m_launcher.launches().empty());
    // Uses the serial as the device reports it, including the part in parentheses that causes the
    // refusal.
    EXPECT_TRUE(log().Contains("StartKorbel: serial '" + serial + "' is not passed to the configuration tool.\n"))
        << log();
    EXPECT_TRUE(isFrameClosed());
}

// The network setup of an interface and whether the camera behind it can be reached. Addresses and
// masks are plain numbers with the first octet in the highest byte.
struct ReachabilityCase
{
    const char* name;
    uint64_t subnetIP;
    uint64_t subnetMask;
    // 0: no unicast destination.
    uint64_t unicastIP;
    bool isReachable;
};
class TesselinkFrameReachability : public TesselinkFrameHealthGenICam,
                                   public ::testing::WithParamInterface<ReachabilityCase>
{
protected:
    // The scripted camera behind a GigE Vision interface with the case's subnet and unicast destination.
    void scriptInterface(const ReachabilityCase& c, long long selectorMaximum = 0)
    {
        // The camera must exist before client() can be used, and the interface must be scripted
        // before the frame is made.
        m_scripted.emplace();
        ScriptedGevInterface gev;
        gev.subnetIP = c.subnetIP;
        gev.subnetMask = c.subnetMask;
        gev.unicastIP = c.unicastIP;
        gev.selectorMaximum = selectorMaximum;
        scriptGevInterface(client(), gev);
    }
};

TEST_P(TesselinkFrameReachability, AnInvalidNetworkConfigurationAsksWithCancelAsDefault)
{
    scriptInterface(GetParam());
    makeFrame();
    va::Device* const pDev = device(std::string(ScriptedGenICamCamera::kSerial) + "*");
    // Only the unreachable cases script an answer. In the reachable ones a question would make the
    // prompt fail.
    if (!GetParam().isReachable)
        prompt().expectMessage(wxCANCEL, "WARNING: GigE Vision device 'GCDEV167' will currently not work properly as "
                                         "its network configuration is invalid in the current setup.");
    // Starts false, so true below shows that the device was recognised as a GigE Vision device,
    // reachable or not.
    bool isGEVDevice = false;
    EXPECT_EQ(m_pFrame->CheckIfDeviceIsReachable(pDev, isGEVDevice), GetParam().isReachable ? wxOK : wxCANCEL);
    EXPECT_TRUE(isGEVDevice);
    if (!GetParam().isReachable) {
        EXPECT_EQ(prompt().asked().back().caption, "Unreachable Device Detected");
        EXPECT_TRUE(log().Contains("WARNING: GigE Vision device 'GCDEV167'")) << log();
    }
    int64_t mtu = 0;
    // The MTU of 1500 is below the limit of 6000, hence false. It is reported back in mtu, and
    // does not depend on whether the device is reachable.
    EXPECT_FALSE(m_pFrame->CheckIfNICMTUIsAboveACertainLimit(pDev, 6000, mtu));
    EXPECT_EQ(mtu, 1500);
}

// Without a unicast destination the subnet decides: the same interface address passes with the
// device's mask and fails with 0xFFFF0000. With one, the destination decides: 0x0A000001 is
// outside the device's subnet, yet passes when the destination is the device's own address and
// fails when it is 0x0A000009.
INSTANTIATE_TEST_SUITE_P(Subnets, TesselinkFrameReachability,
                         ::testing::Values(ReachabilityCase{"SameSubnet", 0xC0A80001, kScriptedGevDeviceMask, 0, true},
                                           ReachabilityCase{"SubnetMaskMismatch", 0xC0A80001, 0xFFFF0000, 0, false},
                                           ReachabilityCase{"UnicastHoldsTheIP", 0x0A000001, kScriptedGevDeviceMask,
                                                            kScriptedGevDeviceIP, true},
                                           ReachabilityCase{"UnicastWithoutTheIP", 0x0A000001, kScriptedGevDeviceMask,
                                                            0x0A000009, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace healthGuiTest
