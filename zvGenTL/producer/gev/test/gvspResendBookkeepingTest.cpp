/*
 * Drives the resend state of a single buffer directly, with no stream or device: IDs are marked
 * missing, a request walks an inclusive ID range, and the ranges it reports through a callback are
 * compared with the expected ones. State carries over between calls in a test, because a request
 * spends credits, moves the scan position and can mark the block lost, so the order of the calls
 * matters. The fixture starts each test from fresh slots.
 */
#include "gev/GenTLBufferGEV.h"

#include "capturingLogger.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace resendbookkeepingtest {

using Buffer = zv::GenTLBufferGEV_UDP_Socket;
using Range = std::pair<uint32_t, uint32_t>;

// A buffer of 32 packet slots with the given IDs missing (credits each).
class ResendBookkeeping : public ::testing::Test
{
protected:
    ResendBookkeeping() : m_memory(1000), m_buffer(m_memory.data(), m_memory.size(), nullptr, 1, &m_log)
    {
        m_buffer.InitResendState(32);
    }

    void missing(std::initializer_list<uint32_t> ids, uint32_t credits = 4)
    {
        for (uint32_t id : ids)
            m_buffer.MarkPacketMissing(id, credits);
    }

    std::vector<Range> request(uint32_t first, uint32_t last, uint32_t maxRequests, bool batching)
    {
        std::vector<Range> sent;
        // The returned count is the number of callback calls, not of packets: 3-5 sent as one
        // batch counts as 1.
        const uint32_t count = m_buffer.RequestResends(
            first, last, maxRequests, batching, [&](uint32_t from, uint32_t to) { sent.emplace_back(from, to); });
        EXPECT_EQ(count, sent.size());
        return sent;
    }

    zv::test::CCapturingLogger m_log;
    std::vector<uint8_t> m_memory;
    // Must stay declared after m_log and m_memory: members are initialised in declaration order,
    // and this one takes pointers to both.
    Buffer m_buffer;
};

struct RequestCase
{
    const char* name;
    bool batching;
    uint32_t maxRequests;
    std::vector<Range> expected;
    // Where the walk stopped: the last ID of the range if it ran through, else the ID to go on
    // from. With one batched request that is 7, as 6 was already looked at to end the run 3-5.
    uint32_t scanPosition;
};

class ResendRequests : public ResendBookkeeping, public ::testing::WithParamInterface<RequestCase>
{
};

// Missing 3, 4, 5 and 9, requested over 0-10.
TEST_P(ResendRequests, FollowTheMissingIds)
{
    missing({3, 4, 5, 9});
    EXPECT_EQ(request(0, 10, GetParam().maxRequests, GetParam().batching), GetParam().expected);
    EXPECT_FALSE(m_buffer.IsLost());
    EXPECT_EQ(m_buffer.GetScanPosition(), GetParam().scanPosition);
    // A request costs each packet in it one credit, batched or not, so 4 becomes 3.
    EXPECT_EQ(m_buffer.GetCredits(3), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResendRequests,
    ::testing::Values(RequestCase{"Batched", true, Buffer::kNoRequestLimit, {{3, 5}, {9, 9}}, 10},
                      RequestCase{"OneEach", false, Buffer::kNoRequestLimit, {{3, 3}, {4, 4}, {5, 5}, {9, 9}}, 10},
                      RequestCase{"LimitedToTwo", false, 2, {{3, 3}, {4, 4}}, 5},
                      RequestCase{"BatchedLimitedToOne", true, 1, {{3, 5}}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// With four credits a packet is requested four times; the fifth attempt gives its block up.
TEST_F(ResendBookkeeping, TheFifthRequestOfAPacketMarksItsBlockLost)
{
    missing({7});
    for (int attempt = 0; attempt < 4; ++attempt) {
        EXPECT_EQ(request(m_buffer.GetFirstMissing(), m_buffer.GetHighestMissing(), 5, false),
                  (std::vector<Range>{{7, 7}}));
        ASSERT_FALSE(m_buffer.IsLost());
    }
    EXPECT_TRUE(request(7, 7, 5, false).empty());
    EXPECT_TRUE(m_buffer.IsLost());
}

// A range beyond the slots is refused before a slot is written; a walk never leaves the array.
TEST_F(ResendBookkeeping, IdsBeyondTheSlotsMarkTheBlockLostAndTouchNothing)
{
    uint64_t marked = 0;
    EXPECT_TRUE(m_buffer.MarkRangeMissing(2, 4, 4, &marked));
    EXPECT_EQ(marked, 3u);
    EXPECT_FALSE(m_buffer.MarkRangeMissing(10, 0xFFFFFFF0, 4, &marked));
    EXPECT_EQ(marked, 3u);
    EXPECT_TRUE(m_buffer.IsLost());
    for (uint32_t id = 10; id < 32; ++id)
        EXPECT_FALSE(m_buffer.IsPacketMissing(id)) << id;
    // Requests up to the last ID there is: only the missing ones inside the array.
    EXPECT_EQ(request(0, 0xFFFFFFFF, Buffer::kNoRequestLimit, true), (std::vector<Range>{{2, 4}}));
}

TEST_F(ResendBookkeeping, ReceivedPacketsLeaveTheRequestsAndRestartingClearsTheMarks)
{
    missing({1, 2, 3});
    // Returns the credits left, still 4 because nothing was requested yet.
    EXPECT_EQ(m_buffer.MarkPacketReceived(1), 4u);
    EXPECT_EQ(m_buffer.GetFirstMissing(), 2u);
    EXPECT_EQ(request(0, 31, Buffer::kNoRequestLimit, true), (std::vector<Range>{{2, 3}}));
    m_buffer.MarkLost();
    m_buffer.InitResendState(32);
    EXPECT_FALSE(m_buffer.IsLost());
    EXPECT_FALSE(m_buffer.HasMissingPackets());
    EXPECT_EQ(m_buffer.GetScanPosition(), 0u);
    EXPECT_TRUE(request(0, 31, Buffer::kNoRequestLimit, true).empty());
}

} // namespace resendbookkeepingtest
