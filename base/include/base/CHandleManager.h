#pragma once

#include "base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

// Maps 16-bit handles to objects of type T (not owned). A handle is a slot index; a slot holds its object pointer
// and, while free, the next free slot. A freed slot is the next one given out. Not locked: its user serialises the
// calls.
template <typename T> class CHandleManager
{
public:
    static constexpr size_t kMaxSlotCount = 0xFFFF;

    CHandleManager() = default;
    CHandleManager(const CHandleManager&) = delete;
    CHandleManager& operator=(const CHandleManager&) = delete;

    // Returns the new handle; EContainerFull when 65535 objects are registered.
    uint16_t registerObject(T* pObject)
    {
        if (m_freeHead < m_slots.size()) {
            const auto handle = static_cast<uint16_t>(m_freeHead);
            Slot& slot = m_slots[handle];
            m_freeHead = slot.nextFree;
            slot.nextFree = kNoHandle;
            slot.handle = handle;
            slot.pObject = pObject;
            return handle;
        }
        if (m_slots.size() >= kMaxSlotCount)
            throw EContainerFull();
        const auto handle = static_cast<uint16_t>(m_slots.size());
        m_slots.push_back(Slot{kNoHandle, handle, pObject});
        return handle;
    }

    // The object of handle (only bits 0-15 count); null for a free slot or one beyond the table. A direct index.
    T* find(uint64_t handle) const
    {
        const size_t index = handle & 0xFFFFu;
        return index < m_slots.size() ? m_slots[index].pObject : nullptr;
    }

    // The handle of pObject, by linear search; only finds, never registers. EInvalidInputData "object is not
    // registered" when it is not in the table.
    uint16_t getHandle(const T* pObject) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.pObject && slot.pObject == pObject)
                return slot.handle;
        }
        throw EInvalidInputData("object is not registered");
    }

    // Frees the slot in place (it becomes the head of the free list); a free or unknown handle changes nothing.
    void unregisterObject(uint16_t handle)
    {
        if (handle >= m_slots.size() || !m_slots[handle].pObject)
            return;
        Slot& slot = m_slots[handle];
        slot.pObject = nullptr;
        slot.handle = kNoHandle;
        slot.nextFree = m_freeHead < m_slots.size() ? static_cast<uint16_t>(m_freeHead) : kNoHandle;
        m_freeHead = handle;
    }

    // Empties the table, handle 0 next, and hands the objects still registered to the caller, which decides what
    // happens to them: for the end of a library that frees what its user never released.
    std::vector<T*> takeAllObjects()
    {
        std::vector<T*> objects;
        for (const Slot& slot : m_slots) {
            if (slot.pObject)
                objects.push_back(slot.pObject);
        }
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_freeHead = kNoHandle;
        return objects;
    }

    size_t slotCount() const { return m_slots.size(); }

private:
    static constexpr uint16_t kNoHandle = 0xFFFF;

    struct Slot
    {
        uint16_t nextFree;
        uint16_t handle;
        T* pObject;
    };

    std::vector<Slot> m_slots;
    // Most recently freed slot; kNoHandle (never a slot index) when none is free.
    size_t m_freeHead{kNoHandle};
};

} // namespace zv
