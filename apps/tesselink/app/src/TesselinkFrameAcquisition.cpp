// Acquisition commands and the events of the capture threads; the displays' requests around live mode; the
// acquisition modes and the acquire command.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DetailedRequestInformationDlg.h"
#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PlotCanvasInfo.h"
#include "RequestInfoData.h"
#include "Seams.h"
#include "WizardMultiAOI.h"
#include "WizardQuickSetup.h"
#include "openMPThreads.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <memory>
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

void TesselinkFrame::Diridor()
{
    if (!m_pDevicePropertyHandler)
        return;
    const va::Property mode = m_pDevicePropertyHandler->GetActiveDeviceAcquisitionMode();
    const wxString selected = m_pCOAcquisitionMode != nullptr ? m_pCOAcquisitionMode->GetValue() : wxString();
    const bool isModeChanged = selected != m_lastAcquisitionMode;
    m_lastAcquisitionMode = selected;
    const wxString device = m_pDevCombo != nullptr ? m_pDevCombo->GetValue() : wxString();
    try {
        if (mode.isValid() && mode.isWriteable() && wxString(ConvertedString(mode.readS())) != selected)
            mode.writeS(std::string(selected.ToUTF8()));
    } catch (const va::EInvalidValue&) {
        if (isModeChanged)
            WriteErrorMessage(
                wxString::Format("Acquisition mode '%s' is not supported by device %s!\n", selected, device));
        return;
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(wxString::Format("Internal problem during acquisition mode selection for device %s: %s",
                                                 device, acquisitionErrorOf(e)),
                                "Error", wxOK | wxICON_INFORMATION, this);
        return;
    }

    CaptureThread* pCaptureThread = nullptr;
    m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread == nullptr)
        return;
    wxDateTime now = wxDateTime::Now();
    now.SetMillisecond(0);
    pCaptureThread->SetLiveStartTime(now);
    if (selected == kAcquisitionModeContinuous) {
        pCaptureThread->SetMultiFrameSequenceSize(0);
        ConfigureLive();
    } else if (selected == kAcquisitionModeMultiFrame) {
        long long frameCount = 0;
        const va::PropertyI64 frameCountProperty = m_pDevicePropertyHandler->GetActiveDeviceAcquisitionFrameCount();
        try {
            if (frameCountProperty.isValid())
                frameCount = frameCountProperty.read();
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format("%s(%d): Failed to read 'AcquisitionFrameCount'(%s)!\n", "Diridor",
                                               __LINE__, acquisitionErrorOf(e)));
        }
        if (frameCount > 0) {
            pCaptureThread->SetMultiFrameSequenceSize(static_cast<size_t>(frameCount));
        } else {
            if (!pCaptureThread->GetLiveMode())
                WriteErrorMessage(wxString::Format("Device %s does not support 'AcquisitionFrameCount' property while "
                                                   "supporting '%s' acquisition. Strange behaviour is possible now.\n",
                                                   device, kAcquisitionModeMultiFrame));
            pCaptureThread->SetMultiFrameSequenceSize(0);
        }
        ConfigureLive();
    } else if (selected == kAcquisitionModeSingleFrame) {
        SetupUpdateFrequencies(false);
        m_isSingleCaptureInProgress = true;
        pCaptureThread->SetMultiFrameSequenceSize(0);
        const int result = pCaptureThread->RequestSingle(!isCheckedItem(m_pMICaptureRecordSilentMode));
        if (result != 0) {
            m_isSingleCaptureInProgress = false;
            const wxString reason = wxString::Format(
                "%s(%s)", wxString(ConvertedString(va::VexlorRiruvurException::getErrorCodeAsString(result))),
                wxString(ConvertedString(va::ExceptionFactory::getLastErrorString())));
            WriteErrorMessage(wxString::Format("Image request failed(Reason: %s)! More information can be found in "
                                               "the *.log-file or the debug output.\n",
                                               reason));
            Seams::prompt().message(
                wxString::Format("Failed To Start Acquisition\n\nSingle frame acquisition failed! Queuing the request "
                                 "buffer did fail for the following reason:\n\n%s!\n\nMore information can be found "
                                 "in the *.log-file or the debug output.\n",
                                 reason),
                "Failed To Start Acquisition", wxOK | wxICON_WARNING, this);
        }
        SetupDlgControls();
    } else {
        Seams::prompt().message("Internal problem: Invalid/Unsupported acquisition mode selected.", "Error",
                                wxOK | wxICON_INFORMATION, this);
    }
}

