#include "gevTestSupport.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/gvspPackets.h"

#include "praxen/producerRegistries.h"

#include "gentlcommon/GigEVisionClient.h"
#include "osAbstraction/Socket.h"
#include "scriptedGVCPPeer.h"

#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace gevtest {
namespace {

using Stream = zv::DataStreamModuleGEV_UDP_Socket;

constexpr uint32_t kGroup = 0xEF010203; // 239.1.2.3
constexpr uint16_t kGroupPort = 45000;
constexpr uint32_t kMulticastWidth = 64;
constexpr uint32_t kMulticastHeight = 64;

// Multicast on the loopback interface of the test program's own network: the flag and a route of 224.0.0.0/4.
bool enableLoopbackMulticast()
{
    if (!zvtest::isInPrivateNetwork())
        return false;
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool enabled = ::ioctl(descriptor, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_MULTICAST);
    enabled = enabled && ::ioctl(descriptor, SIOCSIFFLAGS, &request) == 0;
    rtentry route{};
    auto* pDestination = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    pDestination->sin_family = AF_INET;
    pDestination->sin_addr.s_addr = htonl(0xE0000000);
    auto* pMask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    pMask->sin_family = AF_INET;
    pMask->sin_addr.s_addr = htonl(0xF0000000);
    route.rt_flags = RTF_UP;
    char device[] = "lo";
    route.rt_dev = device;
    enabled = enabled && (::ioctl(descriptor, SIOCADDRT, &route) == 0 || errno == EEXIST);
    ::close(descriptor);
    return enabled;
}

// Whether lo lists the group as joined (/proc/net/igmp: the group in hexadecimal, host byte order).
bool isGroupJoinedOnLoopback()
{
    std::ifstream in("/proc/net/igmp");
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(htonl(kGroup)));
    bool onLoopback = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '\t' && line[0] != ' ')
            onLoopback = line.find("lo") != std::string::npos;
        else if (onLoopback && line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A plain UDP socket on the group's port that joined the group on 127.0.0.1.
class CJoinedSocket
{
public:
    CJoinedSocket()
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        int size = 8 * 1024 * 1024;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kGroupPort);
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = htonl(kGroup);
        membership.imr_interface.s_addr = htonl(0x7F000001);
        m_joined = ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                   ::setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)) == 0;
    }
    ~CJoinedSocket() { ::close(m_socket); }
    CJoinedSocket(const CJoinedSocket&) = delete;
    CJoinedSocket& operator=(const CJoinedSocket&) = delete;

    bool isJoined() const { return m_joined; }

    // The payload bytes of every block whose trailer came within the deadline, by block ID.
    std::map<uint64_t, std::vector<uint8_t>> collect(size_t blocks)
    {
        std::map<uint64_t, std::vector<uint8_t>> payloads;
        std::map<uint64_t, std::vector<uint8_t>> done;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<uint8_t> datagram(65536);
        while (done.size() < blocks && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{m_socket, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            const ssize_t got = ::recv(m_socket, datagram.data(), datagram.size(), 0);
            if (got < 8)
                continue;
            const zv::gvsp::PacketView packet{datagram.data(), static_cast<size_t>(got)};
            zv::gvsp::GVSPPacketHeader header;
            zv::gvsp::ParseGVSPHeader(packet, header);
            if (header.packetFormat == zv::gvsp::kFormatPayload)
                payloads[header.blockId].insert(payloads[header.blockId].end(), datagram.data() + 8,
                                                datagram.data() + got);
            else if (header.packetFormat == zv::gvsp::kFormatTrailer && payloads.count(header.blockId) != 0)
                done[header.blockId] = payloads[header.blockId];
        }
        return done;
    }

private:
    int m_socket = -1;
    bool m_joined = false;
};

