#include "driverframework/autoControlLists.h"

#include "driverConstants.h"

#include <cfloat>
#include <climits>
#include <initializer_list>
#include <utility>

#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Value index of a property's default value.
constexpr int kLimitDefault = -4;
// Cameras whose exposure step is coarser than this many µs get a lower exposure limit of at least
// kCoarseExposureMinimum_us.
constexpr int32_t kFineExposureStepMax_us = 24;
constexpr int32_t kCoarseExposureMinimum_us = 750;

constexpr const char* kAutoControlModeDoc =
    "An enumerated integer property defining the auto control mode the device is operated in.\nThis property can be "
    "used to control the overall behaviour of the algorithms used for performing AEC (A utomatic E xpose C ontrol) or "
    "AGC (A utomatic G ain C ontrol). This could be done by the device itself thus e.g. even in the analog domain or "
    "e.g. by a software process in the driver. Each method will offer certain advantages and disadvantages and "
    "depending on the application the correct method can be selected.\nEvery device or even different models "
    "belonging to the same device family may support different auto control modes, thus it's crucial to query the "
    "valid modes for each device by reading the properties translation dictionary BEFORE trying to assign a certain "
    "value to this property.";
constexpr const char* kAutoGainControlDoc =
    "An enumerated integer property, which represents the current mode the AGC (A utomatic G ain C ontrol) is "
    "operated in.\nThe values used to capture the image, which are directly influenced by an activated AGC or AEC "
    "(e.g. the gain or the exposure time) will be returned as part of the result of the image request.";
constexpr const char* kAutoExposeControlDoc =
    "An enumerated integer property, which represents the current mode the AEC (A utomatic E xpose C ontrol) is "
    "operated in.\nThe values used to capture the image, which are directly influenced by an activated AGC or AEC "
    "(e.g. the gain or the exposure time) will be returned as part of the result of the image request.";

using Dictionary = std::initializer_list<std::pair<const char*, int64_t>>;

HOBJ registerInt(HOBJ hList, const char* pName, uint32_t flags, uint32_t index, Dictionary dictionary)
{
    const HOBJ hProp = registerProp(hList, pName, kTypeInt32, flags, index, "");
    for (const auto& [pText, value] : dictionary) {
        addTranslation(hProp, pText, value);
    }
    return hProp;
}

void writeIntLimits(HOBJ hProp, int32_t minimum, int32_t maximum, int32_t step)
{
    writeInt32(hProp, minimum, kLimitMinimum);
    writeInt32(hProp, maximum, kLimitMaximum);
    writeInt32(hProp, step, kLimitStepWidth);
}

void writeDoubleLimits(HOBJ hProp, double minimum, double maximum, double step)
{
    writeDouble(hProp, minimum, kLimitMinimum);
    writeDouble(hProp, maximum, kLimitMaximum);
    writeDouble(hProp, step, kLimitStepWidth);
}

bool definesLimit(HOBJ hProp, int limitIndex)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = limitIndex;
    ParamRecord out{};
    check(hProp, zvCompGetParam(hProp, pidLimitDefined, &in, 1, &out, 1, kCallerFlag));
    return out.value.uintRep != 0;
}

// The list handle of a list component or list, and the entry at index in it.
HOBJ entryIn(HOBJ hListComponent, uint32_t index)
{
    return entryOf(listOf(hListComponent), index);
}

HOBJ registerModeProperty(HOBJ hList, const char* pName, uint32_t index, Dictionary dictionary, const char* pDoc,
                          bool isBoolean)
{
    const HOBJ hProp = registerInt(hList, pName, kReadWriteFixed, index, dictionary);
    writeInt32(hProp, 0);
    if (isBoolean) {
        setUIntParam(hProp, pidRepresentation, prtRepresentation, crBoolean);
    }
    setDocString(hProp, pDoc);
    return hProp;
}

// Maximum, minimum and step of hSource (fallbacks, in that order, where it defines none), then its value at
// sourceValueIndex as value 0.
template <typename T>
void copyPropertyRange(HOBJ hSource, HOBJ hDestination, int sourceValueIndex, const T (&fallbacks)[3],
                       T (*read)(HOBJ, int), void (*write)(HOBJ, T, int))
{
    const int limitIndexes[] = {kLimitMaximum, kLimitMinimum, kLimitStepWidth};
    for (int i = 0; i < 3; ++i) {
        const int limitIndex = limitIndexes[i];
        write(hDestination, definesLimit(hSource, limitIndex) ? read(hSource, limitIndex) : fallbacks[i], limitIndex);
    }
    write(hDestination, read(hSource, sourceValueIndex), 0);
}

} // namespace

