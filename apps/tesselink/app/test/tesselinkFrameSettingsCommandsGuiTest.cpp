// The main frame's settings commands (save, load, export, import, manage) and capture-setting commands on the
// simulated cameras, as the user runs them from the menus.
#include "../../capture/test/CaptureThreadTestAccess.h"
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "RequestInfoData.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkIds.h"
#include "WrappedQuandorCalls.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "base/settingNames.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace frameSettingsCommandsGuiTest {
namespace {

namespace va = Vexlor::acquire;

// The save message quotes the device combo's text back, so the expected log line is built from
// this constant too.
constexpr const char* kSettingsCommandsComboText = "VD000001 | (VirtualDevice, test)";
// Path of the timeout below the "Base" setting, as timeout() looks it up; the cases use it as a
// marker value whose changes show whether a setting was really stored or loaded.
constexpr const char* kSettingsCommandsTimeout = "Camera/ImageRequestTimeout_ms";

// The fixture selects the simulated camera but leaves it closed, and a case that needs it open
// calls open(). A case first queues the answers on prompt(), then sends a menu id with command(),
// then reads the log, the questions asked and the device's state. Since the cases share one frame,
// TearDown undoes what a case left in the frame and its device list.
class TesselinkFrameSettingsCommands : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        // Has to come first: access(), handler() and command() all dereference m_pFrame.
        m_pFrame = frame();
        // The start-up's device list refresh is logged; the tests read what follows it.
        TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
        // A suite's frame gets one more of these each case; the newest takes the event, as the only one did.
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        // ChangeValue sends no text event, unlike SetValue, so the text alone selects nothing; the
        // next line makes the camera the active device.
        access().deviceCombo()->ChangeValue(kSettingsCommandsComboText);
        handler().SetActiveDevice(vexlortest::kCameraSerial);
        va::Device* const pDevice = handler().GetActiveDevice(nullptr, nullptr, nullptr);
        // A fatal failure in SetUp makes the test body be skipped, so the cases can rely on an
        // active device.
        ASSERT_NE(pDevice, nullptr);
        // The three values read from here on are the baseline that TearDown compares with and
        // writes back.
        m_product = pDevice->product.read();
        m_autoLoadSettingOrder = pDevice->autoLoadSettingOrder.read();
        m_displayCountX = access().displayCountX();
    }
    void TearDown() override
    {
        // What a case changed that the suite's frame and its device list keep: the camera closed again as the
        // frame's close leaves it, the device entry's texts and the display count back.
        close();
        // Assignments are keyed by setting id, and an entry left by one case would still be there
        // for the next one on the same frame.
        access().settingToDisplayMap().clear();
        // The device is looked up again and checked, as there may be no active one if SetUp
        // failed.
        if (va::Device* const pDevice = handler().GetActiveDevice(nullptr, nullptr, nullptr)) {
            if (pDevice->product.read() != m_product)
                zv::treecalls::writeString(static_cast<HOBJ>(pDevice->product.hObj()), m_product);
            if (pDevice->autoLoadSettingOrder.read() != m_autoLoadSettingOrder)
                zv::treecalls::writeString(static_cast<HOBJ>(pDevice->autoLoadSettingOrder.hObj()),
                                           m_autoLoadSettingOrder, 0);
        }
        if (access().displayCountX() != m_displayCountX) {
            // The count is set before the windows are created anew, the same order in which the
            // cases raise it to 2.
            access().displayCountX() = m_displayCountX;
            m_pFrame->CreateDisplayWindows();
        }
        destroyAllWindows();
        // Events still pending after the windows are destroyed are handled here, before the base
        // class tears down.
        pumpPending();
        TesselinkGuiTest::TearDown();
    }

    // The cases share one frame and its device manager.
    virtual TesselinkFrame* frame() { return suiteFrame(); }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    DevicePropertyHandler& handler() { return access().devicePropertyHandler(); }
    // Opens the camera and, as a side effect, fills m_pFunctionInterface. Cases that use that
    // member must have called this first.
    va::Device* open()
    {
        handler().OpenDriver(vexlortest::kCameraSerial, m_pFrame, 1);
        return handler().GetActiveDevice(&m_pFunctionInterface, nullptr, nullptr);
    }
    void close() { TesselinkFrameTestAccess(*m_pFrame).closeDriver(vexlortest::kCameraSerial); }
    // ProcessEvent runs the handler before it returns, so the answers must be queued before this
    // call, and the log and the questions can be read right after it.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    // The whole text since the last clear, which is why cases that compare exact text or look for
    // one command's message clear it first.
    wxString log() { return access().logWindow()->GetValue(); }
    void clearLog() { access().logWindow()->Clear(); }
    // Finds the timeout by name in the "Base" setting of the given device. The cases write it as
    // text with writeS and read it as a number by wrapping the same handle in a PropertyI.
    static va::Property timeout(va::Device* pDevice)
    {
        const va::DeviceComponentLocator base(pDevice, va::dmltSetting, "Base");
        return va::Property(base.findComponent(kSettingsCommandsTimeout));
    }

    TesselinkFrame* m_pFrame = nullptr;
    // Null until open() has run.
    va::FunctionInterface* m_pFunctionInterface = nullptr;
    std::string m_product;
    std::string m_autoLoadSettingOrder;
    int m_displayCountX = 0;
};

