#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// One IPv4 network adapter of the host. Interfaces that share a MAC address (VLANs, several addresses) are one
// record; netMasks[i] belongs to addresses[i]. Texts are dotted IPv4 addresses.
struct NetworkInterfaceInfo
{
    NetworkInterfaceInfo() = default;
    NetworkInterfaceInfo(int32_t flag_, std::vector<std::string> addresses_, std::vector<std::string> gateways_,
                         std::vector<std::string> netMasks_, uint32_t macHigh_, uint32_t macLow_, uint32_t mtu_,
                         uint32_t linkSpeed_, uint32_t interfaceIndex_, std::string interfaceName_,
                         std::string displayName_);
    // Each list receives its one text.
    NetworkInterfaceInfo(int32_t flag_, const std::string& address, const std::string& gateway,
                         const std::string& netMask, uint32_t macHigh_, uint32_t macLow_, uint32_t mtu_,
                         uint32_t linkSpeed_, uint32_t interfaceIndex_, std::string interfaceName_,
                         std::string displayName_);

    // Replaces the first address that is not a non-zero dotted address (and the net mask at its index) by the
    // pair, or appends the pair when there is none.
    void addAddress(const std::string& address, const std::string& netMask);
    // The same for the gateways alone.
    void addGateway(const std::string& gateway);

    int32_t flag = 0;
    std::vector<std::string> addresses;
    // Default gateways, "0.0.0.0" for an interface without a default route.
    std::vector<std::string> gateways;
    std::vector<std::string> netMasks;
    // First two bytes of the MAC address.
    uint32_t macHigh = 0;
    // Last four bytes of the MAC address.
    uint32_t macLow = 0;
    // Bytes; 0 when not found.
    uint32_t mtu = 0;
    // Mbit/s; 0 when not determined.
    uint32_t linkSpeed = 0;
    uint32_t interfaceIndex = 0;
    // System name of the interface that owns the first address, such as "eth0".
    std::string interfaceName;
    // Localized adapter name; Linux has none, so it stays empty.
    std::string displayName;
};

} // namespace zv
