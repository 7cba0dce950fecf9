#pragma once

#include "driverframework/CFltBase.h"

#include <cstdint>
#include <vector>

namespace zv {

// Puts the pixels of images read out through several sensor taps back into pixel order. The horizontal code names
// R regions of k adjacent taps ("<R>X<k>", k 1 when absent) with an optional suffix: "E" reads the regions of the
// right half backward, "M" those of the left half, all others read forward. A line arrives as W / (R * k) steps;
// step s carries for region r the k pixels j at input index s * R * k + r * k + j. The vertical code "1Y2" delivers
// two lines as one stream of 2W pixels, each step first the R * k pixels of the upper line, then those of the lower;
// "2YE" delivers line m in input line 2m and line H - 1 - m in input line 2m + 1. Mono8 to Mono16 and RGB888Packed.
class CFltTapSort : public CFltBase
{
public:
    // Horizontal codes ("TapsXGeometry").
    enum TTapsX : int32_t
    {
        tx1X = 0,
        tx1X2 = 1,
        tx2X = 2,
        tx2XE = 3,
        tx2XM = 4,
        tx1X3 = 5,
        tx3X = 6,
        tx1X4 = 7,
        tx4X = 8,
        tx2X2 = 9,
        tx2X2E = 10,
        tx2X2M = 11,
        tx4XE = 12,
        tx1X8 = 13,
        tx8X = 14,
        tx4X2 = 15,
        tx4X2E = 16,
        txCount = 17
    };
    // Vertical codes ("TapsYGeometry").
    enum TTapsY : int32_t
    {
        ty1Y = 0,
        ty1Y2 = 1,
        ty2YE = 2,
        tyCount = 3
    };
    // What a horizontal code stands for.
    struct XGeometry
    {
        int32_t regions = 1;
        int32_t tapsPerRegion = 1;
        // 0 none, 'E' or 'M'.
        char suffix = 0;
    };

    CFltTapSort();

    // The geometry of a horizontal code; code 0 ("1X") for a value that names none.
    static XGeometry GetXGeometry(int32_t x);
    // Whether the code changes the pixel order.
    static bool IsXSortingNeeded(int32_t x);
    static bool IsYSortingNeeded(int32_t y) { return y == ty1Y2 || y == ty2YE; }
    // Output column of every input pixel of a line of width pixels: columns[i] is where input pixel i goes.
    // width must be a multiple of regions * tapsPerRegion.
    static std::vector<int32_t> ComputeColumns(int32_t x, int32_t width);

    void SetX(int32_t x) { m_x = x; }
    void SetY(int32_t y) { m_y = y; }
    void SetInPlace(bool isInPlace) { m_isInPlace = isInPlace; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    bool IsInPlace() const { return m_isInPlace; }

    // Active and not in place.
    bool RequiresOutputBuffer() const override { return IsActive() && !m_isInPlace; }
    // A code outside its table, a width that is no multiple of R * k, or an odd height with vertical sorting.
    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

protected:
    // Needs a driver and a request when it does not sort in place (the output buffer is installed through them).
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    int32_t m_x = tx1X;
    int32_t m_y = ty1Y;
    bool m_isInPlace = false;
};

} // namespace zv