// What a user saves for this device comes back when the device is opened again: the driver's automatic load finds
// it where the command stored it.
TEST_F(TesselinkFrameSettingsCommands, SettingForThisDeviceIsLoadedAtTheNextOpening)
{
    va::Device* pDevice = open();
    ASSERT_NE(pDevice, nullptr);
    // The text "4321" has to come back as the number 4321 after the camera was closed and opened
    // again.
    timeout(pDevice).writeS("4321");
    // Choice 0 is the user specific scope, choice 1 the global one.
    prompt().expectChoice(0, "Please select the scope to which this setting shall be exported.");
    clearLog();
    command(miSaveActiveDevice);
    EXPECT_NE(log().find(wxString("Successfully stored current settings with user specific scope for device ") +
                         kSettingsCommandsComboText + ".\n"),
              wxString::npos)
        << log();
    EXPECT_EQ(prompt().asked().at(0).caption, "Select the settings scope");
    // Closing first makes the second open() a real opening, with its automatic load.
    close();
    pDevice = open();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(va::PropertyI(timeout(pDevice).hObj()).read(), 4321);
    const std::string loaded = va::Info(pDevice).loadedSettings.read();
    EXPECT_NE(loaded.find(vexlortest::kCameraSerial), std::string::npos) << loaded;
    close();
    // A setting left behind under the serial number would be loaded by later cases that open the
    // same camera.
    std::filesystem::remove(zv::deviceSettingName(vexlortest::kCameraSerial) + ".xml");
}

// One save with a scope chosen, then four commands whose questions are cancelled: -1 cancels a
// choice, an empty name cancels a file question.
TEST_F(TesselinkFrameSettingsCommands, SystemWideScopeIsGlobalAndCancelWritesNothing)
{
    open();
    // Created after open(), so the counts below concern the commands.
    const ScopedSettingCallRecorder recorder;
    prompt().expectChoice(1, "exported");
    prompt().expectChoice(-1, "exported");
    prompt().expectChoice(-1, "imported");
    prompt().expectFile("", "Select a filename");
    prompt().expectFile("", "Select a filename");
    command(miSaveActiveDevice);
    ASSERT_EQ(recorder.calls().size(), 1u);
    // The position in the dialog is not the scope value: choice 1 arrives as scope 0, while choice
    // 0 arrives as sUser.
    EXPECT_EQ(recorder.calls()[0].scope, 0);
    EXPECT_EQ(recorder.calls()[0].storageFlags, va::sfNative);
    EXPECT_EQ(recorder.calls()[0].name, vexlortest::kCameraSerial);
    EXPECT_NE(log().find("Successfully stored current settings with global scope for device "), wxString::npos);
    clearLog();
    command(miSaveActiveDevice);
    command(miLoadActiveDevice);
    command(miExportActiveDevice);
    command(miLoadActiveDeviceFromFile);
    // A cancelled command leaves no line in the log, and the unchanged count below shows that it
    // made no setting call either.
    EXPECT_EQ(log(), "");
    EXPECT_EQ(recorder.calls().size(), 1u);
    // The scope must be the one the save used, 0, for the stored setting to be removed.
    DMR_DeleteSetting(vexlortest::kCameraSerial, va::sfNative, 0);
}

