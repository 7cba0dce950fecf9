/*
 * Checks the routines that shift, narrow, copy or spread monochrome samples of 16 and 32 bits.
 * Most tests fill m_source with identical rows, call one routine and compare a row of the result
 * with values worked out by hand. Mono16ToMono16 works in place and Mono16ToMono8 also shifts its
 * source, so the tests look at the source as well as the destination. Refused calls are checked
 * for their exact error text and for leaving samples and pixel format as they were. The last test
 * compares one thread with all of them.
 */
#include "driverframework/CFltFormatConvert.h"

#include "base/Exceptions.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Samples = std::vector<uint16_t>;

// Layouts of 16- and 32-bit samples filled row by row.
class FormatConvertDepthTest : public FormatConvertLayoutsTest
{
protected:
    // The text of the EImageProcessing that call throws, with its code; empty when it throws none.
    template <typename F> static std::string failureOf(F&& call)
    {
        // Only EImageProcessing is turned into text; another exception type leaves this helper and
        // fails the test. As the callers compare with a full message, the empty result of a call
        // that did not throw fails too.
        try {
            call();
        } catch (const EImageProcessing& e) {
            return e.getErrorString();
        }
        return {};
    }
};

// ---- Mono16ToMono16 ----

struct ShiftCase
{
    const char* name;
    // Positive shifts left, negative shifts right, and 0 changes only the pixel format.
    int32_t shift;
    uint16_t before;
    uint16_t after;
};

class Mono16Shift : public FormatConvertDepthTest, public ::testing::WithParamInterface<ShiftCase>
{
};

TEST_P(Mono16Shift, ShiftsEverySampleAndRelabels)
{
    const ShiftCase& c = GetParam();
    makeRows(m_source, ibpfMono10, Samples{c.before, 1, c.before});
    // Works in place on 3 x 2 samples and gives the layout the new pixel format.
    CFltFormatConvert::Mono16ToMono16(m_source, 3, 2, c.shift, ibpfMono16);
    EXPECT_EQ(m_source.GetPixelFormat(), ibpfMono16);
    for (uint32_t y = 0; y < 2; ++y) {
        // The middle sample is 1, which shows where a single bit goes: a left shift by 6 makes it
        // 64, a right shift by 2 drops it to 0.
        EXPECT_EQ(rowSamples(m_source, y, 3), (Samples{c.after, static_cast<uint16_t>(c.shift >= 0 ? 1 << c.shift : 0),
                                                       c.after}));
    }
}

// Bits pushed out at either end are lost. 1000 << 6 = 64000 still fits 16 bits, but 0x1FF << 8 =
// 0x1FF00 keeps only 0xFF00; to the right, 1023 >> 2 = 255 and 0xABCD >> 8 = 0xAB.
INSTANTIATE_TEST_SUITE_P(Shifts, Mono16Shift,
                         ::testing::Values(ShiftCase{"ZeroOnlyRelabels", 0, 1000, 1000},
                                           ShiftCase{"LeftBy6", 6, 1000, 64000},
                                           ShiftCase{"RightBy2", -2, 1023, 255},
                                           // Left shifts do not saturate: the top bit is lost.
                                           ShiftCase{"LeftDropsTopBit", 1, 0xFFFF, 0xFFFE},
                                           ShiftCase{"LeftBy8", 8, 0x1FF, 0xFF00},
                                           ShiftCase{"RightBy8", -8, 0xABCD, 0xAB}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertDepthTest, Mono16ShiftOutsideRangeThrowsAndChangesNothing)
{
    // 9 and -9 are the first values outside the range on each side; 100 and -100 lie far outside.
    for (const int32_t shift : {9, -9, 100, -100}) {
        makeRows(m_source, ibpfMono12, Samples{1000, 4095});
        EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono16ToMono16(m_source, 2, 2, shift, ibpfMono16); }),
                  "'Mono16ToMono16' raised an internal exception (errorCode: -1, additional information: : Invalid "
                  "shift value: " +
                      std::to_string(shift) + ", valid range: -8 ... 8)");
        // The format must stay Mono12 too: a new label on unshifted samples would misstate their
        // depth.
        EXPECT_EQ(m_source.GetPixelFormat(), ibpfMono12);
        EXPECT_EQ(rowSamples(m_source, 1, 2), (Samples{1000, 4095}));
        // Released in each pass because makeRows sets the source up again for the next shift.
        m_source.ReleaseBuffer();
    }
}

