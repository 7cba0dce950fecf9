// Fitting the request's layout to delivered buffers, the buffer parts of multi-part, GenDC and JPEG payloads, and
// the chunk data decoding with the geometry the chunks describe.
#include "streamFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/bufferPartList.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/ChunkDecodingContext.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zv::test {
namespace {

// The largest 64-bit value, 2^64 - 1. Adding 1 to it or multiplying it by 2 or more wraps around.
constexpr uint64_t kLayoutAllOnes = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kLayoutGEV = 1;

// Gives each test one created stream, so func() and channel(0) are usable from the start. The
// tests then call the layout methods directly with hand-written buffer messages; no acquisition
// runs.
class LayoutTest : public StreamFuncTest
{
protected:
    void SetUp() override
    {
        StreamFuncTest::SetUp();
        buildStreams("full", 1);
        func().CreateStreams(false);
    }

    // A head whose current layout holds bytes of memory, described as Mono8 width x height.
    ProcHeadGenTLConsumer& headWith(size_t bytes, uint32_t width = 0, uint32_t height = 0)
    {
        ProcHeadGenTLConsumer& head = makeHead(bytes);
        head.GetCaptureLayout().Allocate(ibpfMono8, width, height);
        // Set after Allocate so that the layout's size is the whole memory and not what the
        // geometry needs: headWith(200, 10, 10) describes a 100-byte picture in 200 bytes.
        head.GetCaptureLayout().SetImageSize(bytes);
        return head;
    }

    // Fills in a plain image message. Offsets, paddings, the chunk payload size and the stream
    // keep their initial values, so a test that needs them sets them afterwards.
    static void describe(GenTLBufferMsg& msg, uint64_t width, uint64_t height, uint64_t filled,
                         uint64_t pixelFormat = kMono8)
    {
        msg.info.pixelFormatNamespace = kLayoutGEV;
        msg.info.pixelFormat = pixelFormat;
        msg.info.payloadType = 1;
        msg.info.width = width;
        msg.info.height = height;
        msg.info.sizeFilled = filled;
        msg.info.imagePresent = 1;
    }

    // Filters the logged errors by a piece of text, so a test can count one kind of message
    // without depending on other errors logged beside it.
    std::vector<std::string> errorsContaining(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const std::string& line : messages('E'))
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // Reads the entry as a 32-bit integer, which suits the data type entry. The width entry is 64
    // bits wide and is read with readInt64 instead.
    int32_t partValue(ProcHeadGenTLConsumer& head, uint32_t part, uint32_t entry) const
    {
        return treecalls::readInt32(treecalls::entryOf(head.GetBufferPartList(part), entry));
    }
};

TEST_F(LayoutTest, ImageThatNeedsMoreThanTheLayoutIsCorruptAndTheLayoutKept)
{
    // One byte too small: 1000 x 1000 Mono8 pixels need 1000000 bytes and the layout has 999999.
    // The old 10 x 10 description must survive, because a layout larger than its memory would let
    // readers run past the end.
    ProcHeadGenTLConsumer& head = headWith(999999, 10, 10);
    GenTLBufferMsg msg;
    describe(msg, 1000, 1000, 999999);
    func().HandleImageData(head, msg, head.GetCaptureLayout());
    EXPECT_EQ(msg.info.frameCorrupt, 1);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 10u);
    EXPECT_EQ(head.GetCaptureLayout().GetHeight(), 10u);
}

TEST_F(LayoutTest, ImageThatFitsDescribesTheLayout)
{
    // The exact fit, 1000000 bytes for 1000000 pixels, so the size comparison must accept
    // equality.
    ProcHeadGenTLConsumer& head = headWith(1000000);
    GenTLBufferMsg msg;
    describe(msg, 1000, 1000, 1000000);
    msg.info.xOffset = 16;
    msg.info.yOffset = 8;
    func().HandleImageData(head, msg, head.GetCaptureLayout());
    EXPECT_EQ(msg.info.frameCorrupt, 0);
    CImageLayout2D& layout = head.GetCaptureLayout();
    EXPECT_EQ(layout.GetWidth(), 1000u);
    EXPECT_EQ(layout.GetHeight(), 1000u);
    int32_t value = 0;
    EXPECT_TRUE(layout.GetAttribute(ilaOffsetX, value) && value == 16);
    EXPECT_TRUE(layout.GetAttribute(ilaOffsetY, value) && value == 8);
    // An ordinary image payload has no parts, so none is selected; the multi-part test below
    // expects index 0 instead.
    EXPECT_EQ(head.GetSelectedBufferPart(), -1);
}

