// Error names, versions and the last error.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace quandortest {
namespace {

// One error code and the exact text expected for it. The code also provides the test's name: -2100
// becomes "Code2100".
struct NameCase
{
    // Zero or negative: the name generator negates it, and a positive code would put a minus sign
    // into the test name, which googletest does not accept.
    int code;
    const char* name;
};

// Derives from TestWithParam directly and not from QuandorTest, because the names are looked up
// without DMR_Init.
class DMR_ErrorCodeToString_Table : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DMR_ErrorCodeToString_Table, NamesEveryAssignedCode)
{
    EXPECT_STREQ(DMR_ErrorCodeToString(GetParam().code), GetParam().name);
}

// The numbers are not contiguous: -2130 has no row, and after -2148 comes -2199. Each code may
// appear once only, since two equal codes would produce the same test name.
INSTANTIATE_TEST_SUITE_P(
    Codes, DMR_ErrorCodeToString_Table,
    ::testing::Values(NameCase{0, "DMR_NO_ERROR"}, NameCase{-2100, "DMR_DEV_NOT_FOUND"},
                      NameCase{-2101, "DMR_INIT_FAILED"}, NameCase{-2102, "DMR_DRV_ALREADY_IN_USE"},
                      NameCase{-2103, "DMR_DEV_CANNOT_OPEN"}, NameCase{-2104, "DMR_NOT_INITIALIZED"},
                      NameCase{-2105, "DMR_DRV_CANNOT_OPEN"}, NameCase{-2106, "DMR_DEV_REQUEST_QUEUE_EMPTY"},
                      NameCase{-2107, "DMR_DEV_REQUEST_CREATION_FAILED"}, NameCase{-2108, "DMR_INVALID_PARAMETER"},
                      NameCase{-2109, "DMR_EXPORTED_SYMBOL_NOT_FOUND"}, NameCase{-2110, "DEV_UNKNOWN_ERROR"},
                      NameCase{-2111, "DEV_HANDLE_INVALID"}, NameCase{-2112, "DEV_INPUT_PARAM_INVALID"},
                      NameCase{-2113, "DEV_WRONG_INPUT_PARAM_COUNT"}, NameCase{-2114, "DEV_CREATE_SETTING_FAILED"},
                      NameCase{-2115, "DEV_REQUEST_CANT_BE_UNLOCKED"}, NameCase{-2116, "DEV_INVALID_REQUEST_NUMBER"},
                      NameCase{-2117, "DEV_LOCKED_REQUEST_IN_QUEUE"}, NameCase{-2118, "DEV_NO_FREE_REQUEST_AVAILABLE"},
                      NameCase{-2119, "DEV_WAIT_FOR_REQUEST_FAILED"}, NameCase{-2120, "DEV_UNSUPPORTED_PARAMETER"},
                      NameCase{-2121, "DEV_INVALID_RTC_NUMBER"}, NameCase{-2122, "DMR_INTERNAL_ERROR"},
                      NameCase{-2123, "DMR_INPUT_BUFFER_TOO_SMALL"}, NameCase{-2124, "DEV_INTERNAL_ERROR"},
                      NameCase{-2125, "DMR_LIBRARY_NOT_FOUND"}, NameCase{-2126, "DMR_FUNCTION_NOT_IMPLEMENTED"},
                      NameCase{-2127, "DMR_FEATURE_NOT_AVAILABLE"}, NameCase{-2128, "DMR_EXECUTION_PROHIBITED"},
                      NameCase{-2129, "DMR_FILE_NOT_FOUND"}, NameCase{-2131, "DEV_SENSOR_TYPE_ERROR"},
                      NameCase{-2132, "DMR_CAMERA_DESCRIPTION_INVALID"}, NameCase{-2133, "DMR_NEWER_LIBRARY_REQUIRED"},
                      NameCase{-2134, "DMR_TIMEOUT"}, NameCase{-2135, "DMR_WAIT_ABANDONED"},
                      NameCase{-2136, "DMR_EXECUTION_FAILED"}, NameCase{-2137, "DEV_REQUEST_ALREADY_IN_USE"},
                      NameCase{-2138, "DEV_REQUEST_BUFFER_INVALID"}, NameCase{-2139, "DEV_REQUEST_BUFFER_MISALIGNED"},
                      NameCase{-2140, "DEV_ACCESS_DENIED"}, NameCase{-2141, "DMR_PRELOAD_CHECK_FAILED"},
                      NameCase{-2142, "DMR_CAMERA_DESCRIPTION_INVALID_PARAMETER"},
                      NameCase{-2143, "DMR_FILE_ACCESS_ERROR"}, NameCase{-2144, "DMR_INVALID_QUEUE_SELECTION"},
                      NameCase{-2145, "DMR_ACQUISITION_ENGINE_BUSY"}, NameCase{-2146, "DMR_BUSY"},
                      NameCase{-2147, "DMR_OUT_OF_MEMORY"}, NameCase{-2148, "DMR_LAST_ASSIGNED_ERROR_CODE"},
                      NameCase{-2199, "DMR_LAST_VALID_ERROR_CODE"}),
    [](const auto& info) { return "Code" + std::to_string(-info.param.code); });

