/*
 * Replaces listed defective pixels of a mono or Bayer image by values computed from their
 * neighbours, or finds such pixels and adds them to the list. DoExecute picks Replace or Calibrate
 * by mode and sample width, works on the input image itself and hands that same image on. The x
 * and y lists belong together by index, are reached through pointers, and are read or changed by
 * the filter's own steps under one lock. Replace works on a copy of the lists and writes no pixel
 * before all new values are known. Calibrate measures a mean per colour class, tests each pixel
 * against it, and merges the finds under the lock.
 */
#include "driverframework/CFltDefectivePixel.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "driverframework/CBuffer.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

// The loader picks the AVX2 clone where the processor has it. ThreadSanitizer instruments the clones' resolvers,
// which run before it has started: such builds keep the default code (GCC says so by __SANITIZE_THREAD__, clang by
// __has_feature).
#if defined(__SANITIZE_THREAD__)
#define ZV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZV_THREAD_SANITIZER 1
#endif
#endif
#if defined(ZV_THREAD_SANITIZER)
#define ZV_AVX2_CLONES
#else
#define ZV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

namespace zv {

namespace {

// Below this many listed pixels the replacement runs on the calling thread.
constexpr size_t kParallelMinDefectivePixels = 4096;
// Each stored pair is two 32-bit little-endian integers, x first and then y.
constexpr size_t kPixelListPairBytes = 8;

// Packs a coordinate pair into one hash key, x in the upper half. Both values go through uint32_t
// first: a negative y widened directly would be sign-extended and overwrite the x half. So x = 1,
// y = -1 gives 0x00000001FFFFFFFF, distinct from every other pair.
uint64_t pairKey(int32_t x, int32_t y)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
}

// IsActive and DoExecute both ask this function, so they agree on which modes need a filled list.
bool isReplaceMode(int32_t mode)
{
    return mode == CFltDefectivePixel::dpmReplace3x1Average || mode == CFltDefectivePixel::dpmReplace3x3Median ||
           mode == CFltDefectivePixel::dpmReplace3x3FilteredAverage;
}

[[gnu::always_inline]] inline void compareExchange(uint32_t& a, uint32_t& b)
{
    // The minimum is kept aside because a must still hold its old value when b is computed.
    const uint32_t low = std::min(a, b);
    b = std::max(a, b);
    a = low;
}

// Sorts exactly 8 values without branches (Batcher's network, 19 exchanges).
[[gnu::always_inline]] inline void sortEight(uint32_t* v)
{
    // The order of the exchanges is part of the algorithm: later ones rely on what earlier ones
    // have settled. The table kPairs in replaceLanes holds the same sequence.
    compareExchange(v[0], v[1]);
    compareExchange(v[2], v[3]);
    compareExchange(v[4], v[5]);
    compareExchange(v[6], v[7]);
    compareExchange(v[0], v[2]);
    compareExchange(v[1], v[3]);
    compareExchange(v[4], v[6]);
    compareExchange(v[5], v[7]);
    compareExchange(v[1], v[2]);
    compareExchange(v[5], v[6]);
    compareExchange(v[0], v[4]);
    compareExchange(v[3], v[7]);
    compareExchange(v[1], v[5]);
    compareExchange(v[2], v[6]);
    compareExchange(v[1], v[4]);
    compareExchange(v[3], v[6]);
    compareExchange(v[2], v[4]);
    compareExchange(v[3], v[5]);
    compareExchange(v[3], v[4]);
}

// Blocks of kLanes pixels whose neighbourhoods lie inside the image, worked on lane by lane so that the compiler
// can sort all lanes together. modeMedian: the median rule, else the filtered average.
constexpr int kLanes = 16;

// Computes the new values of kLanes pixels at once and writes them to pOut, leaving the image
// alone. There are no bounds checks: every pixel must be at least distance away from each border,
// which replaceBlock tests beforehand. The results equal those of Median3x3 and FilteredAverage3x3
// with 8 neighbours, so it makes no difference to the output which route a pixel takes.
template <typename TPixel>
[[gnu::always_inline]] inline void replaceLanes(const uint8_t* pData, uint32_t pitch, int32_t distance,
                                                const int32_t* pX, const int32_t* pY, bool isMedian, uint32_t* pOut)
{
    // The first index is the neighbour and the second the pixel, so that one exchange of the
    // sorting network runs over two whole rows of the array, the same operation for all lanes.
    TPixel v[8][kLanes];
    for (int l = 0; l < kLanes; ++l) {
        const int32_t x = pX[l];
        // A row above the image would become a huge offset through the cast to size_t, hence the
        // precondition on pY.
        const uint8_t* const pAbove = pData + static_cast<size_t>(pY[l] - distance) * pitch;
        const uint8_t* const pRow = pData + static_cast<size_t>(pY[l]) * pitch;
        const uint8_t* const pBelow = pData + static_cast<size_t>(pY[l] + distance) * pitch;
        v[0][l] = loadSample<TPixel>(pAbove, x - distance);
        v[1][l] = loadSample<TPixel>(pAbove, x);
        v[2][l] = loadSample<TPixel>(pAbove, x + distance);
        v[3][l] = loadSample<TPixel>(pRow, x - distance);
        v[4][l] = loadSample<TPixel>(pRow, x + distance);
        v[5][l] = loadSample<TPixel>(pBelow, x - distance);
        v[6][l] = loadSample<TPixel>(pBelow, x);
        v[7][l] = loadSample<TPixel>(pBelow, x + distance);
    }
    // Fixed index pairs keep the sort free of data-dependent branches. After the last pair,
    // v[0][l] to v[7][l] rise for every lane l.
    static constexpr int kPairs[19][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6},
                                          {5, 7}, {1, 2}, {5, 6}, {0, 4}, {3, 7}, {1, 5}, {2, 6},
                                          {1, 4}, {3, 6}, {2, 4}, {3, 5}, {3, 4}};
#pragma GCC unroll 19
    for (const auto& pair : kPairs) {
        TPixel* const a = v[pair[0]];
        TPixel* const b = v[pair[1]];
        for (int l = 0; l < kLanes; ++l) {
            const TPixel low = std::min(a[l], b[l]);
            b[l] = std::max(a[l], b[l]);
            a[l] = low;
        }
    }
    for (int l = 0; l < kLanes; ++l) {
        // The median of 8 values is the mean of the two middle ones, rounded up at one half. The
        // filtered average leaves out v[0] and v[7]; adding 3 before dividing by 6 rounds to
        // nearest. The sums are formed in 32 bits, as six 16-bit samples do not fit in 16.
        pOut[l] = isMedian ? (uint32_t{v[3][l]} + v[4][l] + 1) >> 1
                           : (uint32_t{v[1][l]} + v[2][l] + v[3][l] + v[4][l] + v[5][l] + v[6][l] + 3) / 6;
    }
}