struct GeometryCase
{
    const char* name;
    uint64_t width;
    uint64_t height;
    uint64_t paddingX;
    uint64_t paddingY;
    uint64_t pixelFormat;
};

class DeliveredGeometry : public LayoutTest, public ::testing::WithParamInterface<GeometryCase>
{
};

TEST_P(DeliveredGeometry, ThatWouldWrapIsCorruptAndChangesNothing)
{
    // The layout starts as 64 x 64, which fills the 4096 bytes exactly. An unchanged width and
    // height after the call show that the delivered geometry was rejected before the layout was
    // touched.
    ProcHeadGenTLConsumer& head = headWith(4096, 64, 64);
    GenTLBufferMsg msg;
    describe(msg, GetParam().width, GetParam().height, 4096, GetParam().pixelFormat);
    msg.info.xPadding = GetParam().paddingX;
    msg.info.yPadding = GetParam().paddingY;
    func().HandleImageData(head, msg, head.GetCaptureLayout());
    EXPECT_EQ(msg.info.frameCorrupt, 1);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 64u);
    EXPECT_EQ(head.GetCaptureLayout().GetHeight(), 64u);
    uint64_t total = 0;
    // The size helper must refuse the same geometry itself by answering false, as a wrapped total
    // could look small enough to pass a later comparison with the buffer size.
    EXPECT_FALSE(CGenTLFunc::ComputeDeliveredImageBytes(kLayoutGEV, GetParam().pixelFormat, GetParam().width,
                                                        GetParam().height, GetParam().paddingX, GetParam().paddingY,
                                                        total));
}

// Each row overflows at a different step. Width 2^62 times 8 bits is 2^65, which wraps to 0. Width
// 2^20 is harmless alone, but times height 2^45 it is 2^65 again. In the last row the 16 x 16
// image takes 256 bytes, and adding a padding of 2^64 - 101 wraps to 155, which would seem to fit
// into 4096 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, DeliveredGeometry,
    ::testing::Values(GeometryCase{"AllOnesWidth", kLayoutAllOnes, 16, 0, 0, kMono8},
                      GeometryCase{"AllOnesHeight", 16, kLayoutAllOnes, 0, 0, kMono8},
                      GeometryCase{"AllOnesPadding", 16, 16, kLayoutAllOnes, 0, kMono8},
                      GeometryCase{"AllOnesPaddingY", 16, 16, 0, kLayoutAllOnes, kMono8},
                      GeometryCase{"WidthTimesBitsWraps", uint64_t{1} << 62, 1, 0, 0, kMono8},
                      GeometryCase{"HeightTimesLineWraps", 1u << 20, uint64_t{1} << 45, 0, 0, kMono8},
                      GeometryCase{"PaddingYWraps", 16, 16, 0, kLayoutAllOnes - 100, kMono8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, RetryWithTheRequestsGeometryPrintsPassTwo)
{
    ProcHeadGenTLConsumer& head = headWith(200, 10, 10);
    // The expected geometry is kept per request, so it is fetched by the request's number. The
    // fallback attempt uses these values when the delivered geometry does not fit.
    CGenTLFunc::CGenICamDeviceData& data =
        *dynamic_cast<CGenTLFunc::CGenICamDeviceData*>(func().GetData(head.GetRequestNr()));
    data.m_pixelFormat = ibpfMono8;
    data.m_width = 20;
    data.m_height = 20;
    GenTLBufferMsg msg;
    // Both attempts must fail in a layout of 200 bytes: the delivered 30 x 10 needs 300 in pass 1,
    // and the request's 20 x 20 needs 400 in pass 2. The layout then keeps its 10 x 10.
    func().HandleImageDataDescribedByLayoutPointer(head, head.GetCaptureLayout(), -1, 100, kLayoutGEV, kMono8, 0, 0, 30, 10,
                                                   0, 0, &msg);
    const std::vector<std::string> lines = errorsContaining("ResizeImageLayout: Invalid buffer parameters");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("(30x10)"), std::string::npos);
    EXPECT_NE(lines[0].find("(pass 1)"), std::string::npos);
    EXPECT_NE(lines[1].find("(20x20)"), std::string::npos);
    EXPECT_NE(lines[1].find("(pass 2)"), std::string::npos);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 10u);
    // The layout still describes an earlier image.
    EXPECT_EQ(msg.info.frameCorrupt, 1);
}

