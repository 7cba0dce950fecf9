/*
 * Builds READREG acknowledges by hand and checks how gev::readRegistersAnswer unpacks them into a
 * caller's buffer. Each ReadRegistersCase row sets the status, the length field, the bytes really
 * sent, the registers asked for and the buffer size on their own, so that a different limit
 * decides from row to row. readRegAck turns the first three into a datagram, and the test compares
 * both the result and the bytes written.
 */
#include "gentlcommon/gvcpPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace gev = zv::GigEVision;

// A READREG acknowledge with the length field given and payload bytes 1, 2, 3, ... of which only `sent` come.
std::vector<uint8_t> readRegAck(uint16_t status, uint16_t length, size_t sent)
{
    // The vector is sized by `sent` and not by `length`, so the header can promise more or fewer
    // bytes than follow it.
    std::vector<uint8_t> bytes(gev::kGVCPHeaderSize_bytes + sent);
    gev::putUInt16(bytes.data(), status);
    gev::putUInt16(bytes.data() + 2, gev::kGVCPReadReg + 1);
    gev::putUInt16(bytes.data() + 4, length);
    gev::putUInt16(bytes.data() + 6, 1);
    for (size_t i = 0; i < sent; ++i)
        bytes[gev::kGVCPHeaderSize_bytes + i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

struct ReadRegistersCase
{
    const char* name;
    uint16_t status;
    uint16_t length;
    size_t sent;
    size_t addressCount;
    size_t valuesSize;
    // True for a non-zero status even without values, otherwise only when the smaller of length
    // and sent covers four bytes per address. DatagramBeyondTheLength sends 12 bytes but announces
    // 4, and 4 < 3 * 4 gives false.
    bool success;
    // Values filled from the acknowledge; the rest keeps 0xEE.
    size_t copied;
};

class ReadRegistersAnswer : public ::testing::TestWithParam<ReadRegistersCase>
{
};

TEST_P(ReadRegistersAnswer, FillsWhatTheAnswerHoldsAndFailsAShortSuccess)
{
    const ReadRegistersCase& c = GetParam();
    // Exactly sized, so that a read past the answer is caught.
    const std::vector<uint8_t> ack = readRegAck(c.status, c.length, c.sent);
    std::vector<uint8_t> values(c.valuesSize, 0xEE);
    EXPECT_EQ(gev::readRegistersAnswer(ack.data(), ack.size(), c.addressCount, values.data(), values.size()),
              c.success);
    // The count copied is the least of length, sent and valuesSize: LengthBeyondTheDatagram gives
    // min(65535, 8, 12) = 8, so bytes 8 to 11 keep 0xEE.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i < c.copied ? i + 1 : 0xEE) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRegistersAnswer,
    ::testing::Values(ReadRegistersCase{"ThreeOfThree", 0, 12, 12, 3, 12, true, 12},
                      ReadRegistersCase{"OneOfThreeWithStatusZero", 0, 4, 4, 3, 12, false, 4},
                      ReadRegistersCase{"NoneWithAnErrorStatus", 0x8001, 0, 0, 3, 12, true, 0},
                      ReadRegistersCase{"LengthBeyondTheDatagram", 0, 0xFFFF, 8, 3, 12, false, 8},
                      ReadRegistersCase{"DatagramBeyondTheLength", 0, 4, 12, 3, 12, false, 4},
                      ReadRegistersCase{"SmallerBufferThanAsked", 0, 12, 12, 3, 4, true, 4},
                      ReadRegistersCase{"HeaderOnly", 0, 4, 0, 1, 4, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRegistersAnswer, ShorterThanAHeaderFailsAndFillsNothing)
{
    // Six bytes hold the status, the command 0x81 and the length 4, but the datagram ends before
    // the last header field.
    const std::vector<uint8_t> ack = {0, 0, 0, 0x81, 0, 4};
    uint8_t value[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(gev::readRegistersAnswer(ack.data(), ack.size(), 1, value, sizeof(value)));
    EXPECT_EQ(value[0], 0xEE);
}

} // namespace
