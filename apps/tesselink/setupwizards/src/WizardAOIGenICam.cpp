/*
 * Moves the sensor AOI and the three camera-side auto-function areas between GenICam features and
 * the wizard's pages. AreaOf maps a page kind to its four features; WritePage and UpdateAOIValues
 * both go through that table, so one routine writes every kind and one reads the auto areas back.
 * Opening saves the sensor rectangle in currentAOI_ before the device is widened, and WritePage
 * later uses it as an intermediate position. The Setup methods switch an auto function together
 * with its area mode, in an order that matters.
 */
#include "WizardAOIGenICam.h"

#include "TesselinkFrame.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/checkbox.h>

namespace {

namespace va = Vexlor::acquire;

// Used where the exposure limits define no bound of their own.
constexpr double kWizardAOIGenICamExposureUpperLimitUs = 100000.0;
// This is 1 ms, so the two fallbacks together span 1 ms to 100 ms.
constexpr double kWizardAOIGenICamExposureLowerLimitUs = 1000.0;

// Gives 1 for a missing feature as well as for one without a step. Validity is tested first, so a
// device without offsets does not get asked for their constants.
template <typename TProperty> long long wizardAOIGenICamStepOf(const TProperty& property)
{
    if (!property.isValid() || !property.isConstantDefined(va::plStepWidth))
        return 1;
    return property.read(va::plStepWidth);
}

// Keeps 64 bits to match the features, drops a fraction and returns 0 for a null spin control.
long long wizardAOIGenICamValueOf(const wxSpinCtrlDbl* pSpin)
{
    return pSpin != nullptr ? static_cast<long long>(pSpin->GetValue()) : 0;
}

} // namespace

WizardAOIGenICam::WizardAOIGenICam(TesselinkFrame* pParent, const wxString& title, va::Device* pDev,
                                   ImageCanvas* pImageCanvas, bool boAcquisitionWasRunning, va::FunctionInterface* pFI)
    : WizardAOI(pParent, title, pDev, pImageCanvas, boAcquisitionWasRunning, pFI), acquisitionControl_(pDev, "Base"),
      imageFormatControl_(pDev, "Base"), analogControl_(pDev, "Base")
{
    // Saving the rectangle has to precede SwitchToFullAOI, which overwrites it on the device.
    // ReadMaxSensorResolution follows directly because the offsets are 0 by then.
    ReadCurrentAOISettings();
    ReadMaxSensorResolution();
    UpdateAOIFromControl();
    SwitchToFullAOI();
    pParentFrame_->EnsureAcquisitionState(true);
}

void WizardAOIGenICam::ReadCurrentAOISettings()
{
    const va::GenICam::ImageFormatControl& ifc = imageFormatControl_;
    // Written before the rectangle is read, so the values saved below are those that apply with
    // the mode off.
    conditionalSetEnumPropertyByString(ifc.zvMultiAreaMode, "zvOff", true);
    const auto valueOf = [](const va::EnumPropertyI64<long long>& feature) {
        return feature.isValid() ? static_cast<int>(feature.read()) : 0;
    };
    // Must stay ahead of the writes below, which replace these values on the device. wxRect holds
    // ints, hence the narrowing in valueOf; a missing feature is saved as 0.
    currentAOI_ = wxRect(valueOf(ifc.offsetX), valueOf(ifc.offsetY), valueOf(ifc.width), valueOf(ifc.height));
    conditionalSetProperty(ifc.offsetX, 0, true);
    conditionalSetProperty(ifc.offsetY, 0, true);
    // Read only now that the offsets are 0, since a GenICam camera usually lowers Width's maximum
    // by OffsetX: 1280 with offset 320 leaves 960.
    conditionalSetProperty(ifc.width, ifc.width.read(va::plMaxValue), true);
    conditionalSetProperty(ifc.height, ifc.height.read(va::plMaxValue), true);
}

void WizardAOIGenICam::ReadMaxSensorResolution()
{
    const va::GenICam::ImageFormatControl& ifc = imageFormatControl_;
    // The largest area comes from the features for the maximum size, not from the maxima of width
    // and height, which can shrink with the offsets.
    maxAOI_ = wxRect(0, 0, static_cast<int>(ifc.widthMax.read()), static_cast<int>(ifc.heightMax.read()));
    // A device without offsets still opens; its page writes then raise at the offsets' minima.
    incOffsetX_ = wizardAOIGenICamStepOf(ifc.offsetX);
    incOffsetY_ = wizardAOIGenICamStepOf(ifc.offsetY);
    incWidth_ = wizardAOIGenICamStepOf(ifc.width);
    incHeight_ = wizardAOIGenICamStepOf(ifc.height);
    minWidth_ = ifc.width.read(va::plMinValue);
    minHeight_ = ifc.height.read(va::plMinValue);
}

