/*
 * Reduces an area of an image to a grid of points with colour and chroma, and maps chroma to
 * pixels of the scope. sampleVectorScope checks the area and the caller's vector once and picks a
 * reader and a point setter by pixel format; samplePoints then fills the points without further
 * checks. Colours are shifted down to bytes while chroma keeps the units of the format, so the
 * value range given to scopeGeometry has to belong to that format. The reference points go through
 * the same Set as RGB pixels, which keeps targets and samples comparable.
 */
#include "vectorScope.h"

#include "analysisReaders.h"
#include "canvasGeometry.h"
#include "imageSamples.h"

#include <algorithm>
#include <type_traits>

namespace vectorScopeSampling {
namespace {

using namespace analysisReaders;

std::uint8_t lowByte(int value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned int>(value) & 0xFFu);
}

// Limits where lowByte wraps, because the YUV conversion can leave the byte range: luma 255 with
// crValue 100 gives 394, stored as 255.
std::uint8_t limitedByte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

// Fills the points from a reader of three samples; setPoint(point, samples) makes one point.
template <int Channels, typename Reader, typename SetPoint>
void samplePoints(Reader& reader, const AnalysisAOI& aoi, int stepX, int stepY, std::vector<ScopePoint>& points,
                  SetPoint setPoint)
{
    unsigned int samples[3] = {};
    // Not checked against the vector: the loops make as many points as scopePointCount returns,
    // which sampleVectorScope has compared with its size.
    size_t index = 0;
    for (int y = aoi.y; y < aoi.y + aoi.height; y += stepY) {
        reader.setRow(y);
        for (int x = aoi.x; x < aoi.x + aoi.width; x += stepX) {
            reader.read(x, samples);
            setPoint(points[index++], samples);
        }
    }
}

} // namespace
} // namespace vectorScopeSampling

using namespace vectorScopeSampling;

void ScopePoint::Set(int r, int g, int b, int shift)
{
    red = lowByte(r >> shift);
    green = lowByte(g >> shift);
    blue = lowByte(b >> shift);
    // The weights of each chroma sum to zero, so grey stays at the centre up to the half lost in
    // the shift: 255 for all three gives -127.5 + 127 = -0.5.
    cb = -0.168736 * r - 0.331264 * g + (b >> 1);
    cr = (r >> 1) - 0.418688 * g - 0.081312 * b;
}

void ScopePoint::SetYUV(int y, int u, int v, int shift)
{
    // With shift 2, y = 800 and v = 600 give luma 200 and crValue 22, so red is 230.143, cut to
    // 230. Multiplying by 4 then makes cr 88, in the same units as the chroma of Set.
    const int luma = y >> shift;
    const int cbValue = (u >> shift) - 128;
    const int crValue = (v >> shift) - 128;
    red = limitedByte(luma + 1.402 * crValue - 0.701);
    green = limitedByte(luma - 0.344136 * cbValue - 0.714136 * crValue + 0.513804);
    blue = limitedByte(luma + 1.772 * cbValue - 0.886);
    cb = static_cast<double>(cbValue) * (1 << shift);
    cr = static_cast<double>(crValue) * (1 << shift);
}

std::array<ScopePoint, 6> scopeReferencePoints(int shift)
{
    // Shift 2 gives 1020, not 1023; Set shifts it back to exactly 255.
    const int m = 255 << shift;
    const int colours[6][3] = {{m, 0, 0}, {m, m, 0}, {0, m, 0}, {0, m, m}, {0, 0, m}, {m, 0, m}};
    std::array<ScopePoint, 6> points;
    for (size_t i = 0; i < points.size(); ++i)
        points[i].Set(colours[i][0], colours[i][1], colours[i][2], shift);
    return points;
}

std::int64_t scopePointCount(const AnalysisAOI& aoi, int stepX, int stepY)
{
    if (stepX < 1 || stepY < 1 || aoi.width < 1 || aoi.height < 1)
        return 0;
    // A height of 10 with step 4 gives 13 / 4 = 3 rows, at offsets 0, 4 and 8. The sum is 64-bit
    // so that a large step cannot overflow it.
    const std::int64_t rows = (static_cast<std::int64_t>(aoi.height) + stepY - 1) / stepY;
    const std::int64_t columns = (static_cast<std::int64_t>(aoi.width) + stepX - 1) / stepX;
    return rows * columns;
}

