#pragma once

#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CThread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class ILogMsgWriter;

namespace zv {
class Socket;
}

// Keeps host firewalls open for the datagrams that GigE Vision devices send from their own source ports: every
// registered receiver socket sends a 16-byte dummy datagram to each of its device's source ports at registration
// and then every interval from the thread "TrafficSim". Attach, detach, single sends and settings run on any
// thread; every send runs under the client lock, so a receiver that returned from DetachClient is never used again.
class TrafficSim
{
public:
    static constexpr uint32_t kDefaultIntervalMs = 30000;
    // Intervals below this are waited as this.
    static constexpr uint32_t kShortestIntervalMs = 200;
    static constexpr size_t kDummyDataBytes = 16;

    TrafficSim();
    // Stops the thread as Enable(false) does.
    ~TrafficSim();
    TrafficSim(const TrafficSim&) = delete;
    TrafficSim& operator=(const TrafficSim&) = delete;

    // pLogWriter is borrowed and may be null (nothing is logged then).
    void SetLogWriter(const ILogMsgWriter* pLogWriter);
    // A new interval wakes the thread, which sends to every client at once and then waits the new period.
    void SetInterval(uint32_t intervalMs);
    uint32_t GetInterval() const { return m_intervalMs.load(); }
    // Starts the thread when it is not running, or stops and joins it; anything else does nothing.
    void Enable(bool enable);
    bool IsEnabled() const { return m_thread.isRunning(); }

    // Registers (or, for a known key, replaces) the receiver socket of pClient (borrowed until DetachClient) with
    // the device's host-order address and source ports, and sends its dummy datagrams at once. False, logged and
    // nothing stored when the key or the socket is null.
    bool AttachClient(const void* pClient, zv::Socket* pSocket, uint32_t deviceAddress,
                      const std::vector<uint16_t>& ports);
    bool AttachClient(const void* pClient, zv::Socket* pSocket, uint32_t deviceAddress, uint16_t port);
    // False when the key is not registered.
    bool DetachClient(const void* pClient);
    // One dummy datagram from socket to the host-order address and port; failures are logged.
    void WriteToClientSocket(zv::Socket& socket, uint32_t deviceAddress, uint16_t port);
    size_t GetClientCount() const;

private:
    struct ClientRecord
    {
        zv::Socket* pSocket;
        uint32_t deviceAddress;
        std::vector<uint16_t> ports;
    };

    static void* ThreadEntry(void* pTrafficSim);
    void Run();
    // With m_lock held.
    void WriteToClientSockets(const ClientRecord& record);
    void WriteToAllClients();

    // Guards m_clients and m_pLogWriter (recursive).
    mutable zv::CCriticalSection m_lock;
    std::map<const void*, ClientRecord> m_clients;
    std::atomic<uint32_t> m_intervalMs{kDefaultIntervalMs};
    zv::CThread m_thread;
    zv::CEvent m_wakeUp;
    const ILogMsgWriter* m_pLogWriter = nullptr;
    const uint8_t m_dummyData[kDummyDataBytes] = {};
};
