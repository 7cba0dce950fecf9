/*
 * Finds network adapters, builds the text keys that identify them, translates between stored text
 * and unicast destinations, and proposes free link-local addresses. Three process-wide callables,
 * each behind its own mutex, can replace the interface listing, the address probe and the
 * broadcast destination. Readers copy the callable under the lock and use the copy once the lock
 * is released. BuildUnicastDestinationMap joins the adapter key with each address to look up a
 * table entry, and ParseUnicastDestinations turns that entry into address and port pairs.
 */
#include "gev/gevAdapters.h"

#include "base/textHelpers.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/Socket.h"
#include "osAbstraction/networkInterfaces.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Guards the provider.
std::mutex s_providerLock;
// While this is empty, GetGEVNetworkInterfaces lists the interfaces of the system.
NetworkInterfaceProvider s_provider;

// atoi's reading without its undefined overflow: blanks, a sign, digits; saturated at the int range.
int readDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping inside the loop keeps value * 10 within 64 bits however many digits follow. The
        // limit is one above INT_MAX so that "-2147483648" still comes out as INT_MIN; the
        // positive case is cut to INT_MAX at the end.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}

} // namespace

// Returns the provider that was installed before, so that a caller can put it back later. Passing
// an empty one switches back to the system listing.
NetworkInterfaceProvider SetNetworkInterfaceProvider(NetworkInterfaceProvider provider)
{
    std::scoped_lock lock(s_providerLock);
    std::swap(s_provider, provider);
    return provider;
}

size_t GetGEVNetworkInterfaces(std::vector<zv::NetworkInterfaceInfo>& interfaces)
{
    // The provider runs on a copy outside the lock, so it may call SetNetworkInterfaceProvider
    // itself without a deadlock, and a slow listing blocks nobody.
    NetworkInterfaceProvider provider;
    {
        std::scoped_lock lock(s_providerLock);
        provider = s_provider;
    }
    if (provider)
        return provider(interfaces);
    return zv::getNetworkInterfaces(interfaces);
}

std::string MakeAdapterKey(const zv::NetworkInterfaceInfo& adapter)
{
    return zv::joinWithUnderscore(zv::macToString(static_cast<uint16_t>(adapter.macHigh), adapter.macLow),
                                  adapter.interfaceName);
}

uint32_t FirstAdapterAddress(const zv::NetworkInterfaceInfo& adapter)
{
    if (adapter.addresses.empty())
        return 0;
    return zv::networkToHostLong(zv::stringToIPv4(adapter.addresses.front()));
}

bool IsUsableAdapter(const zv::NetworkInterfaceInfo& adapter)
{
    return FirstAdapterAddress(adapter) != 0;
}

std::vector<zv::GigEVision::UnicastDestination> ParseUnicastDestinations(const std::string& value)
{
    std::vector<std::string> pieces;
    zv::splitString(value, ";", pieces);
    // unique drops only neighbours, hence the sort. The result is in text order, not in stored
    // order, and equality is textual: the same address with and without an explicit port stays two
    // entries.
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    std::vector<zv::GigEVision::UnicastDestination> destinations;
    destinations.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        const size_t at = piece.find('@');
        zv::GigEVision::UnicastDestination destination{};
        // Without an '@', at is npos and substr takes the whole piece.
        destination.address = zv::networkToHostLong(zv::stringToIPv4(piece.substr(0, at)));
        destination.port = zv::GigEVision::kGVCPPort;
        if (at != std::string::npos) {
            const size_t next = piece.find('@', at + 1);
            destination.port = ReadPortText(piece.substr(at + 1, next - at - 1));
        }
        destinations.push_back(destination);
    }
    return destinations;
}

uint16_t ReadPortText(const std::string& text)
{
    return static_cast<uint16_t>(readDecimal(text));
}

std::vector<uint16_t> ParseAnnouncedPorts(const std::string& manufacturerInfo)
{
    std::vector<uint16_t> ports;
    std::vector<std::string> tokens;
    zv::splitString(manufacturerInfo, ";", tokens);
    for (const std::string& token : tokens) {
        const size_t equals = token.find('=');
        // A token counts only with exactly one '=' and the exact, case-sensitive key in front of
        // it: "PORTS=4000,4001" adds two ports, "PORTS=1=2" adds none.
        if (equals == std::string::npos || token.find('=', equals + 1) != std::string::npos ||
            token.compare(0, equals, "PORTS") != 0)
            continue;
        std::vector<std::string> pieces;
        zv::splitString(token.substr(equals + 1), ",", pieces);
        for (const std::string& piece : pieces)
            ports.push_back(ReadPortText(piece));
    }
    return ports;
}

