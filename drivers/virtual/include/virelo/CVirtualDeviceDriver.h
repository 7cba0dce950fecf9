#pragma once

#include "driverframework/CDriver.h"

#include <memory>
#include <vector>

namespace zv {

class DeviceVirtual;

// The driver object of one opened simulated camera: the driver core with a CVirtualDeviceFunc at the head of its
// chain, a tap sort stage behind the flat-field correction, ProcHeadVirtualDevice request heads with "UserData",
// the setting "Base", the worker and the device head's threads running, "State" Present and a capture buffer
// alignment of 4096 bytes. The constructor runs on the thread that opens the device; a failing step is logged
// ("CVirtualDeviceDriver: Exception while setting up the driver instance: ..."), the threads are stopped and the
// exception thrown on.
class CVirtualDeviceDriver : public CDriver
{
public:
    static constexpr int32_t kCaptureBufferAlignment = 4096;
    // Request information values the simulated camera fills besides FrameNr and TimeStamp_us.
    static constexpr int kRequestInfoFrameID = 3;
    static constexpr int kRequestInfoGain_dB = 6;
    // Chain key of the tap sort stage, inserted behind the flat-field correction.
    static constexpr int32_t kTapSortChainKey = 16;

    explicit CVirtualDeviceDriver(DeviceVirtual& device);
    // Stops the device head's threads, then the worker, then removes the device tree.
    ~CVirtualDeviceDriver() override;

    bool IsRequestInfoPropertySupported(int code) const override;
    std::unique_ptr<CProcHead> CreateProcHead(HOBJ hRequestList) override;
    // Registers "UserData" at entry 10 of the request template's "Info" and its switch item (on by default). Never
    // throws: a failure is logged and the request goes without what was not registered.
    void RegisterAdditionalRequestProperties(HOBJ hRequestTemplate, RequestInfoItems& items) override;
    size_t CreateCustomFuncObjs(std::vector<CustomFuncObjRecord>& records) override;
    // Stops the device head's threads and the worker; what the destructor and a failed set-up share, and all that a
    // process exit does to a driver still open: its device tree stays. A second call does nothing more.
    void StopThreads() noexcept;

private:
    void SetUp();
};

} // namespace zv
