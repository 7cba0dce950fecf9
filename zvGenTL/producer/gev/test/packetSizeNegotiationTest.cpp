#include "gev/packetSizeNegotiation.h"

#include "capturingLogger.h"

#include "gentlcommon/gigEVisionProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace packetsizenegotiationtest {

// A device's stream channel behind a path that drops packets above its MTU: each fire of SCPSx sends one test
// packet of the size (the pattern as payload, one byte changed when asked) unless the path drops it. Sizes the
// device does not take are answered with 0x8002 and rounded down to its granularity.
class EmulatedPath : public zv::PacketSizeNegotiationLink
{
public:
    bool ReadPacketSizeRegister(uint32_t* pValue, uint16_t* pStatus) override
    {
        if (readFails)
            return false;
        *pValue = scps;
        *pStatus = 0;
        return true;
    }

    bool WritePacketSizeRegister(uint32_t value, uint16_t* pStatus) override
    {
        writes.push_back(value);
        uint32_t size = value & 0xFFFF;
        *pStatus = 0;
        if (size % granularity != 0) {
            *pStatus = 0x8002;
            size -= size % granularity;
        }
        scps = (value & 0x7FFF0000) | size;
        if ((value & 0x80000000) != 0) {
            fired.push_back(size);
            pending.reset();
            if (size <= pathMtu && fires) {
                std::vector<uint8_t> packet(size - 28, 0);
                const std::vector<uint8_t> pattern = zv::TestPacketPattern(size - 36);
                std::copy(pattern.begin(), pattern.end(), packet.begin() + 8);
                packet[4] = 0x04;
                if (corruptAt && *corruptAt < pattern.size())
                    packet[8 + *corruptAt] ^= 0x5A;
                if (shortDatagram)
                    packet.resize(4);
                pending = packet;
            }
        }
        return true;
    }

    int ReceiveTestPacket(uint8_t* pBuffer, size_t size, uint32_t, int* pError) override
    {
        if (socketError) {
            *pError = 104;
            return -1;
        }
        if (!pending)
            return 0;
        const size_t length = std::min(size, pending->size());
        std::copy(pending->begin(), pending->begin() + static_cast<std::ptrdiff_t>(length), pBuffer);
        pending.reset();
        return static_cast<int>(length);
    }

    // The sizes fired, each once (a second attempt at the same size is left out).
    std::vector<uint32_t> triedSizes() const
    {
        std::vector<uint32_t> sizes;
        for (uint32_t size : fired)
            if (sizes.empty() || sizes.back() != size)
                sizes.push_back(size);
        return sizes;
    }

    uint32_t scps = 0x40000000 | 1400;
    uint32_t pathMtu = 0xFFFF;
    uint32_t granularity = 4;
    bool fires = true;
    bool readFails = false;
    bool socketError = false;
    bool shortDatagram = false;
    std::optional<size_t> corruptAt;
    std::vector<uint32_t> writes;
    std::vector<uint32_t> fired;
    std::optional<std::vector<uint8_t>> pending;
};

struct NegotiationCase
{
    const char* name;
    uint32_t mtu;
    bool maker;
    bool startSmall;
    uint32_t pathMtu;
    bool fires;
    std::vector<uint32_t> tried;
    uint32_t written;
};

class PacketSizeSearch : public ::testing::TestWithParam<NegotiationCase>
{
protected:
    zv::test::CCapturingLogger m_log;
};

