// DMR_OpenDevice and DMR_CloseDevice.
#include "deviceExports.h"

namespace {

constexpr const char* kOpen = "DMR_OpenDevice";
constexpr const char* kCloseDevice = "DMR_CloseDevice";

} // namespace

extern "C" QUANDOR_API int DMR_OpenDevice(int32_t hDev, int32_t* pHDrv)
{
    return zv::dmrFrame(kOpen, [&]() -> int {
        zv::requireNotNull(pHDrv, "pHDrv");
        return zv::runOnDevice(
            hDev, [&](zv::Device& device) -> int { return zv::deviceManager().openDevice(device, pHDrv); });
    });
}

extern "C" QUANDOR_API int DMR_CloseDevice(int32_t hDrv, int32_t hDev)
{
    return zv::dmrFrame(kCloseDevice, [&]() -> int {
        return zv::runOnDevice(
            hDev, [&](zv::Device& device) -> int { return zv::deviceManager().closeOpenDevice(device, hDrv); });
    });
}
