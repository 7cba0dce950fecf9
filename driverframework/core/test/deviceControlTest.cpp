#include "driverframework/deviceControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

struct ControlCase
{
    const char* name;
    int32_t code;
    const char* text;
};

class DeviceControlToStringCase : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(DeviceControlToStringCase, NamesTheCode)
{
    EXPECT_EQ(DeviceControlToString(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DeviceControlToStringCase,
    ::testing::Values(ControlCase{"Undefined", dcUNDEFINED, "dcUNDEFINED"},
                      ControlCase{"Arrival", dcArrival, "dcArrival"}, ControlCase{"Removal", dcRemoval, "dcRemoval"},
                      ControlCase{"UpdateSystemSetting", dcUpdateSystemSetting, "dcUpdateSystemSetting"},
                      ControlCase{"Abort", dcAbort, "dcAbort"},
                      ControlCase{"Five", 5, "UNKNOWN DEVICE CONTROL(0x0005)"},
                      ControlCase{"MinusOne", -1, "UNKNOWN DEVICE CONTROL(0xffffffff)"},
                      ControlCase{"Wide", 0x123456, "UNKNOWN DEVICE CONTROL(0x123456)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each thread sees its own text while the others form theirs.
TEST(DeviceControlToString, ThreadsStartedTogetherGetTheirOwnTexts)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::latch start(kThreads);
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const int32_t code = 0x100 + t;
            const std::string expected = "UNKNOWN DEVICE CONTROL(0x0" + std::to_string(100 + t) + ")";
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                if (DeviceControlToString(code) != expected) {
                    ++mismatches[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
    }
}

} // namespace
} // namespace zv::test
