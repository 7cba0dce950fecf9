// Every pattern routine and instance on small images of every shape, with and without padding: each must stay
// inside the lines (and planes) of its layout. The image lies between guard bytes that must stay untouched, and
// once more in a block of exactly its size, so that the address sanitizer sees any access beyond it.
#include "virelo/hotAndColdPixels.h"
#include "virelo/testPatterns.h"
#include "virelo/yuvRamps.h"

#include "patternTestImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Where the routine may write: the image size, and per channel the line pitch and the offset of the plane.
struct Geometry
{
    int32_t width;
    int32_t height;
    // Bytes of the whole image, line padding included; the test sizes its buffers by it.
    uint64_t size;
    // In bytes, padding included. Entries of channels that the format lacks stay 0.
    std::array<int32_t, 3> linePitches;
    std::array<uint32_t, 3> channelOffsets;
};

using TGeometry = std::function<Geometry(int32_t width, int32_t height, int32_t padding)>;
using TDraw = std::function<void(uint8_t* pImage, const Geometry& geometry)>;

// The returned function allocates the layout for one size, pads it and copies out what the draw
// functions need, so the layout itself ends with the call.
TGeometry layoutOf(TImageBufferPixelFormat format)
{
    return [format](int32_t width, int32_t height, int32_t padding) {
        CImageLayout2D layout;
        layout.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        ApplyHorizontalPadding(layout, padding);
        Geometry geometry{width, height, layout.GetImageSize(), {}, {}};
        // The arrays hold three entries, so a fourth channel would be cut off here.
        for (int c = 0; c < std::min(layout.GetChannelEntryCount(), 3); ++c) {
            geometry.linePitches[static_cast<size_t>(c)] = static_cast<int32_t>(layout.GetLinePitch(c));
            geometry.channelOffsets[static_cast<size_t>(c)] = layout.GetChannelOffset(c);
        }
        return geometry;
    };
}

// Packed 4:1:1 in 16-bit samples has no format of its own: the 8-bit layout with samples twice as wide.
Geometry yuv411Of16Bits(int32_t width, int32_t height, int32_t padding)
{
    // Widened before the multiplication, so that the product is formed in 64 bits.
    const auto pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // Three samples for two pixels, two bytes each. The division rounds down: width 3 gives 9 / 2
    // = 4 samples, so 8 bytes plus the padding.
    const int32_t pitch = 2 * (3 * width / 2) + padding;
    return {width,
            height,
            2 * 3 * ((pixels + 1) / 2) + static_cast<uint64_t>(padding) * static_cast<uint64_t>(height),
            {pitch, 0, 0},
            {0, 0, 0}};
}

// One routine with the sizes it is swept over. The geometry function must describe the same format
// and sample width that the draw function writes, or the guard check measures the wrong area.
struct SweepCase
{
    const char* name;
    std::vector<int32_t> widths;
    std::vector<int32_t> heights;
    TGeometry geometry;
    TDraw draw;
};

// The fence notices writes up to this many bytes away from the image; what lands further off is
// left to the address sanitizer.
constexpr size_t kGuardBytes = 32;
// Differs from the 0x5A that fills the image, so the two areas stay distinguishable in a memory
// dump.
constexpr uint8_t kGuard = 0xA5;
// Padding 1 makes the line pitch of 16-bit samples odd, so every second line starts at an odd
// address.
constexpr int32_t kPaddings[] = {0, 1, 8};

class PatternGuardSweep : public ::testing::TestWithParam<SweepCase>
{
};

// Draws each combination of padding, width and height twice, first between the guards and then in
// a block without them. The assertions end the case at the first bad size, which the message
// names.
TEST_P(PatternGuardSweep, StaysInsideTheImage)
{
    const SweepCase& c = GetParam();
    for (const int32_t padding : kPaddings) {
        for (const int32_t width : c.widths) {
            for (const int32_t height : c.heights) {
                const Geometry geometry = c.geometry(width, height, padding);
                const auto size = static_cast<size_t>(geometry.size);
                // Everything starts as guard, then the middle is overwritten. An image of 8 bytes
                // gives a block of 72: guards in 0 to 31 and 40 to 71, the image in 32 to 39.
                std::vector<uint8_t> fenced(size + 2 * kGuardBytes, kGuard);
                std::fill_n(fenced.begin() + kGuardBytes, size, uint8_t{0x5A});
                c.draw(fenced.data() + kGuardBytes, geometry);
                const auto isGuard = [](uint8_t b) { return b == kGuard; };
                ASSERT_TRUE(std::all_of(fenced.begin(), fenced.begin() + kGuardBytes, isGuard))
                    << "written before the image: " << width << "x" << height << " padding " << padding;
                ASSERT_TRUE(std::all_of(fenced.end() - kGuardBytes, fenced.end(), isGuard))
                    << "written behind the image: " << width << "x" << height << " padding " << padding;

                // A heap block of its own, because an access one byte beyond the image in the
                // fenced vector would still be valid memory to the sanitizer. This pass has no
                // assertion; it also catches reads, which the guard bytes cannot show.
                const auto exact = std::make_unique<uint8_t[]>(size);
                // Gives the second drawing the same starting contents as the first.
                std::memset(exact.get(), 0x5A, size);
                c.draw(exact.get(), geometry);
            }
        }
    }
}

