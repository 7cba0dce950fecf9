/*
 * Compares the system queries with answers obtained independently: fixed values for the platform
 * constants, and direct uname, sysconf, getpwuid and clock_gettime calls for values that depend on
 * the machine. The command tests run small real programs and check both the output and the status.
 * The time zone test changes TZ for the whole process and restores it before comparing, so later
 * tests see the earlier zone.
 */
#include "osAbstraction/systemQueries.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace {

struct CommandCase
{
    const char* name;
    const char* command;
    const char* trimmed;
};

// The fixture has the same name as the function it tests, so the test body has to write zv:: to
// reach the function.
class executeCommand : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(executeCommand, RemovesOnlyTrailingLineFeeds)
{
    EXPECT_EQ(zv::executeCommand(GetParam().command), GetParam().trimmed);
}

// The doubled backslashes leave \n as two characters in the command, and the printf run by the
// shell turns them into line feeds. Trimming takes the whole run at the end but stops at the first
// other character: "a\n\nb\n" loses one line feed and keeps the two inside.
INSTANTIATE_TEST_SUITE_P(Cases, executeCommand,
                         ::testing::Values(CommandCase{"ThreeTrailingLineFeeds", "printf 'abc\\n\\n\\n'", "abc"},
                                           CommandCase{"OnlyLineFeeds", "printf '\\n\\n'", ""},
                                           CommandCase{"InnerLineFeedsStay", "printf 'a\\n\\nb\\n'", "a\n\nb"},
                                           CommandCase{"NoOutput", "true", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike executeCommand, this variant hands the output back untrimmed.
TEST(executeCommandWithStatus, KeepsLineEnds)
{
    int error = 0;
    EXPECT_EQ(zv::executeCommandWithStatus("printf 'x\\n\\n'", &error), "x\n\n");
    EXPECT_EQ(error, 0);
}

TEST(executeProgram, PassesArgumentsWithoutShell)
{
    // Starts at a value that no check below expects, so a match shows that the call wrote the
    // status.
    int status = -2;
    // A shell would split this at the spaces, run the second command, expand $(id) and drop the
    // quotes. Getting it back unchanged shows that it travelled as a single argument.
    const std::string argument = "a b; echo injected $(id) 'q'";
    EXPECT_EQ(zv::executeProgram({"printf", "%s", argument}, &status), argument);
    EXPECT_EQ(status, 0);
    zv::executeProgram({"false"}, &status);
    EXPECT_EQ(status, 1);
    // A program that cannot be started gives -1, which differs from the exit status 1 of "false"
    // above.
    EXPECT_EQ(zv::executeProgram({"/nonexistent/zvProgram"}, &status), "");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(zv::executeProgram({}, &status), "");
}

TEST(isProgramAvailable, SearchesCommandPath)
{
    EXPECT_TRUE(zv::isProgramAvailable("sh"));
    EXPECT_TRUE(zv::isProgramAvailable("/bin/sh"));
    EXPECT_FALSE(zv::isProgramAvailable("zvNoSuchProgram"));
    // The whole text is looked up as one program name, so nothing after the semicolon is run.
    EXPECT_FALSE(zv::isProgramAvailable("sh; touch /tmp/zvInjected"));
    EXPECT_FALSE(zv::isProgramAvailable(""));
    // An existing path is not enough: a directory does not count as a program.
    EXPECT_FALSE(zv::isProgramAvailable("/tmp"));
}

TEST(SystemQueries, PlatformConstants)
{
    EXPECT_EQ(zv::getSharedLibraryExtension(), ".so");
    EXPECT_EQ(zv::getSharedLibraryPrefix(), "lib");
    EXPECT_EQ(zv::getPathSeparator(), "/");
    EXPECT_EQ(zv::getTempDirectory(), "/tmp");
    EXPECT_EQ(zv::getTemporaryDirectoryPath(), "/tmp/");
    EXPECT_EQ(zv::getOperatingSystemType(), zv::kOperatingSystemTypeLinux);
    EXPECT_EQ(zv::getOperatingSystemBitness(), 64);
}

TEST(SystemQueries, KernelVersionAndDescriptionComeFromUname)
{
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    unsigned major = 0;
    unsigned minor = 0;
    // Reads just the first two numbers of the release, so 5.15.0-generic would give 5 and 15; the
    // result 2 confirms that both were found.
    ASSERT_EQ(std::sscanf(system.release, "%u.%u", &major, &minor), 2);
    unsigned gotMajor = 99;
    unsigned gotMinor = 99;
    EXPECT_EQ(zv::getKernelVersion(&gotMajor, &gotMinor), zv::kOperatingSystemTypeLinux);
    EXPECT_EQ(gotMajor, major);
    EXPECT_EQ(gotMinor, minor);
    // Both outputs are optional; the system type is returned even without them.
    EXPECT_EQ(zv::getKernelVersion(nullptr, nullptr), zv::kOperatingSystemTypeLinux);
    EXPECT_EQ(zv::getOperatingSystemDescription(),
              std::string(system.sysname) + " " + system.release + " " + system.version);
}

TEST(SystemQueries, ProcessUserDescriptionNamesEffectiveUser)
{
    std::string description;
    ASSERT_TRUE(zv::getProcessUserDescription(&description));
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(description, std::string(entry->pw_name) + "(sh(NO login shell))");
    EXPECT_FALSE(zv::getProcessUserDescription(nullptr));
}

TEST(SystemQueries, ProcessorCountMatchesSystem)
{
    EXPECT_EQ(zv::getProcessorCount(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(SystemQueries, ThreadIdsDifferPerThread)
{
    const uint64_t mine = zv::getCurrentThreadId();
    // On Linux the first thread of a process has the process id as its kernel thread id, so this
    // holds as long as the tests run on the main thread.
    EXPECT_EQ(mine, static_cast<uint64_t>(getpid()));
    uint64_t other = mine;
    std::thread thread([&] { other = zv::getCurrentThreadId(); });
    thread.join();
    EXPECT_NE(other, mine);
}

TEST(SystemQueries, MillisecondsSinceBootFollowBootClock)
{
    timespec before{};
    clock_gettime(CLOCK_BOOTTIME, &before);
    const uint32_t value = zv::getMillisecondsSinceBoot();
    timespec after{};
    clock_gettime(CLOCK_BOOTTIME, &after);
    const auto toMs = [](const timespec& t) {
        return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000 +
                                     static_cast<uint64_t>(t.tv_nsec) / 1000000);
    };
    // The counter has 32 bits and wraps after about 49.7 days, so the values are compared as
    // unsigned distances from the first reading. With before at 4294967290 and value at 4, the
    // distance is still 10, where a plain comparison would fail.
    EXPECT_LE(static_cast<uint32_t>(value - toMs(before)), static_cast<uint32_t>(toMs(after) - toMs(before)));
}

struct ZoneCase
{
    const char* name;
    const char* zone;
    // Positive to the west and negative to the east, so two hours east is -120.
    int32_t minutesWest;
};

class getMinutesWestOfUTC : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(getMinutesWestOfUTC, FollowsTimeZone)
{
    const char* saved = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string savedZone = saved != nullptr ? saved : "";
    setenv("TZ", GetParam().zone, 1);
    tzset();
    const int32_t minutes = zv::getMinutesWestOfUTC();
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // not set is removed again and not set to "".
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(minutes, GetParam().minutesWest);
}

// POSIX zone texts carry the offset west of UTC, so "ABC-2" is two hours east.
INSTANTIATE_TEST_SUITE_P(Cases, getMinutesWestOfUTC,
                         ::testing::Values(ZoneCase{"TwoHoursEast", "ABC-2", -120}, ZoneCase{"UTC", "UTC0", 0},
                                           ZoneCase{"FiveAndAHalfWest", "ABC+5:30", 330}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemQueries, ExecutableDirectoryEndsWithSlashAndHoldsExecutable)
{
    const std::string directory = zv::getExecutableDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    // Compares file identity, not path text, so symbolic links in the path do no harm. The test
    // binary has to be named zvos_test for this to hold.
    EXPECT_TRUE(std::filesystem::equivalent(directory + "zvos_test", "/proc/self/exe"));
}

TEST(SystemQueries, LastErrorStringGivesErrnoAndText)
{
    // Set directly before the call, since other library calls in between could change errno.
    errno = ENOENT;
    std::string text;
    EXPECT_EQ(zv::getLastErrorString(&text), ENOENT);
    EXPECT_EQ(text, "No such file or directory");
    EXPECT_EQ(zv::errnoToString(EACCES), "Permission denied");
}

} // namespace
