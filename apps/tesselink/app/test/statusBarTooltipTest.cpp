/*
 * Checks the wording of the status bar's tooltip and the rate at which it may be shown. The text
 * cases compare statusBarTooltipText() for one field and for several, and both texts must end in
 * the same hint on switching the tooltip off. The throttle case hands StatusBarTooltipThrottle
 * made-up times in microseconds, so it runs without waiting.
 */
#include "statusBarTooltip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* const kSwitchOffHint =
    "\n\nYou can switch this tooltip on and off by navigating into 'Settings -> Options' and configuring 'Display "
    "Status Bar Tooltip'!";

TEST(StatusBarTooltip, ASingleFieldPromisesTheFieldsOfAnOpenedDevice)
{
    EXPECT_EQ(statusBarTooltipText(true), wxString("Once you have opened a device this tool-tip will contain "
                                                   "additional information about the individual fields of the status "
                                                   "bar.") +
                                              kSwitchOffHint);
}

TEST(StatusBarTooltip, TheFieldsAreExplainedInTheirOrderAsTheUsageGuideDoes)
{
    const wxString text = statusBarTooltipText(false);
    EXPECT_TRUE(text.StartsWith("- FPS: The current frame rate as a slow running average.")) << text;
    EXPECT_TRUE(text.EndsWith("- (x,y): The value of the pixel of the current coordinates when moving over the image "
                              "with the mouse pointer" +
                              wxString(kSwitchOffHint)))
        << text;
    // Each search starts one character past the previous hit, so a field that stands too early in
    // the text is not found and fails the case. The line break before the later names ties them to
    // the start of a line.
    size_t from = 0;
    for (const char* field :
         {"- FPS: ", "\n- Display Frame Rate: ", "\n- MB/s: ", "\n- Frames: ", "\n- Errors: ", "\n- Timeouts: ",
          "\n- Aborted: ", "\n- Lost: ", "\n- Incomplete: ", "\n- Image: ", "\n- (x,y): "}) {
        const size_t at = text.find(field, from);
        ASSERT_NE(at, wxString::npos) << field << " after " << from;
        from = at + 1;
    }
}

TEST(StatusBarTooltip, ShowsAtMostOncePerFiveAndAHalfSeconds)
{
    StatusBarTooltipThrottle throttle;
    constexpr int64_t kStartUs = 1'000'000;
    EXPECT_TRUE(throttle.takeTurn(kStartUs));
    // One microsecond short of the 5.5 s is refused, the full 5,500,000 us is granted.
    EXPECT_FALSE(throttle.takeTurn(kStartUs + 5'499'999));
    // A refused turn does not count as shown.
    EXPECT_TRUE(throttle.takeTurn(kStartUs + 5'500'000));
    // The second granted turn starts a new interval: 6.5 s after the first turn, but just 1 s
    // after the second, is refused.
    EXPECT_FALSE(throttle.takeTurn(kStartUs + 5'500'000 + 1'000'000));
}

} // namespace
