#include "osAbstraction/networkInterfaces.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <map>
#include <memory>
#include <mutex>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/if_ether.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/textHelpers.h"
#include "osAbstraction/systemDebugOutput.h"

namespace zv {

namespace {

constexpr const char* kInterfaceNameErrorText = "ERROR_interface_name";
constexpr const char* kZeroAddressText = "0.0.0.0";
// Flags of /proc/net/route (RTF_UP | RTF_GATEWAY) and /proc/net/arp (ATF_COM).
constexpr unsigned long kRouteUpGatewayFlags = 0x3;
constexpr unsigned long kArpCompleteFlag = 0x2;

using IfaddrsOwner = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

IfaddrsOwner readSystemInterfaceList()
{
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return IfaddrsOwner(nullptr, &freeifaddrs);
    return IfaddrsOwner(pList, &freeifaddrs);
}

// Owns one descriptor.
class CDescriptor
{
public:
    explicit CDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~CDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// A plain interface name: it becomes a path component below /sys and an ioctl argument.
bool isPlainInterfaceName(const std::string& name)
{
    return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

uint32_t getMTUForInterface(const std::string& name)
{
    if (!isPlainInterfaceName(name))
        return 0;
    const CDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return 0;
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    if (::ioctl(socket.get(), SIOCGIFMTU, &request) != 0 || request.ifr_mtu <= 0)
        return 0;
    return static_cast<uint32_t>(request.ifr_mtu);
}

uint32_t getSystemInterfaceIndex(const std::string& name)
{
    return if_nametoindex(name.c_str());
}

bool isLinkWithoutHardwareAddress(uint32_t flags)
{
    return (flags & (IFF_POINTOPOINT | IFF_LOOPBACK)) != 0;
}

// Numeric text of an IPv4/IPv6 address record read as the given family; "0.0.0.0" when there is none.
std::string addressText(const std::optional<sockaddr_storage>& address, int family)
{
    if (!address)
        return kZeroAddressText;
    char text[INET6_ADDRSTRLEN] = {};
    const void* pBytes = family == AF_INET6
                             ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&*address)->sin6_addr)
                             : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&*address)->sin_addr);
    if (inet_ntop(family, pBytes, text, sizeof(text)) == nullptr)
        return kZeroAddressText;
    return text;
}

std::optional<sockaddr_storage> copyAddress(const sockaddr* pAddress, int family)
{
    if (pAddress == nullptr)
        return std::nullopt;
    sockaddr_storage copy{};
    std::memcpy(&copy, pAddress, family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
    return copy;
}

struct LinkData
{
    uint8_t bytes[8] = {};
    uint16_t length = 0;
};

// Parses text as an unsigned hexadecimal number that fills the whole text.
bool parseHex(const std::string& text, unsigned long* pValue)
{
    if (text.empty())
        return false;
    char* pEnd = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &pEnd, 16);
    if (errno != 0 || pEnd == nullptr || *pEnd != '\0')
        return false;
    *pValue = value;
    return true;
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (stream >> field)
        fields.push_back(field);
    return fields;
}

struct ArpTarget
{
    int interfaceIndex = 0;
    uint8_t mac[6] = {};
};

// The interface's index and MAC when ARP can be sent on it.
std::optional<ArpTarget> findArpTarget(const std::string& interfaceName)
{
    const IfaddrsOwner pList = readSystemInterfaceList();
    for (const ifaddrs* p = pList.get(); p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_PACKET || p->ifa_name == nullptr ||
            interfaceName != p->ifa_name)
            continue;
        if ((p->ifa_flags & (IFF_LOOPBACK | IFF_NOARP)) != 0 || (p->ifa_flags & IFF_UP) == 0)
            return std::nullopt;
        const auto* pLink = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        if (pLink->sll_halen != 6)
            return std::nullopt;
        ArpTarget target;
        target.interfaceIndex = pLink->sll_ifindex;
        std::memcpy(target.mac, pLink->sll_addr, 6);
        return target;
    }
    return std::nullopt;
}

