/*
 * Opens drivers on test devices and checks, mostly through the component tree, what the
 * constructor published and how later calls change it. The fixture owns the devices, the drivers
 * and a logger that keeps messages; tests reach lists by entry index, read parameters and write
 * values as a user would. Parameterised suites cover write limits, request and thread counts, the
 * static entry points and the queues. Drivers have to go before the devices they were opened on.
 * The failure tests build a driver directly and check that a throwing constructor leaves no lists
 * in root.
 */
#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "base/Exceptions.h"
#include "capturingLogger.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/driverResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// The last argument of zvPropSetVal in writeAsUser; the direct call in the area-of-interest test
// passes 1 there.
constexpr int kUserAccess = 0;

// The position may be empty: callers put the handle through exists() where that can happen.
HOBJ entry(HOBJ hListComponent, uint32_t index)
{
    return TestDriver::entryOfList(hListComponent, index);
}

// Reads a text parameter of the component itself, such as its content descriptor; a property's
// value comes from readAsText.
std::string textParam(HOBJ hObj, int32_t paramID)
{
    return CComponentAccessor(hObj).getStringParam(paramID);
}

// The names of the entries 0 .. count - 1; empty where no component is.
std::vector<std::string> entryNames(HOBJ hListComponent, uint32_t count)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJ hEntry = entry(hListComponent, i);
        // An empty position keeps its place in the result, so the index of a name equals the index
        // of its entry. nameOf is asked only for entries that exist.
        names.push_back(exists(hEntry) ? nameOf(hEntry) : std::string());
    }
    return names;
}

// Whether the tree's "root" list (the list behind handle 0) holds an entry of that name.
bool rootHas(const std::string& name)
{
    // The walk ends at INVALID_ID or at the list's own handle (index 0xFFFF).
    for (HOBJ hEntry = queryParam(0, pidFirstChild).value.hObj; hEntry != INVALID_ID && (hEntry & 0xFFFFu) != 0xFFFFu;
         hEntry = queryParam(hEntry, pidNextSibling).value.hObj) {
        // The handle is checked before its name is read, and the walk goes on from it either way.
        if (exists(hEntry) && nameOf(hEntry) == name) {
            return true;
        }
    }
    return false;
}

// Hands the tree's result back unchecked, so that a test can also expect a refusal: 0 means the
// value was accepted, anything else that it was not.
int writeAsUser(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kUserAccess);
}

// Reads the int at a value index, where -1 answers the property's maximum and -2 its minimum. A
// failed read is reported but does not end the test; the answer is then 0 unless the call wrote
// the slot.
int32_t readIntAt(HOBJ hProp, int valueIndex)
{
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, valueIndex, 1), 0) << nameOf(hProp) << " at " << valueIndex;
    return slot.intVal;
}

// Where a value has a name the text is that name, such as Manual for the mode of a request
// control.
std::string readAsText(HOBJ hProp)
{
    return CComponentAccessor(hProp).readValueAsString();
}

// Fetches the error recorded last, code first. size carries the capacity of text into the call,
// which takes it by pointer.
std::pair<int32_t, std::string> lastError()
{
    int32_t code = 0;
    char text[512] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    return {code, text};
}

// Owns what a test opens. addDevice and open hand out references to objects held by unique_ptr, so
// these stay valid while the vectors grow, until the teardown or until a test resets the pointer
// itself.
class CDriverTest : public CDeviceListTest
{
protected:
    void TearDown() override
    {
        // Each driver refers to its device, so the drivers go first. The base teardown comes last
        // because the devices were made in m_hDeviceList, which belongs to the base fixture.
        m_drivers.clear();
        m_devices.clear();
        CDeviceListTest::TearDown();
    }

    DeviceBase& addDevice(const std::string& serial = "S1")
    {
        m_devices.push_back(makeTestDevice(m_hDeviceList, serial));
        return *m_devices.back();
    }

    // Takes config by value because the logger is filled in here; a test sets only the fields it
    // cares about. Each call makes a device of its own. Tests that open two drivers give them
    // different serials, since the serial names the driver's lists in root.
    TestDriver& open(TestDriverConfig config = {}, const std::string& serial = "S1")
    {
        DeviceBase& device = addDevice(serial);
        config.pLogWriter = &m_logger;
        m_drivers.push_back(std::make_unique<TestDriver>(device, config));
        return *m_drivers.back();
    }

    // The first request control ("Base") and a system entry of the derived lists.
    static HOBJ baseControlEntry(const TestDriver& driver, uint32_t index)
    {
        // Entry 0 of the request controls is Base; index is then one of the CDriver::kRequestCtrl
        // positions.
        return entry(entry(driver.GetRequestControlsList(), 0), index);
    }

    // Declared before the drivers and so destroyed after them: they hold a pointer to it and may
    // log until their end.
    CCapturingLogger m_logger;
    std::vector<std::unique_ptr<DeviceBase>> m_devices;
    // Destroyed before the devices they use.
    std::vector<std::unique_ptr<TestDriver>> m_drivers;
};

