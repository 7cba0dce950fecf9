// GCC 12 at -O3 reports a false -Wrestrict inside std::string concatenation (GCC bug 105329); the pragma
// has to precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "base/textHelpers.h"
#include "capturingLogger.h"
#include "driverframework/CImageBuffer.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/driverResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// A device end that records the requests given back to it and runs a hook there.
class ReleaseRecordingHead : public TestDeviceHead
{
public:
    using TestDeviceHead::TestDeviceHead;
    // Records the request before the hook runs, so the call is listed whatever the hook does to
    // the request. It does not call the base class version.
    void ReleaseRequest(CProcHead& head) override
    {
        m_released.push_back(&head);
        if (m_onRelease) {
            m_onRelease(head);
        }
    }

    // In the order of the calls. The pointers serve to compare identities; the requests belong to
    // the driver.
    std::vector<CProcHead*> m_released;
    // Empty unless a test sets it. It runs in the middle of ProcHeadUnlock, which lets a test
    // change the request's state between two steps of the unlock.
    std::function<void(CProcHead&)> m_onRelease;
};

// Lets the tests see the free list, and corrupt it for the one case that needs it.
class RequestsTestDriver : public TestDriverWithHead<ReleaseRecordingHead>
{
public:
    using CDriver::m_freeRequests;
    using TestDriverWithHead::TestDriverWithHead;
};

// A test driver on device "S1" ("P2") that opens with four requests.
class CDriverRequestsTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_pDevice = makeTestDevice(m_hDeviceList);
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        // The tests count on the numbers 0 to 3 and on four free requests at the start.
        config.defaultRequestCount = 4;
        m_pDriver = std::make_unique<RequestsTestDriver>(*m_pDevice, config);
    }
    void TearDown() override
    {
        // The driver goes before the device it was built on.
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    HOBJ requestCountEntry() const
    {
        return TestDriver::entryOfList(m_pDriver->GetSystemList(), CDriver::kSystemRequestCount);
    }
    // As an application does: the system settings callback follows the write.
    void setRequestCount(int32_t count) { writeInt(requestCountEntry(), count); }
    HOBJ requestEntry(uint32_t index) const { return TestDriver::entryOfList(m_pDriver->GetRequestsList(), index); }
    // Walks the tree from index 0 to the first missing entry, independently of the driver's own
    // array. The tests compare both, so a request that exists on one side alone is noticed.
    std::vector<std::string> requestNames() const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; exists(requestEntry(i)); ++i) {
            names.push_back(nameOf(requestEntry(i)));
        }
        return names;
    }
    // Counts messages, not occurrences within one message. The messages are held in a local first,
    // so that both iterators belong to the same container even if the logger returns a copy.
    size_t messagesWith(const std::string& text) const
    {
        const auto messages = m_logger.messages();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.find(text) != std::string::npos;
        }));
    }
    // The line the driver logs after a change of the count; a test that finds it once knows that
    // the array was updated once.
    static std::string countLine(int count)
    {
        return "Current 'RequestCount' for device S1(P2): " + std::to_string(count) + ".";
    }
    // With -1 the driver picks the request that has been free the longest, otherwise the number
    // decides. An error code fails the expectation and the test goes on with whatever pointer the
    // driver left; an ERequest passes through to the caller.
    CProcHead* reserve(int32_t requestNr, int32_t state = CProcHead::rsWaiting)
    {
        CProcHead* pRequest = nullptr;
        EXPECT_EQ(m_pDriver->ReserveRequest(requestNr, pRequest, state), 0);
        return pRequest;
    }
    // A reserved request as the worker leaves it.
    static void makeReady(CProcHead& request)
    {
        // The second argument is the state the request must be in. Without kForceStateChange in
        // the third, a request that is not Waiting is refused.
        ASSERT_EQ(request.SetState(CProcHead::rsReady, CProcHead::rsWaiting, 0), 0);
    }
    // Pops until nothing is taken. Tests that count wake-ups call it right before the step they
    // look at, so that earlier items do not count.
    void drainControlQueue()
    {
        while (m_pDriver->GetControlQueue().pop(0) == CRQItemQueue::kPopTaken) {
        }
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<RequestsTestDriver> m_pDriver;
};

// ---- Request array ----

