/*
 * Carries the sensor AOI and the auto-function area between the device settings and the wizard's
 * spin controls. Opening saves the device's rectangle in currentAOI_, reads the limits and widens
 * the device to the full sensor; ApplyAOISettings later passes through that saved rectangle before
 * it writes the page's numbers. Widening puts the offsets to 0 before the sizes, while placing an
 * AOI writes the offsets once more after the sizes. Auto exposure and auto gain share one area, so
 * UpdateAOIValues reloads it when the user changes between their pages.
 */
#include "WizardAOIDeviceSpecific.h"

#include "TesselinkFrame.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/checkbox.h>

namespace {

namespace va = Vexlor::acquire;

// Drops the fraction, so 12.9 gives 12; a null spin control counts as 0.
int wizardAOIDeviceSpecificValueOf(const wxSpinCtrlDbl* pSpin)
{
    return pSpin != nullptr ? static_cast<int>(pSpin->GetValue()) : 0;
}

// The step of an area property; 1 where it defines none.
int64_t wizardAOIDeviceSpecificStepOf(const va::EnumPropertyI<int>& property)
{
    return property.isConstantDefined(va::plStepWidth) ? property.read(va::plStepWidth) : 1;
}

// Writes the limit's own bound (the maximum with upper, else the minimum) where the limit defines it.
template <typename TProperty> void wizardAOIDeviceSpecificSetLimit(const TProperty& limit, bool upper)
{
    const va::TPropertyLimits bound = upper ? va::plMaxValue : va::plMinValue;
    // A limit that is missing or defines no such bound keeps its present value.
    if (limit.isValid() && limit.isConstantDefined(bound))
        conditionalSetProperty(limit, limit.read(bound), true);
}

} // namespace

WizardAOIDeviceSpecific::WizardAOIDeviceSpecific(TesselinkFrame* pParent, const wxString& title, va::Device* pDev,
                                                 ImageCanvas* pImageCanvas, bool boAcquisitionWasRunning,
                                                 va::FunctionInterface* pFI)
    : WizardAOI(pParent, title, pDev, pImageCanvas, boAcquisitionWasRunning, pFI), settings_(pDev, "Base"),
      autoControlParameters_(settings_.autoControlParameters)
{
    // ReadCurrentAOISettings comes first because it saves the rectangle that the later steps
    // overwrite, and it leaves the offsets at 0 for the limit reads that follow.
    ReadCurrentAOISettings();
    ReadMaxSensorResolution();
    UpdateAOIFromControl();
    SwitchToFullAOI();
    pParentFrame_->EnsureAcquisitionState(true);
}

// Has a side effect besides filling currentAOI_: it leaves the device on the full sensor. Each
// call replaces currentAOI_ with what the device holds at that moment, and a missing property is
// saved as 0.
void WizardAOIDeviceSpecific::ReadCurrentAOISettings()
{
    const auto valueOf = [](const va::EnumPropertyI<int>& property) {
        return property.isValid() ? property.read() : 0;
    };
    currentAOI_ = wxRect(valueOf(settings_.aoiStartX), valueOf(settings_.aoiStartY), valueOf(settings_.aoiWidth),
                         valueOf(settings_.aoiHeight));
    // The offsets go to 0 before the maxima are read. Where a device lowers the width's maximum by
    // the offset, a 1280 wide sensor at offset 200 would otherwise report only 1080.
    conditionalSetProperty(settings_.aoiStartX, 0, true);
    conditionalSetProperty(settings_.aoiStartY, 0, true);
    conditionalSetProperty(settings_.aoiWidth, settings_.aoiWidth.read(va::plMaxValue), true);
    conditionalSetProperty(settings_.aoiHeight, settings_.aoiHeight.read(va::plMaxValue), true);
}

// Expects the offsets at 0, as ReadCurrentAOISettings leaves them; both callers in this class run
// that method first.
void WizardAOIDeviceSpecific::ReadMaxSensorResolution()
{
    maxAOI_ = wxRect(0, 0, settings_.aoiWidth.read(va::plMaxValue), settings_.aoiHeight.read(va::plMaxValue));
    // The simulated camera's offsets define no step.
    incOffsetX_ = wizardAOIDeviceSpecificStepOf(settings_.aoiStartX);
    incOffsetY_ = wizardAOIDeviceSpecificStepOf(settings_.aoiStartY);
    incWidth_ = wizardAOIDeviceSpecificStepOf(settings_.aoiWidth);
    incHeight_ = wizardAOIDeviceSpecificStepOf(settings_.aoiHeight);
    minWidth_ = settings_.aoiWidth.read(va::plMinValue);
    minHeight_ = settings_.aoiHeight.read(va::plMinValue);
}

void WizardAOIDeviceSpecific::PopulateControls()
{
    ReadCurrentAOISettings();
    ReadMaxSensorResolution();
}

void WizardAOIDeviceSpecific::SwitchToFullAOI()
{
    conditionalSetProperty(settings_.aoiStartX, 0, true);
    conditionalSetProperty(settings_.aoiStartY, 0, true);
    conditionalSetProperty(settings_.aoiWidth, settings_.aoiWidth.read(va::plMaxValue), true);
    conditionalSetProperty(settings_.aoiHeight, settings_.aoiHeight.read(va::plMaxValue), true);
}

