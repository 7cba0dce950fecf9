#pragma once

#include "driverframework/CCameraDeviceFuncObj.h"

#include "base/Exceptions.h"

#include <memory>
#include <optional>

namespace zv::test {

// A camera device end without a camera: delivers nothing, throws m_setupError from SetupDeviceHDRFeatures when set
// and counts the calls of the device-specific hooks.
class TestCameraHead : public CCameraDeviceFuncObj
{
public:
    explicit TestCameraHead(CDriver* pDriver) : CCameraDeviceFuncObj(pDriver) {}

    int Execute(CProcHead& /*head*/) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CCameraDeviceData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ /*hSetting*/) override { return ibpfMono8; }

    int UpdateAutoControlAccess(HOBJ hAutoControlMode, HOBJ hAutoGainControl, HOBJ hAutoExposeControl) override
    {
        ++m_accessUpdates;
        return CCameraDeviceFuncObj::UpdateAutoControlAccess(hAutoControlMode, hAutoGainControl, hAutoExposeControl);
    }
    void SetupDeviceHDRFeatures(HOBJ hHDRControl) override
    {
        m_hSetupHDRControl = hHDRControl;
        if (m_setupError) {
            throw *m_setupError;
        }
    }
    int UpdateDeviceAutoControlState(HOBJ /*hCameraSettings*/, HOBJ /*hGain*/, bool* /*pIsAGCOn*/, HOBJ /*hExposure*/,
                                     bool* /*pIsAECOn*/) override
    {
        ++m_deviceStateUpdates;
        return m_deviceStateResult;
    }

    using CCameraDeviceFuncObj::SetAutoControlValues;

    int m_accessUpdates = 0;
    int m_deviceStateUpdates = 0;
    int m_deviceStateResult = 17;
    HOBJ m_hSetupHDRControl = INVALID_ID;
    std::optional<Ezv> m_setupError;
};

} // namespace zv::test
