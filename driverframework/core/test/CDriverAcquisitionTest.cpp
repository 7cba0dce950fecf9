#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "base/Exceptions.h"
#include "capturingLogger.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/FirmwareUpdateInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

std::vector<std::string> errorLinesWith(const CCapturingLogger& logger, const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& message : logger.messages()) {
        if (message.find(text) != std::string::npos) {
            lines.push_back(message);
        }
    }
    return lines;
}

class CDriverAcquisitionTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_pDevice = makeTestDevice(m_hDeviceList, "S1");
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TestDriverWithHead<>>(*m_pDevice, config);
        m_pDriver->RegisterAcquisitionMethods();
        // The tests count the messages of what they call, not those of the open.
        m_logger.clear();
    }

    void TearDown() override
    {
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    HOBJ method(uint32_t index) const { return entry(m_pDriver->GetMethodsList(), index); }
    TestDeviceHead& head() { return m_pDriver->head(); }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriverWithHead<>> m_pDriver;
};

TEST_F(CDriverAcquisitionTest, MethodsStartAndStopLeadTheDriverInterface)
{
    EXPECT_EQ(nameOf(method(0)), "AcquisitionStart@i");
    EXPECT_EQ(nameOf(method(1)), "AcquisitionStop@i");
    EXPECT_EQ(nameOf(method(2)), "CreateRequestControl@iss");
}

struct AcquisitionCase
{
    const char* name;
    uint32_t methodIndex;
    const char* pFunction;
    const char* pAction;
};

class CDriverAcquisitionMethod : public CDriverAcquisitionTest, public ::testing::WithParamInterface<AcquisitionCase>
{
};

TEST_P(CDriverAcquisitionMethod, BaseHeadAnswersNotAvailableWithoutLogOrLastError)
{
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(callMethod(method(GetParam().methodIndex)), -2127);
    EXPECT_EQ(head().m_startCount + head().m_stopCount, 1);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{-1, "before"}));
    EXPECT_TRUE(m_logger.messages().empty());
}

TEST_P(CDriverAcquisitionMethod, HeadResultIsPassedOn)
{
    head().m_acquisitionResult = 0;
    EXPECT_EQ(callMethod(method(GetParam().methodIndex)), 0);
}

TEST_P(CDriverAcquisitionMethod, ExceptionBecomesCodeLogLineAndLastError)
{
    head().m_error.emplace("x", -2122);
    EXPECT_EQ(callMethod(method(GetParam().methodIndex)), -2122);
    const std::string text =
        std::string("Failed to ") + GetParam().pAction + " the acquisition engine. Message: x(-2122)";
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{-2122, text}));
    const std::vector<std::string> lines = errorLinesWith(m_logger, text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(std::string("E") + GetParam().pFunction + "(", 0), 0u) << lines[0];
    EXPECT_EQ(m_logger.messages().size(), 1u);
}

TEST_P(CDriverAcquisitionMethod, WithoutDeviceEndFailsWithInternalError)
{
    m_pDriver->removeHead();
    EXPECT_EQ(callMethod(method(GetParam().methodIndex)), -2124);
    EXPECT_EQ(lastError().first, -2124);
}

