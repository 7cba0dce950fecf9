/*
 * Runs a modeless editor for several sensor areas, each shown as a notebook page with four spin
 * controls and as a rectangle on the live image. The spin controls hold the values that count: a
 * spin event leads straight to ValidateAOIData, while a change made on the canvas passes through
 * UpdateControlsFromAOI, which writes the controls first. ValidateAOIData then rebuilds the
 * rectangles, the error list and the state of the Ok button. The edited areas reach the device in
 * OnBtnOk, with acquisition stopped. The canvas is handed raw AOI pointers that the wizard owns,
 * so they are unregistered before they are deleted. CloseDlg is the common way out for Ok, Cancel
 * and the window's close button.
 */
#include "WizardMultiAOI.h"

#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "Seams.h"
#include "TesselinkFrame.h"
#include "wxSpinCtrlDbl.h"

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
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

namespace va = Vexlor::acquire;

#ifdef __WXMSW__
constexpr int kMultiAOINotebookSpacerPx = 4;
#else
constexpr int kMultiAOINotebookSpacerPx = 2;
#endif
constexpr int kMultiAOIBorderPx = 7;
constexpr int kMultiAOIButtonBorderPx = 2;
constexpr int kMultiAOIBigSpacerPx = 15;
constexpr int kMultiAOISmallSpacerPx = 10;
constexpr int kMultiAOIBoxSpacerPx = 5;
constexpr int kMultiAOIMiddleRowProportion = 10;
constexpr int kMultiAOIBoxProportion = 2;
constexpr int kMultiAOINotebookProportion = 5;
constexpr int kMultiAOIBottomStretchProportion = 10;
constexpr int kMultiAOIGrowableProportion = 2;
constexpr int kMultiAOIAreaPenWidthPx = 2;
const wxSize kMultiAOIStatusTextSize(360, 30);
// A height of -1 leaves that dimension to the control's default.
const wxSize kMultiAOISpinSize(80, -1);

const wxBitmap& multiAOIBitmap(GlobalDataStorage::TBitmap id)
{
    // Returning wxNullBitmap for a missing bitmap keeps the returned reference valid, since that
    // object is global and not a temporary.
    const wxBitmap* pBitmap = GlobalDataStorage::Instance()->GetBitmap(id);
    return pBitmap != nullptr ? *pBitmap : wxNullBitmap;
}

wxString multiAOIText(const std::string& utf8)
{
    return ConvertedString(utf8);
}

int64_t multiAOISpinValue(const wxSpinCtrlDbl* pSpin)
{
    // A null control counts as 0. The cast drops a fraction instead of rounding, so 63.9 becomes
    // 63.
    return pSpin != nullptr ? static_cast<int64_t>(pSpin->GetValue()) : 0;
}

template <typename TProperty> int64_t multiAOIStepOf(const TProperty& property)
{
    // The result -1 means that the property has no step of its own. ComposeAreaPanel turns it into
    // 1 for the spin controls, but the AOI step fields and AOIWizardAlignToStep are given the -1
    // itself.
    if (!property.isValid() || !property.isConstantDefined(va::plStepWidth))
        return -1;
    return property.read(va::plStepWidth);
}

// Acquisition stopped with the combined mode written: the end of the scope writes "zvOff" and starts acquisition
// again. A failure there is logged, never raised, as the scope may end while an exception is handled.
class MultiAreaModeScopeWithStoppedAcquisition
{
public:
    // Changes nothing on the device: the caller must have stopped the acquisition and written the
    // combined mode before it creates the scope.
    MultiAreaModeScopeWithStoppedAcquisition(TesselinkFrame* pFrame, const va::GenICam::ImageFormatControl& format)
        : m_pFrame(pFrame), m_format(format)
    {
    }
    // The mode is switched off before the acquisition starts again. Each step has its own try
    // block, so a failed mode write still lets the restart go ahead.
    ~MultiAreaModeScopeWithStoppedAcquisition()
    {
        try {
            m_format.zvMultiAreaMode.writeS("zvOff");
        } catch (const va::VexlorRiruvurException& e) {
            m_pFrame->WriteErrorMessage(wxString::Format(
                "MultiAreaModeScopeWithStoppedAcquisition: Failed to switch the multi-area mode off: %s(%s)\n",
                multiAOIText(e.getErrorString()), multiAOIText(e.getErrorCodeAsString())));
        }
        try {
            m_pFrame->EnsureAcquisitionState(true);
        } catch (const std::exception& e) {
            m_pFrame->WriteErrorMessage(
                wxString::Format("MultiAreaModeScopeWithStoppedAcquisition: Failed to restart the acquisition: %s\n",
                                 multiAOIText(e.what())));
        }
    }
    MultiAreaModeScopeWithStoppedAcquisition(const MultiAreaModeScopeWithStoppedAcquisition&) = delete;
    MultiAreaModeScopeWithStoppedAcquisition& operator=(const MultiAreaModeScopeWithStoppedAcquisition&) = delete;

private:
    TesselinkFrame* m_pFrame;
    // Held by reference, so the format control must outlive the scope; in AddAnotherAOI it is a
    // member of the wizard.
    const va::GenICam::ImageFormatControl& m_format;
};

} // namespace

