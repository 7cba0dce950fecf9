// The vendor GigE Vision exports TLIZV_DoAddressesMatch and TLIZV_ForceIP.
#include "praxen/DeviceModule.h"
#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/ipv4AddressText.h"
#include "praxen/vendorGigEVision.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/gvcpPackets.h"
#include "osAbstraction/Socket.h"
#include "osAbstraction/networkInterfaces.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

// The UDP port on which GigE Vision devices take control commands.
constexpr uint16_t kGVCPPort = 3956;
// How long the client waits for an acknowledge. It is separate from the caller's iTimeout_ms,
// which is handed on to ForceIP.
constexpr uint32_t kForceIPAcknowledgeTimeoutMs = 2000;

// Test overrides; changed and read under the global producer lock.
ForceIPAdapterQuery g_adapterQuery;
// While this is empty, TLIZV_ForceIP installs no hook and the client picks the broadcast
// destination itself.
zv::GigEVision::GigEVisionClient::BroadcastDestinationHook g_destinationHook;

std::vector<zv::NetworkInterfaceInfo> hostAdapters()
{
    // A query that is set replaces the host's adapters altogether; the two lists are not merged.
    if (g_adapterQuery)
        return g_adapterQuery();
    std::vector<zv::NetworkInterfaceInfo> adapters;
    zv::getNetworkInterfaces(adapters);
    return adapters;
}

// The frame without the global lock and the initialisation check, for TLIZV_DoAddressesMatch, which works before
// GCInitLib: the same mapping of exceptions to codes, the last error and the log line.
template <typename F> GC_ERROR unlockedFrame(const char* function, F&& body) noexcept
{
    GC_ERROR code = GC_ERR_SUCCESS;
    // The outer try covers the handlers of the inner one too. Reading an error text or finishing
    // the frame may throw, and an exception that left this noexcept function would end the
    // process.
    try {
        try {
            // The body can fail without throwing: any code but success goes through finishFrame
            // with an empty text, while success returns directly.
            code = body();
            return code == GC_ERR_SUCCESS ? code : zv::detail::finishFrame(function, code, "", true);
        } catch (const zv::ETransportLayer& e) {
            // The first handler that fits wins, so the transport-layer errors, which carry their
            // own code, come before the wider types. Those get a fixed code: GC_ERR_ERROR for Ezv,
            // GC_ERR_INVALID_PARAMETER for other standard exceptions.
            return zv::detail::finishFrame(function, e.getErrorCode(), e.getErrorString().c_str(), true);
        } catch (const zv::Ezv& e) {
            return zv::detail::finishFrame(function, GC_ERR_ERROR, e.getErrorString().c_str(), true);
        } catch (const std::exception& e) {
            return zv::detail::finishFrame(function, GC_ERR_INVALID_PARAMETER, e.what(), true);
        }
    } catch (...) {
        return zv::detail::finishFrame(function, GC_ERR_ERROR, "Unknown exception", true);
    }
}

// After a device took its new address: the first GigE Vision device of that device ID in the interface list
// reconnects its control channel there, and its interface updates its device list.
void reconnectForcedDevice(const std::string& deviceID, const std::string& newAddress)
{
    // Without a system module there is no interface list to bring up to date, and the forced
    // address stands without further work here.
    SystemModule* pSystem = SystemModule::GetInstance();
    if (pSystem == nullptr)
        return;
    for (InterfaceModule* pInterface : pSystem->GetInterfaces()) {
        DeviceModule* pDevice = pInterface->FindDevice(deviceID);
        // A device without a GVCP client has no control channel to move, so the search goes on
        // with the next interface.
        if (pDevice == nullptr || pDevice->GetGVCPClient() == nullptr)
            continue;
        pDevice->GetGVCPClient()->Reconnect(newAddress, pDevice->GetParentInterfaceIPAddress(), kGVCPPort);
        pInterface->UpdateDeviceList(pInterface->GetDeviceUpdateTimeout());
        return;
    }
}

} // namespace

void SetForceIPAdapterQuery(ForceIPAdapterQuery query)
{
    // An empty query brings the host's own adapters back.
    g_adapterQuery = std::move(query);
}

void SetForceIPBroadcastDestinationHook(zv::GigEVision::GigEVisionClient::BroadcastDestinationHook hook)
{
    // The client is created anew in each TLIZV_ForceIP call, so the hook takes effect from the
    // next call on.
    g_destinationHook = std::move(hook);
}

