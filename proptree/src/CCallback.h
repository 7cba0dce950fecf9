#pragma once

#include "proptree/kelvaneTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace zv {

class CComponent;

// A user callback that components run when they change (ctChanged), are read or written (properties), or
// are accessed while stale (ctUpdateRequest). One object may be attached to many components; it does not own
// them. Attached, detached, fired and deleted with the component access lock held; the user function runs
// with it released.
class CCallback
{
public:
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;
    // Detaches from every component still attached.
    virtual ~CCallback();
    // Runs the user function for the component behind handle; returns its result (0 for changed callbacks).
    virtual int execute(HOBJ handle, const ParamRecord* pRecords, size_t recordCount) = 0;

    uint32_t type() const { return m_type; }
    // Returns true when pComponent was entered, false when it was attached already.
    bool attach(CComponent* pComponent);
    // Returns true when pComponent was attached.
    bool detach(CComponent* pComponent);
    bool isAttachedTo(const CComponent* pComponent) const { return m_components.count(pComponent) != 0; }
    size_t attachedCount() const { return m_components.size(); }

    // Cleared while the callback runs from a change notification, so that it is not re-entered.
    bool isEnabled() const { return m_enabled.load(std::memory_order_acquire); }
    void setEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_release); }
    // Reference count: 1 held by the handle, one more for every run in progress.
    void addRef() { m_referenceCount.fetch_add(1, std::memory_order_acq_rel); }
    // Returns the remaining count; the caller deletes the object when it is 0.
    uint32_t release() { return m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    const std::vector<ParamRecord>& userRecords() const { return m_userRecords; }

protected:
    // Copies count records from pUserRecords (may be null when count is 0).
    CCallback(uint32_t type, const ParamRecord* pUserRecords, size_t count);

private:
    uint32_t m_type;
    std::set<const CComponent*> m_components;
    std::atomic<bool> m_enabled{true};
    std::atomic<uint32_t> m_referenceCount{1};
    std::vector<ParamRecord> m_userRecords;
};

} // namespace zv
