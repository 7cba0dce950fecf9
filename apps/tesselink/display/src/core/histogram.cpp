/*
 * Turns the pixels of an AOI into counters per curve and value, and the counters into sums,
 * maxima, means, root mean squares, lines to draw and legend text. The three counting functions
 * hand their work as a lambda to countChecked, which zeroes the counters, tests buffer, AOI and
 * counter sizes, runs the lambda and then derives the sums from the finished bins. The lambda
 * chooses by pixel format between fast monochrome loops that write the bins directly and loops
 * that write through Counter. HistogramCounts carries the result between the steps: reset must
 * size it before a count, and computeHistogramStatistics reads what the latest count left in it.
 */
#include "histogram.h"

#include "analysisReaders.h"
#include "canvasGeometry.h"
#include "imageSamples.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <type_traits>

// Named, so that the batched compilation keeps these apart from the other analyses' helpers.
namespace histogramCounting {
namespace {

using namespace analysisReaders;
using std::int64_t;
using std::uint32_t;

// The right and bottom edges are summed in 64 bits because x = 2147483647 with width 1 would
// overflow an int. Once this test has passed, x + width and y + height are no larger than the
// image, so the counting loops can form them as plain int.
bool isAOIInside(const ImageBuffer& image, const AnalysisAOI& aoi)
{
    return aoi.x >= 0 && aoi.y >= 0 && aoi.width >= 1 && aoi.height >= 1 &&
           static_cast<int64_t>(aoi.x) + aoi.width <= image.iWidth &&
           static_cast<int64_t>(aoi.y) + aoi.height <= image.iHeight;
}

bool hasCounters(const HistogramCounts& counts, int curves, unsigned int valueRange)
{
    // Larger counters than the format needs are accepted; the surplus curves and bins simply stay
    // at 0.
    if (counts.curveCount() < curves || counts.valueRange < valueRange)
        return false;
    for (int c = 0; c < curves; ++c)
        if (counts.bins[static_cast<size_t>(c)].size() < valueRange)
            return false;
    return true;
}

// Adds a value weight times to a curve; values beyond the counters count as the highest one, so that a stray sample
// above the format's bit depth never writes past them.
class Counter
{
public:
    // valueRange must be at least 1 here: 0 - 1 wraps to the largest unsigned value, and the clamp
    // in add would no longer limit anything.
    explicit Counter(HistogramCounts& counts) : m_counts(counts), m_highest(counts.valueRange - 1) {}
    void add(int curve, unsigned int value, unsigned int weight = 1)
    {
        // With 1024 values, a sample of 1500 is counted in bin 1023. Only the value is limited;
        // the curve index is used as given, so callers must stay below the curve count tested by
        // hasCounters.
        m_counts.bins[static_cast<size_t>(curve)][std::min(value, m_highest)] += weight;
    }

private:
    HistogramCounts& m_counts;
    unsigned int m_highest;
};

// Subtracts the smaller from the larger, since the operands are unsigned: 3 - 5 would wrap to
// 4294967294 and, once clamped, land in the highest bin instead of bin 2.
inline unsigned int absoluteDifference(unsigned int a, unsigned int b)
{
    return a > b ? a - b : b - a;
}

// Stands in for Yuv422ChromaWeight where samples count as they are read. That includes the planar
// 4:2:2 and the 4:1:1 formats, whose shared chroma is counted once per pixel that reads it.
struct EveryWeightOne
{
    unsigned int operator()(int, int) const { return 1; }
};

// 4:2:2 chroma: the pixel's own chroma sample, U at even and V at odd columns, counts twice.
struct Yuv422ChromaWeight
{
    int uChannel;
    int vChannel;
    unsigned int operator()(int x, int channel) const
    {
        // For pixels 4 and 5, U gets weights 2 and 0 and V gets 0 and 2, so each chroma curve
        // gains as much as the Y curve over a whole pair. An AOI of columns 0 to 2 cuts a pair: Y
        // totals 3 per row, U 4 and V 2.
        if (channel == uChannel)
            return (x & 1) == 0 ? 2 : 0;
        if (channel == vChannel)
            return (x & 1) != 0 ? 2 : 0;
        return 1;
    }
};

// The samples of every AOI pixel, or their differences to the reference's (pReference not null).
template <int Channels, typename Reader, typename Weight>
void countSamples(Reader& reader, Reader* pReference, const AnalysisAOI& aoi, bool isSplit, Counter& counter,
                  Weight weight)
{
    unsigned int samples[Channels];
    unsigned int references[Channels];
    for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
        // The row has to be selected before the reads below; doing it once per row keeps the row
        // lookup out of the inner loop.
        reader.setRow(y);
        if (pReference != nullptr)
            pReference->setRow(y);
        for (int x = aoi.x; x < aoi.x + aoi.width; ++x) {
            reader.read(x, samples);
            if (pReference != nullptr) {
                pReference->read(x, references);
                // The difference replaces the sample in place, so the counting that follows is the
                // same for values and for differences.
                for (int c = 0; c < Channels; ++c)
                    samples[c] = absoluteDifference(samples[c], references[c]);
            }
            // A split image has one sample per pixel, and the pixel's place in the mosaic picks
            // the curve. Image coordinates are passed, not AOI-relative ones, so a pixel keeps its
            // curve when the AOI moves: x = 5, y = 2 belongs to curve 2 x 0 + 1 = 1.
            if (isSplit) {
                counter.add(bayerChannelOf(x, y), samples[0]);
                continue;
            }
            for (int c = 0; c < Channels; ++c) {
                const unsigned int w = weight(x, c);
                if (w != 0)
                    counter.add(c, samples[c], w);
            }
        }
    }
}

// The monochrome fast path without split: four interleaved counters for bytes, one for 16-bit samples.
template <typename Sample>
void countMono(const ImageBuffer& image, const AnalysisAOI& aoi, unsigned int highest, std::vector<uint32_t>& bins)
{
    // A byte cannot exceed 255, so highest is not needed in this branch; in return bins must have
    // at least 256 entries, because the merge at the end touches all of them.
    if constexpr (sizeof(Sample) == 1) {
        // Lane k occupies entries 256 x k to 256 x k + 255. Neighbouring pixels are often equal,
        // and with a single set of counters each increment would have to wait for the one before
        // it to the same address; with four lanes, consecutive pixels go to different addresses.
        std::vector<uint32_t> lanes(4 * 256, 0);
        uint32_t* const pLanes = lanes.data();
        for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
            const unsigned char* const pRow = planeRow(image, 0, y) + aoi.x;
            int j = 0;
            for (; j + 4 <= aoi.width; j += 4) {
                ++pLanes[pRow[j]];
                ++pLanes[256 + pRow[j + 1]];
                ++pLanes[512 + pRow[j + 2]];
                ++pLanes[768 + pRow[j + 3]];
            }
            // The remaining 0 to 3 pixels go to lane 0. For a width of 10, pixels 0 to 7 use the
            // four lanes and pixels 8 and 9 come here; the lanes are added up afterwards, so the
            // choice of lane does not affect the result.
            for (; j < aoi.width; ++j)
                ++pLanes[pRow[j]];
        }
        for (int v = 0; v < 256; ++v)
            bins[static_cast<size_t>(v)] += pLanes[v] + pLanes[256 + v] + pLanes[512 + v] + pLanes[768 + v];
    } else {
        uint32_t* const pBins = bins.data();
        for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
            // The AOI's column is converted to bytes, two per sample, because the row pointer
            // addresses bytes.
            const unsigned char* const pRow = planeRow(image, 0, y) + 2 * static_cast<size_t>(aoi.x);
            // Each sample is limited before it becomes an index, as this path writes the bins
            // without Counter; a stray bit above the format's depth would otherwise write past the
            // vector.
            for (int j = 0; j < aoi.width; ++j)
                ++pBins[std::min(loadSample16(pRow + 2 * static_cast<size_t>(j)), highest)];
        }
    }
}

