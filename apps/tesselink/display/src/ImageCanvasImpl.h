#pragma once

// The conversion state of an ImageCanvas, shared by the files its members are spread over (ImageCanvas.cpp,
// ImageCanvas<Concern>.cpp).

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/bitmap.h>
#include <wx/brush.h>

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
