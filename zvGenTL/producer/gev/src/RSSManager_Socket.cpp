/*
 * Works out which CPU core a network adapter using receive side scaling gives a packet to, and
 * picks source ports that spread streams over different cores. The adapter's hash key and
 * indirection table come from a replaceable data source or from the system. A manager built from
 * them turns a hash into a core and a core into a queue position. The port search uses both steps
 * on candidate ports, and the chosen ports can then be written into a byte table.
 */
#include "gev/RSSManager_Socket.h"

#include "base/deviceNetworkHelpers.h"
#include "osAbstraction/networkInterfaces.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zv {

namespace {

// A function-local static is created on first use, so the lock is ready even if another file's
// static initialisation calls in here.
std::mutex& rssDataSourceMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// Callers must hold rssDataSourceMutex while they use the reference.
RSSDataSource& rssDataSource()
{
    static RSSDataSource s_source;
    return s_source;
}

} // namespace

// An empty function switches back to GetRSSData.
void SetRSSDataSource(RSSDataSource source)
{
    std::scoped_lock lock(rssDataSourceMutex());
    rssDataSource() = std::move(source);
}

bool ReadAdapterRSSData(const std::string& adapterName, uint8_t* pKey, std::vector<uint8_t>* pTable)
{
    RSSDataSource source;
    {
        // Only the copy is made under the lock. The source runs outside it, so a slow one does not
        // block others and it may itself call SetRSSDataSource.
        std::scoped_lock lock(rssDataSourceMutex());
        source = rssDataSource();
    }
    return source ? source(adapterName, pKey, pTable) : GetRSSData(adapterName, pKey, pTable);
}

std::shared_ptr<RSSManager_Socket> RSSManager_Socket::Create(const uint8_t (&hashKey)[kHashKeyBytes],
                                                             const std::vector<uint8_t>& indirectionTable)
{
    // GetCPUForHash masks with length - 1, which reaches every entry only if the length is a power
    // of two. 128 & 127 is 0 and passes; 100 & 99 is 96 and gives nullptr, as does an empty table.
    const size_t length = indirectionTable.size();
    if (length == 0 || (length & (length - 1)) != 0)
        return nullptr;
    return std::make_shared<RSSManager_Socket>(hashKey, indirectionTable);
}

RSSManager_Socket::RSSManager_Socket(const uint8_t (&hashKey)[kHashKeyBytes],
                                     const std::vector<uint8_t>& indirectionTable)
    : m_indirectionTable(indirectionTable)
{
    std::memcpy(m_hashKey, hashKey, kHashKeyBytes);
    BuildCoreMap();
}

// Collects the distinct cores first and numbers them afterwards in the order of the map. A table
// of 2, 4, 2, 4 thus gives two queues with the positions 0 and 1.
void RSSManager_Socket::BuildCoreMap()
{
    m_corePosition.clear();
    for (const uint8_t core : m_indirectionTable)
        m_corePosition.emplace(core, 0);
    uint8_t position = 0;
    for (auto& entry : m_corePosition)
        entry.second = position++;
    m_queueCount = m_corePosition.size();
    m_baseCore = m_corePosition.empty() ? 0 : m_corePosition.begin()->first;
}

uint8_t RSSManager_Socket::GetCPUForHash(uint32_t hash) const
{
    // Create refuses the tables this could not index; a directly built empty one answers core 0.
    if (m_indirectionTable.empty())
        return 0;
    // For 128 entries the mask is 0x7F, so the hash 0x1234 picks entry 0x34, which is 52.
    return m_indirectionTable[hash & (m_indirectionTable.size() - 1)];
}

int RSSManager_Socket::GetCorePosition(uint8_t core) const
{
    const auto found = m_corePosition.find(core);
    return found == m_corePosition.end() ? -1 : found->second;
}

std::vector<uint16_t> CalculateMultiCorePorts(const RSSManager_Socket& manager, const MultiCorePortRequest& request)
{
    // No more ports than queues can be found, since each port needs a core of its own.
    const uint64_t wanted = std::min<uint64_t>(manager.GetQueueCount(), request.coreCount);
    const uint64_t first = request.firstCoreIndex;
    // Keyed by core, so the ports are returned in ascending order of their cores, not in the order
    // found.
    std::map<uint8_t, uint16_t> chosen;
    uint16_t candidate = request.sourcePort;
    // The candidate wraps from 65535 to 0, which is skipped below. The limit on attempts ends the
    // search when some core is never hit; the result then has fewer ports than wanted.
    for (uint32_t tried = 0; tried < 65535 && chosen.size() < wanted; ++tried, ++candidate) {
        if (candidate == 0 || candidate == request.gvcpPort || candidate == request.messageChannelSourcePort)
            continue;
        uint32_t input[3];
        if (request.symmetric) {
            // OR and XOR do not change when the two sides are swapped, so both directions give the
            // same hash. Ports 3 and 5 yield 7 and 6, hence 0x00070006.
            input[0] = request.deviceAddress | request.destinationAddress;
            input[1] = request.deviceAddress ^ request.destinationAddress;
            input[2] = (static_cast<uint32_t>(candidate | request.localPort) << 16) |
                       static_cast<uint16_t>(candidate ^ request.localPort);
        } else {
            input[0] = request.deviceAddress;
            input[1] = request.destinationAddress;
            input[2] = (static_cast<uint32_t>(candidate) << 16) | request.localPort;
        }
        const uint8_t core = manager.GetCPUForHash(calculateToeplitzHash(input, 3, manager.GetHashKey()));
        // Accepts positions from first up to first + wanted - 1, one port for each core. With
        // first 1 and two wanted, these are positions 1 and 2.
        const int position = manager.GetCorePosition(core);
        if (position < 0 || static_cast<uint64_t>(position) < first ||
            static_cast<uint64_t>(position) >= first + wanted || chosen.count(core) != 0)
            continue;
        chosen.emplace(core, candidate);
    }
    std::vector<uint16_t> ports;
    for (const auto& entry : chosen)
        ports.push_back(entry.second);
    return ports;
}

std::vector<uint8_t> BuildMultiCorePortTable(const std::vector<uint16_t>& ports, bool enabled,
                                             uint16_t switchInterval)
{
    std::vector<uint8_t> table(kMultiCorePortTableBytes, 0);
    // Stores the high byte first: 0x1234 becomes 0x12, 0x34.
    const auto put = [&](size_t offset, uint16_t value) {
        table[offset] = static_cast<uint8_t>(value >> 8);
        table[offset + 1] = static_cast<uint8_t>(value);
    };
    put(0, 1);
    if (!enabled)
        return table;
    // The interval is written only if there are several ports to switch between. Port i goes to
    // offset 6 + 2 * i, and ports beyond the table's entries are left out.
    put(4, ports.size() > 1 ? switchInterval : 0);
    for (size_t i = 0; i < ports.size() && i < kMultiCorePortTableEntries; ++i)
        put(6 + 2 * i, ports[i]);
    return table;
}

bool IsSymmetricRSSAdapter(const std::string& displayName)
{
    // Both searches are case-sensitive and match anywhere in the name, so the exclusion also
    // covers longer names containing that text.
    return displayName.find("ConnectX") != std::string::npos && displayName.find("ConnectX-3") == std::string::npos;
}

} // namespace zv
