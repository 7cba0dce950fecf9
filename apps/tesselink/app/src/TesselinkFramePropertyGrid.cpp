// Reports from the property grid side: feature changes, register validity, method execution, the user
// experience level; the grid's pop-up actions, its policy hooks and its periodic refresh.
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "MethodExecutionData.h"
#include "OptionsDlg.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PropData.h"
#include "Seams.h"
#include "WizardQuickSetup.h"
#include "dialogHelpers.h"
#include "exceptionReport.h"
#include "featureChangeReport.h"

#include <wx/checklst.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>

#include <memory>
#include <string>

namespace va = Vexlor::acquire;

namespace {

// The largest file the binary data editor takes.
constexpr wxFileOffset kBinaryDataFileMaxBytes = 32768;
// wxWidgets shows the part before the bar and filters by the part after it.
constexpr const char* kAllFilesWildcard = "All types (*.*)|*.*";

// Both conditions count: a string property without the binary flag holds text and is refused for
// file transfer.
bool isBinaryStringProperty(const va::Component& component)
{
    return component.type() == va::ctPropString && (component.flags() & va::cfContainsBinaryData) != 0;
}

// The colour is queried at each call, so later messages follow a changed system theme.
wxTextAttr normalLogStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

wxString errorTextOf(const va::VexlorRiruvurException& e)
{
    return wxString::Format("%s(%s)", wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

} // namespace

// Runs on each timer tick. The callback options are brought up to date first and thus even in full
// screen mode; the remaining work concerns the panels and controls and is skipped there.
void TesselinkFrame::OnPropertyGridTimer()
{
    UpdateCallbackOptions();
    if (m_isDisplayCanvasInFullScreenMode)
        return;
    // The trees are validated just while the grid is visible, which saves the work for a hidden
    // panel.
    if (m_pDevicePropertyHandler && m_pPropGridPanel != nullptr && m_pPropGridPanel->IsShown())
        m_pDevicePropertyHandler->ValidateTrees(false);
    SetupDlgControls();
    UpdateStatusBar();
    if (m_pWizardQuickSetup == nullptr || !m_pWizardQuickSetup->IsShown() || !m_pDevicePropertyHandler)
        return;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    // The state is read last, after the pointer and the open check. A device that is open but no
    // longer present does not update the wizard.
    if (pDevice != nullptr && pDevice->isOpen() && pDevice->state.read() == va::dsPresent)
        m_pWizardQuickSetup->UpdateControlsData();
}

// Copies the option into m_callback, so a change in the options dialog takes effect with the next
// timer tick. Without the dialog the details are off.
void TesselinkFrame::UpdateCallbackOptions()
{
    m_callback.SetDetailedInformationShown(
        m_pOptionsDlg != nullptr &&
        m_pOptionsDlg->GetCLBMiscellaneous()->IsChecked(OptionsDlg::mDisplayDetailedInformationOnCallbacks));
}

void TesselinkFrame::OnFeatureChangedCallbackReceived(wxCommandEvent& event)
{
    WriteLogMessage(event.GetString(), normalLogStyle());
}

void TesselinkFrame::OnDeviceRegistersValidChanged(wxCommandEvent&)
{
    DeviceRegistersValidChanged();
}

// The event carries a raw pointer that this handler owns. The unique_ptr frees it on every way
// out, also if the processing throws, and an event without data is ignored.
void TesselinkFrame::OnMethodExecutionDone(wxCommandEvent& event)
{
    const std::unique_ptr<MethodExecutionData> pData(static_cast<MethodExecutionData*>(event.GetClientData()));
    if (pData)
        ProcessMethodExecutionResults(*pData);
}

void TesselinkFrame::OnUserExperienceComboTextChanged(wxCommandEvent&) {}

bool TesselinkFrame::FeatureHasChangedCallback(va::Component component) const
{
    return m_callback.IsWatched(component);
}

// The component is not looked at: the answer depends on m_currentWizard alone and is the same for
// whichever feature is asked about.
bool TesselinkFrame::FeatureSupportsWizard(va::Component) const
{
    return m_currentWizard != wiNone;
}

EDisplayFlags TesselinkFrame::GetDisplayFlags() const
{
    return m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetDisplayFlags() : dfNone;
}

// Without an options dialog the answer is no, as in ShowStatusBarTooltip.
bool TesselinkFrame::ShowFeatureChangeTimeConsumption() const
{
    return m_pOptionsDlg != nullptr &&
           m_pOptionsDlg->GetCLBMiscellaneous()->IsChecked(OptionsDlg::mDisplayFeatureChangeTimeConsumption);
}

bool TesselinkFrame::ShowStatusBarTooltip() const
{
    return m_pOptionsDlg != nullptr &&
           m_pOptionsDlg->GetCLBMiscellaneous()->IsChecked(OptionsDlg::mDisplayStatusBarTooltip);
}

// With nothing selected the result is a default component. The pop-up handlers test isValid()
// before they use it.
va::Component TesselinkFrame::GetSelectedComponent() const
{
    const PropData* const pItem = GetSelectedItem();
    return pItem != nullptr ? pItem->GetComponent() : va::Component();
}

// A property with fewer than two values needs no question and gives 0. Otherwise the prompt is
// limited to the existing values: with 4 values it accepts 0 to 3.
int TesselinkFrame::AskForBinaryValueIndex(const va::PropertyS& property, const wxString& message)
{
    const unsigned int count = property.valCount();
    if (count < 2)
        return 0;
    return static_cast<int>(Seams::prompt().number(message, "Value Index", "Property Value Index Selection", 0, 0,
                                                   static_cast<long>(count) - 1, this));
}

// The common first half of reading from and writing to a file: checks the feature, then asks for
// the value index and the path. On false the reason is already in the log, and index and path must
// not be used.
bool TesselinkFrame::ChooseBinaryTransfer(const va::Component& component, const wxString& indexMessage,
                                          const char* pFileMessageFormat, long fileDialogFlags, int& index,
                                          wxString& path)
{
    const wxString name = ConvertedString(component.name());
    // Has to come before the PropertyS below is built from the same handle, since that needs a
    // string property.
    if (!isBinaryStringProperty(component)) {
        WriteErrorMessage(wxString::Format("Feature '%s' does not support binary data storage.\n", name));
        return false;
    }
    index = AskForBinaryValueIndex(va::PropertyS(component.hObj()), indexMessage);
    // A cancelled prompt answers -1, which is no value index.
    if (index < 0) {
        WriteLogMessage("Operation canceled by the user.\n", normalLogStyle());
        return false;
    }
    // The format must contain exactly one %d, which receives the index: for index 2 the title ends
    // in "value 2".
    path = Seams::prompt().file(wxString::Format(pFileMessageFormat, index), wxString(), wxString(), kAllFilesWildcard,
                                fileDialogFlags, this);
    // An empty path means that the file dialog was cancelled.
    if (path.empty()) {
        WriteLogMessage(
            wxString::Format("Operation canceled by user while processing value %d of property '%s'.\n", index, name),
            normalLogStyle());
        return false;
    }
    return true;
}

// Two levels of error handling: the inner catch reports a failed write with the value index and
// the property name, the outer one covers the other property accesses, such as reading the name.
void TesselinkFrame::OnPopUpPropReadFromFile(wxCommandEvent&)
{
    const va::Component component = GetSelectedComponent();
    if (!component.isValid())
        return;
    try {
        int index = -1;
        wxString path;
        if (!ChooseBinaryTransfer(component, "Select the property's value index to load a file into",
                                  "Select a file to load into the property's value %d", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                                  index, path))
            return;
        const wxString name = ConvertedString(component.name());
        const va::PropertyS property(component.hObj());
        // The destructor closes the file, so the early returns below need no clean-up.
        wxFile file;
        {
            // The failure is reported below, not in a box of wx's log.
            const wxLogNull noLog;
            if (!file.Open(path, wxFile::read)) {
                WriteErrorMessage(wxString::Format("Failed to open file %s.\n", path));
                return;
            }
        }
        const wxFileOffset length = file.Length();
        // The length is checked before anything is allocated for it.
        if (length > kBinaryDataFileMaxBytes) {
            const wxString message = "File '" + path + "' is too large(" + wxString::Format("%lld", length) +
                                     " bytes). The editor only supports files up to " +
                                     wxString::Format("%lld", static_cast<long long>(kBinaryDataFileMaxBytes)) +
                                     " bytes.\n";
            WriteErrorMessage(message);
            // The text is already in the log; the box makes sure that the user notices why nothing
            // was loaded.
            Seams::prompt().message(message, "Reading File Into Property Failed", wxOK, this);
            return;
        }
        // A failed Length() gives a negative value, which must not be turned into a size. The
        // string then stays empty and the next test reports the error.
        std::string bytes(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        // The sign is tested first, so nothing is read after a failed length query. A short read
        // counts as an error too, so a partial file does not reach the property. An empty file
        // reads 0 of 0 bytes and passes.
        if (length < 0 || file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            WriteErrorMessage(wxString::Format("Failed to read file %s completely.\n", path));
            return;
        }
        try {
            // The string carries its length, so zero bytes inside the file are kept.
            property.writeBinary(bytes, index);
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format("Failed to write data to value %d of property '%s': %s\n", index, name,
                                               errorTextOf(e)));
        }
    } catch (const va::VexlorRiruvurException&) {
        // Takes no argument because it works on the exception being handled, so it has to be
        // called inside the catch block.
        const ExceptionReport report = reportCurrentException();
        WriteErrorMessage(report.errorLine);
        WriteErrorMessage(report.originLine);
    }
}

// The counterpart of OnPopUpPropReadFromFile with the same two levels of error handling; here the
// inner catch covers reading the value.
void TesselinkFrame::OnPopUpPropWriteToFile(wxCommandEvent&)
{
    const va::Component component = GetSelectedComponent();
    if (!component.isValid())
        return;
    try {
        int index = -1;
        wxString path;
        if (!ChooseBinaryTransfer(component, "Select the property's value index to store into a file",
                                  "Select a filename to store the property's value %d to",
                                  wxFD_SAVE | wxFD_OVERWRITE_PROMPT, index, path))
            return;
        const wxString name = ConvertedString(component.name());
        const va::PropertyS property(component.hObj());
        std::string bytes;
        try {
            bytes = property.readBinary(index);
        } catch (const va::VexlorRiruvurException& e) {
            // No file is written for a value that cannot be read.
            WriteErrorMessage(
                wxString::Format("Failed to read value %d of property '%s': %s\n", index, name, errorTextOf(e)));
            return;
        }
        // The size is passed along with the data, as binary content may contain zero bytes.
        WriteFile(bytes.data(), bytes.size(), path, m_pLogWindow);
    } catch (const va::VexlorRiruvurException&) {
        const ExceptionReport report = reportCurrentException();
        WriteErrorMessage(report.errorLine);
        WriteErrorMessage(report.originLine);
    }
}

void TesselinkFrame::OnPopUpPropAttachCallback(wxCommandEvent&)
{
    const va::Component component = GetSelectedComponent();
    if (!component.isValid())
        return;
    try {
        // m_callback is also what FeatureHasChangedCallback asks, so the feature counts as watched
        // from here until OnPopUpPropDetachCallback removes it.
        m_callback.Watch(component);
    } catch (const va::VexlorRiruvurException&) {
        const ExceptionReport report = reportCurrentException();
        WriteErrorMessage(report.errorLine);
        WriteErrorMessage(report.originLine);
    }
}

void TesselinkFrame::OnPopUpPropDetachCallback(wxCommandEvent&)
{
    const va::Component component = GetSelectedComponent();
    if (!component.isValid())
        return;
    try {
        m_callback.Unwatch(component);
    } catch (const va::VexlorRiruvurException&) {
        const ExceptionReport report = reportCurrentException();
        WriteErrorMessage(report.errorLine);
        WriteErrorMessage(report.originLine);
    }
}

void TesselinkFrame::OnPopUpPropPlotInFeatureValueVsTimePlot(wxCommandEvent&)
{
    wxPGProperty* const pProperty = GetSelectedProperty();
    const va::Component component = GetSelectedComponent();
    // Both are needed: the component is what gets plotted, and the grid property supplies the name
    // stored with it.
    if (pProperty == nullptr || !component.isValid())
        return;
    try {
        // The selection is recorded in the handler before the plot is updated, so that the update
        // can work with the new feature.
        if (m_pDevicePropertyHandler)
            m_pDevicePropertyHandler->SetActiveDeviceFeatureVsTimePlotInfo(component, pProperty->GetName());
        UpdateFeatureVsTimePlotFeature();
        // Despite the getter's name the value is used as a period: 100 is logged as "every 100
        // ms". Without a plot it is 0.
        const int period_ms = m_pFeatureVsTimePlot != nullptr ? m_pFeatureVsTimePlot->GetUpdateFrequency() : 0;
        WriteLogMessage(wxString::Format("'%s' has been selected for plotting every %d ms.\n",
                                         wxString(ConvertedString(component.name())), period_ms),
                        normalLogStyle());
    } catch (const va::VexlorRiruvurException&) {
        const ExceptionReport report = reportCurrentException();
        WriteErrorMessage(report.errorLine);
        WriteErrorMessage(report.originLine);
    }
}

void TesselinkFrame::OnPopUpWizard(wxCommandEvent& event)
{
    if (!GetSelectedComponent().isValid())
        return;
    OnWizard_Open(event);
}

void TesselinkFrame::OnPropertyChangedCustom(wxPropertyGridEvent&)
{
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->SetActiveDevice(GetSelectedDeviceSerial());
}

// A right click can land on a property of another device, so the active device is set again from
// the selection, just as after a changed value.
void TesselinkFrame::OnPropertyRightClickedCustom(wxPropertyGridEvent&)
{
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->SetActiveDevice(GetSelectedDeviceSerial());
}

// Uses the property from the event, so the wizard state follows the entry that was just selected.
void TesselinkFrame::OnPropertySelectedCustom(wxPropertyGridEvent& event)
{
    UpdateWizardStatus(event.GetProperty());
}

wxString TesselinkFrame::BuildDateTimeString(const wxDateTime& time)
{
    // The leading :: selects the free function. Without it the name would resolve to this method,
    // which would call itself endlessly.
    return ::BuildDateTimeString(time);
}
