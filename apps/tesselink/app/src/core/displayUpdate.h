#pragma once

// What the main frame's display update decides about one request, without windows.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <map>

#include "quandor/quandor.h"

// The display that a fetched request goes to: with any sequencer-set entry the request's active sequencer set picks
// it, otherwise its capture setting; a key without entry gives display 0. The index found is taken modulo
// displayCount (a negative one counts from the last display); 0 when there is no display.
size_t targetDisplayIndex(const std::map<int64_t, long>& sequencerSetToDisplay,
                          const std::map<int, unsigned long>& settingToDisplay, int64_t sequencerSetActive,
                          int settingUsed, size_t displayCount);

// Whether images of the format are converted before they are shown (every defined format but Raw, Mono8,
// RGBx888Packed, RGB888Packed, YUV444Planar and Mono32).
bool isConvertedForDisplay(TImageBufferPixelFormat format);

// The path, without extension, under which hard-disk recording stores the image with that frame number:
// "IMG" and the number in 20 zero-padded digits, inside folder.
wxString recordingImagePath(const wxString& folder, int64_t frameNr);

// The status bar field that shows the pixel data under the mouse: 5 of 6 fields, 2 of 3; -1 otherwise.
int pixelDataStatusField(int fieldCount);