TEST_F(CDriverRequestsTest, FirstRunCreatesTheRequestsAndTheHiddenCurrentLayout)
{
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"Entry 0", "Entry 1", "Entry 2", "Entry 3"}));
    ASSERT_EQ(m_pDriver->GetRequestCount(), 4u);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        // Number, array index and list entry have to agree for each request, since a request is
        // later addressed by its number.
        EXPECT_EQ(m_pDriver->GetRequest(i)->GetRequestNr(), static_cast<int32_t>(i));
        EXPECT_EQ(m_pDriver->GetRequest(i)->GetRequestList(), requestEntry(i));
        EXPECT_EQ(m_pDriver->GetRequest(i)->GetState(), CProcHead::rsIdle);
    }
    EXPECT_EQ(messagesWith(countLine(4)), 1u);

    // The layout is a further request object, kept in the "Info" list and not in the array, so it
    // does not add to the four requests.
    const HOBJ hLayout = m_pDriver->GetInfoEntry(7);
    EXPECT_EQ(nameOf(hLayout), "CurrentRequestLayout");
    EXPECT_EQ(CComponentAccessor(hLayout).getStringParam(pidContentDescriptor),
              "This list will be updated whenever a request with an associated image request control object with "
              "'Mode' set to 'ircmUpdateBufferLayout' is send to the driver");
    EXPECT_TRUE(hasInvisibleFlag(hLayout));
    // Proves that the walk visited something; with an empty list the check inside would pass
    // without testing anything.
    size_t visited = 0;
    bool sawImage = false;
    ForEachComponent(queryParam(hLayout, pidFirstChild).value.hObj, [&](HOBJ hObj) {
        ++visited;
        // Stays true once "Image" was seen, whatever follows it in the walk.
        sawImage = sawImage || nameOf(hObj) == "Image";
        EXPECT_TRUE(hasInvisibleFlag(hObj)) << nameOf(hObj);
    });
    EXPECT_GT(visited, 10u);
    // The head's own list below it is hidden as well.
    EXPECT_TRUE(sawImage);
    ASSERT_NE(m_pDriver->GetCurrentRequestLayout(), nullptr);
    // A number no request of the array has, as those start at 0.
    EXPECT_EQ(m_pDriver->GetCurrentRequestLayout()->GetRequestNr(), -1);
    EXPECT_EQ(m_pDriver->GetCurrentRequestLayout()->GetRequestList(), hLayout);
    // The requests themselves stay visible.
    EXPECT_FALSE(hasInvisibleFlag(requestEntry(0)));
}

TEST_F(CDriverRequestsTest, GrowthAppendsAndKeepsTheRequestsThere)
{
    // The addresses before the growth. Code that holds a reserved request keeps its pointer, so
    // the growth must neither move nor recreate the objects.
    std::vector<CProcHead*> before;
    for (size_t i = 0; i < 4; ++i) {
        before.push_back(m_pDriver->GetRequest(i));
    }
    // Takes request 0 out of the pool, which leaves 1, 2 and 3 free during the growth.
    CProcHead* const pReserved = reserve(-1);
    const CProcHead* const pLayout = m_pDriver->GetCurrentRequestLayout();
    setRequestCount(6);
    EXPECT_EQ(requestNames(),
              (std::vector<std::string>{"Entry 0", "Entry 1", "Entry 2", "Entry 3", "Entry 4", "Entry 5"}));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m_pDriver->GetRequest(i), before[i]);
        EXPECT_EQ(before[i]->GetRequestList(), requestEntry(static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(m_pDriver->GetRequest(5)->GetRequestNr(), 5);
    EXPECT_EQ(m_pDriver->GetCurrentRequestLayout(), pLayout);
    EXPECT_EQ(messagesWith(countLine(6)), 1u);
    // The new ones join the pool behind the free ones; the reserved one stays out.
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 5u);
    EXPECT_EQ(pReserved->GetState(), CProcHead::rsWaiting);
    std::vector<int32_t> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(reserve(-1)->GetRequestNr());
    }
    // Request 0 is missing because it is still reserved; 4 and 5 come last because they were
    // appended.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(CDriverRequestsTest, ShrinkWhileARequestIsReservedRemovesNothing)
{
    setRequestCount(6);
    // One reserved request is enough to block the whole shrink, even though the numbers 2 to 5 are
    // all free.
    ASSERT_NE(reserve(1), nullptr);
    setRequestCount(2);
    EXPECT_EQ(requestNames().size(), 6u);
    EXPECT_EQ(m_pDriver->GetRequestCount(), 6u);
    // The write has put 2 into the entry, so the driver has to write the real count back for the
    // application to see it.
    EXPECT_EQ(readInt(requestCountEntry()), 6);
    EXPECT_EQ(messagesWith("UpdateRequestArray: Request count cannot be reduced as 1 requests are currently in use.\n"),
              1u);
    EXPECT_EQ(messagesWith(countLine(2)), 0u);
}

