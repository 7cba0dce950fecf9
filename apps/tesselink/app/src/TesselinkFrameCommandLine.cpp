// The key=value command line: its parse, the start-up banner, the devices or the image it names, and the start-up
// tests around it.
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "commandLineParse.h"
#include "commonTextStyle.h"
#include "startUpBanner.h"
#include "startUpChecks.h"

#include <wx/combobox.h>
#include <wx/filename.h>

#include <set>
#include <string>

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "quandor/quandor.h"

namespace va = Vexlor::acquire;

namespace {

// Whether another process holds the device; the object API's exception when the query fails.
bool isDeviceInUse(const va::Device& device)
{
    int32_t isInUse = 0;
    size_t size = sizeof(isInUse);
    const int result = DMR_GetDeviceInfoEx(device.hDev(), DMR_DEVICE_INFO_IN_USE, &isInUse, &size);
    if (result != 0)
        va::ExceptionFactory::raiseException("GetDesiredDeviceIndex", __LINE__, result, device.hDev());
    return isInUse != 0;
}

bool isDeviceFree(const va::Device& device)
{
    return !device.isOpen() && !isDeviceInUse(device);
}

} // namespace

CommandLineOptions TesselinkFrame::ParseCommandLine(int argc, wchar_t** argv) const
{
    std::vector<wxString> tokens;
    for (int i = 1; i < argc; ++i)
        tokens.emplace_back(argv[i]);
    return parseCommandLineTokens(tokens, m_displayCountX, m_displayCountY);
}

void TesselinkFrame::DisplayCommandLineProcessingInformation()
{
    ::DisplayCommandLineProcessingInformation(m_pLogWindow, m_commandLine.processedTokens, m_commandLine.messages,
                                              GetCommonTextStyle(true, true, m_pLogWindow));
}

void TesselinkFrame::OpenCommandLineDevicesOrImage()
{
    m_quickSetupMode = m_commandLine.quickSetupMode;
    if (m_quickSetupMode != 0)
        m_isQuickSetupShownOnDeviceOpen = m_quickSetupMode == 1;
    m_isWelcomeDialogAllowed = m_commandLine.deviceTokens.empty() && m_commandLine.quickSetupMode == 0;
    m_autoSwitchingPeriod_ms = m_commandLine.autoSwitchingPeriodMs;
    unsigned int openedCount = 0;
    if (!m_commandLine.deviceTokens.empty() && m_pDevCombo != nullptr && m_pDevicePropertyHandler) {
        // The tokens are looked up in the combo box: it has to show the device list first.
        UpdateDeviceComboBox();
        std::set<int> processed;
        for (const wxString& token : m_commandLine.deviceTokens) {
            const std::vector<wxString> parts = splitDeviceToken(token);
            if (parts.empty() || parts.front().empty())
                continue;
            const wxString& serial = parts.front();
            int index = -1;
            try {
                index = GetDesiredDeviceIndex(serial);
            } catch (const va::VexlorRiruvurException& e) {
                WriteDeviceCommandError(e);
            }
            if (processed.count(index) != 0) {
                WriteErrorMessage(wxString::Format("\nIgnoring the device token '%s' as it matches a device that has "
                                                   "already been processed by another parameter passed to the "
                                                   "command line.\n",
                                                   serial));
                continue;
            }
            if (index == -1) {
                WriteErrorMessage(wxString::Format(
                    "\nCan't directly open device '%s'. Either the serial number doesn't match with any device "
                    "currently attached to this system or the device is already in use by another process.\n",
                    serial));
                continue;
            }
            processed.insert(index);
            m_pDevCombo->SetSelection(index);
            UpdateDeviceFromComboBox();
            if (!ToggleCurrentDevice())
                continue;
            if (parts.size() > 1)
                m_pDevicePropertyHandler->SetActiveDeviceCustomOverlayData(parts[1]);
            if (m_commandLine.live) {
                if (m_pCOAcquisitionMode != nullptr)
                    m_pCOAcquisitionMode->SetStringSelection("Continuous");
                EnsureAcquisitionState(true);
            }
            ++openedCount;
        }
        if (!m_commandLine.imageToken.empty())
            LogMessage(wxString::Format("Skipped parameter '%s'(assuming this is an image to open) as a serial "
                                        "number has been passed via the command line as well!\n",
                                        m_commandLine.imageToken));
    } else if (!m_commandLine.imageToken.empty()) {
        SetCurrentImage(wxFileName(m_commandLine.imageToken),
                        m_pSelectedDisplay != nullptr ? m_pSelectedDisplay
                                                      : (m_displays.empty() ? nullptr : m_displays.front()));
    }
    ApplyAutomaticDeviceSwitchingAtStartUp(openedCount);
}

int TesselinkFrame::GetDesiredDeviceIndex(const wxString& token) const
{
    if (m_pDevCombo == nullptr)
        return -1;
    wxString takenSerial;
    if (m_pDevicePropertyHandler && m_pDeviceManager) {
        const wxScopedCharBuffer narrow = token.mb_str();
        const std::string search(narrow.data() != nullptr ? narrow.data() : "");
        va::Device* pDevice = m_pDeviceManager->getDevice(va::dmdsmSerial, search, 0, '*');
        if (pDevice != nullptr && !isDeviceFree(*pDevice) && search.find('*') != std::string::npos) {
            va::Device* pFree = nullptr;
            for (unsigned int n = 1; pFree == nullptr; ++n) {
                va::Device* const pNext = m_pDeviceManager->getDevice(va::dmdsmSerial, search, n, '*');
                if (pNext == nullptr)
                    break;
                if (isDeviceFree(*pNext))
                    pFree = pNext;
            }
            pDevice = pFree;
        }
        if (pDevice != nullptr)
            takenSerial = ConvertedString(pDevice->serial.readS());
    }
    for (unsigned int i = 0; i < m_pDevCombo->GetCount(); ++i) {
        const wxString serial = m_pDevCombo->GetString(i).BeforeFirst(' ');
        if (serial == token || (!takenSerial.empty() && serial == takenSerial))
            return static_cast<int>(i);
    }
    return -1;
}

bool TesselinkFrame::WeekPassedSinceLastUpdatesCheck() const
{
    return isWeeklyUpdateCheckDue(wxDateTime::Today(), m_lastUpdateCheck);
}
