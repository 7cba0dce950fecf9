/*
 * Checks how the X layout maps its one HDR control list onto two sets of camera features, a
 * generic one and a dual-knee one. Tests script the nodes, preset registers where needed and then
 * build the function object, which reads the camera and creates the list. After that, either the
 * list is inspected, or a request's CData is sent through UpdateSensorHDR and the logged register
 * writes are compared in order. UpdateSensorHDR writes differences against m_appliedSetting, so
 * tests that need a known starting point fill that member first.
 */
#include "pelkanXFuncFixture.h"

#include "driverframework/CComponentAccessor.h"
#include "driverframework/hdrControlList.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_xhdr {
namespace {

using namespace treecalls;
using treecalls::entryOf;

// The two dialects use separate address blocks, 0x3100 and 0x3200, so a logged write shows by its
// address which dialect was used.
constexpr uint64_t kGeneric = 0x3100;
constexpr uint64_t kEnableAddress = kGeneric;
constexpr uint64_t kModeAddress = kGeneric + 0x4;
constexpr uint64_t kIndexAddress = kGeneric + 0x8;
constexpr uint64_t kVoltageAddress = kGeneric + 0xC;
constexpr uint64_t kExposureAddress = kGeneric + 0x10;
constexpr uint64_t kDual = 0x3200;
constexpr uint64_t kDualEnableAddress = kDual;
constexpr uint64_t kPresetAddress = kDual + 0x4;
constexpr uint64_t kSelectorAddress = kDual + 0x8;
constexpr uint64_t kVoltage1Address = kDual + 0xC;
constexpr uint64_t kVoltage2Address = kDual + 0x10;
constexpr uint64_t kExposure1Address = kDual + 0x14;
constexpr uint64_t kExposure2Address = kDual + 0x18;

// The position in this list is the enumeration value in the register: "zvDualKneePointUser" is 3
// and "zvDual" is 4. Reordering the names would change the numbers expected in the tests.
const std::vector<std::string> kPresets{"zvDualKneePoint0", "zvDualKneePoint1", "zvDualKneePoint2",
                                        "zvDualKneePointUser", "zvDual"};
// Matches the presets in its first four positions, so the user entry is 3 in both registers;
// "zvDual" cannot be selected.
const std::vector<std::string> kSelectors{"zvDualKneePoint0", "zvDualKneePoint1", "zvDualKneePoint2",
                                          "zvDualKneePointUser"};

// The knee point index counts from zero, so maxIndex 3 gives a list limit of 4 points and maxIndex
// 7 gives 8.
std::string genericNodes(int64_t maxIndex)
{
    return boolXml("HDREnable", kEnableAddress) + enumXml("HDRMode", kModeAddress, {"Fixed0", "Fixed1", "User"}) +
           rangedIntXml("HDRParameterIndex", kIndexAddress, 0, maxIndex) +
           rangedIntXml("HDRVoltage_mV", kVoltageAddress, 100, 3000) +
           rangedIntXml("HDRExposure_ppm", kExposureAddress, 0, 1000000);
}

// The two points have different voltage and exposure ranges on purpose, so a limit taken from the
// wrong point shows up in a comparison.
std::string dualNodes()
{
    return boolXml("zvHDREnable", kDualEnableAddress) + enumXml("zvHDRPreset", kPresetAddress, kPresets) +
           enumXml("zvHDRSelector", kSelectorAddress, kSelectors) +
           rangedIntXml("zvHDRVoltage1", kVoltage1Address, 200, 2000) +
           rangedIntXml("zvHDRVoltage2", kVoltage2Address, 300, 3000) +
           rangedIntXml("zvHDRExposure1", kExposure1Address, 0, 500000) +
           rangedIntXml("zvHDRExposure2", kExposure2Address, 0, 600000);
}

// Lets a test assert in one step that no register of the dual-knee block was written.
const std::set<uint64_t> kDualAddresses{kDualEnableAddress, kPresetAddress,    kSelectorAddress, kVoltage1Address,
                                        kVoltage2Address,   kExposure1Address, kExposure2Address};

class PelkanXFuncHDRTest : public PelkanXFuncTest
{
protected:
    // Valid only if the HDR list was created, which is why some tests assert hasComponentAt first.
    HOBJ hdrFirst() const { return firstEntryOf(cameraEntry(CPelkanXFunc::kCameraHDRControlIndex)); }
    // Goes through the knee point list to the i-th point and returns its first entry. Within a
    // point, entry 0 is the exposure and entry 1 the voltage.
    HOBJ kneeFirst(uint32_t i) const
    {
        return firstEntryOf(entryOf(firstEntryOf(entryOf(hdrFirst(), hdrKneePoints)), i));
    }
    // The register writes made while action runs.
    template <typename Action> std::vector<AccessRecord> writesDuring(Action action)
    {
        // The log also holds writes from building the object. Its length is taken before the
        // action and that many records are dropped afterwards, which relies on the log only
        // growing at its end.
        const size_t before = registerWrites().size();
        action();
        std::vector<AccessRecord> writes = registerWrites();
        writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
        return writes;
    }
    // Reduces each record to address and value, reading the first four bytes as a little-endian
    // number, so that whole write sequences can be compared including their order.
    static std::vector<std::pair<uint64_t, uint32_t>> pairsOf(const std::vector<AccessRecord>& writes)
    {
        std::vector<std::pair<uint64_t, uint32_t>> pairs;
        for (const AccessRecord& record : writes)
            pairs.emplace_back(record.number, fromLittleEndian(record.bytes.substr(0, 4)));
        return pairs;
    }
    // Counts only messages from ReadHDRFeaturesFromDevice that contain "WARNING"; other messages
    // of that function do not disturb the expected number.
    size_t presetWarnings() const
    {
        const std::vector<std::string> found = messagesFrom("ReadHDRFeaturesFromDevice");
        return static_cast<size_t>(std::count_if(found.begin(), found.end(), [](const std::string& message) {
            return message.find("WARNING") != std::string::npos;
        }));
    }
};

TEST_F(PelkanXFuncHDRTest, BothDialectsUseOnlyTheGenericOne)
{
    scriptX(genericNodes(3) + dualNodes());
    // Registers are filled between scriptX and buildX because building reads them into the list; a
    // later change would not reach the checks below.
    setRegister(kEnableAddress, littleEndian(1));
    setRegister(kModeAddress, littleEndian(1));
    setRegister(kVoltageAddress, littleEndian(1500));
    setRegister(kExposureAddress, littleEndian(2000));
    TestXFunc& func = buildX();
    // Both sets are complete, so the generic one is chosen by precedence and not because the other
    // lacks a feature.
    EXPECT_TRUE(func.GetHDRFeatures().HDRFeaturesComplete);
    EXPECT_TRUE(func.GetHDRFeatures().DualKneeFeaturesComplete);
    ASSERT_EQ(nameOf(cameraEntry(CPelkanXFunc::kCameraHDRControlIndex)), "HDRControl");
    const HOBJ hMode = entryOf(hdrFirst(), hdrMode);
    std::vector<std::pair<std::string, int32_t>> dictionary;
    CComponentAccessor(hMode).getTranslationTable(dictionary);
    // Fixed modes take their running number, while "User" gets the separate value 100, leaving
    // room for further fixed modes.
    EXPECT_EQ(dictionary, (std::vector<std::pair<std::string, int32_t>>{{"Fixed0", 0}, {"Fixed1", 1}, {"User", 100}}));
    EXPECT_EQ(readInt32(entryOf(hdrFirst(), hdrKneePointCount), kLimitMaximum), 4);
    // Read from the generic features: enable, mode text and the first knee point with its range.
    EXPECT_EQ(readInt32(entryOf(hdrFirst(), hdrEnable)), 1);
    EXPECT_EQ(readInt32(hMode), 1);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(0), 1)), 1500);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(0), 1), kLimitMinimum), 100);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(0), 1), kLimitMaximum), 3000);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(0), 0)), 2000);
    // The voltage and exposure nodes show the point chosen by the index, so index 0 has to be
    // written before the first point can be read.
    EXPECT_EQ(writesAt(kIndexAddress), std::vector<uint32_t>{0});

    CGenTLFunc::CData data;
    data.m_hdrEnable = 1;
    data.m_hdrMode = 1;
    const auto writes = writesDuring([&] { func.UpdateSensorHDR(data); });
    // Mode 1 is a fixed mode, so enable and mode are the full sequence and no knee point is
    // written.
    EXPECT_EQ(pairsOf(writes), (std::vector<std::pair<uint64_t, uint32_t>>{{kEnableAddress, 1}, {kModeAddress, 1}}));
    EXPECT_TRUE(writeOrder(kDualAddresses).empty());
}

