/*
 * Puts a camera description together from XML fragments and runs a CGenICamFunc layout on it
 * inside a test driver. A test chooses CameraOptions and calls build; afterwards it works through
 * the property tree, the device registers and the request heads from makeHead. Everything is
 * scripted on the producer before the driver is made, because the driver's construction already
 * opens the streams. Results are read as recorded register writes, captured log messages and tree
 * entries. The driver owns the layout and the fixture keeps only a raw pointer to it, which
 * dictates the order in TearDown.
 */
#pragma once

#include "genTLFuncFixture.h"

#include "TestDriver.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CGenICamFunc.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/StreamChannelData.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The "GenICam" layout as the device end of a test driver on the scripted producer: a camera with the standard
// nodes and those the layout uses, data streams, and request heads of the driver.
namespace zv::test {

// Adds no behaviour: the using declarations only make these members reachable for the tests.
class TestGenICamFunc : public CGenICamFunc
{
public:
    using CGenICamFunc::CGenICamFunc;

    using CGenICamFunc::m_hPayloadSizeCallback;
    using CGenICamFunc::m_layoutSnapshot;
    using CGenICamFunc::m_payloadSizeCache;
    using CGenICamFunc::CheckAcquisitionIdleTime;
    using CGenICamFunc::RegisterAdditionalRequestProperties;
};

constexpr uint64_t kTLParamsLockedAddress = 0x50;
constexpr uint64_t kTriggerSoftwareAddress = 0x54;
constexpr uint64_t kUserOutputValueAddress = 0x58;
constexpr uint64_t kPixelColorFilterAddress = 0x5C;
constexpr uint64_t kSourceSelectorRegAddress = 0x60;
// Gain and ExposureTime are 8-byte registers: Gain fills 0x68 to 0x6F, so 0x70 is the next free
// address. A new register must leave room for both.
constexpr uint64_t kGainAddress = 0x68;
constexpr uint64_t kExposureTimeAddress = 0x70;
constexpr uint64_t kTransferStartAddress = 0x78;
constexpr uint64_t kSoftwareSignalPulseAddress = 0x80;
constexpr uint64_t kUserOutputValueAllAddress = 0x84;
constexpr uint64_t kTransferResumeAddress = 0x88;

// The address is written in decimal, so 0x50 becomes 80. The byte order matches the littleEndian
// helper that setRegister32 uses.
inline std::string registerXml(const std::string& name, uint64_t address, const std::string& access = "RW",
                               unsigned length = 4)
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
           std::to_string(length) + "</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>";
}

// Gives two nodes: the register under the name with "Reg" added, and the Integer under the plain
// name, which is the one a category lists.
inline std::string integerXml(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return registerXml(name + "Reg", address, access) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue></Integer>";
}

// Here the register node itself carries the feature name, without a "Reg" node behind it. It is 8
// bytes long, so setRegister32 covers only half of it.
inline std::string floatRegXml(const std::string& name, uint64_t address)
{
    return "<FloatReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
           "<Endianess>LittleEndian</Endianess></FloatReg>";
}

