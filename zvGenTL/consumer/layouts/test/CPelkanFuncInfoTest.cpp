/*
 * Checks the device information list that CreateCustomInfoElements puts at entry 8 of the driver's
 * info list, and the Bayer pattern derived from pixel format names. A test sets camera registers,
 * builds a node map from XML fragments, runs the creation step and then walks the resulting list
 * from sibling to sibling. Registers are set before that step because it reads the camera. The XML
 * decides the outcome: a DeviceControl category, a lone sensor feature, neither of them, or a
 * feature that cannot be read.
 */
#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_info {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x700;
constexpr uint64_t kSensorWidthAddress = kBase;
constexpr uint64_t kSensorHeightAddress = kBase + 0x4;
constexpr uint64_t kColorModeAddress = kBase + 0x8;
constexpr uint64_t kScanTypeAddress = kBase + 0xC;
constexpr uint64_t kRegistersValidAddress = kBase + 0x10;
constexpr uint64_t kSensorRevisionAddress = kBase + 0x14;
constexpr uint64_t kColorFilterAddress = kBase + 0x18;
// Position of the device information list within the driver's info list. Tests compare the handle
// found at this entry with GetDeviceControlList, and expect the entry to be vacant when no list is
// made.
constexpr uint32_t kInfoCameraIndex = 8;

