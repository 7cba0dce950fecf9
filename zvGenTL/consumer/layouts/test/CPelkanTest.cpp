/*
 * Drives the CPelkan driver against a scripted device and producer and checks what each interface
 * layout makes of it. A fixture test first calls prepareDevice with the layout, and where needed a
 * family and feature nodes, then sets registers or producer answers, and only then calls open,
 * since the driver is built from what the device holds at that point. Results are read back
 * through the component tree, the log, the producer's call counts or a thrown Ezv. The
 * parameterised suite near the end needs no device, as it calls a free function.
 */
#include "pelkanDriverFixture.h"

#include "base/Exceptions.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CGenICamFunc.h"
#include "gentlconsumer/CPelkanSFunc.h"
#include "gentlconsumer/CPelkanXFunc.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using treecalls::hasFlag;
using treecalls::readInt32;
using treecalls::readInt64;
using treecalls::writeInt32;
using treecalls::writeInt64;

// Positions of the entries within the statistics list, as passed to statistic(). They depend on
// the order in which the driver creates its entries.
constexpr uint32_t kLostImagesCount = 7;
constexpr uint32_t kRetransmitCount = 10;

// Resolves the handle anew on each call, going from the list to its first entry and then to the
// sibling at the index.
HOBJ statistic(const CPelkan& driver, uint32_t index)
{
    return treecalls::entryOf(treecalls::firstEntryOf(driver.GetStatisticsList()), index);
}

TEST_F(PelkanDriverTest, GenICamLayoutOpensWithOneSettingAndTheStatistic)
{
    DevicePelkan& device = prepareDevice(CPelkan::kLayoutGenICam);
    CPelkan& driver = open(device);
    EXPECT_NE(dynamic_cast<CGenICamFunc*>(driver.GetDeviceFuncObj()), nullptr);
    EXPECT_FALSE(driver.IsDeviceSpecificLayout());
    EXPECT_EQ(device.GetDriver(), static_cast<PelkanDriverView*>(&driver));
    EXPECT_TRUE(driver.IsWorkerRunning());

    const HOBJ hRecovered = driver.GetMissingPacketsRecovered();
    ASSERT_NE(hRecovered, INVALID_ID);
    // The low 16 bits of a handle hold the entry's index in its list, so the mask compares the
    // position alone and ignores the rest of the handle.
    EXPECT_EQ(hRecovered & 0xFFFFu, CPelkan::kStatisticsMissingPacketsRecovered);
    EXPECT_EQ(CComponentAccessor(hRecovered).getStringParam(pidName), "MissingPacketsRecovered");
    EXPECT_EQ(readInt64(hRecovered), 0);
    EXPECT_TRUE(hasFlag(hRecovered, cfReadAccess));
    EXPECT_FALSE(hasFlag(hRecovered, cfWriteAccess));

    // ADD_FAILURE is reached only if no exception came. The code and the text are both compared
    // because the same pair must reappear below through the C interface.
    try {
        driver.CreateSetting("Second", "");
        ADD_FAILURE() << "a second setting was created";
    } catch (const Ezv& error) {
        EXPECT_EQ(error.getErrorCode(), -2127);
        EXPECT_EQ(error.getErrorString(),
                  "The current interface layout does not support the creation of multiple settings");
    }
    // A refused call must leave no half-created setting behind, so the list is searched as well.
    EXPECT_EQ(CComponentAccessor(driver.GetSettingsList()).findComponent("Second", 0, 1), INVALID_ID);

    // The same through the method an application calls.
    const HOBJ hCreateSetting = treecalls::entryOf(treecalls::firstEntryOf(driver.GetMethodsList()), 3);
    // The method is found by position 3, so its name is asserted first; if the method list were
    // reordered, the test would stop here instead of calling a different method with these
    // arguments.
    ASSERT_EQ(CComponentAccessor(hCreateSetting).getStringParam(pidName), "CreateSetting@iss");
    // Zero-initialised, so the third record is passed without a type or value; only the first two
    // carry strings.
    ParamRecord records[3] = {};
    records[0].type = prtString;
    records[0].value.pcRep = const_cast<char*>("Second");
    records[1].type = prtString;
    records[1].value.pcRep = const_cast<char*>("Base");
    int64_t result = 0;
    // Two results are kept apart here: the return value 0 says that the call was carried out,
    // while the method's own failure, -2127, arrives in result.
    ASSERT_EQ(zvMethCall(hCreateSetting, records, 3, &result, 1), 0);
    EXPECT_EQ(result, -2127);
    int32_t lastCode = 0;
    char lastText[256] = {};
    // Has to hold the buffer's capacity before the call, because the function takes it by pointer
    // together with the buffer.
    size_t lastTextSize = sizeof(lastText);
    ASSERT_EQ(kelvaneGetLastError(&lastCode, lastText, &lastTextSize), 0);
    EXPECT_EQ(lastCode, -2127);
    EXPECT_STREQ(lastText, "The current interface layout does not support the creation of multiple settings");
    EXPECT_EQ(CComponentAccessor(driver.GetSettingsList()).findComponent("Second", 0, 1), INVALID_ID);

    closeDriver();
    // The device outlives the driver, so its back pointer must be cleared on closing.
    EXPECT_EQ(device.GetDriver(), nullptr);
}

