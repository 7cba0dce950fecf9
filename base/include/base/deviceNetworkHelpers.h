#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "osAbstraction/NetworkInterfaceInfo.h"
#include "osAbstraction/Socket.h"

// Recognising the maker's devices and small network operations of the transports. Stateless apart from the C
// library's random generator, which proposeFreeIPAddress seeds. MAC addresses are the low 48 bits of a uint64_t,
// first octet in bits 40..47.
namespace zv {

// Vendor index of a MAC: 1 for the maker's primary address block, 2 for its secondary block, else 0.
uint32_t getVendorIndexFromMAC(uint64_t mac);
// True when the MAC lies in one of the maker's address blocks.
bool isVendorMACAddress(uint64_t mac);
// Base of the maker's address block for vendor index 1 (primary) or 2 (secondary): the block identifier in bits
// 24..47, low 24 bits 0. 0 for any other index.
uint64_t getVendorOUI(uint32_t vendorIndex);

// Device family of the maker's products (0: none): upper 16 bits the group, lower 16 bits the member.
// productText is the ";"-separated manufacturer information whose last field may hold a product code.
uint32_t getDeviceFamilyFromModelAndMAC(const std::string& modelName, const std::string& productText, uint64_t mac);
// Family from the serial block of a maker MAC; 0 for any other MAC.
uint32_t getDeviceFamilyFromMACRange(uint64_t mac);
// Family of the first known family GUID that occurs anywhere in text, in any letter case; 0 when none does.
uint32_t getDeviceFamilyFromGUID(const std::string& text);
// Upper-case GUID text of the family, empty for a family without one.
std::string getGUIDForFamily(uint32_t family);

// True for 224.0.0.0 to 239.255.255.255 (host order).
bool isMulticastAddress(uint32_t hostOrderAddress);

// Answers whether candidate is free on the link of the interface that owns localAddress (dotted texts).
using IPAddressProbe = std::function<bool(const std::string& localAddress, const std::string& candidate)>;
// Proposals never leave the adapter's network.
constexpr const char* kFallbackIPAddress = "169.254.42.42";
// Candidates tried per adapter address before giving up.
constexpr int kFreeAddressProbeCount = 100;
// Proposes a free address in the network of an adapter address. Each argument is either one dotted text or a list
// of texts each followed by a zero byte, with one more zero byte at the end; the result has the same form.
// Candidates lie between network + 1 and broadcast - 2. kFallbackIPAddress alone when an address has no free
// candidate after kFreeAddressProbeCount probes, and when its mask is not contiguous or leaves fewer than two
// candidates (/31, /32).
std::string proposeFreeIPAddress(const std::string& addresses, const std::string& netMasks);
// The same with a probe of the caller's.
std::string proposeFreeIPAddress(const std::string& addresses, const std::string& netMasks,
                                 const IPAddressProbe& probe);

// Directories named by VEXLOR_RIRUVUR_SOURCE_DIR and VEXLOR_RIRUVUR_DIR (set and not empty), each ending in a
// separator; directories is replaced. Returns their number.
size_t getInstallationSearchPaths(std::vector<std::string>& directories);

// Toeplitz hash of receive-side scaling over wordCount host-order words; key holds wordCount + 1 big-endian
// words.
uint32_t calculateToeplitzHash(const uint32_t* input, size_t wordCount, const uint8_t* key);
// Hash of a UDP/TCP IPv4 flow (dotted address texts, host-order ports); key holds at least 16 bytes.
uint32_t calculateRSSHash(const std::string& sourceAddress, uint16_t sourcePort, const std::string& destinationAddress,
                          uint16_t destinationPort, const uint8_t* key);

// One block of sendBuffers; the data stays the caller's.
struct SocketBuffer
{
    const void* pData;
    int32_t length;
};
// Sends the buffers one after the other and stops at the first failure. On success (also for none) *result is the
// number of buffers; on failure it is the error that Socket::send reported for the failing buffer.
bool sendBuffers(Socket& socket, const std::vector<SocketBuffer>& buffers, uint32_t* result);

// Host-order value of a dotted IPv4 text; 0 when the text is no address.
uint32_t ipv4TextToHostOrder(const std::string& text);

// The first adapter with this host-order address. When none has it: false and a record with one empty address,
// gateway and net mask and everything else 0 or empty.
std::pair<bool, NetworkInterfaceInfo> findNetworkInterfaceByAddress(uint32_t hostOrderAddress);
// True when both records agree in whether their flag is set, in their first address and first gateway and in their
// MAC address.
bool hasSameAddressConfiguration(const NetworkInterfaceInfo& a, const NetworkInterfaceInfo& b);

} // namespace zv
