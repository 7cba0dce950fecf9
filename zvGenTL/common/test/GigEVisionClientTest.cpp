/*
 * Checks the client's control channel: building packets, matching acknowledges to requests,
 * time-outs and resends, and access to registers and memory. Each transaction sends one command
 * and waits for the acknowledge with its request id; a test scripts the peer's answers and then
 * compares the result, the recorded datagrams and the log. The shared fixture connects the client
 * to the peer and shortens the acknowledge time-out, and tests set retries and time-outs further
 * as they need. Where a broken client could block for ever, the call runs through std::async and
 * the test waits for a limited time. Connecting, unconnected use and action commands are tested
 * with clients of their own.
 */
#include "gentlcommon/GigEVisionClient.h"

#include "capturingLogger.h"
#include "scriptedGVCPPeer.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace gev = zv::GigEVision;
using zvtest::Bytes;
using zvtest::CScriptedGVCPPeer;
using zvtest::Datagram;
using zvtest::messagesContaining;

// The acknowledge of a request with status 0 and the payload.
Bytes answerOf(const Datagram& request, const Bytes& payload = {})
{
    // In GVCP the acknowledge has the code of its command plus one: 0x0080 is answered by 0x0081.
    return CScriptedGVCPPeer::ack(0, static_cast<uint16_t>(CScriptedGVCPPeer::commandOf(request) + 1),
                                  CScriptedGVCPPeer::requestIDOf(request), payload);
}

// A client connected to a scripted device on the loopback network.
class GigEVisionClientTransaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_client.Connect("127.0.0.1", "127.0.0.1", m_peer.port()), 0);
        // Keeps tests with a silent peer quick: the four attempts a client makes by default take
        // about 400 ms.
        m_client.ackTimeout_ms_ = 100;
    }

    zv::test::CCapturingLogger m_log;
    CScriptedGVCPPeer m_peer;
    gev::GigEVisionClient m_client{&m_log};
};

TEST(PrepareGVCPHeader, AcceptsTheLargestPacketAndRefusesLarger)
{
    // One byte more than the largest packet, all of it 0xAA, shows whether anything is written
    // behind the size passed in.
    uint8_t buffer[gev::kGVCPMaxPacketSize_bytes + 1];
    std::memset(buffer, 0xAA, sizeof(buffer));
    EXPECT_TRUE(gev::GigEVisionClient::PrepareGVCPHeader(0x0086, nullptr, 0x01, 0x1234, buffer, 548));
    // The length field counts what follows the header: 548 - 8 = 540, which is 0x021C.
    const uint8_t header[8] = {0x42, 0x01, 0x00, 0x86, 0x02, 0x1C, 0x12, 0x34};
    EXPECT_EQ(std::memcmp(buffer, header, 8), 0);
    // The bytes behind the header are zeroed, so fields that a caller does not fill are sent as
    // zero.
    EXPECT_TRUE(std::all_of(buffer + 8, buffer + 548, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(buffer[548], 0xAA);
    try {
        gev::GigEVisionClient::PrepareGVCPHeader(0x0086, nullptr, 0x01, 1, buffer, 549);
        FAIL() << "no exception";
    } catch (const zv::EGigEPacketTooLarge& e) {
        EXPECT_EQ(e.getErrorString(), "Too much data. Allowed: 548, given: 549");
    }
}

TEST(PrepareGVCPHeader, RefusesLessThanAHeader)
{
    zv::test::CCapturingLogger log;
    uint8_t buffer[8] = {};
    EXPECT_TRUE(gev::GigEVisionClient::PrepareGVCPHeader(0x0002, &log, 0x01, 1, buffer, 8));
    // Too small a size is reported by the result and the log, while too large a one throws.
    EXPECT_FALSE(gev::GigEVisionClient::PrepareGVCPHeader(0x0002, &log, 0x01, 1, buffer, 7));
    EXPECT_EQ(
        log.messagesOfLevel('E'),
        std::vector<std::string>{"PrepareGVCPHeader: ERROR: Not enough data. Given: 7, need at least(for header 8)\n"});
}

TEST_F(GigEVisionClientTransaction, RequestIDWrapsToOneAfterSuccessAndFailure)
{
    // Answers no id but 0xFFFF, so the first read succeeds only if the id that was set is the one
    // sent.
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        if (CScriptedGVCPPeer::requestIDOf(request) == 0xFFFF)
            peer.reply(request, answerOf(request, Bytes(4, 0)));
    });
    m_client.SetRequestID(0xFFFF);
    uint32_t value = 0;
    EXPECT_TRUE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    // GVCP does not allow a request id of 0, so the counter goes from 0xFFFF to 1.
    EXPECT_EQ(m_client.GetRequestID(), 1);
    m_client.retryCount_ = 0;
    m_client.ackTimeout_ms_ = 20;
    m_client.SetRequestID(0xFFFF);
    m_peer.setHandler(nullptr);
    EXPECT_FALSE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    // A failed transaction uses up its id too, so a late answer to it cannot match the next
    // request.
    EXPECT_EQ(m_client.GetRequestID(), 1);
    // The setter keeps to the same rule and turns 0 into 1.
    m_client.SetRequestID(0);
    EXPECT_EQ(m_client.GetRequestID(), 1);
}

