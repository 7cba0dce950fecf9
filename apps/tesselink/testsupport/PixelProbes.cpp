/*
 * Reads colours out of a screenshot and turns them into gtest results. The probes all read through
 * pixelAt and compare through isNear, so a point outside the image counts as black in each of
 * them, and isFilledWith is a count compared with the area.
 */
#include "PixelProbes.h"

#include <wx/window.h>

#include <cstdlib>
#include <sstream>

namespace {

// The tolerance is inclusive and alpha is not compared: with 3, a channel of 100 accepts 97 to
// 103.
bool isNear(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

} // namespace

std::string describe(const wxColour& colour)
{
    std::ostringstream text;
    // The channels are unsigned char, which a stream would print as characters without the casts.
    text << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue()) << ")";
    return text.str();
}

wxColour pixelAt(const wxImage& image, const wxPoint& point)
{
    if (point.x < 0 || point.y < 0 || point.x >= image.GetWidth() || point.y >= image.GetHeight())
        return *wxBLACK;
    return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y), image.GetBlue(point.x, point.y));
}

::testing::AssertionResult hasColour(const wxImage& image, const wxPoint& point, const wxColour& colour, int tolerance)
{
    const wxColour found = pixelAt(image, point);
    if (isNear(found, colour, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << point.x << ", " << point.y << ") is " << describe(found)
                                         << ", expected " << describe(colour);
}

int countPixels(const wxImage& image, const wxRect& rect, const wxColour& colour, int tolerance)
{
    int count = 0;
    // GetBottom() and GetRight() still lie inside the rectangle, hence <=; a width of 10 from x =
    // 5 covers 5 to 14.
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
            if (isNear(pixelAt(image, wxPoint(x, y)), colour, tolerance))
                ++count;
    return count;
}

::testing::AssertionResult isFilledWith(const wxImage& image, const wxRect& rect, const wxColour& colour, int tolerance)
{
    const int count = countPixels(image, rect, colour, tolerance);
    const int total = rect.GetWidth() * rect.GetHeight();
    // An empty rectangle gives 0 of 0 and so counts as filled.
    if (count == total)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << total - count << " of " << total << " pixels of (" << rect.x << ", "
                                         << rect.y << ", " << rect.width << " x " << rect.height << ") are not "
                                         << describe(colour);
}

wxRect rectIn(const wxWindow* pWindow, const wxWindow* pRoot)
{
    // Goes through screen coordinates, so any depth of nesting works: a window at (130, 90) under
    // a client origin of (100, 50) lands at (30, 40).
    const wxPoint origin = pRoot->ScreenToClient(pWindow->GetScreenPosition());
    return wxRect(origin, pWindow->GetSize());
}
