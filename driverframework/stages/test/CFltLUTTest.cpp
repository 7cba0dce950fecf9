/*
 * Checks a lookup-table filter by running it on small images in memory and comparing the samples
 * that come out. A test sets the filter's mode, fills the tables of the request's LUT data,
 * prepares the image with the fixture's helper and runs the filter, which writes its results back
 * into the same image. The tests cover which table serves which channel or Bayer site, what
 * happens past the end of a table or above the format's range, and whether image width or thread
 * count changes the outcome. Tables and filter state carry over between runs of one test, so the
 * order of the steps matters.
 */
#include "driverframework/CFltLUT.h"

#include "lutTestFixture.h"

#include "driverframework/CImageLayout2D.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace zv::test {
namespace {

// Owns the filter and one image that successive runs reuse. The mode is left to each test, since
// the fixture only switches the filter on.
class CFltLUTTest : public LUTStageTest
{
protected:
    void SetUp() override
    {
        LUTStageTest::SetUp();
        m_filter.SetEnable(true);
    }

    // Gives the image a new zeroed buffer of the wanted format. Attributes are not touched here,
    // so a test that has set a Bayer parity removes it itself before it expects plain mono
    // behaviour.
    CImageLayout2D& image(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
    {
        m_image.AttachBuffer(std::make_unique<CPoolBuffer>(0));
        m_image.Allocate(format, width, height);
        // Zeroing makes the input known: with one-entry tables the result is the entry, and
        // samples a test does not set count as 0.
        std::memset(pixels(), 0, m_image.GetImageSize());
        return m_image;
    }
    uint8_t* pixels() { return m_image.GetBuffer()->GetBufferPointer(); }
    // Meant for formats that store a sample in 16 bits. The index counts samples from the start of
    // the buffer, so rows after the first need the line pitch instead.
    uint16_t* pixels16() { return reinterpret_cast<uint16_t*>(pixels()); }
    // Tables of one entry map every sample to that entry.
    void constantTables(std::initializer_list<int32_t> values)
    {
        int n = 0;
        for (const int32_t value : values) {
            // Values go to tables 0, 1, 2 and so on in list order; tables beyond the list keep
            // what they held before.
            request().GetLUTData().tables[n++] = {value};
        }
    }
    // Runs the filter on the current image and returns its result code. The pointer check holds
    // for failing runs too: the filter hands back the image it was given, so tests read the output
    // from the same pixels.
    int32_t run()
    {
        int32_t result = -1;
        EXPECT_EQ(m_filter.Execute(nullptr, &request(), &m_image, result), &m_image);
        return result;
    }

    // Kept across the runs of a test, so a table built for one image could linger; the
    // interpolation test changes its points between two runs to catch that.
    CFltLUT m_filter;
    CImageLayout2D m_image{ibpfMono8};
};

// Table 0 holds 99, a value that appears in none of the expected results, so a filter that used
// table 0 for a colour channel would be noticed.
TEST_F(CFltLUTTest, RGBImagesTakeTablesOneToThreeByChannel)
{
    m_filter.SetLUTMode(CFltLUT::lmGamma);
    constantTables({99, 10, 20, 30});
    image(ibpfRGB888Packed, 5, 2);
    EXPECT_EQ(run(), CProcHead::srApplied);
    // Blue, green, red in memory.
    for (size_t pixel = 0; pixel < 5; ++pixel) {
        // The first byte is blue, the third channel, and so takes table 3 with its entry 30; red
        // comes last in memory and takes table 1.
        EXPECT_EQ(pixels()[3 * pixel], 30);
        EXPECT_EQ(pixels()[3 * pixel + 1], 20);
        EXPECT_EQ(pixels()[3 * pixel + 2], 10);
    }
    image(ibpfBGR888Packed, 3, 1);
    EXPECT_EQ(run(), CProcHead::srApplied);
    EXPECT_EQ((std::vector<uint8_t>(pixels(), pixels() + 3)), (std::vector<uint8_t>{10, 20, 30}));
    image(ibpfRGB888Planar, 4, 2);
    EXPECT_EQ(run(), CProcHead::srApplied);
    for (int channel = 0; channel < 3; ++channel) {
        // Channel 0 takes table 1, hence 10 * (0 + 1) = 10, and channel 2 takes table 3 and gives
        // 30. The offset locates the first sample of each plane.
        EXPECT_EQ(pixels()[m_image.GetChannelOffset(channel)], 10 * (channel + 1)) << channel;
    }
    image(ibpfYUV422Packed, 4, 1);
    EXPECT_EQ(run(), CProcHead::srApplied);
    // The bytes lie as Y U Y V, so luma takes table 1 in both places while U takes table 2 and V
    // table 3. The UYVY case below has the same assignment with the bytes swapped in pairs.
    EXPECT_EQ((std::vector<uint8_t>(pixels(), pixels() + 8)), (std::vector<uint8_t>{10, 20, 10, 30, 10, 20, 10, 30}));
    image(ibpfYUV422_UYVYPacked, 2, 1);
    EXPECT_EQ(run(), CProcHead::srApplied);
    EXPECT_EQ((std::vector<uint8_t>(pixels(), pixels() + 4)), (std::vector<uint8_t>{20, 10, 30, 10}));
    image(ibpfRGB161616Packed, 1, 1);
    EXPECT_EQ(run(), CProcHead::srApplied);
    // The channel order is that of the 8-bit packed format, but counted in 16-bit words.
    EXPECT_EQ((std::vector<uint16_t>(pixels16(), pixels16() + 3)), (std::vector<uint16_t>{30, 20, 10}));
}

TEST_F(CFltLUTTest, BayerImagesTakeAllFourTablesBySite)
{
    m_filter.SetLUTMode(CFltLUT::lmDirect);
    // G of red lines 0 -> 1, R -> 2, G of blue lines -> 3, B -> 4.
    constantTables({1, 2, 3, 4});
    // Indexed by the parity value, then by the site within the 2 x 2 cell in the order top left,
    // top right, bottom left, bottom right. The rows must therefore stay in the numeric order of
    // the parities.
    const std::vector<std::vector<uint8_t>> expected = {
        {1, 2, 4, 3}, // GR
        {2, 1, 3, 4}, // RG
        {4, 3, 1, 2}, // BG
        {3, 4, 2, 1}, // GB
    };
    for (int32_t parity = bmpGR; parity <= bmpGB; ++parity) {
        image(ibpfMono8, 4, 4);
        m_image.SetAttribute(ilaBayerMosaicParity, parity);
        EXPECT_EQ(run(), CProcHead::srApplied);
        const uint32_t pitch = m_image.GetLinePitch(0);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                // The site index is (y & 1) * 2 + (x & 1). For GR at x = 1, y = 0 that is 1, a red
                // site, which takes table 1 and gives 2.
                EXPECT_EQ(pixels()[y * pitch + x], expected[parity][(y & 1) * 2 + (x & 1)]) << parity << x << y;
            }
        }
    }
    // Without a parity: table 0 only.
    m_image.RemoveAttribute(ilaBayerMosaicParity);
    image(ibpfMono8, 2, 1);
    EXPECT_EQ(run(), CProcHead::srApplied);
    EXPECT_EQ(pixels()[1], 1);
}