TEST_F(GigEVisionClientTransaction, ForeignAcknowledgeIsSkippedWithoutResend)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        const uint16_t id = CScriptedGVCPPeer::requestIDOf(request);
        // A good acknowledge but for its id. Its value ends in 4, so taking it would show in
        // value[3].
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0081, static_cast<uint16_t>(id + 7), {1, 2, 3, 4}));
        peer.reply(request, answerOf(request, {0x00, 0x00, 0x00, 0x2A}));
    });
    uint8_t value[4] = {};
    gev::GVCPAckHeader header;
    uint32_t result = 0;
    EXPECT_TRUE(m_client.ReadRegister(value, 4, 0x0A00, &header, &result));
    EXPECT_EQ(value[3], 0x2A);
    // The result counts the whole acknowledge, 8 header bytes and 4 of the value.
    EXPECT_EQ(result, 12u);
    EXPECT_EQ(header.answer, 0x0081);
    // One datagram shows that the skipped acknowledge did not cost an attempt.
    EXPECT_EQ(m_peer.received().size(), 1u);
}

TEST_F(GigEVisionClientTransaction, PendingAcknowledgeExtendsTheWait)
{
    m_client.ackTimeout_ms_ = 50;
    // Without retries, the extended wait is the only way to get the answer that comes after 300
    // ms.
    m_client.retryCount_ = 0;
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        const uint16_t id = CScriptedGVCPPeer::requestIDOf(request);
        // Answer 0x0089 asks for more time, in milliseconds, in the last two payload bytes: 0x07D0
        // is 2000.
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0089, id, {0x00, 0x00, 0x07, 0xD0}));
        // Well past the acknowledge time-out, well within the time asked for.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        peer.reply(request, answerOf(request, Bytes(4, 0)));
    });
    uint32_t value = 0;
    EXPECT_TRUE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    EXPECT_EQ(m_peer.received().size(), 1u);
}

// A PENDING_ACK too short to hold its time must not take the time from an earlier acknowledge's bytes.
TEST_F(GigEVisionClientTransaction, ShortPendingAcknowledgeLeavesTheWait)
{
    m_client.ackTimeout_ms_ = 50;
    m_client.retryCount_ = 0;
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        const uint16_t id = CScriptedGVCPPeer::requestIDOf(request);
        if (CScriptedGVCPPeer::commandOf(request) == gev::kGVCPReadMem) {
            // Bytes 10-11 of this acknowledge ask for 2000 ms.
            peer.reply(request, answerOf(request, {0x00, 0x00, 0x07, 0xD0, 1, 2, 3, 4}));
            return;
        }
        // The packet is 10 bytes long and ends just before the two bytes that would hold the time.
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0089, id, {0x00, 0x00}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        peer.reply(request, answerOf(request, Bytes(4, 0)));
    });
    uint8_t memory[4];
    // This read goes first so that its acknowledge leaves 0x07D0 where the client looks for a
    // pending time.
    ASSERT_TRUE(m_client.ReadMemory(0x0200, 4, memory, nullptr, nullptr));
    uint32_t value = 0;
    // The wait must stay at 50 ms, so the read gives up long before its answer comes.
    EXPECT_FALSE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
}

