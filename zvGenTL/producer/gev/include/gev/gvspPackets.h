#pragma once

#include <cstddef>
#include <cstdint>

// The GVSP wire side of the GigE Vision streams: the packet header in its standard and extended ID forms, the
// bytes in front of a packet's payload, and the payload type table. Every read stays inside the datagram; a field
// that lies past its end reads as 0.
namespace zv::gvsp {

// Packet formats (the header's packet_format field).
inline constexpr uint8_t kFormatLeader = 1;
inline constexpr uint8_t kFormatTrailer = 2;
inline constexpr uint8_t kFormatPayload = 3;
inline constexpr uint8_t kFormatAllIn = 4;
inline constexpr uint8_t kFormatH264 = 5;
inline constexpr uint8_t kFormatMultiZone = 6;
inline constexpr uint8_t kFormatMultiPart = 7;
inline constexpr uint8_t kFormatGenDC = 8;

// GVSP payload types.
inline constexpr uint16_t kPayloadImage = 0x0001;
inline constexpr uint16_t kPayloadRawData = 0x0002;
inline constexpr uint16_t kPayloadFile = 0x0003;
inline constexpr uint16_t kPayloadChunkData = 0x0004;
inline constexpr uint16_t kPayloadExtendedChunkData = 0x0005;
inline constexpr uint16_t kPayloadJPEG = 0x0006;
inline constexpr uint16_t kPayloadJPEG2000 = 0x0007;
inline constexpr uint16_t kPayloadH264 = 0x0008;
inline constexpr uint16_t kPayloadMultiZone = 0x0009;
inline constexpr uint16_t kPayloadMultiPart = 0x000A;
inline constexpr uint16_t kPayloadGenDC = 0x000B;
// Bit 14 of a payload type: chunk data follow the payload.
inline constexpr uint16_t kPayloadChunkBit = 0x4000;
// Bit 15: device-specific payload type.
inline constexpr uint16_t kPayloadDeviceSpecificBit = 0x8000;

// The shortest header of each form.
inline constexpr size_t kStandardHeaderBytes = 8;
inline constexpr size_t kExtendedHeaderBytes = 20;
// One part info block of a multi-part leader, one part entry of a multi-part trailer.
inline constexpr size_t kPartInfoBytes = 48;
inline constexpr size_t kTrailerPartBytes = 16;
// Where the part info blocks of a multi-part leader and the entries of its trailer begin.
inline constexpr size_t kMultiPartLeaderPartsOffset = 32;
inline constexpr size_t kMultiPartTrailerPartsOffset = 24;

// Big-endian reads from a datagram of size bytes; a field that does not lie wholly inside reads as 0.
struct PacketView
{
    const uint8_t* pBytes = nullptr;
    size_t size = 0;

    bool Holds(size_t offset, size_t bytes) const { return offset <= size && bytes <= size - offset; }
    uint8_t U8(size_t offset) const;
    uint16_t U16(size_t offset) const;
    uint32_t U32(size_t offset) const;
    // Two 32-bit words, the high one first.
    uint64_t U64(size_t offset) const;
};

// The parsed form of a GVSP header.
struct GVSPPacketHeader
{
    uint16_t status = 0;
    // Extended IDs only; 0 otherwise.
    uint16_t flags = 0;
    bool extendedId = false;
    uint8_t packetFormat = 0;
    // Extended multi-part leaders only; 0 otherwise.
    uint8_t partCount = 0;
    uint32_t packetId = 0;
    uint64_t blockId = 0;
};

// Parses the header of a datagram of at least kStandardHeaderBytes; false (header untouched) when it is shorter.
bool ParseGVSPHeader(const PacketView& packet, GVSPPacketHeader& header);
// The offset of a packet's payload type field (leader and trailer): 10 standard, 22 extended.
size_t PayloadTypeOffset(const GVSPPacketHeader& header);
// The bytes in front of the payload data of a data-carrying packet.
size_t GetGVSPHeaderSize(const PacketView& packet, const GVSPPacketHeader& header);
// The GenTL payload type of a GVSP payload type.
uint32_t PayloadTypeToGenTL(uint32_t gvspPayloadType);
// The GenTL part data type of a multi-part part's data type; 0 for unknown ones.
uint64_t PartDataTypeToGenTL(uint32_t gvspDataType);

} // namespace zv::gvsp
