/*
 * Checks the calls that reach a device without a control connection: discovery, ForceIP and action
 * commands, and the MAC address parser they depend on. A scripted peer on the loopback network
 * plays the device: a test gives it a handler, runs one client call to its end, then compares the
 * results, the datagrams the peer recorded and the logged messages. Unicast tests name the peer as
 * destination, while broadcast tests go through a hook that notes the intended address and diverts
 * the datagram to the peer. Fixtures for broadcasts skip their tests outside a private network,
 * and derived fixtures vary only the answer of the address probe.
 */
#include "gentlcommon/GigEVisionClient.h"

#include "capturingLogger.h"
#include "privateNetwork.h"
#include "scriptedGVCPPeer.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>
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

// A discovery acknowledge of size bytes for the request, for a device of this MAC address.
Bytes discoveryAckOf(const Datagram& request, uint32_t macLow, size_t size = 256, uint16_t answer = 0x0003)
{
    // These are the bytes behind the 8-byte header, so payload offset 10 is byte 18 of the packet,
    // and 8 + 248 gives the full 256 bytes.
    Bytes payload(248, 0);
    gev::putUInt16(payload.data() + 0, 2);
    gev::putUInt16(payload.data() + 2, 1);
    // The upper 16 bits of the MAC address are the same for every answer, so macLow alone tells
    // devices apart in the tests.
    gev::putUInt16(payload.data() + 10, 0x0012);
    gev::putUInt32(payload.data() + 12, macLow);
    gev::putUInt32(payload.data() + 36, kLoopbackAddress);
    gev::putUInt32(payload.data() + 52, 0xFF000000);
    // The names are copied without a terminator; the zeros already in the payload end them, and
    // the string comparisons rely on that.
    std::memcpy(payload.data() + 72, "Maker", 5);
    std::memcpy(payload.data() + 104, "Model", 5);
    std::memcpy(payload.data() + 216, "SN0001", 6);
    Bytes ack = CScriptedGVCPPeer::ack(0, answer, CScriptedGVCPPeer::requestIDOf(request), payload);
    // Resizing comes last, so the header stays as built for the full payload. A size of 255 cuts
    // the last byte off, and 300 appends 44 bytes of 0x77 that belong to no field.
    ack.resize(size, 0x77);
    return ack;
}

class GigEVisionClientDiscover : public ::testing::Test
{
protected:
    std::set<gev::UnicastDestination> peerDestination() const { return {{kLoopbackAddress, m_peer.port()}}; }

    zv::test::CCapturingLogger m_log;
    CScriptedGVCPPeer m_peer;
    // Declared last and so destroyed first: the client was given the address of m_log, which has
    // to outlive it.
    gev::GigEVisionClient m_client{&m_log};
};

TEST_F(GigEVisionClientDiscover, EmptySetLeavesTheResults)
{
    // One entry with a recognisable port shows that the vector is neither cleared nor appended to
    // when there is nobody to ask.
    std::vector<gev::GVCPDiscoveryACKData> results(1);
    results[0].port = 42;
    EXPECT_FALSE(m_client.Discover("127.0.0.1", 100, {}, results));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].port, 42);
}

TEST_F(GigEVisionClientDiscover, ShortAcknowledgeIsRefused)
{
    // 255 bytes is the largest size that must still be refused, one below the 256 of a whole
    // acknowledge.
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, discoveryAckOf(request, 1, 255)); });
    std::vector<gev::GVCPDiscoveryACKData> results;
    EXPECT_FALSE(m_client.Discover("", 200, peerDestination(), results));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(messagesContaining(m_log, 'E', "Discover(cvDiscovery, 255): ERROR: Expected at least 256.").size(), 1u);
}

