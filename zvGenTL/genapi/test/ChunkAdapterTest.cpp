/*
 * Feeds chunk data and event messages from memory buffers into node maps and checks which feature
 * values come out. Helpers build a buffer of image, width, height and timestamp chunks, and the
 * same chunks as an explicit list, to suit the different adapters. An adapter attaches a buffer to
 * the ports whose chunk or event ID matches, after which answer() turns each feature into a text:
 * its value, "NA" or "AccessException". Damaged buffers and lists go through the same path, to
 * show that a bad chunk costs its own value and those that can't be reached past it. Buffers are
 * passed as bare pointers, so they have to outlive their use by the adapter.
 */
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;

namespace {

// These IDs must agree with the ChunkID texts in chunkDescription(), which are hexadecimal without
// a prefix: "1001" there is 0x1001 here. The image chunk has no port, so no feature shows its
// bytes.
constexpr uint32_t kImageChunkId = 0x1;
constexpr uint32_t kWidthChunkId = 0x1001;
constexpr uint32_t kHeightChunkId = 0x1002;
constexpr uint32_t kTimestampChunkId = 0x1003;
constexpr size_t kImageBytes = 16;

// Address 0 is the first byte of the chunk's own data, not of the whole buffer, since each feature
// reads through the port of its chunk. The length should match the chunk: a feature that is longer
// than its data can't be read.
std::string chunkFeature(const char* name, const char* port, int length)
{
    return "<IntReg Name=\"" + std::string(name) + "\"><Address>0</Address><Length>" + std::to_string(length) +
           "</Length><AccessMode>RO</AccessMode><pPort>" + port +
           "</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>";
}

std::string chunkDescription()
{
    return CDescriptionBuilder()
        .add("<Port Name=\"ChunkWidthPort\"><ChunkID>1001</ChunkID></Port>")
        .add("<Port Name=\"ChunkHeightPort\"><ChunkID>1002</ChunkID></Port>")
        .add("<Port Name=\"ChunkTimestampPort\"><ChunkID>1003</ChunkID></Port>")
        .add(chunkFeature("ChunkWidth", "ChunkWidthPort", 4))
        .add(chunkFeature("ChunkHeight", "ChunkHeightPort", 4))
        .add(chunkFeature("ChunkTimestamp", "ChunkTimestampPort", 8))
        .xml();
}

// Appends the lowest `length` bytes of the value. With length 4, 640 (0x280) becomes 00 00 02 80
// in big-endian order, as the first byte is shifted by 24, and 80 02 00 00 in little-endian order.
void putValue(std::vector<uint8_t>& buffer, uint64_t value, int length, bool isBigEndian)
{
    for (int index = 0; index < length; ++index)
        buffer.push_back(static_cast<uint8_t>(value >> ((isBigEndian ? length - 1 - index : index) * 8)));
}

// A buffer together with the positions the tests need to list or damage its chunks. Both vectors
// use the same index: 0 is the image, 1 the width, 2 the height and 3 the timestamp.
struct Layout
{
    std::vector<uint8_t> bytes;
    // Offset of each chunk's data and of its length tag.
    std::vector<size_t> dataOffsets;
    std::vector<size_t> lengthTags;
};

// Image, width, height and timestamp chunks, each followed by its tag {ID, length}.
Layout trailerBuffer(uint32_t width, uint32_t height, uint64_t timestamp, bool isBigEndian)
{
    // The resulting 64 bytes: image data at 0 with its tag at 16, width data at 24, height data at
    // 36 and timestamp data at 48. Each tag takes 8 bytes, the ID first, so the length fields lie
    // at 20, 32, 44 and 60.
    Layout layout;
    auto chunk = [&](uint32_t id, uint64_t value, int length) {
        layout.dataOffsets.push_back(layout.bytes.size());
        // Chunk data is big-endian whatever isBigEndian says, because the features are declared
        // so; the flag changes only the tags.
        putValue(layout.bytes, value, length, true);
        putValue(layout.bytes, id, 4, isBigEndian);
        layout.lengthTags.push_back(layout.bytes.size());
        putValue(layout.bytes, static_cast<uint64_t>(length), 4, isBigEndian);
    };
    layout.dataOffsets.push_back(0);
    layout.bytes.assign(kImageBytes, 0xAA);
    putValue(layout.bytes, kImageChunkId, 4, isBigEndian);
    layout.lengthTags.push_back(layout.bytes.size());
    putValue(layout.bytes, kImageBytes, 4, isBigEndian);
    chunk(kWidthChunkId, width, 4);
    chunk(kHeightChunkId, height, 4);
    chunk(kTimestampChunkId, timestamp, 8);
    return layout;
}

// Describes the same chunks by ID, offset and length, for the adapter that is told where they are
// instead of reading the tags. For an undamaged layout the offsets are 0, 24, 36 and 48.
std::vector<SingleChunkData> chunkList(const Layout& layout)
{
    return {{kImageChunkId, 0, kImageBytes},
            {kWidthChunkId, static_cast<ptrdiff_t>(layout.dataOffsets[1]), 4},
            {kHeightChunkId, static_cast<ptrdiff_t>(layout.dataOffsets[2]), 4},
            {kTimestampChunkId, static_cast<ptrdiff_t>(layout.dataOffsets[3]), 8}};
}

// A feature's value, "NA" when its chunk is missing, or the exception's kind.
std::string answer(CNodeMapRef& nodeMap, const char* feature)
{
    // The access mode is checked before the read, so a missing chunk ("NA") can be told from one
    // that is present but too short for its feature ("AccessException"). Other exceptions pass
    // through and fail the test.
    CIntegerPtr integer(nodeMap._GetNode(feature));
    if (integer->GetAccessMode() == NA)
        return "NA";
    try {
        return std::to_string(integer->GetValue());
    } catch (const zv::GenICam::AccessException&) {
        return "AccessException";
    }
}

class ChunkAdapters : public ::testing::Test
{
protected:
    // Loads the description without connecting a port: the values can come only from an adapter.
    void SetUp() override { m_nodeMap._LoadXMLFromString(chunkDescription()); }

