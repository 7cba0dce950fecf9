#include "osAbstraction/fileSystemHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileSystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zvFileSystemTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    void touch(const std::string& name) const { std::ofstream(m_root + "/" + name) << name; }

    std::string m_root;
};

using scanDirectory = FileSystemFixture;

TEST_F(scanDirectory, MatchesRegardlessOfCaseInSortedOrder)
{
    for (const char* name : {"b.log", "SYSTEM.LOG", ".hidden.log", "a.LOG", "notes.txt", "log"}) {
        touch(name);
    }
    const std::vector<std::string> expected{".hidden.log", "SYSTEM.LOG", "a.LOG", "b.log"};
    EXPECT_EQ(zv::scanDirectory(m_root + "/*.log"), expected);
    EXPECT_EQ(zv::getFilesMatchingPattern(m_root + "/*.log"), expected);
    EXPECT_EQ(zv::scanDirectory(m_root + "/NOTES.*"), std::vector<std::string>{"notes.txt"});
}

TEST_F(scanDirectory, UnreadableDirectoryGivesEmptyList)
{
    EXPECT_TRUE(zv::scanDirectory(m_root + "/missing/*").empty());
}

TEST_F(scanDirectory, ArgumentWithoutSlashThrowsOutOfRange)
{
    EXPECT_THROW(zv::scanDirectory("*.log"), std::out_of_range);
}

TEST_F(scanDirectory, ConcurrentPatternsDoNotAffectEachOther)
{
    for (int i = 0; i < 20; ++i) {
        const std::string number = std::to_string(i);
        touch(std::string("a").append(number).append(".x"));
        touch(std::string("b").append(number).append(".y"));
    }
    bool isEachListRight[2] = {true, true};
    auto scan = [&](int index, const char* pattern, char first) {
        for (int round = 0; round < 200; ++round) {
            const std::vector<std::string> names = zv::scanDirectory(m_root + pattern);
            if (names.size() != 20 || names.front()[0] != first) {
                isEachListRight[index] = false;
            }
        }
    };
    std::thread first(scan, 0, "/*.X", 'a');
    std::thread second(scan, 1, "/*.Y", 'b');
    first.join();
    second.join();
    EXPECT_TRUE(isEachListRight[0]);
    EXPECT_TRUE(isEachListRight[1]);
}

using FileSystemHelpers = FileSystemFixture;

// Shared by every user, yet sticky: nobody removes or replaces the files of others.
TEST_F(FileSystemHelpers, CreateDirectoryGivesExactStickyModeAndAcceptsExisting)
{
    const std::string path = m_root + "/made";
    const mode_t previous = umask(022);
    EXPECT_TRUE(zv::createDirectory(path));
    umask(previous);
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);
    EXPECT_TRUE(zv::createDirectory(path));
    EXPECT_TRUE(zv::isDirectory(path));
    touch("file");
    EXPECT_FALSE(zv::createDirectory(m_root + "/file"));
    EXPECT_FALSE(zv::isDirectory(m_root + "/file"));
    EXPECT_FALSE(zv::createDirectory(m_root + "/missing/made"));
}

TEST_F(FileSystemHelpers, RemoveDirectoryRecursiveRemovesTreeButNotLinkTargets)
{
    const std::string outside = m_root + "/outside";
    fs::create_directories(outside);
    touch("outside/keep");
    const std::string tree = m_root + "/tree with 'quotes'; rm -rf " + outside;
    fs::create_directories(tree + "/sub");
    std::ofstream(tree + "/sub/file") << "x";
    fs::create_symlink(outside, tree + "/link");
    EXPECT_FALSE(zv::removeDirectory(tree, false));
    EXPECT_TRUE(zv::removeDirectory(tree, true));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside + "/keep"));
}

TEST_F(FileSystemHelpers, RemoveDirectoryNotRecursiveRemovesEmptyOnly)
{
    fs::create_directories(m_root + "/empty");
    EXPECT_TRUE(zv::removeDirectory(m_root + "/empty", false));
    EXPECT_FALSE(zv::removeDirectory(m_root + "/empty", false));
}

TEST_F(FileSystemHelpers, SetEnvironmentVariableSetsOverwritesAndRemoves)
{
    constexpr char kName[] = "ZV_FILE_SYSTEM_TEST_VARIABLE";
    EXPECT_TRUE(zv::setEnvironmentVariable(kName, "one"));
    EXPECT_TRUE(zv::setEnvironmentVariable(kName, "two"));
    EXPECT_STREQ(std::getenv(kName), "two");
    EXPECT_TRUE(zv::setEnvironmentVariable(kName, nullptr));
    EXPECT_EQ(std::getenv(kName), nullptr);
    EXPECT_FALSE(zv::setEnvironmentVariable("A=B", "x"));
}

} // namespace
