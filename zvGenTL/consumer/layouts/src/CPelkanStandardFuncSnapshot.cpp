// The request's copy of its setting and its comparison with what the camera has.
#include "gentlconsumer/CPelkanStandardFunc.h"

#include "base/Exceptions.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/CProcHead.h"
#include "driverframework/pixelFormats.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"
#include "proptree/kelvaneTypes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

// The entry at index of hList's list when a component is there, else INVALID_ID.
HOBJ existingSettingEntry(HOBJ hList, uint32_t index)
{
    // Both the list and the entry are checked, so a property the device did not get registered
    // comes back as INVALID_ID, which the readers with a fallback below turn into a default.
    if (!hasComponentAt(hList))
        return INVALID_ID;
    const HOBJ hEntry = entryOf(firstEntryOf(hList), index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// Used with existingSettingEntry, this makes a property optional: the fallback is either a fixed
// default or the field's present value, which then stays.
int32_t readInt32Or(HOBJ hProp, int32_t fallback)
{
    return hProp != INVALID_ID ? readInt32(hProp) : fallback;
}

double readDoubleOr(HOBJ hProp, double fallback)
{
    return hProp != INVALID_ID ? readDouble(hProp) : fallback;
}

// An integer entry of either width, as 64 bits.
int64_t readInt64Or(HOBJ hProp, int64_t fallback)
{
    if (hProp == INVALID_ID)
        return fallback;
    // The type is asked of the property itself, because reading it with the function of the other
    // width would not match its stored value.
    return getParam(hProp, pidType).value.uintRep == ctPropInt64 ? readInt64(hProp) : readInt32(hProp);
}

// Asks the property whether it would take the value, through a buffer of one 32-bit slot; a result
// of 0 means yes. An absent property accepts nothing.
bool presentAndAccepts(HOBJ hProp, int32_t value)
{
    if (hProp == INVALID_ID)
        return false;
    ZvValSlot slot{};
    slot.intVal = value;
    const ZvValBufferView view{kTypeInt32, 1, &slot};
    return zvPropValidateVal(hProp, &view, 0, 1, nullptr, 0, kCallerFlag) == 0;
}

// A NaN on either side is unequal, so a request with such a rate is never taken as already
// applied.
bool isFrameRateEqual(double value, double applied)
{
    return value == applied && !std::isnan(value) && !std::isnan(applied);
}

} // namespace

// Finds the data object by the request's number. An object of another type is an error here,
// because the snapshot would have no place for the fields of this layout.
CPelkanStandardFunc::CStandardData& CPelkanStandardFunc::StandardDataOf(const CProcHead& head)
{
    auto* pData = dynamic_cast<CStandardData*>(GetData(head.GetRequestNr()));
    if (pData == nullptr)
        throw EInternalError("SnapshotRequestSetting: the request has no data object of the layout");
    return *pData;
}

// Makes the next comparison fail. With the switches at -1, IsSettingUnchangedCustom enters its
// first block, finds that the request's mode is not -1 and returns false, so the request goes on
// to the sensor update.
void CPelkanStandardFunc::InvalidateAppliedSetting()
{
    // The base goes first so that the values set below are the ones that remain.
    CPelkanFunc::InvalidateAppliedSetting();
    // No mode is -1: the next setting differs in each of them and is written whole.
    m_appliedSetting.m_autoControlMode = -1;
    m_appliedSetting.m_softwareGainControl = -1;
    m_appliedSetting.m_softwareExposureControl = -1;
    CCameraDeviceData& applied = m_appliedSetting;
    applied.m_desiredGreyValue = -1.0;
    applied.m_controllerSpeed = -1;
    applied.m_controllerDelay = -1;
    // This drops the auto control limits too, which UpdateSensorCustom otherwise carries over from
    // one request to the next.
    m_appliedStandard = StandardCameraFields{};
}

// Copies the setting into the request's data object, where IsSettingUnchangedCustom and
// UpdateSensorCustom read it later. The order matters: the capture format is needed for the auto
// controller, and the trigger interface for the trigger records.
void CPelkanStandardFunc::SnapshotRequestSetting(CProcHead& head)
{
    CStandardData& d = StandardDataOf(head);
    // Reset first because not every path below sets them: when no format can be determined, -1
    // stays and tells UpdateSensorCustom that there is no code to write.
    d.m_capturePixelFormat = -1;
    d.m_captureBayerParity = -1;
    d.m_aoiOffsetX = -1;
    d.m_aoiOffsetY = -1;
    d.m_aoiWidth = 0;
    d.m_aoiHeight = 0;
    d.m_gain_dB.fill(0.0);
    CollectChunkEnableFlags(head);

    const HOBJ hCamera = entryOf(head.GetSettingFirstEntry(), kSettingCameraIndex);
    const auto camera = [hCamera](uint32_t index) { return existingSettingEntry(hCamera, index); };

    // The format the camera is to deliver.
    const HOBJ hTransfer = camera(kCameraPixelFormatIndex);
    // A setting without this property is treated like one set to automatic.
    const int32_t transfer = readInt32Or(hTransfer, ibpfAuto);
    const GenApi::CEnumerationPtr& pPixelFormat = GetMandatoryFeatures().m_pPixelFormat;
    const int32_t formatNamespace =
        GetDevicePelkan() != nullptr ? static_cast<int32_t>(GetDevicePelkan()->GetPixelFormatNamespace()) : 0;
    // A format chosen by the user is taken as it is, without a look at the destination or at the
    // formats the camera lists.
    if (transfer != ibpfAuto) {
        d.m_capturePixelFormat = transfer;
        d.m_captureBayerParity = m_bayerParity;
    } else {
        // The camera's codes are translated to the driver's formats. Codes that lead to the same
        // format fall together in the set.
        std::set<TImageBufferPixelFormat> supported;
        for (const uint32_t code : m_captureFormats)
            supported.insert(PixelFormatToImageBufferFormat(formatNamespace, code));
        std::vector<TImageBufferPixelFormat> previous;
        // The camera's formats are handed over before the candidate list is read, so that the
        // choice below is made from what remains.
        SetSupportedInputFormats(head, supported, previous);
        const ProcessingParameters& parameters = head.GetProcessingParameters();
        const std::vector<TImageBufferPixelFormat>& reduced = parameters.candidateInputFormats;
        const TImageBufferPixelFormat requested = parameters.destinationPixelFormat;
        // Only a writable node leaves a choice. If it can just be read, the camera's present
        // format is taken, and if it can do neither, the format stays undecided.
        if (IsNodeWritable(pPixelFormat)) {
            if (requested != ibpfRaw && requested != ibpfAuto && !reduced.empty()) {
                const TImageBufferPixelFormat capture = reduced.front();
                d.m_capturePixelFormat = capture;
                // Translated with a parity of -1 to learn whether the camera offers the format
                // without a Bayer pattern. For a destination of one channel this decides the
                // parity: if the camera lists the plain code, -1 is recorded; if not,
                // m_bayerParity is kept, as it is for destinations of several channels.
                const uint32_t code = ImageBufferFormatToPixelFormat(formatNamespace, capture, -1);
                d.m_captureBayerParity =
                    GetChannelCount(requested) == 1 && m_captureFormats.count(code) != 0 ? -1 : m_bayerParity;
            } else if (presentAndAccepts(hTransfer, ibpfMono8)) {
                // No destination, or none of its formats can be captured.
                d.m_capturePixelFormat = ibpfMono8;
                d.m_captureBayerParity = m_bayerParity;
            } else if (presentAndAccepts(hTransfer, ibpfRGB888Packed)) {
                d.m_capturePixelFormat = ibpfRGB888Packed;
                d.m_captureBayerParity = -1;
            }
        } else if (IsNodeReadable(pPixelFormat)) {
            const int64_t code = pPixelFormat->GetIntValue(false, false);
            // A negative value is no format code and would become a huge number in the unsigned
            // casts below.
            if (code >= 0) {
                d.m_capturePixelFormat = PixelFormatToImageBufferFormat(formatNamespace, static_cast<uint64_t>(code));
                d.m_captureBayerParity = GetBayerParity(formatNamespace, static_cast<uint64_t>(code));
            }
        }
    }
    // Without a decision the engine's fields are left untouched, so -1 is never cast to a format.
    if (d.m_capturePixelFormat >= 0) {
        // What the acquisition engine expects the device to deliver.
        d.m_pixelFormat = static_cast<TImageBufferPixelFormat>(d.m_capturePixelFormat);
        d.m_bayerParity = d.m_captureBayerParity;
    }

    const HOBJ hAoi = camera(kCameraAoiIndex);
    d.m_aoiOffsetX = readInt32(existingSettingEntry(hAoi, 0));
    d.m_aoiOffsetY = readInt32(existingSettingEntry(hAoi, 1));
    d.m_aoiWidth = readInt32(existingSettingEntry(hAoi, 2));
    d.m_aoiHeight = readInt32(existingSettingEntry(hAoi, 3));

    const HOBJ hParameters = camera(kCameraAutoControlParametersIndex);
    // In mode 0, or when the device lacks some of the limits, the fields keep what they had.
    // Neither the comparison nor the sensor update looks at them in a device without complete
    // limits.
    if (m_features.AutoLimitsComplete && readInt32Or(camera(kCameraAutoControlModeIndex), 0) != 0) {
        d.m_exposeLowerLimit_us = readInt32(existingSettingEntry(hParameters, kParameterExposeLowerLimit));
        d.m_exposeUpperLimit_us = readInt32(existingSettingEntry(hParameters, kParameterExposeUpperLimit));
        d.m_gainLowerLimit_dB = readDouble(existingSettingEntry(hParameters, kParameterGainLowerLimit));
        d.m_gainUpperLimit_dB = readDouble(existingSettingEntry(hParameters, kParameterGainUpperLimit));
    }

    d.m_frameRate_Hz = readDoubleOr(camera(kCameraFrameRateIndex), 0.0);
    // Must follow the choice of the format and precede the copies below. The controller needs a
    // real format, so an undecided one is replaced by Mono8 for this call alone.
    ConfigureAutoController(
        head, d.m_capturePixelFormat >= 0 ? static_cast<TImageBufferPixelFormat>(d.m_capturePixelFormat) : ibpfMono8);
    // The dispatch reads the switches under these names.
    const CCameraDeviceData& autoControl = d;
    d.m_autoControlMode = autoControl.m_autoControlMode;
    d.m_softwareGainControl = autoControl.m_autoGainControl;
    d.m_softwareExposureControl = autoControl.m_autoExposeControl;

    if (m_features.Gain) {
        const HOBJ hGain = camera(kCameraGainIndex);
        if (hGain != INVALID_ID) {
            const uint64_t count = getParam(hGain, pidValueCount).value.uintRep;
            // Bounded by the values of the property and by the array. Channels without a value
            // keep the 0.0 from the start of the method, and surplus values are ignored.
            for (uint32_t i = 0; i < count && i < CData::kGainCount; ++i)
                d.m_gain_dB[i] = readDouble(hGain, static_cast<int>(i));
        }
    }
    if (m_features.SharpnessMode && m_features.SharpnessRaw)
        d.m_sharpness = readInt32Or(camera(kCameraSharpnessIndex), d.m_sharpness);
    if (IsNodeReadable(m_features.PartialScanMode))
        d.m_partialScanMode = readInt32Or(camera(kCameraPartialScanModeIndex), d.m_partialScanMode);

    d.m_pixelClock = readInt32Or(camera(kCameraPixelClockIndex), 0);
    // -1 marks a missing exposure mode; UpdateSensorCustom has no entry for it and writes none.
    d.m_exposeMode = readInt32Or(camera(kCameraExposeModeIndex), -1);
    if (m_features.ExposureTime)
        d.m_expose_us = readInt32Or(camera(kCameraExposeIndex), d.m_expose_us);

    if (const HOBJ hBinning = camera(kCameraBinningModeIndex); hBinning != INVALID_ID) {
        // One mode value stands for both directions and is split into a horizontal and a vertical
        // factor.
        const auto [horizontal, vertical] = BinningFactorsFromMode(readInt32(hBinning));
        d.m_binningH = horizontal;
        d.m_binningV = vertical;
    }
    if (m_features.BlackLevel || m_features.BlackLevelRaw)
        d.m_offset_pc = readDoubleOr(camera(kCameraOffsetIndex), d.m_offset_pc);
    if (m_features.TestImageSelector)
        d.m_testMode = readInt32Or(camera(kCameraTestModeIndex), d.m_testMode);

    d.m_imageRequestTimeout_ms = readInt32Or(camera(kCameraRequestTimeoutIndex), d.m_imageRequestTimeout_ms);
    d.m_triggerInterface = readInt32Or(camera(kCameraTriggerInterfaceIndex), 0);
    d.m_triggerMode = readInt32Or(camera(kCameraTriggerModeIndex), 0);

    d.m_triggerSelectorCount = 0;
    const HOBJ hControls = camera(kCameraTriggerControlsIndex);
    if (m_features.TriggerFeaturesComplete && hControls != INVALID_ID) {
        HOBJ hEntry = firstEntryOf(hControls);
        // Ends at the last sibling or when the array is full, so m_triggerSelectorCount never
        // exceeds kTriggerSelectorSettingCount.
        while (d.m_triggerSelectorCount < kTriggerSelectorSettingCount && hasComponentAt(hEntry)) {
            TriggerSelectorSetting& record = d.m_triggerSelectorSettings[d.m_triggerSelectorCount];
            // Only a record of this object is read; a list without one has no selector.
            const void* pPointer = getParam(hEntry, pidSharedUserData).value.ptrRep;
            record.selectorValue = -1;
            for (const std::unique_ptr<TriggerSelectorRecord>& pRecord : m_triggerSelectorRecords)
                if (pRecord.get() == pPointer)
                    record.selectorValue = pRecord->selectorValue;
            // With trigger interface 1 each selector's own mode counts. With any other, all but
            // the frame start selector get mode 0: a burst selector whose list says 1 is recorded
            // with 0.
            const bool isModeTaken = d.m_triggerInterface == 1 || record.selectorValue == m_frameStartSelectorValue;
            record.mode = isModeTaken ? readInt64Or(existingSettingEntry(hEntry, kControlTriggerMode), 0) : 0;
            record.source = readInt64Or(existingSettingEntry(hEntry, kControlTriggerSource), 0);
            record.activation = readInt64Or(existingSettingEntry(hEntry, kControlTriggerActivation), 0);
            record.delay = readDoubleOr(existingSettingEntry(hEntry, kControlTriggerDelay), 0.0);
            ++d.m_triggerSelectorCount;
            hEntry = getHandleParam(hEntry, pidNextSibling);
        }
    }
}

// Covers fields that UpdateSensorCustom writes from CStandardData. A field added there needs its
// comparison here, or a change of it alone goes unnoticed.
bool CPelkanStandardFunc::AreStandardFieldsApplied(const CStandardData& data) const
{
    const StandardCameraFields& a = m_appliedStandard;
    if (data.m_capturePixelFormat != a.m_capturePixelFormat || data.m_captureBayerParity != a.m_captureBayerParity ||
        data.m_partialScanMode != a.m_partialScanMode || data.m_sharpness != a.m_sharpness ||
        data.m_triggerInterface != a.m_triggerInterface || data.m_triggerMode != a.m_triggerMode ||
        !isFrameRateEqual(data.m_frameRate_Hz, a.m_frameRate_Hz))
        return false;
    // The limits reach the camera only while it controls itself with complete limits.
    if (m_features.AutoLimitsComplete && data.m_autoControlMode == kAutoControlByCamera &&
        (data.m_gainLowerLimit_dB != a.m_gainLowerLimit_dB || data.m_gainUpperLimit_dB != a.m_gainUpperLimit_dB ||
         data.m_exposeLowerLimit_us != a.m_exposeLowerLimit_us ||
         data.m_exposeUpperLimit_us != a.m_exposeUpperLimit_us))
        return false;
    if (m_features.TriggerFeaturesComplete) {
        // The same bound as in UpdateSensorCustom. Records beyond it are not written there, so a
        // difference in one of them must not count here, as it would make every request look
        // changed.
        const size_t count = std::min<uint64_t>(
            {m_features.TriggerSelectorEntryCount, kTriggerSelectorSettingCount, data.m_triggerSelectorCount});
        for (size_t i = 0; i < count; ++i) {
            const TriggerSelectorSetting& n = data.m_triggerSelectorSettings[i];
            const TriggerSelectorSetting& s = m_triggerSelectorSettings[i];
            if (n.selectorValue != s.selectorValue || n.mode != s.mode || n.source != s.source ||
                n.activation != s.activation || n.delay != s.delay)
                return false;
        }
    }
    return true;
}

// True means the camera already has this setting. Each test gives up at the first difference, and
// the fields of the standard layout are compared last.
bool CPelkanStandardFunc::IsSettingUnchangedCustom(const CData& data, CProcHead& /*head*/)
{
    const CData& a = m_appliedSetting;
    const CCameraDeviceData& n = data;
    const CCameraDeviceData& applied = a;
    // The controller's parameters matter only if a switch was on in the applied setting. Under
    // camera control the grey value, speed and delay are compared too; in other modes a change of
    // the mode is enough, since UpdateSensorCustom does not write those three there.
    if (a.m_softwareExposureControl != 0 || a.m_softwareGainControl != 0) {
        if (a.m_autoControlMode == kAutoControlByCamera) {
            if (n.m_desiredGreyValue != applied.m_desiredGreyValue ||
                n.m_controllerSpeed != applied.m_controllerSpeed || n.m_controllerDelay != applied.m_controllerDelay ||
                data.m_autoControlMode != kAutoControlByCamera)
                return false;
        } else if (data.m_autoControlMode != a.m_autoControlMode) {
            return false;
        }
    }
    // Outside the block above, so that switching a controller on is noticed even when both were
    // off before.
    if (data.m_softwareExposureControl != a.m_softwareExposureControl ||
        data.m_softwareGainControl != a.m_softwareGainControl)
        return false;
    // The fields the base does not compare; without them a change of one alone would never reach the camera.
    const auto* pData = dynamic_cast<const CStandardData*>(&data);
    // Data of another type has no such fields, so the tests above decide alone.
    return pData == nullptr || AreStandardFieldsApplied(*pData);
}

} // namespace zv