// A command on a write-only register: done at once.
inline std::string doneCommandXml(const std::string& name, uint64_t address)
{
    // Each execution writes 1 to the address, so writesAt(address) shows how often the command
    // ran.
    return registerXml(name + "Reg", address, "WO") + "<Command Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

inline std::string pixelColorFilterXml()
{
    return registerXml("PixelColorFilterReg", kPixelColorFilterAddress) +
           "<Enumeration Name=\"PixelColorFilter\"><EnumEntry Name=\"None\"><Value>0</Value></EnumEntry>"
           "<EnumEntry Name=\"BayerRG\"><Value>1</Value></EnumEntry><pValue>PixelColorFilterReg</pValue>"
           "</Enumeration>";
}

inline std::string sourceSelectorXml()
{
    return registerXml("SourceSelectorReg", kSourceSelectorRegAddress) +
           "<Enumeration Name=\"SourceSelector\"><EnumEntry Name=\"Source0\"><Value>0</Value></EnumEntry>"
           "<EnumEntry Name=\"Source1\"><Value>1</Value></EnumEntry><pValue>SourceSelectorReg</pValue>"
           "</Enumeration>";
}

// The features the layout's tests use, in categories below Root.
struct CameraOptions
{
    bool offsets = true;
    bool tlParamsLocked = true;
    bool pixelColorFilter = false;
    bool sourceSelector = false;
    // Handed to describe unchanged; it has no effect on the nodes that layoutCameraXml adds
    // itself.
    std::set<std::string> omitted;
    // Raw XML placed after the category, for nodes that a single test needs. To list them as
    // features as well, use extraFeatures.
    std::string extra;
    // pFeature lines added to "AcquisitionControl".
    std::string extraFeatures;
    // Becomes the deviceFamily of the detected device, so it is fixed before the device object is
    // made.
    uint32_t family = 0x1000B;
    // The device's "DesiredAccess"; negative: left as it is.
    int32_t desiredAccess = -1;
};

// Nodes and pFeature lines are collected side by side: a feature needs its node in xml and its
// line in features to be reachable through the category.
inline std::string layoutCameraXml(const CameraOptions& options)
{
    std::string xml = doneCommandXml("TriggerSoftware", kTriggerSoftwareAddress) +
                      integerXml("UserOutputValue", kUserOutputValueAddress) +
                      doneCommandXml("TransferStart", kTransferStartAddress) +
                      doneCommandXml("SoftwareSignalPulse", kSoftwareSignalPulseAddress) +
                      integerXml("UserOutputValueAll", kUserOutputValueAllAddress) +
                      doneCommandXml("TransferResume", kTransferResumeAddress) + floatRegXml("Gain", kGainAddress) +
                      floatRegXml("ExposureTime", kExposureTimeAddress);
    // Width is listed here but not defined in this function; its node has to come from the
    // description that this text is inserted into.
    std::string features = "<pFeature>Width</pFeature><pFeature>TriggerSoftware</pFeature>"
                           "<pFeature>UserOutputValue</pFeature><pFeature>TransferStart</pFeature>"
                           "<pFeature>Gain</pFeature><pFeature>ExposureTime</pFeature>"
                           "<pFeature>SoftwareSignalPulse</pFeature><pFeature>UserOutputValueAll</pFeature>"
                           "<pFeature>TransferResume</pFeature>";
    if (options.offsets) {
        xml += integerXml("OffsetX", kOffsetXAddress) + integerXml("OffsetY", kOffsetYAddress);
        features += "<pFeature>OffsetX</pFeature><pFeature>OffsetY</pFeature>";
    }
    if (options.tlParamsLocked) {
        xml += integerXml("TLParamsLocked", kTLParamsLockedAddress);
        features += "<pFeature>TLParamsLocked</pFeature>";
    }
    features += options.extraFeatures;
    // The two enumerations get nodes but no pFeature line, so they can be looked up by name
    // without being listed in the category, unless extraFeatures adds them.
    if (options.pixelColorFilter)
        xml += pixelColorFilterXml();
    if (options.sourceSelector)
        xml += sourceSelectorXml();
    xml += "<Category Name=\"AcquisitionControl\">" + features + "</Category>";
    return xml + options.extra;
}

// The same address stands as the literal 0x30 in the description below; change both together.
constexpr uint64_t kDeviceModuleValueAddress = 0x30;

inline const char kDeviceModuleDescription[] =
    "<RegisterDescription ModelName=\"ScriptedDevice\" VendorName=\"Scripted\">"
    "<Category Name=\"Root\"><pFeature>DeviceInformation</pFeature></Category>"
    "<Category Name=\"DeviceInformation\"><pFeature>DeviceModuleValue</pFeature></Category>"
    "<IntReg Name=\"DeviceModuleValue\"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode>"
    "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
    "<Port Name=\"Device\"/></RegisterDescription>";

// All data streams share this text. Its one feature is read-only, so a test changes the value
// through the scripted registers and not through the node.
inline const char kStreamModuleDescription[] =
    "<RegisterDescription ModelName=\"ScriptedStream\" VendorName=\"Scripted\">"
    "<Category Name=\"Root\"><pFeature>StreamInformation</pFeature></Category>"
    "<Category Name=\"StreamInformation\"><pFeature>StreamBufferCount</pFeature></Category>"
    "<IntReg Name=\"StreamBufferCount\"><Address>0x20</Address><Length>4</Length><AccessMode>RO</AccessMode>"
    "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
    "<Port Name=\"Device\"/></RegisterDescription>";

// A test calls build before func, makeHead, timeoutOf or baseCamera, since these follow pointers
// that are null until then.
class GenICamFuncTest : public DevicePelkanTest
{
protected:
    // The order matters: the heads refer to the driver and go first, and the internal buffers are
    // released while the layout still exists. Resetting the driver then destroys the layout, so
    // the raw pointer is cleared. The guard covers tests that never called build.
    void TearDown() override
    {
        m_heads.clear();
        if (m_pDriver && m_pFunc)
            m_pFunc->ReleaseInternalBuffers();
        m_pDriver.reset();
        m_pFunc = nullptr;
        if (m_hHeads != INVALID_ID)
            CComponentAccessor(m_hHeads).deleteList();
        DevicePelkanTest::TearDown();
    }

    void setRegister(uint64_t address, const std::string& bytes)
    {
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, address, bytes);
    }
    void setRegister32(uint64_t address, uint32_t value) { setRegister(address, littleEndian(value)); }

    // The layout over a device of flavour with streamCount data streams; streams are created and opened.
    TestGenICamFunc& build(const CameraOptions& options = {}, uint32_t streamCount = 2,
                           const std::string& flavour = "full")
    {
        // The producer comes first: the client calls that follow script this producer.
        useProducer(flavour);
        client().setStreamCount(kPelkanDeviceID, streamCount);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text("GEV"));
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, "cam.xml",
                                describe(options.omitted, layoutCameraXml(options), {"AcquisitionControl"}));
        describeModules(streamCount);
        if (m_beforeStreams)
            m_beforeStreams();
        // Sets a 64 x 48 Mono8 image, 3072 bytes of pixels at one byte each, before the device is
        // made, so the first reads already find a consistent format.
        setRegister32(kPixelFormatAddress, kMono8);
        setRegister32(kWidthAddress, 64);
        setRegister32(kHeightAddress, 48);
        DetectedDeviceInfo info = makeInfo();
        info.deviceFamily = options.family;
        DevicePelkan& device = makeDevice(info);
        device.UpdateDescriptionFileLocations();
        // Written between making the device and constructing the driver, so the streams are opened
        // with this access already requested.
        if (options.desiredAccess >= 0)
            treecalls::writeInt32(entryOf(device, DevicePelkan::eiDesiredAccess), options.desiredAccess);
        m_pDevice = &device;
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.makeDeviceHead = [this](CDriver* pDriver) {
            auto pFunc = std::make_unique<TestGenICamFunc>(pDriver);
            // The raw pointer is taken before ownership passes to the driver; it is valid only as
            // long as m_pDriver lives.
            m_pFunc = pFunc.get();
            return pFunc;
        };
        // The construction opens the streams (before it starts post-processing).
        m_pDriver = std::make_unique<TestDriver>(device, config);
        return *m_pFunc;
    }

    // Descriptions of the producer's Device module and of each data stream module.
    void describeModules(uint32_t streamCount)
    {
        // The stream modules differ only in their ID, so each index below streamCount is given the
        // same description.
        client().setDescription(SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, "DeviceModule.xml", kDeviceModuleDescription);
        for (uint32_t stream = 0; stream < streamCount; ++stream)
            client().setDescription(SCRIPTED_MODULE_STREAM, streamID(stream), "StreamModule.xml",
                                    kStreamModuleDescription);
    }

    TestGenICamFunc& func() const { return *m_pFunc; }
    static std::string streamID(uint32_t index)
    {
        return CScriptedProducerClient::streamModuleID(kPelkanDeviceID, index);
    }
    void setStreamInfo(uint32_t index, int32_t command, const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_STREAM, streamID(index), command, value);
    }

    // A request head of the driver (request number = its position); its setting is "Base".
    ProcHeadGenTLConsumer& makeHead()
    {
        // The list for the heads is made with the first head and named after the running test;
        // TearDown deletes it once heads and driver are gone.
        if (m_hHeads == INVALID_ID)
            m_hHeads = CComponentAccessor(0).createList(
                std::string("gcheads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        HOBJ hRequest = INVALID_ID;
        const std::string name = "Entry " + std::to_string(m_heads.size());
        // Each head gets a list derived from the driver's request template, so it starts out with
        // the template's properties.
        EXPECT_EQ(zvPropListDerive(&hRequest, treecalls::listOf(m_pDriver->GetRequestTemplate()), name.c_str(), 1),
                  0);
        // The wanted position is the number of heads so far. For the third head the name is "Entry
        // 2", the position 2 and, as the head has been added by then, the request number 3 - 1 =
        // 2.
        HOBJ hEntry = static_cast<HOBJ>(m_heads.size());
        EXPECT_EQ(zvPropListRegisterList(treecalls::listOf(m_hHeads), hRequest, &hEntry, 1), 0);
        m_heads.push_back(std::make_unique<ProcHeadGenTLConsumer>(hEntry, *m_pDriver));
        ProcHeadGenTLConsumer& head = *m_heads.back();
        head.SetRequestNr(static_cast<int32_t>(m_heads.size() - 1));
        head.BindRequestControl(treecalls::firstEntryOf(m_pDriver->GetRequestControlsList()));
        // Has to follow BindRequestControl, as it updates the binding just made.
        head.UpdateRequestControlBinding();
        return head;
    }

    // "ImageRequestTimeout_ms" of the setting head uses.
    HOBJ timeoutOf(const ProcHeadGenTLConsumer& head) const
    {
        // Goes from the head's setting to its camera list and there to the entry whose index the
        // layout reports, so it follows the setting this head uses and not the template.
        const HOBJ hCamera = treecalls::entryOf(head.GetSettingFirstEntry(), CGenICamFunc::kSettingCameraIndex);
        return treecalls::entryOf(treecalls::listOf(hCamera), func().GetTimeoutPropertyIndex());
    }

    // The entry names of the list behind a list component.
    static std::vector<std::string> entryNames(HOBJ hList)
    {
        std::vector<std::string> names;
        // Follows the sibling links and stops at an invalid handle or at one without a component
        // behind it; an empty list gives no names.
        for (HOBJ hEntry = treecalls::firstEntryOf(hList); hEntry != INVALID_ID && treecalls::hasComponentAt(hEntry);
             hEntry = treecalls::getHandleParam(hEntry, pidNextSibling))
            names.push_back(CComponentAccessor(hEntry).getStringParam(pidName));
        return names;
    }
    static HOBJ child(HOBJ hList, const std::string& name)
    {
        return CComponentAccessor(hList).findComponent(name, 0, 1);
    }
    HOBJ baseCamera() const { return child(m_pDriver->GetSettingTemplate(), "Camera"); }

    // The values written to one register of the remote device.
    std::vector<uint32_t> writesAt(uint64_t address) const
    {
        std::vector<uint32_t> values;
        // Only writes starting exactly at the address count, and only their first four bytes: for
        // an 8-byte float such as Gain that is the low half, not the value.
        for (const AccessRecord& record : registerWrites())
            if (record.number == address)
                values.push_back(fromLittleEndian(record.bytes.substr(0, 4)));
        return values;
    }

    std::vector<std::string> messages(char level) const { return m_log.messagesOfLevel(level); }
    // Looks for part anywhere in a message of that level, so tests needn't know the text around
    // it.
    bool logged(char level, const std::string& part) const
    {
        for (const std::string& message : m_log.messagesOfLevel(level))
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Runs once the producer is scripted, before the device opens and its streams are made.
    std::function<void()> m_beforeStreams;
    // The driver is given a pointer to this log, so it is declared before m_pDriver and destroyed
    // after it.
    CCapturingLogger m_log;
    std::unique_ptr<TestDriver> m_pDriver;
    TestGenICamFunc* m_pFunc = nullptr;
    DevicePelkan* m_pDevice = nullptr;
    HOBJ m_hHeads = INVALID_ID;
    std::vector<std::unique_ptr<ProcHeadGenTLConsumer>> m_heads;
};

} // namespace zv::test
