#pragma once

#include "genTLFuncFixture.h"

#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CPelkanFunc.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The device-specific layout base on the scripted producer: a driver with its "System" lists, and a subclass that
// gives the pure operations a body and shows the members the tests look at.
namespace zv::test {

class TestPelkanFunc : public CPelkanFunc
{
public:
    explicit TestPelkanFunc(CDriver* pDriver) : CPelkanFunc(pDriver) {}

    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    using CPelkanFunc::CollectChunkEnableFlags;
    using CPelkanFunc::GetStreamPayloadSize;
    using CPelkanFunc::InvalidateAppliedSetting;
    using CPelkanFunc::m_appliedSetting;
    using CPelkanFunc::m_bayerParity;
    using CPelkanFunc::m_hSensorColorPattern;
    using CPelkanFunc::m_captureFormats;
    using CPelkanFunc::m_chunkNodes;
    using CPelkanFunc::m_dispatchPendingCount;
    using CPelkanFunc::m_dispatchThread;
    using CPelkanFunc::m_features;
    using CPelkanFunc::m_frameStartSelectorValue;
    using CPelkanFunc::m_gainSelectorValues;
    using CPelkanFunc::m_hCameraPropChangedMethod;
    using CPelkanFunc::m_hFileExchangeList;
    using CPelkanFunc::m_hGenTLList;
    using CPelkanFunc::m_hTransportLayerList;
    using CPelkanFunc::m_ioFeatures;
    using CPelkanFunc::m_networkWait;
    using CPelkanFunc::m_offsetMin_pc;
    using CPelkanFunc::m_offsetScale;
    using CPelkanFunc::m_tlParamIndex;
    using CPelkanFunc::m_triggerSelectorRecords;
    using CPelkanFunc::m_triggerSelectorSettings;
    using CPelkanFunc::m_waitingForStreamsIdle;
    using CPelkanFunc::RegisterAdditionalRequestProperties;
    using CPelkanFunc::RegisterSystemSettings;

    int syncResult = 42;
    std::vector<HOBJ> syncedSettings;
    // Thrown by OnDoInstallFile when set.
    bool throwFromInstall = false;

    // What the dispatch did, in order: the data of each UpdateSensorCustom, the requests handed over and those
    // that left unprocessed with their result. Guarded by m_recordLock (the dispatch thread writes).
    struct Record
    {
        std::mutex lock;
        std::vector<CProcHead*> sensorUpdates;
        std::vector<CProcHead*> handedOver;
        std::vector<std::pair<CProcHead*, int32_t>> unprocessed;
        std::condition_variable changed;
    };
    Record record;
    // Holds each hand-over until released (tests of queued requests).
    std::mutex handOverGate;
    // What CreateBaseCustom registers, the changed components the handler saw, and the model's range hooks.
    std::function<void(TestPelkanFunc&, HOBJ)> createBaseCustom;
    std::vector<int> changedComponents;
    double offsetMin_pc = 0.0;
    bool useBlackLevelRange = false;
    // Thrown by UpdateSensorCustom when set.
    bool failSensorUpdate = false;
    bool modelUnchanged = true;

