/*
 * Runs a driver on a test device and checks how its settings are saved, loaded, loaded
 * automatically and applied, judging by files, property tree entries, log messages and recorded
 * tree calls. The wrappers at the top put each existence query, export and update that reaches
 * them into one process-wide list before passing it on. The fixture gives a test its own data and
 * working directory and empties that list whenever a driver is opened, so a test sees what
 * happened after opening. A second fixture puts a recording device end into the driver, to show
 * what passes through it and in which order. Tests of the running driver close the file, down to
 * the real priority of its worker thread.
 */
#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "base/Exceptions.h"
#include "base/settingNames.h"
#include "capturingLogger.h"
#include "driverframework/SettingHierarchy.h"
#include "driverframework/driverResultCodes.h"
#include "kelvane/kelvaneSettings.h"
#include "osAbstraction/CMutex.h"
#include "osAbstraction/CThread.h"
#include "osAbstraction/lockDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/types.h>

// Every call of these tree functions is recorded with its storage flags and scope, then passed on.
namespace {

// One recorded call. The list handle and the access argument are not kept, so a test that must
// know which list was used needs SettingsRecordingHead below.
struct SettingCall
{
    std::string function;
    std::string name;
    unsigned int storageFlags;
    int scope;
};

std::mutex g_callMutex; // guards g_settingCalls
std::vector<SettingCall> g_settingCalls;

// Appends under the lock and releases it on return, before the wrapper enters the real function.
// The mutex is not recursive, so holding it across the real call would deadlock if that call came
// back through a wrapper.
void recordCall(const char* pFunction, const char* pName, unsigned int storageFlags, int scope)
{
    std::scoped_lock lock(g_callMutex);
    // A std::string may not be built from a null pointer, so a null name is stored as "". A test
    // therefore cannot tell a null name from an empty one.
    g_settingCalls.push_back({pFunction, pName ? pName : "", storageFlags, scope});
}

} // namespace

// These names follow the GNU linker's --wrap option: a reference to zvX is bound to __wrap_zvX,
// and __real_zvX leads to the original function. C linkage keeps the names unmangled, which that
// matching by name needs. A function added here also needs its own --wrap option in the link step.
extern "C" int __real_zvDoesSettingExist(const char* pName, unsigned int storageFlags, int scope, int access);
extern "C" int __real_zvPropListExport(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access);
extern "C" int __real_zvPropListUpdate(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access);
extern "C" int __wrap_zvDoesSettingExist(const char* pName, unsigned int storageFlags, int scope, int access);
extern "C" int __wrap_zvPropListExport(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access);
extern "C" int __wrap_zvPropListUpdate(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access);

// Records first and forwards second, so a call that fails is counted as well. Arguments and result
// pass unchanged, which keeps the behaviour under test the real one.
extern "C" int __wrap_zvDoesSettingExist(const char* pName, unsigned int storageFlags, int scope, int access)
{
    recordCall("exists", pName, storageFlags, scope);
    return __real_zvDoesSettingExist(pName, storageFlags, scope, access);
}

extern "C" int __wrap_zvPropListExport(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access)
{
    recordCall("export", pName, storageFlags, scope);
    return __real_zvPropListExport(hList, pName, storageFlags, scope, access);
}

extern "C" int __wrap_zvPropListUpdate(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access)
{
    recordCall("update", pName, storageFlags, scope);
    return __real_zvPropListUpdate(hList, pName, storageFlags, scope, access);
}

namespace zv::test {
namespace {

// The bit a load adds to the caller's storage flags when it updates the tree. The existence query
// before it goes out without the bit, and the tests below check both forms.
constexpr uint32_t kLoadFlag = 0x8000;
// The name of the property tree's cross-process lock (zvGlobalLock).
constexpr const char* kKelvaneGlobalLockName = "kelvanemutex_0C203D7F-5DC8-48ca-8893-97466994F3A4";

// Exposes what the settings change in the driver.
class SettingsTestDriver : public TestDriver
{
public:
    using TestDriver::TestDriver;
    int32_t imageProcessingMode() const { return m_imageProcessingMode; }
    // Plants a value directly in the member, without going through the tree, so a test can see
    // whether a later setting overwrote it.
    void setImageProcessingMode(int32_t mode) { m_imageProcessingMode = mode; }
    int32_t imageProcessingOptimization() const { return m_imageProcessingOptimization; }
    uint32_t workerPriority() const { return m_workerThread.getPriority(); }
};

// A driver on a device of its own, a data directory named by VEXLOR_RIRUVUR_DATA_DIR and a working directory of
// its own, all removed afterwards.
class CDriverSettingsTest : public CDeviceListTest
{
protected:
    // The base set-up comes first because the paths below are built from m_root. The environment
    // variable is set before a test can open a driver, and the call list is emptied last because
    // it is global and may still hold calls of an earlier test.
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_data = m_root + "/data";
        std::filesystem::create_directories(m_data + "/logs");
        zvtest::writeFile(m_data + "/logs/zvDebugFlags.zvd", "");
        m_dataDirVariable.emplace("VEXLOR_RIRUVUR_DATA_DIR", m_data.c_str());
        m_work = m_root + "/work";
        std::filesystem::create_directories(m_work);
        // Must be read before the directory changes, as TearDown returns to it. From then on a
        // relative name such as "setB" is stored in m_work.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_work);
        clearCalls();
    }