INSTANTIATE_TEST_SUITE_P(Methods, CDriverAcquisitionMethod,
                         ::testing::Values(AcquisitionCase{"Start", 0, "AcquisitionStart", "start"},
                                           AcquisitionCase{"Stop", 1, "AcquisitionStop", "stop"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverAcquisitionTest, TrampolinesRefuseARecordThatIsNoPointer)
{
    ParamRecord record{};
    record.type = prtInt;
    record.value.ptrRep = m_pDriver.get();
    EXPECT_EQ(CDriver::DriverAcquisitionStart(method(0), INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(CDriver::DriverAcquisitionStop(method(1), INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(CDriver::DriverAcquisitionStart(method(0), INVALID_ID, nullptr, 0, nullptr, 0), -2111);
    EXPECT_EQ(head().m_startCount + head().m_stopCount, 0);
}

// ---- Request control "Mode" ----

struct AcquisitionModeCase
{
    const char* name;
    int32_t mode;
    bool isSettingHidden;
    bool isResultQueueHidden;
    bool isRequestToUseHidden;
};

class CDriverRequestControlMode : public CDriverAcquisitionTest,
                                  public ::testing::WithParamInterface<AcquisitionModeCase>
{
protected:
    HOBJ control(uint32_t index) const { return entry(entry(m_pDriver->GetRequestControlsList(), 0), index); }
    void writeMode(int32_t mode)
    {
        ZvValSlot slot{};
        slot.intVal = mode;
        ZvValBufferView view{1, 1, &slot};
        ASSERT_EQ(zvPropSetVal(control(0), &view, 0, 1, nullptr, 0, 0), 0) << mode;
    }
};

TEST_P(CDriverRequestControlMode, ShowsTheEntriesTheModeUses)
{
    // From the opposite state, so that every flag has to change.
    writeMode(GetParam().isSettingHidden ? 0 : 1);
    writeMode(GetParam().mode);
    EXPECT_EQ(isInvisible(control(2)), GetParam().isSettingHidden);
    EXPECT_EQ(isInvisible(control(4)), GetParam().isResultQueueHidden);
    EXPECT_EQ(isInvisible(control(5)), GetParam().isRequestToUseHidden);
}

INSTANTIATE_TEST_SUITE_P(Modes, CDriverRequestControlMode,
                         ::testing::Values(AcquisitionModeCase{"Manual", 0, false, false, false},
                                           AcquisitionModeCase{"Live", 1, true, true, true},
                                           AcquisitionModeCase{"Counting", 2, true, true, true},
                                           AcquisitionModeCase{"Trial", 3, false, false, false},
                                           AcquisitionModeCase{"UpdateBufferLayout", 4, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list laid out like a request control whose "Mode" takes any value.
class CDriverRequestControlLikeList : public CDriverAcquisitionTest
{
protected:
    HOBJ addControlLikeList(bool withSetting)
    {
        const HOBJ hList = CComponentAccessor(m_hDeviceList).createList("ControlLike", 0, kReadWrite);
        m_hMode = addProp(hList, "Mode", 1, 0);
        for (uint32_t index : {1u, 2u, 3u, 4u, 5u}) {
            if (index != 2 || withSetting) {
                addProp(hList, "Entry" + std::to_string(index), 1, index);
            }
        }
        return hList;
    }

    HOBJ m_hMode = INVALID_ID;
};

TEST_F(CDriverRequestControlLikeList, UndefinedModeChangesNothing)
{
    addControlLikeList(true);
    writeInt(m_hMode, 7);
    const uint32_t flagsBefore = queryParam(m_hMode + 2, pidFlags).value.uintRep;
    EXPECT_EQ(m_pDriver->DriverRequestControlPropChanged(static_cast<int>(m_hMode)), 0);
    for (uint32_t index : {2u, 4u, 5u}) {
        EXPECT_FALSE(isInvisible(m_hMode + index)) << index;
    }
    EXPECT_EQ(queryParam(m_hMode + 2, pidFlags).value.uintRep, flagsBefore);
    EXPECT_TRUE(m_logger.messages().empty());
}

TEST_F(CDriverRequestControlLikeList, MissingEntryEndsWithAWarningAndItsCode)
{
    addControlLikeList(false);
    writeInt(m_hMode, 1);
    const int result = m_pDriver->DriverRequestControlPropChanged(static_cast<int>(m_hMode));
    EXPECT_LT(result, 0);
    EXPECT_EQ(lastError().first, result);
    ASSERT_EQ(m_logger.messages().size(), 1u);
    EXPECT_EQ(m_logger.messages()[0].rfind("WDriverRequestControlPropChanged(", 0), 0u);
    // The update ended at the missing entry.
    EXPECT_FALSE(isInvisible(m_hMode + 4));
}

// ---- Firmware update progress ----

struct ListenerRecord
{
    int answer = 0;
    int calls = 0;
    void* pUserData = nullptr;
    std::vector<uint8_t> bytes;
    uint32_t infoSize = 0;
};

int recordingListener(void* pUserData, const FirmwareUpdateInfo* pInfo, uint32_t infoSize)
{
    auto* pRecord = static_cast<ListenerRecord*>(pUserData);
    ++pRecord->calls;
    pRecord->pUserData = pUserData;
    const auto* pBytes = reinterpret_cast<const uint8_t*>(pInfo);
    pRecord->bytes.assign(pBytes, pBytes + infoSize);
    pRecord->infoSize = infoSize;
    return pRecord->answer;
}

class CDriverFirmwareProgress : public CDriverAcquisitionTest
{
protected:
    void SetUp() override
    {
        CDriverAcquisitionTest::SetUp();
        head().CreateFirmwareUpdateList(false, false, false);
        m_hFirmwareUpdate = entry(m_pDriver->GetSystemList(), 4);
    }

    HOBJ firmwareEntry(uint32_t index) const { return entry(m_hFirmwareUpdate, index); }
    void attachListener()
    {
        ZvValSlot slot{};
        slot.ptrVal = reinterpret_cast<void*>(&recordingListener);
        ZvValBufferView view{3, 1, &slot};
        ASSERT_EQ(zvPropSetVal(firmwareEntry(3), &view, 0, 1, nullptr, 0, 1), 0);
        slot.ptrVal = &m_record;
        ASSERT_EQ(zvPropSetVal(firmwareEntry(4), &view, 0, 1, nullptr, 0, 1), 0);
    }

    HOBJ m_hFirmwareUpdate = INVALID_ID;
    ListenerRecord m_record;
};

TEST_F(CDriverFirmwareProgress, WithoutListenerTheUpdateGoesOn)
{
    EXPECT_EQ(m_pDriver->DoFirmwareUpdateInfoCallback(1, 2, 0.5), 0);
    EXPECT_EQ(CComponentAccessor(firmwareEntry(10)).readString(), "Idle");
}

TEST_F(CDriverFirmwareProgress, ListenerGetsThePackedRecord)
{
    attachListener();
    EXPECT_EQ(m_pDriver->DoFirmwareUpdateInfoCallback(25, 86, 1.25), 0);
    ASSERT_EQ(m_record.calls, 1);
    EXPECT_EQ(m_record.pUserData, &m_record);
    EXPECT_EQ(m_record.infoSize, 20u);
    ASSERT_EQ(m_record.bytes.size(), 20u);
    uint32_t words[3] = {};
    double elapsed_s = 0.0;
    std::memcpy(words, m_record.bytes.data(), sizeof(words));
    std::memcpy(&elapsed_s, m_record.bytes.data() + 12, sizeof(elapsed_s));
    EXPECT_EQ(words[0], 20u);
    EXPECT_EQ(words[1], 25u);
    EXPECT_EQ(words[2], 86u);
    EXPECT_EQ(elapsed_s, 1.25);
    EXPECT_EQ(CComponentAccessor(firmwareEntry(10)).readString(), "Idle");
}

TEST_F(CDriverFirmwareProgress, ProgressCallbackPassesTheValueTwice)
{
    attachListener();
    EXPECT_EQ(m_pDriver->FirmwareUpdateProgressCallback(40, 2.0), 0);
    uint32_t words[3] = {};
    std::memcpy(words, m_record.bytes.data(), sizeof(words));
    EXPECT_EQ(words[1], 40u);
    EXPECT_EQ(words[2], 40u);
}

TEST_F(CDriverFirmwareProgress, OtherAnswerStopsTheUpdateWithItsMessage)
{
    attachListener();
    m_record.answer = 1;
    EXPECT_EQ(m_pDriver->DoFirmwareUpdateInfoCallback(1, 2, 0.5), 1);
    const std::string message = "The user application did return 1, which is different from 'fuaContinue'(0). "
                                "Terminating the update procedure now! To make sure the device is usable, you have to "
                                "perform a complete update.";
    EXPECT_EQ(CComponentAccessor(firmwareEntry(10)).readString(), message);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{-2136, message}));
    const std::vector<std::string> lines = errorLinesWith(m_logger, message);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("EDoFirmwareUpdateInfoCallback(", 0), 0u) << lines[0];
}

TEST_F(CDriverAcquisitionTest, FirmwareProgressWithoutTheListThrows)
{
    EXPECT_THROW(m_pDriver->DoFirmwareUpdateInfoCallback(1, 2, 0.5), Ezv);
}

// ---- Forwards to the device end ----

TEST_F(CDriverAcquisitionTest, ForwardsAskTheDeviceEnd)
{
    uint32_t count = 0;
    EXPECT_EQ(m_pDriver->GetDefectivePixelMaxCount(count), 0);
    EXPECT_EQ(count, 1024u);
    EXPECT_EQ(m_pDriver->GetDeviceSpecificDefectivePixelCount(count), 0);
    EXPECT_EQ(count, 0u);
    bool isWritable = true;
    EXPECT_FALSE(m_pDriver->IsDefectivePixelDataSupported(&isWritable));
    EXPECT_FALSE(isWritable);
    EXPECT_EQ(m_pDriver->ExecuteDefectivePixelDataCommand(), 0);
    EXPECT_FALSE(m_pDriver->IsDefectivePixelDataWritable());
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    EXPECT_EQ(m_pDriver->ReadDefectivePixelDataFromDevice(x, y), -2127);
    EXPECT_EQ(m_pDriver->WriteDefectivePixelDataToDevice(x, y), -2127);
    EXPECT_EQ(m_pDriver->GetDeviceCapabilityFlags(), 0x11000u);
    head().SetSensorCode(0x12345);
    EXPECT_EQ(m_pDriver->GetDeviceCapabilityFlags(), 0x12345u);
    head().m_transferFormat = ibpfMono16;
    EXPECT_EQ(m_pDriver->GetDeviceTransferFormat(INVALID_ID), ibpfMono16);
}

TEST_F(CDriverAcquisitionTest, WithoutDeviceEndForwardsFallBackOrThrow)
{
    m_pDriver->removeHead();
    EXPECT_EQ(m_pDriver->GetDeviceCapabilityFlags(), 0x11000u);
    EXPECT_EQ(m_pDriver->GetDeviceTransferFormat(INVALID_ID), 0);
    uint32_t count = 0;
    EXPECT_THROW(m_pDriver->GetDefectivePixelMaxCount(count), EInternalError);
}

} // namespace
} // namespace zv::test