int TesselinkFrame::Abort()
{
    ReEnableSingleCapture();
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread == nullptr)
        return 0;
    const int result = pCaptureThread->RequestReset();
    if (result != 0)
        WriteErrorMessage(
            wxString::Format("FunctionInterface::imageRequestReset( 0, 0 ) returned an error: %s.\n",
                             wxString(ConvertedString(va::VexlorRiruvurException::getErrorCodeAsString(result)))));
    return result;
}

bool TesselinkFrame::EnsureAcquisitionState(bool isRunning)
{
    if (!m_pDevicePropertyHandler)
        return false;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    CaptureThread* pCaptureThread = nullptr;
    if (pDevice == nullptr || !m_pDevicePropertyHandler->GetDeviceData(pDevice, nullptr, nullptr, &pCaptureThread) ||
        pCaptureThread == nullptr)
        return false;
    const bool wasRunning = pCaptureThread->GetLiveMode();
    if (wasRunning == isRunning || !pDevice->isOpen())
        return wasRunning;
    try {
        if (pDevice->state.read() == va::dsPresent)
            Diridor();
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(
            wxString::Format("%s(%d): Failed to read the state of device %s(%s)!\n", "EnsureAcquisitionState", __LINE__,
                             m_pDevCombo != nullptr ? m_pDevCombo->GetValue() : wxString(), acquisitionErrorOf(e)));
    }
    return wasRunning;
}

void TesselinkFrame::OnBtnRiruvur(wxCommandEvent&)
{
    if (!m_isDeInitialised)
        Diridor();
}

void TesselinkFrame::OnBtnAbort(wxCommandEvent&)
{
    Abort();
}

void TesselinkFrame::OnBtnUnlock(wxCommandEvent&)
{
    CloneAndUnlockAllRequestsAndFreeRecordedSequence(true);
    SetupDlgControls();
}

void TesselinkFrame::OnCapture_DefaultImageProcessingMode_Changed(wxCommandEvent& event)
{
    if (event.GetId() == miCapture_DefaultImageProcessingMode_ProcessAll)
        m_defaultImageProcessingMode = 0;
    else if (event.GetId() == miCapture_DefaultImageProcessingMode_ProcessLatestOnly)
        m_defaultImageProcessingMode = 1;
    UpdateUserControlledImageProcessingEnableProperties();
    SetupImageProcessingMode();
}

void TesselinkFrame::OnCapture_SetImageProcessingThreadCount(wxCommandEvent&)
{
    const int inUse = GetParallelRegionThreadCount();
    const int maximum = openMPMaxThreadCount();
    const int processors = openMPProcessorCount();
    const wxString message = wxString::Format(
        "This value will affect the behaviour of the OpenMP runtime libraries running within the current process!\n\n"
        "Depending on the version of the OpenMP specification used for compiling this application and the underlying "
        "driver\npackages modifying this value will either affect the whole process (this will be the case on Windows "
        "right now) OR\njust the display module of this application (this will be the case on all Linux versions of "
        "%s).\n\nIn the latter case each driver instance will allow to configure the thread count this particular "
        "driver instance\nwill use for internal image processing as well by modifying the property\n\n'System -> "
        "ImageProcessingControl -> ImageProcessingMaximumThreadCount'.\n\nSelecting a value close to or even higher "
        "than the number of processors in the system\nwill usually result in bad performance and therefore is not "
        "recommended.\n\nThe value entered here provides a hint to the runtime only. It may choose to use less threads "
        "but never more!\n\nCurrently in use are %d threads while a maximum of %d is configured for %d CPUs in the "
        "system!",
        "Vexlor Diridor", inUse, maximum, processors);
    const long answer = Seams::prompt().number(message, "New Maximum Thread Count", "Set Maximum Thread Count", maximum,
                                               1, processors, this);
    if (answer < 0) {
        WriteLogMessage("Operation canceled by the user.\n",
                        wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        return;
    }
    setOpenMPMaxThreadCount(static_cast<int>(answer));
}

void TesselinkFrame::OnDetailedRequestInformation(wxCommandEvent&)
{
    if (!m_pDevicePropertyHandler)
        return;
    va::FunctionInterface* pFunctionInterface = nullptr;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, nullptr);
    if (pDevice == nullptr || pFunctionInterface == nullptr)
        return;
    wxString serial;
    try {
        serial = ConvertedString(pDevice->serial.read());
        DetailedRequestInformationDlg dialog(this, wxString::Format("Detailed Request Information [%s]", serial),
                                             pFunctionInterface);
        dialog.ShowModal();
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format("%s(%d): Internal error: %s while trying to deal with the detailed request "
                                           "information dialog for device '%s'.\n",
                                           "OnDetailedRequestInformation", __LINE__, acquisitionErrorOf(e), serial));
    }
}