// Odd and even sizes, down to one pixel, because several formats share samples between
// neighbouring pixels and an odd width ends inside such a group.
const std::vector<int32_t> kSmallWidths = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int32_t> kSmallHeights = {1, 2, 3, 4, 5};
// The sizes at which the defect groups start.
const std::vector<int32_t> kOverlayWidths = {1,  2,  3,  4,  5,  21, 22, 23, 25, 26, 27,
                                             28, 50, 51, 52, 57, 58, 70, 71, 76, 77};
const std::vector<int32_t> kOverlayHeights = {1, 2, 3, 4, 21, 22, 52, 53, 102, 103, 152, 153, 175, 176, 275, 276};

// 0 to 3 are the mosaic parities; -1 and 5 lie outside and take the path for unknown values.
constexpr int32_t kParities[] = {-1, 0, 1, 2, 3, 5};

template <typename TSample> TDraw horizontalRamp(int32_t bitDepth)
{
    return [bitDepth](uint8_t* p, const Geometry& g) {
        for (const bool hasBorder : {false, true}) {
            // Set anew for each drawing because the routine advances it. 7 lies at or beyond most
            // of the small widths, so the start position is also tried outside the line.
            int32_t phase = 7;
            DrawHorizontalMonoRamp<TSample>(p, g.width, g.height, g.linePitches[0], bitDepth, 2, phase, hasBorder, 1.5);
        }
    };
}

// Same arguments as the horizontal ramp, but here the phase counts lines: 7 is beyond each of the
// small heights.
template <typename TSample> TDraw verticalRamp(int32_t bitDepth)
{
    return [bitDepth](uint8_t* p, const Geometry& g) {
        for (const bool hasBorder : {false, true}) {
            int32_t phase = 7;
            DrawVerticalMonoRamp<TSample>(p, g.width, g.height, g.linePitches[0], bitDepth, 2, phase, hasBorder, 1.5);
        }
    };
}

// These routines take no line pitch: their lines follow each other without a gap, so padding only
// adds bytes at the end that must stay inside the block.
TDraw mono12PackedRamp(Mono12PackedSampleWriter writeSample)
{
    return [writeSample](uint8_t* p, const Geometry& g) {
        int32_t phase = 3;
        DrawMono12PackedRamp(p, g.width, g.height, 12, 1, phase, writeSample, 2.0);
        for (const int32_t parity : kParities)
            DrawBayer12PackedFourBands(p, g.width, g.height, 12, parity, 1, 2.0, 3, writeSample);
    };
}

// Draws the ramp bands and the white balance image one over the other for each parity; only the
// places written matter here, not the values. With 8 bits the white balance values are 128, 128
// and 64.
template <typename TSample> TDraw bayer(int32_t bitDepth)
{
    return [bitDepth](uint8_t* p, const Geometry& g) {
        for (const int32_t parity : kParities) {
            DrawBayerFourBands<TSample>(p, g.width, g.height, g.linePitches[0], bitDepth, parity, 1, 1.0, 5);
            DrawBayerWhiteBalanceImage<TSample>(p, g.width, g.height, g.linePitches[0], 1u << (bitDepth - 1),
                                                1u << (bitDepth - 1), 1u << (bitDepth - 2), parity);
        }
    };
}

using TPackedBands = void (*)(void*, int32_t, int32_t, int32_t, int32_t, int32_t, const RampBandSpec&, int32_t, double);

// The 4:2:2, 4:1:1 and 4:4:4 routines share one signature, so a function pointer selects the
// routine and the offsets select the order of its samples. The capture is by value, since the
// closure outlives this call.
TDraw packedYUV(TPackedBands draw, int32_t bitDepth, std::array<int32_t, 6> offsets)
{
    return [=](uint8_t* p, const Geometry& g) {
        RampBandSpec band;
        band.sampleOffsets = offsets;
        draw(p, g.width, g.height, g.linePitches[0], bitDepth, 1, band, 3, 4.0);
    };
}

