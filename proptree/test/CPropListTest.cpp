/*
 * Checks the list component itself: where a new component goes, what removal leaves behind, how
 * names are searched through sub-lists, and how flags, counts and change counters behave. A list
 * takes ownership only when a registration succeeds, so tests that expect a refusal keep the
 * component in a unique_ptr. Entries are slots that may be null, emptied or occupied, and indexes
 * stay fixed while neighbours come and go. Some flags live in the entry and others in the
 * component, which decides where a test has to look for them.
 */
#include "CPropList.h"

#include "CMethod.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Gives 0 when nothing is thrown, so the tables can use 0 for success. An exception of another
// type passes through and fails the test.
int errorCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Ezv& e) {
        return e.getErrorCode();
    }
    return 0;
}

class CPropListTest : public CPropTreeTest
{
};

// With no entry free, the request for the first free index acts like an append: entries 0 to 3 are
// taken, so the new one is 4.
TEST_F(CPropListTest, FirstFreeIndexAppendsWhenEveryEntryIsNamed)
{
    auto& list = addList("l");
    for (const char* name : {"a", "b", "c", "d"})
        addLeaf(list, name);
    const HOBJ handle = addLeaf(list, "e", CPropList::kFirstFreeIndex).handle();
    EXPECT_EQ(handle & 0xFFFFu, 4u);
    EXPECT_EQ(list.entryCount(), 5u);
}

// The lowest free index wins, not the one freed last as with list IDs. Entries 2 and 1 are emptied
// in this order, yet they are filled as 1, then 2, and only then does the list grow to index 4.
TEST_F(CPropListTest, FirstFreeIndexReusesFirstEmptiedEntry)
{
    auto& list = addList("l");
    for (const char* name : {"a", "b", "c", "d"})
        addLeaf(list, name);
    list.removeComponent(2);
    list.removeComponent(1);
    ASSERT_EQ(list.entryCount(), 4u);
    EXPECT_EQ(list.firstFreeIndex(), 1);
    EXPECT_EQ(addLeaf(list, "e", CPropList::kFirstFreeIndex).index(), 1);
    EXPECT_EQ(addLeaf(list, "f", CPropList::kFirstFreeIndex).index(), 2);
    EXPECT_EQ(addLeaf(list, "g", CPropList::kFirstFreeIndex).index(), 4);
}

// Index 10 makes the list 11 entries long. The ten before it are null slots without any entry
// object, and they count as free just like emptied entries.
TEST_F(CPropListTest, ExplicitIndexBeyondEndGrowsWithNullSlots)
{
    auto& list = addList("l");
    const HOBJ handle = addLeaf(list, "x", 10).handle();
    EXPECT_EQ(handle, CPropList::makeHandle(list.listID(), 10));
    ASSERT_EQ(list.entryCount(), 11u);
    for (uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(list.entryAt(i), nullptr) << i;
    EXPECT_EQ(list.firstFreeIndex(), 0);
    EXPECT_EQ(list.indexOf("x"), 10);
}

struct FixedSizeCase
{
    const char* name;
    uint16_t index;
    // Zero means that the registration is accepted.
    int expectedCode;
};

// WithParamInterface adds just the parameter, since CPropTreeTest already brings the test base
// class that TestWithParam would add a second time.
class CPropListFixedSize : public CPropTreeTest, public ::testing::WithParamInterface<FixedSizeCase>
{
};

TEST_P(CPropListFixedSize, AcceptsOnlyIndexesInside)
{
    auto& list = addList("fixed", 4, cfReadAccess | cfFixedSize);
    auto leaf = std::make_unique<CTestComponent>("x");
    const int code = errorCodeOf([&] { list.registerComponent(leaf.get(), GetParam().index); });
    EXPECT_EQ(code, GetParam().expectedCode);
    if (code == 0) {
        // The list owns the leaf now; keeping it in the unique_ptr as well would delete it twice.
        leaf.release();
        EXPECT_EQ(list.entryCount(), 4u);
    } else {
        // The leaf must still be free of an owner, because the unique_ptr deletes it here.
        EXPECT_EQ(leaf->owner(), nullptr);
        EXPECT_EQ(list.entryCount(), 4u);
    }
}

// Four entries allow indexes 0 to 3. Both special indexes are refused although every entry is
// still empty, so a fixed list needs an explicit position.
INSTANTIATE_TEST_SUITE_P(Cases, CPropListFixedSize,
                         ::testing::Values(FixedSizeCase{"LastEntry", 3, 0}, FixedSizeCase{"BeyondEnd", 4, -2005},
                                           FixedSizeCase{"FirstFree", CPropList::kFirstFreeIndex, -2005},
                                           FixedSizeCase{"Append", CPropList::kAppendIndex, -2005}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CPropListTest, RejectsDuplicateNameAndForeignOwner)
{
    auto& list = addList("l");
    auto& other = addList("other");
    addLeaf(list, "a");
    auto duplicate = std::make_unique<CTestComponent>("a");
    try {
        list.registerComponent(duplicate.get());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2024);
        EXPECT_EQ(e.getErrorString(), "A component with the name 'a' is already registered in this list");
    }
    // This leaf already belongs to the other list, so the test must not delete it.
    auto& foreign = addLeaf(other, "b");
    try {
        list.registerComponent(&foreign);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2023);
        EXPECT_EQ(e.getErrorString(), "Component 'b' is already owned by 'other'. Cannot get ownership");
    }
    // Neither refused registration may leave an entry behind.
    EXPECT_EQ(list.entryCount(), 1u);
}