TEST_F(LayoutTest, ExpectedGeometryEqualToTheLayoutMakesNoSecondAttempt)
{
    ProcHeadGenTLConsumer& head = headWith(200, 10, 10);
    CGenTLFunc::CGenICamDeviceData& data =
        *dynamic_cast<CGenTLFunc::CGenICamDeviceData*>(func().GetData(head.GetRequestNr()));
    data.m_pixelFormat = ibpfMono8;
    // The request expects the 10 x 10 that the layout already has, so a second attempt would
    // change nothing. Only the failure of the delivered 30 x 10 is logged, one line instead of
    // two.
    data.m_width = 10;
    data.m_height = 10;
    func().HandleImageDataDescribedByLayoutPointer(head, head.GetCaptureLayout(), -1, 100, kLayoutGEV, kMono8, 0, 0, 30, 10,
                                                   0, 0);
    EXPECT_EQ(errorsContaining("ResizeImageLayout: Invalid buffer parameters").size(), 1u);
}

TEST_F(LayoutTest, DeliveredSizeBeyondTheBufferIsLoggedAndCorrupt)
{
    ProcHeadGenTLConsumer& head = headWith(100, 10, 10);
    GenTLBufferMsg msg;
    // The geometry fits, as 10 x 10 needs exactly the 100 bytes available. Only the delivered size
    // of 5000 is out of range, so this size must be checked apart from the geometry.
    func().HandleImageDataDescribedByLayoutPointer(head, head.GetCaptureLayout(), -1, 5000, kLayoutGEV, kMono8, 0, 0, 10, 10,
                                                   0, 0, &msg);
    EXPECT_EQ(errorsContaining("exceeds allocated buffer size").size(), 1u);
    EXPECT_EQ(msg.info.frameCorrupt, 1);
}

// Two Mono8 parts of 16 x 8 inside the head's memory, 256 bytes apart.
void layoutTwoImageParts(GenTLBufferMsg& msg, uint8_t* pMemory, uint64_t dataType = 1)
{
    msg.info.payloadType = 10;
    msg.info.base = reinterpret_cast<uintptr_t>(pMemory);
    // The part records must exist before the loop writes to them by index.
    msg.ResizePartInfo(2);
    for (size_t i = 0; i < 2; ++i) {
        BufferPartRecord& part = msg.parts[i];
        part.base = reinterpret_cast<uintptr_t>(pMemory) + 256 * i;
        part.dataSize = 128;
        part.dataType = dataType;
        part.dataFormat = kMono8;
        part.dataFormatNamespace = kLayoutGEV;
        // The first part is 16 pixels wide and the second 8, so the layout's width tells which
        // part described it. With 128 bytes each, the first part is filled exactly (16 x 8) and
        // the second has twice the 64 it needs.
        part.width = 16 - 8 * i;
        part.height = 8;
        part.deliveredImageHeight = 8;
    }
}

TEST_F(LayoutTest, TwoImagePartsDescribeTheLayoutByTheFirstAndListBoth)
{
    ProcHeadGenTLConsumer& head = headWith(1024);
    GenTLBufferMsg msg;
    layoutTwoImageParts(msg, memoryOf(head));
    auto pContext = func().CreateChunkDecodingContext();
    func().HandleMultiPartData(head, msg, head.GetCaptureLayout(), *pContext, true);
    EXPECT_EQ(msg.info.frameCorrupt, 0);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 16u);
    EXPECT_EQ(head.GetCaptureLayout().GetHeight(), 8u);
    // When several image parts are delivered, the first one describes the layout and is recorded
    // as the selected part, while both appear in the part lists.
    EXPECT_EQ(head.GetSelectedBufferPart(), 0);
    EXPECT_EQ(partValue(head, 0, bpeDataType), bpdt2DImage);
    EXPECT_EQ(partValue(head, 1, bpeDataType), bpdt2DImage);
    EXPECT_EQ(treecalls::readInt64(treecalls::entryOf(head.GetBufferPartList(1), bpeWidth)), 8);
}