TEST_F(PelkanXFuncHDRTest, AtMostFourKneePointsAreWritten)
{
    TestXFunc& func = buildX(genericNodes(7));
    // The list offers all 8 points the camera has, but a request holds only four, and that smaller
    // number bounds the writes below.
    EXPECT_EQ(readInt32(entryOf(hdrFirst(), hdrKneePointCount), kLimitMaximum), 8);
    CGenTLFunc::CData data;
    data.m_hdrEnable = 1;
    data.m_hdrMode = 100;
    // Distinct values per point: the last one, i = 3, gets exposure 1003 and voltage 203, which
    // makes the final write recognisable.
    for (size_t i = 0; i < CGenTLFunc::CData::kKneePointCount; ++i) {
        data.m_kneePointExposure_ppm[i] = static_cast<int64_t>(1000 + i);
        data.m_kneePointVoltage_mV[i] = static_cast<int64_t>(200 + i);
    }
    const auto writes = writesDuring([&] { func.UpdateSensorHDR(data); });
    std::vector<uint32_t> indices;
    for (const auto& [address, value] : pairsOf(writes))
        if (address == kIndexAddress)
            indices.push_back(value);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 3}));
    // Selection, exposure, voltage for each point.
    EXPECT_EQ(pairsOf(writes).back(), (std::pair<uint64_t, uint32_t>{kVoltageAddress, 203}));
}

