// The image file functions: image buffers saved to and loaded from BMP, JPEG, PNG and TIFF files.
#include "dmrFrame.h"
#include "imageBufferLayout.h"
#include "imageFiles.h"

namespace {

constexpr const char* kSave = "DMR_SaveImageBuffer";
constexpr const char* kLoad = "DMR_LoadImageBuffer";

} // namespace

extern "C" QUANDOR_API int DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName,
                                               TImageFileFormat format)
{
    return zv::dmrFrame(kSave, [&]() -> int {
        zv::requireNotNull(pBuffer, "pBuffer");
        zv::requireNotNull(pFileName, "pFileName");
        // These checks run before FreeImage is touched. Whether the pixels fit the buffer is
        // checked later, in saveImageBuffer.
        zv::requireNotNull(pBuffer->vpData, "pBuffer->vpData");
        zv::requirePositiveImageSize(*pBuffer);
        return zv::saveImageBuffer(*pBuffer, pFileName, format);
    });
}

extern "C" QUANDOR_API int DMR_LoadImageBuffer(ImageBuffer** ppBuffer, const char* pFileName,
                                               TImageFileFormat /*format*/)
{
    return zv::dmrFrame(kLoad, [&]() -> int {
        zv::requireNotNull(ppBuffer, "ppBuffer");
        // The pointer is overwritten on success, so an image still held there would be lost.
        if (*ppBuffer != nullptr)
            throw zv::EDeviceManagerError("'*ppBuffer' must be 0", DEV_INPUT_PARAM_INVALID);
        zv::requireNotNull(pFileName, "pFileName");
        // The format argument is ignored: the loader finds the type from the file itself.
        // *ppBuffer changes only on success.
        return zv::loadImageBuffer(*ppBuffer, pFileName);
    });
}
