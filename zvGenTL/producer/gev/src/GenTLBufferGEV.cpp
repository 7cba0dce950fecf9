/*
 * Gathers the packets of one GVSP block into a memory buffer and keeps the state that tells
 * whether the block is whole. ProcessPacket sorts packets by format: leaders fill the delivery
 * state, trailers set the final packet count and sizes, and data goes to HandlePayload, which
 * records the packet ID before it copies. IsBlockComplete compares the recorded IDs with the
 * count. The UDP socket class adds a table of resend credits per packet ID, from which missing
 * packets are requested until they arrive or their credits run out. Reset clears the block state
 * and InitResendState the credit table, so a reused buffer needs both.
 */
#include "gev/GenTLBufferGEV.h"

#include "base/LogMsgWriter.h"
#include "gentlcommon/GenTL.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zv {

using namespace gvsp;

namespace {

// Per-packet overhead on the wire (Ethernet, IP, UDP and GVSP headers) and the frame overhead of the block.
constexpr uint64_t kWireOverheadExtendedBytes = 62;
// Twelve bytes less than with extended IDs, the same 12 by which SetTrailerData shifts its
// offsets.
constexpr uint64_t kWireOverheadStandardBytes = 50;
constexpr uint64_t kBlockOverheadBytes = 44;
// Field info bit 0: an extended chunk block carries an image; a JPEG leader carries no data format.
constexpr uint16_t kFieldInfoBit0 = 0x0001;
// Bit 24 of the word at part offset 24 of a JPEG part: no data format.
constexpr uint32_t kJPEGPartNoFormatBit = 0x01000000;

// Tells only whether the leader has the image field layout. An extended chunk block passes even
// without an image; SetLeaderData checks the field info before it sets bsImagePresent.
bool isImageLeader(uint16_t type)
{
    return type == kPayloadImage || type == (kPayloadImage | kPayloadChunkBit) || type == kPayloadExtendedChunkData;
}

bool isMultiZone(uint16_t type)
{
    return type == kPayloadMultiZone || type == (kPayloadMultiZone | kPayloadChunkBit);
}

bool isJPEG(uint16_t type)
{
    return type == kPayloadJPEG || type == kPayloadJPEG2000 || type == (kPayloadJPEG | kPayloadChunkBit) ||
           type == (kPayloadJPEG2000 | kPayloadChunkBit);
}

// Uses the remainder instead of adding divisor - 1, which could overflow: 10000 bytes at 1500 per
// packet give 6 + 1 = 7. The divisor must not be 0; HandlePayload ensures this by rejecting
// packets without data.
uint64_t divideRoundingUp(uint64_t value, uint64_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

bool isMultiPart(uint16_t type)
{
    return type == kPayloadMultiPart || type == (kPayloadMultiPart | kPayloadChunkBit);
}

} // namespace

GenTLBufferGEV::GenTLBufferGEV(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                               const ILogMsgWriter* pLogWriter)
    : GenTLBuffer(pMemory, size, pUserPointer, timestampFrequency, pLogWriter, 1, nullptr)
{
}

// Swaps both words in place, so 0x12345678 becomes 0x78563412. A second call on the same words
// would undo the first.
void GenTLBufferGEV::DecodeChunkTag(uint32_t words[2]) const
{
    words[0] = __builtin_bswap32(words[0]);
    words[1] = __builtin_bswap32(words[1]);
}

uint64_t GenTLBufferGEV::GetPixelFormatNamespace() const
{
    return PIXELFORMAT_NAMESPACE_PFNC_32BIT;
}

// A computed figure, not a measured one: it uses the expected packet count, plus two for leader
// and trailer. With 15000 bytes filled, 10 packets expected and standard IDs it gives 15000 + 12 *
// 50 + 44 = 15644.
uint64_t GenTLBufferGEV::GetTransferredByteCount() const
{
    const uint64_t perPacket = m_extendedId ? kWireOverheadExtendedBytes : kWireOverheadStandardBytes;
    // The expected count comes from a trailer's 32-bit packet ID: the product cannot leave 64 bits.
    return GetSizeFilled() + (GetPacketsExpected() + 2) * perPacket + kBlockOverheadBytes;
}

// The payload IDs must go with the rest: bits left from the previous block would make
// HandlePayload reject the next block's packets as repeats.
void GenTLBufferGEV::Reset()
{
    GenTLBuffer::Reset();
    SetPayloadType(0);
    SetPacketsExpected(0);
    m_gvspPayloadType = 0;
    m_leaderFieldInfo = 0;
    m_extendedId = false;
    m_nextExpectedPacketId = 0;
    ClearPayloadIds();
}

// Keeps the bitmap's size so the next block need not allocate it again. Bits and count are cleared
// together because the count must equal the number of set bits.
void GenTLBufferGEV::ClearPayloadIds()
{
    std::fill(m_payloadIdWords.begin(), m_payloadIdWords.end(), 0);
    m_payloadIdCount = 0;
}

// ID 70 is bit 6 of word 1. An ID past the end of the bitmap counts as not received.
bool GenTLBufferGEV::HasPayloadId(uint64_t packetId) const
{
    const uint64_t word = packetId / 64;
    return word < m_payloadIdWords.size() && (m_payloadIdWords[word] & (uint64_t{1} << (packetId % 64))) != 0;
}

// Grows the bitmap on demand and returns false for an ID already recorded. It has no upper limit
// of its own; HandlePayload bounds the ID before calling.
bool GenTLBufferGEV::MarkPayloadId(uint64_t packetId)
{
    const uint64_t word = packetId / 64;
    if (word >= m_payloadIdWords.size())
        m_payloadIdWords.resize(static_cast<size_t>(word + 1), 0);
    const uint64_t bit = uint64_t{1} << (packetId % 64);
    if ((m_payloadIdWords[word] & bit) != 0)
        return false;
    m_payloadIdWords[word] |= bit;
    ++m_payloadIdCount;
    return true;
}

// The trailer is required because the expected count is only an estimate from the buffer size
// until it arrives. With an expected count of 0, leader and trailer alone make the block complete.
bool GenTLBufferGEV::IsBlockComplete() const
{
    const uint32_t flags = GetFlags();
    if ((flags & bsLeaderSeen) == 0 || (flags & bsTrailerSeen) == 0)
        return false;
    const uint64_t expected = GetPacketsExpected();
    // A cheap test that spares the walk below while packets are still lacking. It is not enough
    // alone: with 3 expected and IDs 1, 2 and 4 received the count fits, yet ID 3 is missing.
    if (m_payloadIdCount < expected)
        return false;
    // Only when enough came: IDs beyond the trailer's are no stand-ins for missing ones.
    for (uint64_t id = 1; id <= expected; ++id)
        if (!HasPayloadId(id))
            return false;
    return true;
}

uint64_t GenTLBufferGEV::GetBlockElapsedMs() const
{
    return static_cast<uint64_t>(m_blockStopwatch.elapsed() * 1000.0);
}

// With standard IDs the timestamp is read at offset 12 for any payload type. With extended IDs
// only the listed type ranges have one, and others, such as type 8, give 0. It relies on
// m_gvspPayloadType, so SetLeaderData must store the type first.
uint64_t GenTLBufferGEV::LeaderTimestamp(const PacketView& packet, const GVSPPacketHeader& header) const
{
    if (!header.extendedId)
        return packet.U64(12);
    const uint16_t type = m_gvspPayloadType;
    const bool withTimestamp = (type >= 1 && type <= 7) || (type >= 9 && type <= 11) ||
                               (type >= 0x4000 && type <= 0x4003) || (type >= 0x4006 && type <= 0x400A);
    return withTimestamp ? packet.U64(24) : 0;
}

void GenTLBufferGEV::SetLeaderData(const PacketView& packet, const GVSPPacketHeader& header)
{
    SetFlags(true, bsAcquiring | bsLeaderSeen);
    DeliveryState& delivery = Delivery();
    delivery.frameID = header.blockId;
    const size_t base = header.extendedId ? kExtendedHeaderBytes : kStandardHeaderBytes;
    m_leaderFieldInfo = packet.U16(base);
    m_gvspPayloadType = packet.U16(base + 2);
    m_extendedId = header.extendedId;
    const uint16_t type = m_gvspPayloadType;
    SetPayloadType(PayloadTypeToGenTL(type));
    if (type == kPayloadImage || type == (kPayloadImage | kPayloadChunkBit) || isMultiZone(type) ||
        (type == kPayloadExtendedChunkData && (m_leaderFieldInfo & kFieldInfoBit0) != 0))
        SetFlags(true, bsImagePresent);
    delivery.timestamp = LeaderTimestamp(packet, header);

    // These leaders are read with both header sizes because their offsets are relative to base.
    if (isImageLeader(type)) {
        // Pixel format, sizes, offsets and paddings follow the timestamp.
        const size_t at = base + 12;
        SetPixelFormat(packet.U32(at));
        // The packet holds the sizes before the offsets, while the call takes the offsets first;
        // hence +12 and +16 come ahead of +4 and +8.
        SetImageOffsetAndSize(packet.U32(at + 12), packet.U32(at + 16), packet.U32(at + 4), packet.U32(at + 8));
        delivery.xPadding = packet.U16(at + 20);
        delivery.yPadding = packet.U16(at + 22);
        return;
    }
    // The offsets below are fixed and apply to extended headers only. Other standard leaders end
    // here with payload type, field info and timestamp set.
    if (!header.extendedId)
        return;
    // The same fields with the same spacing as in an image leader, but counted from offset 36.
    if (isMultiZone(type)) {
        SetPixelFormat(packet.U32(36));
        SetImageOffsetAndSize(packet.U32(48), packet.U32(52), packet.U32(40), packet.U32(44));
        delivery.xPadding = packet.U16(56);
        delivery.yPadding = packet.U16(58);
    } else if (isJPEG(type)) {
        if ((m_leaderFieldInfo & kFieldInfoBit0) == 0)
            SetPixelFormat(packet.U32(48));
    } else if (type == kPayloadGenDC) {
        delivery.dataSize = packet.U64(32);
    } else if (isMultiPart(type)) {
        ParseMultiPartLeader(packet, header.partCount);
    }
}

// Fits a part into the buffer. In a buffer of 1000 bytes, a part at offset 900 with 300 bytes is
// cut to 100, and one at offset 1200 moves to offset 1000 with size 0. A base below the buffer
// wraps to a huge offset and also ends up empty.
void GenTLBufferGEV::ClipPart(BufferPartRecord& part) const
{
    const uint64_t begin = reinterpret_cast<uintptr_t>(GetPayload());
    const uint64_t size = GetBufferSize();
    const uint64_t offset = std::min(part.base - begin, size);
    part.base = begin + offset;
    part.dataSize = std::min(part.dataSize, size - offset);
}

void GenTLBufferGEV::ParseMultiPartLeader(const PacketView& packet, size_t partCount)
{
    // The number of parts is limited to the records the packet has room for, whatever the header
    // claims. The size test comes first because the subtraction would wrap for a short packet.
    const size_t held =
        packet.size > kMultiPartLeaderPartsOffset ? (packet.size - kMultiPartLeaderPartsOffset) / kPartInfoBytes : 0;
    const size_t count = std::min(partCount, held);
    std::vector<BufferPartRecord> parts;
    parts.reserve(count);
    const uint64_t begin = reinterpret_cast<uintptr_t>(GetPayload());
    const uint64_t size = GetBufferSize();
    // Bytes of the parts before the current one, kept within the buffer.
    uint64_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kMultiPartLeaderPartsOffset + i * kPartInfoBytes;
        const uint32_t dataType = packet.U16(at);
        BufferPartRecord part;
        part.dataType = PartDataTypeToGenTL(dataType);
        // Lengths have 48 bits: a high half of 0x0001 and a low word of 0x00000010 give
        // 0x100000010.
        const uint64_t length = (static_cast<uint64_t>(packet.U16(at + 2)) << 32) | packet.U32(at + 4);
        part.base = begin + offset;
        // Parts lie back to back by their leader lengths. With 1000 bytes of buffer and two
        // lengths of 600, the second part starts at 600 with 400 bytes, and a third would start at
        // 1000 with none. As offset never exceeds size, the subtraction cannot wrap.
        part.dataSize = std::min(length, size - offset);
        offset += part.dataSize;
        // The data type decides how the record is read: the word at +36 is the y offset for types
        // 1 to 9 but the data format for types 11 and 12. Other types get neither format nor
        // geometry.
        if (dataType >= 1 && dataType <= 9) {
            part.dataFormat = packet.U32(at + 8);
            part.dataFormatNamespace = PIXELFORMAT_NAMESPACE_PFNC_32BIT;
            part.width = packet.U32(at + 24);
            part.height = packet.U32(at + 28);
            part.xOffset = packet.U32(at + 32);
            part.yOffset = packet.U32(at + 36);
            part.xPadding = packet.U16(at + 46);
        } else if ((dataType == 11 || dataType == 12) && (packet.U32(at + 24) & kJPEGPartNoFormatBit) == 0) {
            part.dataFormat = packet.U32(at + 36);
            part.dataFormatNamespace = PIXELFORMAT_NAMESPACE_PFNC_32BIT;
        }
        part.sourceID = packet.U8(at + 14);
        part.dataPurposeID = packet.U16(at + 20);
        part.regionID = packet.U16(at + 22);
        parts.push_back(part);
    }
    // Replaces the whole list, so parts of an earlier leader do not remain.
    // SetTrailerDataMultiPart only updates records made here and adds none.
    PartRecords() = std::move(parts);
}

