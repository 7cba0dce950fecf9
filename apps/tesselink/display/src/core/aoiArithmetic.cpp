/*
 * Turns mouse positions and movements into snapped rectangles, handle positions and scroll
 * positions. Snapping takes its step from horizontalSnap and verticalSnap, whose results are at
 * least 1, so dividing by them is defined. Sums are formed in 64 bits and narrowed at the end by
 * limited, which saturates. The functions keep no state: the caller holds the rectangle, the steps
 * and the values from the press, and passes them in on each call.
 */
#include "aoiArithmetic.h"

#include <algorithm>
#include <climits>

namespace {

// The border zone's half width at zoom 1 and above, in image pixels.
constexpr int kSizingZoneHalfWidth = 3;

using Wide = long long;

int limited(Wide value)
{
    return static_cast<int>(std::clamp<Wide>(value, INT_MIN, INT_MAX));
}

int atLeastOne(int step)
{
    return std::max(step, 1);
}

// value truncated toward zero to a multiple of snap.
Wide truncatedTo(Wide value, int snap)
{
    // The remainder has the sign of value, so both directions shrink toward zero: with snap 4, 7
    // gives 4 and -7 gives -4.
    return value - value % snap;
}

// The new left edge when the left (top) edge is dragged to the snapped mouse coordinate: it keeps the minimum size
// from the right (bottom) edge.
Wide draggedEdge(Wide farEdge, Wide snappedMouse, int minimum)
{
    return minimum > farEdge - 1 - snappedMouse ? farEdge - 1 - minimum : snappedMouse;
}

} // namespace

int horizontalSnap(const AoiSteps& steps)
{
    return std::max(atLeastOne(steps.horizontalPosition), atLeastOne(steps.width));
}

int verticalSnap(const AoiSteps& steps)
{
    return std::max(atLeastOne(steps.verticalPosition), atLeastOne(steps.height));
}

CanvasPoint alignedMovement(const CanvasPoint& movement, const AoiSteps& steps)
{
    return {limited(truncatedTo(movement.x, horizontalSnap(steps))),
            limited(truncatedTo(movement.y, verticalSnap(steps)))};
}

CanvasRect clippedToImage(const CanvasRect& rect, bool keepSize, bool hasImage, int imageWidth, int imageHeight)
{
    // Raising a negative position leaves the size alone, so the rectangle is shifted rather than
    // cut: x -10 with width 30 becomes x 0 with width 30.
    Wide x = std::max(rect.x, 0);
    Wide y = std::max(rect.y, 0);
    Wide width = rect.width;
    Wide height = rect.height;
    if (!hasImage)
        return {limited(x), limited(y), 1, 1};
    if (keepSize) {
        // Moved back into the image, but never past its left or top edge.
        if (x + width > imageWidth)
            x = std::max<Wide>(imageWidth - width, 0);
        if (y + height > imageHeight)
            y = std::max<Wide>(imageHeight - height, 0);
    }
    // Must follow the shift above, which leaves nothing to cut unless the rectangle is larger than
    // the image. In an image 100 wide, x 90 with width 30 becomes x 70 with width 30 under
    // keepSize, and x 90 with width 10 without it. A width of 120 under keepSize ends as x 0 with
    // width 100.
    if (x + width > imageWidth)
        width = imageWidth - x;
    if (y + height > imageHeight)
        height = imageHeight - y;
    return {limited(x), limited(y), limited(width), limited(height)};
}

CanvasRect rubberBand(const CanvasPoint& press, const CanvasPoint& mouse)
{
    const Wide left = std::max(std::min(press.x, mouse.x), 0);
    const Wide top = std::max(std::min(press.y, mouse.y), 0);
    const Wide right = std::max(press.x, mouse.x);
    const Wide bottom = std::max(press.y, mouse.y);
    // The 1 counts both end pixels: a drag from column 10 to column 14 has width 5.
    return {limited(left), limited(top), limited(right - left + 1), limited(bottom - top + 1)};
}

