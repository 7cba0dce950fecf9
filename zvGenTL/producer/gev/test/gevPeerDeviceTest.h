#pragma once

#include "fakeCamera.h"
#include "gevDevicePeer.h"
#include "gevTestSupport.h"

#include "gev/DeviceModuleGEV.h"

#include "praxen/producerRegistries.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gevtest {

// Waits until done() holds, checking every 5 ms; false at the deadline.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The loopback adapter injected, peers reached through unicast destinations of the ignore file, every device's
// log captured; open devices are closed before the System module goes.
class GEVPeerDeviceTest : public GEVTest
{
protected:
    void SetUp() override
    {
        GEVTest::SetUp();
        ASSERT_TRUE(zvtest::isInPrivateNetwork()) << "the test program could not enter a network namespace of its own";
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 0)});
        std::string flags = "<DebugWriterList>";
        for (int i = 0; i < 400; ++i)
            flags +=
                "<DebugWriter name=\"GigEVisionDevice" + std::to_string(i) + "\" flags=\"111111\" outputmask=\"010\"/>";
        writeDebugFlags(flags + "</DebugWriterList>");
    }

    void TearDown() override
    {
        SetGEVBroadcastDestinationHook({});
        if (m_pInterface != nullptr) {
            std::scoped_lock lock(zv::producerLibrary().globalLock);
            for (const auto& pDevice : m_pInterface->GetDevices()) {
                if (pDevice->IsOpen()) {
                    zv::producerRegistries().openDevices.erase(pDevice.get());
                    pDevice->Close();
                }
            }
        }
        GEVTest::TearDown();
    }

    // The device log lines that contain text.
    size_t deviceLogged(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : systemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // ";<address>@<port>" for each destination.
    static std::string destinations(std::initializer_list<std::pair<const char*, uint16_t>> list)
    {
        std::string value;
        for (const auto& [address, port] : list)
            value += std::string(";") + address + "@" + std::to_string(port);
        return value;
    }

    InterfaceModuleGEV& openInterface(const std::string& destinationList)
    {
        if (!destinationList.empty())
            zvtest::writeFile(logPath(zv::kIgnoredInterfacesFileName),
                              "00:00:00:00:00:00_lo_127.0.0.1=" + destinationList + "\n");
        createSystem();
        m_pInterface = &interfaceAt(0);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        m_pInterface->Open();
        return *m_pInterface;
    }

    bool update(uint64_t timeoutMs = 100)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        return m_pInterface->UpdateDeviceList(timeoutMs);
    }

    // Discovery until the interface lists count devices, at most 50 windows: on a loaded machine a peer may answer
    // after the first one. Whether an update changed the list.
    bool updateUntilListed(size_t count = 1)
    {
        bool hasChanged = false;
        for (int attempt = 0; attempt < 50 && m_pInterface->GetDevices().size() < count; ++attempt)
            hasChanged = update() || hasChanged;
        return hasChanged;
    }

    DeviceModuleGEV& device(size_t index)
    {
        return static_cast<DeviceModuleGEV&>(*m_pInterface->GetDevices().at(index));
    }

    DeviceModuleGEV& discover(CGEVDevicePeer& peer)
    {
        char address[16] = {};
        const uint32_t own = htonl(peer.address());
        inet_ntop(AF_INET, &own, address, sizeof(address));
        openInterface(destinations({{address, peer.port()}}));
        EXPECT_TRUE(updateUntilListed());
        EXPECT_EQ(m_pInterface->GetDevices().size(), 1u);
        return device(0);
    }

    // The peer found by unicast discovery and opened with control access.
    DeviceModuleGEV& discoverAndOpen(CGEVDevicePeer& peer)
    {
        DeviceModuleGEV& found = discover(peer);
        EXPECT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        return found;
    }

    GC_ERROR open(DeviceModuleGEV& device, uint32_t mode)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        const GC_ERROR result = device.Open(mode);
        if (result == GC_ERR_SUCCESS)
            zv::producerRegistries().openDevices.insert(&device);
        return result;
    }

    bool close(DeviceModuleGEV& device)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        zv::producerRegistries().openDevices.erase(&device);
        return device.Close();
    }

    // The READREG commands of the peer that name address first.
    static size_t readsOf(const CGEVDevicePeer& peer, uint32_t address)
    {
        size_t count = 0;
        for (const LoggedCommand& command : peer.commands())
            count += command.command == kReadRegCmd && command.addresses.at(0) == address ? 1 : 0;
        return count;
    }

    InterfaceModuleGEV* m_pInterface = nullptr;
};

} // namespace gevtest