// Goes by the payload type in the trailer itself, so it also works when the leader was lost. The
// trailer's ID follows the last payload ID: a trailer with ID 11 means payload IDs 1 to 10, and
// this exact count replaces the estimate made by HandlePayload.
void GenTLBufferGEV::SetTrailerData(const PacketView& packet, const GVSPPacketHeader& header)
{
    const bool allIn = header.packetFormat == kFormatAllIn;
    const uint16_t type = packet.U16(PayloadTypeOffset(header));
    DeliveryState& delivery = Delivery();
    // size_y of a trailer: the delivered height of a block cut short.
    const auto setDeliveredHeight = [&](uint32_t height) {
        // The height can only shrink: with 1080 from the leader, a trailer value of 720 is taken,
        // while 0 or 1200 changes nothing. Without a leader height any value but 0 is accepted.
        if (height != 0 && (delivery.height == 0 || height < delivery.height))
            delivery.height = height;
    };
    // Separate trailer / all-in positions.
    const auto at = [&](size_t separate, size_t allInOffset) {
        // For at(12, 48) the four cases are 12 for a separate trailer, 24 with extended IDs, 48
        // for an all-in packet and 60 for an all-in packet with extended IDs.
        return header.extendedId ? (allIn ? allInOffset + 12 : separate + 12) : (allIn ? allInOffset : separate);
    };
    switch (type) {
    case kPayloadImage:
    case kPayloadMultiZone:
        setDeliveredHeight(packet.U32(at(12, 48)));
        break;
    case kPayloadChunkData:
        delivery.chunkPayloadSize = packet.U32(at(12, 24));
        break;
    case kPayloadExtendedChunkData:
        delivery.chunkPayloadSize = packet.U32(at(12, 48));
        setDeliveredHeight(packet.U32(at(16, 52)));
        delivery.chunkLayoutID = packet.U32(at(20, 56));
        break;
    case kPayloadImage | kPayloadChunkBit:
    case kPayloadMultiZone | kPayloadChunkBit:
        setDeliveredHeight(packet.U32(at(12, 48)));
        delivery.chunkPayloadSize = packet.U32(at(16, 52));
        delivery.chunkLayoutID = packet.U32(at(20, 56));
        break;
    case kPayloadJPEG | kPayloadChunkBit:
    case kPayloadJPEG2000 | kPayloadChunkBit:
        if (header.extendedId) {
            delivery.chunkPayloadSize = packet.U32(allIn ? 56 : 24);
            delivery.chunkLayoutID = packet.U32(allIn ? 60 : 28);
        }
        break;
    case kPayloadMultiPart:
    case kPayloadMultiPart | kPayloadChunkBit:
        SetTrailerDataMultiPart(packet, kMultiPartTrailerPartsOffset, type != kPayloadMultiPart);
        break;
    default:
        break;
    }
    // An all-in packet is the block's only payload packet; a trailer ID of 0 would otherwise expect 2^64 - 1.
    SetPacketsExpected(allIn ? 1 : (header.packetId != 0 ? header.packetId - 1 : 0));
    // Set here as well as by the leader, so a block whose leader was lost still carries its ID.
    delivery.frameID = header.blockId;
    m_extendedId = header.extendedId;
    // Once this flag is set, HandlePayload no longer replaces the expected count with its
    // estimate.
    SetFlags(true, bsTrailerSeen);
}

