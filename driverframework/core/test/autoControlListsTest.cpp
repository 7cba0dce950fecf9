/*
 * Checks how the auto control entries are built below a camera settings tree and how later updates
 * change them. The fixture's create() runs CreateAutoControlLists, and the handles it returns lead
 * to the mode properties and the hidden parameter list. Limit tests set the camera's gain and
 * exposure first and then call UpdateAutoControlLimitEntries; visibility tests write the speed and
 * AOI mode first and then call UpdateAutoControlVisibility. Negative value indices reach a
 * property's limits: -1 the maximum, -2 the minimum, -3 the step.
 */
#include "driverframework/autoControlLists.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "cameraSettingsTestTree.h"

namespace zv::test {
namespace {

using Translations = std::vector<std::pair<std::string, int32_t>>;

class AutoControlLists : public CCameraSettingsTreeTest
{
protected:
    // The numbers are entry positions below the camera settings: 5 for the parameter list, 2 for
    // the mode, 4 for gain, 3 for exposure. Gain is passed before exposure although its entry lies
    // behind, so swapping the last two numbers would exchange the two On/Off properties.
    AutoControlHandles create() { return CreateAutoControlLists(CComponentAccessor(m_hCamera), 5, 2, 4, 3, m_hAoi); }
};

TEST_F(AutoControlLists, PlacesTheModePropertiesInTheCameraSettings)
{
    const AutoControlHandles handles = create();
    struct Mode
    {
        HOBJ hProp;
        uint32_t index;
        const char* pName;
        Translations translations;
        uint32_t representation;
        const char* pDocStart;
    };
    const Mode modes[] = {
        {handles.hAutoControlMode,
         2,
         "AutoControlMode",
         {{"Standard", 0}},
         crUndefined,
         "An enumerated integer property defining the auto control mode the device is operated in.\nThis property "},
        {handles.hAutoExposeControl,
         3,
         "AutoExposeControl",
         {{"Off", 0}, {"On", 1}},
         crBoolean,
         "An enumerated integer property, which represents the current mode the AEC (A utomatic E xpose C ontrol) is "
         "operated in.\nThe values used"},
        {handles.hAutoGainControl,
         4,
         "AutoGainControl",
         {{"Off", 0}, {"On", 1}},
         crBoolean,
         "An enumerated integer property, which represents the current mode the AGC (A utomatic G ain C ontrol) is "
         "operated in.\nThe values used"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.pName);
        EXPECT_EQ(mode.hProp, entryBelow(m_hCamera, mode.index));
        EXPECT_EQ(nameOf(mode.hProp), mode.pName);
        EXPECT_EQ(readIntValue(mode.hProp), 0);
        // The mask keeps the low eight flag bits, so higher flags may differ without failing the
        // check. Within the mask, exactly read access, write access and fixed size must be set.
        EXPECT_EQ(componentFlags(mode.hProp) & 0xFF, cfReadAccess | cfWriteAccess | cfFixedSize);
        EXPECT_EQ(dictionaryOf(mode.hProp), mode.translations);
        EXPECT_EQ(queryParam(mode.hProp, pidRepresentation).value.uintRep, mode.representation);
        // With start position 0, rfind can match only at the beginning, so 0 means the doc string
        // starts with the expected text. What follows that text is not compared.
        EXPECT_EQ(CComponentAccessor(mode.hProp).getStringParam(pidDocString).rfind(mode.pDocStart, 0), 0u);
    }
}

TEST_F(AutoControlLists, BuildsTheHiddenParameterListWithItsDefaults)
{
    const AutoControlHandles handles = create();
    // The rest of the test reads below this list, so a wrong handle ends the test here instead of
    // causing a row of follow-up failures.
    ASSERT_EQ(handles.hParameters, entryBelow(m_hCamera, 5));
    EXPECT_EQ(nameOf(handles.hParameters), "AutoControlParameters");
    EXPECT_TRUE(isInvisible(handles.hParameters));
    EXPECT_EQ(CComponentAccessor(handles.hParameters).getStringParam(pidDocString),
              "Provides access to the control parameters for AGC and AEC.");

    const char* const names[] = {"AoiMode",
                                 "Aoi",
                                 "DesiredAverageGreyValue",
                                 "ControllerSpeed",
                                 "ControllerDelay_Images",
                                 "ControllerParameter",
                                 "GainLowerLimit_dB",
                                 "GainUpperLimit_dB",
                                 "ExposeLowerLimit_us",
                                 "ExposeUpperLimit_us"};
    // The position in names is the entry index, so reordering the entries of the list breaks this
    // loop even if no entry is lost.
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(nameOf(entryBelow(handles.hParameters, i)), names[i]) << i;
    }
    EXPECT_EQ(handles.hAoiMode, entryBelow(handles.hParameters, acpAoiMode));
    EXPECT_EQ(handles.hControllerSpeed, entryBelow(handles.hParameters, acpControllerSpeed));

