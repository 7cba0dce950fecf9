// Change callbacks on properties the tests add: registration, notifications, teardown, and owners that end while
// notifications run.
#include "vexlorTestEnvironment.h"

#include "cCallLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexlortest {
namespace {

// Counts its notifications in *pCount and keeps the names and user data it was given.
class RecordingCallback : public va::ComponentCallback
{
public:
    // The user data goes to the base class, which hands it back to execute. The counter isn't
    // owned and must outlive the object.
    RecordingCallback(std::atomic<int>* pCount, void* pUserData = nullptr)
        : ComponentCallback(pUserData), m_pCount(pCount)
    {
    }
    // The call belongs in this destructor, not only in the base class: the mutex and vectors are
    // destroyed before the base destructor runs, and a notification still running would use them.
    ~RecordingCallback() override { endNotifications(); }
    void execute(va::Component& component, void* pUserData) override
    {
        {
            // Notifications may arrive on another thread than the one reading the results, so both
            // vectors are extended under one lock and keep matching indexes.
            std::scoped_lock lock(m_mutex);
            m_names.push_back(component.name());
            m_userData.push_back(pUserData);
        }
        // The count rises only after the entry is stored, so whoever sees the new count also finds
        // its name and user data.
        ++*m_pCount;
    }
    // Returns a copy made under the lock, so the caller can compare it while further notifications
    // arrive.
    std::vector<std::string> names() const
    {
        std::scoped_lock lock(m_mutex);
        return m_names;
    }
    std::vector<void*> userData() const
    {
        std::scoped_lock lock(m_mutex);
        return m_userData;
    }

private:
    std::atomic<int>* m_pCount;
    // Guards m_names and m_userData.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_names;
    std::vector<void*> m_userData;
};

// Ends its own object in its first notification.
class SelfEndingCallback : public va::ComponentCallback
{
public:
    explicit SelfEndingCallback(std::atomic<int>* pCount) : m_pCount(pCount) {}
    void execute(va::Component&, void*) override
    {
        // The count must come first, since m_pCount is gone once the object is deleted.
        ++*m_pCount;
        // Needs an object created with new that nobody else deletes. Nothing may touch a member
        // after this line.
        delete this;
    }

private:
    std::atomic<int>* m_pCount;
};

// Writes into a buffer of its own in every notification, for the time its owner allows: while it runs, another
// thread destroys the object.
class BufferWritingCallback : public va::ComponentCallback
{
public:
    // The three flags belong to the test and outlive the object, so the test can still read the
    // last one after destruction. The buffer holds 1 << 20, or 1,048,576, bytes.
    BufferWritingCallback(std::atomic<bool>* pHasEntered, std::atomic<bool>* pIsDestroying,
                          std::atomic<bool>* pHasFinished)
        : m_buffer(1 << 20), m_pHasEntered(pHasEntered), m_pIsDestroying(pIsDestroying), m_pHasFinished(pHasFinished)
    {
    }
    // The notification of another thread ends before the buffer goes.
    ~BufferWritingCallback() override { endNotifications(); }
    void execute(va::Component&, void*) override
    {
        *m_pHasEntered = true;
        // The limit of 10 seconds keeps a test that never sets the flag from hanging here.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*m_pIsDestroying && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        // Long enough for a destructor that does not wait to free the buffer meanwhile.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        // The index wraps at the buffer's size, so the writes stay in range however many fit into
        // the 50 milliseconds.
        for (size_t i = 0; std::chrono::steady_clock::now() < end; ++i)
            m_buffer[i % m_buffer.size()] = static_cast<uint8_t>(i);
        *m_pHasFinished = true;
    }

private:
    std::vector<uint8_t> m_buffer;
    std::atomic<bool>* m_pHasEntered;
    std::atomic<bool>* m_pIsDestroying;
    std::atomic<bool>* m_pHasFinished;
};

// Gives each test a list of its own on the test device and a counter at zero. The counter is a
// member of the fixture, so it outlives the callbacks that the test bodies create and that write
// to it through a plain pointer.
class ComponentCallbackTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hFixture = fixtureList(testDevice());
    }
    // Adds a new integer property to the fixture list on each call and returns an accessor for it,
    // so a test calls it once per name and keeps the result.
    va::PropertyI property(const char* name)
    {
        return va::PropertyI(static_cast<int>(addProperty(m_hFixture, name, tc::kTypeInt32)));
    }

    HOBJ m_hFixture = INVALID_ID;
    std::atomic<int> m_count{0};
};

