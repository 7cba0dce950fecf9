/*
 * Checks the client's message channel, the port on which a device reports events to the host. The
 * scripted peer sends hand-made event packets there; the client cuts them into items, passes each
 * to the attached observer and acknowledges the packet to the peer. Tests wait on both ends, for
 * messages at the observer and for datagrams at the peer, because the channel works beside the
 * test's own thread. Where something must not happen, a valid event is sent afterwards, and its
 * arrival shows that the earlier packet has been dealt with.
 */
#include "gentlcommon/GigEVisionClient.h"

#include "capturingLogger.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace gev = zv::GigEVision;
using zvtest::Bytes;
using zvtest::CScriptedGVCPPeer;
using zvtest::Datagram;
using zvtest::kLoopbackAddress;
using zvtest::messagesContaining;

// Keeps a copy of every message it is given.
class CRecordingObserver : public zv::IObserver<gev::GigEVisionClient::Message>
{
public:
    // A message is a pointer and a byte count. The bytes are copied at once, so the record does
    // not depend on how long the pointer stays valid.
    void Update(zv::Observable<gev::GigEVisionClient::Message>*, gev::GigEVisionClient::Message message) override
    {
        const auto* pBytes = reinterpret_cast<const uint8_t*>(message.first);
        {
            std::scoped_lock lock(m_mutex);
            m_messages.emplace_back(pBytes, pBytes + message.second);
        }
        // Notified after the lock is released, so that a woken waiter can take it straight away.
        m_changed.notify_all();
    }

    // Waits until at least count messages have come, including those from before the call. More
    // may follow, so tests that need an exact number compare the size as well.
    bool waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_messages.size() >= count; });
    }

    std::vector<Bytes> messages()
    {
        std::scoped_lock lock(m_mutex);
        return m_messages;
    }

private:
    // Guards m_messages.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Bytes> m_messages;
};

// An event packet: header (key, flags, command, length, id) and the items.
Bytes eventPacket(uint8_t flags, uint16_t command, uint16_t requestID, size_t payloadSize)
{
    Bytes bytes(8 + payloadSize);
    bytes[0] = 0x42;
    bytes[1] = flags;
    gev::putUInt16(bytes.data() + 2, command);
    // The length field leaves out the 8 header bytes.
    gev::putUInt16(bytes.data() + 4, static_cast<uint16_t>(payloadSize));
    gev::putUInt16(bytes.data() + 6, requestID);
    // Each byte holds its own offset, modulo 256, so a forwarded item shows from where in the
    // payload it was cut.
    for (size_t i = 0; i < payloadSize; ++i)
        bytes[8 + i] = static_cast<uint8_t>(i);
    return bytes;
}

// The scripted peer plays the device: it sends events to the client's message channel and receives the
// acknowledges.
class GigEVisionClientMessageChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Attached before the channel opens, so no event can arrive while nobody is listening.
        m_client.Attach(&m_observer);
        // Port 0 leaves the choice of a free port to the system; the returned number is where
        // sendEvent must send.
        m_port = m_client.ConfigureMessageChannel(0, kLoopbackAddress, kLoopbackAddress, "test", true, false);
        ASSERT_NE(m_port, 0);
    }

    void TearDown() override
    {
        // The channel is closed before the observer is detached, so no message is on its way to an
        // observer that is being removed.
        m_client.CloseMessageChannel();
        m_client.Detach(&m_observer);
    }

    void sendEvent(const Bytes& packet) { m_device.send(packet, kLoopbackAddress, m_port); }

    zv::test::CCapturingLogger m_log;
    CScriptedGVCPPeer m_device;
    CRecordingObserver m_observer;
    // Destroyed before the observer and the logger, to which it holds pointers.
    gev::GigEVisionClient m_client{&m_log};
    uint16_t m_port = 0;
};