bool isWithin(const CanvasPoint& point, const CanvasRect& rect, int margin)
{
    const Wide left = static_cast<Wide>(rect.x) - margin;
    const Wide top = static_cast<Wide>(rect.y) - margin;
    const Wide right = static_cast<Wide>(rect.x) + rect.width + margin;
    const Wide bottom = static_cast<Wide>(rect.y) + rect.height + margin;
    // Left and top are inclusive, right and bottom exclusive: x 10 with width 5 covers columns 10
    // to 14, and with margin 2 columns 8 to 16. A rectangle whose width or height is 0 or negative
    // after the margin contains no point, which isWithinSizingZone uses.
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

bool isWithinSizingZone(const CanvasPoint& point, const CanvasRect& rect, double scale)
{
    // Written as a negation so that a NaN scale is turned away too.
    if (!(scale > 0.0))
        return false;
    // Below zoom 1 the zone grows in image pixels, so that it stays about as wide on the screen: 3
    // at scale 1 or above, 6 at 0.5, 12 at 0.25.
    const int zone = saturatedInt(kSizingZoneHalfWidth / std::min(scale, 1.0));
    const CanvasRect inner{limited(static_cast<Wide>(rect.x) + zone), limited(static_cast<Wide>(rect.y) + zone),
                           limited(static_cast<Wide>(rect.width) - 2LL * zone),
                           limited(static_cast<Wide>(rect.height) - 2LL * zone)};
    // For a small rectangle the inner one has no area, so the whole rectangle counts as border: at
    // scale 1 this holds up to a width or height of 6.
    return isWithin(point, rect, zone) && !isWithin(point, inner);
}

// The order of the points defines the handle numbers that resizedAOI decodes, so the two must
// change together. Right and bottom points lie one pixel past the last column and row: x 10 with
// width 5 gives 10, 12 and 15.
std::array<CanvasPoint, 8> sizingPointsOf(const CanvasRect& rect)
{
    const Wide x = rect.x;
    const Wide y = rect.y;
    const Wide right = x + rect.width;
    const Wide bottom = y + rect.height;
    const Wide centreX = x + rect.width / 2;
    const Wide centreY = y + rect.height / 2;
    return {{{limited(x), limited(y)},
             {limited(centreX), limited(y)},
             {limited(right), limited(y)},
             {limited(x), limited(centreY)},
             {limited(right), limited(centreY)},
             {limited(x), limited(bottom)},
             {limited(centreX), limited(bottom)},
             {limited(right), limited(bottom)}}};
}

// The movement must be the total since the press, applied to the rectangle from the press. Applied
// step by step, small moves would be lost: with snap 8, three moves of 5 each truncate to 0, while
// their total of 15 gives 8.
CanvasRect movedSizingPoint(const CanvasRect& start, const CanvasPoint& movement, const AoiSteps& steps)
{
    return {limited(start.x + truncatedTo(movement.x, horizontalSnap(steps))),
            limited(start.y + truncatedTo(movement.y, verticalSnap(steps))), start.width, start.height};
}

CanvasRect resizedAOI(const CanvasRect& rect, const AoiSteps& steps, int handle, const CanvasPoint& mouse)
{
    const int snapX = horizontalSnap(steps);
    const int snapY = verticalSnap(steps);
    Wide x = rect.x;
    Wide y = rect.y;
    Wide width = rect.width;
    Wide height = rect.height;
    // Taken before an edge moves, so that dragging the left or top edge leaves the opposite edge
    // in place.
    const Wide right = x + width;
    const Wide bottom = y + height;
    const Wide snappedX = (static_cast<Wide>(mouse.x) / snapX) * snapX;
    const Wide snappedY = (static_cast<Wide>(mouse.y) / snapY) * snapY;
    // The right (bottom) edge ends in the mouse's snapped column (row).
    const Wide widthToMouse = mouse.x - x - mouse.x % snapX + 1;
    const Wide heightToMouse = mouse.y - y - mouse.y % snapY + 1;
    // A corner handle sets two of these flags and changes both directions, while a side handle
    // sets one. A number outside 0 to 7 sets none, and the rectangle comes back unchanged.
    const bool movesLeft = handle == 0 || handle == 3 || handle == 5;
    const bool movesTop = handle == 0 || handle == 1 || handle == 2;
    const bool movesRight = handle == 2 || handle == 4 || handle == 7;
    const bool movesBottom = handle == 5 || handle == 6 || handle == 7;
    if (movesLeft) {
        x = draggedEdge(right, snappedX, steps.minimumWidth);
        width = right - x;
    }
    if (movesTop) {
        y = draggedEdge(bottom, snappedY, steps.minimumHeight);
        height = bottom - y;
    }
    if (movesRight)
        width = widthToMouse;
    if (movesBottom)
        height = heightToMouse;
    return {limited(x), limited(y), limited(width), limited(height)};
}

CanvasPoint draggedScrollPosition(const CanvasPoint& scrollAtPress, const CanvasPoint& pressWindowPosition,
                                  const CanvasPoint& mouseWindowPosition, int virtualWidth, int virtualHeight,
                                  int clientWidth, int clientHeight)
{
    const auto scrolled = [](Wide wanted, int virtualExtent, int clientExtent) {
        // A virtual extent of 1000 and a client extent of 800 allow 0 to 200. Where the client
        // area is the larger, or the virtual extent is 0, the limit is 0 and that direction stays
        // at 0.
        const Wide limit = std::max<Wide>(static_cast<Wide>(virtualExtent) - clientExtent, 0);
        if (wanted > limit)
            return limited(limit);
        return wanted < 1 ? 0 : limited(wanted);
    };
    // The mouse is subtracted because the image follows it: scrolled to 100 and dragged from 200
    // to 170, the position becomes 130.
    return {scrolled(static_cast<Wide>(scrollAtPress.x) + pressWindowPosition.x - mouseWindowPosition.x, virtualWidth,
                     clientWidth),
            scrolled(static_cast<Wide>(scrollAtPress.y) + pressWindowPosition.y - mouseWindowPosition.y, virtualHeight,
                     clientHeight)};
}

bool isOverScrollBar(int coordinate, int clientExtent, int thickness, bool hasScrollBar)
{
    // Summed in 64 bits so that a large extent cannot overflow. Extent 800 and thickness 17 accept
    // 801 to 816.
    return hasScrollBar && coordinate > clientExtent &&
           static_cast<Wide>(coordinate) < static_cast<Wide>(clientExtent) + thickness;
}
