#pragma once

#include "gentlcommon/GigEVisionClient.h"

#include "osAbstraction/NetworkInterfaceInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the producer's vendor exports compute: the maker MAC address of a serial number, and the adapters and
// destinations of TLIZV_ForceIP. The dotted IPv4 check is ParseIPv4Address (ipv4AddressText.h).

// The 12 lower-case hexadecimal digits of the maker MAC address of a serial number (any letter case): the first
// row of the serial prefix table whose prefix the upper-case serial begins with gives the address block, the
// series' first address and the running-number offset; the serial has 8 characters and decimal digits from the
// row's number start. zv::ETLInvalidParameter "Invalid serial number: <upper-case serial>" otherwise, also for an
// address that would leave the series' block.
std::string MACFromSerialNumber(const std::string& serial);

// One row of the serial prefix table.
struct SerialPrefixRow
{
    // 2 or 3 upper-case characters.
    const char* prefix;
    // Index of the running number's first character; 2 with a three-character prefix counts its last character.
    uint32_t numberStart;
    // zv::getVendorOUI's index of the address block.
    uint32_t blockSelector;
    // The series' first address relative to the block base, below 2^24.
    uint32_t seriesBase;
    int64_t numberOffset;
};
// The table, in match order.
const std::vector<SerialPrefixRow>& SerialPrefixTable();

// The host's network adapters as TLIZV_ForceIP sees them; zv::getNetworkInterfaces unless a test replaces it.
using ForceIPAdapterQuery = std::function<std::vector<zv::NetworkInterfaceInfo>()>;
// Test overrides of TLIZV_ForceIP: the adapter list and where its FORCEIP broadcasts really go. An empty function
// restores the system's. Under the global producer lock.
void SetForceIPAdapterQuery(ForceIPAdapterQuery query);
void SetForceIPBroadcastDestinationHook(zv::GigEVision::GigEVisionClient::BroadcastDestinationHook hook);
