#pragma once

#include <wx/string.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

class TesselinkFrame;
class WizardQuickSetup;

// The quick setup wizard of the device's interface layout, not yet shown: the device-specific or the GenICam one
// (then with the device's sequencer switched off, silently); null for any other layout. Raises what the wizard's
// start-up raises.
WizardQuickSetup* createWizardQuickSetup(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                                         Vexlor::acquire::FunctionInterface* pFI, bool autoConfigureOnStart);