TEST_F(GigEVisionClientDiscover, LongerAcknowledgeGivesItsFirst256Bytes)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, discoveryAckOf(request, 0xA1B2C3D4, 300));
    });
    std::vector<gev::GVCPDiscoveryACKData> results;
    ASSERT_TRUE(m_client.Discover("", 5000, peerDestination(), results));
    ASSERT_EQ(results.size(), 1u);
    const gev::GVCPDiscoveryAck& ack = results[0].ack;
    EXPECT_EQ(results[0].port, m_peer.port());
    EXPECT_EQ(ack.header.answer, 0x0003);
    EXPECT_EQ(ack.specVersionMajor, 2);
    EXPECT_EQ(ack.macAddressHigh, 0x0012);
    EXPECT_EQ(ack.macAddressLow, 0xA1B2C3D4u);
    EXPECT_EQ(ack.currentIP, kLoopbackAddress);
    EXPECT_EQ(ack.currentSubnetMask, 0xFF000000u);
    EXPECT_STREQ(ack.manufacturerName, "Maker");
    EXPECT_STREQ(ack.serialNumber, "SN0001");
    const Datagram request = m_peer.received().at(0);
    // A discovery command is a bare header. Flag 0x01 asks for an acknowledge, and command 0x0002
    // is the one that 0x0003 answers.
    EXPECT_EQ(request.bytes.size(), 8u);
    EXPECT_EQ(request.bytes[1], 0x01);
    EXPECT_EQ(CScriptedGVCPPeer::commandOf(request), 0x0002);
}

// Anybody may send to the discovery socket; only the destination's answer counts.
TEST_F(GigEVisionClientDiscover, AnswerFromAnotherHostIsIgnored)
{
    // A second loopback address makes the answer come from a host that is not in the destination
    // set, though it reaches the same socket.
    CScriptedGVCPPeer stranger("127.0.0.2");
    m_peer.setHandler(
        [&](CScriptedGVCPPeer&, const Datagram& request) { stranger.reply(request, discoveryAckOf(request, 1)); });
    std::vector<gev::GVCPDiscoveryACKData> results;
    // Size, request id and answer code of the stranger's acknowledge are all good, so the sender
    // is the only ground for ignoring it.
    EXPECT_FALSE(m_client.Discover("", 300, peerDestination(), results));
    EXPECT_TRUE(results.empty());
    m_peer.stop(); // its handler sends through the stranger, which goes first
}

// A broadcast client whose commands go to the scripted device, recording where they were meant to go.
class GigEVisionClientBroadcast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps gtest from running the test body, so no
        // broadcast is made without the hook installed below.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "broadcasts need a network namespace of their own, which this process could not enter";
        // The hook is given the address the client wants to send to and returns the address and
        // port that are used instead. Each broadcast is thus recorded and still lands at the peer.
        m_client.SetBroadcastDestinationHook([this](uint32_t intended) {
            std::scoped_lock lock(m_mutex);
            m_intended.push_back(intended);
            return std::make_pair(kLoopbackAddress, m_peer.port());
        });
        // The lambda calls the virtual probe(), so a derived fixture changes the answer by
        // overriding that method and needs no SetUp of its own.
        m_client.SetAddressInUseProbe([this](const std::string&, const std::string&) { return probe(); });
    }

    // Returns a copy made under the lock, so a test compares a settled list even if the hook were
    // called again.
    std::vector<uint32_t> intended()
    {
        std::scoped_lock lock(m_mutex);
        return m_intended;
    }

    // False lets answers to the limited broadcast through; true makes the client discard them.
    virtual bool probe() { return false; }

    zv::test::CCapturingLogger m_log;
    CScriptedGVCPPeer m_peer;
    gev::GigEVisionClient m_client{&m_log};
    // Guards m_intended.
    std::mutex m_mutex;
    // Host-order addresses in the order of sending, one for each call of the hook.
    std::vector<uint32_t> m_intended;
};

TEST_F(GigEVisionClientBroadcast, DiscoveryGoesToTheSubnet)
{
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, discoveryAckOf(request, 7)); });
    std::vector<gev::GVCPDiscoveryAck> devices;
    m_client.BroadcastDiscovery(devices, 300, "127.0.0.1", "255.255.255.255", false);
    EXPECT_EQ(intended(), std::vector<uint32_t>{kLoopbackAddress});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].macAddressLow, 7u);
    EXPECT_EQ(m_peer.received().at(0).bytes[1], 0x01);
}

