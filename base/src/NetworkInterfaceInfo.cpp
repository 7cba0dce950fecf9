#include "osAbstraction/NetworkInterfaceInfo.h"

#include <arpa/inet.h>
#include <utility>

namespace zv {

namespace {

// False for "0.0.0.0", an empty text and anything that is not a dotted address.
bool isNonZeroAddress(const std::string& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 && address.s_addr != 0;
}

} // namespace

NetworkInterfaceInfo::NetworkInterfaceInfo(int32_t flag_, std::vector<std::string> addresses_,
                                           std::vector<std::string> gateways_, std::vector<std::string> netMasks_,
                                           uint32_t macHigh_, uint32_t macLow_, uint32_t mtu_, uint32_t linkSpeed_,
                                           uint32_t interfaceIndex_, std::string interfaceName_,
                                           std::string displayName_)
    : flag(flag_), addresses(std::move(addresses_)), gateways(std::move(gateways_)), netMasks(std::move(netMasks_)),
      macHigh(macHigh_), macLow(macLow_), mtu(mtu_), linkSpeed(linkSpeed_), interfaceIndex(interfaceIndex_),
      interfaceName(std::move(interfaceName_)), displayName(std::move(displayName_))
{
}

NetworkInterfaceInfo::NetworkInterfaceInfo(int32_t flag_, const std::string& address, const std::string& gateway,
                                           const std::string& netMask, uint32_t macHigh_, uint32_t macLow_,
                                           uint32_t mtu_, uint32_t linkSpeed_, uint32_t interfaceIndex_,
                                           std::string interfaceName_, std::string displayName_)
    : NetworkInterfaceInfo(flag_, std::vector<std::string>{address}, std::vector<std::string>{gateway},
                           std::vector<std::string>{netMask}, macHigh_, macLow_, mtu_, linkSpeed_, interfaceIndex_,
                           std::move(interfaceName_), std::move(displayName_))
{
}

void NetworkInterfaceInfo::addAddress(const std::string& address, const std::string& netMask)
{
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (!isNonZeroAddress(addresses[i])) {
            addresses[i] = address;
            // Keeps the lists paired even for a record whose net masks were short.
            if (netMasks.size() <= i)
                netMasks.resize(i + 1);
            netMasks[i] = netMask;
            return;
        }
    }
    addresses.push_back(address);
    if (netMasks.size() < addresses.size() - 1)
        netMasks.resize(addresses.size() - 1);
    netMasks.push_back(netMask);
}

void NetworkInterfaceInfo::addGateway(const std::string& gateway)
{
    for (auto& existing : gateways) {
        if (!isNonZeroAddress(existing)) {
            existing = gateway;
            return;
        }
    }
    gateways.push_back(gateway);
}

} // namespace zv
