#pragma once

#include "scriptedGVCPPeer.h"

#include "gentlcommon/gvcpPackets.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gevtest {

using zvtest::Bytes;
using zvtest::CScriptedGVCPPeer;
using zvtest::Datagram;
using zvtest::messagesContaining;

inline constexpr uint16_t kDiscoveryCmd = 0x0002;
inline constexpr uint16_t kReadRegCmd = 0x0080;
inline constexpr uint16_t kWriteRegCmd = 0x0082;
inline constexpr uint16_t kReadMemCmd = 0x0084;
inline constexpr uint16_t kWriteMemCmd = 0x0086;
inline constexpr uint16_t kForceIPCmd = 0x0004;
inline constexpr uint16_t kEventCmd = 0x00C0;
inline constexpr uint16_t kActionCmd = 0x0100;

// One command the peer received: its code, the addresses it names (READREG: every address; WRITEREG: every
// address, with the values; READMEM and WRITEMEM: the address) and the byte count of a memory command.
struct LoggedCommand
{
    uint16_t command = 0;
    std::vector<uint32_t> addresses;
    std::vector<uint32_t> values;
    uint32_t count = 0;
    Bytes data;
    uint16_t requestID = 0;
    uint8_t flags = 0;
};

// A GigE Vision device of the tests' own on a loopback address: a 64 KiB bootstrap memory (registers big endian),
// a status or silence per address, a discovery answer, ACTION and FORCEIP answers (a successful FORCEIP moves the
// device to the new address, same port), EVENT packets to the message channel registers and a log of every command.
// Threads: the peer's.
class CGEVDevicePeer
{
public:
    static constexpr uint32_t kMemoryBytes = 0x10000;

    explicit CGEVDevicePeer(const char* address = "127.0.0.1")
        : m_memory(kMemoryBytes), m_pPeer(std::make_unique<CScriptedGVCPPeer>(address))
    {
        setRegister(0x0000, 0x00010002); // spec version 1.2
        setRegister(0x0600, 1);
        setRegister(0x093C, 0);
        setRegister(0x0940, 125000000);
        setRegister(0x0904, 1);
        setRegister(0x0934, 0x00000002); // WRITEMEM
        setRegister(0x0938, 3000);       // heartbeat timeout (ms)
        m_serial = "PEER01";
        m_model = "Peer";
        m_mac = 0x020000ABCDEFull;
        m_currentIP = m_pPeer->address();
        m_pPeer->setHandler([this](CScriptedGVCPPeer& peer, const Datagram& datagram) { handle(peer, datagram); });
    }

    ~CGEVDevicePeer()
    {
        {
            std::scoped_lock lock(m_mutex);
            m_stopDeferred = true;
        }
        m_deferredChanged.notify_all();
        m_deferredThread.join();
        std::vector<std::unique_ptr<CScriptedGVCPPeer>> gone;
        {
            std::scoped_lock lock(m_mutex);
            gone = std::move(m_formerPeers);
            gone.push_back(std::move(m_pPeer));
        }
        // Their threads end before the state they use.
        gone.clear();
    }

