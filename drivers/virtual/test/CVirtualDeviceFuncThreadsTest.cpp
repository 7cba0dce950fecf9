#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/CDriver.h"
#include "driverframework/CImageBuffer.h"
#include "driverframework/deviceControl.h"
#include "driverframework/requestTemplate.h"

#include "virtualRequestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Entry = CVirtualDeviceFunc::TCameraEntry;

class VirtualThreads : public VirtualRequestTest
{
protected:
    // Queues count requests; their numbers in submission order.
    std::vector<int> submit(int count)
    {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) {
            numbers.push_back(single());
            EXPECT_GE(numbers.back(), 0);
        }
        return numbers;
    }
    // The numbers of count finished requests in the order they arrive.
    std::vector<int> collect(int count)
    {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) {
            numbers.push_back(waitFor());
            EXPECT_GE(numbers.back(), 0);
        }
        return numbers;
    }
};

TEST_F(VirtualThreads, BackToBackRequestsLeaveInOrderWithCountingFrameNumbers)
{
    open();
    set(Entry::ceFrameDelay_us, 0);
    int64_t expectedFrameNr = 0;
    for (int round = 0; round < 3; ++round) {
        const std::vector<int> submitted = submit(4);
        const std::vector<int> finished = collect(4);
        EXPECT_EQ(finished, submitted);
        for (const int requestNr : finished) {
            EXPECT_EQ(resultOf(requestNr), rrOK);
            EXPECT_EQ(infoOf(requestNr, "FrameNr"), expectedFrameNr);
            EXPECT_EQ(infoOf(requestNr, "FrameID"), expectedFrameNr + 1);
            EXPECT_EQ(sizeFilledOf(requestNr), 640 * 480);
            ++expectedFrameNr;
            EXPECT_EQ(unlock(requestNr), 0);
        }
    }
}

// How frame delay and request timeout end a request.
struct PacingCase
{
    const char* name;
    int32_t frameDelay_us;
    int32_t timeout_ms;
    int32_t result;
};

class Pacing : public VirtualThreads, public ::testing::WithParamInterface<PacingCase>
{
};

