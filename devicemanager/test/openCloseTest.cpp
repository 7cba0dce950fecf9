// Opening and closing devices, within this process and against a second one.
#include "deviceHelperProcess.h"
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quandortest {
namespace {

// Opens and closes the two devices of a test plug-in and looks at the effects from several sides:
// return codes and last error text, the lock file of the device's mutex, and the journal of calls
// that reached the plug-in. initDevices has to run before a device handle is used. The tests with
// a second process send text commands to a CDeviceHelper, which must report "ready" first. There
// the device's mutex decides which process gets the device.
constexpr const char* kSerial = "AB123456";

class OpenClose : public QuandorTest
{
protected:
    // zvArdex with the devices kSerial and "OTHER"; the handle of the first.
    int32_t initDevices()
    {
        installPlugin("ardex_1_4_2");
        // Has to be set before init so that both devices are there when the handles are read. They
        // keep this order: at(0) is kSerial and at(1) is "OTHER".
        setKnob("zvArdex", "DEVICES", (std::string(kSerial) + ",Fam,Prod,1;OTHER,Fam,Prod,2").c_str());
        init();
        return devices().at(0);
    }
    // Returns 0 or 1, or the initial -1 if the query fails, which also counts as a test failure.
    int32_t inUse(int32_t hDev)
    {
        int32_t value = -1;
        size_t size = sizeof(value);
        EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 1, &value, &size), 0) << lastErrorText();
        return value;
    }
    // The lock file exists while the mutex does, so the tests check for the file to learn whether
    // a device is held.
    std::string mutexFile(int index) const { return lockFile(deviceEntryName("zvArdex", index) + "_Mutex"); }
};

TEST_F(OpenClose, OpenHoldsDeviceMutexUntilClose)
{
    const int32_t hDev = initDevices();
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText();
    EXPECT_NE(hDrv, -1);
    EXPECT_TRUE(std::filesystem::exists(mutexFile(0)));
    int32_t hDrvRead = 0;
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrvRead), 0);
    EXPECT_EQ(hDrvRead, hDrv);
    EXPECT_EQ(componentName(static_cast<HOBJ>(hDrv)), deviceEntryName("zvArdex", 0) + "_Interface");
    ASSERT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
    EXPECT_EQ(journalWith("DriverClose " + std::to_string(hDrv)).size(), 1u);
    // Released before DriverClose, the device could be opened by another process while it still closes.
    EXPECT_EQ(journalWith("DriverCloseMutex"), (std::vector<std::string>{"zvArdex DriverCloseMutex held"}));
    EXPECT_FALSE(std::filesystem::exists(mutexFile(0)));
    // The query still succeeds for a closed device; -1 in the output is what says that no driver
    // is open.
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrvRead), 0);
    EXPECT_EQ(hDrvRead, -1);
}

// A code returned by the plug-in's init, given as knob text, and what DMR_OpenDevice makes of it.
struct InitFailureCase
{
    const char* name;
    const char* initResult;
    int expected;
    const char* lastError; // null: the plug-in's
};

class OpenCloseInitFailure : public OpenClose, public ::testing::WithParamInterface<InitFailureCase>
{
};

TEST_P(OpenCloseInitFailure, LeavesNothingBehind)
{
    const InitFailureCase& c = GetParam();
    // The failure is in place before the open, and clearing it later lets the same device open.
    // That second open would be refused if the first had kept the mutex.
    setKnob("zvArdex", "INIT_RESULT", c.initResult);
    const int32_t hDev = initDevices();
    kelvaneSetLastError(-1, "before");
    int32_t hDrv = 1234;
    EXPECT_EQ(DMR_OpenDevice(hDev, &hDrv), c.expected);
    // The output still holds 1234: a failed open doesn't touch the caller's handle.
    EXPECT_EQ(hDrv, 1234);
    EXPECT_EQ(lastErrorText(), c.lastError != nullptr ? c.lastError : "before");
    EXPECT_FALSE(std::filesystem::exists(mutexFile(0)));
    int32_t hDrvRead = 0;
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrvRead), 0);
    EXPECT_EQ(hDrvRead, -1);
    setKnob("zvArdex", "INIT_RESULT", nullptr);
    EXPECT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << "the mutex was given up";
}

