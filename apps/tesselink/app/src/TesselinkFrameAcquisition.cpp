// Acquisition commands and the events of the capture threads; the displays' requests around live mode; the
// acquisition modes and the acquire command.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menuitem.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

#include <string>
#include <utility>
#include <vector>

namespace va = Vexlor::acquire;

namespace {

constexpr unsigned int kRequestsPerDisplay = 3;
constexpr const char* kAcquisitionModeContinuous = "Continuous";
constexpr const char* kAcquisitionModeMultiFrame = "MultiFrame";
constexpr const char* kAcquisitionModeSingleFrame = "SingleFrame";

bool isCheckedItem(const wxMenuItem* pItem)
{
    return pItem != nullptr && pItem->IsChecked();
}

wxString acquisitionErrorOf(const va::VexlorRiruvurException& e)
{
    return wxString::Format("%s(%s)", wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

} // namespace

void TesselinkFrame::CloneAllRequests(bool copyBuffers)
{
    for (size_t i = 0; i < m_displayData.size(); ++i) {
        RequestData& data = m_displayData[i];
        const ImageBuffer* const pBuffer = data.image.getBuffer();
        if (pBuffer == nullptr || pBuffer->vpData == nullptr || data.requestNr == -1)
            continue;
        va::ImageBufferDesc replacement;
        if (copyBuffers) {
            try {
                replacement = data.image.clone();
            } catch (const va::VexlorRiruvurException& e) {
                // The display must not keep the request's pixels: it shows the background instead.
                WriteErrorMessage(wxString::Format("%s(%d): Failed to copy the image of display %zu(%s)!\n",
                                                   "CloneAllRequests", __LINE__, i, acquisitionErrorOf(e)));
                replacement = va::ImageBufferDesc(1);
            }
        } else {
            replacement = va::ImageBufferDesc(1);
        }
        data.image = std::move(replacement);
        const auto partIndex = static_cast<unsigned int>(data.bufferPartIndex);
        const bool convert = !copyBuffers || data.image.getBuffer()->vpData == nullptr;
        if (i < m_displays.size())
            m_displays[i]->SetImage(data.image, partIndex, convert);
        if (static_cast<int>(i) == m_selectedDisplayIndex && m_pMonitorDisplay != nullptr)
            m_pMonitorDisplay->GetDisplayCanvas()->SetImage(data.image, partIndex, convert);
    }
}

void TesselinkFrame::CloneAndUnlockAllRequestsAndFreeRecordedSequence(bool copyBuffers)
{
    CloneAllRequests(copyBuffers);
    if (!m_pDevicePropertyHandler)
        return;
    CaptureThread* pCaptureThread = nullptr;
    m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread == nullptr)
        return;
    for (RequestData& data : m_displayData) {
        pCaptureThread->UnlockRequest(data.requestNr, true);
        data.requestNr = -1;
    }
    pCaptureThread->FreeSequence(-1);
}

void TesselinkFrame::ConfigureRequestCount()
{
    if (!m_pDevicePropertyHandler)
        return;
    va::FunctionInterface* pFunctionInterface = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, &pCaptureThread) == nullptr ||
        pFunctionInterface == nullptr || pCaptureThread == nullptr)
        return;
    const int needed = static_cast<int>(m_displays.size() * kRequestsPerDisplay);
    int current = 0;
    try {
        const va::EnumPropertyI<int>& requestCount = pCaptureThread->GetSystemSettings().requestCount;
        current = requestCount.read();
        if (current >= needed)
            return;
        requestCount.write(needed);
        pFunctionInterface->updateRequests();
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format("%s(%d): Failed to increase request count from %d to %d(%s)!\n",
                                           "ConfigureRequestCount", __LINE__, current, needed, acquisitionErrorOf(e)));
    }
}

void TesselinkFrame::ConfigureLive()
{
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread == nullptr)
        return;
    if (pCaptureThread->GetLiveMode()) {
        pCaptureThread->SetLiveMode(false, true);
        ClearDisplayInProgressStates();
        for (ImageCanvas* pCanvas : m_displays)
            pCanvas->ResetSkippedImagesCounter();
    } else {
        const bool isRecordToRAM = isCheckedItem(m_pMICaptureRecord);
        CloneAllRequests(true);
        for (RequestData& data : m_displayData) {
            const ImageBuffer* const pBuffer = data.image.getBuffer();
            if (pBuffer != nullptr && pBuffer->vpData != nullptr && data.requestNr != -1)
                pCaptureThread->UnlockRequest(data.requestNr, !isRecordToRAM);
            data.requestNr = -1;
        }
        if (!isRecordToRAM)
            pCaptureThread->FreeSequence(-1);
        SetupUpdateFrequencies(true);
        pCaptureThread->SetContinuousRecording(isCheckedItem(m_pMICaptureRecordContinuous));
        if (!pCaptureThread->SetLiveMode(true, !isCheckedItem(m_pMICaptureRecordSilentMode)))
            pCaptureThread->SetLiveMode(false, true);
    }
    SetupDlgControls();
    if (m_pPropGridManager != nullptr)
        m_pPropGridManager->ClearSelection();
}

