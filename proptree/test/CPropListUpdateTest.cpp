/*
 * Checks how property lists share integer properties with the lists derived from them, take over
 * values from another list and hand entries to another list. The fixture puts a list with one
 * property under the root, and the derivation tests derive further lists from it. A derived entry
 * refers to the base's property until something is written through the derived list, so the tests
 * compare component pointers as well as values. Refused calls are checked by exception type or
 * error code, mostly followed by a check that the lists kept their state.
 */
#include "CPropList.h"

#include "CAccessToken.h"
#include "CProperty.h"
#include "ValBuffer.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zv::test {
namespace {

// Restoring defaults, the default test, updating from another list and moving entries, on integer properties.
class CPropListUpdateTest : public CPropTreeTest
{
protected:
    void SetUp() override
    {
        CPropTreeTest::SetUp();
        m_pBase = &addList("base");
        // First entry of the base, so index 0 means this property both here and in lists derived
        // from the base.
        m_pP = &addInt(*m_pBase, "p", 1);
    }

    // The list owns the property afterwards, and the returned reference stays usable only while
    // the list keeps it. Ownership is given up after registerComponent returns, so a property that
    // is refused with an exception is still freed here.
    CProperty& addInt(CPropList& list, const std::string& name, int value,
                      uint32_t flags = cfReadAccess | cfWriteAccess)
    {
        auto pProperty = createProperty(vtInt, name, nullptr, 1, flags, "");
        setInt(*pProperty, value);
        list.registerComponent(pProperty.get());
        return *pProperty.release();
    }

    // Writes value 0 with full access rights, so it also sets properties created with cfReadAccess
    // alone. It acts on the given object, which means that each list still sharing a base property
    // sees the change.
    static void setInt(CProperty& property, int value)
    {
        ValBuffer buffer(vtInt, 1);
        buffer.view().pVals[0] = slotFromInt(value);
        property.setVal(CAccessToken::fullAccess(), buffer.view(), 0);
    }

    // The cast is unchecked: the entry must be a property, not a sub-list or an empty slot.
    static int intAt(CPropList& list, uint16_t index)
    {
        ValBuffer buffer(vtInt, 1);
        static_cast<CProperty*>(list.componentAt(index))->getVal(buffer.view(), 0);
        return buffer.view().pVals[0].intVal;
    }

    // Asks the list for a writable property instead of using the entry directly. Where the entry
    // is still inherited, this gives the list a copy of its own, and the base keeps its value.
    static void writeThrough(CPropList& list, uint16_t index, int value)
    {
        setInt(*static_cast<CProperty*>(list.writableProperty(index, CAccessToken::fullAccess())), value);
    }

    // The new list is registered under the root, not inside the list it derives from, and the root
    // takes ownership of it.
    CPropList& derive(CPropList& from, const std::string& name)
    {
        auto pDerived = from.derive(&root(), &name);
        CPropList& derived = *pDerived;
        root().registerComponent(pDerived.release());
        return derived;
    }

