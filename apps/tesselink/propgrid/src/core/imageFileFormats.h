#pragma once

#include <wx/string.h>

// The file extension of a TImageFileFormat value: 1 "bmp", 2 "jpg", 13 "png", 18 "tif", -1 "raw", any other value
// "UNKNOWN image file format".
wxString imageFileFormatExtension(int format);

// The image file format of an entry of the image file filters (0 BMP, 1 TIFF, 2 PNG, 3 JPEG); -1 (raw) for any other
// index.
int imageFileFormatFromFilterIndex(int index);
// The filter entry of an image file format (the reverse of imageFileFormatFromFilterIndex); -1 for raw and any other
// value.
int filterIndexFromImageFileFormat(int format);
