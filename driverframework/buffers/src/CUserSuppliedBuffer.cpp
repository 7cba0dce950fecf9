/*
 * Hands out memory the caller supplied instead of allocating any, and throws when a request
 * exceeds the size given at construction.
 */
#include "driverframework/CUserSuppliedBuffer.h"

namespace zv {

CUserSuppliedBuffer::CUserSuppliedBuffer(void* pUser, uint64_t userSize)
    : CBuffer(0, 0), m_pUser(pUser), m_userSize(userSize)
{
}

CUserSuppliedBuffer::~CUserSuppliedBuffer()
{
    FreeMemory();
}

void* CUserSuppliedBuffer::Allocate(uint64_t size, uint64_t& allocatedSize)
{
    if (size > m_userSize)
        throw makeMaxBufferSizeExceeded(size, m_userSize);
    allocatedSize = size;
    return m_pUser;
}

} // namespace zv
