#include "gev/DataStreamModuleGEV_UDP_Socket.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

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

} // namespace zv
