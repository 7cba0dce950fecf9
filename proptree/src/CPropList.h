#pragma once

#include "CComponent.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

class CAccessToken;
class CPendingNotifications;

// One entry of a list: the component it shows (none for an entry emptied by a removal) and the entry flags
// (only the group KELVANE_ENTRY_FLAG_MASK). The component is owned by the list it names as owner, which may be
// a base list of the list holding the entry.
struct CComponentEntry
{
    CComponent* pComponent{nullptr};
    uint32_t flags{0};
};

// A component holding other components at numbered entries. Every list has a 16-bit ID from the process-wide
// CPropListRegistry; its components are addressed by handles (ID << 16 | index). Used with the component access
// lock held.
class CPropList : public CComponent
{
public:
    // Registration indexes: first free entry, and append.
    static constexpr uint16_t kFirstFreeIndex = 0xFFFE;
    static constexpr uint16_t kAppendIndex = 0xFFFF;
    // Entries per list (indexes 0..0xFFFE).
    static constexpr size_t kMaxEntryCount = 0xFFFF;

    // Takes a list ID from the registry (creating the registry first); entryCount null slots. pOwner is only
    // remembered: entering the list into its owner is registerComponent on the owner.
    CPropList(std::string name, CPropList* pOwner, size_t entryCount, uint32_t flags);
    // Deletes the derived lists and the owned components, leaves the owner's entry empty, frees the ID.
    ~CPropList() override;

    std::unique_ptr<CComponent> clone(CPropList* pNewOwner, const std::string* pNewName,
                                      bool shareAttributes) const override;

    // Takes ownership of pComponent at index (an explicit index, kFirstFreeIndex or kAppendIndex) and returns
    // its handle. On failure the component is left as it was given (not owned), and the caller keeps it. A list
    // that would end up inside itself (it encloses this list, or a list derived from this one, which would
    // derive it in turn) is refused with EUnsupportedOperation.
    HOBJ registerComponent(CComponent* pComponent, uint16_t index = kAppendIndex);
    // registerComponent for a component that the caller holds: the list takes it over as soon as it holds it,
    // also when user code run by the registration's notifications fails afterwards (the exception then passes
    // with pComponent empty).
    template <typename T> HOBJ adoptComponent(std::unique_ptr<T>& pComponent, uint16_t index = kAppendIndex)
    {
        T* p = pComponent.get();
        const LifeToken life = p->lifeToken();
        try {
            const HOBJ handle = registerComponent(p, index);
            pComponent.release();
            return handle;
        } catch (...) {
            // A registered component has its index; a refused one is left as it was given.
            if (life.expired() || p->index() != kNoIndex)
                pComponent.release();
            throw;
        }
    }
    // Removes the entry at index (kAppendIndex: the last one) from every derived list and then from this list.
    // The callbacks of what goes are detached first, waiting for their runs in other threads (see deleteList).
    // EUnsupportedOperation for "globalRoot" and "root".
    void removeComponent(uint16_t index);
    // Deletes pList: first detaches the callbacks of everything its deletion deletes (derived lists and owned
    // components, transitively), waiting for their runs in other threads, and only then tears it down, so that
    // the destructor never gives up the component access lock. EComponentDeleted when a run that was waited for
    // deleted pList itself; EUnsupportedOperation for "globalRoot" and "root".
    static void deleteList(CPropList* pList);
    // "globalRoot" and "root" carry the fixed handles of the tree: EUnsupportedOperation when pComponent is one
    // of them, which are never deleted, removed or given an owner.
    static void refuseRegistryList(const CComponent* pComponent);
    // Removes the component at index from this list only; deletes it when owned. EComponentIDInvalid for an
    // entry without component.
    void removeEntry(uint16_t index);

    // Handle of the named member, or INVALID_ID; with mustExist a missing name throws EComponentNotFound.
    HOBJ componentHandle(std::string_view name, bool mustExist) const;
    // Looks name up here, then in the sub-lists in entry order down to maxDepth levels (0: this list only;
    // 0xFFFFFFFF: no limit). searchMode excludes types (TSearchMode). INVALID_ID when not found.
    HOBJ findComponent(std::string_view name, uint32_t searchMode = 0, uint32_t maxDepth = 0xFFFFFFFF) const;

