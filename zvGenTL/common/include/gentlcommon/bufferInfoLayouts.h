#pragma once

#include <cstddef>
#include <cstdint>

// The records of the own producer's vendor buffer queries BUFFER_INFO_FULL and BUFFER_PART_INFO_FULL, shared by the
// producer that fills them and the consumer that reads them. Little-endian, fixed offsets; gaps are reserved and
// zero.
namespace zv {

// The BUFFER_INFO_FULL record: one DSGetBufferInfo call answers the state, sizes and geometry of a buffer.
struct BufferInfoFullRecord
{
    uint8_t isIncomplete;
    uint8_t reserved1[7];
    uint64_t sizeFilled;
    // The buffer carries no new data.
    uint8_t noNewData;
    // The producer gave the buffer back after its delivery time-out.
    uint8_t timedOut;
    uint8_t reserved18[6];
    uint64_t frameID;
    uint64_t packetsMissing;
    uint64_t packetsRecovered;
    uint64_t retransmitsIssued;
    // Payload bytes per transport packet.
    uint64_t packetPayloadSize;
    uint64_t pixelFormatNamespace;
    uint64_t pixelFormat;
    uint64_t timestamp;
    uint64_t payloadType;
    uint64_t xOffset;
    uint64_t yOffset;
    uint64_t width;
    uint64_t height;
    uint64_t xPadding;
    uint64_t yPadding;
    // The private pointer the buffer was announced with.
    uint64_t userPointer;
    // Address of the buffer memory.
    uint64_t base;
    uint64_t imageOffset;
    // The described image does not fit the buffer, or the producer marked the buffer corrupt.
    uint8_t frameCorrupt;
    uint8_t reserved169[7];
    uint64_t deliveredChunkPayloadSize;
    // The producer could not process the buffer.
    uint8_t unprocessable;
    uint8_t containsChunkData;
    uint8_t reserved186[6];
    // Size of the delivered data as reported to the request.
    uint64_t dataSize;
    uint8_t imagePresent;
    uint8_t reserved201[7];
    uint64_t chunkLayoutID;
    // The producer's own flag; consumers ignore it.
    uint8_t producerFlag;
    // timestamp counts nanoseconds.
    uint8_t timestampIsNs;
    uint8_t reserved218[6];
};

static_assert(sizeof(BufferInfoFullRecord) == 224, "the BUFFER_INFO_FULL layout");
static_assert(
    offsetof(BufferInfoFullRecord, sizeFilled) == 8 && offsetof(BufferInfoFullRecord, noNewData) == 16 &&
        offsetof(BufferInfoFullRecord, timedOut) == 17 && offsetof(BufferInfoFullRecord, frameID) == 24 &&
        offsetof(BufferInfoFullRecord, packetPayloadSize) == 56 &&
        offsetof(BufferInfoFullRecord, pixelFormatNamespace) == 64 && offsetof(BufferInfoFullRecord, timestamp) == 80 &&
        offsetof(BufferInfoFullRecord, payloadType) == 88 && offsetof(BufferInfoFullRecord, width) == 112 &&
        offsetof(BufferInfoFullRecord, yPadding) == 136 && offsetof(BufferInfoFullRecord, userPointer) == 144 &&
        offsetof(BufferInfoFullRecord, base) == 152 && offsetof(BufferInfoFullRecord, imageOffset) == 160 &&
        offsetof(BufferInfoFullRecord, frameCorrupt) == 168 &&
        offsetof(BufferInfoFullRecord, deliveredChunkPayloadSize) == 176 &&
        offsetof(BufferInfoFullRecord, unprocessable) == 184 &&
        offsetof(BufferInfoFullRecord, containsChunkData) == 185 && offsetof(BufferInfoFullRecord, dataSize) == 192 &&
        offsetof(BufferInfoFullRecord, imagePresent) == 200 && offsetof(BufferInfoFullRecord, chunkLayoutID) == 208 &&
        offsetof(BufferInfoFullRecord, producerFlag) == 216 && offsetof(BufferInfoFullRecord, timestampIsNs) == 217,
    "the BUFFER_INFO_FULL offsets");

// Bytes of the BUFFER_INFO_FULL record.
inline constexpr size_t kBufferInfoFullBytes = sizeof(BufferInfoFullRecord);

// One part of a multi-part, JPEG or GenDC block: the BUFFER_PART_INFO_FULL record, one 64-bit field per
// BUFFER_PART_INFO_CMD 0 to 13 in that order.
struct BufferPartRecord
{
    uint64_t base = 0;
    uint64_t dataSize = 0;
    uint64_t dataType = 0;
    uint64_t dataFormat = 0;
    uint64_t dataFormatNamespace = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t xOffset = 0;
    uint64_t yOffset = 0;
    uint64_t xPadding = 0;
    // kNoSourceID: none.
    uint64_t sourceID = 0;
    uint64_t deliveredImageHeight = 0;
    // kNoRegionID: none.
    uint64_t regionID = 0;
    // kNoDataPurposeID: none.
    uint64_t dataPurposeID = 0;

    static constexpr uint64_t kNoSourceID = 255;
    static constexpr uint64_t kNoRegionID = 65535;
    static constexpr uint64_t kNoDataPurposeID = 65535;
};
static_assert(sizeof(BufferPartRecord) == 112, "the BUFFER_PART_INFO_FULL layout");

} // namespace zv