// The attribute applies to this plain function; replaceLanes is always inlined, so its loops are
// compiled anew in each clone with the instructions of that clone.
ZV_AVX2_CLONES void replaceLanes8(const uint8_t* pData, uint32_t pitch, int32_t distance, const int32_t* pX,
                                  const int32_t* pY, bool isMedian, uint32_t* pOut)
{
    replaceLanes<uint8_t>(pData, pitch, distance, pX, pY, isMedian, pOut);
}

ZV_AVX2_CLONES void replaceLanes16(const uint8_t* pData, uint32_t pitch, int32_t distance, const int32_t* pX,
                                   const int32_t* pY, bool isMedian, uint32_t* pOut)
{
    replaceLanes<uint16_t>(pData, pitch, distance, pX, pY, isMedian, pOut);
}

// Sorts up to 8 values in place.
template <typename T> void sortSmall(T* pValues, int count)
{
    // Insertion sort, cheap for so few values. A count of 0 or 1 does nothing.
    for (int i = 1; i < count; ++i) {
        const T value = pValues[i];
        int j = i;
        for (; j > 0 && pValues[j - 1] > value; --j) {
            pValues[j] = pValues[j - 1];
        }
        pValues[j] = value;
    }
}

// Reads the image as it is; the caller writes the results only after every pixel was computed.
template <typename TPixel> class CNeighbourhood
{
public:
    CNeighbourhood(const uint8_t* pData, uint32_t pitch, int32_t width, int32_t height, int32_t distance)
        : m_pData(pData), m_pitch(pitch), m_width(width), m_height(height), m_distance(distance)
    {
    }

    // Replace needs this test for short lists, which are not filtered and may hold pairs outside
    // the image.
    bool IsInside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Does no bounds check; the callers make sure that the position lies inside.
    uint32_t At(int32_t x, int32_t y) const
    {
        return loadSample<TPixel>(m_pData + static_cast<size_t>(y) * m_pitch, x);
    }

    // False when neither horizontal neighbour lies inside the image.
    bool Average3x1(int32_t x, int32_t y, uint32_t& value) const
    {
        // The positions are computed in 64 bits so that the sum cannot overflow before it is
        // compared with the borders.
        const int64_t left = int64_t{x} - m_distance;
        const int64_t right = int64_t{x} + m_distance;
        const bool hasLeft = left >= 0;
        const bool hasRight = right < m_width;
        if (hasLeft && hasRight) {
            // Rounded half up: neighbours 10 and 13 give (10 + 13 + 1) >> 1 = 12.
            value = (At(static_cast<int32_t>(left), y) + At(static_cast<int32_t>(right), y) + 1) >> 1;
        } else if (hasLeft || hasRight) {
            // At the left or right border the one neighbour that exists is taken unchanged.
            value = At(static_cast<int32_t>(hasLeft ? left : right), y);
        } else {
            return false;
        }
        return true;
    }

    // The neighbours inside the image, sorted; their count.
    int Neighbours(int32_t x, int32_t y, uint32_t* pValues) const
    {
        if (x >= m_distance && y >= m_distance && x < m_width - m_distance && y < m_height - m_distance) {
            const uint8_t* const pAbove = m_pData + static_cast<size_t>(y - m_distance) * m_pitch;
            const uint8_t* const pRow = m_pData + static_cast<size_t>(y) * m_pitch;
            const uint8_t* const pBelow = m_pData + static_cast<size_t>(y + m_distance) * m_pitch;
            const int32_t left = x - m_distance;
            const int32_t right = x + m_distance;
            pValues[0] = loadSample<TPixel>(pAbove, left);
            pValues[1] = loadSample<TPixel>(pAbove, x);
            pValues[2] = loadSample<TPixel>(pAbove, right);
            pValues[3] = loadSample<TPixel>(pRow, left);
            pValues[4] = loadSample<TPixel>(pRow, right);
            pValues[5] = loadSample<TPixel>(pBelow, left);
            pValues[6] = loadSample<TPixel>(pBelow, x);
            pValues[7] = loadSample<TPixel>(pBelow, right);
            sortEight(pValues);
            return 8;
        }
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            const int64_t ny = int64_t{y} + int64_t{dy} * m_distance;
            if (ny < 0 || ny >= m_height) {
                continue;
            }
            const uint8_t* const pRow = m_pData + static_cast<size_t>(ny) * m_pitch;
            for (int dx = -1; dx <= 1; ++dx) {
                const int64_t nx = int64_t{x} + int64_t{dx} * m_distance;
                // Skips the defective pixel itself, whose value must not enter the result.
                if ((dx == 0 && dy == 0) || nx < 0 || nx >= m_width) {
                    continue;
                }
                pValues[count++] = loadSample<TPixel>(pRow, nx);
            }
        }
        sortSmall(pValues, count);
        return count;
    }

    bool Median3x3(int32_t x, int32_t y, uint32_t& value) const
    {
        uint32_t values[8];
        const int count = Neighbours(x, y, values);
        if (count == 0) {
            return false;
        }
        // An odd count has a true middle: 3 neighbours give values[1]. An even count takes the
        // mean of the two middle values, so 8 neighbours use values[3] and values[4], rounded half
        // up.
        value = (count % 2 != 0) ? values[count / 2] : (values[count / 2 - 1] + values[count / 2] + 1) >> 1;
        return true;
    }

    // The mean without one smallest and one largest neighbour when there are 3 or more, rounded half up.
    bool FilteredAverage3x3(int32_t x, int32_t y, uint32_t& value) const
    {
        uint32_t values[8];
        const int count = Neighbours(x, y, values);
        if (count == 0) {
            return false;
        }
        // With 1 or 2 neighbours nothing is left out, so at least one value remains and the
        // division below never meets a zero. A corner with 3 neighbours keeps just the middle one.
        const int first = count >= 3 ? 1 : 0;
        const int last = count >= 3 ? count - 1 : count;
        uint32_t sum = 0;
        for (int i = first; i < last; ++i) {
            sum += values[i];
        }
        const uint32_t used = static_cast<uint32_t>(last - first);
        // Sorted neighbours 0, 10, 10, 10, 10, 10, 13, 255 lose 0 and 255. The other six add up to
        // 63, and (63 + 3) / 6 gives 11 for a mean of 10.5.
        value = (sum + used / 2) / used;
        return true;
    }

