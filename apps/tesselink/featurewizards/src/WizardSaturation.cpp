/*
 * Builds and runs a dialog for colour correction: an input matrix, a saturation factor and an
 * output matrix on the host, whose resulting 3x3 matrix can be copied to the device. Host edits
 * are written to imageProcessing as they are made, while the device part works only if the
 * constructor found the needed features and kept pColorTransformationControl. The slider and the
 * spin control show one factor: each handler updates the other control and then calls
 * ApplySaturation, which reads the slider. ReadControls carries driver values into the controls
 * and ends in SetupDlgControls, which disables what cannot be used. OK keeps the settings, and
 * Cancel and the close box go back to the pushed capture setting.
 */
#include "WizardSaturation.h"

#include "ConvertedString.h"
#include "Seams.h"
#include "TesselinkFrame.h"
#include "WizardSaturationRules.h"
#include "wxSpinCtrlDbl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace va = Vexlor::acquire;

namespace {

constexpr const char* kSaturationWriteFailedCaption = "Failed To Write To Device";
constexpr int kSaturationComboWidthPx = 200;
constexpr int kSaturationSliderWidthPx = 150;
constexpr int kSaturationFormulaPointSize = 10;
// A negative count scrolls up; the size is far beyond the length of the formula text, so the view
// stops at its first line.
constexpr int kSaturationScrollToTopLines = -65536;

// The format is chosen at run time, so every caller has to supply exactly two %s: the first takes
// the error text, the second the error code as text.
wxString saturationErrorText(const char* pFormat, const va::VexlorRiruvurException& e)
{
    return wxString::Format(pFormat, wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

// Converts combo box text to the encoding of the C library's current locale before it goes to a
// property's writeS, the opposite direction of ConvertedString.
std::string saturationLocaleText(const wxString& text)
{
    return std::string(text.mb_str(wxConvLibc));
}

// The property's current value as text, and its dictionary's names appended to choices; empty text and no choices
// for a property that is not valid.
template <typename T> wxString ReadStringDict(va::EnumPropertyI<T> property, wxArrayString& choices)
{
    if (!property.isValid())
        return wxString();
    const wxString current = ConvertedString(property.readS());
    std::vector<std::pair<std::string, T>> dict;
    property.getTranslationDict(dict);
    // Only the names are kept, not the numeric values, because the combo box handlers write the
    // selection back by name.
    for (const auto& entry : dict)
        choices.Add(ConvertedString(entry.first));
    return current;
}

} // namespace

// Decides once whether the device can do the correction itself, then builds the dialog. CreateGUI
// comes last because it already reads imageProcessing and the device control.
WizardColorCorrection::WizardColorCorrection(TesselinkFrame* pParent, const wxString& title, va::Device* pDevice,
                                             va::FunctionInterface* pFunctionInterface)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      pDev(pDevice), pFI(pFunctionInterface), imageProcessing(pDevice, "Base"), pParentFrame(pParent)
{
    if (pDev->interfaceLayout.isValid() && pDev->interfaceLayout.read() == va::dilGenICam) {
        pColorTransformationControl = std::make_unique<va::GenICam::ColorTransformationControl>(pDev, "Base");
        const va::GenICam::ColorTransformationControl& ctc = *pColorTransformationControl;
        // All or nothing: if one of the three features is missing the control is dropped. From
        // then on a non-null pointer is the dialog's test for device support, and the code behind
        // it uses the features without checking isValid again.
        if (!ctc.colorTransformationEnable.isValid() || !ctc.colorTransformationValue.isValid() ||
            !ctc.colorTransformationValueSelector.isValid())
            pColorTransformationControl.reset();
    }
    CreateGUI();
}

WizardColorCorrection::~WizardColorCorrection() = default;

// Builds the host and device boxes, fills in the formula text and loads the current values.
// guiCreated is set only near the end, so an event raised while controls are being created cannot
// make ApplySaturation() write to the driver.
void WizardColorCorrection::CreateGUI()
{
    wxPanel* const pPanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);

    wxStaticBoxSizer* const pHost = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Host Color Correction Controls: ");
    wxStaticBox* const pHostBox = pHost->GetStaticBox();

    wxStaticBoxSizer* const pInput = new wxStaticBoxSizer(wxVERTICAL, pHostBox, "Input Color Correction: ");
    wxStaticBox* const pInputBox = pInput->GetStaticBox();
    pInput->AddSpacer(5);
    pCBEnableInputCorrectionMatrix = new wxCheckBox(pInputBox, widCBEnableInputCorrectionMatrix, "Enable");
    pCBEnableInputCorrectionMatrix->SetToolTip("Enables/disables the input color correction matrix");
    pInput->Add(pCBEnableInputCorrectionMatrix);
    pInput->AddSpacer(10);
    wxArrayString inputChoices;
    // Where the property is not valid, the combo box starts empty and without choices, and
    // SetupDlgControls keeps it disabled as long as the matching enable property is not valid
    // either.
    const wxString inputMode = ReadStringDict(imageProcessing.colorTwistInputCorrectionMatrixMode, inputChoices);
    pInputCorrectionCombo =
        new wxComboBox(pInputBox, widInputCorrectionCombo, inputMode, wxDefaultPosition,
                       wxSize(kSaturationComboWidthPx, -1), inputChoices, wxCB_DROPDOWN | wxCB_READONLY);
    pInput->Add(pInputCorrectionCombo);
    pInput->AddSpacer(15);

    wxStaticBoxSizer* const pSaturation = new wxStaticBoxSizer(wxVERTICAL, pHostBox, "Saturation: ");
    wxStaticBox* const pSaturationBox = pSaturation->GetStaticBox();
    pSaturation->AddSpacer(5);
    pCBSaturationEnable = new wxCheckBox(pSaturationBox, widCBSaturationEnable, "Enable");
    pCBSaturationEnable->SetToolTip("Enables/disables the color twist matrix for saturation adjustment");
    pSaturation->Add(pCBSaturationEnable);
    pSaturation->AddSpacer(10);
    wxBoxSizer* const pFactorRow = new wxBoxSizer(wxHORIZONTAL);
    pFactorRow->Add(new wxStaticText(pSaturationBox, wxID_ANY, " Saturation:"), wxSizerFlags().CenterVertical());
    // The start value 1000 here and 1.0 in the spin control below have to stand for the same
    // factor, since creation does not copy one control to the other.
    pSLSaturation = new wxSlider(pSaturationBox, widSLSaturation, 1000, kSaturationSliderMin, kSaturationSliderMax,
                                 wxDefaultPosition, wxSize(kSaturationSliderWidthPx, -1), wxSL_HORIZONTAL);
    pFactorRow->Add(pSLSaturation, wxSizerFlags().Expand());
    pSCSaturation = new wxSpinCtrlDbl();
    // Three decimals match the step of 0.001, so a single step is visible: 1.000 becomes 1.001.
    pSCSaturation->Create(pSaturationBox, widSCSaturation, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, -10.0, 10.0, 1.0, 0.001, -1, "%.3f", "wxSpinCtrlDbl", false, false);
    pFactorRow->Add(pSCSaturation, wxSizerFlags().Expand());
    pSaturation->Add(pFactorRow);
    pSaturation->AddSpacer(10);
    pBtnSaturationDetails = new wxToggleButton(pSaturationBox, widBtnSaturationDetails, "&Details >>>");
    pSaturation->Add(pBtnSaturationDetails);
    // On Windows a text control needs wxTE_RICH to accept the differing fonts that SetStyle
    // applies to the formula pieces below.
    pTCSaturationDetails = new wxTextCtrl(pSaturationBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                          wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);
    pSaturation->Add(pTCSaturationDetails, wxSizerFlags(3).Expand());
    pSaturation->AddSpacer(15);

    wxStaticBoxSizer* const pOutput = new wxStaticBoxSizer(wxVERTICAL, pHostBox, "Output Color Correction: ");
    wxStaticBox* const pOutputBox = pOutput->GetStaticBox();
    pOutput->AddSpacer(5);
    pCBEnableOutputCorrectionMatrix = new wxCheckBox(pOutputBox, widCBEnableOutputCorrectionMatrix, "Enable");
    pCBEnableOutputCorrectionMatrix->SetToolTip("Enables/disables the output color correction matrix");
    pOutput->Add(pCBEnableOutputCorrectionMatrix);
    pOutput->AddSpacer(10);
    wxArrayString outputChoices;
    const wxString outputMode = ReadStringDict(imageProcessing.colorTwistOutputCorrectionMatrixMode, outputChoices);
    pOutputCorrectionCombo =
        new wxComboBox(pOutputBox, widOutputCorrectionCombo, outputMode, wxDefaultPosition,
                       wxSize(kSaturationComboWidthPx, -1), outputChoices, wxCB_DROPDOWN | wxCB_READONLY);
    pOutput->Add(pOutputCorrectionCombo);
    pOutput->AddSpacer(20);

    pHost->Add(pInput, wxSizerFlags(0).Expand().Border(wxALL, 10));
    // Of the three host boxes only this one has a non-zero proportion, so extra height goes to the
    // saturation box and, inside it, to the details text.
    pHost->Add(pSaturation, wxSizerFlags(8).Expand().Border(wxALL, 10));
    pHost->Add(pOutput, wxSizerFlags(0).Expand().Border(wxALL, 10));

    wxStaticBoxSizer* const pDevice = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Device Color Correction Controls: ");
    wxStaticBox* const pDeviceBox = pDevice->GetStaticBox();
    wxBoxSizer* const pDeviceRow = new wxBoxSizer(wxHORIZONTAL);
    pBtnWriteToDevice = new wxButton(pDeviceBox, widBtnWriteToDevice, "Write To Device");
    pBtnWriteToDevice->SetToolTip("Will upload all settings which are currently computed on the host system to the "
                                  "device");
    pDeviceRow->Add(pBtnWriteToDevice);
    pDeviceRow->AddSpacer(10);
    pBtnWriteToDeviceAndSwitchOffHost =
        new wxButton(pDeviceBox, widBtnWriteToDeviceAndSwitchOffHost, "Write To Device And Switch Off Host Processing");
    pBtnWriteToDeviceAndSwitchOffHost->SetToolTip("Will upload all settings which are currently computed on the host "
                                                  "system to the device and will switch off all host processing "
                                                  "afterwards");
    pDeviceRow->Add(pBtnWriteToDeviceAndSwitchOffHost);
    pDeviceRow->AddSpacer(10);
    pCBEnableDeviceColorCorrection = new wxCheckBox(pDeviceBox, widCBEnableDeviceColorCorrection, "Enable");
    pCBEnableDeviceColorCorrection->SetToolTip("Enables/disables the color correction on the device");
    pDeviceRow->Add(pCBEnableDeviceColorCorrection, wxSizerFlags().CenterVertical());
    pDevice->Add(pDeviceRow);
    pDevice->AddSpacer(25);

    // Kept as a member because ToggleDetails later asks it for its minimum size and lays it out
    // again.
    pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(10);
    // GTK draws a static box a pixel beyond the room its sizer asks for: a small margin keeps both inside.
    pTopDownSizer->Add(pHost, wxSizerFlags(8).Expand().Border(wxLEFT | wxRIGHT, 2));
    pTopDownSizer->AddSpacer(10);
    pTopDownSizer->Add(pDevice, wxSizerFlags(0).Expand().Border(wxLEFT | wxRIGHT, 2));
    pTopDownSizer->AddSpacer(10);
    AddButtons(pPanel, pTopDownSizer, false);
    FinalizeDlgCreation(pPanel, pTopDownSizer);

    // wxFONTFAMILY_MODERN selects a fixed-pitch font, so all characters of the formula text have
    // the same width.
    wxFont font(wxFontInfo(kSaturationFormulaPointSize).Family(wxFONTFAMILY_MODERN));
    for (const SaturationFormulaPiece& piece : saturationFormulaPieces()) {
        wxFont pieceFont = font;
        pieceFont.SetWeight(piece.isHeading ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        pieceFont.SetUnderlined(piece.isHeading);
        // Taken before the append, this marks where the new piece begins, so the style covers that
        // piece alone: 20 characters added after position 100 are styled from 100 to 120.
        const long start = pTCSaturationDetails->GetLastPosition();
        pTCSaturationDetails->AppendText(piece.text);
        // The null colours leave text and background colour alone; only the font changes.
        pTCSaturationDetails->SetStyle(start, pTCSaturationDetails->GetLastPosition(),
                                       wxTextAttr(wxNullColour, wxNullColour, pieceFont));
        pTCSaturationDetails->ScrollLines(1);
        pTCSaturationDetails->ShowPosition(pTCSaturationDetails->GetLastPosition());
    }
    // Appending has moved the view to the end of the text, so it is brought back before the
    // control is hidden and the details open at the first line.
    pTCSaturationDetails->ScrollLines(kSaturationScrollToTopLines);
    pTCSaturationDetails->Hide();

    // Gives the dialog its starting size and the button its closed label. It measures the sizer,
    // so every control has to be in place by now.
    ToggleDetails(false);
    guiCreated = true;
    // False means that opening the dialog only reads: no saturation is written until the user
    // changes something or RefreshControls runs.
    ReadControls(false);
}

// Besides reading the driver, this writes the saturation shown by the slider again.
void WizardColorCorrection::RefreshControls()
{
    ReadControls(true);
}

// Copies driver values into the controls. The input and output matrices are optional and are
// skipped when not valid; a failing read throws to the caller.
void WizardColorCorrection::ReadControls(bool applySaturation)
{
    if (imageProcessing.colorTwistInputCorrectionMatrixEnable.isValid()) {
        pCBEnableInputCorrectionMatrix->SetValue(imageProcessing.colorTwistInputCorrectionMatrixEnable.read() ==
                                                 va::bTrue);
        // ChangeValue sends no wxEVT_TEXT, unlike SetValue, so loading the mode does not run the
        // combo box handler and write the same mode back.
        pInputCorrectionCombo->ChangeValue(
            ConvertedString(imageProcessing.colorTwistInputCorrectionMatrixMode.readS()));
    }
    pCBSaturationEnable->SetValue(imageProcessing.colorTwistEnable.read() == va::bTrue);
    // The factor is not read back from the driver here, so the slider counts as its holder. The
    // check box was set from the driver a line earlier, so the enable value is written back
    // unchanged.
    if (guiCreated && applySaturation)
        ApplySaturation(pCBSaturationEnable->IsChecked(), saturationFactorFromSlider(pSLSaturation->GetValue()));
    if (imageProcessing.colorTwistOutputCorrectionMatrixEnable.isValid()) {
        pCBEnableOutputCorrectionMatrix->SetValue(imageProcessing.colorTwistOutputCorrectionMatrixEnable.read() ==
                                                  va::bTrue);
        pOutputCorrectionCombo->ChangeValue(
            ConvertedString(imageProcessing.colorTwistOutputCorrectionMatrixMode.readS()));
    }
    if (pColorTransformationControl)
        pCBEnableDeviceColorCorrection->SetValue(pColorTransformationControl->colorTransformationEnable.read() ==
                                                 va::bTrue);
    // Has to come last, since the enabled states depend on the check boxes set above.
    SetupDlgControls();
}

// Works from the check boxes and the presence of features, not from the driver's current values,
// so handlers can call it right after a click.
void WizardColorCorrection::SetupDlgControls()
{
    const bool hasInput = imageProcessing.colorTwistInputCorrectionMatrixEnable.isValid();
    pCBEnableInputCorrectionMatrix->Enable(hasInput);
    // The mode can be chosen only if the driver has the matrix and its box is ticked; the output
    // combo box follows the same rule.
    pInputCorrectionCombo->Enable(hasInput && pCBEnableInputCorrectionMatrix->IsChecked());
    pSLSaturation->Enable(pCBSaturationEnable->IsChecked());
    pSCSaturation->Enable(pCBSaturationEnable->IsChecked());
    const bool hasOutput = imageProcessing.colorTwistOutputCorrectionMatrixEnable.isValid();
    pCBEnableOutputCorrectionMatrix->Enable(hasOutput);
    pOutputCorrectionCombo->Enable(hasOutput && pCBEnableOutputCorrectionMatrix->IsChecked());
    const bool hasDevice = pColorTransformationControl != nullptr;
    pBtnWriteToDevice->Enable(hasDevice);
    pBtnWriteToDeviceAndSwitchOffHost->Enable(hasDevice);
    pCBEnableDeviceColorCorrection->Enable(hasDevice);
}

// Entry point for the event handlers. It takes the factor from the slider, so a handler for
// another control must move the slider first.
void WizardColorCorrection::ApplySaturation()
{
    if (guiCreated)
        ApplySaturation(pCBSaturationEnable->IsChecked(), saturationFactorFromSlider(pSLSaturation->GetValue()));
}

// Writes the switch and the factor together; the factor is written even when enable is false. A
// failure is reported here and not passed on, so callers continue as after a success.
void WizardColorCorrection::ApplySaturation(bool enable, double k)
{
    try {
        imageProcessing.colorTwistEnable.write(enable ? va::bTrue : va::bFalse);
        imageProcessing.setSaturation(k);
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(saturationErrorText("Failed to apply saturation(Error: %s(%s))", e), "Error",
                                wxOK | wxICON_INFORMATION, this);
    }
}

// Copies the host's resulting matrix to the device and returns true only after all nine elements
// were written. Each failure shows its own message, so callers need not add one.
bool WizardColorCorrection::WriteToDevice()
{
    if (!pColorTransformationControl)
        return false;
    const va::GenICam::ColorTransformationControl& ctc = *pColorTransformationControl;
    try {
        // Checked before the first write, so a device that is locked, for instance while
        // streaming, is left untouched and the user is told what to do.
        if (!ctc.colorTransformationValueSelector.isWriteable() || !ctc.colorTransformationValue.isWriteable()) {
            Seams::prompt().message("One or more features color transformation control related features on the "
                                    "device are currently not writeable. You might need to switch off streaming "
                                    "before the new settings can be applied.",
                                    kSaturationWriteFailedCaption, wxOK | wxICON_INFORMATION, this);
            return false;
        }
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
        return false;
    }
    const va::EnumPropertyF<double>* rows[] = {&imageProcessing.colorTwistResultingMatrixRow0,
                                               &imageProcessing.colorTwistResultingMatrixRow1,
                                               &imageProcessing.colorTwistResultingMatrixRow2};
    try {
        for (int r = 0; r < 3; ++r) {
            // A whole row is read from the host before any of its elements is sent, so a failing
            // read stops the copy ahead of that row.
            const double values[] = {rows[r]->read(0), rows[r]->read(1), rows[r]->read(2)};
            for (int c = 0; c < 3; ++c) {
                // The selector decides which element the value feature refers to, so it must be
                // written first for each one: row 1, column 2 selects "Gain12" and then receives
                // values[2].
                ctc.colorTransformationValueSelector.writeS("Gain" + std::to_string(r) + std::to_string(c));
                ctc.colorTransformationValue.write(values[c]);
            }
        }
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(saturationErrorText("Failed To Write To Device(Error: %s(%s))", e),
                                kSaturationWriteFailedCaption, wxOK | wxICON_INFORMATION, this);
        // Elements written before the failure stay on the device; the false result keeps the
        // caller from switching off the host's processing.
        return false;
    }
    return true;
}

// Does nothing without device support. The writeable check and the write have separate try blocks,
// so that each failure gets its own message.
void WizardColorCorrection::EnableDeviceColorCorrection(bool enable)
{
    if (!pColorTransformationControl)
        return;
    const va::GenICam::ColorTransformationControl& ctc = *pColorTransformationControl;
    try {
        if (!ctc.colorTransformationEnable.isWriteable()) {
            Seams::prompt().message("The feature 'ColorTransformationEnable' on the device are currently not "
                                    "writeable. You might need to switch off streaming before the new settings can "
                                    "be applied.",
                                    kSaturationWriteFailedCaption, wxOK | wxICON_INFORMATION, this);
            return;
        }
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
        return;
    }
    try {
        ctc.colorTransformationEnable.write(enable ? va::bTrue : va::bFalse);
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(saturationErrorText("Failed To Write To Device(Error: %s(%s))", e),
                                kSaturationWriteFailedCaption, wxOK | wxICON_INFORMATION, this);
    }
}

void WizardColorCorrection::ToggleDetails(bool show)
{
    // Shown or hidden before measuring, because a sizer leaves hidden controls out of its minimum
    // size.
    pTCSaturationDetails->Show(show);
    // Never smaller than the controls need: the toolkit's fonts may need more than the fixed width.
    const wxSize needed = ClientToWindowSize(pTopDownSizer->GetMinSize());
    // Width and height are decided separately: if the controls need 20 pixels more than the fixed
    // width, the window grows by those 20 while its height may still be the fixed one.
    SetSize(wxSize(std::max(kDialogWidthPx, needed.x),
                   std::max(show ? kDialogHeightWithDetailsPx : kDialogHeightPx, needed.y)));
    // The label tells what the next press will do, not the present state.
    pBtnSaturationDetails->SetLabel(show ? "Less &Details <<<" : "&Details >>>");
    // Called explicitly because a SetSize that changes nothing need not trigger a new layout,
    // although the visible controls did change.
    pTopDownSizer->Layout();
}

void WizardColorCorrection::ReportDriverPropertyError(const va::VexlorRiruvurException& e, const wxString& caption)
{
    Seams::prompt().message(saturationErrorText("Failed to modify driver properties(Error: %s(%s))", e), caption,
                            wxOK | wxICON_INFORMATION, this);
}

// ---- Handlers

void WizardColorCorrection::OnCBEnableInputCorrectionMatrix(wxCommandEvent& event)
{
    try {
        imageProcessing.colorTwistInputCorrectionMatrixEnable.write(event.IsChecked() ? va::bTrue : va::bFalse);
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
    // Runs after a failure as well; the combo box follows the check box, not the value in the
    // driver.
    SetupDlgControls();
}

void WizardColorCorrection::OnInputCorrectionComboTextChanged(wxCommandEvent&)
{
    try {
        // The choices came from this property's own dictionary, so the selected text is a name it
        // knows.
        imageProcessing.colorTwistInputCorrectionMatrixMode.writeS(
            saturationLocaleText(pInputCorrectionCombo->GetValue()));
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
}

void WizardColorCorrection::OnCBEnableOutputCorrectionMatrix(wxCommandEvent& event)
{
    try {
        imageProcessing.colorTwistOutputCorrectionMatrixEnable.write(event.IsChecked() ? va::bTrue : va::bFalse);
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
    SetupDlgControls();
}

void WizardColorCorrection::OnOutputCorrectionComboTextChanged(wxCommandEvent&)
{
    try {
        imageProcessing.colorTwistOutputCorrectionMatrixMode.writeS(
            saturationLocaleText(pOutputCorrectionCombo->GetValue()));
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
}

void WizardColorCorrection::OnCBSaturationEnable(wxCommandEvent&)
{
    // The overload reads the check box itself, which already has its new state when this event
    // arrives.
    ApplySaturation();
    SetupDlgControls();
}

void WizardColorCorrection::OnSLSaturation(wxScrollEvent& event)
{
    // The position comes from the scroll event, while ApplySaturation asks the slider for it
    // again.
    pSCSaturation->SetValue(saturationFactorFromSlider(event.GetPosition()));
    ApplySaturation();
}

void WizardColorCorrection::OnSCSaturationChanged(wxSpinEvent&)
{
    // The slider has to move before ApplySaturation, which takes the factor from there; otherwise
    // the previous factor would be written. wxSlider::SetValue sends no scroll event, so the two
    // handlers do not call each other.
    pSLSaturation->SetValue(saturationSliderFromSpin(pSCSaturation->GetValue()));
    ApplySaturation();
}

void WizardColorCorrection::OnBtnSaturationDetails(wxCommandEvent& event)
{
    ToggleDetails(event.IsChecked());
}

void WizardColorCorrection::OnBtnWriteToDevice(wxCommandEvent&)
{
    // The result can be ignored, because WriteToDevice has already reported a failure and nothing
    // else depends on it here.
    WriteToDevice();
}

void WizardColorCorrection::OnBtnWriteToDeviceAndSwitchOffHost(wxCommandEvent&)
{
    // The matrix is copied while the host stages are still on, and host processing stays on unless
    // all of it reached the device.
    if (!WriteToDevice())
        return;
    try {
        // The resulting matrix now on the device already contains these three host stages, so
        // leaving them on would apply the correction twice.
        imageProcessing.colorTwistInputCorrectionMatrixEnable.write(va::bFalse);
        imageProcessing.colorTwistEnable.write(va::bFalse);
        imageProcessing.colorTwistOutputCorrectionMatrixEnable.write(va::bFalse);
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, kSaturationWriteFailedCaption);
    }
    EnableDeviceColorCorrection(true);
    try {
        // Brings the host and device check boxes in line with the values just written and disables
        // the controls that depend on them.
        RefreshControls();
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
}

void WizardColorCorrection::OnCBEnableDeviceColorCorrection(wxCommandEvent& event)
{
    EnableDeviceColorCorrection(event.IsChecked());
}

void WizardColorCorrection::OnBtnOk(wxCommandEvent&)
{
    try {
        // False keeps the settings made in the dialog; RestoreAfterCancel passes true to go back
        // to the pushed ones.
        pParentFrame->RemoveCaptureSettingFromStack(pDev, pFI, false);
        pParentFrame->EnsureAcquisitionState(true);
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
    // Reached after an error too, so a failing driver cannot keep the dialog open.
    EndWith(wxID_OK);
}

// Shared by Cancel and the close box. Acquisition is stopped first so that the settings do not
// change under a running stream, then the pushed setting is restored, and last the earlier running
// state. An exception skips the remaining steps and is reported here, so both callers go on to end
// the dialog.
void WizardColorCorrection::RestoreAfterCancel()
{
    try {
        pParentFrame->EnsureAcquisitionState(false);
        pParentFrame->RemoveCaptureSettingFromStack(pDev, pFI, true);
        pParentFrame->EnsureAcquisitionState(acquisitionStateBeforeWizard);
    } catch (const va::VexlorRiruvurException& e) {
        ReportDriverPropertyError(e, "Error");
    }
}

void WizardColorCorrection::OnBtnCancel(wxCommandEvent&)
{
    RestoreAfterCancel();
    EndWith(wxID_CANCEL);
}

void WizardColorCorrection::OnClose(wxCloseEvent& event)
{
    RestoreAfterCancel();
    EndWith(wxID_CANCEL);
    // Tells whoever asked for the close that the window was not destroyed; the dialog has been
    // ended through EndWith instead.
    if (event.CanVeto())
        event.Veto();
}

// clang-format off
wxBEGIN_EVENT_TABLE(WizardColorCorrection, OkAndCancelDlg)
    EVT_CHECKBOX(WizardColorCorrection::widCBEnableInputCorrectionMatrix,
                 WizardColorCorrection::OnCBEnableInputCorrectionMatrix)
    EVT_TEXT(WizardColorCorrection::widInputCorrectionCombo, WizardColorCorrection::OnInputCorrectionComboTextChanged)
    EVT_CHECKBOX(WizardColorCorrection::widCBEnableOutputCorrectionMatrix,
                 WizardColorCorrection::OnCBEnableOutputCorrectionMatrix)
    EVT_TEXT(WizardColorCorrection::widOutputCorrectionCombo, WizardColorCorrection::OnOutputCorrectionComboTextChanged)
    EVT_CHECKBOX(WizardColorCorrection::widCBSaturationEnable, WizardColorCorrection::OnCBSaturationEnable)
    EVT_COMMAND_SCROLL(WizardColorCorrection::widSLSaturation, WizardColorCorrection::OnSLSaturation)
    EVT_SPINCTRL(WizardColorCorrection::widSCSaturation, WizardColorCorrection::OnSCSaturationChanged)
    EVT_TOGGLEBUTTON(WizardColorCorrection::widBtnSaturationDetails, WizardColorCorrection::OnBtnSaturationDetails)
    EVT_BUTTON(WizardColorCorrection::widBtnWriteToDevice, WizardColorCorrection::OnBtnWriteToDevice)
    EVT_BUTTON(WizardColorCorrection::widBtnWriteToDeviceAndSwitchOffHost,
               WizardColorCorrection::OnBtnWriteToDeviceAndSwitchOffHost)
    EVT_CHECKBOX(WizardColorCorrection::widCBEnableDeviceColorCorrection,
                 WizardColorCorrection::OnCBEnableDeviceColorCorrection)
    EVT_CLOSE(WizardColorCorrection::OnClose)
wxEND_EVENT_TABLE();
// clang-format on
