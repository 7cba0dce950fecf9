// DMR_SaveImageBuffer until the image file adapter exists: the arguments are checked, nothing is written.
// TODO: replaced by the export of the image file adapter once that adapter is part of the library.
#include "dmrFrame.h"

extern "C" QUANDOR_API int DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName,
                                               TImageFileFormat /*format*/)
{
    return zv::dmrFrame("DMR_SaveImageBuffer", [&]() -> int {
        zv::requireNotNull(pBuffer, "pBuffer");
        zv::requireNotNull(pFileName, "pFileName");
        return zv::setDeviceManagerLastError(DMR_FEATURE_NOT_AVAILABLE,
                                             "DMR_SaveImageBuffer: saving image files is not available in this build");
    });
}