TEST_F(FormatConvertDepthTest, Mono16ShiftWithoutBufferFailsAfterTheLoop)
{
    // Large enough for several parts on several threads: the failure of each is carried out of the loop.
    m_source.Allocate(ibpfMono12, 1024, 256);
    // -8 is the IPP status for a null pointer. It arises inside the parallel loop, which an
    // exception must not leave, so the routine can throw only once the loop has ended.
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono16ToMono16(m_source, 1024, 256, 4, ibpfMono16); }),
              "'Mono16ToMono16' raised an internal exception (errorCode: -8, additional information: "
              "(ippiLShiftC_16u_C1IR))");
    // The new pixel format is set only after the shift has succeeded.
    EXPECT_EQ(m_source.GetPixelFormat(), ibpfMono12);
    // A negative shift takes the other primitive, and the message names the one that failed.
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono16ToMono16(m_source, 4, 2, -4, ibpfMono8); }),
              "'Mono16ToMono16' raised an internal exception (errorCode: -8, additional information: "
              "(ippiRShiftC_16u_C1IR))");
}

TEST_F(FormatConvertDepthTest, SizesBeyondTheLayoutThrowAndChangeNothing)
{
    // Two samples in each of two rows: the calls below ask for one column too many, then one row
    // too many.
    makeRows(m_source, ibpfMono12, Samples{1, 2});
    EXPECT_THROW(CFltFormatConvert::Mono16ToMono16(m_source, 3, 2, 2, ibpfMono14), EImageProcessing);
    EXPECT_THROW(CFltFormatConvert::Mono16ToMono16(m_source, 2, 3, 2, ibpfMono14), EImageProcessing);
    // Here the source is large enough and the destination is one column short.
    makeImage(m_destination, ibpfMono8, 1, 2);
    EXPECT_THROW(CFltFormatConvert::Mono16ToMono8(m_source, m_destination, 2, 2, 2), EImageProcessing);
    // This matters for Mono16ToMono8 as well, since it shifts the source in place: the sizes have
    // to be checked before that shift.
    EXPECT_EQ(rowSamples(m_source, 1, 2), (Samples{1, 2}));
    EXPECT_EQ(m_source.GetPixelFormat(), ibpfMono12);
}

// ---- Mono16ToMono8 ----

TEST_F(FormatConvertDepthTest, Mono16ToMono8ShiftsTheSourceAndKeepsTheLowByte)
{
    // Shifted right by 2, 1023 gives 255, 4 gives 1 and 0x3FC (1020) gives 255, so the 10-bit
    // range just fills a byte.
    makeRows(m_source, ibpfMono10, Samples{1023, 4, 0x3FC});
    makeImage(m_destination, ibpfMono8, 3, 2);
    CFltFormatConvert::Mono16ToMono8(m_source, m_destination, 3, 2, 2);
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(rowBytes(m_destination, y, 3), (std::vector<uint8_t>{255, 1, 255}));
        // The source is changed by the call: it now holds the shifted samples, and a caller cannot
        // use it as the original image any more.
        EXPECT_EQ(rowSamples(m_source, y, 3), (Samples{255, 1, 255}));
    }
    m_destination.ReleaseBuffer();
    // Narrowing keeps the low 8 bits of what is wider.
    makeRows(m_source, ibpfMono16, Samples{0x1234, 0xFFFF});
    makeImage(m_destination, ibpfMono8, 2, 2);
    // With shift 0 nothing is scaled or limited: 0x1234 becomes 0x34, not 255.
    CFltFormatConvert::Mono16ToMono8(m_source, m_destination, 2, 2, 0);
    EXPECT_EQ(rowBytes(m_destination, 1, 2), (std::vector<uint8_t>{0x34, 0xFF}));
}

