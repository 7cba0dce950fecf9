/*
 * Controls gain and exposure in software from the measured image brightness, and sets up the HDR
 * property list of a camera. CreateAutoControlParameterList has to run first, because it stores
 * the entry indexes and handles the other auto control methods work with. For a request,
 * ConfigureAutoController copies the settings into the request's data, then ApplyAutoControl
 * measures the image and moves m_values. UpdateAutoControlState exchanges m_values with the
 * camera's gain and exposure properties when a switch changes. Controller and m_values belong to
 * the object, so successive requests continue from the same state.
 */
#include "driverframework/CCameraDeviceFuncObj.h"

#include "driverConstants.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/autoControlLists.h"
#include "driverframework/hdrControlList.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr int32_t kCallbackKindChanged = 0;
// Value of the gain and exposure switches that means on; m_agcSeen and m_aecSeen are compared with
// it too.
constexpr int32_t kOn = 1;
// The desired grey value of the lists refers to the 8 most significant bits.
constexpr int kDesiredGreyValueBits = 8;
// Brightness counts as right within this band around a factor of 1.
constexpr double kSteadyFactorLow = 0.95;
// Both bounds are exclusive: a factor of exactly 1.05 gets an ordinary gain or exposure step.
constexpr double kSteadyFactorHigh = 1.05;
// Gain above this is traded for exposure while the brightness is right.
constexpr double kShiftGainThreshold_dB = 3.0;

// One row of kSpeedParameters. The rows are filled by position, so the order of the fields must
// match the braces there.
struct ControllerParameters
{
    double gain;
    double integralTime;
    double derivativeTime;
};

// Parameters of the speeds "Slow", "Medium" and "Fast".
constexpr ControllerParameters kSpeedParameters[] = {{0.05, 6000.0, 0.0}, {0.5, 3200.0, 0.0}, {1.0, 850.0, 0.0}};

// Plain function the property tree can call. It takes the handle of the changed property from the
// first caller record and lets ObjectHandlerCall forward it to the object behind the user records.
// Without a caller record, INVALID_ID is forwarded.
int cameraDeviceHDRPropChangedStub(HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords, size_t userRecordCount,
                                   ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    const int hChanged = callerRecordCount > 0 ? pCallerRecords[0].value.intRep : INVALID_ID;
    return ObjectHandlerCall(&CCameraDeviceFuncObj::OnHDRPropertyChanged, hChanged, pUserRecords, userRecordCount);
}

} // namespace

CCameraDeviceFuncObj::CCameraDeviceFuncObj(CDriver* pDriver)
    : CDeviceFuncObj(pDriver), m_pAutoController(std::make_unique<CAutoController>())
{
}

CCameraDeviceFuncObj::~CCameraDeviceFuncObj() = default;

// Changes nothing here; the 0 becomes the result of CreateAutoControlParameterList.
int CCameraDeviceFuncObj::UpdateAutoControlAccess(HOBJ /*hAutoControlMode*/, HOBJ /*hAutoGainControl*/,
                                                  HOBJ /*hAutoExposeControl*/)
{
    return 0;
}

// RegisterHDRFeatures calls this after the list exists and before its change callbacks are
// registered, so a change made at this point does not yet reach OnHDRPropertyChanged through them.
void CCameraDeviceFuncObj::SetupDeviceHDRFeatures(HOBJ /*hHDRControl*/) {}

// Leaves both flags untouched, so a caller that reads them has to initialise them first.
int CCameraDeviceFuncObj::UpdateDeviceAutoControlState(HOBJ /*hCameraSettings*/, HOBJ /*hGain*/, bool* /*pIsAGCOn*/,
                                                       HOBJ /*hExposure*/, bool* /*pIsAECOn*/)
{
    return 0;
}

// Any mode other than the software one counts as device control. hCameraSettings is the first
// entry of the list, not the entry that holds the list.
bool CCameraDeviceFuncObj::IsDeviceAutoControlSelected(HOBJ hCameraSettings)
{
    return readInt32(entryOf(hCameraSettings, m_autoControlModeIndex)) != kSoftwareAutoControlMode;
}

const ILogMsgWriter& CCameraDeviceFuncObj::GetLogWriter() const
{
    return GetDriver()->GetLogWriter();
}

