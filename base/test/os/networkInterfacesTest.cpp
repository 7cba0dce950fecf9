#include "osAbstraction/networkInterfaces.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <map>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/if_ether.h>
#include <string>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "osAbstraction/systemDebugOutput.h"

namespace {

namespace fs = std::filesystem;

using Mac = std::array<uint8_t, 6>;

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
constexpr Mac kMacA = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr Mac kMacB = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
constexpr Mac kNoMac = {0, 0, 0, 0, 0, 0};

// A getifaddrs list built by hand, in the order Linux reports it: link-layer elements first.
class FakeInterfaceList
{
public:
    void addLink(const std::string& name, unsigned flags, const Mac& mac, uint8_t length = 6)
    {
        Node& node = addNode(name, flags);
        auto* pLink = reinterpret_cast<sockaddr_ll*>(&node.address);
        pLink->sll_family = AF_PACKET;
        pLink->sll_halen = length;
        pLink->sll_ifindex = static_cast<int>(m_nodes.size());
        std::memcpy(pLink->sll_addr, mac.data(), 6);
        node.element.ifa_addr = reinterpret_cast<sockaddr*>(&node.address);
    }

    // An empty netMask gives an element without net mask.
    void addIPv4(const std::string& name, unsigned flags, const std::string& address, const std::string& netMask)
    {
        Node& node = addNode(name, flags);
        setIPv4(&node.address, address);
        node.element.ifa_addr = reinterpret_cast<sockaddr*>(&node.address);
        if (!netMask.empty()) {
            setIPv4(&node.netMask, netMask);
            node.element.ifa_netmask = reinterpret_cast<sockaddr*>(&node.netMask);
        }
    }

    const ifaddrs* head()
    {
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            m_nodes[i].element.ifa_name = m_nodes[i].name.data();
            m_nodes[i].element.ifa_next = i + 1 < m_nodes.size() ? &m_nodes[i + 1].element : nullptr;
        }
        return m_nodes.empty() ? nullptr : &m_nodes.front().element;
    }

private:
    struct Node
    {
        ifaddrs element{};
        std::string name;
        sockaddr_storage address{};
        sockaddr_storage netMask{};
    };

    Node& addNode(const std::string& name, unsigned flags)
    {
        Node& node = m_nodes.emplace_back();
        node.name = name;
        node.element.ifa_flags = flags;
        return node;
    }

    static void setIPv4(sockaddr_storage* pStorage, const std::string& text)
    {
        auto* pAddress = reinterpret_cast<sockaddr_in*>(pStorage);
        pAddress->sin_family = AF_INET;
        ASSERT_EQ(inet_pton(AF_INET, text.c_str(), &pAddress->sin_addr), 1) << text;
    }

    // A deque keeps the elements in place while the list grows.
    std::deque<Node> m_nodes;
};

zv::InterfaceQueries fakeQueries(std::map<std::string, std::string> gateways = {})
{
    zv::InterfaceQueries queries;
    queries.mtu = [](const std::string& name) { return name == "lo" ? 65536u : 1500u; };
    queries.linkSpeed = [](const std::string& name) { return name == "lo" ? 0u : 1000u; };
    queries.interfaceIndex = [](const std::string& name) { return static_cast<uint32_t>(name.size()); };
    queries.defaultGateway = [gateways](const std::string& name) {
        const auto found = gateways.find(name);
        return found == gateways.end() ? std::string("0.0.0.0") : found->second;
    };
    queries.displayName = [](const std::string&) { return std::string(); };
    return queries;
}

struct ExpectedRecord
{
    std::string interfaceName;
    std::vector<std::string> addresses;
    std::vector<std::string> netMasks;
    std::vector<std::string> gateways;
};

struct MergeCase
{
    const char* name;
    std::function<void(FakeInterfaceList&)> build;
    std::map<std::string, std::string> gateways;
    std::vector<ExpectedRecord> expected;
};

