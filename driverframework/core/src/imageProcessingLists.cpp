/*
 * Creates the two image processing lists of a setting and later triggers a notification pulse on
 * the color processing entry inside the first. Both parts address the lists by the same index
 * constants, so an index changed for creation also has to hold for the lookup.
 */
#include "driverframework/imageProcessingLists.h"

#include "driverframework/NotificationSuppressionScope.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr const char* kImageProcessingContent =
    "Image processing functions executed on the host unless stated otherwise";

void createSettingList(HOBJ hSettingEntry, const char* pName, uint32_t index, const char* pDocString)
{
    CComponentAccessor setting(hSettingEntry);
    // The new list is wrapped in an accessor of its own, so that the texts below land on it and
    // not on the setting.
    CComponentAccessor list(setting.createList(pName, 0, cfReadAccess | cfWriteAccess, index));
    list.setDocString(pDocString).setContentDescriptor(kImageProcessingContent);
}

} // namespace

void CreateImageProcessingSettingLists(HOBJ hSettingEntry)
{
    createSettingList(hSettingEntry, "ImageProcessing", kSettingImageProcessingIndex,
                      "This list contains various image processing related features. Most of them will introduce "
                      "additional CPU load. The order of the features in this list represents the order of the "
                      "processing pipeline, thus e.g. mirror operations will be applied AFTER the flat field "
                      "correction");
    createSettingList(hSettingEntry, "ImageDestination", kSettingImageDestinationIndex,
                      "This list contains features to modify the size and format of the captured image before it is "
                      "passed to an application");
}

// Walks from the setting to its image processing list and on to the color processing entry. If any
// level is absent it returns without effect, so a setting lacking these entries is accepted.
void UpdateImageProcessingComponentFlags(HOBJ hSettingEntry)
{
    if (!hasComponentAt(hSettingEntry)) {
        return;
    }
    const HOBJ hImageProcessing = boundEntry(firstEntryOf(hSettingEntry), kSettingImageProcessingIndex);
    if (hImageProcessing == INVALID_ID) {
        return;
    }
    // Descends one level: the lookup starts at the first child of the list just found.
    const HOBJ hColorProcessing = boundEntry(firstEntryOf(hImageProcessing), kImageProcessingColorProcessingIndex);
    if (hColorProcessing == INVALID_ID) {
        return;
    }
    // Ends at once: the suppression is switched on and straight off again.
    NotificationSuppressionScope pulse(hColorProcessing);
}

} // namespace zv
