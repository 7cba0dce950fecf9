/*
 * Starts real threads through CThread and compares what they report about themselves, such as
 * stack size, scheduling and name, with what was asked for. runReport does one such round: begin,
 * let the thread go, wait for its report, end. Workers that poll isRunning serve the tests of
 * stopping, restarting and destruction. The stack size behaviour is process-wide and follows an
 * environment variable, so its tests change it inside a scope object that puts it back. The case
 * without real-time rights runs in a child process, because the rights it gives up would be lost
 * to later tests.
 */
#include "osAbstraction/CThread.h"

#include "osAbstraction/CEvent.h"
#include "threadTestHelpers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using zv::CThread;
using zv::kInfiniteTimeoutMs;

constexpr const char* kStackVariable = "VEXLOR_RIRUVUR_THREAD_STACK_SIZE_BEHAVIOUR";
constexpr uint32_t kOneMiB = 1048576;

// Freshly initialised attributes carry the size that a thread gets when none is requested. It is
// read at run time because it depends on the system.
size_t defaultStackSize()
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size;
}

// What a started thread reports about itself.
struct SelfReport
{
    zv::CEvent go;   // set by the test once begin has returned
    zv::CEvent done; // set by the thread after filling the fields
    size_t stackSize = 0;
    int policy = -1;
    int priority = -1;
    std::string name;
};

void* reportSelf(void* pArgument)
{
    auto* pReport = static_cast<SelfReport*>(pArgument);
    // Without this wait the thread could look at itself while begin is still setting it up.
    pReport->go.waitFor(kInfiniteTimeoutMs);
    pthread_attr_t attr;
    // Fills attr with the real attributes of the running thread, which is why it has to be
    // destroyed again. On failure stackSize stays 0 and matches no expected size.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &pReport->stackSize);
        pthread_attr_destroy(&attr);
    }
    sched_param param{};
    pthread_getschedparam(pthread_self(), &pReport->policy, &param);
    pReport->priority = param.sched_priority;
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    pReport->name = name;
    // Comes last: the fields above are plain variables, and the test reads them only after this
    // event has been signalled.
    pReport->done.set();
    return nullptr;
}

// Runs reportSelf on a fresh CThread and returns the report.
std::unique_ptr<SelfReport> runReport(CThread& thread, uint32_t stackSize, const std::string& name = {},
                                      int* pBeginResult = nullptr)
{
    // The thread works on a raw pointer to this object, so it is handed to the caller only after
    // end.
    auto report = std::make_unique<SelfReport>();
    const int result = thread.begin(&reportSelf, stackSize, report.get(), "caller", name);
    // A non-zero result is not a failure here. With EPERM the thread still runs and reports, and
    // the caller judges the code.
    if (pBeginResult != nullptr) {
        *pBeginResult = result;
    }
    report->go.set();
    EXPECT_EQ(report->done.waitFor(20000), zv::kWaitSignalled);
    thread.end();
    return report;
}

