#include "gevTestSupport.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "praxen/DevicePort.h"
#include "praxen/producerRegistries.h"

#include "gentlcommon/GigEVisionClient.h"
#include "osAbstraction/Socket.h"
#include "scriptedGVCPPeer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace gevtest {
namespace {

using zv::GenTLBuffer;
using Stream = zv::DataStreamModuleGEV_UDP_Socket;

constexpr const char* kFakeCameraProgram = "arv-fake-gv-camera-0.8";
constexpr uint32_t kWidthRegister = 0x100;
constexpr uint32_t kHeightRegister = 0x104;
constexpr uint32_t kAcquisitionStartRegister = 0x124;
constexpr uint32_t kFramePeriodUsRegister = 0x138;
constexpr uint64_t kFrameWaitMs = 10000;

// aravis's fake camera on 127.0.0.1:3956 of the test program's own network, with a GVSP loss ratio in packets per
// thousand (0: none); ended by its process id.
class CStreamingFakeCamera
{
public:
    explicit CStreamingFakeCamera(int lossPerThousand)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = kFakeCameraProgram;
        std::string interfaceOption = "-i";
        std::string address = "127.0.0.1";
        std::string lossOption = "-r";
        std::string loss = std::to_string(lossPerThousand);
        std::vector<char*> argv{program.data(), interfaceOption.data(), address.data()};
        if (lossPerThousand != 0) {
            argv.push_back(lossOption.data());
            argv.push_back(loss.data());
        }
        argv.push_back(nullptr);
        m_started = posix_spawnp(&m_pid, kFakeCameraProgram, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CStreamingFakeCamera()
    {
        if (!m_started)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    CStreamingFakeCamera(const CStreamingFakeCamera&) = delete;
    CStreamingFakeCamera& operator=(const CStreamingFakeCamera&) = delete;

    bool isStarted() const { return m_started; }

    bool waitUntilAnswering()
    {
        zv::GigEVision::GigEVisionClient client(nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<zv::GigEVision::GVCPDiscoveryACKData> results;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_started = false;
                return false;
            }
            if (client.Discover("127.0.0.1", 200, {{zvtest::kLoopbackAddress, zv::GigEVision::kGVCPPort}}, results))
                return true;
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
};

// The fake camera opened with control access and its stream; a keeper rewrites CCP every second, so that the
// camera's 3 s heartbeat time-out never ends the control.
class FakeCameraStreamTest : public GEVTest
{
protected:
    void startCamera(int lossPerThousand = 0)
    {
        ASSERT_TRUE(zvtest::isInPrivateNetwork()) << "the test program could not enter a network namespace of its own";
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        std::string flags = "<DebugWriterList>";
        for (int i = 0; i < 400; ++i)
            flags +=
                "<DebugWriter name=\"GigEVisionDevice" + std::to_string(i) + "\" flags=\"111111\" outputmask=\"010\"/>";
        writeDebugFlags(flags + "</DebugWriterList>");
        m_pCamera = std::make_unique<CStreamingFakeCamera>(lossPerThousand);
        if (!m_pCamera->isStarted())
            GTEST_SKIP() << kFakeCameraProgram << " is not installed";
        ASSERT_TRUE(m_pCamera->waitUntilAnswering());
        zvtest::writeFile(logPath(zv::kIgnoredInterfacesFileName), "00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n");
        createSystem();
        m_pInterface = &interfaceAt(0);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        m_pInterface->Open();
        m_pInterface->UpdateDeviceList(200);
        ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
        m_pDevice = static_cast<DeviceModuleGEV*>(m_pInterface->GetDevices().at(0).get());
        ASSERT_EQ(m_pDevice->Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        zv::producerRegistries().openDevices.insert(m_pDevice);
        m_keeper = std::thread([this] { keepControl(); });
    }

    void TearDown() override
    {
        if (m_keeper.joinable()) {
            {
                std::scoped_lock lock(m_keeperMutex);
                m_keeperStop = true;
            }
            m_keeperWake.notify_all();
            m_keeper.join();
        }
        if (m_pDevice != nullptr) {
            std::scoped_lock lock(zv::producerLibrary().globalLock);
            zv::producerRegistries().openDevices.erase(m_pDevice);
            m_pDevice->Close();
        }
        GEVTest::TearDown();
        m_pCamera.reset();
    }

    void keepControl()
    {
        std::unique_lock lock(m_keeperMutex);
        while (!m_keeperWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_keeperStop; })) {
            lock.unlock();
            writeCameraRegister(0x0A00, 2);
            lock.lock();
        }
    }

    void writeCameraRegister(uint32_t address, uint32_t value)
    {
        const uint32_t bigEndian = zv::hostToNetworkLong(value);
        size_t size = sizeof(bigEndian);
        m_pDevice->GetRemotePort()->Write(address, &bigEndian, &size);
    }

    // The camera set to width x height at a frame period, the stream created with count buffers of the image size
    // queued and started, then the camera's acquisition started.
    Stream& startStreaming(uint32_t width, uint32_t height, uint32_t periodUs, size_t count, uint32_t packetSize = 0,
                           bool negotiate = false)
    {
        if (packetSize != 0)
            writeCameraRegister(0x0D04, packetSize);
        writeCameraRegister(kWidthRegister, width);
        writeCameraRegister(kHeightRegister, height);
        writeCameraRegister(kFramePeriodUsRegister, periodUs);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        // The camera fires no test packets: unless asked, its packet size stays.
        const uint8_t negotiation = negotiate ? 1 : 0;
        m_pDevice->SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiation, sizeof(negotiation));
        auto& stream = dynamic_cast<Stream&>(*m_pDevice->CreateStream(0));
        // The test's memory, touched before: first page faults would slow the first frames of the sanitizer build.
        m_memory.assign(count, std::vector<uint8_t>(size_t{width} * height, 0));
        for (std::vector<uint8_t>& memory : m_memory)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(memory.data(), memory.size(), nullptr));
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        m_acquisitionStart = std::chrono::steady_clock::now();
        writeCameraRegister(kAcquisitionStartRegister, 1);
        return stream;
    }