AutoControlHandles CreateAutoControlLists(const CComponentAccessor& cameraSettings, uint16_t parametersIndex,
                                          uint16_t modeIndex, uint16_t gainIndex, uint16_t exposeIndex, HOBJ hAoiSource)
{
    AutoControlHandles handles{};
    const HOBJ hSettings = listOf(cameraSettings.hObj());
    handles.hParameters =
        CComponentAccessor(cameraSettings)
            .createList("AutoControlParameters", 0, cfReadAccess | cfWriteAccess | cfInvisible, parametersIndex);
    setDocString(handles.hParameters, "Provides access to the control parameters for AGC and AEC.");
    const HOBJ hParameters = listOf(handles.hParameters);

    handles.hAoiMode =
        registerInt(hParameters, "AoiMode", kReadWriteFixed, acpAoiMode, {{"Centered", 0}, {"Full", 1}, {"User", 2}});
    writeInt32(handles.hAoiMode, acamCentered);
    setDocString(handles.hAoiMode, "An enumerated integer property defining the which area of the image is used for "
                                   "the calculation of the parameters.");
    RegisterSubList(CComponentAccessor(handles.hParameters), CComponentAccessor(hAoiSource), "Aoi", acpAoi);
    const HOBJ hGrey =
        registerInt(hParameters, "DesiredAverageGreyValue", kReadWriteFixed, acpDesiredAverageGreyValue, {});
    writeIntLimits(hGrey, 0, 255, 1);
    writeInt32(hGrey, 128);
    setDocString(hGrey, "For multi-byte pixel formats, this will refer to the 8 MSBs.");
    setFlag(handles.hParameters, cfInvisible, true);

    handles.hControllerSpeed =
        registerInt(hParameters, "ControllerSpeed", kReadWriteFixed | cfAlwaysForceClone, acpControllerSpeed,
                    {{"Slow", acsSlow}, {"Medium", acsMedium}, {"Fast", acsFast}, {"User", acsUser}});
    writeInt32(handles.hControllerSpeed, acsFast);
    writeInt32(handles.hControllerSpeed, acsFast, kLimitDefault);
    setDocString(handles.hControllerSpeed,
                 "An enumerated integer property defining the speed the control circuit will be operated in.");
    const HOBJ hDelay = registerInt(hParameters, "ControllerDelay_Images", kReadWriteFixed, acpControllerDelay, {});
    writeIntLimits(hDelay, 0, 10000000, 1);
    writeInt32(hDelay, 1);
    setDocString(hDelay, "An integer property to influence the speed the AGC and/or AEC control circuit will react and "
                         "adapt to changes.");

    HOBJ hNewList = INVALID_ID;
    check(cameraSettings,
          zvPropListCreate(&hNewList, "ControllerParameter", 0, cfReadAccess | cfWriteAccess, kCallerFlag));
    const HOBJ hControllerEntry = CComponentAccessor::registerSubList(
        CComponentAccessor(handles.hParameters), hParameters, hNewList, "ControllerParameter", acpControllerParameter);
    const HOBJ hController = listOf(hControllerEntry);
    const HOBJ hGain = registerProp(hController, "ControllerGain", kTypeDouble, kReadWriteFixed, cpControllerGain, "");
    writeDoubleLimits(hGain, 0.0, 100.0, 0.001);
    writeDouble(hGain, 0.5);
    setDocString(hGain, "The P fraction of the controller.");
    const HOBJ hIntegral =
        registerProp(hController, "IntegralTime_ms", kTypeDouble, kReadWriteFixed, cpIntegralTime, "");
    writeDoubleLimits(hIntegral, 0.0001, 1000000.0, 0.0001);
    writeDouble(hIntegral, 850.0);
    const HOBJ hDerivative =
        registerProp(hController, "DerivativeTime_ms", kTypeDouble, kReadWriteFixed, cpDerivativeTime, "");
    writeDoubleLimits(hDerivative, 0.0, 10000.0, 0.0001);
    writeDouble(hDerivative, 0.0);

    const HOBJ hGainUpper =
        registerProp(hParameters, "GainUpperLimit_dB", kTypeDouble, kReadWriteFixed, acpGainUpperLimit, "");
    setDocString(hGainUpper, "A float property defining the upper limit for the cameras gain(in dB).");
    const HOBJ hGainLower =
        registerProp(hParameters, "GainLowerLimit_dB", kTypeDouble, kReadWriteFixed, acpGainLowerLimit, "");
    setDocString(hGainLower, "A float property defining the lower limit for the cameras gain(in dB).");
    const HOBJ hExposeUpper =
        registerProp(hParameters, "ExposeUpperLimit_us", kTypeInt32, kReadWriteFixed, acpExposeUpperLimit, "");
    setDocString(hExposeUpper, "An integer property defining the upper limit for the sensors expose time in us.");
    const HOBJ hExposeLower =
        registerProp(hParameters, "ExposeLowerLimit_us", kTypeInt32, kReadWriteFixed, acpExposeLowerLimit, "");
    setDocString(hExposeLower, "An integer property defining the lower limit for the sensors expose time in us.");

    handles.hAutoControlMode = registerModeProperty(
        hSettings, "AutoControlMode", modeIndex, {{"Standard", kSoftwareAutoControlMode}}, kAutoControlModeDoc, false);
    handles.hAutoGainControl = registerModeProperty(hSettings, "AutoGainControl", gainIndex, {{"Off", 0}, {"On", 1}},
                                                    kAutoGainControlDoc, true);
    handles.hAutoExposeControl = registerModeProperty(hSettings, "AutoExposeControl", exposeIndex,
                                                      {{"Off", 0}, {"On", 1}}, kAutoExposeControlDoc, true);
    return handles;
}

