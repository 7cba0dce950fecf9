#pragma once

// The arithmetic of an image canvas's zoom, scroll bars and placement: plain values in, plain values out.

#include <cmath>
#include <limits>
#include <vector>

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

// A rectangle in window or image pixels.
struct CanvasRect
{
    int x;
    int y;
    int width;
    int height;
    bool operator==(const CanvasRect&) const = default;
};

// Where one paint puts an image of imageWidth x imageHeight (both at least 1) into a client area of clientWidth x
// clientHeight scrolled to (scrollX, scrollY) pixels.
struct CanvasPlacement
{
    // Window pixels per image pixel: fit-to-window's min(clientWidth / imageWidth, clientHeight / imageHeight), else
    // the zoom factor.
    double scale;
    // The scaled image's size, (int)(scale x size).
    int scaledWidth;
    int scaledHeight;
    // Where the image starts in the window while it is smaller than the client area in that direction, else 0.
    int offsetX;
    int offsetY;
    // The bitmap's position in the coordinates of a DC scaled by scale.
    int bitmapX;
    int bitmapY;
    // The parts of the client area beside the image, for the background, in the coordinates of an unscaled DC that
    // is prepared for the scroll position.
    std::vector<CanvasRect> backgroundRects;
    // The mapping of window positions to image pixels: pixel = ((int)(px / scale) - originX, likewise y).
    int originX;
    int originY;
    // The part of the image the client area shows, in image pixels.
    CanvasRect visibleImage;
};

CanvasPlacement placementOf(int clientWidth, int clientHeight, int imageWidth, int imageHeight, bool isFitToWindow,
                            double zoom, int scrollX, int scrollY);

struct CanvasPoint
{
    int x;
    int y;
    bool operator==(const CanvasPoint&) const = default;
};

// The image pixel under the window position (x, y) by a paint's scale and origin: ((int)(x / scale) - originX,
// likewise y), the divisions in double, truncated toward zero and limited to the int range.
CanvasPoint imagePixelAt(int x, int y, double scale, int originX, int originY);

// An AOI's outline on the canvas: its rectangle at ((int)(x x scale + x0), (int)(y x scale + y0)), its width cut to
// the image (imageWidth - x where x + width exceeds it), likewise its height, both scaled and truncated.
CanvasRect aoiOutline(const CanvasRect& aoi, double scale, int x0, int y0, int imageWidth, int imageHeight);

// Where line lineIndex of lineCount label lines, each textWidth x textHeight, starts so that the lines form a block
// centred in the rectangle (x, y, width, height); the halvings are integer divisions.
CanvasPoint labelLinePosition(const CanvasRect& rect, int textWidth, int textHeight, int lineIndex, int lineCount);