int CCameraDeviceFuncObj::CreateAutoControlParameterList(uint16_t parametersIndex, uint16_t modeIndex,
                                                         uint16_t gainIndex, uint16_t exposeIndex, HOBJ hAoiSource)
{
    const AutoControlHandles handles =
        CreateAutoControlLists(m_cameraSettings, parametersIndex, modeIndex, gainIndex, exposeIndex, hAoiSource);
    m_aoiMode.setHObj(handles.hAoiMode);
    m_controllerSpeed.setHObj(handles.hControllerSpeed);
    m_autoControlMode.setHObj(handles.hAutoControlMode);
    m_autoGainControl.setHObj(handles.hAutoGainControl);
    m_autoExposeControl.setHObj(handles.hAutoExposeControl);
    // The handles refer to the list behind m_cameraSettings; the indexes also find the matching
    // entries in a request's own settings. Both are stored before UpdateAutoControlAccess runs.
    m_parametersIndex = parametersIndex;
    m_autoControlModeIndex = modeIndex;
    m_autoGainControlIndex = gainIndex;
    m_autoExposeControlIndex = exposeIndex;
    return UpdateAutoControlAccess(m_autoControlMode.hObj(), m_autoGainControl.hObj(), m_autoExposeControl.hObj());
}

void CCameraDeviceFuncObj::UpdateAutoControlLimits(HOBJ hCameraSettings, HOBJ hGain, HOBJ hExposure)
{
    UpdateAutoControlLimitEntries(boundEntry(hCameraSettings, m_parametersIndex), hGain, hExposure);
}

// Needs the handles from CreateAutoControlParameterList. Limits, grey value, delay and the AOI
// numbers are not registered here, so changing them does not call hMethod through this
// registration.
void CCameraDeviceFuncObj::RegisterFeatureChangedCallback(HOBJ hMethod)
{
    for (const CComponentAccessor& property :
         {m_autoControlMode, m_autoGainControl, m_autoExposeControl, m_aoiMode, m_controllerSpeed}) {
        check(property, zvCompRegisterCallback(property.hObj(), hMethod, kCallbackKindChanged, kCallerFlag));
    }
}

HOBJ CCameraDeviceFuncObj::requestCameraSettingsList(const CProcHead& head) const
{
    // The index part of the m_cameraSettings handle is the list's position within a setting.
    // Applied to the setting of this request, it gives the request's list instead of the one the
    // handle belongs to.
    return firstEntryOf(boundEntry(head.GetSettingFirstEntry(), m_cameraSettings.hObj() & kIndexMask));
}

HOBJ CCameraDeviceFuncObj::requestParameters(const CProcHead& head) const
{
    return firstEntryOf(boundEntry(requestCameraSettingsList(head), m_parametersIndex));
}

CCameraDeviceFuncObj::CCameraDeviceData& CCameraDeviceFuncObj::dataOf(const CProcHead& head)
{
    // A request without data and one with data of another type both end as a null pointer and
    // throw.
    auto* pData = dynamic_cast<CCameraDeviceData*>(GetData(head.GetRequestNr()));
    if (pData == nullptr) {
        throw EInternalError("CCameraDeviceFuncObj: no camera data for request " + std::to_string(head.GetRequestNr()));
    }
    return *pData;
}

int CCameraDeviceFuncObj::ConfigureAutoController(CProcHead& head, TImageBufferPixelFormat pixelFormat)
{
    CCameraDeviceData& data = dataOf(head);
    const HOBJ hSettings = requestCameraSettingsList(head);
    // Copied per request, so that a later change of the user's settings does not alter these
    // values for a request already configured.
    data.m_autoControlMode = readInt32(entryOf(hSettings, m_autoControlModeIndex));
    data.m_autoGainControl = readInt32(entryOf(hSettings, m_autoGainControlIndex));
    data.m_autoExposeControl = readInt32(entryOf(hSettings, m_autoExposeControlIndex));

    const HOBJ hParameters = requestParameters(head);
    const int64_t desired = readInt32(entryOf(hParameters, acpDesiredAverageGreyValue));
    // Scales the 8-bit grey value to the channel depth: at 12 bits the shift is 4, so a desired 50
    // becomes 50 × 16 = 800. Depths of 8 bits or fewer give shift 0 and leave the value as it is.
    // The product is formed in 64 bits to keep a large setting from overflowing.
    const int shift = std::max(GetChannelBitDepth(pixelFormat) - kDesiredGreyValueBits, 0);
    data.m_desiredGreyValue = static_cast<double>(desired * (int64_t{1} << shift));
    const HOBJ hController = firstEntryOf(entryOf(hParameters, acpControllerParameter));
    data.m_controllerGain = readDouble(entryOf(hController, cpControllerGain));
    data.m_integralTime = readDouble(entryOf(hController, cpIntegralTime));
    data.m_derivativeTime = readDouble(entryOf(hController, cpDerivativeTime));
    data.m_aoiMode = readInt32(entryOf(hParameters, acpAoiMode));
    data.m_controllerDelay = readInt32(entryOf(hParameters, acpControllerDelay));
    data.m_controllerSpeed = readInt32(entryOf(hParameters, acpControllerSpeed));
    const HOBJ hAoi = firstEntryOf(entryOf(hParameters, acpAoi));
    // The AOI entries are addressed by position: start x, start y, width, height.
    data.m_aoiStartX = readInt32(entryOf(hAoi, 0));
    data.m_aoiStartY = readInt32(entryOf(hAoi, 1));
    data.m_aoiWidth = readInt32(entryOf(hAoi, 2));
    data.m_aoiHeight = readInt32(entryOf(hAoi, 3));
    return 0;
}

