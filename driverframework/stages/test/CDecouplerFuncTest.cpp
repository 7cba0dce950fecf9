/*
 * Tests how the decoupler takes requests from the calling thread and runs them on a worker of its
 * own through the stages behind it. All tests but the last link decoupler, fake stage and Buffer
 * stage by hand. A request passes from Execute to the worker, then through "Work" or around it to
 * the Buffer stage, and ends as a posting in the driver's control queue. The tests time the worker
 * with the gate of the fake stage and with takePostings, which waits until the requests are done.
 * The last test runs the same path inside the chain of a driver.
 */
#include "driverframework/CDecouplerFunc.h"

#include "base/Exceptions.h"
#include "driverFixture.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CRQItem.h"
#include "driverframework/chainStages.h"
#include "driverframework/requestTemplate.h"
#include "imageRequestFixture.h"
#include "stageTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

constexpr size_t kHeadCount = 4;
// Chain indexes of the stages the fixture links.
constexpr uint16_t kDecouplerIndex = 0;
constexpr uint16_t kWorkIndex = 1;
constexpr uint16_t kBufferIndex = 2;
constexpr int32_t kApplied = CProcHead::srApplied;
constexpr int32_t kFailed = CProcHead::srFailed;
constexpr int32_t kSkipped = CProcHead::srSkipped;

// Gives the tests the driver's cached image processing settings.
class CSettingsDriver : public TestDriver
{
public:
    using TestDriver::TestDriver;
    void setImageProcessingMode(int32_t mode) { m_imageProcessingMode = mode; }
    void setThreadCount(int32_t count) { m_imageProcessingMaximumThreadCount = count; }
};

// decoupler -> "Work" (a fake stage) -> Buffer, the Buffer stage also taking the bypassed requests; requests 0 to 3
// of a driver whose worker does not run, so that every posting stays in its control queue.
class CDecouplerFuncTest : public OpenDriverFixture<CSettingsDriver>
{
protected:
    void configure(TestDriverConfig& config) override { config.defaultRequestCount = static_cast<int32_t>(kHeadCount); }
    void SetUp() override
    {
        // The base fixture comes first because it creates the driver that all three stages are
        // built with.
        OpenDriverFixture::SetUp();
        m_pBuffer = std::make_unique<CBufferFunc>(m_pDriver.get());
        m_pWork = std::make_unique<CFakeStage>(m_pDriver.get(), "Work");
        // The second argument is the stage that bypassed requests go to. It is the same Buffer
        // stage that ends the normal path, so a bypassed request is posted like any other.
        m_pDecoupler = std::make_unique<CDecouplerFunc>(m_pDriver.get(), m_pBuffer.get());
        m_pDecoupler->SetSuccessor(m_pWork.get());
        m_pWork->SetPredecessor(m_pDecoupler.get());
        m_pWork->SetSuccessor(m_pBuffer.get());
        m_pBuffer->SetPredecessor(m_pWork.get());
        // No driver chain numbers these stages, so the test does it. stageResults reads the result
        // entries by these numbers.
        m_pDecoupler->SetChainIndex(kDecouplerIndex);
        m_pWork->SetChainIndex(kWorkIndex);
        m_pBuffer->SetChainIndex(kBufferIndex);
        m_image.Allocate(ibpfMono8, 64, 8);
        // All requests share the one layout of the fixture, which stays alive until after TearDown
        // has destroyed the stages.
        for (size_t i = 0; i < kHeadCount; ++i) {
            m_pDriver->GetRequest(i)->SetCurrentLayout(&m_image);
        }
    }
    void TearDown() override
    {
        // The gate opens first: after a failed assertion the worker may still be held in "Work",
        // and the decoupler could not end it. The decoupler then goes before the two stages it
        // points to.
        m_pWork->openGate();
        m_pDecoupler.reset();
        m_pWork.reset();
        m_pBuffer.reset();
        OpenDriverFixture::TearDown();
    }