    // Waits until handed over and unprocessed requests reach count together (2 s at most).
    bool waitForRequests(size_t count)
    {
        std::unique_lock<std::mutex> lock(record.lock);
        return record.changed.wait_for(lock, std::chrono::seconds(2),
                                       [&] { return record.handedOver.size() + record.unprocessed.size() >= count; });
    }

protected:
    int SyncAutoGainControlFromDevice(HOBJ hSetting) override
    {
        syncedSettings.push_back(hSetting);
        return syncResult;
    }
    int OnDoInstallFile(int hMethod) override
    {
        if (throwFromInstall)
            throw EInternalError("install refused");
        return CPelkanFunc::OnDoInstallFile(hMethod);
    }
    void CreateBaseCustom(HOBJ hList) override
    {
        if (createBaseCustom)
            createBaseCustom(*this, hList);
    }
    int CamPropHandler(int hComponent) override
    {
        changedComponents.push_back(hComponent);
        return 0;
    }
    double GetOffsetMin_pc() override { return offsetMin_pc; }
    bool UseBlackLevelRangeForOffset() override { return useBlackLevelRange; }
    void UpdateSensorCustom(CData&, CProcHead& head) override
    {
        if (failSensorUpdate)
            throw EInternalError("sensor refused");
        std::lock_guard<std::mutex> lock(record.lock);
        record.sensorUpdates.push_back(&head);
    }
    bool IsSettingUnchangedCustom(const CData&, CProcHead&) override { return modelUnchanged; }
    int HandOverRequest(CProcHead& head) override
    {
        std::lock_guard<std::mutex> gate(handOverGate);
        std::lock_guard<std::mutex> lock(record.lock);
        record.handedOver.push_back(&head);
        record.changed.notify_all();
        return 0;
    }
    void FinishRequestUnprocessed(CProcHead& head, int32_t result) override
    {
        std::lock_guard<std::mutex> lock(record.lock);
        record.unprocessed.emplace_back(&head, result);
        record.changed.notify_all();
    }
    void PrepareRequestImageFormat(CProcHead&) override {}
    void SetLayoutAcquisitionActive(bool) override {}
};

class LayoutTestDriver : public CDriver
{
public:
    LayoutTestDriver(DeviceBase& device, const ILogMsgWriter* pLog) : CDriver(device, Options{pLog, 1}) {}
    void createSystemLists() { CreateImagingSubsystemLists(4, INVALID_ID); }
    // The request template and the setting's "RequestInfo", without a chain.
    void createRequestTemplate() { CreateDefRequest(GetSettingTemplate(), GetRequestTemplate()); }
};

// Register-backed nodes of the tests, each at its own address of the port "Device".
inline std::string enumXml(const std::string& name, uint64_t address, const std::vector<std::string>& entries,
                           const std::string& access = "RW")
{
    std::string xml = intRegXml(name + "Reg", address, access) + "<Enumeration Name=\"" + name + "\">";
    for (size_t i = 0; i < entries.size(); ++i)
        xml += "<EnumEntry Name=\"" + entries[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    return xml + "<pValue>" + name + "Reg</pValue></Enumeration>";
}

inline std::string intXml(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return intRegXml(name + "Reg", address, access) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue></Integer>";
}

inline std::string boolXml(const std::string& name, uint64_t address)
{
    return intRegXml(name + "Reg", address) + "<Boolean Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue></Boolean>";
}

// A command on a write-only register is done at once; on a readable one that keeps the command value, never.
inline std::string commandXml(const std::string& name, uint64_t address, const std::string& access = "WO")
{
    return intRegXml(name + "Reg", address, access) + "<Command Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

inline std::string floatXml(const std::string& name, uint64_t address)
{
    return "<FloatReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
           "<Endianess>LittleEndian</Endianess></FloatReg>";
}

// A float with a fixed range over an 8-byte register.
inline std::string rangedFloatXml(const std::string& name, uint64_t address, double minimum, double maximum,
                                  const std::string& access = "RW")
{
    return floatXml(name + "Reg", address) + "<Float Name=\"" + name + "\"><pValue>" + name + "Reg</pValue><Min>" +
           std::to_string(minimum) + "</Min><Max>" + std::to_string(maximum) + "</Max><ImposedAccessMode>" + access +
           "</ImposedAccessMode></Float>";
}

// An integer with a fixed range over a 4-byte register.
inline std::string rangedIntXml(const std::string& name, uint64_t address, int64_t minimum, int64_t maximum,
                                const std::string& access = "RW")
{
    return intRegXml(name + "Reg", address, access) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><Min>" + std::to_string(minimum) + "</Min><Max>" + std::to_string(maximum) + "</Max></Integer>";
}

inline std::string stringXml(const std::string& name, uint64_t address, const std::string& access = "RO")
{
    return "<StringReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>16</Length><AccessMode>" + access + "</AccessMode><pPort>Device</pPort></StringReg>";
}

inline std::string littleEndianDouble(double value)
{
    std::string bytes(sizeof(value), '\0');
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

class PelkanFuncTest : public DevicePelkanTest
{
protected:
    void TearDown() override
    {
        if (m_pFunc)
            m_pFunc->ReleaseInternalBuffers();
        m_pFunc.reset();
        m_pDriver.reset();
        DevicePelkanTest::TearDown();
    }

    void script(const std::string& xml)
    {
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, "cam.xml", xml);
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kPixelFormatAddress,
                              littleEndian(kMono8));
    }

    void setRegister(uint64_t address, const std::string& bytes)
    {
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, address, bytes);
    }

    // The function object over a camera with the standard nodes and extra, or its construction error.
    TestPelkanFunc& build(const std::string& extra, const std::set<std::string>& omitted = {},
                          const std::set<std::string>& rootFeatures = {"Width"})
    {
        script(describe(omitted, extra, rootFeatures));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        m_pFunc = std::make_unique<TestPelkanFunc>(m_pDriver.get());
        return *m_pFunc;
    }

    std::vector<uint32_t> writesAt(uint64_t address) const
    {
        std::vector<uint32_t> values;
        for (const AccessRecord& record : registerWrites())
            if (record.number == address)
                values.push_back(fromLittleEndian(record.bytes.substr(0, 4)));
        return values;
    }

    std::vector<std::string> messages(char level) const { return m_log.messagesOfLevel(level); }
    // The messages of every level that start with "<function>:" or "<function>(".
    std::vector<std::string> messagesFrom(const std::string& function) const
    {
        std::vector<std::string> found;
        // Each message starts with its level character.
        for (const std::string& message : m_log.messages())
            if (message.compare(1, function.size() + 1, function + ":") == 0 ||
                message.compare(1, function.size() + 1, function + "(") == 0)
                found.push_back(message.substr(1));
        return found;
    }

    CCapturingLogger m_log;
    std::unique_ptr<LayoutTestDriver> m_pDriver;
    std::unique_ptr<TestPelkanFunc> m_pFunc;
};

} // namespace zv::test
