#include "u3v/u3vStreamPackets.h"

#include "u3v/u3vTexts.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zv::u3vstream {

namespace {

// Little-endian field at offset of bytes that hold it.
template <typename T> T fieldAt(const uint8_t* pBytes, size_t offset)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<T>(static_cast<T>(pBytes[offset + i]) << (8 * i));
    }
    return value;
}

// value rounded up to a multiple of alignment (at least one alignment); alignment and value are bounded by the
// caller, so nothing overflows.
uint64_t roundUpToAlignment(uint64_t value, uint64_t alignment)
{
    const uint64_t rounded = (value + alignment - 1) / alignment * alignment;
    return std::max(rounded, alignment);
}

size_t minimumLeaderSize(uint32_t tlPayloadType)
{
    switch (tlPayloadType) {
    case kPayloadImage:
    case kPayloadImageExtendedChunk:
        return kMinImageLeaderSize_bytes;
    case kPayloadGenDC:
    case kPayloadChunk:
        return kMinTimestampLeaderSize_bytes;
    default:
        return kMinLeaderSize_bytes;
    }
}

size_t minimumTrailerSize(uint32_t tlPayloadType)
{
    switch (tlPayloadType) {
    case kPayloadImage:
    case kPayloadChunk:
        return kMinImageOrChunkTrailerSize_bytes;
    case kPayloadImageExtendedChunk:
        return kMinExtendedChunkTrailerSize_bytes;
    default:
        return kMinTrailerSize_bytes;
    }
}

// The magic at the start of what arrived, 0 when not even that did.
uint32_t magicOf(const uint8_t* pArea, size_t received)
{
    return pArea != nullptr && received >= sizeof(uint32_t) ? fieldAt<uint32_t>(pArea, 0) : 0;
}

} // namespace

bool ComputeTransferLayout(const StreamInterfaceValues& values, uint64_t wMaxPacketSize, uint32_t maxBulkTransferSize,
                           TransferLayout& layout, std::string& reason)
{
    const uint32_t exponent = (values.siInfo >> 24) & 0xFF;
    if (exponent > kMaxAlignmentExponent) {
        reason = sprintf("The device asks for a transfer alignment of 2^%u bytes, more than the supported 2^%u", exponent,
                         kMaxAlignmentExponent);
        return false;
    }
    if (values.requiredLeaderSize > kMaxLeaderOrTrailerSize_bytes ||
        values.requiredTrailerSize > kMaxLeaderOrTrailerSize_bytes) {
        reason = sprintf("The device asks for a leader of %u and a trailer of %u bytes, more than the supported %lu",
                         values.requiredLeaderSize, values.requiredTrailerSize,
                         static_cast<unsigned long>(kMaxLeaderOrTrailerSize_bytes));
        return false;
    }
    if (wMaxPacketSize > kMaxLeaderOrTrailerSize_bytes || maxBulkTransferSize == 0) {
        reason = sprintf("Unusable endpoint packet size %lu or bulk transfer size %u",
                         static_cast<unsigned long>(wMaxPacketSize), maxBulkTransferSize);
        return false;
    }
    TransferLayout result;
    result.transferAlignment = uint64_t{1} << exponent;
    if (result.transferAlignment <= wMaxPacketSize) {
        result.transferAlignment = wMaxPacketSize;
    }
    result.payloadSize = values.requiredPayloadSize;
    const uint64_t remainder = result.payloadSize % result.transferAlignment;
    if (remainder != 0) {
        result.payloadSize -= remainder;
        result.finalTransfer2Size = std::max(result.transferAlignment, wMaxPacketSize);
    }
    if (result.payloadSize == 0) {
        result.payloadTransferSize = 0;
        result.payloadTransferCount = 0;
    } else if (result.payloadSize > maxBulkTransferSize) {
        const uint64_t count = result.payloadSize / maxBulkTransferSize;
        if (count > std::numeric_limits<uint32_t>::max() - 4) {
            reason = sprintf("A payload of %lu bytes needs more transfers than can be counted",
                             static_cast<unsigned long>(values.requiredPayloadSize));
            return false;
        }
        result.payloadTransferSize = maxBulkTransferSize;
        result.payloadTransferCount = static_cast<uint32_t>(count);
        result.finalTransfer1Size = static_cast<uint32_t>(result.payloadSize % maxBulkTransferSize);
    } else {
        result.payloadTransferSize = static_cast<uint32_t>(result.payloadSize);
        result.payloadTransferCount = 1;
    }
    result.leaderSize = roundUpToAlignment(values.requiredLeaderSize, result.transferAlignment);
    result.trailerSize = roundUpToAlignment(values.requiredTrailerSize, result.transferAlignment);
    result.transfersPerBuffer = uint64_t{result.payloadTransferCount} + 2 + (result.finalTransfer1Size != 0 ? 1 : 0) +
                                (result.finalTransfer2Size != 0 ? 1 : 0);
    layout = result;
    return true;
}

