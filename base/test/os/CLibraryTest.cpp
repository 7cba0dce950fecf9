/*
 * Exercises zv::CLibrary from name decoration through loading to symbol lookup and version
 * reporting, together with the free functions for the same tasks. Real shared objects in a
 * directory fixed at build time are loaded, and an environment variable chooses what the versioned
 * one reports. Because that variable belongs to the whole process, tests that change it run in a
 * fixture that restores it afterwards. The last two tests leave loading aside and check the
 * process-wide list of libusb search paths, which they must also leave as they found it.
 */
#include "osAbstraction/CLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Must be defined ahead of the two paths built from it, since strings at namespace scope in one
// file are initialized in order of definition. The directory must not end in a slash, or the
// detour path built from its last component further down would be wrong.
const std::string kLibraryDirectory = ZV_TEST_LIBRARY_DIR;
const std::string kVersioned = kLibraryDirectory + "/libzvTestVersioned.so";
const std::string kUnversioned = kLibraryDirectory + "/libzvTestUnversioned.so";
constexpr char kVersionVariable[] = "ZV_TEST_LIBRARY_VERSION";

struct DecorationCase
{
    const char* name;
    const char* input;
    bool decorate;
    const char* loaderName;
};

class CLibraryDecoration : public ::testing::TestWithParam<DecorationCase>
{
};

// None of these libraries has to exist: only the name kept by the object is compared, so a failed
// load does not matter.
TEST_P(CLibraryDecoration, PassesDecoratedNameToLoader)
{
    const zv::CLibrary library(GetParam().input, GetParam().decorate);
    EXPECT_STREQ(library.getPath(), GetParam().loaderName);
}

// Prefix and suffix are judged separately and on the last path component only. "libzvcamera" gains
// just ".so", while "/opt/lib/zvcamera" still gets both, because the "lib" in its directory does
// not count as a prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, CLibraryDecoration,
    ::testing::Values(DecorationCase{"PlainName", "zvcamera", true, "libzvcamera.so"},
                      DecorationCase{"PathWithDirectory", "/opt/x/zvcamera", true, "/opt/x/libzvcamera.so"},
                      DecorationCase{"AlreadyDecorated", "libzvcamera.so", true, "libzvcamera.so"},
                      DecorationCase{"LibInDirectoryName", "/opt/lib/zvcamera", true, "/opt/lib/libzvcamera.so"},
                      DecorationCase{"PrefixOnly", "libzvcamera", true, "libzvcamera.so"},
                      DecorationCase{"NotDecorated", "zvcamera", false, "zvcamera"},
                      DecorationCase{"EmptyName", "", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class CLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv(kVersionVariable)) {
            // Copied at once, because a later setenv or unsetenv may invalidate the pointer from
            // getenv.
            m_saved = value;
            m_hadValue = true;
        }
    }
    void TearDown() override
    {
        if (m_hadValue) {
            setenv(kVersionVariable, m_saved.c_str(), 1);
        } else {
            unsetenv(kVersionVariable);
        }
    }

private:
    std::string m_saved;
    // Tells a variable that was set but empty from one that was not set; m_saved is empty in both
    // cases.
    bool m_hadValue = false;
};

struct VersionCase
{
    const char* name;
    const char* text; // null: GetVersion returns null
    const char* expected;
};

// Takes WithParamInterface rather than TestWithParam, which would bring in a second
// ::testing::Test base beside the fixture's.
class CLibraryVersion : public CLibraryTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(CLibraryVersion, FillsMissingPartsWithDefaults)
{
    if (GetParam().text != nullptr) {
        setenv(kVersionVariable, GetParam().text, 1);
    } else {
        unsetenv(kVersionVariable);
    }
    zv::CLibrary library(kVersioned.c_str(), false);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.getVersionString(), GetParam().expected);
}

// Missing parts come from 3.7.1.4476 by position: "2.5" replaces the first two and keeps 1.4476,
// "9" replaces only the 3.
INSTANTIATE_TEST_SUITE_P(Cases, CLibraryVersion,
                         ::testing::Values(VersionCase{"MajorAndMinor", "2.5", "2.5.1.4476"},
                                           VersionCase{"AllFour", "4.3.2.1", "4.3.2.1"},
                                           VersionCase{"MajorOnly", "9", "9.7.1.4476"},
                                           VersionCase{"Empty", "", "3.7.1.4476"},
                                           VersionCase{"NullText", nullptr, "3.7.1.4476"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CLibraryTest, VersionIsAskedOnce)
{
    setenv(kVersionVariable, "2.5", 1);
    zv::CLibrary library(kVersioned.c_str(), false);
    EXPECT_EQ(library.getVersionString(), "2.5.1.4476");
    // The first query fixed the parts, so this change goes unseen; only the separator is applied
    // anew on each call.
    setenv(kVersionVariable, "6.6", 1);
    EXPECT_EQ(library.getVersionString("_"), "2_5_1_4476");
}

TEST_F(CLibraryTest, WithoutVersionFunctionReportsDefault)
{
    zv::CLibrary library(kUnversioned.c_str(), false);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.getVersionString(), "3.7.1.4476");
    // The free function is given the bare name and has to add "lib" and ".so" itself to find the
    // file.
    EXPECT_EQ(zv::getLibraryVersionString((kLibraryDirectory + "/zvTestUnversioned").c_str()), "3.7.1.4476");
}

TEST_F(CLibraryTest, UnloadableLibraryReportsUnknown)
{
    char pattern[] = "/tmp/zvLibraryTest.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. Its 20 bytes are fewer than an ELF header, which gives the "file too short" reason
    // expected below.
    std::ofstream(directory + "/libbroken.so") << "not a shared library";
    const std::string broken = directory + "/broken";
    zv::CLibrary library(broken.c_str(), true);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.getLoadedPath(), "");
    EXPECT_EQ(library.getVersionString(), "-1.-1.-1.-1");
    EXPECT_EQ(library.resolve("GetVersion"), nullptr);
    // The string function says "unknown" where the object and getLibraryVersion report -1 in each
    // part.
    EXPECT_EQ(zv::getLibraryVersionString(broken.c_str()), "unknown");
    EXPECT_EQ(zv::getLibraryVersion(broken).toString("."), "-1.-1.-1.-1");
    EXPECT_FALSE(zv::isLibraryAvailable(broken.c_str(), true));
    // The loader's reason, for messages that say why.
    EXPECT_EQ(library.getLoadError(), directory + "/libbroken.so: file too short");
    std::filesystem::remove_all(directory);
}

