#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

// The file extension of a TImageFileFormat value: 1 "bmp", 2 "jpg", 13 "png", 18 "tif", -1 "raw", any other value
// "UNKNOWN image file format".
wxString imageFileFormatExtension(int format);

// The image file dialogs list their filters in the order BMP, TIFF, PNG, JPEG; the recording dialogs offer the
// choices "YUV422Packed", "YUV422Planar" and "H.264", "H.265".
// Filter index 0 ... 3 to BMP, TIFF, PNG, JPEG; any other index to -1 (raw).
TImageFileFormat GetImageFileFormatFromFileFilterIndex(int index);
// The filter index of BMP, TIFF, PNG, JPEG (0 ... 3); -1 for any other format.
int GetImageFileFormatIndexFromFileFormat(TImageFileFormat format);
wxString GetStringRepresentationFromImageFileFormat(TImageFileFormat format);
// Choice 1 is YUV422Planar, every other YUV422Packed.
Vexlor::acquire::TImageDestinationPixelFormat GetPixelFormatFromFileFilterIndex(int index);
// Choice 1 is H.265, every other H.264.
TVideoCodec GetVideoCodecFromFileFilterIndex(int index);