// Sends one ARP request for candidate and waits kArpReplyTimeoutMs for its reply. True: in use; false: no reply;
// nullopt: no raw-socket rights or no ARP on this interface, so the caller falls back to the ARP table.
std::optional<bool> probeWithArp(const std::string& interfaceName, in_addr local, in_addr candidate)
{
    const std::optional<ArpTarget> target = findArpTarget(interfaceName);
    if (!target)
        return std::nullopt;
    const CDescriptor socket(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    if (socket.get() < 0)
        return std::nullopt;

    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ARP);
    link.sll_ifindex = target->interfaceIndex;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&link), sizeof(link)) != 0)
        return std::nullopt;

    ether_arp request{};
    request.arp_hrd = htons(ARPHRD_ETHER);
    request.arp_pro = htons(ETHERTYPE_IP);
    request.arp_hln = 6;
    request.arp_pln = 4;
    request.arp_op = htons(ARPOP_REQUEST);
    std::memcpy(request.arp_sha, target->mac, 6);
    std::memcpy(request.arp_spa, &local.s_addr, 4);
    std::memcpy(request.arp_tpa, &candidate.s_addr, 4);

    sockaddr_ll broadcast = link;
    broadcast.sll_halen = 6;
    std::memset(broadcast.sll_addr, 0xFF, 6);
    if (::sendto(socket.get(), &request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&broadcast),
                 sizeof(broadcast)) != static_cast<ssize_t>(sizeof(request)))
        return std::nullopt;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kArpReplyTimeoutMs);
    for (;;) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (remaining <= 0)
            return false;
        pollfd entry{socket.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(remaining));
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready <= 0)
            continue;
        uint8_t packet[256];
        const ssize_t count = ::recv(socket.get(), packet, sizeof(packet), 0);
        if (count > 0 && isArpReplyFrom(packet, static_cast<size_t>(count), candidate.s_addr))
            return true;
    }
}

} // namespace

InterfaceQueries getSystemInterfaceQueries()
{
    InterfaceQueries queries;
    queries.mtu = getMTUForInterface;
    queries.linkSpeed = [](const std::string& name) { return getLinkSpeed(name); };
    queries.interfaceIndex = getSystemInterfaceIndex;
    queries.defaultGateway = [](const std::string& name) { return getDefaultGateway(name); };
    queries.displayName = getInterfaceDisplayName;
    return queries;
}