// Writes sizes only while the offsets are at their minima, then the offsets. Going from X 640,
// width 640 to X 0, width 1280 on a 1280 wide sensor, a width written first would reach to 1920.
void WizardAOIDeviceSpecific::ApplyAOISettings()
{
    const AOIControl* const pControl = FindControl(aoictAOI);
    if (pControl == nullptr)
        return;
    const va::EnumPropertyI<int>& x = settings_.aoiStartX;
    const va::EnumPropertyI<int>& y = settings_.aoiStartY;
    conditionalSetProperty(x, x.read(va::plMinValue), true);
    conditionalSetProperty(y, y.read(va::plMinValue), true);
    conditionalSetProperty(settings_.aoiWidth, currentAOI_.width, true);
    conditionalSetProperty(settings_.aoiHeight, currentAOI_.height, true);
    conditionalSetProperty(x, currentAOI_.x, true);
    conditionalSetProperty(y, currentAOI_.y, true);
    // The saved rectangle may have moved the offsets away from their minima, which would narrow
    // the room for the page's sizes, so they go back once more.
    conditionalSetProperty(x, x.read(va::plMinValue), true);
    conditionalSetProperty(y, y.read(va::plMinValue), true);
    conditionalSetProperty(settings_.aoiWidth, wizardAOIDeviceSpecificValueOf(pControl->pSCWidth), true);
    conditionalSetProperty(settings_.aoiHeight, wizardAOIDeviceSpecificValueOf(pControl->pSCHeight), true);
    conditionalSetProperty(x, wizardAOIDeviceSpecificValueOf(pControl->pSCOffsetX), true);
    conditionalSetProperty(y, wizardAOIDeviceSpecificValueOf(pControl->pSCOffsetY), true);
}

// Writes the page's numbers into the area shared by auto exposure and auto gain, again with the
// offsets at their minima while the sizes change. Unlike the sensor AOI, it does not pass through
// currentAOI_.
void WizardAOIDeviceSpecific::ApplyAOISettingsAEC(TAOIControlType type)
{
    const AOIControl* const pControl = FindControl(type);
    if (pControl == nullptr)
        return;
    const va::AutoControlParameters& parameters = autoControlParameters_;
    conditionalSetProperty(parameters.aoiStartX, parameters.aoiStartX.read(va::plMinValue), true);
    conditionalSetProperty(parameters.aoiStartY, parameters.aoiStartY.read(va::plMinValue), true);
    conditionalSetProperty(parameters.aoiWidth, wizardAOIDeviceSpecificValueOf(pControl->pSCWidth), true);
    conditionalSetProperty(parameters.aoiHeight, wizardAOIDeviceSpecificValueOf(pControl->pSCHeight), true);
    conditionalSetProperty(parameters.aoiStartX, wizardAOIDeviceSpecificValueOf(pControl->pSCOffsetX), true);
    conditionalSetProperty(parameters.aoiStartY, wizardAOIDeviceSpecificValueOf(pControl->pSCOffsetY), true);
}

void WizardAOIDeviceSpecific::SetupAutoExposure(bool enable)
{
    conditionalSetEnumPropertyByString(settings_.autoExposeControl, enable ? "On" : "Off", true);
    // Opens the range the controller may use to its full extent, the upper limit to its maximum
    // and the lower one to its minimum. This happens when disabling too.
    wizardAOIDeviceSpecificSetLimit(autoControlParameters_.exposeUpperLimit_us, true);
    wizardAOIDeviceSpecificSetLimit(autoControlParameters_.exposeLowerLimit_us, false);
}

void WizardAOIDeviceSpecific::SetupAutoGain(bool enable)
{
    conditionalSetEnumPropertyByString(settings_.autoGainControl, enable ? "On" : "Off", true);
    wizardAOIDeviceSpecificSetLimit(autoControlParameters_.gainUpperLimit_dB, true);
    wizardAOIDeviceSpecificSetLimit(autoControlParameters_.gainLowerLimit_dB, false);
}

void WizardAOIDeviceSpecific::UpdateAOIValues(TAOIControlType selected, TAOIControlType left)
{
    // Set again on every path, also when a read raises.
    struct HandleChangedMessagesAgain
    {
        // A reference to the member, so the destructor changes the wizard's flag itself and not a
        // copy.
        bool& flag;
        ~HandleChangedMessagesAgain() { flag = true; }
    } again{boHandleChangedMessages_};
    boHandleChangedMessages_ = false;
    // True from AEC to AGC, false from the sensor page to AEC, whose own numbers then stay as they
    // are.
    const bool isAutoPageToAutoPage =
        selected != aoictAOI && left != aoictAOI && (selected == aoictAEC || selected == aoictAGC);
    AOIControl* const pSelected = isAutoPageToAutoPage ? FindControl(selected) : nullptr;
    const AOIControl* const pLeft = isAutoPageToAutoPage ? FindControl(left) : nullptr;
    const auto isChecked = [](const AOIControl* pControl) {
        return pControl != nullptr && pControl->pCBEnable != nullptr && pControl->pCBEnable->GetValue();
    };
    // The shared area is loaded only when both pages are enabled. A page built with a check box
    // also gets its four value rows, so the spin controls are used without a null check.
    if (isChecked(pSelected) && isChecked(pLeft)) {
        const va::AutoControlParameters& parameters = autoControlParameters_;
        pSelected->pSCHeight->SetValue(parameters.aoiHeight.read());
        pSelected->pSCWidth->SetValue(parameters.aoiWidth.read());
        pSelected->pSCOffsetX->SetValue(parameters.aoiStartX.read());
        pSelected->pSCOffsetY->SetValue(parameters.aoiStartY.read());
    }
}