// Returns the factor by which the brightness should change: above 1 for a dark image, below 1 for
// a bright one. ConfigureAutoController must have filled the request's data; if there is none,
// dataOf throws outside the try block and the exception reaches the caller.
double CCameraDeviceFuncObj::GetAutoControllerValue(CProcHead& head)
{
    const HOBJ hParameters = requestParameters(head);
    const CCameraDeviceData& data = dataOf(head);
    CAutoController& controller = *m_pAutoController;
    const int32_t speed = readInt32(entryOf(hParameters, acpControllerSpeed));
    // The speed is used as the index into kSpeedParameters, so the enumerators from acsSlow to
    // acsFast must keep the order of the table. A value that is neither in this range nor acsUser
    // leaves the controller with its previous parameters.
    if (speed >= acsSlow && speed <= acsFast) {
        const ControllerParameters& parameters = kSpeedParameters[speed];
        controller.SetControllerGain(parameters.gain);
        controller.SetIntegralTime(parameters.integralTime);
        controller.SetDerivativeTime(parameters.derivativeTime);
    } else if (speed == acsUser) {
        controller.SetControllerGain(data.m_controllerGain);
        controller.SetIntegralTime(data.m_integralTime);
        controller.SetDerivativeTime(data.m_derivativeTime);
    }
    controller.SetSetpoint(data.m_desiredGreyValue);

    CImageLayout2D* pLayout = head.GetCurrentLayout();
    // Guards the size queries; Calculate itself rejects a null layout by throwing.
    if (pLayout != nullptr) {
        const uint32_t width = pLayout->GetWidth();
        const uint32_t height = pLayout->GetHeight();
        switch (data.m_aoiMode) {
        case acamCentered:
            // A quarter of each dimension around the middle. For 640 × 480 the start is 320 - 80 =
            // 240 and 240 - 60 = 180, the size 160 × 120.
            controller.SetAoi(static_cast<int32_t>((width >> 1) - (width >> 3)),
                              static_cast<int32_t>((height >> 1) - (height >> 3)), static_cast<int32_t>(width >> 2),
                              static_cast<int32_t>(height >> 2));
            break;
        case acamFull:
            controller.SetAoi(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
            break;
        case acamUser:
            // Passed on as entered; Calculate fits it to the image. In an image 640 wide, start
            // 600 with width 100 moves to start 540, and a width of 800 becomes the full 640 from
            // 0.
            controller.SetAoi(data.m_aoiStartX, data.m_aoiStartY, data.m_aoiWidth, data.m_aoiHeight);
            break;
        default:
            // An unknown mode keeps the AOI of the previous measurement.
            break;
        }
    }
    try {
        return controller.Calculate(pLayout);
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: Failed to calculate AGC/AEC parameters: %s(%d)\n", "GetAutoControllerValue",
                                  error.getErrorString().c_str(), error.getErrorCode());
        // No measurement: keep gain and exposure.
        return 1.0;
    }
}

