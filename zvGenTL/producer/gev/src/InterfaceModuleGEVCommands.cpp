// The ACTION and ForceIP commands of the GigE Vision interface module.
#include "gev/DeviceModuleGEV.h"
#include "gev/InterfaceModuleGEV.h"

#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "osAbstraction/Socket.h"

#include <mutex>

namespace {

using namespace gevInterfaceRegisters;
using interfaceRegisters::kCommandIdle;

constexpr uint32_t kForceIPTimeoutMs = 1000;
constexpr uint32_t kBroadcastAddress = 0xFFFFFFFF;

std::string dotted(uint32_t hostOrder)
{
    return zv::ipv4ToString(hostOrder);
}

} // namespace

void InterfaceModuleGEV::OnWriteCompleted()
{
    std::string failure;
    if (m_actionRequested.exchange(false))
        failure = RunActionCommand();
    if (m_forceIPRequested.exchange(false))
        RunForceIP();
    InterfaceModule::OnWriteCompleted();
    if (!failure.empty())
        throw zv::ETLIOError(failure);
}

std::string InterfaceModuleGEV::RunActionCommand()
{
    uint32_t source = 0;
    uint32_t netMask = 0;
    uint32_t deviceKey = 0;
    uint32_t groupKey = 0;
    uint32_t groupMask = 0;
    bool scheduled = false;
    uint64_t time = 0;
    uint32_t destination = 0;
    uint16_t port = 0;
    bool acknowledge = false;
    uint32_t expected = 0;
    uint32_t timeoutMs = 0;
    {
        std::scoped_lock lock(GetRegisterLock());
        RegisterBlock& registers = Registers();
        source = registers.Read32(kSubnetAddress);
        netMask = registers.Read32(kSubnetMask);
        deviceKey = registers.Read32(kActionDeviceKey);
        groupKey = registers.Read32(kActionGroupKey);
        groupMask = registers.Read32(kActionGroupMask);
        scheduled = registers.Read32(kActionScheduledTimeEnable) != 0;
        time = scheduled ? registers.Read64(kActionScheduledTime) : 0;
        registers.Write32(kActionAcknowledgesReceived, 0);
        registers.Write32(kActionAcknowledgesFailed, 0);
        destination = registers.Read32(kActionDestinationAddress);
        port = static_cast<uint16_t>(registers.Read32(kActionDestinationPort));
        acknowledge = registers.Read32(kActionAcknowledgeEnable) != 0;
        // The description's minimum; 0 would let the broadcast count as done before anything came.
        expected = std::max<uint32_t>(registers.Read32(kActionAcknowledgesExpected), 1);
        timeoutMs = registers.Read32(kActionAcknowledgeTimeoutMs);
    }
    std::shared_ptr<zv::GigEVision::GigEVisionClient> pClient;
    {
        std::scoped_lock lock(m_adapterLock);
        pClient = m_pClient;
    }
    const std::string adapter = m_adapter.addresses.empty() ? std::string() : m_adapter.addresses.front();
    std::string failure;
    uint32_t received = 0;
    uint32_t failed = 0;
    if (pClient == nullptr) {
        failure = "ERROR! ACTION command cannot be sent while the interface is not open.";
    } else if (destination == kBroadcastAddress || destination == (source | ~netMask)) {
        uint32_t ok = 0;
        const uint32_t count = pClient->BroadcastActionCommand(
            source, netMask, deviceKey, groupKey, groupMask, &ok, scheduled, time, acknowledge,
            static_cast<int32_t>(std::min<uint32_t>(expected, INT32_MAX)), timeoutMs);
        if (acknowledge) {
            received = count;
            failed = count - std::min(ok, count);
            if (count < expected)
                failure = zv::sprintf("ERROR! ACTION command broadcast was only acknowledged by %u devices instead "
                                      "of %u.",
                                      count, expected);
        }
    } else {
        const std::string target = dotted(destination);
        zv::GigEVision::GVCPAckHeader header;
        const bool sent =
            pClient->ActionCommand(target, port, deviceKey, groupKey, groupMask, scheduled, time, acknowledge, &header);
        if (sent) {
            if (acknowledge && header.status != 0) {
                const std::string warning =
                    zv::sprintf("ERROR! Acknowledge to %sACTION command sent to %s(%u) on adapter %s failed with "
                                "status 0x%hx.",
                                scheduled ? "scheduled " : "", target.c_str(), static_cast<unsigned>(port),
                                adapter.c_str(), header.status);
                zv::producerLogWriter()->writeWarning("%s: %s.\n", "OnWrite", warning.c_str());
                failed = 1;
            }
            received = 1;
        } else if (acknowledge) {
            failure = zv::sprintf("ERROR! %sACTION command sent to %s(%u) on adapter %s failed when waiting for an "
                                  "acknowledge.",
                                  scheduled ? "Scheduled " : "", target.c_str(), static_cast<unsigned>(port),
                                  adapter.c_str());
        } else {
            failure = zv::sprintf("ERROR! %sACTION command sent to %s(%u) on adapter %s failed.",
                                  scheduled ? "Scheduled " : "", target.c_str(), static_cast<unsigned>(port),
                                  adapter.c_str());
        }
    }
    if (!failure.empty())
        zv::producerLogWriter()->writeError("%s: %s.\n", "OnWrite", failure.c_str());
    std::scoped_lock lock(GetRegisterLock());
    Registers().Write32(kActionAcknowledgesReceived, received);
    Registers().Write32(kActionAcknowledgesFailed, failed);
    Registers().Write32(kActionCommand, kCommandIdle);
    return failure;
}

