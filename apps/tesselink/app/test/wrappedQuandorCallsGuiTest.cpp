// The window test program's recorders of libquandor's C functions.
#include "WrappedQuandorCalls.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

namespace wrappedQuandorCallsGuiTest {
namespace {

namespace va = Vexlor::acquire;

// The calls go to the real library and fail there, so the test needs no device.
TEST(ScopedSettingCallRecorder, RecordsEachCallWithLibquandorsResult)
{
    int during = 0;
    {
        const ScopedSettingCallRecorder recorder([&during] { ++during; });
        const int result = DMR_SaveSetting(-1, "n", va::sfRAM, sGlobal);
        ASSERT_EQ(recorder.calls().size(), 1u);
        const ScopedSettingCallRecorder::Call call = recorder.calls()[0];
        EXPECT_TRUE(call.isSave);
        EXPECT_EQ(call.name, "n");
        EXPECT_EQ(call.storageFlags, va::sfRAM);
        EXPECT_EQ(call.scope, sGlobal);
        EXPECT_EQ(call.result, result);
        // A recorder that merely stored 0 would pass the comparison above only if the library
        // returned 0 too.
        EXPECT_NE(result, 0);
    }
    // The recorder is gone by now, so this call must leave the count of callback runs at 1.
    DMR_LoadSetting(-1, "n", va::sfRAM, sGlobal);
    EXPECT_EQ(during, 1);
}

} // namespace
} // namespace wrappedQuandorCallsGuiTest