const wxString WizardMultiAOI::s_AreaStringPrefix_ = "zvArea";

// The order of the steps matters: save and widen the plain AOI, switch to the combined mode, read
// constraints and areas, build the pages, then return to "zvOff" and start the live image.
// Validation stays off until all controls exist.
WizardMultiAOI::WizardMultiAOI(TesselinkFrame* pParent, const wxString& title, va::Device* pDev,
                               ImageCanvas* pImageCanvas, bool boAcquisitionWasRunning, va::FunctionInterface* pFI)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      m_pParentFrame(pParent), m_pDev(pDev), m_pFI(pFI), m_pImageCanvas(pImageCanvas),
      m_imageFormatControl(pDev, "Base"), m_boAcquisitionWasRunning(boAcquisitionWasRunning)
{
    const va::GenICam::ImageFormatControl& ifc = m_imageFormatControl;
    // The canvas can be destroyed before the wizard. The handler then resets m_pImageCanvas, which
    // is why the later uses test it for null.
    if (m_pImageCanvas != nullptr)
        m_pImageCanvas->Bind(wxEVT_DESTROY, &WizardMultiAOI::OnCanvasDestroyed, this);
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_pStatusBitmap = new wxStaticBitmap(pPanel, widStatusBitmap, multiAOIBitmap(GlobalDataStorage::bmpEmpty));
    m_pStatusText = new wxStaticText(pPanel, wxID_ANY, wxString(), wxDefaultPosition, kMultiAOIStatusTextSize,
                                     wxST_ELLIPSIZE_MIDDLE);
    if (m_pImageCanvas != nullptr)
        m_pImageCanvas->DisableDoubleClickAndPrunePopupMenu(true);

    conditionalSetEnumPropertyByString(ifc.zvMultiAreaMode, "zvOff", true);
    // A feature that the device doesn't offer is recorded as 0.
    const auto valueOf = [](const va::EnumPropertyI64<long long>& feature) {
        return feature.isValid() ? static_cast<int64_t>(feature.read()) : 0;
    };
    // Must be read before the lines below overwrite the four features; OnBtnOk writes these values
    // back.
    m_savedAOI = {valueOf(ifc.offsetX), valueOf(ifc.offsetY), valueOf(ifc.width), valueOf(ifc.height)};
    // The offsets go to 0 before the maxima are read, because a GenICam device commonly limits the
    // width to what is left beside the offset. With 1920 pixels and an offset of 320, the maximum
    // width would read as 1600.
    conditionalSetProperty(ifc.offsetX, 0, true);
    conditionalSetProperty(ifc.offsetY, 0, true);
    conditionalSetProperty(ifc.width, ifc.width.read(va::plMaxValue), true);
    conditionalSetProperty(ifc.height, ifc.height.read(va::plMaxValue), true);
    // This rectangle sets the upper limits of the spin controls and is the area against which
    // ValidateMultiAOILayout judges the layout.
    m_sensor = {0, 0, ifc.widthMax.read(), ifc.heightMax.read()};
    // The area features read from here on are read in the combined mode, which stays set until the
    // pages are built.
    ifc.zvMultiAreaMode.writeS(m_combinedModeName);

    m_pNotebook = new wxNotebook(pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    // The constraints first: the pages' spin controls step by them.
    m_incOffsetX = multiAOIStepOf(ifc.offsetX);
    m_incOffsetY = multiAOIStepOf(ifc.offsetY);
    m_incWidth = multiAOIStepOf(ifc.width);
    m_incHeight = multiAOIStepOf(ifc.height);
    m_minWidth = ifc.width.read(va::plMinValue);
    m_minHeight = ifc.height.read(va::plMinValue);
    ReadAreaDictionary();
    // Areas already enabled on the device get a page each. The selector has to be written before
    // zvAreaEnable is read, as the zvArea features refer to the selected area.
    for (const auto& entry : m_areaDictionary) {
        ifc.zvAreaSelector.write(entry.second);
        if (ifc.zvAreaEnable.read() == 1)
            ComposeAreaPanel(entry.second, false);
    }
    // Offers at least two pages if the device lists more than one area. With four areas and just
    // area 0 enabled, area 1 gets a page as well. The loop ends because ComposeAreaPanel adds the
    // unused index to m_areas, or because no index is left. The added area is not enabled on the
    // device until OnBtnOk.
    if (m_areaDictionary.size() > 1) {
        while (m_areas.size() < 2) {
            const int64_t index = LowestUnusedAreaIndex();
            if (index < 0)
                break;
            ComposeAreaPanel(index, true);
        }
    }

    // Needs m_pNotebook, and creates the label check box and the Ok button that ValidateAOIData
    // uses, so it has to come before the first validation.
    LayoutControls(pPanel);
    Bind(wxEVT_BUTTON, &WizardMultiAOI::OnBtnAddAnotherAOI, this, widBtnAddAnotherAOI);
    Bind(wxEVT_BUTTON, &WizardMultiAOI::OnBtnRemoveSelectedAOI, this, widBtnRemoveSelectedAOI);
    Bind(wxEVT_CHECKBOX, &WizardMultiAOI::OnCBShowAOILabels, this, widCBShowAOILabels);
    Bind(wxEVT_CLOSE_WINDOW, &WizardMultiAOI::OnClose, this);

    conditionalSetEnumPropertyByString(ifc.zvMultiAreaMode, "zvOff", true);
    m_pParentFrame->EnsureAcquisitionState(true);
    // Up to here ValidateAOIData returned at once. The call below is the first to create
    // rectangles and register them with the canvas.
    m_isInitialised = true;
    ValidateAOIData();
}

// After CloseDlg m_aois is empty and just the page records are left to delete. The pages
// themselves are child windows, which wxWidgets destroys along with the dialog.
WizardMultiAOI::~WizardMultiAOI()
{
    if (m_pImageCanvas != nullptr) {
        // Without this the canvas would keep a handler that points to a destroyed wizard.
        m_pImageCanvas->Unbind(wxEVT_DESTROY, &WizardMultiAOI::OnCanvasDestroyed, this);
        // A wizard destroyed without CloseDlg still has its AOIs registered.
        if (!m_aois.empty()) {
            // The canvas still refers to these objects, so they are taken out under its AOI lock
            // before the loop below deletes them.
            wxMutexLocker lock(m_pImageCanvas->GetAOILock());
            for (AOI* pAOI : m_aois)
                m_pImageCanvas->UnregisterAOI(pAOI);
        }
    }
    for (AOI* pAOI : m_aois)
        delete pAOI;
    m_aois.clear();
    for (auto& entry : m_areas)
        delete entry.second;
    m_areas.clear();
}

// Builds everything around the notebook, which must exist already. The middle row is the one entry
// of the main sizer with a proportion, so extra height goes to it. Within that row the management
// box and the notebook share the free width 2 to 5, for example 200 and 500 of 700 pixels.
void WizardMultiAOI::LayoutControls(wxPanel* pPanel)
{
    wxFont bold = m_pStatusText->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_pStatusText->SetFont(bold);
    auto* pInfo = new wxStaticText(pPanel, wxID_ANY,
                                   "You can either drag and resize the AOIs on top of the live image or use the slider "
                                   "below!\nAOIs in red, dotted style are merged from the green AOIs in the same row "
                                   "and column!");
    pInfo->SetFont(bold);

    auto* pManagement = new wxStaticBoxSizer(wxVERTICAL, pPanel, "AOI Management");
    // The buttons and the check box are children of the static box, not of the panel, as wxWidgets
    // expects for controls placed inside a wxStaticBoxSizer.
    auto* pBtnAdd = new wxButton(pManagement->GetStaticBox(), widBtnAddAnotherAOI, "Add Another AOI");
    auto* pBtnRemove = new wxButton(pManagement->GetStaticBox(), widBtnRemoveSelectedAOI, "Remove Selected AOI");
    m_pCBShowAOILabels = new wxCheckBox(pManagement->GetStaticBox(), widCBShowAOILabels, "Show AOI Labels");
    // SetValue sends no check box event, so this doesn't start a validation.
    m_pCBShowAOILabels->SetValue(true);
    pManagement->Add(pBtnAdd, wxSizerFlags().Expand().Border(wxALL, kMultiAOIButtonBorderPx));
    pManagement->Add(pBtnRemove, wxSizerFlags().Expand().Border(wxALL, kMultiAOIButtonBorderPx));
    pManagement->AddSpacer(kMultiAOIBoxSpacerPx);
    pManagement->Add(m_pCBShowAOILabels);

    auto* pMiddleRow = new wxBoxSizer(wxHORIZONTAL);
    pMiddleRow->AddSpacer(kMultiAOIBoxSpacerPx);
    pMiddleRow->Add(pManagement, wxSizerFlags(kMultiAOIBoxProportion));
    pMiddleRow->AddSpacer(kMultiAOINotebookSpacerPx);
    pMiddleRow->Add(m_pNotebook, wxSizerFlags(kMultiAOINotebookProportion).Expand());
    pMiddleRow->AddSpacer(kMultiAOINotebookSpacerPx);

    auto* pStatusColumn = new wxBoxSizer(wxVERTICAL);
    pStatusColumn->AddSpacer(kMultiAOIBigSpacerPx);
    pStatusColumn->Add(m_pStatusText);
    pBtnOk_ = new wxButton(pPanel, widBtnOk, "&Ok");
    pBtnOk_->SetToolTip("Closes this dialog, applies all the AOI settings and starts the acquisition");
    pBtnCancel_ = new wxButton(pPanel, widBtnCancel, "&Cancel");
    pBtnCancel_->SetToolTip("Just closes this dialog. AOI settings will be discarded");
    auto* pBottomRow = new wxBoxSizer(wxHORIZONTAL);
    pBottomRow->Add(m_pStatusBitmap, wxSizerFlags().Border(wxALL, kMultiAOIBorderPx));
    pBottomRow->Add(pStatusColumn);
    // The stretch spacer takes up the free width and thereby keeps both buttons at the right edge.
    pBottomRow->AddStretchSpacer(kMultiAOIBottomStretchProportion);
    pBottomRow->Add(pBtnOk_, wxSizerFlags().Border(wxALL, kMultiAOIBorderPx));
    pBottomRow->Add(pBtnCancel_, wxSizerFlags().Border(wxALL, kMultiAOIBorderPx));

    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->AddSpacer(kMultiAOIBigSpacerPx);
    pMain->Add(pInfo, wxSizerFlags().CenterHorizontal());
    pMain->AddSpacer(kMultiAOIBigSpacerPx);
    pMain->Add(pMiddleRow, wxSizerFlags(kMultiAOIMiddleRowProportion).Expand());
    pMain->AddSpacer(kMultiAOISmallSpacerPx);
    pMain->Add(pBottomRow, wxSizerFlags().Expand());
    FinalizeDlgCreation(pPanel, pMain);
    Centre(wxBOTH);
}

// Destroy events are command events and travel up from child windows, so the destruction of a
// child of the canvas can arrive here too. The comparison makes sure that the pointer is reset for
// the canvas alone.
void WizardMultiAOI::OnCanvasDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == m_pImageCanvas)
        m_pImageCanvas = nullptr;
}

