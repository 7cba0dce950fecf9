#include "driverframework/CMemBlockBuffer.h"

#include "driverframework/CMemPool.h"

#include <cassert>

namespace zv {

CMemBlockBuffer::CMemBlockBuffer(CMemPool* pPool, int alignment, int alignmentOffset, bool ringPoolBlock)
    : CBuffer(alignment, alignmentOffset), m_pPool(pPool), m_ringPoolBlock(ringPoolBlock)
{
    assert(pPool != nullptr);
}

CMemBlockBuffer::~CMemBlockBuffer()
{
    FreeMemory();
}

void* CMemBlockBuffer::Allocate(uint64_t size, uint64_t& allocatedSize)
{
    uint64_t blockID = 0;
    void* pAddress = nullptr;
    m_pPool->GetBlock(blockID, size, allocatedSize, pAddress);
    m_blockID = blockID;
    m_holdsBlock = true;
    return pAddress;
}

void CMemBlockBuffer::Free()
{
    if (!m_holdsBlock)
        return;
    m_pPool->FreeBlock(m_blockID);
    m_holdsBlock = false;
}

} // namespace zv