TEST_F(GigEVisionClientTransaction, SilenceCostsEveryAttempt)
{
    m_client.ackTimeout_ms_ = 30;
    uint32_t value = 0;
    // A value no transaction here would give, so the 0 below shows that a failure resets it.
    uint32_t result = 77;
    EXPECT_FALSE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, &result));
    EXPECT_EQ(result, 0u);
    // The first command and three resends make four.
    ASSERT_TRUE(m_peer.waitForDatagrams(4));
    const std::vector<Datagram> sent = m_peer.received();
    ASSERT_EQ(sent.size(), 4u);
    // A resend repeats the command byte for byte with the same request id, so a device can tell it
    // from a new one.
    for (const Datagram& datagram : sent)
        EXPECT_EQ(datagram.bytes, sent[0].bytes);
    EXPECT_EQ(messagesContaining(m_log, 'W', "Timeout while waiting for acknowledge for request id").size(), 4u);
}

// Each foreign acknowledge restarting the wait would let a peer hold the client for ever.
TEST_F(GigEVisionClientTransaction, ForeignAcknowledgesCannotHoldTheClient)
{
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        if (!m_peer.waitForDatagrams(1))
            return;
        // The request is needed first: it tells where to send the replies and which id is not to
        // be used.
        const Datagram first = m_peer.received()[0];
        const uint16_t foreignID = static_cast<uint16_t>(CScriptedGVCPPeer::requestIDOf(first) + 100);
        while (!stop) {
            // Sent every 20 ms, well within the time-out of 100 ms, so a wait that began anew with
            // each one would not run out.
            m_peer.reply(first, CScriptedGVCPPeer::ack(0, 0x0081, foreignID, Bytes(4, 0)));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    auto read = std::async(std::launch::async, [&] {
        uint32_t value = 0;
        return m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr);
    });
    const bool finished = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // The flood is stopped and joined before the first assertion can leave the test, because
    // destroying a thread that is still joinable ends the program.
    stop = true;
    flood.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(read.get());
    // All four attempts were made, each with its own time-out in spite of the flood.
    EXPECT_EQ(m_peer.received().size(), 4u);
}

// A device that answers every wait with another PENDING_ACK would hold the client, and every transaction behind
// it, for ever: the transaction ends at the cap on its pending time, without a resend, and the next one runs.
TEST_F(GigEVisionClientTransaction, PendingAcknowledgesEndAtTheCap)
{
    m_client.maxPendingTime_ms_ = 300;
    std::atomic<bool> stop{false};
    std::thread storm([&] {
        if (!m_peer.waitForDatagrams(1))
            return;
        const Datagram first = m_peer.received()[0];
        const uint16_t id = CScriptedGVCPPeer::requestIDOf(first);
        while (!stop) {
            // Each reply asks for 0x64 = 100 ms and the next comes after 40, so without a cap the
            // wait would be extended again and again.
            m_peer.reply(first, CScriptedGVCPPeer::ack(0, 0x0089, id, {0x00, 0x00, 0x00, 0x64}));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    const auto begin = std::chrono::steady_clock::now();
    auto read = std::async(std::launch::async, [&] {
        uint32_t value = 0;
        const bool isRead = m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr);
        // The outcome is asked for on the thread that made the transaction and right after it,
        // before another one can replace it.
        return std::make_pair(isRead, gev::GigEVisionClient::GetLastTransactionOutcome());
    });
    const bool finished = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    stop = true;
    storm.join();
    ASSERT_TRUE(finished);
    const auto [isRead, outcome] = read.get();
    EXPECT_FALSE(isRead);
    EXPECT_EQ(outcome.failure, gev::TransactionFailure::PendingTooLong);
    EXPECT_EQ(outcome.command, gev::kGVCPReadReg);
    EXPECT_GE(outcome.pendingTime_ms, 300u);
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The default retries were still open, so the single datagram shows that reaching the cap ends
    // the transaction and not just the attempt.
    EXPECT_EQ(m_peer.received().size(), 1u);
    EXPECT_EQ(messagesContaining(m_log, 'E', "pending for").size(), 1u);
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, answerOf(request, Bytes(4, 0))); });
    uint32_t value = 0;
    // Pending acknowledges still waiting in the socket carry the earlier request id, so they do
    // not disturb this read.
    EXPECT_TRUE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    EXPECT_EQ(gev::GigEVisionClient::GetLastTransactionOutcome().failure, gev::TransactionFailure::None);
}

