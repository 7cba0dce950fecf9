// The buffer message and the description of GenDC and JPEG blocks from their bytes.
#include "genDCContainer.h"
#include "genDCContainerFuzzEntry.h"

#include "capturingLogger.h"
#include "gentlconsumer/GenTLBufferMsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// The tests below count the zero bytes of the whole info record and expect 224, so a change of its
// size has to stop the build here first.
static_assert(offsetof(BufferInfoFullRecord, frameCorrupt) == 168 && sizeof(BufferInfoFullRecord) == 224);
static_assert(offsetof(BufferPartRecord, dataPurposeID) == 104 && sizeof(BufferPartRecord) == 112);

// The pointer leads into the string's own memory, so the string must stay alive and unchanged
// while the bytes are read. The tests keep their containers in named variables for this reason.
const uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Derives the other fields so that the tests can tell them apart in the result: source 1 gets
// region 11, and the group is 7. Rows are 4 wide and their number is the data length divided by 4,
// rounded down, so 16 bytes give 4 x 4. A flags value of 1 makes the component one that the
// description skips.
GenDCComponent imageComponent(uint16_t sourceID, const std::string& data, uint16_t flags = 0)
{
    GenDCComponent component;
    component.flags = flags;
    component.sourceID = sourceID;
    component.regionID = static_cast<uint16_t>(sourceID + 10);
    component.groupID = 7;
    component.regionOffsetX = 16;
    component.regionOffsetY = 8;
    GenDCPart part;
    part.data = data;
    part.sizeX = 4;
    part.sizeY = static_cast<uint32_t>(data.size() / 4);
    component.parts.push_back(part);
    return component;
}

TEST(GenTLBufferMsg, NewRecordIsZeroWithLayoutChangedAndValid)
{
    const GenTLBufferMsg msg;
    const auto* pBytes = reinterpret_cast<const uint8_t*>(&msg.info);
    // Counts zero bytes over the raw record, so fields that no test names and padding bytes are
    // covered as well.
    EXPECT_EQ(std::count(pBytes, pBytes + sizeof(msg.info), 0), 224);
    EXPECT_TRUE(msg.valid);
    EXPECT_TRUE(msg.chunkLayoutChanged);
    EXPECT_EQ(msg.partCount, 0u);
    EXPECT_EQ(msg.chunkCount, 0u);
}

// A message given back for another buffer, perhaps of another channel, keeps nothing of the last one.
TEST(GenTLBufferMsg, ClearedMessageIsAsNew)
{
    GenTLBufferMsg msg;
    // Leaves no byte of the record at zero, so a field that Clear forgets lowers the count below
    // 224.
    std::memset(&msg.info, 0xA5, sizeof(msg.info));
    msg.ResizePartInfo(3);
    msg.ResizeChunkData(2);
    // The message's own address serves only as a value other than null for the pointer and the
    // handle; the test does not follow it.
    msg.pStream = reinterpret_cast<StreamChannelData*>(&msg);
    msg.hBuffer = &msg;
    msg.chunkLayoutChanged = false;
    msg.valid = false;
    msg.result = -1;
    msg.Clear();
    const auto* pBytes = reinterpret_cast<const uint8_t*>(&msg.info);
    EXPECT_EQ(std::count(pBytes, pBytes + sizeof(msg.info), 0), 224);
    EXPECT_EQ(msg.partCount, 0u);
    // A part count of 0 is not enough: the pointer must be null too, so that no reader can reach
    // the earlier parts.
    EXPECT_EQ(msg.parts, nullptr);
    EXPECT_EQ(msg.chunkCount, 0u);
    EXPECT_EQ(msg.GetChunkData(), nullptr);
    EXPECT_EQ(msg.pStream, nullptr);
    EXPECT_EQ(msg.hBuffer, nullptr);
    EXPECT_TRUE(msg.chunkLayoutChanged);
    EXPECT_TRUE(msg.valid);
    EXPECT_EQ(msg.result, 0);
}

TEST(GenTLBufferMsg, ResizedPartsCarryTheDefaults)
{
    GenTLBufferMsg msg;
    msg.ResizePartInfo(2);
    ASSERT_EQ(msg.partCount, 2u);
    // Looks at the second record, because defaults written to the first one alone would pass
    // unnoticed at index 0.
    EXPECT_EQ(msg.parts[1].sourceID, 255u);
    EXPECT_EQ(msg.parts[1].regionID, 65535u);
    EXPECT_EQ(msg.parts[1].dataPurposeID, 65535u);
    EXPECT_EQ(msg.parts[1].dataSize, 0u);
}

