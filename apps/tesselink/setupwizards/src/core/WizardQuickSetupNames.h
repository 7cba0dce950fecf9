#pragma once

#include <string>

#include "Vexlor_CPP/Vexlor_riruvur.h"

// Names the quick setup wizard builds and recognises.

// True exactly when text begins with "Bayer" (a Bayer pixel format name such as "BayerRG8").
bool stringStartsWithBayer(const std::string& text);

// The path of property below its setting, as the wizard's write history shows it: the lists from the setting's
// first list down, each followed by "/", then the property's name ("ImageProcessing/LUTOperations/LUTEnable" for a
// property of setting "Base"). hSettingList is the device's list of settings, where the walk up stops. A property
// outside "Base" keeps its setting's name in front; a property outside the settings gives its own name only.
// Raises the object API's exception when a component cannot be read.
std::string quickSetupPropertyPath(const Vexlor::acquire::Component& property, int hSettingList);