    CProcHead& head(size_t requestNr) { return *m_pDriver->GetRequest(requestNr); }
    // Waits for count postings and takes them in order: the posted requests' numbers.
    std::vector<int32_t> takePostings(size_t count, std::vector<int32_t>* pResults = nullptr)
    {
        // This expectation does not end the test. After a time-out the loop below still collects
        // what has arrived, so a failure shows which requests are missing.
        EXPECT_TRUE(waitUntil([&] { return m_pDriver->GetControlQueue().size() >= count; }));
        std::vector<int32_t> requestNrs;
        CRQItem item;
        // The loop empties the queue, so it can return more than count postings. Callers compare
        // the whole vector and thereby also notice a surplus posting.
        while (m_pDriver->GetControlQueue().pop(0, &item) == CRQItemQueue::kPopTaken) {
            // A posting carries the address of the request as an integer in p0 and its result in
            // p1.
            requestNrs.push_back(reinterpret_cast<CProcHead*>(static_cast<uintptr_t>(item.p0))->GetRequestNr());
            if (pResults) {
                pResults->push_back(static_cast<int32_t>(static_cast<int64_t>(item.p1)));
            }
        }
        return requestNrs;
    }
    std::vector<int32_t> workedOn()
    {
        std::vector<int32_t> requestNrs;
        for (const CFakeStage::Seen& seen : m_pWork->seen()) {
            requestNrs.push_back(seen.pHead->GetRequestNr());
        }
        return requestNrs;
    }
    // The results of the decoupler, "Work" and the Buffer stage as the request publishes them. Flushing empties the
    // results: once per pass.
    std::vector<int32_t> stageResults(size_t requestNr)
    {
        head(requestNr).FlushRequestInfo();
        const HOBJ hResults =
            TestDriver::entryOfList(TestDriver::entryOfList(head(requestNr).GetRequestList(), kRequestInfoIndex),
                                    kInfoImageProcessingResultsIndex);
        std::vector<int32_t> results;
        for (const uint16_t chainIndex : {kDecouplerIndex, kWorkIndex, kBufferIndex}) {
            results.push_back(readInt(TestDriver::entryOfList(hResults, chainIndex)));
        }
        return results;
    }
    // Holds request 0 in "Work" and queues requests 1 to 3 behind it.
    void queueThreeBehindAHeldOne()
    {
        // The gate must be closed before the first Execute, or request 0 could run through "Work"
        // at once. Waiting until "Work" has seen it makes sure that it has left the queue, so that
        // the count below is 3 and not 4.
        m_pWork->closeGate();
        ASSERT_EQ(m_pDecoupler->Execute(head(0)), 0);
        ASSERT_TRUE(m_pWork->waitForSeen(1));
        for (size_t i = 1; i < kHeadCount; ++i) {
            ASSERT_EQ(m_pDecoupler->Execute(head(i)), 0);
        }
        EXPECT_EQ(m_pDecoupler->GetQueuedRequestCount(), 3U);
    }

    CImageLayout2D m_image{ibpfMono8};
    std::unique_ptr<CBufferFunc> m_pBuffer;
    std::unique_ptr<CFakeStage> m_pWork;
    std::unique_ptr<CDecouplerFunc> m_pDecoupler;
};

