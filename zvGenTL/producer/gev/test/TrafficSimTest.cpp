/*
 * Runs the traffic simulator against real UDP sockets on loopback, with one socket as the sender
 * and others in the role of the device. Attaching a client sends a first datagram at once, and
 * rounds sent by the simulator's thread follow once it is enabled. Tests that look at those rounds
 * therefore read the attach datagram first, or it would be taken for a later one.
 */
#include "gev/TrafficSim.h"

#include "capturingLogger.h"
#include "osAbstraction/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kWaitMs = 3000;

struct BoundSocket
{
    // Port 0 lets the system pick a free port, which port() then reports.
    BoundSocket() : socket(zv::Socket::kTypeUDP) { EXPECT_EQ(socket.bind(0, "127.0.0.1"), 0); }
    uint16_t port() const { return socket.getLocalPort(); }

    // One datagram within timeoutMs: its bytes, or nothing.
    std::vector<uint8_t> receive(uint32_t timeoutMs = kWaitMs)
    {
        std::vector<uint8_t> bytes(64);
        int result = 0;
        // A timeout, a failed receive and an empty datagram all come back as an empty vector. The
        // 64-byte buffer exceeds the expected 16 bytes, so a longer datagram would show in the
        // size.
        if (!socket.receive(bytes.data(), static_cast<int>(bytes.size()), timeoutMs, &result, true) || result <= 0)
            return {};
        bytes.resize(static_cast<size_t>(result));
        return bytes;
    }

    zv::Socket socket;
};

class TrafficSimTest : public ::testing::Test
{
protected:
    void SetUp() override { m_sim.SetLogWriter(&m_log); }

    // Declared before m_sim and so destroyed after it, since the simulator is given its address in
    // SetUp.
    zv::test::CCapturingLogger m_log;
    TrafficSim m_sim;
    BoundSocket m_sender;
    int m_key = 0;
};

TEST_F(TrafficSimTest, AttachSendsSixteenZeroBytesAtOnce)
{
    BoundSocket device;
    ASSERT_TRUE(m_sim.AttachClient(&m_key, &m_sender.socket, kLoopback, device.port()));
    EXPECT_EQ(device.receive(), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(m_sim.GetClientCount(), 1u);
}

TEST_F(TrafficSimTest, ShortIntervalSendsEveryTwoHundredMilliseconds)
{
    BoundSocket device;
    ASSERT_TRUE(m_sim.AttachClient(&m_key, &m_sender.socket, kLoopback, device.port()));
    ASSERT_FALSE(device.receive().empty());
    m_sim.Enable(true);
    // The new interval wakes the thread for one round at once; the rounds after it come at the shortest period.
    m_sim.SetInterval(50);
    ASSERT_FALSE(device.receive().empty());
    ASSERT_FALSE(device.receive().empty());
    const auto first = std::chrono::steady_clock::now();
    ASSERT_FALSE(device.receive().empty());
    const auto gap = std::chrono::steady_clock::now() - first;
    // The requested 50 ms would fail here. The bound lies 20 ms under the 200 ms period because a
    // late wake-up for the previous datagram shortens the measured gap.
    EXPECT_GE(gap, std::chrono::milliseconds(180));
    m_sim.Enable(false);
}

TEST_F(TrafficSimTest, EnableSwitchesOnlyBetweenStates)
{
    m_sim.Enable(false);
    EXPECT_FALSE(m_sim.IsEnabled());
    m_sim.Enable(true);
    m_sim.Enable(true);
    EXPECT_TRUE(m_sim.IsEnabled());
    // One call switches off after two that switched on: the simulator keeps a state, not a count.
    m_sim.Enable(false);
    EXPECT_FALSE(m_sim.IsEnabled());
    m_sim.Enable(false);
    EXPECT_FALSE(m_sim.IsEnabled());
}

TEST_F(TrafficSimTest, NullSocketOrKeyIsRefusedAndLogged)
{
    EXPECT_FALSE(m_sim.AttachClient(&m_key, nullptr, kLoopback, uint16_t{3956}));
    EXPECT_FALSE(m_sim.AttachClient(nullptr, &m_sender.socket, kLoopback, uint16_t{3956}));
    EXPECT_EQ(m_sim.GetClientCount(), 0u);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the pointer values after it differ between runs.
    EXPECT_EQ(errors[0].rfind("AttachClient(76): Cannot register client. At least one pointer is invalid(pClient: ", 0),
              0u)
        << errors[0];
}

TEST_F(TrafficSimTest, AttachingAKeyAgainReplacesItsPorts)
{
    BoundSocket oldPort;
    BoundSocket newPort;
    ASSERT_TRUE(m_sim.AttachClient(&m_key, &m_sender.socket, kLoopback, oldPort.port()));
    ASSERT_FALSE(oldPort.receive().empty());
    ASSERT_TRUE(m_sim.AttachClient(&m_key, &m_sender.socket, kLoopback, newPort.port()));
    EXPECT_FALSE(newPort.receive().empty());
    EXPECT_EQ(m_sim.GetClientCount(), 1u);
    // The next round goes to the new port only.
    m_sim.Enable(true);
    // Changing the interval triggers one round at once, and the next would be a minute away, so
    // exactly one round is examined.
    m_sim.SetInterval(60000);
    EXPECT_FALSE(newPort.receive().empty());
    m_sim.Enable(false);
    EXPECT_TRUE(oldPort.receive(300).empty());
}

TEST_F(TrafficSimTest, DetachOfAnUnknownKeyFails)
{
    EXPECT_FALSE(m_sim.DetachClient(&m_key));
    ASSERT_TRUE(m_sim.AttachClient(&m_key, &m_sender.socket, kLoopback, uint16_t{9}));
    EXPECT_TRUE(m_sim.DetachClient(&m_key));
    EXPECT_FALSE(m_sim.DetachClient(&m_key));
}

TEST_F(TrafficSimTest, FailedSendIsLoggedAndTheNextPortStillGetsItsDatagram)
{
    BoundSocket device;
    // Port 0 is no destination: the send fails.
    ASSERT_TRUE(m_sim.AttachClient(&m_key, &m_sender.socket, kLoopback, std::vector<uint16_t>{0, device.port()}));
    // The bad port stands first in the list, so this datagram shows that sending went on after the
    // failure.
    EXPECT_FALSE(device.receive().empty());
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("WriteToClientSockets(123): Failed to send dummy data from ", 0), 0u) << errors[0];
}

} // namespace