// A stream's receive thread asks for resends while another thread's transaction holds the client: the request goes
// out at once instead of after that transaction.
TEST_F(GigEVisionClientTransaction, PacketResendDoesNotWaitForATransaction)
{
    // Stands in for a running transaction: a resend that needed this lock would be stuck until it
    // is released.
    std::unique_lock held(m_client.GetTransactionLock());
    auto resend = std::async(std::launch::async, [&] { return m_client.RequestPacketResend(0, 7, 3, 4, 0); });
    const bool finished = resend.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Unlocked before the first assertion. Otherwise a blocked resend would keep the future's
    // destructor waiting for a lock that this test still holds.
    held.unlock();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(resend.get());
    ASSERT_TRUE(m_peer.waitForDatagrams(1));
    EXPECT_EQ(CScriptedGVCPPeer::commandOf(m_peer.received()[0]), gev::kGVCPPacketResend);
}

// A short acknowledge is told apart from silence.
TEST_F(GigEVisionClientTransaction, ShortReadAcknowledgeIsReportedAsSuch)
{
    // Two bytes of payload where a register value needs four.
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, answerOf(request, Bytes(2, 0))); });
    uint32_t value = 0;
    EXPECT_FALSE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    EXPECT_EQ(gev::GigEVisionClient::GetLastTransactionOutcome().failure, gev::TransactionFailure::ShortAcknowledge);
    // From here on the peer receives but does not answer, so the same failed read must give a
    // different reason.
    m_peer.setHandler(nullptr);
    m_client.retryCount_ = 0;
    EXPECT_FALSE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    EXPECT_EQ(gev::GigEVisionClient::GetLastTransactionOutcome().failure, gev::TransactionFailure::NoAnswer);
}

TEST_F(GigEVisionClientTransaction, UnexpectedAnswerFailsTheAttempt)
{
    m_client.retryCount_ = 1;
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        // The id matches but the code is that of a register write. Unlike an acknowledge with a
        // foreign id, this one is not skipped: it ends the attempt, so one retry gives two error
        // messages.
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0083, CScriptedGVCPPeer::requestIDOf(request), Bytes(4, 0)));
    });
    uint32_t value = 0;
    EXPECT_FALSE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    ASSERT_TRUE(m_peer.waitForDatagrams(2));
    EXPECT_EQ(messagesContaining(m_log, 'E', "Unexpected response: 0x0083 while 0x0081 was expected").size(), 2u);
}

// One choice of a request id: the counter before the read, the mode given to the call, the mode
// set on the client, and the id expected in the packet.
struct RequestIDParityCase
{
    const char* name;
    uint16_t before;
    // 1 asks for an odd id and 0 for an even one; -1 leaves the choice to the client's mode, and 2
    // takes the counter as it is.
    int32_t mode;
    int32_t clientMode;
    uint16_t sent;
};

