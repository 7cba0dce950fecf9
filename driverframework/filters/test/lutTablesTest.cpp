/*
 * Checks gamma tables, threshold tables, the packed bit-depth value and the line reader against
 * results worked out in advance. Small helpers build a mapping or a table, so a test states just
 * the settings that matter to it. Curve points and file contents run as parameterised cases;
 * sizes, range limits and settings that exceed the table have tests of their own. The calculators
 * fill a vector owned by the caller, so some tests hand in one that already has contents to see
 * what the resize keeps and drops.
 */
#include "driverframework/lutTables.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {
namespace {

LUTMapping mappingOf(uint32_t inputBits, uint32_t outputBits)
{
    LUTMapping mapping;
    mapping.inputBits = inputBits;
    mapping.outputBits = outputBits;
    return mapping;
}

std::vector<int32_t> gammaTable(const GammaParameters& parameters, const LUTMapping& mapping = mappingOf(8, 8))
{
    std::vector<int32_t> table;
    CalculateGammaTable(table, mapping, parameters);
    return table;
}

// inputs and outputs are read pairwise up to the length of inputs, so outputs needs at least as
// many entries. An input indexes a 256-entry table and has to stay below 256.
struct GammaPointsCase
{
    const char* name;
    GammaParameters parameters;
    std::vector<uint32_t> inputs;
    std::vector<int32_t> outputs;
};

class LUTGammaPoints : public ::testing::TestWithParam<GammaPointsCase>
{
};

TEST_P(LUTGammaPoints, GiveTheCurveAt8Bits)
{
    const std::vector<int32_t> table = gammaTable(GetParam().parameters);
    // Fatal on a wrong size, because the loop below indexes the table without a bounds check.
    ASSERT_EQ(table.size(), 256U);
    for (size_t i = 0; i < GetParam().inputs.size(); ++i) {
        EXPECT_EQ(table[GetParam().inputs[i]], GetParam().outputs[i]) << "input " << GetParam().inputs[i];
    }
}

// Results are cut, not rounded: 255 * (128/255)^2.2 is 55.98 and gives 55. The linear start aims
// at the already cut value 63 at index 12, so index 11 gives 11 * 63 / 12 = 57.75, hence 57; a
// line to the uncut 63.56 would give 58. With alpha 0.099, input 1 gives 255 * (1.099 *
// (1/255)^0.45 - 0.099), about -2.1, which is held at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LUTGammaPoints,
    ::testing::Values(
        GammaPointsCase{"Inverted22", {2.2, 0.0, lgmStandard, 12, true}, {0, 1, 12, 64, 128, 255},
                        {0, 20, 63, 136, 186, 255}},
        GammaPointsCase{"LinearStart12",
                        {2.2, 0.0, lgmLinearStart, 12, true},
                        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 64, 255},
                        {0, 5, 10, 15, 21, 26, 31, 36, 42, 47, 52, 57, 63, 136, 255}},
        GammaPointsCase{"NotInverted045Alpha", {0.45, 0.099, lgmStandard, 12, false}, {0, 1, 2, 5}, {0, 0, 6, 22}},
        GammaPointsCase{"NotInverted22", {2.2, 0.0, lgmStandard, 12, false}, {128}, {55}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LUTGammaTable, GammaOneIsTheIdentityAtEveryDepth)
{
    for (const uint32_t bits : {8U, 10U, 12U, 16U}) {
        const std::vector<int32_t> table = gammaTable({1.0, 0.0, lgmStandard, 12, true}, mappingOf(bits, bits));
        ASSERT_EQ(table.size(), size_t{1} << bits);
        // Because results are cut, a power that ends just below x would show here as x - 1.
        for (size_t x = 0; x < table.size(); ++x) {
            ASSERT_EQ(table[x], static_cast<int32_t>(x)) << bits << " bits";
        }
    }
}

TEST(LUTGammaTable, AnUnknownModeKeepsTheResizedTable)
{
    // Starts longer than the mapping needs: the resize drops 44 entries, and mode 5 writes none of
    // the remaining 256, so the old 7s survive.
    std::vector<int32_t> table(300, 7);
    CalculateGammaTable(table, mappingOf(8, 8), {2.2, 0.0, 5, 12, true});
    EXPECT_EQ(table, std::vector<int32_t>(256, 7));
}

TEST(LUTGammaTable, AThresholdBeyondTheTableOnlyShortensTheLine)
{
    // 4000 is kept from a larger mapping; the table has 256 entries.
    std::vector<int32_t> table;
    CalculateGammaTable(table, mappingOf(8, 8), {2.2, 0.0, lgmLinearStart, 4000, true});
    ASSERT_EQ(table.size(), 256U);
    EXPECT_EQ(table[0], 0);
    for (const int32_t value : table) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 255);
    }
}

