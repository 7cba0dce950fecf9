#pragma once

#include <wx/string.h>

// The file extension of a TImageFileFormat value: 1 "bmp", 2 "jpg", 13 "png", 18 "tif", -1 "raw", any other value
// "UNKNOWN image file format".
wxString imageFileFormatExtension(int format);