TEST_F(CDriverTest, PublishesTheDeviceTreeInRoot)
{
    TestDriver& driver = open();
    const HOBJ hRoot = driver.GetDriverRootList();
    EXPECT_EQ(nameOf(hRoot), "S1");
    EXPECT_TRUE(rootHas("S1"));
    EXPECT_TRUE(rootHas("S1Invisible"));
    EXPECT_EQ(queryParam(hRoot, pidFlags).value.uintRep, 0x3u);

    const HOBJ hDriverData = driver.GetDriverData();
    EXPECT_EQ(nameOf(hDriverData), "DriverData");
    EXPECT_EQ(textParam(hDriverData, pidContentDescriptor), "F3 data");
    EXPECT_EQ(textParam(hDriverData, pidTypeDescriptor), "F3 data");
    // Compares names by position, so the gaps count as much as the order: nothing is registered at
    // 1, and Methods has to stay at 2.
    EXPECT_EQ(entryNames(hDriverData, 6),
              (std::vector<std::string>{"ImagingSubsystem", "", "Methods", "Statistics", "System", "Info"}));
    // Position 3 is a gap. DeviceSpecificData stands at 4 here, but moves elsewhere when the
    // configuration names a living parent for it.
    EXPECT_EQ(entryNames(driver.GetImagingSubsystem(), 5),
              (std::vector<std::string>{"Setting", "ImageRequestCtrl", "Requests", "", "DeviceSpecificData"}));

    const HOBJ hHidden = driver.GetHiddenList();
    EXPECT_EQ(nameOf(hHidden), "S1Invisible");
    // The 0x3 of the visible root list with 0x80 added.
    EXPECT_EQ(queryParam(hHidden, pidFlags).value.uintRep, 0x83u);
    EXPECT_EQ(entryNames(hHidden, 9),
              (std::vector<std::string>{"ImageBuffer", "Callbacks", "Aoi", "ImageRequestCtrl", "System",
                                        "DeviceSpecificData", "Setting", "BufferPart", "Request"}));
    EXPECT_EQ(entryNames(driver.GetSystemTemplate(), 4),
              (std::vector<std::string>{"WorkerPriority", "RequestCount", "MemoryInit", "ImageProcessingControl"}));
    EXPECT_EQ(entryNames(driver.GetRequestControlsList(), 1), std::vector<std::string>{"Base"});
    EXPECT_EQ(entryNames(driver.GetSettingsList(), 1), std::vector<std::string>{"Base"});
}

TEST_F(CDriverTest, ListFlagsAndDescriptors)
{
    TestDriver& driver = open();
    // One row per list, with the low byte of the flags it must carry.
    struct
    {
        HOBJ hList;
        uint32_t flags;
    } const lists[] = {{driver.GetDriverData(), 0x3},          {driver.GetImagingSubsystem(), 0x3},
                       {driver.GetSettingsList(), 0x3},        {driver.GetRequestControlsList(), 0x83},
                       {driver.GetRequestsList(), 0x81},       {driver.GetMethodsList(), 0x81},
                       {driver.GetStatisticsList(), 0x81},     {driver.GetInfoList(), 0x81},
                       {driver.GetImageBufferTemplate(), 0x1}, {driver.GetCallbacksList(), 0x3},
                       {driver.GetAoiTemplate(), 0x3},         {driver.GetRequestCtrlTemplate(), 0x3},
                       {driver.GetSystemTemplate(), 0x3},      {driver.GetDeviceSpecificDataTemplate(), 0x3},
                       {driver.GetSettingTemplate(), 0x3},     {driver.GetBufferPartTemplate(), 0x1},
                       {driver.GetRequestTemplate(), 0x1}};
    for (const auto& list : lists) {
        // Flags from 0x100 upwards are masked out and may differ. The list's name goes into the
        // message because a failure in the loop would not tell which row it was.
        EXPECT_EQ(queryParam(list.hList, pidFlags).value.uintRep & 0xFFu, list.flags) << nameOf(list.hList);
    }
    EXPECT_EQ(textParam(driver.GetCallbacksList(), pidContentDescriptor), "Store callback handler here! ");
    EXPECT_EQ(textParam(driver.GetRequestCtrlTemplate(), pidContentDescriptor), "Request Control");
    EXPECT_EQ(textParam(driver.GetRequestControlsList(), pidContentDescriptor), "Request Controls");
    EXPECT_EQ(textParam(driver.GetSettingTemplate(), pidContentDescriptor), "Acquisition Setting");
    EXPECT_EQ(textParam(driver.GetSettingsList(), pidContentDescriptor), "Acquisition Settings");
    EXPECT_EQ(textParam(driver.GetSystemTemplate(), pidDisplayName), "System Settings");
}

TEST_F(CDriverTest, MethodsCallbacksAndStatisticsAtTheirPositions)
{
    TestDriver& driver = open();
    // Methods are called by position, so a shifted entry would run another method:
    // MethodsAnswerThroughTheTree calls entry 8 and counts on ImageRequestSingle@ii being there.
    // Positions 0 and 1 are gaps.
    const std::vector<std::string> methods = entryNames(driver.GetMethodsList(), 18);
    const std::vector<std::string> expected = {"",
                                               "",
                                               "CreateRequestControl@iss",
                                               "CreateSetting@iss",
                                               "GetInstance@p",
                                               "ImageRequestConfigure@ii",
                                               "ImageRequestResultQueueElementCount@ii",
                                               "ImageRequestReset@iii",
                                               "ImageRequestSingle@ii",
                                               "ImageRequestUnlock@ii",
                                               "ImageRequestWaitFor@iii",
                                               "LoadDocFile@is",
                                               "LoadSettings@isii",
                                               "LoadSettingsFromDefault@i",
                                               "SaveDocFile@is",
                                               "SaveSettings@isii",
                                               "SaveSettingsToDefault@i",
                                               "SaveSystemToDefault@i"};
    EXPECT_EQ(methods, expected);
    EXPECT_EQ(entryNames(driver.GetCallbacksList(), 4),
              (std::vector<std::string>{"DriverAOIPropChangedStub@ii", "DriverRequestControlPropChangedStub@ii",
                                        "DriverUpdateSystemSettings@i", "MemoryInitFeatureChanged@ii"}));
    EXPECT_EQ(nameOf(entry(driver.GetMemoryInitList(), 5)), "MemoryInitPatternLoad@i");

    const std::vector<std::string> statistics = entryNames(driver.GetStatisticsList(), 16);
    // A method holds position 0, the values start at 1, and 11 is a gap between the two groups of
    // values.
    EXPECT_EQ(statistics[0], "ResetStatistics@i");
    EXPECT_EQ(statistics[1], "FramesPerSecond");
    EXPECT_EQ(statistics[10], "RetransmitCount");
    EXPECT_EQ(statistics[11], "");
    EXPECT_EQ(statistics[12], "QueueTime_s");
    EXPECT_EQ(statistics[15], "FormatConvertTime_s");
    EXPECT_EQ(queryParam(driver.GetStatisticsEntry(13), pidFlags).value.uintRep, 0x15u);
    EXPECT_EQ(CComponentAccessor(driver.GetStatisticsEntry(2)).getStringParam(pidFormatString), "%.3f");
}

