#pragma once

#include "driverframework/CBuffer.h"

#include <cstdint>

namespace zv {

// A buffer without memory of its own: it only records the size it was asked for, so that a layout can be
// described (line pitches, part sizes) without holding pixels. Its data address is the aligned data offset from
// address 0; nothing may be written there. It never deletes itself.
class CVirtualBuffer : public CBuffer
{
public:
    // alignment: 0 for none, otherwise a power of two in bytes.
    explicit CVirtualBuffer(int alignment);
    ~CVirtualBuffer() override;

    // Grows like any buffer, against the size described last.
    bool NeedsReallocation(uint64_t totalSize) const override;
    bool CanAutoDelete() const override { return false; }
    // Ignored: the auto-delete flag stays false.
    void SetAutoDelete(bool) override {}
    bool IsRingPoolBlock() const override { return false; }

    // Bytes the last sizing asked for (data offset and alignment slack included); 0 before.
    uint64_t GetDescribedSize() const { return m_describedSize; }

protected:
    // Records size and hands out no memory; allocates nothing and counts no allocated bytes.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override;
    void Free() override {}

private:
    uint64_t m_describedSize = 0;
};

} // namespace zv