TEST_F(CDriverRequestsTest, ShrinkRemovesTheHighestNumbers)
{
    setRequestCount(6);
    // Kept to show that the shrink leaves the remaining objects in place and does not build new
    // ones.
    CProcHead* const pFirst = m_pDriver->GetRequest(0);
    CProcHead* const pSecond = m_pDriver->GetRequest(1);
    setRequestCount(2);
    EXPECT_EQ(requestNames(), (std::vector<std::string>{"Entry 0", "Entry 1"}));
    EXPECT_EQ(m_pDriver->GetRequestCount(), 2u);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 2u);
    EXPECT_EQ(m_pDriver->GetRequest(0), pFirst);
    EXPECT_EQ(m_pDriver->GetRequest(1), pSecond);
    EXPECT_EQ(messagesWith(countLine(2)), 1u);
    // The pool holds only what is left.
    EXPECT_EQ(reserve(-1), pFirst);
    EXPECT_EQ(reserve(-1), pSecond);
    CProcHead* pNone = nullptr;
    EXPECT_EQ(m_pDriver->ReserveRequest(-1, pNone, CProcHead::rsWaiting), kDevNoFreeRequestAvailable);
}

TEST_F(CDriverRequestsTest, SameCountChangesNothing)
{
    // Any additional message, whatever its text, would change this number.
    const size_t logged = m_logger.messages().size();
    // Called directly first, then through the write of an unchanged value: neither way may touch
    // the array or log. The one count line found is from the opening.
    m_pDriver->UpdateRequestArray();
    setRequestCount(4);
    EXPECT_EQ(messagesWith(countLine(4)), 1u);
    EXPECT_EQ(m_logger.messages().size(), logged);
    EXPECT_EQ(m_pDriver->GetRequestCount(), 4u);
}

// A free list that misses a head although it counts all of them must not make the shrink loop: one message with
// the two dumps, and the requests stay.
TEST_F(CDriverRequestsTest, InconsistentFreeListStopsTheShrinkAfterOneMessage)
{
    // Makes the list 0, 1, 2, 0: it still has four elements, as many as there are requests, but
    // request 3 is missing. The size alone therefore does not reveal the damage.
    CProcHead* const pLast = m_pDriver->m_freeRequests.back();
    m_pDriver->m_freeRequests.back() = m_pDriver->m_freeRequests.front();
    setRequestCount(2);
    // Repairs the list before the checks and before the fixture destroys the driver.
    m_pDriver->m_freeRequests.back() = pLast;
    EXPECT_EQ(messagesWith("UpdateRequestArray: A ProcHead that is deletable MUST be in the list of free ProcHeads!\n"),
              1u);
    // The dump names the addresses in the order of the array, each followed by a comma and a
    // blank, the last one included.
    std::string dump = "UpdateRequestArray: ProcHead dump: ";
    for (size_t i = 0; i < 4; ++i) {
        dump += sprintf("%p, ", static_cast<const void*>(m_pDriver->GetRequest(i)));
    }
    EXPECT_EQ(messagesWith(dump + "\n"), 1u);
    EXPECT_EQ(messagesWith("UpdateRequestArray: FREE ProcHead dump: "), 1u);
    EXPECT_EQ(m_pDriver->GetRequestCount(), 4u);
    EXPECT_EQ(requestNames().size(), 4u);
}

// ---- Request pool ----

