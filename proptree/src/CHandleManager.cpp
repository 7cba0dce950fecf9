/*
 * Gives out 16-bit handles that are indexes into a slot vector, and links freed slots into a list
 * through nextFree. Registering takes the head of that list first and grows the vector only when
 * the list is empty.
 */
#include "CHandleManager.h"

#include "base/Exceptions.h"

namespace zv {

CHandleManager& CHandleManager::callbacks()
{
    static CHandleManager manager;
    return manager;
}

uint16_t CHandleManager::registerObject(CCallback* pObject)
{
    // Last freed, first reused: after slots 3 and then 5 are freed, the next two registrations get
    // 5 and 3.
    if (m_freeHead < kMaxSlotCount) {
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

CCallback* CHandleManager::object(uint64_t handle) const
{
    // The upper bits are dropped, so 0x10002 finds slot 2.
    const size_t index = handle & 0xFFFFu;
    if (index >= m_slots.size() || !m_slots[index].pObject)
        throw EInvalidInputParameter("Invalid callback handle");
    return m_slots[index].pObject;
}

uint16_t CHandleManager::getHandle(const CCallback* pObject) const
{
    for (const Slot& slot : m_slots) {
        if (slot.pObject && slot.pObject == pObject)
            return slot.handle;
    }
    throw EInvalidInputData("object is not registered");
}

void CHandleManager::unregisterObject(uint16_t handle)
{
    // An unknown or already freed handle is ignored; linking a slot twice would make the free list
    // circular.
    if (handle >= m_slots.size() || !m_slots[handle].pObject)
        return;
    Slot& slot = m_slots[handle];
    slot.pObject = nullptr;
    slot.handle = kNoHandle;
    slot.nextFree = m_freeHead < kMaxSlotCount ? static_cast<uint16_t>(m_freeHead) : kNoHandle;
    m_freeHead = handle;
}

std::vector<CCallback*> CHandleManager::takeAllObjects()
{
    std::vector<CCallback*> objects;
    for (const Slot& slot : m_slots) {
        if (slot.pObject)
            objects.push_back(slot.pObject);
    }
    m_slots.clear();
    m_slots.shrink_to_fit();
    // The old head would name a slot that the cleared vector no longer has.
    m_freeHead = kNoHandle;
    return objects;
}

} // namespace zv