std::string nameOf(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

// Every entry of a list, by name, from its first by next sibling.
std::vector<std::pair<std::string, HOBJ>> entries(HOBJ hList)
{
    std::vector<std::pair<std::string, HOBJ>> found;
    const ParamRecord first = getParam(hList, pidFirstChild);
    // The walk ends at the first handle without a component behind it, so a list without children
    // gives an empty vector.
    for (HOBJ h = first.value.hObj; hasComponentAt(h); h = getParam(h, pidNextSibling).value.hObj)
        found.emplace_back(nameOf(h), h);
    return found;
}

// Returns the first match, so a duplicate name goes unnoticed here; countNamed is there for that.
// A missing name gives INVALID_ID.
HOBJ entryNamed(HOBJ hList, const std::string& name)
{
    for (const auto& [entryName, h] : entries(hList))
        if (entryName == name)
            return h;
    return INVALID_ID;
}

size_t countNamed(HOBJ hList, const std::string& name)
{
    size_t count = 0;
    for (const auto& entry : entries(hList))
        count += entry.first == name ? 1 : 0;
    return count;
}

std::string pixelFormatXml(const std::vector<std::pair<std::string, uint32_t>>& formats)
{
    // Unlike enumXml, the entries carry explicit values, so real pixel format codes can be used.
    // They appear in the order given, and that order matters because the first Bayer name decides
    // the pattern.
    std::string xml = intRegXml("PixelFormatReg", kPixelFormatAddress) + "<Enumeration Name=\"PixelFormat\">";
    for (const auto& [name, value] : formats)
        xml += "<EnumEntry Name=\"" + name + "\" NameSpace=\"Standard\"><Value>" + std::to_string(value) +
               "</Value></EnumEntry>";
    return xml + "<pValue>PixelFormatReg</pValue></Enumeration>";
}

class PelkanFuncInfoTest : public PelkanFuncTest
{
protected:
    // The function object over extra (with its own PixelFormat when formats is not empty), then the list.
    TestPelkanFunc& buildInfo(const std::string& extra,
                              const std::vector<std::pair<std::string, uint32_t>>& formats = {})
    {
        // Node names have to be unique in a GenICam description. When a test brings its own
        // PixelFormat, the fixture's node of that name is left out of the build; with no formats
        // given the fixture's node stays.
        std::set<std::string> omitted;
        std::string xml = extra;
        if (!formats.empty()) {
            omitted.insert("PixelFormat");
            xml += pixelFormatXml(formats);
        }
        TestPelkanFunc& func = build(xml, omitted);
        func.CreateCustomInfoElements();
        return func;
    }

    HOBJ infoList() const { return m_pDriver->GetInfoList(); }
};

std::string deviceControlXml(const std::string& colorModeName = "SensorColorMode")
{
    // The colour mode name goes into both the enumeration and the category's feature reference,
    // because a reference under another name would point to no node.
    return intXml("SensorWidth", kSensorWidthAddress, "RO") + intXml("SensorHeight", kSensorHeightAddress, "RO") +
           enumXml(colorModeName, kColorModeAddress, {"Monochrome", "Bayer", "NIR"}) +
           enumXml("DeviceScanType", kScanTypeAddress, {"Areascan", "Linescan"}) +
           boolXml("DeviceRegistersValid", kRegistersValidAddress) +
           intXml("DeviceSensorRevision", kSensorRevisionAddress, "RO") +
           "<Category Name=\"DeviceControl\"><ToolTip>Device information</ToolTip><pFeature>SensorWidth</pFeature>"
           "<pFeature>SensorHeight</pFeature><pFeature>" +
           colorModeName +
           "</pFeature><pFeature>DeviceScanType</pFeature><pFeature>DeviceRegistersValid</pFeature>"
           "<pFeature>DeviceSensorRevision</pFeature></Category>";
}

TEST_F(PelkanFuncInfoTest, DeviceControlBecomesCameraAtEntryEightWithTheClassicEntries)
{
    // The two resolutions differ, so swapped width and height would show up in SensorXRes and
    // SensorYRes.
    setRegister(kSensorWidthAddress, littleEndian(2448));
    setRegister(kSensorHeightAddress, littleEndian(2048));
    setRegister(kColorModeAddress, littleEndian(1));
    setRegister(kScanTypeAddress, littleEndian(1));
    setRegister(kRegistersValidAddress, littleEndian(1));
    setRegister(kSensorRevisionAddress, littleEndian(7));
    TestPelkanFunc& func = buildInfo(deviceControlXml());

    ASSERT_NE(func.GetDeviceControlList(), INVALID_ID);
    EXPECT_EQ(func.GetDeviceControlList(), entryOf(firstEntryOf(infoList()), kInfoCameraIndex));
    EXPECT_EQ(nameOf(func.GetDeviceControlList()), "Camera");
    const HOBJ hList = func.GetDeviceControlList();
    // The camera's own colour mode is left to the classic property.
    EXPECT_EQ(countNamed(hList, "SensorColorMode"), 1U);
    // The camera register holds 1, its Bayer entry, and the classic property reports this as 2.
    // The two numberings differ, so the value is mapped and not copied.
    EXPECT_EQ(readInt32(entryNamed(hList, "SensorColorMode")), 2);
    EXPECT_EQ(CComponentAccessor(entryNamed(hList, "DeviceScanType")).readValueAsString(), "Linescan");
    EXPECT_EQ(readInt32(entryNamed(hList, "DeviceRegistersValid")), 1);
    EXPECT_EQ(readInt64(entryNamed(hList, "DeviceSensorRevision")), 7);
    EXPECT_EQ(readInt32(entryNamed(hList, "SensorXRes")), 2448);
    EXPECT_EQ(readInt32(entryNamed(hList, "SensorYRes")), 2048);
    const HOBJ hConnection = entryNamed(hList, "ClientConnectionState");
    EXPECT_EQ(readInt32(hConnection), 1);
    EXPECT_EQ(getParam(hConnection, pidVisibility).value.intRep, static_cast<int32_t>(cvExpert));
    const HOBJ hPattern = entryNamed(hList, "SensorColorPattern");
    // The member holds the same handle as the entry in the list, so reading the pattern through
    // either gives the same property.
    EXPECT_EQ(hPattern, func.m_hSensorColorPattern);
    EXPECT_FALSE(hasFlag(hPattern, cfWriteAccess));
    // Width and height are both present, so no warning about a missing sensor feature is logged.
    EXPECT_TRUE(messagesFrom("CreateCustomInfoElements").empty());
}

TEST_F(PelkanFuncInfoTest, WithoutTheCategoryTheSensorWidthAloneGivesAListOfItsOwn)
{
    setRegister(kSensorWidthAddress, littleEndian(1280));
    TestPelkanFunc& func = buildInfo(intXml("SensorWidth", kSensorWidthAddress, "RO"));

    ASSERT_NE(func.GetDeviceControlList(), INVALID_ID);
    EXPECT_EQ(func.GetDeviceControlList(), entryOf(firstEntryOf(infoList()), kInfoCameraIndex));
    // There is no category to take a tooltip from, so the list gets a fixed description.
    EXPECT_EQ(CComponentAccessor(func.GetDeviceControlList()).getStringParam(pidDocString),
              "This list contains features to obtain information about the device");
    std::vector<std::string> names;
    for (const auto& entry : entries(func.GetDeviceControlList()))
        names.push_back(entry.first);
    // The comparison covers order as well as content. SensorYRes is absent because the camera has
    // no SensorHeight, while the colour mode and pattern are there even though this camera
    // describes neither.
    EXPECT_EQ(names,
              (std::vector<std::string>{"SensorXRes", "SensorColorMode", "SensorColorPattern", "ClientConnectionState"}));
    EXPECT_EQ(readInt32(entryNamed(func.GetDeviceControlList(), "SensorXRes")), 1280);
    // Without a colour mode feature the classic property is 0, the same value that unmapped modes
    // get in the table further down.
    EXPECT_EQ(readInt32(entryNamed(func.GetDeviceControlList(), "SensorColorMode")), 0);
    const std::vector<std::string> lines = messagesFrom("CreateCustomInfoElements");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("SensorHeight feature not found. Please update your firmware."), std::string::npos);
}