TEST_F(PelkanDriverTest, UnsupportedLayoutThrowsAndLeavesTheDeviceDetached)
{
    // Layout 3 is the unsupported value: the exception has to come out of open itself, before the
    // fixture's m_pPelkan is set.
    DevicePelkan& device = prepareDevice(3);
    try {
        open(device);
        ADD_FAILURE() << "a driver was built for layout 3";
    } catch (const Ezv& error) {
        EXPECT_EQ(error.getErrorCode(), -2124);
        EXPECT_EQ(error.getErrorString(), "Unsupported interface layout");
    }
    EXPECT_EQ(m_pPelkan, nullptr);
    EXPECT_EQ(device.GetDriver(), nullptr);
    // Nothing of the failed driver keeps the device: a second driver opens it.
    writeInt32(test::entryOf(device, DeviceBase::eiInterfaceLayout), CPelkan::kLayoutGenICam);
    EXPECT_NO_THROW(open(device));
}

TEST_F(PelkanDriverTest, DeviceSpecificLayoutOnAnUnknownFamilyFallsBackToGenICam)
{
    // 0x10004 is 65540 in decimal, which is the number the error message below shows. Opening
    // still succeeds, with a deprecation notice and an error in the log and the GenICam function
    // object in place.
    DevicePelkan& device = prepareDevice(CPelkan::kLayoutDeviceSpecific, 0x10004);
    CPelkan& driver = open(device);
    EXPECT_NE(dynamic_cast<CGenICamFunc*>(driver.GetDeviceFuncObj()), nullptr);
    EXPECT_TRUE(logged('I', "CPelkan: The 'DeviceSpecific' interface layout has been declared deprecated"));
    EXPECT_TRUE(logged('E', "CPelkan: Unrecognized device type(65540) detected while device specific interface has "
                            "been selected. Using GenICam interface"));
}

TEST_F(PelkanDriverTest, DeviceSpecificLayoutTakesTheFactorysFunctionObject)
{
    DevicePelkan& device = prepareDevice(CPelkan::kLayoutDeviceSpecific, 0x10002);
    std::vector<uint32_t> families;
    CPelkan::Setup setup;
    // The factory records the family it is asked for and returns an empty pointer. The test thus
    // checks the call alone: exactly one request, carrying the device's own family 0x10002.
    setup.makeDeviceSpecificFunc = [&families](CDriver*, uint32_t family) {
        families.push_back(family);
        return std::unique_ptr<CGenTLFunc>();
    };
    open(device, setup);
    EXPECT_EQ(families, std::vector<uint32_t>{0x10002});
}