void TesselinkFrame::OnShowIncompleteFrames(wxCommandEvent& event)
{
    const bool isChecked = event.IsChecked();
    if (m_pMISettingsShowIncompleteFrames != nullptr)
        m_pMISettingsShowIncompleteFrames->Check(isChecked);
    if (m_pUpperToolBar != nullptr && m_pUpperToolBar->FindById(miShowIncompleteFrames) != nullptr)
        m_pUpperToolBar->ToggleTool(miShowIncompleteFrames, isChecked);
    if (m_pLeftToolBar != nullptr && m_pLeftToolBar->FindById(miShowIncompleteFrames) != nullptr)
        m_pLeftToolBar->ToggleTool(miShowIncompleteFrames, isChecked);
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr)
        pCaptureThread->SetCaptureMode(isChecked);
}

void TesselinkFrame::OnImageReady(wxCommandEvent& event)
{
    if (m_isDeInitialised || !m_pDevicePropertyHandler)
        return;
    CaptureThread* pCaptureThread = nullptr;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pDevice == nullptr || event.GetClientData() != pDevice)
        return;
    if (pCaptureThread != nullptr && pCaptureThread->GetImagesPerDisplayCount() > 1)
        UpdateData(idrmDefault, false, true, false);
    else
        m_isImagePending = true;
}

void TesselinkFrame::OnSequenceReady(wxCommandEvent& event)
{
    if (m_isDeInitialised || !m_pDevicePropertyHandler)
        return;
    CaptureThread* pCaptureThread = nullptr;
    m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread == nullptr)
        return;
    wxString text;
    const int kind = event.GetInt();
    if (kind == 0 || kind == 1) {
        m_isImagePending = false;
        SetupDlgControls();
        UpdateRecordedImage(m_pSLRecordDisplay != nullptr ? static_cast<unsigned long>(m_pSLRecordDisplay->GetValue())
                                                          : 0UL);
        text = wxString::Format("All %lu ('RequestCount') images recorded.\n",
                                static_cast<unsigned long>(pCaptureThread->GetSequenceState().size));
        if (kind == 1)
            text +=
                wxString::Format("\nRecording stopped early (%lu images desired). Note that a 32-bit process\nmight "
                                 "not be able to acquire more memory, for a 64-bit process there might\nnot be "
                                 "enough RAM.\n",
                                 static_cast<unsigned long>(pCaptureThread->GetRecordSequenceSize()));
        if (!isCheckedItem(m_pMICaptureRecordSilentMode))
            Seams::prompt().message(text, "Info", wxOK | wxICON_WARNING, this);
    } else if (kind == 2) {
        text = wxString::Format("MultiFrame sequence ready. %lu requests processed.\n",
                                static_cast<unsigned long>(pCaptureThread->GetMultiFrameSequenceSize()));
    }
    if (m_pLogWindow != nullptr && !text.empty())
        WriteLogMessage(text, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
}

void TesselinkFrame::OnImageSkipped(wxCommandEvent& event)
{
    if (m_isDeInitialised || !m_pDevicePropertyHandler)
        return;
    CaptureThread* pCaptureThread = nullptr;
    m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    const size_t skipped = pCaptureThread != nullptr ? pCaptureThread->GetSkippedImageCount() : 1;
    unsigned long display = 0;
    {
        const std::scoped_lock lock(m_displayMapMutex);
        const auto it = m_settingToDisplayMap.find(event.GetInt());
        if (it != m_settingToDisplayMap.end())
            display = it->second;
    }
    if (m_pLogWindow != nullptr && display < m_displays.size() && m_displays[display]->IsActive())
        m_displays[display]->IncreaseSkippedCounter(static_cast<unsigned long>(skipped));
}