TEST_F(PelkanXFuncHDRTest, ADisabledHDRWritesOnlyTheEnable)
{
    TestXFunc& func = buildX(genericNodes(3));
    // The applied state is enabled and in user mode. The request differs in mode and in one
    // exposure too, yet switching off must end the sequence after the enable register.
    func.m_appliedSetting.m_hdrEnable = 1;
    func.m_appliedSetting.m_hdrMode = 100;
    CGenTLFunc::CData data;
    data.m_hdrEnable = 0;
    data.m_hdrMode = 1;
    data.m_kneePointExposure_ppm[0] = 55;
    const auto writes = writesDuring([&] { func.UpdateSensorHDR(data); });
    EXPECT_EQ(pairsOf(writes), (std::vector<std::pair<uint64_t, uint32_t>>{{kEnableAddress, 0}}));
}

TEST_F(PelkanXFuncHDRTest, DualKneeFromFixedToUserWritesPresetSelectorThenTheChangedValues)
{
    scriptX(dualNodes());
    setRegister(kVoltage1Address, littleEndian(400));
    setRegister(kVoltage2Address, littleEndian(400));
    TestXFunc& func = buildX();
    ASSERT_TRUE(hasComponentAt(cameraEntry(CPelkanXFunc::kCameraHDRControlIndex))) << logText();
    // Enable is already 1 and the first voltage already 400, so neither is written again. The mode
    // changes from 1 to 100, which becomes preset 3 and selector 3; then follow the exposures 10
    // and 30 and the new second voltage 500.
    func.m_appliedSetting.m_hdrEnable = 1;
    func.m_appliedSetting.m_hdrMode = 1;
    func.m_appliedSetting.m_kneePointVoltage_mV[0] = 400;
    CGenTLFunc::CData data;
    data.m_hdrEnable = 1;
    data.m_hdrMode = 100;
    data.m_kneePointExposure_ppm[0] = 10;
    data.m_kneePointVoltage_mV[0] = 400;
    data.m_kneePointExposure_ppm[1] = 30;
    data.m_kneePointVoltage_mV[1] = 500;
    const auto writes = writesDuring([&] { func.UpdateSensorHDR(data); });
    // The order matters as well as the set: the selector comes before the values, since it names
    // the knee point set they belong to.
    EXPECT_EQ(pairsOf(writes), (std::vector<std::pair<uint64_t, uint32_t>>{{kPresetAddress, 3},
                                                                           {kSelectorAddress, 3},
                                                                           {kExposure1Address, 10},
                                                                           {kExposure2Address, 30},
                                                                           {kVoltage2Address, 500}}));
}