// Sets or clears the variable for one test and restores both it and the process-wide flag after.
class EnvironmentScope
{
public:
    explicit EnvironmentScope(const char* value)
    {
        if (const char* old = std::getenv(kStackVariable)) {
            // Copied because getenv points into the environment, which the calls below change.
            m_old = old;
        }
        // Null and the empty string differ: null removes the variable, while an empty string sets
        // it to empty.
        if (value != nullptr) {
            setenv(kStackVariable, value, 1);
        } else {
            unsetenv(kStackVariable);
        }
        // Carries the new value into the process-wide flag, so it must follow the change above and
        // precede the start of the thread under test.
        zv::initThreadStackSizeBehaviour();
    }
    ~EnvironmentScope()
    {
        if (m_old) {
            setenv(kStackVariable, m_old->c_str(), 1);
        } else {
            unsetenv(kStackVariable);
        }
        zv::initThreadStackSizeBehaviour();
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    // Has no value when the variable did not exist before; the destructor then removes it rather
    // than setting it to empty.
    std::optional<std::string> m_old;
};

struct StackCase
{
    const char* name;
    const char* value; // null: variable unset
    uint32_t requested;
    // Flag expected after the variable is read: 0 in the rows whose text is exactly the word
    // legacy, whatever the letter case, and 1 in the others.
    uint8_t behaviour;
    bool expectRequested; // else the system default
};

class CThreadStackSize : public ::testing::TestWithParam<StackCase>
{
};

TEST_P(CThreadStackSize, FollowsTheProcessWideBehaviour)
{
    const StackCase& c = GetParam();
    EnvironmentScope scope(c.value);
    EXPECT_EQ(zv::getThreadStackSizeBehaviour(), c.behaviour);
    CThread thread;
    const auto report = runReport(thread, c.requested);
    EXPECT_EQ(report->stackSize, c.expectRequested ? size_t{c.requested} : defaultStackSize());
}

// With behaviour 0 the request counts only above 16384 bytes: 16384 itself gives the system
// default, while 16384 + 4096 = 20480 is applied. With behaviour 1 even a request of 1 MiB is
// ignored.
INSTANTIATE_TEST_SUITE_P(Cases, CThreadStackSize,
                         ::testing::Values(StackCase{"Unset", nullptr, kOneMiB, 1, false},
                                           StackCase{"LegacyLowerCase", "legacy", kOneMiB, 0, true},
                                           StackCase{"LegacyMixedCase", "LeGaCy", kOneMiB, 0, true},
                                           StackCase{"LegacyUpperCase", "LEGACY", kOneMiB, 0, true},
                                           StackCase{"LegacyTooSmallToApply", "legacy", 16384, 0, false},
                                           StackCase{"LegacyJustAboveLimit", "LEGACY", 16384 + 4096, 0, true},
                                           StackCase{"LegacyWithSuffix", "LEGACYX", kOneMiB, 1, false},
                                           StackCase{"LegacyWithLeadingSpace", " LEGACY", kOneMiB, 1, false},
                                           StackCase{"Empty", "", kOneMiB, 1, false},
                                           StackCase{"OtherText", "yes", kOneMiB, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PriorityCase
{
    const char* name;
    uint32_t level;
    int lowest;
    int highest;
    int expected;
};

class CThreadPriorityMapping : public ::testing::TestWithParam<PriorityCase>
{
};

TEST_P(CThreadPriorityMapping, MapsLevelToSchedulingPriority)
{
    const PriorityCase& c = GetParam();
    EXPECT_EQ(zv::mapThreadPriority(c.level, c.lowest, c.highest), c.expected);
}

// Levels 0 and 1 give lowest and level 6 gives highest. Levels 2 to 5 give one to four steps of
// (highest - lowest) / 5 in integer division, without adding lowest: (47 - 15) / 5 = 6 leads to 6,
// 12, 18 and 24, and (99 - 1) / 5 = 19 leads to 76 at level 5. A level above 6 is treated like
// level 3.
INSTANTIATE_TEST_SUITE_P(Cases, CThreadPriorityMapping,
                         ::testing::Values(PriorityCase{"Level0", 0, 15, 47, 15}, PriorityCase{"Level1", 1, 15, 47, 15},
                                           PriorityCase{"Level2IsOneStepNotAnOffset", 2, 15, 47, 6},
                                           PriorityCase{"Level3", 3, 15, 47, 12}, PriorityCase{"Level4", 4, 15, 47, 18},
                                           PriorityCase{"Level5", 5, 15, 47, 24}, PriorityCase{"Level6", 6, 15, 47, 47},
                                           PriorityCase{"AboveSixIsDefault", 7, 15, 47, 12},
                                           PriorityCase{"LinuxLevel2", 2, 1, 99, 19},
                                           PriorityCase{"LinuxLevel5", 5, 1, 99, 76},
                                           PriorityCase{"LinuxLevel6", 6, 1, 99, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CThread, StartsWithDefaultLevelAndStoresLevelBeforeBegin)
{
    CThread thread;
    EXPECT_EQ(thread.getPriority(), zv::kDefaultThreadPriorityLevel);
    EXPECT_EQ(thread.setPriority(6), 0);
    EXPECT_EQ(thread.getPriority(), 6u);
    EXPECT_FALSE(thread.isRunning());
}

TEST(CThread, AppliesStoredLevelWhenItStarts)
{
    CThread thread;
    thread.setPriority(6);
    int result = -1;
    const auto report = runReport(thread, 0, {}, &result);
    EXPECT_EQ(thread.getPriority(), 6u);
    // The outcome depends on the rights of the account that runs the tests. Either the thread runs
    // under SCHED_RR at its highest priority, or begin returns EPERM and the thread runs at the
    // default policy. The stored level stays 6 in both cases.
    if (result == 0) {
        EXPECT_EQ(report->policy, SCHED_RR);
        EXPECT_EQ(report->priority, sched_get_priority_max(SCHED_RR));
    } else {
        EXPECT_EQ(result, EPERM);
        EXPECT_EQ(report->policy, SCHED_OTHER);
    }
}

// Runs in a child process: drops the right to use SCHED_RR, starts two threads at level 6 and
// returns 0 when both ran at the default policy, begin reported EPERM, getPriority kept the level and
// standard error got exactly one note.
int runThreadsWithoutRealTimeRights()
{
    // A writable array, because mkstemp puts the real name in place of the six X characters.
    char path[] = "/tmp/zvThreadStderrXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return 10;
    }
    // Removed at once: after setuid this process may no longer remove it, and the descriptor keeps it readable.
    unlink(path);
    // From here on, whatever the process writes to standard error lands in the file, where it can
    // be counted at the end.
    if (dup2(fd, STDERR_FILENO) < 0) {
        return 10;
    }
    // With both limits at 0 an ordinary user cannot obtain a real-time priority. Root is not bound
    // by the limit, so the process also has to change its user.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    if (geteuid() == 0 && setuid(65534) != 0) {
        return 11;
    }
    // Becomes the exit code, and its tens tell the stages apart: 10 and 11 for setup, 20 + i for a
    // wrong result from begin, 30 + i for a wrong policy or level, 40 + notes for a wrong number
    // of notes.
    int code = 0;
    // The second round fails in the same way as the first but must not add a second note.
    for (int i = 0; i < 2 && code == 0; ++i) {
        CThread thread;
        thread.setPriority(6);
        int result = -1;
        const auto report = runReport(thread, 0, {}, &result);
        if (result != EPERM) {
            code = 20 + i;
        } else if (report->policy != SCHED_OTHER || thread.getPriority() != 6) {
            code = 30 + i;
        }
    }
    std::fflush(stderr);
    // Read through the descriptor: the file has no name any more.
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // pread uses its own offset. The descriptor shares its file position with standard error,
        // so a plain read would start where the last write ended.
        const ssize_t got = pread(fd, buffer, sizeof(buffer), offset);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    // Counts the notes by their prefix. No note at all leads to exit code 40, two notes lead to
    // 42.
    int notes = 0;
    for (size_t pos = text.find("CThread::begin:"); pos != std::string::npos;
         pos = text.find("CThread::begin:", pos + 1)) {
        ++notes;
    }
    return code != 0 ? code : (notes == 1 ? 0 : 40 + notes);
}

TEST(CThreadDeathTest, UnprivilegedThreadRunsAtDefaultPolicyAndNotesItOnce)
{
    // This style runs the test program anew for the child instead of only forking, which suits a
    // process that has already started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child with the returned code at once, without exit handlers or static
    // destructors.
    EXPECT_EXIT(std::_Exit(runThreadsWithoutRealTimeRights()), ::testing::ExitedWithCode(0), "");
}

TEST(CThread, NamesTheSystemThreadAndCutsLongNames)
{
    CThread first;
    EXPECT_EQ(runReport(first, 0, "PW3")->name, "PW3");
    CThread second;
    // Linux allows 16 bytes for a thread name including the terminator, so 15 of the 20 letters
    // remain.
    EXPECT_EQ(runReport(second, 0, "ABCDEFGHIJKLMNOPQRST")->name, "ABCDEFGHIJKLMNO");
}

TEST(CThread, EndWithoutThreadReturnsAtOnce)
{
    CThread thread;
    EXPECT_TRUE(thread.end(kInfiniteTimeoutMs));
    EXPECT_TRUE(thread.end(0));
}

struct PollingWorker
{
    // Must be set before begin, because the worker uses it in its first loop check.
    CThread* pThread = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> escape{false}; // lets the test end a worker that the code under test failed to stop
};

void* pollUntilStopped(void* pArgument)
{
    auto* pWorker = static_cast<PollingWorker*>(pArgument);
    pWorker->started = true;
    // The running flag has to be up before the worker first gets here, or the loop would end at
    // once.
    while (pWorker->pThread->isRunning() && !pWorker->escape) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

TEST(CThread, RunsUntilEndClearsTheFlagAndRestartsAfterJoin)
{
    CThread thread;
    PollingWorker worker;
    worker.pThread = &thread;
    thread.begin(&pollUntilStopped, 0, &worker);
    // Checked without waiting for the worker, so begin itself must have raised the flag by the
    // time it returns.
    EXPECT_TRUE(thread.isRunning());
    ASSERT_TRUE(zv::test::waitUntil([&] { return worker.started.load(); }));
    EXPECT_TRUE(thread.end());
    EXPECT_FALSE(thread.isRunning());

    // Cleared so that the wait below proves a second run. The first worker has been joined and
    // cannot set it again.
    worker.started = false;
    thread.begin(&pollUntilStopped, 0, &worker);
    EXPECT_TRUE(zv::test::waitUntil([&] { return worker.started.load(); }));
    EXPECT_TRUE(thread.isRunning());
    EXPECT_TRUE(thread.end());
}

TEST(CThread, RequestStopLetsTheWorkerFinishWithoutJoining)
{
    CThread thread;
    PollingWorker worker;
    worker.pThread = &thread;
    thread.begin(&pollUntilStopped, 0, &worker);
    // This only clears the flag. The thread still has to be joined, which end does below.
    thread.requestStop();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.end());
}

// A second begin while the first thread was not joined would lose that thread.
TEST(CThread, BeginWhileAThreadExistsIsRefused)
{
    CThread thread;
    PollingWorker worker;
    worker.pThread = &thread;
    // Only EBUSY is ruled out, as this test is not about other results of a first start.
    ASSERT_NE(thread.begin(&pollUntilStopped, 0, &worker), EBUSY);
    thread.requestStop();
    // The flag is already down, but the thread has not been joined, so a cleared flag is not
    // enough for a new start. The refused call must not raise the flag again either.
    EXPECT_EQ(thread.begin(&pollUntilStopped, 0, &worker), EBUSY);
    EXPECT_FALSE(thread.isRunning());
    thread.end();
}

// The destructor must clear the running flag before joining, or a polling worker never ends.
TEST(CThread, DestructionStopsAPollingWorker)
{
    PollingWorker worker;
    auto thread = std::make_unique<CThread>();
    // The worker goes on using this raw pointer while the destructor runs, so the destructor has
    // to join before the object is gone.
    worker.pThread = thread.get();
    thread->begin(&pollUntilStopped, 0, &worker);
    ASSERT_TRUE(zv::test::waitUntil([&] { return worker.started.load(); }));

    std::atomic<bool> destroyed{false};
    // Destruction gets a thread of its own, so a destructor that does not return shows up as a
    // failed wait instead of blocking the test.
    std::thread destroyer([&] {
        thread.reset();
        destroyed = true;
    });
    const bool ended = zv::test::waitUntil([&] { return destroyed.load(); });
    if (!ended) {
        // Lets the worker leave its loop, so that the destructor and then the join below can
        // finish and the failure is reported.
        worker.escape = true;
    }
    destroyer.join();
    EXPECT_TRUE(ended);
}

TEST(CThread, HardwareConcurrencyMatchesTheStandardLibrary)
{
    EXPECT_EQ(zv::getHardwareConcurrency(), std::thread::hardware_concurrency());
}

} // namespace
