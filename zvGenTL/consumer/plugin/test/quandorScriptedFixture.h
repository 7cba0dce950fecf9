#pragma once

#include "privateNetwork.h"
#include "quandorTestEnvironment.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

// libquandor with the driver plug-in over a copy of the scripted producer's own flavour, as an application runs
// them: the plug-in finds the producer through GENICAM_GENTL64_PATH. The program runs in a network namespace of
// its own and the own producer's GigE Vision interfaces are ignored.
namespace quandortest {

inline std::string littleEndian32(uint32_t value)
{
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 24)};
    return std::string(bytes, sizeof(bytes));
}

inline std::string intRegister(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address><Length>4</Length>" +
           "<AccessMode>" + access + "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>" +
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

inline HOBJ findBelow(HOBJ hList, const char* pName)
{
    HOBJ hFound = INVALID_ID;
    if (zvPropListFindComp(&hFound, hList, pName, 0, -1, 1) != 0)
        return INVALID_ID;
    return hFound;
}

inline int writeInt(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess);
}

class QuandorScriptedTest : public QuandorTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own";
        QuandorTest::SetUp();
#ifndef ZV_TREVANT_PLUGIN_FILE
        GTEST_SKIP() << "the driver plug-in libtrevant.so is not part of this build yet";
#else
        const std::string root = sandbox();
        writeDebugFlags();
        installPlugin("trevant");
        std::ofstream(root + "/data/logs/ignoredInterfaces.txt") << "GEV=I\n";
        const std::string producerFolder = root + "/producer";
        std::filesystem::create_directories(producerFolder);
        const std::string producerPath = producerFolder + "/scriptedOwn.cti";
        zv::test::CScriptedProducerClient::copyProducer(ZV_SCRIPTED_PRODUCER_DIR "/scriptedProducer_own.cti",
                                                        producerPath);
        m_pClient = std::make_unique<zv::test::CScriptedProducerClient>(producerPath);
        m_producerPath.emplace("GENICAM_GENTL64_PATH", producerFolder.c_str());
        m_rootVariable.emplace("GENICAM_ROOT", root.c_str());
#endif
    }

    void TearDown() override
    {
        QuandorTest::TearDown();
        m_pClient.reset();
        m_rootVariable.reset();
        m_producerPath.reset();
    }

    zv::test::CScriptedProducerClient& client()
    {
        return *m_pClient;
    }

    // What the plug-in and the camera's driver logged in this test: their writers start their files anew (keeping
    // the last as ".bak") when the test's DMR_Init makes them.
    std::string driverLog() const
    {
        const std::string logs = sandbox() + "/data/logs";
        return readFile(logs + "/trevant.txt") + readFile(logs + "/device.txt");
    }

    // The device manager's log as the sandbox has it, and the plug-in's and the camera driver's logs, each in a
    // file of its own; the driver's writer is named after the family and the device's number.
    void writeDebugFlags()
    {
        const std::string logs = sandbox() + "/data/logs";
        const auto writer = [](const std::string& name, const std::string& file) {
            return "<DebugWriter name=\"" + name + "\" flags=\"111111\" outputmask=\"100\" outputfile=\"STDLOGDIR/" +
                   file + "\" fileFormat=\"text\"/>";
        };
        std::string flags = "<DebugWriterList>" + writer("quandor", "quandor") + writer("trevant", "trevant");
        // Each enumeration of the program numbers the camera anew.
        for (int device = 0; device < kMaxDeviceNumber; ++device) {
            char name[32];
            std::snprintf(name, sizeof(name), "zvPelkan-%03d", device);
            flags += writer(name, "device");
        }
        std::ofstream(logs + "/zvDebugFlags.zvd", std::ios::trunc) << flags << "</DebugWriterList>";
    }

    static constexpr int kMaxDeviceNumber = 256;
    std::unique_ptr<zv::test::CScriptedProducerClient> m_pClient;
    std::optional<ScopedEnvironmentVariable> m_rootVariable;
    std::optional<ScopedEnvironmentVariable> m_producerPath;
};

} // namespace quandortest