TEST(DescribeGenDCContainer, SkipsTheInvalidComponentAndPacksTheOthersAtTheFront)
{
    // The middle component carries flags 1 and is the one to be skipped. Each has a different
    // source, length and letter, so a mix-up shows in the checks below.
    const std::string container =
        buildGenDC({imageComponent(1, std::string(16, 'a')), imageComponent(2, std::string(8, 'b'), 1),
                    imageComponent(3, std::string(12, 'c'))});
    CCapturingLogger log;
    GenTLBufferMsg msg;
    DescribeGenDCContainer(msg, bytesOf(container), container.size(), log, "GetBufferInfo");
    EXPECT_TRUE(msg.valid);
    // The count covers the parts of all three components, the skipped one included; only two of
    // the records are filled.
    ASSERT_EQ(msg.partCount, 3u);
    EXPECT_EQ(msg.parts[0].sourceID, 1u);
    EXPECT_EQ(msg.parts[0].dataSize, 16u);
    // Region 11 is source 1 plus 10, and the data purpose below is the component's group, 7, both
    // as set by imageComponent.
    EXPECT_EQ(msg.parts[0].regionID, 11u);
    EXPECT_EQ(msg.parts[0].dataPurposeID, 7u);
    EXPECT_EQ(msg.parts[0].xOffset, 16u);
    EXPECT_EQ(msg.parts[0].width, 4u);
    EXPECT_EQ(msg.parts[0].height, 4u);
    EXPECT_EQ(msg.parts[0].deliveredImageHeight, 4u);
    EXPECT_EQ(msg.parts[0].dataFormatNamespace, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg.parts[0].base), 16), std::string(16, 'a'));
    // The third component takes index 1: filled records are packed without a gap, so an index here
    // is no component index of the container.
    EXPECT_EQ(msg.parts[1].sourceID, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg.parts[1].base), 12), std::string(12, 'c'));
    // The skipped component's record stays at the end with its defaults.
    EXPECT_EQ(msg.parts[2].sourceID, 255u);
    EXPECT_EQ(log.messagesOfLevel('I').size(), 1u);
}

TEST(DescribeGenDCContainer, JPEGPartTakesTheDimensionsOfItsHeader)
{
    // The part itself claims a width of 4 and a height of a quarter of the header's length, so 640
    // and 480 can come only from the JPEG header in the data.
    GenDCComponent component = imageComponent(1, jpegHeader(640, 480));
    component.parts[0].type = 0x4201;
    const std::string container = buildGenDC({component});
    CCapturingLogger log;
    GenTLBufferMsg msg;
    DescribeGenDCContainer(msg, bytesOf(container), container.size(), log, "GetBufferInfo");
    ASSERT_EQ(msg.partCount, 1u);
    EXPECT_EQ(msg.parts[0].width, 640u);
    EXPECT_EQ(msg.parts[0].height, 480u);
    EXPECT_EQ(msg.parts[0].deliveredImageHeight, 480u);
    // The dimensions of the part and of its header disagree, which is reported as a warning and
    // not as an error. The header's values are used all the same.
    ASSERT_EQ(log.messagesOfLevel('W').size(), 1u);
    EXPECT_NE(log.messagesOfLevel('W').front().find("internal ROI(640/480) differs"), std::string::npos);
}

TEST(DescribeGenDCContainer, PaddingLargerThanTheDataLeavesNoData)
{
    GenDCComponent component = imageComponent(1, std::string(8, 'x'));
    component.parts[0].type = 0x4001;
    // The padding exceeds the 8 bytes of data. In unsigned arithmetic 8 - 100 would wrap to a huge
    // size, so the result must stop at 0, while the padding is still reported as 100 and the
    // message stays valid.
    component.parts[0].paddingX = 100;
    const std::string container = buildGenDC({component});
    CCapturingLogger log;
    GenTLBufferMsg msg;
    DescribeGenDCContainer(msg, bytesOf(container), container.size(), log, "GetBufferInfo");
    ASSERT_EQ(msg.partCount, 1u);
    EXPECT_EQ(msg.parts[0].xPadding, 100u);
    EXPECT_EQ(msg.parts[0].dataSize, 0u);
    EXPECT_TRUE(msg.valid);
}

