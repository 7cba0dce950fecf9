/*
 * Drives fake cameras through the producer's C interface, from library to interface to device to
 * port, and checks that each handle reaches the camera it was opened for. The cameras share one
 * MAC address, so only serial number and IP address tell them apart. Separate GVCP clients go
 * around the producer: they prepare a camera, take control as a competing application, or read a
 * register back directly. The adapter and the discovery addresses are set up before the library is
 * initialised, and the library is closed before the cameras end.
 */
#include "fakeCamera.h"
#include "gevTestSupport.h"

#include "gentlcommon/GenTL.h"
#include "osAbstraction/Socket.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gevtest {
namespace {

constexpr const char* kTwinSecondAddress = "127.0.0.2";
constexpr uint32_t kTwinHeartbeatTimeoutRegister = 0x0938;
constexpr uint32_t kTwinHeartbeatTimeoutMs = 60000;
constexpr uint32_t kTwinWidthRegister = 0x100;
constexpr uint32_t kTwinSerialNumberRegister = 0x00D8;
constexpr size_t kTwinSerialNumberBytes = 16;
constexpr int kTwinListUpdates = 100;
constexpr uint64_t kTwinListUpdateTimeoutMs = 20;

// aravis's fake cameras, all with the MAC 00:00:00:00:00:00, at 127.0.0.1 and 127.0.0.2 with serial numbers of their
// own, reached through unicast discovery of the injected loopback adapter and driven through the producer's GenTL
// functions as another consumer drives them.
class FakeCamerasThroughGenTL : public GEVTest
{
protected:
    void SetUp() override
    {
        GEVTest::SetUp();
        ASSERT_TRUE(zvtest::isInPrivateNetwork()) << "the test program could not enter a network namespace of its own";
        m_pAlias = std::make_unique<zvtest::CLoopbackAlias>(kTwinSecondAddress);
        ASSERT_TRUE(m_pAlias->isAdded()) << "127.0.0.2 could not be added to the loopback adapter";
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        // Both addresses are listed for unicast discovery even if a test runs one camera; an
        // address where nothing answers adds no device to the list.
        zvtest::writeFile(logPath(zv::kIgnoredInterfacesFileName),
                          "00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956;127.0.0.2@3956\n");
    }

    void TearDown() override
    {
        // A test can skip or fail before the library was initialised, and TearDown runs even then.
        // The cameras end before the second loopback address they may use is removed.
        if (m_isInitialised) {
            EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
        }
        m_cameras.clear();
        m_pAlias.reset();
        GEVTest::TearDown();
    }

    // The camera started and answering, with a heartbeat timeout that outlasts the test: the producer's heartbeat
    // only reads, which the fake camera does not count.
    bool startCamera(const std::string& address, const std::string& serial)
    {
        // Stored before the checks, so that TearDown also ends a camera that started but did not
        // answer.
        m_cameras.push_back(std::make_unique<zvtest::CFakeCamera>(address, serial));
        zvtest::CFakeCamera& camera = *m_cameras.back();
        if (!camera.isStarted())
            return false;
        zv::GigEVision::GigEVisionClient client(nullptr);
        if (!camera.waitUntilAnswering(client) || client.Connect(address, "127.0.0.1", zv::GigEVision::kGVCPPort) != 0)
            return false;
        // Register values travel in network byte order, so the value is converted before the
        // write, and cameraRegister converts back after its read.
        const bool written = client.WriteRegister(kTwinHeartbeatTimeoutRegister,
                                                  zv::hostToNetworkLong(kTwinHeartbeatTimeoutMs), nullptr, nullptr);
        client.Disconnect();
        return written;
    }

    // The camera's register as a second client reads it.
    static uint32_t cameraRegister(const std::string& address, uint32_t registerAddress)
    {
        zv::GigEVision::GigEVisionClient client(nullptr);
        uint32_t value = 0;
        // A failed connection or read gives 0. The widths compared with the result are never 0, so
        // a failure cannot pass for a match.
        if (client.Connect(address, "127.0.0.1", zv::GigEVision::kGVCPPort) != 0 ||
            !client.ReadRegister(&value, sizeof(value), registerAddress, nullptr, nullptr))
            value = 0;
        client.Disconnect();
        return zv::networkToHostLong(value);
    }