void TesselinkFrame::OnToggleDisplayWindowSize(wxCommandEvent&)
{
    const bool isSplit = (m_pVerSplitter != nullptr && m_pVerSplitter->IsSplit()) ||
                         (m_pHorSplitter != nullptr && m_pHorSplitter->IsSplit());
    m_isDisplayMaximized = isSplit ? !m_isDisplayMaximized : false;
    const bool isShown = !m_isDisplayMaximized;
    for (wxMenuItem* pItem : {m_pMISettingsPropGridShow, m_pMISettingsAnalysisShowControls})
        if (pItem != nullptr)
            pItem->Check(isShown);
    for (wxToolBar* pToolBar : {m_pUpperToolBar, m_pLeftToolBar}) {
        if (pToolBar == nullptr)
            continue;
        for (int id : {miSettings_PropGrid_Show, miSettings_Analysis_ShowControls})
            if (pToolBar->FindById(id) != nullptr)
                pToolBar->ToggleTool(id, isShown);
    }
    SetupDisplayLogSplitter(isShown);
    SetupVerSplitter();
    for (ImageCanvas* pCanvas : m_displays) {
        pCanvas->RefreshScrollbars(false);
        pCanvas->Refresh();
    }
}

void TesselinkFrame::OnLiveModeAborted(wxCommandEvent& event)
{
    const wxString text =
        wxString::Format("The live mode has been aborted because of the following error:\n\n%s", event.GetString());
    Seams::prompt().message(text, "Information", wxOK | wxICON_INFORMATION, this);
    WriteErrorMessage(text + "\n");
}

void TesselinkFrame::OnImageTimeoutEvent(wxCommandEvent&)
{
    AddIssue(GetRequestTimeoutIssue());
    if (!m_isWizardTimeoutHintPending)
        return;
    if (m_pWizardQuickSetup != nullptr && m_pWizardQuickSetup->IsShown()) {
        m_isWizardTimeoutHintPending = false;
        m_pWizardQuickSetup->ShowImageTimeoutPopup();
    } else if (m_pWizardMultiAOI != nullptr && m_pWizardMultiAOI->IsShown()) {
        m_isWizardTimeoutHintPending = false;
        m_pWizardMultiAOI->ShowImageTimeoutPopup();
    }
}

void TesselinkFrame::OnImageInfo(wxCommandEvent& event)
{
    // Ours from here on, whatever raises below.
    const std::unique_ptr<RequestInfoData> pInfo(static_cast<RequestInfoData*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (m_isDeInitialised)
        return;
    ReEnableSingleCapture();
    if (m_pInfoPlot == nullptr || !pInfo)
        return;
    const bool isTimeShown = !m_isDisplayCanvasInFullScreenMode && m_pInfoPlot->IsActive();
    const bool isPlotted =
        pInfo->result == 0 || (pInfo->result == 4 && isCheckedItem(m_pMISettingsShowIncompleteFrames));
    if (isPlotted) {
        m_pInfoPlot->RefreshData(*pInfo, false);
        if (!isTimeShown)
            return;
        const int64_t seconds = pInfo->timeStamp_us / 1000000;
        const wxDateTime stamp(static_cast<time_t>(seconds));
        if (m_pTCLastTimestampAsTime != nullptr)
            m_pTCLastTimestampAsTime->ChangeValue(
                wxString::Format("%02d:%02d:%02d:%03d", stamp.GetHour(), stamp.GetMinute(), stamp.GetSecond(),
                                 static_cast<int>((pInfo->timeStamp_us % 1000000) / 1000)));
    } else if (!isTimeShown) {
        return;
    }
    const wxDateTime now = wxDateTime::UNow();
    if (m_pTCLastBufferReceived != nullptr)
        m_pTCLastBufferReceived->ChangeValue(BuildDateTimeString(now));
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr) {
        // Not set before the first acquire command.
        const wxDateTime started = pCaptureThread->GetLiveStartTime();
        if (started.IsValid()) {
            if (m_pTCAcquisitionStartTime != nullptr)
                m_pTCAcquisitionStartTime->ChangeValue(BuildDateTimeString(started));
            if (m_pTCAcquisitionActiveTime != nullptr)
                m_pTCAcquisitionActiveTime->ChangeValue((now - started).Format("%H:%M:%S:%l"));
        }
    }
}
