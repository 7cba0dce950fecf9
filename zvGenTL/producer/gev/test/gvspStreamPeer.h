#pragma once

#include "gevDevicePeer.h"
#include "gvspSender.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace gevtest {

inline constexpr uint16_t kPacketResendCmd = 0x0040;

// One PACKETRESEND as the device read it.
struct ResendRequest
{
    uint64_t blockId = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    uint8_t flags = 0;
    bool operator==(const ResendRequest&) const = default;
};

inline ResendRequest parseResendRequest(const LoggedCommand& command)
{
    const uint8_t* p = command.data.data();
    ResendRequest request{};
    request.flags = command.flags;
    if ((command.flags & 0x10) != 0 && command.data.size() >= 20) {
        request.first = zv::GigEVision::getUInt32(p + 4);
        request.last = zv::GigEVision::getUInt32(p + 8);
        request.blockId = (uint64_t{zv::GigEVision::getUInt32(p + 12)} << 32) | zv::GigEVision::getUInt32(p + 16);
    } else if (command.data.size() >= 12) {
        request.blockId = zv::GigEVision::getUInt16(p + 2);
        request.first = zv::GigEVision::getUInt32(p + 4) & 0xFFFFFF;
        request.last = zv::GigEVision::getUInt32(p + 8) & 0xFFFFFF;
    }
    return request;
}

// The stream side of the scripted device with PACKETRESEND: it sends blocks through a seeded lossy network (drops,
// moves by up to a few places, duplicates), keeps the packets of its last few blocks and answers each PACKETRESEND
// that reaches the device's GVCP port at once: a packet it still has goes out again with status 0x0100, one that is
// gone (an older block, or never sent) as a header with status 0x800C. Resent packets are not dropped.
// Threads: the test's for sending, the GVCP peer's for the answers.
class CGVSPStreamPeer
{
public:
    struct Network
    {
        uint32_t seed = 1;
        // Of every packet, in percent.
        int dropPercent = 0;
        int movePercent = 0;
        size_t maxMove = 8;
        int duplicatePercent = 0;
    };

    // What the network did to the packets sent so far.
    struct Record
    {
        std::set<std::pair<uint64_t, uint32_t>> dropped;
        size_t moved = 0;
        // Packets that arrived after a higher ID of their block had come: the receiver finds them missing first.
        size_t cameLate = 0;
        size_t duplicated = 0;
        size_t resent = 0;
        size_t unavailable = 0;
        // The longest time between two packets of a block beyond the pauses asked for: a sender held up longer
        // than the receiver's response timeout gives it cause to ask for packets that were only late.
        std::chrono::microseconds longestStall{0};
    };

    CGVSPStreamPeer(CGEVDevicePeer& device, size_t historyBlocks)
        : m_device(device), m_historyBlocks(historyBlocks), m_random(1)
    {
        m_device.setCommandHook([this](const LoggedCommand& command) {
            if (command.command == kPacketResendCmd)
                answer(parseResendRequest(command));
        });
    }
    ~CGVSPStreamPeer() { m_device.setCommandHook({}); }
    CGVSPStreamPeer(const CGVSPStreamPeer&) = delete;
    CGVSPStreamPeer& operator=(const CGVSPStreamPeer&) = delete;

    void setHostPort(uint16_t port)
    {
        std::scoped_lock lock(m_mutex);
        m_hostPort = port;
    }
    void setNetwork(const Network& network)
    {
        std::scoped_lock lock(m_mutex);
        m_network = network;
        m_random.seed(network.seed);
    }
    void setAnswering(bool answering)
    {
        std::scoped_lock lock(m_mutex);
        m_answering = answering;
    }
    Record record() const
    {
        std::scoped_lock lock(m_mutex);
        return m_record;
    }
    uint16_t port() const { return m_sender.port(); }

    // Every PACKETRESEND the device got, in order.
    std::vector<ResendRequest> requests() const
    {
        std::vector<ResendRequest> found;
        for (const LoggedCommand& command : m_device.commands())
            if (command.command == kPacketResendCmd)
                found.push_back(parseResendRequest(command));
        return found;
    }
    // How often each (block, ID) was asked for.
    std::map<std::pair<uint64_t, uint32_t>, size_t> requestedIds() const
    {
        std::map<std::pair<uint64_t, uint32_t>, size_t> counts;
        for (const ResendRequest& request : requests())
            for (uint64_t id = request.first; id <= request.last; ++id)
                ++counts[{request.blockId, static_cast<uint32_t>(id)}];
        return counts;
    }