TEST_F(PelkanFuncInfoTest, NeitherTheCategoryNorASensorFeatureGivesNoList)
{
    TestPelkanFunc& func = buildInfo("");
    // Nothing is logged in this case: the SensorHeight warning of the previous test belongs to a
    // camera that has at least a sensor width.
    EXPECT_EQ(func.GetDeviceControlList(), INVALID_ID);
    EXPECT_FALSE(hasComponentAt(entryOf(firstEntryOf(infoList()), kInfoCameraIndex)));
    EXPECT_TRUE(messagesFrom("CreateCustomInfoElements").empty());
}

TEST_F(PelkanFuncInfoTest, AGenApiErrorLeavesNoListAndAnInternalError)
{
    // A write-only sensor width cannot be read.
    TestPelkanFunc& func = build(intXml("SensorWidth", kSensorWidthAddress, "WO") +
                                 "<Category Name=\"DeviceControl\"><pFeature>DeviceScanType</pFeature></Category>" +
                                 enumXml("DeviceScanType", kScanTypeAddress, {"Areascan"}));
    // The creation step is called here and not through buildInfo, so that its exception arrives in
    // this try block. FAIL covers the case in which nothing is thrown.
    try {
        func.CreateCustomInfoElements();
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix; the rest of the text comes from GenApi and is left open.
        EXPECT_EQ(e.getErrorString().rfind("GenApi exception: ", 0), 0U) << e.getErrorString();
    }
    // The category by itself would have been enough for a list, so these two checks show that a
    // failure leaves no half-built list at entry 8.
    EXPECT_EQ(func.GetDeviceControlList(), INVALID_ID);
    EXPECT_FALSE(hasComponentAt(entryOf(firstEntryOf(infoList()), kInfoCameraIndex)));
}

// The camera's colour mode value and the classic one.
class PelkanFuncColorModeTest : public PelkanFuncInfoTest, public ::testing::WithParamInterface<std::pair<uint32_t, int>>
{
};