uint32_t ToGenTLPayloadType(uint32_t tlPayloadType)
{
    switch (tlPayloadType) {
    case kPayloadImage:
    case kPayloadImageExtendedChunk:
        return PAYLOAD_TYPE_IMAGE;
    case kPayloadGenDC:
    case kPayloadGenDCContainer:
        return PAYLOAD_TYPE_GENDC;
    case kPayloadChunk:
        return PAYLOAD_TYPE_CHUNK_ONLY;
    default:
        return 0;
    }
}

bool ProcessLeader(GenTLBufferU3V& buffer, size_t received, const ILogMsgWriter& log)
{
    const uint8_t* const pLeader = buffer.GetLeaderArea();
    received = std::min(received, buffer.GetLeaderAreaSize());
    const uint32_t magic = magicOf(pLeader, received);
    const uint32_t type = received >= kMinLeaderSize_bytes ? fieldAt<uint16_t>(pLeader, 18) : 0;
    if (magic != kLeaderMagic || received < minimumLeaderSize(type)) {
        log.writeError("%s: Leader magic incorrect got 0x%08x while expecting 0x%08x.\n", "ProcessLeaderPacket", magic,
                       kLeaderMagic);
        return false;
    }
    buffer.SetFlags(true, bsLeaderSeen);
    buffer.SetTLPayloadType(type);
    buffer.SetPayloadType(ToGenTLPayloadType(type));
    buffer.SetProtocolOverhead(type);
    const uint64_t blockID = fieldAt<uint64_t>(pLeader, 8);
    buffer.SetLeaderBlockID(blockID);
    GenTLBuffer::DeliveryState& delivery = buffer.Delivery();
    delivery.frameID = blockID;
    switch (type) {
    case kPayloadImage:
    case kPayloadImageExtendedChunk:
        buffer.SetFlags(true, bsImagePresent);
        buffer.SetImageOffsetAndSize(fieldAt<uint32_t>(pLeader, 40), fieldAt<uint32_t>(pLeader, 44),
                                     fieldAt<uint32_t>(pLeader, 32), fieldAt<uint32_t>(pLeader, 36));
        buffer.SetPixelFormat(fieldAt<uint32_t>(pLeader, 28));
        delivery.xPadding = fieldAt<uint16_t>(pLeader, 48);
        delivery.yPadding = 0;
        delivery.timestamp = fieldAt<uint64_t>(pLeader, 20);
        break;
    case kPayloadGenDC:
    case kPayloadChunk:
        delivery.timestamp = fieldAt<uint64_t>(pLeader, 20);
        break;
    default:
        log.writeError("%s: Unsupported payload type 0x%04x.\n", "SetLeaderData", type);
        break;
    }
    return true;
}

bool IsTrailerOfBlock(const GenTLBufferU3V& buffer, const uint8_t* pBytes, size_t count)
{
    return pBytes != nullptr && (buffer.GetFlags() & bsLeaderSeen) != 0 &&
           count >= minimumTrailerSize(buffer.GetTLPayloadType()) && fieldAt<uint32_t>(pBytes, 0) == kTrailerMagic &&
           fieldAt<uint64_t>(pBytes, 8) == buffer.GetLeaderBlockID();
}

