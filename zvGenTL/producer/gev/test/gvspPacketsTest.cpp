/*
 * Tests how GVSP packets are decoded and how a stream buffer takes over what their leaders and
 * trailers say. Packets are built byte by byte with the sender helpers, run through
 * ParseGVSPHeader by parse, and handed with the parsed header to the size function or to a
 * GenTLBufferGEV_UDP_Socket over plain memory, so no socket or device is involved. Tables cover
 * header sizes, payload types and the packet slot estimate. The buffer tests stress lengths,
 * counts and cut-off packets that disagree with the memory or datagram really there. At the end
 * the stored fuzzer inputs are replayed.
 */
#include "gvspPacketsFuzzEntry.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/GenTLBufferGEV.h"
#include "gev/gvspPackets.h"

#include "capturingLogger.h"
#include "scriptedGVCPPeer.h"

#include "gentlcommon/GenTL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gevtest {
namespace {

using namespace zv::gvsp;

// A failed parse is recorded as a test failure but does not stop the caller, which then goes on
// with a default header.
GVSPPacketHeader parse(const GVSPBytes& bytes)
{
    GVSPPacketHeader header;
    EXPECT_TRUE(ParseGVSPHeader(PacketView{bytes.data(), bytes.size()}, header));
    return header;
}

TEST(GVSPPacketHeader, ParsesBothIDForms)
{
    // The standard form carries a 16-bit block ID and a 24-bit packet ID, so both values need the
    // full width of their fields.
    GVSPBlock block;
    block.blockId = 0xBEEF;
    const GVSPPacketHeader standard = parse(gvspHeader(block, 3, 0x123456));
    EXPECT_FALSE(standard.extendedId);
    EXPECT_EQ(standard.packetFormat, 3);
    EXPECT_EQ(standard.packetId, 0x123456u);
    EXPECT_EQ(standard.blockId, 0xBEEFu);
    EXPECT_EQ(standard.flags, 0);

    // The extended form has a 64-bit block ID. Its eight different bytes would show any mistake in
    // byte order or a cut to 32 bits.
    block.extended = true;
    block.blockId = 0x0102030405060708ull;
    block.payloadType = 0x400A;
    GVSPBytes leader = gvspMultiPartLeader(block, {GVSPPart{}, GVSPPart{}});
    const GVSPPacketHeader extended = parse(leader);
    EXPECT_TRUE(extended.extendedId);
    EXPECT_EQ(extended.packetFormat, 1);
    EXPECT_EQ(extended.blockId, 0x0102030405060708ull);
    EXPECT_EQ(extended.packetId, 0u);
    EXPECT_EQ(extended.partCount, 2);

    // Seven bytes are one short of the 8-byte standard header. The parser must refuse them and
    // leave the caller's header as it was, which the preset 99 shows.
    const uint8_t shortPacket[7] = {};
    GVSPPacketHeader untouched;
    untouched.packetId = 99;
    EXPECT_FALSE(ParseGVSPHeader(PacketView{shortPacket, sizeof(shortPacket)}, untouched));
    EXPECT_EQ(untouched.packetId, 99u);
}

struct HeaderSizeCase
{
    const char* name;
    bool extended;
    uint8_t format;
    uint16_t payloadType;
    // The expected count of bytes before the payload data, with the GVSP header itself included.
    size_t size;
};

class GetGVSPHeaderSize : public ::testing::TestWithParam<HeaderSizeCase>
{
};

TEST_P(GetGVSPHeaderSize, FollowsTheTable)
{
    const HeaderSizeCase& c = GetParam();
    GVSPBlock block;
    block.extended = c.extended;
    GVSPBytes bytes = gvspHeader(block, c.format, 0);
    // Padded past the largest header in the table, 72 bytes, so that the payload type field and
    // everything counted lie inside the packet.
    bytes.resize(80, 0);
    // The payload type sits two bytes behind the GVSP header: at 8 + 2 = 10 in the standard form
    // and 20 + 2 = 22 in the extended one.
    zv::GigEVision::putUInt16(bytes.data() + (c.extended ? 22 : 10), c.payloadType);
    EXPECT_EQ(zv::gvsp::GetGVSPHeaderSize(PacketView{bytes.data(), bytes.size()}, parse(bytes)), c.size);
}

// For an all-in packet the payload type decides the size, and the extended form adds 12 bytes: 52
// becomes 64 for an image, 32 becomes 44 for raw data. An all-in packet of a type without an entry
// gives 8, even in the extended form. The leader, trailer and payload formats ignore the type and
// give the bare header of 8 or 20 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetGVSPHeaderSize,
    ::testing::Values(
        HeaderSizeCase{"StdAllInImage", false, 4, 1, 52}, HeaderSizeCase{"StdAllInRaw", false, 4, 2, 32},
        HeaderSizeCase{"StdAllInChunk", false, 4, 4, 28}, HeaderSizeCase{"StdAllInExtChunk", false, 4, 5, 60},
        HeaderSizeCase{"StdAllInImageChunk", false, 4, 0x4001, 60}, HeaderSizeCase{"StdAllInOther", false, 4, 3, 8},
        HeaderSizeCase{"StdPayload", false, 3, 1, 8}, HeaderSizeCase{"StdLeader", false, 1, 1, 8},
        HeaderSizeCase{"ExtMultiZone", true, 6, 0, 28}, HeaderSizeCase{"ExtMultiPart", true, 7, 0, 28},
        HeaderSizeCase{"ExtGenDC", true, 8, 0, 36}, HeaderSizeCase{"ExtAllInImage", true, 4, 1, 64},
        HeaderSizeCase{"ExtAllInRaw", true, 4, 2, 44}, HeaderSizeCase{"ExtAllInFile", true, 4, 3, 8},
        HeaderSizeCase{"ExtAllInChunk", true, 4, 4, 40}, HeaderSizeCase{"ExtAllInExtChunk", true, 4, 5, 72},
        HeaderSizeCase{"ExtAllInImageChunk", true, 4, 0x4001, 72}, HeaderSizeCase{"ExtAllInJPEG", true, 4, 6, 56},
        HeaderSizeCase{"ExtAllInJPEG2000", true, 4, 7, 56}, HeaderSizeCase{"ExtAllInH264", true, 4, 8, 56},
        HeaderSizeCase{"ExtAllInJPEGChunk", true, 4, 0x4006, 64},
        HeaderSizeCase{"ExtAllInJPEG2000Chunk", true, 4, 0x4007, 64},
        HeaderSizeCase{"ExtAllInOther", true, 4, 0x4004, 8}, HeaderSizeCase{"ExtLeader", true, 1, 1, 20},
        HeaderSizeCase{"ExtTrailer", true, 2, 1, 20}, HeaderSizeCase{"ExtPayload", true, 3, 1, 20},
        HeaderSizeCase{"ExtH264", true, 5, 1, 20}, HeaderSizeCase{"ExtUnknownFormat", true, 9, 1, 20}),
    [](const auto& info) { return std::string(info.param.name); });

