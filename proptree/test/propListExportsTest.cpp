/*
 * Exercises the C functions that create, delete, search, fill, update, clone and derive property
 * lists. The tests work on handles: the upper 16 bits hold the list ID, the lower 16 bits the
 * index of an entry, or 0xFFFF when the handle means the list itself. Besides the returned code
 * they check what a refused call must leave alone, such as output handles, entry counts and the
 * registry's slot count. The later tests cover registrations that would close a loop between
 * lists, and the fixed lists that must not be deleted.
 */
#include "capiTestHelpers.h"

#include <string>
#include <utility>

namespace zv::test {
namespace {

using ZvPropListCreate = CCApiTest;
using ZvPropListDelete = CCApiTest;
using ZvPropListFindComp = CCApiTest;
using ZvPropListRegisterProp = CCApiTest;
using ZvPropListRegisterMethod = CCApiTest;
using ZvPropListUpdateWithList = CCApiTest;
using ZvPropListClone = CCApiTest;

TEST_F(ZvPropListCreate, NullNameCreatesNothing)
{
    const size_t slotsBefore = CPropListRegistry::instance().slotCount();
    // A value other than 0 or INVALID_ID, so that a write to the output by the failing call would
    // show.
    HOBJ hList = 0x1234;
    EXPECT_EQ(zvPropListCreate(&hList, nullptr, 3, 0, 1), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "One or more of the input parameters are invalid (NULL-pointers?)");
    EXPECT_EQ(hList, 0x1234u);
    EXPECT_EQ(CPropListRegistry::instance().slotCount(), slotsBefore);
}

TEST_F(ZvPropListCreate, GivesAListHandleWithEmptyEntries)
{
    HOBJ hList = 0;
    ASSERT_EQ(zvPropListCreate(&hList, "three", 3, 0, 1), 0);
    // The lower half is 0xFFFF because the handle means the list and not one of its entries.
    EXPECT_EQ(hList & 0xFFFFu, 0xFFFFu);
    EXPECT_EQ(zvIsPropListValid(hList, 0), 1);
    // The variable goes in as 0xFFFF and comes back as the handle of the new entry below root. The
    // parameters of the list are then read through that entry handle.
    HOBJ hEntry = 0xFFFF;
    ASSERT_EQ(zvPropListRegisterList(kRootList, hList, &hEntry, 1), 0);
    // The three entries requested at creation count although nothing is registered in them, which
    // is why the first free index is still 0.
    EXPECT_EQ(uintParam(hEntry, pidEntryCount), 3u);
    EXPECT_EQ(uintParam(hEntry, pidFirstFreeIndex), 0u);
}

// The property handle shares its upper half with the list. Deleting through it removes the list
// and not just the property, so the second delete finds no list with that ID.
TEST_F(ZvPropListDelete, EntryHandleDeletesTheWholeList)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    ASSERT_EQ(zvPropListDelete(hProp, 1), 0);
    EXPECT_EQ(zvIsPropListValid(hList, 0), 0);
    EXPECT_EQ(zvPropListDelete(hList, 1), KELVANE_LIST_ID_INVALID);
    HOBJ hNew = 0;
    ASSERT_EQ(zvPropListCreate(&hNew, "reused", 0, 0, 1), 0);
    // The freed ID may be given to the next list. If that happens the old handle equals the new
    // one and is valid again, so a stale handle cannot be told from a fresh one; the expected
    // value allows for both outcomes.
    EXPECT_EQ(zvIsPropListValid(hList, 0), hNew == hList ? 1 : 0);
}

TEST_F(ZvPropListFindComp, MissingNameIsNoErrorAndGivesNone)
{
    HOBJ hEntry = 0;
    const HOBJ hList = createList("a", 0, &hEntry);
    const HOBJ hProp = registerProp(hList, "p");
    HOBJ hFound = 0;
    ASSERT_EQ(zvPropListFindComp(&hFound, hEntry, "missing", 0, -1, 0), 0);
    // A miss returns 0 like a hit does, so callers have to compare the handle with INVALID_ID
    // instead of relying on the code.
    EXPECT_EQ(hFound, INVALID_ID);
    ASSERT_EQ(zvPropListFindComp(&hFound, hEntry, "p", 0, -1, 0), 0);
    EXPECT_EQ(hFound, hProp);
    // "p" exists but is a property, so this search mode skips it. hFound still held hProp from the
    // search before, which shows that a miss overwrites the output.
    ASSERT_EQ(zvPropListFindComp(&hFound, hEntry, "p", smIgnoreProperties, -1, 0), 0);
    EXPECT_EQ(hFound, INVALID_ID);
    // The search wants the entry under which the list is registered. The list's own handle carries
    // index 0xFFFF, which is no entry, hence the range error.
    EXPECT_EQ(zvPropListFindComp(&hFound, hList, "p", 0, -1, 0), KELVANE_COMPONENT_ID_INVALID);
    EXPECT_EQ(lastErrorText(), "Array index out of range");
    EXPECT_EQ(zvPropListFindComp(&hFound, hEntry, nullptr, 0, -1, 0), KELVANE_INVALID_INPUT_PARAMETER);
}

// Entries 0 and 2 of three are taken, which leaves index 1 as the gap. Index 0xFFFE asks for the
// first free entry and gets 1. With 0 to 2 now occupied, 0xFFFF gives index 3, so the list grows
// past the size it was created with.
TEST_F(ZvPropListRegisterProp, FirstFreeIndexFillsTheGap)
{
    const HOBJ hList = createList("a", 3);
    registerProp(hList, "first", 1, 1, cfReadAccess, 0);
    registerProp(hList, "third", 1, 1, cfReadAccess, 2);
    const HOBJ hSecond = registerProp(hList, "second", 1, 1, cfReadAccess, 0xFFFE);
    EXPECT_EQ(hSecond, (hList & 0xFFFF0000u) | 1u);
    const HOBJ hAppended = registerProp(hList, "fourth", 1, 1, cfReadAccess, 0xFFFF);
    EXPECT_EQ(hAppended, (hList & 0xFFFF0000u) | 3u);
    HOBJ hEntry = 0;
    EXPECT_EQ(zvPropListRegisterProp(hList, nullptr, 1, 1, 0, nullptr, &hEntry, 1), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ZvPropListRegisterMethod, NameWithoutAtSignLeavesTheListUnchanged)
{
    HOBJ hListEntry = 0;
    const HOBJ hList = createList("a", 0, &hListEntry);
    HOBJ hEntry = 0xFFFF;
    EXPECT_EQ(zvPropListRegisterMethod(hList, "noSignature", doNothing, nullptr, 0, 0, &hEntry, 1),
              KELVANE_METHOD_INVALID_PARAM_LIST);
    // The output handle and the entry count must both be as before: a rejected name may not leave
    // a half-registered entry behind.
    EXPECT_EQ(hEntry, 0xFFFFu);
    EXPECT_EQ(uintParam(hListEntry, pidEntryCount), 0u);
    // The name is valid here, so the null function pointer is what gets reported, with a code of
    // its own.
    EXPECT_EQ(zvPropListRegisterMethod(hList, "run@i", nullptr, nullptr, 0, 0, &hEntry, 1), KELVANE_METHOD_PTR_INVALID);
    ASSERT_EQ(zvPropListRegisterMethod(hList, "run@i", doNothing, nullptr, 0, 0, &hEntry, 1), 0);
    ParamRecord out{};
    ASSERT_EQ(getParam(hEntry, pidParamList, &out), 0);
    // The parameter list is the part of the name behind the at sign: "run@i" gives "i".
    EXPECT_STREQ(out.value.pcRep, "i");
}

TEST_F(ZvPropListUpdateWithList, ReportsTheUserDataOfChangedPropertiesOnce)
{
    const HOBJ hSource = createList("L");
    const HOBJ hProp = registerProp(hSource, "p", 1, 1, cfReadAccess | cfWriteAccess);
    ASSERT_EQ(writeInt(hProp, 7), 0);
    ParamRecord word = wordRecord(0x4);
    // The user data is set before cloning, so that source and clone agree in it and differ later
    // in the value alone.
    ASSERT_EQ(zvCompSetParam(hProp, pidUserData, &word, 1, 1), 0);
    HOBJ hClone = 0;
    ASSERT_EQ(zvPropListClone(&hClone, hSource, nullptr, 1), 0);
    // A clone keeps the entry indices of its source. The handle of the copied property is
    // therefore the clone's list ID joined with the source property's index.
    const HOBJ hCloneProp = (hClone & 0xFFFF0000u) | (hProp & 0xFFFFu);
    ASSERT_EQ(writeInt(hCloneProp, 9), 0);

    // Starting at 0xFF shows that the call sets the result instead of merging bits into it: 0xFF
    // combined with 0x4 by OR would still be 0xFF.
    uint64_t result = 0xFF;
    ASSERT_EQ(zvPropListUpdateWithList(hClone, hSource, &result), 0) << lastErrorText();
    EXPECT_EQ(result, 0x4u);
    EXPECT_EQ(readInt(hCloneProp), 7);
    // After the first update the clone holds 7 like the source. Nothing changes this time, so no
    // user data is reported.
    ASSERT_EQ(zvPropListUpdateWithList(hClone, hSource, &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(zvPropListUpdateWithList(0x7F00FFFFu, hSource, &result), KELVANE_LIST_ID_INVALID);
    EXPECT_EQ(lastErrorText(), "Invalid list ID(0x7f00ffff)");
}

// Compares a clone with a derived list of the same source. Without a new name the clone is still
// called "L", and it has no parent until it is registered. After both are registered in the same
// list, the derived one counts as inherited and the clone does not.
TEST_F(ZvPropListClone, KeepsTheSourcesNameAndNoOwner)
{
    const HOBJ hSource = createList("L");
    // Names are unique within a list: the copies go into another one.
    const HOBJ hOther = createList("other");
    HOBJ hClone = 0;
    HOBJ hDerived = 0;
    ASSERT_EQ(zvPropListClone(&hClone, hSource, nullptr, 1), 0);
    ASSERT_EQ(zvPropListDerive(&hDerived, hSource, "D", 1), 0);
    EXPECT_EQ(handleParam(hClone, pidParentList), INVALID_ID);
    HOBJ hCloneEntry = 0xFFFF;
    ASSERT_EQ(zvPropListRegisterList(hOther, hClone, &hCloneEntry, 1), 0);
    ParamRecord out{};
    ASSERT_EQ(getParam(hCloneEntry, pidName, &out), 0);
    EXPECT_STREQ(out.value.pcRep, "L");
    HOBJ hDerivedEntry = 0xFFFF;
    ASSERT_EQ(zvPropListRegisterList(hOther, hDerived, &hDerivedEntry, 1), 0);
    EXPECT_EQ(uintParam(hDerivedEntry, pidIsInherited), 1u);
    EXPECT_EQ(uintParam(hCloneEntry, pidIsInherited), 0u);
}

// Lists made with zvPropListCreate and not registered anywhere, as the cases need them.
class ZvPropListRegisterList : public CCApiTest
{
protected:
    HOBJ newList(const char* name)
    {
        HOBJ hList = 0;
        // EXPECT is used in these helpers because the ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_EQ(zvPropListCreate(&hList, name, 0, cfReadAccess | cfWriteAccess, 1), 0);
        return hList;
    }
    // Returns the handle of the new list and not that of its entry, so the result can serve as
    // owner of the next call and lists can be nested.
    HOBJ newSubList(HOBJ hOwner, const char* name)
    {
        const HOBJ hList = newList(name);
        HOBJ hEntry = 0xFFFF;
        EXPECT_EQ(zvPropListRegisterList(hOwner, hList, &hEntry, 1), 0);
        return hList;
    }
    HOBJ derived(HOBJ hBase, const char* name)
    {
        HOBJ hDerived = 0;
        EXPECT_EQ(zvPropListDerive(&hDerived, hBase, name, 1), 0);
        return hDerived;
    }
};

// build is a plain function pointer, to which lambdas without captures convert. The lists are made
// when the test runs; at instantiation the fixture and its lists do not exist yet.
struct CycleCase
{
    const char* name;
    // Builds the lists and returns {owner, list to register}.
    std::pair<HOBJ, HOBJ> (*build)(ZvPropListRegisterList& test);
};

// Adds a parameter to the fixture and makes its protected helpers public, because the lambdas of
// the cases are not members. They receive the base type and cast down to this class, which is
// valid since the test passes itself.
class ZvPropListRegisterListCycle : public ZvPropListRegisterList, public ::testing::WithParamInterface<CycleCase>
{
public:
    using ZvPropListRegisterList::derived;
    using ZvPropListRegisterList::newList;
    using ZvPropListRegisterList::newSubList;
};

// Before, each of these recursed along the owner chain until the stack overflowed, or derived lists into
// themselves until no list ID was left.
TEST_P(ZvPropListRegisterListCycle, IsRefusedAndChangesNothing)
{
    const auto [hOwner, hList] = GetParam().build(*this);
    CPropListRegistry& registry = CPropListRegistry::instance();
    // Both counts are taken after the case has built its lists, so a difference later can come
    // from the refused call alone.
    const size_t slotsBefore = registry.slotCount();
    const size_t ownerEntriesBefore = registry.list(hOwner >> 16)->entryCount();
    HOBJ hEntry = 0xFFFF;
    EXPECT_EQ(zvPropListRegisterList(hOwner, hList, &hEntry, 1), KELVANE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(hEntry, 0xFFFFu);
    // Registering into a list can create derived lists as well. An unchanged slot count shows that
    // none was left over from the refused call.
    EXPECT_EQ(registry.slotCount(), slotsBefore);
    EXPECT_EQ(registry.list(hOwner >> 16)->entryCount(), ownerEntriesBefore);
    // In all four cases the list to register has no owner beforehand, and it must still have none.
    EXPECT_EQ(registry.list(hList >> 16)->owner(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvPropListRegisterListCycle,
                         ::testing::Values(CycleCase{"ListIntoItself",
                                                     [](ZvPropListRegisterList& t) {
                                                         // The shortest loop: owner and registered list are
                                                         // the same.
                                                         const HOBJ hL =
                                                             static_cast<ZvPropListRegisterListCycle&>(t).newList("L");
                                                         return std::pair{hL, hL};
                                                     }},
                                           CycleCase{"ListIntoItsSubSubList",
                                                     [](ZvPropListRegisterList& t) {
                                                         auto& test = static_cast<ZvPropListRegisterListCycle&>(t);
                                                         const HOBJ hL = test.newList("L");
                                                         // The inner call puts S into L, the outer one SS
                                                         // into S. Registering L in SS would then close the
                                                         // loop L, S, SS, L.
                                                         const HOBJ hSub =
                                                             test.newSubList(test.newSubList(hL, "S"), "SS");
                                                         return std::pair{hSub, hL};
                                                     }},
                                           CycleCase{"DerivedListIntoSubListOfItsBase",
                                                     [](ZvPropListRegisterList& t) {
                                                         auto& test = static_cast<ZvPropListRegisterListCycle&>(t);
                                                         const HOBJ hL = test.newList("L");
                                                         const HOBJ hS = test.newSubList(hL, "S");
                                                         // S lies inside L and D is derived from L, so L
                                                         // would come to contain a list derived from itself.
                                                         return std::pair{hS, test.derived(hL, "D")};
                                                     }},
                                           CycleCase{"BaseIntoItsDerivedList",
                                                     [](ZvPropListRegisterList& t) {
                                                         auto& test = static_cast<ZvPropListRegisterListCycle&>(t);
                                                         const HOBJ hL = test.newList("L");
                                                         // The reverse direction: the owner is the derived
                                                         // list, which would receive its own base.
                                                         return std::pair{test.derived(hL, "D"), hL};
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart to the refused cases: a derived list, even one whose base has a sublist, may be
// registered where no loop arises. The base can be deleted while its derived list is registered
// elsewhere.
TEST_F(ZvPropListRegisterList, DerivedListStillGoesIntoAnUnrelatedList)
{
    const HOBJ hL = newList("L");
    newSubList(hL, "S");
    const HOBJ hOther = createList("other");
    HOBJ hEntry = 0xFFFF;
    ASSERT_EQ(zvPropListRegisterList(hOther, derived(hL, "D"), &hEntry, 1), 0);
    EXPECT_EQ(uintParam(hEntry, pidIsInherited), 1u);
    EXPECT_EQ(zvPropListDelete(hL, 1), 0);
}

// Before, deleting "globalRoot" deleted the whole tree, and the fixed handles named new lists afterwards.
TEST_F(ZvPropListDelete, RegistryListsStay)
{
    HOBJ hListEntry = 0;
    const HOBJ hList = createList("a", 0, &hListEntry);
    // An ordinary writable list as owner, so the refusal further down is due to the list being
    // registered and not to its target.
    HOBJ hLoose = 0;
    ASSERT_EQ(zvPropListCreate(&hLoose, "loose", 0, cfReadAccess | cfWriteAccess, 1), 0);
    HOBJ hEntry = 0xFFFF;
    // 0x0000FFFF means the list with ID 0, while 0x00000000 means entry 0 in it. Deleting,
    // removing and registering elsewhere are all refused for these fixed handles.
    EXPECT_EQ(zvPropListDelete(0x0000FFFFu, 1), KELVANE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(zvPropListDelete(kRootList, 1), KELVANE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(zvPropListRemoveComp(0x00000000u, 1), KELVANE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(zvPropListRemoveComp(0x0000FFFFu, 1), KELVANE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(zvPropListRegisterList(hLoose, 0x0000FFFFu, &hEntry, 1), KELVANE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(zvIsPropListValid(0x0000FFFFu, 0), 1);
    EXPECT_EQ(zvIsPropListValid(kRootList, 0), 1);
    EXPECT_EQ(zvIsPropListValid(hList, 0), 1);
    HOBJ hFound = 0;
    // The search starts at entry 0 of list 0 and still reaches "a", so the tree is attached as
    // before and not merely valid by its handles.
    ASSERT_EQ(zvPropListFindComp(&hFound, 0x00000000u, "a", 0, 0, 1), 0);
    EXPECT_EQ(hFound, hListEntry);
}

} // namespace
} // namespace zv::test
