#include "pelkanXFuncFixture.h"

#include "driverframework/CComponentAccessor.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_x {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x3000;
constexpr uint64_t kClockAddress = kBase;
constexpr uint64_t kUpperLimitAddress = kBase + 0x8;
constexpr uint64_t kFrameRateEnableAddress = kBase + 0x10;
constexpr uint64_t kFirmwareSourceAddress = kBase + 0x14;
constexpr uint64_t kTriggerSelectorAddress = kBase + 0x18;
constexpr uint64_t kTriggerModeAddress = kBase + 0x1C;
constexpr uint64_t kTriggerSourceAddress = kBase + 0x20;
constexpr uint64_t kTriggerActivationAddress = kBase + 0x24;
constexpr uint64_t kBurstCountAddress = kBase + 0x28;
constexpr uint64_t kFrameRateAddress = kBase + 0x30;
constexpr uint32_t kFlagsMask = cfReadAccess | cfWriteAccess | cfFixedSize;

std::string triggerNodes(const std::vector<std::string>& selectors)
{
    return enumXml("TriggerSelector", kTriggerSelectorAddress, selectors) +
           enumXml("TriggerMode", kTriggerModeAddress, {"Off", "On"}) +
           enumXml("TriggerSource", kTriggerSourceAddress, {"Software", "Line1"}) +
           enumXml("TriggerActivation", kTriggerActivationAddress, {"RisingEdge", "FallingEdge"});
}

std::vector<std::pair<std::string, int32_t>> dictionaryOf(HOBJ hProp)
{
    std::vector<std::pair<std::string, int32_t>> dictionary;
    CComponentAccessor(hProp).getTranslationTable(dictionary);
    return dictionary;
}

class PelkanXFuncBaseTest : public PelkanXFuncTest
{
protected:
    size_t pixelClockWarnings() const
    {
        const std::vector<std::string> found = messagesFrom("CreateBaseCustom");
        return static_cast<size_t>(std::count_if(found.begin(), found.end(), [](const std::string& message) {
            return message.find("PixelClock_KHz") != std::string::npos;
        }));
    }
};

TEST_F(PelkanXFuncBaseTest, AReadOnlyClockGivesFlagsFiveWithItsDictionaryAndValue)
{
    scriptX(enumXml("zvDeviceClockFrequency", kClockAddress, {"kHz40000", "kHz66000"}, "RO"));
    setRegister(kClockAddress, littleEndian(1));
    buildX();
    const HOBJ hClock = cameraEntry(CPelkanXFunc::kCameraPixelClockIndex);
    ASSERT_TRUE(hasComponentAt(hClock));
    EXPECT_EQ(nameOf(hClock), "PixelClock_KHz");
    EXPECT_EQ(getParam(hClock, pidFlags).value.uintRep & kFlagsMask, cfReadAccess | cfFixedSize);
    EXPECT_EQ(dictionaryOf(hClock), (std::vector<std::pair<std::string, int32_t>>{{"kHz40000", 0}, {"kHz66000", 1}}));
    EXPECT_EQ(readInt32(hClock), 1);
    EXPECT_EQ(pixelClockWarnings(), 0u);
}

TEST_F(PelkanXFuncBaseTest, AWritableClockGivesFlagsSeven)
{
    buildX(enumXml("zvDeviceClockFrequency", kClockAddress, {"kHz40000", "kHz66000"}, "RW"));
    EXPECT_EQ(getParam(cameraEntry(CPelkanXFunc::kCameraPixelClockIndex), pidFlags).value.uintRep & kFlagsMask,
              kFlagsMask);
}

class PelkanXFuncClockMissingTest : public PelkanXFuncBaseTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PelkanXFuncClockMissingTest, NoPixelClockAndOneWarningNamingTheFunction)
{
    const std::string access = GetParam();
    buildX(access.empty() ? std::string() : enumXml("zvDeviceClockFrequency", kClockAddress, {"kHz40000"}, access));
    EXPECT_FALSE(hasComponentAt(cameraEntry(CPelkanXFunc::kCameraPixelClockIndex)));
    EXPECT_EQ(pixelClockWarnings(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Access, PelkanXFuncClockMissingTest, ::testing::Values("", "WO"));

TEST_F(PelkanXFuncBaseTest, AnUpperExposureLimitOffersTheDeviceSideAutoControl)
{
    buildX(rangedFloatXml("ExposureAutoUpperLimit", kUpperLimitAddress, 10.0, 100000.0));
    const HOBJ hMode = cameraEntry(2);
    ASSERT_EQ(nameOf(hMode), "AutoControlMode");
    const auto dictionary = dictionaryOf(hMode);
    EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), std::make_pair(std::string("DeviceSpecific"), 1)),
              dictionary.end());
    EXPECT_EQ(readInt32(hMode), 1);
}

TEST_F(PelkanXFuncBaseTest, WithoutAnUpperExposureLimitNoDeviceSideAutoControl)
{
    buildX("");
    const auto dictionary = dictionaryOf(cameraEntry(2));
    for (const auto& entry : dictionary)
        EXPECT_NE(entry.first, "DeviceSpecific");
}

TEST_F(PelkanXFuncBaseTest, TheFrameRateEnableIsSwitchedOn)
{
    buildX(enumXml("zvAcquisitionFrameRateEnable", kFrameRateEnableAddress, {"Off", "On"}));
    EXPECT_EQ(writesAt(kFrameRateEnableAddress), std::vector<uint32_t>{1});
}