// Counts horizontal and vertical differences in one pass over the rows, for monochrome images
// without split. Only pairs with both pixels inside the AOI count: a w x h AOI gives (w - 1) x h
// horizontal and w x (h - 1) vertical differences, so 4 x 3 pixels give 9 and 8.
template <typename Sample>
void countMonoNeighbours(const ImageBuffer& image, const AnalysisAOI& aoi, unsigned int highest,
                         std::vector<uint32_t>& horizontal, std::vector<uint32_t>& vertical)
{
    // The samples are limited before they are subtracted, so no difference can exceed highest and
    // the increments need no clamp. With highest 1023, samples 1500 and 1000 differ by 1023 - 1000
    // = 23 here, whereas countMonoDifferences limits the result instead and gets 500.
    const auto sampleAt = [=](const unsigned char* pRow, int j) {
        if constexpr (sizeof(Sample) == 1)
            return static_cast<unsigned int>(pRow[j]);
        else
            return std::min(loadSample16(pRow + 2 * static_cast<size_t>(j)), highest);
    };
    if constexpr (sizeof(Sample) == 1) {
        // Four interleaved counters per direction.
        std::vector<uint32_t> lanes(8 * 256, 0);
        // The first four lanes, from entry 0, hold horizontal differences; the other four, from
        // entry 1024, hold vertical ones.
        uint32_t* const pLanes = lanes.data();
        // The bytes are promoted to int before the subtraction, so a negative result is possible
        // and abs yields 0 to 255, a valid index within a lane.
        const auto difference = [](const unsigned char* pA, const unsigned char* pB, int j) {
            return static_cast<unsigned int>(std::abs(pA[j] - pB[j]));
        };
        for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
            const unsigned char* const pRow = planeRow(image, 0, y) + aoi.x;
            // A row of w pixels has w - 1 neighbouring pairs. For an AOI one pixel wide this is 0
            // and neither horizontal loop runs.
            const int pairs = aoi.width - 1;
            int j = 0;
            for (; j + 4 <= pairs; j += 4) {
                ++pLanes[difference(pRow, pRow + 1, j)];
                ++pLanes[256 + difference(pRow, pRow + 1, j + 1)];
                ++pLanes[512 + difference(pRow, pRow + 1, j + 2)];
                ++pLanes[768 + difference(pRow, pRow + 1, j + 3)];
            }
            for (; j < pairs; ++j)
                ++pLanes[difference(pRow, pRow + 1, j)];
            // The last AOI row has no lower neighbour. Leaving here, before the next row is looked
            // up, also avoids asking for a row beyond the image when the AOI touches its bottom
            // edge.
            if (y + 1 == aoi.y + aoi.height)
                break;
            const unsigned char* const pBelow = planeRow(image, 0, y + 1) + aoi.x;
            j = 0;
            // Vertical pairs exist for the full width, unlike the horizontal ones, so this loop
            // runs to aoi.width and not to pairs.
            for (; j + 4 <= aoi.width; j += 4) {
                ++pLanes[1024 + difference(pRow, pBelow, j)];
                ++pLanes[1280 + difference(pRow, pBelow, j + 1)];
                ++pLanes[1536 + difference(pRow, pBelow, j + 2)];
                ++pLanes[1792 + difference(pRow, pBelow, j + 3)];
            }
            for (; j < aoi.width; ++j)
                ++pLanes[1024 + difference(pRow, pBelow, j)];
        }
        for (int v = 0; v < 256; ++v) {
            horizontal[static_cast<size_t>(v)] += pLanes[v] + pLanes[256 + v] + pLanes[512 + v] + pLanes[768 + v];
            vertical[static_cast<size_t>(v)] +=
                pLanes[1024 + v] + pLanes[1280 + v] + pLanes[1536 + v] + pLanes[1792 + v];
        }
        // The 16-bit loop below is not in an else branch, so it is compiled for bytes too. This
        // return keeps it from running and counting the differences a second time; it is also why
        // sampleAt handles both sample sizes.
        return;
    }
    uint32_t* const pHorizontal = horizontal.data();
    uint32_t* const pVertical = vertical.data();
    for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
        const unsigned char* const pRow = planeRow(image, 0, y) + sizeof(Sample) * static_cast<size_t>(aoi.x);
        for (int j = 0; j + 1 < aoi.width; ++j)
            ++pHorizontal[absoluteDifference(sampleAt(pRow, j), sampleAt(pRow, j + 1))];
        if (y + 1 == aoi.y + aoi.height)
            break;
        const unsigned char* const pBelow = planeRow(image, 0, y + 1) + sizeof(Sample) * static_cast<size_t>(aoi.x);
        for (int j = 0; j < aoi.width; ++j)
            ++pVertical[absoluteDifference(sampleAt(pRow, j), sampleAt(pBelow, j))];
    }
}

