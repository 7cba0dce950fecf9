/*
 * Appends text to the log window, if there is one, styles just the newly added range and scrolls
 * so that the end stays in view.
 */
#include "TesselinkFrame.h"

void TesselinkFrame::WriteLogMessage(const wxString& text, const wxTextAttr& style)
{
    if (m_pLogWindow == nullptr)
        return;
    const long start = m_pLogWindow->GetLastPosition();
    m_pLogWindow->AppendText(text);
    const long end = m_pLogWindow->GetLastPosition();
    m_pLogWindow->SetStyle(start, end, style);
    m_pLogWindow->ScrollLines(1);
    m_pLogWindow->ShowPosition(end);
}

void TesselinkFrame::WriteErrorMessage(const wxString& text)
{
    WriteLogMessage(text, m_errorStyle);
}
