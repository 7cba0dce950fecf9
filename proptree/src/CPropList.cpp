/*
 * Keeps components in numbered slots with a name index beside them, and keeps derived lists in
 * step with their base. A derived list shows its base's components at the same indexes until a
 * write gives it an own copy (writableProperty), which restoreDefault drops again. Changes of
 * structure follow one pattern: check, alter this list and the lists derived from it, and then
 * notify through CPendingNotifications. Notifications run user code that may delete lists, so code
 * that goes on afterwards checks life tokens first. Ownership is read from a component's owner
 * pointer, since entries also point to components of the base list.
 */
#include "CPropList.h"

#include "CAccessToken.h"
#include "CCallback.h"
#include "CMethod.h"
#include "CPropListRegistry.h"
#include "CProperty.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "kelvaneLog.h"
#include "paramRecords.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <stdexcept>

namespace zv {

namespace {

constexpr const char* kComponentIDInvalidText = "Invalid component ID";

// False for a component inherited from the base list, for an empty slot and for an index past the
// end. Copy-on-write and deletion rest on this difference.
bool showsComponentOwnedBy(const CPropList& list, uint16_t index)
{
    if (index >= list.entryCount())
        return false;
    const CComponent* pComponent = list.componentAt(index);
    return pComponent && pComponent->owner() == &list;
}

// mask & (mask - 1) removes the lowest set bit: 0x40 gives 0 and passes, 0x06 leaves 0x04 and
// fails. Zero needs its own test, as it would give 0 too.
bool isSingleBit(uint32_t mask)
{
    return mask != 0 && (mask & (mask - 1)) == 0;
}

} // namespace

// Lists to notify (1, 1) once a change of the structure is complete: the notifications run user code, which
// must neither see a change half done nor pull lists away from under it. Lists deleted by an earlier
// notification are skipped.
class CPendingNotifications
{
public:
    // Takes the life token now, so the list must still exist here. Duplicates are kept: a list
    // added twice is notified twice.
    void add(CPropList& list) { m_lists.emplace_back(&list, list.lifeToken()); }
    // A list that user code deleted during its own notification is no failure of the operation that notified
    // it: its callers check their own life tokens afterwards.
    void notify()
    {
        // Runs in the order of adding. An exception that passes on leaves the remaining lists
        // without their notification.
        for (const auto& [pList, life] : m_lists) {
            if (life.expired())
                continue;
            try {
                pList->notifyChange(1, 1);
            } catch (const EComponentDeleted&) {
                // While the list itself lives, the exception concerns another component, so the
                // caller has to see it.
                if (!life.expired())
                    throw;
            }
        }
    }

private:
    std::vector<std::pair<CPropList*, CComponent::LifeToken>> m_lists;
};

CPropList::CPropList(std::string name, CPropList* pOwner, size_t entryCount, uint32_t flags)
    : CComponent(std::move(name), pOwner)
{
    // Refused before anything is registered. The slots start as null pointers, which count as free
    // just like entries without a component.
    if (entryCount > kMaxEntryCount)
        throw EInvalidInputParameter(zv::sprintf("List '%s' cannot hold %zu entries (at most %zu)",
                                                 this->name().c_str(), entryCount, kMaxEntryCount));
    setSharedData(std::make_shared<CComponentSharedData>(ctList, flags, this));
    m_entries.resize(entryCount);
    // The ID is taken last: a constructor that throws does not run this class's destructor, which
    // is what gives the ID back.
    m_listID = CPropListRegistry::instance().addList(this);
}

// Copies the name index but no entries and no shared data; deriveUnchecked and clone add both. The
// copied index fits because they keep each component at its source's slot number.
CPropList::CPropList(const CPropList& source, CPropList* pNewOwner, const std::string* pNewName)
    : CComponent(source, pNewOwner, pNewName), m_nameIndex(source.m_nameIndex),
      m_contentDescriptor(source.m_contentDescriptor), m_typeDescriptor(source.m_typeDescriptor)
{
    m_listID = CPropListRegistry::instance().addList(this);
}

// Tears down in a fixed order: derived lists, own components, the link to the base, the entry in
// the owner, and last the registry ID. Derived lists go first because their entries may point to
// components that this list is about to delete.
CPropList::~CPropList()
{
    // Oldest derived list first; each unlinks itself from this list's chain.
    while (m_pMostRecentDerived) {
        CPropList* pOldest = m_pMostRecentDerived;
        // The chain runs from the newest to the oldest list, so with C, B, A linked in that order
        // the walk ends at A. Deleting A unlinks it, and the next round finds B.
        while (pOldest->m_pNextDerived)
            pOldest = pOldest->m_pNextDerived;
        delete pOldest;
    }
    for (auto& pEntry : m_entries) {
        // Inherited components are skipped; the list that owns them deletes them.
        if (!pEntry || !pEntry->pComponent || pEntry->pComponent->owner() != this)
            continue;
        CComponent* pComponent = pEntry->pComponent;
        pEntry->pComponent = nullptr;
        // Detached first, so that a sub-list being deleted does not touch this half-destroyed list.
        pComponent->setOwner(nullptr);
        delete pComponent;
    }
    m_entries.clear();
    m_nameIndex.clear();

    if (m_pBaseList) {
        // Walking with a pointer to the link treats the head and the middle of the chain alike: to
        // take B out of C, B, A, ppLink stops at C's m_pNextDerived, which then gets A.
        CPropList** ppLink = &m_pBaseList->m_pMostRecentDerived;
        while (*ppLink && *ppLink != this)
            ppLink = &(*ppLink)->m_pNextDerived;
        if (*ppLink)
            *ppLink = m_pNextDerived;
        m_pBaseList = nullptr;
        m_pNextDerived = nullptr;
    }

    // The owner is only remembered until it registers this list, so it may be gone already.
    CPropListRegistry* pRegistry = CPropListRegistry::existing();
    CPropList* pOwner = owner();
    if (pOwner && pRegistry && pRegistry->isRegistered(pOwner)) {
        uint16_t myIndex = index();
        // The remembered index counts only if that slot really shows this list. Otherwise the
        // slots are searched, and if none shows it, as with a derived sub-list dropped before it
        // was entered, the owner stays untouched.
        if (myIndex >= pOwner->m_entries.size() || !pOwner->m_entries[myIndex] ||
            pOwner->m_entries[myIndex]->pComponent != this) {
            myIndex = kNoIndex;
            for (size_t i = 0; i < pOwner->m_entries.size(); ++i) {
                if (pOwner->m_entries[i] && pOwner->m_entries[i]->pComponent == this) {
                    myIndex = static_cast<uint16_t>(i);
                    break;
                }
            }
        }
        if (myIndex != kNoIndex) {
            pOwner->m_entries[myIndex]->pComponent = nullptr;
            const auto it = pOwner->m_nameIndex.find(name());
            // The name is erased only when it leads to this slot, so that another component's name
            // entry survives.
            if (it != pOwner->m_nameIndex.end() && it->second == myIndex)
                pOwner->m_nameIndex.erase(it);
            pOwner->notifyChange(0, 1);
        }
    }

    // Comes after the owner's notification, so the ID is not free for a new list while that user
    // code runs.
    if (pRegistry)
        pRegistry->removeList(this);
}

// Does not return, whatever its result type says: callers rely on the exception to stop before
// they use a null component.
HOBJ CPropList::throwComponentIDInvalid() const
{
    throw EComponentIDInvalid(kComponentIDInvalidText);
}

// Turns the requested index, or one of the two special values, into a usable slot, growing the
// vector where needed. It leaves the component alone and uses it just for error texts.
uint16_t CPropList::chooseSlot(const CComponent& component, uint16_t index)
{
    const auto appendSlot = [&]() -> uint16_t {
        if (m_entries.size() >= kMaxEntryCount)
            throw ECantRegisterComponent("Component '" + component.name() + "' cannot be registered in list '" +
                                         name() + "'");
        m_entries.emplace_back();
        return static_cast<uint16_t>(m_entries.size() - 1);
    };
    if (index == kFirstFreeIndex) {
        // firstFreeIndex answers kAppendIndex when there is no hole, and the list then grows by
        // one slot.
        const uint16_t freeIndex = firstFreeIndex();
        return freeIndex == kAppendIndex ? appendSlot() : freeIndex;
    }
    if (index == kAppendIndex)
        return appendSlot();
    // An index past the end fills the gap with free slots: in a list of 3, index 5 resizes to 6
    // and leaves slots 3 and 4 empty.
    if (index >= m_entries.size()) {
        m_entries.resize(static_cast<size_t>(index) + 1);
        return index;
    }
    const auto& pEntry = m_entries[index];
    if (pEntry && pEntry->pComponent) {
        kelvaneLogWriter()->writeError("%s: ERROR!! Entry %d in list %s occupied by %s. Cannot register component %s "
                                       "here\n",
                                       "registerComponent", static_cast<int>(index), name().c_str(),
                                       pEntry->pComponent->name().c_str(), component.name().c_str());
        throw EListEntryOccupied();
    }
    return index;
}

// Takes ownership of pComponent once the checks have passed and a slot is chosen; after a refusal
// the component still belongs to the caller. The returned handle joins this list's ID with the
// slot number.
HOBJ CPropList::registerComponent(CComponent* pComponent, uint16_t index)
{
    if (!pComponent)
        throw EInvalidInputParameter("registerComponent: Invalid 'pComponent' pointer detected!");
    // A fixed-size list accepts just an explicit existing slot: with 4 slots, 0 to 3 go on to the
    // next checks and 4 is refused. The two special values are refused even when a slot is free.
    if (flags() & cfFixedSize) {
        if (index == kFirstFreeIndex || index == kAppendIndex || index >= m_entries.size())
            throw ENoModifySizeRights(name());
    }
    if (m_nameIndex.find(pComponent->name()) != m_nameIndex.end())
        throw EComponentAlreadyRegistered("A component with the name '" + pComponent->name() +
                                          "' is already registered in this list");
    // A component that names this list as its owner is accepted, because constructors and clone
    // record the future owner before the registration.
    if (pComponent->owner() && pComponent->owner() != this)
        throw EComponentHasOwnerAlready("Component '" + pComponent->name() + "' is already owned by '" +
                                        pComponent->owner()->name() + "'. Cannot get ownership");

    // A list that holds nothing and has no derived lists lies above no other list (the usual new list of an
    // import, nested to any depth): only registering it in itself would close a loop.
    if (const auto* pList = dynamic_cast<const CPropList*>(pComponent);
        pList != nullptr && pList->m_nameIndex.empty() && pList->m_pMostRecentDerived == nullptr) {
        if (pList == this)
            throw EUnsupportedOperation(pList->name());
    } else if (pComponent->isList()) {
        const auto& list = static_cast<const CPropList&>(*pComponent);
        bool enclosesDerived = false;
        // repairDependencyTree will derive the new list into the lists derived from this one as
        // well, so it must not lie above any of those either.
        forEachDerived([&](const CPropList& derived) { enclosesDerived = enclosesDerived || list.encloses(derived); });
        if (list.encloses(*this) || enclosesDerived)
            throw EUnsupportedOperation(list.name());
    }

    // The slot is chosen before the component is touched, so that a failed registration leaves it as given.
    const uint16_t slot = chooseSlot(*pComponent, index);
    auto pEntry = std::make_shared<CComponentEntry>();
    pEntry->pComponent = pComponent;
    // The entry flags are read here, before clearEntryFlags below removes them from the shared
    // record; afterwards the entry is their home.
    pEntry->flags = pComponent->flags() & KELVANE_ENTRY_FLAG_MASK;
    pComponent->setOwner(this);
    pComponent->sharedData()->clearEntryFlags();
    m_entries[slot] = pEntry;
    pComponent->setIndex(slot);
    m_nameIndex.emplace(pComponent->name(), slot);

    CPendingNotifications pending;
    pending.add(*this);
    if (m_pMostRecentDerived) {
        // The entries come before the names: addNameToDerived looks at what a derived list shows
        // at the slot to decide whether the name belongs there.
        repairDependencyTree(m_pMostRecentDerived, pEntry, false, slot, pending);
        addNameToDerived(this, pComponent->name(), slot);
    }
    const HOBJ handle = makeHandle(m_listID, slot);
    const LifeToken life = lifeToken();
    pending.notify();
    // Once the notifications have run, this list may be gone. The handle was therefore computed
    // before them, and EComponentDeleted replaces a handle into a deleted list.
    throwIfGone(life);
    return handle;
}

// Goes down through all levels of derivation below pList. emplace leaves a name that a derived
// list has already on its present index.
void CPropList::addNameToDerived(CPropList* pList, const std::string& name, uint16_t index)
{
    for (CPropList* pDerived = pList->m_pMostRecentDerived; pDerived; pDerived = pDerived->m_pNextDerived) {
        // A list that kept its own component at the index does not get the name: it would find the wrong one.
        const CComponent* pShown = index < pDerived->m_entries.size() ? pDerived->componentAt(index) : nullptr;
        if (pShown && pShown->name() == name)
            pDerived->m_nameIndex.emplace(name, index);
        addNameToDerived(pDerived, name, index);
    }
}

// Brings one entry into pList, the older lists of its chain and the lists derived from them. force
// replaces an inherited component, as copy-on-write and restoring need; without it an occupied
// slot is reported and kept. It works below the notification level and just adds the changed lists
// to pending.
void CPropList::repairDependencyTree(CPropList* pList, const std::shared_ptr<CComponentEntry>& pEntry, bool force,
                                     uint16_t index, CPendingNotifications& pending)
{
    // Every list of the chain gets the entry; a list that holds its own component at the index keeps it, and so
    // do the lists derived from it.
    for (CPropList* pL = pList; pL; pL = pL->m_pNextDerived) {
        if (index != kAppendIndex && showsComponentOwnedBy(*pL, index)) {
            if (!force)
                kelvaneLogWriter()->writeError("%s: ERROR! List entry occupied.\n", "repairDependencyTree");
            continue;
        }
        auto pNewEntry = std::make_shared<CComponentEntry>();
        pNewEntry->flags = pEntry->flags;
        pNewEntry->pComponent = pEntry->pComponent;
        std::unique_ptr<CPropList> pDerivedSubList;
        // A sub-list is not shared but derived again at each level. If B derives from A and C from
        // B, registering S in A gives B a list derived from S, and gives C a list derived from B's
        // one.
        if (pEntry->pComponent && pEntry->pComponent->isList()) {
            pDerivedSubList = static_cast<CPropList*>(pEntry->pComponent)->deriveUnchecked(pL, nullptr);
            pDerivedSubList->setIndex(index == kAppendIndex ? static_cast<uint16_t>(pL->m_entries.size()) : index);
            pNewEntry->pComponent = pDerivedSubList.get();
        }
        // The recursion passes on pNewEntry, not pEntry, so that deeper lists build on this
        // level's sub-list. It also puts deeper lists before pL in pending.
        if (pL->m_pMostRecentDerived)
            repairDependencyTree(pL->m_pMostRecentDerived, pNewEntry, force, index, pending);

        if (index == kAppendIndex) {
            pL->m_entries.push_back(pNewEntry);
        } else {
            if (index >= pL->m_entries.size())
                pL->m_entries.resize(static_cast<size_t>(index) + 1);
            auto& pSlot = pL->m_entries[index];
            if (pSlot && pSlot->pComponent && !force) {
                kelvaneLogWriter()->writeError("%s: ERROR! List entry occupied.\n", "repairDependencyTree");
                continue;
            }
            pSlot = pNewEntry;
        }
        // The entry now holds the sub-list, which pL owns through the owner pointer. On the paths
        // that leave earlier, the unique_ptr deletes it.
        pDerivedSubList.release();
        pending.add(*pL);
    }
}

// Empties the slot from the most derived lists upwards, so that entries pointing to an inherited
// component are cleared before its owner deletes it. With C newer than B in the chain and D
// derived from C, the order is D, B, C.
void CPropList::removeFromDerived(CPropList* pList, uint16_t index, CPendingNotifications& pending)
{
    // pList's derived lists, then the older lists of its chain, then pList itself.
    if (!pList)
        return;
    removeFromDerived(pList->m_pMostRecentDerived, index, pending);
    removeFromDerived(pList->m_pNextDerived, index, pending);
    // A derived list without a component at the index has nothing to remove there.
    if (index < pList->m_entries.size() && pList->componentAt(index))
        pList->removeEntryQuietly(index, pending);
}

// Gathers what the destructors would delete with component: derived lists and owned entries, at
// every depth. Inherited components are left out because they outlive the list. The set also ends
// the recursion when a component is met a second time.
void CPropList::collectDeleted(CComponent& component, std::set<CComponent*>& deleted)
{
    if (!deleted.insert(&component).second || !component.isList())
        return;
    auto& list = static_cast<CPropList&>(component);
    for (CPropList* pDerived = list.m_pMostRecentDerived; pDerived; pDerived = pDerived->m_pNextDerived)
        collectDeleted(*pDerived, deleted);
    for (const auto& pEntry : list.m_entries) {
        if (pEntry && pEntry->pComponent && pEntry->pComponent->owner() == &list)
            collectDeleted(*pEntry->pComponent, deleted);
    }
}

// Detaches the callbacks of everything that is to be deleted while the tree is still whole. True
// means that all are detached without giving up the lock; false means that the lock was released,
// so the caller must check its pointers and start again.
bool CPropList::detachCallbacksForDeletion(const std::vector<CComponent*>& roots)
{
    std::set<CComponent*> deleted;
    for (CComponent* pRoot : roots)
        collectDeleted(*pRoot, deleted);
    for (CComponent* pComponent : deleted) {
        auto* pProperty = dynamic_cast<CProperty*>(pComponent);
        // Read and write callbacks exist on properties alone; for other components these two slots
        // are null and are skipped.
        const std::pair<uint32_t, CCallback*> slots[] = {
            {ctChanged, pComponent->changedCallback()},
            {ctUpdateRequest, pComponent->updateRequestCallback()},
            {ctPropRead, pProperty ? pProperty->readCallback() : nullptr},
            {ctPropWrite, pProperty ? pProperty->writeCallback() : nullptr}};
        for (const auto& [type, pCallback] : slots) {
            if (!pCallback)
                continue;
            // Callbacks that need no wait are detached on the spot and stay detached if a later
            // one forces a new round, so each round has less to do.
            if (!pCallback->wouldWaitToDetach()) {
                pComponent->configureCallback(type, nullptr);
                continue;
            }
            // The wait gives up the lock: what was collected, this component included, may be gone after it.
            try {
                pComponent->configureCallback(type, nullptr);
            } catch (const EComponentDeleted&) {
            }
            return false;
        }
    }
    return true;
}

// The registry's two root lists may not be deleted or removed. A null component, or a registry
// that does not exist, passes.
void CPropList::refuseRegistryList(const CComponent* pComponent)
{
    const CPropListRegistry* pRegistry = CPropListRegistry::existing();
    if (pComponent && pRegistry && (pComponent == pRegistry->globalRoot() || pComponent == pRegistry->root()))
        throw EUnsupportedOperation(pComponent->name());
}

// pList must not be null. If it vanishes during a wait for a callback, EComponentDeleted is thrown
// in place of a second delete.
void CPropList::deleteList(CPropList* pList)
{
    refuseRegistryList(pList);
    const LifeToken life = pList->lifeToken();
    while (!detachCallbacksForDeletion({pList}))
        throwIfGone(life);
    delete pList;
}

// Removes the component here and, unlike removeEntry, from the lists derived from this one,
// including own copies they made at the index. kAppendIndex stands for the last slot: with 5
// entries it becomes 4.
void CPropList::removeComponent(uint16_t index)
{
    if (index == kAppendIndex) {
        if (m_entries.empty())
            throw std::out_of_range("removeComponent: list has no entries");
        index = static_cast<uint16_t>(m_entries.size() - 1);
    }
    if (index < m_entries.size())
        refuseRegistryList(componentAt(index));
    const LifeToken life = lifeToken();
    while (true) {
        // Tested in every round, because a wait in detachCallbacksForDeletion releases the lock
        // and the slot may have been emptied or the list shortened.
        if (index >= m_entries.size() || !componentAt(index))
            throwComponentIDInvalid();
        std::vector<CComponent*> removed;
        // Gathers only components that will be deleted. An inherited one just disappears from this
        // list and keeps its callbacks.
        if (showsComponentOwnedBy(*this, index))
            removed.push_back(componentAt(index));
        forEachDerived([&](const CPropList& derived) {
            if (showsComponentOwnedBy(derived, index))
                removed.push_back(derived.componentAt(index));
        });
        if (detachCallbacksForDeletion(removed))
            break;
        throwIfGone(life);
    }
    CPendingNotifications pending;
    // The derived lists let go first; after the next call their entries would point to a deleted
    // component.
    removeFromDerived(m_pMostRecentDerived, index, pending);
    removeEntryQuietly(index, pending);
    // Must stay the last step: the user code it runs may delete this list.
    pending.notify();
}

// Empties the slot of this list alone; lists derived from it keep their entries.
void CPropList::removeEntry(uint16_t index)
{
    CPendingNotifications pending;
    removeEntryQuietly(index, pending);
    pending.notify();
}

// Empties one slot without running a notification itself. An owned component is deleted, an
// inherited one merely forgotten.
void CPropList::removeEntryQuietly(uint16_t index, CPendingNotifications& pending)
{
    CComponent* pComponent = index < m_entries.size() ? componentAt(index) : nullptr;
    if (!pComponent)
        throwComponentIDInvalid();
    // Done while the component still exists, since its name is the key.
    const auto it = m_nameIndex.find(pComponent->name());
    if (it != m_nameIndex.end() && it->second == index)
        m_nameIndex.erase(it);
    m_entries[index]->pComponent = nullptr;
    if (pComponent->owner() == this) {
        // Without an owner, a deleted sub-list skips the part of its destructor that would search
        // and notify this list.
        pComponent->setOwner(nullptr);
        delete pComponent;
    }
    // When the last name goes, the list shrinks to size 0, so a loop over slots must read the size
    // again. Otherwise the slot stays as an empty one, which keeps the indexes and handles of the
    // others valid.
    if (m_nameIndex.empty())
        m_entries.clear();
    else
        m_entries[index] = std::make_shared<CComponentEntry>();
    pending.add(*this);
}

// Looks in this list alone, without its sub-lists. INVALID_ID for an unknown name unless mustExist
// asks for an exception.
HOBJ CPropList::componentHandle(std::string_view name, bool mustExist) const
{
    const uint16_t index = indexOf(name);
    if (index != kNoIndex)
        return makeHandle(m_listID, index);
    if (mustExist)
        throw EComponentNotFound("Component '" + std::string(name) + "' is no member of list " + this->name());
    return INVALID_ID;
}

// Searches this list by name and then its sub-lists in slot order, each to its full depth before
// the next one. maxDepth 0 stays in this list, 1 adds its direct sub-lists. The handle refers to
// the list where the name was found.
HOBJ CPropList::findComponent(std::string_view name, uint32_t searchMode, uint32_t maxDepth) const
{
    const uint16_t index = indexOf(name);
    if (index != kNoIndex) {
        const CComponent* pComponent = index < m_entries.size() ? componentAt(index) : nullptr;
        bool excluded = false;
        if (searchMode != 0 && pComponent) {
            excluded = ((searchMode & smIgnoreLists) && pComponent->isList()) ||
                       ((searchMode & smIgnoreMethods) && pComponent->isMethod()) ||
                       ((searchMode & smIgnoreProperties) && pComponent->isProperty());
        }
        // A hit of an unwanted kind does not end the search; a sub-list may hold the same name
        // with a wanted kind.
        if (!excluded)
            return makeHandle(m_listID, index);
    }
    if (maxDepth == 0)
        return INVALID_ID;
    for (const auto& pEntry : m_entries) {
        if (!pEntry || !pEntry->pComponent || !pEntry->pComponent->isList())
            continue;
        const HOBJ found =
            static_cast<const CPropList*>(pEntry->pComponent)->findComponent(name, searchMode, maxDepth - 1);
        if (found != INVALID_ID)
            return found;
    }
    return INVALID_ID;
}

// Returns the entry's own flags plus cfInvisible when an enclosing list is invisible in its owner.
// The addition is computed for each call and not stored, so making that list visible again takes
// effect at once. An index past the end throws std::out_of_range, a null entry
// EComponentIDInvalid.
uint32_t CPropList::entryFlags(uint16_t index) const
{
    const auto& pEntry = m_entries.at(index);
    if (!pEntry)
        throwComponentIDInvalid();
    uint32_t result = pEntry->flags;
    // Ends as soon as cfInvisible is set, since nothing further up could change the result.
    for (const CComponent* pList = this; (result & cfInvisible) == 0 && pList->owner(); pList = pList->owner()) {
        const CPropList* pOwner = pList->owner();
        const uint16_t listIndex = pList->index();
        if (listIndex < pOwner->m_entries.size() && pOwner->m_entries[listIndex] &&
            (pOwner->m_entries[listIndex]->flags & cfInvisible) != 0)
            result |= cfInvisible;
    }
    return result;
}

// Flags in the entry mask belong to this list's view of the component, while the others sit in the
// shared record and reach every component holding it. Setting a flag to its present state causes
// no notification.
void CPropList::setEntryFlag(uint16_t index, bool on, uint32_t mask)
{
    CComponent* pComponent = index < m_entries.size() ? componentAt(index) : nullptr;
    if (!pComponent)
        throwComponentIDInvalid();
    // 0x80000000 is a single bit but negative as a signed number, so it is refused like a mask of
    // 0 or 0x3.
    if (!isSingleBit(mask) || static_cast<int32_t>(mask) < 0)
        throw EInvalidValue(zv::sprintf("Property '%s': Only a single component flag can be modified at a given "
                                        "time. bit mask got: 0x%08x",
                                        name().c_str(), mask));
    if ((mask & KELVANE_MODIFIABLE_FLAG_MASK) == 0)
        throw ENoWriteRights("No write rights for component '" + name() + "'");
    if (mask & KELVANE_ENTRY_FLAG_MASK) {
        CComponentEntry& entry = *m_entries[index];
        const uint32_t newFlags = on ? (entry.flags | mask) : (entry.flags & ~mask);
        if (newFlags != entry.flags) {
            entry.flags = newFlags;
            pComponent->notifyChange(0, 1, 0, 0);
        }
        return;
    }
    // The component acts as its own client here; one that merely shares another's record is
    // refused by checkClient. The third argument asks notifyChange to propagate to own copies in
    // derived lists.
    if (pComponent->sharedData()->setFlag(mask, on, pComponent) != 0)
        pComponent->notifyChange(0, 0, 1, 0);
}

uint16_t CPropList::firstFreeIndex() const
{
    // Each component has one name, so equal sizes mean that no slot is free and the scan can be
    // skipped. With 4 slots and 3 names it goes on to search.
    if (m_entries.empty() || m_entries.size() == m_nameIndex.size())
        return kAppendIndex;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i] || !m_entries[i]->pComponent)
            return static_cast<uint16_t>(i);
    }
    return kAppendIndex;
}