class CollectNetworkInterfaces : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(CollectNetworkInterfaces, MergesEntriesIntoRecords)
{
    FakeInterfaceList list;
    GetParam().build(list);
    const zv::InterfaceQueries queries = fakeQueries(GetParam().gateways);
    const auto entries = zv::buildInterfaceInfoList(list.head(), AF_INET, true, queries);
    std::vector<zv::NetworkInterfaceInfo> records(3);
    const size_t count = zv::collectNetworkInterfaces(entries, records, queries);
    ASSERT_EQ(count, GetParam().expected.size());
    ASSERT_EQ(records.size(), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const ExpectedRecord& expected = GetParam().expected[i];
        EXPECT_EQ(records[i].interfaceName, expected.interfaceName);
        EXPECT_EQ(records[i].addresses, expected.addresses);
        EXPECT_EQ(records[i].netMasks, expected.netMasks);
        EXPECT_EQ(records[i].gateways, expected.gateways);
        EXPECT_EQ(records[i].flag, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectNetworkInterfaces,
    ::testing::Values(
        MergeCase{"LinkLocalWithoutNetMaskGetsClassB",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addIPv4("eth0", kUp, "169.254.7.9", "");
                  },
                  {},
                  {{"eth0", {"169.254.7.9"}, {"255.255.0.0"}, {"0.0.0.0"}}}},
        MergeCase{"OtherAddressWithoutNetMaskKeepsZeroMask",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addIPv4("eth0", kUp, "10.1.2.3", "");
                  },
                  {},
                  {{"eth0", {"10.1.2.3"}, {"0.0.0.0"}, {"0.0.0.0"}}}},
        MergeCase{"VlanOnSameMacMergesIntoFirstRecord",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addLink("eth0.100", kUp, kMacA);
                      l.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
                      l.addIPv4("eth0.100", kUp, "10.0.0.5", "255.0.0.0");
                  },
                  {{"eth0", "192.168.1.1"}},
                  {{"eth0", {"192.168.1.5", "10.0.0.5"}, {"255.255.255.0", "255.0.0.0"}, {"192.168.1.1", "0.0.0.0"}}}},
        MergeCase{"SeveralAddressesOnOneInterfaceFormOneRecord",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
                      l.addIPv4("eth0", kUp, "192.168.7.5", "255.255.0.0");
                  },
                  {{"eth0", "192.168.1.1"}},
                  {{"eth0", {"192.168.1.5", "192.168.7.5"}, {"255.255.255.0", "255.255.0.0"}, {"192.168.1.1"}}}},
        MergeCase{"LinkLayerOnlyInterfaceGivesNoRecord",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addLink("eth1", kUp, kMacB);
                      l.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
                  },
                  {},
                  {{"eth0", {"192.168.1.5"}, {"255.255.255.0"}, {"0.0.0.0"}}}},
        MergeCase{"InterfaceThatIsDownIsSkipped",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addLink("eth1", IFF_BROADCAST, kMacB);
                      l.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
                      l.addIPv4("eth1", IFF_BROADCAST, "192.168.2.5", "255.255.255.0");
                  },
                  {},
                  {{"eth0", {"192.168.1.5"}, {"255.255.255.0"}, {"0.0.0.0"}}}},
        MergeCase{"DistinctMacsGiveRecordsInListOrder",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addLink("eth1", kUp, kMacB);
                      l.addIPv4("eth1", kUp, "192.168.2.5", "255.255.255.0");
                      l.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
                  },
                  {{"eth0", "192.168.1.1"}, {"eth1", "192.168.2.1"}},
                  {{"eth1", {"192.168.2.5"}, {"255.255.255.0"}, {"192.168.2.1"}},
                   {"eth0", {"192.168.1.5"}, {"255.255.255.0"}, {"192.168.1.1"}}}},
        MergeCase{"InterfaceWithoutMacIsDropped",
                  [](FakeInterfaceList& l) {
                      l.addLink("dummy0", kUp, kNoMac);
                      l.addIPv4("dummy0", kUp, "10.9.9.9", "255.0.0.0");
                  },
                  {},
                  {}},
        MergeCase{"LoopbackAndPointToPointKeptAndNeverMerged",
                  [](FakeInterfaceList& l) {
                      l.addLink("lo", kUp | IFF_LOOPBACK, kNoMac);
                      l.addIPv4("lo", kUp | IFF_LOOPBACK, "127.0.0.1", "255.0.0.0");
                      l.addIPv4("tun0", kUp | IFF_POINTOPOINT, "10.8.0.2", "255.255.255.255");
                      l.addIPv4("tun1", kUp | IFF_POINTOPOINT, "10.9.0.2", "255.255.255.255");
                  },
                  {},
                  {{"lo", {"127.0.0.1"}, {"255.0.0.0"}, {"0.0.0.0"}},
                   {"tun0", {"10.8.0.2"}, {"255.255.255.255"}, {"0.0.0.0"}},
                   {"tun1", {"10.9.0.2"}, {"255.255.255.255"}, {"0.0.0.0"}}}},
        MergeCase{"ZeroAddressEntryLeaksNoGatewayIntoNextRecord",
                  [](FakeInterfaceList& l) {
                      l.addLink("eth0", kUp, kMacA);
                      l.addLink("eth1", kUp, kMacB);
                      l.addIPv4("eth0", kUp, "0.0.0.0", "0.0.0.0");
                      l.addIPv4("eth1", kUp, "192.168.2.5", "255.255.255.0");
                  },
                  {{"eth0", "192.168.1.1"}},
                  {{"eth1", {"192.168.2.5"}, {"255.255.255.0"}, {"0.0.0.0"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildInterfaceInfoList, CarriesLinkDataOfItsInterface)
{
    FakeInterfaceList list;
    list.addLink("eth0", kUp, kMacA);
    list.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
    list.addIPv4("eth0", kUp, "192.168.7.5", "255.255.0.0");
    const auto entries = zv::buildInterfaceInfoList(list.head(), AF_INET, true, fakeQueries());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].macHigh, 0x0211u);
    EXPECT_EQ(entries[0].macLow, 0x22334455u);
    EXPECT_EQ(entries[0].hardwareAddressLength, 6);
    EXPECT_EQ(entries[0].mtu, 1500u);
    EXPECT_EQ(entries[0].linkSpeed, 1000u);
    EXPECT_EQ(entries[0].interfaceIndex, 4u);
    EXPECT_EQ(entries[0].aliasMarker, 0);
    EXPECT_EQ(entries[1].aliasMarker, 1);
    EXPECT_EQ(entries[1].macLow, 0x22334455u);
}

TEST(BuildInterfaceInfoList, WithoutAliasesFirstAddressWins)
{
    FakeInterfaceList list;
    list.addLink("eth0", kUp, kMacA);
    list.addIPv4("eth0", kUp, "192.168.1.5", "255.255.255.0");
    list.addIPv4("eth0", kUp, "192.168.7.5", "255.255.0.0");
    const auto entries = zv::buildInterfaceInfoList(list.head(), AF_INET, false, fakeQueries());
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].address.has_value());
    EXPECT_EQ(zv::sock_ntop_host(reinterpret_cast<const sockaddr*>(&*entries[0].address), sizeof(sockaddr_in)),
              "192.168.1.5");
}

