// The GenTL plug-in as the device manager loads it, in the device manager's test sandbox and in this program's own
// network with only `lo` up (entered before main).
#include "fakeCamera.h"
#include "privateNetwork.h"
#include "quandorTestEnvironment.h"

#include "quandor/quandorDriverPlugin.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quandortest {
namespace {

constexpr const char* kIgnoreEveryGigEVisionInterface = "GEV=I\n";
constexpr const char* kLoopbackCameraOnly = "00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n";
constexpr uint32_t kHeartbeatTimeoutRegister = 0x0938;
constexpr uint32_t kHeartbeatTimeout_ms = 60000;
constexpr uint32_t kStreamPacketSizeRegister = 0x0D04;
constexpr int kImageCount = 5;
constexpr int kWaitTimeout_ms = 10000;

using TDriverInit = int (*)(HOBJ, int32_t*);

std::string valueText(HOBJ hProp)
{
    char text[256] = "";
    if (zvPropGetValAsString(hProp, nullptr, text, sizeof(text), 0, kFullAccess) != 0)
        return "<none>";
    return text;
}

class TrevantPlugin : public QuandorTest
{
protected:
    // The skip comes before anything is set up. It leaves this function only and TearDown still
    // runs, which is why the library handle may be null and the environment variables are optional
    // there.
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own";
        QuandorTest::SetUp();
        installPlugin("trevant");
        m_producerDir = sandbox() + "/producers";
        std::filesystem::create_directories(m_producerDir);
        // By default no GigE Vision interface is used; TrevantCamera replaces the file afterwards
        // to admit the loopback camera.
        ignore(kIgnoreEveryGigEVisionInterface);
        m_root.emplace("GENICAM_ROOT", sandbox().c_str());
        m_searchPath.emplace("GENICAM_GENTL64_PATH", m_producerDir.c_str());
    }
    // The test's own library reference goes first, because it would keep the plug-in loaded past
    // the base class's teardown. The environment is restored last, so the variables still hold
    // while the base class closes down.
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
        // Truncating means that the latest call alone decides. The temporary stream is closed at
        // the end of the statement, so the file is complete when the function returns.
        std::ofstream(sandbox() + "/data/logs/ignoredInterfaces.txt", std::ios::trunc) << lines;
    }
    // The own producer of this build in the producer search path.
    void offerOwnProducer()
    {
        const std::filesystem::path file(ZV_OWN_PRODUCER_FILE);
        const std::filesystem::path link = std::filesystem::path(m_producerDir) / file.filename();
        std::error_code ignored;
        // A missing link is no error here, but create_symlink throws if the name is already taken,
        // so an old link has to go first.
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(file, link);
    }

    // Asking takes a reference, which goes again at once.
    static bool isLoaded()
    {
        // RTLD_NOLOAD yields a handle only when the library is already in the process, so asking
        // never loads it.
        void* pHandle = dlopen("libtrevant.so", RTLD_NOW | RTLD_NOLOAD);
        if (pHandle != nullptr)
            dlclose(pHandle);
        return pHandle != nullptr;
    }

    // Call this after init, since the library is looked up but not loaded. The handle is kept
    // until TearDown so that the returned function stays mapped; isLoaded therefore stays true for
    // that time. The result is null when the library or the symbol isn't found.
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

TEST_F(TrevantPlugin, LoadsWithGenICamRootAndUnloadsAtClose)
{
    // The second round shows that the plug-in can be loaded again in the same process after it was
    // unloaded.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        init();
        const HOBJ hDriver = entryByName(listBehind(driversList()), "trevant");
        ASSERT_NE(hDriver, INVALID_ID) << newLog();
        EXPECT_EQ(stringValue(entryByName(listBehind(hDriver), "Version")), ZV_TREVANT_VERSION);
        const std::string fullPath = stringValue(entryByName(listBehind(hDriver), "FullPath"));
        EXPECT_EQ(fullPath.substr(fullPath.rfind('/') + 1), "libtrevant.so") << fullPath;
        EXPECT_TRUE(isLoaded());
        EXPECT_EQ(DMR_Close(), 0);
        EXPECT_FALSE(isLoaded());
    }
}

TEST_F(TrevantPlugin, WithoutGenICamRootItIsNotLoaded)
{
    // The fixture's scope on the variable ends before the local one begins, so the two don't
    // overlap and TearDown finds nothing left to restore.
    m_root.reset();
    ScopedEnvironmentVariable unset("GENICAM_ROOT", nullptr);
    init();
    EXPECT_FALSE(isLoaded());
}

TEST_F(TrevantPlugin, DriverInitRefusesANullHandleAndAnUnknownDevice)
{
    const HOBJ hDevices = static_cast<HOBJ>(init());
    const auto driverInit = entryPoint<TDriverInit>("DriverInit");
    ASSERT_NE(driverInit, nullptr);
    // Takes out the text logged so far, so that the last check concerns the two calls below only.
    newLog();
    EXPECT_EQ(driverInit(hDevices, nullptr), -2108);
    int32_t hDrv = -1;
    EXPECT_EQ(driverInit(hDevices, &hDrv), -2100);
    // The refused call has to leave the caller's handle as it was.
    EXPECT_EQ(hDrv, -1);
    EXPECT_EQ(newLog().find("DriverInit"), std::string::npos);
}

