/*
 * Checks zv::CComponentAccessor, a wrapper around a property tree handle that turns error codes of
 * the tree into exceptions, against the real tree. Fixtures based on CAccessorTreeTest supply a
 * list in m_hTest, and tests build properties and sub-lists below it. A handle carries the list ID
 * in its upper 16 bits and the entry index in the lower 16, with 0xFFFF standing for the list
 * itself. Failure tests also check that the tree is left unchanged. Wrapped lock functions let
 * tests refuse the global lock and count its releases.
 */
#include "driverframework/CComponentAccessor.h"

#include "accessorTestTree.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <typeinfo>

// The test binary links with --wrap for the tree's global lock: a test may make zvGlobalLock answer a value of its
// choice without taking the lock, and counts the unlocks.
namespace {

// Differs from the lock results 0, 2 and 4 that the tests force, so it can mean that nothing is
// forced.
constexpr int kPassThrough = -1;
// Shared by all tests in the binary. A test that sets it must put kPassThrough back, or later
// tests would run without the real lock.
std::atomic<int> g_forcedGlobalLockResult{kPassThrough};
// Runs on over all tests and is never reset, so tests compare the difference between two readings.
std::atomic<int> g_globalUnlockCount{0};

} // namespace

// With --wrap the linker sends calls of zvGlobalLock to __wrap_zvGlobalLock and resolves
// __real_zvGlobalLock to the actual function. C linkage keeps the names unmangled, which the
// linker needs to match them.
extern "C" int __real_zvGlobalLock(uint64_t timeoutMs);
extern "C" int __real_zvGlobalUnlock(void);
extern "C" int __wrap_zvGlobalLock(uint64_t timeoutMs);
extern "C" int __wrap_zvGlobalUnlock(void);

extern "C" int __wrap_zvGlobalLock(uint64_t timeoutMs)
{
    // Read once, so that the comparison and the returned value cannot differ.
    const int forced = g_forcedGlobalLockResult.load();
    return forced == kPassThrough ? __real_zvGlobalLock(timeoutMs) : forced;
}

extern "C" int __wrap_zvGlobalUnlock(void)
{
    // Counts every call, including one made without a lock being held.
    ++g_globalUnlockCount;
    return __real_zvGlobalUnlock();
}