TEST_F(CLibraryTest, ResolvesSymbols)
{
    zv::CLibrary library((kLibraryDirectory + "/zvTestUnversioned").c_str(), true);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.getLoadError(), "");
    EXPECT_EQ(library.getLoadedPath(), kUnversioned);
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(library.resolve("zvTestUnversionedAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    EXPECT_EQ(library.resolve("GetVersion"), nullptr);
    EXPECT_EQ(library.resolve(nullptr), nullptr);
}

TEST_F(CLibraryTest, AvailabilityFollowsLoading)
{
    EXPECT_TRUE(zv::isLibraryAvailable(kVersioned.c_str(), false));
    EXPECT_TRUE(zv::isLibraryAvailable((kLibraryDirectory + "/zvTestVersioned").c_str(), true));
    // The same name as above fails without decoration, as no file is called plain
    // "zvTestVersioned".
    EXPECT_FALSE(zv::isLibraryAvailable((kLibraryDirectory + "/zvTestVersioned").c_str(), false));
    EXPECT_FALSE(zv::isLibraryAvailable(nullptr, true));
}

TEST_F(CLibraryTest, ModuleFileNameNamesImageOfAddress)
{
    zv::CLibrary library(kVersioned.c_str(), false);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(zv::getModuleFileName(library.resolve("zvTestVersionedAnswer")), "libzvTestVersioned.so");
    // Static, so that its address lies in the test executable's own image; a stack variable
    // belongs to no image. The expected name therefore follows the name of the executable.
    static int local = 0;
    EXPECT_EQ(zv::getModuleFileName(&local), "zvos_test");
    EXPECT_EQ(zv::getModuleFileName(nullptr), "");
}

TEST_F(CLibraryTest, ModulePathIsTheResolvedPathOfTheLoadedFile)
{
    const std::filesystem::path directory(kLibraryDirectory);
    // Spells the same file differently: for a directory "/b/libs" this is
    // "/b/libs/../libs/libzvTestVersioned.so". The module path must come back without the detour.
    const std::string detour = kLibraryDirectory + "/../" + directory.filename().string() + "/libzvTestVersioned.so";
    zv::CLibrary library(detour.c_str(), false);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(zv::getModulePath(library.resolve("zvTestVersionedAnswer")),
              std::filesystem::canonical(kVersioned).string());
    EXPECT_EQ(zv::getModulePath(nullptr), "");
}

TEST(getLibUSBSearchPaths, StartsWithLoaderSearchAndEndsWithToolkitCopy)
{
    const std::vector<std::string>& paths = zv::getLibUSBSearchPaths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths.front(), "libusb-1.0.so.0");
    EXPECT_EQ(paths.back().substr(paths.back().size() - 3), ".so");
    // Comparing addresses shows that both calls return the same list, not equal copies.
    EXPECT_EQ(&paths, &zv::getLibUSBSearchPaths());
}

TEST(getLibUSBSearchPaths, TestSeamPutsOnePathFirstAndTakesItBack)
{
    // A copy, not a reference, since the calls below alter the list that the function refers to.
    const std::vector<std::string> fixed = zv::getLibUSBSearchPaths();
    zv::setFirstLibUSBSearchPathForTesting("/tmp/a/libusb-1.0.so");
    // Replaces the path set before instead of stacking on it, so "/tmp/a" is absent from the
    // expected list.
    zv::setFirstLibUSBSearchPathForTesting("/tmp/b/libusb-1.0.so");
    std::vector<std::string> expected{"/tmp/b/libusb-1.0.so"};
    expected.insert(expected.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(zv::getLibUSBSearchPaths(), expected);
    zv::setFirstLibUSBSearchPathForTesting("");
    EXPECT_EQ(zv::getLibUSBSearchPaths(), fixed);
    // Taking back twice must not remove the first of the fixed entries.
    zv::setFirstLibUSBSearchPathForTesting("");
    EXPECT_EQ(zv::getLibUSBSearchPaths(), fixed);
}

} // namespace
