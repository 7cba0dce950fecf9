// One device with its driver in a device list of "root", as the driver benchmarks run them.
#pragma once

#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/DeviceBase.h"

#include <cstdint>
#include <string>

namespace zvbench {

class CBenchDevice : public zv::DeviceBase
{
public:
    CBenchDevice(HOBJ hDeviceList, const char* pSerial, int32_t defaultRequestCount)
        : DeviceBase(hDeviceList, "P", "M", "F", "FN", pSerial, "benchdriver", "HW1", 1, 1, 1, 1, "1.0", "",
                     defaultRequestCount)
    {
    }
    std::string GetDriverLibraryName() const override { return "benchdriver"; }
};

template <typename TDriver> struct CBenchSetup
{
    CBenchSetup(const char* pListName, const char* pSerial, int32_t defaultRequestCount)
        : hDeviceList(zv::CComponentAccessor(0).createList(pListName, 0, cfReadAccess | cfWriteAccess)),
          device(hDeviceList, pSerial, defaultRequestCount), driver(device, logWriter)
    {
    }
    ~CBenchSetup() { zv::CComponentAccessor(hDeviceList).deleteList(); }

    CDropAllLogWriter logWriter;
    HOBJ hDeviceList;
    CBenchDevice device;
    TDriver driver;
};

} // namespace zvbench
