// The pause of the capture loop's result waits: while it holds, a request someone else queues on the device comes
// back to them, not to the loop; afterwards the loop takes results again.
#include "captureThreadFixture.h"

namespace capturetest {
namespace {

class CaptureThreadPause : public CaptureThreadTest
{
protected:
    // Queues one request through a function interface of the test's own and waits for it there, as an operation
    // that acquires by itself does; the request number, negative when the wait failed.
    int acquireAlone(va::FunctionInterface& functions)
    {
        EXPECT_EQ(functions.imageRequestSingle(), 0);
        functions.acquisitionStart();
        const int requestNr = functions.imageRequestWaitFor(kWaitTimeoutMs);
        functions.acquisitionStop();
        if (requestNr >= 0)
            functions.imageRequestUnlock(requestNr);
        return requestNr;
    }
};

TEST_F(CaptureThreadPause, ARequestQueuedWhilePausedIsNotTakenByTheLoop)
{
    CaptureThread& thread = start();
    va::FunctionInterface functions(m_pCamera);
    // Several rounds: each pause begins while the idle loop is in its wait, most of the time.
    for (int round = 0; round < 5; ++round) {
        const CaptureThread::ScopedPause pause(&thread);
        EXPECT_TRUE(pause.IsLoopOutOfWaits());
        EXPECT_GE(acquireAlone(functions), 0) << "round " << round;
    }
    EXPECT_EQ(m_handler.count(imageInfoEvent), 0u) << eventSummary(m_handler);

    // After the pause the loop takes results again.
    ASSERT_EQ(thread.RequestSingle(false), 0);
    EXPECT_TRUE(m_handler.waitForCount(imageReadyEvent, 1)) << eventSummary(m_handler);
    EXPECT_EQ(m_handler.count(imageInfoEvent), 1u);
    EXPECT_TRUE(settle(thread, *m_pCamera));
}

TEST_F(CaptureThreadPause, APauseBegunDuringAWaitReturnsOnceTheWaitIsOver)
{
    CaptureThread& thread = start();
    const CaptureThreadTestAccess access(thread);
    ASSERT_TRUE(m_handler.waitUntil([&] { return access.isLoopInResultWaits(); }));
    ASSERT_TRUE(thread.PauseResultWaits());
    EXPECT_FALSE(access.isLoopInResultWaits());
    // Pauses nest: the loop stays paused until the last one ends.
    ASSERT_TRUE(thread.PauseResultWaits());
    thread.ResumeResultWaits();
    va::FunctionInterface functions(m_pCamera);
    EXPECT_GE(acquireAlone(functions), 0);
    EXPECT_FALSE(access.isLoopInResultWaits());
    EXPECT_EQ(m_handler.count(imageInfoEvent), 0u) << eventSummary(m_handler);
    thread.ResumeResultWaits();
    EXPECT_TRUE(m_handler.waitUntil([&] { return access.isLoopInResultWaits(); }));
    ASSERT_EQ(thread.RequestSingle(false), 0);
    EXPECT_TRUE(m_handler.waitForCount(imageInfoEvent, 1)) << eventSummary(m_handler);
}

// A thread ended while a pause holds stops as it always does; a pause of no thread does nothing.
TEST_F(CaptureThreadPause, APausedThreadStillStops)
{
    CaptureThread& thread = start();
    ASSERT_TRUE(thread.PauseResultWaits());
    stop(thread);
    EXPECT_TRUE(m_threads.empty());
    const CaptureThread::ScopedPause none(nullptr);
    EXPECT_TRUE(none.IsLoopOutOfWaits());
}

} // namespace
} // namespace capturetest
