#include "virelo/CVirtualDeviceFunc.h"

#include "base/Exceptions.h"
#include "driverframework/CDriver.h"
#include "driverframework/driverResultCodes.h"

namespace zv {

CVirtualDeviceFunc::CVirtualDeviceFunc(CDriver* pDriver) : CDeviceFuncObj(pDriver)
{
    if (!pDriver) {
        throw EInternalError("CVirtualDeviceFunc: the device head has no driver");
    }
    GetRampTable();
    RegisterCameraFeatures(pDriver->GetSettingTemplate(), "Camera");
}

CVirtualDeviceFunc::~CVirtualDeviceFunc() = default;

int CVirtualDeviceFunc::Execute(CProcHead& /*head*/)
{
    return kDmrFunctionNotImplemented;
}

std::unique_ptr<CFuncObj::CFuncObjData> CVirtualDeviceFunc::CreateData()
{
    return std::make_unique<CData>();
}

TImageBufferPixelFormat CVirtualDeviceFunc::GetTransferFormat(HOBJ /*hSetting*/)
{
    return ibpfMono8;
}

const CVirtualDeviceFunc::RampTable& CVirtualDeviceFunc::GetRampTable()
{
    // A function-local static: built once, thread-safe, freed when the library is unloaded.
    static const RampTable table = [] {
        RampTable rows{};
        for (size_t row = 0; row < kRampTableRows; ++row) {
            for (size_t column = 0; column < kRampTableRowBytes; ++column) {
                rows[row * kRampTableRowBytes + column] = static_cast<uint8_t>(column);
            }
        }
        return rows;
    }();
    return table;
}

} // namespace zv
