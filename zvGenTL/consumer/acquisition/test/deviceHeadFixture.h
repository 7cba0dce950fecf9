#pragma once

#include "streamFuncFixture.h"

#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CGenTLFuncData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The device head's tests: the function object as a driver's device end with its own per-request data, and layout
// slots that count their calls or run what the test gives them.
namespace zv::test {

class DeviceHeadFunc : public TestGenTLFunc
{
public:
    using TestGenTLFunc::TestGenTLFunc;

    std::unique_ptr<CFuncObjData> CreateData() override { return CGenTLFunc::CreateData(); }

    // The pending requests as the worker thread leaves them.
    uint64_t pendingRequests() { return GetPendingRequests().GetCount(); }

    int m_waiterReleases = 0;
    int m_imageFormats = 0;
    int m_layoutResets = 0;
    int m_arrivals = 0;
    int m_layoutLists = 0;
    // Run by the slots when set.
    std::function<void()> m_onLayoutReset;
    std::function<void()> m_onLayoutLists;
    std::function<void(CodeGenerationData&)> m_settingListCode;

protected:
    void AbortWaitForPendingRequests() override { ++m_waiterReleases; }
    void PrepareRequestImageFormat(CProcHead&) override { ++m_imageFormats; }
    void ResetLayoutState() override
    {
        ++m_layoutResets;
        if (m_onLayoutReset)
            m_onLayoutReset();
    }
    void OnDeviceArrival() override { ++m_arrivals; }
    void CreateLayoutLists() override
    {
        ++m_layoutLists;
        if (m_onLayoutLists)
            m_onLayoutLists();
    }
    void WriteSettingListCode(CodeGenerationData& output) override
    {
        if (m_settingListCode)
            m_settingListCode(output);
    }
};

class DeviceHeadTest : public StreamFuncTest
{
protected:
    // A device of flavour with streamCount data streams and the description xml (the standard one when empty);
    // the head is the driver's device end, its streams not created yet.
    DeviceHeadFunc& buildHead(const std::string& flavour, uint32_t streamCount, const std::string& xml = "")
    {
        useProducer(flavour);
        client().setStreamCount(kPelkanDeviceID, streamCount);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text("GEV"));
        script(xml.empty() ? describe() : xml);
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.makeDeviceHead = [this](CDriver* pDriver) {
            auto pFunc = std::make_unique<DeviceHeadFunc>(pDriver);
            m_pHead = pFunc.get();
            m_pStreamFunc = pFunc.get();
            return pFunc;
        };
        m_pStreamDriver = std::make_unique<TestDriver>(device, config);
        m_pDevice = &device;
        return *m_pHead;
    }

    DeviceHeadFunc& head() const { return *m_pHead; }

    // A consumer head bound to the driver's request control "Base".
    ProcHeadGenTLConsumer& boundHead()
    {
        ProcHeadGenTLConsumer& request = makeHead(0);
        request.BindRequestControl(treecalls::entryOf(treecalls::firstEntryOf(m_pStreamDriver->GetRequestControlsList()), 0));
        request.UpdateRequestControlBinding();
        return request;
    }

    void setMode(ProcHeadGenTLConsumer& request, int32_t mode) const
    {
        treecalls::writeInt32(request.GetRequestControlMode(), mode);
    }

    CGenTLFunc::CData& dataOf(const CProcHead& request) const
    {
        auto* pData = dynamic_cast<CGenTLFunc::CData*>(head().GetData(request.GetRequestNr()));
        EXPECT_NE(pData, nullptr);
        return *pData;
    }

    // The entry at index of the driver's system settings.
    HOBJ systemSetting(uint32_t index) const
    {
        return treecalls::entryOf(treecalls::listOf(m_pStreamDriver->GetSystemTemplate()), index);
    }

    // The reads of the remote device's register at address.
    size_t registerReads(uint64_t address)
    {
        size_t count = 0;
        for (const AccessRecord& record : client().accesses("GCReadPort"))
            if (record.number == address)
                ++count;
        return count;
    }

    DeviceHeadFunc* m_pHead = nullptr;
};

} // namespace zv::test