// The monochrome fast path of the differences to a reference without split, as countMono.
template <typename Sample>
void countMonoDifferences(const ImageBuffer& image, const ImageBuffer& reference, const AnalysisAOI& aoi,
                          unsigned int highest, std::vector<uint32_t>& bins)
{
    // Byte offset of the AOI's first column. It serves both images, which requires the same format
    // and size; countTemporalNoiseHistogram establishes that before calling.
    const size_t start = sizeof(Sample) * static_cast<size_t>(aoi.x);
    if constexpr (sizeof(Sample) == 1) {
        std::vector<uint32_t> lanes(4 * 256, 0);
        uint32_t* const pLanes = lanes.data();
        for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
            const unsigned char* const pRow = planeRow(image, 0, y) + start;
            const unsigned char* const pOld = planeRow(reference, 0, y) + start;
            // Both bytes are widened to int first, so the difference may go either way and the
            // result still fits a lane of 256 entries.
            const auto at = [pRow, pOld](int j) { return static_cast<unsigned int>(std::abs(pRow[j] - pOld[j])); };
            int j = 0;
            for (; j + 4 <= aoi.width; j += 4) {
                ++pLanes[at(j)];
                ++pLanes[256 + at(j + 1)];
                ++pLanes[512 + at(j + 2)];
                ++pLanes[768 + at(j + 3)];
            }
            for (; j < aoi.width; ++j)
                ++pLanes[at(j)];
        }
        for (int v = 0; v < 256; ++v)
            bins[static_cast<size_t>(v)] += pLanes[v] + pLanes[256 + v] + pLanes[512 + v] + pLanes[768 + v];
    } else {
        uint32_t* const pBins = bins.data();
        for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
            const unsigned char* const pRow = planeRow(image, 0, y) + start;
            const unsigned char* const pOld = planeRow(reference, 0, y) + start;
            for (int j = 0; j < aoi.width; ++j) {
                const size_t offset = 2 * static_cast<size_t>(j);
                // The raw samples are subtracted and only the difference is limited, which matches
                // the reader path: countByPixelAssignment reads unlimited samples for differences
                // and leaves the clamp to Counter.
                ++pBins[std::min(absoluteDifference(loadSample16(pRow + offset), loadSample16(pOld + offset)),
                                 highest)];
            }
        }
    }
}

// Neighbours of the same channel: step 1, or 2 within a split mosaic; with halved chroma (4:2:2 planar) the chroma
// channels compare with the next chroma sample, the one of pixel 2 x (x / 2) + 2.
template <int Channels, typename Reader>
void countNeighbours(Reader& row, Reader& below, const AnalysisAOI& aoi, bool isSplit, bool isHalvedChroma,
                     Counter& counter)
{
    // In a mosaic the next sample of the same channel is two columns or rows away; x and x + 2
    // have the same parity and hence the same curve.
    const int step = isSplit ? 2 : 1;
    const int endX = aoi.x + aoi.width;
    const int endY = aoi.y + aoi.height;
    unsigned int samples[Channels];
    unsigned int right[Channels];
    unsigned int lower[Channels];
    for (int y = aoi.y; y < endY; ++y) {
        row.setRow(y);
        // The last step rows have no partner inside the AOI. For a split AOI of 5 rows starting at
        // 0, rows 0 to 2 are compared with rows 2 to 4, and rows 3 and 4 add horizontal
        // differences only.
        const bool hasBelow = y + step < endY;
        // A second reader holds the lower row, so that row can stay on y while its samples are
        // read; one reader for both would need its row switched twice per pixel.
        if (hasBelow)
            below.setRow(y + step);
        for (int x = aoi.x; x < endX; ++x) {
            row.read(x, samples);
            // Each mosaic channel owns two adjacent curves, horizontal then vertical: channel 3
            // uses 6 and 7. Without split the offset is 0 and the channel index c selects the
            // pair.
            const int first = isSplit ? 2 * bayerChannelOf(x, y) : 0;
            if (x + step < endX) {
                row.read(x + step, right);
                // With halved chroma only Y is compared with the next pixel, because pixel x + 1
                // may share the chroma sample of pixel x and would add false zero differences.
                const int channels = isHalvedChroma ? 1 : (isSplit ? 1 : Channels);
                for (int c = 0; c < channels; ++c)
                    counter.add(first + 2 * c, absoluteDifference(samples[c], right[c]));
            }
            // Pixels 4 and 5 both compare their chroma with that of pixel 2 x 2 + 2 = 6, so a
            // chroma difference counts twice when both pixels lie in the AOI. The test drops the
            // pair whose successor starts outside it.
            if (isHalvedChroma && 2 * (x / 2) + 2 < endX) {
                row.read(2 * (x / 2) + 2, right);
                for (int c = 1; c < Channels; ++c)
                    counter.add(2 * c, absoluteDifference(samples[c], right[c]));
            }
            if (hasBelow) {
                below.read(x, lower);
                // Chroma is halved only horizontally, so the vertical comparison treats all
                // channels alike.
                for (int c = 0; c < (isSplit ? 1 : Channels); ++c)
                    counter.add(first + 2 * c + 1, absoluteDifference(samples[c], lower[c]));
            }
        }
    }
}

