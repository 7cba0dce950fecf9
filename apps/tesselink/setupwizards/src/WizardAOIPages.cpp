// The pages of the AOI wizard: which a device gets, and their rows.
#include "WizardAOI.h"

#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

// Weight of the value column when a page gets wider. It is the only growable column, so it
// receives all the extra width.
constexpr int kWizardAOIPagesGrowableProportion = 2;
// The -1 leaves the height to the control's default.
const wxSize kWizardAOIPagesSpinSize(80, -1);

// The step is read only when the property exists and defines one; otherwise 1 is handed on along
// with isDefined false, and AOIWizardAreaStep has the last word.
template <typename TProperty> int64_t wizardAOIPagesStepOf(const TProperty& property)
{
    const bool isDefined = property.isValid() && property.isConstantDefined(va::plStepWidth);
    return AOIWizardAreaStep(isDefined, isDefined ? static_cast<int64_t>(property.read(va::plStepWidth)) : 1);
}

// The tests run from left to right, so a missing property is not asked for its access or its
// values. A property that offers "Continuous" but is read-only does not count.
template <typename TProperty> bool wizardAOIPagesOffersContinuous(const TProperty& property)
{
    return property.isValid() && property.isWriteable() && supportsEnumStringValue(property, "Continuous");
}

// The X, Y, W, H properties of a device-specific area, as a range table: offsets from 0 to their maxima, sizes from
// their steps.
template <typename TProperty>
AOIWizardAreaRanges wizardAOIPagesDeviceSpecificRanges(const TProperty& x, const TProperty& y, const TProperty& w,
                                                       const TProperty& h)
{
    // Each range is minimum, maximum, initial value and increment. A width of 640 with maximum
    // 1280 and step 4 becomes {4, 1280, 640, 4}, so a size of 0 cannot be chosen.
    AOIWizardAreaRanges ranges;
    ranges.x = {0, x.read(va::plMaxValue), x.read(), wizardAOIPagesStepOf(x)};
    ranges.y = {0, y.read(va::plMaxValue), y.read(), wizardAOIPagesStepOf(y)};
    ranges.width = {wizardAOIPagesStepOf(w), w.read(va::plMaxValue), w.read(), wizardAOIPagesStepOf(w)};
    ranges.height = {wizardAOIPagesStepOf(h), h.read(va::plMaxValue), h.read(), wizardAOIPagesStepOf(h)};
    return ranges;
}

// Collects what SelectAOIWizardPages needs to choose the pages. It reads properties and writes
// none, and facts that do not apply to the device's layout keep their defaults.
AOIWizardDeviceFacts wizardAOIPagesFactsOf(va::Device* pDev, const va::ImageDestination& destination)
{
    AOIWizardDeviceFacts facts;
    // The layout is read only if the property exists; the flag tells the later checks whether
    // interfaceLayout means anything.
    facts.isInterfaceLayoutValid = pDev->interfaceLayout.isValid();
    if (facts.isInterfaceLayoutValid)
        facts.interfaceLayout = pDev->interfaceLayout.read();
    facts.family = pDev->family.readS();
    facts.product = pDev->product.readS();
    facts.hasScaler = destination.scalerMode.isValid();
    // Placed after the layout, family, product and scaler facts, since the check works on the same
    // struct. The scaler fact is therefore filled in for both layouts.
    if (IsAOIWizardDeviceSpecificBranch(facts)) {
        if (facts.family != "zvArdex")
            return facts;
        const va::CameraSettingsArdex settings(pDev, "Base");
        facts.hasAutoExposeControl = settings.autoExposeControl.isValid();
        facts.hasAutoGainControl = settings.autoGainControl.isValid();
        // All three conditions matter because ComposeAutoFunctionPanel writes "User" to this mode
        // when it builds the page.
        const auto& aoiMode = settings.autoControlParameters.aoiMode;
        facts.isAutoControlAoiModeUserWritable =
            aoiMode.isValid() && aoiMode.isWriteable() && supportsEnumStringValue(aoiMode, "User");
        return facts;
    }
    const gc::AcquisitionControl acquisition(pDev, "Base");
    const gc::AnalogControl analog(pDev, "Base");
    const gc::DeviceControl device(pDev, "Base");
    const gc::ImageFormatControl format(pDev, "Base");
    facts.canExposureAutoContinuous = wizardAOIPagesOffersContinuous(acquisition.exposureAuto);
    facts.canGainAutoContinuous = wizardAOIPagesOffersContinuous(analog.gainAuto);
    facts.canBalanceWhiteAutoContinuous = wizardAOIPagesOffersContinuous(analog.balanceWhiteAuto);
    // Needs both a mosaic sensor and a format that still carries mosaic data. On such a sensor
    // "BayerRG8" passes, while "Mono8" does not.
    facts.isBayerSensorWithBayerData =
        device.zvDeviceSensorColorMode.isValid() && device.zvDeviceSensorColorMode.readS() == "BayerMosaic" &&
        format.pixelFormat.isValid() && format.pixelFormat.readS().find("Bayer") != std::string::npos;
    return facts;
}

} // namespace