TEST_P(Pacing, EndsEveryRequestAsTheTimeoutSays)
{
    const PacingCase& c = GetParam();
    open();
    set(Entry::ceFrameDelay_us, c.frameDelay_us);
    set(Entry::ceImageRequestTimeout_ms, c.timeout_ms);
    const std::vector<int> submitted = submit(3);
    EXPECT_EQ(collect(3), submitted);
    for (const int requestNr : submitted) {
        EXPECT_EQ(resultOf(requestNr), c.result);
        EXPECT_EQ(sizeFilledOf(requestNr), c.result == rrOK ? 640 * 480 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Pacing,
                         ::testing::Values(PacingCase{"TimeoutBelowTheDelay", 100000, 50, rrTimeout},
                                           PacingCase{"NoTimeout", 30000, 0, rrOK},
                                           PacingCase{"TimeoutAboveTheDelay", 10000, 50, rrOK}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stages of a request whose setting is deleted while it waits for its image throw; the request was then never
// posted and stayed in process for good (no free request, a reset that never returned).
TEST_F(VirtualThreads, RequestWhoseStageThrowsComesBackAsNotProcessed)
{
    open();
    set(Entry::ceFrameDelay_us, 300000);
    const HOBJ hSetting = driver().CreateSetting("Doomed", "Base");
    treecalls::writeInt32(controlEntry(CDriver::kRequestCtrlSetting), static_cast<int32_t>(hSetting));
    const int requestNr = single();
    ASSERT_GE(requestNr, 0);
    ASSERT_EQ(zvPropListDelete(treecalls::getHandleParam(hSetting, pidListHandle), 1), 0);
    constexpr int kBoundedWait_ms = 10000;
    EXPECT_EQ(driver().ImageRequestWaitFor(kBoundedWait_ms, 0), requestNr);
    EXPECT_EQ(resultOf(requestNr), rrUnprocessible);
    EXPECT_EQ(sizeFilledOf(requestNr), 0);
}

TEST_F(VirtualThreads, AbortEndsTheQueuedRequestsInOrderAndTheNextIsProduced)
{
    open(6);
    set(Entry::ceFrameDelay_us, 60000000);
    const std::vector<int> submitted = submit(5);
    // The first waits its frame delay, four wait for the generator.
    ASSERT_TRUE(waitUntil([&] { return head().GetPendingGenerationCount() == 4; }));
    CEvent done;
    ASSERT_EQ(driver().PostDeviceControl(dcAbort, 0, &done), 1);
    EXPECT_EQ(collect(5), submitted);
    for (const int requestNr : submitted) {
        EXPECT_EQ(resultOf(requestNr), rrRequestAborted);
        EXPECT_EQ(sizeFilledOf(requestNr), 0);
        EXPECT_EQ(payloadOf(requestNr), ptUnknown);
        EXPECT_EQ(unlock(requestNr), 0);
    }
    set(Entry::ceFrameDelay_us, 0);
    const int next = single();
    ASSERT_EQ(waitFor(), next);
    EXPECT_EQ(resultOf(next), rrOK);
    EXPECT_EQ(sizeFilledOf(next), 640 * 480);
}

// The one request the generator holds waits its frame delay (the longest there is): the reset ends it too instead of
// waiting the delay out (the reset hands it back), and the next request is produced as usual.
TEST_F(VirtualThreads, ResetEndsTheRequestInItsFrameDelay)
{
    open();
    set(Entry::ceFrameDelay_us, std::numeric_limits<int32_t>::max());
    const int requestNr = single();
    ASSERT_GE(requestNr, 0);
    ASSERT_TRUE(
        waitUntil([&] { return head().GetPendingGenerationCount() == 0 && head().GetGeneratorRequestCount() == 1; }));
    auto reset = std::async(std::launch::async, [&] { return driver().ImageRequestReset(0, 0); });
    const bool isReturned = reset.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!isReturned) {
        // Ends the delay, so that the reset returns and the fixture can go.
        head().ReleaseInternalBuffers();
    }
    ASSERT_TRUE(isReturned);
    EXPECT_EQ(reset.get(), 0);
    EXPECT_EQ(resultOf(requestNr), rrRequestAborted);
    EXPECT_EQ(head().GetGeneratorRequestCount(), 0u);
    set(Entry::ceFrameDelay_us, 0);
    const int next = single();
    ASSERT_EQ(waitFor(), next);
    EXPECT_EQ(resultOf(next), rrOK);
}

TEST_F(VirtualThreads, AbortWithoutWaitingRequestsChangesNothing)
{
    open();
    set(Entry::ceFrameDelay_us, 0);
    EXPECT_EQ(head().DeviceControl(dcAbort, nullptr, 0), 0);
    const int requestNr = single();
    ASSERT_EQ(waitFor(), requestNr);
    EXPECT_EQ(resultOf(requestNr), rrOK);
}

struct PayloadCase
{
    const char* name;
    int32_t partCount;
    int32_t payloadType;
};

class PayloadType : public VirtualThreads, public ::testing::WithParamInterface<PayloadCase>
{
};

TEST_P(PayloadType, FollowsTheBufferPartCount)
{
    open();
    set(Entry::ceFrameDelay_us, 0);
    set(Entry::ceBufferPartCount, GetParam().partCount);
    const int requestNr = single();
    ASSERT_EQ(waitFor(), requestNr);
    EXPECT_EQ(payloadOf(requestNr), GetParam().payloadType);
}

INSTANTIATE_TEST_SUITE_P(Table, PayloadType,
                         ::testing::Values(PayloadCase{"NoParts", 0, pt2DImage}, PayloadCase{"OnePart", 1, ptMultiPart},
                                           PayloadCase{"ThreeParts", 3, ptMultiPart}),
                         [](const auto& info) { return std::string(info.param.name); });

// The application's memory for one request, too small for the image, at a page boundary.
struct SmallUserMemory
{
    static constexpr int32_t kSize = 4096;
    uint8_t* data()
    {
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + kSize - 1) &
                                          ~uintptr_t{kSize - 1});
    }
    std::vector<uint8_t> bytes = std::vector<uint8_t>(2 * kSize);
};

// A failing buffer installation would end the generator thread: the request leaves as unprocessible instead.
TEST_F(VirtualThreads, FailedInstallationEndsOnlyItsRequest)
{
    open(2);
    set(Entry::ceFrameDelay_us, 0);
    SmallUserMemory memory;
    ASSERT_EQ(driver().ImageRequestConfigure(0), 0);
    const CImageBuffer& image = request(0).GetImageBuffer();
    writeValueInt(image.GetEntry(CImageBuffer::eMemoryMode), CImageBuffer::kMemoryModeUser);
    ZvValSlot slot{};
    slot.ptrVal = memory.data();
    ZvValBufferView view{3, 1, &slot};
    ASSERT_EQ(zvPropSetVal(image.GetEntry(CImageBuffer::eData), &view, 0, 1, nullptr, 0, 1), 0);
    writeValueInt(image.GetEntry(CImageBuffer::eSize), SmallUserMemory::kSize);
    ASSERT_EQ(unlock(0), 0);

    // The pool gives request 1 first, then the configured request 0.
    EXPECT_EQ(submit(2), (std::vector<int>{1, 0}));
    EXPECT_EQ(collect(2), (std::vector<int>{1, 0}));
    EXPECT_EQ(resultOf(1), rrOK);
    EXPECT_EQ(resultOf(0), rrUnprocessible);
    EXPECT_EQ(sizeFilledOf(0), 0);
    EXPECT_FALSE(m_log.messagesOfLevel('E').empty());
    EXPECT_EQ(unlock(1), 0);
    const int next = single();
    ASSERT_EQ(next, 1);
    ASSERT_EQ(waitFor(), 1);
    EXPECT_EQ(resultOf(1), rrOK);
}

TEST_F(VirtualThreads, ReleasedHeadLetsEveryQueuedRequestLeave)
{
    open();
    set(Entry::ceFrameDelay_us, 60000000);
    const std::vector<int> submitted = submit(4);
    ASSERT_TRUE(waitUntil([&] { return head().GetPendingGenerationCount() == 3; }));
    driver().ReleaseFuncObjBuffers();
    EXPECT_EQ(collect(4), submitted);
    for (const int requestNr : submitted) {
        EXPECT_EQ(resultOf(requestNr), rrRequestAborted);
    }
    // Released twice does no harm; a request that comes now is dropped with a message.
    head().ReleaseInternalBuffers();
    EXPECT_EQ(unlock(submitted[0]), 0);
    m_log.clear();
    EXPECT_GE(single(), 0);
    EXPECT_TRUE(waitUntil([&] {
        for (const std::string& message : m_log.messagesOfLevel('E')) {
            if (message == "Execute: Failed to push image request into the queue. Driver might be shutting down.\n") {
                return true;
            }
        }
        return false;
    }));
}

// The head goes away with requests in both queues and in the worker's hands: nothing is touched after it is
// gone (the sanitizer checks), and the destruction returns.
TEST_F(VirtualThreads, DriverGoesAwayWithQueuedRequests)
{
    open();
    set(Entry::ceFrameDelay_us, 60000000);
    submit(4);
    ASSERT_TRUE(waitUntil([&] { return head().GetPendingGenerationCount() == 3; }));
    m_pDriver.reset();
    SUCCEED();
}

} // namespace
} // namespace zv::test
