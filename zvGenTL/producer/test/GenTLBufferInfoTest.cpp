// The answers of a buffer: information, the BUFFER_INFO_FULL record, parts, segments and the chunk walk, on the
// fake buffer in both chunk tag byte orders.
#include "fakeDataStream.h"
#include "praxenTestHelpers.h"

#include "capturingLogger.h"
#include "chunkParsingFuzzEntry.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

namespace zv::test {
namespace {

// At this default frequency one timestamp tick lasts one nanosecond. The derived fixtures below
// pass other frequencies to make the conversion visible.
constexpr uint64_t kGigahertz = 1000000000;

// Owns the memory and the logger that the buffer under test points into. The buffer starts out
// never delivered, and a test that needs a received block calls deliver() first, because many
// answers are refused before that.
class GenTLBufferInfo : public ::testing::Test
{
protected:
    // The user pointer is the address of byte 7 of the memory, not its start, so an answer that
    // mixed up the base and the user pointer would fail the comparison.
    explicit GenTLBufferInfo(uint64_t timestampFrequency = kGigahertz, bool bigEndianTags = false)
        : m_memory(256, 0),
          m_buffer(m_memory.data(), m_memory.size(), &m_memory[7], timestampFrequency, &m_log, "U3V", bigEndianTags)
    {
    }

    // As the stream and the technology leave a delivered block.
    void deliver(uint32_t payloadType, uint32_t flags)
    {
        m_buffer.SetPayloadType(payloadType);
        m_buffer.SetFlags(true, bsNewData | flags);
    }

    // Works for fixed-size answers: T must have exactly the size the command reports, since the
    // size is checked on the way out. One-byte flags are therefore read as uint8_t and the full
    // record as a byte array. The reported data type is dropped, so tests that care about it call
    // GetInfo directly.
    template <typename T> T value(BUFFER_INFO_CMD command)
    {
        T answer{};
        INFO_DATATYPE type = 0;
        size_t size = sizeof(answer);
        m_buffer.GetInfo(command, &type, &answer, &size);
        EXPECT_EQ(size, sizeof(answer));
        return answer;
    }

    // The refusal texts contain the payload type, so this reads it back from the buffer. Call it
    // after deliver(), or the expected text names the type the buffer had before.
    std::string payloadText() const { return PayloadTypeToString(static_cast<int32_t>(m_buffer.GetPayloadType())); }

    // The declaration order matters. Members are constructed in this order, and m_buffer takes the
    // address of m_log and pointers into m_memory. Moving it up would hand it the data pointer of
    // a vector that does not exist yet.
    CCapturingLogger m_log;
    std::vector<uint8_t> m_memory;
    FakeBuffer m_buffer;
};

// deliver() is deliberately not called here. Size, base, user pointer, queue state and the full
// record answer anyway, while the frame ID depends on a delivered block.
TEST_F(GenTLBufferInfo, NeverQueuedBufferAnswersOnlyWhatItHasFromTheStart)
{
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_SIZE), 256u);
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_BASE), reinterpret_cast<uintptr_t>(m_memory.data()));
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_USER_PTR), reinterpret_cast<uintptr_t>(&m_memory[7]));
    EXPECT_EQ(value<uint8_t>(BUFFER_INFO_IS_QUEUED), 0);
    std::array<uint8_t, kBufferInfoFullBytes> record{};
    // Byte 8 starts the filled size in the record, which is still 0. The call through value() also
    // checks that the whole record is reported as answered.
    EXPECT_EQ(value<decltype(record)>(BUFFER_INFO_FULL)[8], 0u);
    uint64_t frameID = 0;
    INFO_DATATYPE type = 0;
    size_t size = sizeof(frameID);
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_FRAMEID, &type, &frameID, &size); }, GC_ERR_NOT_AVAILABLE,
                   "Information 'BUFFER_INFO_FRAMEID' is currently not available for this buffer");
    // The data type is written although the call failed, so a caller can learn the type of an
    // answer that is not available yet.
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
}

