#include "driverframework/CDeviceFuncObj.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "capturingLogger.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

struct DefaultCase
{
    const char* name;
    std::function<int(CDeviceFuncObj&)> call;
    int expected;
};

class CDeviceFuncObjDefault : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(CDeviceFuncObjDefault, AnswersLikeADeviceWithoutTheFeature)
{
    TestDeviceHead head;
    EXPECT_EQ(GetParam().call(head), GetParam().expected);
}

int countOf(int (CDeviceFuncObj::*pQuery)(uint32_t&), CDeviceFuncObj& head, int expectedResult)
{
    uint32_t count = 0xDEAD;
    EXPECT_EQ((head.*pQuery)(count), expectedResult);
    return static_cast<int>(count);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CDeviceFuncObjDefault,
    ::testing::Values(
        DefaultCase{"StartAcquisition", [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::StartAcquisition(); },
                    -2127},
        DefaultCase{"StopAcquisition", [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::StopAcquisition(); },
                    -2127},
        DefaultCase{"UpdateFirmware", [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::UpdateFirmware(); },
                    -2126},
        DefaultCase{"VerifyFirmwareChecksum", [](CDeviceFuncObj& head) { return head.VerifyFirmwareChecksum(); },
                    -2126},
        DefaultCase{"DeviceControl",
                    [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::DeviceControl(dcAbort, nullptr, 0); }, 0},
        DefaultCase{"QueryDeviceOption", [](CDeviceFuncObj& head) { return head.QueryDeviceOption(); }, 0},
        DefaultCase{"OnDigitalInputsRead",
                    [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::OnDigitalInputsRead(INVALID_ID); }, 0},
        DefaultCase{"ExecuteDefectivePixelDataCommand",
                    [](CDeviceFuncObj& head) { return head.ExecuteDefectivePixelDataCommand(); }, 0},
        DefaultCase{"ReadDefectivePixelDataFromDevice",
                    [](CDeviceFuncObj& head) {
                        std::vector<int32_t> x;
                        std::vector<int32_t> y;
                        return head.ReadDefectivePixelDataFromDevice(x, y);
                    },
                    -2127},
        DefaultCase{"WriteDefectivePixelDataToDevice",
                    [](CDeviceFuncObj& head) { return head.WriteDefectivePixelDataToDevice({1}, {2}); }, -2127},
        DefaultCase{"DefectivePixelMaxCount",
                    [](CDeviceFuncObj& head) { return countOf(&CDeviceFuncObj::GetDefectivePixelMaxCount, head, 0); },
                    1024},
        DefaultCase{"DeviceSpecificDefectivePixelCount",
                    [](CDeviceFuncObj& head) {
                        return countOf(&CDeviceFuncObj::GetDeviceSpecificDefectivePixelCount, head, 0);
                    },
                    0},
        DefaultCase{"IsDefectivePixelDataWritable",
                    [](CDeviceFuncObj& head) { return head.IsDefectivePixelDataWritable() ? 1 : 0; }, 0},
        DefaultCase{"IsDefectivePixelDataSupportedStoresFalse",
                    [](CDeviceFuncObj& head) {
                        bool isWritable = true;
                        const bool isSupported = head.IsDefectivePixelDataSupported(&isWritable);
                        return (isSupported ? 1 : 0) + (isWritable ? 2 : 0);
                    },
                    0},
        DefaultCase{"IsDefectivePixelDataSupportedWithoutPointer",
                    [](CDeviceFuncObj& head) { return head.IsDefectivePixelDataSupported(nullptr) ? 1 : 0; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CDeviceFuncObj, IsTheDeviceStepOfAnUnidentifiedSensor)
{
    TestDeviceHead head;
    EXPECT_EQ(head.GetName(), "Device");
    EXPECT_EQ(head.GetSensorCode(), 0x11000u);
    EXPECT_EQ(head.GetTransferFormatProperty(), INVALID_ID);
    EXPECT_NE(dynamic_cast<CDeviceFuncObj::CDeviceFuncData*>(head.GetData(0)), nullptr);
}

class CDeviceFuncObjTree : public CAccessorTreeTest
{
protected:
    HOBJ addTestList(const std::string& name) { return CComponentAccessor(m_hTest).createList(name, 0, kReadWrite); }

    TestDeviceHead m_head;
};

TEST_F(CDeviceFuncObjTree, TransferPixelFormatIsRegisteredOnce)
{
    const HOBJ hList = addTestList("Device");
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(hList, 3);
    ASSERT_NE(hProp, INVALID_ID);
    EXPECT_EQ(hProp & 0xFFFFu, 3u);
    EXPECT_EQ(m_head.RegisterTransferPixelFormatProperty(hList, 5), hProp);
    EXPECT_EQ(elementCount(hList), 1u);
    EXPECT_EQ(nameOf(hProp), "PixelFormat");
    EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep, 7u);
    EXPECT_EQ(readInt(hProp), -1);
    EXPECT_EQ(dictionaryOf(hProp), (std::vector<std::pair<std::string, int32_t>>{{"Auto", -1}}));
    EXPECT_EQ(m_head.GetTransferFormatProperty(), hProp);
}

TEST_F(CDeviceFuncObjTree, TransferPixelFormatIsRegisteredAgainWhenItWasDeleted)
{
    const HOBJ hFirstList = addTestList("First");
    m_head.RegisterTransferPixelFormatProperty(hFirstList, 0);
    ASSERT_TRUE(CComponentAccessor(hFirstList).deleteList());
    const HOBJ hSecondList = addTestList("Second");
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(hSecondList, 0);
    EXPECT_TRUE(exists(hProp));
    EXPECT_EQ(listOf(hSecondList) & 0xFFFF0000u, hProp & 0xFFFF0000u);
}

TEST_F(CDeviceFuncObjTree, TransferFormatEntersEachFormatOnce)
{
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(addTestList("Device"), 0);
    m_head.AddTransferPixelFormat(ibpfMono8);
    m_head.AddTransferPixelFormat(ibpfMono8);
    m_head.AddTransferPixelFormat(ibpfMono16);
    EXPECT_EQ(dictionaryOf(hProp),
              (std::vector<std::pair<std::string, int32_t>>{{"Auto", -1}, {"Mono8", 1}, {"Mono16", 2}}));
}

TEST_F(CDeviceFuncObjTree, FormatOfferedBeforeThePropertyIsNeverEntered)
{
    m_head.AddTransferPixelFormat(ibpfMono16);
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(addTestList("Device"), 0);
    m_head.AddTransferPixelFormat(ibpfMono16);
    EXPECT_EQ(dictionaryOf(hProp), (std::vector<std::pair<std::string, int32_t>>{{"Auto", -1}}));
}

TEST_F(CDeviceFuncObjTree, ImageRequestTimeoutHasItsLimitsAndLooks)
{
    const HOBJ hProp = CDeviceFuncObj::RegisterImageRequestTimeoutProperty(addTestList("Device"), 2);
    EXPECT_EQ(hProp & 0xFFFFu, 2u);
    EXPECT_EQ(nameOf(hProp), "ImageRequestTimeout_ms");
    EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep, 7u);
    EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidFormatString), "%d ms");
    EXPECT_EQ(queryParam(hProp, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    EXPECT_EQ(queryParam(hProp, pidRepresentation).value.uintRep, static_cast<uint32_t>(crLogarithmic));
    EXPECT_EQ(readInt(hProp), 0);
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    const std::pair<int, int32_t> limits[] = {{-1, 2147483647}, {-2, 0}, {-3, 1}};
    for (const auto& [index, value] : limits) {
        ASSERT_EQ(zvPropGetVal(hProp, &view, index, 1), 0);
        EXPECT_EQ(slot.intVal, value) << "limit " << index;
    }
    slot.intVal = -1;
    EXPECT_NE(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0);
    EXPECT_NE(CComponentAccessor(hProp).getStringParam(pidDocString).find("A timeout of 0 never elapses."),
              std::string::npos);
}

int answerOne(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 1;
}

TEST_F(CDeviceFuncObjTree, CallbackOfASlotIsCreatedOnceAndDeletedWithTheHead)
{
    uint64_t hDigitalInputs = 0;
    {
        TestDeviceHead head;
        hDigitalInputs = head.CreateCallback(CDeviceFuncObj::TCallbackSlot::DigitalInputs, answerOne);
        EXPECT_EQ(head.CreateCallback(CDeviceFuncObj::TCallbackSlot::DigitalInputs, answerOne), hDigitalInputs);
        const uint64_t hAuxiliary = head.CreateCallback(CDeviceFuncObj::TCallbackSlot::Auxiliary, answerOne);
        EXPECT_NE(hAuxiliary, hDigitalInputs);
        const HOBJ hProp = addProp(addTestList("Inputs"), "DigitalInput", 1);
        EXPECT_EQ(zvCompAttachCallback(hProp, hDigitalInputs, 1), 0);
    }
    // The head deleted it: deleting it again fails.
    EXPECT_NE(zvCompDeleteCallback(hDigitalInputs, 1), 0);
}

class CDeviceFuncObjFirmwareTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_pDevice = makeTestDevice(m_hDeviceList, "S1");
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TestDriverWithHead<>>(*m_pDevice, config);
        // The tests count the messages of what they call, not those of the open.
        m_logger.clear();
    }

    void TearDown() override
    {
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    TestDeviceHead& head() { return m_pDriver->head(); }
    HOBJ firmwareList() const { return TestDriver::entryOfList(m_pDriver->GetSystemTemplate(), 4); }
    HOBJ firmwareEntry(uint32_t index) const { return TestDriver::entryOfList(firmwareList(), index); }
    std::vector<uint32_t> occupiedEntries() const
    {
        std::vector<uint32_t> indexes;
        for (uint32_t index = 0; index < 12; ++index) {
            if (exists(firmwareEntry(index))) {
                indexes.push_back(index);
            }
        }
        return indexes;
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriverWithHead<>> m_pDriver;
};

TEST_F(CDeviceFuncObjFirmwareTest, ListWithoutSwitchesHoldsMethodsListenersAndStatus)
{
    head().CreateFirmwareUpdateList(false, false, false);
    EXPECT_EQ(nameOf(firmwareList()), "FirmwareUpdate");
    EXPECT_EQ(queryParam(firmwareList(), pidFlags).value.uintRep & 0xFFu, 0x83u);
    EXPECT_EQ(CComponentAccessor(firmwareList()).getStringParam(pidDocString),
              "This list contains firmware update features");
    EXPECT_EQ(occupiedEntries(), (std::vector<uint32_t>{0, 1, 3, 4, 10}));
    EXPECT_EQ(nameOf(firmwareEntry(0)), "UpdateDeviceFirmware@i");
    EXPECT_EQ(nameOf(firmwareEntry(1)), "VerifyDeviceFirmwareChecksum@i");

    const HOBJ hStatus = firmwareEntry(10);
    EXPECT_EQ(nameOf(hStatus), "UpdateStatusMessage");
    EXPECT_EQ(CComponentAccessor(hStatus).readString(), "Idle");
    EXPECT_EQ(queryParam(hStatus, pidFlags).value.uintRep & 0xFFu, 0x5u);
    EXPECT_EQ(queryParam(hStatus, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
}

// The listener addresses start null: a text written into a pointer property could become an address that the
// update would call.
TEST_F(CDeviceFuncObjFirmwareTest, ListenerAddressesStartNull)
{
    head().CreateFirmwareUpdateList(false, false, false);
    const struct
    {
        uint32_t index;
        const char* pName;
        const char* pDocStart;
    } listeners[] = {{3, "ProgressListenerAddress", "The address of the progress listener function"},
                     {4, "ProgressListenerUserDataAddress", "The user data to pass to the progress listener"}};
    for (const auto& listener : listeners) {
        const HOBJ hProp = firmwareEntry(listener.index);
        EXPECT_EQ(nameOf(hProp), listener.pName);
        ZvValSlot slot{};
        slot.ptrVal = &slot;
        ZvValBufferView view{3, 1, &slot};
        ASSERT_EQ(zvPropGetVal(hProp, &view, 0, 1), 0);
        EXPECT_EQ(slot.ptrVal, nullptr) << listener.pName;
        EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep & 0xFFu, 0x17u);
        EXPECT_EQ(queryParam(hProp, pidVisibility).value.uintRep, static_cast<uint32_t>(cvInvisible));
        EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidDocString).rfind(listener.pDocStart, 0), 0u);
    }
}