TEST_F(CDriverRequestsTest, ReservationIsFirstInFirstOut)
{
    std::vector<CProcHead*> requests;
    // Empties the pool, so the reservations at the end can return nothing but the two requests
    // given back in between.
    for (int32_t expected = 0; expected < 4; ++expected) {
        requests.push_back(reserve(-1));
        ASSERT_NE(requests.back(), nullptr);
        EXPECT_EQ(requests.back()->GetRequestNr(), expected);
        EXPECT_EQ(requests.back()->GetState(), CProcHead::rsWaiting);
    }
    // Given back as 2 and then 0. The pool must return them in this order, which differs from the
    // order of their numbers.
    for (const size_t nr : {2u, 0u}) {
        // A request that is still Waiting cannot be unlocked.
        makeReady(*requests[nr]);
        EXPECT_EQ(m_pDriver->ProcHeadUnlock(*requests[nr], static_cast<int32_t>(nr)), 0);
        EXPECT_EQ(requests[nr]->GetState(), CProcHead::rsIdle);
    }
    EXPECT_EQ(reserve(-1), requests[2]);
    EXPECT_EQ(reserve(-1), requests[0]);
}

TEST_F(CDriverRequestsTest, EmptyPoolGives2118AndNoRequest)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(reserve(-1), nullptr);
    }
    // Clears what earlier calls left, so the pair compared below comes from this reservation.
    kelvaneSetLastError(0, "");
    // Starts with a valid pointer, because a null afterwards then proves that the driver cleared
    // it.
    CProcHead* pRequest = m_pDriver->GetRequest(0);
    EXPECT_EQ(m_pDriver->ReserveRequest(-1, pRequest, CProcHead::rsWaiting), kDevNoFreeRequestAvailable);
    EXPECT_EQ(pRequest, nullptr);
    EXPECT_EQ(threadLastError(),
              std::make_pair(kDevNoFreeRequestAvailable, std::string("There is currently no free request available")));
    pRequest = m_pDriver->GetRequest(0);
    // Request 2 is in use as well, but with an empty pool this is reported as no free request, by
    // return value and without an exception.
    EXPECT_EQ(m_pDriver->ReserveRequest(2, pRequest, CProcHead::rsWaiting), kDevNoFreeRequestAvailable);
    EXPECT_EQ(pRequest, nullptr);
}

// A request number that cannot be reserved while others are free, with the exception's code and
// text.
struct ReservationFailureCase
{
    const char* name;
    int32_t requestNr;
    int32_t code;
    const char* pText;
};

class ReserveRequestFailure : public CDriverRequestsTest, public ::testing::WithParamInterface<ReservationFailureCase>
{
};

