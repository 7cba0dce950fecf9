// A buffer message used again for the next block: nothing of the earlier block's parts is left in it.
#include "streamFuncFixture.h"

#include "gentlconsumer/GenTLBufferMsg.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zv::test {
namespace {

// Copies by size and not up to a terminator, so the record's many zero bytes are kept.
std::string blockRecordBytes(const BufferInfoFullRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

struct NextBlock
{
    const char* name;
    uint64_t payloadType;
    uint64_t sizeFilled;
    // Not zero means that the buffer holds nothing new, whatever the size and the payload type
    // say.
    uint8_t noNewData;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const NextBlock& block, std::ostream* pStream)
{
    *pStream << block.name;
}

// StreamFuncTest already is a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReusedBufferMessage : public StreamFuncTest, public ::testing::WithParamInterface<NextBlock>
{
};

TEST_P(ReusedBufferMessage, DescribesNoPartOfTheEarlierBlock)
{
    buildStreams("own", 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.payloadType = PAYLOAD_TYPE_MULTI_PART;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, blockRecordBytes(record)));
    const uint32_t parts = 2;
    client().setInfo(SCRIPTED_TABLE_BUFFER_PART_INFO, SCRIPTED_MODULE_STREAM, streamID(0), -1,
                     ScriptedValue::raw(INFO_DATATYPE_UINT32, std::string(reinterpret_cast<const char*>(&parts), 4)));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const BUFFER_HANDLE hBuf = deliver(0, head);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(hBuf, msg);
    // The first block must really have filled two parts, or the 0 expected later would prove
    // nothing.
    ASSERT_EQ(msg.partCount, 2u);

    BufferInfoFullRecord next{};
    next.payloadType = GetParam().payloadType;
    next.sizeFilled = GetParam().sizeFilled;
    next.noNewData = GetParam().noNewData;
    // Only the info record changes. The scripted number of parts stays 2, so a description that
    // asked for it again would bring parts back.
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, blockRecordBytes(next)));
    channel(0).GetBufferInfo(hBuf, msg);
    EXPECT_EQ(msg.info.payloadType, GetParam().payloadType);
    EXPECT_EQ(msg.partCount, 0u);
    EXPECT_EQ(msg.parts, nullptr);
}

// NoNewData is again a multi-part block with 64 bytes, so its flag alone must keep the parts away.
// NothingDelivered has a size of 0, and Image is a payload without parts.
INSTANTIATE_TEST_SUITE_P(StreamFuncTest, ReusedBufferMessage,
                         ::testing::Values(NextBlock{"NothingDelivered", PAYLOAD_TYPE_GENDC, 0, 0},
                                           NextBlock{"NoNewData", PAYLOAD_TYPE_MULTI_PART, 64, 1},
                                           NextBlock{"Image", PAYLOAD_TYPE_IMAGE, 64, 0}),
                         [](const ::testing::TestParamInfo<NextBlock>& info) { return info.param.name; });

} // namespace
} // namespace zv::test
