/*
 * Checks components that wrap a plain function and are named by a signature such as "Do@ii", where
 * the text after the at sign lists the parameters. recordingFunction copies what it receives into
 * the global g_seen, which the tests read after the call. A call gives up the component lock while
 * the function runs and takes it back to the same depth afterwards, also when the function throws.
 * Functions that work on the tree must therefore take their own guard. Further tests cover owner
 * handles, change handlers and cloning.
 */
#include "CMethod.h"

#include "CCompAccessLock.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"
#include "paramRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

int returnZero(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

// Holds copies of the records instead of the pointers, because recordingFunction overwrites the
// user records before it returns.
struct CallSeen
{
    HOBJ hCall{0};
    HOBJ hOwner{0};
    std::vector<ParamRecord> userRecords;
    std::vector<ParamRecord> callerRecords;
    unsigned lockDepth{0};
    bool otherThreadGotLock{false};
};

// A plain function pointer carries no state of its own, so the function under test reports through
// this global.
CallSeen g_seen;

int recordingFunction(HOBJ hCall, HOBJ hOwner, ParamRecord* pUser, size_t userCount, ParamRecord* pCaller,
                      size_t callerCount)
{
    g_seen.hCall = hCall;
    g_seen.hOwner = hOwner;
    g_seen.userRecords.assign(pUser, pUser + userCount);
    g_seen.callerRecords.assign(pCaller, pCaller + callerCount);
    g_seen.lockDepth = CCompAccessLock::depthOfThisThread();
    // The lock nests within one thread, so an attempt from this thread would prove nothing. Only a
    // second thread can show that the lock is really free.
    std::thread other([] {
        g_seen.otherThreadGotLock = CCompAccessLock::tryLock();
        if (g_seen.otherThreadGotLock)
            CCompAccessLock::unlock();
    });
    // Joining before the return makes sure that the result is written before a test reads it.
    other.join();
    // Writing into the copy must not reach the stored records.
    for (size_t i = 0; i < userCount; ++i)
        pUser[i].value.int64Rep = -1;
    return -5;
}

int throwingFunction(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    throw EInvalidValue("thrown by the method");
}

struct SignatureCase
{
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits,
    // unlike the signature itself.
    const char* name;
    const char* fullName;
    const char* parameterList; // null: invalid
};

class CMethodSignature : public ::testing::TestWithParam<SignatureCase>
{
};

// The static check and the constructor must agree on each signature, so a caller can test a name
// first and then construct without an exception.
TEST_P(CMethodSignature, AcceptsOnlyWellFormedSignatures)
{
    const SignatureCase& c = GetParam();
    EXPECT_EQ(CMethod::isValidSignature(c.fullName), c.parameterList != nullptr);
    try {
        CMethod method(c.fullName, nullptr, returnZero, nullptr, 0, cfReadAccess);
        // Stops here if an invalid signature was accepted; the next comparison would otherwise
        // build on a null string.
        ASSERT_NE(c.parameterList, nullptr) << "accepted";
        EXPECT_EQ(method.parameterList(), c.parameterList);
        EXPECT_EQ(method.name(), c.fullName);
        EXPECT_EQ(method.type(), static_cast<uint32_t>(ctMeth));
    } catch (const Ezv& e) {
        EXPECT_EQ(c.parameterList, nullptr) << e.getErrorString();
        EXPECT_EQ(e.getErrorCode(), -2027);
        EXPECT_EQ(e.getErrorString(), std::string("The functions parameter list is invalid for '") + c.fullName + "'");
    }
}

// The accepted cases have at least one letter after a single at sign, and v stands only in first
// place: "vs" passes, "iv" does not. The part before the at sign may be empty, as "@i" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, CMethodSignature,
    ::testing::Values(SignatureCase{"PointerResult", "GetInstance@p", "p"},
                      SignatureCase{"ThreeInts", "ImageRequestReset@iii", "iii"},
                      SignatureCase{"VoidOnly", "Stop@v", "v"},
                      SignatureCase{"VoidResultWithParameter", "Log@vs", "vs"},
                      SignatureCase{"EveryLetter", "All@ifIpsf", "ifIpsf"}, SignatureCase{"EmptyMethodName", "@i", "i"},
                      SignatureCase{"EndsInAtSign", "X@", nullptr}, SignatureCase{"NoAtSign", "X", nullptr},
                      SignatureCase{"Empty", "", nullptr}, SignatureCase{"VoidAfterFirstLetter", "X@iv", nullptr},
                      SignatureCase{"SecondAtSign", "X@i@i", nullptr}, SignatureCase{"UnknownLetter", "X@id", nullptr},
                      SignatureCase{"Blank", "X@i i", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class CMethodTest : public CPropTreeTest
{
protected:
    void SetUp() override
    {
        CPropTreeTest::SetUp();
        // Without the reset, values left by an earlier test could satisfy the checks although the
        // function was never called.
        g_seen = CallSeen{};
    }
};

// The signature is valid here, so the error can come only from the null function.
TEST_F(CMethodTest, RejectsNullFunction)
{
    try {
        CMethod method("Run@v", nullptr, nullptr, nullptr, 0, cfReadAccess);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2026);
        EXPECT_EQ(e.getErrorString(), "The function pointer for Method 'Run@v' is invalid");
    }
}

// The parameter letters belong to the name, so neither the bare name nor the name with a trailing
// at sign finds the method.
TEST_F(CMethodTest, IsFoundOnlyByItsFullText)
{
    auto& list = addList("l");
    list.registerComponent(new CMethod("AcquisitionStart@i", nullptr, returnZero, nullptr, 0, cfReadAccess));
    EXPECT_EQ(list.findComponent("AcquisitionStart@i"), CPropList::makeHandle(list.listID(), 0));
    EXPECT_EQ(list.findComponent("AcquisitionStart"), INVALID_ID);
    EXPECT_EQ(list.findComponent("AcquisitionStart@"), INVALID_ID);
}

TEST_F(CMethodTest, CallPassesHandlesAndRecordsAndReleasesTheLock)
{
    auto& list = addList("l");
    ParamRecord user[2] = {makeIntRecord(11), makeIntRecord(22)};
    auto* pMethod = new CMethod("Do@ii", nullptr, recordingFunction, user, 2, cfReadAccess);
    list.registerComponent(pMethod);
    ParamRecord caller = makeIntRecord(33);
    int64_t result = 0;
    {
        // Entering with depth 1 makes the release visible: the function must see depth 0, and the
        // depth must be 1 again after the call.
        CCompAccessGuard guard;
        pMethod->call(0x12345678u, &caller, 1, &result);
        EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 1u);
    }
    EXPECT_EQ(result, -5);
    EXPECT_EQ(g_seen.hCall, 0x12345678u);
    // The owner arrives as the handle of the list's entry in its own owner, which is the form that
    // registeringFunction takes apart.
    EXPECT_EQ(g_seen.hOwner, list.handle());
    ASSERT_EQ(g_seen.userRecords.size(), 2u);
    EXPECT_EQ(g_seen.userRecords[1].value.intRep, 22);
    ASSERT_EQ(g_seen.callerRecords.size(), 1u);
    EXPECT_EQ(g_seen.callerRecords[0].value.intRep, 33);
    EXPECT_EQ(g_seen.lockDepth, 0u);
    EXPECT_TRUE(g_seen.otherThreadGotLock);

    // The function wrote into its copy; the next call sees the records as registered.
    pMethod->call(0, nullptr, 0);
    ASSERT_EQ(g_seen.userRecords.size(), 2u);
    EXPECT_EQ(g_seen.userRecords[0].type, prtInt);
    // recordingFunction wrote -1 through int64Rep in the first call, so a shared buffer would show
    // -1 here instead of 11.
    EXPECT_EQ(g_seen.userRecords[0].value.int64Rep, 11);
    EXPECT_EQ(pMethod->userRecords()[0].value.intRep, 11);
}

TEST_F(CMethodTest, ManyUserRecordsReachTheFunctionUnchanged)
{
    std::vector<ParamRecord> user;
    for (int i = 0; i < 20; ++i)
        user.push_back(makeIntRecord(i * 3));
    CMethod method("Many@v", nullptr, recordingFunction, user.data(), user.size(), cfReadAccess);
    method.call(0, nullptr, 0);
    // The second call would see -1 in the records if the first one had worked on the stored ones.
    method.call(0, nullptr, 0);
    ASSERT_EQ(g_seen.userRecords.size(), 20u);
    // Record i holds i * 3, so the last of the twenty holds 19 * 3 = 57.
    EXPECT_EQ(g_seen.userRecords[19].value.int64Rep, 57);
    EXPECT_EQ(g_seen.hOwner, INVALID_ID);
}

// Two nested guards show that the full depth comes back, not just one level. If it did not, the
// guards' destructors would unlock more often than this thread holds the lock.
TEST_F(CMethodTest, LockIsTakenAgainWhenTheFunctionThrows)
{
    CMethod method("Fail@i", nullptr, throwingFunction, nullptr, 0, cfReadAccess);
    CCompAccessGuard outer;
    CCompAccessGuard inner;
    EXPECT_THROW(method.call(0, nullptr, 0), EInvalidValue);
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 2u);
}