// Replaces the former list. AddAnotherAOI calls this again after writing the combined mode, so it
// works with the entries the device reports at that moment.
void WizardMultiAOI::ReadAreaDictionary()
{
    std::vector<std::pair<std::string, long long>> dictionary;
    m_imageFormatControl.zvAreaSelector.getTranslationDict(dictionary);
    m_areaDictionary.assign(dictionary.begin(), dictionary.end());
}

// Tries the numbers from 0 up to the dictionary size minus 1 against the keys of m_areas. With
// four entries and pages for 0 and 2 the result is 1; with pages for all four it is -1, which
// callers must treat as no free area. The dictionary values are not looked at, so the result fits
// areas numbered from 0 without gaps.
int64_t WizardMultiAOI::LowestUnusedAreaIndex() const
{
    for (int64_t index = 0; index < static_cast<int64_t>(m_areaDictionary.size()); ++index)
        if (m_areas.count(index) == 0)
            return index;
    return -1;
}

wxSpinCtrlDbl* WizardMultiAOI::CreateAOISpinControl(wxWindow* pParent, int id, int64_t min, int64_t max, int64_t value,
                                                    int64_t increment)
{
    // Created in two steps so that the integer mode is set before Create receives the range and
    // the value. The numbers travel as double, which is exact for whole numbers up to 2 to the
    // power of 53.
    auto* pSpin = new wxSpinCtrlDbl();
    pSpin->SetMode(tmInt64);
    pSpin->Create(pParent, id, wxString(), wxDefaultPosition, kMultiAOISpinSize, wxSP_ARROW_KEYS,
                  static_cast<double>(min), static_cast<double>(max), static_cast<double>(value),
                  static_cast<double>(increment), -1, "%lld", "wxSpinCtrlDbl", true, false);
    return pSpin;
}