TEST_F(CPropListTest, OccupiedEntryIsLoggedAndLeavesComponentUntouched)
{
    auto& list = addList("l");
    addLeaf(list, "a");
    // A successful registration moves cfInvisible out of the component into the entry, so finding
    // it still set below shows that the refusal came without side effects.
    auto leaf = std::make_unique<CTestComponent>("b", ctPropInt, cfReadAccess | cfInvisible);
    try {
        list.registerComponent(leaf.get(), 0);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2022);
        EXPECT_EQ(e.getErrorString(), "List entry occupied already");
    }
    const auto errors = m_log.messages(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "registerComponent: ERROR!! Entry 0 in list l occupied by a. Cannot register component "
                              "b here\n");
    // A failed registration leaves the component as it was given, so its creator can delete or retry it.
    EXPECT_EQ(leaf->owner(), nullptr);
    EXPECT_EQ(leaf->flags(), static_cast<uint32_t>(cfReadAccess | cfInvisible));
    EXPECT_EQ(list.indexOf("b"), CComponent::kNoIndex);
}

// cfInvisible and cfNotImplemented describe the component's place in one list and leave its own
// flags. cfReadAccess and cfDisallowSerialize stay with the component.
TEST_F(CPropListTest, EntryGroupFlagsMoveIntoTheEntry)
{
    auto& list = addList("l");
    auto& leaf = addLeaf(list, "a", CPropList::kAppendIndex, ctPropInt,
                         cfReadAccess | cfInvisible | cfNotImplemented | cfDisallowSerialize);
    EXPECT_EQ(leaf.flags(), static_cast<uint32_t>(cfReadAccess | cfDisallowSerialize));
    EXPECT_EQ(list.entryFlags(0), static_cast<uint32_t>(cfInvisible | cfNotImplemented));
}

// Once no named component is left, all entries go, including the null slots that came from the
// initial size of 5.
TEST_F(CPropListTest, RemovingLastNamedComponentEmptiesTheList)
{
    auto& list = addList("l", 5);
    addLeaf(list, "a", 2);
    list.removeComponent(2);
    EXPECT_EQ(list.entryCount(), 0u);
    EXPECT_EQ(list.namedCount(), 0u);
}

// While another component remains, the emptied entry is kept, so "b" stays at index 1 and its
// handle remains valid.
TEST_F(CPropListTest, RemovingOneOfTwoLeavesAnEmptyEntry)
{
    auto& list = addList("l");
    addLeaf(list, "a");
    addLeaf(list, "b");
    list.removeComponent(0);
    ASSERT_EQ(list.entryCount(), 2u);
    ASSERT_NE(list.entryAt(0), nullptr);
    EXPECT_EQ(list.componentAt(0), nullptr);
    EXPECT_EQ(list.componentAt(1)->name(), "b");
    EXPECT_EQ(list.indexOf("a"), CComponent::kNoIndex);
    // An entry that is already empty is an error and not silently accepted.
    EXPECT_EQ(errorCodeOf([&] { list.removeComponent(0); }), -2021);
    // This takes out "b", the last named component, after which the list drops the empty entry as
    // well.
    list.removeComponent(CPropList::kAppendIndex);
    EXPECT_EQ(list.entryCount(), 0u);
}