class GigEVisionClientParity : public GigEVisionClientTransaction,
                               public ::testing::WithParamInterface<RequestIDParityCase>
{
};

TEST_P(GigEVisionClientParity, ChoosesTheRequestID)
{
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, answerOf(request, Bytes(4, 0))); });
    m_client.requestIDMode_ = GetParam().clientMode;
    m_client.SetRequestID(GetParam().before);
    uint32_t value = 0;
    ASSERT_TRUE(m_client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr, GetParam().mode));
    EXPECT_EQ(CScriptedGVCPPeer::requestIDOf(m_peer.received().at(0)), GetParam().sent);
}

// An id of the wanted parity is sent unchanged, and any other moves on by one. From 0xFFFF an even
// id takes two steps, since the counter skips 0 and arrives at 1, which is odd: 2 is sent.
INSTANTIATE_TEST_SUITE_P(Cases, GigEVisionClientParity,
                         ::testing::Values(RequestIDParityCase{"OddFromEven", 2, 1, -1, 3},
                                           RequestIDParityCase{"OddStaysOdd", 5, 1, -1, 5},
                                           RequestIDParityCase{"EvenFromOdd", 5, 0, -1, 6},
                                           RequestIDParityCase{"EvenWrapsToTwo", 0xFFFF, 0, -1, 2},
                                           RequestIDParityCase{"EvenStaysEven", 8, 0, -1, 8},
                                           RequestIDParityCase{"ClientModeWhenMinusOne", 4, -1, 1, 5},
                                           RequestIDParityCase{"OtherModeLeavesTheID", 4, 2, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GigEVisionClientTransaction, ReadMemoryIsOneSixteenByteCommand)
{
    // The most a single read can carry: 548 bytes less the header of 8 and the address of 4.
    Bytes data(536);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    m_peer.setHandler([&](CScriptedGVCPPeer& peer, const Datagram& request) {
        // The acknowledge repeats the address before the data, and the client must not copy these
        // four bytes to the caller.
        Bytes payload{0x00, 0x00, 0x02, 0x00};
        payload.insert(payload.end(), data.begin(), data.end());
        peer.reply(request, answerOf(request, payload));
    });
    Bytes memory(536);
    gev::GVCPAckHeader header;
    uint32_t result = 0;
    ASSERT_TRUE(m_client.ReadMemory(0x0200, 536, memory.data(), &header, &result));
    EXPECT_EQ(memory, data);
    // 8 + 4 + 536: the result is the size of the whole acknowledge and not of the data.
    EXPECT_EQ(result, 548u);
    const Datagram request = m_peer.received().at(0);
    // The length is 8: the address 0x00000200, two zero bytes and the count, where 0x0218 is 536.
    // The request id is taken from the packet because the test does not fix it.
    const Bytes expected{0x42, 0x01, 0x00, 0x84, 0x00, 0x08, request.bytes[6], request.bytes[7], 0x00, 0x00,
                         0x02, 0x00, 0x00, 0x00, 0x02, 0x18};
    EXPECT_EQ(request.bytes, expected);
}

TEST_F(GigEVisionClientTransaction, MemoryArgumentsAreCheckedBeforeAnythingIsSent)
{
    uint8_t buffer[540];
    try {
        // 537 is one byte too many and no multiple of 4 either, so the exception also shows that
        // the limit is checked before the alignment.
        m_client.ReadMemory(0x0200, 537, buffer, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const zv::EGigETooMuchData& e) {
        EXPECT_EQ(e.getErrorString(), "Too much data requested");
    }
    try {
        m_client.ReadMemory(0x0202, 4, buffer, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const zv::EGigEIncorrectAlignment& e) {
        EXPECT_EQ(e.getErrorString(), "The address parameters alignment must be a multiple of 4");
    }
    try {
        m_client.WriteMemory(0x0200, buffer, 6, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const zv::EGigEIncorrectAlignment& e) {
        EXPECT_EQ(e.getErrorString(), "The number of bytes for this operation must be a multiple of 4");
    }
    try {
        // The command holds 4 bytes for each address: 136 * 4 + 8 = 552, while 135 registers would
        // just fit with 548. The buffer of 540 bytes is not large enough for the values, yet the
        // packet size is what gets reported.
        m_client.ReadRegisters(buffer, sizeof(buffer), std::vector<uint32_t>(136, 0x0A00), nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const zv::EGigEPacketTooLarge& e) {
        EXPECT_EQ(e.getErrorString(), "Too much data. Allowed: 548, given: 552");
    }
    EXPECT_TRUE(m_peer.received().empty());
}

TEST_F(GigEVisionClientTransaction, WriteMemoryOfTheLargestCountFillsThePacket)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, answerOf(request, {0x00, 0x00, 0x02, 0x18}));
    });
    Bytes data(536, 0x5A);
    gev::GVCPWriteAck ack;
    ASSERT_TRUE(m_client.WriteMemory(0x1000, data.data(), 536, &ack, nullptr));
    // Taken from the last two payload bytes of the acknowledge, 0x0218.
    EXPECT_EQ(ack.index, 536);
    EXPECT_EQ(ack.header.answer, 0x0087);
    const Datagram request = m_peer.received().at(0);
    ASSERT_EQ(request.bytes.size(), 548u);
    // The length covers the address and the data, 4 + 536, and the header brings the packet to the
    // full 548 bytes.
    EXPECT_EQ(gev::getUInt16(request.bytes.data() + 4), 540);
    EXPECT_EQ(gev::getUInt32(request.bytes.data() + 8), 0x1000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), request.bytes.begin() + 12));
}