struct SwitchCase
{
    const char* name;
    bool overrideSameVersion;
    bool downgrade;
    bool breakingChange;
    std::vector<uint32_t> switches;
};

class CDeviceFuncObjFirmwareSwitches : public CDeviceFuncObjFirmwareTest,
                                       public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(CDeviceFuncObjFirmwareSwitches, EachFlagAddsItsSwitch)
{
    head().CreateFirmwareUpdateList(GetParam().overrideSameVersion, GetParam().downgrade, GetParam().breakingChange);
    std::vector<uint32_t> expected = {0, 1, 3, 4};
    expected.insert(expected.end(), GetParam().switches.begin(), GetParam().switches.end());
    expected.push_back(10);
    EXPECT_EQ(occupiedEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, CDeviceFuncObjFirmwareSwitches,
                         ::testing::Values(SwitchCase{"OverrideSameVersion", true, false, false, {8}},
                                           SwitchCase{"Downgrade", false, true, false, {9}},
                                           SwitchCase{"BreakingChange", false, false, true, {7}},
                                           SwitchCase{"All", true, true, true, {7, 8, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDeviceFuncObjFirmwareTest, SwitchesAreGuruBooleans)
{
    head().CreateFirmwareUpdateList(true, true, true);
    const struct
    {
        uint32_t index;
        const char* pName;
        int32_t value;
    } switches[] = {{7, "ForceBreakingChange", 0}, {8, "ForceOverrideSameVersion", 1}, {9, "ForceDowngrade", 0}};
    for (const auto& expected : switches) {
        const HOBJ hProp = firmwareEntry(expected.index);
        EXPECT_EQ(nameOf(hProp), expected.pName);
        EXPECT_EQ(readInt(hProp), expected.value) << expected.pName;
        EXPECT_EQ(dictionaryOf(hProp), (std::vector<std::pair<std::string, int32_t>>{{"No", 0}, {"Yes", 1}}));
        EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep & 0xFFu, 0x7u);
        EXPECT_EQ(queryParam(hProp, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
        EXPECT_EQ(queryParam(hProp, pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
    }
}

TEST_F(CDeviceFuncObjFirmwareTest, MethodsOfAHeadWithoutFirmwareUpdateAnswerNotImplemented)
{
    head().CreateFirmwareUpdateList(false, false, false);
    EXPECT_EQ(callMethod(firmwareEntry(0)), -2126);
    EXPECT_EQ(head().m_firmwareUpdateCount, 1);
    EXPECT_EQ(callMethod(firmwareEntry(1)), -2126);
}

TEST_F(CDeviceFuncObjFirmwareTest, TrampolineRefusesARecordThatIsNoPointer)
{
    ParamRecord record{};
    record.type = prtInt;
    record.value.ptrRep = &head();
    EXPECT_EQ(DeviceUpdateFirmwareCall(INVALID_ID, INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(DeviceDigitalInputsReadCall(INVALID_ID, INVALID_ID, &record, 1, nullptr, 0), -2111);
    record.type = prtPointer;
    record.value.ptrRep = nullptr;
    EXPECT_EQ(DeviceUpdateFirmwareCall(INVALID_ID, INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(DeviceVerifyFirmwareChecksumCall(INVALID_ID, INVALID_ID, nullptr, 0, nullptr, 0), -2111);
    EXPECT_EQ(head().m_firmwareUpdateCount, 0);
    EXPECT_TRUE(head().m_digitalInputsRead.empty());
}

TEST_F(CDeviceFuncObjFirmwareTest, ThrowingOperationGivesItsCodeLastErrorAndOneLine)
{
    head().CreateFirmwareUpdateList(false, false, false);
    head().m_error.emplace("flash failed", -2136);
    EXPECT_EQ(callMethod(firmwareEntry(0)), -2136);
    int32_t code = 0;
    char text[256] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    EXPECT_EQ(code, -2136);
    EXPECT_STREQ(text, "flash failed");
    const std::vector<std::string> messages = m_logger.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("EObjectHandlerCall(", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("flash failed"), std::string::npos);
}

// A device end whose firmware operations fail with an exception from outside the system's family.
class ForeignThrowingFirmwareHead : public TestDeviceHead
{
public:
    explicit ForeignThrowingFirmwareHead(CDriver* pDriver) : TestDeviceHead(pDriver) {}
    int UpdateFirmware() override { throw std::regex_error(std::regex_constants::error_paren); }
    int VerifyFirmwareChecksum() override { throw std::bad_alloc(); }
};

struct ForeignExceptionCase
{
    const char* name;
    uint32_t methodIndex;
    std::string text;
};

class CDeviceFuncObjForeignException : public CDeviceListTest,
                                       public ::testing::WithParamInterface<ForeignExceptionCase>
{
};

// Such an exception used to reach the property tree's frame as an unexpected failure without any status.
TEST_P(CDeviceFuncObjForeignException, FirmwareMethodEndsAsFailedExecutionWithItsText)
{
    CCapturingLogger logger;
    const std::unique_ptr<DeviceBase> pDevice = makeTestDevice(m_hDeviceList, "S1");
    TestDriverConfig config;
    config.pLogWriter = &logger;
    TestDriverWithHead<ForeignThrowingFirmwareHead> driver(*pDevice, config);
    driver.head().CreateFirmwareUpdateList(false, false, false);
    logger.clear();
    const HOBJ hList = TestDriver::entryOfList(driver.GetSystemList(), 4);
    EXPECT_EQ(callMethod(TestDriver::entryOfList(hList, GetParam().methodIndex)), -2136);
    int32_t code = 0;
    char text[256] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    EXPECT_EQ(code, -2136);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(CComponentAccessor(TestDriver::entryOfList(hList, 10)).readString(), GetParam().text);
    const std::vector<std::string> messages = logger.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("EObjectHandlerCall(", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(GetParam().text), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CDeviceFuncObjForeignException,
    ::testing::Values(ForeignExceptionCase{"Update", 0, std::regex_error(std::regex_constants::error_paren).what()},
                      ForeignExceptionCase{"Verification", 1, std::bad_alloc().what()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDeviceFuncObjFirmwareTest, DigitalInputCallbackReachesTheHeadWithTheReadProperty)
{
    const HOBJ hList = CComponentAccessor(m_hDeviceList).createList("Inputs", 0, kReadWrite);
    const HOBJ hInput = addProp(hList, "DigitalInput", 1);
    const uint64_t hCallback =
        head().CreateCallback(CDeviceFuncObj::TCallbackSlot::DigitalInputs, &DeviceDigitalInputsReadCall);
    ASSERT_EQ(zvCompAttachCallback(hInput, hCallback, 1), 0);
    readInt(hInput);
    EXPECT_EQ(head().m_digitalInputsRead, std::vector<HOBJ>{hInput});
}

} // namespace
} // namespace zv::test
