#pragma once

#include <gtest/gtest.h>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

class wxWindow;

// What a screenshot holds where, and where a window lies in it.

// The pixel; opaque black outside the image.
wxColour pixelAt(const wxImage& image, const wxPoint& point);
// Whether the pixel has the colour, each channel within tolerance.
::testing::AssertionResult hasColour(const wxImage& image, const wxPoint& point, const wxColour& colour,
                                     int tolerance = 0);
// Whether every pixel of the rectangle has the colour.
::testing::AssertionResult isFilledWith(const wxImage& image, const wxRect& rect, const wxColour& colour,
                                        int tolerance = 0);
// How many pixels of the rectangle have the colour, each channel within tolerance.
int countPixels(const wxImage& image, const wxRect& rect, const wxColour& colour, int tolerance = 0);
// The window's rectangle in the client coordinates of pRoot (an ancestor), as a screenshot of pRoot shows it.
wxRect rectIn(const wxWindow* pWindow, const wxWindow* pRoot);
std::string describe(const wxColour& colour);
