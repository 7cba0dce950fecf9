#pragma once

#include "quandor/quandor.h"

// Several images stacked top to bottom in one display buffer (tiles), wrapping around to the top.

// Whether tiles (null: none) take the image as they are: pixels, the image's format, width and channel count, and
// at least its height.
bool canTileInto(const ImageBuffer* pTiles, const ImageBuffer& image);

// Copies the image's rows into tiles from row on, or from row 0 when the image would not fit below row: one block
// per channel (the channels of a packed format share theirs), line by line where the pitches differ. A channel
// whose block lies outside either buffer is left out. The row after the copied image.
int copyTile(ImageBuffer& tiles, int row, const ImageBuffer& image);