void InterfaceModuleGEV::RunForceIP()
{
    DeviceModuleGEV* pDevice = nullptr;
    uint32_t address = 0;
    uint32_t netMask = 0;
    uint32_t gateway = 0;
    {
        std::scoped_lock lock(GetRegisterLock());
        pDevice = SelectedDevice();
        address = Registers().Read32(kForceIPAddress);
        netMask = Registers().Read32(kForceSubnetMask);
        gateway = Registers().Read32(kForceGateway);
    }
    if (pDevice != nullptr) {
        const std::string adapter = m_adapter.addresses.empty() ? std::string() : m_adapter.addresses.front();
        zv::GigEVision::GigEVisionClient client(zv::producerLogWriter());
        client.ackTimeout_ms_ = 2 * client.ackTimeout_ms_;
        ApplyGEVClientHooks(client);
        const uint64_t mac = pDevice->GetMAC();
        zv::GigEVision::GVCPAckHeader header;
        const bool done = client.ForceIP(static_cast<uint16_t>(mac >> 32), static_cast<uint32_t>(mac),
                                         zv::hostToNetworkLong(address), zv::hostToNetworkLong(netMask),
                                         zv::hostToNetworkLong(gateway), adapter, kForceIPTimeoutMs, &header);
        if (done) {
            pDevice->GetGVCPClient()->Reconnect(dotted(address), pDevice->GetParentInterfaceIPAddress(),
                                                pDevice->GetGVCPPort());
            UpdateDeviceList(GetDeviceUpdateTimeout());
        } else if (header.status == 0) {
            zv::producerLogWriter()->writeWarning("%s: No answer for ForceIP sent to %s(%s, %s, %s, %d) on adapter "
                                                  "%s.\n",
                                                  "OnWrite", pDevice->GetMACText().c_str(), dotted(address).c_str(),
                                                  dotted(netMask).c_str(), dotted(gateway).c_str(),
                                                  static_cast<int>(kForceIPTimeoutMs), adapter.c_str());
        } else {
            zv::producerLogWriter()->writeError("%s: ERROR! ForceIP command sent to %s(%s, %s, %s, %d) on adapter %s "
                                                "returned 0x%hx.\n",
                                                "OnWrite", pDevice->GetMACText().c_str(), dotted(address).c_str(),
                                                dotted(netMask).c_str(), dotted(gateway).c_str(),
                                                static_cast<int>(kForceIPTimeoutMs), adapter.c_str(), header.status);
        }
    }
    std::scoped_lock lock(GetRegisterLock());
    Registers().Write32(kForceIP, kCommandIdle);
}
