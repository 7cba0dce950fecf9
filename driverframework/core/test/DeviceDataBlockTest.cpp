#include "driverframework/DeviceDataBlock.h"

#include "driverFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

class DeviceDataBlockTest : public OpenDriverFixture<>
{
protected:
    void store(uint16_t section, const std::vector<uint8_t>& bytes)
    {
        m_pDriver->WriteFilterParameterData(section, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::vector<uint8_t> stored(uint16_t section)
    {
        std::vector<uint8_t> bytes(m_pDriver->GetFilterParameterDataSize(section));
        m_pDriver->ReadFilterParameterData(section, bytes.data(), static_cast<uint32_t>(bytes.size()));
        return bytes;
    }
};

TEST_F(DeviceDataBlockTest, WritesTagAndHeaderLengthBeforeThePayloadAndReadsItBack)
{
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DeviceDataBlock(m_pDriver.get(), DeviceDataBlock::kTagCorrection32)
        .Write(fpsFlatField, payload.data(), static_cast<uint32_t>(payload.size()));
    std::vector<uint8_t> expected = {0x42, 0x45, 0x45, 0x46, 0x08, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(stored(fpsFlatField), expected);

    DeviceDataBlock block(m_pDriver.get(), 0);
    uint32_t size = 0;
    const uint8_t* pPayload = block.Read(fpsFlatField, size);
    ASSERT_NE(pPayload, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pPayload, pPayload + size), payload);
    EXPECT_EQ(block.GetTag(), DeviceDataBlock::kTagCorrection32);
}

TEST_F(DeviceDataBlockTest, AnEmptySectionHoldsNoPayload)
{
    DeviceDataBlock block(m_pDriver.get(), DeviceDataBlock::kTagCorrection16);
    uint32_t size = 77;
    EXPECT_EQ(block.Read(fpsDarkCurrent, size), nullptr);
    EXPECT_EQ(size, 0u);
}

struct BlockCase
{
    const char* name;
    std::vector<uint8_t> block;
    bool isAccepted;
    uint32_t tag;
    // Offset and size of the payload when accepted, else the size reported.
    uint32_t offset;
    uint32_t size;
};

class DeviceDataBlockRead : public DeviceDataBlockTest, public ::testing::WithParamInterface<BlockCase>
{
};

TEST_P(DeviceDataBlockRead, AcceptsTaggedBlocksAndRefusesDamagedOnes)
{
    const BlockCase& c = GetParam();
    store(fpsDefectivePixels, c.block);
    DeviceDataBlock block(m_pDriver.get(), DeviceDataBlock::kTagCorrection16);
    uint32_t size = 1234;
    const uint8_t* pPayload = block.Read(fpsDefectivePixels, size);
    EXPECT_EQ(block.GetTag(), c.tag);
    EXPECT_EQ(size, c.size);
    if (!c.isAccepted) {
        EXPECT_EQ(pPayload, nullptr);
        return;
    }
    ASSERT_NE(pPayload, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pPayload, pPayload + size),
              std::vector<uint8_t>(c.block.begin() + c.offset, c.block.end()));

    uint32_t tag = 0;
    size_t offset = 0;
    size_t payloadSize = 0;
    EXPECT_TRUE(DeviceDataBlock::ParseBlock(c.block.data(), c.block.size(), tag, offset, payloadSize));
    EXPECT_EQ(offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceDataBlockRead,
    ::testing::Values(
        BlockCase{"SystemTagHeaderOnly", {0x44, 0x41, 0x45, 0x44, 8, 0, 0, 0}, true, 0x44454144, 8, 0},
        BlockCase{"Legacy16", {0xFF, 0x00, 0xFF, 0x00, 8, 0, 0, 0, 0xFF, 0xFF}, true, 0x00FF00FF, 8, 2},
        BlockCase{"LegacyExtendedHeader",
                  {0x78, 0x56, 0x34, 0x12, 4, 0, 0, 0, 9, 9, 9, 9, 1, 2, 3},
                  true,
                  0x12345678,
                  12,
                  3},
        BlockCase{"UnknownFirstWordKeepsTheBlockSize", {1, 2, 3, 4, 8, 0, 0, 0, 5}, false, 0, 0, 9},
        BlockCase{"FiveBytes", {0x44, 0x41, 0x45, 0x44, 8}, false, 0, 0, 0},
        BlockCase{"HeaderLengthBeyondTheBlock", {0x42, 0x45, 0x45, 0x46, 9, 0, 0, 0}, false, 0, 0, 0},
        BlockCase{"HugeHeaderLength", {0x42, 0x45, 0x45, 0x46, 0xFF, 0xFF, 0xFF, 0xFF, 1}, false, 0, 0, 0},
        BlockCase{"FurtherHeaderBeyondTheBlock", {0x78, 0x56, 0x34, 0x12, 3, 0, 0, 0, 1, 2}, false, 0, 0, 0},
        BlockCase{"FurtherHeaderWrapping", {0x78, 0x56, 0x34, 0x12, 0xFC, 0xFF, 0xFF, 0xFF, 1}, false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
