#pragma once

#include "WizardAOI.h"

// The AOI wizard of a device in the device-specific layout: the sensor AOI of the list "Aoi" and the area of
// "AutoControlParameters", which auto gain and auto exposure share, below the setting "Base". Opening streams the
// full sensor; OK writes the sensor page back. GUI thread only.
class WizardAOIDeviceSpecific : public WizardAOI
{
public:
    WizardAOIDeviceSpecific(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                            ImageCanvas* pImageCanvas, bool boAcquisitionWasRunning,
                            Vexlor::acquire::FunctionInterface* pFI);

protected:
    void ApplyAOISettings() override;
    void ApplyAOISettingsAEC(TAOIControlType type) override;
    // The auto gain page shares the auto exposure page's area, which that page writes.
    void ApplyAOISettingsAGC() override {}
    void ApplyAOISettingsAWBCamera() override {}
    void PopulateControls() override;
    void ReadCurrentAOISettings() override;
    void ReadMaxSensorResolution() override;
    void SetupAutoGain(bool enable) override;
    void SetupAutoExposure(bool enable) override;
    void SwitchToFullAOI() override;
    void UpdateAOIValues(TAOIControlType selected, TAOIControlType left) override;

private:
    Vexlor::acquire::CameraSettingsNerraDevice settings_;
    Vexlor::acquire::AutoControlParameters autoControlParameters_;
};
