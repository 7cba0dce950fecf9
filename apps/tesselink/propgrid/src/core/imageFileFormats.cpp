#include "imageFileFormats.h"

#include <iterator>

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

namespace {

// The formats in the order of the file dialogs' filters.
constexpr TImageFileFormat kImageFileFormatsByFilter[] = {iffBMP, iffTIFF, iffPNG, iffJPEG};

} // namespace

TImageFileFormat GetImageFileFormatFromFileFilterIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kImageFileFormatsByFilter)))
        return iffAuto;
    return kImageFileFormatsByFilter[index];
}

int GetImageFileFormatIndexFromFileFormat(TImageFileFormat format)
{
    for (size_t i = 0; i < std::size(kImageFileFormatsByFilter); ++i)
        if (kImageFileFormatsByFilter[i] == format)
            return static_cast<int>(i);
    return -1;
}

wxString GetStringRepresentationFromImageFileFormat(TImageFileFormat format)
{
    return imageFileFormatExtension(format);
}

Vexlor::acquire::TImageDestinationPixelFormat GetPixelFormatFromFileFilterIndex(int index)
{
    return index == 1 ? Vexlor::acquire::idpfYUV422Planar : Vexlor::acquire::idpfYUV422Packed;
}

TVideoCodec GetVideoCodecFromFileFilterIndex(int index)
{
    return index == 1 ? vcH265 : vcH264;
}