    void expectGeometry(const std::string& width, const std::string& height, const std::string& timestamp)
    {
        EXPECT_EQ(answer(m_nodeMap, "ChunkWidth"), width);
        EXPECT_EQ(answer(m_nodeMap, "ChunkHeight"), height);
        EXPECT_EQ(answer(m_nodeMap, "ChunkTimestamp"), timestamp);
    }

    CNodeMapRef m_nodeMap;
};

TEST_F(ChunkAdapters, GigEVisionTrailerGivesItsValuesAndRebasesWithoutAWalk)
{
    expectGeometry("NA", "NA", "NA");
    // Before a buffer is attached the features exist but are not available, and detaching must
    // bring them back to this state.
    const Layout first = trailerBuffer(640, 480, 0x0123456789ABCDEFull, true);
    CChunkAdapterGEV adapter(m_nodeMap._GetNodeMap());
    adapter.AttachBuffer(first.bytes.data(), static_cast<int64_t>(first.bytes.size()));
    // All eight bytes of this timestamp differ, so a swapped or dropped byte would change the
    // number.
    expectGeometry("640", "480", std::to_string(0x0123456789ABCDEFll));

    const Layout second = trailerBuffer(320, 240, 42, true);
    // UpdateBuffer gets no size: the new buffer must have the layout of the attached one, as the
    // chunk positions are kept and only the base address changes. The walk count of 1 below
    // confirms that the tags were not read again.
    adapter.UpdateBuffer(second.bytes.data());
    expectGeometry("320", "240", "42");
    EXPECT_EQ(adapter.GetWalkCount(), 1u);

    adapter.DetachBuffer();
    expectGeometry("NA", "NA", "NA");
}

TEST_F(ChunkAdapters, GenericListGivesItsValuesAndRebases)
{
    const Layout first = trailerBuffer(640, 480, 7, true);
    // The offsets come from the first buffer and hold for the second too, since both are built
    // with the same chunk lengths.
    const std::vector<SingleChunkData> list = chunkList(first);
    CChunkAdapterGeneric adapter(m_nodeMap._GetNodeMap());
    adapter.AttachBuffer(first.bytes.data(), static_cast<int64_t>(first.bytes.size()), list.data(),
                         static_cast<int64_t>(list.size()));
    expectGeometry("640", "480", "7");
    const Layout second = trailerBuffer(1, 2, 3, true);
    adapter.UpdateBuffer(second.bytes.data());
    expectGeometry("1", "2", "3");
    EXPECT_EQ(adapter.GetWalkCount(), 1u);
}

TEST_F(ChunkAdapters, GenDCPartGivesItsValuesAndRebases)
{
    // This adapter gets little-endian tags, unlike the GEV one, while the values inside the chunks
    // remain big-endian.
    const Layout first = trailerBuffer(640, 480, 9, false);
    CChunkAdapterGenDC adapter(m_nodeMap._GetNodeMap());
    adapter.AttachBuffer(first.bytes.data(), static_cast<int64_t>(first.bytes.size()));
    expectGeometry("640", "480", "9");
    const Layout second = trailerBuffer(8, 6, 4, false);
    adapter.UpdateBuffer(second.bytes.data());
    expectGeometry("8", "6", "4");
    EXPECT_EQ(adapter.GetWalkCount(), 1u);
}

TEST(ChunkAdapterLifetime, NodeMapDestroyedFirstLeavesTheAdaptersDetached)
{
    // Held by pointer so that the test can destroy the node map while both adapters are still
    // alive, the reverse of the usual order of destruction.
    auto pNodeMap = std::make_unique<CNodeMapRef>();
    pNodeMap->_LoadXMLFromString(chunkDescription());
    const Layout buffer = trailerBuffer(640, 480, 7, true);
    CChunkAdapterGEV chunks(pNodeMap->_GetNodeMap());
    chunks.AttachBuffer(buffer.bytes.data(), static_cast<int64_t>(buffer.bytes.size()));
    CEventAdapterGeneric events(pNodeMap->_GetNodeMap());
    pNodeMap.reset();
    // Without a node map these touch nothing; the adapters' destructors neither.
    chunks.UpdateBuffer(buffer.bytes.data());
    // Updating a detached adapter is silently ignored, but attaching or delivering needs a node
    // map and throws.
    EXPECT_THROW(chunks.AttachBuffer(buffer.bytes.data(), 8), zv::GenICam::LogicalErrorException);
    EXPECT_THROW(events.DeliverMessage(buffer.bytes.data(), 8, "9001"), zv::GenICam::LogicalErrorException);
}

TEST_F(ChunkAdapters, ChunkChangeFiresItsFeatures)
{
    int fired = 0;
    // Registered before attaching, so the step from no chunk to 640 counts as a change and has to
    // fire exactly once.
    Register(
        m_nodeMap._GetNode("ChunkWidth"), [&](INode*) { ++fired; }, cbPostOutsideLock);
    const Layout buffer = trailerBuffer(640, 480, 7, true);
    CChunkAdapterGEV adapter(m_nodeMap._GetNodeMap());
    adapter.AttachBuffer(buffer.bytes.data(), static_cast<int64_t>(buffer.bytes.size()));
    EXPECT_EQ(fired, 1);
}

enum class AdapterKind
{
    Trailer,
    List
};

// One kind of damage and what each feature must answer afterwards. The three texts are compared
// with answer(), so they hold a number, "NA" or "AccessException".
struct MalformedCase
{
    const char* name;
    AdapterKind kind;
    // Damages the buffer (and list) of a 640 x 480, timestamp 7 layout.
    std::function<void(Layout&, std::vector<SingleChunkData>&)> damage;
    const char* width;
    const char* height;
    const char* timestamp;
};

class MalformedChunks : public ChunkAdapters, public ::testing::WithParamInterface<MalformedCase>
{
};

// Overwrites the length in one chunk's tag and leaves the data as it is. The bytes are written in
// big-endian order, so it fits only layouts built with isBigEndian set; 1000 becomes 00 00 03 E8.
void patchLength(Layout& layout, size_t chunk, uint32_t length)
{
    const size_t at = layout.lengthTags[chunk];
    for (int index = 0; index < 4; ++index)
        layout.bytes.at(at + index) = static_cast<uint8_t>(length >> ((3 - index) * 8));
}

TEST_P(MalformedChunks, IgnoresWhatLeavesTheBuffer)
{
    Layout layout = trailerBuffer(640, 480, 7, true);
    // Taken from the intact layout, so that the damage can then change the list and the buffer
    // independently.
    std::vector<SingleChunkData> list = chunkList(layout);
    GetParam().damage(layout, list);
    // An exact-size copy: ASan sees any byte read outside it.
    const std::vector<uint8_t> buffer = layout.bytes;
    if (GetParam().kind == AdapterKind::Trailer) {
        CChunkAdapterGEV adapter(m_nodeMap._GetNodeMap());
        adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
        expectGeometry(GetParam().width, GetParam().height, GetParam().timestamp);
    } else {
        CChunkAdapterGeneric adapter(m_nodeMap._GetNodeMap());
        adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), list.data(),
                             static_cast<int64_t>(list.size()));
        expectGeometry(GetParam().width, GetParam().height, GetParam().timestamp);
    }
}