// Updates the leader's part records in order. If the packet ends early, the remaining parts keep
// their leader lengths and the chunk fields stay unset.
void GenTLBufferGEV::SetTrailerDataMultiPart(const PacketView& packet, size_t offset, bool withChunks)
{
    std::vector<BufferPartRecord>& parts = PartRecords();
    const uint8_t* const pMemory = GetPayload();
    const uint64_t begin = reinterpret_cast<uintptr_t>(pMemory);
    const uint64_t size = GetBufferSize();
    size_t at = offset;
    for (size_t i = 0; i < parts.size(); ++i, at += kTrailerPartBytes) {
        if (!packet.Holds(at, kTrailerPartBytes))
            return;
        BufferPartRecord& part = parts[i];
        const uint64_t dataType = PartDataTypeToGenTL(packet.U16(at));
        // A mismatch is only logged; the leader's type stays in the record and decides the
        // handling below.
        if (dataType != part.dataType)
            GetLogWriter().writeError(
                "%s(%d): The leader of block 0x%lx did report data_type %zu for part %u, the "
                "trailer however reports %u.\n",
                "SetTrailerDataMultiPart", __LINE__, static_cast<unsigned long>(Delivery().frameID),
                static_cast<size_t>(part.dataType), static_cast<unsigned>(i), static_cast<unsigned>(dataType));
        const uint64_t claimed = (static_cast<uint64_t>(packet.U16(at + 2)) << 32) | packet.U32(at + 4);
        part.dataSize = claimed;
        const uint64_t partOffset = part.base - begin;
        // Written as a subtraction because partOffset + claimed could overflow. The first test
        // ensures that size - partOffset does not wrap.
        if (partOffset > size || claimed > size - partOffset) {
            if (part.dataType == PART_DATATYPE_JPEG || part.dataType == PART_DATATYPE_JPEG2000)
                GetLogWriter().writeError(
                    "%s(%d): The leader and/or trailer of block 0x%lx did report part "
                    "length(%zu, %p) for part %u that ends up AFTER the allocated block of "
                    "memory(%p, %zu bytes).\n",
                    "SetTrailerDataMultiPart", __LINE__, static_cast<unsigned long>(Delivery().frameID),
                    static_cast<size_t>(claimed), reinterpret_cast<void*>(static_cast<uintptr_t>(part.base)),
                    static_cast<unsigned>(i), static_cast<const void*>(pMemory), static_cast<size_t>(size));
            ClipPart(part);
        } else if ((part.dataType == PART_DATATYPE_JPEG || part.dataType == PART_DATATYPE_JPEG2000) && pMemory) {
            // The end marker 0xFF 0xD9, searched backwards from the last byte down to the fourth.
            const uint8_t* const pPart = pMemory + partOffset;
            // Cuts padding behind the image: with 1000 bytes claimed and the marker at indexes 899
            // and 900, the size becomes 901. Without a marker the claimed length stays.
            for (uint64_t last = claimed; last >= 4; --last) {
                if (pPart[last - 2] == 0xFF && pPart[last - 1] == 0xD9) {
                    part.dataSize = last;
                    break;
                }
            }
        }
        part.deliveredImageHeight = packet.U32(at + 8);
    }
    // After the loop, at points just behind the last part record, where the chunk size and layout
    // ID follow.
    if (withChunks && packet.Holds(at, 8)) {
        Delivery().chunkPayloadSize = packet.U32(at);
        Delivery().chunkLayoutID = packet.U32(at + 4);
    }
}