// The maker's families open in their classic layout: S for the standard models, X for the extended ones; the
// layout recommends its I/O list before "Info" and allows further settings.
TEST_F(PelkanDriverTest, DeviceSpecificLayoutOpensTheFamilysClassicLayout)
{
    // 0x10002 is expected to give the S object, while 0x10003 and 0x10009 share the X object
    // through the else branch below.
    for (const uint32_t family : {0x10002u, 0x10003u, 0x10009u}) {
        SCOPED_TRACE(family);
        // The sensor size and the transport-layer category the classic layouts need.
        const std::string nodes = integerXml("WidthMax", 0x200, "RO") + integerXml("HeightMax", 0x204, "RO") +
                                  integerXml("GevSCPSPacketSize", 0x208) +
                                  "<Category Name=\"TransportLayerControl\"><pFeature>GevSCPSPacketSize</pFeature>"
                                  "</Category>";
        DevicePelkan& device =
            prepareDevice(CPelkan::kLayoutDeviceSpecific, family, "1.0.0.0", nodes, {"TransportLayerControl"});
        // Backs the WidthMax node at 0x200 and, on the next line, HeightMax at 0x204. Both must
        // hold their values before open, where the classic layouts need the sensor size.
        setRegister32(0x200, 64);
        setRegister32(0x204, 48);
        try {
            open(device);
        } catch (const Ezv& error) {
            // Turns the exception into a message with text and code. FAIL also returns from the
            // test, so m_pPelkan is not dereferenced after a failed open.
            FAIL() << error.getErrorString() << " (" << error.getErrorCode() << ")";
        }
        CPelkan& driver = *m_pPelkan;
        if (family == 0x10002u)
            EXPECT_NE(dynamic_cast<CPelkanSFunc*>(driver.GetDeviceFuncObj()), nullptr);
        else
            EXPECT_NE(dynamic_cast<CPelkanXFunc*>(driver.GetDeviceFuncObj()), nullptr);
        EXPECT_TRUE(driver.IsDeviceSpecificLayout());
        std::vector<std::string> paths{"Setting", "Info", "Statistics"};
        // Inserts into the caller's list in place: "IOSubSystem" lands between "Setting" and
        // "Info", and the other entries keep their order.
        driver.AddRecommendedLists(paths);
        EXPECT_EQ(paths, (std::vector<std::string>{"Setting", "IOSubSystem", "Info", "Statistics"}));
        EXPECT_NO_THROW(driver.CreateSetting("Second", ""));
        EXPECT_NE(CComponentAccessor(driver.GetSettingsList()).findComponent("Second", 0, 1), INVALID_ID);
        closeDriver();
        // Gives the next family a fresh fixture. The last SetUp of the loop is matched by the
        // TearDown that the test framework runs after the body, so the two calls must stay paired
        // and in this order.
        TearDown();
        SetUp();
    }
}

// A request of each classic layout goes through the driver core and the layout's dispatch to the producer's
// stream, and comes back with the image the camera delivered.
TEST_F(PelkanDriverTest, ClassicLayoutsAcquireThroughTheProducersStream)
{
    for (const uint32_t family : {0x10002u, 0x10003u}) {
        SCOPED_TRACE(family);
        const std::string nodes = integerXml("WidthMax", 0x200, "RO") + integerXml("HeightMax", 0x204, "RO") +
                                  integerXml("GevSCPSPacketSize", 0x208) +
                                  "<Category Name=\"TransportLayerControl\"><pFeature>GevSCPSPacketSize</pFeature>"
                                  "</Category>";
        DevicePelkan& device =
            prepareDevice(CPelkan::kLayoutDeviceSpecific, family, "1.0.0.0", nodes, {"TransportLayerControl"});
        setRegister32(0x200, 64);
        setRegister32(0x204, 48);
        // The scripted answers are filed under the module ID of stream 0, so the same string must
        // be used for the buffer information and for deliverBuffer.
        const std::string stream = CScriptedProducerClient::streamModuleID(kPelkanDeviceID, 0);
        const auto bufferInfo = [&](int32_t command, const ScriptedValue& value) {
            client().setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, stream, command, value);
        };
        // One byte per pixel in Mono8, so 64 x 48 pixels fill 3072 bytes. Size, width, height and
        // format have to agree with each other and with the sensor registers above.
        bufferInfo(BUFFER_INFO_SIZE_FILLED, ScriptedValue::sizeT(64 * 48));
        bufferInfo(BUFFER_INFO_PAYLOADTYPE, ScriptedValue::sizeT(PAYLOAD_TYPE_IMAGE));
        bufferInfo(BUFFER_INFO_WIDTH, ScriptedValue::sizeT(64));
        bufferInfo(BUFFER_INFO_HEIGHT, ScriptedValue::sizeT(48));
        bufferInfo(BUFFER_INFO_PIXELFORMAT, ScriptedValue::uint64(kMono8));
        bufferInfo(BUFFER_INFO_PIXELFORMAT_NAMESPACE, ScriptedValue::uint64(PIXELFORMAT_NAMESPACE_PFNC_32BIT));
        CPelkan& driver = open(device);
        ASSERT_EQ(driver.ImageRequestSingle(0), 0);
        // Queued at the producer once the dispatch handed it over.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The request is handed over asynchronously, so deliverBuffer returns false until a buffer
        // is queued. The 30 second limit keeps a lost request from hanging the test; the wait
        // below then fails instead.
        while (!client().deliverBuffer(stream) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int requestNr = driver.ImageRequestWaitFor(10000, 0);
        // Asserted rather than expected, because the lines below read request 0 and unlock
        // requestNr.
        ASSERT_EQ(requestNr, 0);
        EXPECT_EQ(driver.GetRequest(0)->GetResult(), 0);
        EXPECT_EQ(client().callCount("DevOpenDataStream"), 1u);
        EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 1u);
        // The request is given back before the driver is closed.
        EXPECT_EQ(driver.ImageRequestUnlock(requestNr), 0);
        closeDriver();
        TearDown();
        SetUp();
    }
}

