#pragma once

#include "gentlcommon/gvcpPackets.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace gevtest {

using GVSPBytes = std::vector<uint8_t>;

// The GVSP side of the tests' scripted device: builds leader, payload, trailer and all-in packets in either ID
// form and sends them from a UDP socket of its own on a loopback address to a port of this host.
struct GVSPBlock
{
    uint64_t blockId = 1;
    bool extended = false;
    uint16_t payloadType = 1;
    uint64_t timestamp = 0;
    uint32_t pixelFormat = 0x01080001;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The first 8 (standard) or 20 (extended) header bytes.
inline GVSPBytes gvspHeader(const GVSPBlock& block, uint8_t format, uint32_t packetId, uint8_t partCount = 0)
{
    using zv::GigEVision::putUInt16;
    using zv::GigEVision::putUInt32;
    GVSPBytes bytes(block.extended ? 20 : 8, 0);
    if (block.extended) {
        putUInt32(bytes.data() + 4, 0x80000000u | (uint32_t{format} << 24) | partCount);
        putUInt32(bytes.data() + 8, static_cast<uint32_t>(block.blockId >> 32));
        putUInt32(bytes.data() + 12, static_cast<uint32_t>(block.blockId));
        putUInt32(bytes.data() + 16, packetId);
    } else {
        putUInt16(bytes.data() + 2, static_cast<uint16_t>(block.blockId));
        putUInt32(bytes.data() + 4, (uint32_t{format} << 24) | (packetId & 0xFFFFFF));
    }
    return bytes;
}

inline void appendU16(GVSPBytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

inline void appendU32(GVSPBytes& bytes, uint32_t value)
{
    appendU16(bytes, static_cast<uint16_t>(value >> 16));
    appendU16(bytes, static_cast<uint16_t>(value));
}

// An image leader (payload types 1, 0x4001, 5): field info, type, timestamp, format, geometry, padding.
inline GVSPBytes gvspImageLeader(const GVSPBlock& block, uint16_t fieldInfo = 0)
{
    GVSPBytes bytes = gvspHeader(block, 1, 0);
    appendU16(bytes, fieldInfo);
    appendU16(bytes, block.payloadType);
    appendU32(bytes, static_cast<uint32_t>(block.timestamp >> 32));
    appendU32(bytes, static_cast<uint32_t>(block.timestamp));
    appendU32(bytes, block.pixelFormat);
    appendU32(bytes, block.width);
    appendU32(bytes, block.height);
    appendU32(bytes, 0);
    appendU32(bytes, 0);
    appendU16(bytes, 0);
    appendU16(bytes, 0);
    return bytes;
}

// One part info block of a multi-part leader.
struct GVSPPart
{
    uint16_t dataType = 1;
    uint64_t length = 0;
    uint32_t dataFormat = 0x01080001;
    uint32_t width = 0;
    uint32_t height = 0;
};

// An extended multi-part leader; partCount (when not 0) overrides what the header claims.
inline GVSPBytes gvspMultiPartLeader(GVSPBlock block, const std::vector<GVSPPart>& parts, uint8_t partCount = 0)
{
    block.extended = true;
    block.payloadType = 0x000A;
    GVSPBytes bytes = gvspHeader(block, 1, 0, partCount != 0 ? partCount : static_cast<uint8_t>(parts.size()));
    appendU16(bytes, 0);
    appendU16(bytes, block.payloadType);
    appendU32(bytes, static_cast<uint32_t>(block.timestamp >> 32));
    appendU32(bytes, static_cast<uint32_t>(block.timestamp));
    for (const GVSPPart& part : parts) {
        GVSPBytes info(48, 0);
        zv::GigEVision::putUInt16(info.data(), part.dataType);
        zv::GigEVision::putUInt16(info.data() + 2, static_cast<uint16_t>(part.length >> 32));
        zv::GigEVision::putUInt32(info.data() + 4, static_cast<uint32_t>(part.length));
        zv::GigEVision::putUInt32(info.data() + 8, part.dataFormat);
        zv::GigEVision::putUInt32(info.data() + 24, part.width);
        zv::GigEVision::putUInt32(info.data() + 28, part.height);
        bytes.insert(bytes.end(), info.begin(), info.end());
    }
    return bytes;
}

// A generic payload packet (format 3) with its data.
inline GVSPBytes gvspPayload(const GVSPBlock& block, uint32_t packetId, const uint8_t* pData, size_t size)
{
    GVSPBytes bytes = gvspHeader(block, 3, packetId);
    bytes.insert(bytes.end(), pData, pData + size);
    return bytes;
}

// A multi-part payload packet (format 7): the 48-bit offset at bytes 22-27 of the extended header form.
inline GVSPBytes gvspMultiPartPayload(GVSPBlock block, uint32_t packetId, uint64_t offset, const uint8_t* pData,
                                      size_t size)
{
    block.extended = true;
    GVSPBytes bytes = gvspHeader(block, 7, packetId);
    appendU16(bytes, 0);
    appendU16(bytes, static_cast<uint16_t>(offset >> 32));
    appendU32(bytes, static_cast<uint32_t>(offset));
    bytes.insert(bytes.end(), pData, pData + size);
    return bytes;
}

// A trailer with the image size_y field.
inline GVSPBytes gvspTrailer(const GVSPBlock& block, uint32_t packetId)
{
    GVSPBytes bytes = gvspHeader(block, 2, packetId);
    appendU16(bytes, 0);
    appendU16(bytes, block.payloadType);
    appendU32(bytes, block.height);
    return bytes;
}

// An all-in packet of a standard image block: leader, trailer, then the data.
inline GVSPBytes gvspAllIn(const GVSPBlock& block, const uint8_t* pData, size_t size)
{
    GVSPBytes bytes = gvspImageLeader(block);
    bytes[4] = 4;
    appendU32(bytes, block.height);
    appendU32(bytes, 0);
    bytes.insert(bytes.end(), pData, pData + size);
    return bytes;
}

// Every packet of a block: leader, payload packets of payloadPerPacket bytes, trailer.
inline std::vector<GVSPBytes> gvspBlockPackets(const GVSPBlock& block, const std::vector<uint8_t>& data,
                                               size_t payloadPerPacket)
{
    std::vector<GVSPBytes> packets{gvspImageLeader(block)};
    uint32_t id = 1;
    for (size_t offset = 0; offset < data.size(); offset += payloadPerPacket, ++id)
        packets.push_back(
            gvspPayload(block, id, data.data() + offset, std::min(payloadPerPacket, data.size() - offset)));
    packets.push_back(gvspTrailer(block, id));
    return packets;
}

// A UDP socket on a loopback address that sends GVSP packets to 127.0.0.1.
class CGVSPSender
{
public:
    explicit CGVSPSender(const char* address = "127.0.0.1")
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &local.sin_addr);
        socklen_t size = sizeof(local);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), size) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size) != 0)
            throw std::runtime_error(std::string("CGVSPSender: cannot bind ") + address);
        m_port = ntohs(local.sin_port);
    }
    ~CGVSPSender() { ::close(m_socket); }
    CGVSPSender(const CGVSPSender&) = delete;
    CGVSPSender& operator=(const CGVSPSender&) = delete;

    uint16_t port() const { return m_port; }

    bool send(uint16_t port, const GVSPBytes& packet) const
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(0x7F000001);
        return ::sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&target),
                        sizeof(target)) == static_cast<ssize_t>(packet.size());
    }
    // One datagram within timeoutMs, with the port it came from; empty when none came.
    GVSPBytes receive(int timeoutMs, uint16_t* pFromPort) const
    {
        pollfd entry{m_socket, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0)
            return {};
        GVSPBytes bytes(65536);
        sockaddr_in from{};
        socklen_t size = sizeof(from);
        const ssize_t got =
            ::recvfrom(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            return {};
        bytes.resize(static_cast<size_t>(got));
        *pFromPort = ntohs(from.sin_port);
        return bytes;
    }
    void sendAll(uint16_t port, const std::vector<GVSPBytes>& packets) const
    {
        for (const GVSPBytes& packet : packets)
            send(port, packet);
    }
    // The packets in one sendmmsg call, so that they wait at the receiver together; false when not all went out.
    bool sendTogether(uint16_t port, const std::vector<GVSPBytes>& packets) const
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(0x7F000001);
        std::vector<iovec> vectors(packets.size());
        std::vector<mmsghdr> messages(packets.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            vectors[i].iov_base = const_cast<uint8_t*>(packets[i].data());
            vectors[i].iov_len = packets[i].size();
            messages[i].msg_hdr.msg_name = &target;
            messages[i].msg_hdr.msg_namelen = sizeof(target);
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        return ::sendmmsg(m_socket, messages.data(), static_cast<unsigned>(messages.size()), 0) ==
               static_cast<int>(messages.size());
    }

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

// The ramp of the tests' frames: byte i of block k.
inline std::vector<uint8_t> rampData(size_t size, uint64_t block)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>((i * 7 + block) % 251);
    return data;
}

} // namespace gevtest
