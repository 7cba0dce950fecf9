#include "driverframework/DriverConfigurator.h"

#include "base/Exceptions.h"
#include "capturingLogger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zv::test {
namespace {

// Counts its calls, answers with a fixed result or throws m_error.
class CountingConfigurator : public DriverConfigurator
{
public:
    explicit CountingConfigurator(const ILogMsgWriter* pLogWriter) : DriverConfigurator(pLogWriter) {}

    int DoGetParam(int32_t, int32_t, const ParamRecord*, size_t, ParamRecord*, size_t) override
    {
        ++m_calls;
        return answer();
    }
    int DoSetParam(int32_t, int32_t, const ParamRecord*, size_t) override
    {
        ++m_calls;
        return answer();
    }

    int m_calls = 0;
    int m_result = 5;
    std::optional<Ezv> m_error;

private:
    int answer() const
    {
        if (m_error) {
            throw *m_error;
        }
        return m_result;
    }
};

class DriverSetParamNullRecords : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(DriverSetParamNullRecords, AreRefusedWithoutAskingTheConfigurator)
{
    CountingConfigurator configurator(nullptr);
    EXPECT_EQ(zv::SetParam(configurator, 0, GetParam(), nullptr, 1), -2112);
    EXPECT_EQ(configurator.m_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(ParameterIDs, DriverSetParamNullRecords, ::testing::Values(0, 1, 2, 3, 1000, -1));

TEST(DriverParamGuards, PassResultsOfTheConfigurator)
{
    CountingConfigurator configurator(nullptr);
    ParamRecord record{};
    EXPECT_EQ(SetParam(configurator, 0, 2, &record, 1), 5);
    EXPECT_EQ(GetParam(configurator, 0, 2, nullptr, 0, &record, 1), 5);
    EXPECT_EQ(configurator.m_calls, 2);
}

TEST(DriverParamGuards, TurnExceptionsIntoTheirCodeAndOneLogLine)
{
    CCapturingLogger logger;
    CountingConfigurator configurator(&logger);
    configurator.m_error.emplace("text", -2124);
    ParamRecord record{};
    EXPECT_EQ(SetParam(configurator, 0, 2, &record, 1), -2124);
    EXPECT_EQ(GetParam(configurator, 0, 2, &record, 1, &record, 1), -2124);
    const std::vector<std::string> messages = logger.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("ESetParam(", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("): Exception: text(-2124)\n"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1].rfind("EGetParam(", 0), 0u) << messages[1];
}

TEST(DriverParamGuards, WithoutLogWriterStillReturnTheCode)
{
    CountingConfigurator configurator(nullptr);
    configurator.m_error.emplace("text", -2127);
    ParamRecord record{};
    EXPECT_EQ(SetParam(configurator, 0, 2, &record, 1), -2127);
}

} // namespace
} // namespace zv::test