GC_API TLIZV_DoAddressesMatch(const char* pAddress1, const char* pNetmask1, const char* pAddress2,
                              const char* pNetmask2)
{
    return unlockedFrame("TLIZV_DoAddressesMatch", [&] {
        if (pAddress1 == nullptr || pNetmask1 == nullptr || pAddress2 == nullptr || pNetmask2 == nullptr)
            throw zv::ETLInvalidParameter("At least one input data pointer is invalid(NULL)");
        // Each address is masked with its own netmask and only the results are compared, so the
        // masks themselves may differ. With the other octets equal, last octet 10 under mask octet
        // 0 and last octet 5 under mask octet 248 both give 0 and match.
        const uint32_t network1 = zv::stringToIPv4(pAddress1) & zv::stringToIPv4(pNetmask1);
        const uint32_t network2 = zv::stringToIPv4(pAddress2) & zv::stringToIPv4(pNetmask2);
        // A mismatch is returned, not thrown, so it ends as GC_ERR_ERROR without an error text.
        return network1 == network2 ? GC_ERR_SUCCESS : GC_ERR_ERROR;
    });
}

GC_API TLIZV_ForceIP(const char* pMACAddress, const char* pNewDeviceIPAddress, const char* pStaticSubnetMask,
                     const char* pStaticDefaultGateway, const char* pAdapterIPAddress, uint32_t iTimeout_ms)
{
    return zv::gentlFrame("TLIZV_ForceIP", [&] {
        if (pMACAddress == nullptr)
            throw zv::ETLInvalidParameter("Invalid pMACAddress parameter(NULL)");
        if (pNewDeviceIPAddress == nullptr)
            throw zv::ETLInvalidParameter("Invalid pNewDeviceIPAddress parameter(NULL)");
        // Parsed for the check alone: malformed text throws, and the client gets the original text
        // later. All three addresses are checked before the first adapter is asked for, so bad
        // input sends nothing.
        ParseIPv4Address(pNewDeviceIPAddress);
        if (pStaticSubnetMask == nullptr)
            throw zv::ETLInvalidParameter("Invalid pStaticSubnetMask parameter(NULL)");
        ParseIPv4Address(pStaticSubnetMask);
        if (pStaticDefaultGateway == nullptr)
            throw zv::ETLInvalidParameter("Invalid pStaticDefaultGateway parameter(NULL)");
        ParseIPv4Address(pStaticDefaultGateway);

        std::vector<zv::NetworkInterfaceInfo> adapters = hostAdapters();
        // Null and an empty string both mean that the command goes out on all adapters.
        if (pAdapterIPAddress != nullptr && *pAdapterIPAddress != '\0') {
            std::vector<zv::NetworkInterfaceInfo> chosen;
            for (const zv::NetworkInterfaceInfo& adapter : adapters) {
                if (std::find(adapter.addresses.begin(), adapter.addresses.end(), pAdapterIPAddress) !=
                    adapter.addresses.end()) {
                    chosen.push_back(adapter);
                    break;
                }
            }
            // An address that no adapter has leaves the list empty, so the call ends with the same
            // error as on a host without adapters.
            adapters = std::move(chosen);
        }
        if (adapters.empty())
            throw zv::ETLGeneralError("Couldn't detect any network adapter");

        const ILogMsgWriter* pLog = zv::producerLogWriter();
        zv::GigEVision::GigEVisionClient client(pLog);
        client.ackTimeout_ms_ = kForceIPAcknowledgeTimeoutMs;
        if (g_destinationHook)
            client.SetBroadcastDestinationHook(g_destinationHook);
        // Each adapter gets its own command and its own outcome. The loop does not stop at a
        // success, and a missing or negative answer is only logged, so neither of them makes the
        // export fail.
        for (const zv::NetworkInterfaceInfo& adapter : adapters) {
            const std::string adapterAddress = adapter.addresses.empty() ? std::string() : adapter.addresses.front();
            zv::GigEVision::GVCPAckHeader header;
            if (client.ForceIP(pMACAddress, pNewDeviceIPAddress, pStaticSubnetMask, pStaticDefaultGateway,
                               adapterAddress, iTimeout_ms, &header)) {
                // The MAC address text serves as the device ID in this lookup. A device that is
                // not in the list simply gets no reconnect.
                reconnectForcedDevice(pMACAddress, pNewDeviceIPAddress);
            } else if (header.status == 0) {
                // Status 0 after a failed call is taken as silence. It is only a warning, since
                // with several adapters the device need not be reachable through each of them.
                pLog->writeWarning("%s: No answer for ForceIP sent to %s(%s, %s, %s, %d) on adapter %s.\n",
                                   "TLIZV_ForceIP", pMACAddress, pNewDeviceIPAddress, pStaticSubnetMask,
                                   pStaticDefaultGateway, static_cast<int>(iTimeout_ms), adapterAddress.c_str());
            } else {
                // Any other status is taken as a refusal, and its value goes into the log in
                // hexadecimal.
                pLog->writeError("%s: ERROR! ForceIP command send to %s(%s, %s, %s, %d) on adapter %s returned "
                                 "0x%x.\n",
                                 "TLIZV_ForceIP", pMACAddress, pNewDeviceIPAddress, pStaticSubnetMask,
                                 pStaticDefaultGateway, static_cast<int>(iTimeout_ms), adapterAddress.c_str(),
                                 header.status);
            }
        }
    });
}