// 4:2:2 packed in groups of four samples from the AOI's first pixel on: Y at yIndex[0..1], the first chroma sample at
// aIndex and the second at bIndex. Curves 0/1 Y; the first chroma goes to 2/3 when the AOI starts at an even column
// (it is U then), else to 4/5.
template <typename Sample>
void countYuv422Neighbours(const ImageBuffer& image, const AnalysisAOI& aoi, bool isYFirst, Counter& counter)
{
    // With Y first a group reads Y0, chroma, Y1, chroma, which puts Y at 0 and 2; otherwise it
    // reads chroma, Y0, chroma, Y1, with Y at 1 and 3.
    const int yIndex[2] = {isYFirst ? 0 : 1, isYFirst ? 2 : 3};
    const int aIndex = isYFirst ? 1 : 0;
    const int bIndex = isYFirst ? 3 : 2;
    // Groups are counted from the AOI's first pixel, so an AOI starting at column 3 begins with a
    // V sample. Swapping the curves keeps U in 2/3 and V in 4/5 wherever the AOI starts.
    const int aCurve = (aoi.x & 1) == 0 ? 2 : 4;
    const int bCurve = aCurve == 2 ? 4 : 2;
    const int pairs = aoi.width / 2;
    // Number of groups compared with their right neighbour; for each p below it, group p + 1 lies
    // wholly inside the AOI. A width of 7 gives 3 groups and 2 comparisons. The limit to 0 covers
    // a width of 1, where the formula yields -1.
    const int horizontalPairs = std::max(0, (aoi.width - 3) / 2);
    // A pixel occupies two samples, its Y and one chroma. With 16-bit samples, an AOI at x = 3 and
    // pair 2, the group starts at byte 2 x 2 x (3 + 4) = 28 of the row.
    const auto groupOf = [&](int y, int pair) {
        return planeRow(image, 0, y) +
               2 * sizeof(Sample) * (static_cast<size_t>(aoi.x) + 2 * static_cast<size_t>(pair));
    };
    const auto sampleAt = [](const unsigned char* pGroup, int index) {
        return sizeof(Sample) == 1 ? static_cast<unsigned int>(pGroup[index]) : loadSample16(pGroup + 2 * index);
    };
    for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
        const bool hasBelow = y + 1 < aoi.y + aoi.height;
        for (int p = 0; p < pairs; ++p) {
            const unsigned char* const pGroup = groupOf(y, p);
            const unsigned int y0 = sampleAt(pGroup, yIndex[0]);
            const unsigned int y1 = sampleAt(pGroup, yIndex[1]);
            const unsigned int a = sampleAt(pGroup, aIndex);
            const unsigned int b = sampleAt(pGroup, bIndex);
            if (p < horizontalPairs) {
                const unsigned char* const pNext = groupOf(y, p + 1);
                // A group adds two horizontal Y differences, within the group and across to the
                // next one. Its chroma samples each have just one, which therefore gets weight 2,
                // so the Y and chroma curves end up with equal totals.
                counter.add(0, absoluteDifference(y0, y1));
                counter.add(0, absoluteDifference(y1, sampleAt(pNext, yIndex[0])));
                counter.add(aCurve, absoluteDifference(a, sampleAt(pNext, aIndex)), 2);
                counter.add(bCurve, absoluteDifference(b, sampleAt(pNext, bIndex)), 2);
            }
            if (hasBelow) {
                const unsigned char* const pBelow = groupOf(y + 1, p);
                counter.add(1, absoluteDifference(y0, sampleAt(pBelow, yIndex[0])));
                counter.add(1, absoluteDifference(y1, sampleAt(pBelow, yIndex[1])));
                // The vertical curve directly follows the horizontal one of its channel, hence the
                // + 1; weight 2 again balances the two Y differences above.
                counter.add(aCurve + 1, absoluteDifference(a, sampleAt(pBelow, aIndex)), 2);
                counter.add(bCurve + 1, absoluteDifference(b, sampleAt(pBelow, bIndex)), 2);
            }
        }
    }
}