TEST_F(LayoutTest, ImagePartWithLessDataThanItsGeometryIsCorrupt)
{
    ProcHeadGenTLConsumer& head = headWith(1024, 4, 4);
    GenTLBufferMsg msg;
    layoutTwoImageParts(msg, memoryOf(head));
    // One byte short of the 16 x 8 = 128 the first part needs. The second part would have enough
    // data, but its width of 8 is not taken over in place of the damaged first part.
    msg.parts[0].dataSize = 127;
    auto pContext = func().CreateChunkDecodingContext();
    func().HandleMultiPartData(head, msg, head.GetCaptureLayout(), *pContext, true);
    EXPECT_EQ(msg.info.frameCorrupt, 1);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 4u);
}

TEST_F(LayoutTest, UnknownGenDCPartTypeIsListedAsUnknown)
{
    ProcHeadGenTLConsumer& head = headWith(1024);
    GenTLBufferMsg msg;
    layoutTwoImageParts(msg, memoryOf(head), 0x4105);
    msg.info.payloadType = 11;
    // Only the second part gets a type that is known as a GenDC image. The first keeps 0x4105,
    // which must still be listed, but as unknown, and must be passed over when the layout is
    // described.
    msg.parts[1].dataType = 0x4200;
    auto pContext = func().CreateChunkDecodingContext();
    func().HandleMultiPartData(head, msg, head.GetCaptureLayout(), *pContext, true);
    EXPECT_EQ(partValue(head, 0, bpeDataType), bpdtUnknown);
    EXPECT_EQ(partValue(head, 1, bpeDataType), bpdtGenDC2DImage);
    // The GenDC image part describes the layout.
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 8u);
}

TEST_F(LayoutTest, CustomPartIDIsGenICamChunkDataAndDecoded)
{
    ProcHeadGenTLConsumer& head = headWith(1024);
    GenTLBufferMsg msg;
    layoutTwoImageParts(msg, memoryOf(head), 1000);
    // Cuts the message down to a single part. The fields that matter are written again below, so
    // the test does not rely on what the resize keeps.
    msg.ResizePartInfo(1);
    msg.parts[0].base = reinterpret_cast<uintptr_t>(memoryOf(head));
    msg.parts[0].dataType = 1000;
    msg.parts[0].dataSize = 64;
    msg.pStream = &channel(0);
    auto pContext = func().CreateChunkDecodingContext();
    func().HandleMultiPartData(head, msg, head.GetCaptureLayout(), *pContext, true);
    EXPECT_EQ(partValue(head, 0, bpeDataType), bpdtGenICamChunkData);
    // Listing the part as chunk data is not enough: the attached adapter and its single walk show
    // that the contents were parsed too.
    EXPECT_TRUE(pContext->isPartAdapterAttached);
    EXPECT_EQ(pContext->pPartAdapter->GetWalkCount(), 1u);
}

TEST_F(LayoutTest, ChunkPartOutsideTheRequestsMemoryIsNotRead)
{
    ProcHeadGenTLConsumer& head = headWith(1024);
    GenTLBufferMsg msg;
    BufferPartRecord part;
    // The part starts inside the 1024 bytes but ends at 1000 + 64 = 1064, 40 bytes beyond them.
    // Checking only the start address would let it through.
    part.base = reinterpret_cast<uintptr_t>(memoryOf(head)) + 1000;
    part.dataSize = 64;
    auto pContext = func().CreateChunkDecodingContext();
    // True reports a failed decode. The walk count of 0 shows that the range was refused before
    // the adapter looked at the data.
    EXPECT_TRUE(func().HandleMultiPartOrGenDCChunkData(head, part, 0, msg, *pContext));
    EXPECT_EQ(pContext->pPartAdapter->GetWalkCount(), 0u);
}