namespace {

// The trailer of count bytes at pBytes (elsewhere than the trailer area) into the trailer area and processed: the
// block ends with the transfers it had, which are all it expected.
void takeTrailer(GenTLBufferU3V& buffer, const uint8_t* pBytes, size_t count, const ILogMsgWriter& log)
{
    const size_t copied = std::min(count, buffer.GetTrailerAreaSize());
    if (copied != 0 && pBytes != nullptr && pBytes != buffer.GetTrailerArea()) {
        std::memmove(buffer.GetTrailerArea(), pBytes, copied);
    }
    buffer.SetPacketsExpected(buffer.Delivery().packetsReceived);
    ProcessTrailer(buffer, count, log);
}

void addPayloadBytes(GenTLBufferU3V& buffer, size_t count)
{
    ++buffer.Delivery().packetsReceived;
    buffer.SetSizeFilled(static_cast<size_t>(buffer.GetSizeFilled()) + count);
}

} // namespace

void ProcessPayloadTransfer(GenTLBufferU3V& buffer, const uint8_t* pData, size_t received, size_t length,
                            size_t maxPacketSize, const ILogMsgWriter& log)
{
    switch (buffer.GetBlockProgress()) {
    case GenTLBufferU3V::BlockProgress::Ended:
        return;
    case GenTLBufferU3V::BlockProgress::TrailerNext:
        takeTrailer(buffer, pData, received, log);
        return;
    case GenTLBufferU3V::BlockProgress::Payload:
        break;
    }
    if (received >= length) {
        addPayloadBytes(buffer, received);
        return;
    }
    if (IsTrailerOfBlock(buffer, pData, received)) {
        takeTrailer(buffer, pData, received, log);
        return;
    }
    // After a payload that filled its last packet, the trailer's packets went on filling this transfer.
    const size_t tail = maxPacketSize != 0 ? received % maxPacketSize : 0;
    if (tail != 0 && received > tail && IsTrailerOfBlock(buffer, pData + (received - tail), tail)) {
        addPayloadBytes(buffer, received - tail);
        takeTrailer(buffer, pData + (received - tail), tail, log);
        return;
    }
    addPayloadBytes(buffer, received);
    buffer.SetBlockProgress(GenTLBufferU3V::BlockProgress::TrailerNext);
}

void ProcessFinalTransfer2(GenTLBufferU3V& buffer, size_t received, const ILogMsgWriter& log)
{
    switch (buffer.GetBlockProgress()) {
    case GenTLBufferU3V::BlockProgress::Ended:
        return;
    case GenTLBufferU3V::BlockProgress::TrailerNext:
        takeTrailer(buffer, buffer.GetFinalTransfer2Area(), received, log);
        return;
    case GenTLBufferU3V::BlockProgress::Payload:
        break;
    }
    if (IsTrailerOfBlock(buffer, buffer.GetFinalTransfer2Area(),
                         std::min(received, buffer.GetFinalTransfer2AreaSize()))) {
        takeTrailer(buffer, buffer.GetFinalTransfer2Area(), received, log);
        return;
    }
    const uint64_t filled = buffer.GetSizeFilled();
    const uint64_t size = buffer.GetBufferSize();
    GenTLBuffer::DeliveryState& delivery = buffer.Delivery();
    ++delivery.packetsReceived;
    if (filled > size) {
        log.writeError("%s: No more buffer space available to copy data into. Received so far: %zu, capture buffer "
                       "size: %zu.\n",
                       "ProcessFinalTransfer2Packet", static_cast<size_t>(filled), static_cast<size_t>(size));
        return;
    }
    const uint64_t freeSpace = size - filled;
    uint64_t count = received;
    if (count > freeSpace) {
        log.writeWarning("%s: Received more data than can be copied into the current buffer. Received so far: %zu, "
                         "capture buffer size: %zu, got now: %u.\n",
                         "ProcessFinalTransfer2Packet", static_cast<size_t>(filled), static_cast<size_t>(size),
                         static_cast<unsigned>(received));
        count = freeSpace;
    }
    if (received > buffer.GetFinalTransfer2AreaSize()) {
        log.writeWarning("%s: Received more data for 'finalTransfer2' than expected. Received: %u, capture buffer size: "
                         "%zu, calculated copy buffer size: %zu.\n",
                         "ProcessFinalTransfer2Packet", static_cast<unsigned>(received),
                         buffer.GetFinalTransfer2AreaSize(), static_cast<size_t>(count));
        return;
    }
    if (count != 0) {
        std::memcpy(buffer.GetPayload() + filled, buffer.GetFinalTransfer2Area(), static_cast<size_t>(count));
        buffer.SetSizeFilled(static_cast<size_t>(filled + count));
    }
}

