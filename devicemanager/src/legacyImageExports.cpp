// The legacy image type functions: request images and image buffers as buffers of the imaging library dolvent.
#include "LegacyImageAdapter.h"
#include "requestExportFrame.h"

namespace {

constexpr const char* kGetRequestBuffer = "DMR_GetVexlorRequestBuffer";
constexpr const char* kGetRequestBufferEx = "DMR_GetVexlorRequestBufferEx";
constexpr const char* kBuild = "DMR_BuildVexlorImage";
constexpr int32_t kNoBayerParity = -1;

} // namespace

extern "C" QUANDOR_API int DMR_GetVexlorRequestBufferEx(int32_t hDrv, int requestNr, int64_t* phBuffer, uint32_t mode)
{
    return zv::openDeviceFrame(kGetRequestBufferEx, [&]() -> int {
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            const int32_t bayerParity = request.readVexlorBufferParameters();
            return zv::LegacyImageAdapter::instance().buildImage(&image, bayerParity, phBuffer, mode);
        });
    });
}

QUANDOR_API int DMR_GetVexlorRequestBuffer(int hDrv, int requestNr, int64_t* phBuffer)
{
    return zv::dmrFrame(kGetRequestBuffer,
                        [&]() -> int { return DMR_GetVexlorRequestBufferEx(hDrv, requestNr, phBuffer, 0); });
}

extern "C" QUANDOR_API int DMR_BuildVexlorImage(const ImageBuffer* pBuffer, int64_t* phBuffer, uint32_t mode,
                                                void* pReserved, size_t reservedSize)
{
    return zv::dmrFrame(kBuild, [&]() -> int {
        if (pReserved != nullptr)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "'pReserved' must be 0");
        if (reservedSize != 0)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "'reservedSize' must be 0");
        try {
            return zv::LegacyImageAdapter::instance().buildImage(pBuffer, kNoBayerParity, phBuffer, mode);
        } catch (const zv::Ezv& error) {
            zv::quandorLog().writeError("%s: %s(%d).\n", kBuild, error.getErrorString().c_str(), error.getErrorCode());
            return zv::setDeviceManagerLastError(DMR_INTERNAL_ERROR, error.getErrorString());
        }
    });
}
