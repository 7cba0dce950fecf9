#include "TesselinkFrame.h"

#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "PlotCanvasImageAnalysis.h"
#include "displayUpdate.h"

#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>

#include <algorithm>

namespace {

TImageBufferPixelFormat displayUpdateFormatOf(const Vexlor::acquire::ImageBufferDesc& image)
{
    const ImageBuffer* const pBuffer = image.getBuffer();
    return pBuffer != nullptr ? pBuffer->pixelFormat : ibpfRaw;
}

wxTextAttr displayUpdateInfoStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

} // namespace

void TesselinkFrame::UpdateData(TImageDataRetrievalMode mode, bool logRequestInformation, bool newRequest, bool reread)
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    ActiveDeviceObjects active;
    active.pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &active.pCaptureThread);
    active.pVideoStream = m_pDevicePropertyHandler->GetActiveDeviceVideoStream();
    UpdateDataOf(active, mode, logRequestInformation, newRequest, reread);
}

void TesselinkFrame::UpdateDataOf(const ActiveDeviceObjects& active, TImageDataRetrievalMode mode,
                                  bool logRequestInformation, bool newRequest, bool reread)
{
    RemoveIssue(GetRequestTimeoutIssue());
    if (m_displays.empty() || m_displayData.size() != m_displays.size())
        return;
    const size_t current = std::min(static_cast<size_t>(std::max(m_selectedDisplayIndex, 0)), m_displays.size() - 1);
    TImageBufferPixelFormat previousFormat = displayUpdateFormatOf(m_displayData[current].image);

    const auto isDeviceUsable = [&]() {
        return active.pDevice != nullptr && active.pCaptureThread != nullptr && !m_isDeviceChangeInProgress &&
               active.pDevice->isOpen();
    };
    RequestData fetched;
    size_t target = current;
    int previousRequestNr = -1;
    if ((newRequest || reread) && !m_isImageFromFile) {
        target = 0;
        if (isDeviceUsable())
            active.pCaptureThread->GetImageData(fetched, mode);
    } else {
        previousRequestNr = m_displayData[target].requestNr;
    }

    const bool isFetched = fetched.requestNr != -1;
    if (!isFetched) {
        m_displays[target]->SetCustomOverlayText(wxEmptyString);
    } else {
        std::scoped_lock lock(m_displayMapMutex);
        target = targetDisplayIndex(m_sequencerSetToDisplayMap, m_settingToDisplayMap,
                                    fetched.requestInfo.sequencerSetActive, fetched.requestInfo.settingUsed,
                                    m_displays.size());
        previousRequestNr = m_displayData[target].requestNr;
        previousFormat = displayUpdateFormatOf(m_displayData[target].image);
        m_displays[target]->SetCustomOverlayText(
            m_pDevicePropertyHandler != nullptr ? m_pDevicePropertyHandler->GetActiveDeviceOverlayData() : wxString());
    }
    ImageCanvas* const pCanvas = m_displays[target];
    RequestData& stored = m_displayData[target];
    // The canvas still shows this buffer while it is replaced.
    const Vexlor::acquire::ImageBufferDesc previousImage = stored.image;
    if (isFetched)
        stored = std::move(fetched);
    std::vector<wxString>& lines = isFetched ? stored.infoLines : fetched.infoLines;

    if (!m_isImageFromFile) {
        if ((pCanvas->IsInfoOverlayActive() || logRequestInformation) && isDeviceUsable()) {
            if (lines.empty())
                active.pCaptureThread->GetImageInfo(lines);
            if (logRequestInformation) {
                wxString text;
                for (const wxString& line : lines)
                    text += (text.empty() ? "" : ", ") + line;
                WriteLogMessage(text + "\n", displayUpdateInfoStyle());
            }
            if (pCanvas->IsInfoOverlayActive())
                pCanvas->SetInfoOverlay(lines);
        }
    } else if (pCanvas->IsActive() && !stored.infoLines.empty()) {
        pCanvas->SetInfoOverlay(stored.infoLines);
    }

    const ImageBuffer* const pBuffer = stored.image.getBuffer();
    const auto partIndex = static_cast<unsigned int>(std::max(stored.bufferPartIndex, 0));
    bool isShown = true;
    if (!m_isDisplayCanvasInFullScreenMode) {
        ImageCanvas* const pMonitor = m_pMonitorDisplay != nullptr ? m_pMonitorDisplay->GetDisplayCanvas() : nullptr;
        if (pMonitor != nullptr && pCanvas->GetMonitorDisplay() == pMonitor)
            pMonitor->SetImage(stored.image, partIndex, true);
        isShown = pCanvas->SetImage(stored.image, partIndex, true);
    } else if (pCanvas->IsFullScreen()) {
        isShown = pCanvas->SetImage(stored.image, partIndex, true);
    }
    if (!isShown && pBuffer != nullptr && pBuffer->pixelFormat != previousFormat)
        WriteErrorMessage(wxString::Format("%s: ERROR!!! Don't know how to display format %s.\n", "UpdateData",
                                           StringFromPixelFormat(pBuffer->pixelFormat)));

    if (pBuffer != nullptr && pBuffer->vpData != nullptr) {
        // Only a fetched request is recorded: a refresh shows an image that was recorded already.
        if (isFetched && m_hardDiskRecordingParameters.recordingStatusEnabled) {
            // SaveImage stores the current display's image: the target display is current while it runs.
            const int savedIndex = m_selectedDisplayIndex;
            ImageCanvas* const pSavedDisplay = m_pSelectedDisplay;
            m_selectedDisplayIndex = static_cast<int>(target);
            m_pSelectedDisplay = pCanvas;
            SaveImage(recordingImagePath(m_hardDiskRecordingParameters.recordingDir, stored.requestInfo.frameNr),
                      m_hardDiskRecordingParameters.outputFileFormat, m_hardDiskRecordingParameters.metaDataSavingEnabled);
            m_selectedDisplayIndex = savedIndex;
            m_pSelectedDisplay = pSavedDisplay;
        }
        if (isFetched && active.pVideoStream != nullptr &&
            DMR_IsVideoStreamPaused(active.pVideoStream->getHandle()) != 0) {
            const int result = DMR_SaveImageBufferToVideoStream(active.pVideoStream->getHandle(), pBuffer,
                                                                stored.requestInfo.timeStamp_us);
            if (result != 0)
                WriteErrorMessage(
                    wxString::Format("%s: ERROR!!! %s.\n", "UpdateData",
                                     wxString::FromUTF8(Vexlor::acquire::ExceptionFactory::getLastErrorString())));
        }
        if (!m_isDisplayCanvasInFullScreenMode && m_selectedAnalysisPlot >= 0 &&
            m_selectedAnalysisPlot < kAnalysisPlotSlotCount && target == current) {
            EnsureAnalysisPlotPage(m_selectedAnalysisPlot);
            ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)];
            ConfigureAOIControlLimits(controls);
            controls.pPlot->RefreshData(stored, controls.pSCAOIx->GetValue(), controls.pSCAOIy->GetValue(),
                                        controls.pSCAOIw->GetValue(), controls.pSCAOIh->GetValue(), false);
        }
        if (pBuffer->pixelFormat != previousFormat && isConvertedForDisplay(pBuffer->pixelFormat))
            WriteLogMessage(wxString::Format("%s: Please note that pixel format %s will require additional CPU time "
                                             "as it needs to be converted for displaying.\n",
                                             "UpdateData", StringFromPixelFormat(pBuffer->pixelFormat)),
                            displayUpdateInfoStyle());
    }

    // The display gives up its previous request, never the one whose image it shows: a request handed out again
    // stays locked. An image loaded from a file keeps the number of the request it replaced, which goes back now.
    if (active.pCaptureThread != nullptr && previousRequestNr != -1 &&
        (previousRequestNr != stored.requestNr || m_isImageFromFile)) {
        active.pCaptureThread->UnlockRequest(previousRequestNr, false);
        if (stored.requestNr == previousRequestNr)
            stored.requestNr = -1;
    }
}

bool TesselinkFrame::RemoveIssue(const ActiveIssue& issue)
{
    const auto it = std::find_if(m_issues.begin(), m_issues.end(), [&](const ActiveIssue& entry) {
        return entry.kind == issue.kind && entry.message == issue.message;
    });
    const bool isErased = it != m_issues.end();
    if (isErased)
        m_issues.erase(it);
    UpdateCurrentIssue();
    return isErased;
}

void TesselinkFrame::RefreshCurrentPixelData()
{
    if (m_isDeInitialised || m_isDisplayCanvasInFullScreenMode || m_pCurrentDisplay == nullptr ||
        m_pStatusBar == nullptr)
        return;
    const int field = pixelDataStatusField(m_pStatusBar->GetFieldsCount());
    if (field >= 0)
        m_pStatusBar->SetStatusText(m_pCurrentDisplay->GetCurrentPixelDataAsString(), field);
}

void TesselinkFrame::SearchAndSelectImageCanvas(ImageCanvas* pCanvas)
{
    const auto it = std::find(m_displays.begin(), m_displays.end(), pCanvas);
    SelectImageCanvas(it != m_displays.end() ? static_cast<int>(it - m_displays.begin()) : 0);
}
