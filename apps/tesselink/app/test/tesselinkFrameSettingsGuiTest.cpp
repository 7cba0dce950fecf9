// The main frame's setting load, save and import on the simulated cameras and the scripted GenICam camera, the
// dropped files, the error reasons and the defaults it writes into every device.
#include "../../capture/test/CaptureThreadTestAccess.h"
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "DnDCaptureSetting.h"
#include "DnDImage.h"
#include "EventPump.h"
#include "FakeClock.h"
#include "PlotCanvasInfo.h"
#include "RequestInfoData.h"
#include "ScopedSeam.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace frameSettingsGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

// Each case runs against a real main frame: SetUp calls beforeFrame, then frame, and open makes
// one camera the active device of the frame's device handler. The cases call the frame's methods
// directly and read the results from the log window, from the message boxes that prompt() answers,
// and from the setting calls that ScopedSettingCallRecorder collects. An expected prompt has to be
// registered before the call that raises it. Device properties are read and written through a
// second device manager or the opened device, so a change the frame makes is checked on the device
// itself.
constexpr int kSettingLoadDelayMs = 3;
// Relative to the "Base" setting: testMode and setTestMode look it up from there, the slash
// separating the list from the property.
constexpr const char* kSettingTestMode = "Camera/TestMode";

class TesselinkFrameSettings : public TesselinkGuiTest
{
protected:
    // beforeFrame has to run between the base class and frame(), because a device manager started
    // with the frame sees only what is in place by then.
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        beforeFrame();
        m_pFrame = frame();
        // A suite's frame gets one more of these each case; the newest takes the event, as the only one did.
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
    }
    // Takes things down in the reverse order of their making: windows, then the case's device
    // manager, then what the base class set up.
    void TearDown() override
    {
        destroyAllWindows();
        // Lets events still queued for the destroyed windows run out before the device manager
        // goes.
        pumpPending();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }
    // What a case adds before the frame (and its device manager) starts.
    virtual void beforeFrame() {}
    // The case's frame: its own, or the suite's where the cases leave it as they found it.
    virtual TesselinkFrame* frame() { return createFrame(); }

    // Built anew from m_pFrame at each call, so it is usable only once SetUp has made the frame.
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    DevicePropertyHandler& handler() { return access().devicePropertyHandler(); }
    // Created at the first call and kept until TearDown, so a case that needs no manager of its
    // own starts none. Device pointers taken from it should not be used after TearDown has reset
    // it.
    va::DeviceManager& manager()
    {
        if (!m_manager)
            m_manager.emplace();
        return *m_manager;
    }
    // The device opened through the frame's device handler, active and selected in the device combo box.
    va::Device* open(const std::string& serial)
    {
        // ChangeValue sets the text without sending a text event, so the frame does not react to
        // it as to a user's choice. The serial has to stand before " | ", where the frame looks
        // for it.
        access().deviceCombo()->ChangeValue(serial + " | (VirtualDevice, test)");
        // The device has to be the active one before the lookup below, since GetActiveDevice
        // returns whichever was set here.
        handler().SetActiveDevice(serial);
        handler().OpenDriver(serial, m_pFrame, 1);
        va::FunctionInterface* pFunctionInterface = nullptr;
        va::Device* const pDevice = handler().GetActiveDevice(&pFunctionInterface, nullptr, nullptr);
        EXPECT_NE(pFunctionInterface, nullptr);
        // Kept for the load and save calls of the cases; the fixture does not own it.
        m_pFunctionInterface = pFunctionInterface;
        return pDevice;
    }
    wxString log() { return access().logWindow()->GetValue(); }
    void clearLog() { access().logWindow()->Clear(); }
    // Only builds the name inside the case's home folder; nothing is created there.
    std::string path(const std::string& name) const { return homeFolder() + "/" + name; }
    // The active device's TestMode text.
    std::string testMode(va::Device* pDevice) const
    {
        // The search starts at the "Base" setting, so a derived setting such as "S1" does not
        // influence the result.
        const va::DeviceComponentLocator base(pDevice, va::dmltSetting, "Base");
        return va::Property(base.findComponent(kSettingTestMode)).readS();
    }
    void setTestMode(va::Device* pDevice, const std::string& mode) const
    {
        const va::DeviceComponentLocator base(pDevice, va::dmltSetting, "Base");
        va::Property(base.findComponent(kSettingTestMode)).writeS(mode);
    }
    // A settings file of the device with TestMode mode; the device keeps its own mode.
    std::string exportSetting(va::Device* pDevice, const std::string& name, const std::string& mode)
    {
        // Remembered so that the export leaves no trace: a case that later reads mode from the
        // device knows it came from the file.
        const std::string before = testMode(pDevice);
        setTestMode(pDevice, mode);
        const std::string file = path(name);
        // Saves through the driver directly, not through the frame, so the export itself adds
        // neither a log line nor a prompt. A failure is only recorded, and the mode is still put
        // back below.
        EXPECT_EQ(DMR_SaveSetting(pDevice->hDrv(), file.c_str(), va::sfFile, sUser), 0)
            << va::ExceptionFactory::getLastErrorString();
        setTestMode(pDevice, before);
        // The driver may have added the extension itself: for "first" the result is the path
        // ending in "first" if that file exists, otherwise the one ending in "first.xml".
        return std::filesystem::exists(file) ? file : file + ".xml";
    }

    // Set by SetUp; not owned here.
    TesselinkFrame* m_pFrame = nullptr;
    // Null until open() has run.
    va::FunctionInterface* m_pFunctionInterface = nullptr;
    std::optional<va::DeviceManager> m_manager;
};