// Builds the pages in the order SelectAOIWizardPages returns them. A page's position becomes its
// key in AOIControls_ and also goes into its spin control ids, so both stay unique as long as the
// position is.
void WizardAOI::BuildPages()
{
    const AOIWizardDeviceFacts facts = wizardAOIPagesFactsOf(pDev_, *imageDestination_);
    const std::vector<TAOIControlType> pages = SelectAOIWizardPages(facts);
    for (size_t index = 0; index < pages.size(); ++index) {
        const auto pageIndex = static_cast<int64_t>(index);
        // The first page is inserted and thereby selected; the later ones are appended without
        // taking the selection.
        const bool insert = index == 0;
        switch (pages[index]) {
        case aoictAOI:
            ComposeAreaPanelAOI(pageIndex, insert);
            break;
        case aoictAEC:
            ComposeAreaPanelAEC(pageIndex, insert);
            break;
        case aoictAGC:
            ComposeAreaPanelAGC(pageIndex, insert);
            break;
        case aoictAWBCamera:
            ComposeAreaPanelAWBCamera(pageIndex, insert);
            break;
        case aoictAWB: {
            AOIControl* const pControl = ComposeAreaPanelAWB(pageIndex, insert);
            // This break leaves the switch, not the loop. The test that follows needs GenICam
            // features and a button to change, so other cases end here.
            if (IsAOIWizardDeviceSpecificBranch(facts) || pControl->pBtnCalibrate == nullptr)
                break;
            const gc::AnalogControl analog(pDev_, "Base");
            // While the camera balances continuously, the host calibration is blocked and the
            // button's label tells the user why. The state is looked at only once here, when the
            // page is built.
            if (analog.balanceWhiteAuto.isValid() && analog.balanceWhiteAuto.readS() == "Continuous") {
                pControl->pBtnCalibrate->Enable(false);
                pControl->pBtnCalibrate->SetLabel(
                    "Host based AWB is only possible if camera based AWB is switched off!");
            }
            break;
        }
        case aoictFFCCalibration:
            ComposeAreaPanelFFCCalibration(pageIndex, insert);
            break;
        case aoictFFC:
            ComposeAreaPanelFFC(pageIndex, insert);
            break;
        case aoictScaler:
            ComposeAreaPanelScaler(pageIndex, insert);
            break;
        }
    }
}

// First step of each page: creates the panel and an empty two-column grid. The rows are added to
// that grid next, and FinishAreaPanel then attaches it and registers the page.
void WizardAOI::SetupAreaPanel(AOIControl* pControl, const wxString& name, const wxString& toolTip)
{
    pControl->pageName = name;
    pControl->pageToolTip = toolTip;
    // A page enters AOIControls_ only in AddPageToAOISettingNotebook, so the size is the number of
    // pages finished before this one: the first panel gets widNotebook, the third widNotebook + 2.
    // The name given here is read back later as the tab's title.
    pControl->pPanel = new wxPanel(pNotebook_, widNotebook + static_cast<int>(AOIControls_.size()), wxDefaultPosition,
                                   wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, name);
    pControl->pPanel->SetToolTip(toolTip);
    // Two columns and no gaps. Cells fill from left to right, so each row has to add exactly two
    // items or the following rows shift.
    pControl->pGridSizer = new wxFlexGridSizer(2, 0, 0);
    pControl->pGridSizer->AddGrowableCol(1, kWizardAOIPagesGrowableProportion);
}