    IF_HANDLE openLoopbackInterface()
    {
        // These checks are EXPECT because googletest's ASSERT macros need a function that returns
        // void. The interface list has to be updated before index 0 can name the injected adapter.
        EXPECT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        m_isInitialised = true;
        TL_HANDLE hTL = nullptr;
        EXPECT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
        EXPECT_EQ(TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
        char id[256] = {};
        size_t size = sizeof(id);
        EXPECT_EQ(TLGetInterfaceID(hTL, 0, id, &size), GC_ERR_SUCCESS);
        IF_HANDLE hIF = nullptr;
        EXPECT_EQ(TLOpenInterface(hTL, id, &hIF), GC_ERR_SUCCESS);
        return hIF;
    }

    static std::vector<std::string> deviceIDs(IF_HANDLE hIF)
    {
        uint32_t count = 0;
        EXPECT_EQ(IFGetNumDevices(hIF, &count), GC_ERR_SUCCESS);
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < count; ++i) {
            char id[256] = {};
            // Set again for each device, because the call takes the buffer size in this variable
            // and returns the length in it.
            size_t size = sizeof(id);
            EXPECT_EQ(IFGetDeviceID(hIF, i, id, &size), GC_ERR_SUCCESS);
            ids.emplace_back(id);
        }
        return ids;
    }

    static std::string serialThrough(PORT_HANDLE hPort)
    {
        // The extra zero byte ends the string even if the serial number fills all 16 bytes of the
        // register.
        char serial[kTwinSerialNumberBytes + 1] = {};
        size_t size = kTwinSerialNumberBytes;
        EXPECT_EQ(GCReadPort(hPort, kTwinSerialNumberRegister, serial, &size), GC_ERR_SUCCESS);
        return serial;
    }

    static GC_ERROR writeThrough(PORT_HANDLE hPort, uint32_t registerAddress, uint32_t value)
    {
        const uint32_t wire = zv::hostToNetworkLong(value);
        size_t size = sizeof(wire);
        return GCWritePort(hPort, registerAddress, &wire, &size);
    }

