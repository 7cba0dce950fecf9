#pragma once

// The arithmetic of an image canvas's zoom and scroll bars: plain values in, plain values out.

#include <cmath>
#include <limits>

// value truncated toward zero, limited to the int range; a non-finite value gives 0.
inline int saturatedInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// The zoom factor the keys, the wheel and the menu multiply or divide by.
constexpr double kZoomStepFactor = 1.25;
// Zooming out stops once the factor is at or below this.
constexpr double kMinZoomFactor = 0.125;
// The largest maximum zoom factor.
constexpr double kMaxZoomFactorLimit = 512.0;

// How UpdateZoomFactor changes the zoom factor.
enum TZoomIncrementMode
{
    zimMultiply = 0,
    zimDivide = 1,
    zimReset = 2
};

// The maximum zoom factor for an image whose larger dimension is largerDimension: the largest power of two not above
// it, at most kMaxZoomFactorLimit, at least 1; 1 also while the current zoom is at or above kMaxZoomFactorLimit.
double maxZoomFactorFor(int largerDimension, double currentZoom);

// The zoom factor after one step of the mode: zimMultiply multiplies by factor unless zoom is at or above maxZoom (the
// limit stops only further steps), zimDivide divides unless it is at or below kMinZoomFactor, zimReset gives 1;
// another mode leaves it.
double steppedZoomFactor(double zoom, double maxZoom, int mode, double factor);

struct VirtualSize
{
    int width;
    int height;
};

// The virtual size a scrolled canvas needs for an image of imageWidth x imageHeight at zoom in a client area of
// clientWidth x clientHeight: in each direction the scaled size (zoom x size, truncated) where it exceeds the client
// size plus a scroll bar's thickness, else 0. The caller passes the horizontal bar's height (added to the width) and
// the vertical bar's width (added to the height) while that bar has a range, else 0.
VirtualSize scrolledVirtualSize(int imageWidth, int imageHeight, double zoom, int clientWidth, int clientHeight,
                                int horizontalBarHeight, int verticalBarWidth);
