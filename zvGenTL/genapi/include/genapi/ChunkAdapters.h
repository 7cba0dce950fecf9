#pragma once

#include <genapi/Interfaces.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv::GenApi {

class CNodeMap;

// One chunk of a GenTL chunk list, laid out as the GenTL SINGLE_CHUNK_DATA: offset and length in bytes from the
// buffer's start.
struct SingleChunkData
{
    uint64_t ChunkID;
    ptrdiff_t ChunkOffset;
    size_t ChunkLength;
};

// Connects the chunk ports (those with a ChunkID) of a node map to the chunks of a buffer. A chunk port whose
// chunk the buffer lacks is NA, and so are its features. Chunks come from devices: a chunk whose bytes do not lie
// wholly inside the buffer is ignored. The buffer stays the caller's and must stay valid while attached. A node
// map destroyed first leaves the adapter detached. One thread at a time; the node map's lock guards the ports.
class CChunkAdapter
{
public:
    virtual ~CChunkAdapter();
    CChunkAdapter(const CChunkAdapter&) = delete;
    CChunkAdapter& operator=(const CChunkAdapter&) = delete;

    // Detaches any earlier node map (and its buffer).
    void AttachNodeMap(INodeMap* pNodeMap);
    void DetachNodeMap();
    // Forgets the buffer: every chunk port and its features become NA.
    void DetachBuffer();
    // Moves the attached chunks to a buffer of the same layout at pBaseAddress, without a new walk; null detaches.
    void UpdateBuffer(const uint8_t* pBaseAddress);
    // How many chunk walks ran (AttachBuffer), for callers that check re-basing.
    uint64_t GetWalkCount() const { return m_walkCount; }

protected:
    // cacheSize is taken for callers that pass one (-1); chunk values are cached as their features' caching mode
    // says, and every attach or re-base invalidates them.
    CChunkAdapter(INodeMap* pNodeMap, int64_t cacheSize);

    struct Chunk
    {
        uint64_t id;
        size_t offset;
        size_t length;
    };
    // Connects the chunk ports to the chunks (offsets from pBase) of a buffer of length bytes.
    void attach(const uint8_t* pBase, size_t length, std::vector<Chunk> chunks);
    // Chunks of a trailer walked from the end: each chunk's data is followed by its 4-byte ID and 4-byte length,
    // both in the given byte order. The walk ends at the buffer's start or at the first tag that does not fit.
    static std::vector<Chunk> walkTrailer(const uint8_t* pBase, size_t length, bool isBigEndian);

private:
    CNodeMap* m_pNodeMap{nullptr};
    const uint8_t* m_pBase{nullptr};
    size_t m_length{0};
    std::vector<Chunk> m_chunks;
    uint64_t m_walkCount{0};
};

// Chunks of a GigE Vision buffer: the trailer is walked from the end, tags in big-endian order.
class CChunkAdapterGEV : public CChunkAdapter
{
public:
    explicit CChunkAdapterGEV(INodeMap* pNodeMap = nullptr, int64_t cacheSize = -1);
    void AttachBuffer(const uint8_t* pBaseAddress, int64_t length, void* pAttachStatistics = nullptr);
};

// Chunks of a GenTL chunk list, offsets from the buffer's start.
class CChunkAdapterGeneric : public CChunkAdapter
{
public:
    explicit CChunkAdapterGeneric(INodeMap* pNodeMap = nullptr, int64_t cacheSize = -1);
    void AttachBuffer(const uint8_t* pBaseAddress, const SingleChunkData* pChunks, int64_t chunkCount,
                      void* pAttachStatistics = nullptr);
    // The buffer's length bounds every chunk; without it only the list's own sizes bound them.
    void AttachBuffer(const uint8_t* pBaseAddress, int64_t bufferLength, const SingleChunkData* pChunks,
                      int64_t chunkCount, void* pAttachStatistics = nullptr);
};

// Chunks of one GenDC chunk data part: the trailer is walked from the part's end, tags in little-endian order
// (GenDC containers are little-endian).
class CChunkAdapterGenDC : public CChunkAdapter
{
public:
    explicit CChunkAdapterGenDC(INodeMap* pNodeMap = nullptr, int64_t cacheSize = -1);
    void AttachBuffer(const uint8_t* pBaseAddress, int64_t length, void* pAttachStatistics = nullptr);
};

// Delivers event messages to the event ports (those with an EventID) of a node map. A node map destroyed first
// leaves the adapter detached.
class CEventAdapterGeneric
{
public:
    explicit CEventAdapterGeneric(INodeMap* pNodeMap = nullptr);
    ~CEventAdapterGeneric();
    CEventAdapterGeneric(const CEventAdapterGeneric&) = delete;
    CEventAdapterGeneric& operator=(const CEventAdapterGeneric&) = delete;

    void AttachNodeMap(INodeMap* pNodeMap);
    void DetachNodeMap();
    // Copies the message to every event port whose EventID (hexadecimal text) equals eventId; their features are
    // invalidated and fire. Other IDs change nothing. A feature reading beyond the message throws AccessException.
    void DeliverMessage(const uint8_t* pMessage, uint32_t size, const gcstring& eventId);

private:
    CNodeMap* m_pNodeMap{nullptr};
};

} // namespace zv::GenApi