// The Linux list holds the AF_PACKET elements of all interfaces first and their addresses later, so the
// link-layer data is gathered by name before the address elements are walked.
std::vector<InterfaceInfoEntry> buildInterfaceInfoList(const ifaddrs* pList, int family, bool aliases,
                                                       const InterfaceQueries& queries)
{
    std::map<std::string, LinkData> links;
    for (const ifaddrs* p = pList; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_name == nullptr || (p->ifa_flags & IFF_UP) == 0 ||
            p->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* pLink = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        LinkData data;
        data.length = std::min<uint16_t>(pLink->sll_halen, sizeof(data.bytes));
        std::memcpy(data.bytes, pLink->sll_addr, data.length);
        links[p->ifa_name] = data;
    }

    std::vector<InterfaceInfoEntry> entries;
    std::set<std::string> namesSeen;
    for (const ifaddrs* p = pList; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_name == nullptr || (p->ifa_flags & IFF_UP) == 0 ||
            p->ifa_addr->sa_family != family)
            continue;
        const bool isFirst = namesSeen.insert(p->ifa_name).second;
        if (!isFirst && !aliases)
            continue;
        InterfaceInfoEntry entry;
        entry.name = p->ifa_name;
        entry.flags = p->ifa_flags;
        entry.aliasMarker = isFirst ? 0 : 1;
        entry.address = copyAddress(p->ifa_addr, family);
        entry.netMask = copyAddress(p->ifa_netmask, family);
        const auto link = links.find(entry.name);
        if (link != links.end()) {
            std::memcpy(entry.hardwareAddress, link->second.bytes, sizeof(entry.hardwareAddress));
            entry.hardwareAddressLength = link->second.length;
            if (link->second.length == 6) {
                const uint8_t* b = link->second.bytes;
                entry.macHigh = (static_cast<uint32_t>(b[0]) << 8) | b[1];
                entry.macLow = (static_cast<uint32_t>(b[2]) << 24) | (static_cast<uint32_t>(b[3]) << 16) |
                               (static_cast<uint32_t>(b[4]) << 8) | b[5];
            }
        }
        entry.mtu = queries.mtu ? queries.mtu(entry.name) : 0;
        entry.linkSpeed = queries.linkSpeed ? queries.linkSpeed(entry.name) : 0;
        entry.interfaceIndex = queries.interfaceIndex ? queries.interfaceIndex(entry.name) : 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<InterfaceInfoEntry> getInterfaceInfoList(int family, bool aliases)
{
    const IfaddrsOwner pList = readSystemInterfaceList();
    if (!pList)
        return {};
    return buildInterfaceInfoList(pList.get(), family, aliases, getSystemInterfaceQueries());
}

size_t collectNetworkInterfaces(const std::vector<InterfaceInfoEntry>& entries,
                                std::vector<NetworkInterfaceInfo>& interfaces, const InterfaceQueries& queries)
{
    interfaces.clear();
    std::vector<std::string> addresses;
    std::vector<std::string> netMasks;
    std::vector<std::string> gateways;
    std::string currentName = entries.empty() ? std::string() : entries.front().name;
    const InterfaceInfoEntry* pPrevious = nullptr;

    const auto flush = [&](const InterfaceInfoEntry& owner) {
        if (!isLinkWithoutHardwareAddress(owner.flags)) {
            for (auto& record : interfaces) {
                if (record.macHigh == owner.macHigh && record.macLow == owner.macLow) {
                    for (size_t i = 0; i < addresses.size(); ++i)
                        record.addAddress(addresses[i], netMasks[i]);
                    for (const auto& gateway : gateways)
                        record.addGateway(gateway);
                    return;
                }
            }
        }
        if (addresses.empty())
            return;
        // Every collected address belongs to the owner's name, so the owner names the first one.
        interfaces.emplace_back(0, addresses, gateways, netMasks, owner.macHigh, owner.macLow, owner.mtu,
                                owner.linkSpeed, owner.interfaceIndex, owner.name,
                                queries.displayName ? queries.displayName(owner.name) : std::string());
    };

    for (const auto& entry : entries) {
        if (entry.macHigh == 0 && entry.macLow == 0 && !isLinkWithoutHardwareAddress(entry.flags))
            continue;
        // A new name starts a new collection; the lists are emptied even when nothing was flushed, so that the
        // gateway of an interface without an address does not end up in the next record.
        if (entry.name != currentName && pPrevious != nullptr) {
            if (!addresses.empty())
                flush(*pPrevious);
            addresses.clear();
            netMasks.clear();
            gateways.clear();
        }
        const std::string address = addressText(entry.address, AF_INET);
        std::string netMask = addressText(entry.netMask, AF_INET);
        const std::string gateway = queries.defaultGateway ? queries.defaultGateway(entry.name) : kZeroAddressText;
        if (netMask == kZeroAddressText && address.rfind("169.254.", 0) == 0)
            netMask = "255.255.0.0";
        if (address != kZeroAddressText) {
            addresses.push_back(address);
            netMasks.push_back(netMask);
        }
        if (std::find(gateways.begin(), gateways.end(), gateway) == gateways.end())
            gateways.push_back(gateway);
        currentName = entry.name;
        pPrevious = &entry;
    }
    if (pPrevious != nullptr)
        flush(*pPrevious);
    return interfaces.size();
}

size_t getNetworkInterfaces(std::vector<NetworkInterfaceInfo>& interfaces)
{
    interfaces.clear();
    const IfaddrsOwner pList = readSystemInterfaceList();
    if (!pList)
        return 0;
    const InterfaceQueries queries = getSystemInterfaceQueries();
    const std::vector<InterfaceInfoEntry> entries = buildInterfaceInfoList(pList.get(), AF_INET, true, queries);
    return collectNetworkInterfaces(entries, interfaces, queries);
}

std::string getInterfaceNameForAddress(const std::string& address)
{
    if (address.empty())
        return std::string();
    const IfaddrsOwner pList = readSystemInterfaceList();
    if (!pList)
        return kInterfaceNameErrorText;
    for (const ifaddrs* p = pList.get(); p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_name == nullptr)
            continue;
        const int family = p->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        char host[NI_MAXHOST] = {};
        const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(p->ifa_addr, length, host, sizeof(host), nullptr, 0, NI_NUMERICHOST) != 0)
            return kInterfaceNameErrorText;
        if (address == host)
            return p->ifa_name;
    }
    return std::string();
}

