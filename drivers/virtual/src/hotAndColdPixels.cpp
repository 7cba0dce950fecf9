/*
 * Darkens and brightens chosen pixels of an image in place, to imitate sensor defects.
 * AddHotAndColdPixels first goes through the fixed groups and then through 3 x 3 clusters at the
 * corners, the edge centres and one inner point, leaving out those whose minimum size the image
 * does not reach. Each step scales what the buffer holds at that moment, so effects add up where
 * pixels meet, and a second call on the same buffer changes it again.
 */
#include "virelo/hotAndColdPixels.h"

#include <cstddef>
#include <limits>

#include "rampLevel.h"

namespace zv {

namespace {

enum class TDefectKind
{
    Halve,
    Third,
    Quarter,
    Scale
};

struct Defect
{
    TDefectKind kind;
    // Read only for Scale; the other kinds carry 0.0 as a filler.
    double factor;
};

struct Pixel
{
    int32_t x;
    int32_t y;
};

// A group of fixed pixels, drawn on images of at least minWidth x minHeight, which contain all its pixels.
struct FixedGroup
{
    int32_t minWidth;
    int32_t minHeight;
    Defect defect;
    int count;
    Pixel pixels[4];
};

// Each minimum is the group's largest coordinate plus 1: the first group reaches x = 51 and y =
// 102, hence 52 x 103. New entries must keep to this, because apply does not check bounds.
constexpr FixedGroup kFixedGroups[] = {
    {52, 103, {TDefectKind::Halve, 0.0}, 4, {{50, 100}, {49, 101}, {51, 101}, {50, 102}}},
    {26, 153, {TDefectKind::Third, 0.0}, 2, {{25, 150}, {25, 152}}},
    {28, 176, {TDefectKind::Quarter, 0.0}, 2, {{25, 175}, {27, 175}}},
    {51, 276, {TDefectKind::Halve, 0.0}, 2, {{40, 275}, {50, 275}}},
    {52, 53, {TDefectKind::Scale, 1.5}, 4, {{50, 50}, {49, 51}, {51, 51}, {50, 52}}},
    {51, 153, {TDefectKind::Scale, 1.1}, 2, {{50, 150}, {50, 152}}},
    {58, 176, {TDefectKind::Scale, 1.2}, 2, {{55, 175}, {57, 175}}},
    {71, 276, {TDefectKind::Scale, 1.4}, 2, {{60, 275}, {70, 275}}},
};

constexpr double kClusterCentre = 1.7;
constexpr double kClusterDirect = 1.5;
constexpr double kClusterDiagonal = 1.3;

template <typename TSample> class CDefectPainter
{
public:
    CDefectPainter(void* pBase, int32_t width, int32_t height, int32_t linePitch, uint32_t channelCount,
                   int32_t pixelPitch)
        : m_pBase(static_cast<uint8_t*>(pBase)), m_width(width), m_height(height), m_linePitch(linePitch),
          m_channelCount(channelCount), m_pixelPitch(pixelPitch)
    {
    }

    bool fits(int32_t minWidth, int32_t minHeight) const { return m_width >= minWidth && m_height >= minHeight; }

    void apply(Pixel pixel, Defect defect)
    {
        // Both pitches count bytes. With a line pitch of 300 and a pixel pitch of 3, pixel (50,
        // 100) starts at byte 30000 + 150 = 30150. The casts come before the products so that
        // these are not computed in 32 bits.
        uint8_t* p = m_pBase + static_cast<std::ptrdiff_t>(pixel.y) * m_linePitch +
                     static_cast<std::ptrdiff_t>(pixel.x) * m_pixelPitch;
        // Changes channelCount neighbouring samples from the pixel's start; with 3 channels in a
        // 4-byte pixel of 8-bit samples, the fourth byte stays as it is.
        for (uint32_t k = 0; k < m_channelCount; ++k, p += sizeof(TSample))
            ramp::storeSample(p, changed(ramp::loadSample<TSample>(p), defect));
    }

    // The hot cluster on a centre; neighbours outside the image are left out.
    void applyCluster(Pixel centre)
    {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const Pixel pixel{centre.x + dx, centre.y + dy};
                // A centre in a corner of the image keeps 4 of its 9 pixels, one on an edge 6.
                if (pixel.x < 0 || pixel.x >= m_width || pixel.y < 0 || pixel.y >= m_height)
                    continue;
                // Counts the axes on which the pixel is off the centre: 0 for the centre itself, 1
                // for a direct neighbour, 2 for a diagonal one.
                const int distance = (dx != 0) + (dy != 0);
                const double factor = distance == 0   ? kClusterCentre
                                      : distance == 1 ? kClusterDirect
                                                      : kClusterDiagonal;
                apply(pixel, {TDefectKind::Scale, factor});
            }
        }
    }

private:
    static TSample changed(TSample value, Defect defect)
    {
        // The cold kinds use whole-number arithmetic that rounds down: 200 becomes 100, 66 or 50.
        switch (defect.kind) {
        case TDefectKind::Halve:
            return static_cast<TSample>(value >> 1);
        case TDefectKind::Third:
            return static_cast<TSample>(value / 3u);
        case TDefectKind::Quarter:
            return static_cast<TSample>(value >> 2);
        case TDefectKind::Scale:
            break;
        }
        // Limited, so that groups that meet on small images cannot wrap a hot pixel around to a dark one.
        return ramp::limitAndTruncate(static_cast<double>(value) * defect.factor, std::numeric_limits<TSample>::max());
    }