TEST_F(GigEVisionClientTransaction, WriteRegisterSendsTheValueAsGiven)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, answerOf(request, {0x00, 0x00, 0x00, 0x01}));
    });
    gev::GVCPWriteAck ack;
    // The value is sent with the bytes it has in memory, so the caller converts it with htonl to
    // make 2 arrive as 00 00 00 02.
    ASSERT_TRUE(m_client.WriteRegister(0x0A00, htonl(2), &ack, nullptr));
    EXPECT_EQ(ack.index, 1);
    const Datagram request = m_peer.received().at(0);
    EXPECT_EQ(Bytes(request.bytes.begin() + 8, request.bytes.end()),
              (Bytes{0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x02}));
}

// Bytes of an earlier, longer acknowledge must not become values.
TEST_F(GigEVisionClientTransaction, ShortAcknowledgeFailsAndCopiesOnlyWhatItHolds)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        if (CScriptedGVCPPeer::commandOf(request) == gev::kGVCPReadMem) {
            // The longer acknowledge comes first and is filled with 0xEE, so bytes left over from
            // it would be easy to see in the values below.
            Bytes payload(4 + 64, 0xEE);
            peer.reply(request, answerOf(request, payload));
        } else {
            peer.reply(request, answerOf(request, {0x11, 0x22, 0x33, 0x44}));
        }
    });
    Bytes memory(64);
    ASSERT_TRUE(m_client.ReadMemory(0x0200, 64, memory.data(), nullptr, nullptr));
    Bytes values(8, 0);
    // Two registers need 8 bytes and the acknowledge has 4. The call fails but still copies the
    // value that did arrive, and the second one keeps the zeros it had.
    EXPECT_FALSE(m_client.ReadRegisters(values.data(), 8, {0x0A00, 0x0A04}, nullptr, nullptr));
    EXPECT_EQ(values, (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}));
}

TEST_F(GigEVisionClientTransaction, DeviceErrorStatusStillAnswers)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, CScriptedGVCPPeer::ack(0x8003, 0x0081, CScriptedGVCPPeer::requestIDOf(request)));
    });
    uint32_t value = 0x12345678;
    gev::GVCPAckHeader header;
    // True says that the device answered and not that it agreed. A caller has to look at the
    // header's status, since the value is left as it was.
    EXPECT_TRUE(m_client.ReadRegister(&value, 4, 0x0FFC, &header, nullptr));
    EXPECT_EQ(header.status, 0x8003);
    EXPECT_EQ(value, 0x12345678u);
}