// The trailer is read from its end towards its start, which explains the expected values. A bad
// last tag hides everything before it, so all three are "NA"; a bad height tag hides height and
// width but keeps the timestamp 7, which was found earlier. Three stray bytes at the front come
// after all chunks were found and cost nothing. List entries don't depend on each other, so only
// the damaged one is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedChunks,
    ::testing::Values(MalformedCase{"LastTagLongerThanTheData", AdapterKind::Trailer,
                                    [](Layout& layout, auto&) { patchLength(layout, 3, 1000); }, "NA", "NA", "NA"},
                      MalformedCase{"MiddleTagLongerThanTheData", AdapterKind::Trailer,
                                    [](Layout& layout, auto&) { patchLength(layout, 2, 0xFFFFFFFF); }, "NA", "NA", "7"},
                      MalformedCase{"WalkNotEndingAtTheStart", AdapterKind::Trailer,
                                    [](Layout& layout, auto&) { layout.bytes.insert(layout.bytes.begin(), 3, 0x55); },
                                    "640", "480", "7"},
                      MalformedCase{"ShorterThanATag", AdapterKind::Trailer,
                                    [](Layout& layout, auto&) { layout.bytes.resize(5); }, "NA", "NA", "NA"},
                      MalformedCase{"ChunkShorterThanItsFeature", AdapterKind::Trailer,
                                    [](Layout& layout, auto&) {
                                        // The timestamp chunk claims 4 of its 8 bytes: its 8-byte feature may not read
                                        // past them.
                                        layout.bytes.erase(layout.bytes.end() - 16, layout.bytes.end() - 12);
                                        // The erased bytes, 48 to 51, are the first half of the
                                        // timestamp data. Everything behind them moves down by 4,
                                        // so the length field has to follow from 60 to 56 before
                                        // it is patched.
                                        layout.lengthTags[3] -= 4;
                                        patchLength(layout, 3, 4);
                                    },
                                    "640", "480", "AccessException"},
                      MalformedCase{"ListEntryLeavesTheBuffer", AdapterKind::List,
                                    [](Layout& layout, std::vector<SingleChunkData>& list) {
                                        // The chunk would start at 62 and end at 66, two bytes
                                        // past the 64 of the buffer: its start alone would look
                                        // valid.
                                        list[2].ChunkOffset = static_cast<ptrdiff_t>(layout.bytes.size() - 2);
                                    },
                                    "640", "NA", "7"},
                      MalformedCase{"ListEntryNegativeOffset", AdapterKind::List,
                                    [](Layout&, std::vector<SingleChunkData>& list) { list[1].ChunkOffset = -4; }, "NA",
                                    "480", "7"},
                      MalformedCase{"ListEntryLengthWraps", AdapterKind::List,
                                    [](Layout&, std::vector<SingleChunkData>& list) { list[3].ChunkLength = SIZE_MAX; },
                                    "640", "480", "NA"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the addresses count from the start of the message, so they have to match the layout of
// exposureEndMessage(): the frame ID at 6 and the timestamp at 8. The EventID text is hexadecimal.
std::string eventDescription()
{
    return CDescriptionBuilder()
        .add("<Port Name=\"EventExposureEndPort\"><EventID>9001</EventID></Port>")
        .add("<IntReg Name=\"EventExposureEndFrameID\"><Address>6</Address><Length>2</Length><AccessMode>RO"
             "</AccessMode><pPort>EventExposureEndPort</pPort><Endianess>BigEndian</Endianess></IntReg>")
        .add("<IntReg Name=\"EventExposureEndTimestamp\"><Address>8</Address><Length>8</Length><AccessMode>RO"
             "</AccessMode><pPort>EventExposureEndPort</pPort><Endianess>BigEndian</Endianess></IntReg>")
        .xml();
}

// Six zero bytes fill the space before the first feature; the frame ID and the timestamp follow,
// 16 bytes in all.
std::vector<uint8_t> exposureEndMessage(uint16_t frameId, uint64_t timestamp)
{
    std::vector<uint8_t> message(6, 0);
    putValue(message, frameId, 2, true);
    putValue(message, timestamp, 8, true);
    return message;
}

TEST(CEventAdapterGeneric, DeliveredMessageFeedsTheFeaturesOfItsEventId)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(eventDescription());
    int fired = 0;
    Register(
        nodeMap._GetNode("EventExposureEndTimestamp"), [&](INode*) { ++fired; }, cbPostOutsideLock);
    EXPECT_EQ(answer(nodeMap, "EventExposureEndFrameID"), "NA");

    CEventAdapterGeneric adapter(nodeMap._GetNodeMap());
    const std::vector<uint8_t> message = exposureEndMessage(0x1234, 0x1122334455667788ull);
    adapter.DeliverMessage(message.data(), static_cast<uint32_t>(message.size()), "9001");
    // 0x1234 is 4660; reading the two bytes in the wrong order would give 13330.
    EXPECT_EQ(answer(nodeMap, "EventExposureEndFrameID"), "4660");
    EXPECT_EQ(answer(nodeMap, "EventExposureEndTimestamp"), std::to_string(0x1122334455667788ll));
    EXPECT_EQ(fired, 1);

    const std::vector<uint8_t> other = exposureEndMessage(1, 2);
    // No port carries the ID 9002, so the values of the earlier message stay and the callback does
    // not fire again.
    adapter.DeliverMessage(other.data(), static_cast<uint32_t>(other.size()), "9002");
    EXPECT_EQ(answer(nodeMap, "EventExposureEndFrameID"), "4660");
    EXPECT_EQ(fired, 1);
}

TEST(CEventAdapterGeneric, FeatureBeyondTheMessageThrows)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(eventDescription());
    CEventAdapterGeneric adapter(nodeMap._GetNodeMap());
    // The exact size: ASan sees any read beyond it.
    const std::vector<uint8_t> message = {0, 0, 0, 0, 0, 0, 0x00, 0x05, 0xFF, 0xFF};
    // Ten bytes cover the frame ID at 6 and 7 but only two of the timestamp's eight, so one
    // feature reads 5 and the other throws. The ID is accepted with a 0x prefix as well, while a
    // text that is not hexadecimal is refused.
    adapter.DeliverMessage(message.data(), static_cast<uint32_t>(message.size()), "0x9001");
    EXPECT_EQ(answer(nodeMap, "EventExposureEndFrameID"), "5");
    EXPECT_EQ(answer(nodeMap, "EventExposureEndTimestamp"), "AccessException");
    EXPECT_THROW(adapter.DeliverMessage(message.data(), 4, "not hex"), zv::GenICam::InvalidArgumentException);
}

} // namespace
