/*
 * Checks how receive-side scaling spreads a stream over several cores: a hash of addresses and
 * ports picks a bucket in a table, and the bucket names the core. The port-search tests build a
 * manager from one key and table and let CalculateMultiCorePorts choose ports; two of them hash
 * the chosen ports again to see which core each reaches. The last suite stands apart and decodes
 * the bytes that BuildMultiCorePortTable makes from ports, a switch and an interval.
 */
#include "gev/RSSManager_Socket.h"

#include "base/deviceNetworkHelpers.h"
#include "osAbstraction/Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace gevtest {
namespace rss {
namespace {

using zv::MultiCorePortRequest;
using zv::RSSManager_Socket;

// The common verification key of receive-side scaling.
constexpr uint8_t kKey[40] = {0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2, 0x41, 0x67, 0x25, 0x3d, 0x43, 0xa3,
                              0x8f, 0xb0, 0xd0, 0xca, 0x2b, 0xcb, 0xae, 0x7b, 0x30, 0xb4, 0x77, 0xcb, 0x2d, 0xa3,
                              0x80, 0x30, 0xf2, 0x0c, 0x6a, 0x42, 0xb7, 0x3b, 0xbe, 0xac, 0x01, 0xfa};

// 128 buckets over cores 4-7.
std::vector<uint8_t> tableOfCores4To7()
{
    std::vector<uint8_t> table(128);
    // As 5 leaves remainder 1 when divided by 4, the added term equals i % 4: buckets 0 to 4 hold
    // 4, 5, 6, 7, 4, and each core gets 32 of the 128.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(4 + (i * 5) % 4);
    return table;
}

MultiCorePortRequest request(uint32_t coreCount, uint32_t firstCoreIndex)
{
    MultiCorePortRequest wanted;
    wanted.deviceAddress = 0x7F000002;
    wanted.destinationAddress = 0x7F000001;
    wanted.sourcePort = 20000;
    wanted.localPort = 50000;
    wanted.coreCount = coreCount;
    wanted.firstCoreIndex = firstCoreIndex;
    return wanted;
}

// The core a port reaches, through the base library's flow hash.
uint8_t coreOf(const RSSManager_Socket& manager, const MultiCorePortRequest& wanted, uint16_t port)
{
    // The order of the inputs matters to this hash: the device's address and port go first as the
    // source, then the receiving address and local port.
    return manager.GetCPUForHash(zv::calculateRSSHash(zv::ipv4ToString(wanted.deviceAddress), port,
                                                      zv::ipv4ToString(wanted.destinationAddress), wanted.localPort,
                                                      manager.GetHashKey()));
}

TEST(RSSManager, NumbersTheTableCoresFromTheLowest)
{
    const auto pManager = RSSManager_Socket::Create(kKey, tableOfCores4To7());
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetQueueCount(), 4u);
    EXPECT_EQ(pManager->GetBaseCore(), 4u);
    for (uint8_t core = 4; core <= 7; ++core)
        EXPECT_EQ(pManager->GetCorePosition(core), core - 4);
    // Core 3 is in no bucket, so it has no position; -1 says so, because 0 already belongs to the
    // base core 4.
    EXPECT_EQ(pManager->GetCorePosition(3), -1);
}

// A bucket is the hash masked by the table length: only a power of two gives every hash a bucket.
TEST(RSSManager, EmptyOrUnevenTablesGiveNoManager)
{
    EXPECT_EQ(RSSManager_Socket::Create(kKey, {}), nullptr);
    // For 100 buckets the mask would be 99, binary 1100011, and a bucket such as 4 could never be
    // selected.
    EXPECT_EQ(RSSManager_Socket::Create(kKey, std::vector<uint8_t>(100, 1)), nullptr);
    // One bucket is a power of two as well: the mask is 0 and each hash lands in bucket 0.
    EXPECT_NE(RSSManager_Socket::Create(kKey, std::vector<uint8_t>(1, 1)), nullptr);
}

// One search and the cores it must reach. firstCoreIndex is a position counted from the base core,
// not a core number: index 1 with a count of 2 means cores 5 and 6.
struct PortSearchCase
{
    const char* name;
    uint32_t coreCount;
    uint32_t firstCoreIndex;
    std::set<uint8_t> cores;
};

class MultiCorePortSearch : public ::testing::TestWithParam<PortSearchCase>
{
};

TEST_P(MultiCorePortSearch, ChoosesOnePortPerWantedCore)
{
    const auto pManager = RSSManager_Socket::Create(kKey, tableOfCores4To7());
    const MultiCorePortRequest wanted = request(GetParam().coreCount, GetParam().firstCoreIndex);
    const std::vector<uint16_t> ports = zv::CalculateMultiCorePorts(*pManager, wanted);
    std::vector<uint8_t> cores;
    for (const uint16_t port : ports)
        cores.push_back(coreOf(*pManager, wanted, port));
    // The three checks complete each other. Ports reaching cores 4, 4, 5, 6, 7 would be sorted and
    // give the right set, and only the size, 5 against 4, shows that one core got two ports.
    EXPECT_TRUE(std::is_sorted(cores.begin(), cores.end()));
    EXPECT_EQ(std::set<uint8_t>(cores.begin(), cores.end()), GetParam().cores);
    EXPECT_EQ(cores.size(), GetParam().cores.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiCorePortSearch,
                         ::testing::Values(PortSearchCase{"AllFour", 4, 0, {4, 5, 6, 7}},
                                           PortSearchCase{"TwoFromIndexOne", 2, 1, {5, 6}},
                                           PortSearchCase{"MoreThanTheQueues", 9, 0, {4, 5, 6, 7}},
                                           PortSearchCase{"One", 1, 3, {7}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The device's GVCP port and message-channel source port are never streaming ports, whatever they hash to.
TEST(RSSManager, TheDevicesOwnPortsAreNeverChosen)
{
    const auto pManager = RSSManager_Socket::Create(kKey, tableOfCores4To7());
    MultiCorePortRequest wanted = request(4, 0);
    const std::vector<uint16_t> free = zv::CalculateMultiCorePorts(*pManager, wanted);
    ASSERT_EQ(free.size(), 4u);
    wanted.gvcpPort = free[0];
    wanted.messageChannelSourcePort = free[1];
    const std::vector<uint16_t> ports = zv::CalculateMultiCorePorts(*pManager, wanted);
    // The search must find substitutes for the two reserved ports, so the count stays at four and
    // does not drop to two.
    EXPECT_EQ(ports.size(), 4u);
    EXPECT_EQ(std::count(ports.begin(), ports.end(), free[0]), 0);
    EXPECT_EQ(std::count(ports.begin(), ports.end(), free[1]), 0);
}

// Symmetric adapters hash (address OR, address XOR, port OR, port XOR).
TEST(RSSManager, SymmetricAdaptersHashTheCombinedInputs)
{
    EXPECT_TRUE(zv::IsSymmetricRSSAdapter("Mellanox ConnectX-4 Lx"));
    EXPECT_FALSE(zv::IsSymmetricRSSAdapter("Mellanox ConnectX-3 Pro"));
    EXPECT_FALSE(zv::IsSymmetricRSSAdapter("Intel X550"));
    const auto pManager = RSSManager_Socket::Create(kKey, tableOfCores4To7());
    MultiCorePortRequest wanted = request(4, 0);
    wanted.symmetric = true;
    const std::vector<uint16_t> ports = zv::CalculateMultiCorePorts(*pManager, wanted);
    ASSERT_EQ(ports.size(), 4u);
    std::set<uint8_t> cores;
    for (const uint16_t port : ports) {
        // For example, port 20000 (0x4E20) and local port 50000 (0xC350) give OR 0xCF70 and XOR
        // 0x8D70, so the third word is 0xCF708D70. The cast precedes the shift because an OR with
        // its top bit set would overflow a signed int.
        const uint32_t input[3] = {wanted.deviceAddress | wanted.destinationAddress,
                                   wanted.deviceAddress ^ wanted.destinationAddress,
                                   (static_cast<uint32_t>(port | wanted.localPort) << 16) |
                                       static_cast<uint16_t>(port ^ wanted.localPort)};
        cores.insert(pManager->GetCPUForHash(zv::calculateToeplitzHash(input, 3, kKey)));
    }
    EXPECT_EQ(cores, (std::set<uint8_t>{4, 5, 6, 7}));
}

struct PortTableCase
{
    const char* name;
    std::vector<uint16_t> ports;
    bool enabled;
    std::vector<uint16_t> words;
};

class MultiCorePortTable : public ::testing::TestWithParam<PortTableCase>
{
};

TEST_P(MultiCorePortTable, HoldsTheIntervalAndThePorts)
{
    const std::vector<uint8_t> table = zv::BuildMultiCorePortTable(GetParam().ports, GetParam().enabled, 64);
    ASSERT_EQ(table.size(), 36u);
    // Words that a case leaves out are expected to be zero. A case can list 18 at most, since the
    // copy does not grow this vector.
    std::vector<uint16_t> words(18, 0);
    std::copy(GetParam().words.begin(), GetParam().words.end(), words.begin());
    // Each word is stored high byte first: 1000 is 0x03E8, so as the first port, word 3, it is
    // byte 6 = 0x03 and byte 7 = 0xE8.
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ((table[2 * i] << 8) | table[2 * i + 1], words[i]) << "word " << i;
}

// The interval 64 goes into each call but appears in word 2 only when at least two ports are
// written. Three leading words leave room for 15 of the 17 ports.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiCorePortTable,
    ::testing::Values(PortTableCase{"NotEnabled", {}, false, {1, 0, 0}},
                      PortTableCase{"NotEnabledWritesNoPorts", {1000, 1001}, false, {1, 0, 0}},
                      PortTableCase{"OnePortHasNoInterval", {1000}, true, {1, 0, 0, 1000}},
                      PortTableCase{"TwoPorts", {1000, 2000}, true, {1, 0, 64, 1000, 2000}},
                      PortTableCase{"AtMostFifteen",
                                    std::vector<uint16_t>(17, 7),
                                    true,
                                    {1, 0, 64, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace rss
} // namespace gevtest
