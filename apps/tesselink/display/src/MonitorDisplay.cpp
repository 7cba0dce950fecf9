#include "MonitorDisplay.h"

#include "FramePositionStorage.h"
#include "ImageCanvas.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"

#include <wx/sizer.h>

namespace {

constexpr const char* kWindowName = "MonitorDisplay";

} // namespace

MonitorDisplay::MonitorDisplay(wxWindow* pParent)
    : wxFrame(pParent, wxID_ANY, wxEmptyString),
      m_pDisplayCanvas(new ImageCanvas(pParent, this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxHSCROLL | wxVSCROLL | wxBORDER_NONE, wxEmptyString, true))
{
    bool isMaximized = false;
    const wxRect rect =
        FramePositionStorage::Load(wxRect(0, 0, 150, 100), isMaximized, TesselinkFrame::s_appName, kWindowName);
    SetSize(rect);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pDisplayCanvas, wxSizerFlags(1).Expand());
    SetSizer(pSizer);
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
    wxCommandEvent closed(monitorImageClosed, pParent->GetId());
    pParent->GetEventHandler()->AddPendingEvent(closed);
}
