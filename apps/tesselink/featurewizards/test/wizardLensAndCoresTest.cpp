// The lens wizard's drive commands and the multi-core wizard's core diagram, without a device.
#include "wizardLensControlDrive.h"
#include "wizardMultiCoreAcquisitionCores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wizardLensAndCoresTest {
namespace {

struct DriveCase
{
    const char* name;
    long long total;
    long long maximum;
    // The expected durations in sending order; an empty list means that nothing is sent.
    std::vector<long long> commands;
};
class DriveDurationCommands : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(DriveDurationCommands, SplitsTheTotalIntoCommandsOfAtMostTheMaximum)
{
    EXPECT_EQ(driveDurationCommands(GetParam().total, GetParam().maximum), GetParam().commands);
}

// 50000 splits into twice 20000 and a rest of 10000. An exact multiple must not end with a command
// of 0, and a total of 0 gives no command at all.
INSTANTIATE_TEST_SUITE_P(Cases, DriveDurationCommands,
                         ::testing::Values(DriveCase{"EndsShorter", 50000, 20000, {20000, 20000, 10000}},
                                           DriveCase{"MultipleGivesEqualCommands", 40000, 20000, {20000, 20000}},
                                           DriveCase{"BelowTheMaximum", 300, 20000, {300}},
                                           DriveCase{"SliderAtZeroSendsNothing", 0, 20000, {}},
                                           // A maximum of 0 never ends the split.
                                           DriveCase{"MaximumZeroSendsNothing", 50000, 0, {}},
                                           DriveCase{"NegativeMaximumSendsNothing", 50000, -5, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriveDurationMaximum, IsValidFromOne)
{
    // 1 is the smallest maximum with which each command reduces the remaining total.
    EXPECT_FALSE(isValidDriveDurationMaximum(0));
    EXPECT_TRUE(isValidDriveDurationMaximum(1));
}

using S = TCoreSymbol;

struct CoresCase
{
    const char* name;
    std::uint32_t logical;
    std::uint32_t physical;
    std::uint32_t base;
    // Counted in steps of ratio from base, not in logical cores from 0.
    std::uint32_t firstIndex;
    std::uint32_t count;
    std::uint32_t ratio;
    std::vector<TCoreSymbol> symbols;
};
class ClassifyCores : public ::testing::TestWithParam<CoresCase>
{
};

TEST_P(ClassifyCores, GivesEachLogicalCoreItsSymbol)
{
    const CoresCase& c = GetParam();
    const CoreClassification cores = classifyCores(c.logical, c.physical, c.base, c.firstIndex, c.count);
    EXPECT_EQ(cores.ratio, c.ratio);
    EXPECT_EQ(cores.symbols, c.symbols);
}

// The ratio is logical / physical, but at least 1, which covers 0 physical cores and 2 / 4 = 0.
// The used range runs from base + firstIndex * ratio over count * ratio cores. Only multiples of
// the ratio count as physical: in BaseNotPhysical the range is 1 to 2, yet core 1 is no multiple
// of 2, so the base is BaseNotUsed and core 2 is Used. A base at or past the logical count marks
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyCores,
    ::testing::Values(
        CoresCase{"HyperThreading",
                  8,
                  4,
                  2,
                  0,
                  2,
                  2,
                  {S::NotUsed, S::Logical, S::BaseUsed, S::Logical, S::Used, S::Logical, S::NotUsed, S::Logical}},
        CoresCase{"EveryCorePhysical", 4, 4, 1, 1, 2, 1, {S::NotUsed, S::BaseNotUsed, S::Used, S::Used}},
        CoresCase{"BaseInTheUsedRange", 4, 4, 1, 0, 2, 1, {S::NotUsed, S::BaseUsed, S::Used, S::NotUsed}},
        CoresCase{
            "BaseNotBelowTheCoreCountMarksNone", 4, 4, 4, 0, 2, 1, {S::NotUsed, S::NotUsed, S::NotUsed, S::NotUsed}},
        CoresCase{"BaseNotPhysical", 4, 2, 1, 0, 1, 2, {S::NotUsed, S::BaseNotUsed, S::Used, S::Logical}},
        CoresCase{"NoPhysicalCoresCountAsRatioOne", 2, 0, 0, 0, 1, 1, {S::BaseUsed, S::NotUsed}},
        CoresCase{"MorePhysicalThanLogical", 2, 4, 0, 1, 1, 1, {S::BaseNotUsed, S::Used}},
        CoresCase{"NoLogicalCores", 0, 0, 0, 0, 1, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassifyCoresRange, FirstAndEndOfTheUsedCores)
{
    // The ratio is 8 / 4 = 2, so first is 2 + 0 * 2 = 2 and end is 2 + 2 * 2 = 6. The end is
    // exclusive: core 5 is the last one in the range.
    const CoreClassification cores = classifyCores(8, 4, 2, 0, 2);
    EXPECT_EQ(cores.first, 2u);
    EXPECT_EQ(cores.end, 6u);
}

} // namespace
} // namespace wizardLensAndCoresTest