// 4:1:1: curves 0/1 U, 2/3 Y, 4/5 V.
void countYuv411Neighbours(const ImageBuffer& image, const AnalysisAOI& aoi, Counter& counter)
{
    const int last = aoi.x + aoi.width - 1;
    for (int y = aoi.y; y < aoi.y + aoi.height; ++y) {
        const unsigned char* const pRow = planeRow(image, 0, y);
        // Null marks the last AOI row and switches off the vertical comparisons for it.
        const unsigned char* const pBelow = y + 1 < aoi.y + aoi.height ? planeRow(image, 0, y + 1) : nullptr;
        for (int x = aoi.x; x <= last; ++x) {
            // Four pixels share one group of bytes. Pixel 6 is entry 2 of group 1; the U and V
            // offsets are then given relative to the Y byte of that entry.
            const int yOffset = (x / 4) * kYuv411GroupBytes + kYuv411YOffset[x & 3];
            const int uOffset = yOffset + kYuv411UFromY[x & 3];
            const int vOffset = yOffset + kYuv411VFromY[x & 3];
            if (x < last) {
                // The next Y is located from scratch, since its distance varies and it may lie in
                // the following group: from x = 3 it is entry 0 of group 1.
                const int nextY = ((x + 1) / 4) * kYuv411GroupBytes + kYuv411YOffset[(x + 1) & 3];
                counter.add(2, absoluteDifference(pRow[yOffset], pRow[nextY]));
            }
            // The next chroma sample is one group further and belongs to pixel x + 4, which must
            // still be in the AOI. With columns 0 to 7, last is 7 and only x = 0 to 3 qualify.
            if (x < last - 3) {
                counter.add(0, absoluteDifference(pRow[uOffset], pRow[uOffset + kYuv411GroupBytes]));
                counter.add(4, absoluteDifference(pRow[vOffset], pRow[vOffset + kYuv411GroupBytes]));
            }
            if (pBelow != nullptr) {
                counter.add(3, absoluteDifference(pRow[yOffset], pBelow[yOffset]));
                counter.add(1, absoluteDifference(pRow[uOffset], pBelow[uOffset]));
                counter.add(5, absoluteDifference(pRow[vOffset], pBelow[vOffset]));
            }
        }
    }
}

// The pixel histogram's assignment of samples to curves, used by the pixel and the temporal noise histogram;
// pReference null counts the values, else the differences. highest limits the monochrome and RGB samples read for
// values (the differences are limited by the counter).
bool countByPixelAssignment(const ImageBuffer& image, const ImageBuffer* pReference, const AnalysisAOI& aoi,
                            bool isSplit, Counter& counter)
{
    const int format = image.pixelFormat;
    // Differences are taken from samples as stored, up to 16 bits; limiting both samples first
    // would shrink or hide a difference between values above the format's range.
    const unsigned int highest = pReference == nullptr ? analysisValueRange(format) - 1 : 0xFFFF;
    // Without a reference the second reader is still constructed, so it is bound to the image
    // itself; countSamples receives a null pointer in that case and does not touch it.
    const ImageBuffer& reference = pReference != nullptr ? *pReference : image;
    // The channel count arrives as a type because a function parameter's value cannot be a
    // template argument. Readers are taken by value, which gives each run its own copies to set
    // rows on.
    const auto run = [&](auto reader, auto referenceReader, auto channels, auto weight, bool split) {
        countSamples<decltype(channels)::value>(reader, pReference != nullptr ? &referenceReader : nullptr, aoi, split,
                                                counter, weight);
    };
    using One = std::integral_constant<int, 1>;
    using Three = std::integral_constant<int, 3>;
    switch (format) {
    case ibpfMono8:
        run(MonoReader<std::uint8_t>{{image}, highest}, MonoReader<std::uint8_t>{{reference}, highest}, One{},
            EveryWeightOne{}, isSplit);
        return true;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        run(MonoReader<std::uint16_t>{{image}, highest}, MonoReader<std::uint16_t>{{reference}, highest}, One{},
            EveryWeightOne{}, isSplit);
        return true;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        const bool isV1 = format == ibpfMono12Packed_V1;
        run(Mono12PackedReader{image, isV1}, Mono12PackedReader{reference, isV1}, One{}, EveryWeightOne{}, isSplit);
        return true;
    }
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed: {
        const int bytes = analysisBytesPerPixel(format);
        // The index order is the reverse of the one countSpatialNoiseHistogram uses for these
        // formats. Curve k of this histogram is therefore not channel k of the spatial one, and
        // labels or colours must be chosen per histogram.
        run(Bytes3Reader{{image}, bytes, {2, 1, 0}}, Bytes3Reader{{reference}, bytes, {2, 1, 0}}, Three{},
            EveryWeightOne{}, false);
        return true;
    }
    case ibpfBGR888Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
        run(Bytes3Reader{{image}, 3, {0, 1, 2}}, Bytes3Reader{{reference}, 3, {0, 1, 2}}, Three{}, EveryWeightOne{},
            false);
        return true;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        run(Words3Reader{{image}, {2, 1, 0}, highest}, Words3Reader{{reference}, {2, 1, 0}, highest}, Three{},
            EveryWeightOne{}, false);
        return true;
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        // These samples are read without a tighter limit even when values are counted; Counter
        // still puts those beyond the range into the highest bin.
        run(Words3Reader{{image}, {0, 1, 2}, 0xFFFF}, Words3Reader{{reference}, {0, 1, 2}, 0xFFFF}, Three{},
            EveryWeightOne{}, false);
        return true;
    case ibpfBGR101010Packed_V2:
        run(Bgr101010Reader{{image}}, Bgr101010Reader{{reference}}, Three{}, EveryWeightOne{}, false);
        return true;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
    case ibpfYUV422Planar: {
        const bool isHalved = format == ibpfYUV422Planar;
        run(PlanarReader{image, isHalved}, PlanarReader{reference, isHalved}, Three{}, EveryWeightOne{}, false);
        return true;
    }
    case ibpfYUV422Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_UYVY_10Packed: {
        const int sampleBytes = format == ibpfYUV422Packed || format == ibpfYUV422_UYVYPacked ? 1 : 2;
        const bool isYFirst = format == ibpfYUV422Packed || format == ibpfYUV422_10Packed;
        // Y0 U Y1 V: Y to curve 0, U 1, V 2; U Y0 V Y1: U to curve 0, Y 1, V 2.
        const auto readerOf = [&](const ImageBuffer& buffer) {
            return Yuv422Reader{{buffer},         sampleBytes,      isYFirst ? 0 : 1, isYFirst ? 1 : 0,
                                isYFirst ? 3 : 2, isYFirst ? 0 : 1, isYFirst ? 1 : 0, 2};
        };
        // Kept in a variable because the weight needs the U and V channels that readerOf assigned;
        // both must come from the same layout, or the doubled weight would fall on the wrong
        // channel.
        const Yuv422Reader reader = readerOf(image);
        run(reader, readerOf(reference), Three{}, Yuv422ChromaWeight{reader.uChannel, reader.vChannel}, false);
        return true;
    }
    case ibpfYUV411_UYYVYY_Packed:
        run(Yuv411Reader{{image}}, Yuv411Reader{{reference}}, Three{}, EveryWeightOne{}, false);
        return true;
    default:
        // Makes countChecked report failure with counters and sums still at 0.
        return false;
    }
}

} // namespace
} // namespace histogramCounting