// The product text a camera reports names its setting with the separators replaced; the messages show it as read.
TEST_F(TesselinkFrameSettingsCommands, ProductSettingNameHasTheSeparatorsReplaced)
{
    va::Device* const pDevice = open();
    // The text is X/Y\Z once the literal's escape is resolved; both kinds of slash turn into #,
    // which gives X#Y#Z. TearDown writes the original product text back.
    zv::treecalls::writeString(static_cast<HOBJ>(pDevice->product.hObj()), "X/Y\\Z");
    const ScopedSettingCallRecorder recorder;
    prompt().expectChoice(0, "exported");
    prompt().expectChoice(1, "imported");
    clearLog();
    command(miSaveCurrentProduct);
    command(miLoadCurrentProduct);
    const std::vector<ScopedSettingCallRecorder::Call> calls = recorder.calls();
    // Fatal on a mismatch, because the lines below index both calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "X#Y#Z");
    EXPECT_EQ(calls[0].scope, sUser);
    EXPECT_EQ(calls[1].name, "X#Y#Z");
    EXPECT_EQ(calls[1].scope, 0);
    EXPECT_NE(log().find("Successfully stored current settings with user specific scope for product range X/Y\\Z.\n"),
              wxString::npos)
        << log();
    EXPECT_NE(log().find("Successfully loaded current settings with global scope for product range X/Y\\Z.\n"),
              wxString::npos)
        << log();
    EXPECT_TRUE(std::filesystem::exists(zv::deviceSettingName("X#Y#Z") + ".xml"));
    DMR_DeleteSetting("X#Y#Z", va::sfNative, sUser);
}

// No answer is queued here: saving to and loading from the default location must work without a
// question.
TEST_F(TesselinkFrameSettingsCommands, FamilyDefaultAsksNoScope)
{
    va::Device* const pDevice = open();
    clearLog();
    command(miSaveToDefault);
    command(miLoadFromDefault);
    EXPECT_NE(log().find("Successfully stored current settings for the current device to the default location.\n"),
              wxString::npos)
        << log();
    EXPECT_NE(log().find("Successfully loaded current settings for the current device from the default location.\n"),
              wxString::npos)
        << log();
    EXPECT_TRUE(prompt().asked().empty());
    // Other cases open the camera without its family default.
    DMR_DeleteSetting(pDevice->family.read().c_str(), va::sfNative, sUser);
}

TEST_F(TesselinkFrameSettingsCommands, ExportThenImportReportBoth)
{
    va::Device* const pDevice = open();
    const std::string file = homeFolder() + "/s.xml";
    // 2222 is exported, then 3333 overwrites it in the device. Reading 2222 at the end can
    // therefore only come from the imported file.
    timeout(pDevice).writeS("2222");
    prompt().expectFile(file, "Select a filename");
    command(miExportActiveDevice);
    EXPECT_NE(log().find("Successfully stored data to " + file + ".\n"), wxString::npos) << log();
    timeout(pDevice).writeS("3333");
    prompt().expectFile(file, "Select a filename");
    command(miLoadActiveDeviceFromFile);
    EXPECT_NE(log().find("Successfully imported data from " + file + ".\n"), wxString::npos) << log();
    EXPECT_EQ(va::PropertyI(timeout(pDevice).hObj()).read(), 2222);
}

// The camera stays closed on purpose. The file question is scripted first and the refusal second,
// so the user picks a file before hearing that the device must be initialised.
TEST_F(TesselinkFrameSettingsCommands, ImportWithoutOpenDeviceAsksToOpenItFirst)
{
    prompt().expectFile(homeFolder() + "/s.xml", "Select a filename");
    prompt().expectMessage(wxOK, "You can only load a setting if the device currently selected has been initialised "
                                 "before.");
    command(miLoadActiveDeviceFromFile);
}

TEST_F(TesselinkFrameSettingsCommands, FailedLoadReportsTheResultAndKeepsTheSettingTable)
{
    open();
    CaptureThread* pThread = nullptr;
    handler().GetActiveDevice(nullptr, nullptr, &pThread);
    ASSERT_NE(pThread, nullptr);
    const size_t tableBefore = CaptureThreadTestAccess(*pThread).settingTable().size();
    // Added directly at the interface, behind the capture thread's back. If the failed load
    // refreshed the thread's table, this extra setting would show up in its size.
    ASSERT_EQ(m_pFunctionInterface->createSetting("Extra", "Base"), 0);
    prompt().expectChoice(0, "imported");
    prompt().expectMessage(wxOK, "Loading settings for the current device failed.\n\nResult: ");
    command(miLoadActiveDevice);
    // Question 0 is the scope choice, question 1 the error message. The pattern wants a negative
    // code followed by its name, in a form such as "(-12(SOME_NAME)).", and then the line's end.
    const std::string shown = prompt().asked().at(1).message.ToStdString();
    // Text, code and code name, in that order.
    EXPECT_TRUE(std::regex_search(shown, std::regex(R"(\n\nResult: .*\(-[0-9]+\([A-Z_]+\)\)\.\n)"))) << shown;
    EXPECT_EQ(CaptureThreadTestAccess(*pThread).settingTable().size(), tableBefore);
}

