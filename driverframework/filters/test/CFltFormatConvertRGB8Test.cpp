#include "driverframework/CFltFormatConvert.h"

#include "formatConvertFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Routine = std::function<void(CFltFormatConvert&, const CImageLayout2D&, CImageLayout2D&)>;

// Channel entries of a layout as the tests address them: planes of planar colour formats, else bytes of a pixel.
bool isMultiPlane(const CImageLayout2D& layout)
{
    return layout.GetChannelEntryCount() > 1 && IsPlanarFormat(layout.GetPixelFormat());
}

int entriesOf(const CImageLayout2D& layout)
{
    return isMultiPlane(layout) ? layout.GetChannelEntryCount() : layout.GetBytesPerPixel();
}

uint8_t* entryAddress(const CImageLayout2D& layout, uint32_t x, uint32_t y, int k)
{
    uint8_t* const pData = layout.GetBuffer()->GetBufferPointer();
    if (isMultiPlane(layout)) {
        return pData + layout.GetChannelOffset(k) + y * layout.GetLinePitch(k) + x;
    }
    return pData + y * layout.GetLinePitch(0) + x * static_cast<uint32_t>(layout.GetBytesPerPixel()) +
           static_cast<uint32_t>(k);
}

// Value of entry k of pixel (x, y) in the source images of the table.
uint8_t sourceValue(uint32_t x, uint32_t y, int k)
{
    return static_cast<uint8_t>(10 * (k + 1) + x + 5 * y);
}

struct ReorderCase
{
    const char* name;
    Routine routine;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
    // Per destination entry: the source entry it receives, -1 for one left as it was.
    std::vector<int> taken;
};

class RGB8Reordering : public FormatConvertTest, public ::testing::WithParamInterface<ReorderCase>
{
};

TEST_P(RGB8Reordering, MovesEveryEntryToItsPlace)
{
    const ReorderCase& c = GetParam();
    constexpr uint32_t kWidth = 3;
    constexpr uint32_t kHeight = 2;
    CImageLayout2D source(c.source);
    CImageLayout2D destination(c.destination);
    makeImage(source, c.source, kWidth, kHeight);
    makeImage(destination, c.destination, kWidth, kHeight);
    ASSERT_EQ(entriesOf(destination), static_cast<int>(c.taken.size()));
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            for (int k = 0; k < entriesOf(source); ++k) {
                *entryAddress(source, x, y, k) = sourceValue(x, y, k);
            }
        }
    }
    m_pFilter->SetRegionSize(kWidth, kHeight);
    c.routine(*m_pFilter, source, destination);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            for (int k = 0; k < entriesOf(destination); ++k) {
                const int from = c.taken[static_cast<size_t>(k)];
                EXPECT_EQ(*entryAddress(destination, x, y, k), from < 0 ? kUntouched : sourceValue(x, y, from))
                    << "pixel " << x << "," << y << " entry " << k;
            }
        }
    }
    source.ReleaseBuffer();
    destination.ReleaseBuffer();
}