std::string getDefaultGateway(const std::string& interfaceName, const std::string& procRoot)
{
    std::ifstream file(procRoot + "/net/route");
    std::string line;
    if (!file || !std::getline(file, line))
        return kZeroAddressText;
    while (std::getline(file, line)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT; addresses are the kernel's
        // network-order words printed as native hexadecimal numbers.
        const std::vector<std::string> fields = splitFields(line);
        if (fields.size() < 8 || fields[0] != interfaceName)
            continue;
        unsigned long destination = 0;
        unsigned long gateway = 0;
        unsigned long flags = 0;
        unsigned long mask = 0;
        if (!parseHex(fields[1], &destination) || !parseHex(fields[2], &gateway) || !parseHex(fields[3], &flags) ||
            !parseHex(fields[7], &mask))
            continue;
        if (destination != 0 || mask != 0 || (flags & kRouteUpGatewayFlags) != kRouteUpGatewayFlags ||
            gateway > UINT32_MAX)
            continue;
        in_addr address{};
        address.s_addr = static_cast<in_addr_t>(gateway);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr)
            return text;
    }
    return kZeroAddressText;
}

uint32_t getLinkSpeed(const std::string& interfaceName, const std::string& sysRoot)
{
    if (!isPlainInterfaceName(interfaceName))
        return 0;
    std::ifstream file(sysRoot + "/class/net/" + interfaceName + "/speed");
    std::string line;
    if (!file || !std::getline(file, line))
        return 0;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty())
        return 0;
    char* pEnd = nullptr;
    errno = 0;
    const long long speed = std::strtoll(line.c_str(), &pEnd, 10);
    if (errno != 0 || pEnd == nullptr || *pEnd != '\0' || speed <= 0 || speed > UINT32_MAX)
        return 0;
    return static_cast<uint32_t>(speed);
}

uint32_t getMTUForMACAddress(const uint8_t* mac)
{
    if (mac == nullptr)
        return 0;
    const IfaddrsOwner pList = readSystemInterfaceList();
    for (const ifaddrs* p = pList.get(); p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_name == nullptr || p->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* pLink = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        if (pLink->sll_halen != 6 || std::memcmp(pLink->sll_addr, mac, 6) != 0)
            continue;
        const uint32_t mtu = getMTUForInterface(p->ifa_name);
        if (mtu != 0)
            return mtu;
    }
    return 0;
}

std::string getInterfaceDisplayName(const std::string&)
{
    return std::string();
}

bool isArpReplyFrom(const uint8_t* packet, size_t length, uint32_t senderAddress)
{
    if (packet == nullptr || length < sizeof(ether_arp))
        return false;
    ether_arp reply;
    std::memcpy(&reply, packet, sizeof(reply));
    return ntohs(reply.arp_hrd) == ARPHRD_ETHER && ntohs(reply.arp_pro) == ETHERTYPE_IP && reply.arp_hln == 6 &&
           reply.arp_pln == 4 && ntohs(reply.arp_op) == ARPOP_REPLY &&
           std::memcmp(reply.arp_spa, &senderAddress, 4) == 0;
}

bool isIPAddressInArpTable(const std::string& candidate, const std::string& interfaceName, const std::string& procRoot)
{
    std::ifstream file(procRoot + "/net/arp");
    std::string line;
    if (!file || !std::getline(file, line))
        return false;
    while (std::getline(file, line)) {
        // IP address, HW type, Flags, HW address, Mask, Device.
        const std::vector<std::string> fields = splitFields(line);
        if (fields.size() < 6 || fields[0] != candidate)
            continue;
        if (!interfaceName.empty() && fields[5] != interfaceName)
            continue;
        unsigned long flags = 0;
        if (parseHex(fields[2].rfind("0x", 0) == 0 ? fields[2].substr(2) : fields[2], &flags) &&
            (flags & kArpCompleteFlag) != 0)
            return true;
    }
    return false;
}