// Stored for the device in both scopes: listed twice; deleting passes each entry's scope.
TEST_F(TesselinkFrameSettingsCommands, ManageListsBothScopesAndDeletesTheChosenEntries)
{
    open();
    ASSERT_EQ(DMR_SaveSetting(m_pFunctionInterface->hDrv(), vexlortest::kCameraSerial, va::sfNative, sUser), 0);
    close();
    // Index 1 is the second listed entry. Index 7 lies past the two listed ones and yields the
    // error line checked below; deleting the valid entry adds no line of its own.
    prompt().expectMultiChoice({1, 7}, "Please select the settings that shall be deleted.");
    clearLog();
    command(miManageSettings);
    const wxArrayString& listed = prompt().asked().at(0).choices;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], vexlortest::kCameraSerial);
    EXPECT_EQ(listed[1], wxString(vexlortest::kCameraSerial) + "(global storage)");
    EXPECT_EQ(log(), "INTERNAL ERROR! Setting can't be deleted as it can't be located in the internal hash table.\n");
    EXPECT_NE(DMR_IsSettingAvailable(vexlortest::kCameraSerial, va::sfNative, sUser), 0);
    // A second run finds nothing left to list and shows a message in place of the choice.
    prompt().expectMessage(wxOK, "For the selected device there are no settings that could be deleted!");
    command(miManageSettings);
    EXPECT_EQ(prompt().asked().at(1).caption, "No Settings Available");
}

TEST_F(TesselinkFrameSettingsCommands, ManageNeverReachesOutOfTheSettingsFolder)
{
    // A device text with a path: the file it would name from the working directory is neither listed nor deleted.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directories(homeFolder() + "/work");
    // From this folder "../evil" with ".xml" appended names the planted file one level up.
    std::filesystem::current_path(homeFolder() + "/work");
    const std::string planted = homeFolder() + "/evil.xml";
    std::ofstream(planted) << "<?xml version=\"1.0\"?>";
    // The leading :: picks the POSIX function, as the fixture's own access() hides it. The check
    // proves that the planted file can be reached by that relative path, so its absence from the
    // list means something.
    ASSERT_EQ(::access("../evil.xml", F_OK), 0);
    va::Device* const pDevice = handler().GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDevice, nullptr);
    const va::PropertyS order = pDevice->autoLoadSettingOrder;
    const HOBJ hOrder = static_cast<HOBJ>(order.hObj());
    zv::treecalls::writeString(hOrder, "../evil", 0);
    prompt().expectMessage(wxOK, "no settings that could be deleted");
    command(miManageSettings);
    EXPECT_TRUE(std::filesystem::exists(planted));
    // The working directory belongs to the whole process, so it is set back for the cases that
    // follow.
    std::filesystem::current_path(previous);
    std::filesystem::remove(planted);
}

TEST_F(TesselinkFrameSettingsCommands, CreatedSettingGoesToItsDisplay)
{
    access().displayCountX() = 2;
    m_pFrame->CreateDisplayWindows();
    open();
    // An empty name cancels: only the name is asked for, and no parent question follows.
    prompt().expectText("", "Enter the name of the setting that shall be created");
    command(miCapture_CaptureSettings_CreateCaptureSetting);
    EXPECT_EQ(prompt().asked().at(0).defaultText, "NewSetting1");
    EXPECT_EQ(log(), "Operation canceled by the user OR empty setting name.\n");
    // Made without the menu, so that the next command has two parents to offer, "Base" and "A".
    ASSERT_EQ(m_pFunctionInterface->createSetting("A", "Base"), 0);
    prompt().expectText("B", "Enter the name");
    prompt().expectChoice(1, "Please select the setting that shall be used as a parent");
    command(miCapture_CaptureSettings_CreateCaptureSetting);
    // Question 0 was the cancelled name, question 1 the name "B", question 2 the parent.
    const wxArrayString& parents = prompt().asked().at(2).choices;
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents[0], "Base");
    EXPECT_EQ(parents[1], "A");
    std::vector<std::pair<std::string, int>> settings;
    // Fills in pairs of setting name and id; the id is the key of the setting to display map.
    va::ImageRequestControl(handler().GetActiveDevice(nullptr, nullptr, nullptr)).setting.getTranslationDict(settings);
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[2].first, "B");
    // "B" is at index 2 and goes to display 0, while "C" in the next case is at index 1 and goes
    // to display 1. Both fit the index modulo the two displays.
    EXPECT_EQ(access().settingToDisplayMap().at(settings[2].second), 0u);
    // Maps each setting's name to its parent's; "B" hangs below "A" because choice 1 was the
    // parent.
    const std::map<wxString, wxString> hierarchy = access().captureSettingHierarchy();
    EXPECT_EQ(hierarchy.at("A"), "Base");
    EXPECT_EQ(hierarchy.at("B"), "A");
}

