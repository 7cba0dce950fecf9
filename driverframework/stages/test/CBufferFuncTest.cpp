/*
 * Tests the stage that ends a request's processing by choosing which image layout to publish,
 * recording its result and posting one item to the control queue. The fixture takes the stage from
 * the open driver's chain, gives the request a source image and, if wanted, a user buffer, and
 * then calls Execute. The outcome is read from the posted item, the request's info list and the
 * layout that DetachImageBuffer returns. Block deletions are counted to show whether the source
 * was released. The queue must be emptied with takePosted() after each pass, since that helper
 * insists on a single item.
 */
#include "driverframework/CBufferFunc.h"

#include "defectivePixelFixture.h"
#include "driverFixture.h"
#include "driverframework/CRQItem.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/chainStages.h"
#include "driverframework/requestTemplate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 8;
// Mono8 takes one byte per pixel, so the image has 64 * 8 = 512 bytes.
constexpr size_t kImageBytes = kWidth * kHeight;

// Heap memory that says it is a ring-pool block, or not; counts its deletion.
class CTestBlock : public CHeapBuffer
{
public:
    // The counter is held by reference and has to outlive the block. In the fixture it is declared
    // before m_source, so it is destroyed after it.
    CTestBlock(bool isRingPoolBlock, int& deletedCount)
        : m_isRingPoolBlock(isRingPoolBlock), m_deletedCount(deletedCount)
    {
    }
    ~CTestBlock() override
    {
        FreeMemory();
        ++m_deletedCount;
    }
    bool CanAutoDelete() const override { return true; }
    bool IsRingPoolBlock() const override { return m_isRingPoolBlock; }

private:
    bool m_isRingPoolBlock;
    int& m_deletedCount;
};

// What the request's current layout holds: nothing, a block that reports itself as part of the
// ring pool, or ordinary memory.
enum class Source
{
    None,
    RingBlock,
    Plain
};
enum class UserBuffer
{
    None,
    Fits,
    TooSmall
};
// The layout expected from DetachImageBuffer: none, the source itself, the request's result layout
// or its capture layout with the user buffer.
enum class Published
{
    Nothing,
    Source,
    Primary,
    User
};

// Input and expected outcome of one pass. The stage result is what the request's info list shows
// for this stage, whereas the posted result is the request's own and travels in the queue item.
struct BufferCase
{
    const char* name;
    Source source;
    UserBuffer userBuffer;
    // Set on the request beforehand, as if an earlier pass had already copied into the user
    // buffer.
    bool isUserBufferInstalled;
    bool isCompletionFlagSet;
    Published published;
    // True when the source layout must have lost its buffer and the block must have been deleted.
    bool isSourceReleased;
    uint32_t stageResult;
    int32_t postedResult;
    int32_t postedFunction;
};

