// The data stream functions, the stream information and flows, and the stream's volatile registers, in process on
// the fake stream.
#include "gentlFunctionsTestFixture.h"

#include "praxen/DataStreamModule.h"

#include "base/textHelpers.h"

#include <array>

namespace zv::test {
namespace {

class DataStreamFunctions : public GenTLFunctionsTest
{
protected:
    // Opened on first use and then reused, so a test can check calls with null handles before any
    // stream exists. The member is not reset when a stream is closed.
    DS_HANDLE stream()
    {
        if (m_hStream == nullptr)
            m_hStream = openStream(openDevice());
        return m_hStream;
    }

    // The producer allocates the memory. A failure is recorded without ending the test, and the
    // caller then gets a null handle.
    BUFFER_HANDLE announce(DS_HANDLE hStream, size_t bytes = 64)
    {
        BUFFER_HANDLE hBuffer = nullptr;
        EXPECT_EQ(DSAllocAndAnnounceBuffer(hStream, bytes, nullptr, &hBuffer), GC_ERR_SUCCESS);
        return hBuffer;
    }

    // T has to have exactly the size of the answer: a smaller one fails as too small, a larger one
    // fails the size comparison. So uint8_t fits the BOOL8 answers and uint64_t the SIZET ones.
    // After a failed query the value is zero.
    template <typename T> static T info(DS_HANDLE hStream, STREAM_INFO_CMD command)
    {
        T value{};
        INFO_DATATYPE type = 0;
        size_t size = sizeof(value);
        EXPECT_EQ(DSGetInfo(hStream, command, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(size, sizeof(value));
        return value;
    }

    static uint64_t awaitingDelivery(DS_HANDLE hStream)
    {
        return info<uint64_t>(hStream, STREAM_INFO_NUM_AWAIT_DELIVERY);
    }

    DS_HANDLE m_hStream = nullptr;
};

TEST_F(DataStreamFunctions, FixedSizeAnswersFollowTheSizeRules)
{
    const DS_HANDLE hStream = stream();
    INFO_DATATYPE type = 0;
    uint64_t value = 0;
    size_t size = 0;
    // With a target pointer, a size of 0 is a buffer that is too small and not a size query. The
    // type is still reported, while size keeps the caller's 0 instead of the needed 1.
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_IS_GRABBING, &type, &value, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 0 while 1 where needed"));
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    EXPECT_EQ(size, 0u);
    // A null target turns the same call into a size query, and the initial size of 0 does not
    // matter.
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_NUM_ANNOUNCED, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    size = 4;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_NUM_ANNOUNCED, &type, &value, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 4 while 8 where needed"));
    // The value is the largest 32-bit number but is answered in 8 bytes, so the query with 4 bytes
    // below fails even though the number would fit.
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_BUF_ANNOUNCE_MAX), 0xFFFFFFFFu);
    size = 4;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_BUF_ANNOUNCE_MAX, &type, &value, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 4 while 8 where needed"));
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_BUF_ANNOUNCE_MIN), 1u);
    EXPECT_EQ(info<uint8_t>(hStream, STREAM_INFO_DEFINES_PAYLOADSIZE), 0);
    char text[64] = {};
    // For text the size states the capacity of the array, which may be larger than the string
    // needs.
    size = sizeof(text);
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_ID, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "CAM_A_Stream_0");
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_ID, nullptr, text, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "The data type pointer(piType) is invalid"));
}

