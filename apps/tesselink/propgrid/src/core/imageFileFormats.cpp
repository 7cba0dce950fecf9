#include "imageFileFormats.h"

wxString imageFileFormatExtension(int format)
{
    switch (format) {
    case 1:
        return "bmp";
    case 2:
        return "jpg";
    case 13:
        return "png";
    case 18:
        return "tif";
    case -1:
        return "raw";
    default:
        return "UNKNOWN image file format";
    }
}