    // Drivers go before the devices they refer to. The working directory is left and the variable
    // restored before the base tears down, so the process no longer stands in a directory that is
    // about to be removed.
    void TearDown() override
    {
        m_drivers.clear();
        m_devices.clear();
        std::filesystem::current_path(m_previous);
        m_dataDirVariable.reset();
        CDeviceListTest::TearDown();
    }

    // The vector owns the devices through pointers, so the returned reference stays valid when
    // more devices are added and the vector reallocates.
    DeviceBase& addDevice(const TestDeviceConfig& config)
    {
        m_devices.push_back(std::make_unique<TestDevice>(m_hDeviceList, config));
        return *m_devices.back();
    }

    // Takes the configuration by value, so setting the log writer does not touch the caller's
    // copy. The call list is emptied after construction, but the log is not: tests that count
    // messages note the number beforehand.
    SettingsTestDriver& open(DeviceBase& device, TestDriverConfig config = {})
    {
        config.pLogWriter = &m_logger;
        m_drivers.push_back(std::make_unique<SettingsTestDriver>(device, config));
        clearCalls();
        return *m_drivers.back();
    }

    SettingsTestDriver& open(TestDriverConfig config = {}) { return open(addDevice(TestDeviceConfig{}), config); }

    static void clearCalls()
    {
        std::scoped_lock lock(g_callMutex);
        g_settingCalls.clear();
    }

    // Returns a copy in call order, so the caller needs no lock. Each use is a new snapshot, and
    // an expression such as calls("exists").front() points into a temporary that must not be kept
    // beyond its statement.
    static std::vector<SettingCall> calls(const std::string& function)
    {
        std::scoped_lock lock(g_callMutex);
        std::vector<SettingCall> found;
        for (const SettingCall& call : g_settingCalls) {
            if (call.function == function)
                found.push_back(call);
        }
        return found;
    }

    // The names of the acquisition settings in list order.
    static std::vector<std::string> settingNames(const CDriver& driver)
    {
        std::vector<std::string> names;
        // Probes indexes 0 to 31 and skips those without an entry, so a gap left by a deleted
        // setting does not end the scan. A setting at index 32 or above would not be listed.
        for (uint32_t i = 0; i < 32; ++i) {
            const HOBJ hEntry = entry(driver.GetSettingsList(), i);
            if (exists(hEntry))
                names.push_back(nameOf(hEntry));
        }
        return names;
    }

    // Reads the parent's name from entry 0 of the setting's own list. "<missing>" means that no
    // setting has this name, which keeps that case apart from an empty parent name.
    static std::string basedOn(const CDriver& driver, const std::string& name)
    {
        for (uint32_t i = 0; i < 32; ++i) {
            const HOBJ hEntry = entry(driver.GetSettingsList(), i);
            if (exists(hEntry) && nameOf(hEntry) == name)
                return CComponentAccessor(entry(hEntry, 0)).readString();
        }
        return "<missing>";
    }

    // Counts messages and not occurrences: a message that holds the text twice still adds 1.
    size_t messagesContaining(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& message : m_logger.messages())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::string settingsFolder() const { return m_data + "/" + kDeviceSettingsFolder; }

    // Calls a method through the driver's method list, as a user of the tree would. Two results
    // are kept apart: the return value of zvMethCall must be 0, while the method's own answer,
    // such as -2025, comes back in result.
    static int64_t callMethod(const CDriver& driver, uint32_t index, std::vector<ParamRecord> records)
    {
        int64_t result = 0;
        // An ASSERT would not compile here, since it returns without a value. After a failed call
        // the test is marked as failed but goes on with whatever result holds.
        EXPECT_EQ(zvMethCall(entry(driver.GetMethodsList(), index), records.empty() ? nullptr : records.data(),
                             records.size(), &result, 1),
                  0);
        return result;
    }

    // The record keeps the pointer and copies nothing, so the text must outlive the call; the
    // tests pass literals. The const_cast is needed only because the record's field is not const.
    static ParamRecord text(const char* pText)
    {
        ParamRecord record{};
        record.type = prtString;
        record.value.pcRep = const_cast<char*>(pText);
        return record;
    }

    static ParamRecord number(int value)
    {
        ParamRecord record{};
        record.type = prtInt;
        record.value.intRep = value;
        return record;
    }