TEST_P(ReserveRequestFailure, ThrowsAndKeepsThePool)
{
    // Leaves 0, 1 and 2 free. The pool must not be empty, as the driver would then return a code
    // before it looks at the number.
    ASSERT_NE(reserve(3), nullptr);
    CProcHead* pRequest = m_pDriver->GetRequest(0);
    // Caught by hand because code and text are compared, not just the type.
    try {
        m_pDriver->ReserveRequest(GetParam().requestNr, pRequest, CProcHead::rsWaiting);
        ADD_FAILURE() << "no exception";
    } catch (const ERequest& error) {
        EXPECT_EQ(error.getErrorCode(), GetParam().code);
        EXPECT_EQ(error.getErrorString(), GetParam().pText);
    }
    EXPECT_EQ(pRequest, nullptr);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 3u);
    // The oldest free request is still at the front, so the failed attempt did not disturb the
    // order either.
    EXPECT_EQ(reserve(-1)->GetRequestNr(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReserveRequestFailure,
                         ::testing::Values(ReservationFailureCase{"InUse", 3, kDevRequestAlreadyInUse,
                                                                  "Request 3 is already in use"},
                                           ReservationFailureCase{"FirstBeyondCount", 4, kDevInvalidRequestNumber,
                                                                  "Request number 4 is invalid"},
                                           ReservationFailureCase{"FarBeyondCount", 7, kDevInvalidRequestNumber,
                                                                  "Request number 7 is invalid"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A free request that is not Idle used to leave the pool for good in the state it was given.
TEST_F(CDriverRequestsTest, FreeRequestThatIsNotIdleStaysInThePool)
{
    CProcHead& request = *m_pDriver->GetRequest(2);
    // Forces the state without going through the pool: the request stays in the free list but is
    // Ready. Reserving it then fails at the change from Idle to Waiting.
    request.SetState(CProcHead::rsReady, CProcHead::rsIdle, CProcHead::kForceStateChange);
    CProcHead* pRequest = nullptr;
    try {
        m_pDriver->ReserveRequest(2, pRequest, CProcHead::rsWaiting);
        ADD_FAILURE() << "no exception";
    } catch (const ERequest& error) {
        EXPECT_EQ(error.getErrorCode(), kDevInternalError);
        EXPECT_EQ(error.getErrorString(), "Unexpected error while trying to modify the request state of request 2");
    }
    EXPECT_EQ(pRequest, nullptr);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 4u);
    // The failed reservation also has to bring the state back to Idle, otherwise the next one
    // would fail in the same way.
    EXPECT_EQ(request.GetState(), CProcHead::rsIdle);
    EXPECT_EQ(reserve(2), &request);
}

TEST_F(CDriverRequestsTest, EachUnlockOfAReadyRequestPostsOneWakeUp)
{
    CProcHead* const pFirst = reserve(1);
    CProcHead* const pSecond = reserve(3);
    // Whatever the opening and the two reservations may have queued is not to be counted.
    drainControlQueue();
    for (CProcHead* pRequest : {pFirst, pSecond}) {
        makeReady(*pRequest);
        EXPECT_EQ(m_pDriver->ProcHeadUnlock(*pRequest, pRequest->GetRequestNr()), 0);
    }
    CRQItemQueue& controlQueue = m_pDriver->GetControlQueue();
    ASSERT_EQ(controlQueue.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        CRQItem item;
        // A value that is not expected, so that the zero found later must come from the item taken
        // out of the queue.
        item.p0 = 99;
        ASSERT_EQ(controlQueue.pop(0, &item), CRQItemQueue::kPopTaken);
        EXPECT_EQ(item.function, CRQItem::qfWakeUp);
        // The combination of the ten values is 0 only if each of them is 0.
        EXPECT_EQ(item.p0 | item.p1 | item.p2 | item.p3 | item.p4 | item.p5 | item.p6 | item.p7 | item.p8 | item.p9,
                  0u);
    }
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 4u);
}

TEST_F(CDriverRequestsTest, SecondUnlockGives2115)
{
    CProcHead* const pRequest = reserve(2);
    makeReady(*pRequest);
    ASSERT_EQ(m_pDriver->ProcHeadUnlock(*pRequest, 2), 0);
    // Removes the wake-up of the successful unlock, so the size of 0 below shows that the refused
    // one posted nothing.
    drainControlQueue();
    EXPECT_EQ(m_pDriver->ProcHeadUnlock(*pRequest, 2), kDevRequestCantBeUnlocked);
    const std::string text = "requestNr 2 was already unlocked or is in use";
    EXPECT_EQ(threadLastError(), std::make_pair(kDevRequestCantBeUnlocked, text));
    // The leading 'E' is the kind of the message. The line is checked in two parts, its start and
    // its end, so what stands between the parentheses is left open.
    EXPECT_EQ(messagesWith("EProcHeadUnlock("), 1u);
    EXPECT_EQ(messagesWith("): " + text + ".\n"), 1u);
    EXPECT_EQ(m_pDriver->GetControlQueue().size(), 0u);
    // Listed once only.
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 4u);
}

TEST_F(CDriverRequestsTest, UnlockOfAQueuedRequestGives2115AndKeepsIt)
{
    // Stays in Waiting, as for a request the worker has not finished. The unlock must refuse it,
    // or the application could reserve it again while it is still in work.
    CProcHead* const pRequest = reserve(1);
    EXPECT_EQ(m_pDriver->ProcHeadUnlock(*pRequest, 1), kDevRequestCantBeUnlocked);
    EXPECT_EQ(pRequest->GetState(), CProcHead::rsWaiting);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 3u);
}

TEST_F(CDriverRequestsTest, ConfiguredRequestWithInvalidUserBufferStaysOutOfThePool)
{
    CProcHead* const pRequest = reserve(0, CProcHead::rsBeingConfigured);
    // Switches to the application's memory without giving an address or a size, which makes the
    // buffer description invalid.
    writeInt(pRequest->GetImageBuffer().GetEntry(CImageBuffer::eMemoryMode), CImageBuffer::kMemoryModeUser);
    EXPECT_EQ(m_pDriver->ProcHeadUnlock(*pRequest, 0), kDevRequestBufferInvalid);
    // The state is kept and the request stays reserved, so the pool cannot hand out a request
    // without a usable buffer.
    EXPECT_EQ(pRequest->GetState(), CProcHead::rsBeingConfigured);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 3u);
    // The description is checked before the device end is asked to give anything back.
    EXPECT_TRUE(m_pDriver->head().m_released.empty());
}

