/*
 * Checks a stored window rectangle against the present screens and repairs it. Position and size
 * are judged separately, both from the stored values, so a moved window can keep its size and a
 * resized one its position.
 */
#include "framePosition.h"

namespace {

// A window whose corner lies this close to its screen's right or bottom edge would be out of reach.
constexpr int kFramePositionEdgeMarginPx = 100;

} // namespace

wxRect correctedFramePosition(const wxRect& stored, const wxRect& defaultRect, const wxSize& minimumSize,
                              const std::vector<wxRect>& screens)
{
    wxRect result = stored;
    const wxRect* pScreen = nullptr;
    // The right and bottom edges are exclusive; where screens overlap, the first in the list wins.
    for (const wxRect& screen : screens)
        if (stored.x >= screen.x && stored.y >= screen.y && stored.x - screen.x < screen.width &&
            stored.y - screen.y < screen.height) {
            pScreen = &screen;
            break;
        }
    if (pScreen == nullptr) {
        result.x = 0;
        result.y = 0;
    } else {
        // On a screen at x 0 with width 1920, a corner at 1820 stays and one at 1821 moves to 0.
        if (pScreen->x + pScreen->width - kFramePositionEdgeMarginPx < result.x)
            result.x = pScreen->x;
        if (pScreen->y + pScreen->height - kFramePositionEdgeMarginPx < result.y)
            result.y = pScreen->y;
    }
    // An empty screen list leaves no upper limit for the size.
    const wxRect* const pSizeScreen = pScreen != nullptr ? pScreen : (screens.empty() ? nullptr : &screens.front());
    // The tests against 1 still catch an empty rectangle when minimumSize is zero or negative.
    const bool isTooSmall =
        stored.width < minimumSize.x || stored.height < minimumSize.y || stored.width < 1 || stored.height < 1;
    const bool isTooLarge =
        pSizeScreen != nullptr && (stored.width > pSizeScreen->width || stored.height > pSizeScreen->height);
    // Width and height are replaced together, even if just one is out of range.
    if (isTooSmall || isTooLarge) {
        result.width = defaultRect.width;
        result.height = defaultRect.height;
    }
    return result;
}