size_t CPropList::countElements(uint32_t requiredFlags, uint32_t forbiddenFlags, uint32_t searchMode) const
{
    size_t count = 0;
    for (const auto& pEntry : m_entries) {
        if (!pEntry || !pEntry->pComponent)
            continue;
        const CComponent& component = *pEntry->pComponent;
        const uint32_t componentFlags = component.flags();
        // Required bits must all be set and forbidden bits all clear: with 0x3 required and 0x4
        // forbidden, flags 0x3 and 0xB count, 0x1 and 0x7 do not.
        if ((componentFlags & requiredFlags) != requiredFlags || (componentFlags & forbiddenFlags) != 0)
            continue;
        if (searchMode != 0 && (((searchMode & smIgnoreLists) && component.isList()) ||
                                ((searchMode & smIgnoreMethods) && component.isMethod()) ||
                                ((searchMode & smIgnoreProperties) && component.isProperty())))
            continue;
        ++count;
    }
    return count;
}

// Stores the list ID for building a handle and the token for telling whether that ID still means
// the same list.
void CPropList::collectHandlerLists(const CPropList* pList, std::vector<std::pair<uint16_t, LifeToken>>& lists)
{
    // pList's derived lists, then the older lists of its chain, then pList itself: the oldest list first.
    if (!pList)
        return;
    collectHandlerLists(pList->m_pMostRecentDerived, lists);
    collectHandlerLists(pList->m_pNextDerived, lists);
    lists.emplace_back(pList->m_listID, pList->lifeToken());
}

