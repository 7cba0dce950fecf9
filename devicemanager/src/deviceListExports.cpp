// DMR_GetDeviceCount and DMR_UpdateDeviceList.
#include "DeviceManager.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "propertyTreeAccess.h"

namespace {

constexpr const char* kGetDeviceCount = "DMR_GetDeviceCount";
constexpr const char* kUpdateDeviceList = "DMR_UpdateDeviceList";
constexpr int kDeviceCountErrorLine = 1479;
constexpr int kUpdateErrorLine = 1868;

} // namespace

extern "C" QUANDOR_API int DMR_GetDeviceCount(uint32_t* pDevCnt)
{
    return zv::dmrFrame(kGetDeviceCount, [&]() -> int {
        zv::requireNotNull(pDevCnt, "pDevCnt");
        zv::DeviceManager& manager = zv::deviceManager();
        zv::CAccessLockScope lock(manager.m_lock, false);
        *pDevCnt = 0;
        if (!manager.isInitialised())
            return DMR_NOT_INITIALIZED;
        try {
            manager.updateDetectedDevicesMap();
            *pDevCnt = zv::entryCount(manager.m_hDevices);
        } catch (const zv::Ezv& e) {
            return zv::reportErrorAtLine(
                kGetDeviceCount, kDeviceCountErrorLine, DMR_INTERNAL_ERROR,
                zv::sprintf("Internal error: %s(%d)", e.getErrorString().c_str(), e.getErrorCode()));
        }
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_UpdateDeviceList(int32_t reserved, int32_t reserved2)
{
    return zv::dmrFrame(kUpdateDeviceList, [&]() -> int {
        if (reserved != 0)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "'reserved' must be 0");
        if (reserved2 != 0)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "'reserved2' must be 0");
        zv::DeviceManager& manager = zv::deviceManager();
        zv::CAccessLockScope lock(manager.m_lock, true);
        if (!manager.isInitialised())
            return DMR_NOT_INITIALIZED;
        try {
            for (const auto& [name, pDriver] : manager.m_drivers) {
                int32_t ignored = 0;
                if (pDriver->askParam(QUANDOR_DRIVER_PARAM_UPDATE_DEVICE_LIST, nullptr, 0, &ignored) == 0)
                    pDriver->enumerate(manager.m_hDevices);
            }
            manager.rebuildDriverDeviceLists();
        } catch (const zv::Ezv& e) {
            return zv::reportErrorAtLine(
                kUpdateDeviceList, kUpdateErrorLine, DMR_INTERNAL_ERROR,
                zv::sprintf("An internal exception was raised: %s(%d)", e.getErrorString().c_str(), e.getErrorCode()));
        }
        return 0;
    });
}
