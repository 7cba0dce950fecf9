#include "gev/GenTLBufferGEV.h"

#include "capturingLogger.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace resendtimeouttest {

using Buffer = zv::GenTLBufferGEV_UDP_Socket;
using Range = std::pair<uint32_t, uint32_t>;

// A block of 8 payload packets in 32 slots, its activity timed by a clock the test moves.
class ResendTimeout : public ::testing::Test
{
protected:
    ResendTimeout() : m_memory(1000), m_buffer(m_memory.data(), m_memory.size(), nullptr, 1, &m_log)
    {
        m_buffer.SetActivityClock([this] { return m_now; });
        m_buffer.InitResendState(32);
        m_buffer.SetPacketsExpected(8);
        m_buffer.SetFlags(true, zv::bsAcquiring);
    }

    std::vector<Range> serve(uint32_t maxRequests, uint64_t* pMarked)
    {
        std::vector<Range> sent;
        m_buffer.ServeResponseTimeout(10, 4, maxRequests, false,
                                      [&](uint32_t from, uint32_t to) { sent.emplace_back(from, to); }, pMarked);
        return sent;
    }

    zv::test::CCapturingLogger m_log;
    std::vector<uint8_t> m_memory;
    uint64_t m_now = 1000;
    Buffer m_buffer;
};

// Packets 0-3 came, nothing more: at the time-out and not before, the tail up to the trailer (ID 9) is marked and
// asked for, at most the limit per time-out, the requests restart the clock, and the block turns resend-active.
TEST_F(ResendTimeout, ALostTailIsAskedForOnlyAfterTheTimeout)
{
    m_buffer.SetNextExpectedPacketId(4);
    m_buffer.RestartActivity();
    uint64_t marked = 0;
    m_now += 10;
    EXPECT_TRUE(serve(5, &marked).empty());
    EXPECT_EQ(marked, 0u);
    EXPECT_FALSE(m_buffer.IsResendActive());
    m_now += 1;
    EXPECT_EQ(serve(5, &marked), (std::vector<Range>{{4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}));
    EXPECT_EQ(marked, 6u);
    EXPECT_TRUE(m_buffer.IsResendActive());
    EXPECT_EQ(m_buffer.GetNextExpectedPacketId(), 10u);
    // The clock restarted with the requests: the next step comes a time-out later, and goes on from the first.
    m_now += 5;
    EXPECT_TRUE(serve(5, &marked).empty());
    m_now += 6;
    EXPECT_EQ(serve(2, &marked), (std::vector<Range>{{4, 4}, {5, 5}}));
    EXPECT_EQ(marked, 6u);
}

// A lost block asks for nothing and is due once its last activity is a time-out old.
TEST_F(ResendTimeout, ALostBlockIsDueAfterTheTimeout)
{
    m_buffer.MarkPacketMissing(2, 4);
    m_buffer.MarkLost();
    m_buffer.RestartActivity();
    m_now += 9;
    EXPECT_FALSE(m_buffer.IsLostAndDue(10));
    m_now += 1;
    EXPECT_TRUE(m_buffer.IsLostAndDue(10));
    uint64_t marked = 0;
    EXPECT_TRUE(serve(5, &marked).empty());
    // A clock that went back counts as no time passed.
    m_now = 0;
    EXPECT_FALSE(m_buffer.IsLostAndDue(10));
}

} // namespace resendtimeouttest
