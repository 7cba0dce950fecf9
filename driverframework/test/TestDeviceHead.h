#pragma once

#include "driverframework/CDeviceFuncObj.h"

#include "base/Exceptions.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/DriverStatistics.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv::test {

// A device end without a device. Counts the calls the driver core makes, answers acquisition start and stop
// with the base's answers unless told otherwise, and throws m_error from both and from the firmware update when it is
// set.
class TestDeviceHead : public CDeviceFuncObj
{
public:
    explicit TestDeviceHead(CDriver* pDriver = nullptr) : CDeviceFuncObj(pDriver) {}

    int Execute(CProcHead& /*head*/) override
    {
        ++m_executeCount;
        return m_executeResult;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CDeviceFuncData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ /*hSetting*/) override { return m_transferFormat; }

    int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount) override
    {
        m_deviceControls.push_back(code);
        if (pArguments && argumentCount > 0) {
            m_lastArguments.assign(pArguments, pArguments + argumentCount);
        }
        return CDeviceFuncObj::DeviceControl(code, pArguments, argumentCount);
    }
    void OnRequestDiscarded(CProcHead& /*head*/) override { ++m_discardedCount; }
    int StartAcquisition() override
    {
        ++m_startCount;
        throwIfAsked();
        return m_acquisitionResult ? *m_acquisitionResult : CDeviceFuncObj::StartAcquisition();
    }
    int StopAcquisition() override
    {
        ++m_stopCount;
        throwIfAsked();
        return m_acquisitionResult ? *m_acquisitionResult : CDeviceFuncObj::StopAcquisition();
    }
    int UpdateFirmware() override
    {
        ++m_firmwareUpdateCount;
        throwIfAsked();
        return CDeviceFuncObj::UpdateFirmware();
    }
    int OnDigitalInputsRead(HOBJ hComponent) override
    {
        m_digitalInputsRead.push_back(hComponent);
        return 0;
    }

    int m_executeResult = 0;
    int m_executeCount = 0;
    TImageBufferPixelFormat m_transferFormat = ibpfMono8;
    std::vector<int32_t> m_deviceControls;
    std::vector<int64_t> m_lastArguments;
    int m_discardedCount = 0;
    // Answer of acquisition start and stop instead of the base's.
    std::optional<int> m_acquisitionResult;
    // Thrown by acquisition start and stop and by the firmware update when set.
    std::optional<Ezv> m_error;
    int m_startCount = 0;
    int m_stopCount = 0;
    int m_firmwareUpdateCount = 0;
    std::vector<HOBJ> m_digitalInputsRead;

private:
    void throwIfAsked() const
    {
        if (m_error) {
            throw *m_error;
        }
    }
};


} // namespace zv::test
