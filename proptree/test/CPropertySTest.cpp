/*
 * Checks text properties that hold binary blocks, which can be written and read as raw bytes or as
 * base64 text. The tests write in one form and read in the other, so the two must stay in step
 * when values are replaced, removed, cut or cloned. The helpers pass one block or one text at a
 * time, and the failure table also checks that a refused call leaves the stored block alone.
 */
#include "CPropertyS.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base64.h"
#include "propertyTestHelpers.h"

namespace zv::test {
namespace {

// Byte i is seed + 13 * i, cut to eight bits: block(3, 7) is 7, 20, 33. Blocks with the different
// seeds used here differ in each byte, so a mixed-up block can't pass as the right one.
std::vector<uint8_t> block(size_t count, uint8_t seed = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

int writeBlock(CProperty& property, const std::vector<uint8_t>& bytes, int64_t index = 0)
{
    ValBuffer view(zv::vtString, 1);
    view[0] = zv::slotFromPtr(const_cast<uint8_t*>(bytes.data()));
    // The slot carries only an address, so the length travels in a size record, one for each value
    // in the view.
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = static_cast<uint32_t>(bytes.size());
    return property.setBinary(CAccessToken::fullAccess(), view.view(), &size, 1, index);
}

// A block longer than the capacity makes getBinary throw.
std::vector<uint8_t> readBlock(CProperty& property, uint64_t index = 0, size_t capacity = 64)
{
    std::vector<uint8_t> bytes(capacity);
    // The size passed to getBinary is still the full capacity; the vector shrinks to the returned
    // byte count afterwards.
    bytes.resize(property.getBinary(bytes.data(), bytes.size(), index));
    return bytes;
}

std::string readText(CProperty& property, int64_t index = 0)
{
    ValBuffer buffer(zv::vtString, 1);
    property.getVal(buffer.view(), index);
    // The text is copied into the returned string before the buffer goes out of scope.
    return buffer[0].textVal;
}

class CPropertySBinary : public CPropertyFixture
{
protected:
    CPropertyS& addBinary(uint64_t count = 1, uint32_t flags = kRW | cfContainsBinaryData)
    {
        // The cast relies on the fixture creating a CPropertyS for vtString.
        return static_cast<CPropertyS&>(addProperty(zv::vtString, "data", count, flags));
    }
};

TEST_F(CPropertySBinary, TextOfTenBytesReadsAsTheBlock)
{
    CPropertyS& property = addBinary();
    const auto bytes = block(10);
    // Ten bytes become 16 characters, the last two of them padding. The size must be 10, not the
    // 12 that 16 / 4 * 3 would give.
    writeText(property, zv::base64Encode(bytes.data(), bytes.size()).get());
    EXPECT_EQ(property.getBinarySize(0), 10u);
    EXPECT_EQ(readBlock(property), bytes);
}

TEST_F(CPropertySBinary, BlockBeyondTheEndGrowsAndReadsAsBase64)
{
    CPropertyS& property = addBinary();
    const auto bytes = block(5);
    // Writing index 2 of a one-value property extends it to three values, and the skipped index 1
    // reads as empty text.
    writeBlock(property, bytes, 2);
    EXPECT_EQ(property.valCount(), 3u);
    EXPECT_EQ(readText(property, 1), "");
    EXPECT_EQ(readText(property, 2), zv::base64Encode(bytes.data(), bytes.size()).get());
    EXPECT_FALSE(property.isTextStale(2));
    EXPECT_EQ(readBlock(property, 2), bytes);
}

TEST_F(CPropertySBinary, IdenticalBlockChangesNothing)
{
    CPropertyS& property = addBinary();
    writeBlock(property, block(6));
    // Counting starts after the first write, so only the two writes below matter.
    countChanges(property);
    EXPECT_EQ(writeBlock(property, block(6)), 0);
    EXPECT_EQ(m_changes, 0);
    // Same length but other bytes: the comparison must look at the content and not just at the
    // size.
    writeBlock(property, block(6, 9));
    EXPECT_EQ(m_changes, 1);
}

TEST_F(CPropertySBinary, NewSizeLimitCutsLongerBlocksWithOneWarning)
{
    CPropertyS& property = addBinary(2);
    const auto bytes = block(10);
    writeBlock(property, bytes, 0);
    writeBlock(property, block(3), 1);
    // The limit also applies to blocks already stored. The first one is cut from 10 bytes to its
    // first 4, while the second has 3 and stays, which leaves a single warning.
    property.setBinarySizeMax(4, CAccessToken::fullAccess());
    EXPECT_EQ(readBlock(property), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(property.getBinarySize(1), 3u);
    EXPECT_EQ(property.getBinaryMaxSize(), 4u);
    const auto warnings = m_log.messages(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "setBinarySizeMax(data): WARNING!!! Reducing binary value 0 from 10 to 4 as a new "
                                "size limit has been defined.\n");
}

TEST_F(CPropertySBinary, RemovingAValueMovesTheLaterBlocks)
{
    CPropertyS& property = addBinary(3);
    writeBlock(property, block(4, 1), 0);
    writeBlock(property, block(5, 2), 1);
    writeBlock(property, block(6, 3), 2);
    // The block at index 2 moves to index 1 and must take its text along, so both forms are read
    // there.
    property.removeVal(1, CAccessToken::fullAccess());
    EXPECT_EQ(property.valCount(), 2u);
    EXPECT_EQ(readBlock(property, 1), block(6, 3));
    EXPECT_EQ(readText(property, 1), zv::base64Encode(block(6, 3).data(), 6).get());
}

TEST_F(CPropertySBinary, CloneCarriesTheBlocks)
{
    CPropertyS& property = addBinary();
    writeBlock(property, block(7));
    auto pCopy = property.clone(nullptr, nullptr, false);
    // Overwrites the original after cloning; the copy must still hold the old bytes and not share
    // them.
    writeBlock(property, block(7, 5));
    EXPECT_EQ(readBlock(static_cast<CPropertyS&>(*pCopy)), block(7));
}

TEST_F(CPropertySBinary, TextWriteReplacesTheBlock)
{
    CPropertyS& property = addBinary();
    writeBlock(property, block(8));
    const auto other = block(3, 7);
    // The new text has to displace the old block, so the read gives 3 bytes and not the earlier 8.
    writeText(property, zv::base64Encode(other.data(), other.size()).get());
    EXPECT_EQ(readBlock(property), other);
}

struct BinaryFailureCase
{
    const char* name;
    int32_t type;
    uint32_t flags;
    std::function<void(CProperty&)> action;
    int32_t code;
};

class CPropertySFailure : public CPropertySBinary, public ::testing::WithParamInterface<BinaryFailureCase>
{
};

TEST_P(CPropertySFailure, IsRejected)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(c.type, "data", 1, c.flags);
    // Gives text properties a known block, which must still be there after the refused action. A
    // number holds no block, so both steps are skipped for it.
    if (c.type == zv::vtString)
        writeBlock(property, block(10));
    EXPECT_EQ(codeOf([&] { c.action(property); }), c.code);
    if (c.type == zv::vtString) {
        EXPECT_EQ(readBlock(property), block(10));
    }
}

// A block can be written without cfContainsBinaryData, as the starting block of some cases shows,
// but setting a size limit requires that flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, CPropertySFailure,
    ::testing::Values(
        BinaryFailureCase{"BufferOneByteShort", zv::vtString, kRW | cfContainsBinaryData,
                          [](CProperty& p) { readBlock(p, 0, 9); }, -2031},
        BinaryFailureCase{"NoBuffer", zv::vtString, kRW, [](CProperty& p) { p.getBinary(nullptr, 10, 0); }, -2029},
        BinaryFailureCase{"SizesDoNotMatchView", zv::vtString, kRW,
                          [](CProperty& p) {
                              // Two values in the view but only one size record.
                              ValBuffer view(zv::vtString, 2);
                              ParamRecord size{};
                              p.setBinary(CAccessToken::fullAccess(), view.view(), &size, 1, 0);
                          },
                          -2029},
        BinaryFailureCase{"BlockAboveLimit", zv::vtString, kRW | cfContainsBinaryData,
                          [](CProperty& p) {
                              // The limit of 20 is above the 10 bytes already stored, so the
                              // starting block is not cut and can be compared afterwards. The new
                              // block is one byte too long.
                              p.setBinarySizeMax(20, CAccessToken::fullAccess());
                              writeBlock(p, block(21));
                          },
                          -2017},
        BinaryFailureCase{"LimitWithoutBinaryFlag", zv::vtString, kRW,
                          [](CProperty& p) { p.setBinarySizeMax(4, CAccessToken::fullAccess()); }, -2033},
        BinaryFailureCase{"BinaryOfNumber", zv::vtInt, kRW, [](CProperty& p) { p.getBinarySize(0); }, -2016},
        BinaryFailureCase{"ValueBeyondEnd", zv::vtString, kRW, [](CProperty& p) { p.getBinarySize(3); }, -2014}),
    [](const auto& info) { return caseName(info.param.name); });

TEST_F(CPropertySBinary, EmptyTextsHoldNoBinaryData)
{
    CPropertyS& property = addBinary(3);
    EXPECT_EQ(readText(property, 2), "");
    try {
        // An empty text is reported as a size mismatch and not read as a block of length 0. Base64
        // works in groups of four characters, so shorter text can't hold data.
        readBlock(property, 1);
        FAIL();
    } catch (const zv::ESizeMismatch& e) {
        EXPECT_EQ(e.getErrorString(), "Value 1 of property 'data' does not seem to contain binary data. The value "
                                      "buffer is too small. Have 0 bytes, need at least 4 bytes.");
    }
}

TEST_F(CPropertySBinary, NumbersAreStoredAsTheirDefaultText)
{
    CProperty& property = addProperty(zv::vtString, "text");
    writeInts(property, {7});
    EXPECT_EQ(readText(property), "7");
    countChanges(property);
    // The number is turned into text before the comparison, so writing 7 over "7" is no change.
    writeInts(property, {7});
    EXPECT_EQ(m_changes, 0);
}

} // namespace
} // namespace zv::test