    // Sends a block (packet i has ID i) through the network, the IDs of skip dropped as well; after every
    // packetsPerPause packets (0: never) the sender pauses for a while, as a paced device link would.
    void sendBlock(uint64_t blockId, std::vector<GVSPBytes> packets, const std::set<uint32_t>& skip = {},
                   size_t packetsPerPause = 0, std::chrono::microseconds pause = std::chrono::microseconds(1000))
    {
        std::vector<uint32_t> order(packets.size());
        std::vector<uint32_t> burst;
        {
            std::scoped_lock lock(m_mutex);
            for (uint32_t id = 0; id < order.size(); ++id)
                order[id] = id;
            std::uniform_int_distribution<int> percent(0, 99);
            std::uniform_int_distribution<size_t> places(1, std::max<size_t>(1, m_network.maxMove));
            for (size_t i = 0; i + 1 < order.size(); ++i) {
                if (percent(m_random) < m_network.movePercent) {
                    const size_t to = std::min(order.size() - 1, i + places(m_random));
                    std::rotate(order.begin() + static_cast<std::ptrdiff_t>(i),
                                order.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                order.begin() + static_cast<std::ptrdiff_t>(to) + 1);
                    ++m_record.moved;
                }
            }
            uint32_t highest = 0;
            bool any = false;
            for (uint32_t id : order) {
                const int roll = percent(m_random);
                if (roll < m_network.dropPercent || skip.count(id) != 0) {
                    m_record.dropped.insert({blockId, id});
                    continue;
                }
                if (any && id < highest)
                    ++m_record.cameLate;
                highest = any ? std::max(highest, id) : id;
                any = true;
                burst.push_back(id);
                // Not for the last packet: its copy would come after the block was delivered.
                if (roll < m_network.dropPercent + m_network.duplicatePercent && id != order.back()) {
                    burst.push_back(id);
                    ++m_record.duplicated;
                }
            }
        }
        const uint16_t hostPort = currentHostPort();
        // Kept before they leave: an answer may come before the last one is out.
        std::vector<GVSPBytes> outgoing;
        outgoing.reserve(burst.size());
        for (uint32_t id : burst)
            outgoing.push_back(packets[id]);
        {
            std::scoped_lock lock(m_mutex);
            remember(blockId, std::move(packets));
        }
        std::chrono::microseconds longest{0};
        auto last = std::chrono::steady_clock::now();
        for (size_t i = 0; i < outgoing.size(); ++i) {
            m_sender.send(hostPort, outgoing[i]);
            bool paused = false;
            if (packetsPerPause != 0 && (i + 1) % packetsPerPause == 0) {
                std::this_thread::sleep_for(pause);
                paused = true;
            }
            const auto now = std::chrono::steady_clock::now();
            auto gap = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
            if (paused)
                gap -= std::min(gap, pause);
            longest = std::max(longest, gap);
            last = now;
        }
        std::scoped_lock lock(m_mutex);
        m_record.longestStall = std::max(m_record.longestStall, longest);
    }

private:
    uint16_t currentHostPort() const
    {
        std::scoped_lock lock(m_mutex);
        return m_hostPort;
    }

    // Lock held.
    void remember(uint64_t blockId, std::vector<GVSPBytes> packets)
    {
        m_blocks.push_back(blockId);
        for (uint32_t id = 0; id < packets.size(); ++id)
            m_history[{blockId, id}] = std::move(packets[id]);
        while (m_blocks.size() > m_historyBlocks) {
            const uint64_t gone = m_blocks.front();
            m_blocks.pop_front();
            m_history.erase(m_history.lower_bound({gone, 0}), m_history.upper_bound({gone, 0xFFFFFFFF}));
        }
    }

    void answer(const ResendRequest& request)
    {
        std::scoped_lock lock(m_mutex);
        if (!m_answering || request.first > request.last)
            return;
        const bool extended = (request.flags & 0x10) != 0;
        for (uint64_t id = request.first; id <= request.last; ++id) {
            const GVSPBytes* pPacket = nullptr;
            uint64_t blockId = request.blockId;
            for (const uint64_t kept : m_blocks) {
                const bool same = extended ? kept == request.blockId : (kept & 0xFFFF) == request.blockId;
                const auto found = m_history.find({kept, static_cast<uint32_t>(id)});
                if (same && found != m_history.end()) {
                    pPacket = &found->second;
                    blockId = kept;
                }
            }
            if (pPacket != nullptr) {
                GVSPBytes packet = *pPacket;
                packet[0] = 0x01;
                packet[1] = 0x00;
                m_sender.send(m_hostPort, packet);
                ++m_record.resent;
                continue;
            }
            GVSPBlock block;
            block.blockId = blockId;
            block.extended = extended;
            GVSPBytes unavailable = gvspHeader(block, 3, static_cast<uint32_t>(id));
            unavailable[0] = 0x80;
            unavailable[1] = 0x0C;
            m_sender.send(m_hostPort, unavailable);
            ++m_record.unavailable;
        }
    }

    CGEVDevicePeer& m_device;
    const size_t m_historyBlocks;
    CGVSPSender m_sender;
    mutable std::mutex m_mutex;
    uint16_t m_hostPort = 0;
    Network m_network;
    std::mt19937 m_random;
    bool m_answering = true;
    std::deque<uint64_t> m_blocks;
    std::map<std::pair<uint64_t, uint32_t>, GVSPBytes> m_history;
    Record m_record;
};

} // namespace gevtest
