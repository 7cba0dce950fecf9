/*
 * Checks what the driver's image request calls and its list-creating calls answer, above all when
 * they refuse. Calls go in through the fixture's helpers or straight to the static entry points,
 * which get a hand-built user record holding the driver's pointer plus an array of call records.
 * Where no delivery is needed, the driver is opened without its worker thread, so queue sizes,
 * request states and the free count stand still and can be compared exactly. Tests that need a
 * delivery run the worker and wait or poll for its effect. A refusal is judged by its return code,
 * by the last error, and by the queues, pool or lists being left as they were.
 */
#include "driverframework/CDriver.h"

#include "imageRequestFixture.h"

#include "driverframework/driverResultCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using CDriverImageRequestsTest = ImageRequestTest<DeliveringTestHead>;

// One row of the refusal table: a method, its arguments, and what the caller must see afterwards.
struct MethodFailureCase
{
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    TImageRequestMethod method;
    // Each number becomes one integer record, in this order. For the wait method the second number
    // is the queue index, so {0, 1} asks for queue 1.
    std::vector<int> arguments;
    int64_t result;
    // The last error text begins with this; null: the last error stays as it was.
    const char* pLastErrorStart;
};

class CDriverImageRequestFailure : public CDriverImageRequestsTest,
                                   public ::testing::WithParamInterface<MethodFailureCase>
{
};

// Runs one row against a freshly opened driver and checks that the refusal left no trace in the
// queue or in the pool.
TEST_P(CDriverImageRequestFailure, AnswersWithItsCodeAndText)
{
    // Without the worker: nothing moves while the method runs.
    open(false);
    std::vector<ParamRecord> records;
    for (const int argument : GetParam().arguments) {
        records.push_back(intRecord(argument));
    }
    // A marker that no row expects as its own error. Without it, a method that leaves the last
    // error alone could not be told from one that sets it.
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(call(GetParam().method, records), GetParam().result);
    const auto [code, text] = lastError();
    if (GetParam().pLastErrorStart) {
        EXPECT_EQ(code, GetParam().result);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. The rows for missing controls rely on it, because more text may follow "An
        // exception occurred: ".
        EXPECT_EQ(text.rfind(GetParam().pLastErrorStart, 0), 0U) << text;
    } else {
        // The marker survived: an empty queue is reported through the return value alone.
        EXPECT_EQ(code, -1);
        EXPECT_EQ(text, "before");
    }
    // A refused call must not keep a request. If one were taken and not given back, the free count
    // would be one short even though the queue is empty.
    EXPECT_EQ(driver().GetRequestQueue().size(), 0U);
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
}