// aravis's fake camera, streaming to 239.1.2.3:45000 under a controlling client of the test's own that rewrites
// CCP every second; the producer opens the camera read-only.
class MulticastStreamTest : public GEVTest
{
protected:
    void SetUp() override
    {
        GEVTest::SetUp();
        ASSERT_TRUE(zvtest::isInPrivateNetwork()) << "the test program could not enter a network namespace of its own";
        if (!enableLoopbackMulticast())
            GTEST_SKIP() << "multicast cannot be enabled on lo of the test's network";
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "arv-fake-gv-camera-0.8";
        char option[] = "-i";
        char address[] = "127.0.0.1";
        char* argv[] = {program, option, address, nullptr};
        m_started = posix_spawnp(&m_pid, program, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!m_started)
            GTEST_SKIP() << program << " is not installed";
        std::vector<zv::GigEVision::GVCPDiscoveryACKData> results;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < deadline)
            answered = m_controller.Discover("127.0.0.1", 200, {{zvtest::kLoopbackAddress, 3956}}, results);
        ASSERT_TRUE(answered);
        ASSERT_EQ(m_controller.Connect("127.0.0.1", "127.0.0.1", 3956), 0);
        ASSERT_TRUE(control(0x0A00, 2));
        ASSERT_TRUE(control(0x0D18, kGroup));
        ASSERT_TRUE(control(0x0D00, kGroupPort));
        ASSERT_TRUE(control(0x100, kMulticastWidth));
        ASSERT_TRUE(control(0x104, kMulticastHeight));
        m_keeper = std::thread([this] {
            std::unique_lock lock(m_keeperMutex);
            while (!m_keeperWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_keeperStop; }))
                control(0x0A00, 2);
        });
        ASSERT_TRUE(control(0x124, 1));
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
        m_controller.Disconnect();
        if (m_started) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    bool control(uint32_t address, uint32_t value)
    {
        zv::GigEVision::GVCPWriteAck ack;
        return m_controller.WriteRegister(address, zv::hostToNetworkLong(value), &ack, nullptr) &&
               ack.header.status == 0;
    }

    uint32_t readBack(uint32_t address)
    {
        uint32_t value = 0;
        zv::GigEVision::GVCPAckHeader header;
        m_controller.ReadRegister(&value, sizeof(value), address, &header, nullptr);
        return zv::networkToHostLong(value);
    }

    Stream& openReadOnlyStream()
    {
        zvtest::writeFile(logPath(zv::kIgnoredInterfacesFileName), "00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n");
        createSystem();
        InterfaceModuleGEV& interface = interfaceAt(0);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        interface.Open();
        interface.UpdateDeviceList(200);
        m_pDevice = static_cast<DeviceModuleGEV*>(interface.GetDevices().at(0).get());
        EXPECT_EQ(m_pDevice->Open(DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
        zv::producerRegistries().openDevices.insert(m_pDevice);
        auto& stream = dynamic_cast<Stream&>(*m_pDevice->CreateStream(0));
        for (int i = 0; i < 4; ++i)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, kMulticastWidth * kMulticastHeight, nullptr));
        return stream;
    }

    static void start(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }

    static void stop(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    }

    zv::GigEVision::GigEVisionClient m_controller{nullptr};
    DeviceModuleGEV* m_pDevice = nullptr;
    pid_t m_pid = -1;
    bool m_started = false;
    std::thread m_keeper;
    // Guards m_keeperStop.
    std::mutex m_keeperMutex;
    std::condition_variable m_keeperWake;
    bool m_keeperStop = false;
};

TEST_F(MulticastStreamTest, ReadOnlyStreamJoinsAndDeliversWhatAJoinedSocketGets)
{
    Stream& stream = openReadOnlyStream();
    CJoinedSocket plain;
    ASSERT_TRUE(plain.isJoined());
    start(stream);
    EXPECT_TRUE(stream.IsMulticastJoined());
    EXPECT_EQ(stream.GetDestinationAddress(), kGroup);
    EXPECT_EQ(stream.GetHostPort(), kGroupPort);
    const std::map<uint64_t, std::vector<uint8_t>> seen = plain.collect(6);
    ASSERT_GE(seen.size(), 3u);
    size_t compared = 0;
    for (int i = 0; i < 6 && compared < 2; ++i) {
        zv::GenTLBuffer* pBuffer = nullptr;
        ASSERT_EQ(stream.WaitForNewBuffer(10000, &pBuffer, true), 1);
        const auto it = seen.find(pBuffer->Delivery().frameID);
        if (it != seen.end() && (pBuffer->GetFlags() & zv::bsIncomplete) == 0) {
            EXPECT_EQ(std::vector<uint8_t>(pBuffer->GetPayload(), pBuffer->GetPayload() + pBuffer->GetSizeFilled()),
                      it->second);
            ++compared;
        }
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer);
    }
    EXPECT_EQ(compared, 2u);
    // The read-only open left the controlling client's channel set-up as it was.
    EXPECT_EQ(readBack(0x0D18), kGroup);
    EXPECT_EQ(readBack(0x0D00) & 0xFFFF, kGroupPort);
    stop(stream);
    EXPECT_FALSE(stream.IsMulticastJoined());
}

TEST_F(MulticastStreamTest, WithoutAutoJoinNothingIsJoinedAndNothingArrives)
{
    Stream& stream = openReadOnlyStream();
    writeRegister(stream, gevStreamRegisters::kAutoJoinMulticastGroups, 0);
    start(stream);
    EXPECT_FALSE(stream.IsMulticastJoined());
    EXPECT_FALSE(isGroupJoinedOnLoopback());
    zv::GenTLBuffer* pBuffer = nullptr;
    // A bounded wait for what must not come: several frame periods of the camera.
    EXPECT_NE(stream.WaitForNewBuffer(200, &pBuffer, true), 1);
    stop(stream);
}

TEST_F(MulticastStreamTest, StopLeavesTheGroup)
{
    Stream& stream = openReadOnlyStream();
    start(stream);
    EXPECT_TRUE(isGroupJoinedOnLoopback());
    stop(stream);
    EXPECT_FALSE(isGroupJoinedOnLoopback());
}

} // namespace
} // namespace gevtest