using namespace histogramCounting;

void HistogramCounts::reset(int curves, unsigned int range)
{
    valueRange = range;
    // A negative curve count becomes 0; converted to size_t directly it would turn into an
    // enormous size.
    bins.assign(static_cast<size_t>(std::max(curves, 0)), std::vector<std::uint32_t>(range, 0));
    sums.assign(bins.size(), 0);
}

// Keeps the sizes and the memory, so one set of counters can serve image after image of the same
// format. On counters that were never sized it does nothing, and the next count then fails in
// hasCounters.
void HistogramCounts::zero()
{
    for (std::vector<std::uint32_t>& curve : bins)
        std::fill(curve.begin(), curve.end(), 0u);
    std::fill(sums.begin(), sums.end(), 0u);
}

int histogramCurveCount(int pixelFormat, int parity)
{
    if (isBayerMosaicParity(parity) && hasBayerSplit(pixelFormat))
        return 4;
    return analysedChannelCount(pixelFormat);
}

namespace histogramCounting {
namespace {

// The checks every count makes, the counters zeroed; then the sums from the counters.
template <typename Count>
bool countChecked(const ImageBuffer& image, const AnalysisAOI& aoi, int curves, HistogramCounts& counts, Count count)
{
    // Zeroing comes before the checks, so that a failed count leaves zeros and not the results of
    // an earlier image.
    counts.zero();
    // The lambdas index counts.bins without further tests and rely on these conditions. A format
    // that is not analysed has 0 curves and stops at the first one.
    if (curves < 1 || !isAnalysableBuffer(image) || !isAOIInside(image, aoi) ||
        !hasCounters(counts, curves, analysisValueRange(image.pixelFormat)))
        return false;
    if (!count())
        return false;
    for (int c = 0; c < curves; ++c) {
        const std::vector<uint32_t>& bins = counts.bins[static_cast<size_t>(c)];
        // 64 bits are needed: 100000 pixels of value 60000 already sum to 6000000000, beyond 32
        // bits. The sum is built from the bins, so limited samples enter with their limited value
        // and weighted ones with their weight.
        std::uint64_t sum = 0;
        for (size_t v = 0; v < bins.size(); ++v)
            sum += static_cast<std::uint64_t>(v) * bins[v];
        counts.sums[static_cast<size_t>(c)] = sum;
    }
    return true;
}

// Must decide exactly as histogramCurveCount does. If this said split where that did not return 4,
// the mosaic curves up to 3 would be indexed without having been checked.
bool isSplitFor(int format, int parity)
{
    return isBayerMosaicParity(parity) && hasBayerSplit(format);
}

} // namespace
} // namespace histogramCounting

bool countPixelHistogram(const ImageBuffer& image, const AnalysisAOI& aoi, int parity, HistogramCounts& counts)
{
    const int format = image.pixelFormat;
    const bool isSplit = isSplitFor(format, parity);
    return countChecked(image, aoi, histogramCurveCount(format, parity), counts, [&] {
        const unsigned int highest = analysisValueRange(format) - 1;
        // The fast paths apply only without split, as they put the whole AOI into a single curve.
        // The packed 12-bit formats go through the reader below, because their samples are not
        // whole bytes or words.
        if (!isSplit && format == ibpfMono8) {
            countMono<std::uint8_t>(image, aoi, highest, counts.bins[0]);
            return true;
        }
        if (!isSplit &&
            (format == ibpfMono10 || format == ibpfMono12 || format == ibpfMono14 || format == ibpfMono16)) {
            countMono<std::uint16_t>(image, aoi, highest, counts.bins[0]);
            return true;
        }
        Counter counter(counts);
        return countByPixelAssignment(image, nullptr, aoi, isSplit, counter);
    });
}

