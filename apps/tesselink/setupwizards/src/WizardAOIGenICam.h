#pragma once

#include "WizardAOI.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

// The AOI wizard of a device in the GenICam layout: the sensor AOI of "OffsetX", "OffsetY", "Width" and "Height",
// the maker's auto-function areas, all below the setting "Base". Opening switches the multi-area mode off and
// streams the full sensor; OK writes the pages back. GUI thread only.
class WizardAOIGenICam : public WizardAOI
{
public:
    WizardAOIGenICam(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                     ImageCanvas* pImageCanvas, bool boAcquisitionWasRunning, Vexlor::acquire::FunctionInterface* pFI);

protected:
    void ApplyAOISettings() override;
    void ApplyAOISettingsAEC(TAOIControlType type) override;
    void ApplyAOISettingsAGC() override;
    void ApplyAOISettingsAWBCamera() override;
    void PopulateControls() override;
    void ReadCurrentAOISettings() override;
    void ReadMaxSensorResolution() override;
    void SetupAutoGain(bool enable) override;
    void SetupAutoExposure(bool enable) override;
    void SetupAutoWhiteBalanceCamera(bool enable) override;
    void SwitchToFullAOI() override;
    void UpdateAOIValues(TAOIControlType selected, TAOIControlType left) override;

private:
    // The four area features of a page kind; null for a kind without them.
    struct Area
    {
        const Vexlor::acquire::EnumPropertyI64<long long>* pX = nullptr;
        const Vexlor::acquire::EnumPropertyI64<long long>* pY = nullptr;
        const Vexlor::acquire::EnumPropertyI64<long long>* pW = nullptr;
        const Vexlor::acquire::EnumPropertyI64<long long>* pH = nullptr;
    };
    Area AreaOf(TAOIControlType type) const;
    // The first page of the type written in eight steps: the offsets to their minima, the AOI from before the
    // wizard, the offsets to their minima again, then the page's width, height, X and Y (reported on standard
    // output unless silent). Nothing without such a page; the minima's reads raise for a missing feature.
    void WritePage(TAOIControlType type, bool silent);

    Vexlor::acquire::GenICam::AcquisitionControl acquisitionControl_;
    Vexlor::acquire::GenICam::ImageFormatControl imageFormatControl_;
    Vexlor::acquire::GenICam::AnalogControl analogControl_;
};
