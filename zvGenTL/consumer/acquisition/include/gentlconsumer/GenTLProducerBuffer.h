#pragma once

#include "driverframework/BufferAllocator.h"
#include "driverframework/CBuffer.h"

#include <cstdint>
#include <memory>

namespace zv {

class ProcHeadGenTLConsumer;

// A capture buffer whose memory the producer allocates: allocating announces it on the head's channel
// (DSAllocAndAnnounceBuffer), freeing revokes it. Announced exactly while it holds memory.
class GenTLProducerBuffer : public CBuffer
{
public:
    // head must outlive the buffer.
    GenTLProducerBuffer(int alignment, ProcHeadGenTLConsumer& head);
    ~GenTLProducerBuffer() override;

    // Also when the head lost its announcement: a re-announcement always goes with a fresh allocation.
    bool NeedsReallocation(uint64_t totalSize) const override;
    bool CanAutoDelete() const override { return true; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    // Size 0 gives no memory and no producer call; a refused announcement gives null and 0.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override;
    void Free() override;

private:
    ProcHeadGenTLConsumer& m_head;
};

// The allocator the request path installs for channels that prefer producer memory: every buffer it creates is a
// GenTLProducerBuffer of its head.
class BufferAllocator_GenTLProducer : public BufferAllocator
{
public:
    BufferAllocator_GenTLProducer(int alignment, ProcHeadGenTLConsumer& head) : m_alignment(alignment), m_head(head) {}

    std::unique_ptr<CBuffer> CreateBuffer(int memoryMode) override;

private:
    int m_alignment;
    ProcHeadGenTLConsumer& m_head;
};

} // namespace zv