    EXPECT_EQ(readIntValue(handles.hAoiMode), acamCentered);
    EXPECT_EQ(dictionaryOf(handles.hAoiMode), (Translations{{"Centered", 0}, {"Full", 1}, {"User", 2}}));
    const HOBJ hGrey = entryBelow(handles.hParameters, acpDesiredAverageGreyValue);
    EXPECT_EQ(readIntValue(hGrey), 128);
    EXPECT_EQ(readIntValue(hGrey, -1), 255);
    EXPECT_EQ(readIntValue(hGrey, -2), 0);
    EXPECT_EQ(readIntValue(hGrey, -3), 1);
    EXPECT_EQ(readIntValue(handles.hControllerSpeed), acsFast);
    EXPECT_EQ(readIntValue(handles.hControllerSpeed, -4), acsFast);
    EXPECT_NE(componentFlags(handles.hControllerSpeed) & cfAlwaysForceClone, 0u);
    EXPECT_EQ(dictionaryOf(handles.hControllerSpeed),
              (Translations{{"Slow", 0}, {"Medium", 1}, {"Fast", 2}, {"User", 3}}));
    const HOBJ hDelay = entryBelow(handles.hParameters, acpControllerDelay);
    EXPECT_EQ(readIntValue(hDelay), 1);
    EXPECT_EQ(readIntValue(hDelay, -1), 10000000);

    const HOBJ hController = entryBelow(handles.hParameters, acpControllerParameter);
    struct ControllerEntry
    {
        const char* pName;
        double value;
        double maximum;
        double minimum;
        double step;
    };
    const ControllerEntry entries[] = {{"ControllerGain", 0.5, 100.0, 0.0, 0.001},
                                       {"IntegralTime_ms", 850.0, 1000000.0, 0.0001, 0.0001},
                                       {"DerivativeTime_ms", 0.0, 10000.0, 0.0, 0.0001}};
    // The doubles are compared exactly, so the stored numbers must equal the table's literals
    // without rounding. IntegralTime_ms is the one entry whose minimum lies above zero, at 0.0001.
    for (uint32_t i = 0; i < 3; ++i) {
        const HOBJ hEntry = entryBelow(hController, i);
        EXPECT_EQ(nameOf(hEntry), entries[i].pName);
        EXPECT_EQ(readDoubleValue(hEntry), entries[i].value);
        EXPECT_EQ(readDoubleValue(hEntry, -1), entries[i].maximum);
        EXPECT_EQ(readDoubleValue(hEntry, -2), entries[i].minimum);
        EXPECT_EQ(readDoubleValue(hEntry, -3), entries[i].step);
    }

    // "Aoi" is derived from the AOI list the caller passes: its four values follow the source.
    const HOBJ hAoi = entryBelow(handles.hParameters, acpAoi);
    // The write goes to the source list and the read to the derived one. A plain copy made by
    // create() would still show the old number instead of 321.
    writeIntValue(entryBelow(m_hAoi, 2), 321);
    EXPECT_EQ(readIntValue(entryBelow(hAoi, 2)), 321);
    EXPECT_EQ(nameOf(entryBelow(hAoi, 3)), "H");
}

TEST_F(AutoControlLists, OccupiedIndexThrowsAndLeavesNoList)
{
    // Position 5 is where create() wants to put the parameter list, so this property forces the
    // collision.
    addProp(m_hCamera, "Occupied", 1, 5);
    // Taken after the property is added and before create() runs: it is the handle a newly made
    // list would get. If it is still invalid after the exception, no half-built list was left
    // behind.
    const HOBJ hNext = nextListHandle();
    EXPECT_THROW(create(), Ezv);
    EXPECT_FALSE(isListValid(hNext));
}

// One camera and what the lower exposure limit must become for it. The other expectations are
// taken from the camera values in the test body.
struct LimitCase
{
    const char* name;
    CameraLimits camera;
    int32_t lowerMinimum;
    int32_t lowerValue;
    int32_t lowerStep;
};

// Adds WithParamInterface instead of deriving from TestWithParam, because the fixture already
// brings in the ::testing::Test base and a second one would make it ambiguous.
class AutoControlLimits : public AutoControlLists, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(AutoControlLimits, FollowTheCamera)
{
    const LimitCase& param = GetParam();
    setCameraLimits(param.camera);
    const AutoControlHandles handles = create();
    // The new entries get the camera's ranges only here, so the camera limits must be in place
    // before this call.
    UpdateAutoControlLimitEntries(handles.hParameters, m_hGain, m_hExposure);

