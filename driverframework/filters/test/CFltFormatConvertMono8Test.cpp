/*
 * Feeds 8-bit grey images to the conversion filter and compares the output with precomputed
 * samples. A table of cases goes through convert(), which is given just the destination format,
 * while the widening tests call Mono8ToMono16 directly with a chosen shift. The last two tests
 * watch the filter's neutral chroma buffer, whose capacity and count of bytes filled with 128 are
 * tracked separately and outlive a single conversion. Outputs are released after their contents
 * have been compared.
 */
#include "driverframework/CFltFormatConvert.h"

#include "base/Exceptions.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// One destination with a grey row and the bytes expected from it. A packed format has one entry in
// rows, a planar one an entry per plane, so RGBx888Planar lists four.
struct GreyCase
{
    const char* name;
    TImageBufferPixelFormat destination;
    Bytes grey;
    // Per channel entry: the bytes every row of the output starts with.
    std::vector<Bytes> rows;
};

class FromMono8 : public FormatConvertTest, public ::testing::WithParamInterface<GreyCase>
{
};

TEST_P(FromMono8, WritesEveryRow)
{
    const GreyCase& c = GetParam();
    makeGreyInput(c.grey);
    CImageLayout2D* const pOutput = convert(c.destination, m_input);
    ASSERT_EQ(pOutput->GetPixelFormat(), c.destination);
    // The image is as wide as the grey list is long, so a list of three bytes tests an unpaired
    // last pixel.
    ASSERT_EQ(pOutput->GetWidth(), c.grey.size());
    for (uint32_t y = 0; y < 2; ++y) {
        // k is both the index of the expectation and the channel handed to rowBytes. As many bytes
        // are compared as the entry lists; anything behind them in the row is not looked at.
        for (size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(rowBytes(*pOutput, y, c.rows[k].size(), static_cast<int>(k)), c.rows[k])
                << "row " << y << " entry " << k;
        }
    }
    pOutput->ReleaseBuffer();
}

