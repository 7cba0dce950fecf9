#pragma once

#include "driverframework/CBuffer.h"

namespace zv {

// A buffer over memory that the application hands in with a request. The memory stays the
// application's: the buffer never allocates or frees it, and never deletes itself.
class CUserSuppliedBuffer : public CBuffer
{
public:
    // pUser: userSize bytes that must stay valid while the buffer uses them.
    CUserSuppliedBuffer(void* pUser, uint64_t userSize);
    ~CUserSuppliedBuffer() override;

    bool CanAutoDelete() const override { return false; }
    // Ignored: the auto-delete flag stays false.
    void SetAutoDelete(bool) override {}
    bool IsRingPoolBlock() const override { return false; }

    void* GetUserPointer() const { return m_pUser; }
    uint64_t GetUserSize() const { return m_userSize; }

protected:
    // Throws EMaxBufferSizeExceeded (wanted = size, have = user size) when the user memory is too small.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override;
    void Free() override {}

private:
    void* m_pUser;
    uint64_t m_userSize;
};

} // namespace zv
