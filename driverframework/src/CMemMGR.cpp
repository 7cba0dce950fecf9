#include "driverframework/CMemMGR.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CPoolBuffer.h"

namespace zv {

CMemMGR::CMemMGR(const ILogMsgWriter& logWriter) : m_logWriter(logWriter) {}

void CMemMGR::SetMemory(void* pBase, int size, int alignmentSeed, int blockDivisor)
{
    m_pMemoryBase = pBase;
    m_memorySize = size;
    const auto lowBase = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pBase));
    m_blockAlignmentOffset = static_cast<int32_t>((static_cast<uint32_t>(alignmentSeed) - 66u) & lowBase);
    if (m_hImageMemoryManager == 0)
        return;
    // TODO(property-tree accessors): publish "AllocatedDMAMemory_bytes" and the limits of
    // "PoolBlockSize_bytes" from size and blockDivisor once the lists are built.
    static_cast<void>(blockDivisor);
}

int CMemMGR::ConfigurePool(int memoryMode, int blockSize)
{
    if (m_pActivePool != nullptr && (m_pActivePool->GetUsedBytes() != 0 || m_memorySize < 1))
        return -1;
    switch (memoryMode) {
    case kMemoryModePool: {
        const int result = m_blockPool.Init(m_pMemoryBase, m_memorySize, blockSize);
        if (result != 0)
            return result;
        m_pActivePool = &m_blockPool;
        // TODO(property-tree accessors): write the block count into "PoolBlockCount" once the lists are built.
        return 0;
    }
    case kMemoryModeHeap:
        m_ringPool.Init(m_pMemoryBase, static_cast<uint64_t>(m_memorySize < 0 ? 0 : m_memorySize));
        m_pActivePool = &m_ringPool;
        return -1;
    default:
        return -1;
    }
}

std::unique_ptr<CBuffer> CMemMGR::CreateBuffer(int memoryMode) const
{
    switch (memoryMode) {
    case kMemoryModeHeap:
        return std::make_unique<CPoolBuffer>(m_alignments[kAlignmentHeap]);
    case kMemoryModePool:
        if (m_pActivePool == nullptr)
            return nullptr;
        return std::make_unique<CMemBlockBuffer>(m_pActivePool, m_alignments[kAlignmentPool], m_blockAlignmentOffset,
                                                 m_pActivePool->IsRingPool());
    default:
        return nullptr;
    }
}

bool CMemMGR::IsMaxSizeExceeded(int memoryMode, uint64_t size) const
{
    if (m_pActivePool == nullptr || memoryMode == kMemoryModeHeap)
        return false;
    if (memoryMode == kMemoryModePool)
        return m_pActivePool->IsMaxSizeExceeded(size + static_cast<uint64_t>(m_alignments[kAlignmentPool]));
    m_logWriter.writeError("%s: Invalid memory mode: %d.\n", "IsMaxSizeExceeded", memoryMode);
    return false;
}

bool CMemMGR::IsBufferAvailable(int memoryMode) const
{
    if (memoryMode == kMemoryModePool && m_pActivePool != nullptr)
        return m_pActivePool->IsBufferAvailable();
    return true;
}

void CMemMGR::UpdateStatistics()
{
    if (m_hImageMemoryManager == 0 || m_pActivePool == nullptr)
        return;
    // TODO(property-tree accessors): write the used bytes and blocks into "UsedDMAMemory_bytes" and
    // "UsedBlocks" once the lists are built.
}

void CMemMGR::SetAlignment(int index, int alignment)
{
    checkAlignmentIndex(index);
    m_alignments[static_cast<size_t>(index)] = alignment;
}

int CMemMGR::GetAlignment(int index) const
{
    checkAlignmentIndex(index);
    return m_alignments[static_cast<size_t>(index)];
}

void CMemMGR::checkAlignmentIndex(int index)
{
    if (index < kAlignmentHeap || index > kAlignmentPoolExtra)
        throw EInternalError(zv::sprintf("checkAlignmentIndex: invalid alignment index %d", index));
}

} // namespace zv