// The application's memory for one request, at a page boundary whatever "CaptureBufferAlignment" asks.
class CUserMemory
{
public:
    // Has to be a power of two, since data() uses kSize - 1 as a bit mask.
    static constexpr int32_t kSize = 4096;
    // Rounds the address up to the next multiple of 4096: 0x1010 plus 0xFFF is 0x200F, and
    // clearing the low twelve bits gives 0x2000. At most 4095 bytes are skipped, so kSize bytes
    // behind the result fit into the 8192 allocated.
    uint8_t* data()
    {
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m_memory.data()) + kSize - 1) &
                                          ~uintptr_t{kSize - 1});
    }

private:
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(2 * kSize);
};

// Reserves the request for configuration and writes the application's memory into its "Image" list, as
// ImageRequestConfigure and the application do.
CProcHead& beginConfiguration(RequestsTestDriver& driver, int32_t requestNr, uint8_t* pMemory, int32_t size)
{
    CProcHead* pRequest = nullptr;
    EXPECT_EQ(driver.ReserveRequest(requestNr, pRequest, CProcHead::rsBeingConfigured), 0);
    const CImageBuffer& image = pRequest->GetImageBuffer();
    writeInt(image.GetEntry(CImageBuffer::eMemoryMode), CImageBuffer::kMemoryModeUser);
    ZvValSlot slot{};
    // Passes the address itself and no data, so the driver can work on the application's memory
    // directly.
    slot.ptrVal = pMemory;
    ZvValBufferView view{3, 1, &slot};
    EXPECT_EQ(zvPropSetVal(image.GetEntry(CImageBuffer::eData), &view, 0, 1, nullptr, 0, 1), 0);
    writeInt(image.GetEntry(CImageBuffer::eSize), size);
    return *pRequest;
}

// One complete configuration, from the reservation to the unlock that builds the user buffer. A
// failing assertion leaves this helper but not the calling test.
void configureUserBuffer(RequestsTestDriver& driver, int32_t requestNr, uint8_t* pMemory, int32_t size)
{
    CProcHead& request = beginConfiguration(driver, requestNr, pMemory, size);
    ASSERT_EQ(driver.ProcHeadUnlock(request, requestNr), 0);
}

// Null both for a layout without a buffer and for a buffer of another kind, so one check covers
// presence and type.
const CUserSuppliedBuffer* userBufferOf(CProcHead& request)
{
    return dynamic_cast<const CUserSuppliedBuffer*>(request.GetCaptureLayout().GetBuffer());
}

TEST_F(CDriverRequestsTest, ConfiguredRequestRejoinsThePoolWithTheUserBuffer)
{
    CUserMemory memory;
    configureUserBuffer(*m_pDriver, 1, memory.data(), CUserMemory::kSize);
    CProcHead& request = *m_pDriver->GetRequest(1);
    EXPECT_EQ(request.GetState(), CProcHead::rsIdle);
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 4u);
    ASSERT_NE(userBufferOf(request), nullptr);
    EXPECT_EQ(userBufferOf(request)->GetUserPointer(), memory.data());
    // Before the first configuration the request holds no user buffer, so there is nothing for the
    // device end to give back.
    EXPECT_TRUE(m_pDriver->head().m_released.empty());
    drainControlQueue();

    // Configured again: the device end gives back what it holds, the old user buffer goes, the new one takes its
    // place. No wake-up for a configuration.
    const int buffersBefore = CBuffer::GetInstanceCount();
    // The same address with another size: the size of 2048 tells the new buffer object from the
    // old one.
    configureUserBuffer(*m_pDriver, 1, memory.data(), 2048);
    EXPECT_EQ(m_pDriver->head().m_released, (std::vector<CProcHead*>{&request}));
    ASSERT_NE(userBufferOf(request), nullptr);
    EXPECT_EQ(userBufferOf(request)->GetUserSize(), 2048u);
    // One buffer destroyed and one created leave the count as it was; a higher count would mean
    // that the old one is still alive.
    EXPECT_EQ(CBuffer::GetInstanceCount(), buffersBefore);
    EXPECT_EQ(m_pDriver->GetControlQueue().size(), 0u);
}

