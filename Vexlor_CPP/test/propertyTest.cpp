// Typed properties: value counts, ranges, texts, dictionaries and binary data, on properties the tests add to the
// setting "Base" of the test device.
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vexlortest {
namespace {

constexpr uint32_t kMaxBinaryBytes = 512;

class PropertyTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hFixture = fixtureList(testDevice());
    }
    // An integer property holding values.
    HOBJ intValues(const char* name, const std::vector<int32_t>& values)
    {
        const HOBJ hProp = addProperty(m_hFixture, name, tc::kTypeInt32);
        std::vector<ZvValSlot> slots(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            slots[i].intVal = values[i];
        tc::writeSlots(hProp, tc::kTypeInt32, slots.data(), slots.size(), 0);
        return hProp;
    }
    HOBJ binaryProperty(const char* name)
    {
        const HOBJ hProp = addProperty(m_hFixture, name, tc::kTypeString, kReadWrite | cfContainsBinaryData);
        tc::setUIntParam(hProp, pidMaxBinaryDataSize, prtUInt, kMaxBinaryBytes);
        return hProp;
    }

    HOBJ m_hFixture = INVALID_ID;
};

struct RangeCase
{
    const char* name;
    int start;
    int end;
    std::vector<int> values; // empty: the range is refused
};

class PropertyRange : public PropertyTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(PropertyRange, ReadsTheValuesOfTheRangeOrRefusesItLeavingTheVectorAlone)
{
    const RangeCase& row = GetParam();
    const va::PropertyI property(static_cast<int>(intValues("Five", {10, 11, 12, 13, 14})));
    std::vector<int> values{-1};
    if (row.values.empty()) {
        const auto e = raised<va::EInvalidInputParameter>([&] { property.read(values, row.start, row.end); });
        ASSERT_TRUE(e);
        EXPECT_GT(originLine(e->getErrorOrigin(), "valuesToRead"), 0) << e->getErrorOrigin();
        EXPECT_EQ(values, std::vector<int>{-1});
    } else {
        property.read(values, row.start, row.end);
        EXPECT_EQ(values, row.values);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, PropertyRange,
                         ::testing::Values(RangeCase{"AllValues", 0, -1, {10, 11, 12, 13, 14}},
                                           RangeCase{"FromTwoOn", 2, -1, {12, 13, 14}},
                                           RangeCase{"OneValue", 1, 1, {11}}, RangeCase{"NegativeStart", -1, -1, {}},
                                           // A count of -1 became a resize to 4 billion elements.
                                           RangeCase{"EndTwoBelowStart", 3, 1, {}},
                                           RangeCase{"StartBeyondTheValues", 6, -1, {}},
                                           RangeCase{"EndBeyondTheValues", 0, 5, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertyTest, RangeEndingRightBeforeItsStartIsEmpty)
{
    const va::PropertyI property(static_cast<int>(intValues("Five", {10, 11, 12, 13, 14})));
    std::vector<int> values{1, 2};
    property.read(values, 5, -1);
    EXPECT_TRUE(values.empty());
    values = {1, 2};
    property.read(values, 2, 1);
    EXPECT_TRUE(values.empty());
}

TEST_F(PropertyTest, TypedWrappersCheckTheValueType)
{
    const HOBJ hInt64 = addProperty(m_hFixture, "Wide", tc::kTypeInt64);
    const HOBJ hInt = addProperty(m_hFixture, "Narrow", tc::kTypeInt32);
    tc::writeInt64(hInt64, 5);
    EXPECT_EQ(va::EnumPropertyI<int>(static_cast<int>(hInt64)).read(), 5);
    EXPECT_EQ(va::EnumPropertyI64<long long>(static_cast<int>(hInt)).read(), 0);
    const auto e = raised<va::EInvalidValueType>([&] { va::EnumPropertyF<double>(static_cast<int>(hInt)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorString(), "Property 'Narrow' does not support this value type");
    EXPECT_GT(originLine(e->getErrorOrigin(), "EnumPropertyF"), 0) << e->getErrorOrigin();
}

TEST_F(PropertyTest, PropertyOnAListRaisesNotAProperty)
{
    const HOBJ hList = addList(m_hFixture, "Group");
    const auto e = raised<va::ENotAProperty>([&] { va::Property(static_cast<int>(hList)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2001);
    EXPECT_GT(originLine(e->getErrorOrigin(), "Property"), 0) << e->getErrorOrigin();
}

TEST_F(PropertyTest, TextsInTheCallersFormat)
{
    const va::Property property(static_cast<int>(intValues("Seven", {7, 8})));
    EXPECT_EQ(property.readS(0, "%04d"), "0007");
    EXPECT_EQ(property.readS(1), "8");
    EXPECT_EQ(property.readSArray("%02d", ";"), "07;08");
    EXPECT_EQ(property.valCount(), 2u);
}

TEST_F(PropertyTest, WritesReadBackAndAValueBelowTheMinimumRaisesValTooSmall)
{
    const HOBJ hProp = addProperty(m_hFixture, "Limited", tc::kTypeInt32);
    tc::writeInt32(hProp, 10, tc::kLimitMinimum);
    const va::PropertyI property(static_cast<int>(hProp));
    property.write(12);
    EXPECT_EQ(property.read(), 12);
    EXPECT_EQ(property.read(va::plMinValue), 10);
    property.writeS("13");
    EXPECT_EQ(property.read(), 13);
    EXPECT_TRUE(raised<va::EValTooSmall>([&] { property.write(9); }));
    EXPECT_EQ(property.read(), 13);
}

TEST_F(PropertyTest, DictionaryWithATextLongerThanTheFirstBufferIsReadWhole)
{
    const HOBJ hProp = addProperty(m_hFixture, "Named", tc::kTypeInt32);
    const std::string longText(9000, 'x');
    tc::addTranslation(hProp, "short", 1);
    tc::addTranslation(hProp, longText.c_str(), 2);
    const va::PropertyI property(static_cast<int>(hProp));
    std::vector<std::pair<std::string, int>> dict;
    property.getTranslationDict(dict);
    EXPECT_EQ(dict, (std::vector<std::pair<std::string, int>>{{"short", 1}, {longText, 2}}));
    std::vector<std::string> texts;
    property.getTranslationDictStrings(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"short", longText}));
    EXPECT_EQ(property.dictSize(), 2u);
}

TEST_F(PropertyTest, PropertyWithoutDictionaryGivesEmptyVectors)
{
    const va::PropertyF property(static_cast<int>(addProperty(m_hFixture, "Plain", tc::kTypeDouble)));
    std::vector<std::pair<std::string, double>> dict{{"stale", 1.0}};
    property.getTranslationDict(dict);
    EXPECT_TRUE(dict.empty());
    std::vector<double> values{1.0};
    property.getTranslationDictValues(values);
    EXPECT_TRUE(values.empty());
}

TEST_F(PropertyTest, DictionaryValuesShrinkALongerVector)
{
    const HOBJ hProp = addProperty(m_hFixture, "Named", tc::kTypeInt64);
    tc::addTranslation(hProp, "Low", -5);
    tc::addTranslation(hProp, "High", 1LL << 40);
    std::vector<long long> values(5, 7);
    va::PropertyI64(static_cast<int>(hProp)).getTranslationDictValues(values);
    EXPECT_EQ(values, (std::vector<long long>{-5, 1LL << 40}));
}

TEST_F(PropertyTest, BinaryDataKeepsItsZeroBytes)
{
    const va::PropertyS property(static_cast<int>(binaryProperty("Blob")));
    const std::string bytes("a\0b\0\0c", 6);
    property.writeBinary(bytes);
    EXPECT_EQ(property.binaryDataBufferSize(), 6u);
    EXPECT_EQ(property.readBinary(0, true), bytes);
    EXPECT_EQ(property.readBinary(0, false), bytes);
    EXPECT_EQ(property.binaryDataBufferMaxSize(), kMaxBinaryBytes);
}

TEST_F(PropertyTest, EmptyBinaryValueReadsAsAnEmptyString)
{
    const va::PropertyS property(static_cast<int>(binaryProperty("Blob")));
    property.writeBinary(std::string());
    EXPECT_EQ(property.readBinary(0, true), "");
}

TEST_F(PropertyTest, PointerValuesAndTheMaximumOfAWideProperty)
{
    int target = 0;
    const HOBJ hPointer = addProperty(m_hFixture, "Where", tc::kTypePointer);
    tc::writePointer(hPointer, &target);
    std::vector<void*> pointers;
    va::PropertyPtr(static_cast<int>(hPointer)).read(pointers);
    EXPECT_EQ(pointers, std::vector<void*>{&target});
    const HOBJ hWide = addProperty(m_hFixture, "Wide", tc::kTypeInt64);
    tc::writeInt64(hWide, 1LL << 40, tc::kLimitMaximum);
    EXPECT_EQ(va::PropertyI64(static_cast<int>(hWide)).getMaxValue(), 1LL << 40);
    EXPECT_TRUE(va::Property(static_cast<int>(hWide)).isConstantDefined(va::plMaxValue));
    EXPECT_FALSE(va::Property(static_cast<int>(hWide)).isConstantDefined(va::plMinValue));
}

TEST_F(PropertyTest, StringValuesOneByOneAndAsARange)
{
    const va::PropertyS property(static_cast<int>(addProperty(m_hFixture, "Words", tc::kTypeString)));
    tc::writeStringArray(static_cast<HOBJ>(property.hObj()), {"alpha", "", "gamma"});
    EXPECT_EQ(property.read(2), "gamma");
    std::vector<std::string> values;
    property.read(values, 1, -1);
    EXPECT_EQ(values, (std::vector<std::string>{"", "gamma"}));
}

// The buffer sizes a text read goes through when the text fits only at a size, or never.
struct GrowthCase
{
    const char* name;
    size_t neededBytes; // 0: never fits
    std::vector<size_t> sizes;
    int result;
};

class ReadGrowingText : public ::testing::TestWithParam<GrowthCase>
{
};

// A small limit in place of the 64 MiB of the API's reads.
constexpr size_t kLimit = 300000;

TEST_P(ReadGrowingText, GrowsSixFoldUpToTheLimit)
{
    const GrowthCase& row = GetParam();
    std::vector<size_t> sizes;
    std::string text;
    const int result = va::detail::readGrowingText(
        [&](char* pBuffer, size_t& size) {
            sizes.push_back(size);
            if (row.neededBytes == 0 || size < row.neededBytes)
                return -2031;
            pBuffer[0] = 't';
            return 0;
        },
        text, kLimit);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(sizes, row.sizes);
    EXPECT_EQ(text, row.result == 0 ? "t" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadGrowingText,
    ::testing::Values(GrowthCase{"FitsAtOnce", 1, {8192}, 0}, GrowthCase{"FitsAfterOneRetry", 9001, {8192, 49152}, 0},
                      GrowthCase{"FitsOnlyTheLargestBuffer", kLimit, {8192, 49152, 294912, kLimit}, 0},
                      // The growth had no end.
                      GrowthCase{"NeverFits", 0, {8192, 49152, 294912, kLimit}, -2031}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vexlortest