// Runs the component's handler once for this list and once for each list derived from it, passing
// the component's handle as seen in that list. Returns the result of the last call made, or 0
// without a handler.
int CPropList::callChangeHandler(uint16_t index)
{
    CComponent* pComponent = index < m_entries.size() ? componentAt(index) : nullptr;
    if (!pComponent)
        throwComponentIDInvalid();
    CMethod* pHandler = pComponent->changeHandler();
    if (!pHandler)
        return 0;
    // Every call runs user code, which may delete the handler, this list or the derived lists: the lists are
    // taken with their life tokens before the first call, and a list gone since is skipped: the registry hands
    // a freed ID to the next new list.
    std::vector<std::pair<uint16_t, LifeToken>> lists{{m_listID, lifeToken()}};
    collectHandlerLists(m_pMostRecentDerived, lists);
    const LifeToken handlerLife = pHandler->lifeToken();
    const HOBJ handlerHandle = pHandler->handle();
    int result = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        // The component does not keep its handler alive, so a call may have deleted it; the result
        // so far is then returned.
        if (handlerLife.expired())
            break;
        // The first pass needs no test, as no user code has run since this list's token was taken.
        if (i > 0 && lists[i].second.expired())
            continue;
        ParamRecord record = makeHandleRecord(makeHandle(lists[i].first, index));
        int64_t callResult = 0;
        pHandler->call(handlerHandle, &record, 1, &callResult);
        result = static_cast<int>(callResult);
    }
    return result;
}