// Returns true for a leader or trailer, and for data only if HandlePayload took the packet as a
// new one.
bool GenTLBufferGEV::ProcessPacket(const PacketView& packet, const GVSPPacketHeader& header)
{
    switch (header.packetFormat) {
    case kFormatLeader:
        SetLeaderData(packet, header);
        return true;
    case kFormatTrailer:
        SetTrailerData(packet, header);
        return true;
    case kFormatAllIn:
        // The leader step comes first because the trailer step compares its height with the
        // leader's. Payload comes last, when the expected count is already 1.
        SetLeaderData(packet, header);
        SetTrailerData(packet, header);
        return HandlePayload(packet, header);
    case kFormatPayload:
    case kFormatMultiZone:
    case kFormatMultiPart:
    case kFormatGenDC:
        return HandlePayload(packet, header);
    default:
        GetLogWriter().writeError("%s: Skipping block 0x%lx with unknown/unsupported packet format identifier "
                                  "0x%02X.\n",
                                  "ProcessPacket", static_cast<unsigned long>(header.blockId),
                                  static_cast<unsigned>(header.packetFormat));
        return false;
    }
}

// Finds the packet's place by its format, then checks, records and copies it. False means that
// nothing was copied or counted, though a bad offset still sets bsDataLargerThanBuffer.
bool GenTLBufferGEV::HandlePayload(const PacketView& packet, const GVSPPacketHeader& header)
{
    const size_t headerSize = GetGVSPHeaderSize(packet, header);
    // Past this test bytes is at least 1, so it can serve as the divisor below.
    if (packet.size <= headerSize) {
        GetLogWriter().writeError("%s: Invalid payload packet received! Got %zu bytes while the header alone already "
                                  "consumes %zu. Packet skipped.\n",
                                  "HandlePayload", packet.size, headerSize);
        return false;
    }
    const uint64_t bytes = packet.size - headerSize;
    const uint64_t bufferSize = GetBufferSize();
    DeliveryState& delivery = Delivery();
    uint64_t offset = 0;
    bool offsetValid = true;
    switch (header.packetFormat) {
    case kFormatPayload:
        // Packet 1 supplies the full packet size: 1500 bytes in a buffer of 10000 let 7 packets be
        // expected. The estimate must not overwrite the exact count of a trailer that came first.
        if (header.packetId == 1 && (GetFlags() & bsTrailerSeen) == 0) {
            delivery.payloadBytesPerPacket = bytes;
            SetPacketsExpected(divideRoundingUp(bufferSize, bytes));
        }
        if (delivery.payloadBytesPerPacket == 0)
            delivery.payloadBytesPerPacket = bytes;
        // A payload packet ID of 0 has no place in the block; the product stays below 2^48.
        offsetValid = header.packetId != 0;
        // IDs start at 1, so with 1500 bytes per packet ID 4 belongs at 4500. The size of the
        // packet itself is not used because the last one may be shorter.
        offset = offsetValid ? delivery.payloadBytesPerPacket * (header.packetId - 1) : 0;
        // With in-order payload the data is appended at the fill level, whatever the packet ID
        // says.
        if (offsetValid && m_payloadInOrder)
            offset = GetSizeFilled();
        break;
    case kFormatMultiZone:
    case kFormatMultiPart:
        // These packets carry their own 48-bit offset, so their place does not depend on ID or
        // packet size.
        offset = (static_cast<uint64_t>(packet.U16(22)) << 32) | packet.U32(24);
        break;
    case kFormatGenDC:
        offset = packet.U64(24);
        break;
    default:
        break;
    }
    // A payload packet carries at least one byte: no block of this buffer has more payload packet IDs.
    const uint64_t payloadId = header.packetFormat == kFormatAllIn ? 1 : header.packetId;
    // This also limits the bitmap of MarkPayloadId: a buffer of 1000000 bytes needs at most 15626
    // words.
    if (payloadId > bufferSize + 1)
        offsetValid = false;
    if (!offsetValid || offset > bufferSize) {
        GetLogWriter().writeError(
            "%s: Unexpected destination buffer offset (%zu for a buffer of %zu bytes) in packetId "
            "0x%x(%ld)(expecting %ld payload packets). Packet skipped.\n",
            "HandlePayload", static_cast<size_t>(offset), static_cast<size_t>(bufferSize), header.packetId,
            static_cast<long>(header.packetId), static_cast<long>(GetPacketsExpected()));
        SetFlags(true, bsDataLargerThanBuffer);
        return false;
    }
    uint8_t* const pMemory = GetPayload();
    // Checked before the ID is recorded, so a packet that cannot be stored does not count as
    // received.
    if (pMemory == nullptr)
        return false;
    // A repeat would count twice and could stand in for a lost packet.
    if (!MarkPayloadId(payloadId))
        return false;
    // An offset equal to the buffer size passes the test above and leaves no room: nothing is
    // copied, but the packet is counted and the overflow flag is set.
    const uint64_t room = bufferSize - offset;
    uint64_t copied = bytes;
    if (bytes > room) {
        copied = room;
        GetLogWriter().writeWarning("%s: Internal error! Calculated offset(%zu) plus bytes to process(%zu) exceeds "
                                    "buffer boundary(0x%p/%zu).\n",
                                    "HandlePayload", static_cast<size_t>(offset), static_cast<size_t>(bytes),
                                    static_cast<void*>(pMemory), static_cast<size_t>(bufferSize));
        SetFlags(true, bsDataLargerThanBuffer);
    }
    if (copied != 0)
        std::memcpy(pMemory + offset, packet.pBytes + headerSize, static_cast<size_t>(copied));
    ++delivery.packetsReceived;
    const uint64_t filled = GetSizeFilled();
    // The fill level is the sum of copied bytes, not the highest offset written, so gaps do not
    // count. It is capped at the buffer size.
    SetSizeFilled(static_cast<size_t>(std::min(bufferSize, filled + std::min(copied, bufferSize))));
    return true;
}