namespace zv::test {
namespace {

// A handle whose list ID the tree never hands out.
constexpr HOBJ kUnknownListHandle = 0xFFFE0000u;

class CComponentAccessorTest : public CAccessorTreeTest
{
};

// The default is handle 0, not INVALID_ID.
TEST_F(CComponentAccessorTest, DefaultConstructedAccessorHoldsHandleZero)
{
    const CComponentAccessor accessor;
    EXPECT_EQ(accessor.hObj(), 0u);
}

// The fixture names its list after the running test. The content descriptor comes back as it was
// stored, with %d not filled in.
TEST_F(CComponentAccessorTest, ReadsNameDocStringAndContentDescriptor)
{
    CComponentAccessor test(m_hTest);
    test.setDocString("what it is").setContentDescriptor("Request%d");
    EXPECT_EQ(test.getStringParam(pidName), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    EXPECT_EQ(test.getStringParam(pidDocString), "what it is");
    EXPECT_EQ(test.getStringParam(pidContentDescriptor), "Request%d");
}

TEST_F(CComponentAccessorTest, ReadStringReturnsValueAtIndex)
{
    // The tests pass type 4 for properties written with writeText and type 1 for those written
    // with writeInt.
    const HOBJ hProp = addProp(m_hTest, "Text", 4);
    writeText(hProp, "a value");
    EXPECT_EQ(CComponentAccessor(hProp).readString(), "a value");
    writeText(hProp, "");
    EXPECT_EQ(CComponentAccessor(hProp).readString(), "");
}

// Without an argument the format of the property applies and 255 reads as decimal; a format given
// by the caller takes its place.
TEST_F(CComponentAccessorTest, ReadValueAsStringUsesPropertyFormatForEmptyFormat)
{
    const HOBJ hProp = addProp(m_hTest, "Number", 1);
    writeInt(hProp, 255);
    const CComponentAccessor prop(hProp);
    EXPECT_EQ(prop.readValueAsString(), "255");
    EXPECT_EQ(prop.readValueAsString("0x%04x"), "0x00ff");
}

// A different letter at every 97th position and a Z at the end make a text that was cut off or put
// together wrongly differ from the original.
TEST_F(CComponentAccessorTest, ReadValueAsStringReturnsTextLongerThanFirstBuffer)
{
    const HOBJ hProp = addProp(m_hTest, "LongText", 4);
    std::string value(10000, 'x');
    for (size_t i = 0; i < value.size(); i += 97) {
        value[i] = static_cast<char>('a' + (i % 26));
    }
    value.back() = 'Z';
    writeText(hProp, value);
    EXPECT_EQ(CComponentAccessor(hProp).readValueAsString(), value);
}

// The third property is put at index 2, which leaves a gap at 1. Gap, index past the end and
// 0xFFFF all give INVALID_ID instead of an exception.
TEST_F(CComponentAccessorTest, GetListEntryReportsExistingAndMissingEntries)
{
    const HOBJ hFirst = addProp(m_hTest, "First", 1);
    const HOBJ hThird = addProp(m_hTest, "Third", 1, 2);
    const CComponentAccessor list(listOf(m_hTest));
    EXPECT_EQ(list.getListEntry(0), hFirst);
    EXPECT_EQ(list.getListEntry(1), INVALID_ID);
    EXPECT_EQ(list.getListEntry(2), hThird);
    EXPECT_EQ(list.getListEntry(3), INVALID_ID);
    EXPECT_EQ(list.getListEntry(0xFFFF), INVALID_ID);
}

// An empty list answers with its own handle, whose index part is 0xFFFF. Otherwise the first
// existing entry counts, here the one at index 3, with 0 to 2 being empty.
TEST_F(CComponentAccessorTest, GetParam34GivesFirstEntryOrListHandleWhenEmpty)
{
    const CComponentAccessor test(m_hTest);
    const HOBJ hList = listOf(m_hTest);
    EXPECT_EQ(test.getParam34(), hList);
    EXPECT_EQ(hList & 0xFFFFu, 0xFFFFu);
    const HOBJ hProp = addProp(m_hTest, "Only", 1, 3);
    EXPECT_EQ(test.getParam34(), hProp);
}

TEST_F(CComponentAccessorTest, RemoveListEntryRemovesExactlyThatEntry)
{
    const HOBJ hA = addProp(m_hTest, "A", 1);
    const HOBJ hB = addProp(m_hTest, "B", 1);
    const HOBJ hC = addProp(m_hTest, "C", 1);
    // The call takes the index within the list, not the whole handle, hence the mask.
    CComponentAccessor(m_hTest).removeListEntry(hB & 0xFFFF);
    EXPECT_TRUE(exists(hA));
    EXPECT_FALSE(exists(hB));
    EXPECT_TRUE(exists(hC));
}

TEST_F(CComponentAccessorTest, RemoveListEntryOfMissingIndexThrowsAndDeletesNothing)
{
    const HOBJ hA = addProp(m_hTest, "A", 1);
    const HOBJ hLast = addProp(m_hTest, "Last", 1, 2);
    CComponentAccessor test(m_hTest);
    // Index 1 is a gap. 0xFFFF is the index part of the list's own handle, so passing it on
    // unchecked could address the whole list instead of one entry.
    for (const uint32_t missing : {1u, 0xFFFFu}) {
        SCOPED_TRACE(missing);
        EXPECT_THROW(test.removeListEntry(missing), EComponentNotFound);
        EXPECT_TRUE(exists(hA));
        EXPECT_TRUE(exists(hLast));
        EXPECT_EQ(elementCount(m_hTest), 2u);
    }
}

// Deleting the sub-list also removes its entry from the parent. A handle that no longer exists and
// INVALID_ID both return false, so the call can be repeated without an exception.
TEST_F(CComponentAccessorTest, DeleteListDeletesListAndReportsNothingToDelete)
{
    CComponentAccessor test(m_hTest);
    const HOBJ hSub = test.createList("Sub", 0, kReadWrite);
    const HOBJ hSubList = listOf(hSub);
    addProp(hSub, "Value", 1);

    CComponentAccessor sub(hSub);
    EXPECT_TRUE(sub.deleteList());
    EXPECT_FALSE(isListValid(hSubList));
    EXPECT_FALSE(exists(hSub));
    EXPECT_FALSE(sub.deleteList());

    CComponentAccessor none(INVALID_ID);
    EXPECT_FALSE(none.deleteList());
    EXPECT_EQ(elementCount(m_hTest), 0u);
}

// The search descends into sub-lists by default. With both further arguments 0 the entry inside
// Sub is not found.
TEST_F(CComponentAccessorTest, FindComponentSearchesSubListsAndReturnsInvalidForMissingName)
{
    CComponentAccessor test(m_hTest);
    const HOBJ hSub = test.createList("Sub", 0, kReadWrite);
    const HOBJ hDeep = addProp(hSub, "Deep", 1);
    EXPECT_EQ(test.findComponent("Deep"), hDeep);
    EXPECT_EQ(test.findComponent("Deep", 0, 0), INVALID_ID);
    EXPECT_EQ(test.findComponent("Sub"), hSub);
    EXPECT_EQ(test.findComponent("Missing"), INVALID_ID);
}

TEST_F(CComponentAccessorTest, CreateListRegistersAtRequestedIndex)
{
    CComponentAccessor test(m_hTest);
    const HOBJ hAtTwo = test.createList("AtTwo", 4, kReadWrite, 2);
    EXPECT_EQ(hAtTwo & 0xFFFF, 2u);
    EXPECT_EQ(nameOf(hAtTwo), "AtTwo");
    EXPECT_EQ(queryParam(hAtTwo, pidEntryCount).value.uintRep, 4u);
    // 0xFFFE asks for the first free index. That is 0 here, because the only entry sits at index
    // 2.
    const HOBJ hFirstFree = test.createList("FirstFree", 0, kReadWrite, 0xFFFE);
    EXPECT_EQ(hFirstFree & 0xFFFF, 0u);
}

TEST_F(CComponentAccessorTest, CreateListAtOccupiedIndexThrowsAndKeepsEntry)
{
    CComponentAccessor test(m_hTest);
    const HOBJ hProp = addProp(m_hTest, "Occupant", 1);
    // Taken before the call to recognise the list that createList makes before registering it.
    // After the refusal this handle must not be valid, or a list without a parent would be left
    // behind.
    const HOBJ hNext = nextListHandle();
    EXPECT_THROW(test.createList("Intruder", 0, kReadWrite, hProp & 0xFFFF), EListEntryOccupied);
    EXPECT_FALSE(isListValid(hNext));
    EXPECT_EQ(nameOf(hProp), "Occupant");
    EXPECT_EQ(elementCount(m_hTest), 1u);
    EXPECT_EQ(test.findComponent("Intruder"), INVALID_ID);
}

// registerSubList takes charge of the new list: if the parent handle is invalid, it deletes the
// list before it throws. An invalid new list under a valid parent gives the same exception class.
TEST_F(CComponentAccessorTest, RegisterSubListWithInvalidHandleDeletesNewList)
{
    HOBJ hNewList = INVALID_ID;
    ASSERT_EQ(zvPropListCreate(&hNewList, "Orphan", 0, kReadWrite, 1), 0);
    const CComponentAccessor test(m_hTest);
    EXPECT_THROW(CComponentAccessor::registerSubList(test, INVALID_ID, hNewList, "Orphan", kAppend), EInvalidListID);
    EXPECT_FALSE(isListValid(hNewList));
    EXPECT_THROW(CComponentAccessor::registerSubList(test, listOf(m_hTest), INVALID_ID, "", kAppend), EInvalidListID);
}

// Prepares two sibling lists below m_hTest: Source, holding the property Value = 7, and an empty
// Target.
class CComponentAccessorCloneTest : public CAccessorTreeTest
{
protected:
    void SetUp() override
    {
        CAccessorTreeTest::SetUp();
        CComponentAccessor test(m_hTest);
        m_hSource = test.createList("Source", 0, kReadWrite);
        m_hValue = addProp(m_hSource, "Value", 1);
        writeInt(m_hValue, 7);
        m_hTarget = test.createList("Target", 0, kReadWrite);
    }

    HOBJ m_hSource = INVALID_ID;
    HOBJ m_hValue = INVALID_ID;
    HOBJ m_hTarget = INVALID_ID;
};

// An empty name keeps the name of the source, so the second copy in the same list needs one of its
// own. The upper 16 bits of a copy's handle are those of the destination list.
TEST_F(CComponentAccessorCloneTest, CopiesValuesIndependently)
{
    const HOBJ hSameName = CComponentAccessor::cloneListInto(listOf(m_hTarget), listOf(m_hSource), "", kAppend);
    const HOBJ hRenamed = CComponentAccessor::cloneListInto(listOf(m_hTarget), listOf(m_hSource), "Copy", 0xFFFE);
    EXPECT_EQ(nameOf(hSameName), "Source");
    EXPECT_EQ(nameOf(hRenamed), "Copy");
    EXPECT_EQ(hSameName & 0xFFFF0000u, listOf(m_hTarget) & 0xFFFF0000u);

    const HOBJ hCopiedValue = CComponentAccessor(hRenamed).findComponent("Value");
    ASSERT_NE(hCopiedValue, INVALID_ID);
    // Changed only after cloning: the copy still reads 7, so it does not share the value with its
    // source.
    writeInt(m_hValue, 8);
    EXPECT_EQ(readInt(hCopiedValue), 7);
}

// The copy is made first and registered afterwards, so each refusal must delete it again. The
// first call meets an occupied index. The second would put another Source into m_hTest, which
// already holds Source and Target.
TEST_F(CComponentAccessorCloneTest, RefusedRegistrationThrowsAndLeavesNoCopy)
{
    const HOBJ hOccupant = addProp(m_hTarget, "Occupant", 1);
    const HOBJ hNext = nextListHandle();
    EXPECT_THROW(CComponentAccessor::cloneListInto(listOf(m_hTarget), listOf(m_hSource), "Copy", hOccupant & 0xFFFF),
                 EListEntryOccupied);
    EXPECT_FALSE(isListValid(hNext));
    // A second entry of the same name in one list is refused as well.
    EXPECT_THROW(CComponentAccessor::cloneListInto(listOf(m_hTest), listOf(m_hSource), "", kAppend),
                 EComponentAlreadyRegistered);
    EXPECT_FALSE(isListValid(hNext));
    EXPECT_EQ(elementCount(m_hTarget), 1u);
    EXPECT_EQ(elementCount(m_hTest), 2u);
}

// The destination has a fixed size of one entry, and that entry is taken. The error is about the
// missing right to change the size, and its text names the destination list.
TEST_F(CComponentAccessorCloneTest, FullFixedSizeDestinationThrowsItsOwnError)
{
    const HOBJ hFixed = CComponentAccessor(m_hTest).createList("Fixed", 1, kReadWrite | cfFixedSize);
    addProp(hFixed, "Occupant", 1, 0);
    const HOBJ hNext = nextListHandle();
    try {
        CComponentAccessor::cloneListInto(listOf(hFixed), listOf(m_hSource), "Copy", kAppend);
        FAIL() << "no exception";
    } catch (const ENoModifySizeRights& e) {
        EXPECT_NE(e.getErrorString().find("Fixed"), std::string::npos) << e.getErrorString();
    }
    EXPECT_FALSE(isListValid(hNext));
}

// Stands in for an object a holder owns next to its component.
struct CReleaseCounter
{
    // Points to a counter that several objects may share, so one number shows all releases.
    int* pReleased;
    void release() { ++*pReleased; }
};

// unregister releases each object passed to it, sets the caller's pointers to null and the handle
// to INVALID_ID, and removes the component. These null values are what makes the second call
// harmless: the counter stays at 2 and the neighbour Keep remains.
TEST_F(CComponentAccessorTest, UnregisterTwiceReleasesAndRemovesOnce)
{
    const HOBJ hKeep = addProp(m_hTest, "Keep", 1);
    const HOBJ hGone = addProp(m_hTest, "Gone", 1);
    int released = 0;
    CReleaseCounter first{&released};
    CReleaseCounter second{&released};
    CReleaseCounter* pFirst = &first;
    CReleaseCounter* pSecond = &second;

    CComponentAccessor holder(hGone);
    holder.unregister(pFirst, pSecond);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(pFirst, nullptr);
    EXPECT_EQ(pSecond, nullptr);
    EXPECT_EQ(holder.hObj(), INVALID_ID);
    EXPECT_FALSE(exists(hGone));
    EXPECT_TRUE(exists(hKeep));

    holder.unregister(pFirst, pSecond);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(holder.hObj(), INVALID_ID);
    EXPECT_TRUE(exists(hKeep));
}

// The component is removed behind the holder's back. unregister then neither throws nor clears the
// handle, unlike after a removal of its own.
TEST_F(CComponentAccessorTest, UnregisterOfVanishedComponentChangesNothing)
{
    const HOBJ hKeep = addProp(m_hTest, "Keep", 1);
    const HOBJ hGone = addProp(m_hTest, "Gone", 1);
    ASSERT_EQ(zvPropListRemoveComp(hGone, 1), 0);
    CComponentAccessor holder(hGone);
    holder.unregister();
    EXPECT_EQ(holder.hObj(), hGone);
    EXPECT_TRUE(exists(hKeep));
}

TEST_F(CComponentAccessorTest, UnregisterRemovesSubListFromItsParent)
{
    CComponentAccessor test(m_hTest);
    CComponentAccessor sub(test.createList("Sub", 0, kReadWrite));
    const HOBJ hSub = sub.hObj();
    sub.unregister();
    EXPECT_FALSE(exists(hSub));
    EXPECT_EQ(elementCount(m_hTest), 0u);
}

// A failing call throws the exception class of the tree's error code.
struct FailureCase
{
    const char* name;
    // Makes the failing call. It gets the test's list because the table exists before any tree
    // does; lambdas without captures convert to this pointer type.
    void (*call)(HOBJ hTest);
    int32_t code;
    // An instance of isA, which lets the table hold an exception class as plain data.
    bool (*isExpectedClass)(const Ezv& e);
};

// Also true for classes derived from TException, so the error code is compared separately.
template <typename TException> bool isA(const Ezv& e)
{
    return dynamic_cast<const TException*>(&e) != nullptr;
}

// Keeps the list ID and replaces the index by 5: 0x0012FFFF would become 0x00120005. The result
// names no component as long as the list has no entry at 5, as in a test that has added nothing
// yet.
HOBJ emptyEntryOf(HOBJ hTest)
{
    return (listOf(hTest) & 0xFFFF0000u) | 5u;
}

// The code depends on what is wrong with the handle, not on the call: an unknown list gives -2020
// from reading, searching and writing alike. A known list with an index that names no component
// gives -2021, for the list's own handle as well as for an empty entry.
const FailureCase kFailureCases[] = {
    {"NameOfUnknownList", [](HOBJ) { CComponentAccessor(kUnknownListHandle).getStringParam(pidName); }, -2020,
     isA<EInvalidListID>},
    {"ReadStringOfList", [](HOBJ hTest) { CComponentAccessor(hTest).readString(); }, -2001, isA<ENotAProperty>},
    {"ReadValueOfListHandle", [](HOBJ hTest) { CComponentAccessor(listOf(hTest)).readValueAsString(); }, -2021,
     isA<EComponentIDInvalid>},
    {"ReadStringPastLastValue", [](HOBJ hTest) { CComponentAccessor(addProp(hTest, "Text", 4)).readString(3); }, -2014,
     isA<EValIDOutOfBounds>},
    {"FindInProperty", [](HOBJ hTest) { CComponentAccessor(addProp(hTest, "Number", 1)).findComponent("x"); }, -2000,
     isA<ENotAList>},
    {"GetListEntryOfUnknownList", [](HOBJ) { CComponentAccessor(kUnknownListHandle).getListEntry(0); }, -2020,
     isA<EInvalidListID>},
    {"DocStringOfUnknownList", [](HOBJ) { CComponentAccessor(kUnknownListHandle).setDocString("text"); }, -2020,
     isA<EInvalidListID>},
    {"CreateListInProperty",
     [](HOBJ hTest) { CComponentAccessor(addProp(hTest, "Number", 1)).createList("x", 0, kReadWrite); }, -2000,
     isA<ENotAList>},
    {"Param34OfEmptyEntry", [](HOBJ hTest) { CComponentAccessor(emptyEntryOf(hTest)).getParam34(); }, -2021,
     isA<EComponentIDInvalid>},
    {"ExistenceOfUnknownListInRemove", [](HOBJ) { CComponentAccessor(kUnknownListHandle).removeListEntry(0); }, -2020,
     isA<EInvalidListID>},
};

// Uses WithParamInterface because CAccessorTreeTest already brings in ::testing::Test;
// TestWithParam would add it a second time.
class CComponentAccessorFailureTest : public CAccessorTreeTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(CComponentAccessorFailureTest, ThrowsClassOfErrorCode)
{
    const FailureCase& failure = GetParam();
    try {
        failure.call(m_hTest);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), failure.code) << e.getErrorString();
        EXPECT_TRUE(failure.isExpectedClass(e)) << typeid(e).name() << ": " << e.getErrorString();
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, CComponentAccessorFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The value is changed between export and update, so reading the old text proves that it came from
// the setting and not from the property.
TEST_F(CComponentAccessorTest, ExportToFileAndUpdateFromFileRoundTripThroughTheRAMStore)
{
    const HOBJ hProp = addProp(m_hTest, "Text", 4);
    writeText(hProp, "kept");
    const CComponentAccessor list(m_hTest);
    const std::string name =
        std::string("accessorRoundTrip_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    list.exportToFile(name, sfRAM, 0);
    writeText(hProp, "changed");
    list.updateFromFile(name, sfRAM, 0);
    EXPECT_EQ(CComponentAccessor(hProp).readString(), "kept");
    // The setting is stored outside the test's list, so it is removed here by hand.
    zvDeleteSetting(name.c_str(), sfRAM, 0, 1);
}

TEST_F(CComponentAccessorTest, UpdateFromMissingSettingThrows)
{
    const CComponentAccessor list(m_hTest);
    EXPECT_THROW(list.updateFromFile("noSuchSettingAnywhere", sfRAM, 0), zv::Ezv);
}

TEST_F(CComponentAccessorTest, ExportAndUpdateUnlockTheGlobalLockOnce)
{
    addProp(m_hTest, "Text", 4);
    const CComponentAccessor list(m_hTest);
    const std::string name =
        std::string("accessorUnlock_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const int unlocksBefore = g_globalUnlockCount.load();
    list.exportToFile(name, sfRAM, 0);
    list.updateFromFile(name, sfRAM, 0);
    // One unlock for the export and one for the update. More would release a lock that was not
    // taken; fewer would leave it held.
    EXPECT_EQ(g_globalUnlockCount.load() - unlocksBefore, 2);
    zvDeleteSetting(name.c_str(), sfRAM, 0, 1);
}

// Answers of zvGlobalLock that leave the lock free: an error (0), a time-out (2), an unsupported time-out (4).
struct RefusedLockCase
{
    const char* name;
    // The value the wrapped zvGlobalLock returns; the error text must quote it.
    int lockResult;
    // Selects the call under test: true for exportToFile, false for updateFromFile.
    bool isExport;
};

class CComponentAccessorRefusedLock : public CAccessorTreeTest, public ::testing::WithParamInterface<RefusedLockCase>
{
protected:
    // Covers tests that end early. The forced result is lifted before the base class cleans up, so
    // that a lock taken there is a real one.
    void TearDown() override
    {
        g_forcedGlobalLockResult = kPassThrough;
        CAccessorTreeTest::TearDown();
    }
};

// The result of zvGlobalLock used to be ignored: the setting was read or written without the lock, and the lock
// that was never taken was released.
TEST_P(CComponentAccessorRefusedLock, ThrowsAndLeavesTheSettingAlone)
{
    const RefusedLockCase& c = GetParam();
    const HOBJ hProp = addProp(m_hTest, "Text", 4);
    writeText(hProp, "stored");
    const CComponentAccessor list(m_hTest);
    const std::string name = std::string("accessorRefusedLock_") + c.name;
    // An update needs an existing setting, which is stored while the lock still works. Property
    // and setting then differ, so an update that went ahead despite the refusal would show as
    // "stored".
    if (!c.isExport) {
        list.exportToFile(name, sfRAM, 0);
        writeText(hProp, "current");
    }
    const int unlocksBefore = g_globalUnlockCount.load();
    // Set only after the preparation, so that the refusal meets nothing but the call under test.
    g_forcedGlobalLockResult = c.lockResult;
    try {
        if (c.isExport) {
            list.exportToFile(name, sfRAM, 0);
        } else {
            list.updateFromFile(name, sfRAM, 0);
        }
        ADD_FAILURE() << "no exception";
    } catch (const EInternalError& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        EXPECT_EQ(e.getErrorString(), std::string(c.isExport ? "exportToFile" : "updateFromFile") +
                                          ": the global lock of the property tree was not taken(result: " +
                                          std::to_string(c.lockResult) + ")");
    }
    // Lifted before the checks, as the tree calls below should run with the real lock.
    g_forcedGlobalLockResult = kPassThrough;
    // A lock that was refused must not be released either.
    EXPECT_EQ(g_globalUnlockCount.load(), unlocksBefore);
    if (c.isExport) {
        // A result other than 0 means that the setting does not exist, so the refused export has
        // written nothing.
        EXPECT_NE(zvDoesSettingExist(name.c_str(), sfRAM, 0, 1), 0);
    } else {
        EXPECT_EQ(CComponentAccessor(hProp).readString(), "current");
    }
    zvDeleteSetting(name.c_str(), sfRAM, 0, 1);
}

// Each of the three refusing results runs against both directions, because export and update each
// have to check the lock.
INSTANTIATE_TEST_SUITE_P(Results, CComponentAccessorRefusedLock,
                         ::testing::Values(RefusedLockCase{"ExportOnError", 0, true},
                                           RefusedLockCase{"ExportOnTimeout", 2, true},
                                           RefusedLockCase{"ExportOnUnsupportedTimeout", 4, true},
                                           RefusedLockCase{"UpdateOnError", 0, false},
                                           RefusedLockCase{"UpdateOnTimeout", 2, false},
                                           RefusedLockCase{"UpdateOnUnsupportedTimeout", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
