#pragma once

#include "u3v/genCPPackets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace u3vtest {

// The fake camera's event endpoint (interface 1, IN).
constexpr uint8_t kEventEndpoint = 0x82;

inline void putLE16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// An event packet: the GenCP header (prefix, command, SCD length, request id 7) and events of the given size fields,
// each as large as its field says (at least 12 bytes), with ids 0x4000 + index; extra bytes follow.
inline std::vector<uint8_t> eventPacket(const std::vector<uint16_t>& sizes, size_t extra = 0,
                                        uint32_t prefix = 0x45563355, uint16_t command = 0x0C00)
{
    std::vector<uint8_t> packet(12, 0);
    genCP::putUInt32LE(packet.data(), prefix);
    putLE16(packet, 6, command);
    putLE16(packet, 10, 7);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const size_t start = packet.size();
        packet.resize(start + std::max<size_t>(sizes[i], 12), static_cast<uint8_t>(0xA0 + i));
        putLE16(packet, start, sizes[i]);
        putLE16(packet, start + 2, static_cast<uint16_t>(0x4000 + i));
    }
    packet.resize(packet.size() + extra, 0xEE);
    putLE16(packet, 8, static_cast<uint16_t>(packet.size() - 12));
    return packet;
}

} // namespace u3vtest