TEST_F(GigEVisionClientBroadcast, ExtendedDiscoveryListsADeviceOnce)
{
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, discoveryAckOf(request, 7)); });
    std::vector<gev::GVCPDiscoveryAck> devices;
    m_client.BroadcastDiscovery(devices, 300, "127.0.0.1", "255.255.255.255", true);
    // Extended discovery sends two rounds, each to the subnet first and to the limited broadcast
    // address second.
    EXPECT_EQ(intended(), (std::vector<uint32_t>{kLoopbackAddress, 0xFFFFFFFF, kLoopbackAddress, 0xFFFFFFFF}));
    const std::vector<Datagram> sent = m_peer.received();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes[1], 0x01);
    EXPECT_EQ(sent[1].bytes[1], 0x01);
    // The second round differs from the first in flag 0x10, which is added to the acknowledge flag
    // 0x01.
    EXPECT_EQ(sent[2].bytes[1], 0x11);
    EXPECT_EQ(sent[3].bytes[1], 0x11);
    // All four commands are answered with the same MAC address, and the answers are merged into
    // one entry.
    EXPECT_EQ(devices.size(), 1u);
}

TEST_F(GigEVisionClientBroadcast, EmptyMaskThrowsBeforeSending)
{
    std::vector<gev::GVCPDiscoveryAck> devices;
    // Caught by hand because the message is compared as well; FAIL leaves the test if nothing was
    // thrown.
    try {
        m_client.BroadcastDiscovery(devices, 100, "127.0.0.1", "", false);
        FAIL() << "no exception";
    } catch (const zv::EGigEInvalidInputData& e) {
        EXPECT_EQ(e.getErrorString(), "Either the IP or netmask needed for this call is empty");
    }
    // Neither the hook nor the peer saw anything, so the arguments are checked before the first
    // datagram.
    EXPECT_TRUE(intended().empty());
    EXPECT_TRUE(m_peer.received().empty());
}

TEST_F(GigEVisionClientBroadcast, BadAnswersAreSkippedAndReadingGoesOn)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, discoveryAckOf(request, 1, 200));
        Bytes stale = discoveryAckOf(request, 2);
        // Bytes 6 and 7 name the request being acknowledged. One more than the real id turns a
        // good answer into that of another request.
        gev::putUInt16(stale.data() + 6, static_cast<uint16_t>(CScriptedGVCPPeer::requestIDOf(request) + 1));
        peer.reply(request, stale);
        // Whole and with the right id, so the answer code is all that can refuse it.
        peer.reply(request, discoveryAckOf(request, 3, 256, 0x0005));
        // The good answer comes last and is found only if none of the three before it ended the
        // reading.
        peer.reply(request, discoveryAckOf(request, 4));
    });
    std::vector<gev::GVCPDiscoveryAck> devices;
    m_client.BroadcastDiscovery(devices, 300, "127.0.0.1", "255.255.255.255", false);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].macAddressLow, 4u);
    EXPECT_EQ(messagesContaining(m_log, 'E', "Wrong message size. Got: 200 bytes, expected: 256").size(), 1u);
    EXPECT_EQ(messagesContaining(m_log, 'E', "Wrong ack_id.").size(), 1u);
    EXPECT_EQ(messagesContaining(m_log, 'E', "Wrong response. Got: cvForceIPAck, expected: cvDiscoveryAck").size(), 1u);
}

// Makes the client take the address of each probed answer as being in use already.
class GigEVisionClientBroadcastAddressInUse : public GigEVisionClientBroadcast
{
protected:
    bool probe() override { return true; }
};

TEST_F(GigEVisionClientBroadcastAddressInUse, AnswerToTheLimitedBroadcastFromAnAddressInUseIsDiscarded)
{
    m_peer.setHandler(
        [](CScriptedGVCPPeer& peer, const Datagram& request) { peer.reply(request, discoveryAckOf(request, 9)); });
    std::vector<gev::GVCPDiscoveryAck> devices;
    m_client.BroadcastDiscovery(devices, 300, "127.0.0.1", "255.255.255.0", true);
    // The two answers to the subnet's broadcast stay, those to the limited broadcast go.
    EXPECT_EQ(devices.size(), 1u);
    EXPECT_EQ(messagesContaining(m_log, 'W', "Message discarded! cvDiscoveryAck").size(), 2u);
}