// Prepares the credit table for a new block. The table only grows: after 5000 slots, a request for
// 3000 leaves 5000, which is why the other methods check against m_credits.size().
void GenTLBufferGEV_UDP_Socket::InitResendState(size_t slotCount)
{
    if (m_credits.size() < slotCount)
        m_credits.resize(slotCount);
    std::fill(m_credits.begin(), m_credits.end(), kNeverMissing);
    m_firstMissing = kNoneMissing;
    m_highestMissing = 0;
    m_scanPosition = 0;
    m_lost = false;
    m_resendActive = false;
    m_followed = false;
    m_lastRequestMs = 0;
    RestartActivity();
    SetNextExpectedPacketId(0);
    Delivery().packetsRecovered = 0;
    Delivery().resendsIssued = 0;
}

// Stores the credits and widens the range from first to highest missing ID. Credits of 0 are
// valid: the packet is missing but may not be requested.
bool GenTLBufferGEV_UDP_Socket::MarkPacketMissing(uint32_t packetId, uint32_t credits)
{
    if (packetId >= m_credits.size())
        return false;
    m_credits[packetId] = credits;
    if (m_firstMissing == kNoneMissing || packetId < m_firstMissing)
        m_firstMissing = packetId;
    m_highestMissing = std::max(m_highestMissing, packetId);
    return true;
}

