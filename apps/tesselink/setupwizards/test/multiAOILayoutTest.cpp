// The n × n AOIs of the multi-AOI wizard and their checks.
#include "multiAOILayout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The first value is the area's own index, which appears in labels and messages and may have gaps;
// the position in the vector is separate from it.
typedef std::vector<std::pair<int64_t, AOIWizardRect>> MultiAOIAreas;

const AOIWizardRect kMultiAOISensor{0, 0, 640, 480};

TEST(MultiAOILayout, AreasOnTheDiagonalAndMergedRegionsElsewhere)
{
    // The two areas share no row and no column, so the merged regions stay clear of both and the
    // check at the end finds no overlap.
    const MultiAOIAreas areas = {{0, {10, 20, 100, 50}}, {1, {300, 200, 80, 60}}};
    const std::vector<MultiAOICell> cells = MultiAOILayout(areas, true);
    // n areas give n * n cells, here 2 * 2; area k sits at position k * (n + 1), that is at 0 and
    // 3.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_TRUE(cells[0].isArea);
    EXPECT_EQ(cells[0].areaIndex, 0);
    EXPECT_TRUE(cells[3].isArea);
    EXPECT_EQ(cells[3].areaIndex, 1);
    EXPECT_EQ(cells[3].rect.x, 300);
    // Position i + j·n: the columns of area j, the rows of area i.
    EXPECT_FALSE(cells[1].isArea);
    EXPECT_EQ(cells[1].rect.x, 10);
    EXPECT_EQ(cells[1].rect.width, 100);
    EXPECT_EQ(cells[1].rect.y, 200);
    EXPECT_EQ(cells[1].rect.height, 60);
    // Position 2 is i = 0, j = 1: the columns of area 1 and the rows of area 0.
    EXPECT_EQ(cells[2].rect.x, 300);
    EXPECT_EQ(cells[2].rect.y, 20);
    EXPECT_EQ(cells[0].label, "zvArea0\n(index: 0)");
    EXPECT_EQ(cells[1].label, "Merged\n(index: 1)");
    EXPECT_EQ(cells[3].label, "zvArea1\n(index: 3)");
    // Without the label flag every cell stays unlabelled, merged ones included.
    for (const MultiAOICell& cell : MultiAOILayout(areas, false))
        EXPECT_TRUE(cell.label.empty());

    MultiAOIErrorList errors;
    ValidateMultiAOILayout(areas, cells, kMultiAOISensor, errors);
    EXPECT_TRUE(errors.IsEmpty()) << "areas in different rows and columns do not overlap";
}

// The status text and the critical state are checked separately, because the newest message can be
// a mere warning while an older critical error is still listed.
struct MultiAOICheckCase
{
    const char* name;
    MultiAOIAreas areas;
    wxString status;
    bool isCritical;
};

class ValidateMultiAOILayoutCases : public ::testing::TestWithParam<MultiAOICheckCase>
{
};

TEST_P(ValidateMultiAOILayoutCases, ShowsTheNewestProblem)
{
    const MultiAOICheckCase& c = GetParam();
    MultiAOIErrorList errors;
    // The list starts empty in each case, so the status can come from this one validation alone.
    ValidateMultiAOILayout(c.areas, MultiAOILayout(c.areas, false), kMultiAOISensor, errors);
    EXPECT_EQ(errors.StatusText(), c.status);
    EXPECT_EQ(errors.HasCriticalError(), c.isCritical);
}

// OnePixelOutside ends at 400 + 241 = 641 in a sensor 640 wide. In HighestAreaOutsideShown both
// areas stick out, to 700 on the right and to 500 at the bottom, and the message names area index
// 3, not position 1. Without areas the text is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateMultiAOILayoutCases,
    ::testing::Values(MultiAOICheckCase{"OnePixelOutside",
                                        {{0, {0, 0, 100, 100}}, {1, {200, 200, 100, 100}}, {2, {400, 300, 241, 100}}},
                                        "AOI 2 does not fit into the sensor area!",
                                        true},
                      MultiAOICheckCase{"Overlapping",
                                        {{0, {0, 0, 100, 100}}, {1, {50, 50, 100, 100}}},
                                        "Overlapping AOIs will be merged by the device!",
                                        false},
                      // The overlap is checked after the sensor: its warning is shown, OK stays disabled.
                      MultiAOICheckCase{"OverlapShownBeforeASensorError",
                                        {{0, {0, 0, 100, 100}}, {1, {50, 50, 700, 100}}},
                                        "Overlapping AOIs will be merged by the device!",
                                        true},
                      MultiAOICheckCase{"HighestAreaOutsideShown",
                                        {{0, {600, 0, 100, 100}}, {3, {0, 400, 100, 100}}},
                                        "AOI 3 does not fit into the sensor area!",
                                        true},
                      MultiAOICheckCase{"NoArea", {}, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateMultiAOILayout, AFixedAreaLeavesTheList)
{
    MultiAOIAreas areas = {{0, {0, 0, 100, 100}}, {1, {200, 200, 500, 100}}};
    // The same list serves both validations, since the test is about the second one removing what
    // the first one added.
    MultiAOIErrorList errors;
    ValidateMultiAOILayout(areas, MultiAOILayout(areas, false), kMultiAOISensor, errors);
    ASSERT_TRUE(errors.HasCriticalError());
    // The right edge moves from 200 + 500 = 700 to 200 + 100 = 300, back inside the 640 columns.
    areas[1].second.width = 100;
    ValidateMultiAOILayout(areas, MultiAOILayout(areas, false), kMultiAOISensor, errors);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST(MultiAOIIntersects, NeedsASharedPixel)
{
    // The rectangles share exactly the pixel (9, 9). A rectangle starting at 10 merely touches one
    // that covers 0 to 9, so the next two do not intersect.
    EXPECT_TRUE(MultiAOIIntersects({0, 0, 10, 10}, {9, 9, 10, 10}));
    EXPECT_FALSE(MultiAOIIntersects({0, 0, 10, 10}, {10, 0, 10, 10}));
    EXPECT_FALSE(MultiAOIIntersects({0, 0, 10, 10}, {0, 10, 10, 10}));
}

} // namespace
