/*
 * Checks lists derived from a base list: they show the base's properties themselves, while
 * sub-lists are derived in turn and get their own IDs. Registration, removal and change
 * notifications in the base travel down to the derived lists, also through several levels. The
 * first write through a derived list replaces the inherited property by a copy that this list and
 * the lists derived from it then use. Cloning, in contrast, yields a list without ties to a base.
 * The change handler records the handles it gets in g_changed, which tells the order of the calls.
 */
#include "CPropList.h"

#include "CAccessToken.h"
#include "CMethod.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Grows with each handler call until SetUp or a test clears it, so its order is the order of the
// calls.
std::vector<HOBJ> g_changed;

int recordChanged(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord* pRecords, size_t count)
{
    if (count == 1)
        g_changed.push_back(pRecords[0].value.hObj);
    // Returning the number of calls so far lets a test read from the result how many lists were
    // notified.
    return static_cast<int>(g_changed.size());
}

// Base list "base" in root with property "p" and sub-list "sub" { "q" }; derived lists are made by the tests.
class CPropListDerivationTest : public CPropTreeTest
{
protected:
    void SetUp() override
    {
        CPropTreeTest::SetUp();
        g_changed.clear();
        m_pBase = &addList("base");
        // The order here fixes the indexes the tests use as plain numbers: "p" is entry 0 and
        // "sub" is entry 1.
        m_pP = &addLeaf(*m_pBase, "p");
        m_pSub = &addList("sub", 0, cfReadAccess, m_pBase);
        addLeaf(*m_pSub, "q");
    }

    CPropList& derive(CPropList& from, const std::string& name)
    {
        auto pDerived = from.derive(&root(), &name);
        // The reference has to be taken before release() empties the pointer; from then on root
        // owns the list.
        CPropList& derived = *pDerived;
        root().registerComponent(pDerived.release());
        return derived;
    }

    CPropList* m_pBase{nullptr};
    CTestComponent* m_pP{nullptr};
    CPropList* m_pSub{nullptr};
};

// A leaf is shared by pointer, but a sub-list must be a new object because its ID is part of its
// entries' handles. The handle found for "q" therefore carries the ID of the derived sub-list, not
// that of the base's.
TEST_F(CPropListDerivationTest, DerivedListShowsTheBaseComponents)
{
    CPropList& derived = derive(*m_pBase, "derived");
    EXPECT_EQ(derived.baseList(), m_pBase);
    EXPECT_EQ(m_pBase->mostRecentDerived(), &derived);
    EXPECT_EQ(derived.sharedData(), m_pBase->sharedData());
    EXPECT_EQ(derived.componentAt(0), m_pP);
    auto* pDerivedSub = static_cast<CPropList*>(derived.componentAt(1));
    ASSERT_NE(pDerivedSub, m_pSub);
    EXPECT_EQ(pDerivedSub->baseList(), m_pSub);
    EXPECT_EQ(pDerivedSub->owner(), &derived);
    EXPECT_EQ(pDerivedSub->index(), 1);
    EXPECT_EQ(derived.findComponent("q"), CPropList::makeHandle(pDerivedSub->listID(), 0));
}

// With cfAlwaysForceClone the property is copied together with its shared data when the list is
// derived. The copy made on a first write keeps the shared data instead.
TEST_F(CPropListDerivationTest, ForceCloneComponentIsCopiedAtDerivation)
{
    auto& cloned = addLeaf(*m_pBase, "c", CPropList::kAppendIndex, ctPropInt, cfReadAccess | cfAlwaysForceClone);
    CPropList& derived = derive(*m_pBase, "derived");
    CComponent* pCopy = derived.componentAt(cloned.index());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, &cloned);
    EXPECT_EQ(pCopy->owner(), &derived);
    EXPECT_NE(pCopy->sharedData(), cloned.sharedData());
}

TEST_F(CPropListDerivationTest, RegistrationInTheBaseReachesEveryDerivedList)
{
    CPropList& d1 = derive(*m_pBase, "d1");
    CPropList& d2 = derive(*m_pBase, "d2");
    // e hangs below d1, so it is reached only if d1 passes the registration on.
    CPropList& e = derive(d1, "e");
    auto& added = addLeaf(*m_pBase, "added");
    for (CPropList* pList : {&d1, &d2, &e}) {
        EXPECT_EQ(pList->componentAt(added.index()), &added) << pList->name();
        EXPECT_EQ(pList->indexOf("added"), added.index()) << pList->name();
    }
    // A list added later is derived for each level in the same way as one that was there at
    // derivation.
    auto& subList = addList("subAdded", 0, cfReadAccess, m_pBase);
    auto* pDerivedSub = static_cast<CPropList*>(e.componentAt(subList.index()));
    ASSERT_NE(pDerivedSub, nullptr);
    EXPECT_TRUE(pDerivedSub->isList());
    EXPECT_EQ(pDerivedSub->owner(), &e);
}