bool GenTLBufferGEV_UDP_Socket::IsPacketMissing(uint32_t packetId) const
{
    // Smaller values are credits still left. The markers kNeverMissing and kRecovered must
    // therefore be 0x1000000 or more, and credits must stay below it.
    return packetId < m_credits.size() && m_credits[packetId] < 0x1000000;
}

// Returns the slot's value from before the call. Only a packet marked missing counts as recovered,
// so a second copy changes nothing.
uint32_t GenTLBufferGEV_UDP_Socket::MarkPacketReceived(uint32_t packetId)
{
    if (packetId >= m_credits.size())
        return kNeverMissing;
    const uint32_t previous = m_credits[packetId];
    if (!IsPacketMissing(packetId))
        return previous;
    m_credits[packetId] = kRecovered;
    ++Delivery().packetsRecovered;
    // The next gap is searched only when the first one closes: with 5, 8 and 9 missing, the
    // arrival of 5 moves the start to 8. The highest ID is not lowered and is only an upper bound.
    if (packetId == m_firstMissing) {
        m_firstMissing = kNoneMissing;
        for (uint32_t id = packetId + 1; id <= m_highestMissing && id < m_credits.size(); ++id) {
            if (IsPacketMissing(id)) {
                m_firstMissing = id;
                break;
            }
        }
    }
    return previous;
}