// Adds one row, label and check box. Callers put it ahead of the value rows, so it ends up on top.
// The id is the same on each page, so the id alone does not tell a handler which page's box was
// clicked.
void WizardAOI::CreateCheckBoxEnableEntry(AOIControl* pControl, const wxString& label, const wxString& toolTip,
                                          bool checked)
{
    pControl->pGridSizer->Add(new wxStaticText(pControl->pPanel, wxID_ANY, label),
                              wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL));
    pControl->pCBEnable = new wxCheckBox(pControl->pPanel, widCBEnable, wxString());
    pControl->pCBEnable->SetToolTip(toolTip);
    pControl->pCBEnable->SetValue(checked);
    pControl->pGridSizer->Add(pControl->pCBEnable);
}

// Adds a label and a spin control as one grid row and returns the control, which the caller keeps
// in the matching field of pControl. The id has to be bound separately through
// BindSpinCtrlEventHandler.
wxSpinCtrlDbl* WizardAOI::CreateSpinControlEntry(AOIControl* pControl, const wxString& label, int id,
                                                 const AOIWizardSpinRange& range, bool enable)
{
    pControl->pGridSizer->Add(new wxStaticText(pControl->pPanel, wxID_ANY, label),
                              wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL));
    wxSpinCtrlDbl* const pSpin = CreateAOISpinControl(pControl->pPanel, id, range, enable);
    pControl->pGridSizer->Add(pSpin, wxSizerFlags().Expand());
    return pSpin;
}

wxSpinCtrlDbl* WizardAOI::CreateAOISpinControl(wxWindow* pParent, int id, const AOIWizardSpinRange& range, bool enable)
{
    // Created in two steps: the default constructor makes no window, so the integer mode can be
    // set before Create builds the control.
    auto* pSpin = new wxSpinCtrlDbl();
    pSpin->SetMode(tmInt64);
    // The range is passed as doubles, which hold whole numbers exactly up to 2 to the power of 53,
    // far above image sizes. The "%lld" format fits the 64-bit integer mode set above.
    pSpin->Create(pParent, id, wxString(), wxDefaultPosition, kWizardAOIPagesSpinSize, wxSP_ARROW_KEYS,
                  static_cast<double>(range.minimum), static_cast<double>(range.maximum),
                  static_cast<double>(range.initial), static_cast<double>(range.increment), -1, "%lld", "wxSpinCtrlDbl",
                  true, false);
    pSpin->Enable(enable);
    return pSpin;
}

// Binds on the wizard itself. Spin events are command events, so they travel from the control
// through panel and notebook up to here and are told apart by id; a control whose id is not passed
// in does not reach OnAOITextChanged by this route.
void WizardAOI::BindSpinCtrlEventHandler(const std::vector<int>& ids)
{
    for (int id : ids)
        Bind(wxEVT_SPINCTRL, &WizardAOI::OnAOITextChanged, this, id);
}

void WizardAOI::CreateCalibrateButton(AOIControl* pControl, const wxString& label)
{
    // The empty text fills the label column, which keeps the button in the value column and the
    // grid at two items per row.
    pControl->pGridSizer->Add(new wxStaticText(pControl->pPanel, wxID_ANY, wxString()));
    pControl->pBtnCalibrate = new wxButton(pControl->pPanel, widBtnCalibrate, label);
    pControl->pGridSizer->Add(pControl->pBtnCalibrate);
}

// Registers the page and puts it into the notebook. Appending leaves the selection alone, while
// inserting selects the new page.
void WizardAOI::AddPageToAOISettingNotebook(int64_t pageIndex, AOIControl* pControl, bool insert)
{
    AOIControls_.emplace(pageIndex, pControl);
    if (!insert) {
        pNotebook_->AddPage(pControl->pPanel, pControl->pPanel->GetName(), false);
        return;
    }
    // The position is the number of pages with a smaller key. With keys 0, 1 and 2 and pageIndex 1
    // it is 1. The new entry is already in the container but does not count itself, as its key is
    // not below its own.
    size_t position = 0;
    for (const auto& entry : AOIControls_)
        if (entry.first < pageIndex)
            ++position;
    pNotebook_->InsertPage(position, pControl->pPanel, pControl->pPanel->GetName(), true);
}

