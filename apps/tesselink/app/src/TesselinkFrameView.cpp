// The view toggles: property grid, its view mode, analysis tabs, synchronised AOIs. A menu item and its tool of the
// left tool bar share the id; whichever was clicked, both take the event's check state.
#include "TesselinkFrame.h"

#include "DevicePropertyHandler.h"
#include "OptionsDlg.h"
#include "toolBarHelpers.h"

#include <wx/checklst.h>
#include <wx/menuitem.h>
#include <wx/toolbar.h>

void TesselinkFrame::OnSettings_PropGrid_Show(wxCommandEvent& event)
{
    CheckItemAndTool(m_pMISettingsPropGridShow, m_pLeftToolBar, miSettings_PropGrid_Show, event.IsChecked());
    SetupVerSplitter();
    RefreshDisplays(true);
    UpdateCurrentIssue();
}

void TesselinkFrame::OnSettings_PropGrid_ViewModeChanged(wxCommandEvent& event)
{
    m_propGridViewMode = event.GetId() == miSettings_PropGrid_ViewMode_DevelopersView
                             ? DevicePropertyHandler::vmDeveloper
                             : DevicePropertyHandler::vmStandard;
    if (!m_pDevicePropertyHandler)
        return;
    const auto isChecked = [this](OptionsDlg::TPropertyGrid item) {
        return m_pOptionsDlg != nullptr && m_pOptionsDlg->GetCLBPropertyGrid()->IsChecked(item);
    };
    // Also for the mode in force: changed options take effect so.
    m_pDevicePropertyHandler->SetViewMode(static_cast<DevicePropertyHandler::TViewMode>(m_propGridViewMode),
                                          isChecked(OptionsDlg::pgDisplayPropertyIndicesAsHex),
                                          isChecked(OptionsDlg::pgPreferDisplayNames),
                                          isChecked(OptionsDlg::pgUseSelectorGrouping));
    m_propGridViewMode = (m_pDevicePropertyHandler->GetDisplayFlags() & dfDeveloperView) != 0
                             ? DevicePropertyHandler::vmDeveloper
                             : DevicePropertyHandler::vmStandard;
}

void TesselinkFrame::OnSettings_Analysis_ShowControls(wxCommandEvent& event)
{
    CheckItemAndTool(m_pMISettingsAnalysisShowControls, m_pLeftToolBar, miSettings_Analysis_ShowControls,
                     event.IsChecked());
    RefreshDisplays(true);
    SetupDisplayLogSplitter(false);
}

void TesselinkFrame::OnSettings_Analysis_SynchronizeAOIs(wxCommandEvent& event)
{
    // Read where the selected plot or the current display changes.
    CheckItemAndTool(m_pMISettingsAnalysisSynchronizeAOIs, m_pLeftToolBar, miSettings_Analysis_SynchronizeAOIs,
                     event.IsChecked());
}
