// The quick setup wizard's presets and the driver settings they start from.
#include "WizardQuickSetup.h"

void WizardQuickSetup::ApplyPreset(bool, TOptimizationLevel) {}

void WizardQuickSetup::SetupDriverSettings() {}