TEST_F(DataStreamFunctions, ResetStatisticsIsOnlySettable)
{
    const DS_HANDLE hStream = stream();
    INFO_DATATYPE type = 0;
    uint8_t value = 0;
    size_t size = 1;
    // The type is known and written, then the value part refuses the query. That is why the
    // message speaks of the value section.
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_DO_RESET_STATISTICS, &type, &value, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER,
                                   "Unsupported value for iInfoCmd(1004(STREAM_INFO_DO_RESET_STATISTICS)) in value "
                                   "section for this data stream (Fake streaming)"));
    int32_t setType = 0;
    // Resetting takes no value, so a null pointer with size 0 is accepted. The type pointer is an
    // output here and receives BOOL8.
    EXPECT_EQ(TLIZV_DSSetStreamParam(hStream, STREAM_INFO_DO_RESET_STATISTICS, &setType, nullptr, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(setType, INFO_DATATYPE_BOOL8);
    EXPECT_EQ(TLIZV_DSSetStreamParam(hStream, STREAM_INFO_IS_GRABBING, nullptr, &value, 1), GC_ERR_INVALID_PARAMETER);
}

TEST_F(DataStreamFunctions, UndefinedAndUnknownCommandsFailInTheTypeSection)
{
    const DS_HANDLE hStream = stream();
    // A mark that differs from the expected types. It must survive the payload size query, which
    // fails before a type is written.
    INFO_DATATYPE type = 77;
    uint64_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_PAYLOAD_SIZE, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_IMPLEMENTED, "This data stream (Fake streaming) doesn't define a custom "
                                                           "payload size. Query the payload size from the device "
                                                           "instead"));
    EXPECT_EQ(type, 77);
    // An unknown number also ends in the type section, but as an invalid parameter, whereas the
    // known payload size command is reported as not implemented.
    EXPECT_EQ(DSGetInfo(hStream, 999, &type, &value, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Unsupported value for iInfoCmd(999(UNKNOWN OR CUSTOM "
                                                             "STREAM_INFO_CMD(999))) in type section"));
}

TEST_F(DataStreamFunctions, FlowsOfTheFlowTable)
{
    EXPECT_EQ(DSGetNumFlows(stream(), nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "piNumFlows is invalid(NULL)"));
    // The 9 has to remain after the refusal: a stream without flow sizes gives an error instead of
    // a count of 0.
    uint32_t count = 9;
    EXPECT_EQ(DSGetNumFlows(stream(), &count), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_NOT_IMPLEMENTED, "The number of flows cannot be queried for this data stream"));
    EXPECT_EQ(count, 9u);

    // The flow sizes are set on the fake device before its stream is opened, so the new stream
    // already starts with them. The first stream belongs to another device and is not affected.
    changeFakeDevice("CAM_B", [](FakeDevice& device) { device.stream.flowSizes = {1000, 2000}; });
    const DS_HANDLE hStream = openStream(openDevice("CAM_B"));
    EXPECT_EQ(DSGetNumFlows(hStream, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    INFO_DATATYPE type = 0;
    uint64_t flowSize = 0;
    size_t size = sizeof(flowSize);
    // Flow indices start at 0, so with two flows index 2 is the first invalid one.
    EXPECT_EQ(DSGetFlowInfo(hStream, 2, FLOW_INFO_SIZE, &type, &flowSize, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_INDEX, "Cannot query information for flow 2. The current setup "
                                                         "contains 2 flows only"));
    size = 0;
    EXPECT_EQ(DSGetFlowInfo(hStream, 1, FLOW_INFO_SIZE, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    // The size query just before left 8 in size, which is the capacity this call needs. Index 1
    // returns the second entry, 2000.
    EXPECT_EQ(DSGetFlowInfo(hStream, 1, FLOW_INFO_SIZE, &type, &flowSize, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(flowSize, 2000u);
    // The second argument after the stream is a valid index here; it is the command number 1 that
    // is not supported.
    EXPECT_EQ(DSGetFlowInfo(hStream, 1, 1, &type, &flowSize, &size), GC_ERR_INVALID_PARAMETER);
    size = 0;
    // The table for two flows takes 32 bytes. One byte less is refused below instead of being
    // filled in part.
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_FLOW_TABLE, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 32u);
    std::array<uint8_t, 32> table{};
    size = 31;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_FLOW_TABLE, &type, table.data(), &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 31 while 32 where needed"));
    size = 0;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
}

TEST_F(DataStreamFunctions, VolatileRegistersAreRefreshedByTheReadsThatTouchThem)
{
    const DS_HANDLE hStream = stream();
    const BUFFER_HANDLE hFirst = announce(hStream);
    const BUFFER_HANDLE hSecond = announce(hStream);
    // Announced but not queued yet, so the acquisition started below has just the first two
    // buffers to fill.
    const BUFFER_HANDLE hThird = announce(hStream);
    for (BUFFER_HANDLE hBuffer : {hFirst, hSecond})
        ASSERT_EQ(DSQueueBuffer(hStream, hBuffer), GC_ERR_SUCCESS);
    // The limit of two images ends the filling once both queued buffers are done.
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, 2), GC_ERR_SUCCESS);
    ASSERT_TRUE(eventually([&] { return awaitingDelivery(hStream) == 2; }));
    // Queued only after both images have arrived, so it stays on the input side. The state is now
    // one buffer queued and two awaiting delivery.
    ASSERT_EQ(DSQueueBuffer(hStream, hThird), GC_ERR_SUCCESS);
    uint32_t output = 0;
    size_t size = sizeof(output);
    // The first read sees the two waiting buffers. The flush that follows changes the count behind
    // the register without writing to the port.
    EXPECT_EQ(GCReadPort(hStream, dataStreamRegisters::kOutputBufferCount, &output, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(output, 2u);
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_OUTPUT_DISCARD), GC_ERR_SUCCESS);
    uint32_t counts[2] = {0, 0};
    size = sizeof(counts);
    // Eight bytes take in kInputBufferCount and the four bytes behind it in a single read. The
    // values must be 1 and 0, so a read that covers more than one register has to bring all of
    // them up to date.
    EXPECT_EQ(GCReadPort(hStream, dataStreamRegisters::kInputBufferCount, counts, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(counts[1], 0u);
    // DSGetInfo has to agree with the registers. The delivered count stays 0 because the two
    // buffers were discarded and not fetched.
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_NUM_QUEUED), 1u);
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_NUM_DELIVERED), 0u);
}

TEST_F(DataStreamFunctions, AnnounceChecksComeBeforeTheHandle)
{
    // Several arguments are wrong at once, and the message shows which check comes first: here the
    // memory pointer. The next calls correct one argument at a time and so reach phBuffer, the
    // size and finally the stream handle.
    EXPECT_EQ(DSAnnounceBuffer(nullptr, nullptr, 16, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pBuf parameter(NULL)"));
    uint8_t memory[16] = {};
    EXPECT_EQ(DSAnnounceBuffer(nullptr, memory, 16, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid phBuffer parameter(NULL)"));
    BUFFER_HANDLE hBuffer = nullptr;
    EXPECT_EQ(DSAllocAndAnnounceBuffer(nullptr, 0, nullptr, &hBuffer), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid buffer size passed(0)"));
    EXPECT_EQ(DSAllocAndAnnounceBuffer(nullptr, 16, nullptr, &hBuffer), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Invalid stream handle(source pointer: (nil))"));
    const DS_HANDLE hStream = stream();
    // The private pointer is just an address that can be recognised later; it lies inside the
    // memory but differs from its start.
    EXPECT_EQ(DSAnnounceBuffer(hStream, memory, sizeof(memory), &memory[1], &hBuffer), GC_ERR_SUCCESS);
    BUFFER_HANDLE hFound = nullptr;
    EXPECT_EQ(DSGetBufferID(hStream, 0, &hFound), GC_ERR_SUCCESS);
    EXPECT_EQ(hFound, hBuffer);
    EXPECT_EQ(DSGetBufferID(hStream, 0, nullptr), GC_ERR_INVALID_PARAMETER);
    void* pMemory = nullptr;
    void* pPrivate = nullptr;
    // Revoking gives both of the caller's pointers back, so the caller can release its memory and
    // whatever it attached to the buffer.
    EXPECT_EQ(DSRevokeBuffer(hStream, hBuffer, &pMemory, &pPrivate), GC_ERR_SUCCESS);
    EXPECT_EQ(pMemory, memory);
    EXPECT_EQ(pPrivate, &memory[1]);
    // The handle is unknown after the first call. Passing null for the two outputs is not what
    // fails here, as the message about the buffer handle shows.
    EXPECT_EQ(DSRevokeBuffer(hStream, hBuffer, nullptr, nullptr), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_HANDLE, zv::sprintf("Invalid buffer handle(0x%p)(not announced)", hBuffer)));
}

TEST_F(DataStreamFunctions, StartChecksFlagsCountAndBuffersInThatOrder)
{
    // The flags, the count and the handle are all wrong, and the flags are reported. With the
    // flags corrected the count is next, and only then do the stream and its buffers matter.
    EXPECT_EQ(DSStartAcquisition(nullptr, 1, 0), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_IMPLEMENTED, "Unsupported value for iStartFlags(1)"));
    EXPECT_EQ(DSStartAcquisition(nullptr, ACQ_START_FLAGS_DEFAULT, 0), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Number of Images to Diridor equals 0!"));
    const DS_HANDLE hStream = stream();
    // The stream is open but has no buffer, which stops the start. The grabbing state read
    // afterwards confirms that nothing was left half started.
    EXPECT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_INVALID_BUFFER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_BUFFER, "No buffers have been announced so far"));
    EXPECT_EQ(info<uint8_t>(hStream, STREAM_INFO_IS_GRABBING), 0);

    INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
    const uint8_t on = 1;
    size_t size = 1;
    // Legacy mode lifts the demand for announced buffers: the same start call on the same empty
    // stream succeeds afterwards.
    ASSERT_EQ(TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &on, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(info<uint8_t>(hStream, STREAM_INFO_IS_GRABBING), 1);
    // The refused flag value leaves the acquisition running, which is why the following stop with
    // a valid flag succeeds. A further stop finds nothing running and answers
    // GC_ERR_RESOURCE_IN_USE.
    EXPECT_EQ(DSStopAcquisition(hStream, 2), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid/unsupported value for iStopFlags(2)"));
    EXPECT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS);
    EXPECT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_KILL), GC_ERR_RESOURCE_IN_USE);
}

TEST_F(DataStreamFunctions, FlushOperationsMoveTheBuffersAsTheirTableSays)
{
    const DS_HANDLE hStream = stream();
    const BUFFER_HANDLE hFirst = announce(hStream);
    // The second handle is not needed; the buffer is there so that the counts below are 2 and show
    // that a flush moves all buffers, not one.
    announce(hStream);
    // Refused before any buffer moves: both are still unqueued for the operation that follows.
    EXPECT_EQ(DSFlushQueue(hStream, 5), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "UNKNOWN OR CUSTOM ACQ_QUEUE_TYPE(5)"));
    // Unqueued to input: both queued.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_NUM_QUEUED), 2u);
    // The flush has already queued this buffer, and a buffer cannot be queued twice.
    EXPECT_EQ(DSQueueBuffer(hStream, hFirst), GC_ERR_BUSY);
    // Input to output: both wait for delivery without new data.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    // The pair of counts goes from 2 queued and 0 waiting to 0 and 2, so the buffers changed sides
    // and none was lost or counted on both.
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_NUM_QUEUED), 0u);
    EXPECT_EQ(awaitingDelivery(hStream), 2u);
    // All to input: the output side is discarded, then everything is queued again.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(awaitingDelivery(hStream), 0u);
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_NUM_QUEUED), 2u);
    // All discard: nothing is left on either side.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    EXPECT_EQ(awaitingDelivery(hStream), 0u);
    EXPECT_EQ(info<uint64_t>(hStream, STREAM_INFO_NUM_QUEUED), 0u);
    // Output discard of an empty output side changes nothing; the buffers can be queued again.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_OUTPUT_DISCARD), GC_ERR_SUCCESS);
    // Success shows that the earlier discard left the buffer announced and merely unqueued.
    EXPECT_EQ(DSQueueBuffer(hStream, hFirst), GC_ERR_SUCCESS);
}