namespace {

// The ids of a page's four value spin controls.
std::vector<int> wizardAOIPagesValueIds(int64_t pageIndex)
{
    // Has to build the same ids as ComposeValueRows, since FinishAreaPanel binds the handler to
    // this list.
    return {AOIWizardSpinControlId(pageIndex, WizardAOI::widSCOffsetX),
            AOIWizardSpinControlId(pageIndex, WizardAOI::widSCOffsetY),
            AOIWizardSpinControlId(pageIndex, WizardAOI::widSCWidth),
            AOIWizardSpinControlId(pageIndex, WizardAOI::widSCHeight)};
}

} // namespace

WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelAOI(int64_t pageIndex, bool insert)
{
    auto* pControl = new AOIControl();
    SetupAreaPanel(pControl, "AOI", "Configures the sensor AOI.");
    pControl->controlType = aoictAOI;
    AOIWizardAreaRanges ranges;
    // The device is read in the layout it uses; both branches end in the same range table, so the
    // rows below do not depend on the layout.
    if (IsGenICamLayout()) {
        const gc::ImageFormatControl format(pDev_, "Base");
        const int64_t stepX = wizardAOIPagesStepOf(format.offsetX);
        const int64_t stepY = wizardAOIPagesStepOf(format.offsetY);
        // A device that lacks either offset starts at 0 for both and is not read for them.
        const bool hasOffsets = format.offsetX.isValid() && format.offsetY.isValid();
        // The largest offset leaves one step of the sensor free. With 1280 pixels and a step of 8
        // it is 1272, and the smallest width set below, 8, still fits up to 1280.
        ranges.x = {0, format.sensorWidth.read() - stepX, hasOffsets ? format.offsetX.read() : 0, stepX};
        ranges.y = {0, format.sensorHeight.read() - stepY, hasOffsets ? format.offsetY.read() : 0, stepY};
        // The minimum is the offset's step, while the increment is the width's own step; the two
        // may differ.
        ranges.width = {stepX, format.width.read(va::plMaxValue), format.width.read(),
                        wizardAOIPagesStepOf(format.width)};
        ranges.height = {stepY, format.height.read(va::plMaxValue), format.height.read(),
                         wizardAOIPagesStepOf(format.height)};
    } else {
        const va::BasicDeviceSettingsWithAOI settings(pDev_, "Base");
        ranges = wizardAOIPagesDeviceSpecificRanges(settings.aoiStartX, settings.aoiStartY, settings.aoiWidth,
                                                    settings.aoiHeight);
    }
    ComposeValueRows(pControl, pageIndex, ranges, true);
    return FinishAreaPanel(pControl, pageIndex, insert);
}

// Adds the rows in the fixed order X, Y, width, height and keeps the four controls in pControl,
// where the apply and update methods look for them. With enable false the rows are shown but
// greyed out.
void WizardAOI::ComposeValueRows(AOIControl* pControl, int64_t pageIndex, const AOIWizardAreaRanges& ranges,
                                 bool enable)
{
    pControl->pSCOffsetX = CreateSpinControlEntry(
        pControl, "X-Offset: ", AOIWizardSpinControlId(pageIndex, widSCOffsetX), ranges.x, enable);
    pControl->pSCOffsetY = CreateSpinControlEntry(
        pControl, "Y-Offset: ", AOIWizardSpinControlId(pageIndex, widSCOffsetY), ranges.y, enable);
    pControl->pSCWidth = CreateSpinControlEntry(pControl, "Width: ", AOIWizardSpinControlId(pageIndex, widSCWidth),
                                                ranges.width, enable);
    pControl->pSCHeight = CreateSpinControlEntry(pControl, "Height: ", AOIWizardSpinControlId(pageIndex, widSCHeight),
                                                 ranges.height, enable);
}

