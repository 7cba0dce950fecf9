#pragma once

#include "devicePelkanFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CDriver.h"
#include "gentlconsumer/CGenICamDeviceData.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLEvent.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"

#include <genapitest/CDescriptionBuilder.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The acquisition function object's tests: a GenTL device object on the scripted producer, a driver object over it
// whose messages are captured, and a subclass that gives the object's pure operations a body and shows its members.
namespace zv::test {

class TestGenTLFunc : public CGenTLFunc
{
public:
    using CGenTLFunc::CGenTLFunc;
    // The worker threads call the operations below: they end first.
    ~TestGenTLFunc() override { StopAllAcquisitionActivity(); }

    int Execute(CProcHead&) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CGenICamDeviceData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    // Calls of SetLayoutAcquisitionActive, by argument.
    std::vector<bool> layoutActiveCalls;
    // What GetStreamPayloadSize answers.
    uint64_t streamPayloadSize = 0;

protected:
    void RegisterAdditionalRequestProperties(HOBJ, RequestInfoItems&) override {}
    void AbortWaitForPendingRequests() override {}
    void CheckAcquisitionIdleTime(uint32_t&) override {}
    void PrepareRequestImageFormat(CProcHead&) override {}
    uint64_t GetStreamPayloadSize(uint32_t) override { return streamPayloadSize; }
    void SetLayoutAcquisitionActive(bool active) override { layoutActiveCalls.push_back(active); }
};

// A driver object whose messages go to a log of the test's.
class FuncTestDriver : public CDriver
{
public:
    FuncTestDriver(DeviceBase& device, const ILogMsgWriter* pLog) : CDriver(device, Options{pLog, 1}) {}
};

// Register addresses of the description the tests script.
constexpr uint64_t kWidthAddress = 0x0;
constexpr uint64_t kHeightAddress = 0x4;
constexpr uint64_t kPixelFormatAddress = 0x8;
constexpr uint64_t kAcquisitionModeAddress = 0xC;
constexpr uint64_t kAcquisitionStartAddress = 0x10;
constexpr uint64_t kAcquisitionStopAddress = 0x14;
constexpr uint64_t kTickFrequencyAddress = 0x18;
constexpr uint64_t kSensorNameAddress = 0x20;
constexpr uint64_t kSelectorAddress = 0x40;
constexpr uint64_t kOffsetXAddress = 0x44;
constexpr uint64_t kOffsetYAddress = 0x48;
constexpr uint32_t kMono8 = 0x01080001;
constexpr uint32_t kMono10 = 0x01100003;

// An unsigned little-endian 4-byte register on the port "Device".
inline std::string intRegXml(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length>"
           "<AccessMode>" +
           access +
           "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

// The features of a camera that can acquire, by name, each with the register behind it.
inline std::map<std::string, std::string> standardNodes()
{
    return {
        {"Width", intRegXml("WidthReg", kWidthAddress) + "<Integer Name=\"Width\"><pValue>WidthReg</pValue></Integer>"},
        {"Height",
         intRegXml("HeightReg", kHeightAddress) + "<Integer Name=\"Height\"><pValue>HeightReg</pValue></Integer>"},
        {"PixelFormat",
         intRegXml("PixelFormatReg", kPixelFormatAddress) +
             "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505"
             "</Value></EnumEntry><EnumEntry Name=\"Mono10\" NameSpace=\"Standard\"><Value>17825795</Value>"
             "</EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>"},
        {"PayloadSize", "<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable>"
                        "<pVariable Name=\"H\">Height</pVariable><Formula>W*H</Formula></IntSwissKnife>"},
        {"AcquisitionMode",
         intRegXml("AcquisitionModeReg", kAcquisitionModeAddress) +
             "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"SingleFrame\"><Value>1</Value></EnumEntry><EnumEntry Name=\"MultiFrame\"><Value>2"
             "</Value></EnumEntry><pValue>AcquisitionModeReg</pValue></Enumeration>"},
        {"AcquisitionStart", intRegXml("AcquisitionStartReg", kAcquisitionStartAddress) +
                                 "<Command Name=\"AcquisitionStart\"><pValue>AcquisitionStartReg</pValue>"
                                 "<CommandValue>1</CommandValue></Command>"},
        {"AcquisitionStop", intRegXml("AcquisitionStopReg", kAcquisitionStopAddress) +
                                "<Command Name=\"AcquisitionStop\"><pValue>AcquisitionStopReg</pValue>"
                                "<CommandValue>1</CommandValue></Command>"},
    };
}

// A description of the standard nodes without those named in omitted, with extra nodes added; Root lists every
// feature given as rootFeatures.
inline std::string describe(const std::set<std::string>& omitted = {}, const std::string& extra = "",
                            const std::set<std::string>& rootFeatures = {"Width"})
{
    GenApi::test::CDescriptionBuilder builder;
    for (const auto& [name, xml] : standardNodes())
        if (omitted.count(name) == 0)
            builder.add(xml);
    if (!extra.empty())
        builder.add(extra);
    std::string features;
    for (const std::string& name : rootFeatures)
        features += "<pFeature>" + name + "</pFeature>";
    builder.category("Root", features);
    return builder.xml();
}

// Four bytes of a little-endian register.
inline std::string littleEndian(uint32_t value)
{
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 24)};
    return std::string(bytes, sizeof(bytes));
}