void CPropList::setContentDescriptor(const std::string& text)
{
    // An equal text causes no notification, so repeated setting does not raise the change
    // counters.
    if (text == m_contentDescriptor)
        return;
    m_contentDescriptor = text;
    notifyChange(1, 1);
}

void CPropList::setTypeDescriptor(const std::string& text)
{
    if (text == m_typeDescriptor)
        return;
    m_typeDescriptor = text;
    notifyChange(1, 1);
}

// Starts counting this list's entry changes instead of passing each one through every enclosing
// list. pOuter is the nearest enclosing list that does not defer: if B defers inside A, and C
// inside B begins, C takes over B's pOuter, which is A.
void CPropList::beginDeferredNotifications()
{
    auto pDeferred = std::make_unique<DeferredNotifications>();
    if (CPropList* pOwner = owner())
        pDeferred->pOuter = pOwner->m_pDeferred ? pOwner->m_pDeferred->pOuter : pOwner;
    m_pDeferred = std::move(pDeferred);
}

// Adds the saved counts to the real counters; does nothing when no deferral is active. Nested
// lists must end from the inside out, because the hand-over below needs the owner's deferral to be
// still open.
void CPropList::endDeferredNotifications()
{
    if (!m_pDeferred)
        return;
    const DeferredNotifications counts = *m_pDeferred;
    m_pDeferred.reset();
    m_changeCounter += counts.changes;
    m_attributeChangeCounter += counts.attributeChanges;
    // Deferred in the enclosing list too: it still owes every one of them to its own counters.
    if (CPropList* pOwner = owner(); pOwner && pOwner->m_pDeferred) {
        // With 3 changes in C inside a deferring B, C gains 3 now and B gains them when it ends.
        // The list at pOuter has been notified of them already.
        pOwner->m_pDeferred->changes += counts.changes;
        pOwner->m_pDeferred->attributeChanges += counts.attributeChanges;
    }
}