// Last step of each page, also of one left without rows. The caller must have added its rows to
// the grid by now, and only from here on is the page part of AOIControls_.
WizardAOI::AOIControl* WizardAOI::FinishAreaPanel(AOIControl* pControl, int64_t pageIndex, bool insert)
{
    // From here the panel owns the sizer and deletes it.
    pControl->pPanel->SetSizer(pControl->pGridSizer);
    // Covers the four value controls alone; a page with further spin controls has to bind those
    // itself. Ids for which no control was made simply produce no events.
    BindSpinCtrlEventHandler(wizardAOIPagesValueIds(pageIndex));
    AddPageToAOISettingNotebook(pageIndex, pControl, insert);
    return pControl;
}

namespace {

// What tells the three auto-function pages apart.
struct WizardAOIAutoPage
{
    const char* pName;
    const char* pToolTip;
    const char* pEnableLabel;
    const char* pEnableToolTip;
};

// The default branch is the camera-side white balance page, the third kind that
// ComposeAutoFunctionPanel is called with. The pointers refer to string literals and stay valid.
WizardAOIAutoPage wizardAOIPagesAutoPageOf(WizardAOI::TAOIControlType type)
{
    switch (type) {
    case WizardAOI::aoictAEC:
        return {"AEC AOI",
                "Configures the AOI used by the Automatic Exposure Controller (AEC). The controller will adjust the "
                "exposure time until the configured AOI will reach the defined average grey value.",
                "Enable AEC: ", "Enables or disables the Automatic Exposure Controller."};
    case WizardAOI::aoictAGC:
        return {"AGC AOI",
                "Configures the AOI used by the Automatic Gain Controller (AGC). The controller will adjust the signal "
                "amplification until the configured AOI will reach the defined average grey value.",
                "Enable AGC: ", "Enables or disables the Automatic Gain Controller."};
    default:
        return {"AWB AOI",
                "Configures the AOI used for the Automatic White Balance (AWB) on camera side. Areas outside of this "
                "AOI are not used to calculate the correction factors for the white balance calibration.",
                "Enable AWB: ", "Enables or disables the device based Automatic White Balance."};
    }
}

// The auto feature, its area mode and area features of a GenICam auto-function page.
struct WizardAOIAutoFeatures
{
    const va::EnumPropertyI64<long long>* pAuto;
    const va::EnumPropertyI64<long long>* pMode;
    const va::EnumPropertyI64<long long>* pX;
    const va::EnumPropertyI64<long long>* pY;
    const va::EnumPropertyI64<long long>* pW;
    const va::EnumPropertyI64<long long>* pH;
};

// The result points into the two arguments, so the caller has to keep both alive while using it.
// The order in each list must follow the struct: function, mode, X, Y, width, height.
WizardAOIAutoFeatures wizardAOIPagesAutoFeaturesOf(WizardAOI::TAOIControlType type,
                                                   const gc::AcquisitionControl& acquisition,
                                                   const gc::AnalogControl& analog)
{
    switch (type) {
    case WizardAOI::aoictAEC:
        return {&acquisition.exposureAuto,          &acquisition.zvExposureAutoAOIMode,
                &acquisition.zvExposureAutoOffsetX, &acquisition.zvExposureAutoOffsetY,
                &acquisition.zvExposureAutoWidth,   &acquisition.zvExposureAutoHeight};
    case WizardAOI::aoictAGC:
        return {&analog.gainAuto,          &analog.zvGainAutoAOIMode, &analog.zvGainAutoOffsetX,
                &analog.zvGainAutoOffsetY, &analog.zvGainAutoWidth,   &analog.zvGainAutoHeight};
    default:
        return {&analog.balanceWhiteAuto,          &analog.zvBalanceWhiteAutoAOIMode, &analog.zvBalanceWhiteAutoOffsetX,
                &analog.zvBalanceWhiteAutoOffsetY, &analog.zvBalanceWhiteAutoWidth,   &analog.zvBalanceWhiteAutoHeight};
    }
}

// One reader for two purposes: index 0 gives the current rectangle, va::plMaxValue the maxima of
// the same four features.
AOIWizardRect wizardAOIPagesAreaAt(const WizardAOIAutoFeatures& features, int index)
{
    return {features.pX->read(index), features.pY->read(index), features.pW->read(index), features.pH->read(index)};
}

} // namespace

