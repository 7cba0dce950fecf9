// The capture loop on the request plug-in: acquisition, Single, WaitFor, Unlock, Reset, Configure and the result
// queue, as an application calls them.
#include "testDriverPluginFixture.h"

#include "kelvane/kelvaneObjects.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quandortest {
namespace {

constexpr int kRequestCount = 4;

using ImageRequest = TestDriverPluginTest;
constexpr int kWaitTimeoutMs = kRequestWaitTimeoutMs;

TEST_F(ImageRequest, EveryRequestComesBackOnceAndCanBeQueuedAgain)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    ASSERT_EQ(DMR_AcquisitionStart(hDrv), kAcquisitionControlResult) << lastErrorText();
    std::set<int> queued;
    for (int i = 0; i < kRequestCount; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestNr), 0) << lastErrorText();
        queued.insert(requestNr);
    }
    EXPECT_EQ(queued, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), DEV_NO_FREE_REQUEST_AVAILABLE);
    std::set<int> finished;
    for (int i = 0; i < kRequestCount; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        finished.insert(requestNr);
    }
    EXPECT_EQ(finished, queued) << "request 0 is a request, not a failure";
    int waiting = -1;
    ASSERT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, &waiting), 0) << lastErrorText();
    EXPECT_EQ(waiting, 0);
    for (const int requestNr : finished)
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0) << lastErrorText();
    // Single with no place for the number still queues the request.
    ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0) << lastErrorText();
    int requestNr = -1;
    ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
    EXPECT_TRUE(queued.count(requestNr) == 1) << requestNr;
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    EXPECT_EQ(DMR_AcquisitionStop(hDrv), kAcquisitionControlResult) << lastErrorText();
    EXPECT_EQ(DMR_ImageRequestReset(hDrv, 0, 0), 0) << lastErrorText();
}

// Writes an int32 into the property named name anywhere below the driver handle.
void writeDriverInt(int32_t hDrv, const char* name, int32_t value)
{
    HOBJ hProp = INVALID_ID;
    ASSERT_EQ(zvPropListFindComp(&hProp, static_cast<HOBJ>(hDrv), name, 0, -1, 1), 0);
    ASSERT_NE(hProp, INVALID_ID) << name;
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{prtInt, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0) << name;
}

// Whether result queue 0 holds count numbers within the wait time-out.
bool waitForResultCount(int32_t hDrv, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitTimeoutMs);
    for (;;) {
        int waiting = -1;
        if (DMR_ImageRequestResultQueueElementCount(hDrv, 0, &waiting) != 0)
            return false;
        if (waiting >= count)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A finished request given back before WaitFor handed it out takes its number out of the result queue with it:
// WaitFor handed that number out later, when the request was queued again for another image.
TEST_F(ImageRequest, UnlockBeforeWaitForTakesTheNumberOutOfTheResultQueue)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    int first = -1;
    ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &first), 0) << lastErrorText();
    ASSERT_TRUE(waitForResultCount(hDrv, 1));
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, first), 0) << lastErrorText();
    int waiting = -1;
    ASSERT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, &waiting), 0) << lastErrorText();
    EXPECT_EQ(waiting, 0);
    int second = -1;
    ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &second), 0) << lastErrorText();
    int handedOut = -1;
    ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeoutMs, 0, &handedOut), 0) << lastErrorText();
    EXPECT_EQ(handedOut, second);
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, handedOut), 0) << lastErrorText();
}

TEST_F(ImageRequest, WaitForWithoutFinishedRequestFailsWithItsText)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    int requestNr = 77;
    const int result = DMR_ImageRequestWaitFor(hDrv, 0, 0, &requestNr);
    EXPECT_LT(result, 0);
    EXPECT_EQ(lastErrorCode(), result);
    EXPECT_EQ(lastErrorText(), "Failed to wait on buffer");
    EXPECT_EQ(requestNr, 77);
}