TEST_F(CDriverTest, InfoValuesAtCreation)
{
    TestDriver& driver = open();
    // Positions 5, 8 and 10 are gaps; GetInfoEntry below takes the same indices, for example 3 for
    // State.
    EXPECT_EQ(entryNames(driver.GetInfoList(), 13),
              (std::vector<std::string>{"DriverVersion", "DriverDate", "DeviceDriverVersion", "State", "LoadedSettings",
                                        "", "CaptureBufferAlignment", "CurrentRequestLayout", "", "LogFile", "",
                                        "SystemPhysicalProcessorCount", "SystemLogicalProcessorCount"}));
    EXPECT_EQ(readAsText(driver.GetInfoEntry(3)), "Absent");
    EXPECT_EQ(readInt(driver.GetInfoEntry(6)), 1);
    EXPECT_EQ(queryParam(driver.GetInfoEntry(6), pidFlags).value.uintRep, 0x5u);
    // The machine decides this number, so only its lower bound can be checked.
    EXPECT_GE(readInt(driver.GetInfoEntry(11)), 1);
    EXPECT_EQ(CComponentAccessor(driver.GetInfoEntry(4)).readString(), "");
}

TEST_F(CDriverTest, DeviceEntryIsReadOnlyWhileTheDriverExists)
{
    DeviceBase& device = addDevice();
    // A local pointer lets the test end the driver at a chosen moment and go on using the device,
    // which the fixture still owns.
    auto pDriver = std::make_unique<TestDriver>(device, TestDriverConfig{.pLogWriter = &m_logger});
    const HOBJ hLoadSettings = entry(device.GetDeviceListEntry(), DeviceBase::eiLoadSettings);
    // Only the write bit is looked at: it is cleared while the driver lives and set again once it
    // is destroyed.
    EXPECT_EQ(queryParam(hLoadSettings, pidFlags).value.uintRep & cfWriteAccess, 0u);
    pDriver.reset();
    EXPECT_NE(queryParam(hLoadSettings, pidFlags).value.uintRep & cfWriteAccess, 0u);
}

TEST_F(CDriverTest, TwoDriversKeepTwoPairsOfLists)
{
    open({}, "S1");
    TestDriver& second = open({}, "S2");
    EXPECT_TRUE(rootHas("S1") && rootHas("S1Invisible") && rootHas("S2") && rootHas("S2Invisible"));
    EXPECT_NE(second.GetDriverRootList(), m_drivers[0]->GetDriverRootList());

    // Leaves a null pointer in the vector instead of erasing the element; second refers to the
    // driver itself and is not affected.
    m_drivers[0].reset();
    EXPECT_FALSE(rootHas("S1"));
    EXPECT_FALSE(rootHas("S1Invisible"));
    EXPECT_TRUE(rootHas("S2"));
    EXPECT_TRUE(rootHas("S2Invisible"));
    // The surviving driver's lists still answer, so the first one removed only its own pair.
    EXPECT_EQ(nameOf(second.GetMethodsList()), "Methods");
}

TEST_F(CDriverTest, FailureHalfWayLeavesNothingAndRethrows)
{
    DeviceBase& device = addDevice();
    // Takes away an entry of the device that the setup needs, which makes the constructor throw
    // partway.
    CComponentAccessor(device.GetDeviceListEntry()).removeListEntry(DeviceBase::eiResultQueueCount);
    int32_t thrownCode = 0;
    try {
        TestDriver driver(device, TestDriverConfig{.pLogWriter = &m_logger});
        ADD_FAILURE() << "constructed";
    } catch (const Ezv& error) {
        // Kept so that the log line and the recorded last error can both be compared with the code
        // that was thrown.
        thrownCode = error.getErrorCode();
    }
    // Ends the test if no Ezv with a code arrived; the searches below would otherwise look for a
    // code of 0.
    ASSERT_NE(thrownCode, 0);
    EXPECT_FALSE(rootHas("S1"));
    EXPECT_FALSE(rootHas("S1Invisible"));

    std::vector<std::string> errors;
    // The logger's messages begin with a letter for their level: E for an error, W for a warning.
    for (const std::string& message : m_logger.messages()) {
        if (message.rfind("E", 0) == 0) {
            errors.push_back(message);
        }
    }
    // Exactly one error line: the failure is not logged a second time while it travels out of the
    // constructor.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ECDriver(", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("): Exception while setting up the driver instance: "), std::string::npos) << errors[0];
    // The code closes the message as a decimal in brackets; -2020, for instance, would appear as
    // (-2020) before the full stop and line break.
    EXPECT_NE(errors[0].find("(" + std::to_string(thrownCode) + ").\n"), std::string::npos) << errors[0];
    EXPECT_EQ(lastError().first, thrownCode);
    EXPECT_NE(lastError().second.find("Exception while setting up the driver instance: "), std::string::npos)
        << lastError().second;
    const HOBJ hLoadSettings = entry(device.GetDeviceListEntry(), DeviceBase::eiLoadSettings);
    // The failed constructor must leave the device entry writable, as the destructor of a complete
    // driver does.
    EXPECT_NE(queryParam(hLoadSettings, pidFlags).value.uintRep & cfWriteAccess, 0u);
}

// A plug-in constructor that fails after the driver object was built: the base's destructor removes the tree.
class FailingDriver : public TestDriver
{
public:
    FailingDriver(DeviceBase& device, const TestDriverConfig& config) : TestDriver(device, config)
    {
        // Throws because the base setting is unknown. TestDriver is complete by then, so its
        // destructor runs, which is a different path from a failure inside the CDriver
        // constructor.
        CreateSetting("Fast", "NoSuchSetting");
    }
};

