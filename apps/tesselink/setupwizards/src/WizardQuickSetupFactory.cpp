/*
 * Reads the interface layout from the device at the time of the call and constructs the matching
 * wizard with the caller's arguments unchanged.
 */
#include "WizardQuickSetupFactory.h"

#include "WizardQuickSetupDeviceSpecific.h"
#include "WizardQuickSetupGenICam.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

namespace va = Vexlor::acquire;

WizardQuickSetup* createWizardQuickSetup(TesselinkFrame* pParent, const wxString& title, va::Device* pDev,
                                         va::FunctionInterface* pFI, bool autoConfigureOnStart)
{
    switch (static_cast<va::TDeviceInterfaceLayout>(pDev->interfaceLayout.read())) {
    case va::dilDeviceSpecific:
        return new WizardQuickSetupDeviceSpecific(pParent, title, pDev, pFI, autoConfigureOnStart);
    case va::dilGenICam: {
        auto* const pWizard = new WizardQuickSetupGenICam(pParent, title, pDev, pFI, autoConfigureOnStart);
        // Comes after the wizard's construction, so the sequencer mode is written only once that
        // start-up has finished without an exception.
        const va::GenICam::SequencerControl sequencer(pDev, "Base");
        conditionalSetEnumPropertyByString(sequencer.sequencerMode, "Off", true);
        return pWizard;
    }
    default:
        return nullptr;
    }
}
