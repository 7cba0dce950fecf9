// The per-device functions: methods that a plug-in publishes in a device's own list, callable while it is closed.
#include "deviceExports.h"

namespace {

constexpr const char* kSetDeviceID = "DMR_SetDeviceID";
constexpr const char* kUpdateFirmware = "DMR_UpdateFirmware";
constexpr const char* kCreateUserDataEntry = "DMR_CreateUserDataEntry";
constexpr const char* kDeleteUserDataEntry = "DMR_DeleteUserDataEntry";
constexpr const char* kWriteUserDataToHardware = "DMR_WriteUserDataToHardware";

template <typename TBody> int onDevice(const char* exportName, int32_t hDev, TBody&& body)
{
    return zv::dmrFrame(exportName, [&]() -> int { return zv::runOnDevice(hDev, body); });
}

} // namespace

extern "C" QUANDOR_API int DMR_SetDeviceID(int32_t hDev, int32_t newID)
{
    return onDevice(kSetDeviceID, hDev, [&](const zv::Device& device) { return device.setDeviceID(newID); });
}

extern "C" QUANDOR_API int DMR_UpdateFirmware(int32_t hDev)
{
    return onDevice(kUpdateFirmware, hDev, [](const zv::Device& device) { return device.updateFirmware(); });
}

extern "C" QUANDOR_API int DMR_CreateUserDataEntry(int32_t hDev, int32_t* phEntry)
{
    return onDevice(kCreateUserDataEntry, hDev,
                    [&](const zv::Device& device) { return device.createUserDataEntry(phEntry); });
}

extern "C" QUANDOR_API int DMR_DeleteUserDataEntry(int32_t hDev, int32_t hEntry)
{
    return onDevice(kDeleteUserDataEntry, hDev,
                    [&](const zv::Device& device) { return device.deleteUserDataEntry(static_cast<HOBJ>(hEntry)); });
}

extern "C" QUANDOR_API int DMR_WriteUserDataToHardware(int32_t hDev)
{
    return onDevice(kWriteUserDataToHardware, hDev,
                    [](const zv::Device& device) { return device.writeUserDataToHardware(); });
}