TEST_F(GigEVisionClientMessageChannel, SplitsAnEventIntoItsItemsAndAcknowledgesOnce)
{
    // A plain item has 16 bytes, so 48 bytes of payload make three.
    sendEvent(eventPacket(0x01, 0x00C0, 7, 48));
    ASSERT_TRUE(m_observer.waitFor(3));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    const std::vector<Bytes> messages = m_observer.messages();
    ASSERT_EQ(messages.size(), 3u);
    // Each message is a packet of its own: a header with the item's length and the event's request
    // id, then the 16 bytes. The second one, for example, carries payload bytes 16 to 31.
    for (size_t i = 0; i < messages.size(); ++i) {
        ASSERT_EQ(messages[i].size(), 24u);
        EXPECT_EQ(gev::getUInt16(messages[i].data() + 4), 16);
        EXPECT_EQ(gev::getUInt16(messages[i].data() + 6), 7);
        EXPECT_EQ(messages[i][8], 16 * i) << i;
        EXPECT_EQ(messages[i][23], 16 * i + 15) << i;
    }
    const std::vector<Datagram> acks = m_device.received();
    ASSERT_EQ(acks.size(), 1u);
    // Status 0, answer 0x00C1, no payload and request id 7. The packet gets this one acknowledge
    // however many items it holds.
    EXPECT_EQ(acks[0].bytes, (Bytes{0x00, 0x00, 0x00, 0xC1, 0x00, 0x00, 0x00, 0x07}));
}

TEST_F(GigEVisionClientMessageChannel, ExtendedItemsAreTwentyFourBytes)
{
    // Flag 0x10 selects items of 24 bytes, so the same 48 bytes make two, and each message has 8 +
    // 24 = 32.
    sendEvent(eventPacket(0x11, 0x00C0, 9, 48));
    ASSERT_TRUE(m_observer.waitFor(2));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    const std::vector<Bytes> messages = m_observer.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].size(), 32u);
    EXPECT_EQ(gev::getUInt16(messages[1].data() + 4), 24);
    EXPECT_EQ(messages[1][8], 24);
}

TEST_F(GigEVisionClientMessageChannel, ForwardsWholeItemsOfAWeirdSize)
{
    // 42 bytes are two items of 16 and a rest of 10, which is not forwarded. The warning gives the
    // size with the header, 50.
    sendEvent(eventPacket(0x01, 0x00C0, 8, 42));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    ASSERT_TRUE(m_observer.waitFor(2));
    EXPECT_EQ(m_observer.messages().size(), 2u);
    EXPECT_EQ(messagesContaining(m_log, 'W', "weird size(50)(id: 0x8)").size(), 1u);
}

// One packet with a 16-byte payload: the command and request id to send, the status expected in
// the acknowledge and the number of messages the observer should get.
struct StatusCase
{
    const char* name;
    uint16_t command;
    uint16_t requestID;
    uint16_t status;
    size_t forwarded;
};

class MessageChannelStatus : public GigEVisionClientMessageChannel, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(MessageChannelStatus, AcknowledgesWithTheStatus)
{
    const StatusCase& c = GetParam();
    sendEvent(eventPacket(0x01, c.command, c.requestID, 16));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    const Bytes ack = m_device.received()[0].bytes;
    ASSERT_EQ(ack.size(), 8u);
    EXPECT_EQ(gev::getUInt16(ack.data()), c.status);
    // In GVCP an acknowledge has the code of its command plus one, even when it refuses the
    // command.
    EXPECT_EQ(gev::getUInt16(ack.data() + 2), c.command + 1);
    EXPECT_EQ(gev::getUInt16(ack.data() + 6), c.requestID);
    EXPECT_EQ(m_observer.messages().size(), c.forwarded);
}

