// The quick setup wizard's controls: programming, enabling and the handlers.
#include "WizardQuickSetup.h"

void WizardQuickSetup::SetupControls() {}

void WizardQuickSetup::RefreshControls() {}

void WizardQuickSetup::SetupPresetButtons() {}

void WizardQuickSetup::OnLeftMouseButtonDown(wxMouseEvent&) {}
