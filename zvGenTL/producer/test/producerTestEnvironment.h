#pragma once

#include "fakeDevice.h"
#include "fakeTechnology.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include "capturingLogger.h"
#include "gentlcommon/GenTL.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

// A thread's last error: code and text.
using LastError = std::pair<GC_ERROR, std::string>;

inline LastError errorOf(GC_ERROR code, const std::string& text)
{
    return {code, text};
}

// A private HOME with its log directory, the fake technologies in their first state and the producer's log
// captured; the library is not initialised. TearDown closes what a test left open.
class ProducerTest : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        zvtest::LoggerTestEnvironment::SetUp();
        resetFakeTechnologies();
        m_pPreviousWriter = setProducerLogWriterOverride(&m_log);
    }

    void TearDown() override
    {
        {
            ProducerLibraryState& library = producerLibrary();
            std::scoped_lock lock(library.globalLock);
            destroySystemModule();
            library.initialised = false;
        }
        ResetThreadLastError();
        setProducerLogWriterOverride(m_pPreviousWriter);
        resetFakeTechnologies();
        zvtest::LoggerTestEnvironment::TearDown();
    }

    // The error-level lines of the producer's log.
    std::vector<std::string> errors() const { return m_log.messagesOfLevel('E'); }

    // The calling thread's last error as GCGetLastError reads it.
    static LastError lastError()
    {
        GC_ERROR code = 1;
        char text[kLastErrorTextBytes] = {};
        size_t size = sizeof(text);
        EXPECT_EQ(GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
        return {code, text};
    }

    // A System module made from the fake technologies, as TLOpen makes it.
    static SystemModule& createSystemModule()
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        return SystemModule::Create(CreateInterfaceEnumerators());
    }

    static SystemModule* systemModule() { return SystemModule::GetInstance(); }

    // A port write of the System module as GCWritePort runs it (the frame's "portAccess").
    static GC_ERROR writeSystemPort(uint64_t address, const void* pBuffer, size_t* piSize)
    {
        return writePort(*systemModule(), address, pBuffer, piSize);
    }

    static GC_ERROR writeSystemRegister(uint64_t address, uint32_t value)
    {
        size_t size = sizeof(value);
        return writeSystemPort(address, &value, &size);
    }

    static uint32_t readSystemRegister(uint64_t address) { return readRegister(*systemModule(), address); }

    static std::string readSystemText(uint64_t address, size_t bytes)
    {
        return readText(*systemModule(), address, bytes);
    }

    // A port write as GCWritePort runs it (the frame's "portAccess"), its deferred work included.
    static GC_ERROR writePort(TransportLayerBasePort& port, uint64_t address, const void* pBuffer, size_t* piSize)
    {
        return gentlFrame("portAccess", [&] {
            runPortTransfer(HandleOf(port), port, [&] { port.Write(address, pBuffer, piSize); });
        });
    }

    static GC_ERROR writeRegister(TransportLayerBasePort& port, uint64_t address, uint32_t value)
    {
        size_t size = sizeof(value);
        return writePort(port, address, &value, &size);
    }

    template <typename T = uint32_t> static T readRegister(TransportLayerBasePort& port, uint64_t address)
    {
        T value = 0;
        size_t size = sizeof(value);
        std::scoped_lock lock(producerLibrary().globalLock);
        port.Read(address, &value, &size);
        return value;
    }

    static std::string readText(TransportLayerBasePort& port, uint64_t address, size_t bytes)
    {
        std::string text(bytes, '\0');
        size_t size = bytes;
        std::scoped_lock lock(producerLibrary().globalLock);
        port.Read(address, text.data(), &size);
        return text.substr(0, text.find('\0'));
    }

    // A System module of the fake technologies (made unless there is one) with its interface list updated, and
    // its interface interfaceID opened with its device list updated.
    static InterfaceModule& openInterface(const std::string& interfaceID)
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        SystemModule* pSystem = systemModule() ? systemModule() : &SystemModule::Create(CreateInterfaceEnumerators());
        pSystem->UpdateInterfaceList();
        for (InterfaceModule* pInterface : pSystem->GetInterfaces()) {
            if (pInterface->GetInterfaceID() == interfaceID) {
                pInterface->Open();
                pInterface->UpdateDeviceList(0);
                return *pInterface;
            }
        }
        throw std::runtime_error("no fake interface " + interfaceID);
    }

    // The listed device deviceID of interface as the fake's device module.
    static FakeDeviceModule& fakeDevice(const InterfaceModule& interface, const std::string& deviceID)
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        auto* pDevice = dynamic_cast<FakeDeviceModule*>(interface.FindDevice(deviceID));
        if (pDevice == nullptr)
            throw std::runtime_error("no fake device " + deviceID);
        return *pDevice;
    }

    CCapturingLogger m_log;

private:
    ILogMsgWriter* m_pPreviousWriter = nullptr;
};

// The same with GCInitLib done.
class InitialisedProducerTest : public ProducerTest
{
protected:
    void SetUp() override
    {
        ProducerTest::SetUp();
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    }
};

} // namespace zv::test