// A configured request whose change back to Idle fails (something else moved it on meanwhile) used to be reported
// as unlocked while it never rejoined the pool.
TEST_F(CDriverRequestsTest, ConfiguredRequestThatCannotBecomeIdleGives2115)
{
    CUserMemory memory;
    // The first configuration is needed for the hook: the device end is asked to release a request
    // when one user buffer replaces another.
    configureUserBuffer(*m_pDriver, 1, memory.data(), CUserMemory::kSize);
    CProcHead& request = beginConfiguration(*m_pDriver, 1, memory.data(), CUserMemory::kSize);
    // Moves the request to Waiting during the unlock. The later change from BeingConfigured to
    // Idle then no longer finds the state it expects and is refused.
    m_pDriver->head().m_onRelease = [](CProcHead& head) {
        head.SetState(CProcHead::rsWaiting, CProcHead::rsBeingConfigured, 0);
    };
    EXPECT_EQ(m_pDriver->ProcHeadUnlock(request, 1), kDevRequestCantBeUnlocked);
    EXPECT_EQ(threadLastError(),
              std::make_pair(kDevRequestCantBeUnlocked, std::string("requestNr 1 was already unlocked or is in use")));
    // The request is in use again and must not be listed as free as well.
    EXPECT_EQ(m_pDriver->GetFreeRequestCount(), 3u);
}

// ---- Installation into the application's memory ----

// Request 0 with the application's memory, and the layouts of the device end and of one stage.
class UserBufferInstallation : public CDriverRequestsTest
{
protected:
    void SetUp() override
    {
        CDriverRequestsTest::SetUp();
        // Goes through a whole configuration, so request 0 is Idle and in the pool with its user
        // buffer attached when the test begins.
        configureUserBuffer(*m_pDriver, 0, m_memory.data(), CUserMemory::kSize);
        m_pRequest = m_pDriver->GetRequest(0);
    }
    // Installs 64 x 8 pixels of one byte, 512 bytes, which fit into the application's 4096. The
    // pointer is passed by reference because the driver may redirect it to the request's capture
    // layout; the caller has to go on with the pointer it gets back.
    int install(CImageLayout2D*& pLayout)
    {
        return m_pDriver->InstallBuffer(*m_pRequest, pLayout, ibpfMono8, 64, 8, true, 0, 0, 0);
    }
    // False for a layout without a buffer. Compares the start addresses, so the image has to begin
    // exactly where the application's memory does.
    bool isInUserMemory(const CImageLayout2D* pLayout)
    {
        return pLayout->GetBuffer() && pLayout->GetBuffer()->GetBufferPointer() == m_memory.data();
    }

    // A member, so it outlives the driver, which TearDown destroys before the fixture's members
    // go.
    CUserMemory m_memory;
    CProcHead* m_pRequest = nullptr;
    CImageLayout2D m_deviceLayout{ibpfMono8};
    CImageLayout2D m_stageLayout{ibpfMono8};
};

TEST_F(UserBufferInstallation, LastNewImageStageWritesIntoTheUserBuffer)
{
    // Announces one later stage that produces a new image. The first installation uses this count
    // up, from 1 to 0, and takes a buffer of the driver's own; the second finds 0 and goes into
    // the user buffer.
    m_pRequest->AddIntermediateBuffers(1);
    CImageLayout2D* pCapture = &m_deviceLayout;
    install(pCapture);
    // Not redirected: the capture stays in the device end's layout, because its image is just the
    // input of the next stage.
    EXPECT_EQ(pCapture, &m_deviceLayout);
    EXPECT_FALSE(isInUserMemory(pCapture));
    ASSERT_NE(pCapture->GetBuffer(), nullptr);
    EXPECT_TRUE(pCapture->GetBuffer()->IsAutoDelete());
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 0u);
    EXPECT_FALSE(m_pRequest->IsCopiedToUserBuffer());

    CImageLayout2D* pOutput = &m_stageLayout;
    install(pOutput);
    EXPECT_EQ(pOutput, &m_pRequest->GetCaptureLayout());
    EXPECT_TRUE(isInUserMemory(pOutput));
    EXPECT_TRUE(m_pRequest->IsCopiedToUserBuffer());
    // The application owns this memory, so the buffer must not vanish with its last release.
    EXPECT_FALSE(pOutput->GetBuffer()->IsAutoDelete());
    // The stage's own layout was replaced by the request's and never received a buffer.
    EXPECT_EQ(m_stageLayout.GetBuffer(), nullptr);
    EXPECT_EQ(messagesWith("InstallBuffer: Internal error"), 0u);
}