private:
    const uint8_t* m_pData;
    uint32_t m_pitch;
    int32_t m_width;
    int32_t m_height;
    // Step from a pixel to its neighbours, in pixels and in lines: 1 for plain mono images, 2 for
    // a mosaic.
    int32_t m_distance;
};

// The pairs inside the image, put in line order by a counting sort (a stable permutation); pairs outside are
// dropped. Both lists are replaced.
void orderByRow(std::vector<int32_t>& xs, std::vector<int32_t>& ys, size_t count, int32_t width, int32_t height)
{
    std::vector<uint32_t> starts(static_cast<size_t>(height) + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        if (xs[i] >= 0 && ys[i] >= 0 && xs[i] < width && ys[i] < height) {
            // Each row is counted one place further on, so that the running sum below turns
            // starts[row] into the index of the first pair of that row. Pairs in rows 0, 0 and 2
            // of 3 rows give 0, 2, 0, 1 and then 0, 2, 2, 3.
            ++starts[static_cast<size_t>(ys[i]) + 1];
        }
    }
    for (size_t row = 1; row < starts.size(); ++row) {
        starts[row] += starts[row - 1];
    }
    // The last running sum is the number of pairs inside the image.
    std::vector<int32_t> orderedX(starts.back());
    for (size_t i = 0; i < count; ++i) {
        if (xs[i] >= 0 && ys[i] >= 0 && xs[i] < width && ys[i] < height) {
            // The index moves on with each pair placed, so afterwards starts[row] is the end of
            // that row instead of its start. The test must be the same as in the counting loop, or
            // pairs would land in places of other rows.
            orderedX[starts[static_cast<size_t>(ys[i])]++] = xs[i];
        }
    }
    // Every row's pairs are contiguous now: the y list follows from the counts.
    std::vector<int32_t> orderedY(orderedX.size());
    size_t n = 0;
    for (int32_t row = 0; row < height; ++row) {
        // Uses the moved starts as row ends: 2, 2, 3 from the example above yield the rows 0, 0,
        // 2. An empty row adds nothing.
        for (const size_t end = starts[static_cast<size_t>(row)]; n < end; ++n) {
            orderedY[n] = row;
        }
    }
    xs.swap(orderedX);
    ys.swap(orderedY);
}

