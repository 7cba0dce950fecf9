/*
 * Checks a reader-writer lock for its order of admission, its unlock codes and its exclusion of
 * others while a writer is inside. Each Holder thread takes the lock once, logs its name and stays
 * inside until the test calls leave, so the test decides when a holder departs. Before it starts
 * the next contender, a test waits for entry or polls waitingReaders and waitingWriters, which
 * fixes the order of arrival without sleeping. The last test gives up this control and lets eight
 * threads compete freely.
 */
#include "osAbstraction/CSingleWriteMultipleReadAccess.h"

#include "osAbstraction/CEvent.h"
#include "threadTestHelpers.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lock = zv::CSingleWriteMultipleReadAccess;
// Bounds each event wait in Holder, so waitEntered returns false when a thread is not admitted in
// time.
constexpr uint64_t kDeadlineMs = 20000;

// Records the order in which holders got the lock.
class EntryLog
{
public:
    void add(const std::string& who)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_entries.push_back(who);
    }
    // Returns a copy made under the mutex, so the caller can compare it while other threads still
    // add entries.
    std::vector<std::string> entries() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex; // guards m_entries
    std::vector<std::string> m_entries;
};

// One thread that takes the lock, reports entry, holds it until released and then leaves.
class Holder
{
public:
    // The thread keeps references to lock and log, so both must outlive this object; the tests
    // declare them first. It may still be blocked in lockWrite or lockRead when the constructor
    // returns.
    Holder(Lock& lock, EntryLog& log, std::string name, bool writer)
        : m_thread([this, &lock, &log, name = std::move(name), writer] {
              if (writer) {
                  lock.lockWrite();
              } else {
                  lock.lockRead();
              }
              // Logged while the lock is held and before m_entered is set, so the name is already
              // in the log when waitEntered returns true.
              log.add(name);
              m_entered.set();
              // The result is ignored, so the thread unlocks after the deadline even without a
              // release. This matters when a test stops early: holders are destroyed in reverse
              // order, and a blocked one is joined before the earlier holder it waits for gets its
              // release.
              m_release.waitFor(kDeadlineMs);
              m_unlockResult = lock.unlock();
          })
    {
    }
    // Has work to do only when leave was not called, as after a failed ASSERT. Destroying a
    // joinable std::thread would terminate the process.
    ~Holder()
    {
        if (m_thread.joinable()) {
            m_release.set();
            m_thread.join();
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool waitEntered() { return m_entered.waitFor(kDeadlineMs) == zv::kWaitSignalled; }
    bool hasEntered() { return m_entered.waitFor(0) == zv::kWaitSignalled; }
    // May be called once, since it joins the thread. The join also ensures that unlock has stored
    // its result before it is read.
    int leave()
    {
        m_release.set();
        m_thread.join();
        return m_unlockResult;
    }

private:
    zv::CEvent m_entered;
    zv::CEvent m_release;
    std::atomic<int> m_unlockResult{-1};
    std::thread m_thread; // last: starts after the events exist
};

// EXPECT_EQ is a macro and cannot take a braced list of names, so this builds a vector of the type
// that entries returns.
std::vector<std::string> order(std::initializer_list<const char*> names)
{
    return {names.begin(), names.end()};
}

TEST(CSingleWriteMultipleReadAccess, WaitingWriterGoesBeforeLaterReaders)
{
    Lock lock;
    EntryLog log;
    Holder r1(lock, log, "R1", false);
    ASSERT_TRUE(r1.waitEntered());
    Holder r2(lock, log, "R2", false);
    ASSERT_TRUE(r2.waitEntered());
    Holder w(lock, log, "W", true);
    ASSERT_TRUE(zv::test::waitUntil([&] { return lock.waitingWriters() == 1; }));
    Holder r3(lock, log, "R3", false);
    // Only readers hold the lock at this point, yet R3 has to queue because W is already waiting.
    ASSERT_TRUE(zv::test::waitUntil([&] { return lock.waitingReaders() == 1; }));

    EXPECT_EQ(r1.leave(), Lock::kUnlockedReader);
    // R2 is still inside, so the departure of R1 alone must not admit the writer.
    EXPECT_FALSE(w.hasEntered());
    EXPECT_EQ(r2.leave(), Lock::kUnlockedReader);
    ASSERT_TRUE(w.waitEntered());
    EXPECT_FALSE(r3.hasEntered());
    EXPECT_EQ(log.entries(), order({"R1", "R2", "W"}));

    EXPECT_EQ(w.leave(), Lock::kUnlockedWriter);
    ASSERT_TRUE(r3.waitEntered());
    EXPECT_EQ(r3.leave(), Lock::kUnlockedReader);
    EXPECT_EQ(log.entries(), order({"R1", "R2", "W", "R3"}));
}

TEST(CSingleWriteMultipleReadAccess, DepartingWriterAdmitsOneWriterThenAllWaitingReadersTogether)
{
    Lock lock;
    EntryLog log;
    // The test thread is the first writer itself, so the three holders below all have to queue.
    lock.lockWrite();
    Holder ra(lock, log, "Ra", false);
    Holder rb(lock, log, "Rb", false);
    ASSERT_TRUE(zv::test::waitUntil([&] { return lock.waitingReaders() == 2; }));
    Holder w2(lock, log, "W2", true);
    ASSERT_TRUE(zv::test::waitUntil([&] { return lock.waitingWriters() == 1; }));

    EXPECT_EQ(lock.unlock(), Lock::kUnlockedWriter);
    // Ra and Rb were queued first, but the waiting writer goes ahead of them and both must still
    // be waiting.
    ASSERT_TRUE(w2.waitEntered());
    EXPECT_EQ(lock.waitingReaders(), 2);
    EXPECT_EQ(w2.leave(), Lock::kUnlockedWriter);
    // Both readers inside at the same time: neither leaves before both have entered.
    ASSERT_TRUE(ra.waitEntered());
    ASSERT_TRUE(rb.waitEntered());
    EXPECT_EQ(lock.waitingReaders(), 0);
    EXPECT_EQ(ra.leave(), Lock::kUnlockedReader);
    EXPECT_EQ(rb.leave(), Lock::kUnlockedReader);
    // Only the first entry is checked: the two readers are admitted together and may log in either
    // order.
    EXPECT_EQ(log.entries().front(), "W2");
}

TEST(CSingleWriteMultipleReadAccess, UnlockOnAFreeLockReturnsZeroAndChangesNothing)
{
    Lock lock;
    EXPECT_EQ(lock.unlock(), Lock::kUnlockNotHeld);
    EXPECT_EQ(lock.lockWrite(), zv::kWaitSignalled);
    EXPECT_EQ(lock.unlock(), Lock::kUnlockedWriter);
    EXPECT_EQ(lock.unlock(), Lock::kUnlockNotHeld);
}

TEST(CSingleWriteMultipleReadAccess, ReadersShareTheLockWithoutWaiting)
{
    Lock lock;
    EXPECT_EQ(lock.lockRead(), zv::kWaitSignalled);
    // The same thread may take the read lock twice. Each lockRead counts, so two unlocks are
    // needed before the third finds the lock free.
    EXPECT_EQ(lock.lockRead(), zv::kWaitSignalled);
    EXPECT_EQ(lock.unlock(), Lock::kUnlockedReader);
    EXPECT_EQ(lock.unlock(), Lock::kUnlockedReader);
    EXPECT_EQ(lock.unlock(), Lock::kUnlockNotHeld);
}

// Many threads mixing reads and writes: a writer is always alone.
TEST(CSingleWriteMultipleReadAccess, WriterIsAlwaysAlone)
{
    Lock lock;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> violated{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // One turn in four writes. Adding t staggers the threads: at i = 0 threads 0 and 4
                // write while the other six read.
                if ((i + t) % 4 == 0) {
                    lock.lockWrite();
                    // Both counters change only while the lock is held, so a second writer or a
                    // counted reader here means that two holders overlapped.
                    if (++writers != 1 || readers.load() != 0) {
                        violated = true;
                    }
                    --writers;
                } else {
                    lock.lockRead();
                    ++readers;
                    // Other readers are allowed at the same time, so only the writer count is
                    // checked.
                    if (writers.load() != 0) {
                        violated = true;
                    }
                    --readers;
                }
                lock.unlock();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(violated.load());
    EXPECT_EQ(lock.unlock(), Lock::kUnlockNotHeld);
}

} // namespace
