/*
 * Decodes received GVCP acknowledges and message channel packets from raw bytes and classifies
 * them for the caller. The three check functions test the size before they decode the header, and
 * compare the request ID before the answer code, so an answer to another request is sorted out
 * first. readAckHeader and readDiscoveryAck test no size themselves, so their callers must.
 * Nothing is remembered between calls.
 */
#include "gentlcommon/gvcpPackets.h"

#include <algorithm>
#include <cstring>

namespace zv::GigEVision {

namespace {

constexpr size_t kPendingAck_bytes = 12;
constexpr size_t kPendingTimeOffset = 10;
constexpr size_t kEventItem_bytes = 16;
constexpr size_t kExtendedEventItem_bytes = 24;
constexpr uint8_t kFlagExtendedIDs = 0x10;

} // namespace

GVCPAckHeader readAckHeader(const uint8_t* pBytes)
{
    return GVCPAckHeader{getUInt16(pBytes), getUInt16(pBytes + 2), getUInt16(pBytes + 4), getUInt16(pBytes + 6)};
}

// The raw copy must come first: it fills the whole struct, and the fields below it are then
// overwritten with values decoded at fixed packet offsets. pBytes needs sizeof(ack) readable
// bytes.
GVCPDiscoveryAck readDiscoveryAck(const uint8_t* pBytes)
{
    GVCPDiscoveryAck ack{};
    std::memcpy(&ack, pBytes, sizeof(ack));
    ack.header = readAckHeader(pBytes);
    ack.specVersionMajor = getUInt16(pBytes + 8);
    ack.specVersionMinor = getUInt16(pBytes + 10);
    ack.deviceMode = getUInt32(pBytes + 12);
    ack.macAddressHigh = getUInt16(pBytes + 18);
    ack.macAddressLow = getUInt32(pBytes + 20);
    ack.ipConfigOptions = getUInt32(pBytes + 24);
    ack.ipConfigCurrent = getUInt32(pBytes + 28);
    ack.currentIP = getUInt32(pBytes + 44);
    ack.currentSubnetMask = getUInt32(pBytes + 60);
    ack.defaultGateway = getUInt32(pBytes + 76);
    return ack;
}

AcknowledgeCheck checkAcknowledge(const uint8_t* pBytes, size_t size, uint16_t command, uint16_t requestID)
{
    AcknowledgeCheck check;
    if (size < kGVCPHeaderSize_bytes)
        return check;
    check.header = readAckHeader(pBytes);
    if (check.header.ackID != requestID)
        return check;
    if (check.header.answer == kGVCPPendingAck) {
        check.kind = AcknowledgeKind::Pending;
        // A pending acknowledge too short for its time field still counts as Pending;
        // pendingTime_ms then keeps its initial value.
        if (size >= kPendingAck_bytes)
            check.pendingTime_ms = getUInt16(pBytes + kPendingTimeOffset);
        return check;
    }
    // The sum is an int, so command 0xFFFF gives 0x10000 and matches no 16-bit answer instead of
    // wrapping to 0.
    check.kind = check.header.answer == command + 1 ? AcknowledgeKind::Expected : AcknowledgeKind::Unexpected;
    return check;
}

size_t acknowledgePayloadHeld(const GVCPAckHeader& header, size_t size)
{
    // Takes the smaller of what arrived and what the header claims: 20 bytes with length 16 hold
    // 12, 60 bytes with length 4 hold 4.
    return size < kGVCPHeaderSize_bytes ? 0 : std::min<size_t>(size - kGVCPHeaderSize_bytes, header.length);
}

bool readRegistersAnswer(const uint8_t* pBytes, size_t size, size_t addressCount, void* pValues, size_t valuesSize)
{
    if (size < kGVCPHeaderSize_bytes)
        return false;
    const GVCPAckHeader header = readAckHeader(pBytes);
    // Only what the acknowledge holds, never bytes beyond it.
    const size_t held = acknowledgePayloadHeld(header, size);
    const size_t wanted = std::min<size_t>(valuesSize, kGVCPMaxPayloadSize_bytes);
    if (pValues != nullptr)
        std::memcpy(pValues, pBytes + kGVCPHeaderSize_bytes, std::min(held, wanted));
    // Comparing by division first keeps 4 * addressCount from overflowing for a huge count.
    const size_t asked = addressCount > kGVCPMaxPayloadSize_bytes / 4 ? kGVCPMaxPayloadSize_bytes : 4 * addressCount;
    // An error status is a complete answer however little it holds. On success, two addresses with
    // room for 8 bytes need 8 held; with 4 the result is false, although those 4 were already
    // copied.
    return header.status != kGEVStatusSuccess || held >= std::min(wanted, asked);
}

DiscoveryAnswer checkDiscoveryAnswer(const uint8_t* pBytes, size_t size, uint16_t requestID)
{
    if (size < kDiscoveryAck_bytes)
        return DiscoveryAnswer::TooShort;
    const GVCPAckHeader header = readAckHeader(pBytes);
    if (header.ackID != requestID)
        return DiscoveryAnswer::Foreign;
    return header.answer == kGVCPDiscovery + 1 ? DiscoveryAnswer::Accepted : DiscoveryAnswer::Unexpected;
}

BroadcastAnswer checkBroadcastAnswer(const uint8_t* pBytes, size_t size, uint32_t expectedSize, uint16_t command,
                                     uint16_t requestID)
{
    if (size != expectedSize || size < kGVCPHeaderSize_bytes)
        return BroadcastAnswer::WrongSize;
    const GVCPAckHeader header = readAckHeader(pBytes);
    if (header.ackID != requestID)
        return BroadcastAnswer::WrongAckID;
    return header.answer == command + 1 ? BroadcastAnswer::Accepted : BroadcastAnswer::WrongAnswer;
}

// With 16-byte items, a 48-byte event packet becomes two messages of 24 bytes, and the last 8
// bytes are reported as leftover.
uint16_t splitMessageChannelPacket(uint8_t* pBytes, size_t size, const MessageSink& notify, size_t* pLeftover)
{
    if (pLeftover != nullptr)
        *pLeftover = 0;
    if (size < kGVCPHeaderSize_bytes)
        return kGEVStatusInvalidHeader;
    const uint8_t flags = pBytes[1];
    const uint16_t command = getUInt16(pBytes + 2);
    if (getUInt16(pBytes + 6) == 0)
        return kGEVStatusInvalidHeader;
    if (command == kGVCPEventData) {
        notify(pBytes, size);
        return kGEVStatusSuccess;
    }
    if (command != kGVCPEvent)
        return kGEVStatusNotImplemented;
    const size_t itemSize = (flags & kFlagExtendedIDs) != 0 ? kExtendedEventItem_bytes : kEventItem_bytes;
    const size_t messageSize = kGVCPHeaderSize_bytes + itemSize;
    if (size <= messageSize) {
        notify(pBytes, size);
        return kGEVStatusSuccess;
    }
    // This changes the length in the caller's own buffer. The header is copied into item only
    // afterwards, so the later messages carry the one-item length too. item is reused for each of
    // them, so a sink must copy what it wants to keep.
    putUInt16(pBytes + 4, static_cast<uint16_t>(itemSize));
    notify(pBytes, messageSize);
    uint8_t item[kGVCPHeaderSize_bytes + kExtendedEventItem_bytes];
    std::memcpy(item, pBytes, kGVCPHeaderSize_bytes);
    size_t offset = messageSize;
    for (; offset + itemSize <= size; offset += itemSize) {
        std::memcpy(item + kGVCPHeaderSize_bytes, pBytes + offset, itemSize);
        notify(item, messageSize);
    }
    if (pLeftover != nullptr)
        *pLeftover = size - offset;
    return kGEVStatusSuccess;
}

} // namespace zv::GigEVision
