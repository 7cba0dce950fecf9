/*
 * Drives the virtual camera with a directory of small generated images and checks which file each
 * request gets, in what format, and what the request reports about it. A test opens the device,
 * fills the directory, selects it with useDirectory() and then either prepares requests or runs
 * them to completion. Preparing a request is enough to move on to the next file, so the number and
 * order of calls decide the expected names. The later tests steer the directory's modification
 * time to show when its listing is read again.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "virelo/effectiveTestMode.h"

#include "virtualRequestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;
using Entry = CVirtualDeviceFunc::TCameraEntry;

// The values are bit masks: 0x3 contains the PGM bit 0x2, so changing from kImageTypePgm to this
// one adds the bitmaps to a listing and keeps the greymaps.
constexpr int32_t kImageTypeBmpAndPgm = 0x3;
constexpr int32_t kImageTypePgm = 0x2;

// Each nextFile() or nextName() call consumes one file of the listing. An extra call put into a
// test shifts all names expected after it.
class ImageDirectory : public VirtualRequestTest
{
protected:
    // The file name of the next prepared request, and whether it is the last of the listing.
    std::pair<std::string, bool> nextFile()
    {
        // Request 0 is prepared again each time, so its data describes the newest file and
        // overwrites the previous one. Nothing is generated here.
        prepare(0);
        const Data& data = dataOf(0);
        const std::string& path = data.m_imageFilePath;
        // For "/dir/a.pgm" the part after the last slash is "a.pgm". With an empty path
        // find_last_of gives npos, npos + 1 wraps to 0, and the name is empty as well.
        return {path.substr(path.find_last_of('/') + 1), data.m_isLastFile};
    }
    std::string nextName() { return nextFile().first; }

    // Sets the directory's modification time, seconds since the epoch.
    void setModified(const std::string& path, time_t seconds)
    {
        // The first entry is the access time, which UTIME_OMIT leaves alone. The second sets whole
        // seconds with zero nanoseconds, so two calls with the same value give identical time
        // stamps.
        const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
};

// A long-settled modification time.
constexpr time_t kLongAgo = 1577836800;

// The files are written out of order on purpose. A plain byte comparison would put B.PGM first,
// because 'B' is 66 and 'a' is 97.
TEST_F(ImageDirectory, FilesOfTheImageTypeComeInCaseInsensitiveOrder)
{
    open();
    writeFile("b.bmp", bmpImage(8, 4, 1, 2, 3));
    writeFile("a.pgm", pgmImage(8, 4, 7));
    // The content is a valid greymap, so it is the name's extension that keeps this file out of
    // the listing.
    writeFile("c.png", pgmImage(8, 4, 7));
    writeFile("B.PGM", pgmImage(8, 4, 7));
    useDirectory(kImageTypeBmpAndPgm);
    using File = std::pair<std::string, bool>;
    EXPECT_EQ(nextFile(), File("a.pgm", false));
    EXPECT_EQ(dataOf(0).m_imageIndex, 0);
    // Upper case, "B.BMP" comes before "B.PGM".
    EXPECT_EQ(nextFile(), File("b.bmp", false));
    EXPECT_EQ(nextFile(), File("B.PGM", true));
    // The index counts from 0 within the listing: three accepted files end at 2, and the next
    // request wraps round to a.pgm.
    EXPECT_EQ(dataOf(0).m_imageIndex, 2);
    EXPECT_EQ(nextFile(), File("a.pgm", false));
    EXPECT_EQ(dataOf(0).m_imageDirectory, directory() + "/");
}

TEST_F(ImageDirectory, LeavingTheModeKeepsThePosition)
{
    open();
    writeFile("b.bmp", bmpImage(8, 4, 1, 2, 3));
    writeFile("a.pgm", pgmImage(8, 4, 7));
    useDirectory(kImageTypeBmpAndPgm);
    EXPECT_EQ(nextFile().first, "a.pgm");
    set(Entry::ceTestMode, vtmMovingMonoRamp);
    prepare(0);
    prepare(0);
    set(Entry::ceTestMode, vtmImageDirectory);
    // A position reset by the change of mode would give a.pgm here.
    EXPECT_EQ(nextFile(), std::make_pair(std::string("b.bmp"), true));
}

TEST_F(ImageDirectory, EmptyDirectoryFallsBackToTheMonoRamp)
{
    open();
    useDirectory(kImageTypeBmpAndPgm);
    set(Entry::ceFrameDelay_us, 0);
    const int requestNr = single();
    ASSERT_EQ(waitFor(), requestNr);
    // A missing image does not fail the request: it completes with rrOK and tells of the fallback
    // in its user data.
    EXPECT_EQ(resultOf(requestNr), rrOK);
    const Data& data = dataOf(requestNr);
    EXPECT_TRUE(data.m_imageFilePath.empty());
    EXPECT_EQ(data.m_layout.GetPixelFormat(), ibpfMono8);
    // The first value holds the message with the empty path between the quotes, the second the
    // last-file flag, which stays "False" when nothing was listed.
    EXPECT_EQ(data.m_userData,
              (std::vector<std::string>{"Failed to load ''. Will return test image instead", "False"}));
    // Frames of no file count as frames.
    EXPECT_EQ(infoOf(requestNr, "FrameID"), 1);
}

TEST_F(ImageDirectory, UnreadableFileGivesAMonoRampFrameAndSaysSo)
{
    open();
    // After the "P5" line a greymap needs its width, and 'x' is no number. The file is therefore
    // listed by its name but cannot be loaded.
    writeFile("broken.pgm", {'P', '5', '\n', 'x'});
    useDirectory(kImageTypeBmpAndPgm);
    set(Entry::ceBayerMosaicParity, kBayerParityUndefined);
    set(Entry::ceFrameDelay_us, 0);
    setSize(64, 48);
    const int requestNr = single();
    ASSERT_EQ(waitFor(), requestNr);
    const Data& data = dataOf(requestNr);
    const std::string path = directory() + "/broken.pgm";
    // The flag is "True" because the broken file is the single entry, and so the last one, of the
    // listing.
    EXPECT_EQ(data.m_userData,
              (std::vector<std::string>{"Failed to load '" + path + "'. Will return test image instead", "True"}));
    const CImageLayout2D& layout = data.m_layout;
    EXPECT_EQ(layout.GetPixelFormat(), ibpfMono8);
    // The moving mono ramp moved its phase.
    EXPECT_EQ(head().GetRampPhase(), 2);
    // The frame shows the ramp, yet its number is still the position of the listed file, 0. In the
    // empty directory there is no such position and the number is 1.
    EXPECT_EQ(infoOf(requestNr, "FrameID"), 0);
}

struct DirectoryFormatCase
{
    const char* name;
    const char* fileName;
    // Selects the content written under fileName, so it has to agree with the extension there.
    bool isBitmap;
    TImageBufferPixelFormat delivered;
};

class ImageDirectoryFormat : public ImageDirectory, public ::testing::WithParamInterface<DirectoryFormatCase>
{
};

TEST_P(ImageDirectoryFormat, FollowsTheFilesBitsPerPixel)
{
    open();
    writeFile(GetParam().fileName, GetParam().isBitmap ? bmpImage(8, 4, 1, 2, 3) : pgmImage(8, 4, 7));
    useDirectory(kImageTypeBmpAndPgm);
    // The format must be known once the request is prepared, before an image is generated: the 24
    // bit bitmap gives ibpfRGB888Packed, the greymap ibpfMono8.
    EXPECT_EQ(prepare(0).GetDeliveredPixelFormat(), GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageDirectoryFormat,
                         ::testing::Values(DirectoryFormatCase{"Bitmap24Bit", "rgb.bmp", true, ibpfRGB888Packed},
                                           DirectoryFormatCase{"Greymap", "grey.pgm", false, ibpfMono8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageDirectory, LoadedFilesDeliverTheirPositionAndLeaveThePhase)
{
    open();
    writeFile("a.pgm", pgmImage(16, 8, 7));
    writeFile("b.pgm", pgmImage(16, 8, 9));
    useDirectory(kImageTypeBmpAndPgm);
    set(Entry::ceFrameDelay_us, 0);
    tc::writeInt32(camera(Entry::ceAoiMode), 0);
    std::vector<int64_t> frameIDs;
    // Three requests over two files deliver a.pgm, b.pgm and a.pgm again, so i == 1 is the round
    // with the last file.
    for (int i = 0; i < 3; ++i) {
        const int requestNr = single();
        ASSERT_EQ(waitFor(), requestNr);
        EXPECT_EQ(resultOf(requestNr), rrOK);
        frameIDs.push_back(infoOf(requestNr, "FrameID"));
        const Data& data = dataOf(requestNr);
        // A loaded file puts its plain path where a failed one puts the message.
        EXPECT_EQ(data.m_userData, (std::vector<std::string>{data.m_imageFilePath, i == 1 ? "True" : "False"}));
        EXPECT_EQ(data.m_layout.GetWidth(), 16u);
        // The files differ in their grey value, 7 and 9, so the first byte proves which one was
        // really loaded.
        EXPECT_EQ(data.m_layout.GetBuffer()->GetBufferPointer()[0], i == 1 ? 9 : 7);
        EXPECT_EQ(unlock(requestNr), 0);
    }
    // The frame number follows the file's position and starts again at 0 with the listing; it does
    // not count on to 2.
    EXPECT_EQ(frameIDs, (std::vector<int64_t>{0, 1, 0}));
    // Still 0 after three frames, whereas a frame that falls back to the ramp moves the phase.
    EXPECT_EQ(head().GetRampPhase(), 0);
}

// FIFOs and directories under image names are not listed: a FIFO without a writer would block the application's
// thread in the request's preparation, or the generator, and with it the closing of the device.
TEST_F(ImageDirectory, OnlyRegularFilesAreDelivered)
{
    open();
    // Their names sort before d.pgm, so listed FIFOs would be met by the first two requests.
    const std::vector<std::string> fifos{directory() + "/a.bmp", directory() + "/b.pgm"};
    for (const std::string& fifo : fifos)
        makeFifo(fifo);
    std::filesystem::create_directory(directory() + "/c.pgm");
    writeFile("d.pgm", pgmImage(8, 4, 7));
    // A link to a regular file counts as one: e.pgm has its own place in the listing and delivers
    // the pixels of d.pgm.
    std::filesystem::create_symlink(directory() + "/d.pgm", directory() + "/e.pgm");
    useDirectory(kImageTypeBmpAndPgm);
    set(Entry::ceFrameDelay_us, 0);
    setSize(8, 4);
    std::vector<std::string> delivered;
    EXPECT_TRUE(returnsWithoutAWriter(
        [&] {
            for (int i = 0; i < 3; ++i) {
                const int requestNr = single();
                // A failing ASSERT leaves just the lambda. The comparison of the delivered names
                // after it still runs and shows how far the loop came.
                ASSERT_EQ(waitFor(), requestNr);
                EXPECT_EQ(resultOf(requestNr), rrOK);
                const Data& data = dataOf(requestNr);
                delivered.push_back(data.m_imageFilePath.substr(directory().size() + 1));
                EXPECT_EQ(data.m_userData.front(), data.m_imageFilePath);
                EXPECT_EQ(data.m_layout.GetBuffer()->GetBufferPointer()[0], 7);
                EXPECT_EQ(unlock(requestNr), 0);
            }
        },
        fifos));
    // The third request is back at d.pgm, which shows that the listing holds two entries and
    // neither the FIFOs nor the directory c.pgm.
    EXPECT_EQ(delivered, (std::vector<std::string>{"d.pgm", "e.pgm", "d.pgm"}));
}

// The listing is kept while the directory's modification time stays: a change the time does not show is not seen
// until the time moves.
TEST_F(ImageDirectory, ListingIsKeptUntilTheDirectoryChanges)
{
    open();
    writeFile("a.pgm", pgmImage(8, 4, 7));
    writeFile("b.pgm", pgmImage(8, 4, 7));
    // Writing files moves the directory's time, so it is set afterwards. The old value matters
    // too: a listing made right after a change would not be kept.
    setModified(directory(), kLongAgo);
    useDirectory(kImageTypePgm);
    EXPECT_EQ(nextName(), "a.pgm");
    writeFile("0.pgm", pgmImage(8, 4, 7));
    // Undoes the change of time caused by creating 0.pgm, which hides the new file.
    setModified(directory(), kLongAgo);
    EXPECT_EQ(nextFile(), std::make_pair(std::string("b.pgm"), true));
    // The kept listing would start again with a.pgm.
    setModified(directory(), kLongAgo + 1);
    // The position goes on to index 2. In the new listing 0.pgm, a.pgm, b.pgm that is b.pgm once
    // more, and after it the listing wraps to 0.pgm.
    EXPECT_EQ(nextFile(), std::make_pair(std::string("b.pgm"), true));
    EXPECT_EQ(nextName(), "0.pgm");
}

// A directory changed just before it was listed may change again within the same time stamp: that listing is not
// kept.
TEST_F(ImageDirectory, ListingOfAJustChangedDirectoryIsNotKept)
{
    open();
    writeFile("a.pgm", pgmImage(8, 4, 7));
    writeFile("b.pgm", pgmImage(8, 4, 7));
    const time_t now = std::time(nullptr);
    setModified(directory(), now);
    useDirectory(kImageTypePgm);
    EXPECT_EQ(nextName(), "a.pgm");
    writeFile("0.pgm", pgmImage(8, 4, 7));
    setModified(directory(), now);
    // The time stamp is the same as before, yet index 1 now finds a.pgm in the new listing 0.pgm,
    // a.pgm, b.pgm. A kept listing would give b.pgm.
    EXPECT_EQ(nextName(), "a.pgm");
}

// Other image type bits or another directory are listed anew, whatever the modification times say.
TEST_F(ImageDirectory, ListingFollowsTheImageTypeAndTheDirectory)
{
    open();
    writeFile("a.pgm", pgmImage(8, 4, 7));
    writeFile("b.bmp", bmpImage(8, 4, 1, 2, 3));
    setModified(directory(), kLongAgo);
    useDirectory(kImageTypePgm);
    EXPECT_EQ(nextFile(), std::make_pair(std::string("a.pgm"), true));
    set(Entry::ceImageType, kImageTypeBmpAndPgm);
    // The position stays at index 1 across the change of type, and b.bmp is there in the new
    // listing a.pgm, b.bmp.
    EXPECT_EQ(nextFile(), std::make_pair(std::string("b.bmp"), true));

    const std::string other = directory() + "/other";
    std::filesystem::create_directory(other);
    writeFile("other/c.pgm", pgmImage(8, 4, 7));
    setModified(other, kLongAgo);
    // Creating the subdirectory moved the parent's time. With both directories at the same time,
    // the different path is what must cause the new listing.
    setModified(directory(), kLongAgo);
    tc::writeString(camera(Entry::ceImageDirectory), other);
    EXPECT_EQ(nextFile(), std::make_pair(std::string("c.pgm"), true));
}

} // namespace
} // namespace zv::test