    // Declared before the drivers, which hold a pointer to it. Members are destroyed in reverse
    // order, so the logger outlives them even if TearDown has not emptied the list.
    CCapturingLogger m_logger;
    std::string m_data;
    std::string m_work;
    std::vector<std::unique_ptr<DeviceBase>> m_devices;
    // Destroyed before the devices they use.
    std::vector<std::unique_ptr<SettingsTestDriver>> m_drivers;

private:
    // Optional because the variable can be set only once m_data is known, and must be undone in
    // TearDown before the base cleans up.
    std::optional<zvtest::ScopedEnvironmentVariable> m_dataDirVariable;
    std::filesystem::path m_previous;
};

// Positions in the driver's method list, as callMethod uses them. They must follow any change to
// the order of that list.
constexpr uint32_t kLoadDocFile = 11;
constexpr uint32_t kLoadSettings = 12;
constexpr uint32_t kLoadSettingsFromDefault = 13;
constexpr uint32_t kSaveSettings = 15;
constexpr uint32_t kSaveSettingsToDefault = 16;
constexpr uint32_t kSaveSystemToDefault = 17;

// The static entry points are called directly with hand-made records, and self carries the driver
// as a pointer. Too few records, no records and a name given as a number are each refused with
// their own code before anything is exported or updated.
TEST_F(CDriverSettingsTest, SettingsMethodsCheckTheirCallRecords)
{
    SettingsTestDriver& driver = open();
    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = &driver;
    std::vector<ParamRecord> two{text("a"), number(sfFile)};
    EXPECT_EQ(CDriver::DriverSaveSettings(INVALID_ID, INVALID_ID, &self, 1, two.data(), two.size()),
              kDevWrongInputParamCount);
    EXPECT_EQ(messagesContaining("): Invalid parameter count(got: 2, need: 3).\n"), 1u);
    EXPECT_EQ(threadLastError().first, kDevWrongInputParamCount);
    EXPECT_EQ(CDriver::DriverSaveSettings(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), kDevInputParamInvalid);
    EXPECT_EQ(messagesContaining("): No parameters specified.\n"), 1u);
    std::vector<ParamRecord> noName{number(1), number(sfFile), number(1)};
    EXPECT_EQ(CDriver::DriverLoadSettings(INVALID_ID, INVALID_ID, &self, 1, noName.data(), noName.size()),
              kDevInputParamInvalid);
    EXPECT_EQ(CDriver::DriverLoadDocFile(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), kDevInputParamInvalid);
    EXPECT_TRUE(calls("export").empty());
    EXPECT_TRUE(calls("update").empty());
}

// A missing setting is an ordinary result: the method answers -2025, the log gets no new line and
// the settings in the list stay as they were.
TEST_F(CDriverSettingsTest, SettingStoredNowhereLoadsNothingAndLogsNothing)
{
    SettingsTestDriver& driver = open();
    driver.CreateSetting("Fast", "Base");
    const size_t messages = m_logger.messages().size();
    EXPECT_EQ(callMethod(driver, kLoadSettings, {text("nowhere"), number(sfFile), number(1)}), -2025);
    EXPECT_EQ(m_logger.messages().size(), messages);
    EXPECT_EQ(settingNames(driver), (std::vector<std::string>{"Base", "Fast"}));
    EXPECT_TRUE(calls("update").empty());

    EXPECT_EQ(callMethod(driver, kLoadDocFile, {text("noDocFile")}), -2025);
    EXPECT_EQ(m_logger.messages().size(), messages);
    // The log stays silent, but the reason is kept as the calling thread's last error, where a
    // caller can still fetch it.
    const auto [code, message] = threadLastError();
    EXPECT_EQ(code, -2025);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test that
    // leaves the rest of the message open.
    EXPECT_EQ(message.rfind("Failed to load doc file to 'noDocFile'(", 0), 0u) << message;
}

TEST_F(CDriverSettingsTest, FileSettingIsAskedWithItsFlagAndLoadedWithTheLoadFlag)
{
    SettingsTestDriver& driver = open();
    EXPECT_EQ(callMethod(driver, kSaveSettings, {text("setB"), number(sfFile), number(1)}), 0);
    EXPECT_TRUE(std::filesystem::exists("setB.xml"));
    // Drops the calls made by the save, so that front() below is the load's own existence query
    // and not an earlier one.
    clearCalls();
    EXPECT_EQ(callMethod(driver, kLoadSettings, {text("setB"), number(sfFile), number(1)}), 0);
    // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here
    // when nothing was recorded.
    ASSERT_FALSE(calls("exists").empty());
    EXPECT_EQ(calls("exists").front().storageFlags, static_cast<unsigned>(sfFile));
    ASSERT_EQ(calls("update").size(), 1u);
    EXPECT_EQ(calls("update").front().storageFlags, static_cast<unsigned>(sfFile | kLoadFlag));
}

// The shortcuts take no arguments and derive the name from the device's family, "F3" here, with
// "_SYS" added for the system settings. The first load finds nothing and gives up after a single
// query.
TEST_F(CDriverSettingsTest, DefaultShortcutsUseTheNativeStoreInUserScope)
{
    SettingsTestDriver& driver = open();
    const std::string family = deviceSettingName("F3");
    EXPECT_EQ(callMethod(driver, kLoadSettingsFromDefault, {}), -2025);
    ASSERT_EQ(calls("exists").size(), 1u);
    EXPECT_EQ(calls("exists").front().name, family);
    EXPECT_EQ(calls("exists").front().storageFlags, static_cast<unsigned>(sfNative));
    EXPECT_EQ(calls("exists").front().scope, 1);

    EXPECT_EQ(callMethod(driver, kSaveSettingsToDefault, {}), 0);
    // The native store keeps the setting as a file here, so its existence can be checked on disk.
    EXPECT_TRUE(std::filesystem::exists(family + ".xml"));
    clearCalls();
    EXPECT_EQ(callMethod(driver, kLoadSettingsFromDefault, {}), 0);
    ASSERT_EQ(calls("update").size(), 1u);
    EXPECT_EQ(calls("update").front().storageFlags, static_cast<unsigned>(sfNative | kLoadFlag));

    clearCalls();
    EXPECT_EQ(callMethod(driver, kSaveSystemToDefault, {}), 0);
    ASSERT_EQ(calls("export").size(), 1u);
    EXPECT_EQ(calls("export").front().name, deviceSettingName("F3_SYS"));
    EXPECT_EQ(calls("export").front().storageFlags, static_cast<unsigned>(sfNative));
    EXPECT_EQ(calls("export").front().scope, 1);
}

TEST_F(CDriverSettingsTest, SystemSettingsRoundTripAndAreMissingSilently)
{
    SettingsTestDriver& driver = open();
    const HOBJ hRequestCount = entry(driver.GetSystemList(), CDriver::kSystemRequestCount);
    // The count is expected to start at 4. Any other text becomes -1, so a start at 2, for
    // example, fails the comparison below instead of being accepted as the new normal.
    const int32_t before = CComponentAccessor(hRequestCount).readValueAsString() == "4" ? 4 : -1;
    const size_t messages = m_logger.messages().size();
    EXPECT_EQ(driver.LoadSystem("F3"), -2025);
    EXPECT_EQ(m_logger.messages().size(), messages);
    EXPECT_EQ(CComponentAccessor(hRequestCount).readValueAsString(), std::to_string(before));

    EXPECT_EQ(driver.SaveSystem("F3"), 0);
    // Changes the count between saving and loading. Without it a load that does nothing would
    // pass, because the stored and the current value would be equal.
    writeInt(hRequestCount, 9);
    EXPECT_EQ(driver.LoadSystem("F3"), 0);
    EXPECT_EQ(CComponentAccessor(hRequestCount).readValueAsString(), std::to_string(before));
}

// Family, product and serial number come from the device; they once named paths relative to the working
// directory, so "../x" wrote and read files outside it.
TEST_F(CDriverSettingsTest, DeviceNamesStayInsideTheSettingsFolder)
{
    // The names try to climb out of the folder. The saves below use the family, so the serial
    // number must not turn up in any file name.
    TestDeviceConfig config;
    config.family = "../../evil";
    config.serial = "../S1";
    SettingsTestDriver& driver = open(addDevice(config));
    EXPECT_EQ(driver.SaveSystem(config.family), 0);
    EXPECT_EQ(callMethod(driver, kSaveSettingsToDefault, {}), 0);
    // Every file but the logs: the two settings, inside the folder (a dotted name takes no ".xml").
    std::vector<std::string> written;
    for (const auto& file : std::filesystem::recursive_directory_iterator(m_root)) {
        if (file.is_regular_file() && file.path().string().find("/logs/") == std::string::npos)
            written.push_back(file.path().string());
    }
    // Directory iteration has no defined order, so the paths are sorted before they are compared
    // with a fixed list.
    std::sort(written.begin(), written.end());
    // In "../../evil" the leading dot and both slashes become "#" while the other dots stay, which
    // gives "#.#..#evil". With no slash left, the name is a single file name and cannot lead to
    // another directory.
    EXPECT_EQ(written,
              (std::vector<std::string>{settingsFolder() + "/#.#..#evil", settingsFolder() + "/#.#..#evil_SYS"}));
}

// With no derived setting there is no parent to remember, so the stored file must not contain the
// table at all.
TEST_F(CDriverSettingsTest, OnlyBaseWritesNoHierarchy)
{
    SettingsTestDriver& driver = open();
    EXPECT_EQ(driver.SaveSettings("onlyBase", sfFile, 1), 0);
    EXPECT_EQ(zvtest::readFile("onlyBase.xml").find("HierarchyTable"), std::string::npos);
}

TEST_F(CDriverSettingsTest, DerivedSettingIsCreatedAgainWhenLoaded)
{
    SettingsTestDriver& driver = open();
    driver.CreateSetting("Fast", "Base");
    EXPECT_EQ(driver.SaveSettings("withFast", sfFile, 1), 0);
    SettingHierarchyMap stored;
    SettingHierarchy(m_logger).query("withFast", stored, sfFile, 1);
    // The map leads from a setting to its parent. "Base" is included with an empty parent, which
    // marks it as the root.
    EXPECT_EQ(stored, (SettingHierarchyMap{{"Base", ""}, {"Fast", "Base"}}));

    const HOBJ hFast = entry(driver.GetSettingsList(), 1);
    ASSERT_EQ(nameOf(hFast), "Fast");
    // Deletes the setting's list directly in the tree, behind the driver's back, so only the load
    // below can bring "Fast" back.
    ASSERT_EQ(zvPropListDelete(queryParam(hFast, pidListHandle).value.hObj, 1), 0);
    EXPECT_EQ(settingNames(driver), (std::vector<std::string>{"Base"}));
    EXPECT_EQ(driver.LoadSettings("withFast", sfFile, 1, true), 0);
    EXPECT_EQ(settingNames(driver), (std::vector<std::string>{"Base", "Fast"}));
    EXPECT_EQ(basedOn(driver, "Fast"), "Base");
    // Loading again replaces Fast; its name is not left twice in the request control's selector.
    EXPECT_EQ(driver.LoadSettings("withFast", sfFile, 1, true), 0);
    EXPECT_EQ(settingNames(driver), (std::vector<std::string>{"Base", "Fast"}));
    EXPECT_EQ(queryParam(driver.GetRequestCtrlSettingSelector(), pidDictSize).value.uintRep, 2u);
}

// Deleting Fast took Fast2 with it, and the deletion of Fast2 then failed: the load gave -2021 and left neither.
TEST_F(CDriverSettingsTest, TwoLevelsOfDerivedSettingsAreCreatedAgainAndStaySelected)
{
    SettingsTestDriver& driver = open();
    driver.CreateSetting("Fast", "Base");
    driver.CreateSetting("Fast2", "Fast");
    const HOBJ hSelector = entry(entry(driver.GetRequestControlsList(), 0), CDriver::kRequestCtrlSetting);
    // The control stores the selected setting as a handle and not as a name. Index 2 is "Fast2",
    // after "Base" at 0 and "Fast" at 1; loading creates the settings anew, so this number does
    // not survive the load.
    writeInt(hSelector, static_cast<int32_t>(entry(driver.GetSettingsList(), 2)));
    ASSERT_EQ(driver.SaveSettings("twoLevels", sfFile, 1), 0);

    EXPECT_EQ(driver.LoadSettings("twoLevels", sfFile, 1, true), 0);
    const std::vector<std::string> names = settingNames(driver);
    EXPECT_EQ(names, (std::vector<std::string>{"Base", "Fast", "Fast2"}));
    EXPECT_EQ(basedOn(driver, "Fast2"), "Fast");
    // The control still selects Fast2, now under its new handle.
    const auto hSelected = static_cast<HOBJ>(readInt(hSelector));
    ASSERT_TRUE(exists(hSelected));
    EXPECT_EQ(nameOf(hSelected), "Fast2");
    // A request must still be accepted, which shows that the control's new handle is usable and
    // not just readable.
    EXPECT_GE(driver.ImageRequestSingle(0), 0);
}

// A device's own setting wins every automatic load, so saving the default removes it; the native store keeps it as
// a file that the deletion through the native flags never reached.
TEST_F(CDriverSettingsTest, SavingTheDefaultRemovesTheDevicesOwnSetting)
{
    SettingsTestDriver& driver = open();
    const std::string serial = driver.GetDevice().GetSerial();
    ASSERT_EQ(driver.SaveSettings(deviceSettingName(serial), sfNative, 1), 0);
    // zvDoesSettingExist answers 0 when the setting is there, so the check for "not 0" after the
    // save means that it is gone. The last check shows that the family's default was written and
    // not removed along with it.
    ASSERT_EQ(zvDoesSettingExist(deviceSettingName(serial).c_str(), sfNative, 1, 1), 0);
    EXPECT_EQ(callMethod(driver, kSaveSettingsToDefault, {}), 0);
    EXPECT_NE(zvDoesSettingExist(deviceSettingName(serial).c_str(), sfNative, 1, 1), 0);
    EXPECT_EQ(zvDoesSettingExist(deviceSettingName("F3").c_str(), sfNative, 1, 1), 0);
}

TEST_F(CDriverSettingsTest, DerivedSettingsAreCreatedParentFirst)
{
    SettingsTestDriver& driver = open();
    // "A1" needs "A" to exist first, so creation works down from "Base". "C" names a parent "X"
    // that is neither in the map nor in the list, so it is left out without disturbing the others.
    driver.CreateDerivedSettings({{"A", "Base"}, {"A1", "A"}, {"B", "Base"}, {"C", "X"}}, "Base");
    EXPECT_EQ(settingNames(driver), (std::vector<std::string>{"Base", "A", "A1", "B"}));
    EXPECT_EQ(basedOn(driver, "A1"), "A");
}

// A hostile file can nest "Base" inside "A": the parents then run in a circle through "Base".
TEST_F(CDriverSettingsTest, ParentCycleThroughBaseEndsAndNeverCreatesBase)
{
    SettingsTestDriver& driver = open();
    // From "Base" the walk reaches "A", whose children are "B" and "Base" again. "Base" must not
    // be entered a second time: that would lead back to "A" without end, and would create a
    // setting that already exists.
    driver.CreateDerivedSettings({{"Base", "A"}, {"A", "Base"}, {"B", "A"}}, "Base");
    EXPECT_EQ(settingNames(driver), (std::vector<std::string>{"Base", "A", "B"}));
}

TEST_F(CDriverSettingsTest, SystemSettingsReachTheDriver)
{
    SettingsTestDriver& driver = open();
    // 7 is planted as a marker: if the image processing settings touched the mode despite the
    // configuration, it would no longer be 7 at the end.
    driver.setImageProcessingMode(7);
    // The write goes only into the tree, and the driver's own member has to follow from that. No
    // worker is requested here, so this checks the stored level; the last test checks the running
    // thread.
    writeInt(entry(driver.GetSystemList(), CDriver::kSystemWorkerPriority), 4);
    EXPECT_EQ(driver.workerPriority(), 4u);
    writeInt(entry(entry(driver.GetSystemList(), CDriver::kSystemImageProcessingControl), 0), 0);
    EXPECT_EQ(driver.imageProcessingOptimization(), 0);
    // Without user-controlled image processing the mode stays.
    EXPECT_EQ(driver.imageProcessingMode(), 7);
}

TEST_F(CDriverSettingsTest, UserControlledImageProcessingModeIsApplied)
{
    TestDriverConfig config;
    // Must be set before the driver is opened. It makes the difference to the test above: now a
    // write to entry 2 of the image processing control does change the mode.
    config.userControlledImageProcessing = true;
    SettingsTestDriver& driver = open(config);
    writeInt(entry(entry(driver.GetSystemList(), CDriver::kSystemImageProcessingControl), 2), 1);
    EXPECT_EQ(driver.imageProcessingMode(), 1);
}

TEST_F(CDriverSettingsTest, AutoLoadDisabledTriesNothing)
{
    DeviceBase& device = addDevice(TestDeviceConfig{});
    // Written before the driver is opened. With the value 1 the automatic load returns without a
    // single existence query, and the information entry reads "none".
    testdriver::writeDeviceEntry(device, DeviceBase::eiLoadSettings, 1);
    SettingsTestDriver& driver = open(device);
    driver.AutoLoadSettings();
    EXPECT_TRUE(calls("exists").empty());
    EXPECT_EQ(messagesContaining("SAutoLoadSettings: No settings restored. Using Driver default.\n"), 1u);
    EXPECT_EQ(CComponentAccessor(driver.GetInfoEntry(4)).readString(), "none");
}

TEST_F(CDriverSettingsTest, AutoLoadFindsNothingAfterEightAttempts)
{
    SettingsTestDriver& driver = open();
    const size_t messages = m_logger.messages().size();
    driver.AutoLoadSettings();
    // Each of the eight attempts costs one existence query. The misses themselves are not logged:
    // the message count below rises by one, for the closing summary.
    EXPECT_EQ(calls("exists").size(), 8u);
    EXPECT_EQ(m_logger.messages().size(), messages + 1);
    EXPECT_EQ(messagesContaining("SAutoLoadSettings: No settings found. Using Driver default.\n"), 1u);
    EXPECT_EQ(CComponentAccessor(driver.GetInfoEntry(4)).readString(), "none");
}

// The file name and the shown name differ: the serial "A/B" is stored as "A#B.xml", while the log
// and the information entry keep the original spelling.
TEST_F(CDriverSettingsTest, AutoLoadFindsTheSerialSettingUnderItsSafeName)
{
    TestDeviceConfig config;
    config.serial = "A/B";
    SettingsTestDriver& driver = open(addDevice(config));
    EXPECT_EQ(driver.SaveSettings(deviceSettingName("A/B"), sfNative, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(settingsFolder() + "/A#B.xml"));
    driver.AutoLoadSettings();
    EXPECT_EQ(messagesContaining("SAutoLoadSettingsStage: Device specific setting with user scope restored(A/B).\n"),
              1u);
    EXPECT_EQ(CComponentAccessor(driver.GetInfoEntry(4)).readString(), "A/B");
}

TEST_F(CDriverSettingsTest, FilterParameterDataRoundTrips)
{
    SettingsTestDriver& driver = open();
    std::vector<uint8_t> data(1000);
    // Gives a run of bytes that repeats only after 256 positions, so swapped or shifted blocks
    // would show up in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    // Replaces 71 by a zero near the start. Data handled as a text that ends at its first zero
    // would lose everything from index 10 on.
    data[10] = 0;
    std::vector<uint8_t> read(1000);
    try {
        EXPECT_EQ(driver.WriteFilterParameterData(1, data.data(), static_cast<uint32_t>(data.size())), 0);
        EXPECT_EQ(driver.GetFilterParameterDataSize(1), 1000u);
        EXPECT_EQ(driver.ReadFilterParameterData(1, read.data(), static_cast<uint32_t>(read.size())), 0);
    } catch (const Ezv& error) {
        FAIL() << error.getErrorString() << "(" << error.getErrorCode() << ")";
    }
    EXPECT_EQ(read, data);

    uint8_t byte = 0;
    // Index 3 is refused by an exception and not by a return code, in all three functions. The
    // buffer is valid and one byte long, so the index is what remains to object to.
    EXPECT_THROW(driver.WriteFilterParameterData(3, &byte, 1), Ezv);
    EXPECT_THROW(driver.ReadFilterParameterData(3, &byte, 1), Ezv);
    EXPECT_THROW(driver.GetFilterParameterDataSize(3), Ezv);
}

TEST_F(CDriverSettingsTest, DeviceSpecificDataListNamesProductAndLayout)
{
    SettingsTestDriver& driver = open();
    driver.CreateDeviceSpecificDataListForLayout();
    const HOBJ hList = driver.GetDeviceSpecificDataList();
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidContentDescriptor),
              "P2 data(interface layout: DeviceSpecific)");
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidTypeDescriptor), "P2 data(interface layout: DeviceSpecific)");
}