bool isIPAddressFree(const std::string& localAddress, const std::string& candidate)
{
    in_addr candidateAddress{};
    if (candidate.empty() || inet_pton(AF_INET, candidate.c_str(), &candidateAddress) != 1)
        return false;
    std::string interfaceName = getInterfaceNameForAddress(localAddress);
    if (interfaceName == kInterfaceNameErrorText)
        interfaceName.clear();
    in_addr local{};
    if (!interfaceName.empty() && inet_pton(AF_INET, localAddress.c_str(), &local) == 1) {
        const std::optional<bool> inUse = probeWithArp(interfaceName, local, candidateAddress);
        if (inUse)
            return !*inUse;
    }
    return !isIPAddressInArpTable(candidate, interfaceName);
}

std::string sock_ntop_host(const sockaddr* pAddress, socklen_t length)
{
    if (pAddress == nullptr || length < static_cast<socklen_t>(sizeof(sa_family_t)))
        return std::string();
    char text[128] = {};
    switch (pAddress->sa_family) {
    case AF_UNSPEC:
        return "unspecified";
    case AF_INET:
        if (length < static_cast<socklen_t>(sizeof(sockaddr_in)))
            return std::string();
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(pAddress)->sin_addr, text, sizeof(text)) ==
            nullptr)
            return std::string();
        return text;
    case AF_INET6:
        if (length < static_cast<socklen_t>(sizeof(sockaddr_in6)))
            return std::string();
        if (inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(pAddress)->sin6_addr, text, sizeof(text)) ==
            nullptr)
            return std::string();
        return text;
    case AF_PACKET: {
        if (length < static_cast<socklen_t>(offsetof(sockaddr_ll, sll_addr)))
            return std::string();
        const auto* pLink = reinterpret_cast<const sockaddr_ll*>(pAddress);
        if (pLink->sll_halen == 6 && length >= static_cast<socklen_t>(offsetof(sockaddr_ll, sll_addr) + 6)) {
            const uint8_t* b = pLink->sll_addr;
            return sprintf("%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
        }
        return sprintf("AF_LINK, index=%d", pLink->sll_ifindex);
    }
    default:
        return sprintf("[sock_ntop_host: unknown AF_xxx: %d, len %d]", pAddress->sa_family, static_cast<int>(length));
    }
}

std::string Sock_ntop_host(const sockaddr* pAddress, socklen_t length)
{
    std::string text = sock_ntop_host(pAddress, length);
    if (text.empty())
        std::printf("sock_ntop_host error\n");
    return text;
}

bool createGUIDValue(GUID& guid)
{
    static std::once_flag seeded;
    std::call_once(seeded, [] { std::srand(static_cast<unsigned>(std::time(nullptr))); });
    const uint64_t r = static_cast<uint32_t>(std::rand());
    const uint64_t t = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());

    std::vector<uint64_t> macs;
    for (const auto& entry : getInterfaceInfoList(AF_INET, false)) {
        const uint64_t mac = (static_cast<uint64_t>(entry.macHigh) << 32) | entry.macLow;
        if (mac != 0 && std::find(macs.begin(), macs.end(), mac) == macs.end())
            macs.push_back(mac);
    }
    const uint64_t m = macs.empty() ? t : macs[r % macs.size()];
    const uint64_t x = (r + (static_cast<uint64_t>(static_cast<uint32_t>(std::rand())) << 32)) * m;

    guid.data1 = static_cast<uint32_t>(x >> 32);
    guid.data2 = static_cast<uint16_t>(r ^ (static_cast<uint32_t>(x) >> 16));
    guid.data3 = static_cast<uint16_t>(x);
    const uint64_t fourth = t * r;
    std::memcpy(guid.data4, &fourth, sizeof(guid.data4));
    return true;
}

bool createGUIDString(std::string& out)
{
    GUID guid{};
    if (!createGUIDValue(guid))
        return false;
    out = guidToString(guid);
    return out.size() == 36;
}

bool GetRSSData(const std::string&, uint8_t*, std::vector<uint8_t>*)
{
    systemDebugOutputF("%s(%d): RSS readout support not enabled!\n", "GetRSSData", __LINE__);
    return false;
}

} // namespace zv
