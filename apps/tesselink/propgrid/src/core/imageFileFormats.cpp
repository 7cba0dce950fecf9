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

int imageFileFormatFromFilterIndex(int index)
{
    switch (index) {
    case 0:
        return 1;
    case 1:
        return 18;
    case 2:
        return 13;
    case 3:
        return 2;
    default:
        return -1;
    }
}

int filterIndexFromImageFileFormat(int format)
{
    switch (format) {
    case 1:
        return 0;
    case 18:
        return 1;
    case 13:
        return 2;
    case 2:
        return 3;
    default:
        return -1;
    }
}
