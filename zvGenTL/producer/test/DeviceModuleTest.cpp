/*
 * Exercises the device module and its remote port against a fake camera technology: registers,
 * info queries, opening and closing, error events, log writer names, firmware versions and the URL
 * list. A test describes the camera as a FakeDevice, opens its interface and gets the module back;
 * changes to the fake entry and a list of recorded technology events then show what the module
 * asked for and when. Opening, the registries and error event registration are used under the
 * producer's global lock, while posting errors and querying URLs must also work from threads that
 * do not hold it.
 */
#include "praxen/DeviceModule.h"

#include "deviceTextsFuzzEntry.h"
#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"

#include "praxen/DevicePort.h"
#include "praxen/ErrorHandler.h"
#include "praxen/producerRegistries.h"

#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <thread>

namespace zv::test {
namespace {

// Upper bound for the tests that wait on a second thread. It is generous because it matters only
// when something hangs or the machine is very slow.
constexpr auto kDeviceDeadline = std::chrono::seconds(30);

class DeviceModuleTest : public InitialisedProducerTest
{
protected:
    // The device of a fake camera on a U3V interface "if0", listed and closed.
    FakeDeviceModule& deviceWith(const FakeDevice& entry)
    {
        // The technologies have to be set before the interface is opened, since the interface and
        // its device come from this list.
        setFakeTechnologies({{"U3V", "B", {FakeInterface("if0", "Interface 0", {entry})}}});
        return fakeDevice(openInterface("if0"), entry.id);
    }

    FakeDeviceModule& device(const std::string& id = "D") { return deviceWith(FakeDevice(id)); }

    static std::string infoText(DeviceModule& device, DEVICE_INFO_CMD command)
    {
        // The type is checked first so that a command answering with a number is reported as such
        // and not just as an odd text.
        EXPECT_EQ(device.GetInfoDataType(command), INFO_DATATYPE_STRING);
        return device.GetInfoText(command);
    }

