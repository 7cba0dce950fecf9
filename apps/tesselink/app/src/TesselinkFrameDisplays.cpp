#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "DnDImage.h"
#include "ImageCanvas.h"
#include "PlotCanvasImageAnalysis.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>

#include <algorithm>

namespace {

constexpr int kDisplayGap = 3;

} // namespace

void TesselinkFrame::CreateDisplayWindows()
{
    // A count of 0 keeps one display: the frame always has a current one.
    const size_t wanted =
        std::max<size_t>(static_cast<size_t>(m_displayCountX) * static_cast<size_t>(m_displayCountY), 1);
    const size_t present = m_displays.size();
    if (m_pDisplayGridSizer != nullptr) {
        if (wanted != present)
            CloneAndUnlockAllRequestsAndFreeRecordedSequence(true);
        m_pDisplayGridSizer->Clear(false);
    }

    while (m_displays.size() > wanted) {
        ImageCanvas* const pLast = m_displays.back();
        if (m_pSelectedDisplay == pLast)
            m_pSelectedDisplay = nullptr;
        if (m_pCurrentDisplay == pLast)
            m_pCurrentDisplay = nullptr;
        pLast->Destroy();
        m_displays.pop_back();
        m_displayData.pop_back();
    }
    if (m_selectedDisplayIndex < 0 || static_cast<size_t>(m_selectedDisplayIndex) >= m_displays.size())
        m_selectedDisplayIndex = 0;

    if (m_displays.size() < wanted) {
        while (m_displays.size() < wanted) {
            auto* pCanvas = new ImageCanvas(this, m_pDisplayPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxHSCROLL | wxVSCROLL | wxBORDER_NONE, wxEmptyString, true);
            pCanvas->SetDisplayIndex(static_cast<int>(m_displays.size()));
            pCanvas->EnableScrolling(true, true);
            pCanvas->SetDropTarget(new DnDImage(this, pCanvas));
            m_displays.push_back(pCanvas);
            m_displayData.emplace_back();
            const RequestData& data = m_displayData.back();
            pCanvas->SetImage(data.image, static_cast<unsigned int>(data.bufferPartIndex), true);
        }
        ConfigureRequestCount();
    }

    if (m_pDisplayGridSizer == nullptr) {
        m_pDisplayGridSizer =
            new wxGridSizer(std::max(m_displayCountY, 1), std::max(m_displayCountX, 1), kDisplayGap, kDisplayGap);
        m_pDisplayPanel->SetSizer(m_pDisplayGridSizer);
    } else {
        m_pDisplayGridSizer->SetRows(std::max(m_displayCountY, 1));
        m_pDisplayGridSizer->SetCols(std::max(m_displayCountX, 1));
    }
    for (ImageCanvas* pCanvas : m_displays)
        m_pDisplayGridSizer->Add(pCanvas, wxSizerFlags(1).Expand());
    m_pDisplayPanel->Layout();

    if (m_pSelectedDisplay == nullptr)
        m_pSelectedDisplay = m_displays.front();
    if (m_pCurrentDisplay == nullptr)
        m_pCurrentDisplay = m_displays.front();

    if (wanted != present && m_pDevicePropertyHandler != nullptr) {
        CaptureThread* pCaptureThread = nullptr;
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
        if (pCaptureThread != nullptr)
            pCaptureThread->SetPendingImageQueueDepth(static_cast<unsigned int>(m_displays.size()));
    }
}

void TesselinkFrame::SetupUpdateFrequencies(bool active)
{
    for (const ImageAnalysisPlotControls& controls : m_analysisControls) {
        if (controls.pPlot == nullptr)
            continue;
        const int frequency = active && controls.pSCUpdateSpeed != nullptr ? controls.pSCUpdateSpeed->GetValue() : 1;
        controls.pPlot->SetUpdateFrequency(frequency);
    }
}

void TesselinkFrame::OnActivateDisplay(wxCommandEvent&) {}

void TesselinkFrame::OnConfigureImageDisplayCount(wxCommandEvent&) {}

void TesselinkFrame::OnConfigureImagesPerDisplayCount(wxCommandEvent&) {}

void TesselinkFrame::OnShowMonitorDisplay(wxCommandEvent&) {}

void TesselinkFrame::OnSettings_SetUpdateFrequency(wxCommandEvent&) {}

void TesselinkFrame::OnToggleFullScreenMode(wxCommandEvent&) {}

void TesselinkFrame::OnSettings_Options(wxCommandEvent&) {}

// The frame's own layout runs after this handler.
void TesselinkFrame::OnSize(wxSizeEvent& event)
{
    event.Skip();
}

void TesselinkFrame::OnSplitterSashPosChanged(wxSplitterEvent&) {}

void TesselinkFrame::OnRefreshAOIControls(wxCommandEvent&) {}

void TesselinkFrame::OnRefreshCurrentPixelData(wxCommandEvent& event)
{
    // The canvas tells its display index.
    const int index = event.GetInt();
    if (index >= 0 && static_cast<size_t>(index) < m_displays.size())
        m_pCurrentDisplay = m_displays[static_cast<size_t>(index)];
    RefreshCurrentPixelData();
}

void TesselinkFrame::OnImageCanvasSelected(wxCommandEvent&) {}

void TesselinkFrame::OnImageCanvasFullScreen(wxCommandEvent&) {}

void TesselinkFrame::OnMonitorImageClosed(wxCommandEvent&) {}

void TesselinkFrame::OnEndFullScreenMode(wxCommandEvent&) {}
