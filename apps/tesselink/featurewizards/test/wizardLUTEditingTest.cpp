// The LUT wizard's editing operations without a device: the gamma curve, the LUT text file, invert and the copy
// choices.
#include "wizardLUTEditing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wizardLUTEditingTest {
namespace {

// Starts from two entries of 5, so that the results also show calculateGammaLUT setting the size
// to count and replacing old contents.
std::vector<int> gammaCurve(const GammaData& data, long long inMax, long long outMax, size_t count)
{
    std::vector<int> values = {5, 5};
    calculateGammaLUT(values, data, inMax, outMax, count);
    return values;
}

// The count must not exceed the size of values, or the end iterator would lie outside the vector.
std::vector<int> firstEntries(const std::vector<int>& values, size_t count)
{
    return std::vector<int>(values.begin(), values.begin() + static_cast<long>(count));
}

struct GammaEntryCase
{
    const char* name;
    GammaData data;
    long long inMax;
    long long outMax;
    // Pairs of index and expected value; only these entries of the curve are compared.
    std::vector<std::pair<size_t, int>> entries;
};
class CalculateGammaLUT : public ::testing::TestWithParam<GammaEntryCase>
{
};

TEST_P(CalculateGammaLUT, GivesTheCurvesEntries)
{
    const GammaEntryCase& c = GetParam();
    // One entry for each input from 0 to inMax, hence the + 1.
    const std::vector<int> values = gammaCurve(c.data, c.inMax, c.outMax, static_cast<size_t>(c.inMax + 1));
    ASSERT_EQ(values.size(), static_cast<size_t>(c.inMax + 1));
    for (const auto& [index, value] : c.entries)
        EXPECT_EQ(values[index], value) << index;
}

// Results are truncated. Gamma 2 gives 128 * 128 / 255 = 64.25, so 64. With a second parameter of
// 0.5 the line is 1.5 * i - 127.5: 0 at entry 85 and 1.5, so 1, at entry 86. With 1.0 it is 2 * i
// - 255, which gives 145 at 200 and -55 at 100, raised to 0. From ten to twelve bits, entry 512 is
// 512 * 4095 / 1023 = 2049.5, so 2049.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalculateGammaLUT,
    ::testing::Values(
        GammaEntryCase{"DefaultsAreTheIdentity", GammaData{}, 255, 255, {{0, 0}, {1, 1}, {128, 128}, {255, 255}}},
        GammaEntryCase{
            "GammaTwo", GammaData{2.0, 0.0, 0, 12}, 255, 255, {{0, 0}, {16, 1}, {128, 64}, {254, 253}, {255, 255}}},
        GammaEntryCase{
            "AlphaHalf", GammaData{1.0, 0.5, 0, 12}, 255, 255, {{0, 0}, {85, 0}, {86, 1}, {128, 64}, {255, 255}}},
        GammaEntryCase{"TenBitsInTwelveBitsOut", GammaData{}, 1023, 4095, {{1, 4}, {512, 2049}, {1023, 4095}}},
        GammaEntryCase{"NegativeResultsAreZero",
                       GammaData{1.0, 1.0, 0, 12},
                       255,
                       255,
                       {{0, 0}, {100, 0}, {200, 145}, {255, 255}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalculateGammaLUTModes, LinearStartRunsStraightUpToTheThreshold)
{
    // Up to entry 12 the curve is a line to trunc(sqrt(12 / 255) * 255) = 55, with slope 55 / 12:
    // entry 2 is 9.17, so 9. From entry 13 on the power curve takes over with sqrt(13 / 255) * 255
    // = 57.6, so 57.
    const GammaData linear{0.5, 0.0, 1, 12};
    EXPECT_EQ(firstEntries(gammaCurve(linear, 255, 255, 256), 14),
              (std::vector<int>{0, 4, 9, 13, 18, 22, 27, 32, 36, 41, 45, 50, 55, 57}));
    // Mode 0 follows the power curve from the start, so entry 1 is already 15; at entry 12 both
    // modes meet at 55.
    GammaData standard = linear;
    standard.gammaMode = 0;
    EXPECT_EQ(firstEntries(gammaCurve(standard, 255, 255, 256), 14),
              (std::vector<int>{0, 15, 22, 27, 31, 35, 39, 42, 45, 47, 50, 52, 55, 57}));
    // A threshold of 0 leaves no linear part, and would be the divisor of its slope; the result
    // equals mode 0.
    GammaData thresholdZero = linear;
    thresholdZero.gammaStartThreshold = 0;
    EXPECT_EQ(gammaCurve(thresholdZero, 255, 255, 256), gammaCurve(standard, 255, 255, 256));
}

TEST(CalculateGammaLUTModes, AThresholdBeyondTheEntriesPutsEveryEntryOnTheLine)
{
    // The threshold of 400 lies above the last index, 255, so the power curve is not reached.
    // Entry 255 is 319 / 400 * 255 = 203.4, so 203.
    const GammaData linear{0.5, 0.0, 1, 400};
    const std::vector<int> values = gammaCurve(linear, 255, 255, 256);
    // k = trunc(sqrt(400 / 255) x 255) = 319, slope 319 / 400; limited to 255.
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(values[i], std::min(255, static_cast<int>(319.0 / 400.0 * static_cast<double>(i)))) << i;
}

TEST(CalculateGammaLUTModes, ResizesFirstAndLeavesAnUnknownModeAlone)
{
    // Mode 7 is not one of the modes that compute a curve, so only the resize takes effect:
    // shrinking keeps the 9s, and growing from 1 to 3 entries appends zeros.
    std::vector<int> values(300, 9);
    calculateGammaLUT(values, GammaData{1.0, 0.0, 7, 12}, 255, 255, 256);
    EXPECT_EQ(values, std::vector<int>(256, 9));
    values = {1};
    calculateGammaLUT(values, GammaData{1.0, 0.0, 7, 12}, 255, 255, 3);
    EXPECT_EQ(values, (std::vector<int>{1, 0, 0}));
}

TEST(CalculateGammaLUTModes, AOneEntryLUTTakesItsInputAsZero)
{
    // inMax 0 would divide 0 by 0: the NaN would reach the conversion to int.
    EXPECT_EQ(gammaCurve(GammaData{}, 0, 255, 1), std::vector<int>{0});
    EXPECT_EQ(gammaCurve(GammaData{2.0, 0.5, 1, 12}, 0, 255, 1), std::vector<int>{0});
    // The largest threshold is the last index, 255 for 256 entries, but not below 1, even for a
    // LUT of one or no entries.
    EXPECT_EQ(gammaStartThresholdMax(1), 1);
    EXPECT_EQ(gammaStartThresholdMax(0), 1);
    EXPECT_EQ(gammaStartThresholdMax(256), 255);
}

TEST(LUTExportText, OneDecimalValuePerLine)
{
    // The last value also ends its line, so the number of line ends equals the number of entries.
    EXPECT_EQ(lutExportText({0, 1, 2, 3}), "0\n1\n2\n3\n");
    EXPECT_EQ(lutExportText({-5, 2147483647, INT_MIN}), "-5\n2147483647\n-2147483648\n");
    EXPECT_EQ(lutExportText({}), "");
}

struct LUTImportLineCase
{
    const char* name;
    const char* line;
    int value;
};
class LUTImportLine : public ::testing::TestWithParam<LUTImportLineCase>
{
};

TEST_P(LUTImportLine, ReadsTheFirstField)
{
    EXPECT_EQ(lutImportLineValue(wxString::FromUTF8(GetParam().line)), GetParam().value);
}

// Reading stops at the first character that cannot continue an integer, so "3.9" gives 3 and "1e3"
// gives 1. A field without a leading number gives 0, which the caller cannot tell from a real 0.
// Values outside int end at its limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LUTImportLine,
    ::testing::Values(LUTImportLineCase{"FurtherFields", "17;x;y", 17}, LUTImportLineCase{"LeadingBlanks", "  42", 42},
                      LUTImportLineCase{"Negative", "-5", -5}, LUTImportLineCase{"Fraction", "3.9", 3},
                      LUTImportLineCase{"Exponent", "1e3", 1}, LUTImportLineCase{"Letters", "abc", 0},
                      LUTImportLineCase{"EmptyFirstField", ";x", 0},
                      LUTImportLineCase{"EscapedSeparator", "12\\;5", 12}, LUTImportLineCase{"EmptyLine", "", 0},
                      LUTImportLineCase{"AboveIntIsLimited", "99999999999", 2147483647},
                      LUTImportLineCase{"BelowIntIsLimited", "-99999999999", INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// Passes the size along with the pointer, so zero bytes inside the string, as in UTF-16 text, do
// not end the input.
LUTImport importOf(const std::string& bytes, size_t count)
{
    return lutImportFromText(bytes.data(), bytes.size(), count);
}

TEST(LUTImportText, NeedsAtLeastOneLinePerEntry)
{
    std::string lines;
    for (int i = 0; i < 1023; ++i)
        lines += std::to_string(i) + "\n";
    // One line short refuses the whole import: count reports the lines found and values stays
    // empty, so no partial LUT comes back.
    const LUTImport tooFew = importOf(lines, 1024);
    EXPECT_EQ(tooFew.result, LUTImport::TooFewLines);
    EXPECT_EQ(tooFew.count, 1023u);
    EXPECT_TRUE(tooFew.values.empty());
    const LUTImport empty = importOf("", 1024);
    EXPECT_EQ(empty.result, LUTImport::TooFewLines);
    EXPECT_EQ(empty.count, 0u);
    // With no entries wanted, an empty text has enough lines and counts as imported.
    const LUTImport none = importOf("", 0);
    EXPECT_EQ(none.result, LUTImport::Imported);
    EXPECT_TRUE(none.values.empty());
}

TEST(LUTImportText, IgnoresSurplusLinesAndTakesAnyLineEnd)
{
    // "\r\n" must count as one line end. Taken as two, it would add an empty line, which reads as
    // 0, and shift the later values. The two lines after the fourth are not needed, so their
    // content does not matter.
    const LUTImport import = importOf("1\r\n2\r3\n4\nnot a number\n\xff\xfe", 4);
    ASSERT_EQ(import.result, LUTImport::Imported);
    EXPECT_EQ(import.values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(importOf("7", 1).values, std::vector<int>{7}) << "a last line without its end";
}

TEST(LUTImportText, ReadsUtf16WithByteOrderMarkAsAscii)
{
    const std::string ascii = "10\r\n-20\r\n30;x\r\n";
    std::string utf16 = "\xff\xfe";
    // Builds little-endian UTF-16: for an ASCII character the low byte is the character and the
    // high byte is 0, matching the mark "\xff\xfe" in front.
    for (const char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    const LUTImport import = importOf(utf16, 3);
    ASSERT_EQ(import.result, LUTImport::Imported);
    EXPECT_EQ(import.values, importOf("10\n-20\n30;x\n", 3).values);
    EXPECT_EQ(import.values, (std::vector<int>{10, -20, 30}));
}

TEST(LUTImportText, ExportedTextReadsBack)
{
    // INT_MIN and INT_MAX lie exactly on the import's limits and must come through unchanged.
    const std::vector<int> values = {0, -1, 4095, INT_MIN, INT_MAX, 17};
    EXPECT_EQ(importOf(lutExportText(values), values.size()).values, values);
}

class LUTImportFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's name is part of the path, so the tests of this fixture do not share a
        // folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("lutImport-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    // Runs after a failed ASSERT too, so the folder and its files are removed either way.
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::filesystem::path m_folder;
};

TEST_F(LUTImportFile, RefusesAFileAboveSixteenMebibytesUnread)
{
    const std::filesystem::path path = m_folder / "large.csv";
    {
        std::ofstream file(path, std::ios::binary);
        file << "1\n";
    }
    // The stream is closed by now. Growing the file avoids writing 16 MiB, and its first line
    // would satisfy the one entry asked for, so only the size can cause the refusal.
    std::filesystem::resize_file(path, kMaxLUTImportFileBytes + 1);
    const LUTImport import = lutImportFromFile(path.string(), 1);
    EXPECT_EQ(import.result, LUTImport::TooLarge);
    // For TooLarge, count holds the file's size in bytes, not a number of lines.
    EXPECT_EQ(import.count, kMaxLUTImportFileBytes + 1);
}

TEST_F(LUTImportFile, ReadsAFileAndReportsOneThatIsMissing)
{
    const std::filesystem::path path = m_folder / "lut.csv";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << "3\n2\n1\n";
    const LUTImport import = lutImportFromFile(path.string(), 3);
    ASSERT_EQ(import.result, LUTImport::Imported);
    EXPECT_EQ(import.values, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(lutImportFromFile((m_folder / "missing.csv").string(), 3).result, LUTImport::NotOpened);
    EXPECT_EQ(lutImportFromFile(m_folder.string(), 3).result, LUTImport::NotOpened) << "a folder";
}

TEST(InvertLUT, MirrorsWithinTheRangeAndTwiceGivesTheDataBack)
{
    // Each value becomes 4095 - value without being limited to the range: 5000 gives -905.
    // Limiting it to 0 would lose the 5000 that the second call has to restore.
    std::vector<int> values = {0, 1000, 4095, 5000};
    const std::vector<int> before = values;
    invertLUT(values, 4095);
    EXPECT_EQ(values, (std::vector<int>{4095, 3095, 0, -905}));
    invertLUT(values, 4095);
    EXPECT_EQ(values, before);
}

TEST(InvertLUT, ComputesInSixtyFourBits)
{
    // 4095 - INT_MIN does not fit into int and is limited to INT_MAX, so for such a value a second
    // inversion does not give the original back.
    std::vector<int> values = {INT_MIN, INT_MAX};
    invertLUT(values, 4095);
    EXPECT_EQ(values, (std::vector<int>{INT_MAX, 4095 - INT_MAX}));
    std::vector<int> lowBits = {1};
    // The low 32 bits of 0x100000FFF are 0xFFF = 4095, and 4095 - 1 = 4094.
    invertLUT(lowBits, 0x100000FFFLL);
    EXPECT_EQ(lowBits, std::vector<int>{4094}) << "only the maximum's low 32 bits";
}

wxArrayString lutNames(std::initializer_list<const char*> names)
{
    wxArrayString array;
    for (const char* pName : names)
        array.Add(pName);
    return array;
}

TEST(LUTCopy, OffersAllFromThreeLUTsOnAndCopiesIntoTheOthers)
{
    // With two LUTs there is a single possible target, so "All" would add nothing and is not
    // offered.
    EXPECT_EQ(lutCopyChoices(lutNames({"L0", "L1"}), "L0"), lutNames({"L1"}));
    const wxArrayString four = lutNames({"L0", "L1", "L2", "L3"});
    EXPECT_EQ(lutCopyChoices(four, "L2"), lutNames({"All", "L0", "L1", "L3"}));
    // "All" stands for every name except the source, so a LUT is not copied onto itself.
    EXPECT_EQ(lutCopyTargets(four, "L2", "All"), lutNames({"L0", "L1", "L3"}));
    EXPECT_EQ(lutCopyTargets(four, "L2", "L3"), lutNames({"L3"}));
    // With only two LUTs "All" is not a collective choice, so here the text can only be the LUT of
    // that name.
    EXPECT_EQ(lutCopyTargets(lutNames({"All", "L1"}), "L1", "All"), lutNames({"All"})) << "a LUT named All";
    EXPECT_TRUE(lutCopyTargets(four, "L2", "").empty());
}

} // namespace
} // namespace wizardLUTEditingTest