// The derived list used index 5 before the base did. The registration in the base still succeeds,
// the derived list keeps its entry, and the conflict shows only in the log.
TEST_F(CPropListDerivationTest, DerivedListKeepsItsOwnComponentAtARegisteredIndex)
{
    CPropList& derived = derive(*m_pBase, "derived");
    auto& own = addLeaf(derived, "own", 5);
    addLeaf(*m_pBase, "late", 5);
    EXPECT_EQ(derived.componentAt(5), &own);
    EXPECT_EQ(derived.indexOf("own"), 5);
    EXPECT_EQ(derived.indexOf("late"), CComponent::kNoIndex);
    const auto errors = m_log.messages(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "repairDependencyTree: ERROR! List entry occupied.\n");
}

TEST_F(CPropListDerivationTest, RemovalInTheBaseRemovesFromDerivedLists)
{
    CPropList& derived = derive(*m_pBase, "derived");
    auto* pDerivedSub = derived.componentAt(1);
    // Read before the removal, which destroys the derived sub-list along with the base's one.
    const uint16_t derivedSubID = static_cast<CPropList*>(pDerivedSub)->listID();
    m_pBase->removeComponent(1);
    EXPECT_EQ(derived.componentAt(1), nullptr);
    EXPECT_EQ(derived.indexOf("sub"), CComponent::kNoIndex);
    EXPECT_EQ(CPropListRegistry::instance().list(derivedSubID), nullptr);
    EXPECT_EQ(derived.componentAt(0), m_pP);
}

// Lists derived from a list come before that list itself: after the base follow e, then its base
// d1, then the younger d2.
TEST_F(CPropListDerivationTest, ChangeHandlerRunsForTheBaseThenOldestDerivedFirst)
{
    auto* pHandler = new CMethod("Changed@i", nullptr, recordChanged, nullptr, 0, cfReadAccess);
    m_pBase->registerComponent(pHandler);
    CPropList& d1 = derive(*m_pBase, "d1");
    CPropList& d2 = derive(*m_pBase, "d2");
    CPropList& e = derive(d1, "e");
    m_pP->setChangeHandler(pHandler, ctChanged);
    // The property is one shared object, but each list reports it under its own ID. Entry 0 of
    // four lists thus gives four different handles.
    const std::vector<HOBJ> expected{m_pP->handle(), CPropList::makeHandle(e.listID(), 0),
                                     CPropList::makeHandle(d1.listID(), 0), CPropList::makeHandle(d2.listID(), 0)};
    EXPECT_EQ(g_changed, expected);
    // Starting from an empty vector makes the returned size equal to the calls of this one run:
    // the base and three derived lists.
    g_changed.clear();
    EXPECT_EQ(m_pBase->callChangeHandler(0), 4);
}

TEST_F(CPropListDerivationTest, WritingThroughADerivedListMakesAnOwnCopy)
{
    CPropList& d = derive(*m_pBase, "d");
    CPropList& olderSibling = derive(*m_pBase, "sibling");
    CPropList& e = derive(d, "e");
    // Set beforehand so that the check below proves the write cleared it.
    d.setDefaultFlag(true);
    // The copy goes into d and also into e, which still inherited the entry through d. The base
    // and the sibling keep the original, and a second write finds the copy already there.
    CComponent* pCopy = d.writableProperty(0, CAccessToken::fullAccess());
    ASSERT_NE(pCopy, m_pP);
    EXPECT_EQ(pCopy->owner(), &d);
    EXPECT_EQ(pCopy->sharedData(), m_pP->sharedData());
    EXPECT_EQ(d.componentAt(0), pCopy);
    EXPECT_EQ(e.componentAt(0), pCopy);
    EXPECT_EQ(olderSibling.componentAt(0), m_pP);
    EXPECT_EQ(m_pBase->componentAt(0), m_pP);
    EXPECT_FALSE(d.isDefault());
    EXPECT_EQ(d.writableProperty(0, CAccessToken::fullAccess()), pCopy);
}

