/*
 * Builds the byte blocks and register values with which tests play a streaming camera on the fake
 * USB. Plain field structs are serialised least significant byte first into leader and trailer
 * vectors, which are wrapped as stream chunks and lined up into one block. A second group of
 * helpers writes the camera's stream interface registers and reads them back. The fake's device
 * index selects whose memory is touched; the chunk builders keep no state.
 */
#pragma once

#include "fakeUSB.h"
#include "fakeUSBStream.h"
#include "u3vCamera.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Blocks of the USB3 Vision stream as the fake camera sends them on its streaming endpoint, for tests and benchmarks.
namespace u3vtest {

inline constexpr uint8_t kStreamEndpoint = 0x83;
inline constexpr uint32_t kLeaderMagic = 0x4C563355;
inline constexpr uint32_t kTrailerMagic = 0x54563355;
inline constexpr uint32_t kMono8 = 0x01080001;

// Size and magic are ordinary fields, so a test can shorten a leader or give it a foreign magic.
// The default blockID matches that of TrailerFields, so an untouched pair belongs to the same
// block.
struct LeaderFields
{
    uint64_t blockID = 1;
    uint16_t payloadType = 0x0001;
    uint64_t timestamp = 0;
    uint32_t pixelFormat = kMono8;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t offsetX = 0;
    uint32_t offsetY = 0;
    uint16_t paddingX = 0;
    size_t size = 52;
    uint32_t magic = kLeaderMagic;
};

struct TrailerFields
{
    uint64_t blockID = 1;
    uint16_t status = 0;
    uint64_t validPayloadSize = 0;
    uint32_t sizeY = 0;
    uint32_t chunkLayoutID = 0;
    size_t size = 32;
    uint32_t magic = kTrailerMagic;
};

// The fields that fit into size bytes.
inline void putFitting(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, size_t size)
{
    // Both limits matter: bytes past the end of the vector are dropped, so a field may be cut in
    // half. With 30 bytes, a 4-byte value at offset 28 leaves only its two low bytes.
    for (size_t i = 0; i < size && offset + i < bytes.size(); ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline std::vector<uint8_t> leaderBytes(const LeaderFields& fields)
{
    // Zero filling covers the gaps that no field writes, such as bytes 4 to 5 and 16 to 17. The
    // size written at offset 6 is the real length of the vector, reduced to 16 bits.
    std::vector<uint8_t> bytes(fields.size, 0);
    putFitting(bytes, 0, fields.magic, 4);
    putFitting(bytes, 6, fields.size, 2);
    putFitting(bytes, 8, fields.blockID, 8);
    putFitting(bytes, 18, fields.payloadType, 2);
    putFitting(bytes, 20, fields.timestamp, 8);
    putFitting(bytes, 28, fields.pixelFormat, 4);
    putFitting(bytes, 32, fields.width, 4);
    putFitting(bytes, 36, fields.height, 4);
    putFitting(bytes, 40, fields.offsetX, 4);
    putFitting(bytes, 44, fields.offsetY, 4);
    putFitting(bytes, 48, fields.paddingX, 2);
    return bytes;
}

inline std::vector<uint8_t> trailerBytes(const TrailerFields& fields)
{
    std::vector<uint8_t> bytes(fields.size, 0);
    putFitting(bytes, 0, fields.magic, 4);
    putFitting(bytes, 6, fields.size, 2);
    putFitting(bytes, 8, fields.blockID, 8);
    putFitting(bytes, 16, fields.status, 2);
    putFitting(bytes, 20, fields.validPayloadSize, 8);
    putFitting(bytes, 28, fields.sizeY, 4);
    // Falls outside the default 32 bytes and is dropped there; a test that needs the chunk layout
    // must set size to at least 36.
    putFitting(bytes, 32, fields.chunkLayoutID, 4);
    return bytes;
}

inline fakeusb::StreamChunk chunkOf(std::vector<uint8_t> bytes)
{
    fakeusb::StreamChunk chunk;
    chunk.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return chunk;
}

// Carries a status and no bytes, for a transfer that ends without data.
inline fakeusb::StreamChunk failedChunk(int status)
{
    fakeusb::StreamChunk chunk;
    chunk.status = status;
    return chunk;
}

// Leader, payload (none when empty) and trailer of one image block.
inline std::vector<fakeusb::StreamChunk> imageBlock(const LeaderFields& leader,
                                                    const std::shared_ptr<const std::vector<uint8_t>>& payload,
                                                    const TrailerFields& trailer)
{
    std::vector<fakeusb::StreamChunk> chunks{chunkOf(leaderBytes(leader))};
    if (payload && !payload->empty()) {
        fakeusb::StreamChunk data;
        // Hands over the shared pointer, so many blocks can send the same payload without copying
        // it.
        data.bytes = payload;
        chunks.push_back(data);
    }
    chunks.push_back(chunkOf(trailerBytes(trailer)));
    return chunks;
}

// What the camera asks for in its SIRM block of stream 0.
struct StreamInterfaceSetup
{
    uint32_t siInfo = 0;
    // One byte per pixel for 640 by 480, which is 307200; the leader and trailer sizes below equal
    // the defaults of the field structs.
    uint64_t payloadSize = 640 * 480;
    uint32_t leaderSize = 52;
    uint32_t trailerSize = 32;
    uint32_t capability = 0;
};

inline void writeStreamInterface(size_t index, const StreamInterfaceSetup& setup)
{
    fakeusb::setRegister32(index, kSIRM + 0x00, setup.siInfo);
    fakeusb::setRegister64(index, kSIRM + 0x08, setup.payloadSize);
    fakeusb::setRegister32(index, kSIRM + 0x10, setup.leaderSize);
    fakeusb::setRegister32(index, kSIRM + 0x14, setup.trailerSize);
    fakeusb::setRegister32(index, kSIRM + 0x30, setup.capability);
}

inline uint32_t streamRegister(size_t index, uint64_t offset)
{
    const std::vector<uint8_t> bytes = fakeusb::memoryAt(index, kSIRM + offset, 4);
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Widened before the shift, because a byte of 0x80 or more moved up by 24 would not fit a
        // signed int.
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

} // namespace u3vtest