// Colour class of a pixel of a mosaic: 0 the greens, 1 the other colour of the even rows, 2 that of the odd rows.
int mosaicClass(int32_t x, int32_t y, int32_t greenPhase)
{
    // With greenPhase 1, pixel (1, 0) is green, (0, 0) falls into class 1 and (1, 1) into class 2.
    // The pattern repeats every 2 pixels in both directions.
    return ((x + y) & 1) == greenPhase ? 0 : 1 + (y & 1);
}

} // namespace

// The pointers are stored as given and the lists are not copied: lock, lists and maximum must stay
// valid for as long as the filter is used, and later changes to them take effect in it.
CFltDefectivePixel::CFltDefectivePixel(CCriticalSection* pLock, std::vector<int32_t>* pX, std::vector<int32_t>* pY,
                                       int32_t* pMaxCount)
    : CFltPixelProcessingBase("DefectivePixel", false), m_pLock(pLock), m_pX(pX), m_pY(pY), m_pMaxCount(pMaxCount)
{
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16}) {
        AddSupportedInputFormat(format);
    }
}

// A replace mode with an empty list has nothing to do and reports inactive. The other modes do not
// depend on the list, since calibration has to run while it is still empty.
bool CFltDefectivePixel::IsActive() const
{
    if (!CFltPixelProcessingBase::IsActive()) {
        return false;
    }
    if (!isReplaceMode(m_mode)) {
        return true;
    }
    std::lock_guard<CCriticalSection> lock(*m_pLock);
    return !m_pX->empty();
}