TEST_F(LayoutTest, EmptyChunkPartIsOnlyLogged)
{
    ProcHeadGenTLConsumer& head = headWith(1024);
    GenTLBufferMsg msg;
    BufferPartRecord part;
    part.base = reinterpret_cast<uintptr_t>(memoryOf(head));
    auto pContext = func().CreateChunkDecodingContext();
    // The part's size is left at 0. Unlike the out-of-range part this is no failure, so the answer
    // is false, and the part index 3 is only passed to appear in the message.
    EXPECT_FALSE(func().HandleMultiPartOrGenDCChunkData(head, part, 3, msg, *pContext));
    EXPECT_EQ(messages('E').back(), "HandleMultiPartOrGenDCChunkData: Failed to decode (empty?) GenDC chunk "
                                    "data(bufferSize: 0) for part 3 of the container.\n");
    EXPECT_EQ(pContext->pPartAdapter->GetWalkCount(), 0u);
}

TEST_F(LayoutTest, JPEGPayloadListsItsPartsAndLeavesTheLayout)
{
    ProcHeadGenTLConsumer& head = headWith(1024, 4, 4);
    GenTLBufferMsg msg;
    layoutTwoImageParts(msg, memoryOf(head), kPartDataTypeJPEG);
    msg.ResizePartInfo(1);
    msg.parts[0].base = reinterpret_cast<uintptr_t>(memoryOf(head));
    msg.parts[0].dataType = kPartDataTypeJPEG;
    msg.info.payloadType = 5;
    auto pContext = func().CreateChunkDecodingContext();
    func().HandleMultiPartData(head, msg, head.GetCaptureLayout(), *pContext, false);
    EXPECT_EQ(partValue(head, 0, bpeDataType), bpdtJPEG);
    // The compressed part is listed, but its 16 x 8 geometry is not applied to the layout, which
    // keeps its 4 x 4.
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 4u);
    EXPECT_EQ(head.GetCaptureLayout().GetHeight(), 4u);
}

// ---- Chunks ----

TEST_F(LayoutTest, ReportedGeometryBeyondTheFilledSizeThrowsAndIsCorrupt)
{
    ProcHeadGenTLConsumer& head = headWith(1000000);
    GenTLBufferMsg msg;
    // The memory of 1000000 bytes would hold the image. It is the filled size, one byte less, that
    // contradicts the reported geometry, so the comparison must use what was delivered and not
    // what was allocated.
    describe(msg, 1000, 1000, 999999);
    try {
        func().ResizeImageLayout(head, msg);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2009);
        EXPECT_EQ(e.getErrorString(),
                  "Inconsistent buffer information: Reported values for width(1000), paddingX(0), height(1000) and "
                  "paddingY(0) would suggest a total buffer size of 1000000 bytes, while the reported buffer size "
                  "filled is 999999 only.");
    }
    // The frame must be marked before the exception leaves, since the caller gets no other result
    // from the method.
    EXPECT_EQ(msg.info.frameCorrupt, 1);
    // Uses a fresh message, because the first one already carries the corrupt mark and would hide
    // whether this call sets it.
    GenTLBufferMsg complete;
    describe(complete, 1000, 1000, 1000000);
    EXPECT_NO_THROW(func().ResizeImageLayout(head, complete));
    EXPECT_EQ(complete.info.frameCorrupt, 0);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 1000u);
}

TEST_F(LayoutTest, ChunkPayloadSmallerThanTheImageGivesAnEmptyImageOfTheFormatAndKeepsTheAllocation)
{
    ProcHeadGenTLConsumer& head = headWith(20000, 10, 10);
    GenTLBufferMsg msg;
    describe(msg, 100, 100, 10000);
    // The image would need 100 x 100 = 10000 bytes, but the chunk payload has only 100, so it
    // cannot contain the image. The layout becomes 0 x 0 while its 20000 bytes stay allocated for
    // the next buffer.
    msg.info.deliveredChunkPayloadSize = 100;
    func().ResizeImageLayout(head, msg);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 0u);
    EXPECT_EQ(head.GetCaptureLayout().GetHeight(), 0u);
    EXPECT_EQ(head.GetCaptureLayout().GetImageSize(), 20000u);
}

