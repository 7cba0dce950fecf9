#pragma once

#include "gev/InterfaceEnumeratorGEV.h"
#include "gev/InterfaceModuleGEV.h"
#include "gev/gevAdapters.h"

#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include "capturingLogger.h"
#include "loggerTestEnvironment.h"
#include "privateNetwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gevtest {

using zv::test::CCapturingLogger;

// The MAC address of the tests' adapter "eth1".
inline constexpr uint64_t kTestMAC = 0x020000ABCDEFull;

// An adapter record as the base library makes them: one entry per address in each list.
inline zv::NetworkInterfaceInfo makeAdapter(const std::string& name, uint64_t mac, std::vector<std::string> addresses,
                                            std::vector<std::string> netMasks, std::vector<std::string> gateways,
                                            uint32_t mtu = 1500, uint32_t linkSpeed = 1000)
{
    zv::NetworkInterfaceInfo adapter;
    adapter.flag = 1;
    adapter.addresses = std::move(addresses);
    adapter.netMasks = std::move(netMasks);
    adapter.gateways = std::move(gateways);
    adapter.macHigh = static_cast<uint32_t>(mac >> 32);
    adapter.macLow = static_cast<uint32_t>(mac);
    adapter.mtu = mtu;
    adapter.linkSpeed = linkSpeed;
    adapter.interfaceName = name;
    adapter.displayName = name + " display";
    return adapter;
}

inline bool hasMessage(const CCapturingLogger& log, const std::string& message)
{
    const std::vector<std::string> messages = log.messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// A private HOME and log directory, the producer's log captured, the adapter list and the address probe of the
// GigE Vision transport replaced by the test's. TearDown destroys a System module the test made.
class GEVTest : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        zvtest::LoggerTestEnvironment::SetUp();
        m_pPreviousWriter = zv::setProducerLogWriterOverride(&m_log);
        SetNetworkInterfaceProvider([this](std::vector<zv::NetworkInterfaceInfo>& adapters) {
            std::scoped_lock lock(m_adapterMutex);
            adapters = m_adapters;
            return adapters.size();
        });
        SetAddressFreeProbe([](const std::string&, const std::string&) { return true; });
    }

    void TearDown() override
    {
        destroySystem();
        SetAddressFreeProbe({});
        SetNetworkInterfaceProvider({});
        zv::setProducerLogWriterOverride(m_pPreviousWriter);
        zvtest::LoggerTestEnvironment::TearDown();
    }

    void setAdapters(std::vector<zv::NetworkInterfaceInfo> adapters)
    {
        std::scoped_lock lock(m_adapterMutex);
        m_adapters = std::move(adapters);
    }

    // The library's System module with the GigE Vision technology, its interface list updated once.
    SystemModule& createSystem()
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        SystemModule& system = SystemModule::Create(CreateInterfaceEnumerators());
        system.UpdateInterfaceList();
        return system;
    }

    void destroySystem()
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        zv::destroySystemModule();
    }

    InterfaceModuleGEV& interfaceAt(size_t index)
    {
        return static_cast<InterfaceModuleGEV&>(*SystemModule::GetInstance()->GetInterfaces().at(index));
    }

    std::string ignoreFile() const { return zvtest::readFile(logPath(zv::kIgnoredInterfacesFileName)); }

    CCapturingLogger m_log;

private:
    ILogMsgWriter* m_pPreviousWriter = nullptr;
    // Guards m_adapters.
    std::mutex m_adapterMutex;
    std::vector<zv::NetworkInterfaceInfo> m_adapters;
};

// Port access to a module's registers as the GenTL port functions do it: the write, then the completion work.
template <typename Module> void writeRegister(Module& module, uint64_t address, uint32_t value)
{
    size_t size = sizeof(value);
    module.Write(address, &value, &size);
    module.OnWriteCompleted();
}

template <typename Module> uint32_t readRegister(Module& module, uint64_t address)
{
    uint32_t value = 0;
    size_t size = sizeof(value);
    module.Read(address, &value, &size);
    return value;
}

template <typename Module> uint64_t readRegister64(Module& module, uint64_t address)
{
    uint64_t value = 0;
    size_t size = sizeof(value);
    module.Read(address, &value, &size);
    return value;
}

} // namespace gevtest
