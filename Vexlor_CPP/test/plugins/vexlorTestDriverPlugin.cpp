// A driver plug-in for the tests of the C++ object API: the driver core's TestDriver with a device end that
// captures a Mono8 640x480 ramp, built under a base name of the driver table (ZV_PLUGIN_BASE_NAME).
//
// DriverEnum adds one device, serial ZV_PLUGIN_SERIAL, with 4 requests and a "UserData" list in its device-list
// entry. Built with ZV_PLUGIN_GENICAM_LAYOUT its "InterfaceLayout" is 2 ("GenICam"). Everything else a test needs
// of the tree it adds itself, through the property tree's C interface.
#include "TestDeviceHead.h"
#include "TestDriver.h"

#include "DriverTestDoubles.h"
#include "base/Exceptions.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/DriverInstanceMap.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"
#include "quandor/quandorDriverPlugin.h"

#include <map>
#include <memory>
#include <string>

#define TESTDRIVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFullAccess = 1;
constexpr int kDefaultRequestCount = 4;
#ifdef ZV_PLUGIN_GENICAM_LAYOUT
constexpr int32_t kGenICamLayout = 2;
#endif

class PluginDriver : public zv::test::TestDriver
{
public:
    explicit PluginDriver(zv::DeviceBase& device) : TestDriver(device, config())
    {
        RegisterAcquisitionMethods();
        if (StartWorkerThread() != 0)
            throw zv::EInternalError("DriverInit: the request worker did not start");
    }
    ~PluginDriver() override { ShutDownRequestWorker(); }

private:
    static zv::test::TestDriverConfig config()
    {
        zv::test::TestDriverConfig config;
        config.defaultRequestCount = kDefaultRequestCount;
        config.makeDeviceHead = [](zv::CDriver* pDriver) {
            return std::make_unique<zv::test::DeliveringTestHead>(pDriver);
        };
        return config;
    }
};

// DriverEnum and DriverEnumClose come one at a time, never beside DriverInit or DriverClose.
std::map<std::string, std::unique_ptr<zv::DeviceBase>> s_devices;
zv::DriverInstanceMap<PluginDriver> s_drivers;

std::unique_ptr<zv::DeviceBase> makeDevice(HOBJ hDevList)
{
    zv::test::TestDeviceConfig config;
    config.serial = ZV_PLUGIN_SERIAL;
    config.product = "VexlorTestDevice";
    config.driverLibName = ZV_PLUGIN_BASE_NAME;
    config.defaultRequestCount = kDefaultRequestCount;
    auto pDevice = std::make_unique<zv::test::TestDevice>(hDevList, config);
    pDevice->CreateUserDataList(nullptr, 0);
#ifdef ZV_PLUGIN_GENICAM_LAYOUT
    const HOBJ hLayout = zv::CComponentAccessor(pDevice->GetDeviceListEntry()).findComponent("InterfaceLayout", 0, 0);
    zv::treecalls::addTranslation(hLayout, "GenICam", kGenICamLayout);
    zv::treecalls::writeInt32(hLayout, kGenICamLayout);
#endif
    return pDevice;
}

std::string componentNameOf(HOBJ hObj)
{
    ParamRecord out{};
    if (zvCompGetParam(hObj, pidName, nullptr, 0, &out, 1, kFullAccess) != 0 || out.value.pcRep == nullptr)
        return std::string();
    return out.value.pcRep;
}

} // namespace

TESTDRIVER_EXPORT const char* GetVersion(void);
TESTDRIVER_EXPORT int DriverEnum(HOBJ hDevList);
TESTDRIVER_EXPORT int DriverEnumClose(void);
TESTDRIVER_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv);
TESTDRIVER_EXPORT int DriverClose(HOBJ hDrv);
TESTDRIVER_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                     ParamRecord* pOut, size_t outCount);
TESTDRIVER_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);

TESTDRIVER_EXPORT const char* GetVersion(void)
{
    return "1.0.0.0";
}

TESTDRIVER_EXPORT int DriverEnum(HOBJ hDevList)
{
    try {
        if (s_devices.empty())
            s_devices.emplace(ZV_PLUGIN_SERIAL, makeDevice(hDevList));
        return static_cast<int>(s_devices.size());
    } catch (const zv::Ezv& e) {
        return e.getErrorCode();
    }
}

TESTDRIVER_EXPORT int DriverEnumClose(void)
{
    s_devices.clear();
    return 0;
}

TESTDRIVER_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    if (pHDrv == nullptr)
        return -2108;
    const auto it = s_devices.find(componentNameOf(hDev));
    if (it == s_devices.end())
        return -2100;
    try {
        auto pDriver = std::make_unique<PluginDriver>(*it->second);
        const HOBJ hDrv = pDriver->GetDriverData();
        s_drivers.add(hDrv, std::move(pDriver));
        *pHDrv = static_cast<int32_t>(hDrv);
        return 0;
    } catch (const zv::Ezv& e) {
        return e.getErrorCode();
    }
}

TESTDRIVER_EXPORT int DriverClose(HOBJ hDrv)
{
    return s_drivers.close(hDrv) ? 0 : -2100;
}

// Every question gets result 0 and value 0: the plug-in takes part in updates and lets the device manager guard
// its devices.
TESTDRIVER_EXPORT int DriverGetParam(HOBJ /*handle*/, int32_t /*paramID*/, const ParamRecord* /*pIn*/,
                                     size_t /*inCount*/, ParamRecord* pOut, size_t outCount)
{
    if (pOut != nullptr && outCount > 0) {
        pOut[0] = ParamRecord{};
        pOut[0].type = prtInt;
    }
    return 0;
}

TESTDRIVER_EXPORT int DriverSetParam(HOBJ /*handle*/, int32_t /*paramID*/, const ParamRecord* /*pRecords*/,
                                     size_t /*recordCount*/)
{
    return 0;
}