TEST_F(ComponentCallbackTest, SecondRegistrationAndUnknownUnregistrationCallNothing)
{
    RecordingCallback callback(&m_count);
    const va::PropertyI watched = property("Watched");
    const va::PropertyI other = property("Other");
    const CCallRecording recording;
    EXPECT_TRUE(callback.registerComponent(watched));
    // The repeated registration is refused before it reaches the C library: the recorder still
    // counts one attach call afterwards. Likewise, the unregistrations that return false add no
    // detach call.
    EXPECT_FALSE(callback.registerComponent(watched));
    EXPECT_FALSE(callback.unregisterComponent(other));
    EXPECT_EQ(recording.callsOf("OBJ_AttachCallback").size(), 1u);
    EXPECT_TRUE(recording.callsOf("OBJ_DetachCallback").empty());
    EXPECT_TRUE(callback.unregisterComponent(watched));
    EXPECT_FALSE(callback.unregisterComponent(watched));
    EXPECT_EQ(recording.callsOf("OBJ_DetachCallback").size(), 1u);
}

TEST_F(ComponentCallbackTest, WriteOfAWatchedPropertyCallsExecuteWithTheComponentAndTheUserData)
{
    int tag = 0;
    RecordingCallback callback(&m_count, &tag);
    const va::PropertyI watched = property("Watched");
    const va::PropertyI unwatched = property("Unwatched");
    callback.registerComponent(watched);
    watched.write(5);
    // A write to a property that isn't registered must leave no trace, so the lists below hold
    // exactly one entry.
    unwatched.write(6);
    EXPECT_EQ(callback.names(), std::vector<std::string>{"Watched"});
    // The pointer is compared by address: execute receives the very pointer given to the
    // constructor.
    EXPECT_EQ(callback.userData(), std::vector<void*>{&tag});
    callback.unregisterComponent(watched);
    watched.write(7);
    EXPECT_EQ(m_count, 1);
}

TEST_F(ComponentCallbackTest, EndDetachesEveryRegisteredComponentInOrderThenDeletesTheCallback)
{
    auto pCallback = std::make_unique<RecordingCallback>(&m_count);
    std::vector<int> handles;
    for (const char* name : {"C", "A", "B"}) {
        const va::PropertyI watched = property(name);
        pCallback->registerComponent(watched);
        handles.push_back(watched.hObj());
    }
    // The expected order is ascending by handle, not the order of registration, so the collected
    // handles are sorted before comparing.
    std::sort(handles.begin(), handles.end());
    // Recording starts after the registrations, so the attach calls are left out and four calls
    // remain: three detaches, then the deletion.
    const CCallRecording recording;
    pCallback.reset();
    const std::vector<CCall> calls = recording.calls();
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].function, "OBJ_DetachCallback");
        EXPECT_EQ(calls[i].handle, handles[i]);
    }
    EXPECT_EQ(calls[3].function, "OBJ_DeleteCallback");
}

TEST_F(ComponentCallbackTest, ComponentOfARemovedListIsNotDetached)
{
    auto pCallback = std::make_unique<RecordingCallback>(&m_count);
    const HOBJ hDoomed = addList(m_hFixture, "Doomed");
    pCallback->registerComponent(va::PropertyI(static_cast<int>(addProperty(hDoomed, "Gone", tc::kTypeInt32))));
    const va::PropertyI kept = property("Kept");
    pCallback->registerComponent(kept);
    // Deleting the list takes the registered property "Gone" with it, while the callback still has
    // it on record. Ending the callback must skip that entry and detach only "Kept".
    zv::CComponentAccessor(hDoomed).deleteList();
    const CCallRecording recording;
    pCallback.reset();
    const std::vector<CCall> detaches = recording.callsOf("OBJ_DetachCallback");
    ASSERT_EQ(detaches.size(), 1u);
    EXPECT_EQ(detaches[0].handle, kept.hObj());
    EXPECT_EQ(recording.callsOf("OBJ_DeleteCallback").size(), 1u);
}

