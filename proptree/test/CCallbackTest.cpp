/*
 * Tests what changed and property-access callbacks hand to the user's function, and how detaching
 * or deleting a callback behaves while that function is running. The callback functions are plain
 * function pointers, so they report through globals that the tests read afterwards. Tests built on
 * Gate share a pattern: a runner thread fires the callback, whose function signals its start and
 * blocks; the test has it detached or released from another thread, opens the gate and joins the
 * threads. Threads take the component access lock before they notify or detach, and several tests
 * depend on that lock being given up while a function runs or a detach waits.
 */
#include "CCallback.h"

#include "CCallbackComponentChanged.h"
#include "CCallbackPropertyAccess.h"
#include "CCompAccessLock.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"
#include "paramRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

struct ChangedSeen
{
    HOBJ handle{0};
    void* pUserData{nullptr};
    // Starts at a value other than the expected 0, so the depth check fails if the callback did
    // not run.
    unsigned lockDepth{99};
    int calls{0};
};
// Reset in SetUp. It is not synchronised, so the functions that write it are fired only from the
// test's own thread.
ChangedSeen g_changedSeen;

void onChanged(HOBJ hObj, void* pUserData)
{
    g_changedSeen.handle = hObj;
    g_changedSeen.pUserData = pUserData;
    g_changedSeen.lockDepth = CCompAccessLock::depthOfThisThread();
    ++g_changedSeen.calls;
}

// SetUp does not reset these access records; a test that must tell its own run from an earlier one
// clears what it checks.
std::vector<ParamRecord> g_accessValues;
std::vector<ParamRecord> g_accessUser;
HOBJ g_accessSecondHandle = 0;

int onAccess(HOBJ, HOBJ hSecond, ParamRecord* pUser, size_t userCount, ParamRecord* pValues, size_t valueCount)
{
    g_accessSecondHandle = hSecond;
    g_accessUser.assign(pUser, pUser + userCount);
    g_accessValues.assign(pValues, pValues + valueCount);
    // The user records are spoilt after they have been copied. A later run that sees the old
    // values again proves that each run gets its own copy.
    for (size_t i = 0; i < userCount; ++i)
        pUser[i].value.intRep = -1;
    // An arbitrary result that the test expects back from execute().
    return 3;
}

class CCallbackTest : public CPropTreeTest
{
protected:
    void SetUp() override
    {
        CPropTreeTest::SetUp();
        g_changedSeen = ChangedSeen{};
        m_pList = &addList("l");
        m_pLeaf = &addLeaf(*m_pList, "x");
    }

    CPropList* m_pList{nullptr};
    CTestComponent* m_pLeaf{nullptr};
};

// The notification is sent with the lock held once. The function must see depth 0, and the depth
// must be 1 again when notifyChange returns.
TEST_F(CCallbackTest, ChangedCallbackGetsHandleAndFirstUserValueWithoutTheLock)
{
    int userObject = 0;
    ParamRecord user{};
    user.type = prtPointer;
    // The changed callback hands on only this pointer from the first user record, not the record
    // itself.
    user.value.ptrRep = &userObject;
    CCallbackComponentChanged callback(onChanged, &user, 1);
    m_pLeaf->attachCallback(&callback);
    {
        CCompAccessGuard guard;
        m_pLeaf->notifyChange(1, 0);
        EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 1u);
    }
    EXPECT_EQ(g_changedSeen.calls, 1);
    EXPECT_EQ(g_changedSeen.handle, m_pLeaf->handle());
    EXPECT_EQ(g_changedSeen.pUserData, &userObject);
    EXPECT_EQ(g_changedSeen.lockDepth, 0u);
    m_pLeaf->configureCallback(ctChanged, nullptr);
}

TEST_F(CCallbackTest, ChangedCallbackWithoutUserRecordsGetsNull)
{
    CCallbackComponentChanged callback(onChanged, nullptr, 0);
    m_pLeaf->attachCallback(&callback);
    // Set to a non-null pointer first, so the null seen afterwards must come from the callback.
    g_changedSeen.pUserData = &g_changedSeen;
    m_pLeaf->notifyChange(1, 0);
    EXPECT_EQ(g_changedSeen.pUserData, nullptr);
    m_pLeaf->configureCallback(ctChanged, nullptr);
    // A missing function is refused by the constructor, before there is anything to attach.
    EXPECT_THROW(CCallbackComponentChanged(nullptr, nullptr, 0), EInvalidInputParameter);
}