TEST_F(PelkanXFuncHDRTest, DualKneeFixedModeNamesThePreset)
{
    TestXFunc& func = buildX(dualNodes());
    CGenTLFunc::CData data;
    data.m_hdrEnable = 1;
    // Mode 2 becomes "zvDualKneePoint2", which is register value 2. The selector stays untouched,
    // as it is needed only for user values.
    data.m_hdrMode = 2;
    const auto writes = writesDuring([&] { func.UpdateSensorHDR(data); });
    EXPECT_EQ(pairsOf(writes),
              (std::vector<std::pair<uint64_t, uint32_t>>{{kDualEnableAddress, 1}, {kPresetAddress, 2}}));
}

// The preset the camera reports and the "HDRMode" value it gives; warnings expected.
struct PresetCase
{
    uint32_t preset;
    int32_t mode;
    size_t warnings;
};

// The base is already a test fixture, so the parameter is added through WithParamInterface instead
// of a second test base class.
class PelkanXFuncPresetTest : public PelkanXFuncHDRTest, public ::testing::WithParamInterface<PresetCase>
{
};

TEST_P(PelkanXFuncPresetTest, ThePresetBecomesTheMode)
{
    scriptX(dualNodes());
    setRegister(kPresetAddress, littleEndian(GetParam().preset));
    // The first voltage is above the second, so swapped knee points would be noticed in the
    // readings below.
    setRegister(kVoltage1Address, littleEndian(700));
    setRegister(kVoltage2Address, littleEndian(400));
    buildX();
    ASSERT_TRUE(hasComponentAt(cameraEntry(CPelkanXFunc::kCameraHDRControlIndex))) << logText();
    EXPECT_EQ(readInt32(entryOf(hdrFirst(), hdrMode)), GetParam().mode);
    EXPECT_EQ(presetWarnings(), GetParam().warnings);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(0), 1)), 700);
    // The limits come from the matching nodes: 200 is the minimum of zvHDRVoltage1, while 3000 and
    // 600000 are the maxima of zvHDRVoltage2 and zvHDRExposure2.
    EXPECT_EQ(readInt32(entryOf(kneeFirst(0), 1), kLimitMinimum), 200);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(1), 1), kLimitMaximum), 3000);
    EXPECT_EQ(readInt32(entryOf(kneeFirst(1), 0), kLimitMaximum), 600000);
}

// Preset 4 has no knee point name to convert, so the mode keeps 0 and one warning is logged; the
// other two convert silently.
INSTANTIATE_TEST_SUITE_P(Presets, PelkanXFuncPresetTest,
                         ::testing::Values(PresetCase{2, 2, 0},   // zvDualKneePoint2 -> Fixed2
                                           PresetCase{3, 100, 0}, // zvDualKneePointUser -> User
                                           PresetCase{4, 0, 1})); // zvDual: too short, stays

