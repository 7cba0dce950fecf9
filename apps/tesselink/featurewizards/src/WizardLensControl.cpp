/*
 * Drives a lens's focus, zoom and iris motors and sets its drive level and iris mode through the
 * device's properties. The constructor creates all controls, whatever the device offers, and
 * SetupDlgControls then disables those without a matching property or drive. A click on a spin
 * button goes through ApplyMotorMovement, which selects the drive, takes the duration from the
 * row's slider and calls the forward or backward method. Changes of level and mode are written at
 * once, without waiting for a button. Failed writes and movements are reported in a message box,
 * and closing the window only hides it.
 */
#include "WizardLensControl.h"

#include "ConvertedString.h"
#include "Seams.h"
#include "wizardLensControlDrive.h"
#include "wxSpinCtrlDbl.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>

namespace va = Vexlor::acquire;

namespace {

// The upper end of each duration slider and also its starting position.
constexpr int kDurationSliderMaximum = 50000;
constexpr int kDurationSliderWidthPx = 150;
constexpr int kIrisModeWidthPx = 120;
// These three give the level control a range and a value when the device has no drive level; the
// control is disabled in that case.
constexpr double kMissingDriveLevelMinimum = -10.0;
constexpr double kMissingDriveLevelMaximum = 10.0;
constexpr double kMissingDriveLevelValue = 1.0;

// pFormat must hold exactly two %s: the first receives the error text, the second the error code
// as text.
wxString lensErrorText(const char* pFormat, const va::VexlorRiruvurException& e)
{
    return wxString::Format(pFormat, wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

} // namespace

// The three spin buttons share one handler per direction; the window id in the event tells the
// rows apart.
wxBEGIN_EVENT_TABLE(WizardLensControl, OkAndCancelDlg)
    EVT_SPIN_UP(WizardLensControl::widFocus, WizardLensControl::OnSpinUp)
    EVT_SPIN_DOWN(WizardLensControl::widFocus, WizardLensControl::OnSpinDown)
    EVT_SPIN_UP(WizardLensControl::widZoom, WizardLensControl::OnSpinUp)
    EVT_SPIN_DOWN(WizardLensControl::widZoom, WizardLensControl::OnSpinDown)
    EVT_SPIN_UP(WizardLensControl::widIris, WizardLensControl::OnSpinUp)
    EVT_SPIN_DOWN(WizardLensControl::widIris, WizardLensControl::OnSpinDown)
    EVT_TEXT(WizardLensControl::widIrisMode, WizardLensControl::OnIrisModeComboTextChanged)
    EVT_SPINCTRL(WizardLensControl::widDriveLevel, WizardLensControl::OnSCDriveLevelChanged)
    EVT_CLOSE(WizardLensControl::OnClose)
wxEND_EVENT_TABLE()

WizardLensControl::WizardLensControl(wxWindow* pParent, const wxString& title, va::Device* pDev)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      m_lens(pDev, "Base")
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

    auto* pDriveGrid = new wxFlexGridSizer(5, 0, 0);
    pDriveGrid->AddGrowableCol(3, 2);
    CreateLensControl(pPanel, pDriveGrid, "Focus", widFocus, m_focus);
    CreateLensControl(pPanel, pDriveGrid, "Zoom", widZoom, m_zoom);
    CreateLensControl(pPanel, pDriveGrid, "Iris", widIris, m_iris);

    m_pDriveLevelLabel = new wxStaticText(pPanel, wxID_ANY, " Drive Level: ");
    // The property is optional, so its limits and value are read only when it is valid. The same
    // test guards the tooltip below.
    const bool hasDriveLevel = m_lens.zvDriveLevel.isValid();
    const double minimum = hasDriveLevel ? static_cast<double>(m_lens.zvDriveLevel.read(va::plMinValue))
                                         : kMissingDriveLevelMinimum;
    const double maximum = hasDriveLevel ? static_cast<double>(m_lens.zvDriveLevel.getMaxValue())
                                         : kMissingDriveLevelMaximum;
    const double value = hasDriveLevel ? static_cast<double>(m_lens.zvDriveLevel.read()) : kMissingDriveLevelValue;
    m_pDriveLevel = new wxSpinCtrlDbl();
    // The control works with doubles while the property takes integers. It steps by 1.0, but its
    // one decimal allows a fraction, which ApplyDriveLevel drops.
    m_pDriveLevel->Create(pPanel, widDriveLevel, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                          minimum, maximum, value, 1.0, -1, "%.1f", "wxSpinCtrlDbl", false, false);
    if (hasDriveLevel)
        m_pDriveLevel->SetToolTip(ConvertedString(m_lens.zvDriveLevel.compGetStringParam(sqObjDocString)));
    m_pDriveLevelUnit = new wxStaticText(pPanel, wxID_ANY, "  mV");
    auto* pDriveLevelGrid = new wxFlexGridSizer(3, 0, 0);
    pDriveLevelGrid->AddGrowableCol(1, 3);
    pDriveLevelGrid->Add(m_pDriveLevelLabel);
    pDriveLevelGrid->Add(m_pDriveLevel, wxSizerFlags(3).Expand());
    pDriveLevelGrid->Add(m_pDriveLevelUnit);

    auto* pLensBox = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Lens Controls: ");
    pLensBox->AddSpacer(5);
    pLensBox->Add(pDriveGrid, wxSizerFlags(2).Border(0, 5));
    pLensBox->AddSpacer(10);
    pLensBox->Add(pDriveLevelGrid, wxSizerFlags(0).Border(0, 5));
    pLensBox->AddSpacer(5);

    wxString irisMode;
    wxArrayString irisModes;
    // Without the property the box stays empty and is disabled later. With it, the box offers the
    // device's own mode texts and starts with the current one, so a selection can be written back
    // as text.
    const bool hasIrisMode = m_lens.zvIrisMode.isValid();
    if (hasIrisMode) {
        irisMode = ConvertedString(m_lens.zvIrisMode.readS());
        std::vector<std::string> strings;
        m_lens.zvIrisMode.getTranslationDictStrings(strings);
        for (const std::string& text : strings)
            irisModes.Add(ConvertedString(text));
    }
    m_pIrisModeLabel = new wxStaticText(pPanel, wxID_ANY, " Iris Mode: ");
    m_pIrisMode = new wxComboBox(pPanel, widIrisMode, irisMode, wxDefaultPosition, wxSize(kIrisModeWidthPx, -1),
                                 irisModes, wxCB_DROPDOWN | wxCB_READONLY);
    if (hasIrisMode)
        m_pIrisMode->SetToolTip(ConvertedString(m_lens.zvIrisMode.compGetStringParam(sqObjDocString)));
    auto* pIrisGrid = new wxFlexGridSizer(2, 0, 0);
    pIrisGrid->AddGrowableCol(1, 3);
    pIrisGrid->Add(m_pIrisModeLabel);
    pIrisGrid->Add(m_pIrisMode, wxSizerFlags(3).Expand());
    auto* pIrisBox = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Video Iris: ");
    pIrisBox->AddSpacer(5);
    pIrisBox->Add(pIrisGrid, wxSizerFlags().Expand());
    pIrisBox->AddSpacer(5);

    auto* pControls = new wxBoxSizer(wxVERTICAL);
    pControls->AddSpacer(10);
    pControls->Add(pLensBox, wxSizerFlags(2).Expand());
    pControls->AddSpacer(5);
    pControls->Add(pIrisBox, wxSizerFlags().Expand());
    pControls->AddSpacer(10);
    AddButtons(pPanel, pControls);
    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    pMain->AddSpacer(5);
    pMain->Add(pControls, wxSizerFlags().Expand());
    pMain->AddSpacer(5);
    FinalizeDlgCreation(pPanel, pMain);
    // Has to come after all controls exist, since it dereferences every one of their pointers.
    SetupDlgControls();
}

// Maps a spin button's window id to the text written to the drive selector. The texts must equal
// those SetupDlgControls looks for, or a row could be enabled for a drive that its button does not
// select.
std::string WizardLensControl::EventID2DriveSelectorValue(int id)
{
    switch (id) {
    case widFocus:
        return "zvFocus";
    case widZoom:
        return "zvZoom";
    case widIris:
        return "zvIris";
    default:
        return "INVALID_EVENT_ID";
    }
}

// Creates one row and stores its widgets in row, where SetupLensControl and ApplyMotorMovement
// find them again. The id goes to the spin button alone and serves as the key of the row. The grid
// has five columns, so exactly five widgets must be added, in display order.
void WizardLensControl::CreateLensControl(wxPanel* pPanel, wxFlexGridSizer* pGrid, const wxString& name, int id,
                                          DriveRow& row)
{
    row.pName = new wxStaticText(pPanel, wxID_ANY, wxString::Format(" %s: ", name));
    // The button's position is never read; only its up and down events count. Wrapping lets it
    // carry on past either end of its range.
    row.pSpin = new wxSpinButton(pPanel, id, wxDefaultPosition, wxDefaultSize,
                                 wxSP_HORIZONTAL | wxSP_ARROW_KEYS | wxSP_WRAP, "wxSpinButton");
    row.pSlow = new wxStaticText(pPanel, wxID_ANY, "   Slow ");
    // The slider needs no id or handler because its value is fetched only when a spin button is
    // clicked.
    row.pSlider = new wxSlider(pPanel, wxID_ANY, kDurationSliderMaximum, 0, kDurationSliderMaximum, wxDefaultPosition,
                               wxSize(kDurationSliderWidthPx, -1), wxSL_HORIZONTAL);
    row.pFast = new wxStaticText(pPanel, wxID_ANY, " Fast ");
    pGrid->Add(row.pName);
    pGrid->Add(row.pSpin);
    pGrid->Add(row.pSlow);
    pGrid->Add(row.pSlider, wxSizerFlags().Expand());
    pGrid->Add(row.pFast);
}

// Enables or disables all five widgets of a row together, depending on whether value is among the
// device's selector texts. An empty list disables the row.
void WizardLensControl::SetupLensControl(const std::vector<std::string>& selectorStrings, const std::string& value,
                                         const DriveRow& row)
{
    bool isPresent = false;
    for (const std::string& text : selectorStrings)
        isPresent = isPresent || text == value;
    // The casts give the list one common element type, which the loop over the differing widget
    // classes needs.
    for (wxWindow* pWindow : {static_cast<wxWindow*>(row.pName), static_cast<wxWindow*>(row.pSpin),
                              static_cast<wxWindow*>(row.pSlow), static_cast<wxWindow*>(row.pSlider),
                              static_cast<wxWindow*>(row.pFast)})
        pWindow->Enable(isPresent);
}

void WizardLensControl::SetupDlgControls()
{
    // Stays empty when the device has no drive selector, which disables all three rows.
    std::vector<std::string> drives;
    if (m_lens.zvDriveSelector.isValid())
        m_lens.zvDriveSelector.getTranslationDictStrings(drives);
    SetupLensControl(drives, "zvFocus", m_focus);
    SetupLensControl(drives, "zvZoom", m_zoom);
    SetupLensControl(drives, "zvIris", m_iris);
    const bool hasDriveLevel = m_lens.zvDriveLevel.isValid();
    m_pDriveLevelLabel->Enable(hasDriveLevel);
    m_pDriveLevel->Enable(hasDriveLevel);
    m_pDriveLevelUnit->Enable(hasDriveLevel);
    const bool hasIrisMode = m_lens.zvIrisMode.isValid();
    m_pIrisModeLabel->Enable(hasIrisMode);
    m_pIrisMode->Enable(hasIrisMode);
}

// Returns the row that belongs to a spin button's id, or null for any other id, so callers must
// test the result.
const WizardLensControl::DriveRow* WizardLensControl::rowOf(int id) const
{
    switch (id) {
    case widFocus:
        return &m_focus;
    case widZoom:
        return &m_zoom;
    case widIris:
        return &m_iris;
    default:
        return nullptr;
    }
}

// Moves one motor for the duration set on its row's slider. The method decides the direction. The
// whole sequence stands in one try block, so the first failing access ends the movement with a
// single message.
void WizardLensControl::ApplyMotorMovement(int id, const va::Method& method)
{
    try {
        // The drive is selected first because neither the duration nor the method call names one.
        m_lens.zvDriveSelector.writeS(EventID2DriveSelectorValue(id));
        const DriveRow* pRow = rowOf(id);
        if (pRow == nullptr)
            return;
        // A slider at 0 asks for no movement, so no duration is written and no method is called.
        const long long total = pRow->pSlider->GetValue();
        if (total < 1)
            return;
        // Read on every click and checked before it is used to divide up the total; an invalid
        // maximum is reported and nothing moves.
        const long long maximum = m_lens.zvDriveDuration.getMaxValue();
        if (!isValidDriveDurationMaximum(maximum)) {
            Seams::prompt().message(
                wxString::Format("Failed to apply motor movement(Error: invalid 'zvDriveDuration' maximum(%lld))",
                                 maximum),
                "Error", wxOK | wxICON_INFORMATION, this);
            return;
        }
        // The total may need several commands because one command is bound to the device's
        // maximum. Each duration must be written before its call. If an access fails midway, the
        // movements already commanded are not undone.
        for (const long long duration : driveDurationCommands(total, maximum)) {
            m_lens.zvDriveDuration.write(duration);
            method.call();
        }
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(lensErrorText("Failed to apply motor movement(Error: %s(%s))", e), "Error",
                                wxOK | wxICON_INFORMATION, this);
    }
}

void WizardLensControl::ApplyDriveLevel()
{
    try {
        // Truncation goes towards zero: 2.7 is written as 2 and -2.7 as -2.
        m_lens.zvDriveLevel.write(static_cast<long long>(std::trunc(m_pDriveLevel->GetValue())));
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(lensErrorText("Failed to apply motor drive level(Error: %s(%s))", e), "Error",
                                wxOK | wxICON_INFORMATION, this);
    }
}

void WizardLensControl::OnSpinUp(wxSpinEvent& event)
{
    // Up means forward for every row; the event's id chooses the motor and OnSpinDown is the
    // counterpart for backward.
    ApplyMotorMovement(event.GetId(), m_lens.zvDriveForward);
}

void WizardLensControl::OnSpinDown(wxSpinEvent& event)
{
    ApplyMotorMovement(event.GetId(), m_lens.zvDriveBackward);
}

void WizardLensControl::OnIrisModeComboTextChanged(wxCommandEvent&)
{
    try {
        // The text is converted to the current multibyte encoding and copied into a std::string,
        // so it does not depend on the temporary buffer of mb_str.
        m_lens.zvIrisMode.writeS(std::string(m_pIrisMode->GetValue().mb_str(*wxConvCurrent)));
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(lensErrorText("Failed to change iris mode(Error: %s(%s))", e), "Error",
                                wxOK | wxICON_INFORMATION, this);
    }
}

void WizardLensControl::OnSCDriveLevelChanged(wxSpinEvent&)
{
    // Each change in the control reaches the device immediately.
    ApplyDriveLevel();
}

void WizardLensControl::OnClose(wxCloseEvent& event)
{
    // The dialog is hidden rather than destroyed, so its control settings survive until it is
    // shown again.
    Show(false);
    // The veto tells the sender that the window was not closed. wxWidgets allows it only if
    // CanVeto returns true, which is not the case for a forced close.
    if (event.CanVeto())
        event.Veto();
}
