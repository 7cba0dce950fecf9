// One device with its driver in a device list of "root", as the driver benchmarks run them.
#pragma once

#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/CDriver.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/chainStages.h"

#include <cstdint>
#include <memory>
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

// A device head that delivers nothing: the stages behind it do the work being measured.
class CIdleBenchHead : public zv::CDeviceFuncObj
{
public:
    using CDeviceFuncObj::CDeviceFuncObj;
    int Execute(zv::CProcHead& /*head*/) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CDeviceFuncData>(); }
    zv::TImageBufferPixelFormat GetTransferFormat(HOBJ /*hSetting*/) override { return zv::ibpfMono8; }
};

// A driver with THead first in its chain, its requests and the "Base" setting bound to the system settings.
template <typename THead> class CBenchDriverBase : public zv::CDriver
{
public:
    CBenchDriverBase(zv::DeviceBase& device, const ILogMsgWriter& logWriter) : CDriver(device, Options{&logWriter, 1})
    {
        CreateImageProcessingLists(std::make_unique<THead>(this), 0, zv::CreateChainStage);
        CreateDefRequest(m_hSettingTemplate, m_hRequestTemplate);
        CreateImagingSubsystemLists(4, INVALID_ID);
        m_hBaseSetting = CreateSetting("Base", "");
        BindSystemSettingsCallback();
    }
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
