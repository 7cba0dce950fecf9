/*
 * Builds correction image payloads from a shared 4 x 2 record, parses them into a second record
 * and compares the two, with 32-bit and with 16-bit values. Legacy blocks are parsed from raw
 * bytes instead. Refused input has to leave the caller's record as it was, so those tests pass in
 * a filled record and compare it afterwards.
 */
#include "driverframework/correctionImageRecord.h"

#include "base/Exceptions.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/pixelFormats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {
namespace {

CorrectionImageRecord record4x2()
{
    CorrectionImageRecord record;
    record.width = 4;
    record.height = 2;
    record.pixelFormat = ibpfMono32;
    record.attributes = {{1, 16}, {2, -3}};
    // 0xFFFF, 0x10000 and 0xFFFFFFFF reach or pass the 16-bit limit, so a lost upper half or a
    // wrong sign shows in the comparison.
    record.values = {0, 1, 2, 0xFFFF, 0x10000, 5, 6, 0xFFFFFFFFu};
    return record;
}

TEST(CorrectionImageRecord, A32BitRecordComesBackUnchanged)
{
    const std::vector<uint8_t> payload = BuildCorrectionImagePayload(record4x2(), false);
    ASSERT_EQ(payload.size(), 272u + 32u);
    CorrectionImageRecord parsed;
    ASSERT_TRUE(ParseCorrectionImagePayload(DeviceDataBlock::kTagCorrection32, payload.data(), payload.size(), true,
                                            0, 0, parsed));
    EXPECT_EQ(parsed.width, 4u);
    EXPECT_EQ(parsed.height, 2u);
    EXPECT_EQ(parsed.pixelFormat, ibpfMono32);
    EXPECT_EQ(parsed.attributes, record4x2().attributes);
    EXPECT_EQ(parsed.values, record4x2().values);
}

TEST(CorrectionImageRecord, A16BitRecordIsWidenedWithoutSign)
{
    CorrectionImageRecord record = record4x2();
    record.pixelFormat = ibpfMono16;
    const std::vector<uint8_t> payload = BuildCorrectionImagePayload(record, true);
    ASSERT_EQ(payload.size(), 272u + 16u);
    CorrectionImageRecord parsed;
    ASSERT_TRUE(ParseCorrectionImagePayload(DeviceDataBlock::kTagCorrection16, payload.data(), payload.size(), true,
                                            0, 0, parsed));
    EXPECT_EQ(parsed.pixelFormat, ibpfMono16);
    // Storing in 16 bits keeps the low half: 0x10000 becomes 0 and 0xFFFFFFFF becomes 0xFFFF. That
    // reads back as 65535, not -1, although the sign argument is true.
    EXPECT_EQ(parsed.values, (std::vector<uint32_t>{0, 1, 2, 0xFFFF, 0, 5, 6, 0xFFFF}));
}

TEST(CorrectionImageRecord, LegacyValuesAreWidenedByTheStagesSign)
{
    // Two little-endian 16-bit values, 0xFFFF and 2, without a header; the size therefore comes
    // from the arguments, 2 x 1 here and 1 x 2 below.
    const std::vector<uint8_t> payload = {0xFF, 0xFF, 0x02, 0x00};
    CorrectionImageRecord dark;
    ASSERT_TRUE(
        ParseCorrectionImagePayload(DeviceDataBlock::kTagLegacy16, payload.data(), payload.size(), true, 2, 1, dark));
    EXPECT_EQ(static_cast<int32_t>(dark.values[0]), -1);
    EXPECT_EQ(dark.values[1], 2u);
    EXPECT_EQ(dark.width, 2u);
    CorrectionImageRecord flat;
    ASSERT_TRUE(ParseCorrectionImagePayload(DeviceDataBlock::kTagLegacyExtended, payload.data(), payload.size(),
                                            false, 1, 2, flat));
    EXPECT_EQ(flat.values[0], 65535u);
    // Only a block of exactly the kept image's size is taken.
    CorrectionImageRecord untouched = record4x2();
    // 4 x 2 values would need 16 bytes, and the payload has 4.
    EXPECT_FALSE(ParseCorrectionImagePayload(DeviceDataBlock::kTagLegacy16, payload.data(), payload.size(), true, 4,
                                             2, untouched));
    EXPECT_EQ(untouched.values, record4x2().values);
}

// One way to damage the payload: size is its final length in bytes, the other numbers overwrite
// header fields.
struct DamagedCase
{
    const char* name;
    size_t size;
    uint32_t width;
    uint32_t height;
    uint32_t pairCount;
};

class CorrectionImageRecordDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

// A 32-bit record of 4 x 2 values, then changed as the case says: refused, the record the caller had stays.
TEST_P(CorrectionImageRecordDamaged, IsRefusedAndChangesNothing)
{
    const DamagedCase& c = GetParam();
    std::vector<uint8_t> payload = BuildCorrectionImagePayload(record4x2(), false);
    StoreLE32(payload.data(), c.width);
    StoreLE32(payload.data() + 4, c.height);
    StoreLE32(payload.data() + 12, c.pairCount);
    // Resizing comes last, so the header fields are written while the payload still has its full
    // 304 bytes.
    payload.resize(c.size);
    CorrectionImageRecord kept = record4x2();
    EXPECT_FALSE(
        ParseCorrectionImagePayload(DeviceDataBlock::kTagCorrection32, payload.data(), payload.size(), true, 4, 2, kept));
    EXPECT_EQ(kept.values, record4x2().values);
    EXPECT_EQ(kept.width, 4u);
}

// 304 bytes are 272 of header and 8 values of 4 bytes; 300 leave room for only seven. 0x10000 x
// 0x10000 is 2^32, which is 0 in 32 bits. 0x80000000 x 0x80000000 x 4 bytes is 2^64, which is 0
// even in 64 bits.
INSTANTIATE_TEST_SUITE_P(Cases, CorrectionImageRecordDamaged,
                         ::testing::Values(DamagedCase{"ShorterThanItsHeader", 271, 0, 0, 0},
                                           DamagedCase{"ThirtyThreePairs", 304, 4, 2, 33},
                                           DamagedCase{"SevenValuesFor4x2", 300, 4, 2, 2},
                                           DamagedCase{"Width2To31", 304, 0x80000000u, 2, 2},
                                           DamagedCase{"ProductWrapsIn32Bits", 304, 0x10000u, 0x10000u, 2},
                                           DamagedCase{"ByteCountWrapsTo0", 304, 0x80000000u, 0x80000000u, 2},
                                           DamagedCase{"NoPixels", 304, 0, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CorrectionImageRecord, MoreThan32AttributesAreNotStored)
{
    CorrectionImageRecord record = record4x2();
    record.attributes.resize(33);
    EXPECT_THROW(BuildCorrectionImagePayload(record, false), EInvalidInputParameter);
}

} // namespace
} // namespace zv::test