TEST_F(DataStreamFunctions, BufferOfAnotherStreamIsRefusedUnderTheExtensionsName)
{
    const DS_HANDLE hStream = stream();
    const DS_HANDLE hOther = openStream(openDevice("CAM_B"));
    const BUFFER_HANDLE hForeign = announce(hOther);
    // The buffer is announced, but on another stream, and the lookup covers just the stream that
    // was passed.
    EXPECT_EQ(DSQueueBuffer(hStream, hForeign), GC_ERR_INVALID_HANDLE);
    const std::string text = zv::sprintf("Invalid buffer handle(0x%p)(not announced)", hForeign);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, text));
    // The call was DSQueueBuffer, yet the error line carries the name of the extended function.
    // Anything that searches the log by function name has to look there.
    EXPECT_EQ(errorsOf("TLIZV_DSQueueBufferEx").back(), "TLIZV_DSQueueBufferEx: " + text + ".\n");
    // The same handle is accepted on its own stream, so the refusal above was about the pairing.
    // The third argument is stored on the buffer as its queue option.
    EXPECT_EQ(TLIZV_DSQueueBufferEx(hOther, hForeign, 250), GC_ERR_SUCCESS);
    EXPECT_EQ(ResolveDataStreamHandle(hOther)->FindBuffer(hForeign)->GetQueueOption(), 250u);
}

