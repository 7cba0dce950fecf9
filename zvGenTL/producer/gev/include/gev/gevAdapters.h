#pragma once

#include "praxen/ignoredInterfacesFile.h"

#include "gentlcommon/GigEVisionClient.h"
#include "osAbstraction/NetworkInterfaceInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Per adapter address (host order) the unicast discovery destinations configured for it.
using UnicastDestinationMap = std::map<uint32_t, std::vector<zv::GigEVision::UnicastDestination>>;

// Where the GigE Vision transport reads the host's adapters (list replaced, count returned). Tests put their own
// in place; the default is zv::getNetworkInterfaces.
using NetworkInterfaceProvider = std::function<size_t(std::vector<zv::NetworkInterfaceInfo>&)>;
// An empty provider restores the default; returns the previous one (empty for the default).
NetworkInterfaceProvider SetNetworkInterfaceProvider(NetworkInterfaceProvider provider);
size_t GetGEVNetworkInterfaces(std::vector<zv::NetworkInterfaceInfo>& interfaces);

// "<mac>_<system name>", the MAC as lower-case "%02x:..."; the InterfaceID of the adapter's interface.
std::string MakeAdapterKey(const zv::NetworkInterfaceInfo& adapter);
// The first address of the adapter in host order; 0 without addresses or when it does not convert.
uint32_t FirstAdapterAddress(const zv::NetworkInterfaceInfo& adapter);
// An adapter whose first address is a non-zero IPv4 address.
bool IsUsableAdapter(const zv::NetworkInterfaceInfo& adapter);

// A destination list of the ignore table: pieces separated by ';' (empty ones dropped), sorted as texts and
// without duplicates, each "<dotted address>[@<decimal port>]". An address that does not convert gives 0, a port
// is read like atoi (overflow saturates) and cut to 16 bits; without '@' the port is 3956. Never throws but
// std::bad_alloc.
std::vector<zv::GigEVision::UnicastDestination> ParseUnicastDestinations(const std::string& value);
// A port text read like atoi (overflow saturates) and cut to 16 bits.
uint16_t ReadPortText(const std::string& text);
// The further GVCP ports a device announces in its manufacturer-specific information: the ','-separated pieces of
// every ';'-token "PORTS=<list>" (a token with more than one '=' counts not), each read by ReadPortText.
std::vector<uint16_t> ParseAnnouncedPorts(const std::string& manufacturerInfo);
// The further destinations the discovery records announce: their current address with each port of
// ParseAnnouncedPorts of their manufacturer-specific information, read within its field.
std::set<zv::GigEVision::UnicastDestination>
AnnouncedDestinations(const std::vector<zv::GigEVision::GVCPDiscoveryACKData>& records);
// The table value of a list: ";<dotted address>@<port>" per destination whose address is not 0.
std::string FormatUnicastDestinations(const std::vector<zv::GigEVision::UnicastDestination>& destinations);
// The key of one adapter address's destination list: "<adapter key>_<dotted address>".
std::string MakeUnicastDestinationKey(const std::string& adapterKey, const std::string& addressText);
// The destination lists of every address of the adapter found in table, keyed by the address; the first list of
// an address that appears twice stays.
UnicastDestinationMap BuildUnicastDestinationMap(const zv::NetworkInterfaceInfo& adapter, const zv::IgnoreTable& table);

// Whether candidate (dotted) is unused on the link of the adapter address localAddress. The default is
// zv::isIPAddressFree (an ARP probe); tests put their own in place. An empty probe restores the default.
using AddressFreeProbe = std::function<bool(const std::string& localAddress, const std::string& candidate)>;
AddressFreeProbe SetAddressFreeProbe(AddressFreeProbe probe);
// Where the interfaces' GVCP clients send their broadcasts (discovery, ACTION, FORCEIP); tests point them at their
// peers. Empty (the default) keeps each client's own. Set before the interfaces are opened; returns the previous.
using GEVBroadcastDestinationHook = zv::GigEVision::GigEVisionClient::BroadcastDestinationHook;
GEVBroadcastDestinationHook SetGEVBroadcastDestinationHook(GEVBroadcastDestinationHook hook);
GEVBroadcastDestinationHook GetGEVBroadcastDestinationHook();
// The broadcast hook and, when one is set, the address probe (as the client's in-use probe) on a client of the
// transport.
void ApplyGEVClientHooks(zv::GigEVision::GigEVisionClient& client);

// Free link-local (169.254.0.0/16) addresses for an adapter, at most one per adapter address (addresses[i] with
// netMasks[i]): candidates derived from the address, each checked with the probe, at most
// kLinkLocalCandidatesPerAddress per address.
inline constexpr unsigned kLinkLocalCandidatesPerAddress = 8;
std::vector<std::string> ProposeLinkLocalIPAddresses(const std::vector<std::string>& addresses,
                                                     const std::vector<std::string>& netMasks);