TEST_F(FormatConvertDepthTest, Mono16ToMono8RefusesShiftsOutsideZeroToEight)
{
    makeRows(m_source, ibpfMono16, Samples{1000, 2000});
    makeImage(m_destination, ibpfMono8, 2, 2);
    // -1 is refused here although Mono16ToMono16 accepts negative values; this shift is an amount
    // to the right, so 2 means >> 2.
    for (const int32_t shift : {9, -1}) {
        EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono16ToMono8(m_source, m_destination, 2, 2, shift); }),
                  "'Mono16ToMono8' raised an internal exception (errorCode: -1, additional information: Invalid shift "
                  "value: " +
                      std::to_string(shift) + ", valid range: 0 ... 8)");
    }
    EXPECT_EQ(rowSamples(m_source, 1, 2), (Samples{1000, 2000}));
    EXPECT_EQ(rowBytes(m_destination, 1, 2), (std::vector<uint8_t>{kUntouched, kUntouched}));
}

// ---- Mono32 ----

TEST_F(FormatConvertDepthTest, Mono32ToMono16KeepsTheLowSixteenBitsOfTheShiftedSample)
{
    makeRows(m_source, ibpfMono32, std::vector<uint32_t>{70000, 0xFFFFFFFF, 65535});
    makeImage(m_destination, ibpfMono16, 3, 2);
    CFltFormatConvert::Mono32ToMono16(m_source, m_destination, 3, 2, 0);
    // The sample wraps and is not limited: 70000 - 65536 = 4464.
    EXPECT_EQ(rowSamples(m_destination, 1, 3), (Samples{4464, 0xFFFF, 65535}));
    CFltFormatConvert::Mono32ToMono16(m_source, m_destination, 3, 2, 4);
    // The shift is applied to the full 32 bits before narrowing: 70000 >> 4 = 4375, while
    // narrowing first would give 4464 >> 4 = 279. The numbers also show that the earlier call left
    // the source unshifted.
    EXPECT_EQ(rowSamples(m_destination, 0, 3), (Samples{4375, 0xFFFF, 4095}));
    // The largest shift allowed leaves just the top bit, which is set only in 0xFFFFFFFF.
    CFltFormatConvert::Mono32ToMono16(m_source, m_destination, 3, 2, 31);
    EXPECT_EQ(rowSamples(m_destination, 1, 3), (Samples{0, 1, 0}));
}

TEST_F(FormatConvertDepthTest, Mono32ToMono16RefusesShiftsOutsideTheWord)
{
    makeRows(m_source, ibpfMono32, std::vector<uint32_t>{70000});
    makeImage(m_destination, ibpfMono16, 1, 2);
    // 32 is the first shift as wide as the sample, which C++ leaves undefined, so it has to be
    // refused before any sample is shifted.
    for (const int32_t shift : {-1, 32, -100}) {
        EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono32ToMono16(m_source, m_destination, 1, 2, shift); }),
                  "'Mono32ToMono16' raised an internal exception (errorCode: -1, additional information: Invalid "
                  "shift value: " +
                      std::to_string(shift) + ", valid range: 0 ... 31)");
    }
    EXPECT_EQ(rowBytes(m_destination, 1, 2), (std::vector<uint8_t>{kUntouched, kUntouched}));
}

TEST_F(FormatConvertDepthTest, Mono32ToMono32CopiesEveryRowWithItsOwnPitches)
{
    // 0xDEADBEEF needs all 32 bits, so a copy that narrowed the samples would show.
    const std::vector<uint32_t> row{1, 0xDEADBEEF, 70000};
    makeRows(m_source, ibpfMono32, row, 3);
    // A destination row wider than the copied samples keeps its tail.
    makeImage(m_destination, ibpfMono32, 4, 3);
    CFltFormatConvert::Mono32ToMono32(m_source, m_destination, 3, 3);
    for (uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(rowWords(m_destination, y, 3), row);
        // Three samples of four bytes fill bytes 0 ... 11, so byte 12 is the first one the copy
        // must not reach.
        EXPECT_EQ(rowBytes(m_destination, y, 16)[12], kUntouched);
    }
}