bool sampleVectorScope(const ImageBuffer& image, const AnalysisAOI& aoi, int stepX, int stepY,
                       std::vector<ScopePoint>& points)
{
    const std::int64_t count = scopePointCount(aoi, stepX, stepY);
    // The sums are widened so that a large offset cannot overflow and slip past the bounds. A
    // longer vector is accepted, and the points after count keep their old values.
    if (count == 0 || !isAnalysableBuffer(image) || aoi.x < 0 || aoi.y < 0 ||
        static_cast<std::int64_t>(aoi.x) + aoi.width > image.iWidth ||
        static_cast<std::int64_t>(aoi.y) + aoi.height > image.iHeight || points.size() < static_cast<size_t>(count))
        return false;
    const int format = image.pixelFormat;
    const int shift = analysisSampleShift(format);
    const auto rgb = [shift](ScopePoint& point, const unsigned int* s) {
        point.Set(static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]), shift);
    };
    const auto yuv = [shift](ScopePoint& point, const unsigned int* s) {
        point.SetYUV(static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]), shift);
    };
    const auto grey = [shift](ScopePoint& point, const unsigned int* s) {
        point.Set(static_cast<int>(s[0]), static_cast<int>(s[0]), static_cast<int>(s[0]), shift);
    };
    // Each pair of reader and setter gets its own instance of the loop, so the format is examined
    // once per call and not per pixel.
    const auto run = [&](auto reader, auto setPoint) { samplePoints<3>(reader, aoi, stepX, stepY, points, setPoint); };
    const unsigned int highest = analysisValueRange(format) - 1;
    switch (format) {
    case ibpfMono8:
        run(MonoReader<std::uint8_t>{{image}, 0xFF}, grey);
        return true;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        run(MonoReader<std::uint16_t>{{image}, 0xFFFF}, grey);
        return true;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        run(Mono12PackedReader{image, format == ibpfMono12Packed_V1}, grey);
        return true;
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
        run(Bytes3Reader{{image}, analysisBytesPerPixel(format), {2, 1, 0}}, rgb);
        return true;
    case ibpfBGR888Packed:
        run(Bytes3Reader{{image}, 3, {0, 1, 2}}, rgb);
        return true;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        run(Words3Reader{{image}, {2, 1, 0}, highest}, rgb);
        return true;
    case ibpfBGR101010Packed_V2:
        run(Bgr101010Reader{{image}}, rgb);
        return true;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        run(PlanarReader{image, false}, rgb);
        return true;
    case ibpfYUV422Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_UYVY_10Packed: {
        const int sampleBytes = format == ibpfYUV422Packed || format == ibpfYUV422_UYVYPacked ? 1 : 2;
        const bool isYFirst = format == ibpfYUV422Packed || format == ibpfYUV422_10Packed;
        // Y first puts U and V at samples 1 and 3 of a group of four; U first puts them at 0 and
        // 2.
        run(Yuv422Reader{{image}, sampleBytes, isYFirst ? 0 : 1, isYFirst ? 1 : 0, isYFirst ? 3 : 2, 0, 1, 2}, yuv);
        return true;
    }
    case ibpfYUV422Planar:
        run(PlanarReader{image, true}, yuv);
        return true;
    case ibpfYUV444Packed:
        run(Bytes3Reader{{image}, 3, {0, 1, 2}}, yuv);
        return true;
    case ibpfYUV444_10Packed:
        run(Words3Reader{{image}, {0, 1, 2}, 0xFFFF}, yuv);
        return true;
    case ibpfYUV444_UYVPacked:
        // The index list brings the stored U, Y, V into the Y, U, V order that the yuv setter
        // expects.
        run(Bytes3Reader{{image}, 3, {1, 0, 2}}, yuv);
        return true;
    case ibpfYUV444_UYV_10Packed:
        run(Words3Reader{{image}, {1, 0, 2}, 0xFFFF}, yuv);
        return true;
    case ibpfYUV411_UYYVYY_Packed: {
        // The reader gives U, Y, V.
        const auto yuv411 = [](ScopePoint& point, const unsigned int* s) {
            point.SetYUV(static_cast<int>(s[1]), static_cast<int>(s[0]), static_cast<int>(s[2]), 0);
        };
        run(Yuv411Reader{{image}}, yuv411);
        return true;
    }
    default:
        return false;
    }
}

ScopeGeometry scopeGeometry(int width, int height, int border, unsigned int valueRange)
{
    ScopeGeometry geometry{};
    geometry.extent = std::min(width, height) - border;
    // An odd extent loses one pixel, 461 giving 460, so that the radius is a whole number.
    geometry.diameter = 2 * (geometry.extent / 2);
    // A range of 0 would divide by zero; the scale 0 puts each point at the centre instead.
    geometry.scale = valueRange > 0 ? geometry.diameter / (valueRange * 1.0554) : 0.0;
    geometry.centreX = width / 2;
    geometry.centreY = height / 2;
    return geometry;
}

PlotPoint scopePlace(const ScopeGeometry& geometry, double cb, double cr)
{
    // Pixel rows grow downwards, hence the minus for Cr. The offset is truncated before it meets
    // the centre, so 7.5 and -7.5 both move 7 pixels.
    return {geometry.centreX + saturatedInt(geometry.scale * cb), geometry.centreY - saturatedInt(geometry.scale * cr)};
}
