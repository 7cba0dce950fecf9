#pragma once

#include "DriverTestDoubles.h"
#include "capturingLogger.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/PelkanDriverView.h"
#include "gentlconsumer/PelkanEnumeratorView.h"
#include "osAbstraction/CEvent.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The GenTL device object's tests: a device list, a "Callbacks" list, the scripted producer with one interface and
// one device, an enumerator stand-in over its open interface and a driver stand-in.
namespace zv::test {

// The interface is named like a MAC address, as the own producer's are, so that "InterfaceID" has a value.
constexpr const char* kPelkanInterfaceID = "00:0c:8d:00:00:01";
constexpr const char* kSecondInterfaceID = "00:0c:8d:00:00:02";
constexpr const char* kPelkanDeviceID = "DEV1";
constexpr const char* kPelkanLogWriter = "PelkanTestDevice";

inline std::string scriptedFlavourPath(const std::string& flavour)
{
    return std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_" + flavour + ".cti";
}

// The enumerator of the tests: the "Callbacks" list and the open interfaces of one producer.
class TestEnumeratorView : public PelkanEnumeratorView
{
public:
    HOBJ GetCallbacksList() const override { return hCallbacks; }
    IF_HANDLE GetInterfaceHandle(const GenTLProducerAdapter* pProducer, const std::string& interfaceID) const override
    {
        const auto it = interfaces.find(interfaceID);
        return pProducer == pOwner && it != interfaces.end() ? it->second : nullptr;
    }

    HOBJ hCallbacks = INVALID_ID;
    const GenTLProducerAdapter* pOwner = nullptr;
    std::map<std::string, IF_HANDLE> interfaces;
};

// A driver stand-in that records the device controls posted to it. An answering driver handles each at once; a
// silent one keeps the events and sets them only in answerLate, as a worker that comes to them too late would.
class TestDriverView : public PelkanDriverView
{
public:
    bool PostDeviceControl(int32_t code, uint64_t, CEvent* pDoneEvent) override
    {
        const std::scoped_lock lock(m_mutex);
        codes.push_back(code);
        if (!isAccepting)
            return false;
        if (isAnswering)
            pDoneEvent->set();
        else
            m_pending.push_back(pDoneEvent);
        return true;
    }
    bool IsWorkerRunning() const override { return isWorkerRunning; }
    bool IsErrorListenerRunning() const override { return isErrorListenerRunning; }
    void SetDriverState(int32_t state) override
    {
        const std::scoped_lock lock(m_mutex);
        driverStates.push_back(state);
    }

    void answerLate()
    {
        const std::scoped_lock lock(m_mutex);
        for (CEvent* pEvent : m_pending)
            pEvent->set();
        m_pending.clear();
    }