// The rows sit on the edges of the valid ranges: with one result queue, index 1 and -1 are the
// nearest wrong ones, and with requests 0 to 3, number 4 is the first beyond the end.
INSTANTIATE_TEST_SUITE_P(
    Methods, CDriverImageRequestFailure,
    ::testing::Values(
        MethodFailureCase{"WaitForOnAnEmptyQueue", imWaitFor, {0, 0}, kDevWaitForRequestFailed, nullptr},
        MethodFailureCase{"WaitForQueueBeyondTheCount",
                          imWaitFor,
                          {0, 1},
                          kDmrInvalidQueueSelection,
                          "Queue index 1 is invalid. There are 1 queues available for this operation"},
        MethodFailureCase{"WaitForNegativeQueue",
                          imWaitFor,
                          {0, -1},
                          kDmrInvalidQueueSelection,
                          "Queue index -1 is invalid. There are 1 queues available for this operation"},
        MethodFailureCase{"CountOfQueueBeyondTheCount",
                          imResultQueueElementCount,
                          {1},
                          kDmrInvalidQueueSelection,
                          "Queue index 1 is invalid. There are 1 queues available for this operation"},
        MethodFailureCase{"CountOfNegativeQueue",
                          imResultQueueElementCount,
                          {-1},
                          kDmrInvalidQueueSelection,
                          "Queue index -1 is invalid. There are 1 queues available for this operation"},
        MethodFailureCase{
            "UnlockOfTheRequestCount", imUnlock, {4}, kDevInvalidRequestNumber, "Request number 4 is invalid"},
        MethodFailureCase{"UnlockOfMinusOne", imUnlock, {-1}, kDevInvalidRequestNumber, "Request number -1 is invalid"},
        MethodFailureCase{"UnlockOfAnIdleRequest",
                          imUnlock,
                          {2},
                          kDevRequestCantBeUnlocked,
                          "requestNr 2 was already unlocked or is in use"},
        // The tree's codes for an entry that does not exist and for no component at all.
        MethodFailureCase{"SingleOfAMissingControl", imSingle, {7}, -2021, "RequestControl 7. An exception occurred: "},
        MethodFailureCase{
            "SingleOfANegativeControl", imSingle, {-1}, -2020, "RequestControl -1. An exception occurred: "},
        MethodFailureCase{"ResetWithTheWorkerStopped",
                          imReset,
                          {0, 0},
                          kDmrInternalError,
                          "The driver main worker thread is not running thus waiting for work to get done here does "
                          "not make sense"},
        MethodFailureCase{"ConfigureOfANumberBeyondTheCount",
                          imConfigure,
                          {7},
                          kDevInvalidRequestNumber,
                          "Exception caught while processing request number 7: Request number 7 is invalid(-2116)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Drains the pool and asks once more. The refused call must neither grow the queue nor disturb a
// request that is already waiting.
TEST_F(CDriverImageRequestsTest, SingleWithoutAFreeRequestQueuesNothing)
{
    // With the worker running, requests would leave the queue and the size check at the end would
    // depend on timing.
    open(false);
    // On a fresh driver the requests are handed out in ascending order, so the answer equals the
    // loop counter.
    for (int64_t requestNr = 0; requestNr < static_cast<int64_t>(kRequestCount); ++requestNr) {
        EXPECT_EQ(single(), requestNr);
    }
    EXPECT_EQ(single(), kDevNoFreeRequestAvailable);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{kDevNoFreeRequestAvailable,
                                                            "There is currently no free request available"}));
    EXPECT_EQ(driver().GetRequestQueue().size(), kRequestCount);
    EXPECT_EQ(stateOf(3), "Waiting");
}

// In this control mode a single call prepares the layout request instead of queuing one from the
// pool.
TEST_F(CDriverImageRequestsTest, UpdateBufferLayoutQueuesNothingAndDescribesTheLayout)
{
    open(false);
    writeValueInt(baseControlEntry(CDriver::kRequestCtrlMode), 4);
    // The 0 here does not mean that request 0 was taken; the empty queue and the full free count
    // below show that none was.
    EXPECT_EQ(single(), 0);
    EXPECT_EQ(driver().GetRequestQueue().size(), 0U);
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
    CProcHead* const pLayout = driver().GetCurrentRequestLayout();
    // Stops the test on null, because the next line dereferences the pointer.
    ASSERT_NE(pLayout, nullptr);
    const CComponentAccessor image(entryIn(pLayout->GetRequestList(), kImageIndex));
    EXPECT_EQ(valueInt(image.findComponent("Width", 0, 0)), DeliveringTestHead::kWidth);
    EXPECT_EQ(valueInt(image.findComponent("Height", 0, 0)), DeliveringTestHead::kHeight);
    EXPECT_EQ(valueText(image.findComponent("PixelFormat", 0, 0)), "Mono8");
}

// The count covers finished requests not yet fetched. Two deliveries give 2, and fetching one with
// a wait lowers it to 1 even though that request has not been unlocked.
TEST_F(CDriverImageRequestsTest, ElementCountCountsWhatWaits)
{
    open();
    ASSERT_EQ(single(), 0);
    ASSERT_EQ(single(), 1);
    // Delivery happens on the worker's thread, so the count is polled; reading it once right after
    // the calls could still give 0 or 1.
    EXPECT_TRUE(waitUntil([&] { return elementCount(0) == 2; }));
    EXPECT_EQ(waitFor(0), 0);
    EXPECT_EQ(elementCount(0), 1);
}

// Follows a request that is reserved for configuring and never queued: it leaves the pool at once,
// and unlocking is enough to return it.
TEST_F(CDriverImageRequestsTest, ConfiguredRequestGoesBackThroughUnlock)
{
    open(false);
    // With -1 the driver picks the request itself, here the first one, and answers its number.
    EXPECT_EQ(call(imConfigure, {intRecord(-1)}), 0);
    EXPECT_EQ(stateOf(0), "BeingConfigured");
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount - 1);
    // Naming the same request again is refused because it is no longer idle.
    EXPECT_EQ(call(imConfigure, {intRecord(0)}), kDevRequestAlreadyInUse);
    EXPECT_EQ(unlock(0), 0);
    EXPECT_EQ(stateOf(0), "Idle");
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
}