// A size query passes a null pointer for the answer. It gets the same refusal as a real query and
// leaves the size at 0, so a caller cannot take a reported size as a sign that the value exists.
TEST_F(GenTLBufferInfo, ImageGeometryNeedsAnImageAlsoForASizeQuery)
{
    deliver(PAYLOAD_TYPE_CHUNK_ONLY, 0);
    INFO_DATATYPE type = 0;
    size_t size = 0;
    const std::string text =
        "'BUFFER_INFO_WIDTH' is not available for this buffer(payload type: " + payloadText() + ")";
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_WIDTH, &type, nullptr, &size); }, GC_ERR_NOT_AVAILABLE, text);
    EXPECT_EQ(size, 0u);
    // The text for the image offset has no quotes around the command name, unlike the one for the
    // width, so the two expectations cannot share one string.
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_IMAGEOFFSET, &type, nullptr, &size); }, GC_ERR_NOT_AVAILABLE,
                   "BUFFER_INFO_IMAGEOFFSET not available for this buffer(payload type: " + payloadText() + ")");
    // The question whether an image is present has an answer without an image: it is 0, not an
    // error.
    EXPECT_EQ(value<uint8_t>(BUFFER_INFO_IMAGEPRESENT), 0);
    // The payload type is still chunk only. Setting the image flag alone makes the geometry
    // available, so the flag decides here and not the payload type.
    m_buffer.SetFlags(true, bsImagePresent);
    m_buffer.SetImageOffsetAndSize(1, 2, 640, 480);
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_WIDTH), 640u);
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_DELIVERED_IMAGEHEIGHT), 480u);
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_YOFFSET), 2u);
}

// The reverse of the geometry rule: the image flag is set, yet the payload type alone makes the
// buffer refuse the question. The chunk layout ID is refused for this block in the same way, even
// for a size query.
TEST_F(GenTLBufferInfo, ImagePresentIsRefusedForAJpegBlock)
{
    deliver(PAYLOAD_TYPE_JPEG, bsImagePresent);
    INFO_DATATYPE type = 0;
    uint8_t flag = 0;
    size_t size = 1;
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_IMAGEPRESENT, &type, &flag, &size); }, GC_ERR_NOT_AVAILABLE,
                   "'BUFFER_INFO_IMAGEPRESENT' is not available for this buffer(payload type: " + payloadText() + ")");
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_CHUNKLAYOUTID, &type, nullptr, &size); }, GC_ERR_NOT_AVAILABLE,
                   "'BUFFER_INFO_CHUNKLAYOUTID' is not available for this buffer(payload type: " + payloadText() + ")");
}

TEST_F(GenTLBufferInfo, TooSmallTextsFollowTheDataType)
{
    // The frame ID is refused with another error on a buffer without a delivered block. It has to
    // be available here for the size check to be what fails.
    deliver(PAYLOAD_TYPE_IMAGE, bsImagePresent);
    INFO_DATATYPE type = 0;
    uint64_t answer = 0;
    size_t size = 4;
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_SIZE, &type, &answer, &size); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 4 while 8 where needed");
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_FRAMEID, &type, &answer, &size); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 4 while 8 where needed");
    // Size queries ignore the incoming size and return the needed one: 4 bytes for an INT32. The
    // two calls after this one go on with that size of 4.
    size = 0;
    m_buffer.GetInfo(BUFFER_INFO_PIXEL_ENDIANNESS, &type, nullptr, &size);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, INFO_DATATYPE_INT32);
    // An unknown command fails while its data type is looked up, which the text says. The
    // composite flag below gets past that lookup and fails as not implemented, so the two cases
    // keep different error codes.
    EXPECT_FAILURE([&] { m_buffer.GetInfo(500, &type, &answer, &size); }, GC_ERR_INVALID_PARAMETER,
                   "Invalid or unsupported iInfoCmd parameter(500) in data type section");
    EXPECT_FAILURE([&] { m_buffer.GetInfo(BUFFER_INFO_IS_COMPOSITE, &type, &answer, &size); }, GC_ERR_NOT_IMPLEMENTED,
                   "'BUFFER_INFO_IS_COMPOSITE' not implemented");
}

// TEST_F constructs its fixture without arguments, so each other frequency needs a class of its
// own. At 1 MHz a tick lasts 1000 ns.
class GenTLBufferAtOneMegahertz : public GenTLBufferInfo
{
protected:
    GenTLBufferAtOneMegahertz() : GenTLBufferInfo(1000000) {}
};

// A frequency of 0 leaves ticks without a length, so the conversion must not divide by it.
class GenTLBufferWithoutFrequency : public GenTLBufferInfo
{
protected:
    GenTLBufferWithoutFrequency() : GenTLBufferInfo(0) {}
};