    bool isAccepting = true;
    bool isAnswering = true;
    bool isWorkerRunning = true;
    bool isErrorListenerRunning = false;
    std::vector<int32_t> codes;
    std::vector<int32_t> driverStates;

private:
    std::mutex m_mutex;
    std::vector<CEvent*> m_pending;
};

class DevicePelkanTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        writeDebugFlags(std::string("<DebugWriterList><DebugWriter name=\"") + kPelkanLogWriter +
                        "\" flags=\"111111\" outputmask=\"10\"/></DebugWriterList>");
        m_enumerator.hCallbacks = CComponentAccessor(0).createList(
            std::string("Callbacks") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0, kReadWrite);
        ASSERT_NE(m_enumerator.hCallbacks, INVALID_ID);
    }

    void TearDown() override
    {
        m_devices.clear();
        m_pAdapter.reset();
        m_pClient.reset();
        CComponentAccessor(m_enumerator.hCallbacks).deleteList();
        CDeviceListTest::TearDown();
    }

    // A scripted producer of the flavour ("own" is the system's own producer, "full" another maker's) with the
    // interfaces and one device on the first.
    void useProducer(const std::string& flavour, const std::vector<std::string>& interfaceIDs = {kPelkanInterfaceID})
    {
        m_devices.clear();
        m_pAdapter.reset();
        m_pClient = std::make_unique<CScriptedProducerClient>(scriptedFlavourPath(flavour));
        for (const std::string& interfaceID : interfaceIDs)
            m_pClient->addInterface(interfaceID);
        m_pClient->addDevice(interfaceIDs.front(), kPelkanDeviceID);
        m_pAdapter = std::make_unique<GenTLProducerAdapter>(&m_producerLog, m_pClient->path());
        ASSERT_TRUE(m_pAdapter->m_boOpen);
        m_enumerator.pOwner = m_pAdapter.get();
        m_enumerator.interfaces.clear();
        for (const std::string& interfaceID : interfaceIDs) {
            IF_HANDLE hInterface = nullptr;
            ASSERT_EQ(m_pAdapter->OpenInterface(interfaceID.c_str(), &hInterface), GC_ERR_SUCCESS);
            m_enumerator.interfaces[interfaceID] = hInterface;
        }
    }

    CScriptedProducerClient& client()
    {
        if (!m_pClient)
            useProducer("own");
        return *m_pClient;
    }

    GenTLProducerAdapter& producer()
    {
        client();
        return *m_pAdapter;
    }

    // A GigE Vision camera of the maker's 0x1000B line behind the scripted producer.
    DetectedDeviceInfo makeInfo()
    {
        DetectedDeviceInfo info;
        info.pProducer = &producer();
        info.tlType = "GEV";
        info.deviceID = kPelkanDeviceID;
        info.serial = "SER1";
        info.model = "KRV CA-RC1-2";
        info.vendor = "Torvane";
        info.version = "HW2";
        info.ipAddress = "192.168.1.2";
        info.macAddress = 0x020000abcdefull;
        info.interfaces[kPelkanInterfaceID] = {kPelkanInterfaceID, "eth0"};
        info.firmwareVersion = 0x01000000;
        info.firmwareVersionText = "1.0.0.0";
        info.deviceFamily = 0x1000B;
        info.logWriterName = kPelkanLogWriter;
        return info;
    }

    DevicePelkan& makeDevice(const DetectedDeviceInfo& info)
    {
        m_devices.push_back(
            std::make_unique<DevicePelkan>(m_hDeviceList, info, static_cast<int32_t>(m_devices.size()), m_enumerator));
        DevicePelkan& device = *m_devices.back();
        device.SetTimings(DevicePelkan::Timings{.driverAnswerTimeout_ms = 50, .customDataSectionPause_ms = 0});
        return device;
    }

    DevicePelkan& makeDevice() { return makeDevice(makeInfo()); }

    // The register blocks the maker's cameras have, zero-filled: the newer block with the user data and the block of
    // the oldest variant.
    void addRegisterBlocks()
    {
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, 0x1080000, std::string(0x400, '\0'));
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, 0xB0001000, std::string(0x300, '\0'));
    }

    // The writes to the remote device's registers, in order.
    std::vector<AccessRecord> registerWrites() const { return m_pClient->accesses("GCWritePort"); }

    // The names of the methods in the "Callbacks" list.
    std::vector<std::string> callbackNames() const
    {
        std::vector<std::string> names;
        for (HOBJ hEntry = queryParam(m_enumerator.hCallbacks, pidFirstChild).value.hObj;
             hEntry != INVALID_ID && exists(hEntry); hEntry = queryParam(hEntry, pidNextSibling).value.hObj)
            names.push_back(nameOf(hEntry));
        return names;
    }

    // The device's log lines (error, warning and information) that contain text.
    std::vector<std::string> logLinesWith(const std::string& text) { return systemLogLinesWith(text); }

    CCapturingLogger m_producerLog;
    TestEnumeratorView m_enumerator;
    TestDriverView m_driver;
    std::unique_ptr<CScriptedProducerClient> m_pClient;
    std::unique_ptr<GenTLProducerAdapter> m_pAdapter;
    std::vector<std::unique_ptr<DevicePelkan>> m_devices;
};

// The device-list entry of device at index.
inline HOBJ entryOf(const DevicePelkan& device, uint32_t index)
{
    return device.GetEntryHandle(index);
}

// A 32-bit value as the device's registers hold it on "GEV": network byte order.
inline std::string networkBytes(uint32_t value)
{
    const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                          static_cast<char>(value)};
    return std::string(bytes, sizeof(bytes));
}

} // namespace zv::test