void WizardAOIGenICam::PopulateControls()
{
    ReadCurrentAOISettings();
    ReadMaxSensorResolution();
}

void WizardAOIGenICam::SwitchToFullAOI()
{
    const va::GenICam::ImageFormatControl& ifc = imageFormatControl_;
    conditionalSetProperty(ifc.offsetX, 0, true);
    conditionalSetProperty(ifc.offsetY, 0, true);
    conditionalSetProperty(ifc.width, ifc.widthMax.read(), true);
    conditionalSetProperty(ifc.height, ifc.heightMax.read(), true);
}

// Returns pointers to members of this object, so an Area must not outlive the wizard. Either all
// four are set or none, which lets WritePage test pX alone.
WizardAOIGenICam::Area WizardAOIGenICam::AreaOf(TAOIControlType type) const
{
    const va::GenICam::AcquisitionControl& ac = acquisitionControl_;
    const va::GenICam::AnalogControl& anc = analogControl_;
    const va::GenICam::ImageFormatControl& ifc = imageFormatControl_;
    switch (type) {
    case aoictAOI:
        return {&ifc.offsetX, &ifc.offsetY, &ifc.width, &ifc.height};
    case aoictAEC:
        return {&ac.zvExposureAutoOffsetX, &ac.zvExposureAutoOffsetY, &ac.zvExposureAutoWidth,
                &ac.zvExposureAutoHeight};
    case aoictAGC:
        return {&anc.zvGainAutoOffsetX, &anc.zvGainAutoOffsetY, &anc.zvGainAutoWidth, &anc.zvGainAutoHeight};
    case aoictAWBCamera:
        return {&anc.zvBalanceWhiteAutoOffsetX, &anc.zvBalanceWhiteAutoOffsetY, &anc.zvBalanceWhiteAutoWidth,
                &anc.zvBalanceWhiteAutoHeight};
    default:
        return Area();
    }
}

// Suppose currentAOI_ has X 640 and width 640 and the page asks for X 0 and width 1280: X goes to
// 0, width to 640, X to 640, X to 0, width to 1280, X to 0. Without the second return to the
// minimum, width 1280 would be requested at X 640.
void WizardAOIGenICam::WritePage(TAOIControlType type, bool silent)
{
    const AOIControl* const pControl = FindControl(type);
    const Area area = AreaOf(type);
    if (pControl == nullptr || area.pX == nullptr)
        return;
    conditionalSetProperty(*area.pX, area.pX->read(va::plMinValue), true);
    conditionalSetProperty(*area.pY, area.pY->read(va::plMinValue), true);
    // currentAOI_ is the sensor rectangle from before the widening, for the auto-function pages
    // too; their own earlier area is not saved.
    conditionalSetProperty(*area.pW, currentAOI_.width, true);
    conditionalSetProperty(*area.pH, currentAOI_.height, true);
    conditionalSetProperty(*area.pX, currentAOI_.x, true);
    conditionalSetProperty(*area.pY, currentAOI_.y, true);
    conditionalSetProperty(*area.pX, area.pX->read(va::plMinValue), true);
    conditionalSetProperty(*area.pY, area.pY->read(va::plMinValue), true);
    // From here on the caller's choice of silence counts; the steps before are intermediate and
    // stay silent.
    conditionalSetProperty(*area.pW, wizardAOIGenICamValueOf(pControl->pSCWidth), silent);
    conditionalSetProperty(*area.pH, wizardAOIGenICamValueOf(pControl->pSCHeight), silent);
    conditionalSetProperty(*area.pX, wizardAOIGenICamValueOf(pControl->pSCOffsetX), silent);
    conditionalSetProperty(*area.pY, wizardAOIGenICamValueOf(pControl->pSCOffsetY), silent);
}

void WizardAOIGenICam::ApplyAOISettings()
{
    WritePage(aoictAOI, true);
}

void WizardAOIGenICam::ApplyAOISettingsAEC(TAOIControlType)
{
    // The parameter is ignored, and this is the one page whose final writes are not silent.
    WritePage(aoictAEC, false);
}

