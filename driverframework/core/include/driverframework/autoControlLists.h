#pragma once

#include "driverframework/CComponentAccessor.h"

#include <cstdint>

namespace zv {

// Entries of the "AutoControlParameters" list.
enum TAutoControlParameter : uint16_t
{
    acpAoiMode = 0,
    acpAoi = 1,
    acpDesiredAverageGreyValue = 2,
    acpControllerSpeed = 3,
    acpControllerDelay = 4,
    acpControllerParameter = 5,
    acpGainLowerLimit = 6,
    acpGainUpperLimit = 7,
    acpExposeLowerLimit = 8,
    acpExposeUpperLimit = 9
};

// Entries of the "ControllerParameter" list.
enum TControllerParameter : uint16_t
{
    cpControllerGain = 0,
    cpIntegralTime = 1,
    cpDerivativeTime = 2
};

enum TAutoControlAoiMode : int32_t
{
    acamCentered = 0,
    acamFull = 1,
    acamUser = 2
};

enum TAutoControlSpeed : int32_t
{
    acsSlow = 0,
    acsMedium = 1,
    acsFast = 2,
    acsUser = 3
};

// "AutoControlMode" value of the driver's software controller; every other value leaves control to the camera.
constexpr int32_t kSoftwareAutoControlMode = 0;

// The handles CreateAutoControlLists hands out, all in the camera settings list given to it.
struct AutoControlHandles
{
    HOBJ hParameters;
    HOBJ hAutoControlMode;
    HOBJ hAutoGainControl;
    HOBJ hAutoExposeControl;
    HOBJ hAoiMode;
    HOBJ hControllerSpeed;
};

// Registers the hidden list "AutoControlParameters" at parametersIndex of the list behind cameraSettings, with "Aoi"
// derived from hAoiSource's list (start X, start Y, width and height as its first four int32 entries), and the
// "AutoControlMode", "AutoGainControl" and "AutoExposeControl" properties at their indexes. The limit properties
// get no value here (UpdateAutoControlLimitEntries). A failed registration of one of the two new lists deletes it;
// every failing property-tree call throws and leaves what was registered so far.
AutoControlHandles CreateAutoControlLists(const CComponentAccessor& cameraSettings, uint16_t parametersIndex,
                                          uint16_t modeIndex, uint16_t gainIndex, uint16_t exposeIndex,
                                          HOBJ hAoiSource);

// Copies maximum, minimum and step of the double property hSource to hDestination (the largest finite double, its
// negative and 1.0 for limits the source does not define), then hSource's value at sourceValueIndex (a limit index
// may be given) as value 0 of hDestination.
void CopyDoublePropertyRange(HOBJ hSource, HOBJ hDestination, int sourceValueIndex);
// The same for int32 properties, with 2147483647, -2147483648 and 1.
void CopyIntPropertyRange(HOBJ hSource, HOBJ hDestination, int sourceValueIndex);

// Derives the four limit entries of the "AutoControlParameters" list at hParameters (its entry or the list) from
// the camera's gain (double, dB) and exposure (int32, µs): gain from 0 dB to the camera's maximum; exposure from the
// camera's minimum (at least 1 µs, or at least 750 µs when its step is coarser than 24 µs) to its current value.
void UpdateAutoControlLimitEntries(HOBJ hParameters, HOBJ hGain, HOBJ hExposure);

// Shows the "AutoControlParameters" entry hParameters when isControlOn, hides it otherwise, and shows its entries,
// but "ControllerParameter" only for the speed "User" and "Aoi" only for the AOI mode "User".
void UpdateAutoControlVisibility(HOBJ hParameters, bool isControlOn);

// Adds "User" (3) to the dictionary of "ControllerSpeed" when the value 3 is refused.
void EnsureUserControllerSpeed(HOBJ hControllerSpeed);

} // namespace zv
