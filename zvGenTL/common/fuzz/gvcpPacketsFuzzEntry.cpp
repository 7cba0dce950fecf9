/*
 * Runs one datagram through the acknowledge, discovery, broadcast and message channel checks, all
 * waiting for the same request id. Lengths that come back are held against the received size, and
 * payload bytes are read over their full reported range, so an overlong length shows up as an
 * abort or an out-of-range read.
 */
#include "gvcpPacketsFuzzEntry.h"

#include "gentlcommon/gvcpPackets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

namespace gev = zv::GigEVision;

// Datagrams are received into buffers of this size.
constexpr size_t kMaxDatagramBytes = gev::kGVCPMaxPacketSize_bytes;

} // namespace

int fuzzGVCPPackets(const uint8_t* data, size_t size)
{
    // Testing for fewer than 2 bytes first keeps size - 2 from wrapping; exactly 2 bytes give an
    // empty datagram.
    if (size < 2 || size - 2 > kMaxDatagramBytes)
        return 0;
    // High byte first: 0x12, 0x34 give 0x1234.
    const uint16_t requestID = static_cast<uint16_t>((data[0] << 8) | data[1]);
    // An exactly sized copy, so that a read past the datagram is caught.
    std::vector<uint8_t> datagram(data + 2, data + size);
    const size_t received = datagram.size();
    uint64_t sink = 0;

    const gev::AcknowledgeCheck check = gev::checkAcknowledge(datagram.data(), received, gev::kGVCPReadReg, requestID);
    if (check.kind == gev::AcknowledgeKind::Expected) {
        const size_t held = gev::acknowledgePayloadHeld(check.header, received);
        if (held + gev::kGVCPHeaderSize_bytes > received)
            std::abort();
        for (size_t i = 0; i < held; ++i)
            sink += datagram[gev::kGVCPHeaderSize_bytes + i];
    }
    // A pending time of 0 or more needs at least 12 received bytes; a negative one is accepted at
    // any length.
    if (check.kind == gev::AcknowledgeKind::Pending && check.pendingTime_ms >= 0 && received < 12)
        std::abort();
    if (gev::checkDiscoveryAnswer(datagram.data(), received, requestID) == gev::DiscoveryAnswer::Accepted)
        sink += gev::readDiscoveryAck(datagram.data()).currentIP;
    for (const uint32_t expected : {8u, 256u})
        sink += static_cast<uint64_t>(
            gev::checkBroadcastAnswer(datagram.data(), received, expected, gev::kGVCPAction, requestID));

    size_t leftover = 0;
    const uint16_t status = gev::splitMessageChannelPacket(
        datagram.data(), received,
        [&](uint8_t* pMessage, size_t messageSize) {
            // Either inside the datagram or one header and item.
            const bool inDatagram = pMessage == datagram.data() && messageSize <= received;
            if (!inDatagram && messageSize > gev::kGVCPHeaderSize_bytes + 24)
                std::abort();
            for (size_t i = 0; i < messageSize; ++i)
                sink += pMessage[i];
        },
        &leftover);
    if (leftover > received)
        std::abort();
    // The volatile store keeps the summed reads from being optimised away.
    volatile uint64_t result = sink + status;
    (void)result;
    return 0;
}
