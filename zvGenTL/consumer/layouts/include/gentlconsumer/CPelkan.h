#pragma once

#include "driverframework/CDriver.h"
#include "gentlconsumer/PelkanDriverView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

class CGenTLFunc;
class DevicePelkan;

// The driver object of one opened GenTL device: the driver core with the device function object of the device's
// "InterfaceLayout" at the head of its chain ("GenICam": CGenICamFunc; "DeviceSpecific": the maker's classic
// layout for the families that have one, otherwise CGenICamFunc after an error line), ProcHeadGenTLConsumer
// request heads, the setting "Base", the statistic "MissingPacketsRecovered", the worker and the error listener
// running and "State" Present. Attaches itself to the device for the device's connection messages and detaches
// again before it goes. The constructor runs on the thread that opens the device; a failure releases what was
// built and throws (EInternalError -2124 for an unsupported layout or a GenICam exception, or the Ezv of the step).
class CPelkan : public CDriver, public PelkanDriverView
{
public:
    // Makes the classic layout's function object for a device family; nullptr when the family has none.
    using DeviceSpecificFactory = std::function<std::unique_ptr<CGenTLFunc>(CDriver*, uint32_t familyCode)>;
    struct Setup
    {
        // Null: the device's log writer.
        const ILogMsgWriter* pLogWriter = nullptr;
        // Empty: the maker's layouts built into the plug-in.
        DeviceSpecificFactory makeDeviceSpecificFunc;
    };

    // Values of "InterfaceLayout".
    static constexpr int32_t kLayoutDeviceSpecific = 1;
    static constexpr int32_t kLayoutGenICam = 2;
    // Position of "MissingPacketsRecovered" in "Statistics".
    static constexpr uint32_t kStatisticsMissingPacketsRecovered = 16;
    // Request information codes.
    static constexpr int kRequestInfoFrameID = 3;
    static constexpr int kRequestInfoExposeTime_us = 5;
    static constexpr int kRequestInfoGain_dB = 6;
    static constexpr int kRequestInfoVideoChannel = 7;
    static constexpr int kRequestInfoMissingData_pc = 8;

    explicit CPelkan(DevicePelkan* pDevice);
    CPelkan(DevicePelkan* pDevice, const Setup& setup);
    // Cleanup, then the driver core's teardown (which deletes the function object and closes the device).
    ~CPelkan() override;

    // The classic layouts of the maker's families; nullptr for any other family.
    static std::unique_ptr<CGenTLFunc> CreateDefaultDeviceSpecificFunc(CDriver* pDriver, uint32_t familyCode);

    // ---- Driver core hooks ----

    // Only the classic layout has more than one setting: EFeatureNotAvailable (-2127) otherwise.
    HOBJ CreateSetting(const std::string& name, const std::string& baseName) override;
    bool IsRequestInfoPropertySupported(int code) const override;
    std::unique_ptr<CProcHead> CreateProcHead(HOBJ hRequestList) override;
    void RegisterAdditionalRequestProperties(HOBJ hRequestTemplate, RequestInfoItems& items) override;
    int OnSystemSettingsUpdated() override;
    // The classic layout adds "IOSubSystem" before "Info" (or at the end).
    void AddRecommendedLists(std::vector<std::string>& paths) override;
    void UpdateDeviceSpecificStatistics(int requestResult, CProcHead* pHead, int reset) override;

    // ---- PelkanDriverView ----

    bool PostDeviceControl(int32_t code, uint64_t parameter, CEvent* pDoneEvent) override;
    bool IsWorkerRunning() const override;
    bool IsErrorListenerRunning() const override;
    void SetDriverState(int32_t state) override;

    // Ends the waits on the device, the worker and the function objects' activity and detaches from the device; what
    // the destructor and a failed construction share, and all that a process exit does to a driver still open.
    // Never throws; a second call does nothing more.
    void Cleanup() noexcept;

    HOBJ GetMissingPacketsRecovered() const { return m_hMissingPacketsRecovered; }
    HOBJ GetBaseSetting() const { return m_hBaseSetting; }
    CGenTLFunc* GetGenTLFunc() const;
    // Whether the device function object is the classic layout.
    bool IsDeviceSpecificLayout() const;

private:
    void SetUp(const Setup& setup);
    std::unique_ptr<CGenTLFunc> CreateFunc(const Setup& setup);
    void RegisterMissingPacketsRecovered();
    void ConfigureSystemSettings(bool isUserControlled);
    bool ShouldAutoLoadSettings();

    DevicePelkan* m_pDevicePelkan;
    HOBJ m_hMissingPacketsRecovered = INVALID_ID;
    bool m_boCleanedUp = false;
};

// Whether the settings are loaded automatically for a device of familyCode with this firmware version text: not for
// the family 0x20000 when the text begins with "0.".
bool IsSettingsAutoLoadAllowed(uint32_t familyCode, const std::string& firmwareVersion);

} // namespace zv