TEST_P(PelkanFuncColorModeTest, DeviceValueMapsOntoTheClassicMode)
{
    // The mode is read under the name zvDeviceSensorColorMode here, where the category test uses
    // SensorColorMode; both names feed the same classic property.
    setRegister(kColorModeAddress, littleEndian(GetParam().first));
    // Values 0..7, so that 7 is an entry of the camera's own.
    TestPelkanFunc& func = buildInfo(
        intXml("SensorWidth", kSensorWidthAddress, "RO") +
        enumXml("zvDeviceSensorColorMode", kColorModeAddress, {"A", "B", "C", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(readInt32(entryNamed(func.GetDeviceControlList(), "SensorColorMode")), GetParam().second);
}

// The values 0, 1 and 2 become 1, 2 and 4, which is 1 shifted left by the value. The entries 3 and
// 7 exist in the camera but have no classic counterpart and give 0.
INSTANTIATE_TEST_SUITE_P(Values, PelkanFuncColorModeTest,
                         ::testing::Values(std::pair<uint32_t, int>{0, 1}, std::pair<uint32_t, int>{1, 2},
                                           std::pair<uint32_t, int>{2, 4}, std::pair<uint32_t, int>{3, 0},
                                           std::pair<uint32_t, int>{7, 0}));

TEST_F(PelkanFuncInfoTest, TheFirstBayerNameDecidesThePattern)
{
    // Mono8 is passed over and BayerRG8 gives parity 1. BayerGR12 would give 0, but it comes later
    // and no longer counts.
    TestPelkanFunc& func = buildInfo(intXml("SensorWidth", kSensorWidthAddress, "RO"),
                                     {{"Mono8", 0x01080001}, {"BayerRG8", 0x01080009}, {"BayerGR12", 0x01100010}});
    EXPECT_EQ(func.m_bayerParity, 1);
    EXPECT_EQ(readInt32(func.m_hSensorColorPattern), 1);
    EXPECT_EQ(CComponentAccessor(func.m_hSensorColorPattern).readValueAsString(), "Red-green");
}

TEST_F(PelkanFuncInfoTest, WithoutABayerNameThePatternIsUnknown)
{
    TestPelkanFunc& func = buildInfo(intXml("SensorWidth", kSensorWidthAddress, "RO"));
    // The parity is -1 without a Bayer name, but the property shows 4, so the two only agree when
    // a pattern is known.
    EXPECT_EQ(func.m_bayerParity, -1);
    EXPECT_EQ(readInt32(func.m_hSensorColorPattern), 4);
    EXPECT_EQ(CComponentAccessor(func.m_hSensorColorPattern).getStringParam(pidDocString),
              "The sensor color pattern of the sensor of the device");
}

TEST(BayerParityFromPixelFormatNamesTest, NamesInOrderAndShortNamesSkipped)
{
    using Names = std::vector<std::string>;
    // The two letters after Bayer choose the result: GR gives 0, RG 1, BG 2 and GB 3. An empty
    // list or one without a Bayer name gives -1.
    EXPECT_EQ(BayerParityFromPixelFormatNames(Names{}), -1);
    EXPECT_EQ(BayerParityFromPixelFormatNames(Names{"Mono8", "RGB8"}), -1);
    EXPECT_EQ(BayerParityFromPixelFormatNames(Names{"BayerGB8", "BayerGR8"}), 3);
    // Bayer may stand anywhere in the name, and what follows the two letters does not matter.
    EXPECT_EQ(BayerParityFromPixelFormatNames(Names{"xBayerBG10p"}), 2);
    // Seven characters is the shortest name that can count, as it just holds Bayer and its two
    // letters.
    EXPECT_EQ(BayerParityFromPixelFormatNames(Names{"BayerGR"}), 0);
    // Six characters or fewer never count.
    EXPECT_EQ(BayerParityFromPixelFormatNames(Names{"BayerG", "Mono16"}), -1);
}

} // namespace
} // namespace layout_info
} // namespace zv::test