// 1500000 ticks of 1000 ns are 1500000000 ns, or 1.5 seconds. The plain timestamp stays in ticks
// and is unsigned, while the nanoseconds are signed.
TEST_F(GenTLBufferAtOneMegahertz, TimestampInNanoseconds)
{
    deliver(PAYLOAD_TYPE_IMAGE, 0);
    m_buffer.Delivery().timestamp = 1500000;
    EXPECT_EQ(value<int64_t>(BUFFER_INFO_TIMESTAMP_NS), 1500000000);
    EXPECT_EQ(value<uint64_t>(BUFFER_INFO_TIMESTAMP), 1500000u);
}

// Without a frequency, a timestamp of 0 still converts to 0, and a timestamp of one tick already
// gives the largest value of the signed type.
TEST_F(GenTLBufferWithoutFrequency, TimestampInNanosecondsSaturates)
{
    deliver(PAYLOAD_TYPE_IMAGE, 0);
    EXPECT_EQ(value<int64_t>(BUFFER_INFO_TIMESTAMP_NS), 0);
    m_buffer.Delivery().timestamp = 1;
    EXPECT_EQ(value<int64_t>(BUFFER_INFO_TIMESTAMP_NS), INT64_MAX);
}

TEST_F(GenTLBufferInfo, FullRecordWithAShortSizeCopiesItsStart)
{
    deliver(PAYLOAD_TYPE_IMAGE, bsIncomplete);
    m_buffer.SetSizeFilled(100);
    // The array is longer than the 16 bytes asked for. The 0xEE from byte 16 on shows whether the
    // copy stops at the given size.
    std::array<uint8_t, 24> record;
    record.fill(0xEE);
    INFO_DATATYPE type = 0;
    size_t size = 16;
    m_buffer.GetInfo(BUFFER_INFO_FULL, &type, record.data(), &size);
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    // The size comes back as that of the whole record, not as the 16 bytes copied, so a caller can
    // see that it got only the start.
    EXPECT_EQ(size, kBufferInfoFullBytes);
    EXPECT_EQ(record[0], 1);
    // Through GetInfo the gap after the first flag arrives as 0. GetFullInfo, tested next, leaves
    // such gaps as it finds them.
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ(record[i], 0) << i;
    uint64_t filled = 0;
    std::memcpy(&filled, &record[8], sizeof(filled));
    EXPECT_EQ(filled, 100u);
    EXPECT_EQ(record[16], 0xEE);
    // The size now holds that of the full record, which is more than this array can take, so it
    // must be set again before the next call. With 0 the pointer is given but nothing is needed
    // from the copy: the call still succeeds and reports the full size.
    size = 0;
    m_buffer.GetInfo(BUFFER_INFO_FULL, &type, record.data(), &size);
    EXPECT_EQ(size, kBufferInfoFullBytes);
    EXPECT_EQ(record[0], 1);
}