struct PayloadTypeCase
{
    const char* name;
    uint32_t gvsp;
    uint32_t genTL;
};

class PayloadTypeToGenTL : public ::testing::TestWithParam<PayloadTypeCase>
{
};

TEST_P(PayloadTypeToGenTL, FollowsTheTable)
{
    EXPECT_EQ(zv::gvsp::PayloadTypeToGenTL(GetParam().gvsp), GetParam().genTL);
}

// The bit 0x4000 marks added chunk data and mostly leaves the result alone: 1 and 0x4001 are both
// images. It does not carry over to types 4, 5 and 11, where 0x4004, 0x4005 and 0x400B are
// unknown, so the bit cannot simply be masked off.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadTypeToGenTL,
    ::testing::Values(
        PayloadTypeCase{"Image", 1, PAYLOAD_TYPE_IMAGE}, PayloadTypeCase{"MultiZone", 9, PAYLOAD_TYPE_IMAGE},
        PayloadTypeCase{"ImageChunk", 0x4001, PAYLOAD_TYPE_IMAGE},
        PayloadTypeCase{"MultiZoneChunk", 0x4009, PAYLOAD_TYPE_IMAGE}, PayloadTypeCase{"Raw", 2, PAYLOAD_TYPE_RAW_DATA},
        PayloadTypeCase{"RawChunk", 0x4002, PAYLOAD_TYPE_RAW_DATA}, PayloadTypeCase{"File", 3, PAYLOAD_TYPE_FILE},
        PayloadTypeCase{"FileChunk", 0x4003, PAYLOAD_TYPE_FILE}, PayloadTypeCase{"Chunk", 4, PAYLOAD_TYPE_CHUNK_ONLY},
        PayloadTypeCase{"ExtChunk", 5, PAYLOAD_TYPE_CHUNK_ONLY}, PayloadTypeCase{"JPEG", 6, PAYLOAD_TYPE_JPEG},
        PayloadTypeCase{"JPEGChunk", 0x4006, PAYLOAD_TYPE_JPEG}, PayloadTypeCase{"JPEG2000", 7, PAYLOAD_TYPE_JPEG2000},
        PayloadTypeCase{"JPEG2000Chunk", 0x4007, PAYLOAD_TYPE_JPEG2000}, PayloadTypeCase{"H264", 8, PAYLOAD_TYPE_H264},
        PayloadTypeCase{"H264Chunk", 0x4008, PAYLOAD_TYPE_H264},
        PayloadTypeCase{"MultiPart", 10, PAYLOAD_TYPE_MULTI_PART},
        PayloadTypeCase{"MultiPartChunk", 0x400A, PAYLOAD_TYPE_MULTI_PART},
        PayloadTypeCase{"GenDC", 11, PAYLOAD_TYPE_GENDC},
        PayloadTypeCase{"DeviceSpecific", 0x8001, PAYLOAD_TYPE_DEVICE_SPECIFIC},
        PayloadTypeCase{"Zero", 0, PAYLOAD_TYPE_UNKNOWN},
        PayloadTypeCase{"ChunkOnlyChunk", 0x4004, PAYLOAD_TYPE_UNKNOWN},
        PayloadTypeCase{"ExtChunkChunk", 0x4005, PAYLOAD_TYPE_UNKNOWN},
        PayloadTypeCase{"GenDCChunk", 0x400B, PAYLOAD_TYPE_UNKNOWN}),
    [](const auto& info) { return std::string(info.param.name); });