// Shows where codes stop being passed on: -2108 and -2148 reach the caller unchanged with the last
// error left alone, while -2149, one below, and -1 become DMR_DRV_CANNOT_OPEN with an empty last
// error.
INSTANTIATE_TEST_SUITE_P(Cases, OpenCloseInitFailure,
                         ::testing::Values(InitFailureCase{"OtherCode", "-1", DMR_DRV_CANNOT_OPEN, ""},
                                           InitFailureCase{"DeviceManagerCode", "-2108", -2108, nullptr},
                                           InitFailureCase{"LastDeviceManagerCode", "-2148", -2148, nullptr},
                                           InitFailureCase{"BelowDeviceManagerCodes", "-2149", DMR_DRV_CANNOT_OPEN,
                                                           ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenClose, CloseOfHandleThatIsNotOpenNamesTheMutex)
{
    const int32_t hDev = initDevices();
    // 12345 is no open driver handle. The call is refused before the plug-in is reached, so the
    // journal has no DriverClose.
    EXPECT_EQ(DMR_CloseDevice(12345, hDev), DMR_DEV_NOT_FOUND);
    const std::string text = "Can't find the device mutex " + deviceEntryName("zvArdex", 0) + "_Mutex in handle list";
    EXPECT_EQ(lastErrorText(), text);
    EXPECT_NE(newLog().find("DMR_CloseDevice: " + text + "(-2100)."), std::string::npos);
    EXPECT_TRUE(journalWith("DriverClose").empty());
}

// Closing device B with device A's driver handle used to close A's driver while marking B closed.
TEST_F(OpenClose, CloseWithAnotherDevicesHandleClosesNothing)
{
    const int32_t hDev = initDevices();
    const int32_t hOther = devices().at(1);
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0);
    // Both handles are valid, but they don't belong together. The message names the second
    // device's mutex because the lookup follows the device handle.
    EXPECT_EQ(DMR_CloseDevice(hDrv, hOther), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(lastErrorText(),
              "Can't find the device mutex " + deviceEntryName("zvArdex", 1) + "_Mutex in handle list");
    EXPECT_TRUE(journalWith("DriverClose").empty());
    // The first device must be unharmed: same driver handle, mutex still there, and a normal close
    // still works.
    int32_t hDrvRead = 0;
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrvRead), 0);
    EXPECT_EQ(hDrvRead, hDrv);
    EXPECT_TRUE(std::filesystem::exists(mutexFile(0)));
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
}

TEST_F(OpenClose, NullDriverHandlePointerOpensNothing)
{
    const int32_t hDev = initDevices();
    // The pointer is checked before the plug-in is called. A driver opened here would have no
    // handle to close it by.
    EXPECT_EQ(DMR_OpenDevice(hDev, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pHDrv'(NULL)");
    EXPECT_TRUE(journalWith("DriverInit").empty());
}

TEST_F(OpenClose, LastCloseClosesOpenDevicesAndFreesTheirMutexes)
{
    const int32_t hDev = initDevices();
    const int32_t hOther = devices().at(1);
    int32_t hDrv = -1;
    int32_t hDrvOther = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0);
    ASSERT_EQ(DMR_OpenDevice(hOther, &hDrvOther), 0);
    ASSERT_EQ(DMR_Close(), 0);
    // The trailing space keeps the "DriverCloseMutex" lines out of this list.
    const std::vector<std::string> closes = journalWith("DriverClose ");
    // The drivers are closed in ascending order of their handles. Sorting the two spares the test
    // from assuming which open got the lower one.
    const int32_t first = std::min(hDrv, hDrvOther);
    const int32_t second = std::max(hDrv, hDrvOther);
    EXPECT_EQ(closes, (std::vector<std::string>{"zvArdex DriverClose " + std::to_string(first),
                                                "zvArdex DriverClose " + std::to_string(second)}));
    EXPECT_EQ(journalWith("DriverCloseMutex"),
              (std::vector<std::string>{"zvArdex DriverCloseMutex held", "zvArdex DriverCloseMutex held"}));
    EXPECT_FALSE(std::filesystem::exists(mutexFile(0)));
    EXPECT_FALSE(std::filesystem::exists(mutexFile(1)));
}

// The plug-in's answers about guarding its devices, and whether the device manager should then
// hold a mutex of its own.
struct GuardCase
{
    const char* name;
    const char* getParam; // the plug-in's answers
    bool hasMutex;
};

class OpenCloseGuard : public OpenClose, public ::testing::WithParamInterface<GuardCase>
{
};

TEST_P(OpenCloseGuard, DeviceManagerGuardsUnlessThePluginDoes)
{
    // Set before initDevices so that the answer is in place from the start.
    setKnob("zvArdex", "GET_PARAM", GetParam().getParam);
    const int32_t hDev = initDevices();
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0);
    EXPECT_EQ(std::filesystem::exists(mutexFile(0)), GetParam().hasMutex);
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
}