// The record is read by byte offsets, so this test pins its layout. A field that moves or changes
// its width breaks callers that read at these offsets. Most values differ from each other so that
// swapped fields show up.
TEST_F(GenTLBufferInfo, FullRecordHoldsEveryFieldAtItsOffsetAndLeavesTheGaps)
{
    const uint64_t pixelFormat = 0x01100007; // 16 bits per pixel
    deliver(PAYLOAD_TYPE_IMAGE, bsImagePresent | bsNoNewData | bsGivenUpAfterTimeout | bsTransferQueueFailed);
    m_buffer.SetSizeFilled(200);
    m_buffer.SetPixelFormat(pixelFormat);
    m_buffer.SetPacketsExpected(10);
    m_buffer.SetImageOffsetAndSize(3, 4, 10, 12);
    GenTLBuffer::DeliveryState& delivery = m_buffer.Delivery();
    delivery.frameID = 77;
    delivery.packetsReceived = 6;
    delivery.packetsRecovered = 2;
    delivery.resendsIssued = 5;
    delivery.payloadBytesPerPacket = 1400;
    delivery.timestamp = 123456;
    delivery.xPadding = 2;
    delivery.yPadding = 8;
    delivery.chunkPayloadSize = 16;
    delivery.chunkLayoutID = 9;
    // GetFullInfo takes no size, so the array must have room for the whole record. The 0xEE fill
    // makes bytes visible that the call does not write.
    std::array<uint8_t, kBufferInfoFullBytes> record;
    record.fill(0xEE);
    m_buffer.GetFullInfo(record.data());
    // Copies the field out instead of casting the pointer, which avoids alignment and aliasing
    // trouble in a byte array.
    const auto u64 = [&](size_t offset) {
        uint64_t field = 0;
        std::memcpy(&field, &record[offset], sizeof(field));
        return field;
    };
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(u64(8), 200u);
    EXPECT_EQ(record[16], 1);
    EXPECT_EQ(record[17], 1);
    EXPECT_EQ(u64(24), 77u);
    // This count is derived: 10 packets expected minus 6 received gives 4. The 2 recovered packets
    // do not change it and are reported in the next field.
    EXPECT_EQ(u64(32), 4u);
    EXPECT_EQ(u64(40), 2u);
    EXPECT_EQ(u64(48), 5u);
    EXPECT_EQ(u64(56), 1400u);
    // The test never sets a namespace. The buffer supplies this one along with the pixel format.
    EXPECT_EQ(u64(64), static_cast<uint64_t>(PIXELFORMAT_NAMESPACE_PFNC_32BIT));
    EXPECT_EQ(u64(72), pixelFormat);
    EXPECT_EQ(u64(80), 123456u);
    EXPECT_EQ(u64(88), static_cast<uint64_t>(PAYLOAD_TYPE_IMAGE));
    EXPECT_EQ(u64(96), 3u);
    EXPECT_EQ(u64(104), 4u);
    EXPECT_EQ(u64(112), 10u);
    EXPECT_EQ(u64(120), 12u);
    EXPECT_EQ(u64(128), 2u);
    EXPECT_EQ(u64(136), 8u);
    EXPECT_EQ(u64(144), reinterpret_cast<uintptr_t>(&m_memory[7]));
    EXPECT_EQ(u64(152), reinterpret_cast<uintptr_t>(m_memory.data()));
    EXPECT_EQ(u64(160), 0u);
    // (10 pixels of 2 bytes + 2) x 12 lines + 8 = 272 bytes exceed the 256 of the buffer.
    EXPECT_EQ(record[168], 1);
    EXPECT_EQ(u64(176), 16u);
    EXPECT_EQ(record[184], 1);
    EXPECT_EQ(record[185], 1);
    EXPECT_EQ(u64(192), 200u);
    EXPECT_EQ(record[200], 1);
    EXPECT_EQ(u64(208), 9u);
    EXPECT_EQ(record[216], 0);
    EXPECT_EQ(record[217], 1);
    // Each pair is the first byte and the length of a gap between one-byte flags and the next
    // 8-byte field. The flag at 168, for example, is followed by 7 unused bytes up to the field at
    // 176.
    for (const auto& [first, count] :
         std::vector<std::pair<size_t, size_t>>{{1, 7}, {18, 6}, {169, 7}, {186, 6}, {201, 7}, {218, 6}})
        for (size_t i = first; i < first + count; ++i)
            EXPECT_EQ(record[i], 0xEE) << i;
    // One line less fits: (22 x 11) + 8 = 250.
    m_buffer.SetImageOffsetAndSize(3, 4, 10, 11);
    // The record is reused and byte 168 still holds 1, so reading 0 afterwards shows that the flag
    // is written in both cases and not just when the image is too large.
    m_buffer.GetFullInfo(record.data());
    EXPECT_EQ(record[168], 0);
}

// A geometry whose byte count overflows 64 bits used to wrap to a small size that fits.
TEST_F(GenTLBufferInfo, FullRecordCountsAnOverflowingImageAsExceeding)
{
    deliver(PAYLOAD_TYPE_IMAGE, bsImagePresent);
    // 2^63 pixels in 2 lines are 2^64, which is 0 in 64 bits. The flag must therefore come from
    // arithmetic that notices the overflow, not from comparing the product.
    m_buffer.SetImageOffsetAndSize(0, 0, 0x8000000000000000ull, 2);
    std::array<uint8_t, kBufferInfoFullBytes> record{};
    m_buffer.GetFullInfo(record.data());
    EXPECT_EQ(record[168], 1);
}

// Makes a 2D image record whose width tells it apart from the others in a test. The three IDs
// differ so that they cannot be confused, and the remaining fields keep their defaults.
BufferPartRecord part(uint64_t width)
{
    BufferPartRecord record;
    record.dataType = PART_DATATYPE_2D_IMAGE;
    record.width = width;
    record.sourceID = 1;
    record.regionID = 2;
    record.dataPurposeID = 3;
    return record;
}

