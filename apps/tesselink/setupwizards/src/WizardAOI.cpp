/*
 * Runs the AOI wizard dialog: it keeps the spin controls of the selected notebook page, the
 * rectangle drawn on the live image and the device or host settings in step. An edit goes from the
 * event handler to UpdateAOIFromControl, which redraws the rectangle, checks it against the sensor
 * area and, if it fits, writes the page's area through WriteSelectedPageArea. A drag on the image
 * comes back through UpdateControlsFromAOI. pAOI_ is shared with the canvas, so it is changed,
 * registered and deleted under the canvas's AOI lock while a canvas exists. Both buttons and the
 * close box end in CloseDlg, which does its work once and then schedules the destruction of the
 * dialog.
 */
#include "WizardAOI.h"

#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "Seams.h"
#include "TesselinkFrame.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

namespace {

namespace va = Vexlor::acquire;

#ifdef __WXMSW__
constexpr int kWizardAOINotebookSpacerPx = 4;
#else
constexpr int kWizardAOINotebookSpacerPx = 2;
#endif
constexpr int kWizardAOIBorderPx = 7;
constexpr int kWizardAOIBigSpacerPx = 15;
constexpr int kWizardAOISmallSpacerPx = 10;
constexpr int kWizardAOINotebookProportion = 5;
constexpr int kWizardAOINotebookRowProportion = 10;
constexpr int kWizardAOIBottomStretchProportion = 10;
constexpr int kWizardAOIPenWidthPx = 2;
constexpr int kWizardAOICalibrationImageCount = 5;
constexpr int kWizardAOIWhiteBalanceUser1 = 6;
// The status text keeps this size whatever its label is; longer text is ellipsized in the middle,
// and ShowStatus puts the full text into the tooltip.
const wxSize kWizardAOIStatusTextSize(360, 30);
// Fixed values rather than colour names, whose values are the toolkit's.
wxColour wizardAOIGreen()
{
    return wxColour(0, 255, 0);
}

wxColour wizardAOIRed()
{
    return wxColour(255, 0, 0);
}

// Returns a reference in both cases, so callers need no null check: an id without a bitmap gives
// wxNullBitmap, which shows as no icon.
const wxBitmap& wizardAOIBitmap(GlobalDataStorage::TBitmap id)
{
    const wxBitmap* pBitmap = GlobalDataStorage::Instance()->GetBitmap(id);
    return pBitmap != nullptr ? *pBitmap : wxNullBitmap;
}

wxFont wizardAOIBoldFont(const wxWindow* pWindow)
{
    wxFont font = pWindow->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

wxString wizardAOIText(const std::string& utf8)
{
    return ConvertedString(utf8);
}

// A page may lack some of the rows, so a null control reads as 0. The cast drops the fraction:
// 12.9 becomes 12.
int64_t wizardAOISpinValue(const wxSpinCtrlDbl* pControl)
{
    return pControl != nullptr ? static_cast<int64_t>(pControl->GetValue()) : 0;
}

} // namespace

// Builds the windows first and the drawn AOI last. boGUICreated_ stays false until the AOI exists,
// so handlers that run while the pages are being filled return before they touch pAOI_.
WizardAOI::WizardAOI(TesselinkFrame* pParent, const wxString& title, va::Device* pDev, ImageCanvas* pImageCanvas,
                     bool boAcquisitionWasRunning, va::FunctionInterface* pFI)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      pParentFrame_(pParent), pDev_(pDev), pFI_(pFI), pImageCanvas_(pImageCanvas),
      boAcquisitionWasRunning_(boAcquisitionWasRunning)
{
    imageProcessing_ = std::make_unique<va::ImageProcessing>(pDev_, "Base");
    imageDestination_ = std::make_unique<va::ImageDestination>(pDev_, "Base");
    // The canvas can be destroyed before the wizard. This handler then clears pImageCanvas_, and
    // the code that uses the canvas tests the pointer first.
    if (pImageCanvas_ != nullptr)
        pImageCanvas_->Bind(wxEVT_DESTROY, &WizardAOI::OnCanvasDestroyed, this);

    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    pStatusBitmap_ = new wxStaticBitmap(pPanel, widStatusBitmap, wizardAOIBitmap(GlobalDataStorage::bmpEmpty));
    pStatusText_ = new wxStaticText(pPanel, wxID_ANY, wxString(), wxDefaultPosition, kWizardAOIStatusTextSize,
                                    wxST_ELLIPSIZE_MIDDLE);
    // CloseDlg turns this off again.
    if (pImageCanvas_ != nullptr)
        pImageCanvas_->DisableDoubleClickAndPrunePopupMenu(true);
    pNotebook_ = new wxNotebook(pPanel, widNotebook, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    BuildPages();

    pBtnOk_ = new wxButton(pPanel, widBtnOk, "&Ok");
    pBtnOk_->SetToolTip("Closes this dialog, applies all the AOI settings and starts the acquisition");
    pBtnCancel_ = new wxButton(pPanel, widBtnCancel, "&Cancel");
    pBtnCancel_->SetToolTip("Just closes this dialog. AOI settings will be discarded");
    LayoutControls(pPanel, pBtnOk_, pBtnCancel_);

    // Command events propagate from the controls on the pages up to the dialog, so one binding per
    // id serves the check box or calibrate button of whichever page is shown.
    Bind(wxEVT_BUTTON, &WizardAOI::OnBtnCalibrate, this, widBtnCalibrate);
    Bind(wxEVT_CHECKBOX, &WizardAOI::OnCheckBoxStateChanged, this, widCBEnable);
    // Through the virtual slots, so that a binding's override runs.
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &WizardAOI::OnNotebookPageChanged, this, widNotebook);
    Bind(wxEVT_CLOSE_WINDOW, &WizardAOI::OnClose, this);

    // The body of a binding's constructor runs after this one, so the values it reads from the
    // device are not available here. The step and minimum members start at -1, and a binding has
    // to bring pAOI_ up to date once it knows the real ones.
    pAOI_ = new AOI();
    pAOI_->m_horizontalPositionStep = static_cast<int>(incOffsetX_);
    pAOI_->m_verticalPositionStep = static_cast<int>(incOffsetY_);
    pAOI_->m_widthStep = static_cast<int>(incWidth_);
    pAOI_->m_heightStep = static_cast<int>(incHeight_);
    pAOI_->m_minimumWidth = static_cast<int>(minWidth_);
    pAOI_->m_minimumHeight = static_cast<int>(minHeight_);
    pAOI_->m_rect = currentAOI_;
    pAOI_->m_pen = wxPen(wizardAOIGreen(), kWizardAOIPenWidthPx, wxPENSTYLE_SOLID);
    pAOI_->m_isHighlighted = true;
    pAOI_->m_isMovable = true;
    pAOI_->m_label = wxString::Format("%s", "AOI");
    if (pImageCanvas_ != nullptr) {
        // The canvas may use its registered AOIs from the moment of registration, so pAOI_ is
        // completely filled in before this point.
        wxMutexLocker lock(pImageCanvas_->GetAOILock());
        pImageCanvas_->RegisterAOI(pAOI_);
        boGUICreated_ = true;
        pImageCanvas_->SetAOIWizardActive(true);
    } else {
        // Without a canvas the wizard still works through its spin controls; pAOI_ is kept up to
        // date but not drawn.
        boGUICreated_ = true;
    }
}

// Also covers a wizard that goes away without CloseDlg. After CloseDlg, pAOI_ is already null and
// just the unbinding, the canvas flag and the page records are left to do.
WizardAOI::~WizardAOI()
{
    if (pImageCanvas_ != nullptr) {
        // The canvas can outlive the wizard, so its handler must not keep pointing at this object.
        pImageCanvas_->Unbind(wxEVT_DESTROY, &WizardAOI::OnCanvasDestroyed, this);
        pImageCanvas_->SetAOIWizardActive(false);
        // A wizard destroyed without CloseDlg still has its AOI registered.
        if (pAOI_ != nullptr) {
            // Unregistered before the delete below, so that the canvas never holds a pointer to a
            // deleted AOI.
            wxMutexLocker lock(pImageCanvas_->GetAOILock());
            pImageCanvas_->UnregisterAOI(pAOI_);
        }
    }
    delete pAOI_;
    pAOI_ = nullptr;
    // The map owns the records but not the windows they point to; those are deleted with their
    // parent windows.
    for (auto& entry : AOIControls_)
        delete entry.second;
    AOIControls_.clear();
}

// Stacks the hint, the notebook row and the bottom row. In the main column the notebook row alone
// has a proportion above 0, so it takes the extra height when the dialog grows. In the bottom row
// the stretch spacer pushes the two buttons to the right.
void WizardAOI::LayoutControls(wxPanel* pPanel, wxButton* pBtnOk, wxButton* pBtnCancel)
{
    const wxFont bold = wizardAOIBoldFont(pPanel);
    auto* pNotebookRow = new wxBoxSizer(wxHORIZONTAL);
    pNotebookRow->AddSpacer(kWizardAOINotebookSpacerPx);
    pNotebookRow->Add(pNotebook_, wxSizerFlags(kWizardAOINotebookProportion).Expand());
    pNotebookRow->AddSpacer(kWizardAOINotebookSpacerPx);

    auto* pStatusColumn = new wxBoxSizer(wxVERTICAL);
    pStatusColumn->AddSpacer(kWizardAOIBigSpacerPx);
    pStatusText_->SetFont(bold);
    pStatusColumn->Add(pStatusText_);

    auto* pBottomRow = new wxBoxSizer(wxHORIZONTAL);
    pBottomRow->Add(pStatusBitmap_, wxSizerFlags(0).Border(wxALL, kWizardAOIBorderPx));
    pBottomRow->Add(pStatusColumn);
    pBottomRow->AddStretchSpacer(kWizardAOIBottomStretchProportion);
    pBottomRow->Add(pBtnOk, wxSizerFlags().Border(wxALL, kWizardAOIBorderPx));
    pBottomRow->Add(pBtnCancel, wxSizerFlags().Border(wxALL, kWizardAOIBorderPx));

    auto* pMainColumn = new wxBoxSizer(wxVERTICAL);
    pMainColumn->AddSpacer(kWizardAOIBigSpacerPx);
    auto* pHint = new wxStaticText(
        pPanel, wxID_ANY, "You can either drag and resize the AOI on top of the live image or use the slider below!\n");
    pHint->SetFont(bold);
    pMainColumn->Add(pHint, wxSizerFlags().CenterHorizontal());
    pMainColumn->AddSpacer(kWizardAOIBigSpacerPx);
    pMainColumn->Add(pNotebookRow, wxSizerFlags(kWizardAOINotebookRowProportion).Expand());
    pMainColumn->AddSpacer(kWizardAOISmallSpacerPx);
    pMainColumn->Add(pBottomRow, wxSizerFlags().Expand());
    FinalizeDlgCreation(pPanel, pMainColumn);
    Centre(wxBOTH);
}

// Does nothing by default, so a binding without camera-based white balance need not override it.
void WizardAOI::SetupAutoWhiteBalanceCamera(bool) {}

void WizardAOI::OnCanvasDestroyed(wxWindowDestroyEvent& event)
{
    // Skipped so that other handlers of the canvas's destruction still run.
    event.Skip();
    // Destroy events propagate to parent windows, so the destruction of a child of the canvas
    // arrives here as well. The pointer is cleared for the canvas itself and kept for its
    // children.
    if (event.GetEventObject() == pImageCanvas_)
        pImageCanvas_ = nullptr;
}

WizardAOI::AOIControl* WizardAOI::GetSelectedControl() const
{
    if (pNotebook_ == nullptr)
        return nullptr;
    const int selection = pNotebook_->GetSelection();
    // The notebook position serves as the map key, so the keys have to match the page positions.
    // With no page selected the position is -1 and the lookup finds nothing.
    const auto it = AOIControls_.find(selection);
    return it != AOIControls_.end() ? it->second : nullptr;
}

WizardAOI::AOIControl* WizardAOI::FindControl(TAOIControlType type) const
{
    for (const auto& entry : AOIControls_) {
        if (entry.second->controlType == type)
            return entry.second;
    }
    return nullptr;
}

bool WizardAOI::IsGenICamLayout() const
{
    return pDev_->interfaceLayout.isValid() && pDev_->interfaceLayout.read() != va::dilDeviceSpecific;
}

// Reads the largest width and height through the object that suits the interface layout, then
// takes one offset step off each to get the largest offsets. With a maximum width of 1920 and an X
// step of 8, maxOffsetX is 1912, which leaves room for an area one step wide.
void WizardAOI::GetDeviceAOILimits(int x, int y, int& maxOffsetX, int& maxOffsetY, int& maxWidth, int& maxHeight) const
{
    if (IsGenICamLayout()) {
        // A 64-bit maximum beyond what a spin control and a rectangle hold is cut to the largest int.
        const auto toInt = [](long long value) {
            return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
        };
        const va::GenICam::ImageFormatControl ifc(pDev_, "Base");
        maxWidth = toInt(ifc.width.read(va::plMaxValue));
        maxHeight = toInt(ifc.height.read(va::plMaxValue));
    } else {
        const va::BasicDeviceSettingsWithAOI settings(pDev_, "Base");
        maxWidth = settings.aoiWidth.read(va::plMaxValue);
        maxHeight = settings.aoiHeight.read(va::plMaxValue);
    }
    maxOffsetX = maxWidth - x;
    maxOffsetY = maxHeight - y;
}

// Brings a page into its enabled or disabled state: the check box, the spin controls, then the
// matching device or host feature. Page kinds without a feature to switch end in the default case.
void WizardAOI::ChangePageControlState(AOIControl* pControl, bool enable)
{
    if (!boGUICreated_ || pControl == nullptr)
        return;
    // SetValue sends no check box event, so this does not call OnCheckBoxStateChanged again.
    if (pControl->pCBEnable != nullptr)
        pControl->pCBEnable->SetValue(enable);
    for (wxSpinCtrlDbl* pSpin : {pControl->pSCOffsetX, pControl->pSCOffsetY, pControl->pSCWidth, pControl->pSCHeight})
        if (pSpin != nullptr)
            pSpin->Enable(enable);
    switch (pControl->controlType) {
    case aoictAEC:
        SetupAutoExposure(enable);
        break;
    case aoictAGC:
        SetupAutoGain(enable);
        break;
    case aoictAWBCamera:
        SetupAutoWhiteBalanceCamera(enable);
        // Camera and host white balance exclude each other; with both active the colours would be
        // corrected twice.
        EnableOrDisableHostAWB(!enable);
        break;
    case aoictFFC:
        SetupFlatFieldCorrection(enable);
        break;
    case aoictScaler:
        SetupScaler(enable);
        for (wxSpinCtrlDbl* pSpin : {pControl->pSCDestinationWidth, pControl->pSCDestinationHeight})
            if (pSpin != nullptr)
                pSpin->Enable(enable);
        // Switching the scaler changes which rectangle is drawn, the whole sensor area or the
        // page's own, so it is drawn again at once.
        UpdateAOIFromControl();
        break;
    default:
        break;
    }
}

bool WizardAOI::IsScalerOn() const
{
    // No driver of ours binds a scaler: a missing "ScalerMode" reads as "Off".
    return imageDestination_->scalerMode.isValid() && imageDestination_->scalerMode.readS() == "On";
}

// Sends the area of the selected page to the binding or to the host settings. The sensor AOI page
// has no case here, so editing it changes just the drawing and the error state; the binding writes
// that area in ApplyAOISettings.
void WizardAOI::WriteSelectedPageArea(const AOIControl& control)
{
    switch (control.controlType) {
    case aoictAEC:
        ApplyAOISettingsAEC(aoictAEC);
        break;
    case aoictAGC:
        ApplyAOISettingsAGC();
        break;
    case aoictAWBCamera:
        ApplyAOISettingsAWBCamera();
        break;
    case aoictAWB:
        ApplyAOISettingsAWB();
        break;
    case aoictFFC:
        ApplyAOISettingsFFC();
        break;
    case aoictScaler:
        ApplyAOISettingsScaler();
        break;
    default:
        break;
    }
}

// The central step of each edit. The rectangle is built from the spin controls, drawn, checked
// against maxAOI_ and written if it fits. An area that does not fit is drawn in red and recorded
// as an error, and the settings keep their last fitting values.
void WizardAOI::UpdateAOIFromControl()
{
    if (!boGUICreated_)
        return;
    AOIControl* const pControl = GetSelectedControl();
    if (pControl == nullptr)
        return;
    // Stops OnAOITextChanged and OnNotebookPageChanged from starting another update while this one
    // runs. Both catch blocks fall through to the line that sets it back, so a failed write does
    // not leave the handlers switched off.
    boHandleChangedMessages_ = false;
    const wxRect wanted(static_cast<int>(wizardAOISpinValue(pControl->pSCOffsetX)),
                        static_cast<int>(wizardAOISpinValue(pControl->pSCOffsetY)),
                        static_cast<int>(wizardAOISpinValue(pControl->pSCWidth)),
                        static_cast<int>(wizardAOISpinValue(pControl->pSCHeight)));
    // Held through a pointer because there may be no canvas to lock. It lives until the function
    // returns, so the canvas sees the rectangle and the pen change together.
    std::unique_ptr<wxMutexLocker> pLock;
    if (pImageCanvas_ != nullptr)
        pLock = std::make_unique<wxMutexLocker>(pImageCanvas_->GetAOILock());
    // The entry carries the page's position, so fixing the area on one page does not clear an
    // error recorded for another.
    const AOIErrorInfo entry{pNotebook_->GetSelection(), kAOIErrorDoesNotFit};
    try {
        // With the scaler on the whole sensor area is drawn, but the check below still tests the
        // page's own values.
        pAOI_->m_rect = IsScalerOn() ? maxAOI_ : wanted;
        const AOIWizardRect sensor{maxAOI_.x, maxAOI_.y, maxAOI_.width, maxAOI_.height};
        // With a sensor area 1920 wide starting at 0, X 1000 and W 800 end at 1800 and fit; X 1000
        // and W 1000 end at 2000 and do not.
        if (AOIWizardContains(sensor, AOIWizardRect{wanted.x, wanted.y, wanted.width, wanted.height})) {
            // Written before the error is removed and the pen turns green. If the write throws,
            // both stay as they were, although the rectangle has already moved.
            WriteSelectedPageArea(*pControl);
            RemoveError(entry);
            pAOI_->m_pen = wxPen(wizardAOIGreen(), kWizardAOIPenWidthPx, wxPENSTYLE_SOLID);
        } else {
            AddError(entry);
            pAOI_->m_pen = wxPen(wizardAOIRed(), kWizardAOIPenWidthPx, wxPENSTYLE_SOLID);
        }
        UpdateErrors();
    } catch (const va::VexlorRiruvurException& e) {
        // Shown directly and not added to errors_, so a failed write does not count as a critical
        // error. The next update that finds the error list empty clears the message.
        ShowStatus(wxString::Format("Failed to apply AOI: %s(%s)", wizardAOIText(e.getErrorString()),
                                    wizardAOIText(e.getErrorCodeAsString())),
                   wizardAOIBitmap(GlobalDataStorage::bmpWarning), wizardAOIRed());
    } catch (const std::exception& e) {
        ShowStatus(wxString::Format("Failed to apply AOI: %s(%s)", wizardAOIText(e.what()),
                                    dynamic_cast<const std::out_of_range*>(&e) != nullptr ? "std::out_of_range"
                                                                                          : "std::exception"),
                   wizardAOIBitmap(GlobalDataStorage::bmpWarning), wizardAOIRed());
    }
    boHandleChangedMessages_ = true;
}

void WizardAOI::OnAOITextChanged(wxSpinEvent&)
{
    if (boHandleChangedMessages_)
        UpdateAOIFromControl();
}

// Selecting a page also writes its area: after the binding has refreshed the values for the new
// page, UpdateAOIFromControl treats them like an edit.
void WizardAOI::OnNotebookPageChanged(wxBookCtrlEvent& event)
{
    if (!boGUICreated_ || !boHandleChangedMessages_)
        return;
    // UpdateAOIFromControl locks the same mutex again while it is held here, so the canvas's AOI
    // lock has to be recursive.
    std::unique_ptr<wxMutexLocker> pLock;
    if (pImageCanvas_ != nullptr)
        pLock = std::make_unique<wxMutexLocker>(pImageCanvas_->GetAOILock());
    const auto selected = AOIControls_.find(event.GetSelection());
    const auto left = AOIControls_.find(event.GetOldSelection());
    if (selected == AOIControls_.end())
        return;
    pAOI_->m_label = selected->second->pageName;
    const auto typeOf = [this](TAOIControls::const_iterator it) {
        // When there was no page before, the old selection matches no record and the page that was
        // left counts as the sensor AOI.
        return it != AOIControls_.end() ? static_cast<TAOIControlType>(it->second->controlType) : aoictAOI;
    };
    UpdateAOIValues(typeOf(selected), typeOf(left));
    UpdateAOIFromControl();
}

void WizardAOI::OnCheckBoxStateChanged(wxCommandEvent& event)
{
    ChangePageControlState(GetSelectedControl(), event.IsChecked());
}

void WizardAOI::OnBtnCalibrate(wxCommandEvent&)
{
    const AOIControl* const pControl = GetSelectedControl();
    if (pControl == nullptr)
        return;
    // Flat-field calibration sets up several properties, while white balance needs a single
    // request that is carried out on the next frame. The button does nothing on other page kinds.
    if (pControl->controlType == aoictFFCCalibration)
        CalibrateFlatFieldCorrection();
    else if (pControl->controlType == aoictAWB)
        conditionalSetEnumPropertyByString(imageProcessing_->whiteBalanceCalibration, "Calibrate Next Frame", true);
}

// The way back from the image to the controls. The steps are taken from the AOI passed in, so they
// have to match the selected page. Rows that the page lacks are passed over.
void WizardAOI::UpdateControlsFromAOI(const AOI* pAOI)
{
    if (!boGUICreated_ || pAOI == nullptr)
        return;
    AOIControl* const pControl = GetSelectedControl();
    if (pControl == nullptr)
        return;
    const auto set = [](wxSpinCtrlDbl* pSpin, int value, int step) {
        if (pSpin != nullptr)
            pSpin->SetValue(static_cast<double>(AOIWizardAlignToStep(value, step)));
    };
    set(pControl->pSCOffsetX, pAOI->m_rect.x, pAOI->m_horizontalPositionStep);
    set(pControl->pSCOffsetY, pAOI->m_rect.y, pAOI->m_verticalPositionStep);
    set(pControl->pSCWidth, pAOI->m_rect.width, pAOI->m_widthStep);
    set(pControl->pSCHeight, pAOI->m_rect.height, pAOI->m_heightStep);
}

void WizardAOI::AddError(const AOIErrorInfo& entry)
{
    errors_.Add(entry);
}

void WizardAOI::RemoveError(const AOIErrorInfo& entry)
{
    errors_.Remove(entry);
}

// Shows the state of all pages, not just the selected one: the text goes away when the list is
// empty and stays while any page still has a critical error. Entries that are not critical leave
// the status line as it is.
void WizardAOI::UpdateErrors() const
{
    if (errors_.IsEmpty()) {
        UpdateError(wxString(), wizardAOIBitmap(GlobalDataStorage::bmpEmpty));
        return;
    }
    if (errors_.HasCriticalError())
        UpdateError("The AOI does not fit into the sensor area!", wizardAOIBitmap(GlobalDataStorage::bmpWarning));
}

// The colour follows the error list and not the text passed in: red while a critical error is
// recorded, otherwise the system's button text colour.
void WizardAOI::UpdateError(const wxString& text, const wxBitmap& icon) const
{
    ShowStatus(text, icon,
               HasCurrentConfigurationCriticalError() ? wizardAOIRed()
                                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

void WizardAOI::ShowStatus(const wxString& text, const wxBitmap& icon, const wxColour& colour) const
{
    pStatusBitmap_->SetBitmap(icon);
    pStatusText_->SetForegroundColour(colour);
    pStatusText_->SetLabel(text);
    pStatusText_->SetToolTip(text);
    pStatusText_->Refresh();
}

bool WizardAOI::HasCurrentConfigurationCriticalError() const
{
    return errors_.HasCriticalError();
}

void WizardAOI::SetupAutoWhiteBalance()
{
    conditionalSetProperty(imageProcessing_->whiteBalance, kWizardAOIWhiteBalanceUser1, true);
    // A driver may offer no white balance settings, so the count is checked before entry 0 is
    // used.
    if (imageProcessing_->getWhiteBalanceSettingsCount() > 0)
        conditionalSetEnumPropertyByString(imageProcessing_->getWhiteBalanceSettings(0).wbAoiMode, "UseAoi", true);
}

// Switches the host's white balance page to suit the camera's: the button is usable only while the
// camera does not balance itself. Without such a page or its button the function returns early and
// the gains are left alone.
void WizardAOI::EnableOrDisableHostAWB(bool enable)
{
    AOIControl* const pControl = FindControl(aoictAWB);
    if (pControl == nullptr || pControl->pBtnCalibrate == nullptr)
        return;
    pControl->pBtnCalibrate->Enable(enable);
    if (enable) {
        pControl->pBtnCalibrate->SetLabel("Calibrate");
        pControl->pBtnCalibrate->SetToolTip("Calibrate optimal correction values for the color channels.");
        return;
    }
    pControl->pBtnCalibrate->SetLabel("Host based AWB is only possible if no camera based AWB is active!");
    pControl->pBtnCalibrate->SetToolTip("The correction values on driver side will be set to 1 to avoid wrong colors "
                                        "because of multiple correction attempts.");
    if (imageProcessing_->getWhiteBalanceSettingsCount() == 0)
        return;
    const va::WhiteBalanceSettings& settings = imageProcessing_->getWhiteBalanceSettings(0);
    // A gain of 1 leaves a channel unchanged. Enabling the host side again does not bring the
    // earlier gains back; that takes a new calibration.
    conditionalSetProperty(settings.redGain, 1.0, true);
    conditionalSetProperty(settings.greenGain, 1.0, true);
    conditionalSetProperty(settings.blueGain, 1.0, true);
}

void WizardAOI::SetupFlatFieldCorrection(bool enable)
{
    conditionalSetEnumPropertyByString(imageProcessing_->flatFieldFilterMode, enable ? "On" : "Off", true);
    // Switching the filter off leaves the area mode as it is, since it matters only while the
    // correction runs.
    if (enable)
        conditionalSetEnumPropertyByString(imageProcessing_->correctionAoiMode, "UseAoi", true);
}

void WizardAOI::CalibrateFlatFieldCorrection()
{
    conditionalSetEnumPropertyByString(imageProcessing_->calibrationAoiMode, "UseAoi", true);
    conditionalSetProperty(imageProcessing_->flatFieldFilterCalibrationImageCount, kWizardAOICalibrationImageCount,
                           true);
    // The mode is set last, so the area mode and the image count of 5 are already in place when
    // the filter starts to calibrate.
    conditionalSetEnumPropertyByString(imageProcessing_->flatFieldFilterMode, "Calibrate", true);
}

void WizardAOI::SetupScaler(bool enable)
{
    conditionalSetEnumPropertyByString(imageDestination_->scalerMode, enable ? "On" : "Off", true);
    conditionalSetEnumPropertyByString(imageDestination_->scalerAoiEnable, enable ? "On" : "Off", true);
}

// Maps a page kind to the four properties of its host area, which lets WriteHostArea treat all
// kinds alike. The pointers refer to properties held through imageProcessing_ and
// imageDestination_, so they must not be kept longer than those objects.
bool WizardAOI::HostAreaOf(TAOIControlType type, HostArea& area) const
{
    switch (type) {
    case aoictAWB: {
        if (imageProcessing_->getWhiteBalanceSettingsCount() == 0)
            return false;
        const va::WhiteBalanceSettings& settings = imageProcessing_->getWhiteBalanceSettings(0);
        area = {&settings.aoiStartX, &settings.aoiStartY, &settings.aoiWidth, &settings.aoiHeight};
        return true;
    }
    case aoictFFC:
        area = {&imageProcessing_->flatFieldFilterCorrectionAoiStartX,
                &imageProcessing_->flatFieldFilterCorrectionAoiStartY,
                &imageProcessing_->flatFieldFilterCorrectionAoiWidth,
                &imageProcessing_->flatFieldFilterCorrectionAoiHeight};
        return true;
    case aoictFFCCalibration:
        area = {&imageProcessing_->flatFieldFilterCalibrationAoiStartX,
                &imageProcessing_->flatFieldFilterCalibrationAoiStartY,
                &imageProcessing_->flatFieldFilterCalibrationAoiWidth,
                &imageProcessing_->flatFieldFilterCalibrationAoiHeight};
        return true;
    case aoictScaler:
        area = {&imageDestination_->scalerAoiStartX, &imageDestination_->scalerAoiStartY,
                &imageDestination_->scalerAoiWidth, &imageDestination_->scalerAoiHeight};
        return true;
    default:
        return false;
    }
}

// Takes the values from the page found by type, not from the selected page. A missing page or host
// area means that nothing is written.
void WizardAOI::WriteHostArea(TAOIControlType type)
{
    const AOIControl* const pControl = FindControl(type);
    HostArea area;
    if (pControl == nullptr || !HostAreaOf(type, area))
        return;
    // A property without a defined minimum counts as starting at 0.
    const auto minimumOf = [](const va::EnumPropertyI<int>& property) {
        return property.isValid() && property.isConstantDefined(va::plMinValue) ? property.read(va::plMinValue) : 0;
    };
    // The offsets go to their minima first because offset and size limit each other. In an image
    // 1000 wide, going from X 600, W 400 to X 0, W 1000 would pass through 600 + 1000 if W came
    // first. Going the other way, X first would give 600 + 1000 as well. From X 0 each new W fits,
    // and so does the final X.
    conditionalSetProperty(*area.pX, minimumOf(*area.pX), true);
    conditionalSetProperty(*area.pY, minimumOf(*area.pY), true);
    conditionalSetProperty(*area.pW, wizardAOISpinValue(pControl->pSCWidth), true);
    conditionalSetProperty(*area.pH, wizardAOISpinValue(pControl->pSCHeight), true);
    conditionalSetProperty(*area.pX, wizardAOISpinValue(pControl->pSCOffsetX), true);
    conditionalSetProperty(*area.pY, wizardAOISpinValue(pControl->pSCOffsetY), true);
    if (type == aoictScaler) {
        // The scaler page has a second pair of values, the size of the resulting image, which is
        // separate from the area that is scaled.
        conditionalSetProperty(imageDestination_->imageWidth, wizardAOISpinValue(pControl->pSCDestinationWidth), true);
        conditionalSetProperty(imageDestination_->imageHeight, wizardAOISpinValue(pControl->pSCDestinationHeight),
                               true);
    }
}

void WizardAOI::ApplyAOISettingsAWB()
{
    WriteHostArea(aoictAWB);
}

void WizardAOI::ApplyAOISettingsFFC()
{
    WriteHostArea(aoictFFC);
}

void WizardAOI::ApplyAOISettingsScaler()
{
    WriteHostArea(aoictScaler);
}

// Stops the acquisition before the binding writes the settings. If the API reports an error, the
// user is told and the wizard still closes as confirmed, so whatever was written up to then stays.
void WizardAOI::OnBtnOk(wxCommandEvent&)
{
    if (m_isClosing)
        return;
    try {
        pParentFrame_->EnsureAcquisitionState(false);
        ApplyAOISettings();
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(
            wxString::Format("Failed to set up AOI for device %s(%s)!\n\nAPI error reported: %s(%s)",
                             wizardAOIText(pDev_->serial.readS()), wizardAOIText(pDev_->product.readS()),
                             wizardAOIText(e.getErrorString()), wizardAOIText(e.getErrorCodeAsString())),
            "AOI Setup Failed", wxOK | wxICON_EXCLAMATION, this);
    }
    CloseDlg(kResultOk);
}

void WizardAOI::OnBtnCancel(wxCommandEvent&)
{
    CloseDlg(kResultCancel);
}

void WizardAOI::OnClose(wxCloseEvent& event)
{
    // CloseDlg schedules the destruction itself, so the event is vetoed where possible to keep the
    // default handling from closing the dialog a second time.
    CloseDlg(kResultClose);
    if (event.CanVeto())
        event.Veto();
}

// The order matters: the acquisition stops before settings are loaded back, the AOI leaves the
// canvas before it is deleted, and the frame drops its pointer before the dialog is destroyed.
void WizardAOI::CloseDlg(int result)
{
    if (m_isClosing)
        return;
    // Destroy is deferred for a dialog, so further clicks or close events can still arrive; this
    // flag makes them end here or in OnBtnOk.
    m_isClosing = true;
    const bool isOk = result == kResultOk;
    // On OK the acquisition was already stopped by OnBtnOk before the settings were applied.
    if (!isOk)
        pParentFrame_->EnsureAcquisitionState(false);
    // The last argument asks for the saved settings to be loaded back. That is wanted for Cancel
    // and the close box, which also undoes the areas written during editing.
    pParentFrame_->RemoveCaptureSettingFromStack(pDev_, pFI_, !isOk);
    if (pImageCanvas_ != nullptr) {
        // Held across both the unregistering and the delete, so the canvas cannot use the AOI in
        // between.
        wxMutexLocker lock(pImageCanvas_->GetAOILock());
        pImageCanvas_->UnregisterAllAOIs();
        pImageCanvas_->DisableDoubleClickAndPrunePopupMenu(false);
        delete pAOI_;
        pAOI_ = nullptr;
    } else {
        delete pAOI_;
        pAOI_ = nullptr;
    }
    pParentFrame_->RestoreGUIStateAfterWizard(true, true);
    // OK starts the acquisition in any case; the other results bring back the state from before
    // the wizard opened.
    pParentFrame_->EnsureAcquisitionState(isOk || boAcquisitionWasRunning_);
    pParentFrame_->SetWizardAOI(nullptr);
    Destroy();
}