// Builds the page of one auto function along one of two paths, the "zvArdex" settings or the
// GenICam features. Where the device lacks the function, the page is still finished, but without
// check box and rows, so each requested index gets its page and a non-null control is returned.
WizardAOI::AOIControl* WizardAOI::ComposeAutoFunctionPanel(int64_t pageIndex, bool insert, TAOIControlType type)
{
    const WizardAOIAutoPage page = wizardAOIPagesAutoPageOf(type);
    auto* pControl = new AOIControl();
    SetupAreaPanel(pControl, page.pName, page.pToolTip);
    pControl->controlType = type;
    // A device without the layout property counts as device-specific here.
    const bool isLayoutDeviceSpecific =
        !pDev_->interfaceLayout.isValid() || pDev_->interfaceLayout.read() == va::dilDeviceSpecific;
    // White balance does not take this path. A device-specific device of another family falls
    // through to the GenICam part, where a missing auto feature ends the page early.
    if (type != aoictAWBCamera && isLayoutDeviceSpecific && pDev_->family.readS() == "zvArdex") {
        const va::CameraSettingsArdex settings(pDev_, "Base");
        const va::EnumPropertyI<va::TAutoExposureControl>& aec = settings.autoExposeControl;
        const va::EnumPropertyI<va::TAutoGainControl>& agc = settings.autoGainControl;
        if (type == aoictAEC ? !aec.isValid() : !agc.isValid())
            return FinishAreaPanel(pControl, pageIndex, insert);
        const bool enable = (type == aoictAEC ? aec.readS() : agc.readS()) == "On";
        const va::AutoControlParameters& parameters = settings.autoControlParameters;
        // Written before the area is read for the ranges below. Unlike the GenICam part, this path
        // does not put the mode back.
        parameters.aoiMode.writeS("User");
        CreateCheckBoxEnableEntry(pControl, page.pEnableLabel, page.pEnableToolTip, enable);
        ComposeValueRows(pControl, pageIndex,
                         wizardAOIPagesDeviceSpecificRanges(parameters.aoiStartX, parameters.aoiStartY,
                                                            parameters.aoiWidth, parameters.aoiHeight),
                         enable);
        return FinishAreaPanel(pControl, pageIndex, insert);
    }
    // Stops only if a layout is present and is not GenICam; without the property the features
    // themselves decide below.
    if (type == aoictAWBCamera && pDev_->interfaceLayout.isValid() && pDev_->interfaceLayout.read() != va::dilGenICam)
        return FinishAreaPanel(pControl, pageIndex, insert);

    const gc::AcquisitionControl acquisition(pDev_, "Base");
    const gc::AnalogControl analog(pDev_, "Base");
    const gc::ImageFormatControl format(pDev_, "Base");
    const WizardAOIAutoFeatures features = wizardAOIPagesAutoFeaturesOf(type, acquisition, analog);
    const va::EnumPropertyI64<long long>& autoFeature = *features.pAuto;
    const va::EnumPropertyI64<long long>& modeFeature = *features.pMode;
    if (!autoFeature.isValid())
        return FinishAreaPanel(pControl, pageIndex, insert);
    // A camera that balances only on request is accepted as well, so "Once" is enough; a feature
    // that is read-only is not.
    if (type == aoictAWBCamera && !(autoFeature.isWriteable() && (supportsEnumStringValue(autoFeature, "Continuous") ||
                                                                  supportsEnumStringValue(autoFeature, "Once"))))
        return FinishAreaPanel(pControl, pageIndex, insert);

    // The state has to be noted before the switch below, both to put it back afterwards and to set
    // the check box.
    const std::string savedAuto = autoFeature.readS();
    const std::string savedMode = modeFeature.readS();
    // Only exposure has a selector; for the other kinds the saved text stays empty and is not
    // written.
    const bool hasSelector = type == aoictAEC && acquisition.exposureTimeSelector.isValid();
    const std::string savedSelector = hasSelector ? acquisition.exposureTimeSelector.readS() : std::string();
    const bool isModeWritable = modeFeature.isValid() && modeFeature.isWriteable();
    if (isModeWritable) {
        // The area features can be read only while the area is the user's.
        autoFeature.writeS("Continuous");
        modeFeature.writeS("zvUser");
    }
    // Gathered while the user's area is active, so this block has to stay between the switch above
    // and the writing back below.
    AOIWizardAutoAreaFacts facts;
    facts.value = wizardAOIPagesAreaAt(features, 0);
    facts.maximum = wizardAOIPagesAreaAt(features, va::plMaxValue);
    facts.step = {wizardAOIPagesStepOf(*features.pX), wizardAOIPagesStepOf(*features.pY),
                  wizardAOIPagesStepOf(*features.pW), wizardAOIPagesStepOf(*features.pH)};
    facts.widthMax = format.widthMax.read();
    facts.heightMax = format.heightMax.read();
    facts.imageWidth = format.width.read();
    facts.imageHeight = format.height.read();
    facts.imageWidthStep = wizardAOIPagesStepOf(format.width);
    facts.imageHeightStep = wizardAOIPagesStepOf(format.height);
    // Writes back only if the switch changed something. From "Off" and "zvFull" both are restored;
    // a device that already had "Continuous" and "zvUser" is not written again.
    if (isModeWritable && (autoFeature.readS() != savedAuto || modeFeature.readS() != savedMode)) {
        // The selector goes first, so that the function and mode written after it apply to the
        // entry that was selected at the start.
        if (hasSelector)
            acquisition.exposureTimeSelector.writeS(savedSelector);
        autoFeature.writeS(savedAuto);
        modeFeature.writeS(savedMode);
    }
    // Uses the saved state, because the feature itself may just have been set to "Continuous". A
    // device at "Once" or "Off" therefore gets an unchecked box and greyed rows.
    const bool enable = savedAuto == "Continuous";
    CreateCheckBoxEnableEntry(pControl, page.pEnableLabel, page.pEnableToolTip, enable);
    ComposeValueRows(pControl, pageIndex, AutoAOIAreaRanges(facts), enable);
    return FinishAreaPanel(pControl, pageIndex, insert);
}

WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelAEC(int64_t pageIndex, bool insert)
{
    return ComposeAutoFunctionPanel(pageIndex, insert, aoictAEC);
}

WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelAGC(int64_t pageIndex, bool insert)
{
    return ComposeAutoFunctionPanel(pageIndex, insert, aoictAGC);
}

WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelAWBCamera(int64_t pageIndex, bool insert)
{
    return ComposeAutoFunctionPanel(pageIndex, insert, aoictAWBCamera);
}

// Builds the spin ranges of a page whose area is processed on the host. A kind that HostAreaOf
// does not know gets a default table instead of an error.
AOIWizardAreaRanges WizardAOI::HostAreaRanges(TAOIControlType type) const
{
    HostArea area;
    if (!HostAreaOf(type, area))
        return AOIWizardAreaRanges();
    const AOIWizardRect steps{wizardAOIPagesStepOf(*area.pX), wizardAOIPagesStepOf(*area.pY),
                              wizardAOIPagesStepOf(*area.pW), wizardAOIPagesStepOf(*area.pH)};
    // Filled by GetDeviceAOILimits through references, from the steps of the area's offsets. The
    // sizes then bound the ranges, so a host area is measured against the device's limits and not
    // against its own property's maximum.
    int maxOffsetX = 0;
    int maxOffsetY = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    GetDeviceAOILimits(static_cast<int>(steps.x), static_cast<int>(steps.y), maxOffsetX, maxOffsetY, maxWidth,
                       maxHeight);
    const AOIWizardRect current{area.pX->read(), area.pY->read(), area.pW->read(), area.pH->read()};
    return HostAOIAreaRanges(current, steps, maxWidth, maxHeight);
}

WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelAWB(int64_t pageIndex, bool insert)
{
    auto* pControl = new AOIControl();
    SetupAreaPanel(pControl, "AWB AOI Host",
                   "Configures the AOI used for the Automatic White Balance (AWB) on host side. Areas outside of this "
                   "AOI are not used to calculate the correction factors for the white balance calibration.");
    pControl->controlType = aoictAWB;
    // Selects the user setting and sets up the white balance before HostAreaRanges reads the area,
    // so the rows start from the values those two calls leave behind.
    conditionalSetEnumPropertyByString(imageProcessing_->whiteBalance, "User1", true);
    SetupAutoWhiteBalance();
    ComposeValueRows(pControl, pageIndex, HostAreaRanges(aoictAWB), true);
    // Sets pBtnCalibrate, which BuildPages examines after this method returns and may disable.
    CreateCalibrateButton(pControl, "Calibrate");
    return FinishAreaPanel(pControl, pageIndex, insert);
}

// Has no check box: its rows can be edited from the start, and the calibration is started with the
// button.
WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelFFCCalibration(int64_t pageIndex, bool insert)
{
    auto* pControl = new AOIControl();
    SetupAreaPanel(pControl, "Flat Field Filter Calibration AOI",
                   "Configures the AOI used for the calibration of the Flat Field Filter (FFC). Regions outside this "
                   "AOI are not taken into account.");
    pControl->controlType = aoictFFCCalibration;
    ComposeValueRows(pControl, pageIndex, HostAreaRanges(aoictFFCCalibration), true);
    CreateCalibrateButton(pControl, "Calibrate");
    return FinishAreaPanel(pControl, pageIndex, insert);
}

WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelFFC(int64_t pageIndex, bool insert)
{
    auto* pControl = new AOIControl();
    SetupAreaPanel(pControl, "FFC AOI",
                   "Configures the AOI used for the Flat Field Correction (FFC). Regions outside this AOI will not be "
                   "changed.");
    pControl->controlType = aoictFFC;
    // Any mode other than "On" leaves the box unchecked and the rows greyed out.
    const bool enable = imageProcessing_->flatFieldFilterMode.readS() == "On";
    CreateCheckBoxEnableEntry(pControl, "Enable Flat Field Filter AOI: ", "Enables or disables the Flat Field Filter.",
                              enable);
    ComposeValueRows(pControl, pageIndex, HostAreaRanges(aoictFFC), enable);
    return FinishAreaPanel(pControl, pageIndex, insert);
}

// The one page with six value rows: the source area first, then the size of the resulting image.
// All of them follow the scaler's state when the page is built.
WizardAOI::AOIControl* WizardAOI::ComposeAreaPanelScaler(int64_t pageIndex, bool insert)
{
    auto* pControl = new AOIControl();
    SetupAreaPanel(pControl, "Scaler AOI",
                   "Configures the resolution of the resulting image after up- or downscaling.");
    pControl->controlType = aoictScaler;
    const bool enable = imageDestination_->scalerMode.readS() == "On";
    CreateCheckBoxEnableEntry(pControl, "Enable Scaler: ", "Enables or disables the scaler.", enable);
    const AOIWizardAreaRanges ranges = HostAreaRanges(aoictScaler);
    ComposeValueRows(pControl, pageIndex, ranges, enable);
    const int destinationWidthId = AOIWizardSpinControlId(pageIndex, widSCDestinationWidth);
    const int destinationHeightId = AOIWizardSpinControlId(pageIndex, widSCDestinationHeight);
    // Copies of the source ranges in which only the initial value changes. With {8, 1280, 640, 8}
    // for the source and a destination width of 320, the row gets {8, 1280, 320, 8}, so the
    // destination shares the source's bounds and step.
    AOIWizardSpinRange width = ranges.width;
    width.initial = imageDestination_->imageWidth.read();
    AOIWizardSpinRange height = ranges.height;
    height.initial = imageDestination_->imageHeight.read();
    pControl->pSCDestinationWidth =
        CreateSpinControlEntry(pControl, "Destination Width: ", destinationWidthId, width, enable);
    pControl->pSCDestinationHeight =
        CreateSpinControlEntry(pControl, "Destination Height: ", destinationHeightId, height, enable);
    // FinishAreaPanel binds only the four area controls, so without this line changes to the
    // destination size would not reach OnAOITextChanged.
    BindSpinCtrlEventHandler({destinationWidthId, destinationHeightId});
    return FinishAreaPanel(pControl, pageIndex, insert);
}