std::vector<int32_t> thresholdTable(const LUTMapping& mapping, int64_t count, const std::vector<int32_t>& inputs,
                                    const std::vector<int32_t>& outputs)
{
    std::vector<int32_t> table;
    CalculateThresholdTable(table, mapping, count, inputs, outputs);
    return table;
}

TEST(LUTThresholdTable, DefaultPointsAt10BitsGive255ThenTheIdentity)
{
    // The first output, 255, holds from input 0 up to but not including input 255. The last point
    // just ends that step: its output 0 does not appear, and index 255 is back on the line.
    const std::vector<int32_t> table = thresholdTable(mappingOf(10, 10), 2, {0, 255}, {255, 0});
    ASSERT_EQ(table.size(), 1024U);
    for (int32_t j = 0; j < 1024; ++j) {
        ASSERT_EQ(table[static_cast<size_t>(j)], j < 255 ? 255 : j) << j;
    }
}

TEST(LUTThresholdTable, TwelveToTenFollowsTheLineAroundTheSteps)
{
    const std::vector<int32_t> table = thresholdTable(mappingOf(12, 10), 2, {100, 200}, {500, 700});
    ASSERT_EQ(table.size(), 4096U);
    for (int64_t j = 0; j < 4096; ++j) {
        // Outside the step the line runs from 0 to 1023 and is cut: index 99 gives 24.73, hence
        // 24, and index 200 gives 49.96, hence 49, not the 700 of the last point.
        const int32_t expected = (j >= 100 && j < 200) ? 500 : static_cast<int32_t>((1023.0 / 4095.0) * static_cast<double>(j));
        ASSERT_EQ(table[static_cast<size_t>(j)], expected) << j;
    }
    // A fixed number beside the computed ones: full input has to reach full output and not be cut
    // to 1022.
    EXPECT_EQ(table[4095], 1023);
}

TEST(LUTThresholdTable, AShrinkingMappingKeepsExactlyTheNewSize)
{
    std::vector<int32_t> table;
    // The same vector serves both calls, so the second one has to drop entries 256 to 65535 of the
    // first.
    CalculateThresholdTable(table, mappingOf(16, 16), 2, {0, 255}, {255, 0});
    ASSERT_EQ(table.size(), 65536U);
    CalculateThresholdTable(table, mappingOf(8, 8), 2, {0, 255}, {255, 0});
    EXPECT_EQ(table.size(), 256U);
}

// Sampling points and counts kept from larger mappings or short lists write nothing past the table.
TEST(LUTThresholdTable, PointsAndCountsBeyondTheListsStayInside)
{
    std::vector<int32_t> table(256, -1);
    table.reserve(8192);
    // The first step runs from 0 to 300, past the end of the table, so entry 255 still belongs to
    // it and holds 10.
    CalculateThresholdTable(table, mappingOf(8, 8), 3, {0, 300, 5000}, {10, 20, 30});
    ASSERT_EQ(table.size(), 256U);
    EXPECT_EQ(table.data()[0], 10);
    EXPECT_EQ(table.data()[255], 10);
    // A count of 10 with lists of two values uses the two pairs.
    const std::vector<int32_t> counted = thresholdTable(mappingOf(8, 8), 10, {0, 100}, {50, 60});
    ASSERT_EQ(counted.size(), 256U);
    // The step of 50 ends at index 99. Index 100 is the last usable point and lies on the identity
    // line instead of taking 60.
    EXPECT_EQ(counted[99], 50);
    EXPECT_EQ(counted[100], 100);
    // A first point beyond the table: the line stops at the last entry.
    const std::vector<int32_t> far = thresholdTable(mappingOf(8, 8), 2, {4000, 5000}, {1, 2});
    ASSERT_EQ(far.size(), 256U);
    EXPECT_EQ(far[255], 255);
}