TEST_F(CDriverImageRequestsTest, GetInstanceAnswersTheDriver)
{
    open(false);
    // The expected address is narrowed to int before the comparison, as the method's answer is; a
    // full 64-bit address would not match.
    EXPECT_EQ(call(imGetInstance, {}), static_cast<int>(reinterpret_cast<intptr_t>(&driver())));
    ParamRecord notAPointer{};
    notAPointer.type = prtInt;
    // A user record of the wrong type gives 0 here, not an error code as with the request methods
    // further down.
    EXPECT_EQ(CDriver::DriverGetInstance(INVALID_ID, INVALID_ID, &notAPointer, 1, nullptr, 0), 0);
}

// ---- "CreateRequestControl@iss" ----

TEST_F(CDriverImageRequestsTest, CreateRequestControlThroughTheTreeAnswersZero)
{
    open(false);
    // With two records there is no place for a handle, so success is a plain 0 and the new list
    // has to be looked up by its name.
    EXPECT_EQ(call(imCreateRequestControl, {textRecord("Second"), textRecord("Base")}), 0);
    const HOBJ hControl = CComponentAccessor(driver().GetRequestControlsList()).findComponent("Second", 0, 0);
    ASSERT_NE(hControl, INVALID_ID);
    EXPECT_EQ(valueText(entryIn(hControl, CDriver::kRequestCtrlMode)), "Manual");
}

// The two "@iss" methods that create a list from a source list by name.
struct CreateMethod
{
    // The static function under test: the first record array carries the driver, the second the
    // names.
    int (*pEntry)(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t);
    // Getter of the list in which the new entry must appear, called through the member pointer on
    // the driver at hand.
    HOBJ (CDriver::*pList)() const;
    // Text by which the log message of a failed call is found.
    const char* pFunction;
    // Goes into the expected error text, and its first letter selects the test name.
    const char* pWhat;
};

constexpr CreateMethod kCreateRequestControl{&CDriver::DriverCreateRequestControl, &CDriver::GetRequestControlsList,
                                             "DriverCreateRequestControl(", "request control"};
constexpr CreateMethod kCreateSetting{&CDriver::DriverCreateSetting, &CDriver::GetSettingsList,
                                      "DriverCreateSetting(", "setting"};

class CDriverCreateList : public CDriverImageRequestsTest, public ::testing::WithParamInterface<CreateMethod>
{
protected:
    // Calls the entry point directly with the driver as user record. The records are taken by
    // non-const reference because the call may write the new handle into the third one.
    int create(std::vector<ParamRecord>& records)
    {
        ParamRecord self{};
        self.type = prtPointer;
        self.value.ptrRep = &driver();
        return GetParam().pEntry(INVALID_ID, INVALID_ID, &self, 1, records.data(), records.size());
    }

    // Answers INVALID_ID when the list has no entry of that name.
    HOBJ find(const char* pName) { return CComponentAccessor((driver().*GetParam().pList)()).findComponent(pName, 0, 0); }
};

// The third record is optional output: if present it receives the handle, if absent the list is
// still created.
TEST_P(CDriverCreateList, ThreeRecordsGiveTheHandleTwoOnlyZero)
{
    open(false);
    // The last record starts as an integer, so the change of its type to a handle proves that the
    // call wrote it.
    std::vector<ParamRecord> records = {textRecord("Third"), textRecord("Base"), intRecord(0)};
    EXPECT_EQ(create(records), 0);
    EXPECT_EQ(records[2].type, prtHandle);
    EXPECT_EQ(records[2].value.hObj, find("Third"));
    EXPECT_NE(find("Third"), INVALID_ID);
    std::vector<ParamRecord> two = {textRecord("Fourth"), textRecord("Base")};
    EXPECT_EQ(create(two), 0);
    EXPECT_NE(find("Fourth"), INVALID_ID);
}