TEST(BuildInterfaceInfoList, LinkLayerOnlyListGivesNoEntry)
{
    FakeInterfaceList list;
    list.addLink("eth0", kUp, kMacA);
    EXPECT_TRUE(zv::buildInterfaceInfoList(list.head(), AF_INET, true, fakeQueries()).empty());
    EXPECT_TRUE(zv::buildInterfaceInfoList(nullptr, AF_INET, true, fakeQueries()).empty());
}

// Each test writes its fixture files below its own temporary directory.
class ProcFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised names hold slashes; one directory level keeps TearDown's removal complete.
        std::string name =
            std::string("zvnet_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid());
        std::replace(name.begin(), name.end(), '/', '_');
        m_root = fs::temp_directory_path() / name;
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    void write(const std::string& relativePath, const std::string& content)
    {
        const fs::path path = m_root / relativePath;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }
    std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

constexpr const char* kRouteTable =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0.100\t00000000\t0164A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth1\t0000000A\t0102A8C0\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n"
    "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
    "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth2\t00000000\t0103A8C0\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";

using GetDefaultGateway = ProcFixture;

TEST_F(GetDefaultGateway, ReadsDefaultRouteOfInterface)
{
    write("net/route", kRouteTable);
    EXPECT_EQ(zv::getDefaultGateway("eth0", root()), "192.168.2.1");
    EXPECT_EQ(zv::getDefaultGateway("eth0.100", root()), "192.168.100.1");
}

TEST_F(GetDefaultGateway, InterfaceWithoutDefaultRouteGivesZeroAddress)
{
    write("net/route", kRouteTable);
    // eth1 has only a gateway route to 10.0.0.0/24, eth2 a default route without the gateway flag.
    EXPECT_EQ(zv::getDefaultGateway("eth1", root()), "0.0.0.0");
    EXPECT_EQ(zv::getDefaultGateway("eth2", root()), "0.0.0.0");
    EXPECT_EQ(zv::getDefaultGateway("eth", root()), "0.0.0.0");
    EXPECT_EQ(zv::getDefaultGateway("wlan0", root()), "0.0.0.0");
}

TEST_F(GetDefaultGateway, MissingTableGivesZeroAddress)
{
    EXPECT_EQ(zv::getDefaultGateway("eth0", root()), "0.0.0.0");
}

struct SpeedCase
{
    const char* name;
    const char* interfaceName;
    const char* content; // null: no file
    uint32_t expected;
};

class GetLinkSpeed : public ProcFixture, public ::testing::WithParamInterface<SpeedCase>
{
};

TEST_P(GetLinkSpeed, ReadsSysfsValue)
{
    const SpeedCase& c = GetParam();
    if (c.content != nullptr)
        write(std::string("class/net/") + c.interfaceName + "/speed", c.content);
    // A file that a name with path steps could reach.
    write("speed", "100\n");
    EXPECT_EQ(zv::getLinkSpeed(c.interfaceName, root()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetLinkSpeed,
    ::testing::Values(SpeedCase{"Gigabit", "eth0", "1000\n", 1000}, SpeedCase{"TenGigabit", "eth0", "10000", 10000},
                      SpeedCase{"UnknownIsMinusOne", "eth0", "-1\n", 0}, SpeedCase{"NotANumber", "eth0", "fast\n", 0},
                      SpeedCase{"Empty", "eth0", "", 0}, SpeedCase{"Unreadable", "eth0", nullptr, 0},
                      SpeedCase{"PathStepsInName", "../../..", nullptr, 0}, SpeedCase{"EmptyName", "", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kArpTable = "IP address       HW type     Flags       HW address            Mask     Device\n"
                                  "192.168.1.10     0x1         0x2         02:11:22:33:44:55     *        eth0\n"
                                  "192.168.1.20     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                                  "192.168.2.30     0x1         0x2         02:11:22:33:44:66     *        eth1\n";

struct ArpCase
{
    const char* name;
    const char* candidate;
    const char* interfaceName;
    bool inTable;
};

class IsIPAddressInArpTable : public ProcFixture, public ::testing::WithParamInterface<ArpCase>
{
};

TEST_P(IsIPAddressInArpTable, FindsCompletedEntries)
{
    write("net/arp", kArpTable);
    EXPECT_EQ(zv::isIPAddressInArpTable(GetParam().candidate, GetParam().interfaceName, root()), GetParam().inTable);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsIPAddressInArpTable,
                         ::testing::Values(ArpCase{"CompletedEntry", "192.168.1.10", "eth0", true},
                                           ArpCase{"AnyInterface", "192.168.2.30", "", true},
                                           ArpCase{"OtherInterface", "192.168.2.30", "eth0", false},
                                           ArpCase{"IncompleteEntry", "192.168.1.20", "eth0", false},
                                           ArpCase{"PrefixOfListedAddress", "192.168.1.1", "eth0", false},
                                           ArpCase{"Unlisted", "192.168.1.99", "eth0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcFixture, MissingArpTableListsNothing)
{
    EXPECT_FALSE(zv::isIPAddressInArpTable("192.168.1.10", "eth0", root()));
}

TEST(IsIPAddressFree, EmptyOrMalformedCandidateIsNotFree)
{
    EXPECT_FALSE(zv::isIPAddressFree("127.0.0.1", ""));
    EXPECT_FALSE(zv::isIPAddressFree("127.0.0.1", "169.254.1"));
    EXPECT_FALSE(zv::isIPAddressFree("127.0.0.1", "256.1.1.1"));
}

// The loopback interface carries no ARP, so the probe consults the kernel's table and sends nothing.
TEST(IsIPAddressFree, LoopbackFallsBackToArpTable)
{
    EXPECT_TRUE(zv::isIPAddressFree("127.0.0.1", "127.0.0.2"));
}

ether_arp makeArpPacket(uint16_t operation, const char* sender)
{
    ether_arp packet{};
    packet.arp_hrd = htons(ARPHRD_ETHER);
    packet.arp_pro = htons(ETHERTYPE_IP);
    packet.arp_hln = 6;
    packet.arp_pln = 4;
    packet.arp_op = htons(operation);
    in_addr address{};
    inet_pton(AF_INET, sender, &address);
    std::memcpy(packet.arp_spa, &address.s_addr, 4);
    return packet;
}

TEST(IsArpReplyFrom, AcceptsOnlyReplyOfCandidate)
{
    in_addr candidate{};
    inet_pton(AF_INET, "169.254.3.4", &candidate);
    const ether_arp reply = makeArpPacket(ARPOP_REPLY, "169.254.3.4");
    const auto* pBytes = reinterpret_cast<const uint8_t*>(&reply);
    EXPECT_TRUE(zv::isArpReplyFrom(pBytes, sizeof(reply), candidate.s_addr));
    EXPECT_FALSE(zv::isArpReplyFrom(pBytes, sizeof(reply) - 1, candidate.s_addr));
    EXPECT_FALSE(zv::isArpReplyFrom(nullptr, 0, candidate.s_addr));

    const ether_arp request = makeArpPacket(ARPOP_REQUEST, "169.254.3.4");
    EXPECT_FALSE(zv::isArpReplyFrom(reinterpret_cast<const uint8_t*>(&request), sizeof(request), candidate.s_addr));
    const ether_arp other = makeArpPacket(ARPOP_REPLY, "169.254.3.5");
    EXPECT_FALSE(zv::isArpReplyFrom(reinterpret_cast<const uint8_t*>(&other), sizeof(other), candidate.s_addr));
}

struct NtopCase
{
    const char* name;
    std::function<socklen_t(sockaddr_storage&)> build;
    const char* expected;
};

class SockNtopHost : public ::testing::TestWithParam<NtopCase>
{
};

TEST_P(SockNtopHost, FormatsByFamily)
{
    sockaddr_storage storage{};
    const socklen_t length = GetParam().build(storage);
    EXPECT_EQ(zv::sock_ntop_host(reinterpret_cast<const sockaddr*>(&storage), length), GetParam().expected);
}

socklen_t buildLink(sockaddr_storage& s, uint8_t length)
{
    auto* pLink = reinterpret_cast<sockaddr_ll*>(&s);
    pLink->sll_family = AF_PACKET;
    pLink->sll_ifindex = 3;
    pLink->sll_halen = length;
    for (uint8_t i = 0; i < 8; ++i)
        pLink->sll_addr[i] = static_cast<uint8_t>(0xA0 + i);
    return sizeof(sockaddr_ll);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SockNtopHost,
    ::testing::Values(
        NtopCase{"Unspecified", [](sockaddr_storage&) { return socklen_t(sizeof(sockaddr)); }, "unspecified"},
        NtopCase{"IPv4",
                 [](sockaddr_storage& s) {
                     auto* p = reinterpret_cast<sockaddr_in*>(&s);
                     p->sin_family = AF_INET;
                     inet_pton(AF_INET, "10.1.2.3", &p->sin_addr);
                     return socklen_t(sizeof(sockaddr_in));
                 },
                 "10.1.2.3"},
        NtopCase{"IPv4TooShort",
                 [](sockaddr_storage& s) {
                     s.ss_family = AF_INET;
                     return socklen_t(4);
                 },
                 ""},
        NtopCase{"IPv6",
                 [](sockaddr_storage& s) {
                     auto* p = reinterpret_cast<sockaddr_in6*>(&s);
                     p->sin6_family = AF_INET6;
                     inet_pton(AF_INET6, "fe80::1", &p->sin6_addr);
                     return socklen_t(sizeof(sockaddr_in6));
                 },
                 "fe80::1"},
        NtopCase{"LinkLayerSixBytes", [](sockaddr_storage& s) { return buildLink(s, 6); }, "a0:a1:a2:a3:a4:a5"},
        NtopCase{"LinkLayerEightBytes", [](sockaddr_storage& s) { return buildLink(s, 8); }, "AF_LINK, index=3"},
        NtopCase{"UnknownFamily",
                 [](sockaddr_storage& s) {
                     s.ss_family = AF_UNIX;
                     return socklen_t(sizeof(sockaddr_un));
                 },
                 "[sock_ntop_host: unknown AF_xxx: 1, len 110]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SockNtopHost, CheckedVariantReportsFailureOnStandardOutput)
{
    sockaddr_storage storage{};
    storage.ss_family = AF_INET;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(zv::Sock_ntop_host(reinterpret_cast<const sockaddr*>(&storage), 4), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "sock_ntop_host error\n");
}

uint32_t readSysfsMtu(const std::string& name)
{
    std::ifstream file("/sys/class/net/" + name + "/mtu");
    uint32_t mtu = 0;
    file >> mtu;
    return mtu;
}

TEST(GetNetworkInterfaces, ListsLoopbackWithAddressAndMtu)
{
    std::vector<zv::NetworkInterfaceInfo> interfaces;
    const size_t count = zv::getNetworkInterfaces(interfaces);
    ASSERT_EQ(count, interfaces.size());
    const zv::NetworkInterfaceInfo* pLoopback = nullptr;
    for (const auto& record : interfaces)
        for (const auto& address : record.addresses)
            if (address == "127.0.0.1")
                pLoopback = &record;
    ASSERT_NE(pLoopback, nullptr) << "no record holds 127.0.0.1";
    EXPECT_EQ(pLoopback->netMasks.front(), "255.0.0.0");
    EXPECT_EQ(pLoopback->addresses.size(), pLoopback->netMasks.size());
    EXPECT_GT(pLoopback->mtu, 0u);
    const uint32_t sysfsMtu = readSysfsMtu(pLoopback->interfaceName);
    if (sysfsMtu != 0) {
        EXPECT_EQ(pLoopback->mtu, sysfsMtu);
    }
    EXPECT_EQ(pLoopback->interfaceName, zv::getInterfaceNameForAddress("127.0.0.1"));
    EXPECT_EQ(pLoopback->interfaceIndex, if_nametoindex(pLoopback->interfaceName.c_str()));
    EXPECT_TRUE(pLoopback->displayName.empty());
}

TEST(GetInterfaceNameForAddress, EmptyOrUnknownAddressGivesEmptyName)
{
    EXPECT_EQ(zv::getInterfaceNameForAddress(""), "");
    EXPECT_EQ(zv::getInterfaceNameForAddress("not an address"), "");
}

TEST(GetMTUForMACAddress, UnknownMacGivesZero)
{
    const uint8_t mac[6] = {0x02, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA};
    EXPECT_EQ(zv::getMTUForMACAddress(mac), 0u);
    EXPECT_EQ(zv::getMTUForMACAddress(nullptr), 0u);
}

TEST(CreateGUIDString, GivesDistinctGUIDTexts)
{
    std::string first;
    std::string second;
    ASSERT_TRUE(zv::createGUIDString(first));
    ASSERT_TRUE(zv::createGUIDString(second));
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first[8], '-');
    EXPECT_NE(first, second);
}

TEST(GetRSSData, ReportsMissingSupportToSystemDebugOutput)
{
    std::vector<std::string> texts;
    auto previous = zv::setSystemDebugOutputSink([&texts](const char* text) { texts.emplace_back(text); });
    uint8_t key[40] = {};
    std::vector<uint8_t> table;
    const bool result = zv::GetRSSData("eth0", key, &table);
    zv::setSystemDebugOutputSink(previous);
    EXPECT_FALSE(result);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("GetRSSData(", 0), 0u) << texts[0];
    const std::string ending = "): RSS readout support not enabled!\n";
    ASSERT_GE(texts[0].size(), ending.size());
    EXPECT_EQ(texts[0].substr(texts[0].size() - ending.size()), ending);
}

} // namespace