TEST_F(CFltLUTTest, SamplesBeyondTheTableTakeItsLastEntryAndStayInTheFormat)
{
    m_filter.SetLUTMode(CFltLUT::lmDirect);
    std::vector<int32_t> table(256);
    for (int32_t v = 0; v < 256; ++v) {
        table[static_cast<size_t>(v)] = 255 - v;
    }
    // The 257th entry breaks the falling sequence: index 255 gives 0 but index 256 gives 256, so
    // an index limited to 255 instead of the table's last entry would show up.
    table.push_back(256);
    request().GetLUTData().tables[0] = table;
    image(ibpfMono10, 4, 1);
    const uint16_t samples[4] = {0, 255, 256, 1023};
    std::memcpy(pixels16(), samples, sizeof(samples));
    EXPECT_EQ(run(), CProcHead::srApplied);
    // Samples 0 and 255 take their own entries, 256 takes the last one, and 1023 is cut to index
    // 256 and gives 256 as well.
    EXPECT_EQ((std::vector<uint16_t>(pixels16(), pixels16() + 4)), (std::vector<uint16_t>{255, 0, 256, 256}));

    // Entries above the format's maximum are clamped; an empty table leaves its channel.
    request().GetLUTData().tables[0] = {5000};
    request().GetLUTData().tables[1].clear();
    image(ibpfMono8, 2, 1);
    EXPECT_EQ(run(), CProcHead::srApplied);
    EXPECT_EQ(pixels()[0], 255);
    image(ibpfRGB888Packed, 1, 1);
    // Byte 2 is red, which belongs to the emptied table 1, so 77 has to survive the run.
    pixels()[2] = 77;
    EXPECT_EQ(run(), CProcHead::srApplied);
    EXPECT_EQ(pixels()[2], 77);
}