// A device end that records the settings it saves and loads, does what the base does and answers m_answer.
class SettingsRecordingHead : public TestDeviceHead
{
public:
    // Unlike SettingCall it keeps the list handle, which tells a load into the whole driver data
    // from one into the acquisition settings alone.
    struct Call
    {
        std::string function;
        HOBJ hList;
        std::string name;
        unsigned int storageFlags;
        int scope;
    };

    using TestDeviceHead::TestDeviceHead;
    // The base really stores the setting, but its result is dropped and m_answer returned. A test
    // can thus see how the driver treats an answer such as 3 although the file was written.
    int SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope) override
    {
        m_settingCalls.push_back({"save", hList, name, storageFlags, scope});
        CDeviceFuncObj::SaveSettings(hList, name, storageFlags, scope);
        // Runs while the driver is still inside its save, between the stored setting and the next
        // step. This is the moment the lock test needs.
        if (m_afterSave)
            m_afterSave();
        return m_answer;
    }
    int LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope) override
    {
        m_settingCalls.push_back({"load", hList, name, storageFlags, scope});
        CDeviceFuncObj::LoadSettings(hList, name, storageFlags, scope);
        return m_answer;
    }

    std::vector<Call> m_settingCalls;
    int m_answer = 0;
    // Runs once the setting is stored.
    std::function<void()> m_afterSave;
};

