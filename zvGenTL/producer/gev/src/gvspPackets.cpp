/*
 * Decodes GVSP packets through a bounds-checked view of big-endian bytes and maps the protocol's
 * type codes to GenTL constants. ParseGVSPHeader comes first; PayloadTypeOffset and
 * GetGVSPHeaderSize need its result, because the place of the fields depends on whether the packet
 * uses extended IDs. The two mapping functions at the end work on plain numbers and need no
 * packet.
 */
#include "gev/gvspPackets.h"

#include "gentlcommon/GenTL.h"

namespace zv::gvsp {

namespace {

constexpr uint32_t kExtendedIdBit = 0x80000000;
constexpr uint32_t kPacketIdMaskStandard = 0x00FFFFFF;

} // namespace

// A read that does not fit completely gives 0, here and in the wider readers. That cannot be told
// from a stored zero, so a caller that must know has to compare the size.
uint8_t PacketView::U8(size_t offset) const
{
    return Holds(offset, 1) ? pBytes[offset] : 0;
}

uint16_t PacketView::U16(size_t offset) const
{
    if (!Holds(offset, 2))
        return 0;
    return static_cast<uint16_t>((pBytes[offset] << 8) | pBytes[offset + 1]);
}

uint32_t PacketView::U32(size_t offset) const
{
    if (!Holds(offset, 4))
        return 0;
    return (static_cast<uint32_t>(pBytes[offset]) << 24) | (static_cast<uint32_t>(pBytes[offset + 1]) << 16) |
           (static_cast<uint32_t>(pBytes[offset + 2]) << 8) | pBytes[offset + 3];
}

uint64_t PacketView::U64(size_t offset) const
{
    if (!Holds(offset, 8))
        return 0;
    // The check for all 8 bytes comes first; without it a cut-off value would come back with a
    // real upper half and a zero lower half.
    return (static_cast<uint64_t>(U32(offset)) << 32) | U32(offset + 4);
}

// Leaves header untouched when it returns false. Only the standard header size is required: in a
// shorter extended packet the ID fields beyond the end read as 0, so the caller must check the
// length for its format, as GVSPTCPFramer::ReadNext does.
bool ParseGVSPHeader(const PacketView& packet, GVSPPacketHeader& header)
{
    if (packet.size < kStandardHeaderBytes)
        return false;
    GVSPPacketHeader parsed;
    parsed.status = packet.U16(0);
    const uint32_t word = packet.U32(4);
    parsed.extendedId = (word & kExtendedIdBit) != 0;
    if (parsed.extendedId) {
        parsed.flags = packet.U16(2);
        // The top bit of this byte is the extended ID flag, so only the low four bits are the
        // format: 0x83 gives 3.
        parsed.packetFormat = static_cast<uint8_t>((word >> 24) & 0x0F);
        const uint16_t payloadType = packet.U16(22);
        if (payloadType == kPayloadMultiPart || payloadType == (kPayloadMultiPart | kPayloadChunkBit))
            parsed.partCount = static_cast<uint8_t>(word & 0xFF);
        parsed.packetId = packet.U32(16);
        parsed.blockId = (static_cast<uint64_t>(packet.U32(8)) << 32) | packet.U32(12);
    } else {
        // The flag bit is known to be clear here, so the whole top byte is the format and the low
        // 24 bits are the packet ID. Bytes 2 and 3 hold the block ID, where an extended packet has
        // its flags.
        parsed.packetFormat = static_cast<uint8_t>(word >> 24);
        parsed.packetId = word & kPacketIdMaskStandard;
        parsed.blockId = packet.U16(2);
    }
    header = parsed;
    return true;
}

size_t PayloadTypeOffset(const GVSPPacketHeader& header)
{
    return header.extendedId ? 22 : 10;
}

// Returns how many bytes precede the payload data. All-in packets carry more than the plain
// header, so their size also depends on the payload type. For image, raw and chunk data the
// extended sizes are 12 larger than the standard ones, the difference between the 20 and 8 byte
// headers: 64 against 52 for an image.
size_t GetGVSPHeaderSize(const PacketView& packet, const GVSPPacketHeader& header)
{
    const uint16_t payloadType = packet.U16(PayloadTypeOffset(header));
    if (!header.extendedId) {
        if (header.packetFormat != kFormatAllIn)
            return 8;
        switch (payloadType) {
        case kPayloadImage:
            return 52;
        case kPayloadRawData:
            return 32;
        case kPayloadChunkData:
            return 28;
        case kPayloadExtendedChunkData:
        case kPayloadImage | kPayloadChunkBit:
            return 60;
        default:
            return 8;
        }
    }
    switch (header.packetFormat) {
    case kFormatMultiZone:
    case kFormatMultiPart:
        return 28;
    case kFormatGenDC:
        return 36;
    case kFormatAllIn:
        switch (payloadType) {
        case kPayloadImage:
            return 64;
        case kPayloadRawData:
            return 44;
        case kPayloadFile:
            return 8;
        case kPayloadChunkData:
            return 40;
        case kPayloadExtendedChunkData:
        case kPayloadImage | kPayloadChunkBit:
            return 72;
        case kPayloadJPEG:
        case kPayloadJPEG2000:
        case kPayloadH264:
            return 56;
        case kPayloadJPEG | kPayloadChunkBit:
        case kPayloadJPEG2000 | kPayloadChunkBit:
            return 64;
        default:
            return 8;
        }
    default:
        return 20;
    }
}

uint32_t PayloadTypeToGenTL(uint32_t gvspPayloadType)
{
    switch (gvspPayloadType) {
    case kPayloadImage:
    case kPayloadMultiZone:
    case kPayloadImage | kPayloadChunkBit:
    case kPayloadMultiZone | kPayloadChunkBit:
        return PAYLOAD_TYPE_IMAGE;
    case kPayloadRawData:
    case kPayloadRawData | kPayloadChunkBit:
        return PAYLOAD_TYPE_RAW_DATA;
    case kPayloadFile:
    case kPayloadFile | kPayloadChunkBit:
        return PAYLOAD_TYPE_FILE;
    case kPayloadChunkData:
    case kPayloadExtendedChunkData:
        return PAYLOAD_TYPE_CHUNK_ONLY;
    case kPayloadJPEG:
    case kPayloadJPEG | kPayloadChunkBit:
        return PAYLOAD_TYPE_JPEG;
    case kPayloadJPEG2000:
    case kPayloadJPEG2000 | kPayloadChunkBit:
        return PAYLOAD_TYPE_JPEG2000;
    case kPayloadH264:
    case kPayloadH264 | kPayloadChunkBit:
        return PAYLOAD_TYPE_H264;
    case kPayloadMultiPart:
    case kPayloadMultiPart | kPayloadChunkBit:
        return PAYLOAD_TYPE_MULTI_PART;
    case kPayloadGenDC:
        return PAYLOAD_TYPE_GENDC;
    default:
        // Tested after the listed codes, so a known type wins over the device-specific bit.
        return (gvspPayloadType & kPayloadDeviceSpecificBit) != 0 ? PAYLOAD_TYPE_DEVICE_SPECIFIC : PAYLOAD_TYPE_UNKNOWN;
    }
}

uint64_t PartDataTypeToGenTL(uint32_t gvspDataType)
{
    // The codes 1 to 9 are passed on unchanged; those above need the table below.
    if (gvspDataType >= 1 && gvspDataType <= 9)
        return gvspDataType;
    switch (gvspDataType) {
    case 10:
        return 1000;
    case 11:
        return PART_DATATYPE_JPEG;
    case 12:
        return PART_DATATYPE_JPEG2000;
    default:
        return PART_DATATYPE_UNKNOWN;
    }
}

} // namespace zv::gvsp
