#pragma once

// The arithmetic of areas of interest on an image canvas: moves and resizes snapped to an AOI's steps, clipping to the
// image, the rubber band of a right drag, the border zone that shows the sizing handles, and dragging the image.
// Rectangles and points in image pixels unless said otherwise; sums in 64 bits, results limited to the int range.

#include "canvasGeometry.h"

#include <array>

// An AOI's steps and minimums. A step below 1 (devices report 0 and -1 as increments) counts as 1.
struct AoiSteps
{
    int horizontalPosition = 1;
    int verticalPosition = 1;
    int width = 1;
    int height = 1;
    int minimumWidth = 1;
    int minimumHeight = 1;
};

// The snap widths: the larger of the position and the size step in each direction, at least 1.
int horizontalSnap(const AoiSteps& steps);
int verticalSnap(const AoiSteps& steps);

// The movement, each component truncated toward zero to a multiple of its snap width.
CanvasPoint alignedMovement(const CanvasPoint& movement, const AoiSteps& steps);

// The rectangle clipped to an image of imageWidth x imageHeight: a negative x or y raised to 0; with keepSize a
// rectangle reaching past the image is moved back into it (never left of or above 0); then the part beyond the image
// is cut off. Without an image (hasImage false) only the position is kept, with the size 1 x 1.
CanvasRect clippedToImage(const CanvasRect& rect, bool keepSize, bool hasImage, int imageWidth, int imageHeight);

// The rectangle of a right drag from press to mouse, corners included, negative coordinates raised to 0 (not yet
// clipped).
CanvasRect rubberBand(const CanvasPoint& press, const CanvasPoint& mouse);

// Whether point lies in the border zone of rect: inside it enlarged by z on every side but not inside it shrunk by
// z, z = (int)(3 / min(scale, 1)). No zone while no image is painted (scale not above 0).
bool isWithinSizingZone(const CanvasPoint& point, const CanvasRect& rect, double scale);

// Whether point lies in rect enlarged by margin on every side.
bool isWithin(const CanvasPoint& point, const CanvasRect& rect, int margin = 0);

// The eight sizing handles' points on rect, in the order of the handles: top-left, top-centre, top-right, centre-left,
// centre-right, bottom-left, bottom-centre, bottom-right.
std::array<CanvasPoint, 8> sizingPointsOf(const CanvasRect& rect);

// The handle's rectangle after the mouse moved by movement since the press: its start rectangle shifted by the
// movement less its remainders by the snap widths.
CanvasRect movedSizingPoint(const CanvasRect& start, const CanvasPoint& movement, const AoiSteps& steps);

// The AOI's rectangle when handle (0 … 7, as in sizingPointsOf) is dragged to mouse: the left and top edges snap to
// the snap widths and keep the minimums, the right and bottom edges follow the mouse's snapped column and row.
CanvasRect resizedAOI(const CanvasRect& rect, const AoiSteps& steps, int handle, const CanvasPoint& mouse);

// The scroll position (window pixels) that keeps a dragged image under the mouse: the scroll position at the press
// plus the mouse's way back since it, limited to 0 … virtual size - client size in each direction.
CanvasPoint draggedScrollPosition(const CanvasPoint& scrollAtPress, const CanvasPoint& pressWindowPosition,
                                  const CanvasPoint& mouseWindowPosition, int virtualWidth, int virtualHeight,
                                  int clientWidth, int clientHeight);

// Whether a coordinate lies on a scroll bar that exists: client extent < coordinate < client extent + thickness.
bool isOverScrollBar(int coordinate, int clientExtent, int thickness, bool hasScrollBar);
