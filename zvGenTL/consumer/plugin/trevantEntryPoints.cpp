// The entry points of libtrevant, the GenTL driver plug-in of the device manager.
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/NoDestructor.h"
#include "base/instanceCounters.h"
#include "driverframework/DriverConfigurator.h"
#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"
#include "driverframework/DriverInstanceMap.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/CPelkan.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/DriverConfiguratorPelkan.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/PelkanEnumerator.h"
#include "gentlconsumer/driverEnum.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "quandor/quandorDriverPlugin.h"

#include <genapi/GCException.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#define TREVANT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFullAccess = 1;
constexpr const char* kLoggerName = "trevant";
constexpr int kInternalError = -2124;

// What the entry points share.
struct PluginState
{
    zv::LogMsgWriter logWriter{kLoggerName, zv::LogMsgWriter::kDebugFlagsFileName};
    zv::DriverInstanceMap<zv::CPelkan> drivers;
    // Between DriverEnum and DriverEnumClose.
    bool isEnumerating = false;
};

// Exists from the loading of the library; the runtime never destroys it, s_stateEnd does when that is safe.
zv::NoDestructor<PluginState> s_state;

// Runs when the library is unloaded or the process exits. DMR_Close closes every driver and calls DriverEnumClose
// before it unloads the library, so that the state goes with it. A process that exits without DMR_Close leaves
// drivers whose threads still run and whose lists live in libkelvane, whose own teardown comes later: the drivers'
// threads are stopped and everything else stays as it is.
struct PluginStateEnd
{
    PluginStateEnd() = default;
    PluginStateEnd(const PluginStateEnd&) = delete;
    PluginStateEnd& operator=(const PluginStateEnd&) = delete;
    ~PluginStateEnd()
    {
        PluginState& state = *s_state;
        if (!state.isEnumerating && state.drivers.empty()) {
            s_state.get()->~PluginState();
            return;
        }
        state.drivers.forEach([](zv::CPelkan& driver) { driver.Cleanup(); });
    }
} s_stateEnd;

// Registered once the first DriverEnum has loaded the producers, so that a process exit runs it before their own
// teardown: the drivers' threads call into the producers until they are stopped, and the enumerator closes its
// interfaces and producers while they still work (its own teardown would come after theirs). The drivers' lists
// stay as they are. Runs at the unloading of the library too, when DMR_Close has closed everything already.
void stopDriversAtExit()
{
    PluginState& state = *s_state;
    state.drivers.forEach([](zv::CPelkan& driver) { driver.Cleanup(); });
    if (state.isEnumerating) {
        zv::DriverEnumClose();
        state.isEnumerating = false;
    }
}

std::string componentName(HOBJ hObj)
{
    ParamRecord out{};
    if (zvCompGetParam(hObj, pidName, nullptr, 0, &out, 1, kFullAccess) != 0 || out.value.pcRep == nullptr)
        return std::string();
    return out.value.pcRep;
}

int reportFailure(const char* pFunction, int line, int code, const std::string& text)
{
    s_state->logWriter.writeError("%s(%d): %s.\n", pFunction, line, text.c_str());
    kelvaneSetLastError(code, text.c_str());
    return code;
}

} // namespace

TREVANT_EXPORT const char* GetVersion(void);
TREVANT_EXPORT int DriverEnum(HOBJ hDevList);
TREVANT_EXPORT int DriverEnumClose(void);
TREVANT_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv);
TREVANT_EXPORT int DriverClose(HOBJ hDrv);
TREVANT_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                  ParamRecord* pOut, size_t outCount);
TREVANT_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);

TREVANT_EXPORT const char* GetVersion(void)
{
    return ZV_TREVANT_VERSION;
}

TREVANT_EXPORT int DriverEnum(HOBJ hDevList)
{
    s_state->isEnumerating = true;
    const int count = zv::DriverEnum(hDevList, &s_state->logWriter);
    static std::once_flag s_exitHandlerRegistered;
    std::call_once(s_exitHandlerRegistered, [] { std::atexit(&stopDriversAtExit); });
    return count;
}

TREVANT_EXPORT int DriverEnumClose(void)
{
    zv::DriverEnumClose();
    s_state->isEnumerating = false;
    const std::string live = zv::reportInstanceCounters();
    if (!live.empty())
        s_state->logWriter.writeWarning("%s: Instances left:\n%s", kLoggerName, live.c_str());
    return 0;
}

TREVANT_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    if (pHDrv == nullptr)
        return zv::kDmrInvalidParameter;
    PluginState& state = *s_state;
    zv::PelkanEnumerator* const pEnumerator = zv::GetPelkanEnumerator();
    auto* const pDevice = pEnumerator != nullptr
                              ? dynamic_cast<zv::DevicePelkan*>(pEnumerator->FindDevice(componentName(hDev)))
                              : nullptr;
    if (pDevice == nullptr)
        return zv::kDmrDevNotFound;
    try {
        auto pDriver = std::make_unique<zv::CPelkan>(pDevice);
        const HOBJ hDrv = pDriver->GetDriverData();
        state.drivers.add(hDrv, std::move(pDriver));
        *pHDrv = static_cast<int32_t>(hDrv);
        return 0;
    } catch (const zv::Ezv& error) {
        // A producer's code (a failed register read, say) becomes the driver's, which the device manager passes on.
        return reportFailure("DriverInit", __LINE__, zv::GCErrorToDriverErrorCode(error.getErrorCode()),
                             error.getErrorString());
    } catch (const zv::GenICam::GenericException& exception) {
        return reportFailure("DriverInit", __LINE__, kInternalError, exception.GetDescription());
    }
}

TREVANT_EXPORT int DriverClose(HOBJ hDrv)
{
    s_state->drivers.close(hDrv);
    return 0;
}

TREVANT_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                  ParamRecord* pOut, size_t outCount)
{
    zv::DriverConfiguratorPelkan configurator(&s_state->logWriter);
    return zv::GetParam(configurator, static_cast<int32_t>(handle), paramID, pIn, inCount, pOut, outCount);
}

TREVANT_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount)
{
    zv::DriverConfiguratorWithCustomFeatureListSupport configurator(&s_state->logWriter);
    return zv::SetParam(configurator, static_cast<int32_t>(handle), paramID, pRecords, recordCount);
}
