#pragma once

#include <cstdint>

// Indices of the entries of the Pelkan driver's lists and values of its entries, shared by the files of the
// function objects that read and write them.
namespace zv {

// The camera setting in a setting list.
constexpr uint32_t kSettingCameraIndex = 1;

// Entries of the camera setting.
constexpr uint32_t kCameraAoiIndex = 0;
constexpr uint32_t kCameraPixelFormatIndex = 1;
constexpr uint32_t kCameraAutoControlModeIndex = 2;
constexpr uint32_t kCameraAutoExposeControlIndex = 3;
constexpr uint32_t kCameraAutoGainControlIndex = 4;
constexpr uint32_t kCameraAutoControlParametersIndex = 5;
constexpr uint32_t kCameraGainIndex = 6;
constexpr uint32_t kCameraOffsetIndex = 7;
constexpr uint32_t kCameraSharpnessIndex = 8;
constexpr uint32_t kCameraExposeModeIndex = 9;
constexpr uint32_t kCameraPartialScanModeIndex = 10;
constexpr uint32_t kCameraPixelClockIndex = 11;
constexpr uint32_t kCameraExposeIndex = 12;
constexpr uint32_t kCameraFrameRateIndex = 13;
constexpr uint32_t kCameraBinningModeIndex = 14;
constexpr uint32_t kCameraTestModeIndex = 15;
constexpr uint32_t kCameraTriggerInterfaceIndex = 16;
constexpr uint32_t kCameraTriggerModeIndex = 17;
constexpr uint32_t kCameraTriggerSourceIndex = 18;
constexpr uint32_t kCameraFrameDelayIndex = 19;
constexpr uint32_t kCameraTriggerControlsIndex = 20;
constexpr uint32_t kCameraBurstFrameCountIndex = 21;
constexpr uint32_t kCameraRequestTimeoutIndex = 23;

// Entries of the auto control parameters.
constexpr uint32_t kParameterGainLowerLimit = 6;
constexpr uint32_t kParameterGainUpperLimit = 7;
constexpr uint32_t kParameterExposeLowerLimit = 8;
constexpr uint32_t kParameterExposeUpperLimit = 9;

// Entries of a trigger control.
constexpr uint32_t kControlTriggerMode = 0;
constexpr uint32_t kControlTriggerSource = 2;
constexpr uint32_t kControlTriggerActivation = 3;
constexpr uint32_t kControlTriggerDelay = 4;

// Values of the camera setting's entries.
constexpr int32_t kAutoControlByCamera = 1;
constexpr int32_t kExposeModeStandard = 0;

// The IO subsystem in the driver data, and the entries of an output line list.
constexpr uint32_t kDriverDataIOSubSystemIndex = 1;
constexpr uint32_t kOutputModeIndex = 0;
constexpr uint32_t kOutputStateIndex = 1;
constexpr uint32_t kOutputInverterIndex = 2;

// Output modes.
constexpr int32_t kModeManual = 0;
constexpr int32_t kModeExposureActive = 3;
constexpr int32_t kModeExposureAndAcquisitionActive = 8;
constexpr int32_t kModeTemperatureOutOfRange = 9;

// Values of a device's "State" entry.
constexpr int32_t kStateAbsent = 0;
constexpr int32_t kStatePresent = 1;

} // namespace zv