// aravis's fake camera on loopback through the own producer.
class TrevantCamera : public TrevantPlugin
{
protected:
    void SetUp() override
    {
        TrevantPlugin::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked before going on.
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        m_pCamera = std::make_unique<zvtest::CFakeCamera>();
        if (!m_pCamera->isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        zv::GigEVision::GigEVisionClient client(nullptr);
        ASSERT_TRUE(m_pCamera->waitUntilAnswering(client));
        // The fake camera takes only control-channel writes for a heartbeat; the producer's heartbeat reads.
        ASSERT_EQ(client.Connect("127.0.0.1", "127.0.0.1", zv::GigEVision::kGVCPPort), 0);
        // Sets 60000 ms so that the camera doesn't drop the connection during a test. Registers
        // are in network byte order, hence htonl.
        EXPECT_TRUE(client.WriteRegister(kHeartbeatTimeoutRegister, htonl(kHeartbeatTimeout_ms), nullptr, nullptr));
        client.Disconnect();
        // Interface and producer are released only now that the camera answers and is prepared;
        // openCamera calls init later and finds both.
        ignore(kLoopbackCameraOnly);
        offerOwnProducer();
    }
    // The camera goes last, so it still answers while the plug-in and the device manager shut
    // down.
    void TearDown() override
    {
        TrevantPlugin::TearDown();
        m_pCamera.reset();
    }

    // Starts the device manager and opens the camera, leaving the device handle in m_hDev for
    // DMR_CloseDevice. It returns -1 when the device isn't found or doesn't open. The checks are
    // EXPECTs since fatal ones need a void function, so callers have to test the result.
    int32_t openCamera()
    {
        init();
        EXPECT_EQ(DMR_GetDevice(&m_hDev, DMR_SEARCH_BY_SERIAL, "GV01", 0, '*'), 0) << newLog();
        if (m_hDev < 0)
            return -1;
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
        // The upper 16 bits name the list and the lower 16 the entry: list 0x00120000 with request
        // 3 gives 0x00120003. requestNr must not be negative or exceed 16 bits, or it would alter
        // the list part.
        const HOBJ hRequest = (listBehind(hRequests) & 0xFFFF0000u) | static_cast<uint32_t>(requestNr);
        return entryByName(listBehind(hRequest), name);
    }
    static size_t threadCount()
    {
        size_t count = 0;
        // Linux keeps one directory here for each thread of the process.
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
        // The size is in the low 16 bits once the value is in host byte order, so the upper bits
        // are masked off. A failed connection or read gives 0, which can't pass for the expected
        // size.
        return isRead ? ntohl(value) & 0xFFFFu : 0;
    }

    int32_t m_hDev = -1;

    std::unique_ptr<zvtest::CFakeCamera> m_pCamera;
};

TEST_F(TrevantCamera, OpensTheCameraInTheGenICamLayoutAndClosesIt)
{
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_FALSE(isLoaded());
}

TEST_F(TrevantCamera, FiveSingleRequestsDeliverTheFakeCamerasImages)
{
    // Taken before the device manager starts, so the comparison at the end covers every thread
    // started in between.
    const size_t threadsBefore = threadCount();
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    // Starting at -1 lets a first frame ID of 0 pass the check for rising IDs.
    int32_t lastFrameID = -1;
    uint32_t lastTimeStamp = 0;
    for (int i = 0; i < kImageCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0);
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << newLog();
        RequestResult result{};
        ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
        EXPECT_EQ(result.result, 0);
        RequestInfo info{};
        ASSERT_EQ(DMR_GetImageRequestInfoEx(hDrv, requestNr, &info, sizeof(info), 0, 0), 0);
        EXPECT_EQ(info.frameNr, i);
        EXPECT_GT(info.frameID, lastFrameID);
        // The low 32 bits of the time stamp: rising across a wrap too.
        const auto timeStamp = static_cast<uint32_t>(info.timeStamp_us);
        if (i > 0) {
            // Unsigned subtraction handles the wrap: from 0xFFFFFFF0 to 0x10 the difference is
            // 0x20. A stamp that went backwards would give a difference of 0x80000000 or more.
            EXPECT_GT(timeStamp - lastTimeStamp, 0u);
            EXPECT_LT(timeStamp - lastTimeStamp, 0x80000000u);
        }
        lastFrameID = info.frameID;
        lastTimeStamp = timeStamp;
        // One byte for each pixel of a mono image: 512 * 512 = 262144.
        EXPECT_EQ(valueText(requestEntry(hDrv, requestNr, "BufferSizeFilled")), "262144");
        ImageBuffer* pBuffer = nullptr;
        ASSERT_EQ(DMR_GetImageRequestBuffer(hDrv, requestNr, &pBuffer), 0);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->iWidth, 512);
        EXPECT_EQ(pBuffer->iHeight, 512);
        EXPECT_EQ(pBuffer->pixelFormat, ibpfMono8);
        EXPECT_EQ(pBuffer->iSize, 512 * 512);
        const auto* pPixels = static_cast<const uint8_t*>(pBuffer->vpData);
        // Wrong pixels are counted, so a bad image gives one failure instead of up to 262144.
        size_t wrong = 0;
        for (int y = 0; y < 512 && pPixels != nullptr; ++y)
            for (int x = 0; x < 512; ++x)
                if (pPixels[y * 512 + x] != static_cast<uint8_t>((x + y + info.frameID) % 255))
                    ++wrong;
        EXPECT_EQ(wrong, 0u);
        // The pixels are checked before this point; the descriptor goes first and the request is
        // unlocked after it.
        DMR_ReleaseImageRequestBufferDesc(&pBuffer);
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    }
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_FALSE(isLoaded());
    EXPECT_EQ(threadCount(), threadsBefore);
    // Read once the device is closed, when the plug-in no longer holds a connection to the camera.
    EXPECT_EQ(streamPacketSize(), 576u);
}

} // namespace
} // namespace quandortest