bool countSpatialNoiseHistogram(const ImageBuffer& image, const AnalysisAOI& aoi, int parity, HistogramCounts& counts)
{
    const int format = image.pixelFormat;
    const bool isSplit = isSplitFor(format, parity);
    return countChecked(image, aoi, 2 * histogramCurveCount(format, parity), counts, [&] {
        const unsigned int highest = analysisValueRange(format) - 1;
        Counter counter(counts);
        const auto neighbours = [&](auto reader, auto channels, bool isHalvedChroma) {
            // The copy gives the lower row its own reader state, independent of the reader for the
            // current row.
            auto below = reader;
            countNeighbours<decltype(channels)::value>(reader, below, aoi, isSplit, isHalvedChroma, counter);
        };
        using One = std::integral_constant<int, 1>;
        using Three = std::integral_constant<int, 3>;
        switch (format) {
        case ibpfMono8:
            // A split mosaic needs steps of two and eight curves, while the fast path compares
            // direct neighbours and fills two, so split images take the reader loop.
            if (!isSplit)
                countMonoNeighbours<std::uint8_t>(image, aoi, highest, counts.bins[0], counts.bins[1]);
            else
                neighbours(MonoReader<std::uint8_t>{{image}, highest}, One{}, false);
            return true;
        case ibpfMono10:
        case ibpfMono12:
        case ibpfMono14:
        case ibpfMono16:
            if (!isSplit)
                countMonoNeighbours<std::uint16_t>(image, aoi, highest, counts.bins[0], counts.bins[1]);
            else
                neighbours(MonoReader<std::uint16_t>{{image}, highest}, One{}, false);
            return true;
        case ibpfMono12Packed_V1:
        case ibpfMono12Packed_V2:
            neighbours(Mono12PackedReader{image, format == ibpfMono12Packed_V1}, One{}, false);
            return true;
        case ibpfRGBx888Packed:
        case ibpfRGB888Packed:
        case ibpfYUV444Packed:
            neighbours(Bytes3Reader{{image}, analysisBytesPerPixel(format), {0, 1, 2}}, Three{}, false);
            return true;
        case ibpfBGR888Packed:
        case ibpfYUV444_UYVPacked:
            neighbours(Bytes3Reader{{image}, 3, {2, 1, 0}}, Three{}, false);
            return true;
        case ibpfRGB101010Packed:
        case ibpfRGB121212Packed:
        case ibpfRGB141414Packed:
        case ibpfRGB161616Packed:
        case ibpfYUV444_10Packed:
        case ibpfYUV444_UYV_10Packed:
            // Samples are limited at reading, before they are subtracted, as in
            // countMonoNeighbours.
            neighbours(Words3Reader{{image}, {0, 1, 2}, highest}, Three{}, false);
            return true;
        case ibpfBGR101010Packed_V2:
            neighbours(Bgr101010Reader{{image}}, Three{}, false);
            return true;
        case ibpfRGBx888Planar:
        case ibpfRGB888Planar:
            neighbours(PlanarReader{image, false}, Three{}, false);
            return true;
        case ibpfYUV422Planar:
            neighbours(PlanarReader{image, true}, Three{}, true);
            return true;
        case ibpfYUV422Packed:
        case ibpfYUV422_UYVYPacked:
            countYuv422Neighbours<std::uint8_t>(image, aoi, format == ibpfYUV422Packed, counter);
            return true;
        case ibpfYUV422_10Packed:
        case ibpfYUV422_UYVY_10Packed:
            countYuv422Neighbours<std::uint16_t>(image, aoi, format == ibpfYUV422_10Packed, counter);
            return true;
        case ibpfYUV411_UYYVYY_Packed:
            countYuv411Neighbours(image, aoi, counter);
            return true;
        default:
            return false;
        }
    });
}

bool isUsableTemporalReference(const ImageBuffer& image, const ImageBuffer& reference)
{
    // Equal size and format are what allow the AOI, tested against the image alone, and its byte
    // offsets to be used on the reference too.
    return reference.vpData != nullptr && reference.iWidth > 0 && reference.iHeight > 0 &&
           reference.pixelFormat == image.pixelFormat && reference.iWidth == image.iWidth &&
           reference.iHeight == image.iHeight && reference.iChannelCount == image.iChannelCount &&
           isAnalysableBuffer(reference);
}

bool countTemporalNoiseHistogram(const ImageBuffer& image, const ImageBuffer& reference, const AnalysisAOI& aoi,
                                 int parity, HistogramCounts& counts)
{
    const int format = image.pixelFormat;
    const bool isSplit = isSplitFor(format, parity);
    return countChecked(image, aoi, histogramCurveCount(format, parity), counts, [&] {
        // The result is an empty histogram and not an error, as for a first image with nothing to
        // compare to. The sums are then 0, and computeHistogramStatistics reports a peak of 1 at
        // the first bin for each curve.
        if (!isUsableTemporalReference(image, reference))
            return true;
        const unsigned int highest = analysisValueRange(format) - 1;
        if (!isSplit && format == ibpfMono8) {
            countMonoDifferences<std::uint8_t>(image, reference, aoi, highest, counts.bins[0]);
            return true;
        }
        if (!isSplit &&
            (format == ibpfMono10 || format == ibpfMono12 || format == ibpfMono14 || format == ibpfMono16)) {
            countMonoDifferences<std::uint16_t>(image, reference, aoi, highest, counts.bins[0]);
            return true;
        }
        Counter counter(counts);
        return countByPixelAssignment(image, &reference, aoi, isSplit, counter);
    });
}

std::int64_t histogramSampleCount(const AnalysisAOI& aoi, bool isBayerSplit)
{
    // The area is formed in 64 bits, as 50000 x 50000 exceeds an int; negative sizes count as 0.
    const std::int64_t area = static_cast<std::int64_t>(std::max(aoi.width, 0)) * std::max(aoi.height, 0);
    // The quarter is rounded down and serves all four mosaic curves: 4 x 4 pixels give 4, 5 x 5
    // give 6. The lower limit of 1 keeps it usable as a divisor for an empty AOI or one smaller
    // than a mosaic cell.
    return std::max<std::int64_t>(isBayerSplit ? area / 4 : area, 1);
}

