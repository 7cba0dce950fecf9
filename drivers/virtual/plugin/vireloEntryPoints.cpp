// The entry points of libvirelo, the simulated-camera driver plug-in of the device manager.
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/DriverConfigurator.h"
#include "driverframework/driverResultCodes.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "quandor/quandorDriverPlugin.h"
#include "virelo/CVirtualDeviceDriver.h"
#include "virelo/DeviceVirtual.h"
#include "virelo/VirtualDeviceEnumerator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#define VIRELO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFullAccess = 1;

// Exists from the loading of the library to its unloading.
zv::LogMsgWriter s_logWriter(zv::DeviceVirtual::kDriverLibName, zv::LogMsgWriter::kDebugFlagsFileName);

// Created by the first DriverEnum, destroyed by DriverEnumClose. The device manager calls DriverEnum and
// DriverEnumClose under its exclusive lock, never beside DriverInit or DriverClose, which only read the devices.
std::unique_ptr<zv::VirtualDeviceEnumerator> s_pEnumerator;

// Guards s_drivers: DriverInit and DriverClose may come from several threads at once.
std::mutex s_driversMutex;
// The open drivers by driver handle. DriverClose finds its driver here rather than through the driver's
// object-access method, whose int result cannot carry a 64-bit address.
std::map<HOBJ, std::unique_ptr<zv::CVirtualDeviceDriver>> s_drivers;

std::string componentName(HOBJ hObj)
{
    ParamRecord out{};
    if (zvCompGetParam(hObj, pidName, nullptr, 0, &out, 1, kFullAccess) != 0 || out.value.pcRep == nullptr)
        return std::string();
    return out.value.pcRep;
}

} // namespace

VIRELO_EXPORT const char* GetVersion(void);
VIRELO_EXPORT int DriverEnum(HOBJ hDevList);
VIRELO_EXPORT int DriverEnumClose(void);
VIRELO_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv);
VIRELO_EXPORT int DriverClose(HOBJ hDrv);
VIRELO_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                 ParamRecord* pOut, size_t outCount);
VIRELO_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);

VIRELO_EXPORT const char* GetVersion(void)
{
    return ZV_VIRELO_VERSION;
}

VIRELO_EXPORT int DriverEnum(HOBJ hDevList)
{
    try {
        if (!s_pEnumerator)
            s_pEnumerator = std::make_unique<zv::VirtualDeviceEnumerator>(hDevList, &s_logWriter);
        return s_pEnumerator->Enumerate();
    } catch (const zv::Ezv& error) {
        s_logWriter.writeError("%s(%s): Exception: %s(%d)\n", "DriverEnum", "VirtualDeviceEnumerator",
                               error.getErrorString().c_str(), error.getErrorCode());
        return 0;
    }
}

VIRELO_EXPORT int DriverEnumClose(void)
{
    s_pEnumerator.reset();
    return 0;
}

VIRELO_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    if (pHDrv == nullptr)
        return zv::kDmrInvalidParameter;
    const std::string name = componentName(hDev);
    zv::DeviceVirtual* const pDevice = s_pEnumerator ? s_pEnumerator->FindDevice(name) : nullptr;
    if (pDevice == nullptr) {
        // The driver core needs a device; no driver object is made for a name the enumerator does not hold.
        const std::string text = "No virtual device is named '" + name + "'";
        s_logWriter.writeError("%s(%s): %s.\n", "DriverInit", zv::DeviceVirtual::kDriverLibName, text.c_str());
        kelvaneSetLastError(zv::kDmrDevNotFound, text.c_str());
        return zv::kDmrDevNotFound;
    }
    try {
        auto pDriver = std::make_unique<zv::CVirtualDeviceDriver>(*pDevice);
        const HOBJ hDrv = pDriver->GetDriverData();
        {
            std::scoped_lock lock(s_driversMutex);
            s_drivers[hDrv] = std::move(pDriver);
        }
        *pHDrv = static_cast<int32_t>(hDrv);
        return 0;
    } catch (const zv::Ezv& error) {
        s_logWriter.writeError("%s(%s): Exception: %s(%d)\n", "DriverInit", zv::DeviceVirtual::kDriverLibName,
                               error.getErrorString().c_str(), error.getErrorCode());
        return error.getErrorCode();
    }
}

VIRELO_EXPORT int DriverClose(HOBJ hDrv)
{
    std::unique_ptr<zv::CVirtualDeviceDriver> pDriver;
    {
        std::scoped_lock lock(s_driversMutex);
        const auto it = s_drivers.find(hDrv);
        if (it == s_drivers.end())
            return 0;
        pDriver = std::move(it->second);
        s_drivers.erase(it);
    }
    // Outside the lock: the destruction ends the waits on this device and joins the driver's threads.
    pDriver.reset();
    return 0;
}

VIRELO_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                 ParamRecord* pOut, size_t outCount)
{
    zv::DriverConfigurator configurator(&s_logWriter);
    return zv::GetParam(configurator, static_cast<int32_t>(handle), paramID, pIn, inCount, pOut, outCount);
}

VIRELO_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount)
{
    zv::DriverConfigurator configurator(&s_logWriter);
    return zv::SetParam(configurator, static_cast<int32_t>(handle), paramID, pRecords, recordCount);
}
