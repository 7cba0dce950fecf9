/*
 * Fills the frame's status bar from the active device's statistics and the displayed image, and
 * shows a help tip over it after a delay. Each refresh of a visible bar picks one of three
 * layouts: a single field with a notice, the image file layout, or the statistics layout. The
 * mouse handlers only control a one-shot timer and note the pointer position. When the timer
 * fires, the tip is built from that position and from the field count that the last refresh left
 * behind.
 */
#include "TesselinkFrame.h"

#include "DevicePropertyHandler.h"
#include "Seams.h"
#include "statusBarTexts.h"

#include <wx/panel.h>
#include <wx/richtooltip.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

void TesselinkFrame::UpdateStatusBar()
{
    // A hidden bar is not refreshed, so its texts go stale until ConfigureStatusBar shows it and
    // calls this method again.
    if (m_pStatusBar == nullptr || !m_pStatusBar->IsShown() || m_pDevicePropertyHandler == nullptr)
        return;

    Vexlor::acquire::FunctionInterface* pFunctionInterface = nullptr;
    const Vexlor::acquire::Statistics* pStatistics = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    Vexlor::acquire::Device* const pDevice =
        m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, &pStatistics, &pCaptureThread);
    const RequestData* const pData = GetCurrentDisplayData();
    const ImageBuffer* const pBuffer = pData != nullptr ? pData->image.getBuffer() : nullptr;
    // A buffer without pixel memory does not count as an image here, yet its size and format still
    // reach the image line if statistics keep the method going.
    const bool hasPixelData = pBuffer != nullptr && pBuffer->vpData != nullptr;
    // All three pointers must be set, so the block guarded by this flag can use pStatistics and
    // pCaptureThread unchecked. pDevice is not covered and needs its own test.
    const bool hasStatistics = pFunctionInterface != nullptr && pStatistics != nullptr && pCaptureThread != nullptr;
    if (!hasPixelData && !hasStatistics) {
        // The single field also serves as state: ShowStatusBarDocumentation chooses its text by
        // testing for a field count of 1.
        m_pStatusBar->SetFieldsCount(1);
        m_pStatusBar->SetStatusText(kStatusBarNoStatistics, 0);
        return;
    }

    // The statistics layout fills fields 0 to 3, which leaves 4 for the image line. With an image
    // from a file the path takes field 0 and the line moves to 1.
    int imageLineField = 4;
    if (m_isImageFromFile) {
        m_pStatusBar->SetFieldsCount(static_cast<int>(kStatusBarImageFileWidths.size()),
                                     kStatusBarImageFileWidths.data());
        m_pStatusBar->SetStatusText(statusBarImageFileText(m_loadedImagePath), 0);
        imageLineField = 1;
    } else {
        m_pStatusBar->SetFieldsCount(static_cast<int>(kStatusBarStatisticsWidths.size()),
                                     kStatusBarStatisticsWidths.data());
        // Stays empty when there is an image but no statistics; the text function then gets a null
        // pointer.
        std::optional<StatusBarStatistics> statistics;
        if (hasStatistics) {
            StatusBarStatistics& s = statistics.emplace();
            s.framesPerSecond = pStatistics->framesPerSecond.read();
            s.displayPercentage = pCaptureThread->GetPercentageOfImagesSentToDisplay();
            if (pStatistics->bandwidthConsumed.isValid())
                s.bandwidthConsumed_kBps = pStatistics->bandwidthConsumed.read();
            const Vexlor::acquire::PropertyI64 memoryFrameCount =
                m_pDevicePropertyHandler->GetActiveDeviceAcquisitionMemoryFrameCount();
            // Usage is set only for a present device with polling switched on and a valid counter.
            // Each isValid() test precedes its read(). A count of 3 with a maximum of 10 becomes
            // the pair (3.0, 10.0).
            const auto& featurePolling = pCaptureThread->GetSystemSettings().featurePollingEnable;
            if (pDevice != nullptr && pDevice->state.read() == Vexlor::acquire::dsPresent && featurePolling.isValid() &&
                featurePolling.read() == Vexlor::acquire::bTrue && memoryFrameCount.isValid())
                s.frameBufferUsage = std::make_pair(static_cast<double>(memoryFrameCount.read()),
                                                    static_cast<double>(memoryFrameCount.getMaxValue()));
            s.frameCount = pStatistics->frameCount.read();
            s.errorCount = pStatistics->errorCount.read();
            s.timedOutRequestsCount = pStatistics->timedOutRequestsCount.read();
            s.abortedRequestsCount = pStatistics->abortedRequestsCount.read();
            s.lostImagesCount = pStatistics->lostImagesCount.read();
            s.framesIncompleteCount = pStatistics->framesIncompleteCount.read();
        }
        const std::array<wxString, 4> texts = statusBarStatisticsTexts(statistics ? &*statistics : nullptr);
        for (size_t i = 0; i < texts.size(); ++i)
            m_pStatusBar->SetStatusText(texts[i], static_cast<int>(i));
    }
    const int width = pBuffer != nullptr ? pBuffer->iWidth : 0;
    const int height = pBuffer != nullptr ? pBuffer->iHeight : 0;
    const int format = pBuffer != nullptr ? static_cast<int>(pBuffer->pixelFormat) : 0;
    m_pStatusBar->SetStatusText(
        statusBarImageLine(width, height, format, pData != nullptr ? pData->pixelFormatName : wxString()),
        imageLineField);
    RefreshCurrentPixelData();
}