// A failed connect must not leave a bound socket behind that refuses the next attempt.
TEST(GigEVisionClient, ConnectsAfterAFailedAttempt)
{
    CScriptedGVCPPeer peer;
    peer.setHandler(
        [](CScriptedGVCPPeer& device, const Datagram& request) { device.reply(request, answerOf(request, Bytes(4))); });
    gev::GigEVisionClient client(nullptr);
    // The text is no IP address, so Connect reports an error and the client must be left as it was
    // before.
    EXPECT_NE(client.Connect("no address", "127.0.0.1", peer.port()), 0);
    EXPECT_FALSE(client.IsConnected());
    ASSERT_EQ(client.Connect("127.0.0.1", "127.0.0.1", peer.port()), 0);
    uint32_t value = 0;
    EXPECT_TRUE(client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
    EXPECT_EQ(client.Disconnect(), 0);
    EXPECT_FALSE(client.IsConnected());
    // Reconnect also works on a client that has been disconnected, and takes the same arguments as
    // Connect.
    ASSERT_EQ(client.Reconnect("127.0.0.1", "127.0.0.1", peer.port()), 0);
    EXPECT_TRUE(client.ReadRegister(&value, 4, 0x0A00, nullptr, nullptr));
}

TEST(GigEVisionClient, UnconnectedAccessFailsWithoutTouchingTheBuffer)
{
    gev::GigEVisionClient client(nullptr);
    EXPECT_FALSE(client.IsConnected());
    // Recognisable values: the buffer must keep its own, while the result is set to 0 even though
    // nothing was sent.
    uint32_t value = 0xCAFEBABE;
    uint32_t result = 99;
    EXPECT_FALSE(client.ReadRegister(&value, 4, 0x0A00, nullptr, &result));
    EXPECT_EQ(value, 0xCAFEBABEu);
    EXPECT_EQ(result, 0u);
    result = 99;
    EXPECT_FALSE(client.ReadMemory(0x0200, 4, &value, nullptr, &result));
    EXPECT_EQ(value, 0xCAFEBABEu);
    EXPECT_EQ(result, 0u);
    result = 99;
    EXPECT_FALSE(client.WriteRegister(0x0A00, 0, nullptr, &result));
    EXPECT_EQ(result, 0u);
}

TEST_F(GigEVisionClientTransaction, PacketResendLayouts)
{
    // The last packet lies before the first, so the range is refused before anything is sent; the
    // two datagrams counted below belong to the next two calls.
    EXPECT_THROW(m_client.RequestPacketResend(0, 1, 5, 4, 0), zv::EGigEInvalidInputData);
    // The plain form has 16 bits for the block and 24 for a packet id, and higher bits are cut
    // off: 0x12345 is sent as 0x2345 and 0x01000005 as 5.
    EXPECT_TRUE(m_client.RequestPacketResend(2, 0x12345, 0x01000005, 0x01000005, 0));
    // Flag 0x10 selects the extended form. The 16-bit field is then 0, the 64-bit block id follows
    // at byte 20 with its upper half first, and packet ids keep all 32 bits.
    EXPECT_TRUE(m_client.RequestPacketResend(3, 0x1122334455667788, 7, 0xFFFFFFFF, 0x10));
    ASSERT_TRUE(m_peer.waitForDatagrams(2));
    const std::vector<Datagram> sent = m_peer.received();
    const Bytes& plain = sent[0].bytes;
    ASSERT_EQ(plain.size(), 20u);
    // No acknowledge is asked for, so the calls end without waiting for the device, and the peer
    // needs no handler.
    EXPECT_EQ(plain[1], 0x00);
    EXPECT_EQ(gev::getUInt16(plain.data() + 2), 0x0040);
    EXPECT_EQ(gev::getUInt16(plain.data() + 8), 2);
    EXPECT_EQ(gev::getUInt16(plain.data() + 10), 0x2345);
    EXPECT_EQ(gev::getUInt32(plain.data() + 12), 5u);
    EXPECT_EQ(gev::getUInt32(plain.data() + 16), 5u);
    const Bytes& extended = sent[1].bytes;
    ASSERT_EQ(extended.size(), 28u);
    EXPECT_EQ(extended[1], 0x10);
    EXPECT_EQ(gev::getUInt16(extended.data() + 10), 0);
    EXPECT_EQ(gev::getUInt32(extended.data() + 12), 7u);
    EXPECT_EQ(gev::getUInt32(extended.data() + 16), 0xFFFFFFFFu);
    EXPECT_EQ(gev::getUInt32(extended.data() + 20), 0x11223344u);
    EXPECT_EQ(gev::getUInt32(extended.data() + 24), 0x55667788u);
    m_client.retryCount_ = 0xFFFFFFFF;
    // The range is in order, so it is the retry count that makes this call fail.
    EXPECT_FALSE(m_client.RequestPacketResend(2, 1, 1, 1, 0));
}

TEST(GigEVisionClient, ScheduledActionCommandConnectsForItsOwnTime)
{
    CScriptedGVCPPeer peer;
    peer.setHandler([](CScriptedGVCPPeer& device, const Datagram& request) {
        // Answers only commands that ask for it, as a device does, so the second call must succeed
        // without an acknowledge.
        if ((request.bytes[1] & 0x01) != 0)
            device.reply(request, answerOf(request));
    });
    gev::GigEVisionClient client(nullptr);
    gev::GVCPAckHeader header;
    EXPECT_TRUE(
        client.ActionCommand("127.0.0.1", peer.port(), 0x11, 0x22, 0x33, true, 0x0102030405060708, true, &header));
    EXPECT_EQ(header.answer, 0x0101);
    // The client was not connected before the call and is not left connected after it.
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.ActionCommand("127.0.0.1", peer.port(), 0x11, 0x22, 0x33, true, 5, false, nullptr));
    ASSERT_TRUE(peer.waitForDatagrams(2));
    const std::vector<Datagram> sent = peer.received();
    const Bytes& acknowledged = sent[0].bytes;
    ASSERT_EQ(acknowledged.size(), 28u);
    // 0x80 marks a scheduled command and 0x01 asks for the acknowledge; the second command below
    // has the first flag alone.
    EXPECT_EQ(acknowledged[1], 0x81);
    EXPECT_EQ(gev::getUInt32(acknowledged.data() + 8), 0x11u);
    EXPECT_EQ(gev::getUInt32(acknowledged.data() + 12), 0x22u);
    EXPECT_EQ(gev::getUInt32(acknowledged.data() + 16), 0x33u);
    // The 64-bit time follows the three words, upper half first.
    EXPECT_EQ(gev::getUInt32(acknowledged.data() + 20), 0x01020304u);
    EXPECT_EQ(gev::getUInt32(acknowledged.data() + 24), 0x05060708u);
    EXPECT_EQ(sent[1].bytes.size(), 28u);
    EXPECT_EQ(sent[1].bytes[1], 0x80);
}

TEST_F(GigEVisionClientTransaction, UnscheduledActionCommandIsTwentyBytes)
{
    EXPECT_TRUE(m_client.ActionCommand("127.0.0.1", m_peer.port(), 1, 2, 3, false, 0, false, nullptr));
    // A client that was connected before the call stays so.
    EXPECT_TRUE(m_client.IsConnected());
    ASSERT_TRUE(m_peer.waitForDatagrams(1));
    // Without a time the packet ends after the three words: 8 + 3 * 4 = 20 bytes.
    EXPECT_EQ(m_peer.received()[0].bytes.size(), 20u);
    EXPECT_EQ(m_peer.received()[0].bytes[1], 0x00);
}

} // namespace