void CPropList::notifyFromEntry(int valueChanged, int attributeChanged)
{
    // A list without handler and callback does nothing in notifyChange but count and pass the change on.
    if (!m_pDeferred || changeHandler() != nullptr || changedCallback() != nullptr) {
        notifyChange(valueChanged, attributeChanged, 0, 0);
        return;
    }
    // One count here and one call to pOuter replace a walk through the deferring lists in between,
    // however deep they are nested.
    ++m_pDeferred->changes;
    if (attributeChanged != 0)
        ++m_pDeferred->attributeChanges;
    if (m_pDeferred->pOuter != nullptr)
        m_pDeferred->pOuter->notifyChange(valueChanged, attributeChanged, 0, 0);
}

// True when list is this list or lies below it through owners or base lists. registerComponent and
// derive use it to keep the tree free of loops.
bool CPropList::encloses(const CPropList& list) const
{
    // Upwards from list along owners and bases; a list may be reached along several paths.
    const CPropListRegistry* pRegistry = CPropListRegistry::existing();
    std::vector<const CPropList*> pending{&list};
    std::set<const CPropList*> visited;
    while (!pending.empty()) {
        const CPropList* pList = pending.back();
        pending.pop_back();
        if (pList == this)
            return true;
        // Owner and base paths can meet again higher up; a list seen before is not expanded twice.
        if (!visited.insert(pList).second)
            continue;
        // The owner is only remembered until it registers the list, so it is followed only while it exists.
        if (const CPropList* pOwner = pList->owner(); pOwner && pRegistry && pRegistry->isRegistered(pOwner))
            pending.push_back(pOwner);
        // No registry check is needed here: a base list deletes its derived lists in its
        // destructor, so it outlives them.
        if (pList->m_pBaseList)
            pending.push_back(pList->m_pBaseList);
    }
    return false;
}