TEST_F(CFltLUTTest, InterpolatedModeBuildsTheThresholdTableAtTheImageDepth)
{
    m_filter.SetLUTMode(CFltLUT::lmInterpolated);
    request().GetLUTData().samplingPoints[0] = {0, 255};
    request().GetLUTData().tables[0] = {255, 0};
    image(ibpfMono8, 3, 1);
    pixels()[1] = 254;
    pixels()[2] = 255;
    EXPECT_EQ(run(), CProcHead::srApplied);
    // The output falls from 255 to 0 between the points, yet all three samples give 255, the last
    // one included: a later, lower output does not pull the result down.
    EXPECT_EQ((std::vector<uint8_t>(pixels(), pixels() + 3)), (std::vector<uint8_t>{255, 255, 255}));
    // Changed points: built again; the point without an output is ignored, so 150 lies on the line.
    request().GetLUTData().samplingPoints[0] = {0, 100, 200};
    request().GetLUTData().tables[0] = {40, 50};
    image(ibpfMono12, 3, 1);
    const uint16_t samples[3] = {50, 150, 4095};
    std::memcpy(pixels16(), samples, sizeof(samples));
    EXPECT_EQ(run(), CProcHead::srApplied);
    // Sample 50 lies between the points 0 and 100 and gives 40, not the 45 of a straight blend.
    // Samples 150 and 4095 lie past the last point that has an output and come out unchanged.
    EXPECT_EQ((std::vector<uint16_t>(pixels16(), pixels16() + 3)), (std::vector<uint16_t>{40, 150, 4095}));
}

TEST_F(CFltLUTTest, AnyThreadCountGivesTheSameBytes)
{
    m_filter.SetLUTMode(CFltLUT::lmGamma);
    std::mt19937 random(7);
    std::vector<int32_t> table(65536);
    for (int32_t& value : table) {
        // Entries run up to 69999, so some exceed even a 16-bit sample and the clamping is
        // exercised as well. The fixed seed keeps the data the same from run to run.
        value = static_cast<int32_t>(random() % 70000);
    }
    for (int n = 0; n < 4; ++n) {
        request().GetLUTData().tables[n] = table;
    }
    for (const TImageBufferPixelFormat format : {ibpfMono16, ibpfRGB888Packed, ibpfMono8}) {
        image(format, 640, 200);
        std::vector<uint8_t> input(m_image.GetImageSize());
        for (uint8_t& byte : input) {
            byte = static_cast<uint8_t>(random());
        }
        std::vector<uint8_t> outputs[2];
        // At least two threads are asked for, so the second pass differs from the first even on a
        // single processor.
        const int threadCounts[2] = {1, std::max(2, omp_get_num_procs())};
        for (int i = 0; i < 2; ++i) {
            // The filter overwrites its input, so each pass starts from a fresh copy.
            std::memcpy(pixels(), input.data(), input.size());
            const int previous = omp_get_max_threads();
            omp_set_num_threads(threadCounts[i]);
            EXPECT_EQ(run(), CProcHead::srApplied);
            // The thread count is restored, because it would otherwise stay in force for later
            // tests.
            omp_set_num_threads(previous);
            outputs[i].assign(pixels(), pixels() + input.size());
        }
        EXPECT_EQ(outputs[0], outputs[1]) << format;
        // Equal outputs would also come from a filter that did nothing, so the result must differ
        // from the input.
        EXPECT_NE(outputs[0], input) << format;
    }
}

