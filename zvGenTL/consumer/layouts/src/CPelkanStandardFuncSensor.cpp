// Writing a request's setting to the camera's auto controllers, exposure mode, pixel format, trigger selectors and
// frame rate.
#include "gentlconsumer/CPelkanStandardFunc.h"

#include "driverframework/pixelFormats.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/pelkanListIndices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {
namespace {

// ExposureAutoAverageGreyValue divides a grey value by kGreyValueStep and then shifts away the
// channel bits beyond these eight, so its result is on the same scale for every bit depth.
constexpr int32_t kGreyValueBits = 8;
constexpr double kGreyValueStep = 2.56;

// In these two modes the exposure time comes from the trigger signal, so UpdateSensorCustom
// selects "TriggerWidth" and passes over the request's own m_exposeMode.
bool isTriggerWidthMode(int32_t triggerMode)
{
    return triggerMode == 6 || triggerMode == 7;
}

// Writes the entry named name when the enumeration is writable and offers it; false otherwise.
bool writeEntryByName(const GenApi::CEnumerationPtr& pEnum, const char* name)
{
    if (!IsNodeWritable(pEnum))
        return false;
    // Entries are found by name because their numeric values belong to the device. A name the
    // device does not offer yields false and leaves the enumeration as it was.
    GenApi::IEnumEntry* pEntry = pEnum->GetEntryByName(name);
    if (pEntry == nullptr || !IsNodeReadable(pEntry))
        return false;
    pEnum->SetIntValue(pEntry->GetValue(), true);
    return true;
}

// An enumeration that is not writable at the moment is skipped without a report to the caller.
void writeIntValue(const GenApi::CEnumerationPtr& pEnum, int64_t value)
{
    if (IsNodeWritable(pEnum))
        pEnum->SetIntValue(value, true);
}

// value bounded to the node's range; a value that is not a number is not written.
void writeClamped(const GenApi::CIntegerPtr& pNode, double value)
{
    // std::clamp hands a NaN through, and the cast of a NaN to an integer is undefined, so it has
    // to be stopped here.
    if (!IsNodeWritable(pNode) || std::isnan(value))
        return;
    const int64_t minimum = pNode->GetMin();
    const int64_t maximum = pNode->GetMax();
    // Bounded in doubles first: a value beyond the 64-bit range must not reach the cast.
    const double bounded = std::clamp(value, static_cast<double>(minimum), static_cast<double>(maximum));
    // The second clamp works on integers because large limits are rounded when they become
    // doubles. A maximum of 9007199254740995 turns into 9007199254740996, which would lie one
    // above what the node takes.
    pNode->SetValue(std::clamp(static_cast<int64_t>(bounded), minimum, maximum), true);
}

// In contrast to the integer overload the node must be readable as well, and no cast is involved,
// so one clamp is enough.
void writeClamped(const GenApi::CFloatPtr& pNode, double value)
{
    if (!IsNodeReadable(pNode) || !IsNodeWritable(pNode) || std::isnan(value))
        return;
    pNode->SetValue(std::clamp(value, pNode->GetMin(), pNode->GetMax()), true);
}

// The delay is compared exactly. A NaN delay is not equal even to itself, so a record that carries
// one counts as changed every time.
bool isRecordEqual(const CPelkanFunc::TriggerSelectorSetting& a, const CPelkanFunc::TriggerSelectorSetting& b)
{
    return a.selectorValue == b.selectorValue && a.mode == b.mode && a.source == b.source &&
           a.activation == b.activation && a.delay == b.delay;
}

} // namespace

int64_t CPelkanStandardFunc::ExposureAutoAverageGreyValue(double grey, int32_t captureFormat)
{
    if (std::isnan(grey))
        return 0;
    const auto format = static_cast<TImageBufferPixelFormat>(captureFormat);
    const int bits = isValidPixelFormat(format) ? GetChannelBitDepth(format) : kGreyValueBits;
    // Formats of fewer bits are not scaled up.
    const int shift = std::max(bits - kGreyValueBits, 0);
    // Half the 64-bit range keeps the cast below defined, because the full maximum is rounded up
    // beyond the range when it becomes a double.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
    const double steps = std::clamp(std::trunc(grey / kGreyValueStep), -kLimit, kLimit);
    return static_cast<int64_t>(steps) >> shift;
}

