/*
 * Builds a floating tool window around one scaled image canvas and keeps its placement between
 * sessions. The constructor restores the stored rectangle and the destructor saves the current
 * one. Closing only deactivates the canvas and hides the window, so the canvas pointer stays
 * usable.
 */
#include "MonitorDisplay.h"

#include "FramePositionStorage.h"
#include "ImageCanvas.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr const char* kWindowName = "MonitorDisplay";
const wxSize kMonitorDisplayMinimumSize(100, 66);

} // namespace

MonitorDisplay::MonitorDisplay(wxWindow* pParent)
    : wxFrame(pParent, wxID_ANY, "Monitor Display", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW)
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pDisplayCanvas =
        new ImageCanvas(this, pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxEmptyString, true);
    m_pDisplayCanvas->SetScaling(true);
    m_pDisplayCanvas->HandleMouseAndKeyboardEvents(false);
    auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
    pSizer->Add(m_pDisplayCanvas, wxSizerFlags(1).Expand());
    pPanel->SetSizer(pSizer);
    pSizer->SetSizeHints(this);
    // SetSizeHints installs a minimum size of its own, so this call has to follow it to take
    // effect.
    SetMinSize(kMonitorDisplayMinimumSize);

    bool isMaximized = false;
    const wxRect rect = FramePositionStorage::Load(wxRect(0, 0, 150, 100), isMaximized, TesselinkFrame::s_appName,
                                                   kWindowName, kMonitorDisplayMinimumSize);
    SetSize(rect);
}

MonitorDisplay::~MonitorDisplay()
{
    FramePositionStorage::Save(this, kWindowName);
}

void MonitorDisplay::OnClose(wxCloseEvent&)
{
    m_pDisplayCanvas->SetActive(false);
    Hide();
    wxWindow* const pParent = GetParent();
    if (pParent == nullptr)
        return;
    // The event is queued, not handled here, so the parent reacts after this handler has returned.
    wxCommandEvent closed(monitorImageClosed, pParent->GetId());
    pParent->GetEventHandler()->AddPendingEvent(closed);
}
