#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

// The pixel format the driver delivers for a video stream, by its entry in the list "YUV422Packed", "YUV422Planar":
// YUV422Planar for 1, YUV422Packed for any other index.
Vexlor::acquire::TImageDestinationPixelFormat videoPixelFormatFromFilterIndex(int index);
// The codec of an entry of the list "H.264", "H.265": H.265 for 1, H.264 for any other index.
TVideoCodec videoCodecFromFilterIndex(int index);