TEST_F(CPropListTest, DeletingASubListEmptiesItsEntryInTheOwner)
{
    auto& list = addList("l");
    auto& sub = addList("sub", 0, cfReadAccess, &list);
    addLeaf(list, "after");
    // Saved before the deletion, since the list cannot be asked afterwards.
    const uint16_t subID = sub.listID();
    const uint32_t countBefore = list.changeCounter();
    // The sub-list takes itself out of its owner when it is destroyed. The owner keeps an empty
    // entry, so "after" stays at index 1, and its change counter goes up.
    delete &sub;
    EXPECT_EQ(list.componentAt(0), nullptr);
    EXPECT_NE(list.entryAt(0), nullptr);
    EXPECT_EQ(list.indexOf("sub"), CComponent::kNoIndex);
    EXPECT_EQ(list.indexOf("after"), 1);
    EXPECT_EQ(CPropListRegistry::instance().list(subID), nullptr);
    EXPECT_GT(list.changeCounter(), countBefore);
}

TEST_F(CPropListTest, ListOutlivingItsUnregisteredOwnerIsDeletedSafely)
{
    // The owner is only remembered until it registers the list; it may be gone first.
    auto* pOwner = new CPropList("owner", nullptr, 0, cfReadAccess);
    auto* pList = new CPropList("orphan", pOwner, 0, cfReadAccess);
    delete pOwner;
    delete pList;
    // Freed slots are not given back: the two fixed lists and the two deleted ones still make
    // four.
    EXPECT_EQ(CPropListRegistry::instance().slotCount(), 4u);
}

// The second argument chooses how a missing name is reported: true throws, false returns
// INVALID_ID.
TEST_F(CPropListTest, ComponentHandleByName)
{
    auto& list = addList("l");
    addLeaf(list, "a");
    EXPECT_EQ(list.componentHandle("a", true), CPropList::makeHandle(list.listID(), 0));
    EXPECT_EQ(list.componentHandle("missing", false), INVALID_ID);
    try {
        list.componentHandle("missing", true);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2019);
        EXPECT_EQ(e.getErrorString(), "Component 'missing' is no member of list l");
    }
}

// Tree: top { sub { subsub { deep } leafInSub, shared(list) }, shared(property) }, searched from top.
struct FindCase
{
    const char* name;
    const char* searched;
    // Flags that exclude kinds of components from the result; 0 accepts every kind.
    uint32_t mode;
    // Number of sub-list levels to go down; 0 looks only at the list's own entries.
    uint32_t depth;
    const char* expectedList; // null: not found
};

class CPropListFind : public CPropTreeTest, public ::testing::WithParamInterface<FindCase>
{
protected:
    void SetUp() override
    {
        CPropTreeTest::SetUp();
        m_pTop = &addList("top");
        auto& sub = addList("sub", 0, cfReadAccess, m_pTop);
        auto& subsub = addList("subsub", 0, cfReadAccess, &sub);
        addLeaf(subsub, "deep");
        addLeaf(sub, "leafInSub");
        addList("shared", 0, cfReadAccess, &sub);
        // Has the same name as the list inside "sub" but is a property one level higher, so the
        // mode decides which of the two is found.
        addLeaf(*m_pTop, "shared");
        // The lambda has no captures and therefore converts to the plain function pointer that the
        // method stores.
        auto method = std::make_unique<CMethod>(
            "Run@v", nullptr, [](HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t) { return 0; }, nullptr, 0,
            cfReadAccess);
        m_pTop->registerComponent(method.release());
    }

    CPropList* m_pTop{nullptr};
};

TEST_P(CPropListFind, FindsWithinDepthAndMode)
{
    const FindCase& c = GetParam();
    const HOBJ found = m_pTop->findComponent(c.searched, c.mode, c.depth);
    if (!c.expectedList) {
        // INVALID_ID must not be taken apart as below, as it does not name an entry.
        EXPECT_EQ(found, INVALID_ID);
        return;
    }
    ASSERT_NE(found, INVALID_ID);
    // Two components share a name, so the test takes the list from the high half of the handle and
    // checks where the match was found.
    CPropList* pList = CPropListRegistry::instance().list(found >> 16);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->name(), c.expectedList);
    EXPECT_EQ(pList->componentAt(static_cast<uint16_t>(found & 0xFFFF))->name(), c.searched);
}