    std::unique_ptr<zvtest::CLoopbackAlias> m_pAlias;
    std::vector<std::unique_ptr<zvtest::CFakeCamera>> m_cameras;
    bool m_isInitialised = false;
};

// Discovery answers were matched to the device modules by MAC alone: with both cameras open, a list update handed
// one module the other camera's answer, its heartbeat reconnect followed it, and the opened GV03 read GV01's serial
// and had its writes refused. GV03 is listed first, GV01 answers first.
TEST_F(FakeCamerasThroughGenTL, EachOpenCameraKeepsItsOwnChannelThroughAHundredListUpdates)
{
    if (!startCamera(kTwinSecondAddress, "GV03"))
        GTEST_SKIP() << zvtest::kFakeCamera << " is not installed or did not answer at " << kTwinSecondAddress;
    const IF_HANDLE hIF = openLoopbackInterface();
    ASSERT_EQ(IFUpdateDeviceList(hIF, nullptr, 200), GC_ERR_SUCCESS);
    ASSERT_EQ(deviceIDs(hIF), (std::vector<std::string>{"GV03_Fake(00:00:00:00:00:00)"}));
    // An assertion and not a skip: the first camera has already shown that the program is
    // installed.
    ASSERT_TRUE(startCamera("127.0.0.1", "GV01"));
    ASSERT_EQ(IFUpdateDeviceList(hIF, nullptr, 200), GC_ERR_SUCCESS);
    // A newly found camera goes behind the known one, so starting GV03 alone first fixes the
    // order.
    ASSERT_EQ(deviceIDs(hIF),
              (std::vector<std::string>{"GV03_Fake(00:00:00:00:00:00)", "GV01_Fake(00:00:00:00:00:00)"}));

    struct OpenCamera
    {
        const char* id;
        const char* serial;
        const char* address;
        uint32_t width;
        DEV_HANDLE hDevice = nullptr;
        PORT_HANDLE hPort = nullptr;
    };
    // The starting widths lie far enough apart that the written values, 321 to 330 and 481 to 490,
    // never overlap. A write that reached the wrong camera would show in the final comparison.
    OpenCamera cameras[] = {{"GV01_Fake(00:00:00:00:00:00)", "GV01", "127.0.0.1", 320},
                            {"GV03_Fake(00:00:00:00:00:00)", "GV03", kTwinSecondAddress, 480}};
    for (OpenCamera& camera : cameras) {
        ASSERT_EQ(IFOpenDevice(hIF, camera.id, DEVICE_ACCESS_CONTROL, &camera.hDevice), GC_ERR_SUCCESS) << camera.id;
        ASSERT_EQ(DevGetPort(camera.hDevice, &camera.hPort), GC_ERR_SUCCESS);
    }
    for (int update = 0; update < kTwinListUpdates; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(IFUpdateDeviceList(hIF, nullptr, kTwinListUpdateTimeoutMs), GC_ERR_SUCCESS);
        // Registers are checked after updates 9, 19 and so on up to 99, ten times in all, while
        // the other updates follow each other without port access.
        if (update % 10 != 9)
            continue;
        for (OpenCamera& camera : cameras) {
            EXPECT_EQ(serialThrough(camera.hPort), camera.serial);
            // Each round writes a new value, so a write that is lost cannot be hidden by an equal
            // one from before.
            ++camera.width;
            EXPECT_EQ(writeThrough(camera.hPort, kTwinWidthRegister, camera.width), GC_ERR_SUCCESS) << camera.id;
        }
    }
    for (const OpenCamera& camera : cameras) {
        EXPECT_EQ(cameraRegister(camera.address, kTwinWidthRegister), camera.width) << camera.id;
        EXPECT_EQ(DevClose(camera.hDevice), GC_ERR_SUCCESS);
    }
}

// A refused open used to leave the last error empty, so that consumers could only report "''(-1010)". The fake
// camera leaves a second controller's CCP write unanswered.
TEST_F(FakeCamerasThroughGenTL, OpenRefusedByTheCameraSaysWhyInTheLastError)
{
    if (!startCamera("127.0.0.1", "GV01"))
        GTEST_SKIP() << zvtest::kFakeCamera << " is not installed or did not answer";
    // Another host's application holds control.
    zv::GigEVision::GigEVisionClient other(nullptr);
    ASSERT_EQ(other.Connect("127.0.0.1", "127.0.0.1", zv::GigEVision::kGVCPPort), 0);
    // Value 2 in this register takes control. The client sends nothing afterwards to keep it, so
    // its control lasts through the open only because startCamera raised the heartbeat timeout to
    // 60 seconds.
    ASSERT_TRUE(other.WriteRegister(0x0A00, zv::hostToNetworkLong(2), nullptr, nullptr));
    const IF_HANDLE hIF = openLoopbackInterface();
    ASSERT_EQ(IFUpdateDeviceList(hIF, nullptr, 200), GC_ERR_SUCCESS);
    DEV_HANDLE hDevice = nullptr;
    // The camera stays silent instead of refusing, hence an I/O error and not an access error.
    EXPECT_EQ(IFOpenDevice(hIF, "GV01_Fake(00:00:00:00:00:00)", DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_IO);
    GC_ERROR code = GC_ERR_SUCCESS;
    char text[1024] = {};
    size_t size = sizeof(text);
    // Asked for right after the failed open, as another GenTL call in between could replace the
    // stored error.
    ASSERT_EQ(GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(code, GC_ERR_IO);
    EXPECT_STREQ(text, "Device GV01_Fake(00:00:00:00:00:00) did not acknowledge the write of its control channel "
                       "privilege register(0x0a00) for DEVICE_ACCESS_CONTROL access");
    other.Disconnect();
}

} // namespace
} // namespace gevtest