// Each answer reads number=result:value. The value counts only with result 0: in the third row the
// 1 comes with the failure -2120, so the device manager makes its mutex as if the plug-in did not
// guard.
INSTANTIATE_TEST_SUITE_P(Cases, OpenCloseGuard,
                         ::testing::Values(GuardCase{"PluginGuards", "3=0:1", false},
                                           GuardCase{"PluginDoesNotGuard", "3=0:0", true},
                                           GuardCase{"GuardQuestionFails", "3=-2120:1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plug-in that guards its devices itself answers the in-use question.
TEST_F(OpenClose, SelfGuardingPluginAnswersInUse)
{
    setKnob("zvArdex", "GET_PARAM", "3=0:1,4=0:1");
    const int32_t hDev = initDevices();
    EXPECT_EQ(inUse(hDev), 1);
    // The question went to the plug-in with the device handle, exactly once.
    EXPECT_EQ(journalWith("DriverGetParam -1 4 {6, " + std::to_string(hDev) + "}").size(), 1u);
    // The knob can change after init; the next question already gets the new answer. Its failure
    // code is returned as it is, and the caller's value stays -1.
    setKnob("zvArdex", "GET_PARAM", "3=0:1,4=-2120:0");
    int32_t value = -1;
    size_t size = sizeof(value);
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 1, &value, &size), -2120);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, -1);
}

TEST_F(OpenClose, OtherProcessCannotOpenWhileThisOneHoldsTheDevice)
{
    const int32_t hDev = initDevices();
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0);
    CDeviceHelper helper;
    // The helper reports once it is up; commands and answers alternate from then on.
    ASSERT_EQ(helper.receive(), "ready");
    EXPECT_EQ(helper.ask(std::string("open ") + kSerial), std::to_string(DMR_DRV_ALREADY_IN_USE));
    // The answer to "inuse" is the return code followed by the value, so "0 1" means that the
    // query worked and the device is taken.
    EXPECT_EQ(helper.ask(std::string("inuse ") + kSerial), "0 1");
    EXPECT_EQ(helper.ask("open OTHER"), "0") << "another device stays free";
    EXPECT_EQ(helper.ask("close"), "0");
    ASSERT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
    EXPECT_EQ(helper.ask(std::string("inuse ") + kSerial), "0 0");
    // The roles are swapped from here on: the helper holds the device and this process is refused.
    EXPECT_EQ(helper.ask(std::string("open ") + kSerial), "0");
    // The journal already has entries from earlier opens, so the check further down compares
    // counts instead of expecting none.
    const size_t initCount = journalWith("DriverInit").size();
    EXPECT_EQ(DMR_OpenDevice(hDev, &hDrv), DMR_DRV_ALREADY_IN_USE);
    EXPECT_EQ(lastErrorText(),
              std::string("Device Prod(") + kSerial + ") already opened by another process (mutex already registered)");
    EXPECT_NE(newLog().find("DMR_OpenDevice: Device Prod(AB123456) already opened by another process (mutex already "
                            "registered)(-2102)."),
              std::string::npos);
    EXPECT_EQ(journalWith("DriverInit").size(), initCount) << "the refused open never reached the plug-in";
    EXPECT_EQ(helper.ask("close"), "0");
}

// Both processes open at once, round after round: the "in use" test used to run before DriverInit and the mutex
// was made after it, so both could win.
TEST_F(OpenClose, ProcessesRacingForOneDeviceHaveOneWinnerEachRound)
{
    // One round may pass by lucky timing; many rounds give the two opens a chance to overlap.
    constexpr int kRoundCount = 100;
    // Sets up the plug-in and its devices for the helpers. This process never opens the device, so
    // it takes no part in the race.
    initDevices();
    CDeviceHelper first;
    CDeviceHelper second;
    ASSERT_EQ(first.receive(), "ready");
    ASSERT_EQ(second.receive(), "ready");
    const std::string open = std::string("open ") + kSerial;
    const std::string refused = std::to_string(DMR_DRV_ALREADY_IN_USE);
    for (int round = 0; round < kRoundCount; ++round) {
        // Both wait in their reads; the two lines leave together.
        first.send(open);
        // Both commands go out before either answer is read. With ask, the first open would be
        // finished before the second began.
        second.send(open);
        const std::string firstResult = first.receive();
        const std::string secondResult = second.receive();
        // A winner needs "0" on one side and exactly the in-use code on the other. Two successes,
        // two refusals or any other error fail the round.
        const bool isFirstWinner = firstResult == "0" && secondResult == refused;
        const bool isSecondWinner = secondResult == "0" && firstResult == refused;
        ASSERT_TRUE(isFirstWinner || isSecondWinner)
            << "round " << round << ": " << firstResult << " / " << secondResult;
        // Only the winner has something to close. Waiting for its answer makes sure that the
        // device is free before the next round starts.
        ASSERT_EQ((isFirstWinner ? first : second).ask("close"), "0");
    }
    EXPECT_FALSE(std::filesystem::exists(mutexFile(0)));
}

} // namespace
} // namespace quandortest