// An owner inside this list is refused, since the derived list would then become part of what it
// is derived from. Without an owner the result stands alone and belongs to the caller.
std::unique_ptr<CPropList> CPropList::derive(CPropList* pOwner, const std::string* pNewName)
{
    if (pOwner && encloses(*pOwner))
        throw EUnsupportedOperation(name());
    return deriveUnchecked(pOwner, pNewName);
}

// Builds a list that shares this list's record and shows its contents at the same indexes.
// Sub-lists are derived in turn, properties with cfAlwaysForceClone get an own copy at once, and
// the rest point to the base's components until a write needs a copy.
std::unique_ptr<CPropList> CPropList::deriveUnchecked(CPropList* pOwner, const std::string* pNewName)
{
    std::unique_ptr<CPropList> pDerived(new CPropList(*this, pOwner, pNewName));
    pDerived->setSharedData(sharedData());
    // Linked before the entries are filled: if a later step throws, the destructor finds the base
    // and takes the new list out of the chain.
    pDerived->m_pBaseList = this;
    pDerived->m_pNextDerived = m_pMostRecentDerived;
    m_pMostRecentDerived = pDerived.get();
    pDerived->m_entries.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const auto& pEntry = m_entries[i];
        if (!pEntry)
            continue;
        auto pNewEntry = std::make_shared<CComponentEntry>();
        pNewEntry->flags = pEntry->flags;
        CComponent* pComponent = pEntry->pComponent;
        if (pComponent && pComponent->isList()) {
            auto pSubList = static_cast<CPropList*>(pComponent)->deriveUnchecked(pDerived.get(), nullptr);
            pSubList->setIndex(static_cast<uint16_t>(i));
            // The entry does not own what it points to. The sub-list has the derived list as
            // owner, and that list's destructor deletes it.
            pNewEntry->pComponent = pSubList.release();
        } else if (pComponent && pComponent->isProperty() && pComponent->sharedData()->hasFlag(cfAlwaysForceClone)) {
            auto pCopy = pComponent->clone(pDerived.get(), nullptr, false);
            pCopy->setIndex(static_cast<uint16_t>(i));
            pNewEntry->pComponent = pCopy.release();
        } else {
            pNewEntry->pComponent = pComponent;
        }
        pDerived->m_entries[i] = pNewEntry;
    }
    return pDerived;
}

// Makes an independent copy: inherited components are cloned too, so the copy owns all it shows
// and has no base list. Empty slots are kept, so indexes and the copied name index still fit.
std::unique_ptr<CComponent> CPropList::clone(CPropList* pNewOwner, const std::string* pNewName,
                                             bool /*shareAttributes*/) const
{
    std::unique_ptr<CPropList> pCopy(new CPropList(*this, pNewOwner, pNewName));
    auto pSharedData = sharedData()->copyFor(pCopy.get());
    // Works on the copy's own record; the source keeps its user data and feature selections.
    pSharedData->clearUserDataAndFeatures();
    pCopy->setSharedData(std::move(pSharedData));
    pCopy->m_entries.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const auto& pEntry = m_entries[i];
        if (!pEntry || !pEntry->pComponent)
            continue;
        auto pNewEntry = std::make_shared<CComponentEntry>();
        pNewEntry->flags = pEntry->flags;
        auto pComponentCopy = pEntry->pComponent->clone(pCopy.get(), nullptr, false);
        pComponentCopy->setIndex(static_cast<uint16_t>(i));
        pNewEntry->pComponent = pComponentCopy.release();
        pCopy->m_entries[i] = pNewEntry;
    }
    return pCopy;
}

// Returns the property that this list may change, making an own copy first when the slot shows an
// inherited one. Callers must go on with the returned pointer, since the slot may show a different
// component afterwards.
CComponent* CPropList::writableProperty(uint16_t index, const CAccessToken& token)
{
    CComponent* pComponent = index < m_entries.size() ? componentAt(index) : nullptr;
    if (!pComponent)
        throwComponentIDInvalid();
    if (!pComponent->isProperty())
        throw ENotAProperty(zv::sprintf("%s(index %d in list '%s'), ", pComponent->name().c_str(),
                                        static_cast<int>(index), name().c_str()));
    if (pComponent->needsUpdate()) {
        // The update request runs user code: the entry is looked up again.
        const LifeToken life = lifeToken();
        pComponent->requestUpdate();
        throwIfGone(life);
        // The same index with another component counts as invalid too, as the checks above were
        // made for pComponent.
        if (index >= m_entries.size() || componentAt(index) != pComponent)
            throwComponentIDInvalid();
    }
    if (!pComponent->isWritableWith(token))
        throw ENoWriteRights("No write rights for component '" + pComponent->name() + "'");
    if (pComponent->owner() == this)
        return pComponent;
    // The copy shares the attributes of the original. The name index needs no change, because name
    // and slot remain the same.
    auto pCopy = pComponent->clone(this, nullptr, true);
    pCopy->setIndex(index);
    CComponent* pOwnCopy = pCopy.release();
    const LifeToken copyLife = pOwnCopy->lifeToken();
    auto pEntry = std::make_shared<CComponentEntry>();
    pEntry->flags = m_entries[index]->flags;
    pEntry->pComponent = pOwnCopy;
    m_entries[index] = pEntry;
    CPendingNotifications pending;
    // Lists that inherited the old component through this one now have to show the copy; force
    // lets it replace their entries. Lists with own copies keep them.
    if (m_pMostRecentDerived)
        repairDependencyTree(m_pMostRecentDerived, pEntry, true, index, pending);
    // The default flag and all entries are settled before the first user code runs, so handlers
    // see a finished state.
    setDefaultFlag(false);
    pending.notify();
    // This one token covers the list as well: a list deletes the components it owns, so a living
    // copy means that its owner still exists.
    throwIfGone(copyLife);
    pOwnCopy->notifyChange(1, 1);
    return pOwnCopy;
}