void WizardAOIGenICam::ApplyAOISettingsAGC()
{
    WritePage(aoictAGC, true);
}

void WizardAOIGenICam::ApplyAOISettingsAWBCamera()
{
    WritePage(aoictAWBCamera, true);
}

void WizardAOIGenICam::SetupAutoExposure(bool enable)
{
    const va::GenICam::AcquisitionControl& ac = acquisitionControl_;
    if (!enable) {
        // The area mode changes before the function goes off and, when enabling, after it is on,
        // so the mode is written while the function runs.
        conditionalSetEnumPropertyByString(ac.zvExposureAutoAOIMode, "zvFull", true);
        conditionalSetEnumPropertyByString(ac.exposureAuto, "Off", true);
        return;
    }
    conditionalSetEnumPropertyByString(ac.exposureAuto, "Continuous", true);
    conditionalSetEnumPropertyByString(ac.zvExposureAutoAOIMode, "zvUser", true);
    const va::EnumPropertyF<double>& upper = ac.zvExposureAutoUpperLimit;
    // A defined maximum of 20000 is used as it is; without one the limit becomes 100000. The
    // limits are touched only when enabling.
    if (upper.isValid())
        conditionalSetProperty(upper,
                               upper.isConstantDefined(va::plMaxValue) ? upper.read(va::plMaxValue)
                                                                       : kWizardAOIGenICamExposureUpperLimitUs,
                               true);
    const va::EnumPropertyF<double>& lower = ac.zvExposureAutoLowerLimit;
    if (lower.isValid())
        conditionalSetProperty(lower,
                               lower.isConstantDefined(va::plMinValue) ? lower.read(va::plMinValue)
                                                                       : kWizardAOIGenICamExposureLowerLimitUs,
                               true);
}

void WizardAOIGenICam::SetupAutoGain(bool enable)
{
    const va::GenICam::AnalogControl& anc = analogControl_;
    if (!enable) {
        conditionalSetEnumPropertyByString(anc.zvGainAutoAOIMode, "zvFull", true);
        conditionalSetEnumPropertyByString(anc.gainAuto, "Off", true);
        return;
    }
    conditionalSetEnumPropertyByString(anc.gainAuto, "Continuous", true);
    conditionalSetEnumPropertyByString(anc.zvGainAutoAOIMode, "zvUser", true);
}

void WizardAOIGenICam::SetupAutoWhiteBalanceCamera(bool enable)
{
    const va::GenICam::AnalogControl& anc = analogControl_;
    if (!enable) {
        // Full area first, then off, as for exposure and gain; enabling, however, sets the area
        // mode before the function.
        conditionalSetEnumPropertyByString(anc.zvBalanceWhiteAutoAOIMode, "zvFull", true);
        conditionalSetEnumPropertyByString(anc.balanceWhiteAuto, "Off", true);
        return;
    }
    conditionalSetEnumPropertyByString(anc.zvBalanceWhiteAutoAOIMode, "zvUser", true);
    // Devices of the standard feature names offer "Continuous"; "On" is the older name.
    conditionalSetEnumPropertyByString(
        anc.balanceWhiteAuto, supportsEnumStringValue(anc.balanceWhiteAuto, "Continuous") ? "Continuous" : "On", true);
}

void WizardAOIGenICam::UpdateAOIValues(TAOIControlType selected, TAOIControlType)
{
    // Just these three kinds have an area on the camera, so AreaOf below returns no null pointers.
    if (selected != aoictAEC && selected != aoictAGC && selected != aoictAWBCamera)
        return;
    AOIControl* const pControl = FindControl(selected);
    // A page that is absent or switched off keeps the numbers it shows.
    if (pControl == nullptr || pControl->pCBEnable == nullptr || !pControl->pCBEnable->GetValue())
        return;
    const Area area = AreaOf(selected);
    const auto set = [](wxSpinCtrlDbl* pSpin, const va::EnumPropertyI64<long long>& feature) {
        // The read comes before the null test, so a missing feature raises even when there is no
        // spin control to fill.
        const auto value = static_cast<int>(feature.read());
        if (pSpin != nullptr)
            pSpin->SetValue(value);
    };
    set(pControl->pSCHeight, *area.pH);
    set(pControl->pSCWidth, *area.pW);
    set(pControl->pSCOffsetX, *area.pX);
    set(pControl->pSCOffsetY, *area.pY);
}