class CDriverSettingsThroughDeviceEnd : public CDriverSettingsTest
{
protected:
    // The factory hands the device end to the driver, which owns it, so m_pHead is only borrowed
    // and valid as long as the driver lives. The cast is valid because this factory makes exactly
    // that type.
    SettingsTestDriver& openWithRecordingHead()
    {
        TestDriverConfig config;
        config.makeDeviceHead = [](CDriver* pDriver) { return std::make_unique<SettingsRecordingHead>(pDriver); };
        SettingsTestDriver& driver = open(config);
        m_pHead = static_cast<SettingsRecordingHead*>(driver.GetDeviceFuncObj());
        return driver;
    }

    SettingsRecordingHead* m_pHead = nullptr;
};

TEST_F(CDriverSettingsThroughDeviceEnd, SaveAndLoadGoThroughTheDeviceEndWithItsAnswer)
{
    SettingsTestDriver& driver = openWithRecordingHead();
    driver.CreateSetting("Fast", "Base");
    // A value other than 0, so an answer replaced by plain success on its way back through the
    // method would be noticed.
    m_pHead->m_answer = 3;
    EXPECT_EQ(callMethod(driver, kSaveSettings, {text("setC"), number(sfFile), number(1)}), 3);
    ASSERT_EQ(m_pHead->m_settingCalls.size(), 1u);
    EXPECT_EQ(m_pHead->m_settingCalls[0].function, "save");
    EXPECT_EQ(m_pHead->m_settingCalls[0].hList, driver.GetDriverData());
    EXPECT_EQ(m_pHead->m_settingCalls[0].name, "setC");
    EXPECT_EQ(m_pHead->m_settingCalls[0].storageFlags, static_cast<unsigned>(sfFile));
    EXPECT_EQ(m_pHead->m_settingCalls[0].scope, 1);
    // The hierarchy is stored whatever the device end answers.
    SettingHierarchyMap hierarchy;
    SettingHierarchy(m_logger).query("setC", hierarchy, sfFile, 1);
    EXPECT_EQ(hierarchy.count("Fast"), 1u);

    EXPECT_EQ(callMethod(driver, kLoadSettings, {text("setC"), number(sfFile), number(1)}), 3);
    ASSERT_EQ(m_pHead->m_settingCalls.size(), 2u);
    EXPECT_EQ(m_pHead->m_settingCalls[1].function, "load");
    EXPECT_EQ(m_pHead->m_settingCalls[1].hList, driver.GetDriverData());
    EXPECT_EQ(m_pHead->m_settingCalls[1].storageFlags, static_cast<unsigned>(sfFile | kLoadFlag));
}