TEST_F(TesselinkFrameSettingsCommands, CreatedSettingKeepsAnExistingDisplay)
{
    access().displayCountX() = 2;
    m_pFrame->CreateDisplayWindows();
    open();
    prompt().expectText("C", "Enter the name");
    // The parent is asked for even though "Base" is the only one on offer.
    prompt().expectChoice(0, "parent");
    command(miCapture_CaptureSettings_CreateCaptureSetting);
    std::vector<std::pair<std::string, int>> settings;
    va::ImageRequestControl(handler().GetActiveDevice(nullptr, nullptr, nullptr)).setting.getTranslationDict(settings);
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(access().settingToDisplayMap().at(settings[1].second), 1u);
}

struct AssignmentCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* text;
    // -1: unassigned, with the error line.
    long display;
};

class SettingToDisplayAssignment : public TesselinkFrameSettingsCommands,
                                   public ::testing::WithParamInterface<AssignmentCase>
{
};

TEST_P(SettingToDisplayAssignment, TakesTheNumberAfterTheLastBlank)
{
    access().displayCountX() = 2;
    m_pFrame->CreateDisplayWindows();
    // An old entry for another id shows that the assignment replaces the map: afterwards 99 must
    // be gone in the good cases and the bad ones alike.
    access().settingToDisplayMap() = {{99, 1}};
    clearLog();
    // One setting with id 7 and the one text selected for it. "Display 1" gives the map {7: 1},
    // and "Display x" leaves it empty.
    access().assignSettingsToDisplays({{"Base", 7}}, {GetParam().text});
    if (GetParam().display < 0) {
        EXPECT_TRUE(access().settingToDisplayMap().empty());
        EXPECT_TRUE(log().StartsWith("Failed to obtain display index from selection '")) << log();
    } else {
        EXPECT_EQ(access().settingToDisplayMap(), (std::map<int, unsigned long>{{7, GetParam().display}}));
        EXPECT_EQ(log(), "");
    }
}

// With two displays, 0 and 1 are the valid numbers and 2 is the first one beyond. The huge number
// has 20 digits and exceeds even an unsigned 64-bit integer, and the empty text has no blank to
// search from.
INSTANTIATE_TEST_SUITE_P(Cases, SettingToDisplayAssignment,
                         ::testing::Values(AssignmentCase{"Second", "Display 1", 1},
                                           AssignmentCase{"First", "Display 0", 0},
                                           AssignmentCase{"NotANumber", "Display x", -1},
                                           AssignmentCase{"BeyondTheDisplays", "Display 2", -1},
                                           AssignmentCase{"Negative", "Display -1", -1},
                                           AssignmentCase{"Huge", "Display 99999999999999999999", -1},
                                           AssignmentCase{"Empty", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameSettingsCommands, UsageModeAndQueueDepthReachTheCaptureThread)
{
    open();
    CaptureThread* pThread = nullptr;
    handler().GetActiveDevice(nullptr, nullptr, &pThread);
    ASSERT_NE(pThread, nullptr);
    command(miCapture_CaptureSettings_UsageMode_Automatic);
    // Both modes are set in turn, so at least one of the two commands has to change the thread's
    // mode for the checks to hold.
    EXPECT_EQ(CaptureThreadTestAccess(*pThread).captureSettingUsageMode(), csumAutomatic);
    command(miCapture_CaptureSettings_UsageMode_Manual);
    EXPECT_EQ(CaptureThreadTestAccess(*pThread).captureSettingUsageMode(), csumManual);
    // Brings the list of requests up to date before it is counted, as the question's upper limit
    // is checked against that count.
    m_pFunctionInterface->updateRequests();
    const long requests = static_cast<long>(m_pFunctionInterface->requestCount());
    // Differs from the 0 entered below, so the question must show 2 as the current depth and the
    // thread must end with 0.
    pThread->SetCaptureQueueDepth(2);
    prompt().expectNumber(0, "Enter the new capture queue depth for device VD000001.");
    command(miSetupCaptureQueueDepth);
    const ScriptedUserPrompt::Question& asked = prompt().asked().at(0);
    EXPECT_EQ(asked.value, 2);
    EXPECT_EQ(asked.min, 0);
    // The limit is one less than the number of requests: with 4 requests the highest depth offered
    // would be 3.
    EXPECT_EQ(asked.max, requests - 1);
    EXPECT_EQ(pThread->GetCaptureQueueDepth(), 0);
}

} // namespace
} // namespace frameSettingsCommandsGuiTest