inline uint32_t fromLittleEndian(const std::string& bytes)
{
    uint32_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
}

class GenTLFuncTest : public DevicePelkanTest
{
protected:
    void TearDown() override
    {
        m_pFunc.reset();
        m_pDriver.reset();
        DevicePelkanTest::TearDown();
    }

    // The device's remote description and the register values it starts with (Mono8, Continuous).
    void script(const std::string& xml, const std::string& deviceID = kPelkanDeviceID)
    {
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, deviceID, "cam.xml", xml);
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, deviceID, kPixelFormatAddress, littleEndian(kMono8));
    }

    // The device object with its description locations and the driver over it.
    DevicePelkan& prepare(const DetectedDeviceInfo& info)
    {
        DevicePelkan& device = makeDevice(info);
        device.UpdateDescriptionFileLocations();
        prepareDriver(device);
        return device;
    }

    // The driver over device; the entries read before the open become read-only then.
    void prepareDriver(DevicePelkan& device) { m_pDriver = std::make_unique<FuncTestDriver>(device, &m_log); }

    // The names of the components in the driver's "Callbacks" list.
    std::vector<std::string> driverCallbackNames() const
    {
        std::vector<std::string> names;
        for (HOBJ hEntry = queryParam(m_pDriver->GetCallbacksList(), pidFirstChild).value.hObj;
             hEntry != INVALID_ID && exists(hEntry); hEntry = queryParam(hEntry, pidNextSibling).value.hObj)
            names.push_back(nameOf(hEntry));
        return names;
    }

    // The function object over the driver prepare made.
    TestGenTLFunc& construct()
    {
        m_pFunc = std::make_unique<TestGenTLFunc>(m_pDriver.get());
        return *m_pFunc;
    }

    // A construction that must succeed: an exception names its text.
    TestGenTLFunc& build(const DetectedDeviceInfo& info)
    {
        prepare(info);
        try {
            return construct();
        } catch (const Ezv& e) {
            ADD_FAILURE() << "construction failed: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
            throw;
        }
    }

    TestGenTLFunc& build() { return build(makeInfo()); }

    // The writes to one register of the remote device, as values.
    std::vector<uint32_t> writesAt(uint64_t address) const
    {
        std::vector<uint32_t> values;
        for (const AccessRecord& record : registerWrites())
            if (record.number == address)
                values.push_back(fromLittleEndian(record.bytes));
        return values;
    }

    std::vector<std::string> messages(char level) const { return m_log.messagesOfLevel(level); }

    CCapturingLogger m_log;
    std::unique_ptr<FuncTestDriver> m_pDriver;
    std::unique_ptr<TestGenTLFunc> m_pFunc;
};

} // namespace zv::test