// A linear search that takes no lock. If the lists differ in length, the surplus entries have no
// partner and are ignored.
bool CFltDefectivePixel::ContainsPixel(int32_t x, int32_t y, const std::vector<int32_t>& xs,
                                       const std::vector<int32_t>& ys)
{
    const size_t count = std::min(xs.size(), ys.size());
    for (size_t i = 0; i < count; ++i) {
        if (xs[i] == x && ys[i] == y) {
            return true;
        }
    }
    return false;
}

// Orders by x and then by y, as std::pair compares: (2, 1), (1, 9), (1, 3) become (1, 3), (1, 9),
// (2, 1). Duplicates stay. Both lists are cut to the shorter length, and the pairs are sorted as
// units so that no x loses its y.
void CFltDefectivePixel::SortPixelList(std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    const size_t count = std::min(xs.size(), ys.size());
    std::vector<std::pair<int32_t, int32_t>> pairs(count);
    for (size_t i = 0; i < count; ++i) {
        pairs[i] = {xs[i], ys[i]};
    }
    std::sort(pairs.begin(), pairs.end());
    xs.resize(count);
    ys.resize(count);
    for (size_t i = 0; i < count; ++i) {
        xs[i] = pairs[i].first;
        ys[i] = pairs[i].second;
    }
}

// Appends the pairs that are not in the list yet and returns how many were added. A pair that
// occurs twice in the added lists goes in once; duplicates already in the target stay. Takes no
// lock, so a caller passing shared lists must hold it, as LoadPixelListFromData does.
size_t CFltDefectivePixel::MergePixelLists(std::vector<int32_t>& xs, std::vector<int32_t>& ys,
                                           const std::vector<int32_t>& addX, const std::vector<int32_t>& addY)
{
    const size_t count = std::min(xs.size(), ys.size());
    xs.resize(count);
    ys.resize(count);
    const size_t addCount = std::min(addX.size(), addY.size());
    if (addCount == 0) {
        return 0;
    }
    std::unordered_set<uint64_t> known;
    known.reserve(count + addCount);
    for (size_t i = 0; i < count; ++i) {
        known.insert(pairKey(xs[i], ys[i]));
    }
    size_t added = 0;
    for (size_t i = 0; i < addCount; ++i) {
        // The insertion reports whether the key was new, which covers both the old pairs and those
        // added earlier in this loop.
        if (known.insert(pairKey(addX[i], addY[i])).second) {
            xs.push_back(addX[i]);
            ys.push_back(addY[i]);
            ++added;
        }
    }
    return added;
}

size_t CFltDefectivePixel::LoadPixelListFromData(const uint8_t* pData, size_t size)
{
    // Data that ends with the header holds no pairs, so it is turned away as well.
    if (!pData || size <= kPixelListHeaderBytes) {
        return 0;
    }
    const size_t present = (size - kPixelListHeaderBytes) / kPixelListPairBytes;
    // The count in the header is capped by the pairs the data really contains, so the loop cannot
    // read past the end. With a count of 5 and 20 bytes after the header, 2 pairs are read and the
    // last 4 bytes are ignored.
    const size_t count = std::min<size_t>(LoadLE32(pData), present);
    std::vector<int32_t> xs(count);
    std::vector<int32_t> ys(count);
    const uint8_t* pPair = pData + kPixelListHeaderBytes;
    for (size_t i = 0; i < count; ++i, pPair += kPixelListPairBytes) {
        xs[i] = static_cast<int32_t>(LoadLE32(pPair));
        ys[i] = static_cast<int32_t>(LoadLE32(pPair + 4));
    }
    // The lock is taken only after the data has been decoded, to hold it just for the merge.
    std::lock_guard<CCriticalSection> lock(*m_pLock);
    return MergePixelLists(*m_pX, *m_pY, xs, ys);
}

