#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace zv {

class CPropList;

// The process-wide table of lists: slot i belongs to list ID i. Created with "globalRoot" (ID 0) and "root"
// (ID 1, entry 0 of "globalRoot") by the first operation that needs it. Freed IDs are reused most recently
// freed first. Used with the component access lock held.
class CPropListRegistry
{
public:
    static constexpr size_t kMaxListCount = 0xFFFF;
    static constexpr uint16_t kGlobalRootID = 0;
    static constexpr uint16_t kRootID = 1;

    CPropListRegistry(const CPropListRegistry&) = delete;
    CPropListRegistry& operator=(const CPropListRegistry&) = delete;
    // Deletes every list still registered, lowest ID first.
    ~CPropListRegistry();

    // The registry, created first when none exists.
    static CPropListRegistry& instance();
    // The registry, or none.
    static CPropListRegistry* existing();
    // Creates the registry with "globalRoot" and "root" when none exists.
    static void create();
    // Deletes the registry and every list; the next use creates a fresh one.
    static void destroy();

    // Returns the new ID; ECantAllocateNewList when 65535 lists exist.
    uint16_t addList(CPropList* pList);
    void removeList(CPropList* pList);
    // ID of pList; EInvalidListID when it is not registered.
    uint16_t propListID(const CPropList* pList);
    // The list of id, none for a free or unknown slot. Allocation-free.
    CPropList* list(uint32_t id) const { return id < m_slots.size() ? m_slots[id].pList : nullptr; }
    size_t slotCount() const { return m_slots.size(); }
    // True while pList is a registered list (pList is only compared, never dereferenced).
    bool isRegistered(const CPropList* pList) const { return m_index.count(pList) != 0; }

    CPropList* globalRoot() const { return list(kGlobalRootID); }
    CPropList* root() const { return list(kRootID); }

private:
    static constexpr uint64_t kNoFreeSlot = ~uint64_t{0};

    struct Slot
    {
        uint16_t nextFree;
        CPropList* pList;
    };

    CPropListRegistry() = default;

    std::vector<Slot> m_slots;
    std::map<const CPropList*, uint16_t> m_index;
    uint64_t m_freeHead{kNoFreeSlot};
};

} // namespace zv