// The kind itself cannot serve as a test name since "request control" contains a space. Only
// "setting" starts with an s, so one letter is enough to choose.
INSTANTIATE_TEST_SUITE_P(Methods, CDriverCreateList, ::testing::Values(kCreateRequestControl, kCreateSetting),
                         [](const auto& info) { return std::string(info.param.pWhat[0] == 's' ? "Setting" : "RequestControl"); });

// One refused creation: the method, the two names it gets, and the expected code and error text.
// Either name may be null, which is a different case from an empty one.
struct CreateFailureCase
{
    const char* name;
    CreateMethod method;
    const char* pName;
    const char* pSourceName;
    int result;
    // Empty: the text of the source list's kind follows "The name of the source ".
    const char* pLastErrorStart;
};

class CDriverCreateListFailure : public CDriverImageRequestsTest,
                                 public ::testing::WithParamInterface<CreateFailureCase>
{
};

// A refused creation must set the last error, log once and leave the lookup of "New" unchanged.
TEST_P(CDriverCreateListFailure, CreatesNothing)
{
    open(false);
    const CreateMethod& method = GetParam().method;
    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = &driver();
    std::vector<ParamRecord> records = {textRecord(GetParam().pName), textRecord(GetParam().pSourceName)};
    const HOBJ hList = (driver().*method.pList)();
    // Taken before the call, so the same lookup afterwards shows whether an entry appeared.
    const int64_t before = CComponentAccessor(hList).findComponent("New", 0, 0);
    EXPECT_EQ(method.pEntry(INVALID_ID, INVALID_ID, &self, 1, records.data(), records.size()), GetParam().result);
    const auto [code, text] = lastError();
    EXPECT_EQ(code, GetParam().result);
    // A null start selects the text built from the method's kind, for example "The name of the
    // source setting must be specified". A start of "" is a prefix of everything, so those rows
    // check the code but accept any text.
    const std::string start = GetParam().pLastErrorStart
                                  ? std::string(GetParam().pLastErrorStart)
                                  : std::string("The name of the source ") + method.pWhat + " must be specified";
    EXPECT_EQ(text.rfind(start, 0), 0U) << text;
    EXPECT_EQ(CComponentAccessor(hList).findComponent("New", 0, 0), before);
    // Exactly one message: a failure logged twice on its way out would fail here as well.
    EXPECT_EQ(messagesWith(method.pFunction).size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CDriverCreateListFailure,
    ::testing::Values(
        CreateFailureCase{"EmptySource", kCreateRequestControl, "New", "", kDevInputParamInvalid, nullptr},
        CreateFailureCase{"NullName", kCreateRequestControl, nullptr, "Base", kDevInputParamInvalid,
                          "At least one input parameter is invalid(unassigned): "},
        CreateFailureCase{"NullSource", kCreateRequestControl, "New", nullptr, kDevInputParamInvalid,
                          "At least one input parameter is invalid(unassigned): "},
        // The tree's code for a name it does not find.
        CreateFailureCase{"UnknownSource", kCreateRequestControl, "New", "Nowhere", -2019, ""},
        CreateFailureCase{"SettingEmptySource", kCreateSetting, "New", "", kDevInputParamInvalid, nullptr},
        CreateFailureCase{"SettingNullName", kCreateSetting, nullptr, "Base", kDevInputParamInvalid,
                          "At least one input parameter is invalid(unassigned): "},
        CreateFailureCase{"SettingUnknownSource", kCreateSetting, "New", "Nowhere", -2019, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Call records ----

using EntryPoint = int (*)(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t);

// Pairs an entry point with the smallest number of call records it accepts.
struct ImageRequestEntryPointCase
{
    const char* name;
    EntryPoint pFunction;
    // Call records the method needs.
    size_t need;
};

class CDriverImageRequestRecords : public CDriverImageRequestsTest,
                                   public ::testing::WithParamInterface<ImageRequestEntryPointCase>
{
};

// Passes one record fewer than needed, then enough records with a wrong user record, and expects a
// different code for each.
TEST_P(CDriverImageRequestRecords, TooFewCallRecordsAreRefused)
{
    open(false);
    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = &driver();
    // Never read: the record count says they were not passed.
    std::vector<ParamRecord> records(GetParam().need, intRecord(0));
    const size_t given = GetParam().need - 1;
    // A method that needs one record gets a null array with count 0; one that needs two gets the
    // array with count 1. Both shapes of a short call are covered this way.
    EXPECT_EQ(GetParam().pFunction(INVALID_ID, INVALID_ID, &self, 1, given ? records.data() : nullptr, given),
              kDevWrongInputParamCount);
    // For the wait method this gives "Invalid parameter count(got: 1, need: 2)".
    const std::string text =
        "Invalid parameter count(got: " + std::to_string(given) + ", need: " + std::to_string(GetParam().need) + ")";
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{kDevWrongInputParamCount, text}));
    EXPECT_EQ(messagesWith(text).size(), 1U);
    // A user record that is no pointer comes first.
    ParamRecord notAPointer{};
    // The call records are complete this time, so the wrong type of the user record is the only
    // reason left to refuse.
    notAPointer.type = prtInt;
    notAPointer.value.intRep = 1;
    EXPECT_EQ(GetParam().pFunction(INVALID_ID, INVALID_ID, &notAPointer, 1, records.data(), records.size()),
              kDevHandleInvalid);
    EXPECT_EQ(driver().GetRequestQueue().size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CDriverImageRequestRecords,
    ::testing::Values(ImageRequestEntryPointCase{"Single", &CDriver::DriverImageRequestSingle, 1},
                      ImageRequestEntryPointCase{"Unlock", &CDriver::DriverImageRequestUnlock, 1},
                      ImageRequestEntryPointCase{"Configure", &CDriver::DriverImageRequestConfigure, 1},
                      ImageRequestEntryPointCase{"ResultQueueElementCount",
                                                 &CDriver::DriverImageRequestResultQueueElementCount, 1},
                      ImageRequestEntryPointCase{"WaitFor", &CDriver::DriverImageRequestWaitFor, 2},
                      ImageRequestEntryPointCase{"Reset", &CDriver::DriverImageRequestReset, 2},
                      ImageRequestEntryPointCase{"CreateRequestControl", &CDriver::DriverCreateRequestControl, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts the worker by hand, changes its priority entry while it runs, and lets a request travel
// to show that the thread still works.
TEST_F(CDriverImageRequestsTest, WorkerStartsAndRunsWhateverPriorityIsAllowed)
{
    open(false);
    EXPECT_EQ(driver().StartWorkerThread(), 0);
    EXPECT_TRUE(driver().IsWorkerRunning());
    writeValueInt(entryIn(driver().GetSystemList(), CDriver::kSystemWorkerPriority), 6);
    EXPECT_EQ(single(), 0);
    EXPECT_EQ(waitFor(5000), 0);
}

// A device end that keeps a request past the reset's wait: the caller is told, and the reset ends when the
// request comes back.
using CDriverImageRequestsHoldTest = ImageRequestTest<HoldingTestHead>;

TEST_F(CDriverImageRequestsHoldTest, ResetGivesUpAfterItsWaitAndEndsWhenTheRequestComesBack)
{
    open();
    // Keeps the test short; the number also appears in the error text checked below.
    driver().SetResetWait(50);
    ASSERT_EQ(single(), 0);
    // The request must already be with the device end. One still waiting in the queue could be
    // taken back at once, and the reset would have nothing to wait for.
    ASSERT_TRUE(head().waitForHeld(1));
    EXPECT_EQ(reset(), kDmrTimeout);
    EXPECT_EQ(lastError().first, kDmrTimeout);
    EXPECT_NE(lastError().second.find("did not come back within 50 ms of the reset"), std::string::npos)
        << lastError().second;
    // Giving up does not pull the request back: it keeps its state until the device end returns
    // it.
    EXPECT_EQ(stateOf(0), "Capturing");
    head().releaseOne();
    // Nobody fetches or unlocks the request here. It reaches the pool because the reset is still
    // pending after the time-out and takes in what comes back.
    EXPECT_TRUE(waitUntil([&] { return driver().GetFreeRequestCount() == kRequestCount; }));
    EXPECT_EQ(stateOf(0), "Idle");
    // Nothing is in process any more: the next reset ends at once.
    EXPECT_EQ(reset(), 0);
}

} // namespace
} // namespace zv::test