// The load fails on a missing file and the save succeeds, yet both log a line of the same form, so
// the time is reported independently of the result.
TEST_F(TesselinkFrameSettings, LoadAndSaveLogTheTimeTakenWhateverTheResult)
{
    FakeClock clock;
    const ScopedClock scopedClock(clock);
    open(vexlortest::kCameraSerial);
    // The fake clock moves only here, by 3 ms within each recorded setting call, which is why the
    // expected lines can name exactly 3 ms.
    const ScopedSettingCallRecorder recorder([&clock] { clock.advanceMs(kSettingLoadDelayMs); });
    clearLog();
    // Only a result other than 0 is asked for, as the exact error code does not matter to the log
    // line.
    EXPECT_NE(m_pFrame->LoadDeviceSetting(m_pFunctionInterface, path("missing"), va::sfFile, sUser), 0);
    EXPECT_EQ(log(), "Loading a setting for device 'VD000001' took 3 ms.\n");
    clearLog();
    EXPECT_EQ(m_pFrame->SaveDeviceSetting(m_pFunctionInterface, path("saved"), va::sfFile, sUser), 0);
    EXPECT_EQ(log(), "Saving a setting for device 'VD000001' took 3 ms.\n");
    // The simulated camera's layout asks nothing and keeps the flags.
    const std::vector<ScopedSettingCallRecorder::Call> calls = recorder.calls();
    // Stops the case here if a call is missing, since the lines below index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].isSave);
    EXPECT_TRUE(calls[1].isSave);
    EXPECT_EQ(calls[1].storageFlags, va::sfFile);
    EXPECT_EQ(calls[1].scope, sUser);
    EXPECT_EQ(calls[1].name, path("saved"));
    EXPECT_TRUE(prompt().asked().empty());
}

// Without a handler the save returns -2122 before any setting call is made, which the empty
// recorder shows. That is also why a null function interface can be passed.
TEST_F(TesselinkFrameSettings, SaveWithoutDeviceHandlerIsAnInternalError)
{
    // Destroys the handler the frame owns, so handler() and open() must not be used in this case
    // afterwards.
    access().devicePropertyHandlerOwner().reset();
    const ScopedSettingCallRecorder recorder;
    EXPECT_EQ(m_pFrame->SaveDeviceSetting(nullptr, "x", va::sfFile, sUser), -2122);
    EXPECT_TRUE(recorder.calls().empty());
}

