#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// Receive-side scaling parameters of one network adapter: which core serves which hash bucket.
class RSSManager
{
public:
    static constexpr size_t kHashKeyBytes = 40;

    virtual ~RSSManager() = default;
    virtual uint8_t GetCPUForHash(uint32_t hash) const = 0;
    virtual const uint8_t* GetHashKey() const = 0;
};

// An adapter's Toeplitz key and indirection table, with the cores of the table numbered in ascending order.
class RSSManager_Socket : public RSSManager
{
public:
    // Null when the table is empty or its length is not a power of two: no bucket could be looked up in it.
    static std::shared_ptr<RSSManager_Socket> Create(const uint8_t (&hashKey)[kHashKeyBytes],
                                                     const std::vector<uint8_t>& indirectionTable);

    uint8_t GetCPUForHash(uint32_t hash) const override;
    const uint8_t* GetHashKey() const override { return m_hashKey; }

    uint64_t GetQueueCount() const { return m_queueCount; }
    uint16_t GetBaseCore() const { return m_baseCore; }
    // The position of a core among the table's cores; -1 for a core the table does not name.
    int GetCorePosition(uint8_t core) const;

    RSSManager_Socket(const uint8_t (&hashKey)[kHashKeyBytes], const std::vector<uint8_t>& indirectionTable);

private:
    void BuildCoreMap();

    std::map<uint8_t, uint8_t> m_corePosition;
    uint64_t m_queueCount = 0;
    uint16_t m_baseCore = 0;
    uint8_t m_hashKey[kHashKeyBytes] = {};
    std::vector<uint8_t> m_indirectionTable;
};

// What the source port search of a multi-core stream needs (addresses and ports in host order).
struct MultiCorePortRequest
{
    uint32_t deviceAddress = 0;
    uint32_t destinationAddress = 0;
    // The device's stream source port (SCSPx): the search starts there.
    uint16_t sourcePort = 0;
    // The local port of the streaming socket.
    uint16_t localPort = 0;
    // Never chosen: the device's GVCP port and its message-channel source port.
    uint16_t gvcpPort = 0;
    uint16_t messageChannelSourcePort = 0;
    bool symmetric = false;
    uint32_t coreCount = 0;
    uint32_t firstCoreIndex = 0;
};

// The device's multi-core port table.
inline constexpr size_t kMultiCorePortTableBytes = 36;
inline constexpr size_t kMultiCorePortTableEntries = 15;

// One source port per wanted core (positions firstCoreIndex .. firstCoreIndex + coreCount - 1, at most the
// table's queues), in ascending order of their cores; fewer when not enough of the 65535 candidates hash there.
std::vector<uint16_t> CalculateMultiCorePorts(const RSSManager_Socket& manager, const MultiCorePortRequest& request);
// The 36 bytes written to the device: 1, 0, the switch interval (0 unless more than one port), then the ports,
// big-endian; only 1, 0, 0 when multi-core acquisition is not enabled.
std::vector<uint8_t> BuildMultiCorePortTable(const std::vector<uint16_t>& ports, bool enabled,
                                             uint16_t switchInterval);
// The symmetric adapters: "ConnectX" in the display name, except "ConnectX-3".
bool IsSymmetricRSSAdapter(const std::string& displayName);

// Where an adapter's RSS key and indirection table come from: the base library's readout (GetRSSData) unless a
// source was set, as the tests do. The source is called with the adapter's name.
using RSSDataSource = std::function<bool(const std::string& adapterName, uint8_t* pKey, std::vector<uint8_t>* pTable)>;
void SetRSSDataSource(RSSDataSource source);
bool ReadAdapterRSSData(const std::string& adapterName, uint8_t* pKey, std::vector<uint8_t>* pTable);

// The multi-core features of the GigE Vision UDP streams' register map.
namespace multiCoreRegisters {
inline constexpr uint64_t kEnable = 0x100002C;
inline constexpr uint64_t kCoreCount = 0x1000030;
inline constexpr uint64_t kFirstCoreIndex = 0x1000034;
inline constexpr uint64_t kCoreSwitchInterval = 0x1000038;
inline constexpr uint64_t kBaseCore = 0x20000DC;
inline constexpr uint64_t kBaseCoreMaximum = 0x2000008;
inline constexpr uint64_t kCoreCountLimit = 0x200000C;
inline constexpr uint64_t kFirstCoreIndexLimit = 0x2000010;
// Bits 11-15 of the implemented flags at 0x80000004.
inline constexpr uint32_t kImplementedBits = 0x1Fu << 11;
inline constexpr uint32_t kDefaultCoreSwitchInterval = 64;
} // namespace multiCoreRegisters

} // namespace zv