TEST_F(UserBufferInstallation, WithoutNewImageStageTheCaptureGoesIntoTheUserBuffer)
{
    // The device end's own buffer from an earlier image is given back when the user buffer takes over.
    m_pDriver->InstallBuffer_Prologue(&m_deviceLayout, ibpfMono8, 64, 8, true, 0, 0, 0, true, nullptr);
    CImageLayout2D* pCapture = &m_deviceLayout;
    install(pCapture);
    EXPECT_EQ(pCapture, &m_pRequest->GetCaptureLayout());
    EXPECT_TRUE(isInUserMemory(pCapture));
    // Without this release the device end would keep 512 bytes that nothing writes to any more.
    EXPECT_EQ(m_deviceLayout.GetBuffer(), nullptr);
    EXPECT_TRUE(m_pRequest->IsCopiedToUserBuffer());
}

TEST_F(UserBufferInstallation, SecondInstallationInOneAcquisitionIsLoggedAndProceeds)
{
    // No intermediate buffer was announced, so this first installation already takes the user
    // buffer and sets the flag that the second one runs into.
    CImageLayout2D* pCapture = &m_deviceLayout;
    install(pCapture);
    CImageLayout2D* pOutput = &m_stageLayout;
    // The second installation overwrites what the first stage stored there. It is still carried
    // out and redirected to the same layout, so the error shows up in the log and not in the
    // result.
    EXPECT_EQ(install(pOutput), 0);
    EXPECT_EQ(pOutput, &m_pRequest->GetCaptureLayout());
    EXPECT_TRUE(isInUserMemory(pOutput));
    EXPECT_EQ(messagesWith("EInstallBuffer: Internal error: The driver tried to install a user supplied buffer more "
                           "than once for the current acquisition into request number 0.\n"),
              1u);
}

// The application's memory is too small for the image: nothing new stays attached and the user buffer is kept
// without a lock (one used to stay behind, which no release followed).
TEST_F(UserBufferInstallation, ThrowingSizingLeavesNoNewBufferAttached)
{
    const int buffersBefore = CBuffer::GetInstanceCount();
    const int locksBefore = m_pRequest->GetCaptureLayout().GetBuffer()->GetLockCount();
    CImageLayout2D* pCapture = &m_deviceLayout;
    // 128 x 64 pixels of one byte need 8192 bytes, twice what the application supplied.
    EXPECT_THROW(m_pDriver->InstallBuffer(*m_pRequest, pCapture, ibpfMono8, 128, 64, true, 0, 0, 0),
                 EMaxBufferSizeExceeded);
    EXPECT_EQ(m_deviceLayout.GetBuffer(), nullptr);
    ASSERT_NE(userBufferOf(*m_pRequest), nullptr);
    // The user buffer has to survive the failure, as the request may be used again with a smaller
    // image.
    EXPECT_EQ(userBufferOf(*m_pRequest)->GetUserPointer(), m_memory.data());
    EXPECT_EQ(userBufferOf(*m_pRequest)->GetLockCount(), locksBefore);
    EXPECT_EQ(CBuffer::GetInstanceCount(), buffersBefore);
}

TEST_F(UserBufferInstallation, FlagAndCountAreClearedWhenTheRequestIsBoundForANewImage)
{
    CImageLayout2D* pCapture = &m_deviceLayout;
    install(pCapture);
    // Added after the installation on purpose: before it, the count would have sent the image into
    // a buffer of the driver's own, and the flag to be cleared would not have been set.
    m_pRequest->AddIntermediateBuffers(2);
    m_pRequest->BindRequestControl(TestDriver::entryOfList(m_pDriver->GetRequestControlsList(), 0));
    // Both values belong to one image. If they were left over, the next first installation would
    // be logged as a second one or would miss the user buffer.
    m_pRequest->UpdateRequestControlBinding();
    EXPECT_FALSE(m_pRequest->IsCopiedToUserBuffer());
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 0u);
}

} // namespace
} // namespace zv::test
