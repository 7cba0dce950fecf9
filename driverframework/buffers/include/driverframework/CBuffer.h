#pragma once

#include "base/Exceptions.h"

#include <atomic>
#include <cstdint>

namespace zv {

// "Too much memory requested. Wanted: <wanted>, have: <have>" (-4052); byte counts.
EMaxBufferSizeExceeded makeMaxBufferSizeExceeded(uint64_t wanted, uint64_t have);
// size + extra bytes. When the sum does not fit into 64 bits, EMaxBufferSizeExceeded names size as wanted and the
// largest size that fits beside extra as had.
uint64_t addToBufferSize(uint64_t size, uint64_t extra);

// Memory that holds one image. The kinds decide where the memory comes from; the base keeps the layout of
// the image data inside it (data offset and alignment), the lock count, the auto-delete flag and
// process-wide statistics of all buffers.
//
// A buffer is used by one thread at a time, the one that handles the request holding it; only the
// statistics are shared between threads (atomics). Every concrete kind calls FreeMemory in its destructor,
// since Free cannot be reached from the base destructor.
class CBuffer
{
public:
    // alignment: 0 for none, otherwise a power of two in bytes (checked when the data address is asked for).
    // The aligned data address is a multiple of the alignment plus alignmentOffset.
    CBuffer(int alignment, int alignmentOffset);
    virtual ~CBuffer();
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    // A buffer only grows: true when allocated size < totalSize.
    virtual bool NeedsReallocation(uint64_t totalSize) const;
    // Whether the buffer may delete itself in Release; SetAutoDelete is only meaningful when this is true.
    virtual bool CanAutoDelete() const = 0;
    virtual void SetAutoDelete(bool autoDelete);
    // True for blocks of the ring pool, which take their blocks back oldest first only.
    virtual bool IsRingPoolBlock() const = 0;

    // Stores a new alignment; memory already held is not touched.
    void SetAlignment(int alignment) { m_alignment = alignment; }
    int GetAlignment() const { return m_alignment; }
    int GetAlignmentOffset() const { return m_alignmentOffset; }
    // Bytes (0 or more) from the raw memory to the (not yet aligned) start of the image data. A negative offset,
    // which would put the data before the memory, throws EInternalError and changes nothing.
    void SetDataOffset(int dataOffset);
    int GetDataOffset() const { return m_dataOffset; }

    // Address of the image data: raw memory + data offset, moved up to the next aligned address. Computed
    // also when the buffer holds no memory. Throws std::invalid_argument "align: Invalid alignment" when the
    // alignment is neither 0 nor a power of two.
    uint8_t* GetBufferPointer() const;
    // Address that Allocate returned; null while the buffer holds no memory.
    void* GetRawPointer() const { return m_pRaw; }
    // Bytes that Allocate reported; 0 while the buffer holds no memory.
    uint64_t GetAllocatedSize() const { return m_allocatedSize; }

    // Makes the buffer hold data offset + size bytes plus alignment - 1 bytes of slack to shift the data to
    // the next aligned address. Returns false when the memory held is big enough (nothing changes), true
    // when it was replaced. A total beyond 64 bits throws EMaxBufferSizeExceeded naming size and changes
    // nothing; the errors of the kinds (EBuffer family) leave the buffer without memory.
    bool SizeBuffer(uint64_t size);
    // Gives the memory back; the buffer is left empty.
    void FreeMemory();

    void Lock() { ++m_lockCount; }
    // Releases one lock (none below 0). When the auto-delete flag is set and no lock is left, the buffer
    // deletes itself and true is returned: the caller must forget it then.
    bool Release();
    int GetLockCount() const { return m_lockCount; }
    bool IsAutoDelete() const { return m_autoDelete; }

    // Process-wide statistics; any thread.
    static uint64_t GetTotalAllocatedBytes() { return s_totalAllocatedBytes.load(); }
    static int GetInstanceCount() { return s_instanceCount.load(); }
    static int GetCreatedInstanceCount() { return s_createdInstanceCount.load(); }
    static int GetReallocationCount() { return s_reallocationCount.load(); }
    static void ResetCounters();

protected:
    // Returns the address of at least size bytes and stores the byte count held in allocatedSize. Called
    // by SizeBuffer only, after Free.
    virtual void* Allocate(uint64_t size, uint64_t& allocatedSize) = 0;
    // Gives back what Allocate returned.
    virtual void Free() = 0;

private:
    static void subtractAllocatedBytes(uint64_t bytes);

    bool m_autoDelete = false;
    void* m_pRaw = nullptr;
    uint64_t m_allocatedSize = 0;
    int m_dataOffset = 0;
    int m_alignment;
    int m_alignmentOffset;
    int m_lockCount = 0;

    static std::atomic<int> s_instanceCount;
    static std::atomic<int> s_createdInstanceCount;
    static std::atomic<int> s_reallocationCount;
    static std::atomic<uint64_t> s_totalAllocatedBytes;
};

} // namespace zv
