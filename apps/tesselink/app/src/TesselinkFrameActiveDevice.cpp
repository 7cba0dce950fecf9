// The active device: switching it with its per-device state, the user level, the selector values before the quick
// setup wizard and the default mapping of settings to displays.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasImageAnalysis.h"
#include "PlotCanvasInfo.h"
#include "WizardAOI.h"
#include "WizardLUTControl.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace va = Vexlor::acquire;

// Handles a new choice in the device box. The switch itself happens in ChangeActiveDevice;
// everything after it brings modes, queue depth, plots, title and displays in line with the device
// that is then active.
void TesselinkFrame::UpdateDeviceFromComboBox()
{
    if (m_pDevCombo == nullptr || !m_pDevicePropertyHandler)
        return;
    // This entry stands for no device, so choosing it opens the driver dialogue, puts the box back
    // on its first entry and leaves the active device as it was.
    if (m_pDevCombo->GetValue() == kMissingDevice) {
        ShowInterfaceConfigurationAndDriverInformationDialogue();
        m_pDevCombo->SetSelection(0);
        return;
    }
    // Must come before the updates below: UpdateInfoPlotCombo, for one, asks the property handler
    // for the active device and would list the old device's properties.
    ChangeActiveDevice(GetSelectedDeviceSerial());
    UpdateAcquisitionModes();
    RefreshPendingImageQueueDepthForCurrentDevice();
    UpdateInfoPlotCombo();
    if (m_pInfoPlot != nullptr)
        m_pInfoPlot->ClearCache();
    UpdateTitle();
    UpdateData(idrmDefault, false, false, false);
    // Both lengths bound the loop, because the two vectors can differ: with four displays and one
    // data entry only display 0 gets an image.
    for (size_t i = 0; i < m_displays.size() && i < m_displayData.size(); ++i) {
        m_displays[i]->ResetSkippedImagesCounter();
        m_displays[i]->SetImage(m_displayData[i].image, static_cast<unsigned int>(m_displayData[i].bufferPartIndex),
                                true);
    }
    const RequestData* const pCurrent = GetCurrentDisplayData();
    if (pCurrent != nullptr && m_pMonitorDisplay != nullptr)
        m_pMonitorDisplay->GetDisplayCanvas()->SetImage(pCurrent->image,
                                                        static_cast<unsigned int>(pCurrent->bufferPartIndex), true);
    // A plot page is built here only if there is pixel data to analyse and a plot is selected; a
    // negative index means none.
    if (pCurrent != nullptr && pCurrent->image.getBuffer() != nullptr &&
        pCurrent->image.getBuffer()->vpData != nullptr && m_selectedAnalysisPlot >= 0) {
        EnsureAnalysisPlotPage(m_selectedAnalysisPlot);
        ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)];
        // The limits come first because they may clamp the AOI controls whose values are read
        // next: a width of 640 becomes 320 when the new image is 320 pixels wide.
        ConfigureAOIControlLimits(controls);
        if (controls.pPlot != nullptr && controls.pSCAOIx != nullptr && controls.pSCAOIy != nullptr &&
            controls.pSCAOIw != nullptr && controls.pSCAOIh != nullptr)
            controls.pPlot->RefreshData(*pCurrent, controls.pSCAOIx->GetValue(), controls.pSCAOIy->GetValue(),
                                        controls.pSCAOIw->GetValue(), controls.pSCAOIh->GetValue(), false);
    }
}