// Another process's save may not come between the setting and its hierarchy: the tree's cross-process lock is
// still held when the device end has stored the setting (it was released in between before).
TEST_F(CDriverSettingsThroughDeviceEnd, SaveHoldsTheGlobalLockFromSettingToHierarchy)
{
    SettingsTestDriver& driver = openWithRecordingHead();
    driver.CreateSetting("Fast", "Base");
    // Three outcomes stay distinct: empty means that the hook never ran, true that the lock was
    // free, false that it was held. Without the first, a skipped hook could pass for a held lock.
    std::optional<bool> isFreeAfterSetting;
    // The hook captures locals by reference and is therefore valid only while this test body runs;
    // no later save may trigger it.
    m_pHead->m_afterSave = [&] {
        // A second object of the name excludes the tree's like another process's, in the lock directory of the
        // tree's copy of the base library.
        setLockDirectoryRootForTesting("");
        CMutex otherProcess(false, kKelvaneGlobalLockName);
        // Puts the lock directory back as soon as the mutex exists, so that the changed root
        // applies to this one object alone.
        setLockDirectoryRootForTesting(m_root + "/locks");
        // Must not wait: the holder is the save that is running this hook, so a blocking lock
        // would never return.
        isFreeAfterSetting = otherProcess.tryLock();
        // If the lock was free after all, it is given back, so that the rest of the save does not
        // stall and the test can report its failure.
        if (*isFreeAfterSetting)
            otherProcess.unlock();
    };
    EXPECT_EQ(driver.SaveSettings("locked", sfFile, 1), 0);
    ASSERT_TRUE(isFreeAfterSetting.has_value());
    EXPECT_FALSE(*isFreeAfterSetting);
}