// Widths that are no multiple of a word's or a vector's samples, with and without a Bayer parity, against the rule
// sample by sample: out = table[min(v, length - 1)], at most the format's maximum.
TEST_F(CFltLUTTest, EverySampleFollowsTheRuleAtAnyWidth)
{
    m_filter.SetLUTMode(CFltLUT::lmDirect);
    std::mt19937 random(11);
    std::vector<int32_t> tables[4];
    for (int n = 0; n < 4; ++n) {
        // Lengths are 300, 400, 500 and 600. Samples of 8 bits stay inside each table, while
        // 10-bit samples up to 1023 can run past the end of all four. Entries up to 1199 exceed
        // the maximum of both formats.
        tables[n].resize(300 + 100 * static_cast<size_t>(n));
        for (int32_t& value : tables[n]) {
            value = static_cast<int32_t>(random() % 1200);
        }
        request().GetLUTData().tables[n] = tables[n];
    }
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono10}) {
        for (const int32_t parity : {-1, static_cast<int32_t>(bmpBG)}) {
            for (const uint32_t width : {1U, 7U, 37U, 64U, 65U, 131U}) {
                image(format, width, 3);
                m_image.RemoveAttribute(ilaBayerMosaicParity);
                if (parity >= 0) {
                    m_image.SetAttribute(ilaBayerMosaicParity, parity);
                }
                const bool isWide = format != ibpfMono8;
                const uint32_t maxValue = isWide ? 1023 : 255;
                const uint32_t pitch = m_image.GetLinePitch(0);
                // The reference copy is packed by width, while the image steps by its pitch in
                // bytes. The 10-bit branch therefore adds the pitch to the byte pointer before
                // casting.
                std::vector<uint32_t> input(static_cast<size_t>(width) * 3);
                for (uint32_t y = 0; y < 3; ++y) {
                    for (uint32_t x = 0; x < width; ++x) {
                        const uint32_t v = static_cast<uint32_t>(random() % (isWide ? 1024 : 256));
                        input[y * width + x] = v;
                        if (isWide) {
                            reinterpret_cast<uint16_t*>(pixels() + y * pitch)[x] = static_cast<uint16_t>(v);
                        } else {
                            pixels()[y * pitch + x] = static_cast<uint8_t>(v);
                        }
                    }
                }
                EXPECT_EQ(run(), CProcHead::srApplied);
                // bmpBG: B G / G R, so B 3, G of blue lines 2, G of red lines 0, R 1.
                const int sites[2][2] = {{3, 2}, {0, 1}};
                for (uint32_t y = 0; y < 3; ++y) {
                    for (uint32_t x = 0; x < width; ++x) {
                        const int n = parity < 0 ? 0 : sites[y & 1][x & 1];
                        const std::vector<int32_t>& table = tables[n];
                        const uint32_t v = input[y * width + x];
                        // For example, v = 700 in table 0 reads entry 299, and an entry of 1100
                        // there becomes 1023 in the 10-bit format.
                        const uint32_t expected = std::min<uint32_t>(
                            static_cast<uint32_t>(table[std::min<size_t>(v, table.size() - 1)]), maxValue);
                        const uint32_t actual = isWide ? reinterpret_cast<uint16_t*>(pixels() + y * pitch)[x]
                                                       : pixels()[y * pitch + x];
                        ASSERT_EQ(actual, expected) << format << " " << parity << " " << width << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Every 8-bit value in an even and an odd column, over rows long enough for the vector kernels and their tails, with
// tables of distinct bytes: one table for a mono image, the two of each row for a Bayer image.
TEST_F(CFltLUTTest, EveryByteValueTakesItsEntryInEveryColumnParity)
{
    m_filter.SetLUTMode(CFltLUT::lmDirect);
    std::mt19937 random(5);
    std::vector<int32_t> tables[4];
    for (int n = 0; n < 4; ++n) {
        tables[n].resize(256);
        for (int32_t& value : tables[n]) {
            value = static_cast<int32_t>(random() % 256);
        }
        request().GetLUTData().tables[n] = tables[n];
    }
    for (const int32_t parity : {-1, static_cast<int32_t>(bmpBG)}) {
        for (const uint32_t width : {512U, 515U, 543U}) {
            image(ibpfMono8, width, 2);
            m_image.RemoveAttribute(ilaBayerMosaicParity);
            if (parity >= 0) {
                m_image.SetAttribute(ilaBayerMosaicParity, parity);
            }
            const uint32_t pitch = m_image.GetLinePitch(0);
            // Halving x gives neighbouring even and odd columns the same value, so 512 columns
            // carry all 256 values through both. Row 1 is shifted by 97: columns 6 and 7 hold 3 in
            // row 0 and 100 in row 1.
            const auto valueAt = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x / 2 + 97 * y) % 256); };
            for (uint32_t y = 0; y < 2; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    pixels()[y * pitch + x] = valueAt(x, y);
                }
            }
            EXPECT_EQ(run(), CProcHead::srApplied);
            const int sites[2][2] = {{3, 2}, {0, 1}};
            for (uint32_t y = 0; y < 2; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    const int n = parity < 0 ? 0 : sites[y & 1][x & 1];
                    // Tables have 256 entries of at most 255, so neither the end of the table nor
                    // the clamp comes into play and the entry must appear as it is.
                    ASSERT_EQ(pixels()[y * pitch + x], tables[n][valueAt(x, y)])
                        << parity << " " << width << " " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(CFltLUTTest, UnsupportedFormatsAndMissingDataFail)
{
    image(ibpfMono32, 2, 2);
    EXPECT_EQ(run(), CProcHead::srFailed);
    // Unlike the helper, this attaches no buffer before allocating. The filter is called directly
    // because run() works on the fixture's image.
    CImageLayout2D empty(ibpfMono8);
    empty.Allocate(ibpfMono8, 2, 2);
    int32_t result = -1;
    m_filter.Execute(nullptr, &request(), &empty, result);
    EXPECT_EQ(result, CProcHead::srFailed);
}

} // namespace
} // namespace zv::test