std::set<zv::GigEVision::UnicastDestination>
AnnouncedDestinations(const std::vector<zv::GigEVision::GVCPDiscoveryACKData>& records)
{
    std::set<zv::GigEVision::UnicastDestination> announced;
    for (const zv::GigEVision::GVCPDiscoveryACKData& record : records) {
        const char* pInfo = record.ack.manufacturerSpecificInformation;
        // The field has a fixed size and may be filled to its last byte without a terminator, so
        // strnlen bounds the read.
        const std::string info(pInfo, strnlen(pInfo, sizeof(record.ack.manufacturerSpecificInformation)));
        for (const uint16_t port : ParseAnnouncedPorts(info))
            announced.insert(zv::GigEVision::UnicastDestination{record.ack.currentIP, port});
    }
    return announced;
}

std::string FormatUnicastDestinations(const std::vector<zv::GigEVision::UnicastDestination>& destinations)
{
    std::string value;
    for (const zv::GigEVision::UnicastDestination& destination : destinations) {
        if (destination.address != 0)
            value += zv::sprintf(";%s@%u", zv::ipv4ToString(destination.address).c_str(),
                                 static_cast<unsigned>(destination.port));
    }
    return value;
}

std::string MakeUnicastDestinationKey(const std::string& adapterKey, const std::string& addressText)
{
    return adapterKey + "_" + addressText;
}

UnicastDestinationMap BuildUnicastDestinationMap(const zv::NetworkInterfaceInfo& adapter, const zv::IgnoreTable& table)
{
    const std::string adapterKey = MakeAdapterKey(adapter);
    UnicastDestinationMap map;
    for (const std::string& address : adapter.addresses) {
        // The address text is part of the key, so an entry is found only if it was stored under
        // exactly the same spelling. Addresses without an entry get no place in the map.
        const auto entry = table.find(MakeUnicastDestinationKey(adapterKey, address));
        if (entry == table.end())
            continue;
        map.emplace(zv::networkToHostLong(zv::stringToIPv4(address)), ParseUnicastDestinations(entry->second));
    }
    return map;
}

namespace {

// Guards the probe.
std::mutex s_probeLock;
AddressFreeProbe s_probe;

constexpr uint32_t kLinkLocalNetwork = 0xA9FE0000;
// The first and last 256 addresses of 169.254.0.0/16 are reserved.
constexpr uint32_t kFirstLinkLocalHost = 0x100;
constexpr uint32_t kLinkLocalHosts = 0xFE00;

bool isAddressFree(const std::string& localAddress, const std::string& candidate)
{
    AddressFreeProbe probe;
    {
        std::scoped_lock lock(s_probeLock);
        probe = s_probe;
    }
    if (probe)
        return probe(localAddress, candidate);
    return zv::isIPAddressFree(localAddress, candidate);
}

} // namespace

AddressFreeProbe SetAddressFreeProbe(AddressFreeProbe probe)
{
    std::scoped_lock lock(s_probeLock);
    std::swap(s_probe, probe);
    return probe;
}

// Proposes at most one address for each input address. An input whose candidates are all taken
// adds nothing, so the positions in the result need not match those in the input.
std::vector<std::string> ProposeLinkLocalIPAddresses(const std::vector<std::string>& addresses,
                                                     const std::vector<std::string>&)
{
    std::vector<std::string> proposals;
    for (const std::string& address : addresses) {
        const uint32_t own = zv::networkToHostLong(zv::stringToIPv4(address));
        uint32_t host = own % kLinkLocalHosts;
        for (unsigned attempt = 0; attempt < kLinkLocalCandidatesPerAddress; ++attempt) {
            const uint32_t candidate = kLinkLocalNetwork + kFirstLinkLocalHost + host;
            host = (host + 1) % kLinkLocalHosts;
            if (candidate == own)
                continue;
            const std::string text = zv::ipv4ToString(candidate);
            // An address proposed for an earlier input is not in use yet, so the probe alone could
            // report it free a second time.
            if (std::find(proposals.begin(), proposals.end(), text) != proposals.end())
                continue;
            if (isAddressFree(address, text)) {
                proposals.push_back(text);
                break;
            }
        }
    }
    return proposals;
}

namespace {

// Guards the hook.
std::mutex s_broadcastHookLock;
GEVBroadcastDestinationHook s_broadcastHook;

} // namespace

GEVBroadcastDestinationHook SetGEVBroadcastDestinationHook(GEVBroadcastDestinationHook hook)
{
    std::scoped_lock lock(s_broadcastHookLock);
    std::swap(s_broadcastHook, hook);
    return hook;
}

GEVBroadcastDestinationHook GetGEVBroadcastDestinationHook()
{
    std::scoped_lock lock(s_broadcastHookLock);
    return s_broadcastHook;
}

// Touches the client only where a hook or probe is installed; otherwise the client keeps its own
// behaviour. Both are copies, so a later Set call does not reach a client that was already set up.
void ApplyGEVClientHooks(zv::GigEVision::GigEVisionClient& client)
{
    if (const GEVBroadcastDestinationHook hook = GetGEVBroadcastDestinationHook())
        client.SetBroadcastDestinationHook(hook);
    AddressFreeProbe probe;
    {
        std::scoped_lock lock(s_probeLock);
        probe = s_probe;
    }
    if (probe)
        client.SetAddressInUseProbe(
            [probe](const std::string& adapter, const std::string& address) { return !probe(adapter, address); });
}
