#pragma once

// The messages an image canvas draws over its image: performance losses, skipped images and paints, the bits a shift
// value leaves on display, the buffer part shown.

#include <wx/string.h>

#include <cstdint>
#include <vector>

enum TOverlayMessageColour
{
    omcRed,
    omcBlue
};

// One message: drawn at (x + 10, y + yOffset) below the custom overlay.
struct OverlayMessage
{
    wxString text;
    int yOffset;
    TOverlayMessageColour colour;
};

struct OverlayMessageState
{
    bool isPerformanceWarningOn;
    bool isImageModificationWarningOn;
    // TImageBufferPixelFormat of the shown image.
    int pixelFormat;
    bool isFitToWindow;
    double zoomFactor;
    std::uint64_t skippedImages;
    std::uint64_t skippedPaintEvents;
    // The right shift of the last conversion and the selected shift value.
    int appliedShift;
    int shiftValue;
    unsigned int bufferPartIndex;
};

// The messages in drawing order: with the performance warning the causes of a loss (a conversion for display other
// than of Mono8 and RGBx888Packed, scaling to the window, a zoom factor other than 1) at 40 and the skipped images and
// paint events at 60; with the image modification warning, for formats deeper than 8 bits, the bits shown when the
// applied shift is not the one of the 8 most significant bits at 20; a buffer part other than 0 at 80, in blue.
std::vector<OverlayMessage> overlayMessages(const OverlayMessageState& state);