TEST_F(CDriverTest, FailingPluginConstructorMakesTheDeviceEntryWritableAgain)
{
    DeviceBase& device = addDevice();
    EXPECT_THROW(FailingDriver(device, TestDriverConfig{.pLogWriter = &m_logger}), Ezv);
    EXPECT_FALSE(rootHas("S1"));
    EXPECT_FALSE(rootHas("S1Invisible"));
    // Goes through several entries of the device, not just LoadSettings; the printed index tells
    // which one stayed read-only.
    for (const uint32_t index : {DeviceBase::eiLoadSettings, DeviceBase::eiDefaultRequestCount,
                                 DeviceBase::eiResultQueueCount, DeviceBase::eiUserControlledImageProcessingEnable}) {
        EXPECT_NE(queryParam(entry(device.GetDeviceListEntry(), index), pidFlags).value.uintRep & cfWriteAccess, 0u)
            << index;
    }
}

// A device whose library name cannot be told: the driver fails with an exception outside the Ezv family.
class ThrowingDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;
    // A handler for Ezv alone would miss this exception, so the clean-up has to work for other
    // types too.
    std::string GetDriverLibraryName() const override { throw std::runtime_error("no library name"); }
};

TEST_F(CDriverTest, ForeignExceptionHalfWayLeavesNothingEither)
{
    ThrowingDevice device(m_hDeviceList, TestDeviceConfig{});
    // The exception has to reach the caller as a std::runtime_error, with both lists already gone
    // from root.
    EXPECT_THROW(TestDriver(device, TestDriverConfig{.pLogWriter = &m_logger}), std::runtime_error);
    EXPECT_FALSE(rootHas("S1"));
    EXPECT_FALSE(rootHas("S1Invisible"));
}

// One write as a user: list and index choose the property. An accepted value must also read back
// unchanged; for a refused one only the result is checked.
struct WriteCase
{
    const char* name;
    // 0 "System" entry, 1 "MemoryInit" entry, 2 entry of the request control "Base".
    int list;
    uint32_t index;
    int32_t value;
    bool isAccepted;
};

// Adds the parameter through WithParamInterface because CDriverTest already brings the gtest base
// class.
class CDriverWrite : public CDriverTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(CDriverWrite, HonoursTheLimits)
{
    const WriteCase& c = GetParam();
    // Four result queues make 3 the highest valid queue number, which the ResultQueue rows count
    // on.
    TestDriver& driver = open(TestDriverConfig{.resultQueueCount = 4});
    HOBJ hProp = INVALID_ID;
    switch (c.list) {
    case 0:
        hProp = entry(driver.GetSystemList(), c.index);
        break;
    case 1:
        // MemoryInit is a list inside the System list, hence the two steps.
        hProp = entry(entry(driver.GetSystemList(), CDriver::kSystemMemoryInit), c.index);
        break;
    default:
        hProp = baseControlEntry(driver, c.index);
        break;
    }
    const int result = writeAsUser(hProp, c.value);
    if (c.isAccepted) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readInt(hProp), c.value);
    } else {
        EXPECT_NE(result, 0);
    }
}