// When a block has chunk data, the last part record describes that data and is left out of the
// count. Three records with a chunk payload size of 16 thus give 2 parts, with the valid indices 0
// and 1.
TEST_F(GenTLBufferInfo, RecordOfTheChunkDataIsNotAPart)
{
    deliver(PAYLOAD_TYPE_MULTI_PART, 0);
    m_buffer.PartRecords() = {part(10), part(20), part(30)};
    m_buffer.Delivery().chunkPayloadSize = 16;
    EXPECT_EQ(m_buffer.GetNumParts(), 2u);
    INFO_DATATYPE type = 0;
    uint64_t width = 0;
    size_t size = sizeof(width);
    m_buffer.GetPartInfo(1, BUFFER_PART_INFO_WIDTH, &type, &width, &size);
    EXPECT_EQ(width, 20u);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    // A record with index 2 does exist, the one of width 30, but it belongs to the chunk data. The
    // index is checked against the part count and not against the number of records.
    EXPECT_FAILURE([&] { m_buffer.GetPartInfo(2, BUFFER_PART_INFO_WIDTH, &type, &width, &size); }, GC_ERR_INVALID_INDEX,
                   "Part index(2) is greater than the maximum allowed(1)!");
    std::array<uint8_t, 112> record{};
    // The size given is larger than the record, and it comes back as the 112 bytes that the record
    // takes.
    size = 200;
    m_buffer.GetPartInfo(0, BUFFER_PART_INFO_FULL, &type, record.data(), &size);
    EXPECT_EQ(size, 112u);
    // The full answer is a byte copy of the start of BufferPartRecord. The order and width of that
    // struct's fields are therefore part of what callers see and cannot be changed freely.
    EXPECT_EQ(std::memcmp(record.data(), &m_buffer.PartRecords()[0], 112), 0);
}

// With chunk data and no part record the count used to wrap to 0xFFFFFFFF, and every index was read past the
// records.
TEST_F(GenTLBufferInfo, ChunkDataWithoutPartRecordsHasNoParts)
{
    deliver(PAYLOAD_TYPE_MULTI_PART, 0);
    m_buffer.Delivery().chunkPayloadSize = 16;
    EXPECT_EQ(m_buffer.GetNumParts(), 0u);
    INFO_DATATYPE type = 0;
    uint64_t width = 0;
    size_t size = sizeof(width);
    // GetPartInfo checks for an empty part list first and reports no data. GetPartInfoValue goes
    // straight to the index check, where the text gives 0 as the maximum even though index 0 is
    // refused too.
    EXPECT_FAILURE([&] { m_buffer.GetPartInfo(0, BUFFER_PART_INFO_WIDTH, &type, &width, &size); }, GC_ERR_NO_DATA,
                   "This buffer does not contain any parts!");
    EXPECT_FAILURE([&] { m_buffer.GetPartInfoValue(0, BUFFER_PART_INFO_WIDTH, &width, &size); }, GC_ERR_INVALID_INDEX,
                   "Part index(0) is greater than the maximum allowed(0)!");
}

// A missing source ID is marked by a reserved value in the record. It must lead to an error, also
// for a size query, rather than be handed out as if it were an ID.
TEST_F(GenTLBufferInfo, PartWithoutSourceIDAnswersEverythingElse)
{
    deliver(PAYLOAD_TYPE_MULTI_PART, 0);
    BufferPartRecord record = part(10);
    record.sourceID = BufferPartRecord::kNoSourceID;
    m_buffer.PartRecords() = {record};
    INFO_DATATYPE type = 0;
    uint64_t answer = 0;
    size_t size = 0;
    EXPECT_FAILURE([&] { m_buffer.GetPartInfo(0, BUFFER_PART_INFO_SOURCE_ID, &type, nullptr, &size); },
                   GC_ERR_NOT_AVAILABLE, "Buffer part 0 does not specify a source ID");
    // Walks the command values one by one, which relies on them being consecutive from the base to
    // the data purpose ID. The full record lies outside this range, so each answer fits in 8
    // bytes.
    for (BUFFER_PART_INFO_CMD command = BUFFER_PART_INFO_BASE; command <= BUFFER_PART_INFO_DATA_PURPOSE_ID; ++command) {
        if (command == BUFFER_PART_INFO_SOURCE_ID)
            continue;
        // The call writes the size, so it is set again for each command instead of carrying over
        // the previous answer.
        size = sizeof(answer);
        m_buffer.GetPartInfo(0, command, &type, &answer, &size);
        EXPECT_EQ(size, 8u) << command;
    }
    EXPECT_FAILURE([&] { m_buffer.GetPartInfo(0, 14, &type, &answer, &size); }, GC_ERR_INVALID_PARAMETER,
                   "Invalid or unsupported iInfoCmd parameter(14) in data type section");
}