// A request id of 0 and a command that is no event are both refused by status. Each still gets its
// acknowledge, but nothing is forwarded.
INSTANTIATE_TEST_SUITE_P(Cases, MessageChannelStatus,
                         ::testing::Values(StatusCase{"Event", 0x00C0, 3, 0x0000, 1},
                                           StatusCase{"RequestIDZero", 0x00C0, 0, 0x800E, 0},
                                           StatusCase{"EventData", 0x00C2, 4, 0x0000, 1},
                                           StatusCase{"ReadReg", 0x0080, 5, 0x8001, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GigEVisionClientMessageChannel, EventDataIsForwardedWholeWithAWarningWhenNotDeclared)
{
    // Event data is not cut into items: the observer gets the packet as it came, 8 + 100 bytes.
    sendEvent(eventPacket(0x01, 0x00C2, 4, 100));
    ASSERT_TRUE(m_observer.waitFor(1));
    EXPECT_EQ(m_observer.messages()[0].size(), 108u);
    EXPECT_EQ(messagesContaining(m_log, 'W', "even if its GVCP capability register states").size(), 1u);
}

TEST_F(GigEVisionClientMessageChannel, EventWithoutAcknowledgeFlagIsForwardedOnly)
{
    // The event that wants no acknowledge goes first. When the acknowledge of 22 has come, one for
    // 21 would have come before it.
    sendEvent(eventPacket(0x00, 0x00C0, 21, 16));
    sendEvent(eventPacket(0x01, 0x00C0, 22, 16));
    ASSERT_TRUE(m_observer.waitFor(2));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    const std::vector<Datagram> acks = m_device.received();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(gev::getUInt16(acks[0].bytes.data() + 6), 22);
}

// Anyone on the network could send events; only the device's count.
TEST_F(GigEVisionClientMessageChannel, EventFromAnotherHostIsDropped)
{
    CScriptedGVCPPeer stranger("127.0.0.2");
    // The stranger's event is valid and goes first, so the sender is the only ground for dropping
    // it, and the arrival of 32 shows that its turn is over.
    stranger.send(eventPacket(0x01, 0x00C0, 31, 16), kLoopbackAddress, m_port);
    sendEvent(eventPacket(0x01, 0x00C0, 32, 16));
    ASSERT_TRUE(m_observer.waitFor(1));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    const std::vector<Bytes> messages = m_observer.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(gev::getUInt16(messages[0].data() + 6), 32);
    // The stranger gets no acknowledge either, not even one with an error status.
    EXPECT_TRUE(stranger.received().empty());
}

TEST_F(GigEVisionClientMessageChannel, TooShortOrForeignPacketsAreIgnored)
{
    // Three bytes are less than a header, so there is no request id to acknowledge.
    sendEvent(Bytes{0x42, 0x01, 0x00});
    Bytes wrongKey = eventPacket(0x01, 0x00C0, 40, 16);
    // GVCP commands begin with 0x42; any other first byte makes the packet foreign, though the
    // rest of it is good.
    wrongKey[0] = 0x43;
    sendEvent(wrongKey);
    sendEvent(eventPacket(0x01, 0x00C0, 41, 16));
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    ASSERT_TRUE(m_observer.waitFor(1));
    EXPECT_EQ(m_observer.messages().size(), 1u);
    EXPECT_EQ(m_device.received().size(), 1u);
    EXPECT_EQ(messagesContaining(m_log, 'E', "Too few bytes(3) received.").size(), 1u);
}

TEST_F(GigEVisionClientMessageChannel, SourcePortGetsDummyDataAtTheFirstIdleTurn)
{
    // Set while the channel is already open. At the next turn without a packet the client sends
    // eight zero bytes to this port, and they come from the channel's own port, as the last check
    // shows.
    m_client.messageChannelSourcePort_ = m_device.port();
    ASSERT_TRUE(m_device.waitForDatagrams(1));
    EXPECT_EQ(m_device.received()[0].bytes, Bytes(8, 0));
    EXPECT_EQ(m_device.received()[0].port, m_port);
}

TEST_F(GigEVisionClientMessageChannel, CloseStopsTheListenerFirst)
{
    EXPECT_EQ(m_client.CloseMessageChannel(), 0);
    // -1 means that no channel was open. TearDown closes once more and gets the same result.
    EXPECT_EQ(m_client.CloseMessageChannel(), -1);
}

TEST(GigEVisionClientMessageChannelSetUp, WithoutAnAddressNothingOpens)
{
    gev::GigEVisionClient client(nullptr);
    // With either address 0 the call hands back the port it was given and opens nothing, which the
    // -1 from closing confirms.
    EXPECT_EQ(client.ConfigureMessageChannel(4321, 0, kLoopbackAddress, "test", true, true), 4321);
    EXPECT_EQ(client.ConfigureMessageChannel(4321, kLoopbackAddress, 0, "test", true, true), 4321);
    EXPECT_EQ(client.CloseMessageChannel(), -1);
}

TEST(GigEVisionClientMessageChannelSetUp, ReconfiguringMovesTheChannel)
{
    gev::GigEVisionClient client(nullptr);
    const uint16_t first = client.ConfigureMessageChannel(0, kLoopbackAddress, kLoopbackAddress, "test", true, true);
    // The second call replaces the channel of the first, so events are sent to the port it
    // returned.
    const uint16_t second = client.ConfigureMessageChannel(0, kLoopbackAddress, kLoopbackAddress, "test", true, true);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    CRecordingObserver observer;
    client.Attach(&observer);
    CScriptedGVCPPeer device;
    device.send(eventPacket(0x01, 0x00C0, 5, 16), kLoopbackAddress, second);
    EXPECT_TRUE(observer.waitFor(1));
    // The observer is destroyed before the client, whose channel is still open, so it has to be
    // detached here.
    client.Detach(&observer);
}

} // namespace