TEST(DescribeGenDCContainer, PreliminaryAndEmptyContainersOnlyWarn)
{
    CCapturingLogger log;
    const std::string preliminary = buildGenDC({imageComponent(1, "abcd")}, 2, 1);
    GenTLBufferMsg msg;
    DescribeGenDCContainer(msg, bytesOf(preliminary), preliminary.size(), log, "GetBufferInfo");
    EXPECT_TRUE(msg.valid);
    ASSERT_EQ(msg.partCount, 1u);
    // The part is counted but keeps its default source 255, although the component names source 1:
    // a preliminary container gives the number of parts and not their contents.
    EXPECT_EQ(msg.parts[0].sourceID, 255u);
    const std::string empty = buildGenDC({});
    // Uses the same message again, so the one part of the preliminary container has to disappear.
    DescribeGenDCContainer(msg, bytesOf(empty), empty.size(), log, "GetBufferInfo");
    EXPECT_TRUE(msg.valid);
    EXPECT_EQ(msg.partCount, 0u);
    // Both calls write to the same log, one warning each.
    EXPECT_EQ(log.messagesOfLevel('W').size(), 2u);
}

// Containers that claim more than the delivered bytes hold: each clears valid and describes no part.
struct MalformedCase
{
    const char* name;
    // Applied to a valid container of two image components.
    void (*damage)(std::string& container);
};

class MalformedGenDCContainer : public ::testing::TestWithParam<MalformedCase>
{
};

// Builds a good container, damages one field of it and describes the result. Each case must fail
// with an error message and without reading beyond the bytes given.
TEST_P(MalformedGenDCContainer, ClearsValidAndDescribesNoPart)
{
    std::string container = buildGenDC({imageComponent(1, std::string(16, 'a')), imageComponent(2, "bbbb")});
    GetParam().damage(container);
    CCapturingLogger log;
    GenTLBufferMsg msg;
    // Gives the message parts beforehand. In a new message the count is 0 anyway, so the check
    // below would not show that the failing call removes them.
    msg.ResizePartInfo(3);
    DescribeGenDCContainer(msg, bytesOf(container), container.size(), log, "GetBufferInfo");
    EXPECT_FALSE(msg.valid);
    EXPECT_EQ(msg.partCount, 0u);
    EXPECT_FALSE(log.messagesOfLevel('E').empty());
}

// Offsets inside the container built from two image components of one part each.
constexpr size_t kFirstComponent = kGenDCContainerHeaderBytes + 16;
// The container header is followed by two 8-byte component offsets, then by both component
// headers, each with one 8-byte part offset, and then by the first part. Both constants hold for
// this shape alone: another number of components or parts moves them.
constexpr size_t kFirstPart = kFirstComponent + 2 * (kGenDCComponentHeaderBytes + 8);

