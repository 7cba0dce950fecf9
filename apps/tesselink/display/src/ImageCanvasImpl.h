#pragma once

// The conversion state of an ImageCanvas, shared by the files its members are spread over (ImageCanvas.cpp,
// ImageCanvas<Concern>.cpp).

#include "canvasGeometry.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/gdicmn.h>

struct ImageCanvasImpl
{
    // Fills every part of the window that the image does not cover.
    wxBrush backgroundBrush{wxColour("GREY"), wxBRUSHSTYLE_CROSSDIAG_HATCH};
    // The converted image, of the image's size; not valid while nothing is shown.
    wxBitmap displayBitmap;
    int displayedPixelFormat = ibpfRaw;
    int shiftValue = 0;
    int appliedShiftValue = 0;
};

// Between the canvas's wxWidgets rectangles and points and those of the core's arithmetic.
inline CanvasRect canvasRectOf(const wxRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

inline wxRect wxRectOf(const CanvasRect& rect)
{
    return wxRect(rect.x, rect.y, rect.width, rect.height);
}

inline CanvasPoint canvasPointOf(const wxPoint& point)
{
    return {point.x, point.y};
}
