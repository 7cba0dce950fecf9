#pragma once

#include "fakeTechnology.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include "capturingLogger.h"
#include "gentlcommon/GenTL.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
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
        return gentlFrame("portAccess", [&] {
            SystemModule* pSystem = ToSystemModule(HandleOf(*systemModule()));
            runPortTransfer(HandleOf(*pSystem), *pSystem, [&] { pSystem->Write(address, pBuffer, piSize); });
        });
    }

    static GC_ERROR writeSystemRegister(uint64_t address, uint32_t value)
    {
        size_t size = sizeof(value);
        return writeSystemPort(address, &value, &size);
    }

    static uint32_t readSystemRegister(uint64_t address)
    {
        uint32_t value = 0;
        size_t size = sizeof(value);
        std::scoped_lock lock(producerLibrary().globalLock);
        systemModule()->Read(address, &value, &size);
        return value;
    }

    static std::string readSystemText(uint64_t address, size_t bytes)
    {
        std::string text(bytes, '\0');
        size_t size = bytes;
        std::scoped_lock lock(producerLibrary().globalLock);
        systemModule()->Read(address, text.data(), &size);
        return text.substr(0, text.find('\0'));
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