TEST_F(GigEVisionClientBroadcast, ForceIPSendsTheConfigurationByMACAddress)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0005, CScriptedGVCPPeer::requestIDOf(request)));
    });
    gev::GVCPAckHeader header;
    // The text splits after four digits: 0012 becomes the upper 16 bits of the MAC address and
    // A1B2C3D4 the lower 32.
    EXPECT_TRUE(m_client.ForceIP("0012A1B2C3D4", "10.1.2.3", "255.255.0.0", "10.1.0.1", 1000, &header));
    EXPECT_EQ(header.answer, 0x0005);
    // The device is named by its MAC address, so the command goes to the limited broadcast address
    // and can reach a device whose present IP address does not fit the network.
    EXPECT_EQ(intended(), std::vector<uint32_t>{0xFFFFFFFF});
    const Bytes sent = m_peer.received().at(0).bytes;
    // The whole packet is compared, so the gaps between the fields must be zero too. It has 8
    // header bytes and the 56 that the length field states.
    Bytes expected(64, 0);
    expected[0] = 0x42;
    expected[1] = 0x11;
    gev::putUInt16(expected.data() + 2, 0x0004);
    gev::putUInt16(expected.data() + 4, 56);
    // The test does not fix the request id, so the expected packet borrows it from the one that
    // was sent.
    gev::putUInt16(expected.data() + 6, CScriptedGVCPPeer::requestIDOf(m_peer.received().at(0)));
    gev::putUInt16(expected.data() + 10, 0x0012);
    gev::putUInt32(expected.data() + 12, 0xA1B2C3D4);
    gev::putUInt32(expected.data() + 28, 0x0A010203);
    gev::putUInt32(expected.data() + 44, 0xFFFF0000);
    gev::putUInt32(expected.data() + 60, 0x0A010001);
    EXPECT_EQ(sent, expected);
}

TEST_F(GigEVisionClientBroadcast, ForceIPRefusedOrUnansweredIsFalse)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, CScriptedGVCPPeer::ack(0x8006, 0x0005, CScriptedGVCPPeer::requestIDOf(request)));
    });
    gev::GVCPAckHeader header;
    EXPECT_FALSE(m_client.ForceIP(0x12, 0x34, "10.0.0.2", "255.0.0.0", "0.0.0.0", 1000, &header));
    // A refusal makes the result false but still fills the header, so the caller can read the
    // reason.
    EXPECT_EQ(header.status, 0x8006);
    m_peer.setHandler(nullptr);
    // Marks both fields, so the zeros below show that ForceIP cleared the header although no
    // acknowledge came.
    header.status = 0x1234;
    header.ackID = 0x1234;
    EXPECT_FALSE(m_client.ForceIP(0x12, 0x34, "10.0.0.2", "255.0.0.0", "0.0.0.0", 100, &header));
    EXPECT_EQ(header.status, 0);
    EXPECT_EQ(header.ackID, 0);
}

// Two devices of one MAC address both answer; the second answer must be seen.
class GigEVisionClientBroadcastTwoAnswers : public GigEVisionClientBroadcast
{
protected:
    // The peer's handler signals the members below, which go before the base's peer.
    ~GigEVisionClientBroadcastTwoAnswers() override { m_peer.stop(); }

    // Holds the client in its address check until the handler has sent both acknowledges, so the
    // second cannot come too late to be noticed. The predicate covers a notification that came
    // before the wait, and the 10 seconds keep a silent peer from blocking the test.
    bool probe() override
    {
        std::unique_lock lock(m_answersMutex);
        m_answersSent.wait_for(lock, std::chrono::seconds(10), [this] { return m_bothSent; });
        return false;
    }

    // Guards m_bothSent.
    std::mutex m_answersMutex;
    std::condition_variable m_answersSent;
    bool m_bothSent = false;
};

TEST_F(GigEVisionClientBroadcastTwoAnswers, ForceIPWarnsOfASecondDevice)
{
    m_peer.setHandler([this](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0005, CScriptedGVCPPeer::requestIDOf(request)));
        peer.reply(request, CScriptedGVCPPeer::ack(0x8006, 0x0005, CScriptedGVCPPeer::requestIDOf(request)));
        {
            // Setting the flag under the mutex keeps probe() from missing the notification between
            // its look at the flag and its sleep.
            std::scoped_lock lock(m_answersMutex);
            m_bothSent = true;
        }
        m_answersSent.notify_all();
    });
    gev::GVCPAckHeader header;
    EXPECT_TRUE(m_client.ForceIP(0x12, 0x34, "10.0.0.2", "255.0.0.0", "0.0.0.0", 5000, &header));
    // The first acknowledge decides the result and the header; the refusal behind it adds no more
    // than the warning.
    EXPECT_EQ(header.status, 0);
    EXPECT_EQ(messagesContaining(m_log, 'W', "ForceIP: Received too many responses(2).").size(), 1u);
}