TEST_F(ImageRequest, DriverHandleOfNoOpenDeviceLeavesOutputAndLastErrorAlone)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    // A known last error to compare with.
    ASSERT_EQ(DMR_AllocImageRequestBufferDesc(nullptr, 0), DMR_INVALID_PARAMETER);
    const std::string text = lastErrorText();
    int requestNr = 77;
    int count = 77;
    EXPECT_EQ(DMR_ImageRequestWaitFor(hDrv + 1, 0, 0, &requestNr), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_ImageRequestSingle(hDrv + 1, 0, &requestNr), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv + 1, 0, &count), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv + 1, 0), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_AcquisitionStart(hDrv + 1), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(requestNr, 77);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(lastErrorCode(), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), text);
}

TEST_F(ImageRequest, NullOutPointersAreRefusedByName)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    EXPECT_EQ(DMR_ImageRequestWaitFor(hDrv, 0, 0, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pRequestNr'(NULL)");
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pElementCount'(NULL)");
}

TEST_F(ImageRequest, ConfigureChecksItsReservedArgumentsBeforeTheDevice)
{
    int unused = 0;
    EXPECT_EQ(DMR_ImageRequestConfigure(12345, 0, 1, &unused), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "'reserved' must be 0");
    EXPECT_EQ(DMR_ImageRequestConfigure(12345, 0, 0, &unused), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "'pReserved' must be 0");
    EXPECT_EQ(DMR_ImageRequestConfigure(12345, 0, 0, nullptr), DMR_DEV_NOT_FOUND);
}

TEST_F(ImageRequest, RequestNumberOutsideTheArrayIsRefusedUntilTheDriverGrowsIt)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    RequestResult result{};
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, 3, &result), 0) << lastErrorText();
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, 4, &result), DEV_INVALID_REQUEST_NUMBER);
    EXPECT_EQ(lastErrorText(), "Request number 4 is invalid. There are only 4 requests at the moment");
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, -1, &result), DEV_INVALID_REQUEST_NUMBER);
    EXPECT_EQ(lastErrorText(), "Request number 4294967295 is invalid. There are only 4 requests at the moment");

    writeDriverInt(hDrv, "RequestCount", 8);
    ASSERT_EQ(DMR_GetImageRequestResult(hDrv, 7, &result), 0) << lastErrorText();
    for (int i = 0; i < 8; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestNr), 0) << lastErrorText();
    }
    std::set<int> finished;
    for (int i = 0; i < 8; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        finished.insert(requestNr);
    }
    EXPECT_EQ(finished.count(7), 1u);
    int width = 0;
    EXPECT_EQ(DMR_GetImageRequestBufferData(hDrv, 7, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr), 0)
        << lastErrorText();
    EXPECT_EQ(width, 640);

    for (const int requestNr : finished)
        ASSERT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0) << lastErrorText();
    writeDriverInt(hDrv, "RequestCount", 2);
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, 2, &result), DEV_INVALID_REQUEST_NUMBER);
    EXPECT_EQ(lastErrorText(), "Request number 2 is invalid. There are only 2 requests at the moment");
}

struct CloseRaceCase
{
    const char* name;
    int threadCount;
    int roundCount;
    // The last DMR_Close instead of DMR_CloseDevice.
    bool isManagerClose;
};