    // Counts exact matches in the recorded events, so the text must include the device prefix, as
    // in "D:DeviceGetURLs".
    static size_t eventCount(const std::string& event)
    {
        const std::vector<std::string> events = fakeTechnologyEvents();
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
};

TEST_F(DeviceModuleTest, NewDeviceHasNoStreamChannel)
{
    FakeDeviceModule& fake = device("D");
    // Starts at a value other than the expected 0, which proves that GetInfo really wrote the
    // answer.
    uint32_t count = 7;
    size_t size = sizeof(count);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    fake.GetInfo(kDeviceInfoStreamChannelCount, &type, &count, &size);
    EXPECT_EQ(type, INFO_DATATYPE_UINT32);
    EXPECT_EQ(count, 0u);
    EXPECT_FAILURE([&] { fake.GetStreamID(0); }, GC_ERR_INVALID_INDEX,
                   "Stream channel ID for channel 0 of device 'D' could not be queried as the device only supports 0 "
                   "stream channel");
    EXPECT_EQ(readText(fake, deviceRegisters::kStreamID, deviceRegisters::kStreamIDBytes), "");
}

TEST_F(DeviceModuleTest, StreamChannelCountSetsSelectorMaximumAndTheImplementedBits)
{
    FakeDeviceModule& fake = device("D");
    // Two streams have the indices 0 and 1, so the selector maximum is 2 - 1 = 1 and the
    // implemented mask has bits 0 and 1 set, which is 0x3.
    fake.SetStreamChannelCount(2);
    EXPECT_EQ(fake.GetNumDataStreams(), 2u);
    EXPECT_EQ(readRegister(fake, deviceRegisters::kStreamSelector), 0u);
    EXPECT_EQ(readRegister(fake, deviceRegisters::kStreamSelectorMaximum), 1u);
    EXPECT_EQ(readRegister(fake, deviceRegisters::kStreamEnumerationImplemented), 0x3u);
    ASSERT_EQ(writeRegister(fake, deviceRegisters::kStreamSelector, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(readText(fake, deviceRegisters::kStreamID, deviceRegisters::kStreamIDBytes), "D_Stream_1");
    // A selector beyond the streams fails the write; the value stays in the register.
    EXPECT_EQ(writeRegister(fake, deviceRegisters::kStreamSelector, 2), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(readRegister(fake, deviceRegisters::kStreamSelector), 2u);
    fake.SetStreamChannelCount(0);
    EXPECT_EQ(readRegister(fake, deviceRegisters::kStreamSelectorMaximum), 0u);
    EXPECT_EQ(readRegister(fake, deviceRegisters::kStreamEnumerationImplemented), 0x3u);
    EXPECT_EQ(fake.GetNumDataStreams(), 1u);
}

TEST_F(DeviceModuleTest, AnyRegisterWriteRefreshesStreamIDAndAccessStatus)
{
    FakeDeviceModule& fake = device("D");
    fake.SetStreamChannelCount(2);
    // This changes the fake entry behind the module's back. The status register takes over the new
    // value during the next register write, whichever register that write is aimed at.
    changeFakeDevice("D", [](FakeDevice& entry) { entry.accessStatus = DEVICE_ACCESS_STATUS_BUSY; });
    // The write has an effect of its own as well: the value 1 switches the legacy endianess
    // mechanism off, which the last expectation checks.
    ASSERT_EQ(writeRegister(fake, deviceRegisters::kDeviceEndianessMechanism, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(readText(fake, deviceRegisters::kStreamID, deviceRegisters::kStreamIDBytes), "D_Stream_0");
    EXPECT_EQ(readRegister(fake, deviceRegisters::kDeviceAccessStatus), uint32_t{DEVICE_ACCESS_STATUS_BUSY});
    EXPECT_FALSE(fake.IsLegacyEndianessMechanism());
}

// One stream ID and its outcome. The index counts only when the code is GC_ERR_SUCCESS, and the
// text is the expected error message otherwise.
struct StreamIDCase
{
    const char* name;
    const char* id;
    int32_t code;
    uint32_t index;
    const char* text;
};

class DeviceModuleStreamIndex : public DeviceModuleTest, public ::testing::WithParamInterface<StreamIDCase>
{
};

TEST_P(DeviceModuleStreamIndex, IsTheNumberAfterTheLastUnderscore)
{
    FakeDeviceModule& fake = device("D");
    // Two streams make 0 and 1 the valid indices, which the cases for an index out of range rely
    // on.
    fake.SetStreamChannelCount(2);
    if (GetParam().code == GC_ERR_SUCCESS) {
        EXPECT_EQ(fake.StreamIndexFromID(GetParam().id), GetParam().index);
        return;
    }
    EXPECT_FAILURE([&] { fake.StreamIndexFromID(GetParam().id); }, GetParam().code, GetParam().text);
}

// The part before the number is not compared with the device, so "Other_0" gives 0 on device D.
// Digits are read up to the first other character: "1abc" gives 1. A number too large for 32 bits
// becomes 4294967295 and then fails the ordinary range check, so it cannot wrap round to a valid
// index. An ID made of underscores alone fails like an empty one, before the digit check that
// "ab_" reaches.
INSTANTIATE_TEST_SUITE_P(
    IDs, DeviceModuleStreamIndex,
    ::testing::Values(
        StreamIDCase{"Second", "D_1", 0, 1, ""}, StreamIDCase{"OtherDevice", "Other_0", 0, 0, ""},
        StreamIDCase{"LeadingDigits", "D_Stream_1abc", 0, 1, ""},
        StreamIDCase{"TrailingUnderscore", "ab_", GC_ERR_INVALID_PARAMETER, 0,
                     "'ab_' is not a valid stream identifier(last token must start with a digit)"},
        StreamIDCase{"UnderscoresOnly", "___", GC_ERR_INVALID_PARAMETER, 0,
                     "'___' is not a valid stream identifier(not enough tokens)"},
        StreamIDCase{"Empty", "", GC_ERR_INVALID_PARAMETER, 0,
                     "'' is not a valid stream identifier(not enough tokens)"},
        StreamIDCase{"BeyondTheStreams", "D_2", GC_ERR_INVALID_INDEX, 0,
                     "Stream channel ID for channel 2 of device 'D' could not be queried as the device only supports 2 "
                     "stream channels"},
        StreamIDCase{"HugeNumber", "D_99999999999999999999", GC_ERR_INVALID_INDEX, 0,
                     "Stream channel ID for channel 4294967295 of device 'D' could not be queried as the device only "
                     "supports 2 stream channels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceModuleTest, AnswersItsTextsAndPortNames)
{
    FakeDevice entry("D");
    entry.vendor = "Acme";
    entry.model = "Cam1";
    FakeDeviceModule& fake = deviceWith(entry);
    EXPECT_EQ(infoText(fake, DEVICE_INFO_ID), "D");
    EXPECT_EQ(infoText(fake, DEVICE_INFO_VENDOR), "Acme");
    EXPECT_EQ(infoText(fake, DEVICE_INFO_MODEL), "Cam1");
    EXPECT_EQ(infoText(fake, DEVICE_INFO_TLTYPE), "U3V");
    // The display name is the vendor and the ID joined by a space; the model has no part in it.
    // The port ID joins the same two with underscores and adds "_Port".
    EXPECT_EQ(infoText(fake, DEVICE_INFO_DISPLAYNAME), "Acme D");
    EXPECT_EQ(fake.GetPortID(), "Acme_D_Port");
    EXPECT_EQ(fake.GetModuleName(), "TLDevice");
    EXPECT_EQ(fake.GetPortName(), "DevicePort");
}

TEST_F(DeviceModuleTest, NumberAnswersFollowTheSizeRules)
{
    FakeDeviceModule& fake = device("D");
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // A null buffer asks for the size alone: the call sets the type and raises the size from 0 to
    // the 4 bytes of an int32.
    fake.GetInfo(DEVICE_INFO_ACCESS_STATUS, &type, nullptr, &size);
    EXPECT_EQ(type, INFO_DATATYPE_INT32);
    EXPECT_EQ(size, 4u);
    int32_t status = 0;
    // One byte less than needed must be refused instead of giving a cut number.
    size = 3;
    EXPECT_FAILURE([&] { fake.GetInfo(DEVICE_INFO_ACCESS_STATUS, &type, &status, &size); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 3 while 4 where needed");
    uint64_t frequency = 0;
    size = sizeof(frequency);
    fake.GetInfo(DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(frequency, FakeDeviceModule::kTimestampFrequencyHz);
    size = 4;
    // The size pointer is required even when no buffer is passed, because without it the call has
    // nowhere to put its answer.
    EXPECT_FAILURE([&] { fake.GetInfo(kDeviceInfoInterfaceCount, &type, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER,
                   "The pointer to receive the size(piSize) is invalid");
    EXPECT_EQ(fake.GetInfoDataType(kDeviceInfoPrimaryAppSwitchoverSupported), INFO_DATATYPE_BOOL8);
}

TEST_F(DeviceModuleTest, BaseLeavesTheSerialNumberToTheTechnology)
{
    FakeDeviceModule& fake = device("D");
    size_t size = 0;
    // The qualified call runs the version of DeviceModule itself, not an override in the fake. The
    // base knows that a serial number is a string but has no value for it, so a technology has to
    // supply one.
    EXPECT_EQ(fake.DeviceModule::GetInfoDataType(DEVICE_INFO_SERIAL_NUMBER), INFO_DATATYPE_STRING);
    EXPECT_FAILURE([&] { fake.DeviceModule::GetInfoValue(DEVICE_INFO_SERIAL_NUMBER, nullptr, &size); },
                   GC_ERR_INVALID_PARAMETER,
                   "Unsupported value for iInfoCmd(7(DEVICE_INFO_SERIAL_NUMBER)) in value section");
    // Command numbers from 1000 on are reported under the name of the manufacturer-specific range,
    // since they have no name of their own here.
    EXPECT_FAILURE([&] { fake.GetInfoDataType(1000); }, GC_ERR_INVALID_PARAMETER,
                   "Unsupported value for iInfoCmd(1000(DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO)) in type section");
    EXPECT_FAILURE([&] { fake.SetInterfaceParam(0, DEVICE_INFO_ID, nullptr, 0); }, GC_ERR_INVALID_PARAMETER,
                   "Unsupported value for iInfoCmd(0(DEVICE_INFO_ID))");
}

TEST_F(DeviceModuleTest, NetworkInterfaceIndexMustBeBelowTheCount)
{
    FakeDeviceModule& fake = device("D");
    // The device reports one interface, so 0 is the highest index that passes; this call must not
    // throw.
    fake.ValidateNetworkInterfaceIndex(0);
    EXPECT_FAILURE([&] { fake.ValidateNetworkInterfaceIndex(1); }, GC_ERR_INVALID_INDEX,
                   "Interface index 1 is too large for device 'D' as it has reported 1 interface only.");
}

TEST_F(DeviceModuleTest, OpensOnceAndClosesOnlyWhenOpen)
{
    FakeDeviceModule& fake = device("D");
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_FAILURE([&] { fake.ThrowIfNotOpen(); }, GC_ERR_INVALID_PARAMETER, "Device 'D' is not open");
    ASSERT_EQ(fake.Open(DEVICE_ACCESS_EXCLUSIVE), GC_ERR_SUCCESS);
    EXPECT_EQ(fake.GetAccessMode(), uint32_t{DEVICE_ACCESS_EXCLUSIVE});
    // A second Open fails even with the same access mode. It must not disturb the first one, as
    // the Close that follows still succeeds.
    EXPECT_FAILURE([&] { fake.Open(DEVICE_ACCESS_EXCLUSIVE); }, GC_ERR_RESOURCE_IN_USE, "Device 'D' is open already");
    EXPECT_TRUE(fake.Close());
    EXPECT_EQ(fake.GetAccessMode(), uint32_t{DEVICE_ACCESS_NONE});
}

TEST_F(DeviceModuleTest, RemovingADeviceThatIsNotListedAsOpenIsLogged)
{
    FakeDeviceModule& fake = device("D");
    std::scoped_lock lock(producerLibrary().globalLock);
    // The test fills the list itself, so the first removal finds the device and stays silent while
    // the second finds nothing and logs an error.
    producerRegistries().openDevices.insert(&fake);
    // Drops what was logged while the device was set up, so that errors() shows the output of the
    // removals alone.
    m_log.clear();
    DeviceModule::RemoveDeviceFromListOfOpenDevices(m_log, &fake);
    EXPECT_TRUE(errors().empty());
    DeviceModule::RemoveDeviceFromListOfOpenDevices(m_log, &fake);
    EXPECT_EQ(errors(), std::vector<std::string>{"RemoveDeviceFromListOfOpenDevices: This device was open but was not "
                                                 "registered in the list of open devices.\n"});
}

TEST_F(DeviceModuleTest, DeletingAnOpenDeviceClosesItAndLeavesTheOpenDevices)
{
    FakeDeviceModule& fake = device("D");
    std::scoped_lock lock(producerLibrary().globalLock);
    ASSERT_EQ(fake.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    producerRegistries().openDevices.insert(&fake);
    clearFakeTechnologyEvents();
    // With the camera gone from the fake list, the next update of the device list deletes the
    // module. The reference must not be used after that, which is why the test looks at the events
    // and the registry instead.
    setFakeDevices("if0", {});
    fake.GetParentInterface()->UpdateDeviceList(0);
    // The order matters: the close has to come before the deletion, while the device object is
    // still whole.
    EXPECT_EQ(fakeTechnologyEvents(), (std::vector<std::string>{"if0:UpdateDeviceList(0)", "D:Close", "D:deleted"}));
    EXPECT_TRUE(producerRegistries().openDevices.empty());
}

TEST_F(DeviceModuleTest, ErrorEventIsRegisteredOnceAtATime)
{
    FakeDeviceModule& fake = device("D");
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_FAILURE([&] { fake.UnregisterErrorEvent(); }, GC_ERR_NOT_INITIALIZED,
                   "No error event has been registered for device D at the moment");
    const uint32_t handle = fake.RegisterErrorEvent();
    // The upper 16 bits mark the handle as an error event and the lower 16 may vary. The second
    // registration below is therefore checked by the same mask and by a lookup, not by comparing
    // it with the first handle.
    EXPECT_EQ(handle & 0xFFFF0000u, kErrorEventHandleBase);
    EXPECT_EQ(producerRegistries().errorEvents.find(handle), &fake);
    EXPECT_NE(fake.GetErrorHandler(), nullptr);
    EXPECT_FAILURE([&] { fake.RegisterErrorEvent(); }, GC_ERR_RESOURCE_IN_USE,
                   "An error event has already been registered for device 'D'");
    fake.UnregisterErrorEvent();
    EXPECT_EQ(fake.GetErrorHandler(), nullptr);
    // The registry entry must go together with the handler, or the old handle would still lead to
    // a device that has no error event.
    EXPECT_EQ(producerRegistries().errorEvents.find(handle), nullptr);
    const uint32_t again = fake.RegisterErrorEvent();
    EXPECT_EQ(again & 0xFFFF0000u, kErrorEventHandleBase);
    EXPECT_EQ(producerRegistries().errorEvents.find(again), &fake);
}

TEST_F(DeviceModuleTest, DeviceWithoutErrorEventsRefusesTheRegistration)
{
    FakeDevice entry("D");
    entry.errorEvents = false;
    FakeDeviceModule& fake = deviceWith(entry);
    std::scoped_lock lock(producerLibrary().globalLock);
    // The refusal depends on the device and comes before any handle is given out, so callers have
    // to expect it as a normal result.
    EXPECT_FAILURE([&] { fake.RegisterErrorEvent(); }, GC_ERR_NOT_IMPLEMENTED,
                   "Device 'D' does not support error events");
}

TEST_F(DeviceModuleTest, DeletedDeviceGivesItsErrorEventSlotBack)
{
    FakeDeviceModule& fake = device("D");
    std::scoped_lock lock(producerLibrary().globalLock);
    // The handle is kept in a local variable because the device is deleted before the lookup.
    const uint32_t handle = fake.RegisterErrorEvent();
    // Leaves a record in the queue, so the deletion has to cope with a registered event that
    // nobody has read.
    fake.PostErrorEvent(GC_ERR_ACCESS_DENIED, "Device D has been unplugged.");
    setFakeDevices("if0", {});
    fake.GetParentInterface()->UpdateDeviceList(0);
    EXPECT_EQ(producerRegistries().errorEvents.find(handle), nullptr);
}

TEST_F(DeviceModuleTest, PostedErrorRecordHoldsCodeAndCutText)
{
    FakeDeviceModule& fake = device("D");
    std::scoped_lock lock(producerLibrary().globalLock);
    // Without a registration there is no handler to take the error, so it is dropped: the handler
    // made next starts with a fired count of 0.
    fake.PostErrorEvent(GC_ERR_IO, "before any registration");
    fake.RegisterErrorEvent();
    ErrorHandler& handler = *fake.GetErrorHandler();
    EXPECT_EQ(handler.GetFiredCount(), 0u);
    fake.PostErrorEvent(GC_ERR_ACCESS_DENIED, std::string(600, 'x'));
    EXPECT_EQ(handler.GetFiredCount(), 1u);
    ErrorRecord* pRecord = nullptr;
    ASSERT_EQ(handler.GetQueue().pop(0, &pRecord), BlockingQueue<ErrorRecord*>::kPopTaken);
    EXPECT_EQ(pRecord->code, GC_ERR_ACCESS_DENIED);
    // Of the 600 characters the record keeps 511 and a terminating zero. The terminator is needed,
    // as the text is read here as a C string.
    EXPECT_EQ(std::string(pRecord->text), std::string(511, 'x'));
    // Taking a record from the queue passes its ownership to the reader, who has to delete it.
    delete pRecord;
    EXPECT_EQ(handler.GetQueue().size(), 0u);
}

// Technology threads post while consumers register and unregister: a post used to reach a handler that the
// unregistration had deleted.
TEST_F(DeviceModuleTest, PostersAndUnregistrationAtTheSameTimeLoseNoHandler)
{
    FakeDeviceModule& fake = device("D");
    constexpr int kRounds = 200;
    constexpr int kPostsAtLeast = 1000;
    // Both threads arrive here before either goes on, so that posts and registrations overlap from
    // the first round.
    std::latch start(2);
    std::atomic<bool> done{false};
    std::atomic<int> posts{0};
    auto poster = std::async(std::launch::async, [&] {
        start.arrive_and_wait();
        while (!done.load()) {
            // Posts without taking the global lock in this thread, so the module itself has to
            // keep the handler alive for the length of a post.
            fake.PostErrorEvent(GC_ERR_ACCESS_DENIED, "Granted access to device D did change to NoAccess.");
            ++posts;
        }
    });
    start.arrive_and_wait();
    // The rounds go on until the poster has really run among them: a loaded machine may start it late.
    const auto deadline = std::chrono::steady_clock::now() + kDeviceDeadline;
    // Runs at least 200 rounds and goes on until 1000 posts are counted, unless the deadline of 30
    // seconds ends it first. The lock is taken anew in each round.
    for (int i = 0; (i < kRounds || posts.load() < kPostsAtLeast) && std::chrono::steady_clock::now() < deadline;
         ++i) {
        std::scoped_lock lock(producerLibrary().globalLock);
        fake.RegisterErrorEvent();
        fake.UnregisterErrorEvent();
    }
    // Has to be set before the wait below, because the poster loops until it sees the flag.
    done = true;
    ASSERT_EQ(poster.wait_for(kDeviceDeadline), std::future_status::ready);
    EXPECT_GE(posts.load(), kPostsAtLeast);
    EXPECT_EQ(fake.GetErrorHandler(), nullptr);
}

TEST_F(DeviceModuleTest, ErrorHandlerFreesWhatIsStillQueued)
{
    auto pHandler = std::make_unique<ErrorHandler>();
    pHandler->Post(GC_ERR_IO, "first");
    pHandler->Post(GC_ERR_IO, "second");
    // A null entry can sit in the queue too, and the destructor must get past it. Pushing straight
    // into the queue does not count as fired: two posts and one AddFired make 3.
    pHandler->GetQueue().push(nullptr);
    pHandler->AddFired();
    EXPECT_EQ(pHandler->GetFiredCount(), 3u);
    // The leak check of the sanitizer build sees two records left behind.
    pHandler.reset();
}

TEST_F(DeviceModuleTest, LogWriterNameIsPaddedOnlyWhenTheDebugFlagsConfigureIt)
{
    FakeDevice plain("D");
    plain.logWriterBase = "GigEVisionDevice";
    plain.logWriterIndex = 3;
    // Without debug flags the index is simply appended, so base and index 3 give
    // "GigEVisionDevice3".
    EXPECT_EQ(infoText(deviceWith(plain), kDeviceInfoLogWriterName), "GigEVisionDevice3");
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        // Removes the modules built without debug flags before the flags are written, so the
        // second device does not belong to that older tree.
        destroySystemModule();
    }

    // The flags name the writer with a dash and three digits. Index 3 matches
    // "GigEVisionDevice-003" in that form, so the device takes the padded name in place of the
    // plain one.
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="GigEVisionDevice-003"/></DebugWriterList>)");
    FakeDevice padded("E");
    padded.logWriterBase = "GigEVisionDevice";
    padded.logWriterIndex = 3;
    FakeDeviceModule& fake = deviceWith(padded);
    EXPECT_EQ(infoText(fake, kDeviceInfoLogWriterName), "GigEVisionDevice-003");
    // A second call keeps the writer.
    fake.CreateLogWriter("Other", 1);
    EXPECT_EQ(infoText(fake, kDeviceInfoLogWriterName), "GigEVisionDevice-003");
}

struct FirmwareCase
{
    const char* name;
    const char* text;
    VersionInfo version;
};

// Lets the table below build a VersionInfo in place. Four times -1 stands for "no version found".
VersionInfo version(int32_t major, int32_t minor, int32_t subMinor, int32_t build)
{
    VersionInfo info;
    info.set(major, minor, subMinor, build);
    return info;
}

class ExtractFirmwareVersionOf : public ::testing::TestWithParam<FirmwareCase>
{
};

TEST_P(ExtractFirmwareVersionOf, ReadsTheLastFVEntry)
{
    EXPECT_EQ(ExtractFirmwareVersion(GetParam().text), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    KeyLists, ExtractFirmwareVersionOf,
    ::testing::Values(FirmwareCase{"FourNumbers", "SN=1234;FV=2.10.3.4567;HW=1", version(2, 10, 3, 4567)},
                      FirmwareCase{"ThreeNumbers", "FV=2.10.3", version(-1, -1, -1, -1)},
                      FirmwareCase{"LastWins", "FV=1.2.3.4;FV=5.6.7.8", version(5, 6, 7, 8)},
                      FirmwareCase{"InvalidLastResets", "FV=1.2.3.4;FV=5.6", version(-1, -1, -1, -1)},
                      FirmwareCase{"TwoEqualSignsIgnored", "FV=1.2.3.4;FV=1=2", version(1, 2, 3, 4)},
                      FirmwareCase{"None", "SN=1;HW=2", version(-1, -1, -1, -1)},
                      FirmwareCase{"Empty", "", version(-1, -1, -1, -1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTextsFuzzEntry, SeedInputsGiveAnIndexOrTheTextsOfTheID)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_DEVICE_TEXTS_CORPUS_DIR)) {
        // Binary mode keeps the bytes as they are in the file; text mode could change line ends on
        // Windows.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(checkDeviceTextsInput(reinterpret_cast<const uint8_t*>(data.data()), data.size())) << entry.path();
        ++count;
    }
    // An empty directory would otherwise let the test pass without having checked a single input.
    EXPECT_GT(count, 0u);
}

class DevicePortTest : public DeviceModuleTest
{
protected:
    static FakeManifestEntry manifestEntry(const std::string& url, uint32_t major, uint32_t minor)
    {
        FakeManifestEntry entry;
        entry.url = url;
        entry.schemaMajor = major;
        entry.schemaMinor = minor;
        return entry;
    }
};

TEST_F(DevicePortTest, ReadOnlyDeviceIsReadButNotWritten)
{
    FakeDeviceModule& fake = device("D");
    DevicePort& port = *fake.GetRemotePort();
    // Before the device is opened, the port grants neither reading nor writing, since its access
    // follows the device's current mode.
    EXPECT_FALSE(port.HasReadAccess());
    EXPECT_FALSE(port.HasWriteAccess());
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        ASSERT_EQ(fake.Open(DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    }
    EXPECT_TRUE(port.HasReadAccess());
    EXPECT_FALSE(port.HasWriteAccess());
    // Clears the events of the setup so that the remote read is the one entry left to compare.
    clearFakeTechnologyEvents();
    uint32_t value = 0;
    size_t size = sizeof(value);
    port.Read(0x10, &value, &size);
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"D:ReadRemote"});
    value = 0xA5A5A5A5;
    EXPECT_FAILURE([&] { port.Write(0x10, &value, &size); }, GC_ERR_ACCESS_DENIED,
                   "No write access to device D(current access DEVICE_ACCESS_STATUS_OPEN_READONLY)");
    // The event list has not grown, so the write was refused before it reached the camera. The
    // untouched memory confirms it.
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"D:ReadRemote"});
    EXPECT_EQ(fake.RemoteMemory(), std::vector<uint8_t>(FakeDeviceModule::kRemoteMemoryBytes, 0));
}

TEST_F(DevicePortTest, ControlAccessWritesTheCamera)
{
    FakeDeviceModule& fake = device("D");
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        ASSERT_EQ(fake.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    }
    DevicePort& port = *fake.GetRemotePort();
    const uint32_t value = 0x01020304;
    // The same variable serves the write and the read, so it must still hold 4 after the write for
    // the value to come back complete.
    size_t size = sizeof(value);
    port.Write(0x20, &value, &size);
    uint32_t back = 0;
    port.Read(0x20, &back, &size);
    EXPECT_EQ(back, value);
    EXPECT_EQ(port.GetModuleName(), "Device");
    EXPECT_EQ(port.GetPortName(), "Device");
    EXPECT_EQ(port.GetPortID(), "D_RemotePort");
    EXPECT_EQ(port.GetTLType(), "U3V");
    EXPECT_FALSE(port.IsBigEndian());
    EXPECT_TRUE(port.IsDeviceOpen());
}

TEST_F(DevicePortTest, URLsCarryTheirSchemaVersionsAsAStringList)
{
    FakeDevice entry("D");
    entry.manifest = {manifestEntry("Local:a.xml;1000;200", 1, 1), manifestEntry("file:///b.zip", 2, 0)};
    FakeDeviceModule& fake = deviceWith(entry);
    DevicePort& port = *fake.GetRemotePort();
    size_t size = 0;
    // The first call, with a null buffer, gets the size to allocate; the second fills the buffer.
    port.GetPortURL(nullptr, &size);
    std::string list(size, 'x');
    port.GetPortURL(list.data(), &size);
    // Each URL gets "?SchemaVersion=major.minor.0" and a zero byte, and one more zero ends the
    // list: 40 + 1 + 33 + 1 + 1 = 76 bytes. The length is passed explicitly because the string
    // constructor would otherwise stop at the first zero.
    EXPECT_EQ(list, std::string("Local:a.xml;1000;200?SchemaVersion=1.1.0\0file:///b.zip?SchemaVersion=2.0.0\0\0", 76));
    EXPECT_EQ(port.GetNumPortURLs(), 2u);
    EXPECT_EQ(port.GetPortURLInfo(1).url, "file:///b.zip");
    // An index past the end gives the standard exception, not a GenTL error code, so a caller that
    // needs a code has to check the index or translate.
    EXPECT_THROW(port.GetPortURLInfo(2), std::out_of_range);
}

TEST_F(DevicePortTest, ManifestIsReadOnceUntilTheCacheIsCleared)
{
    FakeDevice entry("D");
    entry.manifest = {manifestEntry("Local:a.xml;1000;200", 1, 0)};
    FakeDeviceModule& fake = deviceWith(entry);
    DevicePort& port = *fake.GetRemotePort();
    clearFakeTechnologyEvents();
    EXPECT_EQ(port.GetNumPortURLs(), 1u);
    EXPECT_EQ(port.GetNumPortURLs(), 1u);
    EXPECT_EQ(eventCount("D:DeviceGetURLs"), 1u);
    // The manifest grows after it has been cached. The port learns of the second entry once its
    // cache is cleared.
    changeFakeDevice("D", [](FakeDevice& device) { device.manifest.push_back(device.manifest.front()); });
    port.ClearURLInfoCache();
    EXPECT_EQ(port.GetNumPortURLs(), 2u);
    EXPECT_EQ(eventCount("D:DeviceGetURLs"), 2u);
}

TEST_F(DevicePortTest, EmptyManifestLeavesBufferAndSizeAndIsAskedAgain)
{
    FakeDeviceModule& fake = device("D");
    DevicePort& port = *fake.GetRemotePort();
    clearFakeTechnologyEvents();
    char buffer[4] = {'a', 'b', 'c', 'd'};
    size_t size = sizeof(buffer);
    port.GetPortURL(buffer, &size);
    EXPECT_EQ(size, sizeof(buffer));
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(port.GetNumPortURLs(), 0u);
    // An empty result is not kept as cached: GetPortURL and GetNumPortURLs each ask the
    // technology, which makes two events. A manifest that turns up later can thus be found without
    // clearing the cache.
    EXPECT_EQ(eventCount("D:DeviceGetURLs"), 2u);
}

// The fill of the URL cache used to take the global lock while GCGetPortURL held the port's reader lock, which a
// deleter holding the global lock waits for as writer.
TEST_F(DevicePortTest, URLQueryWithoutTheGlobalLockNeverWaitsForIt)
{
    FakeDevice entry("D");
    entry.manifest = {manifestEntry("Local:a.xml;1000;200", 1, 0)};
    FakeDeviceModule& fake = deviceWith(entry);
    DevicePort& port = *fake.GetRemotePort();
    // Declared outside the scope of the lock because the destructor of a std::async future waits
    // for its task. A query stuck on the global lock could never end if that lock were still held
    // then.
    std::future<size_t> query;
    std::future_status answered = std::future_status::timeout;
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        query = std::async(std::launch::async, [&] {
            port.GetAccessLock().lockRead();
            size_t size = 0;
            port.GetPortURL(nullptr, &size);
            port.GetAccessLock().unlock();
            return size;
        });
        // The result is stored here and asserted after the lock is released. The wait must happen
        // while this thread holds the lock, or a query that needs it would go unnoticed.
        answered = query.wait_for(kDeviceDeadline);
    }
    ASSERT_EQ(answered, std::future_status::ready);
    // "Local:a.xml;1000;200" and "?SchemaVersion=1.0.0" have 20 characters each, and two zero
    // bytes end the URL and the list: 20 + 20 + 2 = 42.
    EXPECT_EQ(query.get(), 42u);
}

} // namespace
} // namespace zv::test