    GenTLBuffer* next(Stream& stream)
    {
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(kFrameWaitMs, &pBuffer, true);
        return pBuffer;
    }

    void requeue(Stream& stream, GenTLBuffer* pBuffer)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer);
    }

    void stopStreaming(Stream& stream)
    {
        writeCameraRegister(kAcquisitionStartRegister, 0);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    }

    // Whether the buffer holds the camera's ramp (x + y + k) mod 255 for some k, which goes to *pK.
    static bool isRamp(const GenTLBuffer& buffer, uint32_t width, uint32_t height, uint32_t* pK)
    {
        const uint8_t* p = buffer.GetPayload();
        const uint32_t k = p[0];
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (p[size_t{y} * width + x] != static_cast<uint8_t>((x + y + k) % 255))
                    return false;
        *pK = k;
        return true;
    }

    size_t deviceLogged(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : systemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::unique_ptr<CStreamingFakeCamera> m_pCamera;
    std::vector<std::vector<uint8_t>> m_memory;
    // Just before the camera's acquisition was started.
    std::chrono::steady_clock::time_point m_acquisitionStart;
    InterfaceModuleGEV* m_pInterface = nullptr;
    DeviceModuleGEV* m_pDevice = nullptr;
    std::thread m_keeper;
    // Guards m_keeperStop.
    std::mutex m_keeperMutex;
    std::condition_variable m_keeperWake;
    bool m_keeperStop = false;
};