// Marks the whole range or none of it; an empty range succeeds. The number of marked IDs is added
// to *pMarked, which must not be null.
bool GenTLBufferGEV_UDP_Socket::MarkRangeMissing(uint32_t first, uint32_t last, uint32_t credits, uint64_t* pMarked)
{
    if (last < first)
        return true;
    // Checked before any slot is touched: an ID beyond the slots gives the block up, so the walk stays in the array.
    if (last >= m_credits.size()) {
        m_lost = true;
        return false;
    }
    for (uint32_t id = first;; ++id) {
        MarkPacketMissing(id, credits);
        ++*pMarked;
        if (id == last)
            break;
    }
    return true;
}

// Uses one credit per missing ID and returns the number of requests sent. With 4, 5, 6 and 9
// missing, batching sends 4 to 6 and 9 to 9, two requests against maxRequests instead of four.
uint32_t GenTLBufferGEV_UDP_Socket::RequestResends(uint32_t first, uint32_t last, uint32_t maxRequests, bool batching,
                                                   const ResendSender& send)
{
    // An empty table must be ruled out here, since size() - 1 below would wrap.
    if (!HasMissingPackets() || m_credits.empty())
        return 0;
    last = std::min({last, m_highestMissing, static_cast<uint32_t>(m_credits.size() - 1)});
    uint32_t sent = 0;
    const auto request = [&](uint32_t from, uint32_t to) {
        send(from, to);
        ++sent;
        ++Delivery().resendsIssued;
        m_lastRequestMs = NowMs();
    };
    uint32_t examined = first;
    bool inRun = false;
    uint32_t runStart = 0;
    const auto flush = [&](uint32_t runEnd) {
        if (inRun) {
            request(runStart, runEnd);
            inRun = false;
        }
    };
    for (uint32_t id = first; id <= last && sent < maxRequests; ++id) {
        examined = id;
        if (!IsPacketMissing(id)) {
            if (batching)
                flush(id - 1);
            if (id == last)
                break;
            continue;
        }
        // A missing packet without credits means the block is given up. The run collected so far
        // is still sent, but the scan position and activity time stay unchanged.
        if (m_credits[id] == 0) {
            if (batching)
                flush(id - 1);
            m_lost = true;
            return sent;
        }
        // The credit is taken when the ID joins a run, before the run is sent.
        --m_credits[id];
        if (!batching)
            request(id, id);
        else if (!inRun) {
            inRun = true;
            runStart = id;
        }
        if (id == last)
            break;
    }
    // A run that reaches the last ID has met no received packet to close it and is sent here.
    if (batching)
        flush(examined);
    if (first <= last)
        m_scanPosition = examined + 1;
    RestartActivity();
    return sent;
}

