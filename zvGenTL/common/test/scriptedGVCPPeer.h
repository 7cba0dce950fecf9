#pragma once

#include "gentlcommon/gvcpPackets.h"

#include "capturingLogger.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zvtest {

using Bytes = std::vector<uint8_t>;

// 127.0.0.1 in host order.
constexpr uint32_t kLoopbackAddress = 0x7F000001;

struct Datagram
{
    Bytes bytes;
    // Host order.
    uint32_t address = 0;
    uint16_t port = 0;
};

// A GVCP device of the tests' own on a UDP socket of the loopback network (port 0): it records every datagram
// and answers as its handler says, on a thread of its own. Handlers run on that thread.
class CScriptedGVCPPeer
{
public:
    using Handler = std::function<void(CScriptedGVCPPeer& peer, const Datagram& datagram)>;

    // port 0: any free port.
    explicit CScriptedGVCPPeer(const char* address = "127.0.0.1", uint16_t port = 0)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_wake = ::eventfd(0, 0);
        // Room for a burst of commands (packet resend requests at high frame rates) while the handler is busy; the
        // forced size needs the rights the tests have in their own network, the plain one is the fallback.
        const int receiveBufferBytes = 16 * 1024 * 1024;
        if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBufferBytes, sizeof(receiveBufferBytes)) != 0)
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof(receiveBufferBytes));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &local.sin_addr);
        socklen_t size = sizeof(local);
        if (m_socket < 0 || m_wake < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), size) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size) != 0)
            throw std::runtime_error(std::string("CScriptedGVCPPeer: cannot bind ") + address);
        m_address = ntohl(local.sin_addr.s_addr);
        m_port = ntohs(local.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~CScriptedGVCPPeer()
    {
        stop();
        ::close(m_wake);
        ::close(m_socket);
    }

    // Ends the peer's thread: once this returns no handler runs, so that a handler may use what goes before the peer.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        const uint64_t one = 1;
        (void)::write(m_wake, &one, sizeof(one));
        m_thread.join();
    }

    CScriptedGVCPPeer(const CScriptedGVCPPeer&) = delete;
    CScriptedGVCPPeer& operator=(const CScriptedGVCPPeer&) = delete;

    uint32_t address() const { return m_address; }
    uint16_t port() const { return m_port; }

    void setHandler(Handler handler)
    {
        std::scoped_lock lock(m_mutex);
        m_handler = std::move(handler);
    }

    void send(const Bytes& bytes, uint32_t address, uint16_t port)
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(address);
        target.sin_port = htons(port);
        ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target));
    }

    void reply(const Datagram& to, const Bytes& bytes) { send(bytes, to.address, to.port); }

    std::vector<Datagram> received() const
    {
        std::scoped_lock lock(m_mutex);
        return m_received;
    }

    // Waits until count datagrams came; false at the deadline.
    bool waitForDatagrams(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_received.size() >= count; });
    }

    // An acknowledge: status, answer, the length field (the payload's size unless given) and the id.
    static Bytes ack(uint16_t status, uint16_t answer, uint16_t ackID, const Bytes& payload = {}, int length = -1)
    {
        Bytes bytes(8);
        zv::GigEVision::putUInt16(bytes.data(), status);
        zv::GigEVision::putUInt16(bytes.data() + 2, answer);
        zv::GigEVision::putUInt16(bytes.data() + 4, static_cast<uint16_t>(length < 0 ? payload.size() : length));
        zv::GigEVision::putUInt16(bytes.data() + 6, ackID);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    static uint16_t commandOf(const Datagram& datagram) { return zv::GigEVision::getUInt16(datagram.bytes.data() + 2); }
    static uint16_t requestIDOf(const Datagram& datagram)
    {
        return zv::GigEVision::getUInt16(datagram.bytes.data() + 6);
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "gvcpPeer");
        pollfd descriptors[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!m_stop) {
            if (::poll(descriptors, 2, -1) <= 0 || (descriptors[1].revents & POLLIN) != 0)
                continue;
            Datagram datagram;
            datagram.bytes.resize(2048);
            sockaddr_in sender{};
            socklen_t size = sizeof(sender);
            const ssize_t received = ::recvfrom(m_socket, datagram.bytes.data(), datagram.bytes.size(), 0,
                                                reinterpret_cast<sockaddr*>(&sender), &size);
            if (received < 0)
                continue;
            datagram.bytes.resize(static_cast<size_t>(received));
            datagram.address = ntohl(sender.sin_addr.s_addr);
            datagram.port = ntohs(sender.sin_port);
            Handler handler;
            {
                std::scoped_lock lock(m_mutex);
                m_received.push_back(datagram);
                handler = m_handler;
            }
            m_changed.notify_all();
            if (handler && datagram.bytes.size() >= 8)
                handler(*this, datagram);
        }
    }

    int m_socket = -1;
    int m_wake = -1;
    uint32_t m_address = 0;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    // Guards m_handler and m_received.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Handler m_handler;
    std::vector<Datagram> m_received;
    std::thread m_thread;
};

// The messages of a level that contain text.
inline std::vector<std::string> messagesContaining(const zv::test::CCapturingLogger& log, char level,
                                                   const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& message : log.messagesOfLevel(level)) {
        if (message.find(text) != std::string::npos)
            found.push_back(message);
    }
    return found;
}

} // namespace zvtest