void computeHistogramStatistics(const HistogramCounts& counts, DrawRange range, std::int64_t n, bool isDeviationWanted,
                                bool areMeansDue, HistogramStatistics& statistics)
{
    const size_t curves = counts.bins.size();
    statistics.maxima.assign(curves, HistogramPeak{1, 0});
    // Resized and not reassigned, unlike its neighbours, so that the means of the previous call
    // survive when areMeansDue is false; only newly added curves start at 0.
    statistics.means.resize(curves, 0.0);
    statistics.deviations.assign(curves, 0.0);
    statistics.overall = {1, 1};
    if (curves == 0 || counts.valueRange == 0)
        return;
    // The end is limited first and the start then to the end, so both are valid bins and first is
    // not above last. With 256 values, a window of 300 to 400 becomes bin 255 alone.
    const unsigned int last = std::min(range.last, counts.valueRange - 1);
    const unsigned int first = std::min(range.first, last);
    const auto countAt = [](const std::vector<std::uint32_t>& bins, unsigned int v) {
        // A peak's count is an int; a counter above INT_MAX would turn negative in the cast and
        // lose every comparison.
        return static_cast<int>(std::min<std::uint32_t>(bins[v], INT_MAX));
    };
    const double divisor = static_cast<double>(std::max<std::int64_t>(n, 1));
    statistics.overall = {countAt(counts.bins[0], first), static_cast<int>(first)};
    for (size_t c = 0; c < curves; ++c) {
        const std::vector<std::uint32_t>& bins = counts.bins[c];
        HistogramPeak peak{countAt(bins, first), static_cast<int>(first)};
        // The strict comparison keeps the lowest value among equal counts.
        for (unsigned int v = first + 1; v <= last; ++v)
            if (countAt(bins, v) > peak.count)
                peak = {countAt(bins, v), static_cast<int>(v)};
        if (peak.count == 0)
            peak.count = 1;
        statistics.maxima[c] = peak;
        // The mean covers all counted values, not just the drawing window, which is why it need
        // not change when the window moves.
        if (areMeansDue)
            statistics.means[c] = static_cast<double>(counts.sums[c]) / divisor;
        // An equal peak does not replace the current one, so the earlier curve wins. An empty
        // first curve starts overall at 0 and is then raised to its own peak of 1.
        if (peak.count > statistics.overall.count)
            statistics.overall = peak;
        if (isDeviationWanted) {
            double squares = 0.0;
            // Values are squared as they are, without subtracting the mean. Two pixels of value 3
            // and two of 4 give 18 + 32 = 50, and with n = 4 the result is sqrt(12.5), about 3.54.
            // Unlike the peak search, this loop leaves out bin last.
            for (unsigned int v = first; v < last; ++v)
                squares += static_cast<double>(v) * v * bins[v];
            statistics.deviations[c] = std::sqrt(squares / divisor);
        }
    }
    if (statistics.overall.count < 1)
        statistics.overall.count = 1;
}

int histogramDrawStep(int stepWidth, int startPercent, int widthPercent, unsigned int valueRange)
{
    if (stepWidth > 0)
        return stepWidth;
    // The division by 256 is between integers: 1024 values give 4, and a window showing half of
    // them gives step 2. With 256 values the same window gives 0.5, cut to 0 and raised to 1
    // below.
    const int automatic = static_cast<int>(drawWindowFraction(startPercent, widthPercent) * (valueRange / 256));
    return std::max(automatic, 1);
}

std::vector<PlotLine> histogramLines(const std::vector<std::uint32_t>& bins, DrawRange range, int step, double scaleX,
                                     double scaleY, int height, int border)
{
    std::vector<PlotLine> lines;
    const auto valueRange = static_cast<unsigned int>(bins.size());
    // A step of 0 would leave bin unchanged and the loop below would append lines without end; a
    // negative one would be converted to a huge unsigned step.
    if (step < 1 || valueRange == 0)
        return lines;
    const auto pointOf = [&](unsigned int bin) {
        const double x = (static_cast<double>(bin) - range.first) * scaleX + border + 1;
        // Y grows downwards, so higher counts get smaller Y: with height 300, border 20 and scaleY
        // 2, a count of 100 lies at 280 - 200 = 80.
        const double y = (height - border) - bins[bin] * scaleY;
        return PlotPoint{saturatedInt(x), saturatedInt(y)};
    };
    // Only the start of a line is held below range.last, so the final line may end beyond it:
    // first 0, last 10 and step 4 give 0-4, 4-8 and 8-12, provided bin 12 exists.
    for (unsigned int bin = range.first; bin < range.last;) {
        const unsigned int next = bin + static_cast<unsigned int>(step);
        // The second test catches unsigned wrap-around near the top of the range. As bin is
        // smaller than next, passing both tests makes both line ends valid indexes.
        if (next >= valueRange || next < bin)
            break;
        lines.push_back({pointOf(bin), pointOf(next)});
        bin = next;
    }
    return lines;
}

wxString histogramLegend(bool isFirstCurve, const wxString& description, double mean, HistogramPeak peak,
                         bool isDeviationWanted, double deviation)
{
    // The parenthesis stays open here so that the deviation can be added inside it; the return
    // closes it. The count shown for a curve without samples in the window is 1, as
    // computeHistogramStatistics raises empty peaks.
    wxString text =
        wxString::Format("%s%s(%.2f, %5d/%5d", isFirstCurve ? "" : ", ", description, mean, peak.count, peak.value);
    if (isDeviationWanted)
        text += wxString::Format(", %.2f", deviation);
    return text + "): ";
}
