/*
 * Checks how recorded image sequences are named, which codec a video file gets and how many bytes
 * a raw stream reports as written. The naming and codec tests feed fixed values to free functions
 * and compare the results. The two stream tests write real files into a temporary folder and take
 * the size from the file system once the stream is closed.
 */
#include "recordingFiles.h"

#include "ScopedFileSizeLimit.h"
#include "ScopedTempFolder.h"

#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace recordingFilesTest {
namespace {

struct SequenceNameCase
{
    const char* base;
    size_t digits;
    size_t index;
    const char* name;
};

TEST(RecordingFiles, SequenceNamesArePaddedToTheDigitCount)
{
    // The digit count is a minimum width: index 9 with 2 digits becomes "09", while 123 with 2
    // digits is written whole. The last row needs a 64-bit size_t, whose maximum has 20 decimal
    // digits.
    const SequenceNameCase cases[] = {
        {"seq", 3, 0, "seq.000"},
        {"seq", 3, 119, "seq.119"},
        {"seq", 1, 4, "seq.4"},
        {"seq", 2, 9, "seq.09"},
        {"seq", 2, 123, "seq.123"},
        {"img.a", 1, 0, "img.a.0"},
        {"seq", 20, SIZE_MAX, "seq.18446744073709551615"},
    };
    for (const SequenceNameCase& c : cases) {
        wxFileName file("/data/rec", "ignored");
        GenerateSequenceFileNameSuffix(file, c.base, c.digits, c.index);
        EXPECT_EQ(file.GetFullPath(), wxString("/data/rec/") + c.name) << c.name;
    }
}

TEST(RecordingFiles, DigitCountFollowsTheNumberOfImages)
{
    // Zero images still take one digit, and the width grows at each power of ten: 9 gives 1, 10
    // gives 2.
    const std::vector<std::pair<size_t, size_t>> cases = {{0, 1},  {1, 1},   {5, 1},   {9, 1},    {10, 2},
                                                          {99, 2}, {100, 3}, {120, 3}, {1000, 4}, {SIZE_MAX, 20}};
    for (const auto& [count, digits] : cases)
        EXPECT_EQ(decimalDigitCount(count), digits) << count;
}

TEST(RecordingFiles, ChosenPathLosesItsExtensionOnly)
{
    EXPECT_EQ(sequenceBaseFile("/data/img.png").GetFullPath(), "/data/img");
    EXPECT_EQ(sequenceBaseFile("/data/seq").GetFullPath(), "/data/seq");
    EXPECT_EQ(sequenceBaseFile("/data/a.b.tif").GetFullPath(), "/data/a.b");
    // A saver then adds index and extension to the remaining name.
    wxFileName file = sequenceBaseFile("/data/img.png");
    GenerateSequenceFileNameSuffix(file, file.GetName(), 1, 0);
    // The index has to be part of the name by now: were it held as the extension, SetExt would
    // replace it and give "img.png".
    file.SetExt("png");
    EXPECT_EQ(file.GetFullPath(), "/data/img.0.png");
}

TEST(RecordingFiles, MPEG2FilesAreWrittenWithTheMPEG2CodecWhateverWasChosen)
{
    EXPECT_EQ(videoCodecForFile("/v/a.m2v", vcH264), vcMPEG2);
    EXPECT_EQ(videoCodecForFile("/v/a.M2V", vcH265), vcMPEG2);
    EXPECT_EQ(videoCodecForFile("/v/a.mp4", vcH265), vcH265);
    EXPECT_EQ(videoCodecForFile("/v/a.mp4", vcH264), vcH264);
}

TEST(RecordingFiles, SequenceLengthBoundFitsTheEntry)
{
    EXPECT_EQ(kRecordSequenceSizeMaximum, INT_MAX);
}

TEST(RawStreamFile, TruncatesAndWritesEveryByte)
{
    const ScopedTempFolder folder("recordingFilesTest");
    const std::string path = folder.path() + "/a.rawstream";
    // The 100 old bytes make a missing truncation visible, as the file would keep its size of 100
    // after a write of 3.
    std::ofstream(path) << std::string(100, 'x');
    RawStreamFile file;
    ASSERT_TRUE(file.open(path));
    const std::string data = "abc";
    EXPECT_EQ(file.write(data.data(), data.size()), 3u);
    EXPECT_EQ(file.write(data.data(), 0), 0u);
    file.close();
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    EXPECT_EQ(file.write(data.data(), data.size()), 0u) << "closed";
    EXPECT_FALSE(file.open(folder.path() + "/missing-folder/b.rawstream"));
}

TEST(RawStreamFile, FileSizeLimitGivesAShortWriteAndKeepsWhatWasWritten)
{
    const ScopedTempFolder folder("recordingFilesTest");
    const std::string path = folder.path() + "/limited.rawstream";
    const std::vector<char> frame(600, 'f');
    {
        RawStreamFile file;
        ASSERT_TRUE(file.open(path));
        // The limit of 1000 bytes leaves room for one frame of 600 and 400 bytes of the second, so
        // the third write gets nothing. Both objects end with this block, before the size is read.
        const ScopedFileSizeLimit limit(1000);
        ASSERT_TRUE(limit.isSet());
        EXPECT_EQ(file.write(frame.data(), frame.size()), 600u);
        EXPECT_EQ(file.write(frame.data(), frame.size()), 400u);
        EXPECT_EQ(file.write(frame.data(), frame.size()), 0u);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 1000u);
}

} // namespace
} // namespace recordingFilesTest
