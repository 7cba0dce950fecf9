// The buffer functions DSGetBufferInfo to DSGetBufferSegmentInfo, in process on the fake stream.
#include "gentlFunctionsTestFixture.h"

#include "praxen/DataStreamModule.h"

#include "base/textHelpers.h"

#include <array>
#include <cstring>

namespace zv::test {
namespace {

// Each test starts with one open stream and one buffer of 64 bytes that the producer allocated
// itself. That size is what the stacked query later expects back.
class BufferFunctions : public GenTLFunctionsTest
{
protected:
    void SetUp() override
    {
        GenTLFunctionsTest::SetUp();
        m_hStream = openStream(openDevice());
        ASSERT_EQ(DSAllocAndAnnounceBuffer(m_hStream, 64, nullptr, &m_hBuffer), GC_ERR_SUCCESS);
    }

    // The buffer as the technology leaves a delivered block with three chunks.
    GenTLBuffer& delivered()
    {
        // Goes past the C interface to the buffer object, so a test can set up a delivered state
        // without running an acquisition. Both handles must be valid, as the pointers are used
        // unchecked.
        GenTLBuffer& buffer = *ResolveDataStreamHandle(m_hStream)->FindBuffer(m_hBuffer);
        buffer.SetPayloadType(PAYLOAD_TYPE_CHUNK_DATA);
        buffer.SetFlags(true, bsNewData | bsImagePresent);
        uint8_t* pPayload = buffer.GetPayload();
        // Each pair is a chunk ID and the length of its data. The third chunk is empty, to cover a
        // length of 0.
        const uint32_t tags[3][2] = {{1, 4}, {2, 4}, {3, 0}};
        size_t offset = 0;
        for (const auto& tag : tags) {
            // A chunk's data comes before its tag, so the offset first skips the data. The tags
            // land at 4, 16 and 24, each 8 bytes long, and the offset ends at 32, within the 64
            // bytes of the buffer.
            offset += tag[1];
            std::memcpy(pPayload + offset, tag, sizeof(tag));
            offset += sizeof(tag);
        }
        // The chunk list is read from the end of the payload backwards, so this size has to point
        // exactly behind the last tag.
        buffer.Delivery().chunkPayloadSize = offset;
        return buffer;
    }

