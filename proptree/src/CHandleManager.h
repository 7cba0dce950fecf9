#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

class CCallback;

// Maps 16-bit callback handles to callback objects (not owned). Handles are slot indexes; a freed slot is the
// next one given out. Used with the component access lock held.
class CHandleManager
{
public:
    static constexpr size_t kMaxSlotCount = 0xFFFF;

    CHandleManager() = default;
    CHandleManager(const CHandleManager&) = delete;
    CHandleManager& operator=(const CHandleManager&) = delete;

    // The process-wide manager of callback handles.
    static CHandleManager& callbacks();

    // Returns the new handle; EContainerFull when 65535 objects are registered.
    uint16_t registerObject(CCallback* pObject);
    // The object of handle (only bits 0-15 count); EInvalidInputParameter "Invalid callback handle" for a free or
    // unknown slot. A direct index.
    CCallback* object(uint64_t handle) const;
    // The handle of pObject, by linear search; EInvalidInputData when it is not registered.
    uint16_t getHandle(const CCallback* pObject) const;
    void unregisterObject(uint16_t handle);
    // Empties the table, handle 0 next, and hands the objects still registered to the caller, which then owns
    // their handles' references: for the library's end, which frees callbacks the application never deleted.
    std::vector<CCallback*> takeAllObjects();
    size_t slotCount() const { return m_slots.size(); }

private:
    static constexpr uint16_t kNoHandle = 0xFFFF;

    struct Slot
    {
        uint16_t nextFree;
        uint16_t handle;
        CCallback* pObject;
    };

    std::vector<Slot> m_slots;
    // Most recently freed slot; kMaxSlotCount or more means none.
    uint64_t m_freeHead{kNoHandle};
};

} // namespace zv