// Adds derived lists before the list they come from. With force, lists that have their own copy
// are added too.
void CPropList::notifyDerivedChain(CPropList* pList, uint16_t index, bool force, CPendingNotifications& pending)
{
    if (!pList)
        return;
    // A list with its own copy no longer sees the change, nor do the lists derived from it; the older lists of
    // its chain still may.
    if (!force && showsComponentOwnedBy(*pList, index)) {
        notifyDerivedChain(pList->m_pNextDerived, index, force, pending);
        return;
    }
    notifyDerivedChain(pList->m_pMostRecentDerived, index, force, pending);
    notifyDerivedChain(pList->m_pNextDerived, index, force, pending);
    pending.add(*pList);
}

// Tells the derived lists alone; notifying this list is left to the caller.
void CPropList::notifyDerived(uint16_t index, bool force)
{
    CPendingNotifications pending;
    notifyDerivedChain(m_pMostRecentDerived, index, force, pending);
    pending.notify();
}

// Undoes an own copy by showing the base list's component again, or restores every entry of a
// sub-list. Methods, empty slots and components that token may not change are passed over
// silently, so a sub-list can be restored in part. An index past the end throws std::out_of_range.
void CPropList::restoreDefault(uint16_t index, const CAccessToken& token)
{
    CComponent* pComponent = m_entries.at(index) ? m_entries[index]->pComponent : nullptr;
    if (!pComponent || pComponent->isMethod() || !pComponent->isWritableWith(token))
        return;
    if (pComponent->isList()) {
        auto* pSubList = static_cast<CPropList*>(pComponent);
        const LifeToken subListLife = pSubList->lifeToken();
        // The size is read in each round, as restoring an entry runs user code that can shorten
        // the sub-list.
        for (size_t i = 0; i < pSubList->m_entries.size(); ++i) {
            pSubList->restoreDefault(static_cast<uint16_t>(i), token);
            throwIfGone(subListLife);
        }
        pSubList->setDefaultFlag(true);
        return;
    }
    if (!pComponent->isProperty())
        return;
    if (pComponent->sharedData()->hasFlag(cfAlwaysForceClone)) {
        // Such a property has its own copy in every derived list, so its values are reset in place
        // instead of dropping the copy. The caller's token was checked above, so full access is
        // enough here.
        static_cast<CProperty*>(pComponent)->restoreDefault(CAccessToken::fullAccess());
        return;
    }
    if (!m_pBaseList || index >= m_pBaseList->m_entries.size())
        return;
    CComponent* pBaseComponent = m_pBaseList->componentAt(index);
    // The slot still shows the base's component, so there is nothing to undo.
    if (!pBaseComponent || pBaseComponent == pComponent)
        return;
    auto pEntry = std::make_shared<CComponentEntry>();
    pEntry->flags = m_entries[index]->flags;
    pEntry->pComponent = pBaseComponent;
    m_entries[index] = pEntry;
    // Lists that inherited the own copy are moved to the base's component before the copy goes.
    CPendingNotifications pending;
    if (m_pMostRecentDerived)
        repairDependencyTree(m_pMostRecentDerived, pEntry, true, index, pending);
    if (pComponent->owner() == this) {
        pComponent->setOwner(nullptr);
        delete pComponent;
    }
    pending.add(*this);
    // The notifications and the handler run user code, which may delete this list or the base's component.
    const LifeToken life = lifeToken();
    const LifeToken baseLife = pBaseComponent->lifeToken();
    pending.notify();
    throwIfGone(life);
    throwIfGone(baseLife);
    // The base's component has not changed, only this list's view of it, so its handler and
    // callback are run here explicitly. The callback gets this list's ID so that its handle refers
    // to this view.
    if (pBaseComponent->changeHandler() && !pBaseComponent->isChangeHandlerSuppressed()) {
        callChangeHandler(index);
        throwIfGone(life);
        throwIfGone(baseLife);
    }
    pBaseComponent->fireChangedCallback(m_listID);
}

bool CPropList::isDefault(uint16_t index) const
{
    const CComponent* pComponent = m_entries.at(index) ? m_entries[index]->pComponent : nullptr;
    if (!pComponent)
        return false;
    if (!pComponent->isProperty())
        return pComponent->isDefault();
    const auto* pProperty = static_cast<const CProperty*>(pComponent);
    // When this limit is present, the property answers with its own flag. Otherwise default means
    // that the slot still shows the base list's component, so a list without a base answers false.
    if (pProperty->propertyData().limit(-4))
        return pProperty->isDefault();
    return m_pBaseList && index < m_pBaseList->m_entries.size() && m_pBaseList->componentAt(index) == pComponent;
}

