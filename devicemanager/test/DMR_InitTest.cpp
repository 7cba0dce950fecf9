// Initialisation, shut-down and the call front of libquandor.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace quandortest {
namespace {

using zvtest::countOf;

size_t countLines(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

using DMR_Init_Test = QuandorTest;

TEST_F(DMR_Init_Test, CountsReferencesAndTearsDownOnTheLastClose)
{
    installPlugin("virelo");
    int32_t hFirst = 0;
    int32_t hSecond = 0;
    ASSERT_EQ(DMR_Init(&hFirst), 0) << lastErrorText();
    ASSERT_EQ(DMR_Init(&hSecond), 0);
    EXPECT_EQ(hFirst, hSecond);
    EXPECT_EQ(countLines(journal(), "virelo DriverEnum " + std::to_string(static_cast<uint32_t>(hFirst))), 1u);
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_TRUE(isPresent(static_cast<HOBJ>(hFirst)));
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_EQ(driversList(), INVALID_ID);
    EXPECT_EQ(DMR_Close(), DMR_NOT_INITIALIZED);
    EXPECT_EQ(lastErrorCode(), DMR_NOT_INITIALIZED);
    EXPECT_EQ(lastErrorText(), "Device manager has not been initialised");
    // A later start loads the plug-ins anew.
    ASSERT_EQ(DMR_Init(&hFirst), 0);
    EXPECT_EQ(countOf(readFile(m_journalPath), "virelo DriverEnum "), 2u);
}

TEST_F(DMR_Init_Test, NullHandlePointerIsRejected)
{
    EXPECT_EQ(DMR_Init(nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pHDevList'(NULL)");
    EXPECT_EQ(driversList(), INVALID_ID);
}

// A failed start used to keep the plug-ins and devices while removing the lists, so the next start met enumerators
// bound to deleted lists and listed nothing.
TEST_F(DMR_Init_Test, FailedStartRollsBackCompletely)
{
    installPlugin("ardex_without_firmware");
    int32_t hDevList = 0;
    EXPECT_EQ(DMR_Init(&hDevList), DMR_INIT_FAILED);
    EXPECT_EQ(hDevList, -1);
    EXPECT_EQ(lastErrorCode(), DMR_INIT_FAILED);
    EXPECT_EQ(lastErrorText().rfind("Failed to initialise device manager(", 0), 0u) << lastErrorText();
    EXPECT_NE(newLog().find("DMR_Init(1226): Failed to initialise device manager("), std::string::npos);
    EXPECT_EQ(driversList(), INVALID_ID);
    EXPECT_EQ(entryByName(0, "Devices"), INVALID_ID);
    EXPECT_EQ(countLines(journal(), "zvArdex DriverEnumClose"), 1u);
    EXPECT_EQ(DMR_Close(), DMR_NOT_INITIALIZED);

    installPlugin("ardex_1_4_2");
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_EQ(entryCount(static_cast<HOBJ>(hDevList)), 2u);
    const std::string log = newLog();
    EXPECT_NE(log.find("DMR_Init: Detected device zvArdex-SN0(FakeCam, FirmwareVersion: 100, "
                       "ManufacturerSpecificInformation: 'NONE')."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("DMR_Init: Detected device zvArdex-SN1("), std::string::npos);
    const HOBJ hSubList = entryByName(listBehind(entryByName(listBehind(driversList()), "zvArdex")), "Devices");
    ASSERT_NE(hSubList, INVALID_ID);
    EXPECT_EQ(stringValue(entryByName(listBehind(hSubList), "Device1")), "zvArdex-SN1");
    ASSERT_EQ(DMR_Close(), 0);
}

TEST_F(DMR_Init_Test, LastCloseEndsEnumerationsInNameOrderAndRemovesTheLists)
{
    ScopedEnvironmentVariable genICamRoot("GENICAM_ROOT", "/opt/genicam");
    installPlugin("ardex_1_4_2");
    installPlugin("trevant");
    installPlugin("virelo");
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_EQ(entryCount(static_cast<HOBJ>(hDevList)), 4u);
    ASSERT_EQ(DMR_Close(), 0);
    std::vector<std::string> closes;
    for (const std::string& line : journal())
        if (line.find(" DriverEnumClose") != std::string::npos)
            closes.push_back(line);
    EXPECT_EQ(closes, (std::vector<std::string>{"trevant DriverEnumClose", "virelo DriverEnumClose",
                                                "zvArdex DriverEnumClose"}));
    EXPECT_FALSE(isPresent(static_cast<HOBJ>(hDevList)));
    EXPECT_EQ(driversList(), INVALID_ID);
    EXPECT_EQ(entryByName(0, "Devices"), INVALID_ID);
}

struct WaitPolicyCase
{
    const char* name;
    const char* installDir;
    const char* favourSystemPolicy;
    const char* expectedPolicy;
    bool isSetLogged;
    bool isErrorLogged;
};

class DMR_Init_WaitPolicy : public QuandorTest, public ::testing::WithParamInterface<WaitPolicyCase>
{
};

TEST_P(DMR_Init_WaitPolicy, FollowsInstallationAndFavourFlag)
{
    const WaitPolicyCase& c = GetParam();
    ScopedEnvironmentVariable policy("OMP_WAIT_POLICY", "ACTIVE");
    ScopedEnvironmentVariable installDir("VEXLOR_RIRUVUR_DIR", c.installDir);
    ScopedEnvironmentVariable favour("VEXLOR_RIRUVUR_FAVOUR_SYSTEMS_OMP_WAIT_POLICY", c.favourSystemPolicy);
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    EXPECT_STREQ(getenv("OMP_WAIT_POLICY"), c.expectedPolicy);
    const std::string log = newLog();
    EXPECT_EQ(log.find("checkedSetEnv(385): Successfully set environment variable 'OMP_WAIT_POLICY' to 'PASSIVE'.") !=
                  std::string::npos,
              c.isSetLogged);
    EXPECT_EQ(log.find("modifyEnvironment: Either 'VEXLOR_RIRUVUR_SOURCE_DIR' or 'VEXLOR_RIRUVUR_DIR' should be set on "
                       "every system running this application.") != std::string::npos,
              c.isErrorLogged);
}

INSTANTIATE_TEST_SUITE_P(Cases, DMR_Init_WaitPolicy,
                         ::testing::Values(WaitPolicyCase{"Installed", "/opt/vr", nullptr, "PASSIVE", true, false},
                                           WaitPolicyCase{"FavourSetEmpty", "/opt/vr", "", "ACTIVE", false, false},
                                           WaitPolicyCase{"NotInstalled", nullptr, nullptr, "ACTIVE", false, true},
                                           WaitPolicyCase{"InstallDirEmpty", "", nullptr, "ACTIVE", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DMR_Init_Test, DumpsThirteenVariablesInByteOrder)
{
    ScopedEnvironmentVariable empty("VEXLOR_RIRUVUR_BUILD_DIR", "");
    ScopedEnvironmentVariable unset("GENICAM_GENTL32_PATH", nullptr);
    int32_t hDevList = 0;
    ASSERT_EQ(DMR_Init(&hDevList), 0);
    std::vector<std::string> names;
    std::vector<std::string> dump;
    const std::string marker = "dumpEnvironment:   '";
    for (const std::string& line : lines(newLog())) {
        const size_t pos = line.find(marker);
        if (pos == std::string::npos)
            continue;
        dump.push_back(line.substr(pos + marker.size() - 1));
        const size_t start = pos + marker.size();
        names.push_back(line.substr(start, line.find('\'', start) - start));
    }
    ASSERT_EQ(names.size(), 13u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names[0], "GENICAM_CACHE_V3_5");
    EXPECT_EQ(names[1], "GENICAM_GENTL32_PATH");
    EXPECT_EQ(dump[1], "'GENICAM_GENTL32_PATH' is not defined");
    const auto data = std::find(names.begin(), names.end(), "VEXLOR_RIRUVUR_DATA_DIR");
    ASSERT_NE(data, names.end());
    EXPECT_EQ(*(data + 1), "VEXLOR_RIRUVUR_DIR");
    EXPECT_NE(std::find(names.begin(), names.end(), "LD_LIBRARY_PATH"), names.end());
    EXPECT_NE(std::find(dump.begin(), dump.end(), "'VEXLOR_RIRUVUR_BUILD_DIR' is set to ''"), dump.end());
}

TEST_F(DMR_Init_Test, CallStatisticsAreWrittenWhenTheLibraryIsUnloaded)
{
    const std::string statistics = sandbox() + "/data/logs/statistics.txt";
    char* argv[] = {const_cast<char*>(ZV_EXIT_HELPER), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, ZV_EXIT_HELPER, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 4: the property tree's version was not empty before the first DMR_Init.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> counts = lines(readFile(statistics));
    EXPECT_EQ(countLines(counts, "DMR_Init: 1"), 1u) << readFile(statistics);
    EXPECT_EQ(countLines(counts, "DMR_Close: 2"), 1u);
    EXPECT_EQ(countLines(counts, "DMR_GetVersion: 2"), 1u);
}

} // namespace
} // namespace quandortest
