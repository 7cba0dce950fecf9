#pragma once

#include "gvspSender.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace gevtest {

// The stream side of the scripted device with multi-core acquisition: it takes the multi-core port table the host
// wrote (36 bytes: 1, 0, the switch interval, up to 15 source ports, big-endian) and sends each group of
// switch-interval packets from the next port the table names, in turn; without ports, from its first port.
class CGVSPMultiPortSender
{
public:
    CGVSPMultiPortSender() { m_sockets.push_back(std::make_unique<Port>(0)); }

    // The port the device reports as its stream source port (SCSPx); the host's search starts there.
    uint16_t basePort() const { return m_sockets.front()->port; }

    // Binds a socket for each port of the table; false when a table is malformed or a port cannot be had.
    bool applyTable(const std::vector<uint8_t>& table)
    {
        if (table.size() != 36)
            return false;
        const auto word = [&](size_t offset) { return static_cast<uint16_t>((table[offset] << 8) | table[offset + 1]); };
        m_interval = word(4);
        m_active.clear();
        for (size_t offset = 6; offset < table.size(); offset += 2) {
            const uint16_t port = word(offset);
            if (port == 0)
                break;
            Port* pFound = nullptr;
            for (const auto& pSocket : m_sockets)
                if (pSocket->port == port)
                    pFound = pSocket.get();
            if (pFound == nullptr) {
                auto pNew = std::make_unique<Port>(port);
                if (pNew->descriptor < 0)
                    return false;
                pFound = pNew.get();
                m_sockets.push_back(std::move(pNew));
            }
            m_active.push_back(pFound);
        }
        m_sent = 0;
        return true;
    }

    std::vector<uint16_t> activePorts() const
    {
        std::vector<uint16_t> ports;
        for (const Port* pPort : m_active)
            ports.push_back(pPort->port);
        return ports;
    }

    // The next packet, from the port of its group.
    bool send(uint16_t hostPort, const GVSPBytes& packet)
    {
        const Port* pPort = m_sockets.front().get();
        if (!m_active.empty())
            pPort = m_active[m_interval == 0 ? 0 : (m_sent / m_interval) % m_active.size()];
        ++m_sent;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(hostPort);
        target.sin_addr.s_addr = htonl(0x7F000001);
        return ::sendto(pPort->descriptor, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&target),
                        sizeof(target)) == static_cast<ssize_t>(packet.size());
    }

    // Every datagram that reached a port within timeoutMs of the last one, with its size.
    std::vector<size_t> drain(uint16_t port, int timeoutMs) const
    {
        std::vector<size_t> sizes;
        for (const auto& pSocket : m_sockets) {
            if (pSocket->port != port)
                continue;
            std::vector<uint8_t> bytes(65536);
            pollfd entry{pSocket->descriptor, POLLIN, 0};
            while (::poll(&entry, 1, timeoutMs) > 0) {
                const ssize_t got = ::recv(pSocket->descriptor, bytes.data(), bytes.size(), 0);
                if (got < 0)
                    break;
                sizes.push_back(static_cast<size_t>(got));
            }
        }
        return sizes;
    }

private:
    struct Port
    {
        explicit Port(uint16_t wanted)
        {
            descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_port = htons(wanted);
            local.sin_addr.s_addr = htonl(0x7F000001);
            socklen_t size = sizeof(local);
            if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&local), size) != 0 ||
                ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
                if (descriptor >= 0)
                    ::close(descriptor);
                descriptor = -1;
                return;
            }
            port = ntohs(local.sin_port);
        }
        ~Port()
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }
        Port(const Port&) = delete;
        Port& operator=(const Port&) = delete;

        int descriptor = -1;
        uint16_t port = 0;
    };

    std::vector<std::unique_ptr<Port>> m_sockets;
    std::vector<const Port*> m_active;
    uint16_t m_interval = 0;
    uint64_t m_sent = 0;
};

} // namespace gevtest