void TesselinkFrame::UpdateRecordedImage(unsigned long index)
{
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr) {
        SetupUpdateFrequencies(false);
        pCaptureThread->DisplaySequenceRequest(index);
        WriteLogMessage(wxString::Format("Recorded image %lu: ", index),
                        wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        if (m_pSLRecordDisplay != nullptr)
            m_pSLRecordDisplay->SetValue(static_cast<int>(index));
        m_isImageFromFile = false;
        UpdateData(idrmRecordedSequence, true, true, false);
    }
    SetupDlgControls();
}

void TesselinkFrame::RefreshPendingImageQueueDepthForCurrentDevice()
{
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr)
        pCaptureThread->SetPendingImageQueueDepth(static_cast<unsigned int>(m_displays.size()));
}

bool TesselinkFrame::UpdateAcquisitionModes()
{
    bool isMultiFrameAvailable = false;
    bool isSingleFrameAvailable = false;
    wxString currentMode = kAcquisitionModeContinuous;
    const va::Property mode =
        m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDeviceAcquisitionMode() : va::Property();
    if (!mode.isValid()) {
        isSingleFrameAvailable = true;
    } else {
        try {
            const int type = mode.type();
            const bool hasFrameCount = m_pDevicePropertyHandler->GetActiveDeviceAcquisitionFrameCount().isValid();
            std::vector<std::string> names;
            if (type == va::ctPropInt) {
                std::vector<std::pair<std::string, int>> dictionary;
                va::EnumPropertyI<int>(mode.hObj()).getTranslationDict(dictionary);
                for (const auto& entry : dictionary)
                    names.push_back(entry.first);
            } else if (type == va::ctPropInt64) {
                std::vector<std::pair<std::string, long long>> dictionary;
                va::EnumPropertyI64<long long>(mode.hObj()).getTranslationDict(dictionary);
                for (const auto& entry : dictionary)
                    names.push_back(entry.first);
            }
            for (const std::string& name : names) {
                if (name == kAcquisitionModeMultiFrame && hasFrameCount)
                    isMultiFrameAvailable = true;
                else if (name == kAcquisitionModeSingleFrame)
                    isSingleFrameAvailable = true;
            }
            currentMode = ConvertedString(mode.readS());
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format("%s(%d): Failed to query 'AcquisitionMode' data(%s)!\n",
                                               "UpdateAcquisitionModes", __LINE__, acquisitionErrorOf(e)));
        }
    }
    if (m_pCOAcquisitionMode != nullptr) {
        m_pCOAcquisitionMode->Clear();
        m_pCOAcquisitionMode->Append(kAcquisitionModeContinuous);
        if (isMultiFrameAvailable)
            m_pCOAcquisitionMode->Append(kAcquisitionModeMultiFrame);
        if (isSingleFrameAvailable)
            m_pCOAcquisitionMode->Append(kAcquisitionModeSingleFrame);
        for (const char* pName :
             {kAcquisitionModeContinuous, kAcquisitionModeMultiFrame, kAcquisitionModeSingleFrame}) {
            if (currentMode == pName) {
                m_pCOAcquisitionMode->SetStringSelection(pName);
                break;
            }
        }
    }
    return isMultiFrameAvailable;
}

void TesselinkFrame::SetupAcquisitionControls(bool condition1, bool condition2, bool isRunning)
{
    const bool isFastSingleFrameAllowed = m_pOptionsDlg != nullptr && m_pOptionsDlg->GetCLBMiscellaneous()->IsChecked(
                                                                          OptionsDlg::mAllowFastSingleFrameAcquisition);
    const bool isEnabled = condition1 && condition2 && (isFastSingleFrameAllowed || !m_isSingleCaptureInProgress);
    if (m_pMICaptureAcquire != nullptr) {
        m_pMICaptureAcquire->Enable(isEnabled);
        m_pMICaptureAcquire->Check(isRunning);
    }
    if (m_pUpperToolBar != nullptr) {
        m_pUpperToolBar->ToggleTool(miAcquire, isRunning);
        m_pUpperToolBar->EnableTool(miAcquire, isEnabled);
    }
}

void TesselinkFrame::OnBtnRiruvur(wxCommandEvent&) {}

void TesselinkFrame::OnBtnAbort(wxCommandEvent&) {}

void TesselinkFrame::OnBtnUnlock(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_DefaultImageProcessingMode_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_SetImageProcessingThreadCount(wxCommandEvent&) {}

void TesselinkFrame::OnDetailedRequestInformation(wxCommandEvent&) {}

void TesselinkFrame::OnShowIncompleteFrames(wxCommandEvent&) {}

void TesselinkFrame::OnImageReady(wxCommandEvent&) {}

void TesselinkFrame::OnImageSkipped(wxCommandEvent&) {}

void TesselinkFrame::OnLiveModeAborted(wxCommandEvent&) {}

void TesselinkFrame::OnImageTimeoutEvent(wxCommandEvent&) {}

void TesselinkFrame::OnImageInfo(wxCommandEvent&) {}

bool TesselinkFrame::EnsureAcquisitionState(bool)
{
    return false;
}