void CopyDoublePropertyRange(HOBJ hSource, HOBJ hDestination, int sourceValueIndex)
{
    copyPropertyRange(hSource, hDestination, sourceValueIndex, {DBL_MAX, -DBL_MAX, 1.0}, readDouble, writeDouble);
}

void CopyIntPropertyRange(HOBJ hSource, HOBJ hDestination, int sourceValueIndex)
{
    copyPropertyRange(hSource, hDestination, sourceValueIndex, {INT32_MAX, INT32_MIN, 1}, readInt32, writeInt32);
}

void UpdateAutoControlLimitEntries(HOBJ hParameters, HOBJ hGain, HOBJ hExposure)
{
    const HOBJ hGainLower = entryIn(hParameters, acpGainLowerLimit);
    CopyDoublePropertyRange(hGain, hGainLower, kLimitMinimum);
    writeDouble(hGainLower, 0.0);
    CopyDoublePropertyRange(hGain, entryIn(hParameters, acpGainUpperLimit), kLimitMaximum);

    const HOBJ hExposeLower = entryIn(hParameters, acpExposeLowerLimit);
    const bool hasStep = definesLimit(hExposure, kLimitStepWidth);
    const int32_t step = hasStep ? readInt32(hExposure, kLimitStepWidth) : 0;
    const bool hasMinimum = definesLimit(hExposure, kLimitMinimum);
    const int32_t minimum = hasMinimum ? readInt32(hExposure, kLimitMinimum) : 0;
    if (!hasStep || step <= kFineExposureStepMax_us) {
        CopyIntPropertyRange(hExposure, hExposeLower, 0);
        writeInt32(hExposeLower, hasMinimum && minimum >= 1 ? minimum : 1);
    } else {
        const int32_t lowest = hasMinimum ? minimum : kCoarseExposureMinimum_us;
        const bool hasMaximum = definesLimit(hExposure, kLimitMaximum);
        writeInt32(hExposeLower, hasMaximum ? readInt32(hExposure, kLimitMaximum) : INT32_MAX, kLimitMaximum);
        writeInt32(hExposeLower, kCoarseExposureMinimum_us, kLimitMinimum);
        writeInt32(hExposeLower, step, kLimitStepWidth);
        writeInt32(hExposeLower, lowest > kCoarseExposureMinimum_us ? lowest : kCoarseExposureMinimum_us);
    }
    CopyIntPropertyRange(hExposure, entryIn(hParameters, acpExposeUpperLimit), 0);
}

void UpdateAutoControlVisibility(HOBJ hParameters, bool isControlOn)
{
    setFlag(hParameters, cfInvisible, !isControlOn);
    const HOBJ hList = listOf(hParameters);
    const bool isUserSpeed = readInt32(entryOf(hList, acpControllerSpeed)) == acsUser;
    const bool isUserAoi = readInt32(entryOf(hList, acpAoiMode)) == acamUser;
    const std::pair<uint16_t, bool> shown[] = {
        {acpControllerSpeed, true},  {acpControllerDelay, true}, {acpControllerParameter, isUserSpeed},
        {acpGainLowerLimit, true},   {acpGainUpperLimit, true},  {acpExposeLowerLimit, true},
        {acpExposeUpperLimit, true}, {acpAoiMode, true},         {acpAoi, isUserAoi}};
    for (const auto& [index, isShown] : shown) {
        setFlag(entryOf(hList, index), cfInvisible, !isShown);
    }
}

void EnsureUserControllerSpeed(HOBJ hControllerSpeed)
{
    ZvValSlot slot{};
    slot.intVal = acsUser;
    const ZvValBufferView view{kTypeInt32, 1, &slot};
    if (zvPropValidateVal(hControllerSpeed, &view, 0, 1, nullptr, 0, kCallerFlag) != 0) {
        addTranslation(hControllerSpeed, "User", acsUser);
    }
}

} // namespace zv
