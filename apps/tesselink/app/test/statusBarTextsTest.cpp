/*
 * Checks the texts of the status bar by exact comparison: the four statistics fields, the line
 * about the image and the name of a loaded file. Statistics go in as a pointer to a structure and
 * come back as an array of four strings, whose order the tests fix.
 */
#include "statusBarTexts.h"

#include "quandor/quandor.h"

#include <gtest/gtest.h>

// A null pointer is a valid argument and means that there are no statistics.
TEST(StatusBarTexts, WithoutStatisticsEveryFieldShowsItsDash)
{
    const std::array<wxString, 4> texts = statusBarStatisticsTexts(nullptr);
    EXPECT_EQ(texts[0], "FPS: -, Display Frame Rate: -");
    EXPECT_EQ(texts[1], "-");
    EXPECT_EQ(texts[2], "Frames: -");
    EXPECT_EQ(texts[3], "Errors: -, Timeouts: -, Aborted: -, Lost: -, Incomplete: -");
}

TEST(StatusBarTexts, StatisticsFillTheirFieldsInOrder)
{
    StatusBarStatistics s;
    s.framesPerSecond = 30.;
    // The display rate is this percentage of the frame rate: 50 % of 30 gives 15.0.
    s.displayPercentage = 50.;
    // Divided by 1000, not 1024: 12345 kB/s becomes 12.345 and is shown as 12.35 MB/s.
    s.bandwidthConsumed_kBps = 12345.;
    s.frameCount = 7;
    s.errorCount = 1;
    s.timedOutRequestsCount = 2;
    s.abortedRequestsCount = 3;
    s.lostImagesCount = 4;
    s.framesIncompleteCount = 5;
    const std::array<wxString, 4> texts = statusBarStatisticsTexts(&s);
    EXPECT_EQ(texts[0], "FPS: 30.00, Display Frame Rate: 15.0");
    EXPECT_EQ(texts[1], "12.35 MB/s");
    EXPECT_EQ(texts[2], "Frames: 7");
    EXPECT_EQ(texts[3], "Errors: 1 Timeouts: 2 Aborted: 3 Lost: 4 Incomplete: 5");
}

TEST(StatusBarTexts, BandwidthAndFrameBufferUsage)
{
    struct BandwidthCase
    {
        std::optional<double> bandwidth;
        std::optional<std::pair<double, double>> usage;
        const char* expected;
    };
    // The usage pair is the used amount and the capacity, so 3 of 4 gives 75 %. Capacities of 0
    // and 0.5 give 0 %, which also avoids a division by zero.
    const BandwidthCase cases[] = {
        {std::nullopt, std::nullopt, "-"},
        // Without the bandwidth property the usage has no place either.
        {std::nullopt, std::make_pair(3., 4.), "-"},
        {12345., std::nullopt, "12.35 MB/s"},
        {0., std::make_pair(3., 4.), "0.00 MB/s, Frame Buffer Usage: 75.00%"},
        {1000., std::make_pair(5., 0.), "1.00 MB/s, Frame Buffer Usage: 0.00%"},
        {1000., std::make_pair(5., 0.5), "1.00 MB/s, Frame Buffer Usage: 0.00%"},
    };
    for (const BandwidthCase& c : cases) {
        // New statistics for each case, so no value is carried over from the case before.
        StatusBarStatistics s;
        s.bandwidthConsumed_kBps = c.bandwidth;
        s.frameBufferUsage = c.usage;
        EXPECT_EQ(statusBarStatisticsTexts(&s)[1], c.expected);
    }
}

TEST(StatusBarTexts, ImageLineNotesTheFormatsTheDisplayConverts)
{
    struct ImageLineCase
    {
        int format;
        const char* name;
        const char* expected;
    };
    // The note depends on the name as well as the format: Mono16 gets it under its own name but
    // not under "unknown". Raw, Mono8 and RGBx888Packed go without it.
    const ImageLineCase cases[] = {
        {ibpfRaw, "Raw", "Image: 640x480, Raw"},
        {ibpfMono8, "Mono8", "Image: 640x480, Mono8"},
        {ibpfRGBx888Packed, "RGBx888Packed", "Image: 640x480, RGBx888Packed"},
        {ibpfMono16, "Mono16", "Image: 640x480, Mono16(slow display: Conversion needed)"},
        {ibpfMono16, "unknown", "Image: 640x480, unknown"},
        {ibpfYUV422Packed, "YUV422Packed", "Image: 640x480, YUV422Packed(slow display: Conversion needed)"},
        {ibpfRGB888Planar, "RGB888Planar", "Image: 640x480, RGB888Planar(slow display: Conversion needed)"},
    };
    for (const ImageLineCase& c : cases)
        EXPECT_EQ(statusBarImageLine(640, 480, c.format, c.name), c.expected) << c.name;
}

TEST(StatusBarTexts, ImageFileNamesThePath)
{
    // The path is copied as it is, with its space and without quotes.
    EXPECT_EQ(statusBarImageFileText("/tmp/a b.png"), "Image loaded from: /tmp/a b.png");
}