class CBufferFuncTest : public OpenDriverFixture<>
{
protected:
    void SetUp() override
    {
        OpenDriverFixture::SetUp();
        m_pHead = m_pDriver->GetRequest(0);
        // The stage belongs to the driver's chain, which also gives it the chain index needed by
        // publishedResult().
        m_pStage = m_pDriver->GetFuncObjChain().Find(ckBuffer);
    }
    // A locked, auto-deleting Mono8 image with a ramp and two attributes as the head's current layout.
    void makeSource(bool isRingPoolBlock)
    {
        // Attached before Allocate, so that the pixels lie in the block whose deletion is counted.
        m_source.AttachBuffer(std::make_unique<CTestBlock>(isRingPoolBlock, m_deletedBlocks));
        m_source.GetBuffer()->SetAutoDelete(true);
        m_source.GetBuffer()->Lock();
        m_source.Allocate(ibpfMono8, kWidth, kHeight);
        uint8_t* const pPixels = m_source.GetBuffer()->GetBufferPointer();
        for (size_t i = 0; i < kImageBytes; ++i) {
            // Wraps modulo 256: pixel 0 is 3, pixel 1 is 10 and pixel 37 is 262 - 256 = 6. The
            // pattern repeats only after 256 pixels, so a shifted copy does not pass for a correct
            // one.
            pPixels[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        m_source.SetAttribute(ilaBayerMosaicParity, bmpRG);
        m_source.SetAttribute(ilaOffsetX, 5);
        m_pHead->SetCurrentLayout(&m_source);
    }
    void giveUserBuffer(size_t size)
    {
        // The buffer object receives a pointer into the vector, which must therefore not be
        // resized afterwards. The zero fill differs from the ramp at the first byte, so a copy
        // that did not happen is noticed.
        m_userMemory.assign(size, 0);
        m_pHead->GetCaptureLayout().AttachBuffer(std::make_unique<CUserSuppliedBuffer>(m_userMemory.data(), size));
    }
    // The one item the stage posted; fails when there is not exactly one.
    CRQItem takePosted()
    {
        CRQItem item;
        EXPECT_EQ(m_pDriver->GetControlQueue().pop(0, &item), CRQItemQueue::kPopTaken);
        EXPECT_EQ(m_pDriver->GetControlQueue().size(), 0U);
        return item;
    }
    int32_t publishedResult()
    {
        // Flushed first so that the list read below reflects this pass.
        m_pHead->FlushRequestInfo();
        const HOBJ hResults =
            entry(entry(m_pHead->GetRequestList(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
        return readInt(entry(hResults, m_pStage->GetChainIndex()));
    }
    // Reads the full image size without checking the pointer or the size, so callers must make
    // sure that there is a layout with a complete image.
    static bool holdsRamp(const CImageLayout2D& layout)
    {
        const uint8_t* const pPixels = layout.GetBuffer()->GetBufferPointer();
        for (size_t i = 0; i < kImageBytes; ++i) {
            if (pPixels[i] != static_cast<uint8_t>(i * 7 + 3)) {
                return false;
            }
        }
        return true;
    }

    CProcHead* m_pHead = nullptr;
    CFuncObj* m_pStage = nullptr;
    int m_deletedBlocks = 0;
    std::vector<uint8_t> m_userMemory;
    // Declared after the memory it may point into.
    CImageLayout2D m_source{ibpfMono8};
};

class CBufferFuncCases : public CBufferFuncTest, public ::testing::WithParamInterface<BufferCase>
{
};

// Runs one pass for a combination of source, user buffer and flags. Execute returns 0 even when
// the copy fails; the failure shows in the recorded and posted results instead.
TEST_P(CBufferFuncCases, PublishesRecordsAndPostsOnce)
{
    const BufferCase& param = GetParam();
    if (param.source != Source::None) {
        makeSource(param.source == Source::RingBlock);
    }
    if (param.userBuffer != UserBuffer::None) {
        // Half the image size, 256 of 512 bytes, is the buffer that is too small.
        giveUserBuffer(param.userBuffer == UserBuffer::Fits ? kImageBytes : kImageBytes / 2);
    }
    m_pHead->SetCopiedToUserBuffer(param.isUserBufferInstalled);
    m_pHead->SetCompletionFlag(param.isCompletionFlagSet);
    // A stale attribute of an earlier image, which the copy must not keep.
    m_pHead->GetResultLayout().SetAttribute(ilaHeightTotal, 99);
    // Copied before Execute, because the stage may release the source.
    const std::map<int32_t, int32_t> sourceAttributes = m_source.GetAttributes();
    // An impossible duration, so that a value of zero or more afterwards proves that the stage has
    // written it.
    m_pHead->GetDurations().capture_s = -1.0;

    EXPECT_EQ(m_pStage->Execute(*m_pHead), 0);

    const CRQItem item = takePosted();
    EXPECT_EQ(item.function, param.postedFunction);
    EXPECT_EQ(item.p0, reinterpret_cast<uintptr_t>(m_pHead));
    EXPECT_EQ(static_cast<int32_t>(static_cast<int64_t>(item.p1)), param.postedResult);
    EXPECT_EQ(m_pHead->GetResult(), param.postedResult);
    EXPECT_EQ(publishedResult(), static_cast<int32_t>(param.stageResult));
    EXPECT_GE(m_pHead->GetDurations().capture_s, 0.0);
    EXPECT_LE(m_pHead->GetDurations().capture_s, m_pHead->GetRequestStopWatch().elapsed());

    CImageLayout2D* const pPublished = m_pHead->DetachImageBuffer();
    switch (param.published) {
    case Published::Nothing:
        EXPECT_EQ(pPublished, nullptr);
        break;
    case Published::Source:
        EXPECT_EQ(pPublished, &m_source);
        break;
    case Published::Primary:
        EXPECT_EQ(pPublished, &m_pHead->GetResultLayout());
        break;
    case Published::User:
        EXPECT_EQ(pPublished, &m_pHead->GetCaptureLayout());
        // The stage itself has to set this flag after copying; it is what makes a later pass
        // publish its current layout instead.
        EXPECT_TRUE(m_pHead->IsCopiedToUserBuffer());
        break;
    }
    // The content is compared only where the stage made a copy. In the other cases the address
    // already identifies the layout.
    if (param.published == Published::Primary || param.published == Published::User) {
        ASSERT_NE(pPublished, nullptr);
        EXPECT_TRUE(holdsRamp(*pPublished));
        // Equality of the whole map also shows that the stale ilaHeightTotal from above is gone.
        EXPECT_EQ(pPublished->GetAttributes(), sourceAttributes);
        EXPECT_EQ(pPublished->GetPixelFormat(), ibpfMono8);
        EXPECT_EQ(pPublished->GetWidth(), kWidth);
    }
    if (param.source != Source::None) {
        EXPECT_EQ(m_source.GetBuffer() == nullptr, param.isSourceReleased);
    }
    EXPECT_EQ(m_deletedBlocks, param.isSourceReleased ? 1 : 0);
}

constexpr int32_t kProcessed = CRQItem::qfRequestProcessed;

// A ring pool block is always copied, into the user buffer if there is one and otherwise into the
// result layout, and is then released. Ordinary memory is copied only into a user buffer not yet
// filled; without one the source is published as it is and keeps its buffer. If the copy fails,
// nothing is published and the source is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBufferFuncCases,
    ::testing::Values(BufferCase{"NoCurrentLayout", Source::None, UserBuffer::None, false, false, Published::Nothing,
                                 false, CProcHead::srApplied, 0, kProcessed},
                      BufferCase{"RingBlockIntoPrimaryLayout", Source::RingBlock, UserBuffer::None, false, false,
                                 Published::Primary, true, CProcHead::srApplied, 0, kProcessed},
                      BufferCase{"RingBlockIntoUserBuffer", Source::RingBlock, UserBuffer::Fits, false, false,
                                 Published::User, true, CProcHead::srApplied, 0, kProcessed},
                      BufferCase{"ImageIntoUserBufferNotYetInstalled", Source::Plain, UserBuffer::Fits, false, false,
                                 Published::User, true, CProcHead::srApplied, 0, kProcessed},
                      BufferCase{"UserBufferInstalledAlready", Source::Plain, UserBuffer::Fits, true, false,
                                 Published::Source, false, CProcHead::srApplied, 0, kProcessed},
                      BufferCase{"ImageWithoutUserBuffer", Source::Plain, UserBuffer::None, false, false,
                                 Published::Source, false, CProcHead::srApplied, 0, kProcessed},
                      BufferCase{"CompletionFlagPostsComplete", Source::Plain, UserBuffer::None, false, true,
                                 Published::Source, false, CProcHead::srApplied, 0, CRQItem::qfRequestCompleted},
                      // Once reached the application as a good image.
                      BufferCase{"UserBufferTooSmallFails", Source::Plain, UserBuffer::TooSmall, false, false,
                                 Published::Nothing, false, CProcHead::srFailed, rrInconsistentBufferContent,
                                 kProcessed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CBufferFuncTest, AFailedCopyIsLogged)
{
    makeSource(false);
    giveUserBuffer(kImageBytes / 2);
    m_pStage->Execute(*m_pHead);
    const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1U);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The text between this prefix and the ending checked below is left open.
    EXPECT_EQ(errors[0].rfind("Execute of Buffer: ERROR! An exception was raised during filter execution(", 0), 0U)
        << errors[0];
    EXPECT_NE(errors[0].find("/-4052). Image content may no longer be consistent.\n"), std::string::npos) << errors[0];
}

// The first pass copies into the user buffer and marks the request accordingly. The second has a
// new layout but the same mark, so it must publish that layout and leave the user buffer alone.
TEST_F(CBufferFuncTest, TheNextPassOfAnAcquisitionPublishesTheCurrentLayout)
{
    makeSource(false);
    giveUserBuffer(kImageBytes);
    m_pStage->Execute(*m_pHead);
    ASSERT_EQ(m_pHead->DetachImageBuffer(), &m_pHead->GetCaptureLayout());
    takePosted();

    CImageLayout2D next(ibpfMono8);
    next.Allocate(ibpfMono8, kWidth, kHeight);
    m_pHead->SetCurrentLayout(&next);
    m_pStage->Execute(*m_pHead);
    EXPECT_EQ(m_pHead->DetachImageBuffer(), &next);
    takePosted();
}

// The successor is a buffer stage too and would post an item of its own if it were called. One
// item in the queue therefore shows that the chain ends at the first stage.
TEST_F(CBufferFuncTest, NeverCallsASuccessor)
{
    CBufferFunc stage(m_pDriver.get());
    CBufferFunc behind(m_pDriver.get());
    stage.SetSuccessor(&behind);
    EXPECT_EQ(stage.Execute(*m_pHead), 0);
    takePosted();
}

} // namespace
} // namespace zv::test
