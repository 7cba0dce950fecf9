// The frame base itself: construction, the event table, the refresh timer, the grid's events, the pop-up menu and
// the helpers that expand and select grid items. The menu's operations live in PropGridFrameBasePopUp.cpp,
// PropGridFrameBaseMethods.cpp and PropGridFrameBaseSetMultiple.cpp.
#include "PropGridFrameBase.h"

#include "ConvertedString.h"
#include "PropData.h"
#include "Seams.h"
#include "VectorPropertyObject.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>

namespace va = Vexlor::acquire;

namespace {

// The grid's style bit and the extra style bits that ConfigureToolTipsForPropertyGrids sets or clears.
constexpr long kPropGridToolTipStyle = wxPG_TOOLTIPS;
constexpr long kPropGridToolTipExtraStyles = wxPG_EX_INIT_NOCAT | wxPG_EX_HELP_AS_TOOLTIPS;

uint32_t propGridFlagsOf(int hObj)
{
    int32_t flags = 0;
    const int result = OBJ_GetFlags(hObj, &flags);
    if (result != 0)
        va::ExceptionFactory::raiseException("OBJ_GetFlags", __LINE__, result, hObj);
    return static_cast<uint32_t>(flags);
}

int32_t propGridTypeOf(int hObj)
{
    int32_t type = 0;
    const int result = OBJ_GetType(hObj, &type);
    if (result != 0)
        va::ExceptionFactory::raiseException("OBJ_GetType", __LINE__, result, hObj);
    return type;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(PropGridFrameBase, wxFrame)
    EVT_TIMER(wxID_ANY, PropGridFrameBase::OnTimer)
    EVT_MENU(pgidForceRefresh, PropGridFrameBase::OnPopUpPropForceRefresh)
    EVT_MENU(pgidCopyToClipboard, PropGridFrameBase::OnPopUpPropCopyToClipboard)
    EVT_MENU(pgidSetFromClipboard, PropGridFrameBase::OnPopUpPropSetFromClipboard)
    EVT_MENU(pgidRestoreDefault, PropGridFrameBase::OnPopUpPropRestoreDefault)
    EVT_MENU(pgidReadFromFile, PropGridFrameBase::OnPopUpPropReadFromFile)
    EVT_MENU(pgidWriteToFile, PropGridFrameBase::OnPopUpPropWriteToFile)
    EVT_MENU(pgidOpenWizard, PropGridFrameBase::OnPopUpWizard)
    EVT_MENU(pgidAttachCallback, PropGridFrameBase::OnPopUpPropAttachCallback)
    EVT_MENU(pgidDetachCallback, PropGridFrameBase::OnPopUpPropDetachCallback)
    EVT_MENU(pgidPlotInFeatureVsTimePlot, PropGridFrameBase::OnPopUpPropPlotInFeatureValueVsTimePlot)
    EVT_MENU(pgidAppendValue, PropGridFrameBase::OnPopUpPropAppendValue)
    EVT_MENU(pgidDeleteLastValue, PropGridFrameBase::OnPopUpPropDeleteValue)
    EVT_MENU(pgidSetMultipleToConstant, PropGridFrameBase::OnPopUpPropSetMultiple_FixedValue)
    EVT_MENU(pgidSetMultipleFromToRange, PropGridFrameBase::OnPopUpPropSetMultiple_FromToRange)
    EVT_MENU(pgidSetParameterDelimiter, PropGridFrameBase::OnChangePropGridMethodParameterDelimiter)
    EVT_MENU(pgidExecute, PropGridFrameBase::OnExecutePropGridMethod)
    EVT_MENU(pgidDetailedFeatureInfo, PropGridFrameBase::OnPopUpDetailedFeatureInfo)
    EVT_PG_CHANGED(pgidPropertyGrid, PropGridFrameBase::OnPropertyChanged)
    EVT_PG_RIGHT_CLICK(pgidPropertyGrid, PropGridFrameBase::OnPropertyRightClicked)
    EVT_PG_SELECTED(pgidPropertyGrid, PropGridFrameBase::OnPropertySelected)
    EVT_PG_ITEM_COLLAPSED(pgidPropertyGrid, PropGridFrameBase::OnPropertyGridItemExpandedOrCollapsed)
    EVT_PG_ITEM_EXPANDED(pgidPropertyGrid, PropGridFrameBase::OnPropertyGridItemExpandedOrCollapsed)
    EVT_BUTTON(pgidPropertyGrid, PropGridFrameBase::OnExecutePropGridMethod)
wxEND_EVENT_TABLE()
    // clang-format on

    PropGridFrameBase::PropGridFrameBase(int id, const wxString& title, const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, id, title, position, size), m_propGridUpdateTimer(this, kPropertyGridTimerId),
      m_stopWatchStartUs(Seams::clock().nowUs())
{
}

PropGridFrameBase::~PropGridFrameBase()
{
    if (m_propGridUpdateTimer.IsRunning())
        m_propGridUpdateTimer.Stop();
}

void PropGridFrameBase::AppendCustomPropGridExecutionErrorMessage(wxString&) const {}

void PropGridFrameBase::DoExecuteMethod(wxPGProperty* pProperty, MethodObject* pMethod)
{
    ExecuteMethodSynchronously(pProperty, pMethod);
}

bool PropGridFrameBase::FeatureChangedCallbacksSupported() const
{
    return false;
}

bool PropGridFrameBase::FeatureVersusTimePlotSupported() const
{
    return false;
}

bool PropGridFrameBase::FeatureHasChangedCallback(va::Component) const
{
    return false;
}

bool PropGridFrameBase::FeatureSupportsWizard(va::Component) const
{
    return false;
}

EDisplayFlags PropGridFrameBase::GetDisplayFlags() const
{
    return dfNone;
}

void PropGridFrameBase::OnPopUpPropReadFromFile(wxCommandEvent&) {}

void PropGridFrameBase::OnPopUpPropWriteToFile(wxCommandEvent&) {}

void PropGridFrameBase::OnPopUpPropAttachCallback(wxCommandEvent&) {}

void PropGridFrameBase::OnPopUpPropDetachCallback(wxCommandEvent&) {}

void PropGridFrameBase::OnPopUpPropPlotInFeatureValueVsTimePlot(wxCommandEvent&) {}

void PropGridFrameBase::OnPopUpWizard(wxCommandEvent&) {}

void PropGridFrameBase::OnPropertyChangedCustom(wxPropertyGridEvent&) {}

void PropGridFrameBase::OnPropertyRightClickedCustom(wxPropertyGridEvent&) {}

void PropGridFrameBase::OnPropertySelectedCustom(wxPropertyGridEvent&) {}

void PropGridFrameBase::OnTimerCustom(wxTimerEvent& event)
{
    if (event.GetId() == kPropertyGridTimerId)
        OnPropertyGridTimer();
}

bool PropGridFrameBase::ShowFeatureChangeTimeConsumption() const
{
    return false;
}

bool PropGridFrameBase::ShowPropGridMethodExecutionErrors() const
{
    return true;
}

bool PropGridFrameBase::ShowStatusBarTooltip() const
{
    return false;
}

bool PropGridFrameBase::WizardAOISupported() const
{
    return false;
}

void PropGridFrameBase::LogMessage(const wxString& text)
{
    WriteLogMessage(text, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
}

void PropGridFrameBase::ShowErrorBox(const wxString& text, const wxString& caption)
{
    Seams::prompt().message(text, caption, wxOK | wxICON_INFORMATION, nullptr);
}

wxPGProperty* PropGridFrameBase::GetSelectedProperty() const
{
    if (m_pPropGridManager == nullptr || m_pPropGridManager->GetGrid() == nullptr)
        return nullptr;
    return m_pPropGridManager->GetGrid()->GetSelection();
}

PropData* PropGridFrameBase::GetSelectedItem() const
{
    wxPGProperty* const pProperty = GetSelectedProperty();
    return pProperty != nullptr ? static_cast<PropData*>(pProperty->GetClientData()) : nullptr;
}

wxString PropGridFrameBase::LabelOf(const PropData& item) const
{
    return item.GetDisplayName(GetDisplayFlags());
}

void PropGridFrameBase::OnTimer(wxTimerEvent& event)
{
    // Anything leaving a timer handler would end the viewer; the timer keeps running after a failed tick.
    try {
        OnTimerCustom(event);
    } catch (const va::VexlorRiruvurException& e) {
        LogMessage(wxString::Format(
            "%s: An exception was generated while updating the state of the property grid: %s(%s)\n", "OnTimer",
            wxString(ConvertedString(e.getErrorString())), wxString(ConvertedString(e.getErrorCodeAsString()))));
    } catch (const std::exception& e) {
        LogMessage(
            wxString::Format("%s: An exception was generated while updating the state of the property grid: %s\n",
                             "OnTimer", wxString(ConvertedString(e.what()))));
    }
}

void PropGridFrameBase::OnPropertyChanged(wxPropertyGridEvent& event)
{
    PropData* const pItem =
        event.GetProperty() != nullptr ? static_cast<PropData*>(event.GetProperty()->GetClientData()) : nullptr;
    if (pItem != nullptr) {
        m_stopWatchStartUs = Seams::clock().nowUs();
        wxString errorText;
        pItem->UpdatePropData(errorText);
        const int64_t elapsedUs = Seams::clock().nowUs() - m_stopWatchStartUs;
        if (!errorText.empty())
            ShowErrorBox(errorText, "Error");
        if (ShowFeatureChangeTimeConsumption())
            LogMessage(wxString::Format("Changing feature '%s' took %ld ms.\n", LabelOf(*pItem),
                                        static_cast<long>(elapsedUs / 1000)));
    }
    OnPropertyChangedCustom(event);
}

void PropGridFrameBase::OnPropertySelected(wxPropertyGridEvent& event)
{
    if (m_pPropGridManager != nullptr && m_pPropGridManager->GetGrid() != nullptr)
        m_pPropGridManager->GetGrid()->SetFocus();
    OnPropertySelectedCustom(event);
}

void PropGridFrameBase::OnPropertyGridItemExpandedOrCollapsed(wxPropertyGridEvent& event)
{
    if (m_pPropGridManager != nullptr && m_pPropGridManager->GetGrid() != nullptr)
        m_pPropGridManager->GetGrid()->SetFocus();
    if (event.GetProperty() == nullptr)
        return;
    if (auto* const pItem = static_cast<PropData*>(event.GetProperty()->GetClientData()))
        pItem->OnExpand();
}

void PropGridFrameBase::OnPropertyRightClicked(wxPropertyGridEvent& event)
{
    wxPGProperty* const pProperty = event.GetProperty();
    if (pProperty == nullptr)
        return;
    if (const auto* const pItem = static_cast<const PropData*>(pProperty->GetClientData())) {
        std::unique_ptr<wxMenu> pMenu;
        try {
            pMenu = CreatePopUpMenu(*pItem);
        } catch (const va::VexlorRiruvurException& e) {
            // A component that went away since the last refresh tick: no menu.
            WriteErrorMessage(wxString::Format("%s(%d): %s(Error: %s(%s))\n", "OnPropertyRightClicked", __LINE__,
                                               pProperty->GetLabel(), wxString(ConvertedString(e.getErrorString())),
                                               wxString(ConvertedString(e.getErrorCodeAsString()))));
        }
        if (pMenu)
            PopupMenu(pMenu.get());
    }
    OnPropertyRightClickedCustom(event);
}

std::unique_ptr<wxMenu> PropGridFrameBase::CreatePopUpMenu(const PropData& item) const
{
    const va::Component& component = item.GetComponent();
    const int hObj = component.hObj();
    const int32_t type = propGridTypeOf(hObj);
    auto pMenu = std::make_unique<wxMenu>();
    if ((type & va::ctProp) == 0 && type != va::ctList) {
        if (type != va::ctMeth)
            return nullptr;
        pMenu->Append(pgidExecute, "&Execute");
        pMenu->Append(pgidSetParameterDelimiter, "Set Parameter Delimiter");
        pMenu->Append(pgidDetailedFeatureInfo, "Detailed Feature Information");
        return pMenu;
    }

    const bool isProperty = (type & va::ctProp) != 0;
    const uint32_t flags = propGridFlagsOf(hObj);
    pMenu->Append(pgidForceRefresh, "&Force Refresh")->Enable(isProperty);
    pMenu->Append(pgidCopyToClipboard, "&Copy To Clipboard")->Enable(isProperty);
    pMenu->Append(pgidSetFromClipboard, "&Set From Clipboard")->Enable(isProperty);
    pMenu->Append(pgidRestoreDefault, "&Restore Default")->Enable((flags & va::cfWriteAccess) != 0);
    pMenu->Append(pgidDetailedFeatureInfo, "Detailed Feature Information");
    pMenu->AppendSeparator();
    if (WizardAOISupported()) {
        pMenu->Append(pgidOpenWizard, "Open Wizard")->Enable(FeatureSupportsWizard(component));
        pMenu->AppendSeparator();
    }
    const bool hasCallbackEntries = FeatureChangedCallbacksSupported();
    if (hasCallbackEntries) {
        const bool hasCallback = FeatureHasChangedCallback(component);
        pMenu->Append(pgidAttachCallback, "Attach Callback")->Enable(!hasCallback);
        pMenu->Append(pgidDetachCallback, "Detach Callback")->Enable(hasCallback);
    }
    if (FeatureVersusTimePlotSupported() &&
        (type == va::ctPropInt || type == va::ctPropFloat || type == va::ctPropInt64)) {
        pMenu->Append(pgidPlotInFeatureVsTimePlot, "Plot In Feature vs. Time Plot");
        pMenu->AppendSeparator();
    } else if (hasCallbackEntries) {
        pMenu->AppendSeparator();
    }
    const bool isBinaryString = type == va::ctPropString && (flags & va::cfContainsBinaryData) != 0;
    pMenu->Append(pgidReadFromFile, "Read File Into Property Value")->Enable(isBinaryString);
    pMenu->Append(pgidWriteToFile, "Write Property Value To File")->Enable(isBinaryString);

    bool canAppend = false;
    bool canDelete = false;
    bool canSetToConstant = false;
    bool canSetRange = false;
    if (dynamic_cast<const VectorPropertyObject*>(&item) != nullptr) {
        const va::Property property(hObj);
        const bool isWritable = (flags & va::cfWriteAccess) != 0;
        if ((flags & va::cfFixedSize) == 0) {
            const unsigned int count = property.valCount();
            canAppend = isWritable && count < property.maxValCount();
            canDelete = isWritable && count > 1;
        }
        if (type == va::ctPropInt) {
            canSetToConstant = isWritable;
            canSetRange = isWritable && property.dictSize() == 0;
        }
    }
    pMenu->Append(pgidAppendValue, "&Append Value")->Enable(canAppend);
    pMenu->Append(pgidDeleteLastValue, "&Delete Last Value")->Enable(canDelete);
    auto* const pSetMultiple = new wxMenu();
    pSetMultiple->Append(pgidSetMultipleToConstant, "&To A Constant Value")->Enable(canSetToConstant);
    pSetMultiple->Append(pgidSetMultipleFromToRange, "Via A User Defined &Value Range")->Enable(canSetRange);
    pMenu->Append(wxID_ANY, "Set Multiple Elements", pSetMultiple);
    return pMenu;
}

void PropGridFrameBase::ConfigureToolTipsForPropertyGrids(bool enable)
{
    if (m_pPropGridManager == nullptr)
        return;
    long style = m_pPropGridManager->GetWindowStyleFlag();
    style = enable ? (style | kPropGridToolTipStyle) : (style & ~kPropGridToolTipStyle);
    m_pPropGridManager->SetWindowStyleFlag(style);
    long extraStyle = m_pPropGridManager->GetExtraStyle() & ~kPropGridToolTipExtraStyles;
    if (enable)
        extraStyle |= wxPG_EX_HELP_AS_TOOLTIPS;
    m_pPropGridManager->SetExtraStyle(extraStyle);
}

void PropGridFrameBase::ExpandPropertyRecursively(wxPGProperty* pProperty)
{
    if (pProperty == nullptr || m_pPropGridManager == nullptr || m_pPropGridManager->GetGrid() == nullptr)
        return;
    wxPGProperty* const pParent = pProperty->GetParent();
    if (pParent != nullptr && !pParent->IsRoot())
        ExpandPropertyRecursively(pParent);
    m_pPropGridManager->GetGrid()->Expand(pProperty);
}

void PropGridFrameBase::ExpandPropertyTreeToDeviceSettings()
{
    if (m_pPropGridManager == nullptr || m_pPropGridManager->GetGrid() == nullptr)
        return;
    wxPGProperty* pProperty =
        m_pPropGridManager->GetPropertyByName("Setting.Setting/Base.Setting/Base/Camera.Setting/Base/Camera/GenICam");
    if (pProperty == nullptr)
        pProperty = m_pPropGridManager->GetPropertyByName("Setting.Setting/Base.Setting/Base/Camera");
    if (pProperty != nullptr)
        SelectPropertyInPropertyGrid(static_cast<PropData*>(pProperty->GetClientData()));
}

bool PropGridFrameBase::SelectPropertyInPropertyGrid(PropData* pItem)
{
    if (pItem == nullptr || m_pPropGridManager == nullptr || m_pPropGridManager->GetCurrentPage() == nullptr)
        return false;
    wxPGProperty* const pProperty = pItem->GetGridItem();
    if (pProperty == nullptr || pProperty->GetParentState() == nullptr)
        return false;
    const int page = m_pPropGridManager->GetPageByState(pProperty->GetParentState());
    if (page < 0)
        return false;
    if (page != m_pPropGridManager->GetSelectedPage())
        m_pPropGridManager->SelectPage(page);
    wxPropertyGridPage* const pPage = m_pPropGridManager->GetPage(page);
    wxPGProperty* const pParent = pProperty->GetParent();
    if (pParent != nullptr && !pParent->IsRoot())
        ExpandPropertyRecursively(pParent);
    pPage->Expand(pProperty);
    return pPage->GetGrid()->SelectProperty(pProperty, true);
}

PropGridUpdateTimerSuspendScope::PropGridUpdateTimerSuspendScope(wxWindow* pWindow)
    : m_pFrame(dynamic_cast<PropGridFrameBase*>(pWindow))
{
    if (m_pFrame != nullptr && m_pFrame->m_propGridUpdateTimer.IsRunning())
        m_pFrame->m_propGridUpdateTimer.Stop();
}

PropGridUpdateTimerSuspendScope::~PropGridUpdateTimerSuspendScope()
{
    if (m_pFrame != nullptr)
        m_pFrame->m_propGridUpdateTimer.Start(PropGridFrameBase::kPropertyGridTimerIntervalMs, wxTIMER_CONTINUOUS);
}