void TesselinkFrame::ConfigureStatusBar(bool show)
{
    wxSizer* const pMainSizer = m_pPanel->GetSizer();
    if (pMainSizer != nullptr)
        pMainSizer->Show(m_pStatusBar, show);
    else
        m_pStatusBar->Show(show);
    // The bar has to be visible first, because UpdateStatusBar returns at once for a hidden one.
    if (show)
        UpdateStatusBar();
    m_pPanel->Layout();
    Layout();
}

void TesselinkFrame::OnMouseEntersStatusBar(wxMouseEvent& event)
{
    // Moving on within the status bar does not start the delay again; only leaving it ends the delay.
    if (ShowStatusBarTooltip() && !m_timerStatusBarTooltip.IsRunning())
        m_timerStatusBarTooltip.StartOnce(kStatusBarTooltipDelayMs);
    event.Skip();
}

void TesselinkFrame::OnMouseLeavesStatusBar(wxMouseEvent& event)
{
    // This cancels a pending tip only; one that is already on the screen is not closed here.
    if (m_timerStatusBarTooltip.IsRunning())
        m_timerStatusBarTooltip.Stop();
    event.Skip();
}

void TesselinkFrame::OnMouseMovesWithinStatusBar(wxMouseEvent& event)
{
    m_lastStatusBarMousePosition = event.GetPosition();
    event.Skip();
}

void TesselinkFrame::ShowStatusBarDocumentation()
{
    // The null test comes first, so a missing bar does not use up a turn of the throttle.
    if (m_pStatusBar == nullptr || !m_statusBarTooltipThrottle.takeTurn(Seams::clock().nowUs()))
        return;
    const wxString text = statusBarTooltipText(m_pStatusBar->GetFieldsCount() == 1);
    wxRichToolTip tip(kStatusBarTooltipTitle, text);
    tip.SetIcon(wxICON_INFORMATION);
    tip.SetTimeout(kStatusBarTooltipTimeoutMs);
    tip.SetBackgroundColour(*wxLIGHT_GREY);
    const wxRect pointer(m_lastStatusBarMousePosition, wxSize(1, 1));
    tip.ShowFor(m_pStatusBar, &pointer);
    ++m_statusBarTooltipCount;
    m_lastStatusBarTooltipText = text;
}