// Opens through the frame's own timed method instead of the fixture's open(), so that its log text
// can be checked.
TEST_F(TesselinkFrameSettings, OpeningLogsTheTimeAndTheHandlersReport)
{
    // Nothing advances this clock, so both the frame's line and the handler's report show 0 ms.
    FakeClock clock;
    const ScopedClock scopedClock(clock);
    access().deviceCombo()->ChangeValue("VD000001 | (VirtualDevice, test)");
    va::Device* const pDevice = manager().getDevice(va::dmdsmSerial, vexlortest::kCameraSerial);
    ASSERT_NE(pDevice, nullptr);
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    clearLog();
    m_pFrame->OpenDriverWithTimeMeassurement(pDevice);
    // Checks the beginning only; further lines of the handler's report may follow.
    EXPECT_TRUE(log().StartsWith("Opening device 'VD000001' took 0 ms.\n (0 ms, total: 0 ms): Device open\n")) << log();
    // The device pointer comes from the case's own manager, so this also shows that the opening
    // took place in the driver and not just in the frame's records.
    EXPECT_TRUE(pDevice->isOpen());
}

// The serial is the text before " | "; a text without that separator, such as "X", is returned
// whole.
TEST_F(TesselinkFrameSettings, QueriesReadTheComboBoxAndTheDriversList)
{
    access().deviceCombo()->ChangeValue("VD000001 | (VirtualDevice, Virtual camera)");
    EXPECT_EQ(m_pFrame->GetSelectedDeviceSerial(), "VD000001");
    access().deviceCombo()->ChangeValue("X");
    EXPECT_EQ(m_pFrame->GetSelectedDeviceSerial(), "X");
    const va::Component drivers = access().driversIterator();
    ASSERT_TRUE(drivers.isValid());
    EXPECT_EQ(drivers.name(), "Drivers");
}

TEST_F(TesselinkFrameSettings, SettingTableGivesTheInfoPlotACurvePerSetting)
{
    open(vexlortest::kCameraSerial);
    // Derives "S1" from "Base", which gives the device two settings; 0 means success.
    ASSERT_EQ(m_pFunctionInterface->createSetting("S1", "Base"), 0);
    CaptureThread* pThread = nullptr;
    handler().GetActiveDevice(nullptr, nullptr, &pThread);
    // Guards the dereference at the end of the case.
    ASSERT_NE(pThread, nullptr);
    // One call has to feed two receivers: the info plot gets its curves and the capture thread its
    // setting table, both with an entry for "Base" and one for "S1".
    m_pFrame->UpdateSettingTable();
    const std::vector<wxString>& curves = access().infoPlot()->GetPlotIdentifiers();
    ASSERT_EQ(curves.size(), 2u);
    // Only the setting's name is looked for, as the identifier may hold more than that.
    EXPECT_NE(curves[0].find("Base"), wxString::npos) << curves[0];
    EXPECT_NE(curves[1].find("S1"), wxString::npos) << curves[1];
    EXPECT_EQ(CaptureThreadTestAccess(*pThread).settingTable().size(), 2u);
}

// The two exports carry different modes, so the mode left on the device tells which file was
// loaded.
TEST_F(TesselinkFrameSettings, DroppedSettingsLoadOnlyTheFirstFile)
{
    va::Device* const pDevice = open(vexlortest::kCameraSerial);
    const std::string first = exportSetting(pDevice, "first", "VerticalMonoRamp");
    const std::string second = exportSetting(pDevice, "second", "HorizontalMonoRamp");
    // Created after the exports, so that it counts nothing but what the drop causes.
    const ScopedSettingCallRecorder recorder;
    DnDCaptureSetting target(m_pFrame);
    // An empty list is refused; it must not reach the access to a first file.
    EXPECT_FALSE(target.OnDropFiles(0, 0, wxArrayString()));
    wxArrayString files;
    files.Add(first);
    files.Add(second);
    files.Add(second);
    // The drop counts as accepted although two of its three entries are ignored.
    EXPECT_TRUE(target.OnDropFiles(0, 0, files));
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].name, first);
    // exportSetting put the earlier mode back, so this value can only come from the first file.
    EXPECT_EQ(testMode(pDevice), "VerticalMonoRamp");
    EXPECT_NE(log().find("Successfully imported data from " + first + ".\n"), wxString::npos) << log();
}

TEST_F(TesselinkFrameSettings, DroppedImageListWithoutFilesIsRefused)
{
    DnDImage target(m_pFrame, access().displays().at(0));
    EXPECT_FALSE(target.OnDropFiles(0, 0, wxArrayString()));
}