TEST_F(CPropListDerivationTest, CopyOnWriteChecksRightsAndType)
{
    auto& readOnly = addLeaf(*m_pBase, "ro", CPropList::kAppendIndex, ctPropInt, cfReadAccess);
    CPropList& d = derive(*m_pBase, "d");
    try {
        d.writableProperty(readOnly.index(), CAccessToken::user());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2004);
    }
    // The refused write must not leave a copy behind, so the entry still points to the base's
    // property.
    EXPECT_EQ(d.componentAt(readOnly.index()), &readOnly);
    EXPECT_NE(d.writableProperty(readOnly.index(), CAccessToken::fullAccess()), &readOnly);
    // The base list owns its property, so it gets the original back and nothing is copied.
    EXPECT_EQ(m_pBase->writableProperty(0, CAccessToken::user()), m_pP);
    try {
        // Entry 1 is the sub-list, which cannot be written as a property.
        d.writableProperty(1, CAccessToken::fullAccess());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2001);
    }
    EXPECT_THROW(d.writableProperty(77, CAccessToken::fullAccess()), EComponentIDInvalid);
}

// A list with its own copy no longer depends on the base's value, so notifyDerived passes it by
// unless the second argument is true.
TEST_F(CPropListDerivationTest, BaseChangeIsSeenOnlyByListsThatStillInherit)
{
    CPropList& older = derive(*m_pBase, "older");
    CPropList& newer = derive(*m_pBase, "newer");
    newer.writableProperty(0, CAccessToken::fullAccess());
    // Both counters are read after the copy was made, so that its own effect on them does not
    // enter the comparison.
    const uint32_t olderBefore = older.changeCounter();
    const uint32_t newerBefore = newer.changeCounter();
    m_pBase->notifyDerived(0, false);
    EXPECT_EQ(older.changeCounter(), olderBefore + 1);
    EXPECT_EQ(newer.changeCounter(), newerBefore);
    m_pBase->notifyDerived(0, true);
    EXPECT_EQ(newer.changeCounter(), newerBefore + 1);
}

TEST_F(CPropListDerivationTest, DeletingTheBaseDeletesDerivedLists)
{
    CPropList& d = derive(*m_pBase, "d");
    // The IDs are taken now because the lists, though owned by root, are gone once the base is
    // removed.
    const uint16_t dID = d.listID();
    const uint16_t eID = derive(d, "e").listID();
    root().removeComponent(m_pBase->index());
    EXPECT_EQ(CPropListRegistry::instance().list(dID), nullptr);
    EXPECT_EQ(CPropListRegistry::instance().list(eID), nullptr);
    EXPECT_EQ(root().indexOf("d"), CComponent::kNoIndex);
}

// The source is in the middle of a chain, with a base above and a derived list below, and the
// clone must take over neither link.
TEST_F(CPropListDerivationTest, CloneIsIndependentOfDerivation)
{
    CPropList& d = derive(*m_pBase, "d");
    derive(d, "e");
    m_pBase->sharedData()->setDisplayName("Base", m_pBase);
    auto pClone = d.clone(nullptr, nullptr, false);
    auto& clone = static_cast<CPropList&>(*pClone);
    EXPECT_FALSE(clone.isDerived());
    EXPECT_FALSE(clone.hasDerivedLists());
    EXPECT_NE(clone.sharedData(), d.sharedData());
    EXPECT_EQ(clone.sharedData()->client(), &clone);
    EXPECT_EQ(clone.sharedData()->displayName(), "Base");
    ASSERT_EQ(clone.entryCount(), d.entryCount());
    // Inherited properties are copied too, so no entry may still point to an object of the source.
    // The index stays the same in both lists.
    for (uint16_t i = 0; i < clone.entryCount(); ++i) {
        ASSERT_NE(clone.componentAt(i), nullptr);
        EXPECT_NE(clone.componentAt(i), d.componentAt(i));
        EXPECT_EQ(clone.componentAt(i)->owner(), &clone);
        EXPECT_EQ(clone.componentAt(i)->index(), i);
    }
    EXPECT_EQ(clone.indexOf("sub"), 1);
}

// A list derived into a list that its base encloses would show itself among its own entries.
TEST_F(CPropListDerivationTest, DerivingIntoAnEnclosedListIsRefused)
{
    CPropList& outer = addList("outer");
    CPropList& inner = addList("inner", 0, cfReadAccess | cfWriteAccess, &outer);
    // Lets the test show that a refused derivation leaves no half-built list in the registry.
    const size_t slotsBefore = CPropListRegistry::instance().slotCount();
    EXPECT_THROW(outer.derive(&inner, nullptr), EUnsupportedOperation);
    // A list counts as enclosed by itself, so it cannot be the owner of its own derived list
    // either.
    EXPECT_THROW(outer.derive(&outer, nullptr), EUnsupportedOperation);
    EXPECT_FALSE(outer.hasDerivedLists());
    EXPECT_EQ(CPropListRegistry::instance().slotCount(), slotsBefore);
    // Root lies outside the base, so this is allowed. The returned temporary deletes the new list
    // at the end of the statement.
    EXPECT_NE(outer.derive(&root(), nullptr), nullptr);
}

} // namespace
} // namespace zv::test