// A single-part buffer counts 0 parts without an error (it used to fail, and log, for every frame); asking for a part
// of it still fails.
TEST_F(GenTLBufferInfo, PlainImageHasNoPartsAndNoSegments)
{
    deliver(PAYLOAD_TYPE_IMAGE, bsImagePresent);
    EXPECT_EQ(m_buffer.GetNumParts(), 0u);
    INFO_DATATYPE partType = 0;
    uint64_t width = 0;
    size_t partSize = sizeof(width);
    // The count and the query differ on purpose: counting the parts of a plain image gives 0,
    // while asking for part 0 reports no data.
    EXPECT_FAILURE([&] { m_buffer.GetPartInfo(0, BUFFER_PART_INFO_WIDTH, &partType, &width, &partSize); },
                   GC_ERR_NO_DATA, "This buffer does not contain any parts!");
    EXPECT_FAILURE([&] { m_buffer.GetNumSegments(); }, GC_ERR_NOT_IMPLEMENTED,
                   "The number of segments currently cannot be queried");
    INFO_DATATYPE type = 0;
    size_t size = 8;
    EXPECT_FAILURE([&] { m_buffer.GetSegmentInfo(0, SEGMENT_INFO_SIZE, &type, nullptr, &size); },
                   GC_ERR_NOT_IMPLEMENTED, "GetSegmentSize currently is not supported");
    // As with the frame ID of a buffer that was never queued, the data type is filled in before
    // the call fails.
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
}

// The chunk payloads of the walk: data, then the tag (ID, length) in the buffer's byte order.
class ChunkPayload
{
public:
    explicit ChunkPayload(bool bigEndian) : m_bigEndian(bigEndian) {}

    // Adds data without a tag. Together with tag() this lets a test state a length that does not
    // match the bytes in front of it, which chunk() cannot do.
    ChunkPayload& data(size_t bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes, 0xA5);
        return *this;
    }
    // Writes two 32-bit words, 8 bytes in all. The swap for big endian assumes a little-endian
    // host: the ID 0x11 is stored as 11 00 00 00 without it and as 00 00 00 11 with it.
    ChunkPayload& tag(uint32_t id, uint32_t length)
    {
        for (uint32_t word : {id, length}) {
            const uint32_t stored = m_bigEndian ? __builtin_bswap32(word) : word;
            const auto* pBytes = reinterpret_cast<const uint8_t*>(&stored);
            m_bytes.insert(m_bytes.end(), pBytes, pBytes + sizeof(stored));
        }
        return *this;
    }
    // The data comes before its tag, so a payload can only be read from its end backwards. A chunk
    // takes its length plus 8 bytes: chunk(0x11, 8) adds 16.
    ChunkPayload& chunk(uint32_t id, uint32_t length) { return data(length).tag(id, length); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    const bool m_bigEndian;
    std::vector<uint8_t> m_bytes;
};

// The parameter says whether the tags are big endian. The same value goes to the payload builder
// and to the buffer, so a test describes its chunks once and holds for both orders.
class GenTLBufferChunks : public ::testing::TestWithParam<bool>
{
protected:
    // A buffer over payload whose chunk payload size is chunkPayloadSize (the payload's size unless given).
    FakeBuffer& bufferOver(const ChunkPayload& payload, int64_t chunkPayloadSize = -1)
    {
        // The bytes are copied first because the buffer keeps working on m_memory, while the
        // payload is often a temporary. A second call replaces both memory and buffer, so a
        // reference returned by an earlier call must not be used any more.
        m_memory = payload.bytes();
        m_pBuffer = std::make_unique<FakeBuffer>(m_memory.data(), m_memory.size(), nullptr, kGigahertz, &m_log, "GEV",
                                                 GetParam());
        // A negative argument stands for the size of the payload. Zero is passed on as it is,
        // since it means that the block has no chunk data.
        m_pBuffer->Delivery().chunkPayloadSize =
            chunkPayloadSize < 0 ? m_memory.size() : static_cast<uint64_t>(chunkPayloadSize);
        return *m_pBuffer;
    }

    ChunkPayload payload() const { return ChunkPayload(GetParam()); }

    CCapturingLogger m_log;
    std::vector<uint8_t> m_memory;
    std::unique_ptr<FakeBuffer> m_pBuffer;
};

