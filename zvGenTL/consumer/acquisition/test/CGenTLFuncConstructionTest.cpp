/*
 * Checks how the function object is built on a device of a scripted GenTL producer, and how it is
 * torn down again: opening, reading the description, binding features, deriving time stamp rate
 * and sensor code, and starting the event listener. A test scripts the description and the
 * producer's answers first, then sets up the device and calls construct(), or build() for both in
 * one go; answers changed after that come too late for the constructor. Results are read from the
 * object, the device's properties, the registers written and the log lines. The tables at the end
 * of the parameterised groups hold the expected values, with the test's name as first field.
 */
#include "genTLFuncFixture.h"

#include "base/Exceptions.h"
#include "gentlconsumer/productModelTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// The description is scripted, so only the open can fail. The exception carries everything: its
// own code -2140, the requested access and the producer's text with the producer's code -1005. The
// catch block is used because both code and text are checked.
TEST_F(GenTLFuncTest, RefusedOpenThrowsAccessDeniedWithTheProducerTextAndLogsNothing)
{
    script(describe());
    prepare(makeInfo());
    client().injectError("IFOpenDevice", 1, GC_ERR_ACCESS_DENIED, "held by another host");
    try {
        construct();
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2140);
        EXPECT_EQ(e.getErrorString(), "Failed to obtain the desired access(Control): GenTL producer reported: 'held by "
                                      "another host'(-1005)");
    }
    // The streamed part is evaluated only when the expectation fails, which means there is at
    // least one message for front() to return.
    EXPECT_TRUE(m_log.messages().empty()) << m_log.messages().front();
}