// A buffer of the UDP stream over the test's memory, as the receiver fills it.
class GenTLBufferGEVTest : public ::testing::Test
{
protected:
    explicit GenTLBufferGEVTest(size_t size = 1000)
        : m_memory(size, 0), m_buffer(m_memory.data(), size, nullptr, 1000, &m_log)
    {
    }

    void leader(const GVSPBytes& bytes) { m_buffer.SetLeaderData(view(bytes), parse(bytes)); }
    void trailer(const GVSPBytes& bytes) { m_buffer.SetTrailerData(view(bytes), parse(bytes)); }
    static PacketView view(const GVSPBytes& bytes) { return PacketView{bytes.data(), bytes.size()}; }
    // A part's base is an absolute address, so the start of the memory is taken off to get a
    // position that a test can compare.
    uint64_t offsetOf(const zv::BufferPartRecord& part) const
    {
        return part.base - reinterpret_cast<uintptr_t>(m_memory.data());
    }

    // The order of these members matters: m_buffer is built with pointers to m_log and m_memory,
    // so it has to be constructed after them and destroyed before them.
    zv::test::CCapturingLogger m_log;
    std::vector<uint8_t> m_memory;
    zv::GenTLBufferGEV_UDP_Socket m_buffer;
};

TEST_F(GenTLBufferGEVTest, ImageLeaderGivesGeometryAndTimestamp)
{
    GVSPBlock block;
    block.blockId = 7;
    block.timestamp = 0x0000000100000002ull;
    block.width = 640;
    block.height = 480;
    leader(gvspImageLeader(block));
    EXPECT_EQ(m_buffer.Delivery().frameID, 7u);
    EXPECT_EQ(m_buffer.Delivery().timestamp, 0x0000000100000002ull);
    EXPECT_EQ(m_buffer.Delivery().width, 640u);
    EXPECT_EQ(m_buffer.Delivery().height, 480u);
    EXPECT_EQ(m_buffer.GetPixelFormat(), 0x01080001u);
    EXPECT_EQ(m_buffer.GetPayloadType(), uint32_t{PAYLOAD_TYPE_IMAGE});
    EXPECT_NE(m_buffer.GetFlags() & (zv::bsImagePresent | zv::bsLeaderSeen), 0u);
}

TEST_F(GenTLBufferGEVTest, ExtendedH264LeaderHasNoTimestamp)
{
    GVSPBlock block;
    block.extended = true;
    block.payloadType = 8;
    // The block is given a time, so the zero expected below shows that the buffer does not take
    // one from this kind of leader.
    block.timestamp = 12345;
    leader(gvspImageLeader(block));
    EXPECT_EQ(m_buffer.Delivery().timestamp, 0u);
    EXPECT_EQ(m_buffer.GetPayloadType(), uint32_t{PAYLOAD_TYPE_H264});
}