// What follows the prefix is kept whole, so 12 gives "Fixed12" and not "Fixed1". A bare prefix, a
// shorter name or a different prefix gives no mode name.
TEST(HDRModeFromDualKneePresetTest, OnlyNamesWithThePrefixMap)
{
    EXPECT_EQ(HDRModeFromDualKneePreset("zvDualKneePoint2"), "Fixed2");
    EXPECT_EQ(HDRModeFromDualKneePreset("zvDualKneePoint12"), "Fixed12");
    EXPECT_EQ(HDRModeFromDualKneePreset("zvDualKneePointUser"), "User");
    EXPECT_EQ(HDRModeFromDualKneePreset("zvDualKneePoint"), "");
    EXPECT_EQ(HDRModeFromDualKneePreset("zvDual"), "");
    EXPECT_EQ(HDRModeFromDualKneePreset(""), "");
    EXPECT_EQ(HDRModeFromDualKneePreset("xxDualKneePoint1"), "");
}

TEST_F(PelkanXFuncHDRTest, AFixedModeLeavesTheKneePointFieldsOfTheRequest)
{
    TestXFunc& func = buildX(genericNodes(3));
    writeInt32(entryOf(hdrFirst(), hdrEnable), 1);
    writeInt32(entryOf(hdrFirst(), hdrMode), 1);
    CGenTLFunc::CData data;
    // Marker values: in a fixed mode the snapshot must leave these arrays alone, so 77 and 88 have
    // to survive the call.
    data.m_kneePointExposure_ppm.fill(77);
    data.m_kneePointVoltage_mV.fill(88);
    func.SnapshotRequestSettingX(data, settingEntry(1));
    EXPECT_EQ(data.m_hdrEnable, 1);
    EXPECT_EQ(data.m_hdrMode, 1);
    EXPECT_EQ(data.m_kneePointExposure_ppm, (std::array<int64_t, 4>{77, 77, 77, 77}));
    EXPECT_EQ(data.m_kneePointVoltage_mV, (std::array<int64_t, 4>{88, 88, 88, 88}));

    writeInt32(entryOf(hdrFirst(), hdrMode), 100);
    writeInt32(entryOf(hdrFirst(), hdrKneePointCount), 2);
    writeInt32(entryOf(kneeFirst(0), 0), 11);
    writeInt32(entryOf(kneeFirst(0), 1), 1100);
    writeInt32(entryOf(kneeFirst(1), 0), 22);
    writeInt32(entryOf(kneeFirst(1), 1), 2200);
    // Uses the same data object, still filled with the markers. With a count of 2 in user mode,
    // the first two points are copied and the other two set to 0, so no stale 77 or 88 remains.
    func.SnapshotRequestSettingX(data, settingEntry(1));
    EXPECT_EQ(data.m_hdrMode, 100);
    EXPECT_EQ(data.m_kneePointExposure_ppm, (std::array<int64_t, 4>{11, 22, 0, 0}));
    EXPECT_EQ(data.m_kneePointVoltage_mV, (std::array<int64_t, 4>{1100, 2200, 0, 0}));
}

TEST_F(PelkanXFuncHDRTest, AKneePointCountBeyondReasonIsRefusedWithAWarning)
{
    // The highest index 2^40 would mean more points than a 32-bit count can express. The build
    // must go on without the HDR list and log exactly one message about it.
    buildX(genericNodes(int64_t{1} << 40));
    EXPECT_FALSE(hasComponentAt(cameraEntry(CPelkanXFunc::kCameraHDRControlIndex)));
    const std::vector<std::string> found = messagesFrom("CreateBaseCustom");
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const std::string& message) { return message.find("HDR") != std::string::npos; }),
              1);
}

TEST_F(PelkanXFuncHDRTest, WithNeitherDialectThereIsNoList)
{
    // A single feature of the generic set is present, which is not enough: an incomplete set
    // counts as absent.
    buildX(boolXml("HDREnable", kEnableAddress));
    EXPECT_FALSE(hasComponentAt(cameraEntry(CPelkanXFunc::kCameraHDRControlIndex)));
}

} // namespace
} // namespace layout_xhdr
} // namespace zv::test