// Creates the page for one area and fills it with the device's current values. The callers write
// the combined mode beforehand. With select set, the page is inserted in index order and shown;
// otherwise it is appended.
void WizardMultiAOI::ComposeAreaPanel(int64_t areaIndex, bool select)
{
    const va::GenICam::ImageFormatControl& ifc = m_imageFormatControl;
    // Has to come first: the area name and the four values read below belong to the selected area.
    ifc.zvAreaSelector.write(areaIndex);
    auto* pControls = new AOIControls();
    pControls->areaIndex = areaIndex;
    pControls->pPanel = new wxPanel(m_pNotebook, widFirstAreaPage + static_cast<int>(areaIndex), wxDefaultPosition,
                                    wxDefaultSize, wxTAB_TRAVERSAL, multiAOIText(ifc.zvAreaSelector.readS()));
    const wxColour themeBackground = m_pNotebook->GetThemeBackgroundColour();
    if (themeBackground.IsOk())
        pControls->pPanel->SetBackgroundColour(themeBackground);
    pControls->pGridSizer = new wxFlexGridSizer(2, 0, 0);
    pControls->pGridSizer->AddGrowableCol(1, kMultiAOIGrowableProportion);
    // Adds a label and a spin control as one row of the two-column grid and binds the control to
    // OnAOIChanged. It returns the control so that the record can keep it.
    const auto row = [&](const char* pLabel, int64_t min, int64_t max, int64_t value, int64_t increment) {
        pControls->pGridSizer->Add(new wxStaticText(pControls->pPanel, wxID_ANY, pLabel),
                                   wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL));
        // Without a step of its own a value moves by 1.
        wxSpinCtrlDbl* const pSpin =
            CreateAOISpinControl(pControls->pPanel, wxID_ANY, min, max, value, increment > 0 ? increment : 1);
        pControls->pGridSizer->Add(pSpin, wxSizerFlags().Expand());
        pSpin->Bind(wxEVT_SPINCTRL, &WizardMultiAOI::OnAOIChanged, this);
        return pSpin;
    };
    // The offset limit is the full sensor size and takes no account of the area's width. On 1920
    // pixels an offset of 1600 can be entered next to a width of 640; a combination like this is
    // left to the layout validation.
    pControls->pSCOffsetX = row("AOI X-Offset:", 0, m_sensor.width, ifc.zvAreaOffsetX.read(), m_incOffsetX);
    pControls->pSCOffsetY = row("AOI Y-Offset:", 0, m_sensor.height, ifc.zvAreaOffsetY.read(), m_incOffsetY);
    pControls->pSCWidth = row("AOI Width:", m_minWidth, m_sensor.width, ifc.zvAreaWidth.read(), m_incWidth);
    pControls->pSCHeight = row("AOI Height:", m_minHeight, m_sensor.height, ifc.zvAreaHeight.read(), m_incHeight);
    pControls->pPanel->SetSizer(pControls->pGridSizer);
    // From here on m_areas owns the record. If the index is already present, emplace leaves the
    // existing entry alone, and the new page and record are discarded.
    if (!m_areas.emplace(areaIndex, pControls).second) {
        // The index has its page already.
        pControls->pPanel->Destroy();
        delete pControls;
        return;
    }
    if (!select) {
        m_pNotebook->AddPage(pControls->pPanel, pControls->pPanel->GetName(), false);
        return;
    }
    // The position is the number of areas with a smaller index. If 0, 1 and 3 have pages, area 2
    // goes to position 2, in front of area 3.
    size_t position = 0;
    for (const auto& entry : m_areas)
        if (entry.first < areaIndex)
            ++position;
    m_pNotebook->InsertPage(position, pControls->pPanel, pControls->pPanel->GetName(), true);
}