TEST(LUTMappingValue, SplitsTheBitsAndRefusesMoreThanSixteen)
{
    // The upper 16 bits hold the input depth and the lower 16 the output depth: 0xC is 12 and 0xA
    // is 10. That gives 2^12 entries and a largest output of 2^10 - 1.
    const LUTMapping mapping = LUTMapping::FromValue(0xC000A);
    EXPECT_EQ(mapping.inputBits, 12U);
    EXPECT_EQ(mapping.outputBits, 10U);
    EXPECT_EQ(mapping.GetTableSize(), 4096U);
    EXPECT_EQ(mapping.GetMaxOutput(), 1023U);
    // 0x11 is 17, one more than allowed, first as input depth and then as output depth.
    EXPECT_THROW(LUTMapping::FromValue(0x110008), EInvalidValue);
    EXPECT_THROW(LUTMapping::FromValue(0x80011), EInvalidValue);
    EXPECT_THROW(LUTMapping::FromValue(-1), EInvalidValue);
}

// state is what Finish returns, sReading for content without trouble. second stays empty when
// columns is 1, since the test asks for column 1 in each case.
struct ReaderCase
{
    const char* name;
    size_t columns;
    size_t rowLimit;
    std::string content;
    LUTFileReader::TState state;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

class LUTFileReaderCases : public ::testing::TestWithParam<ReaderCase>
{
};

// Fed whole and byte by byte, the reader sees the same rows.
TEST_P(LUTFileReaderCases, ReadsTheRows)
{
    for (const bool isByteWise : {false, true}) {
        LUTFileReader reader(GetParam().columns, GetParam().rowLimit);
        const std::string& content = GetParam().content;
        if (isByteWise) {
            for (const char c : content) {
                // The pointer is good for this one call, so the reader has to keep the unfinished
                // line itself between calls.
                reader.Feed(&c, 1);
            }
        } else {
            reader.Feed(content.data(), content.size());
        }
        EXPECT_EQ(reader.Finish(), GetParam().state) << isByteWise;
        EXPECT_EQ(reader.GetColumn(0), GetParam().first) << isByteWise;
        EXPECT_EQ(reader.GetColumn(1), GetParam().second) << isByteWise;
    }
}

// Both ';' and ',' separate pieces; empty pieces are skipped, and pieces beyond the column count
// are dropped. A line with no pieces is no row, while one with too few stops the reading, so "3;4"
// after the lone "7" is not taken. A line may have 4096 characters; with 4097 reading stops, and
// the rows before it are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LUTFileReaderCases,
    ::testing::Values(
        ReaderCase{"Pairs", 2, 256, "0;0\n128,200\n255;255\n", LUTFileReader::sReading, {"0", "128", "255"},
                   {"0", "200", "255"}},
        ReaderCase{"EmptyPiecesAndExtraPieces", 2, 256, "2;;3\n2;3;4\n;\n\n", LUTFileReader::sReading, {"2", "2"},
                   {"3", "3"}},
        ReaderCase{"LastLineWithoutFeed", 1, 256, "1\n2", LUTFileReader::sReading, {"1", "2"}, {}},
        ReaderCase{"RowLimit", 1, 2, "1\n2\n3\n", LUTFileReader::sFull, {"1", "2"}, {}},
        ReaderCase{"LonePieceIsStrange", 2, 256, "1;2\n7\n3;4\n", LUTFileReader::sNotEnoughData, {"1"}, {"2"}},
        ReaderCase{"LongLineIsStrange", 1, 256, "1\n" + std::string(4097, '5') + "\n2\n",
                   LUTFileReader::sLineTooLong, {"1"}, {}},
        ReaderCase{"LineOfTheLongestLength", 1, 256, std::string(4096, '5') + "\n", LUTFileReader::sReading,
                   {std::string(4096, '5')}, {}},
        ReaderCase{"NoLineFeedAtAll", 1, 256, std::string(5000, '1'), LUTFileReader::sLineTooLong, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LUTFileReader, KeepsTheStrangeLine)
{
    LUTFileReader reader(2, 10);
    const std::string content = "1;1\n7\r\n";
    reader.Feed(content.data(), content.size());
    EXPECT_TRUE(reader.IsStrange());
    // The carriage return stays part of the line, and EscapeForLog turns it into the four visible
    // characters \x0d.
    EXPECT_EQ(reader.GetStrangeLine(), "7\r");
    EXPECT_EQ(EscapeForLog(reader.GetStrangeLine()), "7\\x0d");
}

} // namespace
} // namespace zv::test
