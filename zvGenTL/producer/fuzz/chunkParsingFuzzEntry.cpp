/*
 * Turns fuzz input into a chunk buffer, lets GenTLBuffer walk it and checks the outcome against an
 * independent reading of the same bytes. The input supplies the byte order, the claimed payload
 * size and the memory. A walk that succeeds must give records that fill the payload, and these
 * must come out unchanged through GetChunkData. A walk that fails must leave no records.
 * Exceptions of other types leave the check uncaught.
 */
#include "chunkParsingFuzzEntry.h"

#include "praxen/GenTLBuffer.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace zv {

namespace {

constexpr size_t kLargestChunkInputBytes = 64 * 1024;
// One byte for the tag order and four for the payload size.
constexpr size_t kChunkInputHeaderBytes = 5;
constexpr size_t kFuzzChunkTagBytes = 8;

// A buffer whose tags are in the byte order the input chose.
class ChunkBuffer : public GenTLBuffer
{
public:
    ChunkBuffer(void* pMemory, size_t size, bool bigEndianTags)
        : GenTLBuffer(pMemory, size, nullptr, 0, producerLogWriter(), 1, nullptr), m_bigEndianTags(bigEndianTags)
    {
    }

    std::string GetTLType() const override { return "Custom"; }
    // Swaps the ID and the length in place. This assumes a little-endian host, where little-endian
    // tags need no change.
    void DecodeChunkTag(uint32_t words[2]) const override
    {
        if (m_bigEndianTags) {
            words[0] = __builtin_bswap32(words[0]);
            words[1] = __builtin_bswap32(words[1]);
        }
    }
    uint64_t GetPixelFormatNamespace() const override { return 0; }
    bool IsLeaderRequired() const override { return true; }
    bool IsTrailerRequired() const override { return true; }

private:
    const bool m_bigEndianTags;
};

bool isChunkWalkText(const std::string& text)
{
    return text.rfind("Parsing of the chunks in the buffer failed(", 0) == 0;
}

// The records, last chunk first, lie end to end from the end of the chunk payload down to its start, and each
// record's tag holds its ID and length.
bool coversThePayload(const std::vector<SINGLE_CHUNK_DATA>& chunks, const uint8_t* pMemory, uint64_t chunkPayloadSize,
                      bool bigEndianTags)
{
    if (chunks.empty())
        return false;
    // The tag follows its chunk's data, so the walk goes backwards. With a payload of 24 and two
    // chunks of 4 bytes, the last has offset 12 and its tag at 16; end then becomes 12, and the
    // first has offset 0 and its tag at 4.
    uint64_t end = chunkPayloadSize;
    for (const SINGLE_CHUNK_DATA& chunk : chunks) {
        const uint64_t offset = static_cast<uint64_t>(chunk.ChunkOffset);
        // offset > end is tested first, so that the subtraction can't wrap.
        if (chunk.ChunkOffset < 0 || offset > end || end - offset != chunk.ChunkLength + kFuzzChunkTagBytes)
            return false;
        uint32_t words[2] = {0, 0};
        std::memcpy(words, pMemory + end - kFuzzChunkTagBytes, sizeof(words));
        if (bigEndianTags) {
            words[0] = __builtin_bswap32(words[0]);
            words[1] = __builtin_bswap32(words[1]);
        }
        if (chunk.ChunkID != words[0] || chunk.ChunkLength != words[1])
            return false;
        end = offset;
    }
    return end == 0;
}

} // namespace

bool checkChunkParsingInput(const uint8_t* pData, size_t size)
{
    size = std::min(size, kLargestChunkInputBytes);
    if (size < kChunkInputHeaderBytes)
        return true;
    const bool bigEndianTags = (pData[0] & 1) != 0;
    uint32_t chunkPayloadSize = 0;
    std::memcpy(&chunkPayloadSize, pData + 1, sizeof(chunkPayloadSize));
    const size_t bytes = size - kChunkInputHeaderBytes;
    // Exactly the buffer's bytes, so that a read past them is caught; one byte for an empty buffer.
    std::unique_ptr<uint8_t[]> pMemory(new uint8_t[std::max<size_t>(bytes, 1)]);
    std::memcpy(pMemory.get(), pData + kChunkInputHeaderBytes, bytes);
    ChunkBuffer buffer(pMemory.get(), bytes, bigEndianTags);
    // The claimed size isn't limited to the bytes present, so the walk also meets payloads larger
    // than the memory.
    buffer.Delivery().chunkPayloadSize = chunkPayloadSize;

    size_t count = 0;
    try {
        // Without an array the call reports just the number of records.
        buffer.GetChunkData(nullptr, &count);
    } catch (const ETLNoData&) {
        return chunkPayloadSize == 0 && buffer.GetChunkRecords().empty();
    } catch (const ETLParsingChunkData& e) {
        return isChunkWalkText(e.getErrorString()) && buffer.GetChunkRecords().empty();
    }
    const std::vector<SINGLE_CHUNK_DATA>& chunks = buffer.GetChunkRecords();
    if (count != chunks.size() || !coversThePayload(chunks, pMemory.get(), chunkPayloadSize, bigEndianTags))
        return false;
    // Every record out, and an array one short refused with the count.
    std::vector<SINGLE_CHUNK_DATA> copied(count + 1);
    // One more than needed, so the call has to lower the capacity to the real count.
    size_t capacity = copied.size();
    buffer.GetChunkData(copied.data(), &capacity);
    if (capacity != count ||
        !std::equal(chunks.begin(), chunks.end(), copied.begin(), [](const auto& a, const auto& b) {
            return a.ChunkID == b.ChunkID && a.ChunkOffset == b.ChunkOffset && a.ChunkLength == b.ChunkLength;
        }))
        return false;
    // Can't wrap: coversThePayload has refused an empty list, so count is at least 1.
    capacity = count - 1;
    try {
        buffer.GetChunkData(copied.data(), &capacity);
        return false;
    } catch (const ETLBufferTooSmall&) {
        return capacity == count;
    }
}

} // namespace zv