// Removes the selected page along with every reference to its record. The device is not touched:
// OnBtnOk disables the areas that have no page. Without a selection nothing happens.
void WizardMultiAOI::RemoveAreaPanel()
{
    const int selection = m_pNotebook->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const wxWindow* const pPage = m_pNotebook->GetPage(selection);
    // By the page, not by its name: the device names its areas as it likes.
    const auto it = std::find_if(m_areas.begin(), m_areas.end(),
                                 [pPage](const auto& entry) { return entry.second->pPanel == pPage; });
    if (it == m_areas.end())
        return;
    // Copied out of the map because erasing the entry invalidates the iterator, while the record
    // is still needed below.
    AOIControls* const pControls = it->second;
    // Detached first so that no change event from these controls reaches the wizard while their
    // page is being deleted.
    for (wxSpinCtrlDbl* pSpin :
         {pControls->pSCOffsetX, pControls->pSCOffsetY, pControls->pSCWidth, pControls->pSCHeight})
        pSpin->Unbind(wxEVT_SPINCTRL, &WizardMultiAOI::OnAOIChanged, this);
    m_areas.erase(it);
    // A remaining entry would let UpdateControlsFromAOI follow a pointer to the deleted record.
    // The validation at the end assigns the owners of the remaining areas again.
    for (auto owner = m_aoiOwners.begin(); owner != m_aoiOwners.end();) {
        if (owner->second == pControls)
            owner = m_aoiOwners.erase(owner);
        else
            ++owner;
    }
    // Destroys the page and its spin controls. The record is no window, so it needs its own
    // delete.
    m_pNotebook->DeletePage(selection);
    delete pControls;
    ValidateAOIData();
}

