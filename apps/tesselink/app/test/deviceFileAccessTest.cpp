// The rules of the file access wizard: the files offered, the stream calls of a transfer, the progress texts and
// the sizes a download refuses.
#include "deviceFileAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deviceFileAccessTest {
namespace {

// Builds the array in the given order, so comparing two of them also checks the order of the
// files.
wxArrayString names(const std::vector<const char*>& texts)
{
    wxArrayString strings;
    for (const char* pText : texts)
        strings.Add(pText);
    return strings;
}

TEST(OfferedDeviceFiles, HidesFirmwareInAnyLetterCaseUnlessFullAccessIsAllowed)
{
    const wxArrayString all = names({"DeviceFirmware", "FIRMWARE2", "UserFile", "FPGA", "myfirmwareBackup"});
    // The word is found anywhere in a name, not just at its start: 'myfirmwareBackup' is hidden
    // too.
    EXPECT_EQ(offeredDeviceFiles(all, false), names({"UserFile", "FPGA"}));
    EXPECT_EQ(offeredDeviceFiles(all, true), all);
    // Two firmware entries at the top: both hidden, the order of the rest kept.
    EXPECT_EQ(offeredDeviceFiles(names({"Firmware", "firmware", "B", "A"}), false), names({"B", "A"}));
    EXPECT_TRUE(offeredDeviceFiles(names({"Firmware"}), false).empty());
}

struct ChunkCase
{
    const char* name;
    int64_t size;
    // The sizes of the successive transfers. Their sum is the file size, and the list is empty for
    // a size of zero or less.
    std::vector<int64_t> chunks;
};
class DeviceFileTransferChunks : public ::testing::TestWithParam<ChunkCase>
{
};

TEST_P(DeviceFileTransferChunks, Are4096BytesAndTheRemainder)
{
    // 10000 bytes give 4096, 4096 and 1808. An exact multiple has no empty transfer at its end:
    // 4096 gives one chunk.
    EXPECT_EQ(deviceFileTransferChunks(GetParam().size), GetParam().chunks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeviceFileTransferChunks,
                         ::testing::Values(ChunkCase{"Empty", 0, {}}, ChunkCase{"Negative", -5, {}},
                                           ChunkCase{"OneByte", 1, {1}}, ChunkCase{"OneChunk", 4096, {4096}},
                                           ChunkCase{"TenThousand", 10000, {4096, 4096, 1808}},
                                           ChunkCase{"JustAboveTwo", 8193, {4096, 4096, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 64-bit counts: a size above 4 GiB keeps every digit.
TEST(DeviceFileProgressText, PadsToEightDigitsAndKeepsLargeCounts)
{
    EXPECT_EQ(deviceFileProgressText(0, 10000), "00000000/00010000");
    EXPECT_EQ(deviceFileProgressText(10000, 10000), "00010000/00010000");
    // Eight digits are a minimum width, not a limit. 5000000000 does not fit into 32 bits and is
    // printed with all ten digits.
    EXPECT_EQ(deviceFileProgressText(4096, 5000000000ULL), "00004096/5000000000");
}

TEST(DeviceFileDownloadSizeRefusal, RefusesUnreadableAndOversizedFiles)
{
    const int64_t max = kMaxDeviceFileDownloadBytes;
    // 256 * 1024 * 1024. The messages below spell the number out, so changing the limit means
    // changing them as well.
    EXPECT_EQ(max, 268435456);
    // Zero counts as unreadable, just like a negative size, so an empty file is refused with the
    // same text.
    EXPECT_EQ(deviceFileDownloadSizeRefusal(0, max, "FPGA", "GC1"),
              "Can't read file size of file 'FPGA' on device 'GC1'.\n");
    EXPECT_EQ(deviceFileDownloadSizeRefusal(-1, max, "FPGA", "GC1"),
              "Can't read file size of file 'FPGA' on device 'GC1'.\n");
    EXPECT_EQ(deviceFileDownloadSizeRefusal(1, max, "FPGA", "GC1"), "");
    // The limit itself is still accepted; the refusal starts one byte above it.
    EXPECT_EQ(deviceFileDownloadSizeRefusal(max, max, "FPGA", "GC1"), "");
    EXPECT_EQ(deviceFileDownloadSizeRefusal(max + 1, max, "FPGA", "GC1"),
              "File 'FPGA' on device 'GC1' has 268435457 bytes; files above 268435456 bytes can't be downloaded into "
              "RAM.\n");
    // The shift needs the 64-bit operand, since shifting a 32-bit int by 40 is undefined. Finding
    // 1099511627776 in the text shows that the size was not cut to 32 bits.
    EXPECT_NE(deviceFileDownloadSizeRefusal(int64_t{1} << 40, max, "FPGA", "GC1").Find("1099511627776 bytes"),
              wxNOT_FOUND);
}

} // namespace
} // namespace deviceFileAccessTest
