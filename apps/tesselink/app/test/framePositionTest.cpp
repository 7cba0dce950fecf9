/*
 * Checks how a stored window rectangle is fitted to the screens that exist now. Rows of stored and
 * expected rectangles run through correctedFramePosition with a default rectangle, a minimum size
 * and two screens side by side; a second test passes no screens.
 */
#include "framePosition.h"

#include <gtest/gtest.h>

TEST(FramePosition, CorrectionOnTheScreens)
{
    const wxRect kDefault(0, 0, 150, 100);
    const wxSize kMinimum(100, 66);
    const std::vector<wxRect> kScreens = {wxRect(0, 0, 1280, 1024), wxRect(1280, 0, 800, 600)};
    struct FramePositionCase
    {
        const char* what;
        wxRect stored;
        wxRect expected;
    };
    // At least 100 pixels must remain to the right and below: x 1180 leaves 1280 - 1180 = 100 and
    // stays, while x 1981 on the second screen leaves 99 and moves to that screen's left edge,
    // 1280. Each axis is corrected by itself. A size below the minimum or above its screen is
    // replaced as a whole, so height 65 also turns width 300 into 150.
    const FramePositionCase cases[] = {
        {"on the first screen", {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"on the second screen", {1300, 10, 300, 200}, {1300, 10, 300, 200}},
        {"outside every screen", {5000, 5000, 300, 200}, {0, 0, 300, 200}},
        {"far left", {-1000000000, 10, 300, 200}, {0, 0, 300, 200}},
        {"near the right edge", {1280 - 50, 10, 300, 200}, {0, 10, 300, 200}},
        {"near the bottom edge", {10, 1024 - 50, 300, 200}, {10, 0, 300, 200}},
        {"near the second screen's right edge", {2080 - 99, 600 - 99, 300, 200}, {1280, 0, 300, 200}},
        {"just before the margin", {1280 - 100, 1024 - 100, 300, 200}, {1180, 924, 300, 200}},
        {"width 0", {10, 20, 0, 200}, {10, 20, 150, 100}},
        {"below the minimum height", {10, 20, 300, 65}, {10, 20, 150, 100}},
        {"negative height", {10, 20, 300, -1000000000}, {10, 20, 150, 100}},
        {"wider than its screen", {1300, 10, 801, 200}, {1300, 10, 150, 100}},
        {"higher than the first screen outside every screen", {9000, 9000, 300, 1025}, {0, 0, 150, 100}},
        {"the minimum", {10, 20, 100, 66}, {10, 20, 100, 66}},
    };
    for (const FramePositionCase& c : cases)
        EXPECT_EQ(correctedFramePosition(c.stored, kDefault, kMinimum, kScreens), c.expected) << c.what;
}

TEST(FramePosition, WithoutScreensOnlyTheMinimumHolds)
{
    // With no screen there is no upper limit, so 5000x4000 stays, but the position becomes 0, 0.
    EXPECT_EQ(correctedFramePosition({10, 20, 5000, 4000}, {0, 0, 150, 100}, {1, 1}, {}), wxRect(0, 0, 5000, 4000));
    EXPECT_EQ(correctedFramePosition({10, 20, 0, 4000}, {0, 0, 150, 100}, {1, 1}, {}), wxRect(0, 0, 150, 100));
}