TEST_P(PacketSizeSearch, TriesTheSizesAndWritesTheLargestIntactOne)
{
    EmulatedPath path;
    path.pathMtu = GetParam().pathMtu;
    path.fires = GetParam().fires;
    zv::PacketSizeNegotiationSettings settings;
    settings.interfaceMtu = GetParam().mtu;
    settings.makerDevice = GetParam().maker;
    settings.startSmall = GetParam().startSmall;
    settings.useTestData = true;
    const uint16_t result = zv::NegotiatePacketSize(path, settings, m_log);
    EXPECT_EQ(path.triedSizes(), GetParam().tried);
    ASSERT_FALSE(path.writes.empty());
    EXPECT_EQ(path.writes.back(), GetParam().written);
    EXPECT_EQ(result, GetParam().written & 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacketSizeSearch,
    ::testing::Values(
        NegotiationCase{"PathOf1500",
                        9000,
                        true,
                        false,
                        1500,
                        true,
                        {9000, 4788, 2680, 1628, 1100, 2200, 1648, 1372, 1508, 1440},
                        0x400005A0},
        NegotiationCase{
            "PathOf1500Doubling", 9000, true, true, 1500, true, {576, 1152, 2304, 1728, 1440, 1584, 1512}, 0x400005A0},
        NegotiationCase{"AllPass", 9000, true, false, 0xFFFF, true, {9000}, 0x40002328},
        NegotiationCase{"AllPassOtherMaker", 9000, false, false, 0xFFFF, true, {8988}, 0x4000231C},
        NegotiationCase{"MtuZeroIs8000", 0, true, false, 0xFFFF, true, {8000}, 0x40001F40},
        NegotiationCase{"Mtu500Is576", 500, true, false, 0xFFFF, true, {576}, 0x40000240},
        // Nothing fires test packets: the loopback MTU halves down to the smallest size, which nothing confirmed;
        // the device's own 1400 stays.
        NegotiationCase{"NoTestPacketsKeepTheDevicesValue",
                        65536,
                        false,
                        false,
                        0xFFFF,
                        false,
                        {65524, 33048, 16812, 8692, 4632, 2604, 1588, 1080, 828, 700, 636},
                        0x40000578},
        NegotiationCase{
            "NoTestPacketsDoublingKeepTheDevicesValue", 9000, true, true, 0xFFFF, false, {576}, 0x40000578}),
    [](const auto& info) { return std::string(info.param.name); });

class PacketSizeNegotiation : public ::testing::Test
{
protected:
    zv::PacketSizeNegotiationSettings settings(uint32_t mtu = 9000)
    {
        zv::PacketSizeNegotiationSettings value;
        value.interfaceMtu = mtu;
        value.makerDevice = true;
        value.useTestData = true;
        return value;
    }

    size_t logged(const std::string& text) const
    {
        const auto messages = m_log.messages();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    zv::test::CCapturingLogger m_log;
};

TEST_F(PacketSizeNegotiation, ACorruptedByteMakesTheNextTryEndBeforeIt)
{
    EmulatedPath path;
    path.corruptAt = 1000;
    zv::NegotiatePacketSize(path, settings(), m_log);
    const std::vector<uint32_t> tried = path.triedSizes();
    ASSERT_GE(tried.size(), 2u);
    EXPECT_EQ(tried[0], 9000u);
    EXPECT_EQ(tried[1], 1036u);
    EXPECT_EQ(logged("AutoNegotiateOptimalSCPSValue:   Test packet validation failed: Byte 1000 of the actual payload"),
              1u);
    EXPECT_EQ(path.writes.back(), 0x4000040Cu);
}

TEST_F(PacketSizeNegotiation, ARefusedSizeGoesOnFromTheReadBack)
{
    EmulatedPath path;
    path.granularity = 8;
    path.pathMtu = 1500;
    zv::NegotiatePacketSize(path, settings(), m_log);
    const std::vector<uint32_t> tried = path.triedSizes();
    ASSERT_GE(tried.size(), 2u);
    EXPECT_EQ(tried[1], 4784u);
    for (uint32_t size : tried)
        EXPECT_EQ(size % 8, 0u) << size;
    EXPECT_GE(logged("Packet size 4788 is not supported by stream channel 0 of the device."), 1u);
    EXPECT_LE(path.writes.back() & 0xFFFF, 1500u);
    EXPECT_GT(path.writes.back() & 0xFFFF, 1400u);
}

TEST_F(PacketSizeNegotiation, MtuZeroIsReported)
{
    EmulatedPath path;
    zv::PacketSizeNegotiationSettings values = settings(0);
    values.interfaceName = "eth9";
    zv::NegotiatePacketSize(path, values, m_log);
    EXPECT_EQ(logged("AutoNegotiateOptimalSCPSValue: Interface eth9 reported a MTU size of 0 bytes."), 1u);
}

TEST_F(PacketSizeNegotiation, ASocketErrorPutsTheFirstValueBack)
{
    EmulatedPath path;
    path.socketError = true;
    EXPECT_EQ(zv::NegotiatePacketSize(path, settings(), m_log), 576u);
    EXPECT_EQ(path.writes.back(), 0x40000000u | 1400u);
    EXPECT_EQ(logged("AutoNegotiateOptimalSCPSValue: Reading from socket returned 104."), 1u);
}

TEST_F(PacketSizeNegotiation, AnUnreadableRegisterIsLeftAlone)
{
    EmulatedPath path;
    path.readFails = true;
    EXPECT_EQ(zv::NegotiatePacketSize(path, settings(), m_log), 576u);
    EXPECT_TRUE(path.writes.empty());
    EXPECT_EQ(logged("AutoNegotiateOptimalSCPSValue: Failed to read packet size register of stream channel 0."), 1u);
}

// A path that drops every test packet teaches nothing: the device's value stays, also without the do-not-fragment
// bit it had, and the log says why.
TEST_F(PacketSizeNegotiation, NotOneTestPacketKeepsTheDevicesValueAndSaysWhy)
{
    EmulatedPath path;
    path.scps = 1400;
    path.pathMtu = 0;
    zv::PacketSizeNegotiationSettings values = settings();
    values.adapterAddress = "127.0.0.1";
    EXPECT_EQ(zv::NegotiatePacketSize(path, values, m_log), 1400u);
    ASSERT_FALSE(path.fired.empty());
    EXPECT_EQ(path.writes.back(), 1400u);
    EXPECT_EQ(logged("AutoNegotiateOptimalSCPSValue: Not one test packet of stream 0 reached adapter 127.0.0.1, so the "
                     "search learnt nothing about the path (the device may not send test packets). Keeping the "
                     "device's packet size of 1400 bytes."),
              1u);
    EXPECT_EQ(logged("as a result from the negotiation algorithm"), 0u);
}

// One test packet that arrived is enough: the search's result stands, even when it is the smallest size.
TEST_F(PacketSizeNegotiation, OneTestPacketAtTheSmallestSizeMakesTheSearchsResultStand)
{
    EmulatedPath path;
    path.pathMtu = 576;
    zv::PacketSizeNegotiationSettings values = settings();
    values.startSmall = true;
    EXPECT_EQ(zv::NegotiatePacketSize(path, values, m_log), 576u);
    EXPECT_EQ(path.writes.back(), 0x40000240u);
    EXPECT_EQ(logged("Not one test packet"), 0u);
}

// A datagram shorter than its header carries nothing to compare: a length mismatch, and the smallest size.
TEST_F(PacketSizeNegotiation, ADatagramShorterThanItsHeaderIsALengthMismatch)
{
    EmulatedPath path;
    path.shortDatagram = true;
    EXPECT_EQ(zv::NegotiatePacketSize(path, settings(), m_log), 576u);
    EXPECT_EQ(logged("AutoNegotiateOptimalSCPSValue: Got test packet with 4 bytes while requesting 9000 bytes."), 1u);
    EXPECT_EQ(path.writes.back(), 0x40000240u);
}

TEST(TestPacketPattern, StartsAsTheLFSRFromFFFF)
{
    const std::vector<uint8_t> expected{0xFF, 0xE9, 0xE2, 0xF1, 0xEE};
    const std::vector<uint8_t> pattern = zv::TestPacketPattern(5);
    EXPECT_EQ(pattern, expected);
}

} // namespace packetsizenegotiationtest
