#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/CPelkanSFunc.h"
#include "gentlconsumer/CPelkanXFunc.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "kelvane/kelvane.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_s {
namespace {

// The driver object creates both models as they are.
static_assert(!std::is_abstract_v<CPelkanSFunc>);
static_assert(!std::is_abstract_v<CPelkanXFunc>);

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0xA00;
constexpr uint64_t kWidthMaxAddress = kBase;
constexpr uint64_t kHeightMaxAddress = kBase + 0x4;
constexpr uint64_t kPixelClockAddress = kBase + 0x8;
constexpr uint64_t kBinningHAddress = kBase + 0x10;
constexpr uint64_t kBinningVAddress = kBase + 0x14;
constexpr uint64_t kPartialScanAddress = kBase + 0x18;
constexpr uint64_t kFrameRateAddress = kBase + 0x20;
constexpr uint64_t kTriggerSelectorAddress = kBase + 0x28;
constexpr uint64_t kTriggerModeAddress = kBase + 0x2C;
constexpr uint64_t kTriggerSourceAddress = kBase + 0x30;
constexpr uint64_t kTriggerActivationAddress = kBase + 0x34;
constexpr uint64_t kLineSelectorAddress = kBase + 0x40;
constexpr uint64_t kLineStatusAddress = kBase + 0x44;
constexpr uint64_t kLineSourceAddress = kBase + 0x48;
constexpr uint64_t kLineInverterAddress = kBase + 0x4C;
constexpr uint64_t kUserOutputValueAddress = kBase + 0x50;
constexpr uint64_t kFirmwareVersionAddress = kBase + 0x60;

constexpr uint32_t kCameraAutoControlMode = 2;
constexpr uint32_t kCameraPartialScanMode = 10;
constexpr uint32_t kCameraPixelClock = 11;
constexpr uint32_t kCameraFrameRate = 13;
constexpr uint32_t kCameraBinningMode = 14;
constexpr uint32_t kCameraTriggerMode = 17;

// The S layout with bodies for what the acquisition engine supplies.
class TestSFunc : public CPelkanSFunc
{
public:
    explicit TestSFunc(CDriver* pDriver) : CPelkanSFunc(pDriver) {}

    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    using CPelkanFunc::m_hDigitalInputs;
    using CPelkanFunc::m_hDigitalOutputs;
    using CPelkanFunc::m_hIOSubSystem;
    using CPelkanFunc::m_lineRecords;
    using CPelkanFunc::m_networkWait;
    using CPelkanSFunc::GetOffsetMin_pc;
    using CPelkanSFunc::m_flashSettingsOwner;
    using CPelkanSFunc::m_flashSettingsPath;
    using CPelkanSFunc::OnDoFileUpload;
    using CPelkanSFunc::WriteTriggerSource;
    DevicePelkan& GetDevicePelkanForTest() const { return *GetDevicePelkan(); }

protected:
    void UpdateSensorCustom(CData&, CProcHead&) override {}
    void PrepareRequestImageFormat(CProcHead&) override {}
    void SetLayoutAcquisitionActive(bool) override {}
};

std::string nameOf(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

std::vector<std::pair<std::string, int32_t>> dictionary(HOBJ hProp)
{
    std::vector<std::pair<std::string, int32_t>> table;
    CComponentAccessor(hProp).getTranslationTable(table);
    return table;
}

// A 64-bit integer register and its integer.
std::string int64Xml(const std::string& name, uint64_t address, const std::string& access)
{
    return "<IntReg Name=\"" + name + "Reg\"><Address>" + std::to_string(address) +
           "</Address><Length>8</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
           "<Integer Name=\"" +
           name + "\"><pValue>" + name + "Reg</pValue></Integer>";
}

std::string sizeNodes()
{
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO");
}

std::string triggerNodes()
{
    return enumXml("TriggerSelector", kTriggerSelectorAddress, {"FrameStart"}) +
           enumXml("TriggerMode", kTriggerModeAddress, {"Off", "On"}) +
           enumXml("TriggerSource", kTriggerSourceAddress, {"Line1", "Line2", "Line3"}) +
           enumXml("TriggerActivation", kTriggerActivationAddress, {"RisingEdge"});
}

std::string lineNodes(const std::vector<std::string>& sources = {"Off", "ExposureActive", "Timer"})
{
    return enumXml("LineSelector", kLineSelectorAddress, {"Line0", "Line1", "Line2", "Line3"}) +
           boolXml("LineStatus", kLineStatusAddress) + enumXml("LineSource", kLineSourceAddress, sources) +
           boolXml("LineInverter", kLineInverterAddress) + boolXml("UserOutputValue", kUserOutputValueAddress);
}

class PelkanSFuncTest : public PelkanFuncTest
{
protected:
    void TearDown() override
    {
        if (m_pS)
            m_pS->ReleaseInternalBuffers();
        m_pS.reset();
        for (const std::string& path : m_files)
            std::remove(path.c_str());
        if (!m_directory.empty())
            ::rmdir(m_directory.c_str());
        PelkanFuncTest::TearDown();
    }

    // The S layout over a camera with the sizes and extra; fails the test when the constructor throws.
    TestSFunc& buildS(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        script(describe(omitted, sizeNodes() + extra, {"Width"}));
        setRegister(kWidthMaxAddress, littleEndian(1280));
        setRegister(kHeightMaxAddress, littleEndian(1024));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        try {
            m_pS = std::make_unique<TestSFunc>(m_pDriver.get());
        } catch (const Ezv& e) {
            ADD_FAILURE() << "constructor: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
            throw;
        }
        return *m_pS;
    }

    HOBJ camera(uint32_t index) const
    {
        return entryOf(firstEntryOf(entryOf(firstEntryOf(m_pDriver->GetSettingTemplate()), 1)), index);
    }
    HOBJ inputNamed(const std::string& name) const
    {
        return CComponentAccessor(m_pS->m_hDigitalInputs).findComponent(name, 0, 0);
    }
    const LineRecord* recordOf(HOBJ hComponent) const
    {
        return static_cast<const LineRecord*>(getParam(hComponent, pidSharedUserData).value.ptrRep);
    }
    HOBJ outputEntry(uint32_t index) const
    {
        const HOBJ hOutput = CComponentAccessor(m_pS->m_hDigitalOutputs).findComponent("GP-OUT0", 0, 0);
        return entryOf(firstEntryOf(hOutput), index);
    }

    std::unique_ptr<TestSFunc> m_pS;
    std::string m_directory;
    std::vector<std::string> m_files;
};

// ---- Camera entries ----

struct PixelClockCase
{
    const char* name;
    std::string access;
    uint64_t value;
    int32_t expected;
    bool writable;
};

class PelkanSPixelClockTest : public PelkanSFuncTest, public ::testing::WithParamInterface<PixelClockCase>
{
};

TEST_P(PelkanSPixelClockTest, OneEntryWithTheCamerasValue)
{
    const PixelClockCase& c = GetParam();
    std::string bytes(8, '\0');
    for (size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    setRegister(kPixelClockAddress, bytes);
    buildS(int64Xml("AcquisitionPixelClock", kPixelClockAddress, c.access));
    const HOBJ hClock = camera(kCameraPixelClock);
    ASSERT_TRUE(hasComponentAt(hClock));
    EXPECT_EQ(nameOf(hClock), "PixelClock_KHz");
    EXPECT_EQ(readInt32(hClock), c.expected);
    EXPECT_EQ(dictionary(hClock),
              (std::vector<std::pair<std::string, int32_t>>{{std::to_string(c.expected), c.expected}}));
    EXPECT_EQ(hasFlag(hClock, cfWriteAccess), c.writable);
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanSPixelClockTest,
                         ::testing::Values(PixelClockCase{"Writable", "RW", 40000, 40000, true},
                                           PixelClockCase{"ReadOnly", "RO", 66000, 66000, false},
                                           PixelClockCase{"AboveInt32", "RO", 0x100000000ull, 2147483647, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanSFuncTest, WithoutAPixelClockTheEntryIsMissingAndWarned)
{
    buildS("");
    EXPECT_FALSE(hasComponentAt(camera(kCameraPixelClock)));
    size_t warnings = 0;
    for (const std::string& message : messages('W'))
        warnings += message.find("CreateBaseCustom: WARNING: The PixelClock_KHz feature is currently unsupported") !=
                            std::string::npos
                        ? 1
                        : 0;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(PelkanSFuncTest, TheAutoControllerIsTheDevicesAndTheOffsetReachesMinusHundred)
{
    TestSFunc& func = buildS("");
    const HOBJ hMode = camera(kCameraAutoControlMode);
    EXPECT_EQ(readInt32(hMode), 1);
    const auto table = dictionary(hMode);
    EXPECT_NE(std::find(table.begin(), table.end(), std::pair<std::string, int32_t>{"DeviceSpecific", 1}), table.end());
    EXPECT_EQ(func.GetOffsetMin_pc(), -100.0);
}

TEST_F(PelkanSFuncTest, TheLegacyTriggerModeOffersTheExposureModesWhateverTheCameraActivates)
{
    buildS(triggerNodes());
    EXPECT_EQ(
        dictionary(camera(kCameraTriggerMode)),
        (std::vector<std::pair<std::string, int32_t>>{
            {"Continuous", 0}, {"OnRisingEdge", 5}, {"OnFallingEdge", 4}, {"OnHighExpose", 6}, {"OnLowExpose", 7}}));
}

// Which of TriggerMode, BinningMode and PartialScanMode is set, and whether FrameRate_Hz shows.
struct FrameRateCase
{
    const char* name;
    int32_t triggerMode;
    int32_t binningMode;
    int32_t partialScanMode;
    bool visible;
};

class PelkanSFrameRateTest : public PelkanSFuncTest, public ::testing::WithParamInterface<FrameRateCase>
{
};

TEST_P(PelkanSFrameRateTest, HiddenWhileAnyOfTheThreeIsSet)
{
    const FrameRateCase& c = GetParam();
    buildS(triggerNodes() + rangedIntXml("BinningHorizontal", kBinningHAddress, 1, 2) +
           rangedIntXml("BinningVertical", kBinningVAddress, 1, 2) +
           enumXml("PartialScanMode", kPartialScanAddress, {"Off", "Half"}) +
           rangedFloatXml("AcquisitionFrameRate", kFrameRateAddress, 1, 100));
    const HOBJ hFrameRate = camera(kCameraFrameRate);
    ASSERT_EQ(nameOf(hFrameRate), "FrameRate_Hz");
    // Set first, then cleared in reverse, so that every case passes through a change of the property it sets.
    writeInt32(camera(kCameraTriggerMode), c.triggerMode);
    writeInt32(camera(kCameraBinningMode), c.binningMode);
    writeInt32(camera(kCameraPartialScanMode), c.partialScanMode);
    EXPECT_EQ(hasFlag(hFrameRate, cfInvisible), !c.visible);
    writeInt32(camera(kCameraPartialScanMode), 0);
    writeInt32(camera(kCameraBinningMode), 0);
    writeInt32(camera(kCameraTriggerMode), 0);
    EXPECT_FALSE(hasFlag(hFrameRate, cfInvisible));
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanSFrameRateTest,
                         ::testing::Values(FrameRateCase{"NoneSet", 0, 0, 0, true},
                                           FrameRateCase{"Triggered", 5, 0, 0, false},
                                           FrameRateCase{"Binned", 0, 1, 0, false},
                                           FrameRateCase{"PartialScan", 0, 0, 1, false},
                                           FrameRateCase{"AllSet", 7, 3, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The 12-pin connector ----

TEST_F(PelkanSFuncTest, TwoInputsAndOneOutputOnTheirFixedLines)
{
    TestSFunc& func = buildS(lineNodes());
    ASSERT_NE(func.m_hIOSubSystem, INVALID_ID);
    EXPECT_EQ(nameOf(func.m_hIOSubSystem), "IOSubSystem");
    EXPECT_EQ(nameOf(entryOf(firstEntryOf(func.m_hIOSubSystem), 0)), "DigitalOutputs");
    EXPECT_EQ(nameOf(entryOf(firstEntryOf(func.m_hIOSubSystem), 1)), "DigitalInputs");

    struct Expected
    {
        const char* pName;
        const char* pLine;
        int64_t selectorValue;
        const char* pDoc;
    };
    for (const Expected& e : {Expected{"GP-IN0", "Line1", 0, "This is pin 7 of the 12 pin connector"},
                              Expected{"GP-IN1", "Line3", 2, "This is pin 9 of the 12 pin connector"}}) {
        const HOBJ hInput = inputNamed(e.pName);
        ASSERT_TRUE(hasComponentAt(hInput)) << e.pName;
        const LineRecord* pRecord = recordOf(hInput);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->lineName, e.pLine);
        EXPECT_EQ(pRecord->selectorValue, e.selectorValue);
        EXPECT_FALSE(hasFlag(hInput, cfWriteAccess));
        EXPECT_EQ(CComponentAccessor(hInput).getStringParam(pidDocString), e.pDoc);
        EXPECT_EQ(dictionary(hInput), (std::vector<std::pair<std::string, int32_t>>{{"Off", 0}, {"On", 1}}));
    }

    const HOBJ hOutput = CComponentAccessor(func.m_hDigitalOutputs).findComponent("GP-OUT0", 0, 0);
    ASSERT_TRUE(hasComponentAt(hOutput));
    const LineRecord* pOutput = recordOf(hOutput);
    ASSERT_NE(pOutput, nullptr);
    EXPECT_EQ(pOutput->lineName, "Line2");
    EXPECT_EQ(pOutput->selectorValue, 1);
    EXPECT_EQ(pOutput->sourceOff, 0);
    EXPECT_EQ(pOutput->sourceExposureActive, 1);
    EXPECT_EQ(func.m_lineRecords.size(), 3u);
    EXPECT_EQ(nameOf(outputEntry(0)), "Mode");
    EXPECT_EQ(dictionary(outputEntry(0)),
              (std::vector<std::pair<std::string, int32_t>>{{"Manual", 0}, {"ExposureActive", 3}, {"InternalVD", 6}}));
    EXPECT_EQ(nameOf(outputEntry(1)), "State");
    EXPECT_FALSE(hasFlag(outputEntry(1), cfWriteAccess));
    EXPECT_EQ(readInt32(outputEntry(1)), 0);
    EXPECT_EQ(nameOf(outputEntry(2)), "Inverter");
    EXPECT_TRUE(hasFlag(outputEntry(2), cfWriteAccess));
    for (const HOBJ h : {hOutput, outputEntry(0), outputEntry(1), outputEntry(2)})
        EXPECT_EQ(getParam(h, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    const HOBJ hMethod =
        CComponentAccessor(m_pDriver->GetMethodsList()).findComponent("PelkanSDigitalOutputsChangedStub@i", 0, 0);
    EXPECT_TRUE(hasComponentAt(hMethod));
}

TEST_F(PelkanSFuncTest, ReadingAnInputAsksTheCameraForItsLine)
{
    TestSFunc& func = buildS(lineNodes());
    setRegister(kLineStatusAddress, littleEndian(1));
    EXPECT_EQ(readInt32(inputNamed("GP-IN1")), 1);
    EXPECT_EQ(writesAt(kLineSelectorAddress).back(), 2u);
    setRegister(kLineStatusAddress, littleEndian(0));
    // The test camera's status is no selected feature: its cache is dropped by hand.
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    EXPECT_EQ(readInt32(inputNamed("GP-IN0")), 0);
    EXPECT_EQ(writesAt(kLineSelectorAddress).back(), 0u);
}

TEST_F(PelkanSFuncTest, AnOutputModeChangeReachesLineTwo)
{
    buildS(lineNodes());
    writeInt32(outputEntry(2), 1);
    writeInt32(outputEntry(0), 3);
    EXPECT_EQ(writesAt(kLineSelectorAddress).back(), 1u);
    EXPECT_EQ(writesAt(kLineSourceAddress).back(), 1u);
    EXPECT_EQ(writesAt(kLineInverterAddress).back(), 1u);
    // Manual: the line goes to "Off" and carries what "State" holds.
    setRegister(kLineSourceAddress, littleEndian(1));
    writeInt32(outputEntry(0), 0);
    EXPECT_EQ(writesAt(kLineSourceAddress).back(), 0u);
    EXPECT_EQ(writesAt(kUserOutputValueAddress).back(), 0u);
}

TEST_F(PelkanSFuncTest, ALineSourceWithoutOffOrExposureActiveStillOpens)
{
    TestSFunc& func = buildS(lineNodes({"Timer", "Counter"}));
    const HOBJ hOutput = CComponentAccessor(func.m_hDigitalOutputs).findComponent("GP-OUT0", 0, 0);
    const LineRecord* pOutput = recordOf(hOutput);
    ASSERT_NE(pOutput, nullptr);
    EXPECT_EQ(pOutput->sourceOff, -1);
    EXPECT_EQ(pOutput->sourceExposureActive, -1);
    const size_t before = writesAt(kLineSourceAddress).size();
    writeInt32(outputEntry(0), 3);
    EXPECT_EQ(writesAt(kLineSourceAddress).size(), before);
}

TEST_F(PelkanSFuncTest, LinesWithoutALineSourceFeatureEndTheConstruction)
{
    script(describe({}, sizeNodes() + enumXml("LineSelector", kLineSelectorAddress, {"Line0", "Line1"}), {"Width"}));
    setRegister(kWidthMaxAddress, littleEndian(1280));
    setRegister(kHeightMaxAddress, littleEndian(1024));
    DevicePelkan& device = makeDevice(makeInfo());
    device.UpdateDescriptionFileLocations();
    m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
    try {
        TestSFunc func(m_pDriver.get());
        ADD_FAILURE() << "the layout was built";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
    }
}

// The output method and the lines point at the object: they go with it.
TEST_F(PelkanSFuncTest, TheLinesAndTheOutputMethodGoWithTheLayout)
{
    buildS(lineNodes());
    const HOBJ hOutputs = m_pS->m_hDigitalOutputs;
    const HOBJ hInputs = m_pS->m_hDigitalInputs;
    const HOBJ hMode = outputEntry(0);
    const HOBJ hIOSubSystem = m_pS->m_hIOSubSystem;
    m_pS->ReleaseInternalBuffers();
    m_pS.reset();
    EXPECT_FALSE(hasComponentAt(hOutputs));
    EXPECT_FALSE(hasComponentAt(hInputs));
    EXPECT_FALSE(hasComponentAt(hMode));
    EXPECT_TRUE(hasComponentAt(hIOSubSystem));
    EXPECT_FALSE(hasComponentAt(CComponentAccessor(m_pDriver->GetMethodsList())
                                    .findComponent("PelkanSDigitalOutputsChangedStub@i", 0, 0)));
}

TEST_F(PelkanSFuncTest, WithoutLinesNoDigitalIO)
{
    TestSFunc& func = buildS("");
    EXPECT_EQ(func.m_hIOSubSystem, INVALID_ID);
    EXPECT_EQ(func.m_hDigitalInputs, INVALID_ID);
    EXPECT_TRUE(func.m_lineRecords.empty());
}

TEST_F(PelkanSFuncTest, TheTriggerSourceTakesTheInputsSelectorValue)
{
    TestSFunc& func = buildS(lineNodes());
    const HOBJ hList = CComponentAccessor(m_pDriver->GetHiddenList())
                           .createList("SourceTest", 0, cfReadAccess | cfWriteAccess, kFirstFreeIndex);
    const HOBJ hSource = registerProp(listOf(hList), "TriggerSource", kTypeInt64, cfReadAccess | cfWriteAccess, 0);
    for (const auto& [name, expected] : std::map<std::string, int64_t>{{"GP-IN0", 0}, {"GP-IN1", 2}}) {
        writeInt64(hSource, -5);
        func.WriteTriggerSource(hSource, *recordOf(inputNamed(name)));
        EXPECT_EQ(readInt64(hSource), expected) << name;
    }
}

// ---- The file upload over the producer ----

constexpr uint32_t kModeRegister = 0xB6054010;
constexpr uint32_t kEraseRegister = 0xB000006C;
constexpr uint32_t kDescriptionSave = 0xB0000070;
constexpr uint32_t kFpgaSave = 0xB0000080;
constexpr uint32_t kFirstURL = 0xB0000200;
constexpr uint32_t kSecondURL = 0xB0000400;
constexpr uint32_t kDescriptionFlash = 0x41280000;
constexpr uint32_t kFpgaFlash = 0x41300000;
constexpr uint32_t kTestKey = 0x5A17C0DE;
constexpr uint32_t kTestCommit = 0x00C0FFEE;
constexpr uint32_t kProducerTimeout_ms = 1000;
constexpr uint32_t kMessageTimeoutCommand = 1001;

std::string networkWord(uint32_t value)
{
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
    return bytes;
}

class PelkanSFlashTest : public PelkanSFuncTest
{
protected:
    // The S layout on the maker's producer with the flash registers, a settings file and "FileExchange"'s two
    // entries.
    TestSFunc& buildFlash(const std::string& extra = "")
    {
        for (const uint32_t address : {kModeRegister, kEraseRegister, kDescriptionSave, kFpgaSave})
            setRegister(address, std::string(4, '\0'));
        setRegister(kFirstURL, std::string(512, '\0'));
        setRegister(kSecondURL, std::string(512, '\0'));
        setRegister(kDescriptionFlash, std::string(64, '\0'));
        setRegister(kFpgaFlash, std::string(64, '\0'));
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, kMessageTimeoutCommand,
                         ScriptedValue::raw(INFO_DATATYPE_UINT32, littleEndian(kProducerTimeout_ms)));
        TestSFunc& func = buildS(extra);
        func.GetProducer()->m_producerKind = GenTLProducerAdapter::kProducerKindOwn;
        writeInt32(m_pS->GetDevicePelkanForTest().GetEntryHandle(DevicePelkan::eiGrantedAccess), DEVICE_ACCESS_CONTROL);

        char pattern[] = "/tmp/zvSFlashXXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        func.m_flashSettingsPath = file("flash.conf", "ManufacturerModeKey=0x5A17C0DE\nCommitValue=0x00C0FFEE\n"
                                                      "DescriptionServerHost=descriptions.test\n");
        ::chmod(func.m_flashSettingsPath.c_str(), 0600);
        func.m_flashSettingsOwner = ::getuid();

        m_hExchange = CComponentAccessor(m_pDriver->GetHiddenList())
                          .createList("FileExchangeTest", 0, cfReadAccess | cfWriteAccess, kFirstFreeIndex);
        registerProp(listOf(m_hExchange), "SourceFileName", kTypeString, cfReadAccess | cfWriteAccess,
                     CPelkanFunc::kFileExchangeSourceFileName);
        registerProp(listOf(m_hExchange), "LastResult", kTypeString, cfReadAccess | cfWriteAccess,
                     CPelkanFunc::kFileExchangeLastResult);
        return func;
    }

    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = m_directory + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        m_files.push_back(path);
        return path;
    }

    int upload(const std::string& path)
    {
        const HOBJ hFirst = firstEntryOf(m_hExchange);
        writeString(entryOf(hFirst, CPelkanFunc::kFileExchangeSourceFileName), path);
        return m_pS->OnDoFileUpload(static_cast<int>(hFirst));
    }
    std::string lastResult() const
    {
        return CComponentAccessor(entryOf(firstEntryOf(m_hExchange), CPelkanFunc::kFileExchangeLastResult))
            .readString();
    }

    std::vector<std::string> bytesWrittenAt(uint64_t address) const
    {
        std::vector<std::string> found;
        for (const AccessRecord& record : registerWrites())
            if (record.number == address)
                found.push_back(record.bytes);
        return found;
    }
    std::vector<uint32_t> timeoutsSet() const
    {
        std::vector<uint32_t> found;
        for (const AccessRecord& record : m_pClient->accesses("TLIZV_DevSetParam"))
            if (record.number == kMessageTimeoutCommand)
                found.push_back(fromLittleEndian(record.bytes.substr(0, 4)));
        return found;
    }

    HOBJ m_hExchange = INVALID_ID;
};

TEST_F(PelkanSFlashTest, ADescriptionFileGoesToFlashThroughTheProducer)
{
    buildFlash();
    const std::string path = file("cam.xml", "<xml>");
    ASSERT_EQ(upload(path), 0) << lastResult();
    EXPECT_EQ(lastResult(), "No error");
    std::vector<std::string> erased;
    for (const std::string& bytes : bytesWrittenAt(kEraseRegister))
        erased.push_back(bytes);
    EXPECT_EQ(erased,
              (std::vector<std::string>{networkWord(0x41280000), networkWord(0x412A0000), networkWord(0x412C0000)}));
    EXPECT_EQ(bytesWrittenAt(kDescriptionFlash), std::vector<std::string>{std::string("<xml>\0\0\0", 8)});
    std::string local = "Local:cam.xml;41280000;5";
    local.resize(512, '\0');
    EXPECT_EQ(bytesWrittenAt(kFirstURL), std::vector<std::string>{local});
    std::string remote = "http://descriptions.test//Frame_Grabber/CameraDescriptions/cam.xml";
    remote.resize(512, '\0');
    EXPECT_EQ(bytesWrittenAt(kSecondURL), std::vector<std::string>{remote});
    EXPECT_EQ(bytesWrittenAt(kDescriptionSave), std::vector<std::string>{networkWord(1)});
    EXPECT_EQ(bytesWrittenAt(kModeRegister), (std::vector<std::string>{networkWord(kTestKey), networkWord(0)}));
    EXPECT_EQ(timeoutsSet(), (std::vector<uint32_t>{5000, kProducerTimeout_ms}));
    // The key never reaches the log.
    for (const std::string& message : m_log.messages())
        EXPECT_EQ(message.find("5a17c0de"), std::string::npos) << message;
}

TEST_F(PelkanSFlashTest, AnotherProducerIsRefusedBeforeTheFile)
{
    TestSFunc& func = buildFlash();
    func.GetProducer()->m_producerKind = GenTLProducerAdapter::kProducerKindOther;
    EXPECT_EQ(upload(m_directory + "/missing.xml"), -2127);
    EXPECT_EQ(lastResult(), std::string("ERROR: GenTL producer '") + func.GetProducer()->GetLibraryPath() +
                                "' does not support this feature(custom symbol could not be located)");
    EXPECT_TRUE(bytesWrittenAt(kModeRegister).empty());
}

TEST_F(PelkanSFlashTest, WithoutWriteAccessNothingIsWritten)
{
    TestSFunc& func = buildFlash();
    const std::string path = file("cam.xml", "<xml>");
    // Read access only.
    writeInt32(entryOf(firstEntryOf(func.GetDevicePelkanForTest().GetDeviceListEntry()), DevicePelkan::eiGrantedAccess),
               2);
    EXPECT_EQ(upload(path), -2128);
    EXPECT_TRUE(bytesWrittenAt(kModeRegister).empty());
    EXPECT_TRUE(bytesWrittenAt(kEraseRegister).empty());
    EXPECT_TRUE(bytesWrittenAt(kDescriptionFlash).empty());
    EXPECT_TRUE(timeoutsSet().empty());
}

TEST_F(PelkanSFlashTest, AFailedReadBackLeavesTheModeOffAndTheTimeoutBack)
{
    buildFlash();
    const std::string path = file("cam.zip", "PK\x03\x04zz");
    client().injectError("GCReadPort", 0, GC_ERR_IO);
    EXPECT_EQ(upload(path), -2122);
    EXPECT_EQ(lastResult(), "ERROR: Failed to download the uploaded file for verification(-1010)");
    EXPECT_EQ(bytesWrittenAt(kModeRegister), (std::vector<std::string>{networkWord(kTestKey), networkWord(0)}));
    EXPECT_EQ(timeoutsSet(), (std::vector<uint32_t>{5000, kProducerTimeout_ms}));
    EXPECT_TRUE(bytesWrittenAt(kFirstURL).empty());
}

// Firmware version texts of the camera and the upload's answer for an FPGA image.
struct VersionCase
{
    const char* name;
    std::string version;
    int expected;
    const char* pResultStart;
};

class PelkanSFlashVersionTest : public PelkanSFlashTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(PelkanSFlashVersionTest, TheCamerasVersionGatesAnFpgaImage)
{
    const VersionCase& c = GetParam();
    std::string text = c.version;
    text.resize(16, '\0');
    setRegister(kFirmwareVersionAddress, text);
    TestSFunc& func = buildFlash(stringXml("DeviceFirmwareVersion", kFirmwareVersionAddress));
    // No adapter to wait on: the restart wait ends after its first pass.
    func.m_networkWait.listInterfaces = [](std::vector<NetworkInterfaceInfo>&) {};
    func.m_networkWait.timeLimit_s = 0.0;
    const std::string path = file("image.fpg", "FPGA");
    EXPECT_EQ(upload(path), c.expected);
    EXPECT_EQ(lastResult().rfind(c.pResultStart, 0), 0u) << lastResult();
    if (c.expected == -2127) {
        EXPECT_TRUE(bytesWrittenAt(kModeRegister).empty());
    } else {
        EXPECT_EQ(bytesWrittenAt(kFpgaSave), std::vector<std::string>{networkWord(kTestCommit)});
        EXPECT_EQ(bytesWrittenAt(kModeRegister), std::vector<std::string>{networkWord(kTestKey)});
        EXPECT_EQ(timeoutsSet(), (std::vector<uint32_t>{5000, kProducerTimeout_ms}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PelkanSFlashVersionTest,
    ::testing::Values(VersionCase{"Old", "9199", -2127,
                                  "ERROR: This device does not support firmware updates. Min version required: "
                                  "010002, version detected: 9199"},
                      VersionCase{"Deprecated", "10001", -2127,
                                  "ERROR: This device supports a deprecated firmware update procedure"},
                      VersionCase{"Current", "010002", -2134, "No error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanSFlashTest, WithoutTheVersionFeatureAnFpgaImageIsRefused)
{
    buildFlash();
    EXPECT_EQ(upload(file("image.FPG", "FPGA")), -2122);
    EXPECT_EQ(lastResult(), "ERROR: Failed to establish access to 'DeviceFirmwareVersion' feature");
    EXPECT_TRUE(bytesWrittenAt(kModeRegister).empty());
}

} // namespace
} // namespace layout_s
} // namespace zv::test