    uint32_t address() const
    {
        std::scoped_lock lock(m_mutex);
        return m_pPeer->address();
    }
    uint16_t port() const
    {
        std::scoped_lock lock(m_mutex);
        return m_pPeer->port();
    }
    // The device answers from address (dotted) on port (0: any) from now on, with its discovery IP following; the
    // former socket stays silent.
    void moveTo(const char* address, uint16_t port = 0)
    {
        std::scoped_lock lock(m_mutex);
        moveLocked(address, port);
    }
    // ACTION acknowledges carry this status; 0xFFFF answers none.
    void setActionStatus(uint16_t status)
    {
        std::scoped_lock lock(m_mutex);
        m_actionStatus = status;
    }
    // FORCEIP acknowledges carry this status (0 moves the device); 0xFFFF answers none.
    void setForceIPStatus(uint16_t status)
    {
        std::scoped_lock lock(m_mutex);
        m_forceIPStatus = status;
    }
    void setIPConfiguration(uint32_t options, uint32_t current)
    {
        std::scoped_lock lock(m_mutex);
        m_ipConfigOptions = options;
        m_ipConfigCurrent = current;
    }
    // An EVENT command with the identifier and data after the 16 bytes of its fixed part, to the message channel
    // that MCDA and MCP name.
    void sendEvent(uint16_t identifier, const Bytes& data = {})
    {
        std::scoped_lock lock(m_mutex);
        Bytes payload(8);
        zv::GigEVision::putUInt16(payload.data() + 2, identifier);
        payload.insert(payload.end(), data.begin(), data.end());
        Bytes packet(8);
        packet[0] = 0x42;
        packet[1] = 0x01;
        zv::GigEVision::putUInt16(packet.data() + 2, kEventCmd);
        zv::GigEVision::putUInt16(packet.data() + 4, static_cast<uint16_t>(payload.size()));
        zv::GigEVision::putUInt16(packet.data() + 6, ++m_eventID);
        packet.insert(packet.end(), payload.begin(), payload.end());
        m_pPeer->send(packet, zv::GigEVision::getUInt32(&m_memory.at(0x0B10)),
                      static_cast<uint16_t>(zv::GigEVision::getUInt32(&m_memory.at(0x0B00))));
    }

    void setRegister(uint32_t address, uint32_t value)
    {
        std::scoped_lock lock(m_mutex);
        zv::GigEVision::putUInt32(&m_memory.at(address), value);
    }
    // A register beyond the bootstrap memory, for READREG only.
    void setHighRegister(uint32_t address, uint32_t value)
    {
        std::scoped_lock lock(m_mutex);
        m_highRegisters[address] = value;
    }
    // What the last WRITEMEM at an address beyond the bootstrap memory wrote there; empty when none did.
    Bytes highMemory(uint32_t address) const
    {
        std::scoped_lock lock(m_mutex);
        const auto found = m_highMemory.find(address);
        return found == m_highMemory.end() ? Bytes() : found->second;
    }
    uint32_t getRegister(uint32_t address) const
    {
        std::scoped_lock lock(m_mutex);
        return zv::GigEVision::getUInt32(&m_memory.at(address));
    }
    Bytes memory(uint32_t address, size_t count) const
    {
        std::scoped_lock lock(m_mutex);
        return Bytes(m_memory.begin() + address, m_memory.begin() + address + static_cast<std::ptrdiff_t>(count));
    }
    // Commands naming this address (as their first) answer with status, or not at all for 0xFFFF.
    void setStatus(uint32_t address, uint16_t status)
    {
        std::scoped_lock lock(m_mutex);
        m_statuses[address] = status;
    }
    // Commands naming this address (as their first) are answered after delay, from another thread: the device goes
    // on answering other commands meanwhile.
    void setAnswerDelay(uint32_t address, std::chrono::milliseconds delay)
    {
        std::scoped_lock lock(m_mutex);
        m_answerDelays[address] = delay;
    }
    // READREGs naming this address are answered with status 0 and two bytes only.
    void setShortAnswer(uint32_t address)
    {
        std::scoped_lock lock(m_mutex);
        m_shortAnswers.insert(address);
    }
    // Commands naming this address are answered with nothing but PENDING_ACKs asking for 100 ms, one every 50 ms,
    // until the next command comes.
    void setPendingStorm(uint32_t address)
    {
        std::scoped_lock lock(m_mutex);
        m_stormAddresses.insert(address);
    }
    // Status of write commands to this address only.
    void setWriteStatus(uint32_t address, uint16_t status)
    {
        std::scoped_lock lock(m_mutex);
        m_writeStatuses[address] = status;
    }
    // WRITEREGs of more than one register are answered with this status and write nothing (0: accepted).
    void rejectConcatenatedWrites(uint16_t status)
    {
        std::scoped_lock lock(m_mutex);
        m_concatenatedWriteStatus = status;
    }
    // A concatenated READREG is answered with status 0 and the first value only.
    void answerConcatenatedReadsWithOneValue(bool one)
    {
        std::scoped_lock lock(m_mutex);
        m_oneValueOnly = one;
    }
    void setDiscovery(const std::string& serial, const std::string& model, uint64_t mac, uint32_t currentIP,
                      const std::string& manufacturerInfo = {})
    {
        std::scoped_lock lock(m_mutex);
        m_serial = serial;
        m_model = model;
        m_mac = mac;
        m_currentIP = currentIP;
        m_manufacturerInfo = manufacturerInfo;
    }
    void setVendor(const std::string& vendor)
    {
        std::scoped_lock lock(m_mutex);
        m_vendor = vendor;
    }
    void setUserName(const std::string& name)
    {
        std::scoped_lock lock(m_mutex);
        m_userName = name;
    }
    // Runs on the peer's thread after each register a WRITEREG stored, with a reader of the peer's registers; it
    // must not call the peer.
    using WriteHook = std::function<void(uint32_t address, uint32_t value, const std::function<uint32_t(uint32_t)>&)>;
    void setWriteHook(WriteHook hook)
    {
        std::scoped_lock lock(m_mutex);
        m_writeHook = std::move(hook);
    }

