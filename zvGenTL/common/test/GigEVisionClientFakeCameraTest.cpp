/*
 * Runs the client against a separate device process, aravis's fake camera, instead of a scripted
 * peer. The fixture starts the process, repeats discoveries until it answers and ends it after the
 * test; the tests then compare discovery, memory and register access with each other. Without a
 * private network or without the program the tests are skipped, but a camera that starts and stays
 * silent is a failure.
 */
#include "gentlcommon/GigEVisionClient.h"

#include "capturingLogger.h"
#include "privateNetwork.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable, which is handed to the spawned process
// below.
extern char** environ;

namespace {

namespace gev = zv::GigEVision;
using zvtest::kLoopbackAddress;

constexpr const char* kFakeCamera = "arv-fake-gv-camera-0.8";

// aravis's fake GigE Vision camera on 127.0.0.1:3956 of this process's own network, started from an argument
// vector, ended by its process id.
class CFakeCamera
{
public:
    CFakeCamera()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The camera's output goes to /dev/null so that it does not mix with the test's own.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The argument vector takes pointers to writable characters, so the strings are local
        // arrays; a null pointer ends the list.
        char program[] = "arv-fake-gv-camera-0.8";
        char option[] = "-i";
        char address[] = "127.0.0.1";
        char* argv[] = {program, option, address, nullptr};
        // The result is an error number, with 0 for success, and m_pid is valid only then. A
        // program that cannot be run may also show up later, as a child that ends at once, which
        // waitUntilAnswering notices.
        m_started = posix_spawnp(&m_pid, kFakeCamera, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~CFakeCamera()
    {
        // Once the child has been reaped its id may belong to another process, so it must not be
        // signalled.
        if (!m_started)
            return;
        ::kill(m_pid, SIGTERM);
        // Waiting for the end leaves no zombie and frees the fixed port before the next test
        // starts a camera of its own.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    // A copy would signal and reap the same process a second time.
    CFakeCamera(const CFakeCamera&) = delete;
    CFakeCamera& operator=(const CFakeCamera&) = delete;

    bool isStarted() const { return m_started; }

    // Whether the camera answered a discovery before the deadline.
    bool waitUntilAnswering(gev::GigEVisionClient& client)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<gev::GVCPDiscoveryACKData> results;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG gives 0 while the camera runs and its id once it has ended. The child is
            // reaped by this call, so m_started is cleared to keep the destructor away from the
            // id.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_started = false;
                return false;
            }
            // A command sent before the camera listens is lost, so each turn sends a new one and
            // waits 200 ms at most.
            if (client.Discover("127.0.0.1", 200, {{kLoopbackAddress, gev::kGVCPPort}}, results))
                return true;
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
};

class GigEVisionClientFakeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "the fake camera answers broadcasts of other hosts, so it runs only in a network "
                            "namespace of its own, which this process could not enter";
        if (!m_camera.isStarted())
            GTEST_SKIP() << kFakeCamera << " cannot be started (aravis-tools missing)";
        ASSERT_TRUE(m_camera.waitUntilAnswering(m_client)) << kFakeCamera << " does not answer";
    }

    zv::test::CCapturingLogger m_log;
    gev::GigEVisionClient m_client{&m_log};
    CFakeCamera m_camera;
};

TEST_F(GigEVisionClientFakeCamera, DiscoverFindsItAtOnce)
{
    // A wait far longer than the test may take: Discover must end with the answer, not with the wait.
    auto discovery = std::async(std::launch::async, [this] {
        std::vector<gev::GVCPDiscoveryACKData> results;
        m_client.Discover("127.0.0.1", 120000, {{kLoopbackAddress, gev::kGVCPPort}}, results);
        return results;
    });
    // If the 30 seconds run out the assertion leaves the test, but a future from std::async still
    // blocks in its destructor until Discover returns.
    ASSERT_EQ(discovery.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const std::vector<gev::GVCPDiscoveryACKData> results = discovery.get();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ack.header.status, 0);
    EXPECT_EQ(results[0].ack.currentIP, kLoopbackAddress);
    EXPECT_EQ(results[0].port, gev::kGVCPPort);
}

TEST_F(GigEVisionClientFakeCamera, MemoryHoldsTheDiscoveredNames)
{
    std::vector<gev::GVCPDiscoveryACKData> results;
    ASSERT_TRUE(m_client.Discover("127.0.0.1", 2000, {{kLoopbackAddress, gev::kGVCPPort}}, results));
    ASSERT_EQ(m_client.Connect("127.0.0.1", "127.0.0.1", gev::kGVCPPort), 0);
    char manufacturer[32] = {};
    char model[32] = {};
    gev::GVCPAckHeader header;
    ASSERT_TRUE(m_client.ReadMemory(0x0048, 32, manufacturer, &header, nullptr));
    EXPECT_EQ(header.status, 0);
    // The second name lies directly behind the first: 0x0048 + 32 is 0x0068.
    ASSERT_TRUE(m_client.ReadMemory(0x0068, 32, model, nullptr, nullptr));
    EXPECT_EQ(std::memcmp(manufacturer, results[0].ack.manufacturerName, 32), 0);
    EXPECT_EQ(std::memcmp(model, results[0].ack.modelName, 32), 0);
    // Two empty names would compare equal as well, so one of them must have content.
    EXPECT_NE(manufacturer[0], '\0');
}

TEST_F(GigEVisionClientFakeCamera, RegisterWriteIsAcknowledged)
{
    ASSERT_EQ(m_client.Connect("127.0.0.1", "127.0.0.1", gev::kGVCPPort), 0);
    gev::GVCPWriteAck ack;
    // Control access to the control channel privilege register.
    ASSERT_TRUE(m_client.WriteRegister(0x0A00, htonl(2), &ack, nullptr));
    EXPECT_EQ(ack.header.status, 0);
    EXPECT_EQ(ack.header.answer, 0x0083);
    uint32_t privilege = 0;
    gev::GVCPAckHeader header;
    ASSERT_TRUE(m_client.ReadRegister(&privilege, 4, 0x0A00, &header, nullptr));
    EXPECT_EQ(header.status, 0);
    // Register values pass through the client in network byte order both ways, hence htonl for the
    // write and ntohl here.
    EXPECT_EQ(ntohl(privilege), 2u);
}

} // namespace