// A grey value is scaled by 2^(bits - 8): 200 becomes 200 * 4 = 800 in 10 bits and 200 * 16 = 3200
// in 12 bits. Grey carries no colour, so chroma is the midpoint 128, or 128 * 4 = 512 in the
// 10-bit formats, and the RGB formats repeat the grey in each channel, the fourth one included.
INSTANTIATE_TEST_SUITE_P(
    Destinations, FromMono8,
    ::testing::Values(
        GreyCase{"Mono10", ibpfMono10, {255, 1}, {le16Bytes({1020, 4})}},
        GreyCase{"Mono12", ibpfMono12, {200}, {le16Bytes({3200})}},
        GreyCase{"Mono16", ibpfMono16, {1, 255}, {le16Bytes({256, 65280})}},
        GreyCase{"RGBx888Packed", ibpfRGBx888Packed, {200, 7}, {{200, 200, 200, 200, 7, 7, 7, 7}}},
        GreyCase{"RGB888Packed", ibpfRGB888Packed, {9, 4}, {{9, 9, 9, 4, 4, 4}}},
        GreyCase{"BGR888Packed", ibpfBGR888Packed, {9, 4}, {{9, 9, 9, 4, 4, 4}}},
        GreyCase{"RGBx888Planar", ibpfRGBx888Planar, {9, 8}, {{9, 8}, {9, 8}, {9, 8}, {9, 8}}},
        GreyCase{"RGB888Planar", ibpfRGB888Planar, {9, 8}, {{9, 8}, {9, 8}, {9, 8}}},
        GreyCase{"RGB101010Packed", ibpfRGB101010Packed, {200}, {le16Bytes({800, 800, 800})}},
        GreyCase{"RGB161616Packed", ibpfRGB161616Packed, {3}, {le16Bytes({768, 768, 768})}},
        GreyCase{"YUV422Packed", ibpfYUV422Packed, {200, 100}, {{200, 128, 100, 128}}},
        GreyCase{"YUV422_10Packed", ibpfYUV422_10Packed, {50, 60}, {le16Bytes({200, 512, 240, 512})}},
        GreyCase{"YUV422PlanarOddWidth", ibpfYUV422Planar, {10, 20, 30}, {{10, 20, 30}, {128}, {128}}},
        GreyCase{"YUV444Packed", ibpfYUV444Packed, {77}, {{77, 128, 128}}},
        GreyCase{"YUV444_UYVPacked", ibpfYUV444_UYVPacked, {77}, {{128, 77, 128}}},
        GreyCase{"YUV444_10Packed", ibpfYUV444_10Packed, {50}, {le16Bytes({200, 512, 512})}},
        GreyCase{"YUV444_UYV_10Packed", ibpfYUV444_UYV_10Packed, {50}, {le16Bytes({512, 200, 512})}},
        GreyCase{"YUV411", ibpfYUV411_UYYVYY_Packed, {10, 20, 30, 40}, {{128, 10, 20, 128, 30, 40}}},
        // The fifth grey byte has no place in the row's 7 bytes; it used to land on the next row's U.
        GreyCase{"YUV411IncompleteGroup", ibpfYUV411_UYYVYY_Packed, {1, 2, 3, 4, 5}, {{128, 1, 2, 128, 3, 4, 128}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Mono8ShiftCase
{
    const char* name;
    int32_t shift;
    bool isValid;
};

class Mono8ToMono16Shift : public FormatConvertTest, public ::testing::WithParamInterface<Mono8ShiftCase>
{
};

// The samples are widened before the shift count is checked, so a refused shift still leaves 3 and
// 255 in the destination. Code that catches the exception cannot take the destination as
// unchanged.
TEST_P(Mono8ToMono16Shift, ShiftsValidCountsAndReportsOthersAfterWidening)
{
    makeGreyInput({3, 255});
    CImageLayout2D destination(ibpfMono16);
    makeImage(destination, ibpfMono16, 2, 2);
    const int32_t shift = GetParam().shift;
    if (GetParam().isValid) {
        m_pFilter->Mono8ToMono16(m_input, destination, 2, 2, shift);
        EXPECT_EQ(rowSamples(destination, 1, 2),
                  (std::vector<uint16_t>{static_cast<uint16_t>(3 << shift), static_cast<uint16_t>(255 << shift)}));
    } else {
        // EXPECT_THROW would discard the exception, and the text with the refused shift and the
        // valid range is what is compared here.
        try {
            m_pFilter->Mono8ToMono16(m_input, destination, 2, 2, shift);
            FAIL() << "no exception";
        } catch (const EImageProcessing& e) {
            EXPECT_EQ(e.getErrorString(), "'Mono8ToMono16' raised an internal exception (errorCode: -1, additional "
                                          "information: Invalid shift value: " +
                                              std::to_string(shift) + ", valid range: 0 ... 8)");
        }
        EXPECT_EQ(rowSamples(destination, 1, 2), (std::vector<uint16_t>{3, 255}));
    }
    destination.ReleaseBuffer();
}

// Both ends of the valid range and the first value beyond each. At 8 the largest sample gives 255
// * 256 = 65280, which still fits 16 bits; at 9 it would not.
INSTANTIATE_TEST_SUITE_P(Shifts, Mono8ToMono16Shift,
                         ::testing::Values(Mono8ShiftCase{"Zero", 0, true}, Mono8ShiftCase{"Eight", 8, true},
                                           Mono8ShiftCase{"Nine", 9, false}, Mono8ShiftCase{"Negative", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertTest, Mono8ToMono16WidensEveryStripeOfALargeImage)
{
    // Many cache-sized stripes, an odd width and a last stripe of fewer rows.
    constexpr uint32_t kWidth = 1001;
    constexpr uint32_t kHeight = 301;
    makeImage(m_input, ibpfMono8, kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            // The cast wraps the pattern at 256, and adding y makes neighbouring rows differ, so a
            // stripe written one row off is noticed. Indexing with y * kWidth relies on 8-bit rows
            // without padding.
            data(m_input)[y * kWidth + x] = static_cast<uint8_t>(x * 7 + y);
        }
    }
    CImageLayout2D destination(ibpfMono14);
    makeImage(destination, ibpfMono14, kWidth, kHeight);
    // A shift of 6 takes 8 bits to 14: 255 becomes 16320, below the 14-bit limit of 16383.
    m_pFilter->Mono8ToMono16(m_input, destination, kWidth, kHeight, 6);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const std::vector<uint16_t> samples = rowSamples(destination, y, kWidth);
        for (uint32_t x = 0; x < kWidth; ++x) {
            ASSERT_EQ(samples[x], static_cast<uint8_t>(x * 7 + y) << 6) << x << "," << y;
        }
    }
    destination.ReleaseBuffer();
}

TEST_F(FormatConvertTest, NeutralChromaOfALargerImageIsFilledToo)
{
    // Grown without fill: the bytes beyond a first, small image must not count as 128 later.
    CImageLayout2D empty(ibpfYUV422Packed);
    // Reserves 65536 bytes and leaves them unfilled, so both conversions below fit the capacity
    // and no growth can trigger the filling for them.
    m_pFilter->PrepareUVMonoBuffer(64 * 1024, false, empty);
    ASSERT_EQ(m_pFilter->GetNeutralChromaCapacity(), 64u * 1024u);
    // The small image needs 128 * 8 = 1024 bytes, the second 128 * 128 = 16384. The order matters:
    // the second must extend a fill that the first has already begun.
    for (const uint32_t height : {8u, 128u}) {
        SCOPED_TRACE(height);
        makeGreyInput(std::vector<uint8_t>(64, 33), height);
        CImageLayout2D* const pOutput = convert(ibpfYUV422Packed, m_input);
        ASSERT_EQ(pOutput->GetHeight(), height);
        for (uint32_t y = 0; y < height; ++y) {
            const Bytes row = rowBytes(*pOutput, y, 128);
            // Luma sits at the even bytes and chroma at the odd ones, hence the step of two.
            for (size_t i = 0; i < row.size(); i += 2) {
                ASSERT_EQ(row[i], 33) << y << "," << i;
                ASSERT_EQ(row[i + 1], 128) << y << "," << i;
            }
        }
        pOutput->ReleaseBuffer();
    }
    // The count follows the larger image, not the 65536 bytes of capacity.
    EXPECT_EQ(m_pFilter->GetNeutralChromaFilledBytes(), 128u * 128u);
    m_pFilter->InvalidateNeutralChroma();
    EXPECT_EQ(m_pFilter->GetNeutralChromaFilledBytes(), 0u);
}

TEST_F(FormatConvertTest, PrepareUVMonoBufferRefusesSizesBeyondInt32)
{
    CImageLayout2D empty(ibpfYUV422Packed);
    // 2^31 is one more than the largest int32_t. The capacity of 0 afterwards shows that the
    // request is refused before the buffer grows.
    EXPECT_THROW(m_pFilter->PrepareUVMonoBuffer(uint64_t{1} << 31, false, empty), EImageProcessing);
    EXPECT_EQ(m_pFilter->GetNeutralChromaCapacity(), 0u);
}

} // namespace
} // namespace zv::test
