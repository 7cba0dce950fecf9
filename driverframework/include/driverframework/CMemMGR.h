#pragma once

#include "driverframework/CBuffer.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CRingPool.h"

#include <array>
#include <cstdint>
#include <memory>

class ILogMsgWriter;

namespace zv {

// The image memory manager of a driver: decides where the memory of a new capture buffer comes from.
// Memory mode 0 takes it from the heap; memory mode 1 takes a block of the active pool, which is the block
// pool or the ring pool over one memory area handed in with SetMemory, or none.
//
// The manager's own fields are written during set-up and reconfiguration only; the pools lock themselves.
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
    virtual ~CMemMGR() = default;
    CMemMGR(const CMemMGR&) = delete;
    CMemMGR& operator=(const CMemMGR&) = delete;

    // Hands in size bytes at pBase, which must stay valid while a pool uses them; the manager never frees
    // them. Block alignment offset = (alignmentSeed - 66) AND the low 32 bits of pBase. blockDivisor bounds
    // the configurable block size once the manager's lists are published.
    void SetMemory(void* pBase, int size, int alignmentSeed, int blockDivisor);
    // Activates a pool while the active one has no bytes out (and the memory is not empty): mode 1
    // re-initialises the block pool with blockSize and returns its result (0 when active); mode 0 gives
    // the ring pool the memory area and activates it, returning -1 all the same. -1 when refused or for
    // another mode.
    int ConfigurePool(int memoryMode, int blockSize);
    // A new buffer without memory, for the caller to own: a heap buffer for mode 0, a block buffer of the
    // active pool for mode 1; null for mode 1 without active pool and for any other mode.
    std::unique_ptr<CBuffer> CreateBuffer(int memoryMode) const;
    // Whether a buffer of size bytes can never be had in this mode: for mode 1 the active pool's answer for
    // size + pool-block alignment; false for mode 0 or without active pool. Another mode logs an error
    // and answers false.
    bool IsMaxSizeExceeded(int memoryMode, uint64_t size) const;
    // For mode 1 with an active pool, whether it would hand out a block now; true otherwise.
    bool IsBufferAvailable(int memoryMode) const;
    // Publishes the active pool's usage once the manager's lists exist; does nothing before.
    void UpdateStatistics();

    // index is kAlignmentHeap, kAlignmentPool or kAlignmentPoolExtra; another index throws EInternalError.
    void SetAlignment(int index, int alignment);
    int GetAlignment(int index) const;
    int GetBlockAlignmentOffset() const { return m_blockAlignmentOffset; }
    void* GetMemoryBase() const { return m_pMemoryBase; }
    int GetMemorySize() const { return m_memorySize; }

    // Null while no pool is active.
    const CMemPool* GetActivePool() const { return m_pActivePool; }
    const CMemBlockPool& GetBlockPool() const { return m_blockPool; }
    const CRingPool& GetRingPool() const { return m_ringPool; }

private:
    static void checkAlignmentIndex(int index);

    CMemBlockPool m_blockPool;
    CRingPool m_ringPool;
    void* m_pMemoryBase = nullptr;
    int32_t m_memorySize = 0;
    CMemPool* m_pActivePool = nullptr;
    const ILogMsgWriter& m_logWriter;
    // Change counter of "Mode" when the configuration last acted on a mode change.
    [[maybe_unused]] int32_t m_lastModeChangeCount = 0;
    // Handles of the published lists and features ("ImageMemoryManager", its "Mode", "UsedBlocks", "Pool"
    // sub-list and "State"); 0 until the lists are built, which is the property-tree accessors' work.
    uint32_t m_hImageMemoryManager = 0;
    [[maybe_unused]] uint32_t m_hMode = 0;
    [[maybe_unused]] uint32_t m_hUsedBlocks = 0;
    [[maybe_unused]] uint32_t m_hPool = 0;
    [[maybe_unused]] uint32_t m_hState = 0;
    int32_t m_blockAlignmentOffset = 0;
    std::array<int32_t, 3> m_alignments{};
};

} // namespace zv