// The mode filters what may be returned, not where the search goes: with smIgnoreLists "subsub" is
// not found, but "deep" inside it is. Likewise smIgnoreProperties passes over the property
// "shared" in top and finds the list of that name in "sub".
INSTANTIATE_TEST_SUITE_P(
    Cases, CPropListFind,
    ::testing::Values(FindCase{"OwnMemberAtDepth0", "shared", 0, 0, "top"},
                      FindCase{"Depth0DoesNotLookIntoSubLists", "leafInSub", 0, 0, nullptr},
                      FindCase{"Depth1FindsInDirectSubList", "leafInSub", 0, 1, "sub"},
                      FindCase{"Depth1MissesSubSubList", "deep", 0, 1, nullptr},
                      FindCase{"Depth2FindsInSubSubList", "deep", 0, 2, "subsub"},
                      FindCase{"UnlimitedDepth", "deep", 0, 0xFFFFFFFF, "subsub"},
                      FindCase{"IgnoringPropertiesFindsListOfSameNameDeeper", "shared", smIgnoreProperties, 1, "sub"},
                      FindCase{"IgnoringPropertiesNeverGivesAProperty", "leafInSub", smIgnoreProperties, 5, nullptr},
                      FindCase{"IgnoringListsSkipsAList", "subsub", smIgnoreLists, 5, nullptr},
                      FindCase{"IgnoringListsStillSearchesSubLists", "deep", smIgnoreLists, 5, "subsub"},
                      FindCase{"MethodFoundByFullName", "Run@v", 0, 0, "top"},
                      FindCase{"MethodNotFoundByShortName", "Run", 0, 5, nullptr},
                      FindCase{"IgnoringMethods", "Run@v", smIgnoreMethods, 5, nullptr},
                      FindCase{"MissingName", "nothing", 0, 0xFFFFFFFF, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CPropListTest, InvisibleListHidesItsSubtree)
{
    auto& outer = addList("outer");
    auto& inner = addList("inner", 0, cfReadAccess, &outer);
    addLeaf(inner, "visible");
    EXPECT_EQ(inner.entryFlags(0) & cfInvisible, 0u);
    // The flag of a list is kept in its entry in the owner, so it has to be set there.
    outer.owner()->setEntryFlag(outer.index(), true, cfInvisible);
    // entryFlags() also takes in the invisibility of the enclosing lists, here two levels up,
    // while the flags stored in the entry itself stay unchanged.
    EXPECT_EQ(inner.entryFlags(0) & cfInvisible, static_cast<uint32_t>(cfInvisible));
    EXPECT_EQ(inner.entryAt(0)->flags & cfInvisible, 0u);
}

// Index 3 lies behind the end of a list with three entries and throws the standard exception.
// Index 0 is inside but is a null slot, which gives the library's own error code.
TEST_F(CPropListTest, EntryFlagsOfBadIndexes)
{
    auto& list = addList("l");
    addLeaf(list, "x", 2);
    EXPECT_THROW(list.entryFlags(3), std::out_of_range);
    EXPECT_EQ(errorCodeOf([&] { list.entryFlags(0); }), -2021);
}

struct EntryFlagCase
{
    const char* name;
    uint32_t mask;
    int expectedCode;
};

class CPropListSetEntryFlag : public CPropTreeTest, public ::testing::WithParamInterface<EntryFlagCase>
{
};

// A mask in KELVANE_ENTRY_FLAG_MASK changes the entry, any other modifiable flag changes the
// component. The test checks that the bit appears in exactly one of the two places and that
// clearing removes it again.
TEST_P(CPropListSetEntryFlag, ChangesOneModifiableFlag)
{
    auto& list = addList("l");
    auto& leaf = addLeaf(list, "x", CPropList::kAppendIndex, ctPropInt, cfReadAccess);
    const EntryFlagCase& c = GetParam();
    const uint32_t sharedBefore = leaf.flags();
    const int code = errorCodeOf([&] { list.setEntryFlag(0, true, c.mask); });
    EXPECT_EQ(code, c.expectedCode);
    // A refused mask must leave both places as they were.
    if (code != 0) {
        EXPECT_EQ(leaf.flags(), sharedBefore);
        EXPECT_EQ(list.entryAt(0)->flags, 0u);
        return;
    }
    const bool isEntryFlag = (c.mask & KELVANE_ENTRY_FLAG_MASK) != 0;
    EXPECT_EQ((list.entryAt(0)->flags & c.mask) != 0, isEntryFlag);
    EXPECT_EQ((leaf.flags() & c.mask) != 0, !isEntryFlag);
    list.setEntryFlag(0, false, c.mask);
    EXPECT_EQ(list.entryAt(0)->flags & c.mask, 0u);
    EXPECT_EQ(leaf.flags() & c.mask, 0u);
}

// The code -2012 stands for a mask that is not accepted as a single flag, -2004 for a single flag
// that may not be changed. The top bit gives -2012 although it is just one bit.
INSTANTIATE_TEST_SUITE_P(Cases, CPropListSetEntryFlag,
                         ::testing::Values(EntryFlagCase{"Invisible", cfInvisible, 0},
                                           EntryFlagCase{"DisplayedAsEnumeration", cfShouldBeDisplayedAsEnumeration, 0},
                                           EntryFlagCase{"WriteAccess", cfWriteAccess, 0},
                                           EntryFlagCase{"DisallowSerialize", cfDisallowSerialize, 0},
                                           EntryFlagCase{"NoBit", 0, -2012},
                                           EntryFlagCase{"TwoBits", cfInvisible | cfWriteAccess, -2012},
                                           EntryFlagCase{"SignBit", 0x80000000u, -2012},
                                           EntryFlagCase{"FixedSizeNotModifiable", cfFixedSize, -2004},
                                           EntryFlagCase{"BinaryDataNotModifiable", cfContainsBinaryData, -2004},
                                           EntryFlagCase{"UnusedBit", 0x8, -2004}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CPropListTest, SingleFlagTextNamesListAndMask)
{
    auto& list = addList("l");
    addLeaf(list, "x");
    try {
        // The mask 0x11 has two bits set. The message pads it to eight hex digits and names the
        // list, not the component in the entry.
        list.setEntryFlag(0, true, 0x11);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(
            e.getErrorString(),
            "Property 'l': Only a single component flag can be modified at a given time. bit mask got: 0x00000011");
    }
}

// The first argument gives flags that must be set, the second flags that must be clear. Requiring
// read and forbidding write access leaves "r", "hidden" and "sub", which makes 3.
TEST_F(CPropListTest, CountsBySharedFlagsAndType)
{
    auto& list = addList("l");
    addLeaf(list, "rw", CPropList::kAppendIndex, ctPropInt, cfReadAccess | cfWriteAccess);
    addLeaf(list, "r", CPropList::kAppendIndex, ctPropFloat, cfReadAccess);
    addLeaf(list, "hidden", CPropList::kAppendIndex, ctPropInt, cfReadAccess | cfInvisible);
    addList("sub", 0, cfReadAccess, &list);
    addLeaf(list, "gone");
    // The emptied entry stays in the list but must not be counted, so four of the five entries
    // remain.
    list.removeComponent(list.indexOf("gone"));
    EXPECT_EQ(list.countElements(0, 0, 0), 4u);
    EXPECT_EQ(list.countElements(cfReadAccess, cfWriteAccess, 0), 3u);
    EXPECT_EQ(list.countElements(0, 0, smIgnoreLists), 3u);
    EXPECT_EQ(list.countElements(0, 0, smIgnoreProperties), 1u);
    // Entry flags are not counted: "hidden" carries cfInvisible in its entry only.
    EXPECT_EQ(list.countElements(cfInvisible, 0, 0), 0u);
}

// Two different descriptors raise the counter by 2. Setting the same text again must not notify
// anyone.
TEST_F(CPropListTest, DescriptorChangesNotifyOnlyWhenDifferent)
{
    auto& list = addList("l");
    const uint32_t before = list.changeCounter();
    list.setContentDescriptor("content");
    list.setTypeDescriptor("type");
    EXPECT_EQ(list.changeCounter(), before + 2);
    list.setContentDescriptor("content");
    EXPECT_EQ(list.changeCounter(), before + 2);
    EXPECT_EQ(list.contentDescriptor(), "content");
    EXPECT_EQ(list.typeDescriptor(), "type");
}

// A registration two levels down is passed up through the owners and counts exactly once in each
// of them.
TEST_F(CPropListTest, RegistrationCountsUpToTheRoot)
{
    auto& outer = addList("outer");
    auto& inner = addList("inner", 0, cfReadAccess, &outer);
    const uint32_t outerBefore = outer.changeCounter();
    const uint32_t rootBefore = root().changeCounter();
    addLeaf(inner, "x");
    EXPECT_EQ(outer.changeCounter(), outerBefore + 1);
    EXPECT_EQ(root().changeCounter(), rootBefore + 1);
}

TEST_F(CPropListTest, RejectsMoreEntriesThanHandlesCanAddress)
{
    EXPECT_EQ(errorCodeOf([] { CPropList tooBig("big", nullptr, CPropList::kMaxEntryCount + 1, 0); }), -2029);
    auto& list = addList("full", CPropList::kMaxEntryCount);
    auto leaf = std::make_unique<CTestComponent>("x");
    // All entries of this list are empty, but appending asks for a new one behind the last, and a
    // handle could not address it.
    EXPECT_EQ(errorCodeOf([&] { list.registerComponent(leaf.get(), CPropList::kAppendIndex); }), -2037);
    EXPECT_EQ(list.entryCount(), CPropList::kMaxEntryCount);
}

} // namespace
} // namespace zv::test
