#include "pelkanEnumeratorFixture.h"

#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/DriverConfiguratorPelkan.h"
#include "gentlconsumer/driverEnum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

constexpr const char* kOwnProducerCopy = "zvGenTLProducer.cti";
constexpr const char* kConfiguratorInterface = "00:0c:8d:00:00:01";

class DriverConfiguratorPelkanTest : public PelkanEnumeratorTest
{
protected:
    void TearDown() override
    {
        DriverEnumClose();
        PelkanEnumeratorTest::TearDown();
    }

    int getParam(int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut, size_t outCount)
    {
        DriverConfiguratorPelkan configurator(&m_log);
        return GetParam(configurator, 0, paramID, pIn, inCount, pOut, outCount);
    }

    // The own producer with device D1, enumerated.
    CScriptedProducerClient& enumerateOneDevice()
    {
        CScriptedProducerClient& own = addProducer(m_dirA, kOwnProducerCopy, "own");
        own.addInterface(kConfiguratorInterface);
        own.addDevice(kConfiguratorInterface, "D1");
        EXPECT_EQ(DriverEnum(m_hDeviceList, &m_log), 1);
        return own;
    }

    ParamRecord deviceRecord(const std::string& serial) const
    {
        ParamRecord record{};
        record.type = prtHandle;
        record.value.hObj = CComponentAccessor(m_hDeviceList).findComponent(serial, smIgnoreProperties, 0);
        return record;
    }
};

class CapabilityParameter : public DriverConfiguratorPelkanTest, public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(CapabilityParameter, AnswersOne)
{
    ParamRecord out{};
    EXPECT_EQ(getParam(GetParam(), nullptr, 0, &out, 1), 0);
    EXPECT_EQ(out.type, prtUInt);
    EXPECT_EQ(out.value.uintRep, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CapabilityParameter, ::testing::Values(0, 3),
                         [](const auto& info) { return "Parameter" + std::to_string(info.param); });

TEST_F(DriverConfiguratorPelkanTest, RefusesACapabilityQueryWithoutOutput)
{
    EXPECT_EQ(getParam(3, nullptr, 0, nullptr, 0), kDmrInvalidParameter);
    EXPECT_EQ(m_log.messagesOfLevel('E'),
              (std::vector<std::string>{"DoGetParam(trevant): Invalid output parameter: (nil) 0 for parameter 3!\n"}));
}

TEST_F(DriverConfiguratorPelkanTest, AnswersAnUnknownParameterSilently)
{
    ParamRecord out{};
    out.value.uintRep = 77;
    EXPECT_EQ(getParam(7, nullptr, 0, &out, 1), kDevUnsupportedParameter);
    EXPECT_EQ(out.value.uintRep, 77u);
    EXPECT_TRUE(m_log.messages().empty());
}

TEST_F(DriverConfiguratorPelkanTest, AsksForTheEnumeratorBeforeTheFirstEnumeration)
{
    ParamRecord in{};
    in.type = prtHandle;
    in.value.hObj = m_hDeviceList;
    ParamRecord out{};
    EXPECT_EQ(getParam(4, &in, 1, &out, 1), kDmrDevNotFound);
    EXPECT_EQ(m_log.messagesOfLevel('E'),
              (std::vector<std::string>{
                  "DoGetParam(trevant): This device driver library has not been initialised so far!\n"}));
}

TEST_F(DriverConfiguratorPelkanTest, RefusesAnInputThatIsNoHandle)
{
    enumerateOneDevice();
    m_log.clear();
    ParamRecord in{};
    in.type = prtUInt;
    ParamRecord out{};
    EXPECT_EQ(getParam(4, &in, 1, &out, 1), kDmrInvalidParameter);
    EXPECT_EQ(m_log.messagesOfLevel('E'),
              (std::vector<std::string>{
                  "DoGetParam(trevant): Invalid input parameter type: got: 5 expected: 6 for parameter 4!\n"}));
}

TEST_F(DriverConfiguratorPelkanTest, TellsWhetherADeviceIsInUseElsewhere)
{
    CScriptedProducerClient& own = enumerateOneDevice();
    const ParamRecord in = deviceRecord("D1");
    ASSERT_NE(in.value.hObj, INVALID_ID);
    ParamRecord out{};
    EXPECT_EQ(getParam(4, &in, 1, &out, 1), 0);
    EXPECT_EQ(out.value.uintRep, 0u);
    own.injectError("IFOpenDevice", 0, GC_ERR_RESOURCE_IN_USE, "opened by another process");
    EXPECT_EQ(getParam(4, &in, 1, &out, 1), 0);
    EXPECT_EQ(out.type, prtUInt);
    EXPECT_EQ(out.value.uintRep, 1u);
}

TEST_F(DriverConfiguratorPelkanTest, ReportsADeviceTheEnumeratorDoesNotKnow)
{
    enumerateOneDevice();
    m_log.clear();
    ParamRecord in{};
    in.type = prtHandle;
    in.value.hObj = m_hDeviceList;
    ParamRecord out{};
    EXPECT_EQ(getParam(4, &in, 1, &out, 1), kDmrDevNotFound);
    ASSERT_EQ(m_log.messagesOfLevel('E').size(), 1u);
    EXPECT_NE(m_log.messagesOfLevel('E').front().find("DoGetParam(trevant): Device not found (0x"), std::string::npos);
}

// The device map was read unlocked while another thread enumerated or deleted the enumerator.
TEST_F(DriverConfiguratorPelkanTest, AnswersBesideEnumerationAndCloseOnOtherThreads)
{
    enumerateOneDevice();
    const ParamRecord in = deviceRecord("D1");
    ASSERT_NE(in.value.hObj, INVALID_ID);
    std::atomic<bool> isDone{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> answered{0};
    std::atomic<int> asked{0};
    std::thread asker([&] {
        CCapturingLogger quiet;
        while (!isDone.load()) {
            DriverConfiguratorPelkan configurator(&quiet);
            ParamRecord out{};
            const int result = GetParam(configurator, 0, 4, &in, 1, &out, 1);
            if (result == 0)
                ++answered;
            else if (result != kDmrDevNotFound)
                ++unexpected;
            ++asked;
        }
    });
    std::thread enumerator([&] {
        // The cycles begin once the asker is under way, which a busy machine may start late.
        while (asked.load() == 0)
            std::this_thread::yield();
        for (int cycle = 0; cycle < 20; ++cycle) {
            DriverEnum(m_hDeviceList, &m_log);
            DriverEnumClose();
        }
        isDone.store(true);
    });
    enumerator.join();
    asker.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(answered.load(), 0);
}

} // namespace
} // namespace zv::test