    // Neither pointer owns its object; SetUp assigns both anew for each test.
    CPropList* m_pBase{nullptr};
    CProperty* m_pP{nullptr};
};

TEST_F(CPropListUpdateTest, OwnCopyIsRestoredToTheBaseProperty)
{
    CPropList& d = derive(*m_pBase, "d");
    EXPECT_EQ(intAt(d, 0), 1);
    EXPECT_TRUE(d.isDefault(0));
    writeThrough(d, 0, 2);
    EXPECT_EQ(intAt(d, 0), 2);
    EXPECT_EQ(intAt(*m_pBase, 0), 1);
    EXPECT_FALSE(d.isDefault(0));
    // Now the base holds 3 and the copy in d holds 2. The restore below must therefore give 3, the
    // current base value, and not the 1 that d started with.
    setInt(*m_pP, 3);
    EXPECT_EQ(intAt(d, 0), 2);
    const uint32_t before = d.changeCounter();
    d.restoreDefault(0, CAccessToken::fullAccess());
    // Compares addresses, because an equal value alone would not show that the copy is gone and
    // the property is shared again.
    EXPECT_EQ(d.componentAt(0), m_pP);
    EXPECT_EQ(intAt(d, 0), 3);
    EXPECT_TRUE(d.isDefault(0));
    EXPECT_GT(d.changeCounter(), before);
    // The base list itself has nothing to restore to.
    EXPECT_FALSE(m_pBase->isDefault(0));
    m_pBase->restoreDefault(0, CAccessToken::fullAccess());
    EXPECT_EQ(m_pBase->componentAt(0), m_pP);
}

TEST_F(CPropListUpdateTest, RestoringWithoutRightsDoesNothing)
{
    auto& readOnly = addInt(*m_pBase, "ro", 5, cfReadAccess);
    CPropList& d = derive(*m_pBase, "d");
    // Full access gives d its own copy with 6 although the property has no write flag.
    writeThrough(d, readOnly.index(), 6);
    // The user token lacks the rights here, and the call returns without an exception, leaving 6
    // in place. A bad index, in contrast, throws.
    d.restoreDefault(readOnly.index(), CAccessToken::user());
    EXPECT_EQ(intAt(d, readOnly.index()), 6);
    EXPECT_THROW(d.restoreDefault(99, CAccessToken::fullAccess()), std::out_of_range);
    EXPECT_THROW(d.isDefault(99), std::out_of_range);
}

TEST_F(CPropListUpdateTest, ListsDerivedLaterInheritTheOwnCopy)
{
    CPropList& d = derive(*m_pBase, "d");
    writeThrough(d, 0, 2);
    // Derived after d got its copy, so e refers to d's property and not to the base's.
    CPropList& e = derive(d, "e");
    EXPECT_EQ(e.componentAt(0), d.componentAt(0));
    EXPECT_EQ(intAt(e, 0), 2);
    // Restoring d moves e to the base's property before d's copy goes.
    d.restoreDefault(0, CAccessToken::fullAccess());
    EXPECT_EQ(e.componentAt(0), m_pP);
    EXPECT_EQ(intAt(e, 0), 1);
}

TEST_F(CPropListUpdateTest, ForceCloneValuesAreNotSharedWithTheBase)
{
    // With cfAlwaysForceClone the derived list gets its own property at derivation. The later 11
    // in the base does not reach d, which stays at 10.
    auto& cloned = addInt(*m_pBase, "c", 10, cfReadAccess | cfWriteAccess | cfAlwaysForceClone);
    CPropList& d = derive(*m_pBase, "d");
    setInt(cloned, 11);
    EXPECT_EQ(intAt(d, cloned.index()), 10);
}

TEST_F(CPropListUpdateTest, RestoringASubListRestoresItsEntriesAndMarksItDefault)
{
    auto& sub = addList("sub", 0, cfReadAccess | cfWriteAccess, m_pBase);
    addInt(sub, "q", 7);
    CPropList& d = derive(*m_pBase, "d");
    auto& derivedSub = *static_cast<CPropList*>(d.componentAt(sub.index()));
    writeThrough(derivedSub, 0, 8);
    EXPECT_FALSE(d.isDefault(sub.index()));
    // Restoring an entry that is a list works on the entries inside it. The sub-list object stays,
    // which is why derivedSub can still be used below.
    d.restoreDefault(sub.index(), CAccessToken::fullAccess());
    EXPECT_EQ(intAt(derivedSub, 0), 7);
    EXPECT_TRUE(derivedSub.isDefault());
    EXPECT_TRUE(d.isDefault(sub.index()));
}

TEST_F(CPropListUpdateTest, UpdateComparesOnlyCommonIndexesAndReportsUserData)
{
    auto& mine = addList("mine");
    auto& theirs = addList("theirs");
    // User data is one bit per property: 1, 2, 4, 8 and 16. The result of update thus tells which
    // properties changed.
    for (int i = 0; i < 5; ++i)
        addInt(mine, "v" + std::to_string(i), i).setUserData(uint64_t{1} << i);
    for (int i = 0; i < 3; ++i)
        addInt(theirs, "v" + std::to_string(i), i == 1 ? 1 : 100 + i);
    // Indexes 0 and 2 differ (0 to 100, 2 to 102) and add 1 and 4. Index 1 is equal and adds
    // nothing, and indexes 3 and 4 have no counterpart, so they keep their values.
    EXPECT_EQ(mine.update(&theirs), 0x1u | 0x4u);
    EXPECT_EQ(intAt(mine, 0), 100);
    EXPECT_EQ(intAt(mine, 1), 1);
    EXPECT_EQ(intAt(mine, 2), 102);
    EXPECT_EQ(intAt(mine, 3), 3);
    EXPECT_EQ(mine.update(&theirs), 0u);
    try {
        mine.update(nullptr);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2006);
        EXPECT_EQ(e.getErrorString(), "List 'mine' has been compared with a NULL reference");
    }
}

TEST_F(CPropListUpdateTest, UpdateWritesReadOnlyPropertiesOfDerivedLists)
{
    auto& readOnly = addInt(*m_pBase, "ro", 5, cfReadAccess);
    CPropList& d = derive(*m_pBase, "d");
    auto& other = addList("other");
    addInt(other, "p", 1);
    addInt(other, "ro", 9);
    // Both lists hold "p" at index 0 and "ro" at index 1. The 9 goes into a copy owned by d, so
    // the base still reads 5.
    d.update(&other);
    EXPECT_EQ(intAt(d, readOnly.index()), 9);
    EXPECT_EQ(intAt(*m_pBase, readOnly.index()), 5);
}

