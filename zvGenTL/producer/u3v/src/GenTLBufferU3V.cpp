/*
 * Holds the buffer state that USB3 Vision streaming adds to a general GenTL buffer: zeroed areas
 * for leader, trailer and second final transfer, and the protocol bytes that go with the payload
 * type. SetProtocolOverhead picks that figure and GetTransferredByteCount adds it to the filled
 * size. Reset clears the state for the next block but keeps the areas allocated.
 */
#include "u3v/GenTLBufferU3V.h"

#include "gentlcommon/GenTL.h"

#include <cmath>

namespace zv {

namespace {

// Leader plus trailer bytes of the USB3 Vision payload types.
constexpr uint64_t kOverheadImage = 84;
constexpr uint64_t kOverheadGenDC = 56;
constexpr uint64_t kOverheadChunk = 60;
constexpr uint64_t kOverheadImageExtendedChunk = 88;

// A size of 0 yields null, not an empty array, so a user of an area has to check its size or
// pointer first.
std::unique_ptr<uint8_t[]> zeroedArea(size_t size)
{
    return size != 0 ? std::make_unique<uint8_t[]>(size) : nullptr;
}

} // namespace

GenTLBufferU3V::GenTLBufferU3V(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                               const ILogMsgWriter* pLogWriter, size_t scratchSize)
    : GenTLBuffer(pMemory, size, pUserPointer, timestampFrequency, pLogWriter, 1, nullptr)
{
    AllocateAreas(scratchSize, scratchSize, scratchSize);
}

void GenTLBufferU3V::DecodeChunkTag(uint32_t[2]) const {}

uint64_t GenTLBufferU3V::GetPixelFormatNamespace() const
{
    return PIXELFORMAT_NAMESPACE_PFNC_32BIT;
}

uint64_t GenTLBufferU3V::GetTransferredByteCount() const
{
    return GetSizeFilled() + m_protocolOverhead;
}

void GenTLBufferU3V::Reset()
{
    GenTLBuffer::Reset();
    SetPayloadType(0);
    m_protocolOverhead = 0;
    m_tlPayloadType = 0;
    m_leaderBlockID = 0;
    m_blockProgress = BlockProgress::Payload;
    m_streamFault = StreamFault::None;
}

// An unlisted type leaves the overhead as it was, which is 0 after Reset. Type 0x4001 with 1000
// filled bytes makes GetTransferredByteCount return 1088.
void GenTLBufferU3V::SetProtocolOverhead(uint32_t tlPayloadType)
{
    switch (tlPayloadType) {
    case 0x0001:
        m_protocolOverhead = kOverheadImage;
        break;
    case 0x1001:
    case 0x1002:
        m_protocolOverhead = kOverheadGenDC;
        break;
    case 0x4000:
        m_protocolOverhead = kOverheadChunk;
        break;
    case 0x4001:
        m_protocolOverhead = kOverheadImageExtendedChunk;
        break;
    default:
        break;
    }
}

// Each assignment frees the former area at once, so nothing may still be reading from or writing
// to the old areas.
void GenTLBufferU3V::AllocateAreas(size_t leaderSize, size_t trailerSize, size_t finalTransfer2Size)
{
    m_pFinalTransfer2 = zeroedArea(finalTransfer2Size);
    m_finalTransfer2Size = finalTransfer2Size;
    m_pLeader = zeroedArea(leaderSize);
    m_leaderSize = leaderSize;
    m_pTrailer = zeroedArea(trailerSize);
    m_trailerSize = trailerSize;
}

uint64_t GenTLBufferU3V::GetElapsedMs() const
{
    return static_cast<uint64_t>(std::floor(m_stopWatch.elapsed() * 1000.0));
}

} // namespace zv
