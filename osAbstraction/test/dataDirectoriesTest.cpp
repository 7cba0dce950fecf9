/*
 * Exercises how the zv functions choose, create and report the data directory, using real
 * directories below a fresh temporary root. The fixture redirects HOME and the two roots into that
 * tree, then each test arranges candidates and calls dataDirectory() or a getter directly.
 * Candidates are tried in the order variable, home, fallback, and when none is usable the home
 * path comes back anyway. Diagnostics go to stderr, so tests that check them capture it around the
 * call. Environment and roots are process-wide state, which the fixture puts back after each test.
 */
#include "osAbstraction/dataDirectories.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kVariable[] = "VEXLOR_RIRUVUR_DATA_DIR";
constexpr char kFlagsFile[] = "zvDebugFlags.zvd";

// Saves an environment variable and restores it at destruction.
class CSavedVariable
{
public:
    explicit CSavedVariable(const char* name) : m_name(name)
    {
        // A null result leaves m_value disengaged, which keeps "was unset" distinct from "was set
        // to an empty text"; the destructor needs that to choose between unsetenv and setenv.
        if (const char* value = std::getenv(name)) {
            m_value = value;
        }
    }
    ~CSavedVariable()
    {
        if (m_value) {
            setenv(m_name, m_value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    CSavedVariable(const CSavedVariable&) = delete;
    CSavedVariable& operator=(const CSavedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the callers here pass
    // literals or a namespace-level array.
    const char* m_name;
    std::optional<std::string> m_value;
};

// A temporary tree: "home" for HOME, "tmp" as the fallback's parent, "opt" as the installation.
class DataDirectoryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, hence a writable array instead of a
        // pointer to a literal.
        char pattern[] = "/tmp/zvDataDirTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root + "/home");
        // "opt" is not created here; tests that need an installation let writeFile create it, so
        // by default there is no file to seed from.
        fs::create_directories(m_root + "/tmp");
        setenv("HOME", (m_root + "/home").c_str(), 1);
        // A value inherited from the developer's shell would otherwise win over the home
        // candidate. The original is already held by m_savedVariable, which is constructed before
        // SetUp runs.
        unsetenv(kVariable);
        zv::setDataDirectoryRootsForTesting(m_root + "/tmp", m_root + "/opt");
    }
    void TearDown() override
    {
        zv::setDataDirectoryRootsForTesting("", "");
        // The overload with an error code does not throw, so a failed cleanup cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string homeCandidate() const { return m_root + "/home/VexlorRiruvur_Data"; }
    // The effective user id is part of the name: for id 1000 the path ends in
    // "/tmp/VexlorRiruvur_Data-1000".
    std::string fallback() const { return m_root + "/tmp/VexlorRiruvur_Data-" + std::to_string(geteuid()); }

    // Sets the mode by chmod because the umask would filter one given at creation. Only the last
    // directory gets it; parents created on the way keep the default mode. A failed assertion
    // leaves this helper only, not the calling test.
    static void makeDirectory(const std::string& path, mode_t mode)
    {
        fs::create_directories(path);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }
    static void writeFile(const std::string& path, const std::string& content)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << content;
    }
    // A file that cannot be opened reads as an empty string, so comparing with non-empty content
    // also proves that the file exists.
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Calls the function under test with ample room and checks that the returned length counts the
    // terminating null. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    static std::string dataDirectory()
    {
        char buffer[1024];
        const uint32_t length = zv::getDataDirectory(buffer, sizeof(buffer));
        EXPECT_EQ(length, std::string(buffer).size() + 1);
        return buffer;
    }

    std::string m_root;
    // Both savers are constructed with the fixture object and destroyed after TearDown, so they
    // enclose every change that SetUp and the test body make to these two variables.
    CSavedVariable m_savedHome{"HOME"};
    CSavedVariable m_savedVariable{kVariable};
};

enum class Expected
{
    variable,
    home,
    fallback,
};

struct ChoiceCase
{
    const char* name;
    // Variable: null unset, "" empty, "dir" a directory below the fixture root.
    const char* variable;
    // Applies only when variable is "dir"; likewise homeMode counts only when hasHome is true.
    // Rows put 0 where the mode is not used.
    mode_t variableMode;
    bool hasVariableFlagsFile;
    bool hasHome;
    mode_t homeMode;
    Expected expected;
};

class DataDirectoryChoice : public DataDirectoryFixture, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(DataDirectoryChoice, PicksFirstUsableCandidate)
{
    const ChoiceCase& c = GetParam();
    const std::string variableDirectory = m_root + "/data";
    if (c.variable != nullptr) {
        // The text "dir" itself is never part of the path: a non-empty value selects
        // variableDirectory. A null pointer skips the block and leaves the variable unset, as
        // SetUp left it.
        if (*c.variable != '\0') {
            makeDirectory(variableDirectory, c.variableMode);
            if (c.hasVariableFlagsFile) {
                writeFile(variableDirectory + "/logs/" + kFlagsFile, "<flags/>");
            }
            setenv(kVariable, variableDirectory.c_str(), 1);
        } else {
            setenv(kVariable, "", 1);
        }
    }
    if (c.hasHome) {
        makeDirectory(homeCandidate(), c.homeMode);
    }
    const std::string expected = c.expected == Expected::variable ? variableDirectory
                                 : c.expected == Expected::home   ? homeCandidate()
                                                                  : fallback();
    EXPECT_EQ(dataDirectory(), expected);
}

// The refused modes differ from 0700 by write bits for others: 0770 gives write access to the
// group, 0777 to everybody. 0755 lets others read and enter but not write, so that home candidate
// is still chosen. Rows with a refused variable keep its debug-flags file, which leaves the mode
// as the only reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryChoice,
    ::testing::Values(ChoiceCase{"VariableWithDebugFlags", "dir", 0700, true, true, 0700, Expected::variable},
                      ChoiceCase{"VariableWithoutDebugFlagsIgnored", "dir", 0700, false, true, 0700, Expected::home},
                      ChoiceCase{"EmptyVariableCountsAsUnset", "", 0, false, true, 0700, Expected::home},
                      ChoiceCase{"VariableWritableByOthersRefused", "dir", 0777, true, true, 0700, Expected::home},
                      ChoiceCase{"VariableWritableByGroupRefused", "dir", 0770, true, true, 0700, Expected::home},
                      ChoiceCase{"HomeCandidate", nullptr, 0, false, true, 0755, Expected::home},
                      ChoiceCase{"HomeMissingUsesFallback", nullptr, 0, false, false, 0, Expected::fallback},
                      ChoiceCase{"HomeWritableByOthersRefused", nullptr, 0, false, true, 0777, Expected::fallback}),
    [](const auto& info) { return std::string(info.param.name); });

struct HomeReportCase
{
    const char* name;
    bool hasHome;
    mode_t homeMode;
    // False for a missing directory as well: a candidate that does not exist is passed over
    // without this message.
    bool isReported;
};

class DataDirectoryHomeReport : public DataDirectoryFixture, public ::testing::WithParamInterface<HomeReportCase>
{
};

// A home data directory that others may write to is skipped, and the user learns why, as for the variable.
TEST_P(DataDirectoryHomeReport, ReportsSkippedHomeCandidate)
{
    const HomeReportCase& c = GetParam();
    if (c.hasHome) {
        makeDirectory(homeCandidate(), c.homeMode);
    }
    ::testing::internal::CaptureStderr();
    // The returned path is not compared here; the call is made for what it prints.
    dataDirectory();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Comparing "was found" with isReported lets one check cover both directions: the message must
    // appear for 0770 and 0777 and must be absent for 0700 and for a missing directory.
    EXPECT_EQ(errors.find("'" + homeCandidate() +
                          "' exists but is not a writable directory owned by the user of the "
                          "current process (PID " +
                          std::to_string(getpid()) + ") that only this user may write to; it is ignored!\n") !=
                  std::string::npos,
              c.isReported)
        << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataDirectoryHomeReport,
                         ::testing::Values(HomeReportCase{"WritableByGroup", true, 0770, true},
                                           HomeReportCase{"WritableByOthers", true, 0777, true},
                                           HomeReportCase{"Private", true, 0700, false},
                                           HomeReportCase{"Missing", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using DataDirectoryTest = DataDirectoryFixture;

TEST_F(DataDirectoryTest, CreatesFallbackTreeOnceAndSeedsItFromInstallation)
{
    const std::string templateFile = m_root + "/opt/apps/zvLogViewer/" + kFlagsFile;
    writeFile(templateFile, "first");
    EXPECT_EQ(dataDirectory(), fallback());
    for (const char* sub : {"", "/logs", "/genicam"}) {
        // lstat does not follow links, so a symbolic link in place of one of these directories
        // would fail the S_ISDIR check.
        struct stat info = {};
        ASSERT_EQ(lstat((fallback() + sub).c_str(), &info), 0) << sub;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << sub;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << sub;
    }
    EXPECT_EQ(readFile(fallback() + "/logs/" + kFlagsFile), "first");

    // With the template changed, a second call must leave the copy made by the first one alone: a
    // debug-flags file already in the tree, perhaps edited by the user, is not overwritten.
    writeFile(templateFile, "second");
    EXPECT_EQ(dataDirectory(), fallback());
    EXPECT_EQ(readFile(fallback() + "/logs/" + kFlagsFile), "first");
}

// One mode of the home candidate and the source the fallback's debug-flags file must then come
// from, when both home and installation offer one.
struct SeedCase
{
    const char* name;
    mode_t homeMode;
    const char* seed; // content the fallback's debug-flags file gets
};

class DataDirectorySeed : public DataDirectoryFixture, public ::testing::WithParamInterface<SeedCase>
{
};

// A home candidate that is ignored because others may write to it is ignored for every file in it: its
// debug-flags file, which anyone of the group could have planted, seeded the fallback tree before.
TEST_P(DataDirectorySeed, SeedsFallbackOnlyFromHomeCandidateNobodyElseMayWrite)
{
    const SeedCase& c = GetParam();
    // Starts at 0700 so that the file can be written; the mode under test follows by chmod, since
    // 0500 would stop an ordinary user from creating the file.
    makeDirectory(homeCandidate(), 0700);
    writeFile(homeCandidate() + "/" + kFlagsFile, "from home");
    ASSERT_EQ(chmod(homeCandidate().c_str(), c.homeMode), 0);
    writeFile(m_root + "/opt/apps/zvLogViewer/" + kFlagsFile, "from installation");
    // Permission bits do not bind root, so a 0500 home would count as writable and be chosen
    // itself, and no fallback would be seeded.
    if (c.homeMode == 0500 && access(homeCandidate().c_str(), W_OK) == 0)
        GTEST_SKIP() << "root may write to a read-only directory, which is then the data directory";
    EXPECT_EQ(dataDirectory(), fallback());
    EXPECT_EQ(readFile(fallback() + "/logs/" + kFlagsFile), c.seed);
    // Removing a file needs write permission on its directory, so without this TearDown could not
    // delete the 0500 directory's content.
    chmod(homeCandidate().c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataDirectorySeed,
                         ::testing::Values(SeedCase{"WritableByGroup", 0770, "from installation"},
                                           SeedCase{"WritableByOthers", 0757, "from installation"},
                                           SeedCase{"ReadOnlyForItsOwner", 0500, "from home"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no debug-flags file in home or installation the fallback is still the result; the failed
// copy is only reported, naming the installation path as the source.
TEST_F(DataDirectoryTest, ReportsMissingSeedFile)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dataDirectory(), fallback());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Could not copy debug flags file from '" + m_root + "/opt/apps/zvLogViewer/" + kFlagsFile +
                          "' to '" + fallback() + "/logs/" + kFlagsFile + "'!"),
              std::string::npos)
        << errors;
}

struct PlantedCase
{
    const char* name;
    mode_t mode;
    bool otherOwner; // needs root to simulate
};

class DataDirectoryPlantedFallback : public DataDirectoryFixture, public ::testing::WithParamInterface<PlantedCase>
{
};

// A fallback tree another user could write to is refused: the result is the (unusable) home candidate.
TEST_P(DataDirectoryPlantedFallback, IsRefused)
{
    if (GetParam().otherOwner && geteuid() != 0) {
        GTEST_SKIP() << "changing the owner needs root";
    }
    for (const char* sub : {"", "/logs", "/genicam"}) {
        // The empty entry comes first, so the top directory gets its mode before the
        // subdirectories are made below it. All three carry the mode under test.
        makeDirectory(fallback() + sub, GetParam().mode);
    }
    const std::string planted = fallback() + "/logs/" + kFlagsFile;
    writeFile(planted, "planted");
    if (GetParam().otherOwner) {
        constexpr uid_t kOtherUser = 65534;
        // Changes the owner of the top directory only, not of its content, so that one foreign
        // owner must be enough for a refusal.
        ASSERT_EQ(chown(fallback().c_str(), kOtherUser, kOtherUser), 0);
    }
    ::testing::internal::CaptureStderr();
    // The home candidate was never created in this test; its path is returned as the last resort,
    // together with the fatal message.
    EXPECT_EQ(dataDirectory(), homeCandidate());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Fatal error: Cannot use a valid VexlorRiruvur data directory structure! Please create an "
                          "environment variable 'VEXLOR_RIRUVUR_DATA_DIR'\n  pointing to a writable location"),
              std::string::npos)
        << errors;
    // The refused tree must also stay untouched: its file is neither replaced nor reseeded.
    EXPECT_EQ(readFile(planted), "planted");
}

INSTANTIATE_TEST_SUITE_P(Cases, DataDirectoryPlantedFallback,
                         ::testing::Values(PlantedCase{"WritableByOthers", 0777, false},
                                           PlantedCase{"WritableByGroup", 0770, false},
                                           PlantedCase{"OwnedByOtherUser", 0700, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataDirectoryTest, SymbolicLinkAsFallbackIsRefused)
{
    makeDirectory(m_root + "/elsewhere/logs", 0700);
    makeDirectory(m_root + "/elsewhere/genicam", 0700);
    // makeDirectory gave 0700 to the two subdirectories only; their parent came into being with
    // the default mode. With this the target passes on mode and owner, so only the link itself can
    // cause the refusal.
    ASSERT_EQ(chmod((m_root + "/elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink((m_root + "/elsewhere").c_str(), fallback().c_str()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dataDirectory(), homeCandidate());
    ::testing::internal::GetCapturedStderr();
}

TEST_F(DataDirectoryTest, WithoutHomeAndFallbackGivesUnexpandedHomeCandidate)
{
    unsetenv("HOME");
    // The parent of this fallback does not exist, which rules the fallback out; without HOME the
    // home candidate keeps its "~" literally.
    zv::setDataDirectoryRootsForTesting(m_root + "/missing/tmp", m_root + "/opt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dataDirectory(), "~/VexlorRiruvur_Data");
    ::testing::internal::GetCapturedStderr();
}

TEST_F(DataDirectoryTest, ReportsVariableWritableByOthersAndGoesOn)
{
    const std::string shared = m_root + "/shared";
    makeDirectory(shared, 0777);
    // The debug-flags file is present, so the variable's directory fails on its 0777 mode alone
    // and not for want of that file.
    writeFile(shared + "/logs/" + kFlagsFile, "<flags/>");
    setenv(kVariable, shared.c_str(), 1);
    makeDirectory(homeCandidate(), 0700);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dataDirectory(), homeCandidate());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("'VEXLOR_RIRUVUR_DATA_DIR' is set to '" + shared +
                          "' but this location is not a directory "
                          "owned by the user of the current process"),
              std::string::npos)
        << errors;
}

TEST_F(DataDirectoryTest, ReportsInaccessibleVariableAndGoesOn)
{
    // This directory is never created, which leads to a different message than one with the wrong
    // mode or owner; in both cases the search continues with home.
    const std::string missing = m_root + "/missing";
    setenv(kVariable, missing.c_str(), 1);
    makeDirectory(homeCandidate(), 0700);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dataDirectory(), homeCandidate());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("'VEXLOR_RIRUVUR_DATA_DIR' is set to '" + missing +
                          "' but the location is neither readable nor writable by the current process (PID " +
                          std::to_string(getpid()) + ")!\n"),
              std::string::npos)
        << errors;
}

struct BufferCase
{
    const char* name;
    // The getters share this signature, so one test body covers them all.
    uint32_t (*function)(char*, uint32_t);
    const char* subdirectory;
    int sizeDelta; // buffer size relative to the full path's need; INT32_MIN: exactly 4 bytes
    // Both flags true: the path fits. Both false: the path is cut to the buffer. Only
    // returnsFullNeed true: the buffer holds the data directory without the subdirectory, and the
    // result tells the size to ask again with.
    bool writesFullPath;
    bool returnsFullNeed; // else returns the buffer size
};

class DataDirectoryBuffer : public DataDirectoryFixture, public ::testing::WithParamInterface<BufferCase>
{
};

TEST_P(DataDirectoryBuffer, FollowsBufferRules)
{
    const BufferCase& c = GetParam();
    makeDirectory(homeCandidate(), 0700);
    const std::string full = homeCandidate() + c.subdirectory;
    // Counts the terminating null. The root has 25 characters and the home candidate 49, so
    // "/logs" needs 55 bytes and "/genicam" 58.
    const uint32_t need = static_cast<uint32_t>(full.size() + 1);
    // One byte short gives 54 for "/logs", which must yield the first 53 characters and the result
    // 54. For "/genicam" it gives 57, which must yield the 49 characters of the data directory and
    // the result 58.
    const uint32_t size = c.sizeDelta == INT32_MIN ? 4 : static_cast<uint32_t>(static_cast<int>(need) + c.sizeDelta);
    // The eight extra '#' characters lie behind the size passed to the function, so a write past
    // the end shows up in buffer[size] without leaving the string's memory.
    std::string buffer(size + 8, '#');
    const uint32_t result = c.function(buffer.data(), size);
    EXPECT_EQ(result, c.returnsFullNeed ? need : size);
    const std::string written(buffer.c_str());
    if (c.writesFullPath) {
        EXPECT_EQ(written, full);
    } else if (c.returnsFullNeed) {
        EXPECT_EQ(written, homeCandidate());
    } else {
        // One byte goes to the terminating null: a size of 4 leaves "/tm".
        EXPECT_EQ(written, full.substr(0, size - 1));
    }
    EXPECT_EQ(buffer[size], '#');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryBuffer,
    ::testing::Values(BufferCase{"LogDirectoryFits", zv::getLogDirectory, "/logs", 0, true, true},
                      BufferCase{"LogDirectoryFourBytes", zv::getLogDirectory, "/logs", INT32_MIN, false, false},
                      BufferCase{"LogDirectoryOneShort", zv::getLogDirectory, "/logs", -1, false, false},
                      BufferCase{"DataDirectoryFourBytes", zv::getDataDirectory, "", INT32_MIN, false, false},
                      BufferCase{"GenICamFits", zv::getGenICamDirectory, "/genicam", 0, true, true},
                      BufferCase{"GenICamOneShort", zv::getGenICamDirectory, "/genicam", -1, false, true},
                      BufferCase{"CameraFilesFits", zv::getCameraFilesDirectory, "/camerafiles", 0, true, true},
                      BufferCase{"CameraFilesOneShort", zv::getCameraFilesDirectory, "/camerafiles", -1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataDirectoryTest, NullOrEmptyBufferGivesZero)
{
    // Filled with a marker, so that a write despite the stated size of 0 would be noticed.
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(zv::getDataDirectory(nullptr, 100), 0u);
    EXPECT_EQ(zv::getDataDirectory(buffer, 0), 0u);
    EXPECT_EQ(zv::getLogDirectory(nullptr, 100), 0u);
    EXPECT_EQ(zv::getLogDirectory(buffer, 0), 0u);
    EXPECT_EQ(buffer[0], '#');
}

// Even the data directory is too long here: the 8 bytes hold its first 7 characters, "/tmp/zv",
// and a null, yet the result is still the need of the whole path.
TEST_F(DataDirectoryTest, GenICamNeedWhenDataDirectoryAloneDoesNotFit)
{
    makeDirectory(homeCandidate(), 0700);
    char buffer[8];
    EXPECT_EQ(zv::getGenICamDirectory(buffer, sizeof(buffer)), (homeCandidate() + "/genicam").size() + 1);
    EXPECT_EQ(std::string(buffer), homeCandidate().substr(0, 7));
}

TEST_F(DataDirectoryTest, FindsInstalledLibraryByVariables)
{
    // These two variables are not covered by the fixture; the local savers restore them when the
    // test ends, even after a failed assertion.
    CSavedVariable savedSource("VEXLOR_RIRUVUR_SOURCE_DIR");
    CSavedVariable savedInstall("VEXLOR_RIRUVUR_DIR");
    unsetenv("VEXLOR_RIRUVUR_SOURCE_DIR");
    setenv("VEXLOR_RIRUVUR_DIR", (m_root + "/opt").c_str(), 1);
    // Both the library and its directories are still absent, which gives an empty string, not an
    // error.
    EXPECT_EQ(zv::findInstalledLibrary("/Toolkits/usb/bin/", "/usb"), "");
    utsname system = {};
    ASSERT_EQ(uname(&system), 0);
    // The machine name, such as "x86_64", is a directory level of the searched path.
    const std::string architecture = system.machine;
    const std::string candidate = m_root + "/opt/Toolkits/usb/bin/" + architecture + "/lib/usb";
    writeFile(candidate + ".so", "");
    // The file on disk ends in ".so", but the returned path comes without that suffix.
    EXPECT_EQ(zv::findInstalledLibrary("/Toolkits/usb/bin/", "/usb"), candidate);
    // Both trees now get a matching file in turn, and the one below the source directory must win
    // over the installation.
    setenv("VEXLOR_RIRUVUR_SOURCE_DIR", (m_root + "/src").c_str(), 1);
    const std::string sourceCandidate = m_root + "/src/Toolkits/usb/bin/" + architecture + "/lib/usb";
    writeFile(sourceCandidate + ".so", "");
    EXPECT_EQ(zv::findInstalledLibrary("/Toolkits/usb/bin/", "/usb"), sourceCandidate);
}

} // namespace