struct AccessTypeCase
{
    const char* name;
    uint32_t type;
    bool accepted;
};

class CCallbackPropertyAccessType : public ::testing::TestWithParam<AccessTypeCase>
{
};

// Each case passes through one of the two branches. An accepted type that throws fails in the
// catch block, and a refused type that does not throw fails at the first expectation.
TEST_P(CCallbackPropertyAccessType, AcceptsOnlyReadWriteAndUpdate)
{
    try {
        CCallbackPropertyAccess callback(GetParam().type, onAccess, nullptr, 0);
        EXPECT_TRUE(GetParam().accepted);
        EXPECT_EQ(callback.type(), GetParam().type);
    } catch (const Ezv& e) {
        EXPECT_FALSE(GetParam().accepted);
        EXPECT_EQ(e.getErrorCode(), -2029);
        // The message carries the number of the type, for example "Unsupported callback type(4)".
        EXPECT_EQ(e.getErrorString(), "Unsupported callback type(" + std::to_string(GetParam().type) + ")");
    }
}

// The values run from one below to one above the accepted range of 1 to 3. The names become part
// of the test names, where googletest allows only letters, digits and underscores and requires
// them to be unique.
INSTANTIATE_TEST_SUITE_P(Cases, CCallbackPropertyAccessType,
                         ::testing::Values(AccessTypeCase{"Changed", 0, false}, AccessTypeCase{"Read", 1, true},
                                           AccessTypeCase{"Write", 2, true}, AccessTypeCase{"Update", 3, true},
                                           AccessTypeCase{"Four", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CCallbackTest, PropertyAccessCallbackPassesRecordsAndResult)
{
    ParamRecord user = makeIntRecord(5);
    CCallbackPropertyAccess callback(ctPropWrite, onAccess, &user, 1);
    ParamRecord values[2] = {makeIntRecord(10), makeIntRecord(20)};
    EXPECT_EQ(callback.execute(0x10002, values, 2), 3);
    // The function has a parameter for a second handle; execute() fills it with INVALID_ID.
    EXPECT_EQ(g_accessSecondHandle, INVALID_ID);
    ASSERT_EQ(g_accessValues.size(), 2u);
    EXPECT_EQ(g_accessValues[1].value.intRep, 20);
    // The first run overwrote its user record with -1. Seeing 5 in the second run shows that the
    // callback's stored record was not touched.
    callback.execute(0x10002, values, 2);
    ASSERT_EQ(g_accessUser.size(), 1u);
    EXPECT_EQ(g_accessUser[0].value.intRep, 5);
}

TEST_F(CCallbackTest, UpdateRequestCallbackRunsOnceAfterInvalidation)
{
    CCallbackPropertyAccess callback(ctUpdateRequest, onAccess, nullptr, 0);
    EXPECT_EQ(m_pList->attachCallback(&callback), 1);
    // Another test may have left INVALID_ID here, so it is cleared to make the check below depend
    // on this run.
    g_accessSecondHandle = 0;
    m_pList->invalidate();
    m_pList->requestUpdate();
    EXPECT_EQ(g_accessSecondHandle, INVALID_ID);
    m_pList->configureCallback(ctUpdateRequest, nullptr);
}

// One callback object can serve several components. Deleting it must empty the slot of each one,
// and this regular case writes no log message.
TEST_F(CCallbackTest, DestructorDetachesFromEveryComponent)
{
    auto& other = addLeaf(*m_pList, "y");
    auto* pCallback = new CCallbackComponentChanged(onChanged, nullptr, 0);
    m_pLeaf->attachCallback(pCallback);
    other.attachCallback(pCallback);
    delete pCallback;
    EXPECT_EQ(m_pLeaf->changedCallback(), nullptr);
    EXPECT_EQ(other.changedCallback(), nullptr);
    EXPECT_TRUE(m_log.messages(5).empty());
}

TEST_F(CCallbackTest, DestructorDropsAComponentThatNoLongerHoldsIt)
{
    auto* pCallback = new CCallbackComponentChanged(onChanged, nullptr, 0);
    // Entered in the set without taking the component's slot.
    pCallback->attach(m_pLeaf);
    // The callback lists the component, but the component does not hold the callback. The
    // destructor must cope with this mismatch, and it records it as a single message naming
    // component 'x'.
    delete pCallback;
    const auto notes = m_log.messages(5);
    ASSERT_EQ(notes.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(notes[0].text.rfind("~CCallback(", 0), 0u);
    EXPECT_NE(notes[0].text.find("Failed to unregister from component 'x'"), std::string::npos);
}

// A component has one slot for a changed callback. Replacing must also remove the component from
// the first callback's own set, not just overwrite the slot.
TEST_F(CCallbackTest, SecondChangedCallbackReplacesTheFirst)
{
    CCallbackComponentChanged first(onChanged, nullptr, 0);
    CCallbackComponentChanged second(onChanged, nullptr, 0);
    m_pLeaf->attachCallback(&first);
    m_pLeaf->attachCallback(&second);
    EXPECT_FALSE(first.isAttachedTo(m_pLeaf));
    EXPECT_TRUE(second.isAttachedTo(m_pLeaf));
    EXPECT_EQ(m_pLeaf->configureCallback(ctChanged, nullptr), 1);
    EXPECT_FALSE(second.isAttachedTo(m_pLeaf));
}

// Blocks the callback's function until the test lets it go.
struct Gate
{
    // A promise can be set only once, so a Gate serves a single run of blockingChanged.
    std::promise<void> started;
    std::promise<void> proceed;
    // Initialised from proceed, which therefore has to be declared before it.
    std::shared_future<void> proceedFuture{proceed.get_future().share()};
};
// Must be set before the callback fires and stay valid until the runner thread has been joined.
Gate* g_pGate = nullptr;

void blockingChanged(HOBJ, void*)
{
    g_pGate->started.set_value();
    // The wait has a limit, so a test that never opens the gate fails instead of hanging. The
    // assertion leaves only this function, not the test.
    ASSERT_EQ(g_pGate->proceedFuture.wait_for(kGenerousDeadline), std::future_status::ready);
}

TEST_F(CCallbackTest, DetachFromAnotherThreadWaitsForTheRunningFunction)
{
    Gate gate;
    g_pGate = &gate;
    CCallbackComponentChanged callback(blockingChanged, nullptr, 0);
    m_pLeaf->attachCallback(&callback);
    // The runner holds the lock when it notifies, yet the detacher below can take it, because it
    // is given up while the function runs.
    std::thread runner([&] {
        CCompAccessGuard guard;
        m_pLeaf->notifyChange(1, 0);
    });
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    std::atomic<bool> detachReturned{false};
    std::thread detacher([&] {
        CCompAccessGuard guard;
        m_pLeaf->configureCallback(ctChanged, nullptr);
        detachReturned = true;
    });
    // Waiting for the count proves that the detacher has reached its wait. Without this,
    // detachReturned could be false merely because that thread had not started yet.
    ASSERT_TRUE(waitUntil([&] { return callback.waitingDetacherCount() == 1; }));
    EXPECT_FALSE(detachReturned);
    gate.proceed.set_value();
    detacher.join();
    runner.join();
    EXPECT_TRUE(detachReturned);
    EXPECT_EQ(m_pLeaf->changedCallback(), nullptr);
    EXPECT_FALSE(callback.isAttachedTo(m_pLeaf));
    g_pGate = nullptr;
}

// Unlike a detach, a release during a run returns at once. One reference remains and the component
// keeps its slot until the run ends; only then is the slot emptied.
TEST_F(CCallbackTest, ReleaseFromAnotherThreadWhileRunningDeletesAtTheEndOfTheRun)
{
    Gate gate;
    g_pGate = &gate;
    auto* pCallback = new CCallbackComponentChanged(blockingChanged, nullptr, 0);
    m_pLeaf->attachCallback(pCallback);
    std::thread runner([&] {
        CCompAccessGuard guard;
        m_pLeaf->notifyChange(1, 0);
    });
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    {
        // What deleting through the handle does: drop the handle's reference, which does not wait.
        CCompAccessGuard guard;
        EXPECT_EQ(pCallback->release(), 1u);
        EXPECT_EQ(m_pLeaf->changedCallback(), pCallback);
    }
    // The guard's scope has ended by now. The runner needs the lock again to finish its
    // notification, so joining it with the lock held would block both threads.
    gate.proceed.set_value();
    runner.join();
    CCompAccessGuard guard;
    EXPECT_EQ(m_pLeaf->changedCallback(), nullptr);
    g_pGate = nullptr;
}

// A changed callback that blocks in its function until the gate opens, counts its destruction and, when told,
// calls the library from inside its function.
class CGatedCallback : public CCallbackComponentChanged
{
public:
    CGatedCallback(std::atomic<int>& destroyed, bool callsLibrary)
        : CCallbackComponentChanged(gated, nullptr, 0), m_destroyed(destroyed)
    {
        // Static because the callback function has no access to the object; the instance
        // constructed last decides for all of them.
        s_callsLibrary = callsLibrary;
    }
    ~CGatedCallback() override { ++m_destroyed; }
    CGatedCallback(const CGatedCallback&) = delete;
    CGatedCallback& operator=(const CGatedCallback&) = delete;

private:
    static void gated(HOBJ, void*)
    {
        blockingChanged(0, nullptr);
        // Runs after the gate has opened, while a detacher may still be waiting. Taking the lock
        // here succeeds only if that detacher has given it up completely.
        if (s_callsLibrary) {
            CCompAccessGuard guard;
            CPropListRegistry::instance().root();
        }
    }

    static inline bool s_callsLibrary = false;
    // Refers to the test's counter, which must outlive the callback so that the count can be read
    // after the object is gone.
    std::atomic<int>& m_destroyed;
};

// Fires the changed callback of *pLeaf in a thread of its own.
std::thread fireInThread(CComponent* pLeaf)
{
    // The caller has to join the returned thread, since destroying a joinable std::thread ends the
    // program.
    return std::thread([pLeaf] {
        CCompAccessGuard guard;
        pLeaf->notifyChange(1, 0);
    });
}

// Detaches the changed callback of *pComponent in a thread of its own, holding the lock lockLevels times.
std::thread detachInThread(CComponent* pComponent, std::atomic<int>& returned, int lockLevels = 1)
{
    // returned is captured by reference and must live until the join; the other values are copied
    // into the thread.
    return std::thread([pComponent, &returned, lockLevels] {
        for (int i = 0; i < lockLevels; ++i)
            CCompAccessLock::lock();
        pComponent->configureCallback(ctChanged, nullptr);
        ++returned;
        for (int i = 0; i < lockLevels; ++i)
            CCompAccessLock::unlock();
    });
}

// Both components share one callback, so a single run holds up two detaches. The end of that run
// must wake both waiting threads, not just one.
TEST_F(CCallbackTest, EveryConcurrentDetacherIsReleasedWhenTheRunEnds)
{
    Gate gate;
    g_pGate = &gate;
    std::atomic<int> destroyed{0};
    CGatedCallback callback(destroyed, false);
    CTestComponent& other = addLeaf(*m_pList, "y");
    m_pLeaf->attachCallback(&callback);
    other.attachCallback(&callback);
    std::thread runner = fireInThread(m_pLeaf);
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    std::atomic<int> returned{0};
    std::thread first = detachInThread(m_pLeaf, returned);
    std::thread second = detachInThread(&other, returned);
    ASSERT_TRUE(waitUntil([&] { return callback.waitingDetacherCount() == 2; }));
    EXPECT_EQ(returned, 0);
    gate.proceed.set_value();
    first.join();
    second.join();
    runner.join();
    EXPECT_EQ(returned, 2);
    EXPECT_EQ(callback.attachedCount(), 0u);
    g_pGate = nullptr;
}

// The detacher held the lock twice (an application bracket around a call) while the running function called the
// library: releasing only one level deadlocked both threads.
TEST_F(CCallbackTest, DetachGivesUpEveryLockLevelWhileItWaits)
{
    Gate gate;
    g_pGate = &gate;
    std::atomic<int> destroyed{0};
    // With true, the function calls the library after the gate opens and so needs the lock that
    // the detacher held.
    CGatedCallback callback(destroyed, true);
    m_pLeaf->attachCallback(&callback);
    std::thread runner = fireInThread(m_pLeaf);
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    std::atomic<int> returned{0};
    // Two lock levels: if one stayed held, the function could not finish, the detacher would go on
    // waiting for it, and the joins below would not return.
    std::thread detacher = detachInThread(m_pLeaf, returned, 2);
    ASSERT_TRUE(waitUntil([&] { return callback.waitingDetacherCount() == 1; }));
    gate.proceed.set_value();
    detacher.join();
    runner.join();
    EXPECT_EQ(returned, 1);
    g_pGate = nullptr;
}

// The handle is deleted while the function runs and another thread waits to detach: the object outlives both
// and is destroyed once, by the last of them (a use after free under the address sanitizer before).
TEST_F(CCallbackTest, DeletionDuringAWaitingDetachEndsTheObjectOnce)
{
    Gate gate;
    g_pGate = &gate;
    std::atomic<int> destroyed{0};
    // Created with new because the object ends through its reference count, not through a scope.
    auto* pCallback = new CGatedCallback(destroyed, false);
    CTestComponent& other = addLeaf(*m_pList, "y");
    m_pLeaf->attachCallback(pCallback);
    other.attachCallback(pCallback);
    std::thread runner = fireInThread(m_pLeaf);
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    std::atomic<int> returned{0};
    std::thread detacher = detachInThread(&other, returned);
    ASSERT_TRUE(waitUntil([&] { return pCallback->waitingDetacherCount() == 1; }));
    {
        CCompAccessGuard guard;
        // The result is above 0 because the run and the waiting detach still keep the object
        // alive.
        EXPECT_GT(pCallback->release(), 0u);
    }
    gate.proceed.set_value();
    detacher.join();
    runner.join();
    // Checked only after both joins, since either thread may be the last to let go of the object.
    EXPECT_EQ(destroyed, 1);
    CCompAccessGuard guard;
    EXPECT_EQ(m_pLeaf->changedCallback(), nullptr);
    EXPECT_EQ(other.changedCallback(), nullptr);
    g_pGate = nullptr;
}

// What the detaching callbacks below detach: the changed callback of this component.
CComponent* g_pDetachTarget = nullptr;
// Atomic because the test polls it while the thread that runs detachingTarget sets it.
std::atomic<bool> g_detachReturned{false};

void detachingTarget(HOBJ, void*)
{
    // The function is entered without the lock, so it takes the lock itself before it touches the
    // component.
    CCompAccessGuard guard;
    g_pDetachTarget->configureCallback(ctChanged, nullptr);
    g_detachReturned = true;
}

// Inside a run of another callback the detach returned at once while the function still ran in another thread.
TEST_F(CCallbackTest, DetachFromInsideAnotherCallbackWaitsForTheRunningFunction)
{
    Gate gate;
    g_pGate = &gate;
    // A global that SetUp does not reset, so each test that uses it clears it first.
    g_detachReturned = false;
    CCallbackComponentChanged running(blockingChanged, nullptr, 0);
    CCallbackComponentChanged detaching(detachingTarget, nullptr, 0);
    CTestComponent& other = addLeaf(*m_pList, "y");
    m_pLeaf->attachCallback(&running);
    other.attachCallback(&detaching);
    g_pDetachTarget = m_pLeaf;
    std::thread runner = fireInThread(m_pLeaf);
    ASSERT_EQ(gate.started.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    std::thread detacher = fireInThread(&other);
    // Ends on either outcome, so a detach that returns too early is reported at once instead of
    // after the deadline.
    ASSERT_TRUE(waitUntil([&] { return running.waitingDetacherCount() == 1 || g_detachReturned; }));
    EXPECT_FALSE(g_detachReturned) << "the detach did not wait for the run in the other thread";
    gate.proceed.set_value();
    detacher.join();
    runner.join();
    EXPECT_TRUE(g_detachReturned);
    EXPECT_FALSE(running.isAttachedTo(m_pLeaf));
    g_pGate = nullptr;
    g_pDetachTarget = nullptr;
}

// Two callbacks whose functions, running at the same time, detach each other: one of the two detaches must not
// wait, or both wait for ever.
struct MutualDetach
{
    CComponent* pTargetOfFirst{nullptr};
    CComponent* pTargetOfSecond{nullptr};
    std::promise<void> firstStarted;
    std::promise<void> secondStarted;
    // The futures come from the promises above, so the declaration order of these members matters.
    std::shared_future<void> firstFuture{firstStarted.get_future().share()};
    std::shared_future<void> secondFuture{secondStarted.get_future().share()};
    std::atomic<int> returned{0};
};
MutualDetach* g_pMutual = nullptr;

void detachAfterBothStarted(std::promise<void>& own, const std::shared_future<void>& other, CComponent* pTarget)
{
    // Each function reports its own start before it waits for the other. In the opposite order
    // both would wait until the deadline.
    own.set_value();
    // On a timeout the function returns without counting, which the test notices because returned
    // stays below 2.
    if (other.wait_for(kGenerousDeadline) != std::future_status::ready)
        return;
    CCompAccessGuard guard;
    pTarget->configureCallback(ctChanged, nullptr);
    ++g_pMutual->returned;
}

void firstDetaching(HOBJ, void*)
{
    detachAfterBothStarted(g_pMutual->firstStarted, g_pMutual->secondFuture, g_pMutual->pTargetOfFirst);
}

void secondDetaching(HOBJ, void*)
{
    detachAfterBothStarted(g_pMutual->secondStarted, g_pMutual->firstFuture, g_pMutual->pTargetOfSecond);
}

TEST_F(CCallbackTest, RunsDetachingEachOthersCallbackBothReturn)
{
    MutualDetach mutual;
    g_pMutual = &mutual;
    CCallbackComponentChanged first(firstDetaching, nullptr, 0);
    CCallbackComponentChanged second(secondDetaching, nullptr, 0);
    CTestComponent& other = addLeaf(*m_pList, "y");
    m_pLeaf->attachCallback(&first);
    other.attachCallback(&second);
    // The targets are crossed: the function of first detaches the callback of other, which is
    // second, and the function of second detaches first from the leaf.
    mutual.pTargetOfFirst = &other;
    mutual.pTargetOfSecond = m_pLeaf;
    std::thread a = fireInThread(m_pLeaf);
    std::thread b = fireInThread(&other);
    // Both joins return only if at least one of the two detaches did not wait for the other run.
    a.join();
    b.join();
    EXPECT_EQ(mutual.returned, 2);
    EXPECT_EQ(first.attachedCount(), 0u);
    EXPECT_EQ(second.attachedCount(), 0u);
    g_pMutual = nullptr;
}

void selfDetaching(HOBJ hObj, void*)
{
    CCompAccessGuard guard;
    // A handle holds the list in its upper bits and the entry in the lower 16: 0x10002 is entry 2
    // of list 1.
    CPropList* pList = CPropListRegistry::instance().list(hObj >> 16);
    pList->componentAt(static_cast<uint16_t>(hObj & 0xFFFF))->configureCallback(ctChanged, nullptr);
    ++g_changedSeen.calls;
}

// Notification, function and detach all share one thread here, so a detach that waited for the end
// of the run would wait for itself and never return.
TEST_F(CCallbackTest, DetachFromInsideItsOwnFunctionDoesNotWait)
{
    CCallbackComponentChanged callback(selfDetaching, nullptr, 0);
    m_pLeaf->attachCallback(&callback);
    CCompAccessGuard guard;
    m_pLeaf->notifyChange(1, 0);
    EXPECT_EQ(g_changedSeen.calls, 1);
    EXPECT_EQ(m_pLeaf->changedCallback(), nullptr);
}

} // namespace
} // namespace zv::test