void ProcessTrailer(GenTLBufferU3V& buffer, size_t received, const ILogMsgWriter& log)
{
    if (buffer.GetBlockProgress() == GenTLBufferU3V::BlockProgress::Ended) {
        return;
    }
    buffer.SetBlockProgress(GenTLBufferU3V::BlockProgress::Ended);
    const uint8_t* const pTrailer = buffer.GetTrailerArea();
    received = std::min(received, buffer.GetTrailerAreaSize());
    const uint32_t magic = magicOf(pTrailer, received);
    const uint32_t type = buffer.GetTLPayloadType();
    if (magic != kTrailerMagic || received < minimumTrailerSize(type)) {
        log.writeError("%s: Trailer magic incorrect got 0x%08x while expecting 0x%08x.\n", "ProcessTrailerPacket",
                       magic, kTrailerMagic);
        return;
    }
    buffer.SetFlags(true, bsTrailerSeen);
    const uint64_t blockID = fieldAt<uint64_t>(pTrailer, 8);
    if (blockID != buffer.GetLeaderBlockID()) {
        log.writeError("%s: Block ID mismatch. Leader says 0x%lx, Trailer says 0x%lx.\n", "SetTrailerData",
                       static_cast<unsigned long>(buffer.GetLeaderBlockID()), static_cast<unsigned long>(blockID));
        buffer.SetFlags(true, bsCorrupt);
    }
    const uint16_t status = fieldAt<uint16_t>(pTrailer, 16);
    if (status != 0) {
        log.writeError("%s: Trailer for block 0x%lx reported an error: 0x%04x(%s).\n", "SetTrailerData",
                       static_cast<unsigned long>(blockID), status, U3VStatusName(status));
        buffer.SetFlags(true, bsCorrupt);
        return;
    }
    const uint64_t validPayloadSize = fieldAt<uint64_t>(pTrailer, 20);
    buffer.SetSizeFilled(static_cast<size_t>(std::min<uint64_t>(validPayloadSize, std::numeric_limits<size_t>::max())));
    // The chunk data lies inside what the buffer holds: the clipped size, not the device's.
    GenTLBuffer::DeliveryState& delivery = buffer.Delivery();
    switch (type) {
    case kPayloadImage:
        delivery.height = fieldAt<uint32_t>(pTrailer, 28);
        break;
    case kPayloadChunk:
        delivery.chunkPayloadSize = buffer.GetSizeFilled();
        delivery.chunkLayoutID = fieldAt<uint32_t>(pTrailer, 28);
        break;
    case kPayloadImageExtendedChunk:
        delivery.height = fieldAt<uint32_t>(pTrailer, 28);
        delivery.chunkPayloadSize = buffer.GetSizeFilled();
        delivery.chunkLayoutID = fieldAt<uint32_t>(pTrailer, 32);
        break;
    case kPayloadGenDC:
        break;
    default:
        log.writeError("%s: Unsupported payload type 0x%04x.\n", "SetTrailerData", type);
        break;
    }
}

} // namespace zv::u3vstream