TEST_F(FormatConvertDepthTest, Mono32RoutinesCheckBuffersAndSizes)
{
    makeRows(m_source, ibpfMono32, std::vector<uint32_t>{1, 2});
    CImageLayout2D noBuffer(ibpfMono16);
    // Allocate sets the size but attaches no memory, so it is the pointer check that fails and not
    // the size check.
    noBuffer.Allocate(ibpfMono16, 2, 2);
    const std::string nullText = "raised an internal exception (additional information: Either source or "
                                 "destination pointer is null)";
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono32ToMono16(m_source, noBuffer, 2, 2, 0); }),
              "'Mono32ToMono16' " + nullText);
    // The same layout now stands in as the source, so both sides of the null check are covered.
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::Mono32ToMono32(noBuffer, m_source, 2, 2); }),
              "'Mono32ToMono32' " + nullText);
    makeImage(m_destination, ibpfMono16, 2, 2);
    EXPECT_THROW(CFltFormatConvert::Mono32ToMono16(m_source, m_destination, 3, 2, 0), EImageProcessing);
    EXPECT_THROW(CFltFormatConvert::Mono32ToMono16(m_source, m_destination, 2, 3, 0), EImageProcessing);
    // Sizes are signed, so a negative width has to be caught before it is used as a length.
    EXPECT_THROW(CFltFormatConvert::Mono32ToMono16(m_source, m_destination, -1, 2, 0), EImageProcessing);
    // A 16-bit destination is too narrow for 32-bit samples.
    EXPECT_THROW(CFltFormatConvert::Mono32ToMono32(m_source, m_destination, 2, 2), EImageProcessing);
}

// ---- Spreads ----

TEST_F(FormatConvertDepthTest, Mono16ToRGB16PackedRepeatsTheSample)
{
    makeRows(m_source, ibpfMono12, Samples{4095, 7});
    makeImage(m_destination, ibpfRGB121212Packed, 2, 2);
    // The conversion takes no size of its own, so the region has to be set on the filter before
    // the call.
    m_pFilter->SetRegionSize(2, 2);
    m_pFilter->Mono16ToRGB16Packed(m_source, m_destination);
    EXPECT_EQ(rowSamples(m_destination, 1, 6), (Samples{4095, 4095, 4095, 7, 7, 7}));
}

struct YUV422Case
{
    const char* name;
    TImageBufferPixelFormat source;
    // True puts luma before chroma in each pair, false puts chroma first.
    bool yuyv;
    Samples row;
};

class MonoToYUV422 : public FormatConvertDepthTest, public ::testing::WithParamInterface<YUV422Case>
{
};

TEST_P(MonoToYUV422, GivesNeutralChromaOfTheSourceDepth)
{
    // An odd width: each pixel gets a luma and a chroma sample, so the last one needs no partner
    // and three pixels make six samples.
    makeRows(m_source, GetParam().source, Samples{700, 9, 1});
    // The destination is a 10-bit format in each case, so the chroma of 2048 or 32768 can only
    // come from the depth of the source.
    makeImage(m_destination, ibpfYUV422_10Packed, 3, 2);
    CFltFormatConvert::MonoToYUV422Packed(m_source, m_destination, GetParam().yuyv);
    EXPECT_EQ(rowSamples(m_destination, 1, 6), GetParam().row);
}

// Neutral chroma is half the range, 1 << (depth - 1): 512 for 10 bits, 2048 for 12 and 32768 for
// 16. Luma is copied unscaled.
INSTANTIATE_TEST_SUITE_P(Depths, MonoToYUV422,
                         ::testing::Values(YUV422Case{"Mono12YUYV", ibpfMono12, true, {700, 2048, 9, 2048, 1, 2048}},
                                           YUV422Case{"Mono12UYVY", ibpfMono12, false, {2048, 700, 2048, 9, 2048, 1}},
                                           YUV422Case{"Mono10YUYV", ibpfMono10, true, {700, 512, 9, 512, 1, 512}},
                                           YUV422Case{"Mono10UYVY", ibpfMono10, false, {512, 700, 512, 9, 512, 1}},
                                           YUV422Case{"Mono16YUYV", ibpfMono16, true, {700, 32768, 9, 32768, 1, 32768}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertDepthTest, MonoToYUV422PackedChecksDepthAndBuffers)
{
    CImageLayout2D noBuffer(ibpfYUV422_10Packed);
    noBuffer.Allocate(ibpfYUV422_10Packed, 2, 2);
    makeRows(m_source, ibpfMono10, Samples{1, 2});
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::MonoToYUV422Packed(m_source, noBuffer, true); }),
              "'MonoToYUV422Packed' raised an internal exception (additional information: Either source or "
              "destination pointer is null)");
    // A raw source has no channel depth to centre the chroma on.
    m_source.SetPixelFormat(ibpfRaw);
    // noBuffer still has no memory, yet the depth error is expected, so the depth is looked up
    // before the pointers are checked.
    EXPECT_THROW(CFltFormatConvert::MonoToYUV422Packed(m_source, noBuffer, true), std::invalid_argument);
}

