#pragma once

#include "driverframework/CComponentAccessor.h"

#include <cstdint>

namespace zv {

// Entries of the "HDRControl" list.
enum THDRControlEntry : uint16_t
{
    hdrEnable = 0,
    hdrMode = 1,
    hdrKneePointCount = 2,
    hdrKneePoints = 3
};

// "HDRMode" value of the user-defined knee points.
constexpr int32_t kHDRUserMode = 100;

// Registers "HDRControl" at index of the list behind cameraSettings: "HDREnable" (Off/On), "HDRMode" (Fixed0 ..
// Fixed<fixedModes - 1>, and "User" 100 when isUserModeAllowed), "HDRKneePointCount" (1 .. maxKneePoints, read-only
// 0 without knee points) and, with knee points, "HDRKneePoints" holding HDRKneePoint-0 .. HDRKneePoint-<max - 1>,
// each with "HDRExposure_ppm" and "HDRControlVoltage_mV". Everything gets visibility Guru. Returns the entry of
// "HDRControl". Property-tree errors throw and leave what was registered so far.
HOBJ CreateHDRControlList(const CComponentAccessor& cameraSettings, uint16_t index, int32_t maxKneePoints,
                          int32_t fixedModes, bool isUserModeAllowed);

// Shows "HDRMode" while HDR is on, the knee-point count and list while it is on in the mode "User", and of the knee
// points only the first "HDRKneePointCount"; hides the rest. hEntry: any entry of an "HDRControl" list. Returns 0.
int UpdateHDRVisibility(HOBJ hEntry);

} // namespace zv