// No description is scripted here, so the open succeeds and the read after it fails. The
// constructor has to close the device itself, because no destructor runs for an object that was
// never completed.
TEST_F(GenTLFuncTest, MissingDescriptionThrowsAndClosesTheDeviceForTheNextOpen)
{
    DevicePelkan& device = prepare(makeInfo());
    try {
        construct();
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        EXPECT_EQ(e.getErrorString(), "Failed to read description data from device");
    }
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    EXPECT_EQ(messages('E'), std::vector<std::string>{"CGenTLFunc: ERROR: Failed to read description data from device"
                                                      "(-2124)\n"});
    // Opening again with another access and reading the granted access back shows that the failed
    // construction left nothing open. The test closes the device itself, as no function object
    // exists to do it.
    ASSERT_EQ(device.Open(DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    EXPECT_EQ(readInt(entryOf(device, DevicePelkan::eiGrantedAccess)), DEVICE_ACCESS_READONLY);
    device.Close();
}

// A producer that answers the description read short: the open fails, and its line names the port and the sizes.
TEST_F(GenTLFuncTest, ShortDescriptionReadFailsTheOpenNamingThePort)
{
    script(describe());
    DevicePelkan& device = prepare(makeInfo());
    // The producer reports 100 bytes for a description that is longer. The size is compared with
    // the expected one, so a truncated text does not reach the parser unnoticed.
    client().setReadReport(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, 100);
    EXPECT_THROW(construct(), EInternalError);
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    // The device's own log.
    const std::vector<std::string> lines = logLinesWith("ReadDescriptionDataFromDevice: ERROR The remote device port "
                                                        "of device " +
                                                        std::string(kPelkanDeviceID));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("delivered 100 of the "), std::string::npos) << lines.front();
}

// The text is delivered in full but is no complete XML element, so reading succeeds and the node
// map refuses it. The GenApi exception must come out as EInternalError, with the device closed.
TEST_F(GenTLFuncTest, DescriptionRefusedByTheNodeMapBecomesAnInternalError)
{
    script("<RegisterDescription");
    DevicePelkan& device = prepare(makeInfo());
    EXPECT_THROW(construct(), EInternalError);
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    ASSERT_FALSE(messages('E').empty());
    // The number in the parentheses may be any, so the check does not depend on where in the
    // source the line is logged.
    EXPECT_TRUE(std::regex_search(messages('E').front(), std::regex(R"(^CGenTLFunc\([0-9]+\): GenApi exception: )")))
        << messages('E').front();
}

// The change-handler method calls into the adapter: a construction that fails after registering it removes it.
TEST_F(GenTLFuncTest, FailureAfterTheStubRegistrationRemovesTheStub)
{
    // The sensor name lies at an address the device does not have, so reading it throws late in
    // the construction, when the stub is already registered.
    script(describe({}, "<StringReg Name=\"SensorName\"><Address>0x20000</Address><Length>16</Length><AccessMode>RO"
                        "</AccessMode><pPort>Device</pPort></StringReg>"));
    DetectedDeviceInfo info = makeInfo();
    // A model that no product table knows, so that the sensor name is really asked for and its
    // read can fail.
    info.model = "Cam 9";
    DevicePelkan& device = prepare(info);
    // Taken after the device is prepared and before the construction, so the comparison of the
    // whole list covers exactly what the constructor added and removed.
    const std::vector<std::string> before = driverCallbackNames();
    EXPECT_THROW(construct(), Ezv);
    EXPECT_EQ(driverCallbackNames(), before);
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
}

struct AccessCase
{
    const char* name;
    int32_t desiredAccess;
    GenApi::EAccessMode portMode;
    // How many writes to the acquisition stop register the construction is expected to make.
    size_t stopWrites;
};

class GenTLFuncAccessTest : public GenTLFuncTest, public ::testing::WithParamInterface<AccessCase>
{
};

// Read access leaves the remote port read-only, so no stop command can be written. With control or
// exclusive access the port is read-write, and exactly one stop is sent, which ends an acquisition
// still running on the device.
TEST_P(GenTLFuncAccessTest, GrantedAccessSetsThePortModeAndTheInitialStop)
{
    script(describe());
    DevicePelkan& device = makeDevice(makeInfo());
    device.UpdateDescriptionFileLocations();
    // The access must be set before the constructor opens the device. That is why the device is
    // set up step by step here instead of through prepare().
    writeInt(entryOf(device, DevicePelkan::eiDesiredAccess), GetParam().desiredAccess);
    prepareDriver(device);
    TestGenTLFunc& func = construct();
    EXPECT_EQ(func.GetRemoteDevicePort()->GetAccessMode(), GetParam().portMode);
    EXPECT_EQ(writesAt(kAcquisitionStopAddress).size(), GetParam().stopWrites);
}

INSTANTIATE_TEST_SUITE_P(Cases, GenTLFuncAccessTest,
                         ::testing::Values(AccessCase{"Read", DEVICE_ACCESS_READONLY, GenApi::RO, 0},
                                           AccessCase{"Control", DEVICE_ACCESS_CONTROL, GenApi::RW, 1},
                                           AccessCase{"Exclusive", DEVICE_ACCESS_EXCLUSIVE, GenApi::RW, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The handler's failure is the same in both cases; only the switch differs. Off turns it into 0,
// on passes -2122 to the caller.
struct LowLevelErrorCase
{
    const char* name;
    int32_t reportLowLevelErrors;
    int handlerResult;
};

class GenTLFuncLowLevelErrorTest : public GenTLFuncTest, public ::testing::WithParamInterface<LowLevelErrorCase>
{
};

// A property without a node behind it makes the change handler fail; only with the switch on the failure is its result.
TEST_P(GenTLFuncLowLevelErrorTest, SwitchDecidesWhetherHandlerErrorsAreReturned)
{
    script(describe());
    DevicePelkan& device = makeDevice(makeInfo());
    device.UpdateDescriptionFileLocations();
    writeInt(entryOf(device, DevicePelkan::eiReportLowLevelErrors), GetParam().reportLowLevelErrors);
    prepareDriver(device);
    TestGenTLFunc& func = construct();
    // The serial number is a property of the device list and has no feature node, which makes it a
    // simple way to provoke the handler's failure.
    EXPECT_EQ(func.GetGenICamAdapter()->OnPropertyChanged(static_cast<int>(entryOf(device, DeviceBase::eiSerial))),
              GetParam().handlerResult);
}

INSTANTIATE_TEST_SUITE_P(Cases, GenTLFuncLowLevelErrorTest,
                         ::testing::Values(LowLevelErrorCase{"Off", 0, 0}, LowLevelErrorCase{"On", 1, -2122}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NotImplementedCase
{
    const char* name;
    const char* deviceID;
    uint32_t family;
    bool isShown;
};

class GenTLFuncNotImplementedTest : public GenTLFuncTest, public ::testing::WithParamInterface<NotImplementedCase>
{
};

// The flag shows in the features the adapter lists for a category that holds a not-implemented one.
TEST_P(GenTLFuncNotImplementedTest, DeviceIDAndFamilyDecideOnNotImplementedFeatures)
{
    // The same ID has to go to the producer, the scripted description and the device information.
    // If one differed, the constructor would open a device that has no description.
    const std::string deviceID = GetParam().deviceID;
    client().addDevice(kPelkanInterfaceID, deviceID);
    // "Hidden" takes its implemented state from "Zero", whose value is 0, so it counts as not
    // implemented. The root category holds it next to "Width": two features when such nodes are
    // shown, one when they are left out.
    script(describe({},
                    "<Integer Name=\"Zero\"><Value>0</Value></Integer><Integer Name=\"Hidden\"><pIsImplemented>"
                    "Zero</pIsImplemented><Value>3</Value></Integer>",
                    {"Width", "Hidden"}),
           deviceID);
    DetectedDeviceInfo info = makeInfo();
    info.deviceID = deviceID;
    info.deviceFamily = GetParam().family;
    TestGenTLFunc& func = build(info);
    GenApi::FeatureList_t features;
    ASSERT_NE(func.GetGenICamAdapter()->CreateListFromCategoryPrecondition("Root", features), nullptr);
    EXPECT_EQ(features.size(), GetParam().isShown ? 2u : 1u);
}

// "gvs" counts only at the start of the ID and in either case, so "gvS-1" hides the feature and
// "abc-gvs" shows it. The other two marks are found in the middle of an ID as well. The last case
// repeats "abc-gvs" with a known family, which is then enough to hide it.
INSTANTIATE_TEST_SUITE_P(Cases, GenTLFuncNotImplementedTest,
                         ::testing::Values(NotImplementedCase{"GvsAtStart", "GVS-1", 0, false},
                                           NotImplementedCase{"GvsLowerCase", "gvS-1", 0, false},
                                           NotImplementedCase{"GvsLater", "abc-gvs", 0, true},
                                           NotImplementedCase{"Nerra", "cam_zvNERRA_1", 0, false},
                                           NotImplementedCase{"KrvCa", "x-KRV_CA-7", 0, false},
                                           NotImplementedCase{"KnownFamily", "abc-gvs", 0x1000B, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The complete good case: all that the description offers is bound, an absent optional feature
// such as the source selector stays invalid without a warning, and destruction undoes the
// construction.
TEST_F(GenTLFuncTest, ConstructionBindsTheFeaturesAndStartsTheEventListener)
{
    script(describe({}, intRegXml("FrameCountReg", 0x30) +
                            "<Integer Name=\"AcquisitionFrameCount\"><pValue>FrameCountReg</pValue></Integer>"));
    // 1000000 ticks per second divided by 1000000 microseconds gives the 1.0 expected below.
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                     DEVICE_INFO_TIMESTAMP_FREQUENCY, ScriptedValue::uint64(1000000));
    DevicePelkan& device = prepare(makeInfo());
    TestGenTLFunc& func = construct();
    EXPECT_TRUE(func.GetMandatoryFeatures().IsComplete());
    EXPECT_TRUE(func.GetMultiFrameEntry().IsValid());
    EXPECT_TRUE(func.GetSingleFrameEntry().IsValid());
    EXPECT_TRUE(func.GetAcquisitionFrameCount().IsValid());
    EXPECT_FALSE(func.GetSourceSelector().IsValid());
    EXPECT_TRUE(messages('W').empty()) << messages('W').front();
    EXPECT_EQ(func.GetTimestampTicksPerMicrosecond(), 1.0);
    EXPECT_EQ(messages('I'), std::vector<std::string>{"LogPixelFormatHashTable: Current pixel format hash table "
                                                      "content: Mono8, Mono10.\n"});
    // The handle is kept in a local variable because it is needed once more after the function
    // object is gone.
    const HOBJ hStub = func.GetPropertyChangedStub();
    ASSERT_TRUE(exists(hStub));
    EXPECT_EQ(nameOf(hStub).rfind("GenICamPropertyChangedStub", 0), 0u) << nameOf(hStub);
    ASSERT_TRUE(func.GetRemoteDeviceEvent());
    EXPECT_TRUE(func.GetRemoteDeviceEvent()->IsUsable());
    EXPECT_TRUE(func.GetEventListenerThread().isRunning());
    // Destroying the object must close the device and remove the stub, since the stub calls into
    // an adapter that no longer exists.
    m_pFunc.reset();
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    EXPECT_FALSE(exists(hStub));
}

// A producer without this event is no reason to fail the construction. The event object exists but
// is not usable, and the listener does not start for it.
TEST_F(GenTLFuncTest, RefusedRemoteDeviceEventLeavesTheListenerStopped)
{
    script(describe());
    client().injectError("GCRegisterEvent", 0, GC_ERR_NOT_IMPLEMENTED);
    TestGenTLFunc& func = build();
    ASSERT_TRUE(func.GetRemoteDeviceEvent());
    EXPECT_FALSE(func.GetRemoteDeviceEvent()->IsUsable());
    EXPECT_FALSE(func.GetEventListenerThread().isRunning());
    // A later start by hand must have no effect either. The single registration call counted below
    // shows that the start does not try to register again.
    func.StartEventListenerThread();
    EXPECT_FALSE(func.GetEventListenerThread().isRunning());
    EXPECT_EQ(client().callCount("GCRegisterEvent"), 1u);
}

// The name given to describe() is left out of the description. The construction goes on, and one
// warning names the feature together with the reason.
TEST_F(GenTLFuncTest, MissingMandatoryFeatureIsReportedAsWarning)
{
    script(describe({"PayloadSize"}));
    TestGenTLFunc& func = build();
    EXPECT_FALSE(func.GetMandatoryFeatures().IsComplete());
    std::vector<std::string> reports;
    // Other warnings may be logged as well, so only the lines on mandatory features are collected
    // and compared.
    for (const std::string& line : messages('W'))
        if (line.find("mandatory") != std::string::npos)
            reports.push_back(line);
    EXPECT_EQ(reports, std::vector<std::string>{"CGenTLFunc: At least one mandatory feature is missing! This applies "
                                                "to the following feature(s): PayloadSize(Feature 'PayloadSize' is "
                                                "not available). \n"});
}

// Without the feature there are no formats to list, so the table stays empty and its information
// line is not logged at all. The feature is recorded as missing instead.
TEST_F(GenTLFuncTest, MissingPixelFormatGivesAnEmptyTable)
{
    script(describe({"PixelFormat"}));
    TestGenTLFunc& func = build();
    EXPECT_TRUE(func.GetPixelFormatHashTable().empty());
    EXPECT_EQ(func.GetMandatoryFeatures().m_missing.count("PixelFormat"), 1u);
    EXPECT_TRUE(messages('I').empty());
}

// ---- Time stamp frequency ----

struct TimestampCase
{
    const char* name;
    const char* flavour;
    // 0: the producer does not answer the query.
    uint64_t reportedFrequency;
    // The tick frequency node; empty for none.
    std::string tickNode;
    // Frequency in hertz divided by one million.
    double ticksPerMicrosecond;
    bool isQueryErrorLogged;
    bool isWarned;
    // A part of another error line expected.
    const char* otherError;
};

class GenTLFuncTimestampTest : public GenTLFuncTest, public ::testing::WithParamInterface<TimestampCase>
{
};

// Three sources are tried in order: the producer's device information, the tick frequency node,
// and last the assumption of nanoseconds, which is 1000 ticks per microsecond and comes with a
// warning.
TEST_P(GenTLFuncTimestampTest, TicksPerMicrosecond)
{
    const TimestampCase& c = GetParam();
    useProducer(c.flavour);
    if (c.reportedFrequency != 0)
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                         DEVICE_INFO_TIMESTAMP_FREQUENCY, ScriptedValue::uint64(c.reportedFrequency));
    script(describe({}, c.tickNode));
    // The register holds 1000000000, which also gives 1000.0. The node and the fallback therefore
    // agree in value, and only the warning tells which of them was used.
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kTickFrequencyAddress,
                          littleEndian(1000000000u));
    TestGenTLFunc& func = build();
    EXPECT_EQ(func.GetTimestampTicksPerMicrosecond(), c.ticksPerMicrosecond);
    size_t queryErrors = 0;
    size_t otherErrors = 0;
    for (const std::string& line : messages('E')) {
        // Matches the beginning of the line only, because the text after it depends on the
        // producer. A line counted here is not counted as the other error too.
        if (line.rfind("CGenTLFunc: ERROR while calling pDevGetInfo_( m_pDevicePelkan->GetDeviceHandle(), "
                       "GenTL::DEVICE_INFO_TIMESTAMP_FREQUENCY, &dataType, &timestampFreq, &bufSize ): ",
                       0) == 0)
            ++queryErrors;
        else if (c.otherError != nullptr && line.find(c.otherError) != std::string::npos)
            ++otherErrors;
    }
    EXPECT_EQ(queryErrors, c.isQueryErrorLogged ? 1u : 0u);
    EXPECT_EQ(otherErrors, c.otherError != nullptr ? 1u : 0u);
    const std::vector<std::string> expectedWarnings =
        c.isWarned ? std::vector<std::string>{"CGenTLFunc: WARNING: Could not obtain correct timestamp frequency "
                                              "value. Calculated frame rate and timestamps in us might not be "
                                              "correct. Assuming nanoseconds will be delivered by the producer.\n"}
                   : std::vector<std::string>{};
    // Compares all warnings, so a case without a warning also fails when some unrelated one
    // appears.
    EXPECT_EQ(messages('W'), expectedWarnings);
}

const std::string kTickNode = intRegXml("TickReg", kTickFrequencyAddress, "RO") +
                              "<Integer Name=\"GevTimestampTickFrequency\"><pValue>TickReg</pValue></Integer>";

// 125000000 from the producer gives 125.0 directly. A query that fails is logged as an error, yet
// no warning follows as long as the node supplies a value. The value -5 must not be taken for a
// large unsigned number; it counts as no frequency and leads to the fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenTLFuncTimestampTest,
    ::testing::Values(TimestampCase{"ReportedByTheProducer", "own", 125000000, "", 125.0, false, false, nullptr},
                      TimestampCase{"QueryFailsThenTheNode", "own", 0, kTickNode, 1000.0, true, false, nullptr},
                      TimestampCase{"OlderProducerWithoutTheNode", "v13", 0, "", 1000.0, false, true, nullptr},
                      TimestampCase{"OlderProducerWithTheNode", "v13", 0, kTickNode, 1000.0, false, false, nullptr},
                      // A register the device does not have: the read throws, and the fallback follows all the same.
                      TimestampCase{
                          "NodeReadThrows", "v13", 0,
                          intRegXml("TickReg", 0x20000, "RO") +
                              "<Integer Name=\"GevTimestampTickFrequency\"><pValue>TickReg</pValue></Integer>",
                          1000.0, false, true, "Calculated frame rate and timestamps in us might not be correct"},
                      TimestampCase{"NegativeNodeValueIsNoFrequency", "v13", 0,
                                    "<Integer Name=\"GevTimestampTickFrequency\"><Value>-5</Value></Integer>", 1000.0,
                                    false, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Sensor identification ----

struct SensorCase
{
    const char* name;
    std::string product;
    // The "SensorName" value; empty: no such node.
    std::string sensorName;
    uint32_t sensorCode;
};

class GenTLFuncSensorTest : public GenTLFuncTest, public ::testing::WithParamInterface<SensorCase>
{
};

// The sensor name node is added only when the case has a name, so an empty one stands for a device
// without the feature and not for an empty value.
TEST_P(GenTLFuncSensorTest, SensorCodeFromProductThenSensorName)
{
    const SensorCase& c = GetParam();
    std::string extra;
    if (!c.sensorName.empty()) {
        extra = "<StringReg Name=\"SensorName\"><Address>" + std::to_string(kSensorNameAddress) +
                "</Address><Length>16</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></StringReg>";
    }
    script(describe({}, extra));
    // The register is declared with 16 bytes, so the name is filled up with zeros to that length.
    // Names in the table may have at most 16 characters, as the subtraction is unsigned.
    if (!c.sensorName.empty())
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kSensorNameAddress,
                              c.sensorName + std::string(16 - c.sensorName.size(), '\0'));
    DetectedDeviceInfo info = makeInfo();
    info.model = c.product;
    EXPECT_EQ(build(info).GetSensorCode(), c.sensorCode);
}

// A known name such as ICX424 gives its own code. An unknown name, a missing node, or a product
// name that is just a prefix all end at 0x11000.
INSTANTIATE_TEST_SUITE_P(Cases, GenTLFuncSensorTest,
                         ::testing::Values(SensorCase{"OtherMakerWithKnownSensor", "Cam 9", "ICX424", 0x20010007},
                                           SensorCase{"OtherMakerWithUnknownSensor", "Cam 9", "ICX999", 0x11000},
                                           SensorCase{"OtherMakerWithoutSensorName", "Cam 9", "", 0x11000},
                                           SensorCase{"MakersModelByItsSensorName", "zvArdex3-X024cC", "ICX424",
                                                      0x20010007},
                                           SensorCase{"PrefixOnly", "zvPelkan-", "", 0x11000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A model of a product line's table decides the sensor; its sensor name is not asked then.
TEST_F(GenTLFuncTest, ModelOfTheTableWinsOverTheSensorName)
{
    script(describe({}, "<StringReg Name=\"SensorName\"><Address>" + std::to_string(kSensorNameAddress) +
                            "</Address><Length>16</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
                            "</StringReg>"));
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kSensorNameAddress,
                          std::string("ICX424") + std::string(10, '\0'));
    DetectedDeviceInfo info = makeInfo();
    info.model = "zvArdex3-X024cC";
    TestGenTLFunc& func = build(info);
    // Confirms first that the sensor name alone leads to 0x20010007. Only then does the different
    // code further down prove that the table decided.
    ASSERT_EQ(func.GetSensorCode(), 0x20010007u);
    // The prefix "zvArdex3-" is taken off the model, and the rest, "X024cC", matches "*024cC" with
    // the star standing for the X.
    const std::vector<ProductModelGroup> table = {{"zvArdex3-", {{"*024cC", 0x20050002}}}};
    // Put back to unidentified, so that the code found during the construction cannot influence
    // the second pass.
    func.SetSensorCode(CDeviceFuncObj::kUnidentifiedSensor);
    func.UpdateSensorFromSensorName(table);
    EXPECT_EQ(func.GetSensorCode(), 0x20050002u);
}

// ---- Statistics file ----

struct StatisticsNameCase
{
    const char* name;
    const char* serial;
    const char* fileName;
};

class RemoteDeviceStatisticsFileNameTest : public ::testing::TestWithParam<StatisticsNameCase>
{
};

// Needs no device, as the name is computed from the serial number alone.
TEST_P(RemoteDeviceStatisticsFileNameTest, StaysInTheLogDirectory)
{
    EXPECT_EQ(RemoteDeviceStatisticsFileName(GetParam().serial), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteDeviceStatisticsFileNameTest,
                         ::testing::Values(StatisticsNameCase{"Plain", "SER1", "statistics.SER1.txt"},
                                           StatisticsNameCase{"ParentPath", "../x", "statistics...@x.txt"},
                                           StatisticsNameCase{"Separators", "a/b\\c:d", "statistics.a@b@c@d.txt"},
                                           StatisticsNameCase{"DotsOnly", "..", "statistics.@@.txt"},
                                           StatisticsNameCase{"Empty", "", "statistics..txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenTLFuncTest, StatisticsOfASerialWithSeparatorsStayInTheLogDirectory)
{
    script(describe());
    DetectedDeviceInfo info = makeInfo();
    info.serial = "../../escaped";
    build(info);
    // The file is looked for after the object is destroyed, by which time the statistics have been
    // written.
    m_pFunc.reset();
    EXPECT_TRUE(std::filesystem::exists(m_logDirectory + "/statistics...@..@escaped.txt"));
    // Two levels above the log directory is where the serial would lead if its separators were
    // kept.
    EXPECT_FALSE(std::filesystem::exists(m_logDirectory + "/../../escaped.txt"));
}

} // namespace
} // namespace zv::test
