/*
 * Checks the functions that write single 12-bit samples into packed streams, where two pixels
 * share three bytes. One test compares six raw bytes after a single write, which pins down the bit
 * layout and shows that the neighbouring bits stay as they were. The other fills a whole stream
 * and reads it back with the pixel readers, in both formats and both write orders.
 */
#include "driverframework/mono12PackedPixels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using PackedBytes = std::array<uint8_t, 6>;

struct Mono12WriteCase
{
    const char* name;
    Mono12PackedSampleWriter write;
    int64_t index;
    // Initial content of all six bytes: 0x00 reveals stray bits that were set, 0xFF stray bits
    // that were cleared.
    uint8_t prefill;
    PackedBytes expected;
};

class Mono12PackedWriters : public ::testing::TestWithParam<Mono12WriteCase>
{
};

// 0xFABC: the writers take bits 0..11 (0xABC) and drop the top nibble.
TEST_P(Mono12PackedWriters, ChangeOnlyTheNamedBits)
{
    const Mono12WriteCase& c = GetParam();
    PackedBytes bytes;
    bytes.fill(c.prefill);
    c.write(bytes.data(), c.index, 0xFABC);
    EXPECT_EQ(bytes, c.expected);
}

// For sample 0xABC, V1 puts the low eight bits of an even pixel in the first byte (BC, then 0A),
// V2 the high eight (AB, then 0C). Odd pixels look the same in both: C in the upper nibble of the
// shared middle byte, AB in the third. Index 2 starts the second pair at byte 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mono12PackedWriters,
    ::testing::Values(
        Mono12WriteCase{"V1EvenOnZeros", SetMono12PackedV1Sample, 0, 0x00, {0xBC, 0x0A, 0x00, 0x00, 0x00, 0x00}},
        Mono12WriteCase{"V1EvenOnOnes", SetMono12PackedV1Sample, 0, 0xFF, {0xBC, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF}},
        Mono12WriteCase{"V1OddOnZeros", SetMono12PackedV1Sample, 1, 0x00, {0x00, 0xC0, 0xAB, 0x00, 0x00, 0x00}},
        Mono12WriteCase{"V1OddOnOnes", SetMono12PackedV1Sample, 1, 0xFF, {0xFF, 0xCF, 0xAB, 0xFF, 0xFF, 0xFF}},
        Mono12WriteCase{"V1SecondPairEven", SetMono12PackedV1Sample, 2, 0x00, {0x00, 0x00, 0x00, 0xBC, 0x0A, 0x00}},
        Mono12WriteCase{"V1SecondPairOdd", SetMono12PackedV1Sample, 3, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xCF, 0xAB}},
        Mono12WriteCase{"V2EvenOnZeros", SetMono12PackedV2Sample, 0, 0x00, {0xAB, 0x0C, 0x00, 0x00, 0x00, 0x00}},
        Mono12WriteCase{"V2EvenOnOnes", SetMono12PackedV2Sample, 0, 0xFF, {0xAB, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF}},
        Mono12WriteCase{"V2OddOnZeros", SetMono12PackedV2Sample, 1, 0x00, {0x00, 0xC0, 0xAB, 0x00, 0x00, 0x00}},
        Mono12WriteCase{"V2OddOnOnes", SetMono12PackedV2Sample, 1, 0xFF, {0xFF, 0xCF, 0xAB, 0xFF, 0xFF, 0xFF}},
        Mono12WriteCase{"V2SecondPairEven", SetMono12PackedV2Sample, 2, 0xFF, {0xFF, 0xFF, 0xFF, 0xAB, 0xFC, 0xFF}},
        Mono12WriteCase{"V2SecondPairOdd", SetMono12PackedV2Sample, 3, 0x00, {0x00, 0x00, 0x00, 0x00, 0xC0, 0xAB}}),
    [](const auto& info) { return std::string(info.param.name); });

// Neighbours sharing a byte keep each other's nibble, in either write order.
TEST(Mono12PackedWriters, ReadersGetBackEveryWrittenSample)
{
    // An odd count leaves the last pixel without a partner: 33 samples take 49.5 bytes, so the
    // stream has 50.
    std::vector<uint16_t> values(33);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<uint16_t>((i * 0x9E3u + 0x5A5u) & 0xFFFu);
    }
    for (const bool isV1 : {true, false}) {
        for (const bool isBackwards : {false, true}) {
            // Starting from 0xFF in the backward run means that a writer must clear old bits, not
            // only set new ones.
            std::vector<uint8_t> stream((values.size() * 3 + 1) / 2, isBackwards ? 0xFF : 0x00);
            for (size_t k = 0; k < values.size(); ++k) {
                const size_t i = isBackwards ? values.size() - 1 - k : k;
                (isV1 ? SetMono12PackedV1Sample : SetMono12PackedV2Sample)(stream.data(), static_cast<int64_t>(i),
                                                                           values[i]);
            }
            for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
                const uint16_t read =
                    isV1 ? ReadMono12Packed_V1Pixel(stream.data(), i) : ReadMono12Packed_V2Pixel(stream.data(), i);
                EXPECT_EQ(read, values[static_cast<size_t>(i)])
                    << "pixel " << i << (isV1 ? " V1" : " V2") << (isBackwards ? " backwards" : "");
            }
        }
    }
}

} // namespace
} // namespace zv::test
