// The driver table and the loading of plug-ins.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quandortest {
namespace {

using RegisterDrivers = QuandorTest;

// The content descriptor of a driver's row doubles as the outcome of loading it: the reason after
// a failure, the text of the driver's own list after a success. A driver without a row gives "<no
// list>", so a comparison fails with a readable value instead of reading through an invalid
// handle.
std::string driverReason(const char* baseName)
{
    const HOBJ hEntry = entryByName(listBehind(driversList()), baseName);
    return hEntry == INVALID_ID ? std::string("<no list>") : contentDescriptor(hEntry);
}

TEST_F(RegisterDrivers, WithoutPluginsRecordsTheReportedRowsOnly)
{
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_EQ(entryCount(static_cast<HOBJ>(hDevList)), 0u);
    // Comparing vectors makes the order of the rows part of the expectation, not just their names.
    EXPECT_EQ(driverNames(), (std::vector<std::string>{"zvArdex", "trevant", "virelo"}));
    EXPECT_EQ(driverReason("trevant"),
              "Environment variable GENICAM_ROOT is not defined. Can not load the dynamic library trevant as the "
              "GenICam runtime libraries are not set up correctly. trevant driver is not installed / has not been "
              "detected");
    const std::string reason = driverReason("virelo");
    // rfind with position 0 can match at the start only, so this is a prefix test. What follows
    // the prefix is the system's own message and is printed when the check fails.
    EXPECT_EQ(reason.rfind("virelo could not be located / is not installed(System message: libvirelo.so: ", 0), 0u)
        << reason;
    EXPECT_EQ(driverReason("zvArdex").rfind("zvArdex could not be located / is not installed(System message: ", 0), 0u);
}

TEST_F(RegisterDrivers, EmptyGenICamRootKeepsAPresentGenICamDriverUnloaded)
{
    ScopedEnvironmentVariable genICamRoot("GENICAM_ROOT", "");
    // The plug-in is present here, so the refusal can only come from the variable and not from a
    // missing file.
    installPlugin("trevant");
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_EQ(driverReason("trevant"), "Environment variable GENICAM_ROOT is defined but empty. Can not load the "
                                       "dynamic library trevant as the GenICam runtime libraries are not set up "
                                       "correctly.");
    // The plug-in's entry points write the journal; an empty one shows that neither DriverSetParam
    // nor DriverEnum was reached.
    EXPECT_TRUE(journal().empty());
}

TEST_F(RegisterDrivers, SetGenICamRootLogsTheCheckAndLoads)
{
    ScopedEnvironmentVariable genICamRoot("GENICAM_ROOT", "/opt/genicam");
    installPlugin("trevant");
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_NE(newLog().find("registerDrivers: Environment variable GENICAM_ROOT is set to /opt/genicam.\n"),
              std::string::npos);
    EXPECT_EQ(driverReason("trevant"), "Features to control the overall behaviour of this driver library");
    EXPECT_EQ(entryCount(static_cast<HOBJ>(hDevList)), 1u);
}

TEST_F(RegisterDrivers, LoadedPluginGetsItsListOneSetParamAndOneEnum)
{
    installPlugin("ardex_1_4_2");
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    // The row in the drivers list is itself an entry that leads to a list; Version and FullPath
    // lie in that inner list.
    const HOBJ hDriverEntry = entryByName(listBehind(driversList()), "zvArdex");
    const HOBJ hDriver = listBehind(hDriverEntry);
    EXPECT_EQ(stringValue(entryByName(hDriver, "Version")), "1.4.2.0");
    const std::string fullPath = stringValue(entryByName(hDriver, "FullPath"));
    EXPECT_EQ(fullPath, pluginFolder() + "/libzvArdex.so");
    ParamRecord out{};
    // The representation is asked of the property itself: FullPath has to be marked as a file
    // name, not only hold one.
    ASSERT_EQ(zvCompGetParam(entryByName(hDriver, "FullPath"), pidRepresentation, nullptr, 0, &out, 1, 1), 0);
    EXPECT_EQ(out.value.uintRep, static_cast<uint32_t>(crFileName));
    const std::string list = std::to_string(hDriverEntry);
    // Exactly two calls in this order: the driver is handed the handle of its own list first and
    // is then told to enumerate into the device list. Handles appear in the journal as decimal
    // text.
    EXPECT_EQ(journal(), (std::vector<std::string>{"zvArdex DriverSetParam " + list + " 2 {6, " + list + "} 1",
                                                   "zvArdex DriverEnum " + std::to_string(hDevList)}));
    EXPECT_NE(newLog().find("registerDrivers: Detected " + fullPath + "(version 1.4.2.0).\n"), std::string::npos);
}

// One absent symbol is enough to refuse the library: no device is added and none of the entry
// points it does have is called.
TEST_F(RegisterDrivers, PluginWithoutAnEntryPointIsRejectedWhole)
{
    installPlugin("ardex_without_get_param");
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_EQ(driverReason("zvArdex"),
              "The symbol DriverGetParam couldn't be found in " + pluginFolder() + "/libzvArdex.so");
    EXPECT_EQ(entryCount(static_cast<HOBJ>(hDevList)), 0u);
    EXPECT_TRUE(journal().empty());
    EXPECT_NE(newLog().find("registerDrivers: ERROR: The symbol DriverGetParam couldn't be found in "),
              std::string::npos);
}

// The name becomes the test's suffix, and the variant picks the plug-in build that is installed.
struct VersionCase
{
    const char* name;
    const char* variant;
    bool isAccepted;
};

class RegisterDriversVersion : public QuandorTest, public ::testing::WithParamInterface<VersionCase>
{
};

// The first differing part decides. 1.5.0 passes although its last part 0 is below 2, since 5 > 4
// settles it; 2.0.0 passes on the major number alone; 1.4.1 ties with 1.4.2 twice and fails on 1 <
// 2.
TEST_P(RegisterDriversVersion, ComparesMajorMinorSubMinorInTurn)
{
    installPlugin(GetParam().variant);
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    const std::string reason = driverReason("zvArdex");
    if (GetParam().isAccepted) {
        EXPECT_EQ(reason, "Features to control the overall behaviour of this driver library");
        // One DriverSetParam and one DriverEnum.
        EXPECT_EQ(journal().size(), 2u);
    } else {
        EXPECT_EQ(reason, "A newer version of " + pluginFolder() +
                              "/libzvArdex.so is required to work with this version of the device manager.");
        EXPECT_TRUE(journal().empty());
        // The numeric code goes to the log only; the row's text compared above does not contain
        // it.
        EXPECT_NE(newLog().find("(-2133)"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterDriversVersion,
                         ::testing::Values(VersionCase{"SubMinorTooLow", "ardex_1_4_1", false},
                                           VersionCase{"Minimum", "ardex_1_4_2", true},
                                           VersionCase{"HigherMinorLowerSubMinor", "ardex_1_5_0", true},
                                           VersionCase{"HigherMajor", "ardex_2_0_0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quandortest
