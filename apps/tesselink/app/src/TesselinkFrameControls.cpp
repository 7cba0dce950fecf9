#include "TesselinkFrame.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

void TesselinkFrame::SetupDlgControls() {}

void TesselinkFrame::UpdateTitle()
{
    SetTitle(wxString::Format("%s(%s)\n", s_appName, TESSELINK_VERSION));
}

const ActiveIssue& TesselinkFrame::GetRequestTimeoutIssue()
{
    if (!m_pRequestTimeoutIssue)
        m_pRequestTimeoutIssue = std::make_unique<ActiveIssue>(
            ActiveIssue::aiRequestTimeout,
            "The last request did TIME OUT! You might want to adjust the\nvalue of the 'ImageRequestTimeout_ms' "
            "property!",
            wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), "ImageRequestTimeout_ms");
    return *m_pRequestTimeoutIssue;
}

void TesselinkFrame::UpdateCurrentIssue()
{
    if (!m_issues.empty()) {
        const ActiveIssue& newest = m_issues.back();
        m_pIssueText->SetLabel(newest.message);
        m_pIssueText->SetForegroundColour(newest.colour);
        if (!m_pIssueBitmap->IsShown()) {
            m_pIssueBitmap->Show();
            m_pIssueText->Show();
        }
        if (!m_pBtnSelectIssueProperty->IsShown() && !newest.propertyName.empty())
            m_pBtnSelectIssueProperty->Show();
        // The row gives the text what the shown controls leave.
        m_pPropGridPanel->Layout();
        return;
    }
    if (m_pIssueBitmap->IsShown() && m_pPropGridPanel->IsShown()) {
        m_pIssueBitmap->Hide();
        m_pIssueText->Hide();
        m_pBtnSelectIssueProperty->Hide();
        m_pPropGridPanel->Layout();
    }
}
