#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/GUID.h"
#include "osAbstraction/NetworkInterfaceInfo.h"

struct ifaddrs;

// The host's network adapters and related queries. Nothing here throws except std::bad_alloc; failures give the
// documented texts or 0.
namespace zv {

// One interface address of the system's list, with the link-layer data of its interface.
struct InterfaceInfoEntry
{
    std::string name;
    uint8_t hardwareAddress[8] = {};
    uint16_t hardwareAddressLength = 0;
    // IFF_* flags of the interface.
    uint32_t flags = 0;
    // Set for every address of an interface after its first one.
    uint16_t aliasMarker = 0;
    std::optional<sockaddr_storage> address;
    std::optional<sockaddr_storage> netMask;
    uint32_t macLow = 0;
    uint32_t macHigh = 0;
    uint32_t mtu = 0;
    uint32_t linkSpeed = 0;
    uint32_t interfaceIndex = 0;
};

// What the adapter list asks of the system beyond the interface list itself. Tests supply their own.
struct InterfaceQueries
{
    std::function<uint32_t(const std::string& interfaceName)> mtu;
    std::function<uint32_t(const std::string& interfaceName)> linkSpeed;
    std::function<uint32_t(const std::string& interfaceName)> interfaceIndex;
    std::function<std::string(const std::string& interfaceName)> defaultGateway;
    std::function<std::string(const std::string& interfaceName)> displayName;
};

// Queries answered by this machine (SIOCGIFMTU, /sys, if_nametoindex, /proc/net/route).
InterfaceQueries getSystemInterfaceQueries();

// Builds the entries of the interfaces that are up from a getifaddrs list: one entry per address of family
// (AF_INET or AF_INET6), in list order, carrying the AF_PACKET data of its interface. Without aliases only the
// first address of each interface is kept. Interfaces with only a link-layer address give no entry.
std::vector<InterfaceInfoEntry> buildInterfaceInfoList(const ifaddrs* pList, int family, bool aliases,
                                                       const InterfaceQueries& queries);
// The same for the system's list; empty when it cannot be read.
std::vector<InterfaceInfoEntry> getInterfaceInfoList(int family, bool aliases);

// Merges entries into adapter records (list replaced): consecutive entries of one name form one record, a record
// whose MAC is already listed is merged into that one, a 169.254 address without net mask gets 255.255.0.0.
// Entries without a MAC are kept only for point-to-point and loopback interfaces, which are never merged.
// Returns the number of records.
size_t collectNetworkInterfaces(const std::vector<InterfaceInfoEntry>& entries,
                                std::vector<NetworkInterfaceInfo>& interfaces, const InterfaceQueries& queries);
// The host's IPv4 adapters (list replaced); returns their number.
size_t getNetworkInterfaces(std::vector<NetworkInterfaceInfo>& interfaces);

// Name of the interface that carries this numeric IPv4 or IPv6 address; empty for an empty text or when none
// has it; "ERROR_interface_name" when the interface list cannot be read or an address cannot be turned into text.
std::string getInterfaceNameForAddress(const std::string& address);

// Gateway of the default route of the interface from <procRoot>/net/route; "0.0.0.0" when there is none.
std::string getDefaultGateway(const std::string& interfaceName, const std::string& procRoot = "/proc");
// Mbit/s from <sysRoot>/class/net/<name>/speed; 0 when unreadable, negative or not a number, and for a name that
// is not a plain interface name.
uint32_t getLinkSpeed(const std::string& interfaceName, const std::string& sysRoot = "/sys");
// Current MTU of the first interface with this 6-byte hardware address; 0 when none matches.
uint32_t getMTUForMACAddress(const uint8_t* mac);
// Linux has no localized adapter names: always empty.
std::string getInterfaceDisplayName(const std::string& interfaceName);

// Time a probe waits for an ARP reply.
constexpr int kArpReplyTimeoutMs = 1000;

// True when nobody on the link of the interface owning localAddress uses candidate. With raw-socket rights one ARP
// request is sent and a reply from candidate means in use; without them the kernel's ARP table decides. An empty
// or malformed candidate gives false.
bool isIPAddressFree(const std::string& localAddress, const std::string& candidate);
// True when <procRoot>/net/arp holds a completed entry for candidate (on interfaceName unless that is empty).
bool isIPAddressInArpTable(const std::string& candidate, const std::string& interfaceName,
                           const std::string& procRoot = "/proc");
// True when packet (an ARP payload without link-layer header) is an Ethernet/IPv4 ARP reply sent by the
// network-order address senderAddress.
bool isArpReplyFrom(const uint8_t* packet, size_t length, uint32_t senderAddress);

// Text of a socket address: "unspecified", the numeric IPv4/IPv6 text, the MAC of a 6-byte link-layer address or
// "AF_LINK, index=%d", or "[sock_ntop_host: unknown AF_xxx: %d, len %d]". Empty when the address is null, shorter
// than its family needs, or cannot be converted.
std::string sock_ntop_host(const sockaddr* pAddress, socklen_t length);
// As sock_ntop_host, and prints "sock_ntop_host error" on standard output when the conversion fails.
std::string Sock_ntop_host(const sockaddr* pAddress, socklen_t length);

// Fills guid from the time, the C random generator and the machine's MAC addresses; returns true.
bool createGUIDValue(GUID& guid);
// Stores the text form of a new GUID in out; returns whether it has 36 characters. Leaves out unchanged when no
// GUID could be made.
bool createGUIDString(std::string& out);

// Receive-side-scaling statistics are not readable here: writes "GetRSSData(<line>): RSS readout support not
// enabled!" to the system debug output and returns false. The outputs are left unchanged.
bool GetRSSData(const std::string& adapterName, uint8_t* pKey, std::vector<uint8_t>* pIndirectionTable);

} // namespace zv
