// GCC 12 at -O3 reports a false -Wrestrict inside std::string concatenation (GCC bug 105329); the pragma
// has to precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "CPropListRegistry.h"

#include "CPropList.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"
#include "propertyTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zv::test {
namespace {

class CPropListRegistryTest : public CPropTreeTest
{
};

TEST_F(CPropListRegistryTest, StartsWithGlobalRootAndRoot)
{
    CPropListRegistry& registry = CPropListRegistry::instance();
    CPropList* pGlobalRoot = registry.list(0);
    CPropList* pRoot = registry.list(1);
    ASSERT_NE(pGlobalRoot, nullptr);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pGlobalRoot->name(), "globalRoot");
    EXPECT_EQ(pRoot->name(), "root");
    // The ID is 0 and the low half is 0xFFFF, which marks the list itself instead of one of its
    // entries.
    EXPECT_EQ(pGlobalRoot->listHandle(), 0x0000FFFFu);
    EXPECT_EQ(pRoot->listID(), 1);
    // Root is entry 0 of the list with ID 0, so its handle is 0. Zero is therefore a valid handle.
    EXPECT_EQ(pRoot->handle(), 0u);
    EXPECT_EQ(pRoot->owner(), pGlobalRoot);
    EXPECT_EQ(pGlobalRoot->componentAt(0), pRoot);
    EXPECT_EQ(pGlobalRoot->flags(), static_cast<uint32_t>(cfReadAccess | cfWriteAccess));
    EXPECT_EQ(registry.slotCount(), 2u);
}

// C++ callers are refused as the C functions are: the fixed handles keep their lists.
TEST_F(CPropListRegistryTest, RegistryListsAreNeitherRemovedNorDeleted)
{
    CPropListRegistry& registry = CPropListRegistry::instance();
    CPropList& globalRoot = *registry.globalRoot();
    EXPECT_EQ(codeOf([&] { globalRoot.removeComponent(0); }), -2033);
    // The special index has to be refused like the explicit one, since it could otherwise reach
    // root as well.
    EXPECT_EQ(codeOf([&] { globalRoot.removeComponent(CPropList::kAppendIndex); }), -2033);
    EXPECT_EQ(codeOf([&] { CPropList::deleteList(registry.root()); }), -2033);
    EXPECT_EQ(codeOf([&] { CPropList::deleteList(&globalRoot); }), -2033);
    EXPECT_EQ(registry.root(), globalRoot.componentAt(0));
}

// IDs start at 2 behind the two fixed lists, so lists[i] has ID i + 2. IDs 5 and 7 are freed in
// this order and come back in reverse, and with 2 to 8 taken the third list gets the new ID 9.
TEST_F(CPropListRegistryTest, ReusesMostRecentlyFreedIDFirst)
{
    std::vector<std::unique_ptr<CPropList>> lists;
    for (int i = 2; i <= 8; ++i)
        lists.push_back(std::make_unique<CPropList>("l" + std::to_string(i), nullptr, 0, 0));
    ASSERT_EQ(lists[3]->listID(), 5);
    ASSERT_EQ(lists[5]->listID(), 7);
    lists[3].reset();
    lists[5].reset();
    // The three lists live side by side, so none of them gives its ID back before the next one is
    // made.
    CPropList next1("next1", nullptr, 0, 0);
    CPropList next2("next2", nullptr, 0, 0);
    CPropList next3("next3", nullptr, 0, 0);
    EXPECT_EQ(next1.listID(), 7);
    EXPECT_EQ(next2.listID(), 5);
    EXPECT_EQ(next3.listID(), 9);
}

// The second leaf of a list with ID 2 has the handle 0x00020001: ID in the high 16 bits, index in
// the low 16.
TEST_F(CPropListRegistryTest, HandleCarriesListIDAndIndex)
{
    auto& list = addList("l");
    addLeaf(list, "a");
    const HOBJ handle = addLeaf(list, "b").handle();
    EXPECT_EQ(handle >> 16, list.listID());
    EXPECT_EQ(handle & 0xFFFFu, 1u);
    EXPECT_EQ(CPropListRegistry::instance().list(handle >> 16), &list);
    EXPECT_EQ(list.componentAt(static_cast<uint16_t>(handle & 0xFFFF))->name(), "b");
}

TEST_F(CPropListRegistryTest, FreeOrUnknownIDHasNoList)
{
    CPropListRegistry& registry = CPropListRegistry::instance();
    // The temporary list dies at the end of this statement, so its ID is free again on the next
    // line.
    const uint16_t id = std::make_unique<CPropList>("gone", nullptr, 0, 0)->listID();
    EXPECT_EQ(registry.list(id), nullptr);
    EXPECT_EQ(registry.list(0xFFFF), nullptr);
    // The value does not fit in the 16 bits of a list ID and must give null like a free one.
    EXPECT_EQ(registry.list(0x12345), nullptr);
}

TEST_F(CPropListRegistryTest, DestroyDeletesEveryListAndNextUseStartsAfresh)
{
    auto& list = addList("l");
    addList("sub", 0, 0, &list);
    // Has no owner that would delete it; destroy() does, because it goes through the registry and
    // not through the tree.
    new CPropList("unowned", nullptr, 0, 0);
    // The two fixed lists, "l", "sub" and "unowned" make five.
    EXPECT_EQ(CPropListRegistry::instance().slotCount(), 5u);
    CPropListRegistry::destroy();
    // existing() only looks and creates nothing, whereas instance() below builds a new registry
    // with its two fixed lists.
    EXPECT_EQ(CPropListRegistry::existing(), nullptr);
    CPropListRegistry& registry = CPropListRegistry::instance();
    EXPECT_EQ(registry.slotCount(), 2u);
    EXPECT_EQ(registry.root()->entryCount(), 0u);
}

TEST_F(CPropListRegistryTest, UnknownListIsInvalidListID)
{
    CPropListRegistry& registry = CPropListRegistry::instance();
    CPropList* pList = new CPropList("l", nullptr, 0, 0);
    // Takes the list out of the registry without deleting it, so the pointer stays usable.
    registry.removeList(pList);
    try {
        registry.propListID(pList);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2020);
    }
    EXPECT_EQ(m_log.messages(3).size(), 2u);
    // Back in, so that the list can go the ordinary way.
    EXPECT_EQ(registry.addList(pList), pList->listID());
    delete pList;
}

TEST_F(CPropListRegistryTest, RejectsListBeyondLimit)
{
    std::vector<std::unique_ptr<CPropList>> lists;
    // The count includes the two fixed lists. IDs run from 0, so the last list that fits gets
    // 0xFFFE.
    while (CPropListRegistry::instance().slotCount() < CPropListRegistry::kMaxListCount)
        lists.push_back(std::make_unique<CPropList>("l", nullptr, 0, 0));
    EXPECT_EQ(lists.back()->listID(), 0xFFFE);
    try {
        CPropList tooMany("tooMany", nullptr, 0, 0);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2036);
        EXPECT_EQ(e.getErrorString(), "Cannot allocate a new list until an old one has been deleted");
    }
    // Frees the highest ID, which the next list must then receive although the registry was full.
    lists.pop_back();
    EXPECT_EQ(CPropList("again", nullptr, 0, 0).listID(), 0xFFFE);
}

} // namespace
} // namespace zv::test