TEST(DMR_ErrorCodeToString, PassesOtherCodesToThePropertyTree)
{
    // -2130 is the gap in the table above, -2150 lies between its last two rows, and -2020 and 1
    // lie outside its range. For each the answer must equal that of kelvaneErrorCodeToString.
    for (const int code : {-2150, -2130, -2020, 1})
        EXPECT_STREQ(DMR_ErrorCodeToString(code), kelvaneErrorCodeToString(code)) << code;
    // A literal text, so that the test does not rest solely on comparing two functions with each
    // other.
    EXPECT_STREQ(DMR_ErrorCodeToString(-2020), "KELVANE_LIST_ID_INVALID");
}

using DMR_GetVersion_Test = QuandorTest;

TEST_F(DMR_GetVersion_Test, AnswersItsQueries)
{
    EXPECT_STREQ(DMR_GetVersion(0), "3.7.1.4476");
    EXPECT_STREQ(DMR_GetVersion(2), "UNKNOWN QUERY(2)");
    int32_t hDevList = 0;
    // Must come before the dlopen below, which finds libkelvane.so only if it is already in the
    // process.
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    // RTLD_NOLOAD loads nothing: it returns a handle to the library already in use, or null. The
    // handle still adds a reference, which dlclose gives back.
    void* handle = dlopen("libkelvane.so", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    const auto getVersion = reinterpret_cast<const char* (*)()>(dlsym(handle, "GetVersion"));
    ASSERT_NE(getVersion, nullptr);
    // Compared before dlclose, while the library that supplies getVersion is certain to be loaded.
    EXPECT_STREQ(DMR_GetVersion(1), getVersion());
    dlclose(handle);
    // Fetched once, so that both searches below look at the same text.
    const std::string log = newLog();
    EXPECT_NE(log.find("DMR_Init: libquandor.so version 3.7.1.4476.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DMR_Init: libkelvane.so version 3.7.1.4476.\n"), std::string::npos);
}

// The text of an unknown query used to live in one static buffer that concurrent callers overwrote.
TEST(DMR_GetVersion, UnknownQueryTextBelongsToTheCallingThread)
{
    // Must equal the number of threads started, because the barrier opens only after that many
    // arrivals.
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::barrier start(kThreads);
    // One counter per thread. Each thread writes its own element and the vector is not resized, so
    // no lock is needed.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the other variables outlive
        // the threads and are captured by reference.
        threads.emplace_back([&, t] {
            // Releases the threads together, so that their calls overlap.
            start.arrive_and_wait();
            // The threads expect "UNKNOWN QUERY(100)" to "UNKNOWN QUERY(103)", which differ in one
            // digit, so text from another thread shows up as a mismatch.
            const std::string expected = "UNKNOWN QUERY(" + std::to_string(100 + t) + ")";
            for (int i = 0; i < kRounds; ++i) {
                const char* text = DMR_GetVersion(100 + t);
                if (expected != text)
                    ++mismatches[t];
            }
        });
    }
    // Joined before the counters are read. Destroying a thread that is still joinable would end
    // the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

TEST(DMR_GetLastError, ReportsTheNeededSizeForASmallBuffer)
{
    // Produces the error that the rest of the test reads back.
    EXPECT_EQ(DMR_Init(nullptr), DMR_INVALID_PARAMETER);
    const std::string text = "Invalid value for 'pHDevList'(NULL)";
    int32_t code = 0;
    char small[4] = {};
    size_t size = sizeof(small);
    EXPECT_EQ(DMR_GetLastError(&code, small, &size), KELVANE_INPUT_BUFFER_TOO_SMALL);
    // size goes in as the capacity, 4, and comes out as the space needed: 35 characters plus the
    // terminating zero, 36.
    EXPECT_EQ(size, text.size() + 1);
    // The short read neither consumed the last error nor replaced it with its own result, so a
    // caller can retry with a larger buffer.
    EXPECT_EQ(lastErrorText(), text);
    EXPECT_EQ(lastErrorCode(), DMR_INVALID_PARAMETER);
}

} // namespace
} // namespace quandortest