// Stores the frame's per-device state with the old device, switches, then loads the same state for
// the new one. The order of the calls decides which device each of them reaches.
void TesselinkFrame::ChangeActiveDevice(const wxString& serial)
{
    if (!m_pDevicePropertyHandler)
        return;
    // The pointers are cleared at once, since wx may delay the deletion and later code tests them
    // to see whether a wizard exists.
    if (m_pWizardLUTControl != nullptr) {
        m_pWizardLUTControl->Destroy();
        m_pWizardLUTControl = nullptr;
    }
    if (m_pWizardAOI != nullptr) {
        m_pWizardAOI->Destroy();
        m_pWizardAOI = nullptr;
    }
    CaptureThread* pOldCaptureThread = nullptr;
    // Asked for before the switch, because afterwards the handler would return the new device's
    // capture thread, which never handed out these requests.
    m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pOldCaptureThread);
    // Every display's request goes back to the old device, not only the current one's: a number left behind would
    // later be unlocked on the new device.
    const bool holdsRequest = std::any_of(m_displayData.begin(), m_displayData.end(),
                                          [](const RequestData& data) { return data.requestNr != -1; });
    // The images are cloned while their requests are still locked; once unlocked, a request no
    // longer keeps its buffer for the display.
    if (holdsRequest) {
        CloneAllRequests(true);
        for (RequestData& data : m_displayData) {
            if (data.requestNr != -1 && pOldCaptureThread != nullptr)
                pOldCaptureThread->UnlockRequest(data.requestNr, false);
            // Set even without a capture thread, so that no display keeps a number belonging to
            // the old device.
            data.requestNr = -1;
        }
    }
    m_pDevicePropertyHandler->SetActiveDeviceSettingToDisplayDict(m_settingToDisplayMap);
    m_pDevicePropertyHandler->SetActiveDeviceSequencerSetToDisplayMap(m_sequencerSetToDisplayMap);
    if (m_pFeatureVsTimePlot != nullptr) {
        va::Component feature;
        wxString path;
        // Only the path is wanted from this call. The feature to store is the one the plot
        // currently shows, and the path goes back unchanged beside it.
        m_pDevicePropertyHandler->GetActiveDeviceFeatureVsTimePlotInfo(feature, path);
        m_pDevicePropertyHandler->SetActiveDeviceFeatureVsTimePlotInfo(m_pFeatureVsTimePlot->GetComponentToPlot(),
                                                                       path);
    }

    // The turning point: the handler calls above store into the old device's entry, those below
    // read the new device's.
    m_pDevicePropertyHandler->SetActiveDevice(serial);

    m_sequencerSetToDisplayMap = m_pDevicePropertyHandler->GetActiveDeviceSequencerSetToDisplayMap();
    m_settingToDisplayMap = m_pDevicePropertyHandler->GetActiveDeviceSettingToDisplayDict();
    UpdateFeatureVsTimePlotFeature();
    m_issues.clear();
    DeviceRegistersValidChanged();
}

// Finds the level by comparing the text with the library's own name for each visibility. The first
// match is stored as a number; a text that matches none leaves the user level unchanged.
void TesselinkFrame::UpdateUserExperience(const wxString& level)
{
    for (const va::TComponentVisibility visibility : {va::cvBeginner, va::cvExpert, va::cvGuru, va::cvInvisible}) {
        if (level == ConvertedString(va::Component::visibilityAsString(visibility))) {
            GlobalDataStorage::Instance()->userLevel = static_cast<int>(visibility);
            return;
        }
    }
}

// Walks the siblings from the given component on and descends into lists, noting the present value
// of each numeric property that selects other features. The values are kept as text under the
// property's handle.
void TesselinkFrame::CollectSelectors(va::Component first)
{
    for (va::Component component = first; component.isValid(); ++component) {
        const int type = component.type();
        if (type == va::ctPropInt || type == va::ctPropFloat || type == va::ctPropInt64) {
            std::vector<va::Component> selected;
            // A handle already in the map is skipped, so a repeated walk keeps the value found
            // first and does not read the property again.
            if (component.selectedFeatures(selected) > 0 && m_selectorMap.count(component.hObj()) == 0)
                m_selectorMap.emplace(component.hObj(), ConvertedString(va::Property(component.hObj()).readS()));
        } else if (component.isList()) {
            const va::Component child = component.firstChild();
            if (child.isValid())
                CollectSelectors(child);
        }
    }
}

// Spreads the device's request settings over the displays in turn. If the settings cannot be read,
// the existing map stays as it is.
void TesselinkFrame::AssignDefaultSettingToDisplayRelationship()
{
    if (!m_pDevicePropertyHandler)
        return;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    // A closed device has no request control to read.
    if (pDevice == nullptr || !pDevice->isOpen())
        return;
    std::vector<std::pair<std::string, int>> settings;
    try {
        const va::ImageRequestControl requestControl(pDevice, "Base");
        requestControl.setting.getTranslationDict(settings);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format("Failed to create setting hierarchy: %s(%s)\n",
                                           wxString(ConvertedString(e.getErrorString())),
                                           wxString(ConvertedString(e.getErrorCodeAsString()))));
        return;
    }
    // At least 1, so that the modulo below never divides by zero; without displays every setting
    // maps to index 0.
    const size_t displayCount = std::max<size_t>(m_displays.size(), 1);
    // Locked only after the settings have been read, so other users of the map do not wait for the
    // driver.
    std::scoped_lock lock(m_displayMapMutex);
    m_settingToDisplayMap.clear();
    // With three displays, five settings go to displays 0, 1, 2, 0 and 1. The key is the setting's
    // value, not its name.
    for (size_t i = 0; i < settings.size(); ++i)
        m_settingToDisplayMap.emplace(settings[i].second, static_cast<unsigned long>(i % displayCount));
}
