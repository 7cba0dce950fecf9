#include "driverframework/hdrControlList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "cameraSettingsTestTree.h"

namespace zv::test {
namespace {

using Translations = std::vector<std::pair<std::string, int32_t>>;

class HDRControlList : public CCameraSettingsTreeTest
{
protected:
    HOBJ create(int32_t maxKneePoints, int32_t fixedModes = 2, bool isUserModeAllowed = true)
    {
        return CreateHDRControlList(CComponentAccessor(m_hCamera), 22, maxKneePoints, fixedModes, isUserModeAllowed);
    }
};

TEST_F(HDRControlList, BuildsFixedAndUserModesAndTheKneePoints)
{
    const HOBJ hEntry = create(3);
    ASSERT_EQ(hEntry, entryBelow(m_hCamera, 22));
    EXPECT_EQ(nameOf(hEntry), "HDRControl");
    EXPECT_EQ(componentFlags(hEntry) & 0xFF, cfReadAccess | cfWriteAccess);

    const HOBJ hEnable = entryBelow(hEntry, hdrEnable);
    EXPECT_EQ(nameOf(hEnable), "HDREnable");
    EXPECT_EQ(dictionaryOf(hEnable), (Translations{{"Off", 0}, {"On", 1}}));
    EXPECT_EQ(readIntValue(hEnable), 0);
    EXPECT_EQ(queryParam(hEnable, pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
    const HOBJ hMode = entryBelow(hEntry, hdrMode);
    EXPECT_EQ(dictionaryOf(hMode), (Translations{{"Fixed0", 0}, {"Fixed1", 1}, {"User", 100}}));
    EXPECT_EQ(readIntValue(hMode), 0);
    const HOBJ hCount = entryBelow(hEntry, hdrKneePointCount);
    EXPECT_EQ(componentFlags(hCount) & 0xFF, cfReadAccess | cfWriteAccess | cfFixedSize);
    EXPECT_EQ(readIntValue(hCount), 1);
    EXPECT_EQ(readIntValue(hCount, -1), 3);
    EXPECT_EQ(readIntValue(hCount, -2), 1);

    const HOBJ hKneePoints = entryBelow(hEntry, hdrKneePoints);
    EXPECT_EQ(nameOf(hKneePoints), "HDRKneePoints");
    EXPECT_EQ(elementCount(hKneePoints), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const HOBJ hKneePoint = entryBelow(hKneePoints, i);
        EXPECT_EQ(nameOf(hKneePoint), "HDRKneePoint-" + std::to_string(i));
        EXPECT_EQ(nameOf(entryBelow(hKneePoint, 0)), "HDRExposure_ppm");
        EXPECT_EQ(nameOf(entryBelow(hKneePoint, 1)), "HDRControlVoltage_mV");
        EXPECT_EQ(visibilityOf(entryBelow(hKneePoint, 1)), static_cast<uint32_t>(cvGuru));
        EXPECT_EQ(visibilityOf(hKneePoint), static_cast<uint32_t>(cvGuru));
    }
    for (const HOBJ hObj : {hEntry, hEnable, hMode, hCount, hKneePoints}) {
        EXPECT_EQ(visibilityOf(hObj), static_cast<uint32_t>(cvGuru)) << nameOf(hObj);
    }
}

TEST_F(HDRControlList, WithoutKneePointsTheCountIsReadOnlyZero)
{
    const HOBJ hEntry = create(0, 1, false);
    EXPECT_EQ(dictionaryOf(entryBelow(hEntry, hdrMode)), (Translations{{"Fixed0", 0}}));
    const HOBJ hCount = entryBelow(hEntry, hdrKneePointCount);
    EXPECT_EQ(componentFlags(hCount) & 0xFF, cfReadAccess | cfFixedSize);
    EXPECT_EQ(readIntValue(hCount), 0);
    EXPECT_EQ(readIntValue(hCount, -1), 0);
    EXPECT_EQ(readIntValue(hCount, -2), 0);
    EXPECT_FALSE(exists(entryBelow(hEntry, hdrKneePoints)));
    EXPECT_EQ(elementCount(hEntry), 3u);
}

TEST_F(HDRControlList, OccupiedIndexThrowsAndLeavesNoList)
{
    addProp(m_hCamera, "Occupied", 1, 22);
    const HOBJ hNext = nextListHandle();
    EXPECT_THROW(create(3), Ezv);
    EXPECT_FALSE(isListValid(hNext));
}

struct HDRVisibilityCase
{
    const char* name;
    int32_t maxKneePoints;
    int32_t enable;
    int32_t mode;
    int32_t count;
    bool isModeHidden;
    bool isCountHidden;
    // Per knee point; empty without knee points.
    std::vector<bool> isKneePointHidden;
};

class HDRControlVisibility : public HDRControlList, public ::testing::WithParamInterface<HDRVisibilityCase>
{
};

TEST_P(HDRControlVisibility, ShowsWhatApplies)
{
    const HDRVisibilityCase& param = GetParam();
    const HOBJ hEntry = create(param.maxKneePoints);
    writeIntValue(entryBelow(hEntry, hdrEnable), param.enable);
    writeIntValue(entryBelow(hEntry, hdrMode), param.mode);
    if (param.maxKneePoints > 0) {
        writeIntValue(entryBelow(hEntry, hdrKneePointCount), param.count);
    }
    // Any entry of the list will do.
    EXPECT_EQ(UpdateHDRVisibility(entryBelow(hEntry, hdrKneePointCount)), 0);

    EXPECT_EQ(isInvisible(entryBelow(hEntry, hdrMode)), param.isModeHidden);
    EXPECT_EQ(isInvisible(entryBelow(hEntry, hdrKneePointCount)), param.isCountHidden);
    EXPECT_FALSE(isInvisible(entryBelow(hEntry, hdrEnable)));
    if (param.maxKneePoints < 1) {
        return;
    }
    const HOBJ hKneePoints = entryBelow(hEntry, hdrKneePoints);
    EXPECT_EQ(isInvisible(hKneePoints), param.isCountHidden);
    for (uint32_t i = 0; i < param.isKneePointHidden.size(); ++i) {
        const HOBJ hKneePoint = entryBelow(hKneePoints, i);
        EXPECT_EQ(isInvisible(hKneePoint), param.isKneePointHidden[i]) << i;
        EXPECT_EQ(isInvisible(entryBelow(hKneePoint, 0)), param.isKneePointHidden[i]) << i;
        EXPECT_EQ(isInvisible(entryBelow(hKneePoint, 1)), param.isKneePointHidden[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HDRControlVisibility,
    ::testing::Values(HDRVisibilityCase{"UserTwoOfThree", 3, 1, 100, 2, false, false, {false, false, true}},
                      HDRVisibilityCase{"UserThreeOfThree", 3, 1, 100, 3, false, false, {false, false, false}},
                      HDRVisibilityCase{"Fixed1", 3, 1, 1, 2, false, true, {true, true, true}},
                      HDRVisibilityCase{"OffInUserMode", 3, 0, 100, 2, true, true, {true, true, true}},
                      HDRVisibilityCase{"NoKneePointsUser", 0, 1, 100, 0, false, false, {}},
                      HDRVisibilityCase{"NoKneePointsOff", 0, 0, 100, 0, true, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Hiding first and showing again reaches every knee point.
TEST_F(HDRControlList, ShowsKneePointsAgainWhenTheCountGrows)
{
    const HOBJ hEntry = create(3);
    writeIntValue(entryBelow(hEntry, hdrEnable), 1);
    writeIntValue(entryBelow(hEntry, hdrMode), 100);
    UpdateHDRVisibility(entryBelow(hEntry, hdrEnable));
    const HOBJ hKneePoints = entryBelow(hEntry, hdrKneePoints);
    EXPECT_TRUE(isInvisible(entryBelow(hKneePoints, 2)));
    writeIntValue(entryBelow(hEntry, hdrKneePointCount), 3);
    UpdateHDRVisibility(entryBelow(hEntry, hdrEnable));
    EXPECT_FALSE(isInvisible(entryBelow(entryBelow(hKneePoints, 2), 0)));
}

} // namespace
} // namespace zv::test
