#pragma once

#include "fakeCamera.h"
#include "privateNetwork.h"
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The GenTL plug-in as the device manager loads it, in the device manager's test sandbox and in the test program's
// own network with only `lo` up (entered before main), and aravis's fake camera on loopback through the own
// producer.
namespace quandortest {

constexpr const char* kIgnoreEveryGigEVisionInterface = "GEV=I\n";
constexpr const char* kLoopbackCameraOnly = "00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n";
constexpr uint32_t kStreamPacketSizeRegister = 0x0D04;
constexpr int kValueInt32 = 1;
constexpr int kImageCount = 5;
constexpr int kWaitTimeout_ms = 10000;

using TDriverInit = int (*)(HOBJ, int32_t*);

// Set in a death test's child only: a forked child has no OpenMP workers, so their pools read as leaks there.
inline bool s_isLeakCheckOff = false;

inline void disableLeakCheck()
{
    s_isLeakCheckOff = true;
}

inline std::string valueText(HOBJ hProp)
{
    char text[256] = "";
    if (zvPropGetValAsString(hProp, nullptr, text, sizeof(text), 0, kFullAccess) != 0)
        return "<none>";
    return text;
}

class TrevantPlugin : public QuandorTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own";
        QuandorTest::SetUp();
        installPlugin("trevant");
        m_producerDir = sandbox() + "/producers";
        std::filesystem::create_directories(m_producerDir);
        ignore(kIgnoreEveryGigEVisionInterface);
        m_root.emplace("GENICAM_ROOT", sandbox().c_str());
        m_searchPath.emplace("GENICAM_GENTL64_PATH", m_producerDir.c_str());
    }
    void TearDown() override
    {
        if (m_pLibrary != nullptr)
            dlclose(m_pLibrary);
        QuandorTest::TearDown();
        m_searchPath.reset();
        m_root.reset();
    }

    // The own producer's ignored-interfaces file in the data directory.
    static void ignore(const std::string& lines)
    {
        std::ofstream(sandbox() + "/data/logs/ignoredInterfaces.txt", std::ios::trunc) << lines;
    }
    // The own producer of this build in the producer search path.
    void offerOwnProducer()
    {
        const std::filesystem::path file(ZV_OWN_PRODUCER_FILE);
        const std::filesystem::path link = std::filesystem::path(m_producerDir) / file.filename();
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(file, link);
    }

    // Asking takes a reference, which goes again at once.
    static bool isLoaded()
    {
        void* pHandle = dlopen("libtrevant.so", RTLD_NOW | RTLD_NOLOAD);
        if (pHandle != nullptr)
            dlclose(pHandle);
        return pHandle != nullptr;
    }

    template <typename TFunction> TFunction entryPoint(const char* name)
    {
        if (m_pLibrary == nullptr)
            m_pLibrary = dlopen("libtrevant.so", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(m_pLibrary, nullptr) << dlerror();
        return m_pLibrary != nullptr ? reinterpret_cast<TFunction>(dlsym(m_pLibrary, name)) : nullptr;
    }

    void* m_pLibrary = nullptr;
    std::string m_producerDir;
    std::optional<ScopedEnvironmentVariable> m_root;
    std::optional<ScopedEnvironmentVariable> m_searchPath;
};

// aravis's fake camera on loopback through the own producer.
class TrevantCamera : public TrevantPlugin
{
protected:
    void SetUp() override
    {
        TrevantPlugin::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        m_pCamera = std::make_unique<zvtest::CFakeCamera>();
        if (!m_pCamera->isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        zv::GigEVision::GigEVisionClient client(nullptr);
        ASSERT_TRUE(m_pCamera->waitUntilAnswering(client));
        ignore(kLoopbackCameraOnly);
        offerOwnProducer();
    }
    void TearDown() override
    {
        TrevantPlugin::TearDown();
        m_pCamera.reset();
    }

    int32_t openCamera(bool negotiatePacketSize = true)
    {
        init();
        EXPECT_EQ(DMR_GetDevice(&m_hDev, DMR_SEARCH_BY_SERIAL, "GV01", 0, '*'), 0) << newLog();
        if (m_hDev < 0)
            return -1;
        if (!negotiatePacketSize) {
            ZvValSlot slot{};
            slot.intVal = 0;
            const ZvValBufferView view{kValueInt32, 1, &slot};
            EXPECT_EQ(zvPropSetVal(entryByName(listBehind(static_cast<HOBJ>(m_hDev)), "AutoNegotiatePacketSize"),
                                   &view, 0, 1, nullptr, 0, kFullAccess),
                      0);
        }
        EXPECT_EQ(valueText(entryByName(listBehind(static_cast<HOBJ>(m_hDev)), "InterfaceLayout")), "GenICam");
        int32_t hDrv = -1;
        EXPECT_EQ(DMR_OpenDevice(m_hDev, &hDrv), 0) << newLog();
        return hDrv;
    }

    // An entry of request requestNr of the driver behind hDrv.
    static HOBJ requestEntry(int32_t hDrv, int requestNr, const char* name)
    {
        const HOBJ hImaging = entryByName(listBehind(static_cast<HOBJ>(hDrv)), "ImagingSubsystem");
        const HOBJ hRequests = hImaging == INVALID_ID ? INVALID_ID : entryByName(listBehind(hImaging), "Requests");
        if (hRequests == INVALID_ID)
            return INVALID_ID;
        const HOBJ hRequest = (listBehind(hRequests) & 0xFFFF0000u) | static_cast<uint32_t>(requestNr);
        return entryByName(listBehind(hRequest), name);
    }
    static size_t threadCount()
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    }
    // The camera's stream channel packet size, read back over its control channel.
    static uint32_t streamPacketSize()
    {
        zv::GigEVision::GigEVisionClient client(nullptr);
        if (client.Connect("127.0.0.1", "127.0.0.1", zv::GigEVision::kGVCPPort) != 0)
            return 0;
        uint32_t value = 0;
        const bool isRead = client.ReadRegister(&value, sizeof(value), kStreamPacketSizeRegister, nullptr, nullptr);
        client.Disconnect();
        return isRead ? ntohl(value) & 0xFFFFu : 0;
    }

    int32_t m_hDev = -1;

    std::unique_ptr<zvtest::CFakeCamera> m_pCamera;
};

} // namespace quandortest
