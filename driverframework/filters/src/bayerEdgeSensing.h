#pragma once
// The mosaic as the Bayer filter reads it, and its edge-sensing demosaicing row by row.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "imageSamples.h"

namespace zv {

// Where the colours of a mosaic sit: red at (rx, ry) of each 2 x 2 cell, blue diagonal to it, green elsewhere.
struct BayerMosaic
{
    int32_t width;
    int32_t height;
    int bits;
    int32_t maxValue;
    int rx;
    int ry;

    bool isRedRow(int32_t y) const { return (y & 1) == ry; }
    // The column parity of the red or blue sites of row y.
    int chromaParity(int32_t y) const { return isRedRow(y) ? rx : 1 - rx; }
};

// v limited to 0 .. maxValue.
inline int32_t clampTo(int32_t v, int32_t maxValue)
{
    return v < 0 ? 0 : (v > maxValue ? maxValue : v);
}

// The index of a sample outside 0 .. n - 1 reflected about the border pixels (period 2 (n - 1)); n >= 2.
inline int32_t reflectIndex(int32_t i, int32_t n)
{
    if (i >= 0 && i < n) {
        return i;
    }
    const int32_t period = 2 * (n - 1);
    // Within one reflection of the row, as at the borders of the rules, without a division.
    if (i < 0 && i > -n) {
        return -i;
    }
    if (i >= n && i <= period) {
        return period - i;
    }
    i %= period;
    if (i < 0) {
        i += period;
    }
    return i < n ? i : period - i;
}

// A plane of samples of type T whose rows lie pitch bytes apart and may start at any byte. Samples above maxValue,
// which a 2-byte sample of a lower bit depth may hold, read as maxValue.
template <typename T> struct MosaicPlane
{
    const uint8_t* pData;
    size_t pitch;
    int32_t maxValue;
    const uint8_t* row(int32_t y) const { return pData + static_cast<size_t>(y) * pitch; }
};

// Sample x of a row of a plane, limited to the plane's maximum.
template <typename T> inline int32_t sampleOf(const uint8_t* pRow, int32_t x, int32_t maxValue)
{
    const int32_t value = loadSample<T>(pRow, x);
    if constexpr (sizeof(T) == 1) {
        return value;
    } else {
        return value < maxValue ? value : maxValue;
    }
}

// The colours of consecutive rows of a mosaic of 1- or 2-byte samples (T) by the edge-sensing rules: green at a red
// or blue site from the direction of the smaller gradient (the mean of both on a tie), red and blue by the bilinear
// rule on their differences to green. Only the differences (sample - green) are kept, at the red and blue sites (they
// are 0 at green sites), each row of them computed once while a window of three rows moves down; the green of a site
// is its sample less its difference. Vector kernels chosen once per process; the result does not depend on them.
template <typename T> class CEdgeSensingRows
{
public:
    // Rows from firstRow (0 .. height - 1) on. m and source outlive the object.
    CEdgeSensingRows(const BayerMosaic& m, const MosaicPlane<T>& source, int32_t firstRow);
    CEdgeSensingRows(const CEdgeSensingRows&) = delete;
    CEdgeSensingRows& operator=(const CEdgeSensingRows&) = delete;

    // Red, green and blue of the next row (firstRow, firstRow + 1, ...), width samples each, valid until the next
    // call.
    void next(const T*& pR, const T*& pG, const T*& pB);
    // The next row as width 3-byte pixels at pPixels: blue, green, red, or red first when isRedFirst. Defined for
    // mosaics of 8 bits (T uint8_t, maxValue 255) only.
    void nextPixels(uint8_t* pPixels, bool isRedFirst);

private:
    using Difference = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;
    // The differences of row y (reflected into the image) into the window's slot of y.
    void computeSites(int32_t y);
    size_t slotOf(int32_t y) const { return static_cast<size_t>((y % 3 + 3) % 3); }
    // The differences of row y, which the window holds, from its site 0 on.
    const Difference* differencesOf(int32_t y) const { return m_differences.data() + slotOf(y) * m_slotLength + 1; }
    // Calls put(x, own, green, other) for the pixels of the pairs (2p, 2p + 1) of row y from p = first on: own is
    // the row's own one of red and blue, other the other one.
    template <typename F> void forEachPairFrom(int32_t y, int32_t first, F&& put) const;

    const BayerMosaic& m_m;
    const MosaicPlane<T>& m_source;
    int32_t m_y;
    // Entries of one slot of the window below.
    size_t m_slotLength;
    // One entry before the first site of each slot: the reflections at both ends are entries of their own.
    std::vector<Difference> m_differences;
    // Red, green and blue of the current row of next(), sized by its first call.
    std::vector<T> m_colours;
};

template <> void CEdgeSensingRows<uint8_t>::nextPixels(uint8_t* pPixels, bool isRedFirst);

extern template class CEdgeSensingRows<uint8_t>;
extern template class CEdgeSensingRows<uint16_t>;

} // namespace zv