TEST_F(DataStreamFunctions, RefusedQueuingKeepsTheQueueOption)
{
    const DS_HANDLE hStream = stream();
    const BUFFER_HANDLE hBuffer = announce(hStream);
    ASSERT_EQ(TLIZV_DSQueueBufferEx(hStream, hBuffer, 250), GC_ERR_SUCCESS);
    // The buffer is still queued, so both this call with option 7 and the plain one are refused.
    // The option has to stay 250, which means it may be stored only once queuing is certain.
    EXPECT_EQ(TLIZV_DSQueueBufferEx(hStream, hBuffer, 7), GC_ERR_BUSY);
    EXPECT_EQ(DSQueueBuffer(hStream, hBuffer), GC_ERR_BUSY);
    EXPECT_EQ(ResolveDataStreamHandle(hStream)->FindBuffer(hBuffer)->GetQueueOption(), 250u);
    // Discarding takes the buffer out of the input side, so that it can be queued again.
    ASSERT_EQ(DSFlushQueue(hStream, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    EXPECT_EQ(DSQueueBuffer(hStream, hBuffer), GC_ERR_SUCCESS);
    // The plain function queues with option 0 and overwrites the old 250, so an option does not
    // carry over to the next queuing.
    EXPECT_EQ(ResolveDataStreamHandle(hStream)->FindBuffer(hBuffer)->GetQueueOption(), 0u);
}

TEST_F(DataStreamFunctions, ClosedStreamIsAnInvalidHandle)
{
    const DEV_HANDLE hOpened = openDevice();
    const DS_HANDLE hStream = openStream(hOpened);
    EXPECT_EQ(DSClose(hStream), GC_ERR_SUCCESS);
    // The first close made the handle invalid, so the second is reported as an error instead of
    // passing quietly. The message still prints the pointer the caller gave.
    EXPECT_EQ(DSClose(hStream), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_HANDLE, zv::sprintf("Invalid stream handle(source pointer: 0x%p)", hStream)));
    // Other functions must refuse the closed stream as well. The device itself stays open, which
    // the last step needs to open a stream on it again.
    DEV_HANDLE hDevice = nullptr;
    EXPECT_EQ(DSGetParentDev(hStream, &hDevice), GC_ERR_INVALID_HANDLE);
    // The index is free again.
    EXPECT_NE(openStream(hOpened), nullptr);
}

} // namespace
} // namespace zv::test