TEST_F(LayoutTest, ChunkOnlyBufferWithoutImageBecomesEmptyUnlessTheImageIsPresent)
{
    ProcHeadGenTLConsumer& head = headWith(1024, 10, 10);
    GenTLBufferMsg msg;
    describe(msg, 0, 0, 64);
    msg.info.payloadType = 8;
    msg.info.imagePresent = 1;
    func().ResizeImageLayout(head, msg);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 10u);
    // Only this flag changes between the two calls. With an image present the missing geometry
    // leaves the 10 x 10 alone; without one the layout is emptied.
    msg.info.imagePresent = 0;
    func().ResizeImageLayout(head, msg);
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 0u);
    EXPECT_EQ(head.GetCaptureLayout().GetHeight(), 0u);
}

// A buffer of one chunk at its start, as DSGetBufferChunkData lists it.
void layoutOneChunk(GenTLBufferMsg& msg, StreamChannelData& stream)
{
    msg.pStream = &stream;
    msg.ResizeChunkData(1);
    msg.chunks[0].ChunkID = 1;
    msg.chunks[0].ChunkOffset = 0;
    msg.chunks[0].ChunkLength = 16;
    msg.info.payloadType = 4;
}

TEST_F(LayoutTest, TwoBuffersOfOneStreamAttachOnceThenRebase)
{
    producer().m_boChunkDataSupported = true;
    ProcHeadGenTLConsumer& head = headWith(1024, 16, 16);
    auto pContext = func().CreateChunkDecodingContext();
    for (int i = 0; i < 2; ++i) {
        GenTLBufferMsg msg;
        describe(msg, 16, 16, 256);
        layoutOneChunk(msg, channel(0));
        msg.info.payloadType = 4;
        // Only the first buffer announces a new chunk layout. The second has the same layout in
        // the same stream, so the adapter can be moved to the new buffer without parsing it again.
        msg.chunkLayoutChanged = i == 0;
        EXPECT_FALSE(func().HandleChunkData(head, msg, head.GetCaptureLayout(), *pContext)) << i;
    }
    // Two buffers but one walk: the second was only rebased. The context remembers the last stream
    // for this, so it has to be kept across buffers; a new context per buffer would parse each
    // time.
    EXPECT_EQ(pContext->pBufferAdapter->GetWalkCount(), 1u);
    EXPECT_EQ(pContext->pLastStream, &channel(0));
}

TEST_F(LayoutTest, ProducerReportingNoChunksFailsTheDecode)
{
    producer().m_boChunkDataSupported = true;
    ProcHeadGenTLConsumer& head = headWith(1024, 16, 16);
    auto pContext = func().CreateChunkDecodingContext();
    GenTLBufferMsg msg;
    describe(msg, 16, 16, 256);
    // The stream is set but no chunk list is added. With chunk support switched on in the
    // producer, the empty list makes the decode fail, and HandleChunkData reports that with true.
    msg.pStream = &channel(0);
    msg.info.payloadType = 4;
    EXPECT_TRUE(func().HandleChunkData(head, msg, head.GetCaptureLayout(), *pContext));
    // The searched text ends before the address of the chunk data, which differs from run to run.
    // The 256 is the filled size of 16 x 16 pixels and the 1024 the size of the layout.
    EXPECT_EQ(errorsContaining("HandleChunkData: Failed to decode chunk data(bufferSize: 256, layout Size: 1024, "
                               "bufferSizeFilled: 256, deliveredChunkPayloadSize_: 0, pChunkData: ")
                  .size(),
              1u);
}

TEST_F(LayoutTest, EmptyChunkBufferOfACompleteFrameBecomesAnEmptyImage)
{
    ProcHeadGenTLConsumer& head = headWith(1024, 16, 16);
    auto pContext = func().CreateChunkDecodingContext();
    GenTLBufferMsg msg;
    // Nothing was filled in although the frame is not marked corrupt. That counts as a valid empty
    // delivery: the answer is false and the former 16 x 16 picture is not left standing as if it
    // were new.
    describe(msg, 16, 16, 0);
    EXPECT_FALSE(func().HandleChunkData(head, msg, head.GetCaptureLayout(), *pContext));
    EXPECT_EQ(head.GetCaptureLayout().GetWidth(), 0u);
}

} // namespace
} // namespace zv::test