    const HOBJ hGainLower = entryBelow(handles.hParameters, acpGainLowerLimit);
    // The lower gain limit starts at 0 dB and not at the camera's minimum: in the case FineStep
    // the minimum is -3.0, yet the value stays 0.0.
    EXPECT_EQ(readDoubleValue(hGainLower), 0.0);
    EXPECT_EQ(readDoubleValue(hGainLower, -2), param.camera.gainMinimum);
    EXPECT_EQ(readDoubleValue(hGainLower, -1), param.camera.gainMaximum);
    const HOBJ hGainUpper = entryBelow(handles.hParameters, acpGainUpperLimit);
    EXPECT_EQ(readDoubleValue(hGainUpper), param.camera.gainMaximum);
    // The camera's gain defines no step: the copy falls back to 1.0.
    EXPECT_EQ(readDoubleValue(hGainUpper, -3), 1.0);

    const HOBJ hLower = entryBelow(handles.hParameters, acpExposeLowerLimit);
    EXPECT_EQ(readIntValue(hLower), param.lowerValue);
    EXPECT_EQ(readIntValue(hLower, -2), param.lowerMinimum);
    EXPECT_EQ(readIntValue(hLower, -1), param.camera.exposureMaximum);
    EXPECT_EQ(readIntValue(hLower, -3), param.lowerStep);
    const HOBJ hUpper = entryBelow(handles.hParameters, acpExposeUpperLimit);
    // The upper exposure limit starts at the camera's current exposure, while its range still
    // reaches up to the camera's maximum.
    EXPECT_EQ(readIntValue(hUpper), readIntValue(m_hExposure));
    EXPECT_EQ(readIntValue(hUpper, -2), param.camera.exposureMinimum);
    EXPECT_EQ(readIntValue(hUpper, -1), param.camera.exposureMaximum);
}

// With steps 1 and 24 the lower exposure limit takes over the camera's minimum, and a minimum of 0
// gives the value 1. With steps 25 and 50 its minimum is 750 instead, and its value is the larger
// of 750 and the camera's minimum: 10 gives 750, 1000 gives 1000.
INSTANTIATE_TEST_SUITE_P(
    Cameras, AutoControlLimits,
    ::testing::Values(LimitCase{"FineStep", {-3.0, 24.0, 6.0, 10, 1000000, 1, 5000}, 10, 10, 1},
                      LimitCase{"FineStepAt24", {0.0, 12.0, 0.0, 30, 500000, 24, 4800}, 30, 30, 24},
                      LimitCase{"MinimumZeroBecomesOne", {0.0, 12.0, 0.0, 0, 500000, 1, 4800}, 0, 1, 1},
                      LimitCase{"CoarseStepSmallMinimum", {0.0, 12.0, 0.0, 10, 2000000, 25, 5000}, 750, 750, 25},
                      LimitCase{"CoarseStepLargeMinimum", {0.0, 12.0, 0.0, 1000, 2000000, 50, 5000}, 750, 1000, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoControlLists, CopiesFallBackForUndefinedLimits)
{
    const HOBJ hIntSource = addProp(m_hTest, "IntSource", 1);
    writeIntValue(hIntSource, 77);
    const HOBJ hIntDestination = addProp(m_hTest, "IntDestination", 1);
    // The source has a value but no limits. The destination must then get the full int32 range and
    // step 1, so that the missing limits do not restrict it.
    CopyIntPropertyRange(hIntSource, hIntDestination, 0);
    EXPECT_EQ(readIntValue(hIntDestination), 77);
    EXPECT_EQ(readIntValue(hIntDestination, -1), INT32_MAX);
    EXPECT_EQ(readIntValue(hIntDestination, -2), INT32_MIN);
    EXPECT_EQ(readIntValue(hIntDestination, -3), 1);

    const HOBJ hDoubleSource = addProp(m_hTest, "DoubleSource", 2);
    writeDoubleValue(hDoubleSource, 2.5);
    // Only the step is defined here, which shows that limits fall back one by one: 0.25 is copied
    // while maximum and minimum take their fallbacks.
    writeDoubleValue(hDoubleSource, 0.25, -3);
    const HOBJ hDoubleDestination = addProp(m_hTest, "DoubleDestination", 2);
    CopyDoublePropertyRange(hDoubleSource, hDoubleDestination, 0);
    EXPECT_EQ(readDoubleValue(hDoubleDestination), 2.5);
    EXPECT_EQ(readDoubleValue(hDoubleDestination, -1), DBL_MAX);
    // The fallback is -DBL_MAX, since DBL_MIN is the smallest positive normal double and would
    // shut out zero and negative values.
    EXPECT_EQ(readDoubleValue(hDoubleDestination, -2), -DBL_MAX);
    EXPECT_EQ(readDoubleValue(hDoubleDestination, -3), 0.25);
}

// The two entry flags are expected with the control switched on, even in the row where isControlOn
// is false, because the test switches it on before reading them.
struct AutoControlVisibilityCase
{
    const char* name;
    bool isControlOn;
    int32_t speed;
    int32_t aoiMode;
    bool isParametersHidden;
    bool isControllerParameterHidden;
    bool isAoiHidden;
};

class AutoControlVisibility : public AutoControlLists, public ::testing::WithParamInterface<AutoControlVisibilityCase>
{
};

TEST_P(AutoControlVisibility, ShowsWhatApplies)
{
    const AutoControlVisibilityCase& param = GetParam();
    const AutoControlHandles handles = create();
    // Start from the opposite of every expectation.
    for (uint32_t i = 0; i < 10; ++i) {
        // Hiding the entries first makes the later checks meaningful: an entry that reads as
        // visible must have been shown by UpdateAutoControlVisibility and cannot merely have kept
        // its initial state.
        CComponentAccessor entry(entryBelow(handles.hParameters, i));
        ASSERT_EQ(zvCompSetParam(
                      entry.hObj(), pidFlags,
                      std::vector<ParamRecord>{{prtInt, {.intRep = 1}}, {prtFlags, {.uintRep = cfInvisible}}}.data(), 2,
                      1),
                  0);
    }
    // Speed and AOI mode are not arguments of UpdateAutoControlVisibility, which gets only the
    // list and the on/off state. They must therefore be in the list before the call.
    writeIntValue(handles.hControllerSpeed, param.speed);
    writeIntValue(handles.hAoiMode, param.aoiMode);
    UpdateAutoControlVisibility(handles.hParameters, param.isControlOn);

    // This has to be checked before the second update, which passes true and so shows the list
    // again.
    EXPECT_EQ(isInvisible(handles.hParameters), param.isParametersHidden);
    // Entries of a hidden list read as hidden whatever their own flag.
    UpdateAutoControlVisibility(handles.hParameters, true);
    EXPECT_EQ(isInvisible(entryBelow(handles.hParameters, acpControllerParameter)), param.isControllerParameterHidden);
    EXPECT_EQ(isInvisible(entryBelow(handles.hParameters, acpAoi)), param.isAoiHidden);
    // Left out are 1 (Aoi) and 5 (ControllerParameter), which depend on the case, and 2
    // (DesiredAverageGreyValue), which the update does not touch.
    for (const uint32_t shown : {0u, 3u, 4u, 6u, 7u, 8u, 9u}) {
        EXPECT_FALSE(isInvisible(entryBelow(handles.hParameters, shown))) << shown;
    }
    // "DesiredAverageGreyValue" is left as it was.
    EXPECT_TRUE(isInvisible(entryBelow(handles.hParameters, acpDesiredAverageGreyValue)));
}

// The controller parameters appear only with acsUser and the AOI only with acamUser. Each of the
// last two rows sets one of them, so a mix-up of the two conditions would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoControlVisibility,
    ::testing::Values(AutoControlVisibilityCase{"Off", false, acsFast, acamCentered, true, true, true},
                      AutoControlVisibilityCase{"OnFast", true, acsFast, acamCentered, false, true, true},
                      AutoControlVisibilityCase{"OnUserSpeed", true, acsUser, acamFull, false, false, true},
                      AutoControlVisibilityCase{"OnUserAoi", true, acsSlow, acamUser, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoControlLists, MissingUserSpeedIsAddedOnce)
{
    const AutoControlHandles handles = create();
    // Recreates a dictionary without the "User" speed, so the first call below has something to
    // add.
    ASSERT_EQ(zvPropRemoveTranslationEntry(handles.hControllerSpeed, "User", 1), 0);
    EnsureUserControllerSpeed(handles.hControllerSpeed);
    // The second call finds the entry present and must leave the dictionary alone; the comparison
    // would reveal a duplicate.
    EnsureUserControllerSpeed(handles.hControllerSpeed);
    EXPECT_EQ(dictionaryOf(handles.hControllerSpeed),
              (Translations{{"Slow", 0}, {"Medium", 1}, {"Fast", 2}, {"User", 3}}));
}

} // namespace
} // namespace zv::test
