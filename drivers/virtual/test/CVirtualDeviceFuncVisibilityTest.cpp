/*
 * Checks which camera entries are shown or hidden after "TestMode", "PixelFormat" or "AoiMode"
 * changes. One part of the tests writes values into the property tree, which runs the change
 * callback, and then reads the visibility flags back. The last tests call the callback's static
 * stub or the member function directly to see return codes and log output. The fixture keeps the
 * handles of one camera list and its "Aoi" list, and its helpers work on those. Expected sets
 * follow from the effective test mode, so a change to that mapping changes results here too.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/propertyTreeCalls.h"
#include "virelo/effectiveTestMode.h"

#include "vireloTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;
using Entry = CVirtualDeviceFunc::TCameraEntry;

// Entries whose visibility the callback decides (the "Aoi" list's "W" and "H" stand apart).
const std::vector<uint32_t> kDecidedEntries = {
    Entry::ceAoiMode,           Entry::ceGain_dB,        Entry::ceTestMode,  Entry::ceChannelBitDepth,
    Entry::cePaddingX,          Entry::ceImageDirectory, Entry::ceImageType, Entry::ceBayerMosaicParity,
    Entry::ceTestImageBarWidth, Entry::ceUserData};

class CameraVisibilityTest : public VirtualCameraTest
{
protected:
    void SetUp() override
    {
        VirtualCameraTest::SetUp();
        buildDriver();
        // The order matters: the camera handle is taken after buildDriver, and the "Aoi" list is
        // looked up inside that camera list.
        m_hCamera = baseCamera();
        m_hAoi = tc::listOf(entryIn(m_hCamera, Entry::ceAoi));
    }

    // Can be const because the value goes into the tree through a handle. Tests read the flags
    // right after a write, so they rely on the rules having run by the time it returns.
    void write(uint32_t index, int32_t value) const { tc::writeInt32(entryIn(m_hCamera, index), value); }
    bool visible(uint32_t index) const { return isVisible(entryIn(m_hCamera, index)); }
    bool aoiVisible(uint32_t index) const { return isVisible(entryIn(m_hAoi, index)); }

    // The decided entries that are hidden.
    std::set<uint32_t> hiddenEntries() const
    {
        // A set compares by content, so the order of kDecidedEntries does not matter, and an entry
        // hidden too much or too little both fail the comparison.
        std::set<uint32_t> hidden;
        for (const uint32_t index : kDecidedEntries) {
            if (!visible(index)) {
                hidden.insert(index);
            }
        }
        return hidden;
    }

    // Helpers read m_hCamera at each call, so a test may point it to another camera list, as the
    // unknown format test does. m_hAoi does not follow such a switch.
    HOBJ m_hCamera = INVALID_ID;
    HOBJ m_hAoi = INVALID_ID;
};

TEST_F(CameraVisibilityTest, FreshSettingShowsItsRegisteredFlags)
{
    // Nothing has been written yet, so this is the state from registration and not a result of the
    // rules. "PaddingX" shows the difference: it is hidden here, yet one run of the rules on the
    // same default values shows it, as the stub test further down checks.
    EXPECT_EQ(hiddenEntries(), (std::set<uint32_t>{Entry::cePaddingX, Entry::ceImageDirectory, Entry::ceImageType,
                                                   Entry::ceBayerMosaicParity}));
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeW));
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeH));
}

TEST_F(CameraVisibilityTest, ImageDirectoryShowsItsFeaturesAndAoiModeFullHidesTheSize)
{
    // "PixelFormat" is left alone, so the test relies on Auto as its default: with an explicit
    // format the image directory mode has no effect.
    write(Entry::ceTestMode, vtmImageDirectory);
    EXPECT_TRUE(visible(Entry::ceAoiMode));
    EXPECT_TRUE(visible(Entry::ceImageDirectory));
    EXPECT_TRUE(visible(Entry::ceImageType));
    EXPECT_FALSE(visible(Entry::ceUserData));
    EXPECT_FALSE(visible(Entry::cePaddingX));
    EXPECT_FALSE(visible(Entry::ceTestImageBarWidth));
    // "AoiMode" is "Full" from the start.
    EXPECT_FALSE(aoiVisible(CVirtualDeviceFunc::aeW));
    EXPECT_FALSE(aoiVisible(CVirtualDeviceFunc::aeH));

    // Value 0 is "Full" and takes "W" and "H" away, 1 gives them back. "X" and "Y" are checked
    // after the return to 0, because "Full" must leave the position visible.
    write(Entry::ceAoiMode, 1);
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeW));
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeH));
    write(Entry::ceAoiMode, 0);
    EXPECT_FALSE(aoiVisible(CVirtualDeviceFunc::aeW));
    EXPECT_FALSE(aoiVisible(CVirtualDeviceFunc::aeH));
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeX));
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeY));

    // Another mode brings the size back, whatever "AoiMode" says.
    write(Entry::ceTestMode, vtmMovingMonoRamp);
    // "AoiMode" still holds 0 from the write above, so the size would stay hidden if that value
    // alone decided.
    EXPECT_TRUE(aoiVisible(CVirtualDeviceFunc::aeW));
    EXPECT_FALSE(visible(Entry::ceAoiMode));
    EXPECT_TRUE(visible(Entry::ceUserData));
}

// Only the setting that changed is touched: the template and other settings keep their flags.
TEST_F(CameraVisibilityTest, ChangesStayInTheirSetting)
{
    // "Other" has to exist before the write, otherwise the test would not show that a change
    // leaves an existing setting alone.
    const HOBJ hOther = m_pDriver->CreateSetting("Other", "");
    write(Entry::ceTestMode, vtmImageDirectory);
    const HOBJ hOtherCamera = tc::listOf(entryIn(tc::listOf(hOther), CVirtualDeviceFunc::kCameraListIndex));
    EXPECT_FALSE(isVisible(entryIn(hOtherCamera, Entry::ceImageDirectory)));
    EXPECT_FALSE(isVisible(entryIn(templateCamera(), Entry::ceImageDirectory)));
    EXPECT_TRUE(visible(Entry::ceImageDirectory));
}

// A row sets "BayerMosaicParity" (not watched) first, then "TestMode", then "PixelFormat", on a setting in which
// another test mode was chosen before.
struct VisibilityCase
{
    const char* name;
    int32_t pixelFormat;
    int32_t testMode;
    // Without a value the parity is not written and keeps its default. That differs from -1, which
    // is written like any other value.
    std::optional<int32_t> bayerParity;
    // The complete hidden set: a decided entry left out of it is expected to be visible.
    std::set<uint32_t> hidden;
};

class CameraVisibilityRules : public CameraVisibilityTest, public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(CameraVisibilityRules, HideWhatTheSelectionDoesNotUse)
{
    const VisibilityCase& testCase = GetParam();
    // Only a change runs the rules: the row's own values may be the defaults.
    write(Entry::ceTestMode, testCase.testMode == vtmImageDirectory ? vtmMovingMonoRamp : vtmImageDirectory);
    // The parity has to be in place before the writes that follow. As it is not watched, writing
    // it last would leave the flags as they were computed with the old value.
    if (testCase.bayerParity) {
        write(Entry::ceBayerMosaicParity, *testCase.bayerParity);
    }
    // This is a change in each row: rows with the image directory come from the moving mono ramp,
    // the others come from the image directory.
    write(Entry::ceTestMode, testCase.testMode);
    write(Entry::cePixelFormat, testCase.pixelFormat);
    EXPECT_EQ(hiddenEntries(), testCase.hidden);
}

constexpr uint32_t kAoiMode = Entry::ceAoiMode;
constexpr uint32_t kGain = Entry::ceGain_dB;
constexpr uint32_t kTestMode = Entry::ceTestMode;
constexpr uint32_t kDepth = Entry::ceChannelBitDepth;
constexpr uint32_t kPaddingX = Entry::cePaddingX;
constexpr uint32_t kDirectory = Entry::ceImageDirectory;
constexpr uint32_t kImageType = Entry::ceImageType;
constexpr uint32_t kParity = Entry::ceBayerMosaicParity;
constexpr uint32_t kBarWidth = Entry::ceTestImageBarWidth;
constexpr uint32_t kUserData = Entry::ceUserData;

// An explicit format overrides the test mode. In "Mono8UndefinedParityStillShowsParity" the chosen
// mode is the empty mono buffer, which with Auto hides gain and bars. Mono8 with parity -1 leads
// to the mono ramp instead, so kGain and kBarWidth are not in the hidden set.
INSTANTIATE_TEST_SUITE_P(
    Rules, CameraVisibilityRules,
    ::testing::Values(
        // The first change applies the rules: mode 3 shows "PaddingX" and hides "AoiMode".
        VisibilityCase{
            "AutoMovingMonoRamp", ibpfAuto, vtmMovingMonoRamp, {}, {kAoiMode, kDirectory, kImageType, kParity}},
        VisibilityCase{"AutoEmptyMonoBufferHidesGainAndBars",
                       ibpfAuto,
                       vtmEmptyMonoBuffer,
                       {},
                       {kAoiMode, kDirectory, kImageType, kParity, kGain, kBarWidth}},
        VisibilityCase{"AutoPlanarYUVHidesPaddingAndDepth",
                       ibpfAuto,
                       vtmMovingYUV422PlanarRamp,
                       {},
                       {kAoiMode, kDirectory, kImageType, kParity, kPaddingX, kDepth}},
        VisibilityCase{"AutoHotAndColdBayerShowsParity",
                       ibpfAuto,
                       vtmHotAndColdPixelTestImageBayer,
                       {},
                       {kAoiMode, kDirectory, kImageType, kPaddingX, kBarWidth}},
        VisibilityCase{"AutoBayerRampShowsParityAndBars",
                       ibpfAuto,
                       vtmMovingBayerDataRamp,
                       {},
                       {kAoiMode, kDirectory, kImageType}},
        VisibilityCase{"AutoRGB161616HidesDepthAndBars",
                       ibpfAuto,
                       vtmMovingRGB161616PackedImage,
                       {},
                       {kAoiMode, kDirectory, kImageType, kParity, kDepth, kBarWidth}},
        // An explicit format hides "TestMode" and "ChannelBitDepth"; mono formats show the parity.
        VisibilityCase{"Mono8ShowsParity",
                       ibpfMono8,
                       vtmMovingMonoRamp,
                       {},
                       {kAoiMode, kDirectory, kImageType, kTestMode, kDepth}},
        VisibilityCase{"Mono8UndefinedParityStillShowsParity",
                       ibpfMono8,
                       vtmEmptyMonoBuffer,
                       -1,
                       {kAoiMode, kDirectory, kImageType, kTestMode, kDepth}},
        // "TestMode" "ImageDirectory" counts only with Auto.
        VisibilityCase{"RGB888PackedIgnoresTestMode",
                       ibpfRGB888Packed,
                       vtmImageDirectory,
                       {},
                       {kAoiMode, kDirectory, kImageType, kTestMode, kDepth, kParity, kBarWidth}},
        VisibilityCase{"Mono12Packed_V1BayerHidesPadding",
                       ibpfMono12Packed_V1,
                       vtmMovingMonoRamp,
                       0,
                       {kAoiMode, kDirectory, kImageType, kTestMode, kDepth, kPaddingX}},
        VisibilityCase{"YUV411ShowsBarsAndPadding",
                       ibpfYUV411_UYYVYY_Packed,
                       vtmMovingMonoRamp,
                       {},
                       {kAoiMode, kDirectory, kImageType, kTestMode, kDepth, kParity}},
        VisibilityCase{"AutoImageDirectoryHidesUserData",
                       ibpfAuto,
                       vtmImageDirectory,
                       {},
                       {kUserData, kPaddingX, kBarWidth, kDepth}}),
    [](const auto& info) { return std::string(info.param.name); });

// A "PixelFormat" value that the effective mode table does not know counts as "EmptyMonoBuffer". Only the template
// lets the test offer such a value.
TEST_F(CameraVisibilityTest, UnknownPixelFormatCountsAsEmptyMonoBuffer)
{
    m_hCamera = templateCamera();
    const HOBJ hPixelFormat = entryIn(m_hCamera, Entry::cePixelFormat);
    tc::addTranslation(hPixelFormat, "YUV444Planar", ibpfYUV444Planar);
    write(Entry::cePixelFormat, ibpfYUV444Planar);
    // The set equals that of the "AutoEmptyMonoBufferHidesGainAndBars" row plus kTestMode and
    // kDepth, which an explicit format hides even when its mode is unknown.
    EXPECT_EQ(hiddenEntries(),
              (std::set<uint32_t>{kAoiMode, kDirectory, kImageType, kTestMode, kDepth, kParity, kGain, kBarWidth}));
}

TEST_F(CameraVisibilityTest, StubWithoutChangedComponentIsInvalidParameter)
{
    // The device head is supplied, so only the changed component is absent. That gives -2108,
    // distinct from the -2111 for an absent head.
    ParamRecord self = tc::pointerRecord(&head());
    EXPECT_EQ(CVirtualDeviceFunc::CameraPropChangedStub(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), -2108);
}

TEST_F(CameraVisibilityTest, StubWithoutDeviceHeadIsInvalidHandle)
{
    ParamRecord changed{};
    changed.type = prtHandle;
    changed.value.hObj = entryIn(m_hCamera, Entry::ceTestMode);
    // There are two ways of having no head: a record whose pointer is null, and no record at all.
    // Both must give the same code.
    ParamRecord nullSelf = tc::pointerRecord(nullptr);
    EXPECT_EQ(CVirtualDeviceFunc::CameraPropChangedStub(INVALID_ID, INVALID_ID, &nullSelf, 1, &changed, 1), -2111);
    EXPECT_EQ(CVirtualDeviceFunc::CameraPropChangedStub(INVALID_ID, INVALID_ID, nullptr, 0, &changed, 1), -2111);
}

TEST_F(CameraVisibilityTest, StubRunsTheRulesOnTheChangedComponentsList)
{
    // The flag is set by hand, so a visible "PaddingX" at the end can come only from the stub. No
    // value is written: the handle of "TestMode" is enough for the stub to find the list to work
    // on.
    tc::setFlag(entryIn(m_hCamera, Entry::cePaddingX), cfInvisible, true);
    ParamRecord changed{};
    changed.type = prtHandle;
    changed.value.hObj = entryIn(m_hCamera, Entry::ceTestMode);
    ParamRecord self = tc::pointerRecord(&head());
    EXPECT_EQ(CVirtualDeviceFunc::CameraPropChangedStub(INVALID_ID, INVALID_ID, &self, 1, &changed, 1), 0);
    EXPECT_TRUE(visible(Entry::cePaddingX));
}

// A list without the camera's entries: the failure is logged and its code returned.
TEST_F(CameraVisibilityTest, FailureIsLoggedAndReturned)
{
    const int result = head().CameraPropChanged(static_cast<int>(m_hAoi));
    EXPECT_LT(result, 0);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    // Has to stop the test when nothing was logged, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(errors.empty());
    // rfind with position 0 matches only at the start of the line, so this checks a prefix. The
    // next check wants the returned code in the same line: a result of -5 would need "(-5)."
    // followed by a line break.
    EXPECT_EQ(errors.back().rfind("CameraPropChanged: ERROR!!! ", 0), 0u) << errors.back();
    EXPECT_NE(errors.back().find(sprintf("(%d).\n", result)), std::string::npos) << errors.back();
}

} // namespace
} // namespace zv::test