// The rows sit on both sides of a limit where they can: 65535 is accepted as memory value and
// 65536 refused; with four result queues 3 is accepted, 4 and -1 are refused. The request queue
// number takes 0 but not 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDriverWrite,
    ::testing::Values(WriteCase{"RequestCountAboveMaximum", 0, 1, 32768, false},
                      WriteCase{"RequestCountOne", 0, 1, 1, true}, WriteCase{"RequestCountZero", 0, 1, 0, false},
                      WriteCase{"MemoryInitValueZero", 1, 2, 0, true},
                      WriteCase{"MemoryInitValueMaximum", 1, 2, 65535, true},
                      WriteCase{"MemoryInitValueAboveMaximum", 1, 2, 65536, false},
                      WriteCase{"ImageCountZero", 2, 1, 0, false}, WriteCase{"ImageCountOne", 2, 1, 1, true},
                      WriteCase{"RequestQueueZero", 2, 3, 0, true}, WriteCase{"RequestQueueOne", 2, 3, 1, false},
                      WriteCase{"ResultQueueLast", 2, 4, 3, true}, WriteCase{"ResultQueueBeyondCount", 2, 4, 4, false},
                      WriteCase{"ResultQueueNegative", 2, 4, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit itself: writing it would build 32,767 requests (131 s). "RequestCountAboveMaximum" is refused by it.
TEST_F(CDriverTest, RequestCountMaximumIsTheLimit)
{
    TestDriver& driver = open();
    const HOBJ hRequestCount = entry(driver.GetSystemList(), CDriver::kSystemRequestCount);
    // Index -1 reads the maximum without writing it, so no requests are built.
    EXPECT_EQ(readIntAt(hRequestCount, -1), 32767);
    EXPECT_EQ(CDriver::kMaxRequestCount, 32767);
}

TEST_F(CDriverTest, ResultQueueCountMakesTheQueues)
{
    TestDriver& driver = open(TestDriverConfig{.resultQueueCount = 4});
    EXPECT_EQ(driver.GetResultQueueCount(), 4u);
    // Queue numbers start at 0, so four queues give a maximum of 4 - 1 = 3.
    EXPECT_EQ(readIntAt(baseControlEntry(driver, CDriver::kRequestCtrlResultQueue), -1), 3);
}

TEST_F(CDriverTest, SingleResultQueueAcceptsOnlyZero)
{
    // With one queue the highest number is 1 - 1 = 0, so writing 1 has to fail.
    TestDriver& driver = open(TestDriverConfig{.resultQueueCount = 1});
    EXPECT_EQ(driver.GetResultQueueCount(), 1u);
    const HOBJ hResultQueue = baseControlEntry(driver, CDriver::kRequestCtrlResultQueue);
    EXPECT_EQ(writeAsUser(hResultQueue, 0), 0);
    EXPECT_NE(writeAsUser(hResultQueue, 1), 0);
}

// defaultRequestCount goes into the device's configuration; requestCount is what the System list
// must show once the driver is open.
struct RequestCountCase
{
    const char* name;
    int32_t defaultRequestCount;
    int32_t requestCount;
};

class CDriverRequestCount : public CDriverTest, public ::testing::WithParamInterface<RequestCountCase>
{
};

TEST_P(CDriverRequestCount, FollowsTheDeviceDefault)
{
    TestDriver& driver = open(TestDriverConfig{.defaultRequestCount = GetParam().defaultRequestCount});
    EXPECT_EQ(readInt(entry(driver.GetSystemList(), CDriver::kSystemRequestCount)), GetParam().requestCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDriverRequestCount,
                         ::testing::Values(RequestCountCase{"One", 1, 1}, RequestCountCase{"Eight", 8, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverTest, SystemValuesAsText)
{
    TestDriver& driver = open();
    EXPECT_EQ(readAsText(entry(driver.GetSystemList(), CDriver::kSystemWorkerPriority)), "TimeCritical");
    EXPECT_EQ(readAsText(driver.GetInfoEntry(3)), "Absent");
    EXPECT_EQ(readAsText(entry(entry(driver.GetSystemList(), CDriver::kSystemMemoryInit), 0)), "Off");
    EXPECT_EQ(readAsText(baseControlEntry(driver, CDriver::kRequestCtrlMode)), "Manual");
    EXPECT_EQ(readInt(baseControlEntry(driver, CDriver::kRequestCtrlRequestToUse)), -1);
}

// processorCount is both the configured number of processors and the expected maximum of the
// property; threadCount is the value it starts with.
struct ProcessorCase
{
    const char* name;
    int processorCount;
    int32_t threadCount;
};

class CDriverProcessors : public CDriverTest, public ::testing::WithParamInterface<ProcessorCase>
{
};

TEST_P(CDriverProcessors, SetTheImageProcessingThreadCount)
{
    TestDriver& driver = open(TestDriverConfig{.processorCount = GetParam().processorCount});
    const HOBJ hThreads = entry(driver.GetImageProcessingControlList(), 1);
    EXPECT_EQ(nameOf(hThreads), "ImageProcessingMaximumThreadCount");
    // The start value is half the processors, rounded down: 3 gives 1 and 8 gives 4. The limits
    // allow the user any count from 1 up to all processors.
    EXPECT_EQ(readInt(hThreads), GetParam().threadCount);
    EXPECT_EQ(readIntAt(hThreads, -1), GetParam().processorCount);
    EXPECT_EQ(readIntAt(hThreads, -2), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDriverProcessors,
                         ::testing::Values(ProcessorCase{"Two", 2, 1}, ProcessorCase{"Three", 3, 1},
                                           ProcessorCase{"Four", 4, 2}, ProcessorCase{"Eight", 8, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverTest, ImageProcessingModeOnlyWithUserControlledProcessing)
{
    // Two drivers side by side, differing in the option: entry 2 is registered only where
    // user-controlled processing is on.
    TestDriver& plain = open({}, "S1");
    EXPECT_FALSE(exists(entry(plain.GetImageProcessingControlList(), 2)));
    TestDriver& userControlled = open(TestDriverConfig{.userControlledImageProcessing = true}, "S2");
    const HOBJ hMode = entry(userControlled.GetImageProcessingControlList(), 2);
    ASSERT_TRUE(exists(hMode));
    EXPECT_EQ(nameOf(hMode), "ImageProcessingMode");
    EXPECT_EQ(readAsText(hMode), "Default");
}

TEST_F(CDriverTest, AoiChangeWritesTheContentDescriptor)
{
    TestDriver& driver = open();
    const HOBJ hAoi = driver.GetAoiTemplate();
    // Entries 2 and 3 appear as W and H in the descriptor. It follows the latest values, so the
    // width ends as 320 and not 640.
    writeInt(entry(hAoi, 2), 640);
    writeInt(entry(hAoi, 3), 480);
    writeInt(entry(hAoi, 2), 320);
    EXPECT_EQ(textParam(hAoi, pidContentDescriptor), "X:0 Y:0 W:320 H:480");
}

TEST_F(CDriverTest, AoiChangeInADerivedListWritesItsOwnDescriptor)
{
    TestDriver& driver = open();
    const HOBJ hOwner = CComponentAccessor(m_hDeviceList).createList("Stage", 0, kReadWrite);
    // The new list is derived from the template and brings the change handling along. A write in
    // it must describe this list, with H still 0 because only the width was written.
    const HOBJ hAoi = RegisterSubList(CComponentAccessor(hOwner), CComponentAccessor(driver.GetAoiTemplate()),
                                      std::string(), 0xFFFF);
    writeInt(entry(hAoi, 2), 64);
    EXPECT_EQ(textParam(hAoi, pidContentDescriptor), "X:0 Y:0 W:64 H:0");
}

TEST_F(CDriverTest, AoiHandlerTakesAnEntryOfTheListAsWell)
{
    TestDriver& driver = open();
    const HOBJ hAoi = driver.GetAoiTemplate();
    ZvValSlot slot{};
    slot.intVal = 7;
    ZvValBufferView view{1, 1, &slot};
    ASSERT_EQ(zvPropSetVal(entry(hAoi, 0), &view, 0, 1, nullptr, 0, 1), 0);
    // Gets the handle of a property, entry 1, in place of the list's and has to find the list
    // around it. The handle is cast because the handler takes an int.
    EXPECT_EQ(driver.DriverAOIPropChanged(static_cast<int>(entry(hAoi, 1))), 0);
    EXPECT_EQ(textParam(hAoi, pidContentDescriptor), "X:7 Y:0 W:0 H:0");
}

TEST_F(CDriverTest, AoiHandlerOnAListWithoutEntriesWarnsAndKeepsTheDescriptor)
{
    TestDriver& driver = open();
    // Holds no area-of-interest entries, so the handler has nothing to read the four numbers from.
    const HOBJ hEmpty = CComponentAccessor(driver.GetCallbacksList()).createList("EmptyAoi", 0, kReadWrite);
    CComponentAccessor(hEmpty).setContentDescriptor("before");
    const int result = driver.DriverAOIPropChanged(static_cast<int>(hEmpty));
    EXPECT_LT(result, 0);
    EXPECT_EQ(textParam(hEmpty, pidContentDescriptor), "before");
    // The negative result is also recorded as the last error, with the same code.
    EXPECT_EQ(lastError().first, result);
    const std::vector<std::string> messages = m_logger.messages();
    ASSERT_FALSE(messages.empty());
    // Only the newest message is looked at, since opening the driver may have logged others before
    // it.
    EXPECT_EQ(messages.back().rfind("WDriverAOIPropChanged(", 0), 0u) << messages.back();
}

// The names of a selector's dictionary.
std::vector<std::string> dictionaryNames(HOBJ hProp)
{
    // Keeps the dictionary's order, so comparing the names also checks the order in which they
    // were added.
    std::vector<std::string> names;
    for (const auto& entryPair : dictionaryOf(hProp)) {
        names.push_back(entryPair.first);
    }
    return names;
}

TEST_F(CDriverTest, CreateSettingRecordsItsBase)
{
    TestDriver& driver = open();
    // Created before the settings, to show that a new setting enters the selectors of request
    // controls that exist already, not just that of Base.
    const HOBJ hSecondControl = driver.CreateRequestControl("Second", "Base");
    const HOBJ hFast = driver.CreateSetting("Fast", "");
    const HOBJ hSlow = driver.CreateSetting("Slow", "Fast");
    EXPECT_EQ(nameOf(hFast), "Fast");
    EXPECT_EQ(CComponentAccessor(entry(hFast, 0)).readString(), "Default");
    EXPECT_EQ(CComponentAccessor(entry(hSlow, 0)).readString(), "Fast");
    EXPECT_EQ(CComponentAccessor(entry(driver.GetBaseSetting(), 0)).readString(), "Default");
    EXPECT_EQ(entryNames(driver.GetSettingsList(), 3), (std::vector<std::string>{"Base", "Fast", "Slow"}));

    const std::vector<std::string> expected = {"Base", "Fast", "Slow"};
    EXPECT_EQ(dictionaryNames(baseControlEntry(driver, CDriver::kRequestCtrlSetting)), expected);
    EXPECT_EQ(dictionaryNames(entry(hSecondControl, CDriver::kRequestCtrlSetting)), expected);
    // The selector's value for a setting is the setting's own handle, stored as an int; Slow is
    // the third entry, after Base and Fast.
    EXPECT_EQ(dictionaryOf(entry(hSecondControl, CDriver::kRequestCtrlSetting))[2].second, static_cast<int32_t>(hSlow));
}

TEST_F(CDriverTest, CreateSettingAddsToSettingUsed)
{
    TestDriver& driver = open();
    // Entry 2 of the info list inside the request template. Like the selectors, its dictionary
    // maps a setting's name to its handle.
    const HOBJ hSettingUsed = entry(entry(driver.GetRequestTemplate(), kRequestInfoIndex), 2);
    const HOBJ hFast = driver.CreateSetting("Fast", "Base");
    EXPECT_EQ(dictionaryOf(hSettingUsed),
              (std::vector<std::pair<std::string, int32_t>>{{"Base", static_cast<int32_t>(driver.GetBaseSetting())},
                                                            {"Fast", static_cast<int32_t>(hFast)}}));
}

TEST_F(CDriverTest, CreateSettingWithAnUnknownBaseLeavesNothing)
{
    TestDriver& driver = open();
    const uint32_t countBefore = elementCount(driver.GetSettingsList());
    // The call has to fail as a whole: neither the settings list nor the selector of the request
    // control template may keep a trace of Fast.
    EXPECT_THROW(driver.CreateSetting("Fast", "NoSuchSetting"), Ezv);
    EXPECT_EQ(elementCount(driver.GetSettingsList()), countBefore);
    EXPECT_EQ(dictionaryNames(driver.GetRequestCtrlSettingSelector()), std::vector<std::string>{"Base"});
}

TEST_F(CDriverTest, CreateSettingWithATakenNameLeavesNothing)
{
    TestDriver& driver = open();
    driver.CreateSetting("Fast", "");
    // Counted after the first Fast was made, so that the comparison measures the failed call
    // alone.
    const uint32_t countBefore = elementCount(driver.GetSettingsList());
    // The base exists this time, so it is the taken name that makes the call throw. The first Fast
    // has to stay, once, in the selector.
    EXPECT_THROW(driver.CreateSetting("Fast", "Base"), Ezv);
    EXPECT_EQ(elementCount(driver.GetSettingsList()), countBefore);
    EXPECT_EQ(dictionaryNames(driver.GetRequestCtrlSettingSelector()), (std::vector<std::string>{"Base", "Fast"}));
}

TEST_F(CDriverTest, DeviceSpecificDataFallsBackToImagingSubsystem)
{
    // Makes a handle that was valid once and has no list behind it any more, which a plain
    // comparison with INVALID_ID would not notice.
    const HOBJ hGone = CComponentAccessor(m_hDeviceList).createList("Gone", 0, kReadWrite);
    CComponentAccessor(hGone).deleteList();
    TestDriver& driver = open(TestDriverConfig{.hDeviceSpecificDataParent = hGone});
    // With the given parent gone, the data list lands at entry 4 of the imaging subsystem.
    const HOBJ hData = entry(driver.GetImagingSubsystem(), 4);
    ASSERT_TRUE(exists(hData));
    EXPECT_EQ(nameOf(hData), "DeviceSpecificData");
    EXPECT_EQ(entryNames(hData, 3), (std::vector<std::string>{"DefectiveFilterParameter", "FlatFieldFilterParameter",
                                                              "DarkCurrentFilterParameter"}));
    EXPECT_EQ(queryParam(entry(hData, 0), pidFlags).value.uintRep, 0x817u);
}

TEST_F(CDriverTest, DeviceSpecificDataGoesIntoTheGivenParent)
{
    const HOBJ hParent = CComponentAccessor(m_hDeviceList).createList("Parent", 0, kReadWrite);
    TestDriver& driver = open(TestDriverConfig{.deviceSpecificDataIndex = 1, .hDeviceSpecificDataParent = hParent});
    EXPECT_EQ(nameOf(entry(hParent, 1)), "DeviceSpecificData");
    // The list exists once only: with a living parent it goes to the configured position 1 there,
    // and its usual place stays empty.
    EXPECT_FALSE(exists(entry(driver.GetImagingSubsystem(), 4)));
}

using EntryPoint = int (*)(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t);

// One static function of CDriver. Being static it fits a plain function pointer and gets its
// driver from the first user record, not from this.
struct EntryPointCase
{
    const char* name;
    EntryPoint pFunction;
    // The answer with a valid driver record and one caller record holding a handle: -2126 for methods not built yet,
    // 0 for change callbacks.
    int answer;
};

class CDriverEntryPoint : public CDriverTest, public ::testing::WithParamInterface<EntryPointCase>
{
};

TEST_P(CDriverEntryPoint, RefusesUserRecordsWithoutADriver)
{
    TestDriver& driver = open();
    // Three ways to come without a driver: a record that is no pointer, a pointer record holding
    // null, and no record at all. Each must answer kDevHandleInvalid.
    ParamRecord notAPointer{};
    notAPointer.type = prtInt;
    notAPointer.value.intRep = 1;
    ParamRecord nullPointer{};
    nullPointer.type = prtPointer;
    ParamRecord caller{};
    caller.type = prtInt;
    caller.value.hObj = driver.GetAoiTemplate();
    EXPECT_EQ(GetParam().pFunction(INVALID_ID, INVALID_ID, &notAPointer, 1, &caller, 1), kDevHandleInvalid);
    EXPECT_EQ(GetParam().pFunction(INVALID_ID, INVALID_ID, &nullPointer, 1, &caller, 1), kDevHandleInvalid);
    EXPECT_EQ(GetParam().pFunction(INVALID_ID, INVALID_ID, nullptr, 0, &caller, 1), kDevHandleInvalid);

    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = &driver;
    // Reserves requests until the driver stops answering 0, so none is free for the call below.
    // Only the return value matters; pRequest is just the place the head is handed out to.
    for (CProcHead* pRequest = nullptr; driver.ReserveRequest(-1, pRequest, CProcHead::rsWaiting) == 0;) {
    }
    // The call with a valid driver starts without an error left behind by the three refusals.
    kelvaneSetLastError(0, "");
    EXPECT_EQ(GetParam().pFunction(INVALID_ID, INVALID_ID, &self, 1, &caller, 1), GetParam().answer);
}

// The answers belong to a call with exactly one int record. Functions that want another number of
// records answer kDevWrongInputParamCount; others get further and fail on the request, queue or
// list they look for, or succeed with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDriverEntryPoint,
    ::testing::Values(
        EntryPointCase{"CreateRequestControl", &CDriver::DriverCreateRequestControl, kDevWrongInputParamCount},
        EntryPointCase{"CreateSetting", &CDriver::DriverCreateSetting, kDevWrongInputParamCount},
        // Every request is out (the test reserves them), whatever number the call comes with.
        EntryPointCase{"ImageRequestConfigure", &CDriver::DriverImageRequestConfigure, kDevNoFreeRequestAvailable},
        EntryPointCase{"ImageRequestResultQueueElementCount", &CDriver::DriverImageRequestResultQueueElementCount,
                       kDmrInvalidQueueSelection},
        EntryPointCase{"ImageRequestReset", &CDriver::DriverImageRequestReset, kDevWrongInputParamCount},
        // No request control at the handle's number: the tree's answer for the missing list.
        EntryPointCase{"ImageRequestSingle", &CDriver::DriverImageRequestSingle, -2020},
        EntryPointCase{"ImageRequestUnlock", &CDriver::DriverImageRequestUnlock, kDevInvalidRequestNumber},
        EntryPointCase{"ImageRequestWaitFor", &CDriver::DriverImageRequestWaitFor, kDevWrongInputParamCount},
        EntryPointCase{"LoadDocFile", &CDriver::DriverLoadDocFile, kDevInputParamInvalid},
        EntryPointCase{"LoadSettings", &CDriver::DriverLoadSettings, kDevWrongInputParamCount},
        EntryPointCase{"LoadSettingsFromDefault", &CDriver::DriverLoadSettingsFromDefault, -2025},
        EntryPointCase{"SaveDocFile", &CDriver::DriverSaveDocFile, kDevInputParamInvalid},
        EntryPointCase{"SaveSettings", &CDriver::DriverSaveSettings, kDevWrongInputParamCount},
        EntryPointCase{"SaveSettingsToDefault", &CDriver::DriverSaveSettingsToDefault, 0},
        EntryPointCase{"SaveSystemToDefault", &CDriver::DriverSaveSystemToDefault, 0},
        // No statistics list at the invalid handle the call comes with.
        EntryPointCase{"ResetStatistics", &CDriver::ResetStatisticsStub, -2020},
        EntryPointCase{"DriverAOIPropChanged", &CDriver::DriverAOIPropChangedStub, 0},
        // Entry 0 of the list holding the area-of-interest template is no "Mode" property.
        EntryPointCase{"DriverRequestControlPropChanged", &CDriver::DriverRequestControlPropChangedStub, -2001},
        EntryPointCase{"DriverUpdateSystemSettings", &CDriver::DriverUpdateSystemSettings, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverTest, MethodsAnswerThroughTheTree)
{
    TestDriver& driver = open();
    int64_t result = 0;
    // Value-initialised, so the control number is 0, which is Base.
    ParamRecord controlNumber{};
    controlNumber.type = prtInt;
    // Two answers to keep apart: the return value says whether the tree could make the call,
    // result holds what the method itself returned.
    ASSERT_EQ(zvMethCall(entry(driver.GetMethodsList(), 8), &controlNumber, 1, &result, 1), 0);
    // "ImageRequestSingle@ii" queues the first request.
    EXPECT_EQ(result, 0);
    // The change callbacks answer 0, so writes that fire them go through.
    EXPECT_EQ(writeAsUser(baseControlEntry(driver, CDriver::kRequestCtrlMode), 1), 0);
    // Entry 0 of MemoryInit reads Off in a new driver; the write of 1 changes it.
    EXPECT_EQ(writeAsUser(entry(entry(driver.GetSystemList(), CDriver::kSystemMemoryInit), 0), 1), 0);
    EXPECT_EQ(writeAsUser(entry(driver.GetSystemList(), CDriver::kSystemWorkerPriority), 5), 0);
}

TEST_F(CDriverTest, RequestAndControlQueuesSignalTheWorkerEvent)
{
    TestDriver& driver = open();
    // Both queues signal the same event, so one wait covers them and getSource tells which of them
    // has work.
    for (CRQItemQueue* pQueue : {&driver.GetRequestQueue(), &driver.GetControlQueue()}) {
        EXPECT_EQ(pQueue->getCapacity(), static_cast<uint64_t>(INT64_MAX));
        CRQItem item;
        item.function = CRQItem::qfWakeUp;
        ASSERT_EQ(pQueue->push(item), CRQItemQueue::kPushed);
        EXPECT_EQ(driver.GetQueueEvent().getSource(), pQueue);
        EXPECT_EQ(driver.GetQueueEvent().waitFor(0), kWaitSignalled);
        CRQItem taken;
        // Takes the item out again, so the next pass starts with an empty queue and the timeout
        // expected after the loop is not spoiled by leftovers.
        EXPECT_EQ(pQueue->pop(0, &taken), CRQItemQueue::kPopTaken);
        EXPECT_EQ(taken.function, CRQItem::qfWakeUp);
    }
    CRQItem item;
    // A result queue is not tied to the worker's event, so a push there must leave the event
    // quiet.
    ASSERT_EQ(driver.GetResultQueue(0).push(item), CRQItemQueue::kPushed);
    EXPECT_EQ(driver.GetQueueEvent().waitFor(0), kWaitTimeout);
}

// Chooses the queue by number, so that the wake-up rules are tested alike on the three kinds of
// queue.
struct QueueCase
{
    const char* name;
    // 0 request queue, 1 control queue, 2 result queue 0.
    int queue;
};

class CDriverQueueWake : public CDriverTest, public ::testing::WithParamInterface<QueueCase>
{
protected:
    // The reference points into the driver and is good only as long as the driver lives.
    CRQItemQueue& queue(TestDriver& driver)
    {
        switch (GetParam().queue) {
        case 0:
            return driver.GetRequestQueue();
        case 1:
            return driver.GetControlQueue();
        default:
            return driver.GetResultQueue(0);
        }
    }
};

// A reset with nobody waiting must not make the next wait return "abandoned".
TEST_P(CDriverQueueWake, WakeWithoutAWaiterIsDropped)
{
    TestDriver& driver = open();
    CRQItemQueue& target = queue(driver);
    target.requestWakeUp();
    // Returns at once with a limit of 0. The timeout shows that the earlier request left neither
    // an item nor a pending wake-up.
    EXPECT_EQ(target.pop(0), CRQItemQueue::kPopTimeout);
}

TEST_P(CDriverQueueWake, WakeEndsAWaitThatBegan)
{
    TestDriver& driver = open();
    CRQItemQueue& target = queue(driver);
    std::atomic<int> result{-1};
    // The limit of 60 s is twice the 30 s the loop below may take, so the pop does not run out
    // before the wake-up is sent.
    std::thread waiter([&] { result = target.pop(60000); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Holds the wake-up back until the event counts a waiter, because one sent earlier would be
    // dropped and the pop would run to its limit. The deadline ends the loop if the waiter never
    // shows up.
    while (target.getEvent().getImpl()->waiterCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    target.requestWakeUp();
    // After the join the waiter has stored its result, so the value read next is final.
    waiter.join();
    EXPECT_EQ(result.load(), CRQItemQueue::kPopWokenOrFailed);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDriverQueueWake,
                         ::testing::Values(QueueCase{"RequestQueue", 0}, QueueCase{"ControlQueue", 1},
                                           QueueCase{"ResultQueue", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverTest, ProcHeadsRunOnTheDriver)
{
    TestDriver& driver = open();
    // Behind the driver's own requests.
    const HOBJ hRequest = CComponentAccessor(driver.GetRequestsList()).createList("Entry 9", 0, kReadWrite, 9);
    // Fills a request list by hand: State at 0, Result at 1 and an Info list at 6, whose entry 9
    // is the list for the processing results.
    addProp(hRequest, "State", 1, 0);
    addProp(hRequest, "Result", 1, 1);
    const HOBJ hInfo = CComponentAccessor(hRequest).createList("Info", 0, kReadWrite, 6);
    CComponentAccessor(hInfo).createList("ImageProcessingResults", 0, kReadWrite, 9);
    const std::unique_ptr<CProcHead> pHead = driver.CreateProcHead(hRequest);
    EXPECT_EQ(pHead->GetDriver(), &driver);
    // Compared as pointers to the base ProcHeadDriverView, because the address of a base part can
    // differ from that of the whole driver.
    EXPECT_EQ(&pHead->GetDriverView(), static_cast<ProcHeadDriverView*>(&driver));
    // The request number is the position 9 the list was created at.
    EXPECT_EQ(pHead->GetRequestNr(), 9);
}

} // namespace
} // namespace zv::test
