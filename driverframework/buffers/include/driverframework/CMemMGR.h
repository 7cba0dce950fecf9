#pragma once

#include "driverframework/CBuffer.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CHeapBlockCache.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CRingPool.h"
#include "osAbstraction/CCriticalSection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class ILogMsgWriter;

namespace zv {

// The image memory manager of a driver: decides where the memory of a new capture buffer comes from.
// Memory mode 0 takes it from the heap; memory mode 1 takes a block of the active pool, which is the block
// pool or the ring pool over one memory area handed in with SetMemory, or none.
//
// The manager publishes its settings and state in the property tree: a settings list "Pool" and a list
// "ImageMemoryManager" with the memory mode, the usage figures and a derived view of "Pool", kept current by the
// method "MemMGRUpdate@ii".
//
// The manager's own fields are written during set-up only, the active pool also by reconfigurations, which any
// thread may run while others create buffers; the pools lock themselves.
class CMemMGR
{
public:
    static constexpr int kMemoryModeHeap = 0;
    static constexpr int kMemoryModePool = 1;
    // Indices of the alignments: heap buffers, pool blocks, and bytes added with the pool-block alignment to
    // the configured block size.
    static constexpr int kAlignmentHeap = 0;
    static constexpr int kAlignmentPool = 1;
    static constexpr int kAlignmentPoolExtra = 2;

    // logWriter is the driver's and must outlive the manager.
    explicit CMemMGR(const ILogMsgWriter& logWriter);
    // Heap buffers that outlive the manager give their memory straight back to the heap.
    virtual ~CMemMGR();
    CMemMGR(const CMemMGR&) = delete;
    CMemMGR& operator=(const CMemMGR&) = delete;

    // Builds the settings list "Pool", appended to settingsParent's list, and the list "ImageMemoryManager" at
    // index 3 of parent's list, with a derived "Pool" appended to it; everything gets Guru visibility. Returns
    // the entry handle of the settings list "Pool" (0 when it could not be created). A property-tree failure is
    // logged and leaves the manager without lists, as before the call.
    HOBJ CreateBase(const CComponentAccessor& parent, const CComponentAccessor& settingsParent);
    // Appends the method "MemMGRUpdate@ii" to the list behind hList and makes it the change handler of "Mode",
    // "UsedBlocks" and the "Pool" sub-list; the tree runs it once for each at once. Throws EInternalError before
    // CreateBase has built the lists, property-tree errors as their exceptions.
    void RegisterUpdateMethod(HOBJ hList);
    // Applies the published features to the pools and shows "Mode" or "State" and the pool settings as fits.
    // 0, or the code of a failure, which is logged. Does nothing without lists.
    int UpdateMM();
    // Writes value into "PoolBlockSize_bytes" of the settings list "Pool". Throws EInternalError before
    // CreateBase has built the lists.
    void SetPropertyValue(int value);

    // Hands in size (>= 0) bytes at pBase, which must stay valid while a pool uses them; the manager never
    // frees them. Block alignment offset = (alignmentSeed - 66) AND the low 32 bits of pBase. Once the lists
    // exist, publishes the size and bounds "PoolBlockSize_bytes" to size / 1024 .. size / blockDivisor (0 for a
    // divisor of 0), writing the upper bound as its value; property-tree errors are thrown.
    void SetMemory(void* pBase, int size, int alignmentSeed, int blockDivisor);
    // Activates a pool while the active one has no bytes out (and the memory is not empty): mode 1
    // re-initialises the block pool with blockSize and returns its result (0 when active, publishing the
    // block count in "PoolBlockCount"); mode 0 gives the ring pool the memory area and activates it, returning
    // -1 all the same. -1 when refused or for another mode. The active pool is tested for bytes out and closed in
    // one step under its lock; closed, it hands out nothing until it is activated again, also to buffers made for
    // it before. Any thread.
    int ConfigurePool(int memoryMode, int blockSize);
    // Heap buffers give their memory back to the manager, which keeps up to capacity blocks (0: none) of the sizes
    // in use for the next heap buffers; blocks already kept are freed. The driver passes its request count. Any
    // thread.
    void SetHeapBlockCapacity(size_t capacity) { m_pHeapBlocks->setCapacity(capacity); }
    const CHeapBlockCache& GetHeapBlocks() const { return *m_pHeapBlocks; }
    // A new buffer without memory, for the caller to own: a heap buffer for mode 0, a block buffer of the
    // active pool for mode 1; null for mode 1 without active pool and for any other mode.
    std::unique_ptr<CBuffer> CreateBuffer(int memoryMode) const;
    // Whether a buffer of size bytes can never be had in this mode: for mode 1 the active pool's answer for
    // size + pool-block alignment; false for mode 0 or without active pool. Another mode logs an error
    // and answers false.
    bool IsMaxSizeExceeded(int memoryMode, uint64_t size) const;
    // For mode 1 with an active pool, whether it would hand out a block now; true otherwise.
    bool IsBufferAvailable(int memoryMode) const;
    // Publishes the active pool's usage in "UsedDMAMemory_bytes" and "UsedBlocks" once the manager's lists
    // exist; does nothing before or without an active pool.
    void UpdateStatistics();

    // index is kAlignmentHeap, kAlignmentPool or kAlignmentPoolExtra; another index throws EInternalError.
    void SetAlignment(int index, int alignment);
    int GetAlignment(int index) const;
    int GetBlockAlignmentOffset() const { return m_blockAlignmentOffset; }
    void* GetMemoryBase() const { return m_pMemoryBase; }
    int GetMemorySize() const { return m_memorySize; }

    // Null while no pool is active.
    const CMemPool* GetActivePool() const { return m_pActivePool.load(); }
    const CMemBlockPool& GetBlockPool() const { return m_blockPool; }
    const CRingPool& GetRingPool() const { return m_ringPool; }
    const ILogMsgWriter& GetLogWriter() const { return m_logWriter; }
    // Entry handle of the list "ImageMemoryManager"; 0 until CreateBase has built it.
    HOBJ GetImageMemoryManagerHandle() const { return m_hImageMemoryManager; }

private:
    static void checkAlignmentIndex(int index);
    void requireLists(const char* pFunctionName) const;
    // The block size configured in the "Pool" sub-list plus the pool-block alignments.
    int configuredBlockSize() const;
    // ConfigurePool without publishing the block count.
    int switchPool(int memoryMode, int blockSize);

    CMemBlockPool m_blockPool;
    std::shared_ptr<CHeapBlockCache> m_pHeapBlocks;
    CRingPool m_ringPool;
    void* m_pMemoryBase = nullptr;
    int32_t m_memorySize = 0;
    // Read by CreateBuffer on any thread; written by switchPool under m_configureLock.
    std::atomic<CMemPool*> m_pActivePool{nullptr};
    // Serialises pool switches. Taken before the lock of any pool, never while the tree is called.
    CCriticalSection m_configureLock;
    const ILogMsgWriter& m_logWriter;
    // Change counter of "Mode" when UpdateMM last acted on a mode change.
    int32_t m_lastModeChangeCount = 0;
    // Entry handles of the published list "ImageMemoryManager", its "Mode", "UsedBlocks", "Pool" sub-list and
    // "State"; all 0 until CreateBase has built the lists.
    HOBJ m_hImageMemoryManager = 0;
    HOBJ m_hMode = 0;
    HOBJ m_hUsedBlocks = 0;
    HOBJ m_hPool = 0;
    HOBJ m_hState = 0;
    int32_t m_blockAlignmentOffset = 0;
    std::array<int32_t, 3> m_alignments{};
};

} // namespace zv
