#pragma once

#include "gentlconsumer/nodeMapLookups.h"

#include <genapi/GenApi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// The camera features the device-specific layouts are built on, looked up once in the remote device's node map.
// Every pointer is null when the feature is missing, not implemented or of another interface type. Borrowed from
// the node map, which outlives the block.
struct CameraFeatures
{
    // ModelNameSuffixCode from the last letter of the upper-cased DeviceModelName.
    static constexpr uint32_t kSuffixG = 1;
    static constexpr uint32_t kSuffixC = 2;
    static constexpr uint32_t kSuffixI = 4;

    // Fills the block from nodeMap and completes it: the auto limits, the derived values, BalanceWhiteAuto "Off" and,
    // on a camera without writable OffsetY, SensorTaps "One" (else "Two"). GenICam errors of the two writes are
    // swallowed; those of the lookups pass.
    void Bind(const GenApi::CNodeMapRef& nodeMap);

    bool TriggerFeaturesComplete = false;
    bool AutoLimitsComplete = false;
    uint32_t ModelNameSuffixCode = 0;
    uint64_t TriggerSelectorEntryCount = 0;
    GenApi::CFloatPtr GainAutoLowerLimit;
    GenApi::CFloatPtr GainAutoUpperLimit;
    GenApi::CFloatPtr ExposureAutoLowerLimit;
    GenApi::CFloatPtr ExposureAutoUpperLimit;
    GenApi::CEnumerationPtr SensorTaps;
    GenApi::CIntegerPtr SensorWidth;
    GenApi::CIntegerPtr SensorHeight;
    GenApi::CIntegerPtr WidthMax;
    GenApi::CIntegerPtr HeightMax;
    GenApi::CIntegerPtr OffsetX;
    GenApi::CIntegerPtr OffsetY;
    GenApi::CIntegerPtr BinningHorizontal;
    GenApi::CIntegerPtr BinningVertical;
    GenApi::CEnumerationPtr PartialScanMode;
    GenApi::CEnumerationPtr PixelColorFilter;
    GenApi::CEnumerationPtr TestImageSelector;
    GenApi::CEnumerationPtr GainSelector;
    GenApi::CFloatPtr Gain;
    GenApi::CEnumerationPtr GainAuto;
    GenApi::CIntegerPtr GainAutoDelayImages;
    GenApi::CEnumerationPtr GainAutoSpeed;
    GenApi::CFloatPtr BlackLevel;
    GenApi::CIntegerPtr BlackLevelRaw;
    GenApi::CEnumerationPtr BalanceWhiteAuto;
    GenApi::CEnumerationPtr ExposureAuto;
    GenApi::CIntegerPtr ExposureAutoDelayImages;
    GenApi::CEnumerationPtr ExposureAutoSpeed;
    GenApi::CEnumerationPtr ExposureMode;
    GenApi::CEnumerationPtr ALCAdjustMode;
    GenApi::CIntegerPtr ALCAdjustRaw;
    GenApi::CIntegerPtr ExposureAutoAverageGrey;
    GenApi::CFloatPtr ExposureTime;
    GenApi::CFloatPtr AcquisitionFrameRate;
    GenApi::CEnumerationPtr DeviceClockFrequency;
    GenApi::CEnumerationPtr TapCalibrationMode;
    GenApi::CEnumerationPtr TriggerSelector;
    GenApi::CEnumerationPtr TriggerMode;
    GenApi::CCommandPtr TriggerSoftware;
    GenApi::CEnumerationPtr TriggerSource;
    GenApi::CEnumerationPtr TriggerActivation;
    GenApi::CFloatPtr TriggerDelay;
    GenApi::CIntegerPtr AcquisitionBurstFrameCount;
    GenApi::CEnumerationPtr SharpnessMode;
    GenApi::CIntegerPtr SharpnessRaw;
    GenApi::CEnumerationPtr DeviceSensorColorMode;
    GenApi::CEnumerationPtr AcquisitionFrameRateEnable;
};

// The camera's digital line features, looked up by their plain names; borrowed as CameraFeatures.
struct DigitalIOFeatures
{
    void Bind(const GenApi::CNodeMapRef& nodeMap);

    // The symbolic entries of LineSelector in the camera's order; empty without it.
    std::vector<std::string> LineSelectorEntries;
    GenApi::CEnumerationPtr LineSelector;
    GenApi::CEnumerationPtr LineMode;
    GenApi::CBooleanPtr LineInverter;
    GenApi::CBooleanPtr LineStatus;
    GenApi::CEnumerationPtr LineSource;
    GenApi::CEnumerationPtr LineFormat;
    GenApi::CEnumerationPtr UserOutputSelector;
    GenApi::CBooleanPtr UserOutputValue;
    GenApi::CCommandPtr LineUpdate;
    GenApi::CIntegerPtr LineThreshold;
    GenApi::CIntegerPtr HRTCSelector;
    GenApi::CIntegerPtr HRTCProgramSizeMax;
    GenApi::CIntegerPtr HRTCWaitClocksMax;
    GenApi::CIntegerPtr HRTCClockFrequency;
    GenApi::CIntegerPtr HRTCActive;
    GenApi::CIntegerPtr HRTCVersion;
    GenApi::CRegisterPtr HRTCProgram;
};

// One digital line a layout publishes; attached to the line's component as its pointer parameter. -1 marks a value
// the line does not have.
struct LineRecord
{
    static constexpr int32_t kKindNone = 0;
    static constexpr int32_t kKindInput = 1;
    static constexpr int32_t kKindOutput = 2;

    std::string lineName;
    int64_t selectorValue = -1;
    int64_t ioBlockIndex = -1;
    int32_t kind = kKindNone;
    int64_t sourceOff = -1;
    int64_t sourceExposureActive = -1;
    int64_t sourceExposureAndAcquisitionActive = -1;
    int64_t sourceUserOutput = -1;
    int64_t userOutputSelectorValue = -1;
    int64_t sourceTemperatureOutOfRange = -1;
};

} // namespace zv