CImageLayout2D* CFltDefectivePixel::DoExecute(CDriver* /*pDriver*/, CProcHead* /*pRequest*/, CImageLayout2D* pInput)
{
    if (!firstChannelOf(*pInput)) {
        ThrowImageProcessingException("CFltDefectivePixel", "Either source or destination pointer is null");
    }
    // Every supported format other than ibpfMono8 has more than 8 bits and is handled as 16-bit
    // samples.
    const bool isWide = pInput->GetPixelFormat() != ibpfMono8;
    if (isReplaceMode(m_mode)) {
        isWide ? Replace<uint16_t>(*pInput) : Replace<uint8_t>(*pInput);
    } else if (m_mode >= dpmCalibrateLeaky && m_mode <= dpmCalibrateHotAndCold) {
        isWide ? Calibrate<uint16_t>(*pInput) : Calibrate<uint8_t>(*pInput);
    }
    SetCurrentOutputLayout(pInput);
    return pInput;
}

// Works in three steps: copy the lists, compute all values in blocks of kLanes pairs, then write
// them. Blocks may run in parallel, because each one only reads the image and fills its own range
// of values.
template <typename TPixel> void CFltDefectivePixel::Replace(CImageLayout2D& image)
{
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    {
        // The copy lets the lock go before the computation, so others can change the lists
        // meanwhile; such changes count from the next image.
        std::lock_guard<CCriticalSection> lock(*m_pLock);
        xs = *m_pX;
        ys = *m_pY;
    }
    const size_t count = std::min(xs.size(), ys.size());
    int32_t parity = 0;
    // In a mosaic the nearest pixels of the same colour are 2 apart; a distance of 1 would mix in
    // other colours.
    const int32_t distance = hasBayerParity(image, parity) ? 2 : 1;
    uint8_t* const pData = firstChannelOf(image);
    const uint32_t pitch = image.GetLinePitch(0);
    const CNeighbourhood<TPixel> neighbourhood(pData, pitch, static_cast<int32_t>(image.GetWidth()),
                                               static_cast<int32_t>(image.GetHeight()), distance);
    // Every replacement is computed from the image as it was, then written. Long lists are first put in line order
    // (a permutation of the pairs inside the image), so that the rows around each pixel stay in the cache.
    if (count >= kParallelMinDefectivePixels) {
        orderByRow(xs, ys, count, static_cast<int32_t>(image.GetWidth()), static_cast<int32_t>(image.GetHeight()));
    }
    // Counted anew, because orderByRow may have dropped pairs outside the image.
    const size_t pairCount = std::min(xs.size(), ys.size());
    // A pixel left alone keeps a value that is never written.
    constexpr uint32_t kUnchanged = 0xFFFFFFFFu;
    std::vector<uint32_t> values(pairCount, kUnchanged);
    const int32_t mode = m_mode;
    const int32_t width = static_cast<int32_t>(image.GetWidth());
    const int32_t height = static_cast<int32_t>(image.GetHeight());
    const bool isLaneMode = mode == dpmReplace3x3Median || mode == dpmReplace3x3FilteredAverage;
    // Rounded up, so the last block may be short: 40 pairs make 3 blocks, the third with 8 pairs.
    const size_t blockCount = (pairCount + kLanes - 1) / kLanes;
    const auto replaceBlock = [&](size_t block) {
        const size_t first = block * kLanes;
        const size_t end = std::min(pairCount, first + kLanes);
        // The lane code needs a full block with every pixel clear of the borders. A single border
        // pixel, a short block or the 3x1 mode sends the whole block through the loop for single
        // pixels.
        bool isInterior = isLaneMode && end - first == kLanes;
        for (size_t i = first; i < end && isInterior; ++i) {
            isInterior =
                xs[i] >= distance && ys[i] >= distance && xs[i] < width - distance && ys[i] < height - distance;
        }
        if (isInterior) {
            (sizeof(TPixel) == 1 ? replaceLanes8 : replaceLanes16)(pData, pitch, distance, &xs[first], &ys[first],
                                                                   mode == dpmReplace3x3Median, &values[first]);
            return;
        }
        for (size_t i = first; i < end; ++i) {
            const int32_t x = xs[i];
            const int32_t y = ys[i];
            if (!neighbourhood.IsInside(x, y)) {
                continue;
            }
            uint32_t value = 0;
            bool isReplaced = false;
            if (mode == dpmReplace3x1Average) {
                isReplaced = neighbourhood.Average3x1(x, y, value);
            } else if (mode == dpmReplace3x3Median) {
                isReplaced = neighbourhood.Median3x3(x, y, value);
            } else {
                isReplaced = neighbourhood.FilteredAverage3x3(x, y, value);
            }
            if (isReplaced) {
                values[i] = value;
            }
        }
    };
    // Runs of blocks for the team, a few per processor.
    const int32_t runCount =
        pairCount >= kParallelMinDefectivePixels
            ? static_cast<int32_t>(std::min<size_t>(blockCount, static_cast<size_t>(4 * GetOpenMPProcessorCount())))
            : 1;
    RunParallelParts(runCount, [&](int32_t run) {
        // Neighbouring runs share their boundary, so no block is missed or done twice: 10 blocks
        // in 4 runs start at 0, 2, 5 and 7 and end at 10.
        const size_t firstBlock = blockCount * static_cast<size_t>(run) / static_cast<size_t>(runCount);
        const size_t endBlock = blockCount * static_cast<size_t>(run + 1) / static_cast<size_t>(runCount);
        for (size_t block = firstBlock; block < endBlock; ++block) {
            replaceBlock(block);
        }
    });
    for (size_t i = 0; i < pairCount; ++i) {
        // Entries outside the image or without any neighbour still hold the marker and must not be
        // written. A pair listed twice is written twice with the same value, as both were computed
        // from the unchanged image.
        if (values[i] != kUnchanged) {
            storeSample<TPixel>(pData + static_cast<size_t>(ys[i]) * pitch, xs[i], static_cast<TPixel>(values[i]));
        }
    }
}

