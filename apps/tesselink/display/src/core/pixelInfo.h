#pragma once

// The pixel information text of an image canvas: the image pixel under the mouse and the raw stored values of that
// pixel in the buffer's own format, for the status bar.

#include "canvasGeometry.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

// "-" without a buffer, without pixel data or before a paint mapped the window (scale not above 0); otherwise
// "(x, y): " with a coordinate outside the image as -1, followed by "-" for a pixel outside the image, "Unsupported
// format" for a format without a text, the values ("20(Y), 10(U), 30(V)", "305419896(0x12345678)", ...) when every
// byte they are read from lies within the buffer's iSize bytes, and "-" when one does not.
wxString pixelInfoText(const ImageBuffer* pBuffer, const CanvasPoint& pixel, double scale);
