/*
 * Runs checkEnvDataDir against a real temporary folder and an overridden environment variable, and
 * isWeeklyUpdateCheckDue against fixed dates in January 2026. The folder tests share a fixture
 * that gives each test a new, empty directory and afterwards undoes the override and deletes the
 * directory. Warnings are compared as whole strings, down to the final newline, and an empty
 * string means that there is nothing to warn about.
 */
#include "startUpChecks.h"

#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace startUpChecksTest {
namespace {

class CheckEnvDataDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart. Leftovers under the
        // same name are removed first, so "logs" is missing when a test begins.
        m_dir = std::filesystem::temp_directory_path() / ("startUpChecks_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        m_variable.reset();
        std::filesystem::remove_all(m_dir);
    }
    // Calling this again in one test ends the previous override before the new one starts. A null
    // value stands for a missing variable.
    void set(const char* value) { m_variable.emplace("VEXLOR_RIRUVUR_DATA_DIR", value); }

    std::filesystem::path m_dir;
    std::optional<zvtest::ScopedEnvironmentVariable> m_variable;
};

TEST_F(CheckEnvDataDir, AMissingVariableIsTheFirstWarning)
{
    set(nullptr);
    EXPECT_EQ(checkEnvDataDir(), "WARNING: The environment variable VEXLOR_RIRUVUR_DATA_DIR has not been found! The "
                                 "Vexlor Diridor log messages may not be written!\n");
}

TEST_F(CheckEnvDataDir, AFolderWithoutLogsNamesThePath)
{
    const std::string dir = m_dir.string();
    set(dir.c_str());
    EXPECT_EQ(checkEnvDataDir(), "WARNING: The Vexlor Diridor log directory '" + dir +
                                     "/logs' does not exist! The Vexlor Diridor log messages will therefore not be "
                                     "written!\n");
    std::filesystem::create_directory(m_dir / "logs");
    // Only the folder is new since the first call, so the result must come from looking at the
    // disk again.
    EXPECT_EQ(checkEnvDataDir(), "");
}

TEST_F(CheckEnvDataDir, ATrailingSeparatorIsDoubledBeforeLogs)
{
    // The path is joined as plain text: a folder given as "/tmp/x/" is reported as "/tmp/x//logs".
    const std::string dir = m_dir.string() + "/";
    set(dir.c_str());
    EXPECT_EQ(checkEnvDataDir(), "WARNING: The Vexlor Diridor log directory '" + dir +
                                     "/logs' does not exist! The Vexlor Diridor log messages will therefore not be "
                                     "written!\n");
    // The directory test decides: the doubled separator names the same folder.
    std::filesystem::create_directory(m_dir / "logs");
    EXPECT_EQ(checkEnvDataDir(), "");
}

struct WeeklyCase
{
    const char* name;
    int todayDay;
    bool isDue;
};
class WeeklyUpdateCheck : public ::testing::TestWithParam<WeeklyCase>
{
};

TEST_P(WeeklyUpdateCheck, DueAWeekAfterTheLastCheck)
{
    const wxDateTime lastCheck(1, wxDateTime::Jan, 2026);
    const wxDateTime today(static_cast<wxDateTime::wxDateTime_t>(GetParam().todayDay), wxDateTime::Jan, 2026);
    EXPECT_EQ(isWeeklyUpdateCheckDue(today, lastCheck), GetParam().isDue);
}

// The last check was on 1 January, so day 7 is six days later and not yet due, while day 8
// completes the week and is due.
INSTANTIATE_TEST_SUITE_P(Days, WeeklyUpdateCheck,
                         ::testing::Values(WeeklyCase{"SixDaysLater", 7, false}, WeeklyCase{"AWeekLater", 8, true},
                                           WeeklyCase{"SameDay", 1, false}, WeeklyCase{"Later", 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WeeklyUpdateCheck, AnUnparsableLastCheckIsDue)
{
    wxDateTime lastCheck;
    ASSERT_FALSE(lastCheck.ParseDate("not a date"));
    // A date that failed to parse and the invalid constant both count as due, so an unreadable
    // stored date leads to a new check.
    EXPECT_TRUE(isWeeklyUpdateCheckDue(wxDateTime(8, wxDateTime::Jan, 2026), lastCheck));
    EXPECT_TRUE(isWeeklyUpdateCheckDue(wxDateTime(8, wxDateTime::Jan, 2026), wxInvalidDateTime));
}

} // namespace
} // namespace startUpChecksTest