TEST_F(PelkanDriverTest, RequestInformationShowsWhatTheDeviceDelivers)
{
    open(prepareDevice(CPelkan::kLayoutGenICam));
    // Each row names an information entry and whether it should be visible; the flag tested below
    // is the inverse, cfInvisible.
    const struct
    {
        const char* name;
        bool shown;
    } rows[] = {{"FrameID", true},  {"ExposeStart_us", false}, {"ExposeTime_us", true},
                {"Gain_dB", true},  {"VideoChannel", false},   {"MissingData_pc", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HOBJ hEntry = requestInfoSwitch(row.name);
        ASSERT_NE(hEntry, INVALID_ID);
        EXPECT_EQ(hasFlag(hEntry, cfInvisible), !row.shown);
    }
}

TEST_F(PelkanDriverTest, RecoveredPacketsAddUpAndAResetOnlyResetsTheChannels)
{
    CPelkan& driver = open(prepareDevice(CPelkan::kLayoutGenICam));
    ProcHeadGenTLConsumer& first = makeDriverHead();
    first.m_packetsRecovered = 3;
    first.m_retransmitsIssued = 2;
    ProcHeadGenTLConsumer& second = makeDriverHead();
    // The second head keeps its default counters, so the totals stay at 3 + 0 = 3 recovered
    // packets and 2 + 0 = 2 retransmits. A driver that overwrote the totals instead of adding
    // would show 0.
    driver.UpdateDeviceSpecificStatistics(0, &first, 0);
    driver.UpdateDeviceSpecificStatistics(0, &second, 0);
    EXPECT_EQ(readInt64(driver.GetMissingPacketsRecovered()), 3);
    EXPECT_EQ(readInt64(statistic(driver, kRetransmitCount)), 2);

    writeInt32(statistic(driver, kLostImagesCount), 5);
    // A last argument of 1 asks for the reset, and no head is passed with it. The lost image count
    // of 5 and both totals must survive, so this call may not clear the statistics.
    driver.UpdateDeviceSpecificStatistics(0, nullptr, 1);
    EXPECT_EQ(readInt64(driver.GetMissingPacketsRecovered()), 3);
    EXPECT_EQ(readInt64(statistic(driver, kRetransmitCount)), 2);
    EXPECT_EQ(readInt32(statistic(driver, kLostImagesCount)), 5);
}

TEST_F(PelkanDriverTest, RecoveredPacketsStopAtTheLargestCount)
{
    CPelkan& driver = open(prepareDevice(CPelkan::kLayoutGenICam));
    // Starts one below the limit: adding 5 would overflow the signed 64-bit value, so the sum has
    // to be clamped to INT64_MAX rather than wrap to a negative count.
    writeInt64(driver.GetMissingPacketsRecovered(), INT64_MAX - 1);
    ProcHeadGenTLConsumer& head = makeDriverHead();
    head.m_packetsRecovered = 5;
    driver.UpdateDeviceSpecificStatistics(0, &head, 0);
    EXPECT_EQ(readInt64(driver.GetMissingPacketsRecovered()), INT64_MAX);
}

TEST_F(PelkanDriverTest, GenICamLayoutRecommendsNoIOSubSystem)
{
    CPelkan& driver = open(prepareDevice(CPelkan::kLayoutGenICam));
    // The counterpart of the classic layouts: with "Info" present as an insertion point, the list
    // must still come back unchanged.
    std::vector<std::string> paths{"Setting", "Info"};
    driver.AddRecommendedLists(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"Setting", "Info"}));
}

struct AutoLoadCase
{
    uint32_t family;
    const char* version;
    bool allowed;
};

// Has no fixture state; it only carries the parameter to the test below.
class SettingsAutoLoadTest : public ::testing::TestWithParam<AutoLoadCase>
{
};

TEST_P(SettingsAutoLoadTest, LegacyFirmwareOfTheOldFamilyLoadsNothing)
{
    EXPECT_EQ(IsSettingsAutoLoadAllowed(GetParam().family, GetParam().version), GetParam().allowed);
}

// Family and version both decide: "0.9.1" is refused for 0x20000 but allowed for 0x1000B. "10.0.1"
// guards against finding a leading zero version inside a larger number, and a bare "0" without
// further parts does not count as legacy.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsAutoLoadTest,
                         ::testing::Values(AutoLoadCase{0x20000, "0.9.1", false}, AutoLoadCase{0x20000, "10.0.1", true},
                                           AutoLoadCase{0x20000, "0", true}, AutoLoadCase{0x20000, "", true},
                                           AutoLoadCase{0x1000B, "0.9.1", true}));

} // namespace
} // namespace zv::test
