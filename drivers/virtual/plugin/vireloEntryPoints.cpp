// The entry points of libvirelo, the simulated-camera driver plug-in of the device manager.
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/NoDestructor.h"
#include "driverframework/DriverConfigurator.h"
#include "driverframework/DriverInstanceMap.h"
#include "driverframework/driverResultCodes.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "quandor/quandorDriverPlugin.h"
#include "virelo/CVirtualDeviceDriver.h"
#include "virelo/DeviceVirtual.h"
#include "virelo/VirtualDeviceEnumerator.h"

#include <cstdint>
#include <memory>
#include <string>

#define VIRELO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFullAccess = 1;

// What the entry points share.
struct PluginState
{
    zv::LogMsgWriter logWriter{zv::DeviceVirtual::kDriverLibName, zv::LogMsgWriter::kDebugFlagsFileName};
    // Created by the first DriverEnum, destroyed by DriverEnumClose. The device manager calls DriverEnum and
    // DriverEnumClose under its exclusive lock, never beside DriverInit or DriverClose, which only read the devices.
    std::unique_ptr<zv::VirtualDeviceEnumerator> pEnumerator;
    zv::DriverInstanceMap<zv::CVirtualDeviceDriver> drivers;
};

// Exists from the loading of the library; the runtime never destroys it, s_stateEnd does when that is safe.
zv::NoDestructor<PluginState> s_state;

// Runs when the library is unloaded or the process exits. DMR_Close closes every driver and calls DriverEnumClose
// before it unloads the library, so that the state goes with it. A process that exits without DMR_Close leaves
// drivers whose threads still run and devices whose lists live in libkelvane, whose own teardown comes later: the
// drivers' threads are stopped and everything else stays as it is.
struct PluginStateEnd
{
    PluginStateEnd() = default;
    PluginStateEnd(const PluginStateEnd&) = delete;
    PluginStateEnd& operator=(const PluginStateEnd&) = delete;
    ~PluginStateEnd()
    {
        PluginState& state = *s_state;
        if (!state.pEnumerator && state.drivers.empty()) {
            s_state.get()->~PluginState();
            return;
        }
        state.drivers.forEach([](zv::CVirtualDeviceDriver& driver) { driver.StopThreads(); });
    }
} s_stateEnd;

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
    PluginState& state = *s_state;
    try {
        if (!state.pEnumerator)
            state.pEnumerator = std::make_unique<zv::VirtualDeviceEnumerator>(hDevList, &state.logWriter);
        return state.pEnumerator->Enumerate();
    } catch (const zv::Ezv& error) {
        state.logWriter.writeError("%s(%s): Exception: %s(%d)\n", "DriverEnum", "VirtualDeviceEnumerator",
                                   error.getErrorString().c_str(), error.getErrorCode());
        return 0;
    }
}

VIRELO_EXPORT int DriverEnumClose(void)
{
    s_state->pEnumerator.reset();
    return 0;
}

VIRELO_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    if (pHDrv == nullptr)
        return zv::kDmrInvalidParameter;
    PluginState& state = *s_state;
    const std::string name = componentName(hDev);
    zv::DeviceVirtual* const pDevice = state.pEnumerator ? state.pEnumerator->FindDevice(name) : nullptr;
    if (pDevice == nullptr) {
        // The driver core needs a device; no driver object is made for a name the enumerator does not hold.
        const std::string text = "No virtual device is named '" + name + "'";
        state.logWriter.writeError("%s(%s): %s.\n", "DriverInit", zv::DeviceVirtual::kDriverLibName, text.c_str());
        kelvaneSetLastError(zv::kDmrDevNotFound, text.c_str());
        return zv::kDmrDevNotFound;
    }
    try {
        auto pDriver = std::make_unique<zv::CVirtualDeviceDriver>(*pDevice);
        const HOBJ hDrv = pDriver->GetDriverData();
        state.drivers.add(hDrv, std::move(pDriver));
        *pHDrv = static_cast<int32_t>(hDrv);
        return 0;
    } catch (const zv::Ezv& error) {
        state.logWriter.writeError("%s(%s): Exception: %s(%d)\n", "DriverInit", zv::DeviceVirtual::kDriverLibName,
                                   error.getErrorString().c_str(), error.getErrorCode());
        return error.getErrorCode();
    }
}

VIRELO_EXPORT int DriverClose(HOBJ hDrv)
{
    s_state->drivers.close(hDrv);
    return 0;
}

VIRELO_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                 ParamRecord* pOut, size_t outCount)
{
    zv::DriverConfigurator configurator(&s_state->logWriter);
    return zv::GetParam(configurator, static_cast<int32_t>(handle), paramID, pIn, inCount, pOut, outCount);
}

VIRELO_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount)
{
    zv::DriverConfigurator configurator(&s_state->logWriter);
    return zv::SetParam(configurator, static_cast<int32_t>(handle), paramID, pRecords, recordCount);
}
