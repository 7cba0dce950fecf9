/*
 * Builds the HDR branch of a camera's settings and keeps its visibility in step with the values
 * chosen there. CreateHDRControlList registers the entries under fixed indices, and
 * UpdateHDRVisibility finds them again by the same indices, so both must change together. The
 * update takes the entry that the creation returned.
 */
#include "driverframework/hdrControlList.h"

#include "driverConstants.h"

#include <string>

#include "base/textHelpers.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;

// Entries of one knee point.
constexpr uint16_t kKneePointExposure = 0;
constexpr uint16_t kKneePointControlVoltage = 1;

// Creates a list and registers it at index of hParentList (a list handle); the new entry. A failed registration
// deletes the new list.
HOBJ registerNewList(HOBJ hParentEntry, HOBJ hParentList, const std::string& name, uint32_t index)
{
    // Both parent handles are needed: the entry serves error checking and the accessor, the list
    // handle is where the new list is inserted.
    HOBJ hNewList = INVALID_ID;
    check(hParentEntry, zvPropListCreate(&hNewList, name.c_str(), 0, kReadWrite, kCallerFlag));
    return CComponentAccessor::registerSubList(CComponentAccessor(hParentEntry), hParentList, hNewList, name, index);
}

void setHidden(HOBJ hObj, bool isHidden)
{
    setFlag(hObj, cfInvisible, isHidden);
}

} // namespace

HOBJ CreateHDRControlList(const CComponentAccessor& cameraSettings, uint16_t index, int32_t maxKneePoints,
                          int32_t fixedModes, bool isUserModeAllowed)
{
    const HOBJ hEntry = CComponentAccessor(cameraSettings).createList("HDRControl", 0, kReadWrite, index);
    const HOBJ hList = listOf(hEntry);

    const HOBJ hEnable = registerProp(hList, "HDREnable", kTypeInt32, kReadWriteFixed, hdrEnable, "");
    addTranslation(hEnable, "Off", 0);
    addTranslation(hEnable, "On", 1);
    writeInt32(hEnable, 0);
    setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);

    const HOBJ hMode = registerProp(hList, "HDRMode", kTypeInt32, kReadWriteFixed, hdrMode, "");
    // With fixedModes 2 this adds Fixed0 as 0 and Fixed1 as 1, so the fixed modes have to stay
    // below kHDRUserMode to remain distinct from it.
    for (int32_t mode = 0; mode < fixedModes; ++mode) {
        addTranslation(hMode, sprintf("Fixed%d", mode).c_str(), mode);
    }
    writeInt32(hMode, 0);
    if (isUserModeAllowed) {
        addTranslation(hMode, "User", kHDRUserMode);
    }

    // Without knee points the count is read-only with minimum, maximum and value 0, and no knee
    // point list is created. Otherwise it starts at 1 and may go up to maxKneePoints.
    const bool hasKneePoints = maxKneePoints >= 1;
    const HOBJ hCount =
        registerProp(hList, "HDRKneePointCount", kTypeInt32,
                     maxKneePoints > 0 ? kReadWriteFixed : cfReadAccess | cfFixedSize, hdrKneePointCount, "");
    writeInt32(hCount, maxKneePoints, kLimitMaximum);
    writeInt32(hCount, hasKneePoints ? 1 : 0, kLimitMinimum);
    writeInt32(hCount, hasKneePoints ? 1 : 0);
    if (hasKneePoints) {
        const HOBJ hKneePointsEntry = registerNewList(hEntry, hList, "HDRKneePoints", hdrKneePoints);
        const HOBJ hKneePoints = listOf(hKneePointsEntry);
        for (int32_t i = 0; i < maxKneePoints; ++i) {
            // Appending in loop order puts knee point i at position i, which UpdateHDRVisibility
            // relies on when it looks the points up.
            const HOBJ hKneePoint = listOf(
                registerNewList(hKneePointsEntry, hKneePoints, "HDRKneePoint-" + std::to_string(i), kAppendIndex));
            // The explicit indices, not the order of these two calls, decide where each value is
            // found later.
            registerProp(hKneePoint, "HDRControlVoltage_mV", kTypeInt32, kReadWriteFixed, kKneePointControlVoltage, "");
            registerProp(hKneePoint, "HDRExposure_ppm", kTypeInt32, kReadWriteFixed, kKneePointExposure, "");
        }
    }

    if (existsAt(hEntry)) {
        setVisibility(hEntry, cvGuru);
        // The recursive call starts at the first child, so the entry itself gets its visibility
        // separately above.
        if (getParam(hEntry, pidType).value.uintRep == ctList) {
            SetListVisibilityToGuruRecursively(firstEntryOf(hEntry));
        }
    }
    return hEntry;
}

int UpdateHDRVisibility(HOBJ hEntry)
{
    const HOBJ hMode = entryOf(hEntry, hdrMode);
    const HOBJ hCount = entryOf(hEntry, hdrKneePointCount);
    const HOBJ hKneePointsEntry = entryOf(hEntry, hdrKneePoints);
    const bool isEnabled = readInt32(entryOf(hEntry, hdrEnable)) == 1;
    const bool isUserMode = readInt32(hMode) == kHDRUserMode;
    // The mode is shown as soon as HDR is on, but the count and knee points also need the user
    // mode, as the fixed modes hide them.
    const bool isCountShown = isEnabled && isUserMode;
    setHidden(hMode, !isEnabled);
    setHidden(hCount, !isCountShown);
    // A count below 1 means that the knee point list may not exist, so its handles are not
    // touched.
    if (readInt32(hCount) < 1) {
        return 0;
    }
    setHidden(hKneePointsEntry, !isCountShown);

    const int32_t count = readInt32(hCount);
    const int32_t maxCount = readInt32(hCount, kLimitMaximum);
    if (maxCount < 1) {
        return 0;
    }
    const HOBJ hKneePoints = listOf(hKneePointsEntry);
    // Runs to the maximum instead of the current count, so that points dropped by a lower count
    // get hidden too. With count 2 of 4 in user mode, points 0 and 1 are shown, 2 and 3 hidden.
    for (int32_t i = 0; i < maxCount; ++i) {
        const bool isHidden = !isCountShown || i >= count;
        const HOBJ hKneePoint = entryOf(hKneePoints, static_cast<uint32_t>(i));
        setHidden(hKneePoint, isHidden);
        const HOBJ hValues = listOf(hKneePoint);
        setHidden(entryOf(hValues, kKneePointExposure), isHidden);
        setHidden(entryOf(hValues, kKneePointControlVoltage), isHidden);
    }
    return 0;
}

} // namespace zv