TEST_F(TesselinkFrameSettings, ImportIntoADeviceNotOpenAsksToOpenItFirst)
{
    prompt().expectMessage(wxOK, "You can only load a setting if the device currently selected has been "
                                 "initialised before.");
    // Makes the device active without opening it, which is the state the message is about.
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    const ScopedSettingCallRecorder recorder;
    // The file does not exist, and need not: the refusal comes before any setting call, as the
    // empty recorder shows.
    EXPECT_FALSE(m_pFrame->LoadActiveDeviceFromFile(path("any.xml")));
    EXPECT_TRUE(recorder.calls().empty());
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Failed to load setting");
}

// The case never calls UpdateSettingTable itself, so the two curves at the end have to come from
// the import.
TEST_F(TesselinkFrameSettings, ImportRefreshesTheSettingTable)
{
    va::Device* const pDevice = open(vexlortest::kCameraSerial);
    const std::string file = exportSetting(pDevice, "table", "VerticalMonoRamp");
    // Created after the export, so the file knows nothing of "S1", yet the plot has to list it
    // beside "Base".
    ASSERT_EQ(m_pFunctionInterface->createSetting("S1", "Base"), 0);
    clearLog();
    EXPECT_TRUE(m_pFrame->LoadActiveDeviceFromFile(file));
    EXPECT_EQ(testMode(pDevice), "VerticalMonoRamp");
    // Compares the end only, because other lines, such as the time taken, may come before it.
    EXPECT_TRUE(log().EndsWith("Successfully imported data from " + file + ".\n")) << log();
    EXPECT_EQ(access().infoPlot()->GetPlotIdentifiers().size(), 2u);
}

// A settings file from outside: whatever it holds, the import fails with its reasons and the device keeps its
// setting.
struct HostileSettingCase
{
    // Doubles as the suffix of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Writes the file at path (from a good export at goodFile); empty path: the case's own.
    void (*make)(const std::string& path, const std::string& goodFile);
};