// Writes what differs between the request and the last applied setting, then records the request
// as applied. That record is split: m_appliedSetting has the fields of CData, m_appliedStandard
// those of StandardCameraFields. Each comparison must therefore come before the assignment that
// updates its field.
void CPelkanStandardFunc::UpdateSensorCustom(CData& data, CProcHead& /*head*/)
{
    CStandardData* pData = dynamic_cast<CStandardData*>(&data);
    if (pData == nullptr)
        throw EInternalError("UpdateSensorCustom: the request has no data object of the layout");
    const CStandardData& n = *pData;
    // The grey value, controller speed and controller delay are compared through references to
    // CCameraDeviceData, so both sides use the fields of that base.
    const CCameraDeviceData& nAuto = n;
    CData& a = m_appliedSetting;
    CCameraDeviceData& aAuto = a;
    const CameraFeatures& f = m_features;
    const int32_t mode = n.m_autoControlMode;

    // A change of the mode counts as well as a change of the switch, since "Continuous" needs
    // both: control by the camera and a switch that is not 0. Changed gains alone do not lead into
    // this block.
    if (f.GainAuto && (n.m_softwareGainControl != a.m_softwareGainControl || mode != a.m_autoControlMode)) {
        writeEntryByName(f.GainAuto,
                         mode == kAutoControlByCamera && n.m_softwareGainControl != 0 ? "Continuous" : "Off");
        // With the switch off, the manual gains are put back after the automatic was told to stop.
        // Gain is a selected node: the selector must be written first in each round, and
        // writability is asked again for each channel.
        if (n.m_softwareGainControl == 0) {
            const size_t count = std::min(m_gainSelectorValues.size(), CData::kGainCount);
            for (size_t i = 0; i < count; ++i) {
                writeIntValue(f.GainSelector, m_gainSelectorValues[i]);
                if (IsNodeWritable(f.Gain))
                    f.Gain->SetValue(n.m_gain_dB[i], true);
            }
        }
    }
    a.m_softwareGainControl = n.m_softwareGainControl;
    if (f.ExposureAuto && (n.m_softwareExposureControl != a.m_softwareExposureControl || mode != a.m_autoControlMode))
        writeEntryByName(f.ExposureAuto,
                         mode == kAutoControlByCamera && n.m_softwareExposureControl != 0 ? "Continuous" : "Off");
    a.m_softwareExposureControl = n.m_softwareExposureControl;

    // Kept for the end of the method, where it decides whether the request's limits may be
    // recorded as applied.
    const bool areLimitsWritten = mode == kAutoControlByCamera && f.AutoLimitsComplete;
    if (mode == kAutoControlByCamera) {
        if (nAuto.m_desiredGreyValue != aAuto.m_desiredGreyValue) {
            // ALCAdjustRaw takes the truncated grey value itself and goes first.
            // ExposureAutoAverageGrey needs the conversion, which depends on the capture format.
            if (IsNodeReadable(f.ALCAdjustRaw))
                writeClamped(f.ALCAdjustRaw, std::trunc(nAuto.m_desiredGreyValue));
            else if (IsNodeReadable(f.ExposureAutoAverageGrey))
                writeClamped(f.ExposureAutoAverageGrey, static_cast<double>(ExposureAutoAverageGreyValue(
                                                            nAuto.m_desiredGreyValue, n.m_capturePixelFormat)));
            aAuto.m_desiredGreyValue = nAuto.m_desiredGreyValue;
        }
        if (nAuto.m_controllerSpeed != aAuto.m_controllerSpeed) {
            writeIntValue(f.ExposureAutoSpeed, nAuto.m_controllerSpeed);
            writeIntValue(f.GainAutoSpeed, nAuto.m_controllerSpeed);
            aAuto.m_controllerSpeed = nAuto.m_controllerSpeed;
        }
        if (nAuto.m_controllerDelay != aAuto.m_controllerDelay) {
            writeClamped(f.ExposureAutoDelayImages, static_cast<double>(nAuto.m_controllerDelay));
            writeClamped(f.GainAutoDelayImages, static_cast<double>(nAuto.m_controllerDelay));
            aAuto.m_controllerDelay = nAuto.m_controllerDelay;
        }
        if (areLimitsWritten) {
            const StandardCameraFields& s = m_appliedStandard;
            if (n.m_exposeLowerLimit_us != s.m_exposeLowerLimit_us)
                writeClamped(f.ExposureAutoLowerLimit, static_cast<double>(n.m_exposeLowerLimit_us));
            if (n.m_exposeUpperLimit_us != s.m_exposeUpperLimit_us)
                writeClamped(f.ExposureAutoUpperLimit, static_cast<double>(n.m_exposeUpperLimit_us));
            if (n.m_gainLowerLimit_dB != s.m_gainLowerLimit_dB)
                writeClamped(f.GainAutoLowerLimit, n.m_gainLowerLimit_dB);
            if (n.m_gainUpperLimit_dB != s.m_gainUpperLimit_dB)
                writeClamped(f.GainAutoUpperLimit, n.m_gainUpperLimit_dB);
        }
    }
    // Recorded only now because the gain and the exposure block above both compare with the
    // earlier mode. Set between them, a pure change of mode would reach GainAuto but not
    // ExposureAuto.
    a.m_autoControlMode = mode;

    if (n.m_partialScanMode != m_appliedStandard.m_partialScanMode)
        writeIntValue(f.PartialScanMode, n.m_partialScanMode);
    if (n.m_sharpness != m_appliedStandard.m_sharpness) {
        // The mode is switched before SharpnessRaw is asked whether it is writable. A sharpness of
        // 0 selects mode 0, any other value mode 1.
        writeIntValue(f.SharpnessMode, n.m_sharpness != 0 ? 1 : 0);
        if (IsNodeWritable(f.SharpnessRaw))
            f.SharpnessRaw->SetValue(n.m_sharpness, true);
    }

    // Evaluated once, before the applied exposure mode and trigger records are overwritten,
    // because the trigger loop further down needs the same answer.
    const bool isExposureChanged = !isRecordEqual(n.m_triggerSelectorSettings[0], m_triggerSelectorSettings[0]) ||
                                   n.m_triggerMode != m_appliedStandard.m_triggerMode ||
                                   n.m_exposeMode != a.m_exposeMode;
    if (f.ExposureMode && isExposureChanged) {
        if (isTriggerWidthMode(n.m_triggerMode)) {
            writeEntryByName(f.ExposureMode, "TriggerWidth");
        } else {
            switch (n.m_exposeMode) {
            case 0:
                writeEntryByName(f.ExposureMode, "Timed");
                break;
            case 1:
                writeEntryByName(f.ExposureMode, "zvOverlapped");
                break;
            case 2:
                writeEntryByName(f.ExposureMode, "Off");
                break;
            // Other values, such as the -1 of a setting without an exposure mode, leave the
            // camera's mode alone.
            default:
                break;
            }
        }
        a.m_exposeMode = n.m_exposeMode;
    }

    if (n.m_pixelClock != a.m_pixelClock)
        writeIntValue(f.DeviceClockFrequency, n.m_pixelClock);

    if (n.m_capturePixelFormat != m_appliedStandard.m_capturePixelFormat ||
        n.m_captureBayerParity != m_appliedStandard.m_captureBayerParity) {
        const GenApi::CEnumerationPtr& pPixelFormat = GetMandatoryFeatures().m_pPixelFormat;
        const int32_t formatNamespace =
            GetDevicePelkan() != nullptr ? static_cast<int32_t>(GetDevicePelkan()->GetPixelFormatNamespace()) : 0;
        // An undecided format has no code to write.
        const uint32_t code = n.m_capturePixelFormat >= 0
                                  ? ImageBufferFormatToPixelFormat(
                                        formatNamespace, static_cast<TImageBufferPixelFormat>(n.m_capturePixelFormat),
                                        n.m_captureBayerParity)
                                  : 0;
        // 0 stands for no code, whether the format was undecided or the conversion found none, and
        // must not reach the camera.
        if (code != 0)
            writeIntValue(pPixelFormat, code);
    }

    // The number of records is bounded by the device's selectors, the array's size and the
    // request's own count, whichever is smallest.
    if (f.TriggerFeaturesComplete) {
        const size_t count =
            std::min<uint64_t>({f.TriggerSelectorEntryCount, kTriggerSelectorSettingCount, n.m_triggerSelectorCount});
        for (size_t i = 0; i < count; ++i) {
            const TriggerSelectorSetting& record = n.m_triggerSelectorSettings[i];
            // An unchanged record is skipped, except that of the frame start selector after an
            // exposure change: its nodes are then compared with the camera's present values again.
            if (isRecordEqual(record, m_triggerSelectorSettings[i]) &&
                !(record.selectorValue == m_frameStartSelectorValue && isExposureChanged))
                continue;
            // The source, activation, mode and delay nodes refer to the selected trigger, so the
            // selector has to be written before any of them is read or written.
            writeIntValue(f.TriggerSelector, record.selectorValue);
            const auto writeIfDifferent = [](const GenApi::CEnumerationPtr& pEnum, int64_t value) {
                if (IsNodeWritable(pEnum) && pEnum->GetIntValue() != value)
                    pEnum->SetIntValue(value, true);
            };
            writeIfDifferent(f.TriggerSource, record.source);
            writeIfDifferent(f.TriggerActivation, record.activation);
            // The mode follows source and activation, so a trigger that is being switched on
            // already has its new input.
            writeIfDifferent(f.TriggerMode, record.mode);
            if (IsNodeWritable(f.TriggerDelay) && f.TriggerDelay->GetValue() != record.delay)
                f.TriggerDelay->SetValue(record.delay, true);
            m_triggerSelectorSettings[i] = record;
        }
    }

    // A NaN request is not written. An applied rate of NaN counts as different, so the next real
    // rate goes out.
    const double frameRate = n.m_frameRate_Hz;
    const double appliedFrameRate = m_appliedStandard.m_frameRate_Hz;
    if (IsNodeWritable(f.AcquisitionFrameRate) && !std::isnan(frameRate) &&
        (frameRate != appliedFrameRate || std::isnan(appliedFrameRate)))
        f.AcquisitionFrameRate->SetValue(frameRate, true);

    StandardCameraFields& s = m_appliedStandard;
    const StandardCameraFields previous = s;
    // Copies just the StandardCameraFields part of the request. It must stay behind all
    // comparisons with m_appliedStandard, since afterwards both sides are equal.
    s = n;
    if (!areLimitsWritten) {
        // Not written: the camera still has the earlier ones.
        s.m_gainLowerLimit_dB = previous.m_gainLowerLimit_dB;
        s.m_gainUpperLimit_dB = previous.m_gainUpperLimit_dB;
        s.m_exposeLowerLimit_us = previous.m_exposeLowerLimit_us;
        s.m_exposeUpperLimit_us = previous.m_exposeUpperLimit_us;
    }
}

} // namespace zv