    DS_HANDLE m_hStream = nullptr;
    BUFFER_HANDLE m_hBuffer = nullptr;
};

TEST_F(BufferFunctions, PointerChecksComeBeforeTheHandles)
{
    size_t size = 0;
    // Handles and type pointer are all null here. The pointer error wins, which fixes the order of
    // the checks.
    EXPECT_EQ(DSGetBufferInfo(nullptr, nullptr, BUFFER_INFO_SIZE, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "The data type pointer(piType) is invalid"));
    INFO_DATATYPE type = 0;
    EXPECT_EQ(DSGetBufferInfo(m_hStream, m_hBuffer, BUFFER_INFO_SIZE, &type, nullptr, nullptr),
              GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "The pointer to receive the size(piSize) is invalid"));
    EXPECT_EQ(DSGetBufferChunkData(nullptr, nullptr, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "piNumChunks is invalid(NULL)"));
    EXPECT_EQ(DSGetNumBufferParts(nullptr, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "piNumParts is invalid(NULL)"));
    EXPECT_EQ(DSGetBufferPartInfo(nullptr, nullptr, 0, 0, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(DSGetNumBufferSegments(nullptr, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "piNumSegments is invalid(NULL)"));
    // A null target buffer makes this a size query: it succeeds and reports the type and the 8
    // bytes that the value needs.
    EXPECT_EQ(DSGetBufferInfo(m_hStream, m_hBuffer, BUFFER_INFO_SIZE, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
}

TEST_F(BufferFunctions, BufferOfAnotherStreamIsNotAnnounced)
{
    const DEV_HANDLE hOther = openDevice("CAM_B");
    const DS_HANDLE hOtherStream = openStream(hOther);
    BUFFER_HANDLE hForeign = nullptr;
    ASSERT_EQ(DSAllocAndAnnounceBuffer(hOtherStream, 16, nullptr, &hForeign), GC_ERR_SUCCESS);
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // The handle is a live one, but it is looked up only among the buffers of the given stream, so
    // it counts as not announced there.
    EXPECT_EQ(DSGetBufferInfo(m_hStream, hForeign, BUFFER_INFO_SIZE, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_HANDLE, zv::sprintf("Invalid buffer handle(0x%p)(not announced)", hForeign)));
    // A buffer handle in the stream's place is refused as a stream handle, before the buffer
    // argument is looked at.
    EXPECT_EQ(DSGetBufferInfo(hForeign, m_hBuffer, BUFFER_INFO_SIZE, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_HANDLE, zv::sprintf("Invalid stream handle(source pointer: 0x%p)", hForeign)));
}

TEST_F(BufferFunctions, ChunksOfADeliveredBuffer)
{
    delivered();
    size_t count = 0;
    EXPECT_EQ(DSGetBufferChunkData(m_hStream, m_hBuffer, nullptr, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 3u);
    std::array<SINGLE_CHUNK_DATA, 3> chunks{};
    // Room for two entries is too little for three chunks. The failing call still writes the
    // needed count, which is why the next call can pass count on without setting it again.
    count = 2;
    EXPECT_EQ(DSGetBufferChunkData(m_hStream, m_hBuffer, chunks.data(), &count), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(DSGetBufferChunkData(m_hStream, m_hBuffer, chunks.data(), &count), GC_ERR_SUCCESS);
    // The list begins with the chunk at the end of the payload, ID 3. The chunk written first
    // comes last, and its data starts at offset 0.
    EXPECT_EQ(chunks[0].ChunkID, 3u);
    EXPECT_EQ(chunks[2].ChunkOffset, 0);
    // Queued again, the buffer forgets its chunks.
    ASSERT_EQ(DSQueueBuffer(m_hStream, m_hBuffer), GC_ERR_SUCCESS);
    EXPECT_EQ(DSGetBufferChunkData(m_hStream, m_hBuffer, nullptr, &count), GC_ERR_NO_DATA);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NO_DATA, "This buffer does not contain chunk data"));
}

TEST_F(BufferFunctions, CompositeBuffersAreCheckedThenRefused)
{
    uint8_t memory[3][8] = {};
    void* segments[3] = {memory[0], memory[1], memory[2]};
    // The bad size sits in the middle, so the message has to name segment 1 and not simply the
    // first one.
    size_t sizes[3] = {8, 0, 8};
    // The variable holds its own address as a mark. The last check of the test can then tell that
    // none of the refused calls wrote a handle.
    BUFFER_HANDLE hBuffer = &hBuffer;
    EXPECT_EQ(DSAnnounceCompositeBuffer(nullptr, 3, segments, sizes, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid phBuffer parameter(NULL)"));
    EXPECT_EQ(DSAnnounceCompositeBuffer(m_hStream, 3, segments, sizes, nullptr, &hBuffer), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid segment size passed(0) for segment 1"));
    // Segment 1 now has both a null pointer and a size of 0. The message names the pointer, so
    // that check comes before the size check.
    segments[1] = nullptr;
    EXPECT_EQ(DSAnnounceCompositeBuffer(m_hStream, 3, segments, sizes, nullptr, &hBuffer), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid segment pointer passed(NULL) for segment 1"));
    EXPECT_EQ(DSAnnounceCompositeBuffer(m_hStream, 3, nullptr, sizes, nullptr, &hBuffer), GC_ERR_INVALID_PARAMETER);
    segments[1] = memory[1];
    sizes[1] = 8;
    // With valid segments the null stream is the only fault left, which shows that the handle is
    // checked after the segments and before the refusal.
    EXPECT_EQ(DSAnnounceCompositeBuffer(nullptr, 3, segments, sizes, nullptr, &hBuffer), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSAnnounceCompositeBuffer(m_hStream, 3, segments, sizes, nullptr, &hBuffer), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_IMPLEMENTED, "AnnounceCompositeBuffer is currently not implemented"));
    // A count of 0 makes null arrays acceptable: there is no segment to check, and the call gets
    // as far as the refusal.
    EXPECT_EQ(DSAnnounceCompositeBuffer(m_hStream, 0, nullptr, nullptr, nullptr, &hBuffer), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(hBuffer, &hBuffer);
}

// The stacked queries used to leave every entry's iResult as the caller's memory held it.
TEST_F(BufferFunctions, StackedInfoAnswersUpToTheFailingEntryWithTheirResults)
{
    // A value that differs from the codes expected below, so an entry that was not processed can
    // be told from one that was answered with success.
    constexpr GC_ERROR kUntouched = 12345;
    std::array<uint64_t, 3> values = {0, 0, 0};
    std::array<DS_BUFFER_INFO_STACKED, 3> entries{};
    // The unknown command 500 stands between two valid ones, so the test sees an entry before the
    // failure, the failing one and one after it.
    const BUFFER_INFO_CMD commands[3] = {BUFFER_INFO_SIZE, 500, BUFFER_INFO_BASE};
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].iInfoCmd = commands[i];
        entries[i].pBuffer = &values[i];
        entries[i].iSize = sizeof(uint64_t);
        entries[i].iResult = kUntouched;
    }
    // The call returns the error of the failing entry and stops there. Entry 0 keeps its complete
    // answer, entry 1 carries the error, and entry 2 stays as the caller set it up.
    EXPECT_EQ(DSGetBufferInfoStacked(m_hStream, m_hBuffer, entries.data(), entries.size()), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid or unsupported iInfoCmd parameter(500) in data "
                                                             "type section"));
    EXPECT_EQ(values[0], 64u);
    EXPECT_EQ(entries[0].iType, INFO_DATATYPE_SIZET);
    EXPECT_EQ(entries[0].iResult, GC_ERR_SUCCESS);
    EXPECT_EQ(entries[1].iResult, GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(entries[2].iResult, kUntouched);
    EXPECT_EQ(entries[2].iType, 0);
    EXPECT_EQ(values[2], 0u);
    EXPECT_EQ(DSGetBufferInfoStacked(m_hStream, m_hBuffer, nullptr, 3), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "pInfoStacked is invalid(NULL)"));
    EXPECT_EQ(DSGetBufferInfoStacked(m_hStream, m_hBuffer, entries.data(), 0), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "iNumInfos is invalid(0)"));
}

TEST_F(BufferFunctions, StackedPartInfoOfAMultiPartBlock)
{
    GenTLBuffer& buffer = *ResolveDataStreamHandle(m_hStream)->FindBuffer(m_hBuffer);
    buffer.SetPayloadType(PAYLOAD_TYPE_MULTI_PART);
    buffer.SetFlags(true, bsNewData);
    BufferPartRecord first;
    first.width = 11;
    BufferPartRecord second;
    second.width = 22;
    // The records are put in place directly, without a delivery. The payload type set above makes
    // the buffer a multi-part one.
    buffer.PartRecords() = {first, second};
    uint32_t count = 0;
    EXPECT_EQ(DSGetNumBufferParts(m_hStream, m_hBuffer, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    std::array<uint64_t, 3> widths = {0, 0, 0};
    std::array<DS_BUFFER_PART_INFO_STACKED, 3> entries{};
    // Index 2 is just past the two records. The valid index 0 comes after it, to show that the
    // entries behind a failure are not processed.
    const uint32_t parts[3] = {1, 2, 0};
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].iPartIndex = parts[i];
        entries[i].iInfoCmd = BUFFER_PART_INFO_WIDTH;
        entries[i].pBuffer = &widths[i];
        entries[i].iSize = sizeof(uint64_t);
        // Serves as the mark for an entry that was not touched; it is neither success nor the
        // index error expected below.
        entries[i].iResult = 1;
    }
    EXPECT_EQ(DSGetBufferPartInfoStacked(m_hStream, m_hBuffer, entries.data(), entries.size()), GC_ERR_INVALID_INDEX);
    // Entry 0 asked for part 1, so it gets the width of the second record. The answers follow
    // iPartIndex, not the position of the entry.
    EXPECT_EQ(widths[0], 22u);
    EXPECT_EQ(entries[0].iResult, GC_ERR_SUCCESS);
    EXPECT_EQ(entries[1].iResult, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(entries[2].iResult, 1);
    EXPECT_EQ(widths[2], 0u);
    INFO_DATATYPE type = 0;
    uint64_t width = 0;
    size_t size = sizeof(width);
    // Part 0 can be read on its own, so the 0 left in widths[2] comes from the stop at the failing
    // entry and not from the part.
    EXPECT_EQ(DSGetBufferPartInfo(m_hStream, m_hBuffer, 0, BUFFER_PART_INFO_WIDTH, &type, &width, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(width, 11u);
}

TEST_F(BufferFunctions, SegmentsAreNotSupported)
{
    // An arbitrary start value, which shows that the refused call leaves the count alone.
    uint32_t count = 77;
    EXPECT_EQ(DSGetNumBufferSegments(m_hStream, m_hBuffer, &count), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(count, 77u);
    INFO_DATATYPE type = 0;
    size_t size = 8;
    EXPECT_EQ(DSGetBufferSegmentInfo(m_hStream, m_hBuffer, 0, SEGMENT_INFO_SIZE, &type, nullptr, &size),
              GC_ERR_NOT_IMPLEMENTED);
    // The type is written although the value is refused, so the command is recognised first. The
    // unknown command 9 below fails with a different code for that reason.
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_IMPLEMENTED, "GetSegmentSize currently is not supported"));
    EXPECT_EQ(DSGetBufferSegmentInfo(m_hStream, m_hBuffer, 0, 9, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
}

TEST_F(BufferFunctions, DeliveredBufferAnswersThroughTheStream)
{
    ASSERT_EQ(DSQueueBuffer(m_hStream, m_hBuffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(m_hStream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
    // The block arrives some time after the start, so the stream is polled until one buffer awaits
    // delivery. Querying the buffer earlier could find it still unfilled.
    ASSERT_TRUE(eventually([&] {
        INFO_DATATYPE type = 0;
        uint64_t waiting = 0;
        size_t size = sizeof(waiting);
        return DSGetInfo(m_hStream, STREAM_INFO_NUM_AWAIT_DELIVERY, &type, &waiting, &size) == GC_ERR_SUCCESS &&
               waiting == 1;
    }));
    INFO_DATATYPE type = 0;
    uint64_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(DSGetBufferInfo(m_hStream, m_hBuffer, BUFFER_INFO_FRAMEID, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(DSGetBufferInfo(m_hStream, m_hBuffer, BUFFER_INFO_WIDTH, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 8u);
    char tlType[8] = {};
    // The text buffer has 8 bytes of its own, so size states its capacity again instead of relying
    // on what the last query left.
    size = sizeof(tlType);
    EXPECT_EQ(DSGetBufferInfo(m_hStream, m_hBuffer, BUFFER_INFO_TLTYPE, &type, tlType, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(tlType, "GEV");
    // This failing call comes before the error lines are counted, so that its own line does not
    // disturb the comparison at the end.
    EXPECT_EQ(DSGetNumBufferParts(m_hStream, m_hBuffer, nullptr), GC_ERR_INVALID_PARAMETER);
    // A single-part buffer has 0 parts, and asking is no error.
    const size_t linesBefore = errors().size();
    // Starts at 5 so that the expected 0 must have been written by the call.
    uint32_t parts = 5;
    EXPECT_EQ(DSGetNumBufferParts(m_hStream, m_hBuffer, &parts), GC_ERR_SUCCESS);
    EXPECT_EQ(parts, 0u);
    EXPECT_EQ(errors().size(), linesBefore);
}

} // namespace
} // namespace zv::test