// Replaces a file already there. The temporary stream is closed at the end of the statement, so
// the content is on disk when the function returns; binary mode and std::string keep zero bytes.
void writeHostileSettingFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Reads the file byte by byte without skipping white space; a file that cannot be opened gives an
// empty string.
std::string hostileSettingContent(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cases share one frame: each closes the camera it opened and removes its hostile file, which the next case
// writes anew.
class HostileSettingFile : public TesselinkFrameSettings, public ::testing::WithParamInterface<HostileSettingCase>
{
protected:
    TesselinkFrame* frame() override { return suiteFrame(); }
    // The camera has to be closed while m_pFrame is still at hand, and because the shared frame
    // would otherwise carry it open into the next case.
    void TearDown() override
    {
        access().closeDevice(vexlortest::kCameraSerial);
        // remove_all takes the directory of one case as well as the files of the others, and does
        // not mind that the "Missing" case left nothing.
        std::filesystem::remove_all(path("hostile.xml"));
        TesselinkFrameSettings::TearDown();
    }
};

TEST_P(HostileSettingFile, FailsWithItsReasonsAndTheDeviceKeepsItsSetting)
{
    // Permission bits do not stop root, so the import would succeed there and the case could not
    // show its failure.
    if (std::string(GetParam().name) == "Unreadable" && geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    va::Device* const pDevice = open(vexlortest::kCameraSerial);
    const std::string good = exportSetting(pDevice, "good", "VerticalMonoRamp");
    const std::string hostile = path("hostile.xml");
    GetParam().make(hostile, good);
    // The good export holds "VerticalMonoRamp", so a partly applied file would show as a change
    // from this value.
    setTestMode(pDevice, "HorizontalMonoRamp");
    prompt().expectMessage(wxOK, "Importing data from " + hostile + " failed.\n\nResult: ");
    clearLog();
    EXPECT_FALSE(m_pFrame->LoadActiveDeviceFromFile(hostile));
    EXPECT_EQ(testMode(pDevice), "HorizontalMonoRamp");
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Failed to load/save setting");
    EXPECT_NE(log().find("Importing data from " + hostile + " failed."), wxString::npos) << log();
    // Gives the owner the rights back that the "Unreadable" case took. The check is needed because
    // permissions() throws for a path that does not exist, as in the "Missing" case.
    if (std::filesystem::exists(hostile))
        std::filesystem::permissions(hostile, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSettingFile,
    ::testing::Values(HostileSettingCase{"Empty", [](const std::string& path,
                                                     const std::string&) { writeHostileSettingFile(path, ""); }},
                      HostileSettingCase{"Truncated",
                                         [](const std::string& path, const std::string& good) {
                                             const std::string content = hostileSettingContent(good);
                                             // Cuts the export after two thirds, for example 600
                                             // of 900 bytes, so it starts like a real setting and
                                             // ends in the middle.
                                             writeHostileSettingFile(path, content.substr(0, content.size() * 2 / 3));
                                         }},
                      HostileSettingCase{"Foreign",
                                         [](const std::string& path, const std::string&) {
                                             // Well-formed XML, but with a root element that is no
                                             // setting, so parsing alone cannot be what rejects
                                             // it.
                                             writeHostileSettingFile(path, "<?xml version=\"1.0\"?><svg width=\"1\"/>");
                                         }},
                      HostileSettingCase{"Binary",
                                         [](const std::string& path, const std::string&) {
                                             // The length 5 is needed: built from the literal
                                             // alone, the string would end at the leading zero
                                             // byte and be empty.
                                             writeHostileSettingFile(path, std::string("\0\xff\xfe<\0", 5));
                                         }},
                      HostileSettingCase{
                          "Directory",
                          [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); }},
                      HostileSettingCase{"Unreadable",
                                         [](const std::string& path, const std::string& good) {
                                             // The content is the good export, so only the missing
                                             // permission can make this import fail.
                                             writeHostileSettingFile(path, hostileSettingContent(good));
                                             chmod(path.c_str(), 0);
                                         }},
                      HostileSettingCase{"Missing", [](const std::string&, const std::string&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameSettings, ErrorMessageNamesTheAccessModeOfTheActiveDevice)
{
    va::Device* const pDevice = open(vexlortest::kCameraSerial);
    // The case adds the property to the device's own list and gives value 2 the text "ReadOnly",
    // so the frame reads that text as the access mode.
    const HOBJ hGranted = vexlortest::addProperty(static_cast<HOBJ>(pDevice->hDev()), "GrantedAccess", tc::kTypeInt32);
    tc::addTranslation(hGranted, "ReadOnly", 2);
    tc::writeInt32(hGranted, 2);
    prompt().expectMessage(wxOK, "Saving failed.\n");
    clearLog();
    m_pFrame->DisplaySettingLoadSaveDeleteErrorMessage("Saving failed.", -2034);
    ASSERT_EQ(prompt().asked().size(), 1u);
    const wxString& shown = prompt().asked()[0].message;
    EXPECT_EQ(prompt().asked()[0].caption, "Failed to load/save setting");
    const std::string product = pDevice->product.read();
    // The product name is read from the device, so the expected text follows whatever the
    // simulated camera reports.
    EXPECT_NE(shown.find("\nPossible reason 1: You are connected with 'ReadOnly' access to device 'VD000001(" +
                         product + ")'."),
              wxString::npos)
        << shown;
    EXPECT_NE(shown.find("\nPossible reason 3:\nThe selected setting is not compatible with the current driver"),
              wxString::npos);
    // The log receives the same text as the message box, followed by a line break.
    EXPECT_EQ(log(), shown + "\n");
}

// The code -2100 brings no list of reasons, so only the given text and an empty line remain.
TEST_F(TesselinkFrameSettings, ErrorMessageWithoutReasonsEndsWithAnEmptyLine)
{
    prompt().expectMessage(wxOK, "Deleting failed.");
    clearLog();
    m_pFrame->DisplaySettingLoadSaveDeleteErrorMessage("Deleting failed.", -2100);
    EXPECT_EQ(log(), "Deleting failed.\n\n");
}

TEST_F(TesselinkFrameSettings, ModesReachTheActiveCaptureThreadOnly)
{
    // With no device open there is no capture thread to reach; both calls have to cope with that.
    m_pFrame->SetupImageProcessingMode();
    m_pFrame->SetupCaptureSettingsUsageMode(csumAutomatic);
    open(vexlortest::kCameraSerial);
    CaptureThread* pThread = nullptr;
    handler().GetActiveDevice(nullptr, nullptr, &pThread);
    ASSERT_NE(pThread, nullptr);
    access().defaultImageProcessingMode() = 1;
    m_pFrame->SetupImageProcessingMode();
    m_pFrame->SetupCaptureSettingsUsageMode(csumAutomatic);
    // Refers to the live thread, so the same object shows the new values after the second change
    // below.
    const CaptureThreadTestAccess thread(*pThread);
    EXPECT_EQ(thread.imageProcessingMode(), static_cast<va::TImageProcessingMode>(1));
    EXPECT_EQ(thread.captureSettingUsageMode(), csumAutomatic);
    access().defaultImageProcessingMode() = 0;
    // The stored default reaches the thread only through this call; assigning it alone changes
    // nothing there.
    m_pFrame->SetupImageProcessingMode();
    m_pFrame->SetupCaptureSettingsUsageMode(csumManual);
    EXPECT_EQ(thread.imageProcessingMode(), va::ipmDefault);
    EXPECT_EQ(thread.captureSettingUsageMode(), csumManual);
}

// The entry property of a listed device, bound now.
HOBJ defaultsEntryProperty(va::Device& device, const char* pName)
{
    return static_cast<HOBJ>(va::ComponentLocator(device.hDev()).findComponent(pName));
}

TEST_F(TesselinkFrameSettings, DefaultsAlreadyHeldOrNotOfferedChangeNothingSilently)
{
    clearLog();
    // The frame's first defaults: "User" and "GenICam", which the simulated cameras do not offer.
    m_pFrame->UpdateAcquisitionStartStopBehaviours();
    m_pFrame->UpdateDeviceInterfaceLayouts();
    access().defaultAcquisitionStartStopBehaviour() = "Default";
    // "Default" is what the devices already hold, so this third walk has nothing to write either.
    m_pFrame->UpdateAcquisitionStartStopBehaviours();
    EXPECT_EQ(log(), "");
    // Both simulated cameras were visited, so the empty log does not come from a walk that found
    // no device.
    EXPECT_EQ(access().deviceCountAtLastDefaultsWalk(), 2);
    va::Device& second = *manager().getDevice(va::dmdsmSerial, vexlortest::kSecondCameraSerial);
    EXPECT_EQ(second.acquisitionStartStopBehaviour.readS(), "Default");
    EXPECT_EQ(second.interfaceLayout.readS(), "DeviceSpecific");
}

// Once the second camera offers "User", the frame's default is written there; the first camera
// still lacks it and stays out of the log.
TEST_F(TesselinkFrameSettings, OfferedDefaultIsWrittenAndLogged)
{
    va::Device& second = *manager().getDevice(va::dmdsmSerial, vexlortest::kSecondCameraSerial);
    tc::addTranslation(defaultsEntryProperty(second, "AcquisitionStartStopBehaviour"), "User", 1);
    clearLog();
    m_pFrame->UpdateAcquisitionStartStopBehaviours();
    EXPECT_EQ(log(), "Acquisition start/stop behaviour for device 1 (VD000002) switched to 'User'.\n");
    EXPECT_EQ(second.acquisitionStartStopBehaviour.readS(), "User");
    clearLog();
    // The value is now held, so a repeated walk neither writes nor logs.
    m_pFrame->UpdateAcquisitionStartStopBehaviours();
    EXPECT_EQ(log(), "");
}

TEST_F(TesselinkFrameSettings, ProcessingModeIsWrittenWhereTheDeviceDiffers)
{
    va::Device& first = *manager().getDevice(va::dmdsmSerial, vexlortest::kCameraSerial);
    va::Device& second = *manager().getDevice(va::dmdsmSerial, vexlortest::kSecondCameraSerial);
    // The devices start on opposite values: with default 1 only device 1 has to change, and with
    // default 0 both then stand on "Yes" and change in device order.
    first.userControlledImageProcessingEnable.write(va::bTrue);
    second.userControlledImageProcessingEnable.write(va::bFalse);
    access().defaultImageProcessingMode() = 1;
    clearLog();
    m_pFrame->UpdateUserControlledImageProcessingEnableProperties();
    EXPECT_EQ(log(), "'UserControlledImageProcessingEnable' for device 1 (VD000002) switched to 'Yes'.\n");
    access().defaultImageProcessingMode() = 0;
    clearLog();
    m_pFrame->UpdateUserControlledImageProcessingEnableProperties();
    EXPECT_EQ(log(), "'UserControlledImageProcessingEnable' for device 0 (VD000001) switched to 'No'.\n"
                     "'UserControlledImageProcessingEnable' for device 1 (VD000002) switched to 'No'.\n");
}

class TesselinkFrameSettingsWithoutDevices : public TesselinkFrameSettings
{
protected:
    // Has to happen before the frame exists, so that its device manager starts without any driver
    // that could list a camera.
    void beforeFrame() override { removePlugins(); }
};

TEST_F(TesselinkFrameSettingsWithoutDevices, DefaultsWalkWritesAndLogsNothing)
{
    clearLog();
    m_pFrame->UpdateAcquisitionStartStopBehaviours();
    m_pFrame->UpdateDeviceInterfaceLayouts();
    m_pFrame->UpdateUserControlledImageProcessingEnableProperties();
    EXPECT_EQ(log(), "");
    // Shows that the walk itself ran and counted no device.
    EXPECT_EQ(access().deviceCountAtLastDefaultsWalk(), 0);
}

// The scripted GenICam camera in the GenICam layout: the user chooses what its setting holds.
struct StorageChoiceCase
{
    const char* name;
    // The prompt's answer; -1 cancels.
    int answer;
    // The bits expected on top of va::sfFile in the storage flags of the save.
    int addedFlags;
};

class SettingStorageChoice : public TesselinkFrameSettings, public ::testing::WithParamInterface<StorageChoiceCase>
{
protected:
    // The check comes before the base class so that a skipped case builds neither the camera nor
    // the frame. TearDown still runs then, with m_manager and m_scripted empty.
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkFrameSettings::SetUp();
    }
    // The frame and the device manager use the scripted camera, so it is the last to go.
    void TearDown() override
    {
        TesselinkFrameSettings::TearDown();
        m_scripted.reset();
    }
    void beforeFrame() override { m_scripted.emplace(); }

    std::optional<ScriptedGenICamCamera> m_scripted;
};

TEST_P(SettingStorageChoice, AddsTheChosenBitsAndSavesEvenWhenCancelled)
{
    // The asterisk is a wildcard for whatever the listed serial has after kSerial; the full serial
    // is read back below, because open() needs it.
    va::Device* const pDevice = manager().getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
    ASSERT_NE(pDevice, nullptr);
    // Chosen while the device is still closed; the question about the stored data belongs to this
    // layout.
    pDevice->interfaceLayout.write(va::dilGenICam);
    const std::string serial = pDevice->serial.read();
    open(serial);
    prompt().expectChoice(GetParam().answer, "Please select which data shall be stored in the setting.");
    const ScopedSettingCallRecorder recorder;
    m_pFrame->SaveDeviceSetting(m_pFunctionInterface, path("genicam"), va::sfFile, sUser);
    const std::vector<ScopedSettingCallRecorder::Call> calls = recorder.calls();
    ASSERT_EQ(calls.size(), 1u);
    // Answer 3 has to give va::sfFile | 0xC0000, that is bits 18 and 19 added. Answer 0 and a
    // cancelled prompt both give plain va::sfFile, and the save still takes place.
    EXPECT_EQ(calls[0].storageFlags, va::sfFile | GetParam().addedFlags);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Select What To Store");
    EXPECT_NE(prompt().asked()[0].message.find("Vexlor Diridor versions 2.28.0 or newer."), wxString::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingStorageChoice,
                         ::testing::Values(StorageChoiceCase{"SettingsOnly", 0, 0},
                                           StorageChoiceCase{"SequencerAndUserSets", 3, 0xC0000},
                                           StorageChoiceCase{"Cancelled", -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace frameSettingsGuiTest