TEST_F(CDecouplerFuncTest, DefaultModeRunsEveryRequestThroughAllStagesOnItsWorker)
{
    for (size_t i = 0; i < kHeadCount; ++i) {
        EXPECT_EQ(m_pDecoupler->Execute(head(i)), 0);
    }
    // With one worker and no bypassing, the postings come in the order of the Execute calls.
    EXPECT_EQ(takePostings(kHeadCount), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(workedOn(), (std::vector<int32_t>{0, 1, 2, 3}));
    for (const CFakeStage::Seen& seen : m_pWork->seen()) {
        // A stage behind the decoupler must never run on the thread that called Execute.
        EXPECT_NE(seen.thread, std::this_thread::get_id());
        EXPECT_EQ(seen.threadName, "S1B_De");
    }
    for (size_t i = 0; i < kHeadCount; ++i) {
        EXPECT_EQ(stageResults(i), (std::vector<int32_t>{kApplied, kApplied, kApplied})) << i;
    }
}

// One pile-up: request 0 is held in "Work" while 1 to 3 queue behind it. Request 0 is thus in
// workedOn in every case, whatever the mode.
struct LatestOnlyCase
{
    const char* name;
    int32_t mode;
    // Request marked must-process; -1 for none.
    int32_t keptRequestNr;
    std::vector<int32_t> workedOn;
};

class CDecouplerFuncPileUp : public CDecouplerFuncTest, public ::testing::WithParamInterface<LatestOnlyCase>
{
};

TEST_P(CDecouplerFuncPileUp, BypassesOnlyWhatTheModeAndTheMustProcessFlagAllow)
{
    // Mode and flag are set before the first Execute, so the worker finds them in place when it
    // chooses among the queued requests.
    m_pDriver->setImageProcessingMode(GetParam().mode);
    if (GetParam().keptRequestNr >= 0) {
        head(static_cast<size_t>(GetParam().keptRequestNr)).GetProcessingParameters().keep = true;
    }
    queueThreeBehindAHeldOne();
    m_pWork->openGate();

    const std::vector<int32_t> posted = takePostings(kHeadCount);
    // The order of bypassed and processed requests is left open here, hence the set. The size
    // check adds that no request is posted twice.
    EXPECT_EQ(std::set<int32_t>(posted.begin(), posted.end()), (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(posted.size(), kHeadCount);
    EXPECT_EQ(workedOn(), GetParam().workedOn);
    for (int32_t requestNr = 1; requestNr < static_cast<int32_t>(kHeadCount); ++requestNr) {
        const bool isWorkedOn = std::count(GetParam().workedOn.begin(), GetParam().workedOn.end(), requestNr) != 0;
        // A bypassed request skips "Work" but still counts as applied in the decoupler and in the
        // Buffer stage: with mode 1 and no kept request, that holds for 1 and 2.
        EXPECT_EQ(stageResults(static_cast<size_t>(requestNr)),
                  (std::vector<int32_t>{kApplied, isWorkedOn ? kApplied : kSkipped, kApplied}))
            << requestNr;
    }
}

// In the third case request 1 is bypassed, 2 runs because it is marked and 3 because it is the
// last one, which gives 0, 2, 3.
INSTANTIATE_TEST_SUITE_P(Cases, CDecouplerFuncPileUp,
                         ::testing::Values(LatestOnlyCase{"DefaultModeBypassesNothing", 0, -1, {0, 1, 2, 3}},
                                           LatestOnlyCase{"LatestOnlyProcessesTheLastOne", 1, -1, {0, 3}},
                                           LatestOnlyCase{"LatestOnlyKeepsAMustProcessRequest", 1, 2, {0, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDecouplerFuncTest, ANewThreadCountAppliesFromTheNextRequest)
{
    m_pDriver->setThreadCount(2);
    m_pDecoupler->Execute(head(0));
    // Request 0 must be finished before the count changes. Otherwise its stage could already run
    // with 3 threads.
    takePostings(1);
    m_pDriver->setThreadCount(3);
    m_pDecoupler->Execute(head(1));
    takePostings(1);
    const std::vector<CFakeStage::Seen> seen = m_pWork->seen();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].ompMaxThreads, 2);
    EXPECT_EQ(seen[1].ompMaxThreads, 3);
}

// Latest-only mode, so that a queued request that the stop did not reach would be bypassed.
TEST_F(CDecouplerFuncTest, StopRunsQueuedRequestsThroughTheSuccessorAndRefusesLaterOnes)
{
    m_pDriver->setImageProcessingMode(1);
    m_pWork->closeGate();
    ASSERT_EQ(m_pDecoupler->Execute(head(0)), 0);
    ASSERT_TRUE(m_pWork->waitForSeen(1));
    ASSERT_EQ(m_pDecoupler->Execute(head(1)), 0);
    ASSERT_EQ(m_pDecoupler->Execute(head(2)), 0);
    // The worker is held in "Work", so the stop is called on a second thread and this one stays
    // free to open the gate. It does so only after IsWorkerRunning has turned false: with an
    // earlier opening the worker could treat request 1 as outdated and bypass it.
    std::thread stopper([this] { m_pDecoupler->ReleaseInternalBuffers(); });
    EXPECT_TRUE(waitUntil([this] { return !m_pDecoupler->IsWorkerRunning(); }));
    m_pWork->openGate();
    stopper.join();
    EXPECT_EQ(takePostings(3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(workedOn(), (std::vector<int32_t>{0, 1, 2}));

    // A refused request is not lost: Execute reports the refusal, and the request is still posted
    // once, as unprocessible, by way of the Buffer stage.
    EXPECT_EQ(m_pDecoupler->Execute(head(3)), CDecouplerFunc::kRefusedResult);
    std::vector<int32_t> results;
    EXPECT_EQ(takePostings(1, &results), std::vector<int32_t>{3});
    EXPECT_EQ(results, std::vector<int32_t>{rrUnprocessible});
    EXPECT_EQ(head(3).GetResult(), rrUnprocessible);
    EXPECT_EQ(stageResults(3), (std::vector<int32_t>{kFailed, kSkipped, kApplied}));
    EXPECT_EQ(workedOn().size(), 3U);
}

// The worker waits without a time-out: a stop whose wake-up is lost hangs the test. Each round's stop follows a
// request after a pause that grows from round to round, so that over the rounds it lands while the worker handles
// the request, between its look at its running flag and its next wait, and in that wait.
TEST_F(CDecouplerFuncTest, AStopEndsTheWorkerWhereverItsWakeUpLands)
{
    constexpr int kRounds = 1000;
    for (int round = 0; round < kRounds; ++round) {
        CDecouplerFunc decoupler(m_pDriver.get(), m_pBuffer.get());
        decoupler.SetSuccessor(m_pWork.get());
        ASSERT_EQ(decoupler.Execute(head(0)), 0);
        std::atomic<int> spins{0};
        // The pause is a busy loop, which allows much finer steps than a sleep: no extra turns in
        // round 0, 20 in round 1, 19980 in round 999.
        while (spins.fetch_add(1, std::memory_order_relaxed) < round * 20) {
        }
        decoupler.ReleaseInternalBuffers();
        ASSERT_FALSE(decoupler.IsWorkerRunning()) << round;
        // Taking the posting empties the queue, so the next round can use request 0 again and wait
        // for a single new posting.
        ASSERT_EQ(takePostings(1).size(), 1U) << round;
    }
}

TEST_F(CDecouplerFuncTest, AThrowingStageFailsItsRequestAndTheWorkerGoesOn)
{
    m_pWork->m_behaviour.error = EImageLayout("Work failed");
    // Limits the exception to request 1, so that requests 0 and 2 show the worker going on around
    // it.
    m_pWork->m_behaviour.errorRequestNr = 1;
    for (size_t i = 0; i < 3; ++i) {
        m_pDecoupler->Execute(head(i));
    }
    std::vector<int32_t> results;
    EXPECT_EQ(takePostings(3, &results), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(results, (std::vector<int32_t>{rrOK, rrUnprocessible, rrOK}));
    EXPECT_EQ(head(1).GetResult(), rrUnprocessible);
    // The exception leaves "Work" without a result, so its entry stays at skipped and the
    // decoupler records the failure. The Buffer stage still runs and posts the request.
    EXPECT_EQ(stageResults(1), (std::vector<int32_t>{kFailed, kSkipped, kApplied}));
    EXPECT_EQ(stageResults(2), (std::vector<int32_t>{kApplied, kApplied, kApplied}));
    const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0],
              "CDecouplerFunc: ERROR! An exception was raised while processing request 1(Work failed/-4070).\n");
}

// The decoupler in a driver's chain: behind the device head, before a stage of the driver's own, on requests that
// the application queues and waits for.
class CDecouplerFuncChain : public ImageRequestTest<DeliveringTestHead>
{
};

TEST_F(CDecouplerFuncChain, RunsTheChainBehindTheHeadOnItsWorker)
{
    TestDriverConfig config;
    // This setting is what puts the decoupler into the chain, directly behind the device head.
    config.userControlledImageProcessing = true;
    config.customFuncObjs = [](std::vector<CustomFuncObjRecord>& records) {
        // The record places the fake stage behind the decoupler under the key 16, by which it is
        // looked up below.
        records.push_back({std::make_unique<CFakeStage>(nullptr, "Fake"), ckDecoupler, 16});
    };
    RequestTestDriver<DeliveringTestHead>& driver = open(true, kRequestCount, config);
    const CFuncObj* pDecoupler = driver.GetFuncObjChain().Find(ckDecoupler);
    // The chain hands out base class pointers. This check must pass before the static_cast to
    // CDecouplerFunc further down may be used.
    ASSERT_NE(dynamic_cast<const CDecouplerFunc*>(pDecoupler), nullptr);
    EXPECT_EQ(pDecoupler->GetChainIndex(), 0);
    EXPECT_EQ(static_cast<const CDecouplerFunc*>(pDecoupler)->GetBypassStage(),
              driver.GetFuncObjChain().Find(ckBuffer));
    auto* const pFake = static_cast<CFakeStage*>(driver.GetFuncObjChain().Find(16));
    EXPECT_EQ(pFake->GetChainIndex(), 1);
    // The index is looked up because the decoupler and the fake stage both push the Buffer stage
    // back from its standard place.
    const uint16_t bufferIndex = driver.GetFuncObjChain().Find(ckBuffer)->GetChainIndex();

    for (int round = 0; round < 3; ++round) {
        const int64_t requestNr = single();
        ASSERT_GE(requestNr, 0);
        ASSERT_EQ(waitFor(30000), requestNr);
        EXPECT_EQ(valueText(requestEntry(static_cast<size_t>(requestNr), kRequestResultIndex)), "OK");
        const HOBJ hResults = infoEntry(static_cast<size_t>(requestNr), kInfoImageProcessingResultsIndex);
        EXPECT_EQ(valueInt(entryIn(hResults, 0)), CProcHead::srApplied);
        EXPECT_EQ(valueInt(entryIn(hResults, 1)), CProcHead::srApplied);
        EXPECT_EQ(valueInt(entryIn(hResults, bufferIndex)), CProcHead::srApplied);
        // Each round gives its request back before the next one is queued.
        EXPECT_EQ(unlock(static_cast<int>(requestNr)), 0);
    }
    for (const CFakeStage::Seen& seen : pFake->seen()) {
        EXPECT_EQ(seen.threadName, "S1B_De");
    }
    EXPECT_EQ(pFake->seen().size(), 3U);
}

} // namespace
} // namespace zv::test
