/*
 * Checks the "Camera" list of the virtual device: the flags, limits, defaults and dictionaries of
 * its entries, and beside it the registered callback and the ramp table. Plain numeric entries are
 * covered by one parameterised test fed from a table, and entries with texts, sublists or
 * dictionaries have tests of their own. Each test that looks at the property tree calls
 * buildDriver() first and looks up its handles afterwards. Defaults and dictionaries are read from
 * the template camera, while tests that write values use the base camera. The image type depends
 * on whether FreeImage is loaded, so its two tests prepare the library before they build the
 * driver.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/propertyTreeCalls.h"
#include "mediaAdapters/FreeImageAdapter.h"
#include "virelo/VirtualDeviceEnumerator.h"

#include "vireloTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;
using Entry = CVirtualDeviceFunc::TCameraEntry;

// Used as a limit in the table, where it becomes a double; a double holds every 32-bit integer
// exactly, so comparing for equality is sound.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr uint32_t kFlags23 = kFlags7 | cfInvisible;
constexpr uint32_t kFlags55 = kFlags23 | cfAllowValueCombinations;
constexpr uint32_t kFlags3 = cfReadAccess | cfWriteAccess;

using Dictionary = std::vector<std::pair<std::string, int32_t>>;

// One numeric entry of "Camera" as the template holds it.
struct CameraEntryCase
{
    // Serves twice: as the expected property name and as the suffix of the test's name, so it has
    // to be unique and made of characters GoogleTest accepts there.
    const char* name;
    uint32_t index;
    uint32_t type;
    uint32_t flags;
    // A limit left empty is not checked at all; it does not mean that the property is expected to
    // have none.
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<double> step;
    // Held as a double for integer and float properties alike.
    double value;
};

// The fixture does not derive from TestWithParam, so the parameter interface is added beside it to
// make TEST_P and GetParam() usable.
class CameraEntries : public VirtualCameraTest, public ::testing::WithParamInterface<CameraEntryCase>
{
};

// Reads either kind of property as a double, so that one comparison serves both. The index is a
// value position or one of the kLimit constants.
double readNumber(HOBJ hProp, uint32_t type, int index)
{
    return type == ctPropFloat ? tc::readDouble(hProp, index) : tc::readInt32(hProp, index);
}

TEST_P(CameraEntries, HaveTheirIndexFlagsLimitsAndDefault)
{
    buildDriver();
    const CameraEntryCase& testCase = GetParam();
    const HOBJ hProp = entryIn(templateCamera(), testCase.index);
    EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidName), testCase.name);
    EXPECT_EQ(tc::getParam(hProp, pidType).value.uintRep, testCase.type);
    EXPECT_EQ(tc::getParam(hProp, pidFlags).value.uintRep, testCase.flags);
    EXPECT_EQ(tc::getParam(hProp, pidValueCount).value.uintRep, 1u);
    EXPECT_EQ(readNumber(hProp, testCase.type, 0), testCase.value);
    // Pairs each optional limit with the index that reads it. BufferPartCount, for example, has 0
    // and 3 but no step, so two of the three reads take place.
    const std::pair<std::optional<double>, int> limits[] = {{testCase.maximum, tc::kLimitMaximum},
                                                            {testCase.minimum, tc::kLimitMinimum},
                                                            {testCase.step, tc::kLimitStepWidth}};
    for (const auto& [limit, limitIndex] : limits) {
        if (limit) {
            EXPECT_EQ(readNumber(hProp, testCase.type, limitIndex), *limit) << limitIndex;
        }
    }
}

// Fourteen of the camera's eighteen entries. The other four, ImageDirectory, UserData, Aoi and
// PseudoFeatures, are no single numbers and are checked in the next test. The columns after the
// flags are minimum, maximum, step and default, with {} for a limit that is not checked.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraEntries,
    ::testing::Values(
        CameraEntryCase{"BufferPartCount", Entry::ceBufferPartCount, ctPropInt, kFlags7, 0, 3, {}, 0},
        CameraEntryCase{"AoiMode", Entry::ceAoiMode, ctPropInt, kFlags7, {}, {}, {}, 0},
        CameraEntryCase{"PixelFormat", Entry::cePixelFormat, ctPropInt, kFlags7, {}, {}, {}, -1},
        CameraEntryCase{"Gain_dB", Entry::ceGain_dB, ctPropFloat, kFlags7, -12.0, 12.0, 0.25, 0.0},
        CameraEntryCase{"TestMode", Entry::ceTestMode, ctPropInt, kFlags7, {}, {}, {}, 3},
        CameraEntryCase{"ChannelBitDepth", Entry::ceChannelBitDepth, ctPropInt, kFlags7, 8, 16, 2, 8},
        CameraEntryCase{"PaddingX", Entry::cePaddingX, ctPropInt, kFlags23, 0, 63, 1, 0},
        CameraEntryCase{"TapsXGeometry", Entry::ceTapsXGeometry, ctPropInt, kFlags7, {}, {}, {}, 0},
        CameraEntryCase{"TapsYGeometry", Entry::ceTapsYGeometry, ctPropInt, kFlags7, {}, {}, {}, 0},
        CameraEntryCase{"FrameDelay_us", Entry::ceFrameDelay_us, ctPropInt, kFlags7, 0, kInt32Max, {}, 20000},
        CameraEntryCase{"ImageType", Entry::ceImageType, ctPropInt, kFlags55, {}, {}, {}, 1},
        CameraEntryCase{"BayerMosaicParity", Entry::ceBayerMosaicParity, ctPropInt, kFlags23, {}, {}, {}, 0},
        CameraEntryCase{"TestImageBarWidth", Entry::ceTestImageBarWidth, ctPropInt, kFlags7, 1, 100, {}, 32},
        CameraEntryCase{"ImageRequestTimeout_ms", Entry::ceImageRequestTimeout_ms, ctPropInt, kFlags7, 0, kInt32Max, 1,
                        0}),
    [](const auto& info) { return std::string(info.param.name); });

// The compiler joins the three literals into one string, so a changed line break must not add or
// drop a character; the test below also checks the length of 240.
constexpr const char* kDefaultUserData =
    "_TLDI_;_RECT_=100,100,300,300,255,0,0;_LN_=100,100,300,300,0,255,0;_LN_=300,100,100,300,0,255,0;_LN_=100,100,"
    "200,50,0,255,0;_LN_=200,50,300,100,0,255,0;_ELLI_=175,175,50,50,0,0,255;_STR_=Santa's Place,100,315,152,178,89;"
    "_PT_=400,100,255,0,0";

TEST_F(VirtualCameraTest, CameraListHoldsEighteenEntriesWithItsTextsAndLists)
{
    buildDriver();
    const HOBJ hCameraEntry = head().GetCameraList();
    // GetCameraList() has to return the very handle found at kCameraListIndex in the setting
    // template. It is the handle of the entry, not of the list behind it.
    EXPECT_EQ(hCameraEntry, entryIn(tc::listOf(m_pDriver->GetSettingTemplate()), CVirtualDeviceFunc::kCameraListIndex));
    EXPECT_EQ(CComponentAccessor(hCameraEntry).getStringParam(pidName), "Camera");
    EXPECT_EQ(CComponentAccessor(hCameraEntry).getStringParam(pidDocString),
              "This list contains features to control the device");
    const HOBJ hCamera = templateCamera();
    EXPECT_EQ(elementCount(hCameraEntry), 18u);

    const HOBJ hBufferParts = entryIn(hCamera, Entry::ceBufferPartCount);
    EXPECT_EQ(tc::getParam(hBufferParts, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    const HOBJ hGain = entryIn(hCamera, Entry::ceGain_dB);
    EXPECT_EQ(CComponentAccessor(hGain).getStringParam(pidFormatString), "%0.3f dB");
    // The default 0.0 passed through the format string above: three decimals and the unit.
    EXPECT_EQ(CComponentAccessor(hGain).readValueAsString(), "0.000 dB");

    const HOBJ hDirectory = entryIn(hCamera, Entry::ceImageDirectory);
    EXPECT_EQ(tc::getParam(hDirectory, pidFlags).value.uintRep, kFlags23);
    EXPECT_EQ(tc::getParam(hDirectory, pidRepresentation).value.uintRep, static_cast<uint32_t>(crDirectoryName));
    EXPECT_EQ(CComponentAccessor(hDirectory).readString(), "");

    const HOBJ hUserData = entryIn(hCamera, Entry::ceUserData);
    EXPECT_EQ(CComponentAccessor(hUserData).getStringParam(pidName), "UserData");
    EXPECT_EQ(tc::getParam(hUserData, pidFlags).value.uintRep, kFlags3);
    EXPECT_EQ(std::string(kDefaultUserData).size(), 240u);
    EXPECT_EQ(CComponentAccessor(hUserData).readString(), kDefaultUserData);

    const HOBJ hAoiEntry = entryIn(hCamera, Entry::ceAoi);
    EXPECT_EQ(CComponentAccessor(hAoiEntry).getStringParam(pidName), "Aoi");
    const HOBJ hPseudoEntry = entryIn(hCamera, Entry::cePseudoFeatures);
    EXPECT_EQ(CComponentAccessor(hPseudoEntry).getStringParam(pidName), "PseudoFeatures");
    // The mask ignores flags outside kFlags7. Within it only read and write access may be set,
    // unlike the numeric entries, which have all of kFlags7.
    EXPECT_EQ(tc::getParam(hPseudoEntry, pidFlags).value.uintRep & kFlags7, kFlags3);
}

TEST_F(VirtualCameraTest, AoiHasTheCameraLimits)
{
    buildDriver();
    // Two steps, because the Aoi is itself a list: first its entry in the camera, then the list
    // that entry refers to.
    const HOBJ hAoi = tc::listOf(entryIn(templateCamera(), Entry::ceAoi));
    struct AoiEntry
    {
        const char* pName;
        int32_t minimum;
        int32_t maximum;
        int32_t value;
    };
    // The rows stand in list order, since the loop uses their position as the entry index. Offsets
    // end at 8191, one below the largest size of 8192, and a size cannot go under 2.
    const AoiEntry expected[] = {{"X", 0, 8191, 0}, {"Y", 0, 8191, 0}, {"W", 2, 8192, 640}, {"H", 2, 8192, 480}};
    for (uint32_t i = 0; i < 4; ++i) {
        const HOBJ hProp = entryIn(hAoi, i);
        EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidName), expected[i].pName);
        EXPECT_EQ(tc::readInt32(hProp, tc::kLimitMinimum), expected[i].minimum) << i;
        EXPECT_EQ(tc::readInt32(hProp, tc::kLimitMaximum), expected[i].maximum) << i;
        EXPECT_EQ(tc::readInt32(hProp, tc::kLimitStepWidth), 1) << i;
        EXPECT_EQ(tc::readInt32(hProp), expected[i].value) << i;
    }
}

TEST_F(VirtualCameraTest, GainAndBitDepthAcceptTheirStepsOnly)
{
    buildDriver();
    const HOBJ hGain = entryIn(baseCamera(), Entry::ceGain_dB);
    // Both ends of the range and the values one step of 0.25 from zero and from the maximum. All
    // are exact in binary, so they can be compared for equality after reading back.
    for (const double gain : {-12.0, -0.25, 11.75, 12.0}) {
        tc::writeDouble(hGain, gain);
        EXPECT_EQ(tc::readDouble(hGain), gain);
    }
    const HOBJ hDepth = entryIn(baseCamera(), Entry::ceChannelBitDepth);
    for (const int32_t depth : {8, 10, 12, 14, 16}) {
        tc::writeInt32(hDepth, depth);
        EXPECT_EQ(tc::readInt32(hDepth), depth);
    }
    // Both values fit the step of 2 but lie one step outside the range of 8 to 16, so it is the
    // range that refuses them.
    for (const int32_t depth : {6, 18}) {
        EXPECT_THROW(tc::writeInt32(hDepth, depth), Ezv) << depth;
    }
    // One above the maximum padding of 63.
    EXPECT_THROW(tc::writeInt32(entryIn(baseCamera(), Entry::cePaddingX), 64), Ezv);
}

TEST_F(VirtualCameraTest, TestModeOffersThirtyNamesInDisplayOrder)
{
    buildDriver();
    const Dictionary dictionary = dictionaryOf(entryIn(templateCamera(), Entry::ceTestMode));
    std::vector<int32_t> values;
    for (const auto& entry : dictionary) {
        values.push_back(entry.second);
    }
    // The display order is not the numeric order, so the values are compared as a sequence. They
    // run from 0 to 30 without 27, which makes thirty.
    EXPECT_EQ(values, (std::vector<int32_t>{19, 22, 1,  0,  6, 7,  8,  9,  28, 2,  15, 24, 18, 25, 26,
                                            16, 3,  17, 23, 4, 14, 20, 21, 5,  10, 11, 12, 13, 29, 30}));
    // A sample that ties names to values. Each pair is searched for as a whole, so a right name
    // with a wrong number fails too; positions are covered by the sequence above.
    const Dictionary named{{"MovingRGBx888PackedImage", 0},
                           {"MovingMonoRamp", 3},
                           {"ImageDirectory", 12},
                           {"HorizontalMono12Packed_V2Ramp", 18},
                           {"MovingBGRPacked_V2Ramp", 22},
                           {"EmptyMonoBuffer", 23},
                           {"HorizontalBayer12Packed_V2Ramp", 26},
                           {"MovingRGB888PlanarImage", 28},
                           {"HotAndColdPixelTestImageRGB888Packed", 30}};
    for (const auto& entry : named) {
        EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), entry), dictionary.end()) << entry.first;
    }
}

TEST_F(VirtualCameraTest, PixelFormatOffersAutoAndTwentyEightFormatsInOrder)
{
    buildDriver();
    // Order, names and numbers all have to match. The numbers are not consecutive: 10, 11 and 19
    // do not occur, and -1 for "Auto" is also the default in the table above.
    const Dictionary expected{
        {"Auto", -1},
        {"Raw", 0},
        {"Mono8", 1},
        {"Mono10", 6},
        {"Mono12", 7},
        {"Mono12Packed_V1", 28},
        {"Mono12Packed_V2", 18},
        {"Mono14", 8},
        {"Mono16", 2},
        {"BGR888Packed", 22},
        {"BGR101010Packed_V2", 23},
        {"RGB888Packed", 9},
        {"RGB101010Packed", 13},
        {"RGB121212Packed", 14},
        {"RGB141414Packed", 15},
        {"RGB161616Packed", 16},
        {"RGBx888Packed", 3},
        {"RGB888Planar", 30},
        {"RGBx888Planar", 5},
        {"YUV411_UYYVYY_Packed", 29},
        {"YUV422Packed", 4},
        {"YUV422_UYVYPacked", 17},
        {"YUV422_10Packed", 20},
        {"YUV422_UYVY_10Packed", 21},
        {"YUV444_UYVPacked", 24},
        {"YUV444_UYV_10Packed", 25},
        {"YUV444Packed", 26},
        {"YUV444_10Packed", 27},
        {"YUV422Planar", 12},
    };
    EXPECT_EQ(dictionaryOf(entryIn(templateCamera(), Entry::cePixelFormat)), expected);
}

TEST_F(VirtualCameraTest, SelectionDictionaries)
{
    buildDriver();
    const HOBJ hCamera = templateCamera();
    EXPECT_EQ(dictionaryOf(entryIn(hCamera, Entry::ceAoiMode)), (Dictionary{{"Full", 0}, {"User", 1}}));
    EXPECT_EQ(
        dictionaryOf(entryIn(hCamera, Entry::ceBayerMosaicParity)),
        (Dictionary{{"Undefined", -1}, {"Green-red", 0}, {"Red-green", 1}, {"Blue-green", 2}, {"Green-blue", 3}}));
    EXPECT_EQ(dictionaryOf(entryIn(hCamera, Entry::ceTapsYGeometry)), (Dictionary{{"1Y", 0}, {"1Y2", 1}, {"2YE", 2}}));
    const Dictionary tapsX = dictionaryOf(entryIn(hCamera, Entry::ceTapsXGeometry));
    // Guards the access to element 9 below. Only the first, tenth and last of the seventeen
    // entries are compared, and in these the value equals the position.
    ASSERT_EQ(tapsX.size(), 17u);
    EXPECT_EQ(tapsX.front(), (std::pair<std::string, int32_t>{"1X", 0}));
    EXPECT_EQ(tapsX[9], (std::pair<std::string, int32_t>{"2X2", 9}));
    EXPECT_EQ(tapsX.back(), (std::pair<std::string, int32_t>{"4X2E", 16}));
}

TEST_F(VirtualCameraTest, ImageTypeOffersFreeImageFormatsWhenLoaded)
{
    // Created before the driver and kept until the end of the test. The library must be loaded by
    // the time buildDriver() sets up the dictionary, which the assertion confirms first.
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    ASSERT_TRUE(FreeImageAdapter::instance().isLoaded());
    buildDriver();
    EXPECT_EQ(dictionaryOf(entryIn(templateCamera(), Entry::ceImageType)),
              (Dictionary{{"None", 0}, {"BMP", 1}, {"PGM", 2}, {"PNG", 4}, {"JPG", 8}, {"TIFF", 16}}));
    // A bit set: several kinds at once.
    const HOBJ hImageType = entryIn(baseCamera(), Entry::ceImageType);
    // 1 | 4 | 16 is 21, that is BMP, PNG and TIFF together.
    tc::writeInt32(hImageType, 1 | 4 | 16);
    EXPECT_EQ(tc::readInt32(hImageType), 21);
}

TEST_F(VirtualCameraTest, ImageTypeOffersBmpAndPgmOnlyWithoutFreeImage)
{
    // A library name that is not expected to exist, set before the enumerator is created so that
    // no FreeImage is available when the driver is built.
    FreeImageAdapter::setLibraryNameForTesting("libzvNoSuchFreeImage.so.3");
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    buildDriver();
    // The formats 4, 8 and 16 are gone, while the remaining ones keep their numbers.
    EXPECT_EQ(dictionaryOf(entryIn(templateCamera(), Entry::ceImageType)),
              (Dictionary{{"None", 0}, {"BMP", 1}, {"PGM", 2}}));
}

TEST_F(VirtualCameraTest, CallbackIsRegisteredInTheDriversCallbacks)
{
    buildDriver();
    const HOBJ hMethod =
        CComponentAccessor(m_pDriver->GetCallbacksList()).findComponent("VirtualDeviceCameraPropChangedStub@ii", 0, 0);
    // Has to hold before the type is asked for, as there is no component to query otherwise.
    ASSERT_NE(hMethod, INVALID_ID);
    EXPECT_EQ(tc::getParam(hMethod, pidType).value.uintRep, static_cast<uint32_t>(ctMeth));
}

TEST_F(VirtualCameraTest, RampTableRowsCountUp)
{
    const CVirtualDeviceFunc::RampTable& table = CVirtualDeviceFunc::GetRampTable();
    // Both calls have to return the same object, so the table is shared and not built anew for
    // each caller.
    EXPECT_EQ(&table, &CVirtualDeviceFunc::GetRampTable());
    for (size_t row = 0; row < CVirtualDeviceFunc::kRampTableRows; ++row) {
        for (size_t column = 0; column < CVirtualDeviceFunc::kRampTableRowBytes; ++column) {
            // The table is flat: an element lies at row times row length plus column and holds its
            // column number. Every row therefore starts again at 0. ASSERT stops at the first
            // mismatch instead of reporting each following element.
            ASSERT_EQ(table[row * CVirtualDeviceFunc::kRampTableRowBytes + column], column) << row;
        }
    }
}

} // namespace
} // namespace zv::test
