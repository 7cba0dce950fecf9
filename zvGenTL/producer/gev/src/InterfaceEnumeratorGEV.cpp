#include "gev/InterfaceEnumeratorGEV.h"

#include "gev/InterfaceModuleGEV.h"
#include "gev/gevAdapters.h"

#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include <algorithm>

namespace {

constexpr uint32_t kGevVersionMajorValue = 2;
constexpr uint32_t kGevVersionMinorValue = 1;
constexpr uint32_t kTechnologySelectorGEV = 2;
// The System module's GigE Vision features: the interface's MAC, default IP, subnet mask, gateway, MTU and link
// speed; the GEV entry of InterfaceType; GevVersionMajor and GevVersionMinor; the GEV entry of the technology
// selector; the two dummy-packet features.
constexpr uint32_t kImplementedInterfaceBits = 0x3F;
constexpr uint32_t kImplementedInterfaceTypeGEV = 0x2;
constexpr uint32_t kImplementedGevVersionBits = 0xC;
constexpr uint32_t kImplementedTechnologySelectorGEV = 0x4;
constexpr uint32_t kImplementedDummyPacketBits = 0x3;

void orInto(SystemRegisters& registers, uint64_t address, uint32_t bits)
{
    registers.Write32(address, registers.Read32(address) | bits);
}

} // namespace

InterfaceEnumeratorGEV::InterfaceEnumeratorGEV()
    : InterfaceEnumerator("GEV", "the GigE Vision(Filter driver and Socket) 2.1 protocol")
{
}

InterfaceEnumeratorGEV::~InterfaceEnumeratorGEV()
{
    m_trafficSim.Enable(false);
}

void InterfaceEnumeratorGEV::SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable)
{
    using namespace gevSystemRegisters;
    orInto(registers, kImplemented0, kImplementedInterfaceBits);
    orInto(registers, kImplemented1, kImplementedInterfaceTypeGEV);
    orInto(registers, kImplemented2, kImplementedGevVersionBits);
    orInto(registers, kImplemented3, kImplementedTechnologySelectorGEV);
    orInto(registers, kImplemented4, kImplementedDummyPacketBits);
    registers.Write32(kGevVersionMajor, kGevVersionMajorValue);
    registers.Write32(kGevVersionMinor, kGevVersionMinorValue);
    registers.Write32(systemRegisters::kGevChannelDummyPacketSendEnable, 1);
    registers.Write32(systemRegisters::kGevChannelDummyPacketSendIntervalMs, TrafficSim::kDefaultIntervalMs);
    registers.Write32(systemRegisters::kInterfaceTechnologyToIgnoreSelector, kTechnologySelectorGEV);
    const auto entry = ignoreTable.find(GetTLType());
    registers.Write32(systemRegisters::kInterfaceTechnologyToIgnoreEnable + 4 * kTechnologySelectorGEV,
                      entry != ignoreTable.end() && entry->second == "I" ? 1 : 0);
    m_trafficSim.SetLogWriter(zv::producerLogWriter());
    OnSystemModuleWrite(registers);
}

void InterfaceEnumeratorGEV::CleanUp(SystemRegisters& registers)
{
    m_trafficSim.Enable(false);
    InterfaceEnumerator::CleanUp(registers);
}

void InterfaceEnumeratorGEV::OnSystemModuleWrite(SystemRegisters& registers)
{
    m_trafficSim.SetInterval(registers.Read32(systemRegisters::kGevChannelDummyPacketSendIntervalMs));
    m_trafficSim.Enable(registers.Read32(systemRegisters::kGevChannelDummyPacketSendEnable) != 0);
}

bool InterfaceEnumeratorGEV::UpdateInterfaceList(const zv::IgnoreTable& ignoreTable)
{
    zv::producerLogWriter()->writeInformation("%s: Scanning for GEV interfaces...\n", "UpdateInterfaceList");
    std::vector<zv::NetworkInterfaceInfo> adapters;
    GetGEVNetworkInterfaces(adapters);
    bool changed = false;

    const auto findAdapter = [&adapters](const std::string& key) {
        return std::find_if(adapters.begin(), adapters.end(),
                            [&key](const zv::NetworkInterfaceInfo& adapter) { return MakeAdapterKey(adapter) == key; });
    };
    const auto keyOf = [](const InterfaceModule& module) {
        return static_cast<const InterfaceModuleGEV&>(module).GetAdapterKey();
    };

    for (size_t i = 0; i < m_interfaces.size();) {
        if (findAdapter(keyOf(*m_interfaces[i])) == adapters.end() &&
            m_interfaces[i]->IsAutoDeleteLostDevicesEnabled()) {
            RemoveInterface(i);
            changed = true;
            i = 0;
            continue;
        }
        ++i;
    }
    for (const std::unique_ptr<InterfaceModule>& pInterface : m_interfaces) {
        const auto adapter = findAdapter(keyOf(*pInterface));
        if (adapter == adapters.end())
            continue;
        changed |= static_cast<InterfaceModuleGEV&>(*pInterface).UpdateAdapter(*adapter);
        adapters.erase(adapter);
    }
    for (const zv::NetworkInterfaceInfo& adapter : adapters) {
        if (!IsUsableAdapter(adapter))
            continue;
        auto pInterface = std::make_unique<InterfaceModuleGEV>(adapter, &m_trafficSim,
                                                               BuildUnicastDestinationMap(adapter, ignoreTable));
        uint32_t behaviour = DeviceUpdateListBehaviourFromIgnoreTable(ignoreTable, pInterface->GetInterfaceID());
        if (ignoreTable.find(pInterface->GetInterfaceID()) == ignoreTable.end())
            behaviour = DeviceUpdateListBehaviourFromIgnoreTable(ignoreTable,
                                                                 pInterface->GetInfoString(INTERFACE_INFO_MAC_STRING));
        pInterface->SetDeviceUpdateListBehaviour(behaviour);
        m_interfaces.push_back(std::move(pInterface));
        changed = true;
    }
    return changed;
}