// The fields of a chunk record, for comparisons and their messages.
std::tuple<uint64_t, ptrdiff_t, size_t> fields(const SINGLE_CHUNK_DATA& chunk)
{
    return {chunk.ChunkID, chunk.ChunkOffset, chunk.ChunkLength};
}

const std::string kChunkWalkFailed = "Parsing of the chunks in the buffer failed(";

// The 24 bytes are 8 of data, the tag of 0x11 at 8 and the tag of 0x22 at 16. The walk starts at
// the last tag, whose empty data begins at 16, and then steps back to the data at 0. The first
// call, without an array, just counts.
TEST_P(GenTLBufferChunks, WalkFindsTheChunksLastFirst)
{
    FakeBuffer& buffer = bufferOver(payload().chunk(0x11, 8).chunk(0x22, 0));
    size_t count = 0;
    buffer.GetChunkData(nullptr, &count);
    EXPECT_EQ(count, 2u);
    std::array<SINGLE_CHUNK_DATA, 2> chunks{};
    buffer.GetChunkData(chunks.data(), &count);
    EXPECT_EQ(fields(chunks[0]), fields(SINGLE_CHUNK_DATA{0x22, 16, 0}));
    EXPECT_EQ(fields(chunks[1]), fields(SINGLE_CHUNK_DATA{0x11, 0, 8}));
}

// A tag of length 0 is accepted behind other chunks, as in the test above, but not at the very
// start of the buffer, where nothing lies in front of it.
TEST_P(GenTLBufferChunks, SingleEmptyTagLeavesNoRoomForItsData)
{
    FakeBuffer& buffer = bufferOver(payload().tag(0x11, 0));
    size_t count = 0;
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, &count); }, GC_ERR_PARSING_CHUNK_DATA,
                   kChunkWalkFailed + "would need to jump before the start of the payload buffer for chunk (chunks "
                                      "processed: 0)). Next chunk tag would be before the payload buffer");
}

// The payload is 92 + 8 = 100 bytes. Stepping over the tag and its claimed data takes 8 + 100 =
// 108 bytes, which is more than the 100 left.
TEST_P(GenTLBufferChunks, TagLongerThanTheBytesBeforeItIsRefused)
{
    FakeBuffer& buffer = bufferOver(payload().data(92).tag(0x33, 100));
    size_t count = 0;
    const std::string text = kChunkWalkFailed +
                             "would need to jump before the start of the payload buffer for the next "
                             "chunk (chunks processed: 0)). Jump of 108(0x0000006c) bytes requested, 100 "
                             "bytes left in buffer";
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, &count); }, GC_ERR_PARSING_CHUNK_DATA, text);
    // A failed walk leaves no records behind, so a caller cannot mistake a part of the chunks for
    // all of them.
    EXPECT_TRUE(buffer.GetChunkRecords().empty());
    // A failed walk is walked again, with the same result.
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, &count); }, GC_ERR_PARSING_CHUNK_DATA, text);
}

// The jump used to be printed in 32 bits, so that a length near 2^32 read as a jump of 0 bytes.
TEST_P(GenTLBufferChunks, LengthNearTheLimitEndsTheWalkAndIsPrintedWhole)
{
    // 0xFFFFFFF8 + 8 is 2^32, which would be 0 in 32 bits and pass as a jump that fits the 24
    // bytes left. The intact chunk 0x11 lies in front of the bad tag and is not reached, hence 0
    // chunks processed.
    FakeBuffer& buffer = bufferOver(payload().chunk(0x11, 8).tag(0x44, 0xFFFFFFF8));
    size_t count = 0;
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, &count); }, GC_ERR_PARSING_CHUNK_DATA,
                   kChunkWalkFailed +
                       "would need to jump before the start of the payload buffer for the next chunk "
                       "(chunks processed: 0)). Jump of 4294967296(0x100000000) bytes requested, 24 bytes "
                       "left in buffer");
}

