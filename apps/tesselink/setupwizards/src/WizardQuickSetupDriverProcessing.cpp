// The quick setup wizard's colour processing on the driver's host side: gamma table, colour twist, white balance.
#include "WizardQuickSetup.h"

std::string WizardQuickSetup::DoWriteDriverBasedSaturationData(double)
{
    return std::string();
}

bool WizardQuickSetup::GetDriverCCMState() const
{
    return false;
}

double WizardQuickSetup::GetWhiteBalance(TWhiteBalanceChannel)
{
    return 1.0;
}

void WizardQuickSetup::InitializeWhiteBalanceParameters() {}

bool WizardQuickSetup::IsDriverBasedGammaActive()
{
    return false;
}

void WizardQuickSetup::SetupDriverSettings_CCM() {}

void WizardQuickSetup::SetupWhiteBalanceControls() {}

void WizardQuickSetup::SetWhiteBalance(TWhiteBalanceChannel, double) {}

void WizardQuickSetup::WriteWhiteBalanceFeatures(const DeviceSettings&) {}