// A copy kept the C callback registered and its notifications called execute on the ended creator.
TEST_F(ComponentCallbackTest, CopyOutlivingItsCreatorIsNotifiedWithoutCallingIt)
{
    auto pCreator = std::make_unique<RecordingCallback>(&m_count);
    // Copying into the base type drops the derived part, so the copy has no counting execute of
    // its own. A rising count shows that the creator was called.
    const va::ComponentCallback copy = *pCreator;
    const va::PropertyI watched = property("Watched");
    // Registers through a further, temporary copy, since the named one is const. The registration
    // survives the end of that temporary, as the next write shows.
    va::ComponentCallback(copy).registerComponent(watched);
    watched.write(1);
    EXPECT_EQ(m_count, 1);
    // From here only the copy keeps the callback alive, and the write that follows must not reach
    // the destroyed creator.
    pCreator.reset();
    watched.write(2);
    EXPECT_EQ(m_count, 1);
}

TEST_F(ComponentCallbackTest, CreatorEndingWhileAnotherThreadWritesIsSafe)
{
    constexpr int kWrites = 200;
    auto pCreator = std::make_unique<RecordingCallback>(&m_count);
    const va::ComponentCallback copy = *pCreator;
    const va::PropertyI watched = property("Watched");
    va::ComponentCallback(copy).registerComponent(watched);
    // The barrier releases both threads together, so that the creator's end is likely to fall
    // among the 200 writes.
    std::barrier start(2);
    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kWrites; ++i)
            watched.write(i);
    });
    start.arrive_and_wait();
    pCreator.reset();
    writer.join();
    // How many writes are counted depends on timing, anything from 0 to 200, so only the upper
    // bound is fixed. What must hold is that a write after the end adds nothing.
    EXPECT_LE(m_count, kWrites);
    const int countAfterEnd = m_count;
    watched.write(-1);
    EXPECT_EQ(m_count, countAfterEnd);
}

// A notification on another thread runs while the object is destroyed: the destructor waits for it, so that the
// derived part it uses is still there (the sanitizers see a write into a freed buffer otherwise).
TEST_F(ComponentCallbackTest, DestructionWaitsForTheNotificationOfAnotherThread)
{
    std::atomic<bool> hasEntered{false};
    std::atomic<bool> isDestroying{false};
    std::atomic<bool> hasFinished{false};
    auto pCallback = std::make_unique<BufferWritingCallback>(&hasEntered, &isDestroying, &hasFinished);
    const va::PropertyI watched = property("Watched");
    pCallback->registerComponent(watched);
    std::thread writer([&] { watched.write(1); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!hasEntered && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    // A non-fatal check, because returning early would destroy a thread that is still joinable and
    // terminate the program.
    EXPECT_TRUE(hasEntered);
    // Must be set before the reset: the notification waits for it and only then starts its 50
    // milliseconds of writing, which places the writes alongside the destructor.
    isDestroying = true;
    pCallback.reset();
    // Has to be checked before the join. After the join the notification would have finished in
    // any case, and the check would no longer show that the destructor waited.
    EXPECT_TRUE(hasFinished);
    writer.join();
}

TEST_F(ComponentCallbackTest, ExecuteMayEndItsOwnObject)
{
    // A plain pointer is right here, as the object deletes itself in its first notification and a
    // smart pointer would delete it again.
    auto* pCallback = new SelfEndingCallback(&m_count);
    const va::PropertyI watched = property("Watched");
    pCallback->registerComponent(watched);
    watched.write(1);
    EXPECT_EQ(m_count, 1);
    watched.write(2);
    EXPECT_EQ(m_count, 1);
}

} // namespace
} // namespace vexlortest