TEST_P(GenTLBufferChunks, ChunkPayloadLargerThanTheBufferIsRefusedBeforeTheWalk)
{
    FakeBuffer& buffer = bufferOver(payload().chunk(0x11, 8), 64);
    size_t count = 0;
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, &count); }, GC_ERR_PARSING_CHUNK_DATA,
                   kChunkWalkFailed + "buffer to small(16 bytes) to hold the reported chunk payload size(64 bytes)");
    // This replaces the buffer used above. The reported size now matches the memory, but 4 bytes
    // are fewer than the 8 of one tag, which is a separate check with its own text.
    FakeBuffer& tiny = bufferOver(payload().data(4), 4);
    EXPECT_FAILURE([&] { tiny.GetChunkData(nullptr, &count); }, GC_ERR_PARSING_CHUNK_DATA,
                   kChunkWalkFailed + "buffer to small to hold even a single chunk tag(4 bytes))");
}

TEST_P(GenTLBufferChunks, TooSmallArrayLearnsTheCount)
{
    FakeBuffer& buffer = bufferOver(payload().chunk(1, 4).chunk(2, 4).chunk(3, 0));
    size_t count = 0;
    buffer.GetChunkData(nullptr, &count);
    EXPECT_EQ(count, 3u);
    std::array<SINGLE_CHUNK_DATA, 5> chunks{};
    // A marker behind the three expected entries. It must survive the last call, which is given
    // room for five.
    chunks[3] = SINGLE_CHUNK_DATA{0x99, 9, 9};
    // With room for 2 of 3 chunks nothing is copied at all, and the count is set to 3, so the
    // caller can allocate and ask again.
    count = 2;
    EXPECT_FAILURE([&] { buffer.GetChunkData(chunks.data(), &count); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Not enough memory(3 chunk entries in this buffer, but only 2 chunk structures to copy data into)");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(fields(chunks[0]), fields(SINGLE_CHUNK_DATA{}));
    count = 5;
    buffer.GetChunkData(chunks.data(), &count);
    EXPECT_EQ(count, 3u);
    // The chunks take 12, 12 and 8 bytes, so their data starts at 0, 12 and 24. They are listed
    // from the end.
    EXPECT_EQ(fields(chunks[0]), fields(SINGLE_CHUNK_DATA{3, 24, 0}));
    EXPECT_EQ(fields(chunks[1]), fields(SINGLE_CHUNK_DATA{2, 12, 4}));
    EXPECT_EQ(fields(chunks[2]), fields(SINGLE_CHUNK_DATA{1, 0, 4}));
    EXPECT_EQ(fields(chunks[3]), fields(SINGLE_CHUNK_DATA{0x99, 9, 9}));
}

TEST_P(GenTLBufferChunks, NoChunkPayloadIsNoDataAndNeverWalks)
{
    FakeBuffer& buffer = bufferOver(payload().chunk(1, 4), 0);
    // Any value other than 0 would do: it shows that the count is left alone when there is no
    // chunk data.
    size_t count = 7;
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, &count); }, GC_ERR_NO_DATA,
                   "This buffer does not contain chunk data");
    EXPECT_EQ(count, 7u);
    // The buffer still has no chunk data, yet the error is about the parameter, so the null count
    // is checked before the contents.
    EXPECT_FAILURE([&] { buffer.GetChunkData(nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER,
                   "Invalid piNumChunks parameter(NULL)");
}

// The count query alone already walks the payload and keeps the records in the buffer. They have
// to go on a reset, or a buffer that is used again would offer the chunks of its previous block.
TEST_P(GenTLBufferChunks, ResetForgetsTheWalk)
{
    FakeBuffer& buffer = bufferOver(payload().chunk(1, 4));
    size_t count = 0;
    buffer.GetChunkData(nullptr, &count);
    EXPECT_EQ(buffer.GetChunkRecords().size(), 1u);
    buffer.Reset();
    EXPECT_TRUE(buffer.GetChunkRecords().empty());
}

// Runs each test of the suite once per byte order. The names appear in the test names, where
// googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TagOrders, GenTLBufferChunks, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "BigEndian" : "LittleEndian"); });

// Runs the fuzz entry over the seed files as an ordinary test, so a change to the chunk walk that
// breaks its checks shows up without a fuzzer. The directory is set by the build.
TEST(ChunkParsingFuzzEntry, SeedInputsCoverThePayloadOrFailWithAWalkText)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_CHUNK_PARSING_CORPUS_DIR)) {
        // Binary mode and the stream buffer iterators keep the bytes as they are, including line
        // ends and white space, which would otherwise shift the tags.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(checkChunkParsingInput(reinterpret_cast<const uint8_t*>(data.data()), data.size())) << entry.path();
        ++count;
    }
    // An empty directory would let the loop pass without checking anything.
    EXPECT_GT(count, 0u);
}

} // namespace
} // namespace zv::test
