// The buffer object announced to a producer for a request, and the allocator that makes it.
#include "gentlconsumer/GenTLProducerBuffer.h"

#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/StreamChannelData.h"

#include <limits>

namespace zv {

GenTLProducerBuffer::GenTLProducerBuffer(int alignment, ProcHeadGenTLConsumer& head)
    : CBuffer(alignment, 0), m_head(head)
{
}

GenTLProducerBuffer::~GenTLProducerBuffer()
{
    FreeMemory();
}

bool GenTLProducerBuffer::NeedsReallocation(uint64_t totalSize) const
{
    return totalSize != GetAllocatedSize() || m_head.m_hBuf == nullptr;
}

void* GenTLProducerBuffer::Allocate(uint64_t size, uint64_t& allocatedSize)
{
    allocatedSize = 0;
    if (m_head.m_hBuf != nullptr)
        Free();
    if (size == 0 || m_head.m_pStreamChannel == nullptr || size > std::numeric_limits<size_t>::max())
        return nullptr;
    void* pBase = nullptr;
    if (m_head.m_pStreamChannel->AllocAndAnnounceBuffer(m_head, static_cast<size_t>(size), &pBase) != 0)
        return nullptr;
    // Memory whose address the producer does not tell cannot be used: given back at once.
    if (pBase == nullptr) {
        m_head.m_pStreamChannel->RevokeCaptureBuffer(&m_head);
        return nullptr;
    }
    allocatedSize = size;
    return pBase;
}

void GenTLProducerBuffer::Free()
{
    if (m_head.m_hBuf != nullptr && m_head.m_pStreamChannel != nullptr)
        m_head.m_pStreamChannel->RevokeCaptureBuffer(&m_head);
}

std::unique_ptr<CBuffer> BufferAllocator_GenTLProducer::CreateBuffer(int /*memoryMode*/)
{
    return std::make_unique<GenTLProducerBuffer>(m_alignment, m_head);
}

} // namespace zv