// A setting stored as the acquisition settings alone loads through the device end into "Setting".
TEST_F(CDriverSettingsThroughDeviceEnd, SettingOfTheOldLayoutLoadsIntoTheSettingList)
{
    SettingsTestDriver& driver = openWithRecordingHead();
    // Exports the acquisition settings directly, past the driver's own save, which would have
    // stored the whole driver data.
    CComponentAccessor(driver.GetSettingsList()).exportToFile("setOld", sfFile, 1);
    EXPECT_EQ(callMethod(driver, kLoadSettings, {text("setOld"), number(sfFile), number(1)}), 0);
    // The load first tries the whole driver data and then turns to the setting list, in this order
    // and with the same name and flags.
    ASSERT_EQ(m_pHead->m_settingCalls.size(), 2u);
    EXPECT_EQ(m_pHead->m_settingCalls[0].hList, driver.GetDriverData());
    EXPECT_EQ(m_pHead->m_settingCalls[1].function, "load");
    EXPECT_EQ(m_pHead->m_settingCalls[1].hList, driver.GetSettingsList());
    EXPECT_EQ(m_pHead->m_settingCalls[1].storageFlags, static_cast<unsigned>(sfFile | kLoadFlag));
}

TEST_F(CDriverSettingsTest, RequestCountInTheSystemSettingsResizesTheRequestArray)
{
    TestDriverConfig config;
    config.defaultRequestCount = 4;
    SettingsTestDriver& driver = open(config);
    ASSERT_EQ(driver.GetRequestCount(), 4u);
    // Remembered to show that growing from 4 to 6 adds requests and keeps the existing ones:
    // request 0 must be the same object afterwards.
    CProcHead* const pFirst = driver.GetRequest(0);
    writeInt(entry(driver.GetSystemList(), CDriver::kSystemRequestCount), 6);
    EXPECT_EQ(driver.GetRequestCount(), 6u);
    EXPECT_EQ(driver.GetFreeRequestCount(), 6u);
    EXPECT_EQ(driver.GetRequest(0), pFirst);
    EXPECT_EQ(nameOf(entry(driver.GetRequestsList(), 5)), "Entry 5");

    // Stored and loaded again as system settings, the count comes back with its requests.
    ASSERT_EQ(driver.SaveSystem("F3"), 0);
    // Shrinks the array to 2 first, so the 6 after the load can only come from the stored system
    // settings.
    writeInt(entry(driver.GetSystemList(), CDriver::kSystemRequestCount), 2);
    EXPECT_EQ(driver.GetRequestCount(), 2u);
    ASSERT_EQ(driver.LoadSystem("F3"), 0);
    EXPECT_EQ(driver.GetRequestCount(), 6u);
}