TEST_F(CPropListUpdateTest, MovedEntriesKeepBeingFoundByName)
{
    auto& source = addList("source");
    auto& destination = addList("destination");
    for (int i = 0; i < 6; ++i)
        addInt(source, "s" + std::to_string(i), i);
    addInt(destination, "d0", 0);
    // The range includes both ends, so s2, s3 and s4 go behind d0. Mode 0x1 closes the gap in the
    // source, where s5 moves from index 5 to 2.
    source.moveEntries(destination, 2, 4, CPropList::kAppendIndex, 0x1);
    ASSERT_EQ(source.entryCount(), 3u);
    ASSERT_EQ(destination.entryCount(), 4u);
    for (CPropList* pList : {&source, &destination}) {
        for (uint16_t i = 0; i < pList->entryCount(); ++i) {
            CComponent* pComponent = pList->componentAt(i);
            ASSERT_NE(pComponent, nullptr);
            // Owner, stored index and name lookup must agree for each entry, including those that
            // only moved up to close the gap.
            EXPECT_EQ(pComponent->owner(), pList);
            EXPECT_EQ(pComponent->index(), i);
            EXPECT_EQ(pList->indexOf(pComponent->name()), i) << pComponent->name();
        }
    }
    EXPECT_EQ(destination.componentAt(1)->name(), "s2");
    EXPECT_EQ(source.componentAt(2)->name(), "s5");
    EXPECT_EQ(intAt(destination, 3), 4);
}

TEST_F(CPropListUpdateTest, MoveFillsEmptyEntriesFirstAndInsertsTheRest)
{
    auto& source = addList("source");
    auto& destination = addList("destination");
    for (int i = 0; i < 3; ++i)
        addInt(source, "s" + std::to_string(i), i);
    for (int i = 0; i < 4; ++i)
        addInt(destination, "d" + std::to_string(i), i);
    // Leaves an empty entry at index 1 instead of shortening the list, so the slots are d0, empty,
    // d2, d3.
    destination.removeComponent(1);
    // As the end of the range, kAppendIndex takes in the entries up to the last one. Four slots
    // plus two inserted entries give the six expected below.
    source.moveEntries(destination, 0, CPropList::kAppendIndex, 1, 0x2);
    // s0 fills the empty entry 1; s1 and s2 are inserted behind it, d2 and d3 move back.
    ASSERT_EQ(destination.entryCount(), 6u);
    const char* expected[] = {"d0", "s0", "s1", "s2", "d2", "d3"};
    for (uint16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(destination.componentAt(i)->name(), expected[i]);
        EXPECT_EQ(destination.indexOf(expected[i]), i);
        EXPECT_EQ(destination.componentAt(i)->index(), i);
    }
    // Without mode 0x1 the source keeps null slots.
    EXPECT_EQ(source.entryCount(), 3u);
    EXPECT_EQ(source.entryAt(0), nullptr);
    EXPECT_EQ(source.namedCount(), 0u);
}

TEST_F(CPropListUpdateTest, MoveRejectsDerivationAndBadIndexes)
{
    auto& source = addList("source");
    auto& destination = addList("destination");
    addInt(source, "s0", 0);
    // The derived list only has to exist: a list that others derive from refuses to give entries
    // away.
    derive(*m_pBase, "d");
    try {
        m_pBase->moveEntries(destination, 0, 0, 0, 0);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2033);
    }
    EXPECT_THROW(source.moveEntries(destination, 1, 1, 0, 0), std::out_of_range);
    // Position 2 lies beyond the end of the empty destination.
    EXPECT_THROW(source.moveEntries(destination, 0, 0, 2, 0), std::out_of_range);
    EXPECT_EQ(source.componentAt(0)->name(), "s0");
}

// A moved name that the destination holds already used to leave two components of that name there, one of them
// unreachable by name.
TEST_F(CPropListUpdateTest, MoveOfANameTheDestinationHoldsIsRefusedAndChangesNothing)
{
    auto& source = addList("source");
    auto& destination = addList("destination");
    addInt(source, "a", 1);
    addInt(source, "clash", 2);
    addInt(destination, "clash", 3);
    const uint32_t sourceChanges = source.changeCounter();
    try {
        // "a" comes before the clashing name and could be moved by itself. It has to stay too, so
        // the names must be checked before the first entry moves.
        source.moveEntries(destination, 0, 1, CPropList::kAppendIndex, 0x1);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2024);
        EXPECT_NE(e.getErrorString().find("'clash'"), std::string::npos) << e.getErrorString();
    }
    ASSERT_EQ(source.entryCount(), 2u);
    ASSERT_EQ(destination.entryCount(), 1u);
    EXPECT_EQ(source.indexOf("a"), 0);
    EXPECT_EQ(source.indexOf("clash"), 1);
    EXPECT_EQ(source.componentAt(1)->owner(), &source);
    EXPECT_EQ(intAt(destination, destination.indexOf("clash")), 3);
    // An unchanged counter shows that the refusal came before any counted change.
    EXPECT_EQ(source.changeCounter(), sourceChanges);
}

} // namespace
} // namespace zv::test