void planarYUV(uint8_t* p, const Geometry& g)
{
    // The channel offsets are bytes, so they are added to the byte pointer before the routine sees
    // the planes.
    DrawYUV422PlanarFourBands(p + g.channelOffsets[0], p + g.channelOffsets[1], p + g.channelOffsets[2], g.width,
                              g.height, g.linePitches[0], g.linePitches[1], g.linePitches[2], 1, 4.0, 3);
}

// The pixel pitch is in bytes, not samples: 3 for three 8-bit channels, 2 for one 16-bit channel.
template <typename TSample> TDraw overlay(uint32_t channelCount, int32_t pixelPitch)
{
    return [=](uint8_t* p, const Geometry& g) {
        AddHotAndColdPixels<TSample>(p, g.width, g.height, g.linePitches[0], channelCount, pixelPitch);
    };
}

// For routines whose format has a layout of its own and which need no special sizes.
SweepCase small(const char* name, TImageBufferPixelFormat format, TDraw draw)
{
    return {name, kSmallWidths, kSmallHeights, layoutOf(format), std::move(draw)};
}

// The sample type of a draw function has to match the bytes per sample of the layout beside it:
// the 12-bit ramp and the 10-bit Bayer pattern use 16-bit samples and mono layouts. The names
// become test names and must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Routines, PatternGuardSweep,
    ::testing::Values(
        small("HorizontalMonoRamp8", ibpfMono8, horizontalRamp<uint8_t>(8)),
        small("HorizontalMonoRamp16", ibpfMono12, horizontalRamp<uint16_t>(12)),
        small("HorizontalMonoRamp32", ibpfMono32, horizontalRamp<uint32_t>(32)),
        small("VerticalMonoRamp8", ibpfMono8, verticalRamp<uint8_t>(8)),
        small("VerticalMonoRamp16", ibpfMono16, verticalRamp<uint16_t>(16)),
        small("Mono12PackedV1", ibpfMono12Packed_V1, mono12PackedRamp(SetMono12PackedV1Sample)),
        small("Mono12PackedV2", ibpfMono12Packed_V2, mono12PackedRamp(SetMono12PackedV2Sample)),
        small("Bayer8", ibpfMono8, bayer<uint8_t>(8)), small("Bayer16", ibpfMono10, bayer<uint16_t>(10)),
        small("YUV422Packed8", ibpfYUV422Packed, packedYUV(DrawYUV422FourBands<uint8_t>, 8, kYUYV)),
        small("YUV422UYVYPacked8", ibpfYUV422_UYVYPacked, packedYUV(DrawYUV422FourBands<uint8_t>, 8, kUYVY)),
        small("YUV422Packed16", ibpfYUV422_10Packed, packedYUV(DrawYUV422FourBands<uint16_t>, 10, kYUYV)),
        small("YUV422UYVYPacked16", ibpfYUV422_UYVY_10Packed, packedYUV(DrawYUV422FourBands<uint16_t>, 10, kUYVY)),
        small("YUV411Packed8", ibpfYUV411_UYYVYY_Packed, packedYUV(DrawYUV411FourBands<uint8_t>, 8, kUYYVYY)),
        SweepCase{"YUV411Packed16", kSmallWidths, kSmallHeights, yuv411Of16Bits,
                  packedYUV(DrawYUV411FourBands<uint16_t>, 10, kUYYVYY)},
        small("YUV444Packed8", ibpfYUV444Packed, packedYUV(DrawYUV444FourBands<uint8_t>, 8, kYUV)),
        small("YUV444UYVPacked8", ibpfYUV444_UYVPacked, packedYUV(DrawYUV444FourBands<uint8_t>, 8, kUYV)),
        small("YUV444Packed16", ibpfYUV444_10Packed, packedYUV(DrawYUV444FourBands<uint16_t>, 10, kYUV)),
        small("YUV444UYVPacked16", ibpfYUV444_UYV_10Packed, packedYUV(DrawYUV444FourBands<uint16_t>, 10, kUYV)),
        small("YUV422Planar", ibpfYUV422Planar, planarYUV),
        SweepCase{"HotAndColdMono8", kOverlayWidths, kOverlayHeights, layoutOf(ibpfMono8), overlay<uint8_t>(1, 1)},
        SweepCase{"HotAndColdRGB888Packed", kOverlayWidths, kOverlayHeights, layoutOf(ibpfRGB888Packed),
                  overlay<uint8_t>(3, 3)},
        SweepCase{"HotAndColdMono16", kOverlayWidths, kOverlayHeights, layoutOf(ibpfMono16), overlay<uint16_t>(1, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
