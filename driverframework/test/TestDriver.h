#pragma once

#include "driverframework/CDriver.h"
#include "driverframework/DeviceBase.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The driver object of the tests, until a real driver plug-in exists: its constructor does what a plug-in's does.
namespace zv::test {

// What a TestDriver is built with. The device values, where given, are written into the device-list entry before
// the driver reads them.
struct TestDriverConfig
{
    // Receives every message of the driver; null: the device's log writer.
    const ILogMsgWriter* pLogWriter = nullptr;
    // 0: the processor count OpenMP reports.
    int processorCount = 0;
    std::optional<int32_t> resultQueueCount = {};
    std::optional<int32_t> defaultRequestCount = {};
    // "UserControlledImageProcessingEnable" of the device.
    std::optional<bool> userControlledImageProcessing = {};
    // Where "DeviceSpecificData" goes, as a plug-in passes it.
    int deviceSpecificDataIndex = 4;
    HOBJ hDeviceSpecificDataParent = INVALID_ID;
};

namespace testdriver {

// Writes value into entry index of the device-list entry; a failure fails the test.
inline void writeDeviceEntry(const DeviceBase& device, uint32_t index, int32_t value)
{
    ParamRecord first{};
    ASSERT_EQ(zvCompGetParam(device.GetDeviceListEntry(), pidFirstChild, nullptr, 0, &first, 1, 1), 0);
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    ASSERT_EQ(zvPropSetVal((first.value.hObj & 0xFFFF0000u) | index, &view, 0, 1, nullptr, 0, 1), 0) << index;
}

inline DeviceBase& prepareDevice(DeviceBase& device, const TestDriverConfig& config)
{
    if (config.resultQueueCount) {
        writeDeviceEntry(device, DeviceBase::eiResultQueueCount, *config.resultQueueCount);
    }
    if (config.defaultRequestCount) {
        writeDeviceEntry(device, DeviceBase::eiDefaultRequestCount, *config.defaultRequestCount);
    }
    if (config.userControlledImageProcessing) {
        writeDeviceEntry(device, DeviceBase::eiUserControlledImageProcessingEnable,
                         *config.userControlledImageProcessing ? 1 : 0);
    }
    return device;
}

} // namespace testdriver

// Builds the tree as a plug-in does: the driver object, CreateImagingSubsystemLists(4, -1), the setting "Base",
// the system settings callback.
class TestDriver : public CDriver
{
public:
    explicit TestDriver(DeviceBase& device, const TestDriverConfig& config = {})
        : CDriver(testdriver::prepareDevice(device, config), Options{config.pLogWriter, config.processorCount})
    {
        CreateImagingSubsystemLists(config.deviceSpecificDataIndex, config.hDeviceSpecificDataParent);
        m_hBaseSetting = CreateSetting("Base", "");
        BindSystemSettingsCallback();
    }

    HOBJ GetBaseSetting() const { return m_hBaseSetting; }
    HOBJ GetInfoEntry(uint32_t index) const { return entryOfList(m_hInfo, index); }
    HOBJ GetStatisticsEntry(uint32_t index) const { return m_hStatisticsEntries[index]; }
    HOBJ GetMemoryInitList() const { return m_hMemoryInit; }
    HOBJ GetImageProcessingControlList() const { return m_hImageProcessingControl; }
    HOBJ GetRequestCtrlSettingSelector() const { return m_hRequestCtrlSetting; }
    int GetProcessorCount() const { return m_processorCount; }
    // Lets a test stand in for the request template's builder.
    void SetSettingUsed(HOBJ hSettingUsed) { m_hSettingUsed = hSettingUsed; }

    // The entry at index of the list behind hListComponent.
    static HOBJ entryOfList(HOBJ hListComponent, uint32_t index)
    {
        ParamRecord first{};
        EXPECT_EQ(zvCompGetParam(hListComponent, pidFirstChild, nullptr, 0, &first, 1, 1), 0);
        return (first.value.hObj & 0xFFFF0000u) | index;
    }
};

// A TestDevice with the given serial (family "F3") in the device list hDeviceList. Its entry stays in the list.
std::unique_ptr<DeviceBase> makeTestDevice(HOBJ hDeviceList, const std::string& serial = "S1");

} // namespace zv::test
