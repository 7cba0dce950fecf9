#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// Entries of a setting that hold the processing stages' features.
constexpr uint32_t kSettingImageProcessingIndex = 3;
constexpr uint32_t kSettingImageDestinationIndex = 4;
// Entry of "ImageProcessing" where the colour processing stage registers its mode.
constexpr uint32_t kImageProcessingColorProcessingIndex = 10;

// Creates the empty lists "ImageProcessing" and "ImageDestination" at their entries of the setting template
// hSettingEntry (its entry in the owning list). Property-tree failures throw; a list that cannot be registered is
// deleted again.
void CreateImageProcessingSettingLists(HOBJ hSettingEntry);

// Suppresses and at once re-enables the change notification of the colour processing mode in the setting template
// hSettingEntry. Nothing happens when the template, its "ImageProcessing" list or the mode does not exist; a
// failing change of the parameter throws.
void UpdateImageProcessingComponentFlags(HOBJ hSettingEntry);

} // namespace zv
