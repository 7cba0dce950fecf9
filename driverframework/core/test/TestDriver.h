#pragma once

#include "driverframework/CDriver.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/DriverStatistics.h"
#include "driverframework/requestTemplate.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include "TestDeviceHead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The driver object of the tests, until a real driver plug-in exists: its constructor does what a plug-in's does.
namespace zv::test {

// The stages of a TestDriver's chain where its config names none: the standard stages in the programs that link
// the processing stages (standardTestStages.cpp), pass-through stages under the stage names in the tests of the
// layers below them (passThroughTestStages.cpp).
ChainStageFactory testChainStages();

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
    // Off: neither the chain (with its TestDeviceHead) nor the request template is built.
    bool withChainAndRequestTemplate = true;
    // Codes IsRequestInfoPropertySupported answers true for.
    std::set<int> supportedRequestInfo = {};
    // The body of RegisterAdditionalRequestProperties; empty adds nothing.
    std::function<void(HOBJ hRequestTemplate, RequestInfoItems& items)> additionalRequestProperties = {};
    // The body of CreateCustomFuncObjs; empty adds nothing.
    std::function<void(std::vector<CustomFuncObjRecord>& records)> customFuncObjs = {};
    // ---- Tap sort: custom stages made for the driver ----
    // Also called by CreateCustomFuncObjs, after customFuncObjs, with the driver under construction.
    std::function<void(CDriver* pDriver, std::vector<CustomFuncObjRecord>& records)> customFuncObjsOfDriver = {};
    // ---- end of tap sort ----
    // Makes the stages of the chain behind the device end; empty: testChainStages().
    ChainStageFactory createStage = {};
    // Makes the device end of the chain; empty: a TestDeviceHead.
    std::function<std::unique_ptr<CDeviceFuncObj>(CDriver* pDriver)> makeDeviceHead = {};
    // Starts the request worker at the end of the constructor.
    bool startWorker = false;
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

// Builds the tree as a plug-in does: the driver object, the chain behind a TestDeviceHead and the request template,
// CreateImagingSubsystemLists(4, -1), the setting "Base", the system settings callback. Binding that callback runs
// it: with the request template, the requests of "RequestCount" and "CurrentRequestLayout" exist then, with heads
// of TestDriver's CreateProcHead (an override in a class derived from TestDriver is not reached from here).
class TestDriver : public CDriver
{
public:
    explicit TestDriver(DeviceBase& device, const TestDriverConfig& config = {})
        : CDriver(testdriver::prepareDevice(device, config), Options{config.pLogWriter, config.processorCount}),
          m_config(config)
    {
        if (config.withChainAndRequestTemplate) {
            CreateImageProcessingLists(config.makeDeviceHead ? config.makeDeviceHead(this)
                                                             : std::make_unique<TestDeviceHead>(this),
                                       0, config.createStage ? config.createStage : testChainStages());
            CreateDefRequest(m_hSettingTemplate, m_hRequestTemplate);
        }
        CreateImagingSubsystemLists(config.deviceSpecificDataIndex, config.hDeviceSpecificDataParent);
        m_hBaseSetting = CreateSetting("Base", "");
        BindSystemSettingsCallback();
        if (config.startWorker) {
            EXPECT_EQ(StartWorkerThread(), 0);
        }
    }
    // The worker must not run into a half-destroyed driver.
    ~TestDriver() override { ShutDownRequestWorker(); }

    bool IsRequestInfoPropertySupported(int code) const override
    {
        return m_config.supportedRequestInfo.count(code) != 0;
    }
    void RegisterAdditionalRequestProperties(HOBJ hRequestTemplate, RequestInfoItems& items) override
    {
        if (m_config.additionalRequestProperties) {
            m_config.additionalRequestProperties(hRequestTemplate, items);
        }
    }
    size_t CreateCustomFuncObjs(std::vector<CustomFuncObjRecord>& records) override
    {
        if (m_config.customFuncObjs) {
            m_config.customFuncObjs(records);
        }
        // ---- Tap sort: custom stages made for the driver ----
        if (m_config.customFuncObjsOfDriver) {
            m_config.customFuncObjsOfDriver(this, records);
        }
        // ---- end of tap sort ----
        return records.size();
    }

    TestDeviceHead* GetTestDeviceHead() const { return static_cast<TestDeviceHead*>(GetDeviceFuncObj()); }
    HOBJ GetBaseSetting() const { return m_hBaseSetting; }
    HOBJ GetInfoEntry(uint32_t index) const { return entryOfList(m_hInfo, index); }
    HOBJ GetStatisticsEntry(uint32_t index) const { return m_hStatisticsEntries[index]; }
    HOBJ GetMemoryInitList() const { return m_hMemoryInit; }
    HOBJ GetImageProcessingControlList() const { return m_hImageProcessingControl; }
    HOBJ GetRequestCtrlSettingSelector() const { return m_hRequestCtrlSetting; }
    int GetProcessorCount() const { return m_processorCount; }

    // The entry at index of the list behind hListComponent.
    static HOBJ entryOfList(HOBJ hListComponent, uint32_t index)
    {
        ParamRecord first{};
        EXPECT_EQ(zvCompGetParam(hListComponent, pidFirstChild, nullptr, 0, &first, 1, 1), 0);
        return (first.value.hObj & 0xFFFF0000u) | index;
    }

private:
    TestDriverConfig m_config;
};

// Entry index of the list behind hListComponent.
inline HOBJ entry(HOBJ hListComponent, uint32_t index)
{
    return TestDriver::entryOfList(hListComponent, index);
}
inline HOBJ entryIn(HOBJ hListComponent, uint32_t index)
{
    return entry(hListComponent, index);
}

// A TestDevice with the given serial (family "F3") in the device list hDeviceList. Its entry stays in the list.
std::unique_ptr<DeviceBase> makeTestDevice(HOBJ hDeviceList, const std::string& serial = "S1");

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

    explicit TestDriverWithHead(DeviceBase& device, const TestDriverConfig& config = {})
        : TestDriver(device, withHead(config)), m_pHead(static_cast<THead*>(GetDeviceFuncObj()))
    {
    }
    // Before the members the worker reaches (UpdateDeviceSpecificStatistics) are gone.
    ~TestDriverWithHead() override { ShutDownRequestWorker(); }

    THead& head() { return *m_pHead; }
    // Removes the device end from the chain, as before a chain is built.
    void removeHead()
    {
        m_pDeviceFuncObj = nullptr;
        m_pHead = nullptr;
        m_funcObjs.Clear();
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
    static TestDriverConfig withHead(TestDriverConfig config)
    {
        config.withChainAndRequestTemplate = true;
        config.makeDeviceHead = [](CDriver* pDriver) { return std::make_unique<THead>(pDriver); };
        return config;
    }

    THead* m_pHead = nullptr;
};

} // namespace zv::test
