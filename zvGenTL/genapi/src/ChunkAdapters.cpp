/*
 * Hands the chunks of an acquired buffer, and the data of an event message, to the port nodes of a
 * node map. The trailer adapters derive a chunk list by walking the buffer backwards, the generic
 * one takes it from its caller, and both end in attach, which stores the list and lets
 * UpdateBuffer point each chunk port at its data. The event adapter keeps no list and passes a
 * message straight to the ports with a matching ID. A node map must be attached before a buffer or
 * message is delivered, otherwise the call throws.
 */
#include <genapi/ChunkAdapters.h>

#include "CNodeMap.h"
#include "CRegisterNodes.h"

namespace zv::GenApi {

namespace {

// Null passes through as null, which lets AttachNodeMap(nullptr) act as a plain detach.
CNodeMap* internalNodeMap(INodeMap* pNodeMap)
{
    if (pNodeMap == nullptr)
        return nullptr;
    auto* pInternal = dynamic_cast<CNodeMap*>(pNodeMap);
    if (pInternal == nullptr)
        throw GenICam::InvalidArgumentException("AttachNodeMap: not a node map of this library");
    return pInternal;
}

uint32_t readTag(const uint8_t* pBytes, bool isBigEndian)
{
    // Each byte is widened before its shift, since a promoted int would overflow for values from
    // 0x80 up in the top byte. The bytes 00 00 00 10 give 16 in big-endian order and 0x10000000 in
    // the other.
    if (isBigEndian)
        return (uint32_t{pBytes[0]} << 24) | (uint32_t{pBytes[1]} << 16) | (uint32_t{pBytes[2]} << 8) | pBytes[3];
    return (uint32_t{pBytes[3]} << 24) | (uint32_t{pBytes[2]} << 16) | (uint32_t{pBytes[1]} << 8) | pBytes[0];
}

} // namespace

CChunkAdapter::CChunkAdapter(INodeMap* pNodeMap, int64_t /*cacheSize*/)
{
    AttachNodeMap(pNodeMap);
}

CChunkAdapter::~CChunkAdapter()
{
    try {
        DetachNodeMap();
    } catch (...) {
        // Detaching only clears ports; nothing to report from a destructor.
    }
}

void CChunkAdapter::AttachNodeMap(INodeMap* pNodeMap)
{
    // Converted before the detach, so a foreign node map throws and leaves the present attachment
    // as it was.
    CNodeMap* pInternal = internalNodeMap(pNodeMap);
    DetachNodeMap();
    m_pNodeMap = pInternal;
    if (m_pNodeMap != nullptr)
        m_pNodeMap->addWatcher(&m_pNodeMap);
}

void CChunkAdapter::DetachNodeMap()
{
    if (m_pNodeMap == nullptr)
        return;
    // Must come while m_pNodeMap is still set, because UpdateBuffer returns early without it and
    // the ports would keep pointing into the old buffer.
    DetachBuffer();
    m_pNodeMap->removeWatcher(&m_pNodeMap);
    m_pNodeMap = nullptr;
}

void CChunkAdapter::DetachBuffer()
{
    m_pBase = nullptr;
    m_length = 0;
    m_chunks.clear();
    UpdateBuffer(nullptr);
}

// Each tag follows its data and holds a 4-byte ID, then a 4-byte length. With length 24 and a last
// tag naming 8 bytes, the tag is at 16, its data at 8, and the next tag is read at 0. Chunks are
// therefore listed last first.
std::vector<CChunkAdapter::Chunk> CChunkAdapter::walkTrailer(const uint8_t* pBase, size_t length, bool isBigEndian)
{
    constexpr size_t kTagBytes = 8;
    std::vector<Chunk> chunks;
    if (pBase == nullptr)
        return chunks;
    // Every step consumes at least one tag, so the walk ends within length / 8 steps.
    size_t end = length;
    while (end >= kTagBytes) {
        const uint8_t* pTag = pBase + end - kTagBytes;
        const uint32_t id = readTag(pTag, isBigEndian);
        const uint32_t chunkLength = readTag(pTag + 4, isBigEndian);
        const size_t dataEnd = end - kTagBytes;
        // A length larger than the bytes before the tag would wrap the subtraction below. The walk
        // stops there and keeps the chunks found so far.
        if (chunkLength > dataEnd)
            break;
        chunks.push_back({id, dataEnd - chunkLength, chunkLength});
        end = dataEnd - chunkLength;
    }
    return chunks;
}

void CChunkAdapter::attach(const uint8_t* pBase, size_t length, std::vector<Chunk> chunks)
{
    if (m_pNodeMap == nullptr)
        throw GenICam::LogicalErrorException("AttachBuffer: no node map attached");
    ++m_walkCount;
    m_pBase = pBase;
    m_length = length;
    m_chunks = std::move(chunks);
    UpdateBuffer(pBase);
}

// Also serves to move to another buffer without a new walk: the offsets in m_chunks are reused, so
// the new buffer must have the same layout as the one last attached.
void CChunkAdapter::UpdateBuffer(const uint8_t* pBaseAddress)
{
    if (m_pNodeMap == nullptr)
        return;
    m_pBase = pBaseAddress;
    CNodeMap::Lock lock(*m_pNodeMap);
    for (CPortNode* pPort : m_pNodeMap->chunkPorts()) {
        const Chunk* pFound = nullptr;
        if (pBaseAddress != nullptr) {
            for (const Chunk& chunk : m_chunks) {
                // The first match wins, so for a duplicate ID a trailer walk yields the chunk
                // nearest the buffer's end.
                if (chunk.id == *pPort->chunkId()) {
                    pFound = &chunk;
                    break;
                }
            }
        }
        // A port whose chunk is absent is cleared and still notified, so it doesn't go on showing
        // data of the previous buffer.
        if (pFound != nullptr)
            pPort->setChunk(pBaseAddress + pFound->offset, pFound->length);
        else
            pPort->setChunk(nullptr, 0);
        m_pNodeMap->notifyChanged(pPort);
    }
}

CChunkAdapterGEV::CChunkAdapterGEV(INodeMap* pNodeMap, int64_t cacheSize) : CChunkAdapter(pNodeMap, cacheSize) {}

void CChunkAdapterGEV::AttachBuffer(const uint8_t* pBaseAddress, int64_t length, void* /*pAttachStatistics*/)
{
    // A null base or a length of zero or less gives an empty list, and attaching it clears the
    // chunk ports.
    const size_t size = pBaseAddress != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    attach(pBaseAddress, size, walkTrailer(pBaseAddress, size, true));
}

CChunkAdapterGenDC::CChunkAdapterGenDC(INodeMap* pNodeMap, int64_t cacheSize) : CChunkAdapter(pNodeMap, cacheSize) {}

void CChunkAdapterGenDC::AttachBuffer(const uint8_t* pBaseAddress, int64_t length, void* /*pAttachStatistics*/)
{
    const size_t size = pBaseAddress != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    attach(pBaseAddress, size, walkTrailer(pBaseAddress, size, false));
}

CChunkAdapterGeneric::CChunkAdapterGeneric(INodeMap* pNodeMap, int64_t cacheSize) : CChunkAdapter(pNodeMap, cacheSize)
{
}

void CChunkAdapterGeneric::AttachBuffer(const uint8_t* pBaseAddress, const SingleChunkData* pChunks, int64_t chunkCount,
                                        void* pAttachStatistics)
{
    // Without the buffer's length the largest end the list names bounds it.
    AttachBuffer(pBaseAddress, -1, pChunks, chunkCount, pAttachStatistics);
}

void CChunkAdapterGeneric::AttachBuffer(const uint8_t* pBaseAddress, int64_t bufferLength,
                                        const SingleChunkData* pChunks, int64_t chunkCount, void* /*pAttachStatistics*/)
{
    std::vector<Chunk> chunks;
    if (pBaseAddress != nullptr && pChunks != nullptr) {
        for (int64_t index = 0; index < chunkCount; ++index) {
            const SingleChunkData& entry = pChunks[index];
            if (entry.ChunkOffset < 0)
                continue;
            const size_t offset = static_cast<size_t>(entry.ChunkOffset);
            // The offset is tested first so that the subtraction can't wrap. With bufferLength
            // 100, an entry at 90 of length 20 is skipped, since 20 exceeds the 10 bytes left.
            if (bufferLength >= 0 && (offset > static_cast<uint64_t>(bufferLength) ||
                                      entry.ChunkLength > static_cast<uint64_t>(bufferLength) - offset))
                continue;
            // The only limit on the end when bufferLength is negative: offset plus length must fit
            // in size_t.
            if (entry.ChunkLength > SIZE_MAX - offset)
                continue;
            chunks.push_back({entry.ChunkID, offset, entry.ChunkLength});
        }
    }
    const size_t size = bufferLength > 0 ? static_cast<size_t>(bufferLength) : 0;
    attach(pBaseAddress, size, std::move(chunks));
}

// ---- Events

CEventAdapterGeneric::CEventAdapterGeneric(INodeMap* pNodeMap)
{
    AttachNodeMap(pNodeMap);
}

CEventAdapterGeneric::~CEventAdapterGeneric()
{
    DetachNodeMap();
}

void CEventAdapterGeneric::AttachNodeMap(INodeMap* pNodeMap)
{
    CNodeMap* pInternal = internalNodeMap(pNodeMap);
    DetachNodeMap();
    m_pNodeMap = pInternal;
    if (m_pNodeMap != nullptr)
        m_pNodeMap->addWatcher(&m_pNodeMap);
}

void CEventAdapterGeneric::DetachNodeMap()
{
    if (m_pNodeMap != nullptr)
        m_pNodeMap->removeWatcher(&m_pNodeMap);
    m_pNodeMap = nullptr;
}

void CEventAdapterGeneric::DeliverMessage(const uint8_t* pMessage, uint32_t size, const gcstring& eventId)
{
    if (m_pNodeMap == nullptr)
        throw GenICam::LogicalErrorException("DeliverMessage: no node map attached");
    // A null message of size 0 is accepted, as an event without data.
    if (pMessage == nullptr && size != 0)
        throw GenICam::InvalidArgumentException("DeliverMessage: null message");
    std::string text = eventId;
    // The prefix makes bare digits count as hexadecimal: "9001" becomes "0x9001", not decimal
    // 9001.
    if (text.compare(0, 2, "0x") != 0 && text.compare(0, 2, "0X") != 0)
        text = "0x" + text;
    int64_t id = 0;
    if (!parseInteger(text, id))
        throw GenICam::InvalidArgumentException("DeliverMessage: event ID '" + eventId + "' is no hexadecimal number");
    CNodeMap::Lock lock(*m_pNodeMap);
    // There is no break after a match, so several ports may share an event ID. An ID that no port
    // has is ignored without an error.
    for (CPortNode* pPort : m_pNodeMap->eventPorts()) {
        if (*pPort->eventId() != static_cast<uint64_t>(id))
            continue;
        pPort->setEvent(pMessage, size);
        m_pNodeMap->notifyChanged(pPort);
    }
}

} // namespace zv::GenApi