void CCameraDeviceFuncObj::ApplyAutoControl(CProcHead& head, int32_t extraDelay)
{
    const HOBJ hSettings = requestCameraSettingsList(head);
    if (IsDeviceAutoControlSelected(hSettings)) {
        return;
    }
    const CCameraDeviceData& data = dataOf(head);
    CAutoController& controller = *m_pAutoController;
    // Read before the increment, so the first image is judged by the counter's start value. Images
    // skipped by the delay still advance the counter, those under device control do not. With a
    // delay of 2 and an extraDelay of 1, every third image is controlled.
    const uint32_t imageCounter = controller.GetImageCounter();
    controller.IncrementImageCounter();
    if (!IsControlledImage(imageCounter, data.m_controllerDelay, extraDelay)) {
        return;
    }
    const bool isAGCOn = readInt32(entryOf(hSettings, m_autoGainControlIndex)) == kOn;
    const bool isAECOn = readInt32(entryOf(hSettings, m_autoExposeControlIndex)) == kOn;
    if (isAGCOn || isAECOn) {
        // Replaces whatever an earlier exposure step left in the factor, so each correction starts
        // from a new measurement.
        m_values.factor = GetAutoControllerValue(head);
    }
    if (isAGCOn && isAECOn) {
        const int32_t exposeUpper = readInt32(entryOf(requestParameters(head), acpExposeUpperLimit));
        const double factor = m_values.factor;
        const double gain = m_values.gain_dB;
        const int32_t exposure = m_values.exposure_us;
        // The brightness is right, so gain is exchanged for exposure, provided the longer exposure
        // still fits: with an upper limit of 20000 us, 10000 us gives 19950 and is shifted, 10100
        // us gives 20149.5 and is not. 6 dB is a factor of 10^(6/20), about 1.995, so the
        // brightness stays nearly the same.
        if (factor > kSteadyFactorLow && factor < kSteadyFactorHigh && gain > kShiftGainThreshold_dB &&
            std::min(exposeUpper, exposure) * kShiftExposureFactor < exposeUpper) {
            ShiftGainToExposure(head);
        } else if (factor <= 1.0) {
            // Too bright: gain is lowered before exposure. A factor of 0.5 takes 12 dB to about
            // 5.98 dB if the limits allow it.
            if (gain > 0.0) {
                ApplyAutoGain(head);
            }
            // gain is the value from before the step above, so a gain that has just reached 0 dB
            // leaves the exposure to the next controlled image.
            if (gain == 0.0) {
                ApplyAutoExposure(head);
            }
        } else if (exposeUpper <= exposure) {
            // Too dark with the exposure used up: gain takes over.
            ApplyAutoGain(head);
        } else {
            // Too dark with exposure left. At 15000 us, a factor of 2 and a limit of 20000 us, the
            // exposure goes to 20000 and a factor of 1.5 remains; gain follows at the next
            // controlled image, after a new measurement.
            ApplyAutoExposure(head);
        }
    } else if (isAGCOn) {
        ApplyAutoGain(head);
    } else if (isAECOn) {
        ApplyAutoExposure(head);
    }
}

AutoControlLimits CCameraDeviceFuncObj::readLimits(HOBJ hParameters) const
{
    // Filled by position. Swapping two limits of the same type would still compile, so keep the
    // order of AutoControlLimits.
    return {readDouble(entryOf(hParameters, acpGainLowerLimit)), readDouble(entryOf(hParameters, acpGainUpperLimit)),
            readInt32(entryOf(hParameters, acpExposeLowerLimit)), readInt32(entryOf(hParameters, acpExposeUpperLimit))};
}

// Reads the switches again, so each step can be called on its own. A request without a current
// layout blocks the steps and leaves m_values unchanged.
bool CCameraDeviceFuncObj::isStepEnabled(const CProcHead& head, bool needsAGC, bool needsAEC) const
{
    const HOBJ hSettings = requestCameraSettingsList(head);
    if (needsAGC && readInt32(entryOf(hSettings, m_autoGainControlIndex)) != kOn) {
        return false;
    }
    if (needsAEC && readInt32(entryOf(hSettings, m_autoExposeControlIndex)) != kOn) {
        return false;
    }
    return head.GetCurrentLayout() != nullptr;
}

// Moves m_values alone; the camera's exposure property is not written here. The same holds for the
// two steps below.
void CCameraDeviceFuncObj::ApplyAutoExposure(CProcHead& head)
{
    if (isStepEnabled(head, false, true)) {
        ApplyExposureStep(m_values, readLimits(requestParameters(head)));
    }
}

void CCameraDeviceFuncObj::ApplyAutoGain(CProcHead& head)
{
    if (isStepEnabled(head, true, false)) {
        ApplyGainStep(m_values, readLimits(requestParameters(head)));
    }
}

void CCameraDeviceFuncObj::ShiftGainToExposure(CProcHead& head)
{
    if (isStepEnabled(head, true, true)) {
        ShiftGainToExposureStep(m_values, readLimits(requestParameters(head)));
    }
}