// Passes over the image twice, first for the class means and then for the pixels that deviate from
// them. The image is not changed; only the lists grow.
template <typename TPixel> void CFltDefectivePixel::Calibrate(CImageLayout2D& image)
{
    const int32_t width = static_cast<int32_t>(image.GetWidth());
    const int32_t height = static_cast<int32_t>(image.GetHeight());
    const uint8_t* const pData = firstChannelOf(image);
    const uint32_t pitch = image.GetLinePitch(0);
    int32_t parity = 0;
    // A mosaic gets one mean per colour class, since under coloured light a whole colour would
    // otherwise look too bright or too dark. Other images use class 0 alone.
    const bool isMosaic = hasBayerParity(image, parity);
    // The greens of GR and GB lie where x + y is even, those of RG and BG where it is odd.
    const int32_t greenPhase = (parity == bmpGR || parity == bmpGB) ? 0 : 1;
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);

    // Per part, summed in part order afterwards.
    struct Totals
    {
        // 64 bits are needed: beyond 65537 pixels of value 65535 a 32-bit sum would overflow.
        uint64_t sums[3] = {0, 0, 0};
        uint64_t counts[3] = {0, 0, 0};
    };
    // Each part adds to its own entry, so the threads need no lock.
    std::vector<Totals> partTotals(static_cast<size_t>(plan.partCount));
    RunParallelParts(plan.partCount, [&](int32_t part) {
        Totals& totals = partTotals[static_cast<size_t>(part)];
        const int32_t firstRow = plan.GetFirstRow(part);
        const int32_t endRow = firstRow + plan.GetRowCount(part);
        for (int32_t y = firstRow; y < endRow; ++y) {
            const uint8_t* const pRow = pData + static_cast<size_t>(y) * pitch;
            for (int32_t x = 0; x < width; ++x) {
                const int cls = isMosaic ? mosaicClass(x, y, greenPhase) : 0;
                totals.sums[cls] += loadSample<TPixel>(pRow, x);
                ++totals.counts[cls];
            }
        }
    });
    uint64_t sums[3] = {0, 0, 0};
    uint64_t counts[3] = {0, 0, 0};
    for (const Totals& totals : partTotals) {
        for (int i = 0; i < 3; ++i) {
            sums[i] += totals.sums[i];
            counts[i] += totals.counts[i];
        }
    }
    int64_t means[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // A class without pixels gets the mean 0 instead of a division by zero; no pixel is ever
        // compared with it.
        means[i] = counts[i] != 0 ? static_cast<int64_t>(sums[i] / counts[i]) : 0;
    }

    const int bits = image.GetChannelBitDepth(0);
    // The limit is given on an 8-bit scale and shifted up to the depth of the image: 10 becomes
    // 160 at 12 bits.
    const int64_t leakyLimit = int64_t{m_leakyADCLimit} << std::max(0, bits - 8);
    const int64_t deviation = m_coldDeviation_pc;
    const int32_t mode = m_mode;
    auto isDefective = [&](int64_t value, int64_t mean) {
        switch (mode) {
        case dpmCalibrateLeaky:
            return value > mean + leakyLimit;
        case dpmCalibrateCold:
            // Multiplied out to stay in integers without rounding. With a mean of 200 and a
            // deviation of 15, values below 170 are cold and values above 230 hot; 170 and 230
            // themselves pass.
            return 100 * value < mean * (100 - deviation);
        case dpmCalibrateHot:
            return 100 * value > mean * (100 + deviation);
        default:
            return 100 * value < mean * (100 - deviation) || 100 * value > mean * (100 + deviation);
        }
    };

    // No part needs more finds than the lists can take in, besides the pairs they hold already.
    size_t limit = 0;
    {
        std::lock_guard<CCriticalSection> lock(*m_pLock);
        // A part may stop once it has more finds than this. With a maximum of 100 and 30 listed
        // pairs, 131 finds contain at least 101 new ones, more than the list can take. A negative
        // maximum counts as 0.
        limit = static_cast<size_t>(std::max(0, *m_pMaxCount)) + m_pX->size();
    }
    std::vector<std::vector<std::pair<int32_t, int32_t>>> found(static_cast<size_t>(plan.partCount));
    RunParallelParts(plan.partCount, [&](int32_t part) {
        std::vector<std::pair<int32_t, int32_t>>& partFound = found[static_cast<size_t>(part)];
        const int32_t firstRow = plan.GetFirstRow(part);
        const int32_t endRow = firstRow + plan.GetRowCount(part);
        // Tested once per line, so a part can exceed the limit by the finds of its last line.
        for (int32_t y = firstRow; y < endRow && partFound.size() <= limit; ++y) {
            const uint8_t* const pRow = pData + static_cast<size_t>(y) * pitch;
            for (int32_t x = 0; x < width; ++x) {
                const int cls = isMosaic ? mosaicClass(x, y, greenPhase) : 0;
                if (isDefective(loadSample<TPixel>(pRow, x), means[cls])) {
                    partFound.emplace_back(x, y);
                }
            }
        }
    });

    std::lock_guard<CCriticalSection> lock(*m_pLock);
    std::vector<int32_t>& xs = *m_pX;
    std::vector<int32_t>& ys = *m_pY;
    const size_t maxCount = static_cast<size_t>(std::max(0, *m_pMaxCount));
    // The lock was free during the search, so the lists and the maximum are read again here rather
    // than reused from before.
    const size_t existing = std::min(xs.size(), ys.size());
    xs.resize(existing);
    ys.resize(existing);
    std::unordered_set<uint64_t> known;
    known.reserve(existing);
    for (size_t i = 0; i < existing; ++i) {
        known.insert(pairKey(xs[i], ys[i]));
    }
    // Going through the parts in order makes the result independent of which thread finished
    // first.
    for (const auto& partFound : found) {
        for (const auto& [x, y] : partFound) {
            // Checked before each insertion, so calibration never takes the list beyond the
            // maximum. A list that is already longer is not shortened, it just gets nothing more.
            if (xs.size() >= maxCount) {
                return;
            }
            if (known.insert(pairKey(x, y)).second) {
                xs.push_back(x);
                ys.push_back(y);
            }
        }
    }
}

} // namespace zv