// Counts the requests the capture loops have finished, so that the close can wait for the loops to come round.
class CaptureCounter
{
public:
    void add()
    {
        {
            std::scoped_lock lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    bool waitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitTimeoutMs), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// A call of the loop that ends it: the device is not open (any more), or its close ended a wait.
bool endsTheLoop(int code)
{
    return code == DMR_DEV_NOT_FOUND || code == DMR_WAIT_ABANDONED;
}

// The ordinary capture loop (Single, WaitFor, a read of the result, Unlock, the queue's element count) until a call
// ends it; that call's code. Codes no call may give go to unexpected as "<export>: <code>". Several loops share
// the requests: a Single may find none free.
int runCaptureLoop(int32_t hDrv, CaptureCounter& captures, std::vector<std::string>& unexpected)
{
    const auto check = [&](const char* what, int code, std::initializer_list<int> allowed) {
        for (const int expected : allowed)
            if (code == expected)
                return;
        unexpected.push_back(std::string(what) + ": " + std::to_string(code));
    };
    for (;;) {
        int code = DMR_ImageRequestSingle(hDrv, 0, nullptr);
        if (endsTheLoop(code))
            return code;
        check("DMR_ImageRequestSingle", code, {0, DEV_NO_FREE_REQUEST_AVAILABLE});
        int requestNr = -1;
        code = DMR_ImageRequestWaitFor(hDrv, kWaitTimeoutMs, 0, &requestNr);
        if (endsTheLoop(code))
            return code;
        check("DMR_ImageRequestWaitFor", code, {0});
        if (code == 0) {
            RequestResult result{};
            code = DMR_GetImageRequestResult(hDrv, requestNr, &result);
            if (endsTheLoop(code))
                return code;
            check("DMR_GetImageRequestResult", code, {0});
            code = DMR_ImageRequestUnlock(hDrv, requestNr);
            if (endsTheLoop(code))
                return code;
            check("DMR_ImageRequestUnlock", code, {0});
            captures.add();
        }
        int waiting = 0;
        code = DMR_ImageRequestResultQueueElementCount(hDrv, 0, &waiting);
        if (endsTheLoop(code))
            return code;
        check("DMR_ImageRequestResultQueueElementCount", code, {0});
    }
}

class ImageRequestCloseRace : public TestDriverPluginTest, public ::testing::WithParamInterface<CloseRaceCase>
{
};

// The close comes after the loops have finished round % 4 requests, so that it meets them at every step; the driver
// must outlive every call that reached it (a use after free under the sanitizers before).
TEST_P(ImageRequestCloseRace, CallsThatLoseTheRaceGetNotOpen)
{
    const CloseRaceCase& c = GetParam();
    for (int round = 0; round < c.roundCount; ++round) {
        if (round == 0 || c.isManagerClose) {
            m_hDev = -1;
            ASSERT_NE(open(), -1);
        } else {
            ASSERT_EQ(DMR_OpenDevice(m_hDev, &m_hDrv), 0) << lastErrorText();
        }
        const int32_t hDrv = m_hDrv;
        CaptureCounter captures;
        std::vector<std::vector<std::string>> unexpected(static_cast<size_t>(c.threadCount));
        std::vector<int> endCodes(static_cast<size_t>(c.threadCount), 0);
        std::vector<std::thread> loops;
        for (size_t t = 0; t < static_cast<size_t>(c.threadCount); ++t)
            loops.emplace_back([&, t] { endCodes[t] = runCaptureLoop(hDrv, captures, unexpected[t]); });
        EXPECT_TRUE(captures.waitFor(round % 4)) << "round " << round;
        if (c.isManagerClose)
            EXPECT_EQ(DMR_Close(), 0) << lastErrorText();
        else
            EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
        m_hDrv = -1;
        for (std::thread& loop : loops)
            loop.join();
        for (size_t t = 0; t < loops.size(); ++t) {
            EXPECT_TRUE(endsTheLoop(endCodes[t])) << "round " << round << ", thread " << t << ": " << endCodes[t];
            EXPECT_TRUE(unexpected[t].empty()) << "round " << round << ", thread " << t << ": " << unexpected[t][0];
        }
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageRequestCloseRace,
                         ::testing::Values(CloseRaceCase{"OneThread", 1, 20, false},
                                           CloseRaceCase{"EightThreads", 8, 15, false},
                                           CloseRaceCase{"EightThreadsAndTheLastManagerClose", 8, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef ZV_ON_SIMULATED_CAMERA
// A driver that lacks a method reports it; the fake plug-in leaves out what its knob names.
TEST_F(QuandorTest, ResultQueueCountWithoutTheMethodReportsWhatFailed)
{
    installPlugin("virelo");
    setKnob("virelo", "OMIT", "ImageRequestResultQueueElementCount@ii");
    init();
    int32_t hDrv = -1;
    const int32_t hDev = devices().at(0);
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText();
    int count = 77;
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, &count), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Failed to query the result queue element count");
    EXPECT_EQ(count, 77);
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
}
#endif

} // namespace
} // namespace quandortest