    uint8_t* m_pBase;
    int32_t m_width;
    int32_t m_height;
    int32_t m_linePitch;
    uint32_t m_channelCount;
    int32_t m_pixelPitch;
};

} // namespace

template <typename TSample>
void AddHotAndColdPixels(void* pBase, int32_t width, int32_t height, int32_t linePitch, uint32_t channelCount,
                         int32_t pixelPitch)
{
    if (pBase == nullptr || channelCount == 0)
        return;
    CDefectPainter<TSample> painter(pBase, width, height, linePitch, channelCount, pixelPitch);
    for (const FixedGroup& group : kFixedGroups) {
        if (!painter.fits(group.minWidth, group.minHeight))
            continue;
        for (int i = 0; i < group.count; ++i)
            painter.apply(group.pixels[i], group.defect);
    }
    // In this order: later clusters scale what earlier ones left where they meet.
    struct Cluster
    {
        int32_t minWidth;
        int32_t minHeight;
        Pixel centre;
    };
    // Most centres follow the image size, while the last is fixed and reaches x = 76 and y = 52,
    // hence 77 x 53. On a 3 x 3 image the two upper corner clusters share pixel (1, 0), which is
    // scaled by 1.5 twice: 40 becomes 60, then 90.
    const Cluster clusters[] = {
        {2, 2, {0, 0}},
        {22, 2, {width / 2, 0}},
        {3, 3, {width - 1, 0}},
        {51, 22, {0, height / 2}},
        {51, 22, {width - 1, height / 2}},
        {3, 3, {0, height - 1}},
        {22, 22, {width / 2, height - 1}},
        {3, 3, {width - 1, height - 1}},
        {77, 53, {75, 51}},
    };
    for (const Cluster& cluster : clusters) {
        if (painter.fits(cluster.minWidth, cluster.minHeight))
            painter.applyCluster(cluster.centre);
    }
}

// The template body is visible only in this source file, so another sample type needs its own
// instantiation here, or its callers will not link.
template void AddHotAndColdPixels<uint8_t>(void*, int32_t, int32_t, int32_t, uint32_t, int32_t);
template void AddHotAndColdPixels<uint16_t>(void*, int32_t, int32_t, int32_t, uint32_t, int32_t);

} // namespace zv