TEST_F(GenTLBufferGEVTest, ShortLeaderReadsMissingFieldsAsZero)
{
    GVSPBlock block;
    block.width = 640;
    block.height = 480;
    GVSPBytes bytes = gvspImageLeader(block);
    // In a standard image leader the pixel format takes bytes 20 to 23 and the width 24 to 27. A
    // cut at 26 keeps the format whole and splits the width, which must then read as zero and not
    // as a part of its bytes.
    bytes.resize(26);
    leader(bytes);
    EXPECT_EQ(m_buffer.GetPixelFormat(), 0x01080001u);
    EXPECT_EQ(m_buffer.Delivery().width, 0u);
    EXPECT_EQ(m_buffer.Delivery().height, 0u);
}

TEST_F(GenTLBufferGEVTest, TrailerPacketFiveExpectsFourPayloadPackets)
{
    GVSPBlock block;
    // The leader is packet 0 and the trailer has the last ID, so a trailer with ID 5 leaves IDs 1
    // to 4 for the payload.
    trailer(gvspTrailer(block, 5));
    EXPECT_EQ(m_buffer.GetPacketsExpected(), 4u);
    EXPECT_NE(m_buffer.GetFlags() & zv::bsTrailerSeen, 0u);
}

TEST_F(GenTLBufferGEVTest, MultiPartPartsFollowEachOther)
{
    GVSPBlock block;
    // Each part starts where the one before it ends: 0, then 100, then 100 + 200 = 300.
    leader(gvspMultiPartLeader(block, {GVSPPart{1, 100}, GVSPPart{1, 200}, GVSPPart{1, 300}}));
    const auto& parts = m_buffer.PartRecords();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(offsetOf(parts[0]), 0u);
    EXPECT_EQ(offsetOf(parts[1]), 100u);
    EXPECT_EQ(offsetOf(parts[2]), 300u);
    EXPECT_EQ(parts[2].dataSize, 300u);
    EXPECT_EQ(parts[0].dataFormatNamespace, uint64_t{PIXELFORMAT_NAMESPACE_PFNC_32BIT});
}

// Lengths from the leader that would reach past the buffer become parts that end inside it.
TEST_F(GenTLBufferGEVTest, MultiPartLengthsBeyondTheBufferAreClipped)
{
    GVSPBlock block;
    // The buffer holds 1000 bytes. The first part takes 600, the second is cut to the 400 left,
    // and the third starts at the end with no bytes. It is still listed, so part indices keep
    // matching the leader.
    leader(gvspMultiPartLeader(block, {GVSPPart{1, 600}, GVSPPart{1, 0xFFFFFFFFFFFFull}, GVSPPart{1, 10}}));
    const auto& parts = m_buffer.PartRecords();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].dataSize, 400u);
    EXPECT_EQ(offsetOf(parts[2]), 1000u);
    EXPECT_EQ(parts[2].dataSize, 0u);
    for (const auto& part : parts)
        EXPECT_LE(offsetOf(part) + part.dataSize, m_memory.size());
}

// A part count the datagram does not hold counts only the part blocks that it does.
TEST_F(GenTLBufferGEVTest, MultiPartCountIsBoundedByTheDatagram)
{
    GVSPBlock block;
    // The last argument is the part count written into the header, 255, while only two part blocks
    // follow.
    GVSPBytes bytes = gvspMultiPartLeader(block, {GVSPPart{1, 10}, GVSPPart{1, 20}}, 255);
    leader(bytes);
    EXPECT_EQ(m_buffer.PartRecords().size(), 2u);
    // One byte less makes the second part block incomplete, so it no longer counts. The result of
    // 1 also shows that a new leader replaces the earlier records and does not add to them.
    bytes.resize(bytes.size() - 1);
    leader(bytes);
    EXPECT_EQ(m_buffer.PartRecords().size(), 1u);
}

struct JPEGEndCase
{
    const char* name;
    // Index of the first of the two marker bytes. The expected size is this index plus 2, as the
    // marker belongs to the data.
    size_t markerAt;
    uint64_t size;
};

class JPEGPartEnd : public ::testing::TestWithParam<JPEGEndCase>
{
};