    // Entry flags of index, with cfInvisible when any list above is invisible. std::out_of_range beyond the
    // entries, EComponentIDInvalid for a null slot.
    uint32_t entryFlags(uint16_t index) const;
    // Changes the single flag bit of mask for the component at index (entry group in the entry, others in the
    // shared data).
    void setEntryFlag(uint16_t index, bool on, uint32_t mask);
    // First null or empty entry; kAppendIndex when there is none or every entry is named.
    uint16_t firstFreeIndex() const;
    // Entries whose component's shared flags hold all of requiredFlags and none of forbiddenFlags, filtered by
    // searchMode.
    size_t countElements(uint32_t requiredFlags, uint32_t forbiddenFlags, uint32_t searchMode) const;
    // Runs the change handler of the component at index for this list and every list derived from it; returns
    // the last result, 0 without handler.
    int callChangeHandler(uint16_t index);

    // While a reader builds a new list (and everything below it), the change counters of the list are counted
    // once at the end instead of once per level for every change below: a notification of one of its entries adds
    // to the list's pending counts and goes on to the nearest enclosing list that does not defer, which gets every
    // notification as before. Lists that have a change handler or a changed callback never defer. Nested calls
    // with the same list are not allowed; endDeferredNotifications adds the pending counts to the list (and to
    // the pending counts of an enclosing list that defers) and ends the deferral.
    void beginDeferredNotifications();
    void endDeferredNotifications();
    // Notification of an entry that changed: notifyChange of this list, or the deferral above.
    void notifyFromEntry(int valueChanged, int attributeChanged);

    void setContentDescriptor(const std::string& text);
    void setTypeDescriptor(const std::string& text);
    const std::string& contentDescriptor() const { return m_contentDescriptor; }
    const std::string& typeDescriptor() const { return m_typeDescriptor; }

    uint16_t listID() const { return m_listID; }
    // The list's own handle (index 0xFFFF).
    HOBJ listHandle() const { return (static_cast<HOBJ>(m_listID) << 16) | 0xFFFFu; }
    size_t entryCount() const { return m_entries.size(); }
    // Number of named entries.
    size_t namedCount() const { return m_nameIndex.size(); }
    // The component at index, none for a null or empty slot; std::out_of_range beyond the entries.
    CComponent* componentAt(uint16_t index) const
    {
        const auto& pEntry = m_entries.at(index);
        return pEntry ? pEntry->pComponent : nullptr;
    }
    // The entry object at index (may be null); std::out_of_range beyond the entries.
    const std::shared_ptr<CComponentEntry>& entryAt(uint16_t index) const { return m_entries.at(index); }
    // Entry index of a named member, or kNoIndex. Allocation-free.
    uint16_t indexOf(std::string_view name) const
    {
        const auto it = m_nameIndex.find(name);
        return it == m_nameIndex.end() ? kNoIndex : it->second;
    }

    // True when deleting this list deletes list: list is this one, or lies below it through owners and bases
    // (a list goes with its owner and with its base).
    bool encloses(const CPropList& list) const;

    // Calls visit(const CPropList&) for every list derived from this one, transitively.
    template <typename F> void forEachDerived(F&& visit) const
    {
        for (const CPropList* pDerived = m_pMostRecentDerived; pDerived; pDerived = pDerived->m_pNextDerived) {
            visit(*pDerived);
            pDerived->forEachDerived(visit);
        }
    }

    CPropList* baseList() const { return m_pBaseList; }
    CPropList* nextDerived() const { return m_pNextDerived; }
    CPropList* mostRecentDerived() const { return m_pMostRecentDerived; }
    bool isDerived() const { return m_pBaseList != nullptr; }
    bool hasDerivedLists() const { return m_pMostRecentDerived != nullptr; }

    static HOBJ makeHandle(uint16_t listID, uint16_t index) { return (static_cast<HOBJ>(listID) << 16) | index; }