// Most cases overwrite a single size, count or offset. Some miss by little: a descriptor one byte
// larger than the delivery, or data that starts exactly at its end. The wrapping ones use values
// just below 2^64: a data size of 2^64 - 3 added to the data offset comes out as a small number,
// so comparing the sum with the container's size would not notice it. HeaderCutShort leaves 40
// bytes, so even the descriptor size at offset 48 is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedGenDCContainer,
    ::testing::Values(
        MalformedCase{"DescriptorLargerThanDelivered",
                      [](std::string& c) { putAt<uint32_t>(c, 48, static_cast<uint32_t>(c.size() + 1)); }},
        MalformedCase{"HeaderCutShort", [](std::string& c) { c.resize(40); }},
        MalformedCase{"ComponentCountBeyondTable", [](std::string& c) { putAt<uint32_t>(c, 52, 1000); }},
        MalformedCase{"ComponentCountAboveLimit", [](std::string& c) { putAt<uint32_t>(c, 52, 0xFFFFFFFF); }},
        MalformedCase{"ComponentOffsetOutside", [](std::string& c) { putAt<uint64_t>(c, 56, c.size() - 10); }},
        MalformedCase{"ComponentOffsetWraps", [](std::string& c) { putAt<uint64_t>(c, 56, ~uint64_t{0} - 8); }},
        MalformedCase{"PartCountBeyondHeader", [](std::string& c) { putAt<uint16_t>(c, kFirstComponent + 46, 60000); }},
        MalformedCase{"PartOffsetOutside",
                      [](std::string& c) { putAt<uint64_t>(c, kFirstComponent + 48, c.size() - 4); }},
        MalformedCase{"DataOffsetOutside", [](std::string& c) { putAt<uint64_t>(c, kFirstPart + 32, c.size()); }},
        MalformedCase{"DataSizeOutside", [](std::string& c) { putAt<uint64_t>(c, kFirstPart + 24, c.size()); }},
        MalformedCase{"DataEndWraps", [](std::string& c) { putAt<uint64_t>(c, kFirstPart + 24, ~uint64_t{0} - 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DescribeGenDCContainer, DescriptorLargerThanDeliveredNamesBothSizes)
{
    std::string container = buildGenDC({imageComponent(1, "abcd")});
    // Overwrites the descriptor size alone; the container itself keeps its real length, which the
    // message has to name next to the 5000.
    putAt<uint32_t>(container, 48, 5000);
    CCapturingLogger log;
    GenTLBufferMsg msg;
    // The block number appears in the message in lower-case hexadecimal, as 0x2a.
    msg.info.frameID = 0x2A;
    DescribeGenDCContainer(msg, bytesOf(container), container.size(), log, "GetBufferInfo");
    ASSERT_EQ(log.messagesOfLevel('E').size(), 1u);
    EXPECT_NE(log.messagesOfLevel('E').front().find("GetBufferInfo: ERROR: Received a GenDC container descriptor for "
                                                    "block 0x2a, that claims to be larger (5000 bytes) than the total "
                                                    "amount of data captured (" +
                                                    std::to_string(container.size()) + ")."),
              std::string::npos)
        << log.messagesOfLevel('E').front();
}

TEST(DescribeJPEGBuffer, HeaderDimensionsReplaceTheProducers)
{
    const std::string data = jpegHeader(640, 480);
    CCapturingLogger log;
    GenTLBufferMsg msg;
    msg.info.payloadType = 5;
    // Deliberately unlike the header's 640 x 480, so the checks show which source was used.
    msg.info.width = 320;
    msg.info.height = 200;
    msg.info.sizeFilled = data.size();
    DescribeJPEGBuffer(msg, bytesOf(data), data.size(), log, "GetBufferInfo");
    ASSERT_EQ(msg.partCount, 1u);
    EXPECT_EQ(msg.parts[0].dataType, kPartDataTypeJPEG);
    EXPECT_EQ(msg.parts[0].width, 640u);
    EXPECT_EQ(msg.parts[0].height, 480u);
    EXPECT_EQ(msg.parts[0].deliveredImageHeight, 480u);
    // The part of a JPEG block keeps the default source, as no container names one.
    EXPECT_EQ(msg.parts[0].sourceID, 255u);
    EXPECT_TRUE(log.messagesOfLevel('E').empty());
}

TEST(DescribeJPEGBuffer, UnreadableHeaderKeepsTheProducersDimensions)
{
    // The header's dimensions lie behind the readable bytes.
    const std::string data = jpegHeader(640, 480);
    CCapturingLogger log;
    GenTLBufferMsg msg;
    msg.info.payloadType = 6;
    msg.info.width = 320;
    msg.info.height = 200;
    msg.info.frameID = 3;
    // The string is complete, but the length passed ends after 8 bytes, and the description must
    // keep to that length.
    DescribeJPEGBuffer(msg, bytesOf(data), 8, log, "GetBufferInfo");
    // The data type follows payload type 6 alone and is set even though the header could not be
    // read.
    EXPECT_EQ(msg.parts[0].dataType, kPartDataTypeJPEG2000);
    EXPECT_EQ(msg.parts[0].width, 320u);
    // Width and height fall back to the values in the info record, and the delivered height takes
    // the same 200.
    EXPECT_EQ(msg.parts[0].deliveredImageHeight, 200u);
    ASSERT_EQ(log.messagesOfLevel('E').size(), 1u);
    EXPECT_EQ(log.messagesOfLevel('E').front(),
              "GetBufferInfo: buffer 0x3 claims to be a JPEG buffer yet accessing its internal ROI failed.\n");
}

TEST(GenDCContainerFuzzCorpus, SeedsRunThroughTheEntry)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_GENDC_CONTAINER_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(genDCContainerFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    // Without a lower limit an empty corpus directory would let the test pass with no seed run.
    EXPECT_GE(seeds, 5u);
}

} // namespace
} // namespace zv::test