    // Runs on the peer's thread for each command without an answer of its own (PACKETRESEND and others), after
    // it was logged; it must not call the peer.
    using CommandHook = std::function<void(const LoggedCommand&)>;
    void setCommandHook(CommandHook hook)
    {
        std::scoped_lock lock(m_mutex);
        m_commandHook = std::move(hook);
    }

    // Runs before each discovery answer on the peer's thread, with the peer's lock held: a test holds answers back
    // with it. It must return within a bound.
    using DiscoveryGate = std::function<void()>;
    void setDiscoveryGate(DiscoveryGate gate)
    {
        std::scoped_lock lock(m_mutex);
        m_discoveryGate = std::move(gate);
    }
    void setAnswersDiscovery(bool answers)
    {
        std::scoped_lock lock(m_mutex);
        m_answersDiscovery = answers;
    }
    std::vector<LoggedCommand> commands() const
    {
        std::scoped_lock lock(m_mutex);
        return m_commands;
    }
    // The commands other than discovery.
    std::vector<LoggedCommand> controlCommands() const
    {
        std::vector<LoggedCommand> found;
        for (const LoggedCommand& command : commands()) {
            if (command.command != kDiscoveryCmd)
                found.push_back(command);
        }
        return found;
    }
    void clearCommands()
    {
        std::scoped_lock lock(m_mutex);
        m_commands.clear();
    }

private:
    void handle(CScriptedGVCPPeer& peer, const Datagram& datagram)
    {
        const uint8_t* pBytes = datagram.bytes.data();
        const size_t size = datagram.bytes.size();
        const uint16_t command = CScriptedGVCPPeer::commandOf(datagram);
        const uint16_t id = CScriptedGVCPPeer::requestIDOf(datagram);
        const uint8_t* pPayload = pBytes + 8;
        const size_t payload = size - 8;
        Bytes answer;
        std::scoped_lock lock(m_mutex);
        if (&peer != m_pPeer.get())
            return;
        ++m_commandGeneration;
        LoggedCommand logged;
        logged.command = command;
        logged.requestID = id;
        logged.flags = pBytes[1];
        uint16_t status = 0;
        switch (command) {
        case kDiscoveryCmd: {
            m_commands.push_back(logged);
            if (!m_answersDiscovery)
                return;
            if (m_discoveryGate)
                m_discoveryGate();
            peer.reply(datagram, CScriptedGVCPPeer::ack(0, 0x0003, id, discoveryPayload()));
            return;
        }
        case kReadRegCmd: {
            for (size_t i = 0; i + 4 <= payload; i += 4)
                logged.addresses.push_back(zv::GigEVision::getUInt32(pPayload + i));
            m_commands.push_back(logged);
            if (logged.addresses.empty() || (status = statusOf(logged.addresses[0], false)) == 0xFFFF)
                return;
            Bytes values;
            if (status == 0) {
                const size_t count = m_oneValueOnly ? 1 : logged.addresses.size();
                for (size_t i = 0; i < count; ++i) {
                    const uint32_t address = logged.addresses[i];
                    const auto high = m_highRegisters.find(address);
                    if (high != m_highRegisters.end()) {
                        uint8_t word[4];
                        zv::GigEVision::putUInt32(word, high->second);
                        values.insert(values.end(), word, word + 4);
                        continue;
                    }
                    values.insert(values.end(), m_memory.begin() + (address % kMemoryBytes),
                                  m_memory.begin() + (address % kMemoryBytes) + 4);
                }
            }
            if (m_shortAnswers.count(logged.addresses[0]) != 0)
                values.resize(2);
            answer = CScriptedGVCPPeer::ack(status, 0x0081, id, values);
            break;
        }
        case kWriteRegCmd: {
            for (size_t i = 0; i + 8 <= payload; i += 8) {
                logged.addresses.push_back(zv::GigEVision::getUInt32(pPayload + i));
                logged.values.push_back(zv::GigEVision::getUInt32(pPayload + i + 4));
            }
            m_commands.push_back(logged);
            if (logged.addresses.empty() || (status = statusOf(logged.addresses[0], true)) == 0xFFFF)
                return;
            if (status == 0 && logged.addresses.size() > 1)
                status = m_concatenatedWriteStatus;
            if (status == 0) {
                for (size_t i = 0; i < logged.addresses.size(); ++i)
                    zv::GigEVision::putUInt32(&m_memory.at(logged.addresses[i] % kMemoryBytes), logged.values[i]);
                if (m_writeHook) {
                    const auto read = [this](uint32_t address) {
                        return zv::GigEVision::getUInt32(&m_memory.at(address % kMemoryBytes));
                    };
                    for (size_t i = 0; i < logged.addresses.size(); ++i)
                        m_writeHook(logged.addresses[i], logged.values[i], read);
                }
            }
            Bytes index(4);
            zv::GigEVision::putUInt16(index.data() + 2, static_cast<uint16_t>(logged.addresses.size()));
            answer = CScriptedGVCPPeer::ack(status, 0x0083, id, index);
            break;
        }
        case kReadMemCmd: {
            if (payload < 8)
                return;
            const uint32_t address = zv::GigEVision::getUInt32(pPayload);
            logged.addresses.push_back(address);
            logged.count = zv::GigEVision::getUInt16(pPayload + 6);
            m_commands.push_back(logged);
            if ((status = statusOf(address, false)) == 0xFFFF)
                return;
            Bytes data(4);
            zv::GigEVision::putUInt32(data.data(), address);
            if (status == 0 && address + logged.count <= kMemoryBytes)
                data.insert(data.end(), m_memory.begin() + address, m_memory.begin() + address + logged.count);
            answer = CScriptedGVCPPeer::ack(status, 0x0085, id, data);
            break;
        }
        case kWriteMemCmd: {
            if (payload < 4)
                return;
            const uint32_t address = zv::GigEVision::getUInt32(pPayload);
            logged.addresses.push_back(address);
            logged.count = static_cast<uint32_t>(payload - 4);
            logged.data.assign(pPayload + 4, pPayload + payload);
            m_commands.push_back(logged);
            if ((status = statusOf(address, true)) == 0xFFFF)
                return;
            if (status == 0 && address + logged.count <= kMemoryBytes)
                std::memcpy(&m_memory[address], pPayload + 4, logged.count);
            else if (status == 0 && address >= kMemoryBytes)
                m_highMemory[address] = logged.data;
            Bytes index(4);
            zv::GigEVision::putUInt16(index.data() + 2, static_cast<uint16_t>(logged.count));
            answer = CScriptedGVCPPeer::ack(status, 0x0087, id, index);
            break;
        }
        case kActionCmd: {
            for (size_t i = 0; i + 4 <= payload; i += 4)
                logged.values.push_back(zv::GigEVision::getUInt32(pPayload + i));
            m_commands.push_back(logged);
            if ((logged.flags & 0x01) == 0 || m_actionStatus == 0xFFFF)
                return;
            answer = CScriptedGVCPPeer::ack(m_actionStatus, kActionCmd + 1, id);
            break;
        }
        case kForceIPCmd: {
            if (payload < 56)
                return;
            logged.values = {zv::GigEVision::getUInt32(pPayload + 20), zv::GigEVision::getUInt32(pPayload + 36),
                             zv::GigEVision::getUInt32(pPayload + 52)};
            m_commands.push_back(logged);
            const uint64_t mac =
                (uint64_t{zv::GigEVision::getUInt16(pPayload + 2)} << 32) | zv::GigEVision::getUInt32(pPayload + 4);
            if (mac != m_mac || m_forceIPStatus == 0xFFFF)
                return;
            // As a device does, it has its new address before it acknowledges: a command sent there at once is
            // answered. The acknowledge leaves by the former socket, which stays open.
            if (m_forceIPStatus == 0) {
                char text[INET_ADDRSTRLEN] = {};
                const uint32_t target = htonl(logged.values[0]);
                ::inet_ntop(AF_INET, &target, text, sizeof(text));
                moveLocked(text, peer.port());
            }
            peer.reply(datagram, CScriptedGVCPPeer::ack(m_forceIPStatus, kForceIPCmd + 1, id));
            return;
        }
        default:
            // PACKETRESEND and others: the payload as sent.
            logged.data.assign(pPayload, pPayload + payload);
            m_commands.push_back(logged);
            if (m_commandHook)
                m_commandHook(logged);
            return;
        }
        const uint32_t first = logged.addresses.empty() ? 0xFFFFFFFF : logged.addresses[0];
        if (m_stormAddresses.count(first) != 0) {
            Bytes pending(4);
            zv::GigEVision::putUInt16(pending.data() + 2, 100);
            deferLocked(std::chrono::milliseconds(0), CScriptedGVCPPeer::ack(0, 0x0089, id, pending), datagram, true);
            return;
        }
        const auto delay = m_answerDelays.find(first);
        if (delay != m_answerDelays.end()) {
            deferLocked(delay->second, answer, datagram, false);
            return;
        }
        peer.reply(datagram, answer);
    }

