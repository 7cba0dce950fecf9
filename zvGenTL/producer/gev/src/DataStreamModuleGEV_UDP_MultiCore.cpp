#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/gvcpPackets.h"

#include <algorithm>
#include <thread>

namespace zv {

using namespace multiCoreRegisters;

void DataStreamModuleGEV_UDP_Socket::SetUpMultiCoreAcquisition(bool deviceOffersIt, uint32_t deviceMaxPorts,
                                                               const NetworkInterfaceInfo* pAdapter,
                                                               const std::string& localAddress)
{
    const char* const function = "DataStreamModuleGEV_UDP";
    if (!deviceOffersIt) {
        GetLogWriter().writeInformation("%s(%d): This device does not offer Multi-Core Acquisition support.\n",
                                        function, __LINE__);
        return;
    }
    if (!GetClient().IsConnected()) {
        GetLogWriter().writeError("%s(%d): Unconnected client socket detected! Can't query adapter information for "
                                  "Multi-Core Acquisition. Related features will not be available for this data "
                                  "stream.\n",
                                  function, __LINE__);
        return;
    }
    if (pAdapter == nullptr) {
        GetLogWriter().writeError("%s(%d): Could not find adapter associated with IP %s needed for setting up "
                                  "Multi-Core Acquisition support. Related features will not be available for this "
                                  "data stream.\n",
                                  function, __LINE__, localAddress.c_str());
        return;
    }
    uint8_t key[RSSManager::kHashKeyBytes] = {};
    std::vector<uint8_t> table;
    const uint64_t mac = (uint64_t{pAdapter->macHigh} << 32) | pAdapter->macLow;
    std::shared_ptr<RSSManager_Socket> pManager;
    if (ReadAdapterRSSData(pAdapter->interfaceName, key, &table))
        pManager = RSSManager_Socket::Create(key, table);
    if (pManager == nullptr) {
        GetLogWriter().writeInformation("%s(%d): Could not query data needed for Multi-Core Acquisition support from "
                                        "adapter %s(%s). Related features will not be available for this data "
                                        "stream.\n",
                                        function, __LINE__, pAdapter->interfaceName.c_str(),
                                        zv::macToString(mac).c_str());
        return;
    }
    m_pRSSManager = pManager;
    m_symmetricRSS = IsSymmetricRSSAdapter(pAdapter->displayName);
    const uint64_t queues = pManager->GetQueueCount();
    const uint32_t coreCount = static_cast<uint32_t>(std::min<uint64_t>(queues, deviceMaxPorts));
    WriteStreamRegister(kEnable, 0);
    WriteStreamRegister(kCoreCount, coreCount);
    WriteStreamRegister(kFirstCoreIndex, 0);
    WriteStreamRegister(kCoreSwitchInterval, kDefaultCoreSwitchInterval);
    WriteStreamRegister(kBaseCore, pManager->GetBaseCore());
    WriteStreamRegister(kBaseCoreMaximum, std::thread::hardware_concurrency());
    WriteStreamRegister(kCoreCountLimit, coreCount);
    WriteStreamRegister(kFirstCoreIndexLimit, static_cast<uint32_t>(queues != 0 ? queues - 1 : 0));
    if (coreCount != 0)
        WriteStreamRegister(dataStreamRegisters::kImplementedFlagsB,
                            ReadStreamRegister(dataStreamRegisters::kImplementedFlagsB) | kImplementedBits);
}

std::vector<uint16_t> DataStreamModuleGEV_UDP_Socket::GetMultiCorePorts() const
{
    std::scoped_lock lock(m_multiCorePortsLock);
    return m_multiCorePorts;
}

bool DataStreamModuleGEV_UDP_Socket::CalculateMultiCorePorts()
{
    {
        std::scoped_lock lock(m_multiCorePortsLock);
        m_multiCorePorts.clear();
    }
    const uint16_t sourcePort = m_sourcePort.load();
    const DeviceModuleGEV* const pDevice = GetDevice();
    if (m_pRSSManager == nullptr || pDevice == nullptr || sourcePort == 0 ||
        (ReadStreamRegister(dataStreamRegisters::kImplementedFlagsB) & kImplementedBits) == 0)
        return false;
    const bool enabled = ReadStreamRegister(kEnable) != 0;
    std::vector<uint16_t> ports;
    if (enabled && m_pRSSManager->GetQueueCount() != 0) {
        MultiCorePortRequest request;
        request.deviceAddress = pDevice->GetCurrentIP();
        request.destinationAddress = m_destinationAddress.load();
        request.sourcePort = sourcePort;
        // The streaming socket is bound to the host port.
        request.localPort = m_hostPort.load();
        request.gvcpPort = pDevice->GetGVCPPort();
        request.messageChannelSourcePort = GetClient().messageChannelSourcePort_.load();
        request.symmetric = m_symmetricRSS;
        request.coreCount = ReadStreamRegister(kCoreCount);
        request.firstCoreIndex = ReadStreamRegister(kFirstCoreIndex);
        ports = zv::CalculateMultiCorePorts(*m_pRSSManager, request);
    }
    const uint32_t tableAddress = pDevice->GetRSSConfigurationAddress();
    if (pDevice->GetRSSInterfaceVersion() == 0 || tableAddress == 0)
        return false;
    if (ports.size() > kMultiCorePortTableEntries)
        ports.resize(kMultiCorePortTableEntries);
    const uint16_t interval = static_cast<uint16_t>(std::min<uint32_t>(ReadStreamRegister(kCoreSwitchInterval), 0xFFFF));
    const std::vector<uint8_t> table = BuildMultiCorePortTable(ports, enabled, interval);
    try {
        zv::GigEVision::GVCPWriteAck ack;
        uint32_t result = 0;
        GetClient().WriteMemory(tableAddress, table.data(), static_cast<uint32_t>(table.size()), &ack, &result);
    } catch (const Ezv&) {
        // The device keeps its former table; it sends from the ports taken below or from its source port.
    }
    std::scoped_lock lock(m_multiCorePortsLock);
    m_multiCorePorts = ports;
    return !ports.empty();
}

bool DataStreamModuleGEV_UDP_Socket::IsDeviceSourcePort(uint16_t port) const
{
    const uint16_t sourcePort = m_sourcePort.load();
    if (sourcePort == 0 || port == sourcePort)
        return true;
    return std::find(m_acceptedSourcePorts.begin(), m_acceptedSourcePorts.end(), port) != m_acceptedSourcePorts.end();
}

} // namespace zv
