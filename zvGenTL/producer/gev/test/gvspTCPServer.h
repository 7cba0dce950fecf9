#pragma once

#include "gvspSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace gevtest {

// The stream server of the tests' scripted device: listens on 127.0.0.1, takes every connection that comes (the
// newest one is the one it sends on) and sends GVSP packets behind their 4-byte big-endian length, or any bytes.
class CGVSPTCPServer
{
public:
    CGVSPTCPServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000001);
        socklen_t size = sizeof(local);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&local), size) != 0 ||
            ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &size) != 0)
            throw std::runtime_error("CGVSPTCPServer: cannot listen on 127.0.0.1");
        m_port = ntohs(local.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~CGVSPTCPServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
        std::scoped_lock lock(m_mutex);
        for (const int connection : m_connections)
            ::close(connection);
    }
    CGVSPTCPServer(const CGVSPTCPServer&) = delete;
    CGVSPTCPServer& operator=(const CGVSPTCPServer&) = delete;

    uint16_t port() const { return m_port; }
    size_t connectionCount() const
    {
        std::scoped_lock lock(m_mutex);
        return m_connections.size();
    }
    // Whether the count-th connection came within timeoutMs.
    bool waitForConnection(size_t count, int timeoutMs = 10000) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_connections.size() >= count; });
    }
    // Whether the newest connection was closed by the other side within timeoutMs.
    bool waitForClose(int timeoutMs = 10000) const
    {
        const int connection = newest();
        pollfd entry{connection, POLLIN | POLLRDHUP, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0)
            return false;
        char byte = 0;
        return ::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0;
    }

    bool sendRaw(const GVSPBytes& bytes) const
    {
        const int connection = newest();
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }
    static GVSPBytes framed(const GVSPBytes& packet, uint32_t length)
    {
        GVSPBytes bytes;
        appendU32(bytes, length);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        return bytes;
    }
    bool sendPacket(const GVSPBytes& packet) const
    {
        return sendRaw(framed(packet, static_cast<uint32_t>(packet.size())));
    }
    bool sendAll(const std::vector<GVSPBytes>& packets) const
    {
        GVSPBytes bytes;
        for (const GVSPBytes& packet : packets) {
            const GVSPBytes one = framed(packet, static_cast<uint32_t>(packet.size()));
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return sendRaw(bytes);
    }

private:
    int newest() const
    {
        std::scoped_lock lock(m_mutex);
        return m_connections.empty() ? -1 : m_connections.back();
    }
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd entry{m_listener, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::scoped_lock lock(m_mutex);
            m_connections.push_back(connection);
            m_changed.notify_all();
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<int> m_connections;
    std::thread m_thread;
};

} // namespace gevtest
