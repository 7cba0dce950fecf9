#pragma once

#include "driverframework/CDeviceFuncObj.h"

#include "TestDriver.h"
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

// A TestDriver whose chain holds only a device end of type THead (a CDeviceFuncObj made from the driver), under
// the device end's chain key 0. Records the device-specific statistics calls.
template <typename THead = TestDeviceHead> class TestDriverWithHead : public TestDriver
{
public:
    struct DeviceStatisticsCall
    {
        int result;
        CProcHead* pHead;
        int reset;
    };

    explicit TestDriverWithHead(DeviceBase& device, const TestDriverConfig& config = {}) : TestDriver(device, config)
    {
        auto pHead = std::make_unique<THead>(this);
        m_pHead = pHead.get();
        m_pDeviceFuncObj = pHead.get();
        m_funcObjs[kDeviceEndKey] = std::move(pHead);
    }

    THead& head() { return *m_pHead; }
    // Removes the device end from the chain, as before a chain is built.
    void removeHead()
    {
        m_pDeviceFuncObj = nullptr;
        m_pHead = nullptr;
        m_funcObjs.erase(kDeviceEndKey);
    }

    void UpdateDeviceSpecificStatistics(int result, CProcHead* pHead, int reset) override
    {
        m_deviceStatisticsCalls.push_back({result, pHead, reset});
    }

    CMemMGR& memMGR() { return m_memMGR; }
    void setConfiguredThreadCount(int32_t count) { m_imageProcessingMaximumThreadCount = count; }
    DriverStatistics& statistics() { return m_statistics; }

    std::vector<DeviceStatisticsCall> m_deviceStatisticsCalls;

private:
    static constexpr int32_t kDeviceEndKey = 0;
    THead* m_pHead = nullptr;
};

} // namespace zv::test