TEST_F(PelkanXFuncBaseTest, TheFirmwareSourceIsLoggedOnce)
{
    scriptX(enumXml("zvDeviceFirmwareSource", kFirmwareSourceAddress, {"Flash", "Network"}, "RO"));
    setRegister(kFirmwareSourceAddress, littleEndian(1));
    buildX();
    EXPECT_EQ(messagesFrom("CPelkanXFunc"),
              std::vector<std::string>{"CPelkanXFunc: Firmware has been loaded from Network.\n"});
}

TEST_F(PelkanXFuncBaseTest, WithoutAFirmwareSourceNothingIsLogged)
{
    buildX("");
    EXPECT_TRUE(messagesFrom("CPelkanXFunc").empty());
}

TEST_F(PelkanXFuncBaseTest, TheFrameRateIsShownOnlyWithoutTrigger)
{
    buildX(triggerNodes({"FrameStart"}) + rangedFloatXml("AcquisitionFrameRate", kFrameRateAddress, 1, 100));
    const HOBJ hFrameRate = cameraEntry(CPelkanXFunc::kCameraFrameRateIndex);
    const HOBJ hTriggerMode = cameraEntry(CPelkanXFunc::kCameraTriggerModeIndex);
    ASSERT_EQ(nameOf(hFrameRate), "FrameRate_Hz");
    ASSERT_EQ(nameOf(hTriggerMode), "TriggerMode");
    int32_t other = 0;
    for (const auto& entry : dictionaryOf(hTriggerMode))
        if (entry.second != 0)
            other = entry.second;
    ASSERT_NE(other, 0);
    writeInt32(hTriggerMode, other);
    EXPECT_TRUE(hasFlag(hFrameRate, cfInvisible));
    writeInt32(hTriggerMode, 0);
    EXPECT_FALSE(hasFlag(hFrameRate, cfInvisible));
}

TEST_F(PelkanXFuncBaseTest, TheTriggerSourceGetsTheLineName)
{
    TestXFunc& func = buildX("");
    const HOBJ hList = CComponentAccessor(m_pDriver->GetHiddenList())
                           .createList("Sources", 0, cfReadAccess | cfWriteAccess, kFirstFreeIndex);
    const HOBJ hSource =
        registerProp(listOf(hList), "TriggerSource", kTypeString, cfReadAccess | cfWriteAccess | cfFixedSize, 0, "");
    LineRecord line;
    line.lineName = "Line3";
    line.selectorValue = 7;
    func.WriteTriggerSource(hSource, line);
    EXPECT_EQ(CComponentAccessor(hSource).readString(), "Line3");
}

// The burst count goes to the camera after FrameBurstStart is selected, and only when it changed.
class PelkanXFuncBurstTest : public PelkanXFuncBaseTest
{
protected:
    TestXFunc& buildBurst(const std::vector<std::string>& selectors)
    {
        scriptX(triggerNodes(selectors) + rangedIntXml("AcquisitionBurstFrameCount", kBurstCountAddress, 1, 255));
        setRegister(kBurstCountAddress, littleEndian(1));
        return buildX();
    }
};

TEST_F(PelkanXFuncBurstTest, AChangedCountIsWrittenAfterSelectingFrameBurstStart)
{
    TestXFunc& func = buildBurst({"FrameStart", "FrameBurstStart"});
    ASSERT_EQ(func.m_frameBurstStartSelectorValue, 1) << logText();
    CGenTLFunc::CData data;
    func.SnapshotRequestSettingX(data, settingEntry(1));
    data.m_burstFrameCount = 5;
    const size_t before = registerWrites().size();
    func.UpdateSensorBurstCount(data);
    std::vector<AccessRecord> writes = registerWrites();
    writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].number, kTriggerSelectorAddress);
    EXPECT_EQ(fromLittleEndian(writes[0].bytes.substr(0, 4)), 1u);
    EXPECT_EQ(writes[1].number, kBurstCountAddress);
    EXPECT_EQ(fromLittleEndian(writes[1].bytes.substr(0, 4)), 5u);
}

TEST_F(PelkanXFuncBurstTest, TheSnapshotTakesTheCountFromTheSetting)
{
    TestXFunc& func = buildBurst({"FrameStart", "FrameBurstStart"});
    const HOBJ hCount = cameraEntry(CPelkanXFunc::kCameraBurstFrameCountIndex);
    ASSERT_TRUE(hasComponentAt(hCount));
    // The mirror in the template reads the camera's value.
    setRegister(kBurstCountAddress, littleEndian(9));
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    CGenTLFunc::CData data;
    func.SnapshotRequestSettingX(data, settingEntry(1));
    EXPECT_EQ(data.m_burstFrameCount, 9);
}

TEST_F(PelkanXFuncBurstTest, AnEqualCountWritesNothing)
{
    TestXFunc& func = buildBurst({"FrameStart", "FrameBurstStart"});
    CGenTLFunc::CData data;
    data.m_burstFrameCount = 5;
    func.m_appliedSetting.m_burstFrameCount = 5;
    const size_t before = registerWrites().size();
    func.UpdateSensorBurstCount(data);
    EXPECT_EQ(registerWrites().size(), before);
}

TEST_F(PelkanXFuncBurstTest, WithoutFrameBurstStartTheCountIsNeverWritten)
{
    TestXFunc& func = buildBurst({"FrameStart"});
    EXPECT_LT(func.m_frameBurstStartSelectorValue, 0);
    CGenTLFunc::CData data;
    data.m_burstFrameCount = 5;
    func.UpdateSensorBurstCount(data);
    EXPECT_TRUE(writesAt(kBurstCountAddress).empty());
}

} // namespace
} // namespace layout_x
} // namespace zv::test