uint64_t GenTLBufferGEV_UDP_Socket::NowMs() const
{
    // A clock set in m_clock takes precedence. The steady clock used otherwise does not jump when
    // the system time is changed.
    if (m_clock)
        return m_clock();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

uint64_t GenTLBufferGEV_UDP_Socket::GetActivityAgeMs() const
{
    const uint64_t now = NowMs();
    return now > m_activityMs ? now - m_activityMs : 0;
}

// Counts from the last request while packets are missing and the block is not lost, otherwise from
// the last activity. A request time of 0 means that none was sent.
uint64_t GenTLBufferGEV_UDP_Socket::GetResponseTimeBaseMs() const
{
    return m_lastRequestMs != 0 && HasMissingPackets() && !m_lost ? m_lastRequestMs : m_activityMs;
}

// Must agree with ServeResponseTimeout, which acts only once more than timeoutMs has passed: with
// base 1000 and a time-out of 20, a retry is due at 1021 and a lost block at 1020.
uint64_t GenTLBufferGEV_UDP_Socket::GetResponseDueInMs(uint32_t timeoutMs) const
{
    if ((GetFlags() & bsAcquiring) == 0)
        return kNothingDue;
    // A lost block is due at the time-out itself, a retry just after it.
    const uint64_t due = GetResponseTimeBaseMs() + timeoutMs + (m_lost ? 0 : 1);
    const uint64_t now = NowMs();
    return due > now ? due - now : 0;
}

void GenTLBufferGEV_UDP_Socket::ServeResponseTimeout(uint32_t timeoutMs, uint32_t credits, uint32_t maxRequests,
                                                     bool batching, const ResendSender& send, uint64_t* pMarked)
{
    // A retry is timed from the request: packets of the block that came meanwhile do not put it off.
    const uint64_t base = GetResponseTimeBaseMs();
    const uint64_t now = NowMs();
    // The first test keeps now - base from wrapping when the clock reads earlier than the base.
    if (now <= base || now - base <= timeoutMs)
        return;
    RequestMissingNow(credits, maxRequests, batching, send, pMarked);
}

void GenTLBufferGEV_UDP_Socket::RequestMissingNow(uint32_t credits, uint32_t maxRequests, bool batching,
                                                  const ResendSender& send, uint64_t* pMarked)
{
    if ((GetFlags() & bsAcquiring) == 0 || m_lost)
        return;
    // Without its trailer a block's tail is never followed by a later ID: it is requested up to the trailer that
    // the buffer's size lets expect.
    if ((GetFlags() & bsTrailerSeen) == 0) {
        // The trailer's ID is one above the last payload ID. With 10 packets expected and 8 next,
        // IDs 8 to 11 are marked and 12 becomes the next expected ID.
        const uint64_t trailerId = GetPacketsExpected() + 1;
        const uint32_t next = GetNextExpectedPacketId();
        // An ID outside the table is skipped here, because MarkRangeMissing would declare the
        // block lost.
        if (trailerId >= next && trailerId < m_credits.size()) {
            MarkRangeMissing(next, static_cast<uint32_t>(trailerId), credits, pMarked);
            // Moving past the trailer keeps the next time-out from marking the same tail again,
            // which would refill its credits and let the retries go on without end.
            SetNextExpectedPacketId(static_cast<uint32_t>(trailerId + 1));
        }
    }
    if (HasMissingPackets())
        RequestResends(GetFirstMissing(), GetHighestMissing(), maxRequests, batching, send);
    m_resendActive = true;
}

} // namespace zv