INSTANTIATE_TEST_SUITE_P(Routines, RGB8Reordering,
                         ::testing::Values(ReorderCase{"BGR888PackedToRGBx888Planar",
                                                       &CFltFormatConvert::BGR888PackedToRGBx888Planar,
                                                       ibpfBGR888Packed,
                                                       ibpfRGBx888Planar,
                                                       {0, 1, 2, -1}},
                                           ReorderCase{"RGB888PackedToRGBx888Planar",
                                                       &CFltFormatConvert::RGB888PackedToRGBx888Planar,
                                                       ibpfRGB888Packed,
                                                       ibpfRGBx888Planar,
                                                       {2, 1, 0, -1}},
                                           ReorderCase{"RGB888PackedToRGB888Planar",
                                                       &CFltFormatConvert::RGB888PackedToRGBx888Planar,
                                                       ibpfRGB888Packed,
                                                       ibpfRGB888Planar,
                                                       {2, 1, 0}},
                                           ReorderCase{"RGBx888PackedToRGBx888Planar",
                                                       &CFltFormatConvert::RGBx888PackedToRGBx888Planar,
                                                       ibpfRGBx888Packed,
                                                       ibpfRGBx888Planar,
                                                       {2, 1, 0, 3}},
                                           ReorderCase{"RGBx888PlanarToRGB888Packed",
                                                       &CFltFormatConvert::RGBx888PlanarToRGB888Packed,
                                                       ibpfRGBx888Planar,
                                                       ibpfRGB888Packed,
                                                       {2, 1, 0}},
                                           ReorderCase{"RGBx888PlanarToBGR888Packed",
                                                       &CFltFormatConvert::RGBx888PlanarToBGR888Packed,
                                                       ibpfRGBx888Planar,
                                                       ibpfBGR888Packed,
                                                       {0, 1, 2}},
                                           ReorderCase{"RGBx888PlanarToRGBx888Packed",
                                                       &CFltFormatConvert::RGBx888PlanarToRGBx888Packed,
                                                       ibpfRGBx888Planar,
                                                       ibpfRGBx888Packed,
                                                       {2, 1, 0, 3}},
                                           ReorderCase{"RGBx888PackedToRGB888Packed",
                                                       &CFltFormatConvert::RGBx888PackedToRGB888Packed,
                                                       ibpfRGBx888Packed,
                                                       ibpfRGB888Packed,
                                                       {0, 1, 2}},
                                           ReorderCase{"RGB888PackedToRGBx888PackedKeepsByte3",
                                                       &CFltFormatConvert::RGB888PackedToRGBx888Packed,
                                                       ibpfRGB888Packed,
                                                       ibpfRGBx888Packed,
                                                       {0, 1, 2, -1}},
                                           ReorderCase{"CopyPlanesKeepsPlane3",
                                                       &CFltFormatConvert::CopyPlanes,
                                                       ibpfRGB888Planar,
                                                       ibpfRGBx888Planar,
                                                       {0, 1, 2, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertTest, PackedRGBBytesLandOnTheirPlanes)
{
    struct Case
    {
        TImageBufferPixelFormat source;
        std::vector<uint8_t> planes;
    };
    for (const Case& c : {Case{ibpfRGB888Packed, {30, 20, 10}}, Case{ibpfBGR888Packed, {10, 20, 30}}}) {
        SCOPED_TRACE(GetPixelFormatAsString(c.source));
        makeImage(m_input, c.source, 1, 1);
        const std::vector<uint8_t> pixel = {10, 20, 30};
        std::memcpy(data(m_input), pixel.data(), pixel.size());
        CImageLayout2D* const pOutput = convert(ibpfRGBx888Planar, m_input);
        ASSERT_EQ(pOutput->GetPixelFormat(), ibpfRGBx888Planar);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(rowBytes(*pOutput, 0, 1, k)[0], c.planes[static_cast<size_t>(k)]) << k;
        }
        pOutput->ReleaseBuffer();
    }
}

struct SwapCase
{
    const char* name;
    uint32_t width;
    uint32_t height;
};

class RGB888PackedSwap : public FormatConvertTest, public ::testing::WithParamInterface<SwapCase>
{
};

TEST_P(RGB888PackedSwap, ExchangesRedAndBlueAndTwiceRestores)
{
    makeImage(m_input, ibpfRGB888Packed, GetParam().width, GetParam().height);
    std::mt19937 random(3);
    for (uint64_t i = 0; i < m_input.GetImageSize(); ++i) {
        data(m_input)[i] = static_cast<uint8_t>(random());
    }
    const std::vector<uint8_t> original(data(m_input), data(m_input) + m_input.GetImageSize());
    m_pFilter->SetRegionSize(static_cast<int32_t>(GetParam().width), static_cast<int32_t>(GetParam().height));
    m_pFilter->RGB888PackedToBGR888Packed(m_input);
    std::vector<uint8_t> swapped = original;
    for (size_t i = 0; i + 2 < swapped.size(); i += 3) {
        std::swap(swapped[i], swapped[i + 2]);
    }
    EXPECT_EQ(std::vector<uint8_t>(data(m_input), data(m_input) + m_input.GetImageSize()), swapped);
    m_pFilter->RGB888PackedToBGR888Packed(m_input);
    EXPECT_EQ(std::vector<uint8_t>(data(m_input), data(m_input) + m_input.GetImageSize()), original);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RGB888PackedSwap,
                         ::testing::Values(SwapCase{"OneStripe", 100, 50}, SwapCase{"Stripes", 641, 257}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertTest, CopyPlanesHonoursDifferentPitches)
{
    constexpr uint32_t kWidth = 5;
    constexpr uint32_t kHeight = 3;
    constexpr uint32_t kSourcePitch = kWidth + 4;
    // Room for padded planes first, then the real geometry with its own pitches.
    CImageLayout2D source(ibpfRGB888Planar);
    makeImage(source, ibpfRGB888Planar, kSourcePitch, kHeight, 0);
    source.Allocate(ibpfRGB888Planar, kWidth, kHeight);
    for (int k = 0; k < 3; ++k) {
        source.SetLinePitch(kSourcePitch, k);
        source.SetChannelOffset(static_cast<uint32_t>(k) * kSourcePitch * kHeight, k);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kSourcePitch; ++x) {
                data(source)[source.GetChannelOffset(k) + y * kSourcePitch + x] =
                    x < kWidth ? sourceValue(x, y, k) : 0xEE;
            }
        }
    }
    CImageLayout2D destination(ibpfRGBx888Planar);
    makeImage(destination, ibpfRGBx888Planar, kWidth, kHeight);
    m_pFilter->CopyPlanes(source, destination);
    for (int k = 0; k < 4; ++k) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::vector<uint8_t> expected(kWidth, kUntouched);
            if (k < 3) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    expected[x] = sourceValue(x, y, k);
                }
            }
            EXPECT_EQ(rowBytes(destination, y, kWidth, k), expected) << "plane " << k << " row " << y;
        }
    }
    source.ReleaseBuffer();
    destination.ReleaseBuffer();
}

} // namespace
} // namespace zv::test