// Acts on changes of the switches: values are transferred when a switch differs from the state
// seen last, while the flags and the visibility are updated on each call under software control.
int CCameraDeviceFuncObj::UpdateAutoControlState(HOBJ hCameraSettings, HOBJ hGain, bool* pIsAGCOn, HOBJ hExposure,
                                                 bool* pIsAECOn)
{
    if (IsDeviceAutoControlSelected(hCameraSettings)) {
        return UpdateDeviceAutoControlState(hCameraSettings, hGain, pIsAGCOn, hExposure, pIsAECOn);
    }
    const HOBJ hParametersEntry = boundEntry(hCameraSettings, m_parametersIndex);
    EnsureUserControllerSpeed(entryOf(firstEntryOf(hParametersEntry), acpControllerSpeed));

    const int32_t agc = readInt32(entryOf(hCameraSettings, m_autoGainControlIndex));
    if (agc != m_agcSeen) {
        const double cameraGain = readDouble(hGain);
        // Switching off writes the controlled gain to the camera: if control raised it to 7.5 dB
        // while the property still reads 0, the property becomes 7.5. Otherwise the camera's gain
        // becomes the controller's starting point, which avoids a jump when control is switched
        // on.
        if (m_agcSeen == kOn && cameraGain != m_values.gain_dB) {
            writeDouble(hGain, m_values.gain_dB);
        } else {
            m_values.gain_dB = cameraGain;
        }
        // Stored after the transfer, so an exception from the property access leaves the change
        // pending for the next call.
        m_agcSeen = agc;
    }
    const int32_t aec = readInt32(entryOf(hCameraSettings, m_autoExposeControlIndex));
    if (aec != m_aecSeen) {
        const int32_t cameraExposure = readInt32(hExposure);
        // Same exchange as for the gain, in whole microseconds.
        if (m_aecSeen == kOn && cameraExposure != m_values.exposure_us) {
            writeInt32(hExposure, m_values.exposure_us);
        } else {
            m_values.exposure_us = cameraExposure;
        }
        m_aecSeen = aec;
    }
    if (pIsAGCOn) {
        *pIsAGCOn = agc == kOn;
    }
    if (pIsAECOn) {
        *pIsAECOn = aec == kOn;
    }
    UpdateAutoControlVisibility(hParametersEntry, agc == kOn || aec == kOn);
    return 0;
}

// An Ezv raised during setup is logged and not passed on, so a caller does not learn of the
// failure from this method.
void CCameraDeviceFuncObj::RegisterHDRFeatures(uint16_t index, int32_t maxKneePoints, int32_t fixedModes,
                                               bool isUserModeAllowed)
{
    // Declared outside the try block because the handler needs both to decide about the clean-up.
    HOBJ hSlot = INVALID_ID;
    bool wasSlotFree = false;
    try {
        hSlot = entryOf(listOf(m_cameraSettings.hObj()), index);
        // Has to be determined before the list is created; afterwards the slot is occupied in
        // either case.
        wasSlotFree = !existsAt(hSlot);
        const HOBJ hEntry = CreateHDRControlList(m_cameraSettings, index, maxKneePoints, fixedModes, isUserModeAllowed);
        SetupDeviceHDRFeatures(hEntry);
        const HOBJ hMethod =
            registerMethod(listOf(GetDriver()->GetCallbacksList()), "CameraDeviceHDRPropChangedStub@ii",
                           cameraDeviceHDRPropChangedStub, this, 0, kAppendIndex);
        const HOBJ hList = listOf(hEntry);
        // These three decide what UpdateHDRVisibility shows, so the values inside the knee points
        // need no callback.
        for (const uint16_t entry : {hdrEnable, hdrMode, hdrKneePointCount}) {
            const HOBJ hProp = entryOf(hList, entry);
            check(hProp, zvCompRegisterCallback(hProp, hMethod, kCallbackKindChanged, kCallerFlag));
        }
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: Failed to setup HDR related features. Exception handled: %s(%d)\n",
                                  "RegisterHDRFeatures", error.getErrorString().c_str(), error.getErrorCode());
        // CreateHDRControlList leaves a partly built list behind when it throws, and a later step
        // can fail with the list complete. It is deleted if this call put it there; a list that
        // already occupied the slot stays.
        if (wasSlotFree && hasComponentAt(hSlot)) {
            CComponentAccessor(hSlot).deleteList();
        }
    }
}

int CCameraDeviceFuncObj::OnHDRPropertyChanged(int hEntry)
{
    // The handle travels through the callback as an int and is converted back here. Any entry of
    // the HDR list will do, so the three properties can share this handler.
    return UpdateHDRVisibility(static_cast<HOBJ>(hEntry));
}

} // namespace zv