// Carries the values of all spin controls over to the rectangles and the error list. For n areas
// the layout is a grid of n times n cells: the areas lie on its diagonal, and the other cells are
// the merged ones. Call this after each change to the controls, the number of areas or the label
// option.
void WizardMultiAOI::ValidateAOIData()
{
    if (!m_isInitialised)
        return;
    const bool labels = m_pCBShowAOILabels->GetValue();
    std::vector<std::pair<int64_t, AOIWizardRect>> areas;
    // Filled in step with areas, so that the same position in both lists means the same area.
    std::vector<AOIControls*> records;
    for (const auto& [index, pControls] : m_areas) {
        areas.emplace_back(index, AOIWizardRect{static_cast<int>(multiAOISpinValue(pControls->pSCOffsetX)),
                                                static_cast<int>(multiAOISpinValue(pControls->pSCOffsetY)),
                                                static_cast<int>(multiAOISpinValue(pControls->pSCWidth)),
                                                static_cast<int>(multiAOISpinValue(pControls->pSCHeight))});
        records.push_back(pControls);
    }
    const std::vector<MultiAOICell> cells = MultiAOILayout(areas, labels);
    const size_t n = areas.size();
    bool isListChanged = false;
    // Going from two to three areas raises the number of rectangles from 4 to 9. The canvas has to
    // drop its pointers before any object is deleted, and the owner map is emptied because its
    // keys may be among the deleted ones. With an unchanged count the objects are reused and stay
    // registered.
    if (m_aois.size() != n * n) {
        if (m_pImageCanvas != nullptr)
            m_pImageCanvas->UnregisterAllAOIs();
        m_aoiOwners.clear();
        while (m_aois.size() < n * n)
            m_aois.push_back(new AOI());
        while (m_aois.size() > n * n) {
            delete m_aois.back();
            m_aois.pop_back();
        }
        isListChanged = true;
    }
    // A pointer, since there is nothing to lock without a canvas. The lock is held until the
    // method returns, because the canvas shares the objects being changed.
    std::unique_ptr<wxMutexLocker> pLock;
    if (m_pImageCanvas != nullptr)
        pLock = std::make_unique<wxMutexLocker>(m_pImageCanvas->GetAOILock());
    for (size_t p = 0; p < cells.size(); ++p) {
        AOI& aoi = *m_aois[p];
        const MultiAOICell& cell = cells[p];
        aoi.m_rect = wxRect(static_cast<int>(cell.rect.x), static_cast<int>(cell.rect.y),
                            static_cast<int>(cell.rect.width), static_cast<int>(cell.rect.height));
        aoi.m_horizontalPositionStep = static_cast<int>(m_incOffsetX);
        aoi.m_verticalPositionStep = static_cast<int>(m_incOffsetY);
        aoi.m_widthStep = static_cast<int>(m_incWidth);
        aoi.m_heightStep = static_cast<int>(m_incHeight);
        aoi.m_minimumWidth = static_cast<int>(m_minWidth);
        aoi.m_minimumHeight = static_cast<int>(m_minHeight);
        aoi.m_label = cell.label;
        aoi.m_isHighlighted = cell.isArea;
        aoi.m_isMovable = cell.isArea;
        // Merged cells can't be moved and get no owner, so UpdateControlsFromAOI ignores them.
        if (cell.isArea) {
            aoi.m_pen = wxPen(wxColour(0, 255, 0, 255), kMultiAOIAreaPenWidthPx, wxPENSTYLE_SOLID);
            // The diagonal cells are n + 1 apart. With three areas they sit at 0, 4 and 8, and
            // dividing by 4 gives the records 0, 1 and 2.
            m_aoiOwners[&aoi] = records[p / (n + 1)];
        } else {
            aoi.m_pen = wxPen(wxColour(255, 0, 0, 255), 1, wxPENSTYLE_DOT);
        }
    }
    ValidateMultiAOILayout(areas, cells, m_sensor, m_errors);
    // Registered after the loop, so the canvas receives new objects with their rectangles and pens
    // already set.
    if (isListChanged && m_pImageCanvas != nullptr)
        m_pImageCanvas->RegisterAOIs(m_aois);
    UpdateErrors();
    pBtnOk_->Enable(!HasCurrentConfigurationCriticalError());
}

void WizardMultiAOI::AddError(const AOIErrorInfo& entry)
{
    m_errors.Add(entry);
}

void WizardMultiAOI::RemoveError(const AOIErrorInfo& entry)
{
    m_errors.Remove(entry);
}

// Any entry brings up the warning icon, whereas the red text in UpdateError is reserved for
// critical ones.
void WizardMultiAOI::UpdateErrors() const
{
    UpdateError(m_errors.StatusText(),
                multiAOIBitmap(m_errors.IsEmpty() ? GlobalDataStorage::bmpEmpty : GlobalDataStorage::bmpWarning));
}