// Changes the tree from inside the method, through the lock as the C interface takes it.
int registeringFunction(HOBJ, HOBJ hOwner, ParamRecord*, size_t, ParamRecord*, size_t)
{
    CCompAccessGuard guard;
    // The high 16 bits name the list that contains the owner, the low 16 bits the owner's entry
    // there. Entry 0 in list 1 gives 0x00010000, so the lookup goes through list 1 to its
    // component 0.
    CPropList* pOwnerOwner = CPropListRegistry::instance().list(hOwner >> 16);
    // The cast relies on the method being owned by a list, which holds for a registered method.
    auto* pList = static_cast<CPropList*>(pOwnerOwner->componentAt(static_cast<uint16_t>(hOwner & 0xFFFF)));
    pList->registerComponent(new CTestComponent("madeByMethod"));
    return 1;
}

// The function adds an entry to the very list that holds the running method, so the call must cope
// with that list growing before it returns.
TEST_F(CMethodTest, FunctionMayCallBackIntoTheTree)
{
    auto& list = addList("l");
    auto* pMethod = new CMethod("Make@i", nullptr, registeringFunction, nullptr, 0, cfReadAccess);
    list.registerComponent(pMethod);
    CCompAccessGuard guard;
    int64_t result = 0;
    pMethod->call(pMethod->handle(), nullptr, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(list.indexOf("madeByMethod"), CComponent::kNoIndex);
}

// The inner list sits one level deeper so that its entry in outer is what counts. A method without
// an owner reports INVALID_ID.
TEST_F(CMethodTest, OwnerHandleIsTheOwnerListsEntryHandle)
{
    auto& outer = addList("outer");
    auto& inner = addList("inner", 0, cfReadAccess, &outer);
    auto* pMethod = new CMethod("Do@v", nullptr, returnZero, nullptr, 0, cfReadAccess);
    inner.registerComponent(pMethod);
    EXPECT_EQ(pMethod->ownerHandle(), inner.handle());
    CMethod loose("Loose@v", nullptr, returnZero, nullptr, 0, cfReadAccess);
    EXPECT_EQ(loose.ownerHandle(), INVALID_ID);
}

TEST_F(CMethodTest, ChangeHandlerGetsItsOwnHandleAndTheChangedComponent)
{
    auto& list = addList("l");
    auto& leaf = addLeaf(list, "x");
    auto* pHandler = new CMethod("OnChange@i", nullptr, recordingFunction, nullptr, 0, cfReadAccess);
    list.registerComponent(pHandler);
    // Setting the handler with ctChanged runs it at once, so the checks below need no separate
    // change of the leaf.
    leaf.setChangeHandler(pHandler, ctChanged);
    EXPECT_EQ(g_seen.hCall, pHandler->handle());
    ASSERT_EQ(g_seen.callerRecords.size(), 1u);
    EXPECT_EQ(g_seen.callerRecords[0].type, prtHandle);
    EXPECT_EQ(g_seen.callerRecords[0].value.hObj, leaf.handle());
}

TEST_F(CMethodTest, CloneKeepsFunctionRecordsAndSignature)
{
    auto& list = addList("l");
    ParamRecord user[1] = {makeIntRecord(9)};
    auto* pMethod = new CMethod("ImageRequestConfigure@ii", nullptr, recordingFunction, user, 1, cfReadAccess);
    list.registerComponent(pMethod);
    pMethod->sharedData()->setDisplayName("Configure", pMethod);
    // Cloning the list clones its methods too. The copy gets its own shared data, whose client
    // must be the copied method and not the original.
    auto pCopy = list.clone(nullptr, nullptr, false);
    auto& copiedList = static_cast<CPropList&>(*pCopy);
    auto* pCopiedMethod = static_cast<CMethod*>(copiedList.componentAt(0));
    ASSERT_NE(pCopiedMethod, nullptr);
    EXPECT_NE(pCopiedMethod, pMethod);
    EXPECT_EQ(pCopiedMethod->function(), &recordingFunction);
    EXPECT_EQ(pCopiedMethod->parameterList(), "ii");
    ASSERT_EQ(pCopiedMethod->userRecords().size(), 1u);
    EXPECT_EQ(pCopiedMethod->userRecords()[0].value.intRep, 9);
    EXPECT_EQ(pCopiedMethod->sharedData()->displayName(), "Configure");
    EXPECT_EQ(pCopiedMethod->sharedData()->client(), pCopiedMethod);
    // A new name replaces the signature as well, so clone checks it like the constructor does and
    // throws when there is no parameter list.
    const std::string badName = "NoSignature";
    EXPECT_THROW(pMethod->clone(nullptr, &badName, false), EInvalidParameterList);
}

} // namespace
} // namespace zv::test
