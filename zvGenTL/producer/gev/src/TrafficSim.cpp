/*
 * Sends small dummy packets at regular intervals from the sockets of registered clients to the
 * ports of their devices. A background thread waits for the interval or a wake-up and then serves
 * all clients; attaching a client also sends at once. The client table and the log writer are
 * shared under m_lock, which is held while sending. Sockets are kept as bare pointers, so a client
 * has to be detached before its socket is destroyed.
 */
#include "gev/TrafficSim.h"

#include "base/LogMsgWriter.h"
#include "osAbstraction/Socket.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr uint32_t kThreadStackBytes = 0x20000;
// Fixed site numbers of the log lines.
constexpr int kAttachSite = 76;
constexpr int kWriteAllSite = 123;
constexpr int kWriteOneSite = 141;

} // namespace

TrafficSim::TrafficSim() = default;

TrafficSim::~TrafficSim()
{
    // Stops the thread while the members it uses still exist.
    Enable(false);
}

void TrafficSim::SetLogWriter(const ILogMsgWriter* pLogWriter)
{
    std::scoped_lock lock(m_lock);
    // Only the pointer is kept, so the writer has to live until it is replaced here.
    m_pLogWriter = pLogWriter;
}

void TrafficSim::SetInterval(uint32_t intervalMs)
{
    // A changed interval wakes the thread, which sends at once and then waits with the new value
    // instead of finishing the old wait.
    if (m_intervalMs.exchange(intervalMs) != intervalMs)
        m_wakeUp.set();
}

void TrafficSim::Enable(bool enable)
{
    if (enable == m_thread.isRunning())
        return;
    if (enable) {
        // Clears the signal left by an earlier stop, which would otherwise end the new thread's
        // first wait immediately.
        m_wakeUp.reset();
        m_thread.begin(&TrafficSim::ThreadEntry, kThreadStackBytes, this, "GEV", "TrafficSim");
        return;
    }
    // The stop request precedes the wake-up so that the woken thread sees it and leaves without
    // sending. Without the wake-up it would sit out the rest of its interval.
    m_thread.requestStop();
    m_wakeUp.set();
    m_thread.end();
}

bool TrafficSim::AttachClient(const void* pClient, zv::Socket* pSocket, uint32_t deviceAddress,
                              const std::vector<uint16_t>& ports)
{
    std::scoped_lock lock(m_lock);
    if (pClient == nullptr || pSocket == nullptr) {
        if (m_pLogWriter != nullptr)
            m_pLogWriter->writeError("%s(%d): Cannot register client. At least one pointer is invalid(pClient: 0x%p, "
                                     "pSocket: 0x%p).\n",
                                     "AttachClient", kAttachSite, pClient, static_cast<const void*>(pSocket));
        return false;
    }
    // Attaching the same client again replaces its record. A failed first send is logged but does
    // not change the return value.
    ClientRecord& record = m_clients[pClient];
    record = ClientRecord{pSocket, deviceAddress, ports};
    WriteToClientSockets(record);
    return true;
}

bool TrafficSim::AttachClient(const void* pClient, zv::Socket* pSocket, uint32_t deviceAddress, uint16_t port)
{
    return AttachClient(pClient, pSocket, deviceAddress, std::vector<uint16_t>{port});
}

// Waits for a running send pass, because that holds m_lock; after the return this class no longer
// uses the client's socket. Returns false for an unknown client.
bool TrafficSim::DetachClient(const void* pClient)
{
    std::scoped_lock lock(m_lock);
    return m_clients.erase(pClient) != 0;
}

size_t TrafficSim::GetClientCount() const
{
    std::scoped_lock lock(m_lock);
    return m_clients.size();
}

void TrafficSim::WriteToClientSocket(zv::Socket& socket, uint32_t deviceAddress, uint16_t port)
{
    // Takes the lock itself, unlike WriteToClientSockets, whose callers already hold it.
    std::scoped_lock lock(m_lock);
    int result = 0;
    if (!socket.sendTo(deviceAddress, port, m_dummyData, static_cast<int>(kDummyDataBytes), &result) &&
        m_pLogWriter != nullptr)
        m_pLogWriter->writeError("%s(%d): Failed to send dummy data from %s(%d) to client %s(%d), result: %d.\n",
                                 "WriteToClientSocket", kWriteOneSite,
                                 zv::ipv4ToString(socket.getLocalAddress()).c_str(), socket.getLocalPort(),
                                 zv::ipv4ToString(deviceAddress).c_str(), port, result);
}

void TrafficSim::WriteToClientSockets(const ClientRecord& record)
{
    for (const uint16_t port : record.ports) {
        int result = 0;
        // A failure on one port is logged if there is a writer, and the remaining ports are still
        // served.
        if (record.pSocket->sendTo(record.deviceAddress, port, m_dummyData, static_cast<int>(kDummyDataBytes),
                                   &result) ||
            m_pLogWriter == nullptr)
            continue;
        m_pLogWriter->writeError(
            "%s(%d): Failed to send dummy data from %s(%d) to client %s(%d), result: %d.\n", "WriteToClientSockets",
            kWriteAllSite, zv::ipv4ToString(record.pSocket->getLocalAddress()).c_str(), record.pSocket->getLocalPort(),
            zv::ipv4ToString(record.deviceAddress).c_str(), port, result);
    }
}

void TrafficSim::WriteToAllClients()
{
    std::scoped_lock lock(m_lock);
    for (const auto& [pClient, record] : m_clients)
        WriteToClientSockets(record);
}

void* TrafficSim::ThreadEntry(void* pTrafficSim)
{
    static_cast<TrafficSim*>(pTrafficSim)->Run();
    return nullptr;
}

void TrafficSim::Run()
{
    while (m_thread.isRunning()) {
        // The lower bound keeps an interval of 0 from turning the loop into a busy one.
        const unsigned result = m_wakeUp.waitFor(std::max(m_intervalMs.load(), kShortestIntervalMs));
        // A timeout means a regular send. A signal leads to a send only if the thread is to go on,
        // and other wait results send nothing.
        if (result == zv::kWaitTimeout || (result == zv::kWaitSignalled && m_thread.isRunning()))
            WriteToAllClients();
    }
}
