#include "praxen/RegisterBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace zv::test {
namespace {

// A consumer may fill a text register to its end without a NUL (a 64-byte path, say): readers stop at the field's
// end instead of reading on into the next register.
TEST(RegisterBlock, TextWithoutNulEndsAtTheFieldEnd)
{
    RegisterBlock block({{0x1000000, 72, true}});
    std::memset(block.At(0x1000000, 72), 'p', 72);
    EXPECT_EQ(block.ReadText(0x1000000, 64), std::string(64, 'p'));
    block.WriteText(0x1000000, 8, "longer than eight");
    EXPECT_EQ(block.ReadText(0x1000000, 8), "longer ");
    // The bytes behind the field stay.
    EXPECT_EQ(*block.At(0x1000008, 1), 'p');
}

TEST(RegisterBlock, ValuesAreLittleEndianAndStayInsideTheirSection)
{
    RegisterBlock block({{0x1000000, 8, true}, {0x2000000, 4, false}});
    block.Write32(0x1000004, 0x11223344);
    EXPECT_EQ(*block.At(0x1000004, 1), 0x44);
    EXPECT_EQ(block.Read32(0x1000004), 0x11223344u);
    block.Write64(0x1000000, 0x0102030405060708ULL);
    EXPECT_EQ(block.Read32(0x1000000), 0x05060708u);
    EXPECT_THROW(block.Read32(0x1000006), std::out_of_range);
    EXPECT_THROW(block.Read64(0x2000000), std::out_of_range);
    EXPECT_THROW(block.Write32(0x3000000, 1), std::out_of_range);
    size_t size = 0;
    size_t offset = 0;
    uint32_t writable = 1;
    EXPECT_EQ(block.Map(0x2000003, &writable, &size, &offset), block.At(0x2000000, 4));
    EXPECT_EQ(writable, 0u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(offset, 3u);
    EXPECT_EQ(block.Map(0x2000004, &writable, &size, &offset), nullptr);
    EXPECT_EQ(size, 0u);
}

} // namespace
} // namespace zv::test
