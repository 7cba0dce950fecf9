#include "base/CCRC32.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

TEST(CCRC32, MatchesTheCheckValue)
{
    const std::string text = "123456789";
    uint32_t crc = 0;
    EXPECT_EQ(zv::CCRC32().calculate(reinterpret_cast<const uint8_t*>(text.data()), 9, &crc), 0);
    EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(CCRC32, EqualsZlibOnRandomBuffers)
{
    const zv::CCRC32 crc32;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const size_t length : {1u, 3u, 4u, 255u, 256u, 4097u, 65536u}) {
        std::vector<uint8_t> data(length);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(byte(random));
        uint32_t crc = 0;
        ASSERT_EQ(crc32.calculate(data.data(), static_cast<uint32_t>(length), &crc), 0);
        EXPECT_EQ(crc, static_cast<uint32_t>(::crc32(0L, data.data(), static_cast<uInt>(length)))) << length;
    }
}

TEST(CCRC32, CallsDoNotCarryState)
{
    const zv::CCRC32 crc32;
    const uint8_t data[] = {'a', 'b', 'c'};
    uint32_t first = 0;
    uint32_t second = 0;
    crc32.calculate(data, sizeof(data), &first);
    crc32.calculate(data, sizeof(data), &second);
    EXPECT_EQ(first, second);
}

TEST(CCRC32, EmptyBlockGivesZero)
{
    const uint8_t data[] = {1};
    uint32_t crc = 7;
    EXPECT_EQ(zv::CCRC32().calculate(data, 0, &crc), 0);
    EXPECT_EQ(crc, 0u);
}

TEST(CCRC32, NullDataFails)
{
    for (const uint32_t length : {0u, 16u}) {
        uint32_t crc = 7;
        EXPECT_EQ(zv::CCRC32().calculate(nullptr, length, &crc), 1);
        EXPECT_EQ(crc, 0xFFFFFFFFu);
    }
    const uint8_t data[] = {1};
    EXPECT_EQ(zv::CCRC32().calculate(data, 1, nullptr), 1);
}

} // namespace