TEST_P(JPEGPartEnd, EndsAfterTheMarker)
{
    zv::test::CCapturingLogger log;
    std::vector<uint8_t> memory(2000, 0);
    zv::GenTLBufferGEV_UDP_Socket buffer(memory.data(), memory.size(), nullptr, 1, &log);
    // 0xFF 0xD9 is the JPEG end-of-image marker. It has to be in memory before SetTrailerData, the
    // call after which the part's final size is checked.
    memory[GetParam().markerAt] = 0xFF;
    memory[GetParam().markerAt + 1] = 0xD9;
    GVSPBlock block;
    const GVSPBytes bytes = gvspMultiPartLeader(block, {GVSPPart{11, 1000}});
    buffer.SetLeaderData(PacketView{bytes.data(), bytes.size()}, parse(bytes));
    block.extended = true;
    block.payloadType = 0x000A;
    // The trailer is put together by hand: the header with packet format 2, then the payload type
    // and a block for the one part that repeats the leader's data type 11.
    GVSPBytes trailerBytes = gvspHeader(block, 2, 3);
    appendU16(trailerBytes, 0);
    appendU16(trailerBytes, 0x000A);
    appendU16(trailerBytes, 11);
    appendU16(trailerBytes, 0);
    appendU32(trailerBytes, 1000);
    appendU32(trailerBytes, 0);
    appendU32(trailerBytes, 0);
    buffer.SetTrailerData(PacketView{trailerBytes.data(), trailerBytes.size()}, parse(trailerBytes));
    ASSERT_EQ(buffer.PartRecords().size(), 1u);
    EXPECT_EQ(buffer.PartRecords()[0].dataSize, GetParam().size);
}

// The leader announces 1000 bytes. A marker at 996 ends the part at 998 and drops the two bytes
// after it; a marker at 998 keeps the full 1000.
INSTANTIATE_TEST_SUITE_P(Cases, JPEGPartEnd,
                         ::testing::Values(JPEGEndCase{"MarkerBeforeTheEnd", 996, 998},
                                           JPEGEndCase{"MarkerAtTheEnd", 998, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenTLBufferGEVTest, MultiPartTrailerWithAnotherDataTypeIsLogged)
{
    GVSPBlock block;
    // The leader gives the part data type 12 and the trailer below gives 11, a mismatch made on
    // purpose.
    leader(gvspMultiPartLeader(block, {GVSPPart{12, 100}}));
    block.extended = true;
    block.payloadType = 0x000A;
    GVSPBytes bytes = gvspHeader(block, 2, 2);
    appendU16(bytes, 0);
    appendU16(bytes, 0x000A);
    appendU16(bytes, 11);
    appendU16(bytes, 0);
    appendU32(bytes, 100);
    appendU32(bytes, 0);
    appendU32(bytes, 0);
    trailer(bytes);
    // The message shows other numbers than the packets carry: the leader's 12 appears as 11 and
    // the trailer's 11 as 10. A change to the packet values above has to take this shift into
    // account.
    EXPECT_FALSE(
        zvtest::messagesContaining(m_log, 'E', "did report data_type 11 for part 0, the trailer however reports 10")
            .empty());
}

struct SlotCase
{
    const char* name;
    uint32_t packetSize;
    uint64_t bufferSize;
    uint64_t slots;
};

class EstimatePacketSlotCount : public ::testing::TestWithParam<SlotCase>
{
};

TEST_P(EstimatePacketSlotCount, FollowsTheEstimate)
{
    EXPECT_EQ(zv::DataStreamModuleGEV_UDP_Socket::EstimatePacketSlotCount(GetParam().packetSize, GetParam().bufferSize),
              GetParam().slots);
}

// A packet size of 64 leaves no payload and must give a small count, not a division by zero, and a
// size below the headers must give one as well. At 65 bytes a buffer of 4 GiB would need a huge
// number of slots, so the estimate stops at 0x1000000.
INSTANTIATE_TEST_SUITE_P(Cases, EstimatePacketSlotCount,
                         ::testing::Values(SlotCase{"Typical", 1064, 10000, 15}, SlotCase{"PayloadZero", 64, 10000, 2},
                                           SlotCase{"PacketSmallerThanHeaders", 20, 10000, 3},
                                           SlotCase{"TinyPayloadIsCapped", 65, 0x100000000ull, 0x1000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GVSPPacketsFuzzCorpus, EverySeedPassesTheFuzzerChecks)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_GVSP_PACKETS_CORPUS_DIR)) {
        // Opened as binary, so the bytes reach the check exactly as stored.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::checkGVSPPacketsInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++seeds;
    }
    // Without a lower bound, an empty corpus directory would let the test pass with nothing
    // checked.
    EXPECT_GE(seeds, 5u);
}

} // namespace
} // namespace gevtest