// One refused input. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores.
struct MACCase
{
    const char* name;
    const char* text;
};

class ParseMACAddress : public ::testing::TestWithParam<MACCase>
{
};

TEST_P(ParseMACAddress, RefusesAnythingButTwelveDigits)
{
    uint16_t high = 0;
    uint32_t low = 0;
    try {
        gev::GigEVisionClient::ParseMACAddress(GetParam().text, high, low);
        FAIL() << "no exception";
    } catch (const zv::EGigEInvalidInputData& e) {
        EXPECT_EQ(e.getErrorString(), std::string(GetParam().text) + " is not valid MAC address");
    }
}

// Eleven and thirteen digits lie on both sides of the accepted length. The text with colons has 14
// characters, and NotHex has the right length but ends in a letter that is no hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(Cases, ParseMACAddress,
                         ::testing::Values(MACCase{"Eleven", "0012A1B2C3D"}, MACCase{"Thirteen", "0012A1B2C3D45"},
                                           MACCase{"Colons", "00:12:A1:B2:C3"}, MACCase{"NotHex", "0012A1B2C3DG"},
                                           MACCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseMACAddress, ReadsEitherCase)
{
    uint16_t high = 0;
    uint32_t low = 0;
    gev::GigEVisionClient::ParseMACAddress("00aBA1b2C3d4", high, low);
    EXPECT_EQ(high, 0x00AB);
    EXPECT_EQ(low, 0xA1B2C3D4u);
}

TEST_F(GigEVisionClientBroadcast, ActionBroadcastGoesToTheAdapterSubnet)
{
    m_peer.setHandler([](CScriptedGVCPPeer& peer, const Datagram& request) {
        peer.reply(request, CScriptedGVCPPeer::ack(0, 0x0101, CScriptedGVCPPeer::requestIDOf(request)));
    });
    uint32_t successes = 0;
    // The target is the adapter's address with its host bits set: 0xC0A8010A with mask 0xFFFFFF00
    // gives 0xC0A801FF.
    EXPECT_EQ(m_client.BroadcastActionCommand(0xC0A8010A, 0xFFFFFF00, 1, 2, 3, &successes, false, 0, true, 1, 2000),
              1u);
    EXPECT_EQ(successes, 1u);
    EXPECT_EQ(intended(), std::vector<uint32_t>{0xC0A801FF});
    const Bytes sent = m_peer.received().at(0).bytes;
    // An unscheduled command is the header and three 32-bit words, the last of them at byte 16.
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(sent[1], 0x01);
    EXPECT_EQ(gev::getUInt32(sent.data() + 16), 3u);
}

TEST_F(GigEVisionClientBroadcast, ScheduledActionBroadcastWithoutAcknowledgeWaitsForNothing)
{
    uint32_t successes = 9;
    // The time adds 8 bytes and flag 0x80. It is sent upper half first, so 0x0000000100000002
    // shows up as 1 at byte 20 and 2 at byte 24.
    EXPECT_EQ(m_client.BroadcastActionCommand(0xC0A8010A, 0xFFFFFFFF, 1, 2, 3, &successes, true, 0x0000000100000002,
                                              false, 1, 60000),
              0u);
    EXPECT_EQ(successes, 0u);
    // A mask of all ones leaves no subnet to address, and the command goes to the limited
    // broadcast address instead of 0xC0A8010A.
    EXPECT_EQ(intended(), std::vector<uint32_t>{0xFFFFFFFF});
    // Without an acknowledge to wait for, the call may return before the peer has read the
    // datagram.
    ASSERT_TRUE(m_peer.waitForDatagrams(1));
    const Bytes sent = m_peer.received().at(0).bytes;
    ASSERT_EQ(sent.size(), 28u);
    EXPECT_EQ(sent[1], 0x80);
    EXPECT_EQ(gev::getUInt32(sent.data() + 20), 1u);
    EXPECT_EQ(gev::getUInt32(sent.data() + 24), 2u);
}

} // namespace