TEST_F(FakeCameraStreamTest, FiftyVGAFramesArriveCompleteAsTheRamp)
{
    startCamera();
    if (IsSkipped())
        return;
    Stream& stream = startStreaming(640, 480, 40000, 4);
    // No concatenation: the destination went out in two single writes.
    EXPECT_EQ(stream.GetDestinationAddress(), 0x7F000001u);
    uint64_t previousId = 0;
    uint64_t previousTimestamp = 0;
    uint32_t previousK = 0;
    uint64_t sumOfSteps = 0;
    std::chrono::steady_clock::time_point lastArrival;
    for (int i = 0; i < 50; ++i) {
        GenTLBuffer* pBuffer = next(stream);
        lastArrival = std::chrono::steady_clock::now();
        ASSERT_NE(pBuffer, nullptr) << "frame " << i;
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << "frame " << i;
        EXPECT_EQ(pBuffer->GetPayloadType(), uint32_t{PAYLOAD_TYPE_IMAGE});
        EXPECT_EQ(pBuffer->GetPixelFormat(), 0x01080001u);
        EXPECT_EQ(pBuffer->GetSizeFilled(), 307200u);
        EXPECT_EQ(pBuffer->Delivery().width, 640u);
        EXPECT_EQ(pBuffer->Delivery().height, 480u);
        uint32_t k = 0;
        EXPECT_TRUE(isRamp(*pBuffer, 640, 480, &k)) << "frame " << i;
        const uint64_t id = pBuffer->Delivery().frameID;
        const uint64_t timestamp = pBuffer->Delivery().timestamp;
        if (i != 0) {
            EXPECT_EQ(id, previousId + 1);
            EXPECT_EQ(k, (previousK + 1) % 255);
            sumOfSteps += timestamp - previousTimestamp;
        }
        previousId = id;
        previousTimestamp = timestamp;
        previousK = k;
        requeue(stream, pBuffer);
    }
    // Time stamps in nanoseconds at the camera's 40 ms frame period. A camera process that a loaded machine starves
    // sends its frames later, never sooner, so the upper bound is what this host saw: the last frame was stamped
    // before it arrived, the first one after the start was written, give or take the period in which the camera
    // noticed it.
    const uint64_t meanStep = sumOfSteps / 49;
    EXPECT_GT(meanStep, 36000000u);
    const auto observed = std::chrono::duration_cast<std::chrono::nanoseconds>(lastArrival - m_acquisitionStart);
    EXPECT_LE(sumOfSteps, static_cast<uint64_t>(observed.count()) + 40000000u);
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stopStreaming(stream);
}

// With 8000-byte packets: on loopback a frame of 1400-byte packets outgrows the largest socket buffer the system
// grants before the sanitizer build drains it.
TEST_F(FakeCameraStreamTest, HundredFullHDFramesLoseNothing)
{
    startCamera();
    if (IsSkipped())
        return;
    Stream& stream = startStreaming(1920, 1080, 20000, 8, 8000);
    for (int i = 0; i < 100; ++i) {
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << "frame " << i;
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << "frame " << i;
        requeue(stream, pBuffer);
    }
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stopStreaming(stream);
}

TEST_F(FakeCameraStreamTest, LostPacketsMakeTheirBlocksIncompleteAndLeaveTheOthersIntact)
{
    startCamera(10);
    if (IsSkipped())
        return;
    Stream& stream = startStreaming(320, 240, 20000, 8);
    size_t incomplete = 0;
    size_t intact = 0;
    for (int i = 0; i < 30; ++i) {
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << "frame " << i;
        uint32_t k = 0;
        if ((pBuffer->GetFlags() & zv::bsIncomplete) != 0) {
            ++incomplete;
        } else {
            EXPECT_TRUE(isRamp(*pBuffer, 320, 240, &k)) << "frame " << i;
            ++intact;
        }
        requeue(stream, pBuffer);
    }
    stopStreaming(stream);
    EXPECT_GT(incomplete, 0u);
    EXPECT_GT(intact, 0u);
    EXPECT_GE(deviceLogged(" packets of "), 1u);
    EXPECT_GE(deviceLogged(" expected for block 0x"), 1u);
}

// The camera fires no test packets: the search learns nothing, so the camera's own 1400 bytes stay (not the
// smallest size the search ends at), with the reason in the log; frames come in datagrams of 1372 bytes, intact.
TEST_F(FakeCameraStreamTest, NegotiationWithoutTestPacketsKeepsTheCamerasPacketSize)
{
    startCamera();
    if (IsSkipped())
        return;
    Stream& stream = startStreaming(320, 240, 40000, 4, 0, true);
    EXPECT_EQ(deviceLogged("AutoNegotiateOptimalSCPSValue: Not one test packet of stream 0 reached adapter 127.0.0.1, "
                           "so the search learnt nothing about the path (the device may not send test packets). "
                           "Keeping the device's packet size of 1400 bytes."),
              1u);
    EXPECT_EQ(deviceLogged("as a result from the negotiation algorithm"), 0u);
    EXPECT_EQ(stream.GetPayloadPerPacket(), 1364u);
    for (int i = 0; i < 5; ++i) {
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << "frame " << i;
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << "frame " << i;
        EXPECT_EQ(pBuffer->Delivery().payloadBytesPerPacket, 1364u);
        uint32_t k = 0;
        EXPECT_TRUE(isRamp(*pBuffer, 320, 240, &k)) << "frame " << i;
        requeue(stream, pBuffer);
    }
    stopStreaming(stream);
}

} // namespace
} // namespace gevtest
