// The checks of the paths chosen in the recording set-up dialogs, on real folders and files.
#include "recordingSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace recordingSetupTest {
namespace {

// Each test starts with a folder "images" and a regular file "plain.txt" below its own root. The
// name "missing" is deliberately never created, so tests can use it for a path that does not
// exist.
class RecordingSetupPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = std::filesystem::temp_directory_path() /
                 (std::string("recordingSetup-") + pInfo->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "images");
        // The temporary stream is closed at the end of the statement, so the file exists before
        // the test body runs.
        std::ofstream(m_root / "plain.txt") << "x";
    }
    void TearDown() override
    {
        // The overloads with an error code do not throw, so a failed clean-up does not turn into a
        // test failure.
        std::error_code ignored;
        // One test takes away the write permission, without which files inside the folder could
        // not be deleted. This has to come before remove_all.
        std::filesystem::permissions(m_root / "images", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    // The argument must not start with a slash: joining an absolute path would replace the root
    // instead of extending it.
    wxString path(const std::string& relative) const { return wxString((m_root / relative).string()); }

    std::filesystem::path m_root;
};

TEST_F(RecordingSetupPaths, AcceptsAnExistingWritableDirectory)
{
    EXPECT_EQ(recordingDirectoryProblem(path("images")), "");
    EXPECT_EQ(recordingDirectoryProblem(path("images") + "/"), "");
}

// An empty result means that the directory is accepted, so each refusal is compared with its whole
// message, including the quoted path and the line feed.
TEST_F(RecordingSetupPaths, RefusesDirectoriesThatCannotTakeTheImages)
{
    EXPECT_EQ(recordingDirectoryProblem(""), "No output directory selected, recording mode canceled.\n");
    EXPECT_EQ(recordingDirectoryProblem(path("missing")),
              "Output directory '" + path("missing") + "' does not exist, recording mode canceled.\n");
    EXPECT_EQ(recordingDirectoryProblem(path("plain.txt")),
              "Output directory '" + path("plain.txt") + "' is not a directory, recording mode canceled.\n");
    // Relative to whatever the working directory happens to be: never taken.
    EXPECT_EQ(recordingDirectoryProblem("images"),
              "Output directory 'images' is not an absolute path, recording mode canceled.\n");
}

TEST_F(RecordingSetupPaths, RefusesADirectoryWithoutWriteAccess)
{
    // The effective user counts for file access, and root passes the permission bits, so the
    // folder would still be writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any directory";
    // Read and execute stay set, so the folder can still be entered and examined and the missing
    // write permission is the only obstacle.
    std::filesystem::permissions(m_root / "images",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(recordingDirectoryProblem(path("images")),
              "Output directory '" + path("images") + "' is not writable, recording mode canceled.\n");
    // The file does not exist and need not: what is refused is its folder, which the message names
    // without the file.
    EXPECT_EQ(videoOutputFileProblem(path("images/v.mp4")),
              "The folder '" + path("images") + "' of the output file is not writable.\n");
}

TEST_F(RecordingSetupPaths, ChecksTheVideoOutputFileAndItsFolder)
{
    // A new file needs only a usable folder.
    EXPECT_EQ(videoOutputFileProblem(path("images/new.mp4")), "");
    // An existing file is overwritten, as the file chooser confirmed.
    EXPECT_EQ(videoOutputFileProblem(path("plain.txt")), "");
    EXPECT_EQ(videoOutputFileProblem(""), "No output file selected.\n");
    EXPECT_EQ(videoOutputFileProblem(path("images")), "The output file '" + path("images") + "' is a directory.\n");
    EXPECT_EQ(videoOutputFileProblem(path("missing/v.mp4")),
              "The folder '" + path("missing") + "' of the output file does not exist.\n");
    // A regular file in the place of the folder gets its own message, distinct from that of a
    // folder that does not exist.
    EXPECT_EQ(videoOutputFileProblem(path("plain.txt/v.mp4")),
              "The folder '" + path("plain.txt") + "' of the output file is not a directory.\n");
    EXPECT_EQ(videoOutputFileProblem("v.mp4"), "The output file 'v.mp4' is not an absolute path.\n");
}

// One file name with the kind expected for it. The first member becomes the name of the test case.
struct VideoOutputFileKindCase
{
    const char* name;
    const char* file;
    TVideoOutputFileKind kind;
};
class VideoOutputFileKind : public ::testing::TestWithParam<VideoOutputFileKindCase>
{
};

TEST_P(VideoOutputFileKind, FollowsTheNamesEnding)
{
    EXPECT_EQ(videoOutputFileKind(GetParam().file), GetParam().kind);
}

// The comparison is case-sensitive, so "/tmp/v.MP4" is vofkOther, and only the end of the name
// counts, so "/tmp/v.mp4.avi" is too. None of these files has to exist. An empty name is a valid
// question and gives vofkOther.
INSTANTIATE_TEST_SUITE_P(Names, VideoOutputFileKind,
                         ::testing::Values(VideoOutputFileKindCase{"Mp4", "/tmp/v.mp4", vofkMP4},
                                           VideoOutputFileKindCase{"M2v", "/tmp/v.m2v", vofkM2V},
                                           VideoOutputFileKindCase{"UpperCaseMp4", "/tmp/v.MP4", vofkOther},
                                           VideoOutputFileKindCase{"UpperCaseM2v", "/tmp/v.M2V", vofkOther},
                                           VideoOutputFileKindCase{"Mp4InTheMiddle", "/tmp/v.mp4.avi", vofkOther},
                                           VideoOutputFileKindCase{"NoExtension", "/tmp/v", vofkOther},
                                           VideoOutputFileKindCase{"Empty", "", vofkOther}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace recordingSetupTest
