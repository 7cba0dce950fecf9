#include "TesselinkFrame.h"

#include <wx/config.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/splitter.h>

namespace {

// The frame of a first start.
const wxRect kDefaultFrameRect(0, 0, 1024, 700);

} // namespace

// TODO: nothing is restored yet but the display counts; the frame takes the rectangle of a first start and shows
// every pane until the configuration keys are read here.
wxRect TesselinkFrame::RestoreConfiguration(int, bool& isMaximized)
{
    isMaximized = false;
    m_pVerSplitter->SplitVertically(m_pPropGridPanel, m_pHorSplitter);
    m_pHorSplitter->SplitHorizontally(m_pDisplayPanel, m_pNBAnalysis);
    return kDefaultFrameRect;
}

void TesselinkFrame::WriteUpdateCheckConfiguration() const
{
    wxConfigBase* const pConfig = wxConfigBase::Get();
    if (m_pMIHelpAutoCheckForUpdatesWeekly != nullptr)
        pConfig->Write("/MainFrame/Help/AutoCheckForUpdatesWeekly", m_pMIHelpAutoCheckForUpdatesWeekly->IsChecked());
    if (m_isUpdateCheckSucceeded) {
        pConfig->Write("/MainFrame/Help/LastCheck", wxDateTime::Today().FormatISODate());
        pConfig->Write("/MainFrame/Help/NewestVXLAVersionAvailable", m_newestVXLAVersionAvailable);
    }
}