TEST_F(FormatConvertDepthTest, Mono16ToYUV444PackedPlacesLumaAndChroma)
{
    makeRows(m_source, ibpfMono10, Samples{700, 3});
    makeImage(m_destination, ibpfYUV444_UYV_10Packed, 2, 2);
    // The entries are the places of Y, U and V within a pixel: Y goes to sample 1, U to 0 and V to
    // 2, so 700 is stored as 512, 700, 512.
    const int uyv[3] = {1, 0, 2};
    CFltFormatConvert::Mono16ToYUV444Packed(m_source, m_destination, uyv, 2, 2);
    EXPECT_EQ(rowSamples(m_destination, 1, 6), (Samples{512, 700, 512, 512, 3, 512}));
    // Only the label changes, not the samples: luma stays 700 while neutral chroma moves from 512
    // to 2048.
    m_source.SetPixelFormat(ibpfMono12);
    const int yuv[3] = {0, 1, 2};
    CFltFormatConvert::Mono16ToYUV444Packed(m_source, m_destination, yuv, 2, 2);
    EXPECT_EQ(rowSamples(m_destination, 0, 6), (Samples{700, 2048, 2048, 3, 2048, 2048}));
    // Index 3 lies outside a pixel of three samples and would write into the next one.
    const int bad[3] = {0, 3, 2};
    EXPECT_THROW(CFltFormatConvert::Mono16ToYUV444Packed(m_source, m_destination, bad, 2, 2), EImageProcessing);
}

// ---- Threads ----

// Over the chunk plan's parts: the same samples with one thread as with all, and as computed sample by sample.
TEST_F(FormatConvertDepthTest, ShiftsGiveTheSameSamplesOnOneAndOnAllThreads)
{
    // Both sizes are odd, so the image does not divide evenly among an even number of parts.
    constexpr uint32_t kWidth = 1001;
    constexpr uint32_t kHeight = 331;
    std::mt19937 random(11);
    Samples noise(kWidth);
    for (uint16_t& sample : noise) {
        sample = static_cast<uint16_t>(random());
    }
    const auto run = [&](int threadCount) {
        // The caller's thread count is kept and set again below, so that run leaves no trace in
        // later tests.
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threadCount);
        makeRows(m_source, ibpfMono16, noise, kHeight);
        makeImage(m_destination, ibpfMono8, kWidth, kHeight);
        // Three shifts in a row, right by 3, left by 5 and right by 7, each working on the samples
        // the one before left in m_source.
        CFltFormatConvert::Mono16ToMono16(m_source, kWidth, kHeight, -3, ibpfMono16);
        CFltFormatConvert::Mono16ToMono16(m_source, kWidth, kHeight, 5, ibpfMono16);
        CFltFormatConvert::Mono16ToMono8(m_source, m_destination, kWidth, kHeight, 7);
        omp_set_num_threads(previous);
        // The bytes are copied out before the buffers are released, so the two results can be
        // compared later.
        std::vector<uint8_t> bytes(data(m_destination), data(m_destination) + m_destination.GetImageSize());
        m_source.ReleaseBuffer();
        m_destination.ReleaseBuffer();
        return bytes;
    };
    const std::vector<uint8_t> single = run(1);
    // Stops here on a difference; the loop below then needs to check only the single-threaded
    // result.
    ASSERT_EQ(run(omp_get_num_procs()), single);
    const uint32_t pitch = kWidth; // Mono8 rows are not padded.
    // All rows start out equal, so the first, a middle and the last row stand for the rest.
    for (const uint32_t y : {0U, 170U, kHeight - 1}) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Repeats the three shifts on one sample, cutting to 16 bits after the left shift as
            // the image does: 0x1234 becomes 0x246, then 0x48C0, then 0x91.
            const auto expected = static_cast<uint8_t>(static_cast<uint16_t>((noise[x] >> 3) << 5) >> 7);
            ASSERT_EQ(single[y * pitch + x], expected) << x << "," << y;
        }
    }
}

} // namespace
} // namespace zv::test