    // Lock held. A storm entry is sent again every 50 ms while no other command came.
    void deferLocked(std::chrono::milliseconds delay, const Bytes& bytes, const Datagram& to, bool storm)
    {
        m_deferred.emplace(std::chrono::steady_clock::now() + delay,
                           Deferred{bytes, to, storm ? m_commandGeneration : 0});
        m_deferredChanged.notify_all();
    }

    void runDeferred()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopDeferred) {
            if (m_deferred.empty()) {
                m_deferredChanged.wait(lock);
                continue;
            }
            const auto due = m_deferred.begin()->first;
            if (std::chrono::steady_clock::now() < due) {
                m_deferredChanged.wait_until(lock, due);
                continue;
            }
            const Deferred entry = m_deferred.begin()->second;
            m_deferred.erase(m_deferred.begin());
            if (entry.stormGeneration != 0 && entry.stormGeneration != m_commandGeneration)
                continue;
            m_pPeer->reply(entry.to, entry.bytes);
            if (entry.stormGeneration != 0)
                m_deferred.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(50), entry);
        }
    }

    // Lock held. The former socket is kept (its thread may be the caller) and ignored from now on.
    void moveLocked(const char* address, uint16_t port)
    {
        auto pMoved = std::make_unique<CScriptedGVCPPeer>(address, port);
        pMoved->setHandler([this](CScriptedGVCPPeer& peer, const Datagram& datagram) { handle(peer, datagram); });
        m_currentIP = pMoved->address();
        m_formerPeers.push_back(std::move(m_pPeer));
        m_pPeer = std::move(pMoved);
    }

    uint16_t statusOf(uint32_t address, bool write) const
    {
        if (write) {
            const auto entry = m_writeStatuses.find(address);
            if (entry != m_writeStatuses.end())
                return entry->second;
        }
        const auto entry = m_statuses.find(address);
        return entry == m_statuses.end() ? 0 : entry->second;
    }

    Bytes discoveryPayload() const
    {
        Bytes payload(248);
        uint8_t* p = payload.data();
        zv::GigEVision::putUInt16(p + 0, static_cast<uint16_t>(zv::GigEVision::getUInt32(&m_memory[0]) >> 16));
        zv::GigEVision::putUInt16(p + 2, static_cast<uint16_t>(zv::GigEVision::getUInt32(&m_memory[0])));
        zv::GigEVision::putUInt16(p + 10, static_cast<uint16_t>(m_mac >> 32));
        zv::GigEVision::putUInt32(p + 12, static_cast<uint32_t>(m_mac));
        zv::GigEVision::putUInt32(p + 16, m_ipConfigOptions);
        zv::GigEVision::putUInt32(p + 20, m_ipConfigCurrent);
        zv::GigEVision::putUInt32(p + 36, m_currentIP);
        zv::GigEVision::putUInt32(p + 52, 0xFF000000);
        const auto text = [p](size_t offset, size_t field, const std::string& value) {
            std::memcpy(p + offset, value.data(), std::min(field, value.size()));
        };
        text(72, 32, m_vendor);
        text(104, 32, m_model);
        text(136, 32, "1.0");
        text(168, 48, m_manufacturerInfo);
        text(216, 16, m_serial);
        text(232, 16, m_userName);
        return payload;
    }

    // Guards everything below and the peer's replies.
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_memory;
    std::map<uint32_t, uint32_t> m_highRegisters;
    std::map<uint32_t, Bytes> m_highMemory;
    std::map<uint32_t, uint16_t> m_statuses;
    std::map<uint32_t, uint16_t> m_writeStatuses;
    bool m_oneValueOnly = false;
    uint16_t m_concatenatedWriteStatus = 0;
    bool m_answersDiscovery = true;
    DiscoveryGate m_discoveryGate;
    WriteHook m_writeHook;
    CommandHook m_commandHook;
    std::string m_serial;
    std::string m_vendor = "PeerMaker";
    std::string m_model;
    uint64_t m_mac = 0;
    uint32_t m_currentIP = 0;
    std::string m_manufacturerInfo;
    std::string m_userName;
    std::vector<LoggedCommand> m_commands;
    uint16_t m_actionStatus = 0;
    uint16_t m_forceIPStatus = 0;
    uint32_t m_ipConfigOptions = 0;
    uint32_t m_ipConfigCurrent = 0;
    uint16_t m_eventID = 0;
    std::map<uint32_t, std::chrono::milliseconds> m_answerDelays;
    std::set<uint32_t> m_stormAddresses;
    std::set<uint32_t> m_shortAnswers;
    // Counts the commands; a storm answers only the latest.
    uint64_t m_commandGeneration = 0;
    struct Deferred
    {
        Bytes bytes;
        Datagram to;
        // 0: a single answer.
        uint64_t stormGeneration;
    };
    std::multimap<std::chrono::steady_clock::time_point, Deferred> m_deferred;
    std::condition_variable m_deferredChanged;
    bool m_stopDeferred = false;
    // The sockets answering now and before a move; the destructor ends their threads first.
    std::unique_ptr<CScriptedGVCPPeer> m_pPeer;
    std::vector<std::unique_ptr<CScriptedGVCPPeer>> m_formerPeers;
    // Sends the deferred answers; started last, ended first.
    std::thread m_deferredThread{[this] { runDeferred(); }};
};

} // namespace gevtest