    // A copy-on-write view of this list, owned by the caller and not yet entered into pOwner: it shows this
    // list's components (sub-lists as derived lists of its own, cfAlwaysForceClone properties as own copies)
    // and shares this list's attributes. EUnsupportedOperation when this list encloses pOwner: the view would
    // hold itself.
    std::unique_ptr<CPropList> derive(CPropList* pOwner, const std::string* pNewName);
    // The property at index ready for modification with token: an inherited property is replaced by an own
    // copy first. EComponentIDInvalid, ENotAProperty or ENoWriteRights when that is not possible.
    CComponent* writableProperty(uint16_t index, const CAccessToken& token);
    // Tells every derived list that still shows the component at index (all of them with force) that it
    // changed.
    void notifyDerived(uint16_t index, bool force);
    // Brings the entry at index back to its default: a sub-list entry by entry, a cfAlwaysForceClone property
    // by its default values, an own copy in a derived list by showing the base's component again. Does nothing
    // for empty entries, methods, or without write rights. std::out_of_range beyond the entries.
    void restoreDefault(uint16_t index, const CAccessToken& token);
    // Whether the entry at index holds its default (lists: their default flag; properties with a default
    // constant: their own test; others: inherited from the base). std::out_of_range beyond the entries.
    bool isDefault(uint16_t index) const;
    using CComponent::isDefault;
    // Takes the values of other's properties at the same indexes (recursively for sub-lists) and returns the
    // user data words of the properties that changed, ORed. EIncompatibleComponents for a null other.
    uint64_t update(const CPropList* pOther);
    // Moves entries first..last (kAppendIndex: the last one) to destIndex of destination (kAppendIndex: its
    // end). Mode bit 0x2 fills empty entries at destIndex first; bit 0x1 closes the gap left here. Lists taking
    // part in derivation cannot move entries (EUnsupportedOperation); bad indexes throw std::out_of_range; a
    // moved name that destination holds already throws EComponentAlreadyRegistered. A refused move changes
    // nothing.
    void moveEntries(CPropList& destination, uint16_t first, uint16_t last, uint16_t destIndex, uint32_t mode);

protected:
    // The copy of the component part used by clone and derive; no list ID links or entries yet.
    CPropList(const CPropList& source, CPropList* pNewOwner, const std::string* pNewName);

private:
    using NameIndex = std::map<std::string, uint16_t, std::less<>>;

    // derive without the enclosure check: for the sub-lists of a derivation checked at its entry, and for a
    // registration that checked its list against this list and every derived list.
    std::unique_ptr<CPropList> deriveUnchecked(CPropList* pOwner, const std::string* pNewName);
    // Puts entry of a base list into pList and its descendants (derivation); logs and keeps an occupied slot
    // unless force.
    static void repairDependencyTree(CPropList* pList, const std::shared_ptr<CComponentEntry>& pEntry, bool force,
                                     uint16_t index, CPendingNotifications& pending);
    // Enters name at index into the name index of every list derived from pList, transitively.
    static void addNameToDerived(CPropList* pList, const std::string& name, uint16_t index);
    // Visit pList, its derived lists and the older lists of its chain; each may be null.
    static void removeFromDerived(CPropList* pList, uint16_t index, CPendingNotifications& pending);
    static void notifyDerivedChain(CPropList* pList, uint16_t index, bool force, CPendingNotifications& pending);
    // IDs and life tokens of the lists derived from pList in the order the change handler runs for them.
    static void collectHandlerLists(const CPropList* pList, std::vector<std::pair<uint16_t, LifeToken>>& lists);
    // Adds component and everything its deletion deletes to deleted.
    static void collectDeleted(CComponent& component, std::set<CComponent*>& deleted);
    // Detaches every callback of what deleting roots deletes. False when a detach waited for a run in another
    // thread (with the lock given up): the caller collects anew.
    static bool detachCallbacksForDeletion(const std::vector<CComponent*>& roots);
    // removeEntry with the notification left to pending.
    void removeEntryQuietly(uint16_t index, CPendingNotifications& pending);
    // Index for registration, or throws; grows the entries for explicit indexes.
    uint16_t chooseSlot(const CComponent& component, uint16_t index);
    HOBJ throwComponentIDInvalid() const;

    // Change counts of a list whose notifications are deferred, and where its entries' notifications go on to.
    struct DeferredNotifications
    {
        uint64_t changes{0};
        uint64_t attributeChanges{0};
        CPropList* pOuter{nullptr}; // the nearest enclosing list that does not defer; none at the top
    };

    std::vector<std::shared_ptr<CComponentEntry>> m_entries;
    std::unique_ptr<DeferredNotifications> m_pDeferred;
    uint16_t m_listID{0xFFFF};
    CPropList* m_pBaseList{nullptr};
    CPropList* m_pNextDerived{nullptr};
    CPropList* m_pMostRecentDerived{nullptr};
    NameIndex m_nameIndex;
    std::string m_contentDescriptor;
    std::string m_typeDescriptor;
};

} // namespace zv
