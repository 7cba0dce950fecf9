/*
 * Runs storeFile against real files and compares its TFileStoreResult, and after a success the
 * file on disk, with what is expected. The fixture gives each of its tests a fresh folder before
 * the body and deletes it afterwards, so no test sees another's files. Failures are provoked with
 * paths that cannot be opened and with a device that refuses data. The last test needs no folder,
 * as it only compares the texts of fileStoreMessage.
 */
#include "fileStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

class FileStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* const pTest = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep programs that run at the same time out of each
        // other's folders.
        m_folder =
            std::filesystem::temp_directory_path() / ("fileStorage-" + std::to_string(getpid()) + "-" + pTest->name());
        // An aborted run with the same process id may have left its folder behind. Removing a path
        // that does not exist is no error.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // A file that cannot be opened also reads as an empty string, so an empty result alone does
    // not prove that the file exists.
    static std::string contentOf(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
};

TEST_F(FileStorage, StoresTheBytesAndEmptiesAnOldFile)
{
    const std::filesystem::path path = m_folder / "blob.bin";
    {
        // The inner block closes the stream, so all 1000 bytes are on disk before storeFile opens
        // the same path.
        std::ofstream old(path, std::ios::binary);
        old << std::string(1000, 'x');
    }
    // The explicit length of 9 (four bytes and the five of " data") is needed because the text
    // starts with a zero byte, where a plain C string would end.
    const std::string bytes("\x00\x01\xfe\xff data", 9);
    EXPECT_EQ(storeFile(bytes.data(), bytes.size(), path.string()), TFileStoreResult::stored);
    EXPECT_EQ(contentOf(path), bytes);
}

TEST_F(FileStorage, ZeroBytesMakeAnEmptyFile)
{
    const std::filesystem::path path = m_folder / "empty.bin";
    EXPECT_EQ(storeFile(nullptr, 0, path.string()), TFileStoreResult::stored);
    // Must stop the test on failure, since file_size throws for a missing file.
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// The name reaches the file system as the user's file dialog gave it.
TEST_F(FileStorage, StoresUnderANonAsciiName)
{
    // The name holds a two-byte and a three-byte UTF-8 sequence, so neither ASCII nor a
    // single-byte encoding can carry it by luck.
    const wxString name = wxString::FromUTF8((m_folder / "Bilddaten-\xc3\xa4\xe2\x82\xac.bin").string());
    EXPECT_EQ(storeFile("ab", 2, name), TFileStoreResult::stored);
    EXPECT_EQ(contentOf(std::filesystem::path(name.utf8_string())), "ab");
}

TEST_F(FileStorage, ReportsAFileThatCannotBeOpened)
{
    EXPECT_EQ(storeFile("ab", 2, (m_folder / "missing" / "blob.bin").string()), TFileStoreResult::couldNotOpen);
    const std::filesystem::path plainFile = m_folder / "plain";
    // The temporary stream closes at the end of the statement, which leaves a regular file where
    // the next path needs a folder.
    std::ofstream(plainFile) << "x";
    EXPECT_EQ(storeFile("ab", 2, (plainFile / "blob.bin").string()), TFileStoreResult::couldNotOpen);
    EXPECT_EQ(storeFile("ab", 2, ""), TFileStoreResult::couldNotOpen);
    // A folder no one may create files in, root neither.
    EXPECT_EQ(storeFile("ab", 2, "/proc/self/blob.bin"), TFileStoreResult::couldNotOpen);
}

// write() into /dev/full fails at once; a flush or close that fails is reported the same way.
TEST_F(FileStorage, ReportsDataThatDidNotGetWritten)
{
    // The device is specific to some systems. It opens normally, so the failure comes from the
    // writing and not from the opening.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(storeFile("ab", 2, "/dev/full"), TFileStoreResult::couldNotWriteAll);
}

TEST(FileStoreMessage, NamesTheFileAndTheOutcome)
{
    EXPECT_EQ(fileStoreMessage(TFileStoreResult::stored, "/tmp/a b.bin"), "Storing of /tmp/a b.bin was successful.\n");
    EXPECT_EQ(fileStoreMessage(TFileStoreResult::couldNotOpen, "x.bin"),
              "Storing of x.bin failed. Could not open file.\n");
    EXPECT_EQ(fileStoreMessage(TFileStoreResult::couldNotWriteAll, "x.bin"),
              "Storing of x.bin failed. Could not write all data.\n");
    // A name with a format directive stays text.
    EXPECT_EQ(fileStoreMessage(TFileStoreResult::stored, "%s%d.bin"), "Storing of %s%d.bin was successful.\n");
}

} // namespace