// The thread of this process named name; 0 when there is none.
pid_t threadNamed(const std::string& name)
{
    // Linux has a directory here for each thread of the process, named by its thread id, with the
    // thread's name in "comm". A thread that ends during the walk leaves a file that cannot be
    // read and is passed over.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        if (std::getline(comm, text) && text == name)
            return static_cast<pid_t>(std::stol(task.path().filename().string()));
    }
    return 0;
}

// The level written into "WorkerPriority" becomes the running worker's scheduling priority, not only the stored one.
TEST_F(CDriverSettingsTest, WorkerPriorityReachesTheWorkerThread)
{
    TestDriverConfig config;
    // Without a running worker there would be no thread to look up by name, and the check for 0
    // below would stop the test.
    config.startWorker = true;
    SettingsTestDriver& driver = open(config);
    const pid_t worker = threadNamed("S1B_Wo");
    ASSERT_NE(worker, 0);
    const int lowest = sched_get_priority_min(SCHED_RR);
    const int highest = sched_get_priority_max(SCHED_RR);
    // Goes up from 4 to 6 and then down to 3, so both raising and lowering the priority are
    // covered.
    for (const int32_t level : {4, 6, 3}) {
        writeInt(entry(driver.GetSystemList(), CDriver::kSystemWorkerPriority), level);
        // Linux grants real-time scheduling only with the privilege or a resource limit for it.
        // Where the worker did not get SCHED_RR there is no priority to compare, so the test is
        // skipped and not failed.
        if (sched_getscheduler(worker) != SCHED_RR)
            GTEST_SKIP() << "the process may not give its threads SCHED_RR";
        sched_param param{};
        ASSERT_EQ(sched_getparam(worker, &param), 0);
        // The expected value comes from the same mapping function, so this checks that the level
        // arrives at the thread and not that the mapping itself is right.
        EXPECT_EQ(param.sched_priority, mapThreadPriority(static_cast<uint32_t>(level), lowest, highest)) << level;
    }
}

} // namespace
} // namespace zv::test