// Copies values from pOther slot by slot, matched by index and type rather than by name, and
// descends into sub-lists. The result joins the user data bits of the properties copied: 0x1 and
// 0x4 give 0x5.
uint64_t CPropList::update(const CPropList* pOther)
{
    if (!pOther)
        throw EIncompatibleComponents(zv::sprintf("List '%s' has been compared with a NULL reference", name().c_str()));
    uint64_t result = 0;
    // Reading and writing run user code, which may change or delete either list and their components.
    const LifeToken life = lifeToken();
    const LifeToken otherLife = pOther->lifeToken();
    // Both sizes are read again in each round because the copying may change them; of 5 and 3
    // slots, 0 to 2 are compared.
    for (size_t i = 0; i < std::min(m_entries.size(), pOther->m_entries.size()); ++i) {
        const auto index = static_cast<uint16_t>(i);
        CComponent* pMine = componentAt(index);
        CComponent* pTheirs = pOther->componentAt(index);
        // Equal pointers occur between a base and its derived list for a property that has no own
        // copy; there is nothing to copy.
        if (!pMine || !pTheirs || pMine == pTheirs || pMine->type() != pTheirs->type())
            continue;
        if (pMine->isList()) {
            result |= static_cast<CPropList*>(pMine)->update(static_cast<const CPropList*>(pTheirs));
        } else if (pMine->isProperty()) {
            const LifeToken theirLife = pTheirs->lifeToken();
            // May replace pMine by an own copy and run user code, so the source property is
            // checked before it is read.
            auto* pWritable = static_cast<CProperty*>(writableProperty(index, CAccessToken::fullAccess()));
            throwIfGone(theirLife);
            if (pWritable->copyValuesFrom(*static_cast<CProperty*>(pTheirs), CAccessToken::fullAccess()) == 0) {
                throwIfGone(life);
                // Looked up again because copying may have changed the slot. A copy with a nonzero
                // result adds nothing.
                if (const CComponent* pShown = index < m_entries.size() ? componentAt(index) : nullptr)
                    result |= pShown->userData();
            }
        } else if (!pMine->isMethod()) {
            kelvaneLogWriter()->writeError("%s: ERROR!!! %s in %s is not a recognized type (%x).\n", "update",
                                           pMine->name().c_str(), name().c_str(), pMine->type());
        }
        throwIfGone(life);
        throwIfGone(otherLife);
    }
    return result;
}

// Moves slots first to last into destination, together with ownership. Bit 0x2 of mode uses empty
// destination slots before inserting new ones; bit 0x1 closes the gap in this list, which
// otherwise keeps null slots. Moving b, c out of a, b, c, d to index 1 of x, empty, y with mode 3
// gives x, b, c, y and leaves a, d.
void CPropList::moveEntries(CPropList& destination, uint16_t first, uint16_t last, uint16_t destIndex, uint32_t mode)
{
    if (m_entries.empty())
        return;
    // Moving inside one list would mix the index arithmetic of both ends.
    if (&destination == this || isDerived() || hasDerivedLists() || destination.isDerived() ||
        destination.hasDerivedLists())
        throw EUnsupportedOperation(name());
    const size_t lastIndex = last == kAppendIndex ? m_entries.size() - 1 : last;
    const size_t firstIndex = first;
    // destStart may equal the destination's size, which appends.
    const size_t destStart = destIndex == kAppendIndex ? destination.m_entries.size() : destIndex;
    if (!(firstIndex <= lastIndex && lastIndex < m_entries.size() && destStart <= destination.m_entries.size()))
        throw std::out_of_range("invalid component index");
    const size_t count = lastIndex - firstIndex + 1;
    // A name that the destination holds already would leave two components of one name there, one of them
    // unreachable; such a move is refused before anything changes.
    for (size_t from = firstIndex; from <= lastIndex; ++from) {
        const CComponent* pComponent = m_entries[from] ? m_entries[from]->pComponent : nullptr;
        if (pComponent && destination.m_nameIndex.count(pComponent->name()) != 0)
            throw EComponentAlreadyRegistered("A component with the name '" + pComponent->name() +
                                              "' is already registered in list '" + destination.name() + "'");
    }

    size_t filled = 0;
    if (mode & 0x2) {
        // Counts slots in a row that have an entry without a component; an occupied or null slot
        // ends the run. In the example, slot 1 is filled and y stops the count, so one of the two
        // needs a new slot.
        while (filled < count && destStart + filled < destination.m_entries.size()) {
            const auto& pSlot = destination.m_entries[destStart + filled];
            if (!pSlot || pSlot->pComponent)
                break;
            ++filled;
        }
    }
    const size_t inserted = count - filled;
    if (destination.m_entries.size() + inserted > kMaxEntryCount)
        throw std::out_of_range("invalid component index");

    // Make room: destination entries behind the insertion point move back.
    const size_t insertAt = destStart + filled;
    // Names are renumbered with the same limit as the insertion below: y at 2 becomes 3 when one
    // slot is inserted at 2.
    for (auto& [entryName, entryIndex] : destination.m_nameIndex) {
        if (entryIndex >= insertAt)
            entryIndex = static_cast<uint16_t>(entryIndex + inserted);
    }
    destination.m_entries.insert(destination.m_entries.begin() + static_cast<std::ptrdiff_t>(insertAt), inserted,
                                 nullptr);

    for (size_t k = 0; k < count; ++k) {
        const size_t from = firstIndex + k;
        const auto to = static_cast<uint16_t>(destStart + k);
        // Moving the pointer leaves a null slot behind, so the source indexes stay valid during
        // the loop.
        std::shared_ptr<CComponentEntry> pEntry = std::move(m_entries[from]);
        if (pEntry && pEntry->pComponent) {
            CComponent* pComponent = pEntry->pComponent;
            const auto it = m_nameIndex.find(pComponent->name());
            if (it != m_nameIndex.end() && it->second == from)
                m_nameIndex.erase(it);
            destination.m_nameIndex.emplace(pComponent->name(), to);
            if (pComponent->owner() == this)
                pComponent->setOwner(&destination);
            pComponent->setIndex(to);
        }
        destination.m_entries[to] = std::move(pEntry);
    }

    if (mode & 0x1) {
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                        m_entries.begin() + static_cast<std::ptrdiff_t>(lastIndex + 1));
        // Only names behind the moved range shift: d at 3 becomes 1 after two slots are erased.
        for (auto& [entryName, entryIndex] : m_nameIndex) {
            if (entryIndex > lastIndex)
                entryIndex = static_cast<uint16_t>(entryIndex - count);
        }
    }
    // Inserting and erasing moved components that were not part of the range; their own index must
    // match their slot again, as the destructor and entryFlags look them up by it.
    for (CPropList* pList : {this, &destination}) {
        for (size_t i = 0; i < pList->m_entries.size(); ++i) {
            CComponent* pComponent = pList->m_entries[i] ? pList->m_entries[i]->pComponent : nullptr;
            if (pComponent && pComponent->owner() == pList)
                pComponent->setIndex(static_cast<uint16_t>(i));
        }
    }
    CPendingNotifications pending;
    pending.add(*this);
    pending.add(destination);
    // The last step, since either list may be deleted by the user code that runs here.
    pending.notify();
}

} // namespace zv