void WizardMultiAOI::UpdateError(const wxString& text, const wxBitmap& icon) const
{
    m_pStatusBitmap->SetBitmap(icon);
    m_pStatusText->SetForegroundColour(HasCurrentConfigurationCriticalError()
                                           ? wxColour(255, 0, 0, 255)
                                           : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    m_pStatusText->SetLabel(text);
    // The label is shortened in the middle if it is too long, so the tooltip carries the whole
    // text.
    m_pStatusText->SetToolTip(text);
    m_pStatusText->Refresh();
}

bool WizardMultiAOI::HasCurrentConfigurationCriticalError() const
{
    return m_errors.HasCriticalError();
}

// The way back from the canvas to the spin controls. Positions and sizes are aligned to the
// device's steps, and the closing validation writes the aligned values into the rectangle again.
void WizardMultiAOI::UpdateControlsFromAOI(const AOI* pAOI)
{
    const auto owner = m_aoiOwners.find(pAOI);
    if (owner == m_aoiOwners.end())
        return;
    AOIControls& controls = *owner->second;
    // Keeps OnAOIChanged from validating between the four assignments. A validation there would
    // overwrite pAOI's rectangle with a mix of new and old control values before the rest of it
    // has been read.
    m_isFollowingControls = false;
    controls.pSCOffsetX->SetValue(static_cast<double>(AOIWizardAlignToStep(pAOI->m_rect.x, m_incOffsetX)));
    controls.pSCOffsetY->SetValue(static_cast<double>(AOIWizardAlignToStep(pAOI->m_rect.y, m_incOffsetY)));
    controls.pSCWidth->SetValue(static_cast<double>(AOIWizardAlignToStep(pAOI->m_rect.width, m_incWidth)));
    controls.pSCHeight->SetValue(static_cast<double>(AOIWizardAlignToStep(pAOI->m_rect.height, m_incHeight)));
    m_isFollowingControls = true;
    ValidateAOIData();
}

void WizardMultiAOI::OnAOIChanged(wxSpinEvent& event)
{
    event.Skip();
    if (m_isFollowingControls)
        ValidateAOIData();
}

// The labels come out of the layout calculation, so switching them needs a complete run.
void WizardMultiAOI::OnCBShowAOILabels(wxCommandEvent&)
{
    ValidateAOIData();
}

// Adds a page for the lowest free area. This needs the combined mode for a short time, and the
// acquisition has to be stopped for that.
void WizardMultiAOI::AddAnotherAOI()
{
    const va::GenICam::ImageFormatControl& ifc = m_imageFormatControl;
    m_pParentFrame->EnsureAcquisitionState(false);
    ifc.zvMultiAreaMode.writeS(m_combinedModeName);
    // Undoes both lines above at the end of the method, also if one of the device calls below
    // throws.
    const MultiAreaModeScopeWithStoppedAcquisition scope(m_pParentFrame, ifc);
    ReadAreaDictionary();
    const int64_t index = m_areas.empty() ? 0 : LowestUnusedAreaIndex();
    if (index >= 0)
        ComposeAreaPanel(index, true);
    ValidateAOIData();
    m_errors.Clear();
    Refresh();
}

void WizardMultiAOI::OnBtnAddAnotherAOI(wxCommandEvent&)
{
    // The number of areas the device lists is the limit for the number of pages.
    if (m_areas.size() >= m_areaDictionary.size()) {
        Seams::prompt().message("Maximum Number Of Supported AOIs Reached!", "Cannot Add Another AOI!",
                                wxOK | wxICON_EXCLAMATION, nullptr);
        return;
    }
    // By the time the handler runs, leaving AddAnotherAOI has already ended its scope. The text
    // goes straight into the status line and not into m_errors, so the next validation replaces
    // it.
    try {
        AddAnotherAOI();
    } catch (const va::VexlorRiruvurException& e) {
        const wxString text = wxString::Format("Failed to add another AOI: %s(%s)", multiAOIText(e.getErrorString()),
                                               multiAOIText(e.getErrorCodeAsString()));
        m_pParentFrame->WriteErrorMessage("OnBtnAddAnotherAOI: " + text + "\n");
        m_pStatusBitmap->SetBitmap(multiAOIBitmap(GlobalDataStorage::bmpWarning));
        m_pStatusText->SetForegroundColour(wxColour(255, 0, 0, 255));
        m_pStatusText->SetLabel(text);
        m_pStatusText->SetToolTip(text);
    }
}

void WizardMultiAOI::OnBtnRemoveSelectedAOI(wxCommandEvent&)
{
    // The last page has to stay, so with one area left the request ends in a message.
    if (m_areas.size() <= 1) {
        Seams::prompt().message("To set up multiple AOIs at least 1 AOI should be used!", "Cannot Remove AOI!",
                                wxOK | wxICON_EXCLAMATION, nullptr);
        return;
    }
    RemoveAreaPanel();
    m_errors.Clear();
    Refresh();
}

// Writes the plain AOI and then all areas to the device, with acquisition stopped, and closes the
// dialog. An exception ends the sequence at the failing write and is reported in a message box.
void WizardMultiAOI::OnBtnOk(wxCommandEvent&)
{
    if (m_isClosing)
        return;
    const va::GenICam::ImageFormatControl& ifc = m_imageFormatControl;
    try {
        m_pParentFrame->EnsureAcquisitionState(false);
        // Offsets go to their minimum first, then the sizes are set, and the final offsets come
        // last. At the full width of 1920 an offset of 320 would leave no room; it fits once the
        // width is back at 1600.
        for (const va::EnumPropertyI64<long long>* pOffset : {&ifc.offsetX, &ifc.offsetY})
            if (pOffset->isValid() && pOffset->isWriteable())
                pOffset->write(pOffset->read(va::plMinValue));
        conditionalSetProperty(ifc.width, m_savedAOI.width, true);
        conditionalSetProperty(ifc.height, m_savedAOI.height, true);
        conditionalSetProperty(ifc.offsetX, m_savedAOI.x, true);
        conditionalSetProperty(ifc.offsetY, m_savedAOI.y, true);
        ifc.zvMultiAreaMode.writeS(m_combinedModeName);
        // The same order applies within each area, for the same reason: smallest offsets, size,
        // final offsets. The selector comes first, as the writes after it go to the selected area.
        for (const auto& [index, pControls] : m_areas) {
            ifc.zvAreaSelector.write(index);
            ifc.zvAreaEnable.write(va::bTrue);
            ifc.zvAreaOffsetX.write(ifc.zvAreaOffsetX.read(va::plMinValue));
            ifc.zvAreaOffsetY.write(ifc.zvAreaOffsetY.read(va::plMinValue));
            ifc.zvAreaWidth.write(multiAOISpinValue(pControls->pSCWidth));
            ifc.zvAreaHeight.write(multiAOISpinValue(pControls->pSCHeight));
            ifc.zvAreaOffsetX.write(multiAOISpinValue(pControls->pSCOffsetX));
            ifc.zvAreaOffsetY.write(multiAOISpinValue(pControls->pSCOffsetY));
        }
        // Areas without a page are switched off, including those that were enabled on the device
        // before and have been removed in the dialog.
        for (const auto& entry : m_areaDictionary) {
            if (m_areas.count(entry.second) != 0)
                continue;
            ifc.zvAreaSelector.write(entry.second);
            ifc.zvAreaEnable.write(va::bFalse);
        }
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(
            wxString::Format("Failed to set up multiple AOIs for device %s(%s)!\n\nAPI error reported: %s(%s)",
                             multiAOIText(m_pDev->serial.readS()), multiAOIText(m_pDev->product.readS()),
                             multiAOIText(e.getErrorString()), multiAOIText(e.getErrorCodeAsString())),
            "Multi-AOI Setup Failed", wxOK | wxICON_EXCLAMATION, this);
    }
    CloseDlg(wxID_OK);
}

void WizardMultiAOI::OnBtnCancel(wxCommandEvent&)
{
    CloseDlg(wxID_CANCEL);
}

void WizardMultiAOI::OnClose(wxCloseEvent& event)
{
    // CloseDlg requests the destruction itself, so the event is vetoed wherever that is permitted.
    CloseDlg(wxID_CLOSE);
    if (event.CanVeto())
        event.Veto();
}

void WizardMultiAOI::ShowImageTimeoutPopup()
{
    Seams::prompt().message(
        "Image request timeout\n\nThe last Image Request returned with an Image Timeout. This means that the camera "
        "cannot stream data and indicates a problem with the current configuration.\n\nPlease close the Multi AOI "
        "setup, fix the configuration and then continue with the setup of multiple AOIs.",
        "Image Timeout!", wxOK | wxICON_INFORMATION, this);
}

// Ends the wizard exactly once. The order matters: settle the device settings, detach and delete
// the rectangles, restore the frame and the acquisition, and let the frame forget the wizard
// before it is destroyed.
void WizardMultiAOI::CloseDlg(int result)
{
    if (m_isClosing)
        return;
    m_isClosing = true;
    const bool isOk = result == wxID_OK;
    // On Ok the acquisition has been stopped by OnBtnOk already.
    if (!isOk)
        m_pParentFrame->EnsureAcquisitionState(false);
    // The last argument is true for every result other than wxID_OK.
    m_pParentFrame->RemoveCaptureSettingFromStack(m_pDev, m_pFI, !isOk);
    if (m_pImageCanvas != nullptr) {
        wxMutexLocker lock(m_pImageCanvas->GetAOILock());
        m_pImageCanvas->UnregisterAllAOIs();
        // Takes back what the constructor set on the canvas.
        m_pImageCanvas->DisableDoubleClickAndPrunePopupMenu(false);
    }
    for (AOI* pAOI : m_aois)
        delete pAOI;
    // Leaves the list empty so that the destructor doesn't unregister or delete the objects a
    // second time.
    m_aois.clear();
    m_aoiOwners.clear();
    m_pParentFrame->RestoreGUIStateAfterWizard(true, true);
    // After Ok the acquisition runs in any case; otherwise it runs just if it did so before the
    // wizard was opened.
    m_pParentFrame->EnsureAcquisitionState(isOk || m_boAcquisitionWasRunning);
    m_pParentFrame->SetWizardMultiAOI(nullptr);
    // For a top-level window wxWidgets delays the deletion until pending events are handled.
    // Events may therefore still arrive here, and m_isClosing keeps them from closing the dialog
    // again.
    Destroy();
}
