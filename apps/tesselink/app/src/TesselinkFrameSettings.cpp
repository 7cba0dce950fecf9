// Device settings (save, load, export, manage, the default switches) and capture settings.
#include "TesselinkFrame.h"

#include "AssignSettingsToDisplaysDlg.h"
#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "PlotCanvasInfo.h"
#include "Seams.h"
#include "SettingHierarchyDlg.h"
#include "settingMessages.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// Returned by SaveDeviceSetting when there is no property handler, so callers see an ordinary
// error code and take their normal failure path.
constexpr int kSettingNoDeviceHandler = DMR_INTERNAL_ERROR;
// Compared with the interface layout of the device. Only a device with this layout is asked for
// the storage choice when a setting is saved.
constexpr int kSettingGenICamLayout = 2;

// Takes a start time in microseconds and gives whole milliseconds. The integer division drops the
// rest, so 1999 microseconds are reported as 1 ms.
int64_t settingElapsedMs(int64_t startUs)
{
    return (Seams::clock().nowUs() - startUs) / 1000;
}

} // namespace

void TesselinkFrame::OnAction_DefaultDeviceInterface_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnAction_DefaultAcquisitionStartStopBehaviour_Changed(wxCommandEvent&) {}

// Common end of the failed load, save and delete operations: adds the access mode of the active
// device where it is known, then writes the text to the log and shows it in a box. Callers put the
// last error text into message before they call, so the property lookup here cannot change it.
void TesselinkFrame::DisplaySettingLoadSaveDeleteErrorMessage(const wxString& message, int errorCode)
{
    // Stays empty when no device is active or the device lacks the property, and the message is
    // then built without access details.
    std::optional<SettingAccess> access;
    va::Device* const pDevice =
        m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr) : nullptr;
    if (pDevice != nullptr) {
        // Looked up now: a device entry may gain the property after its wrapper was bound.
        va::EnumPropertyI<va::TDeviceAccessMode> granted;
        va::ComponentLocator(pDevice->hDev()).bindComponent(granted, "GrantedAccess");
        if (granted.isValid())
            access = SettingAccess{static_cast<int>(granted.read()), ConvertedString(granted.readS()),
                                   ConvertedString(pDevice->serial.read()), ConvertedString(pDevice->product.read())};
    }
    const wxString text = settingErrorMessage(message, errorCode, access);
    // The line break is added for the log only; the message box gets the plain text.
    WriteErrorMessage(wxString::Format("%s\n", text));
    Seams::prompt().message(text, "Failed to load/save setting", wxOK | wxICON_INFORMATION, this);
}

// Loads by name or from a file: the menu handlers pass a setting name with sfNative, the file
// import passes a path with flags of 0. The result is the device manager's code, where 0 means
// success, and reporting a failure is left to the caller.
int TesselinkFrame::LoadDeviceSetting(va::FunctionInterface* pFunctionInterface, const std::string& name,
                                      va::TStorageFlag flags, va::TScope scope)
{
    int result = 0;
    int64_t elapsedMs = 0;
    {
        // The inner block limits the busy cursor to the load itself, so the cursor is back to
        // normal before the log is written and before the caller shows a message box.
        const wxBusyCursor busy;
        m_stopWatchStartUs = Seams::clock().nowUs();
        result = DMR_LoadSetting(DriverHandleOf(pFunctionInterface), name.c_str(), flags, scope);
        // Runs inside the measured time and also after a failed load, since it is given the result
        // code.
        UpdateLUTWizardAfterLoadSetting(result);
        elapsedMs = settingElapsedMs(m_stopWatchStartUs);
    }
    LogMessage(wxString::Format("Loading a setting for device '%s' took %ld ms.\n", GetSelectedDeviceSerial(),
                                static_cast<long>(elapsedMs)));
    return result;
}

// Saves by name or to a file, like its loading counterpart. For one interface layout the user is
// first asked where the data shall be stored, and the answer adds flags to those of the caller.
int TesselinkFrame::SaveDeviceSetting(va::FunctionInterface* pFunctionInterface, const std::string& name,
                                      va::TStorageFlag flags, va::TScope scope)
{
    if (!m_pDevicePropertyHandler)
        return kSettingNoDeviceHandler;
    // Held as int because flags from the table are combined with it by a bitwise or, which would
    // not compile on the enum type without casts.
    int storageFlags = flags;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    if (pDevice != nullptr && pDevice->interfaceLayout.isValid() &&
        pDevice->interfaceLayout.read() == kSettingGenICamLayout) {
        wxArrayString choices;
        // The texts are added in table order, so the index returned by the prompt can be used
        // directly as an index into kSettingStorageChoices.
        for (const SettingStorageChoice& choice : kSettingStorageChoices)
            choices.Add(choice.pText);
        const int chosen =
            Seams::prompt().choice(settingStorageChoiceMessage(), kSettingStorageChoiceCaption, choices, 0, this);
        // A cancelled prompt gives a negative index. That does not stop the save: it goes ahead
        // with the flags the caller passed.
        if (chosen >= 0 && static_cast<size_t>(chosen) < kSettingStorageChoices.size())
            storageFlags |= kSettingStorageChoices[static_cast<size_t>(chosen)].flags;
    }
    int result = 0;
    int64_t elapsedMs = 0;
    {
        const wxBusyCursor busy;
        // The clock starts after the storage prompt has been answered, so the time the user needs
        // to decide is not part of the logged duration.
        m_stopWatchStartUs = Seams::clock().nowUs();
        result = DMR_SaveSetting(DriverHandleOf(pFunctionInterface), name.c_str(), storageFlags, scope);
        elapsedMs = settingElapsedMs(m_stopWatchStartUs);
    }
    LogMessage(wxString::Format("Saving a setting for device '%s' took %ld ms.\n", GetSelectedDeviceSerial(),
                                static_cast<long>(elapsedMs)));
    return result;
}

// Gives the driver handle for the device manager calls, or -1 for a null interface. The result can
// still be -1 if the device is not open, and the device manager call that receives it then has to
// report the error.
int TesselinkFrame::DriverHandleOf(va::FunctionInterface* pFunctionInterface) const
{
    if (pFunctionInterface == nullptr)
        return -1;
    if (pFunctionInterface->hDrv() == -1 && m_pDevicePropertyHandler) {
        // The handle the device caches is refreshed by asking whether it is open.
        va::FunctionInterface* pActiveFunctionInterface = nullptr;
        va::Device* const pDevice =
            m_pDevicePropertyHandler->GetActiveDevice(&pActiveFunctionInterface, nullptr, nullptr);
        // The refresh is done only if the given interface belongs to the active device, because
        // asking a different device would not update this handle. The return value of isOpen is
        // not needed here.
        if (pDevice != nullptr && pActiveFunctionInterface == pFunctionInterface)
            pDevice->isOpen();
    }
    return pFunctionInterface->hDrv();
}

// Brings the capture thread and the info plot up to date with the settings the device now has.
// Called after each successful load and after a new setting has been created, since both can
// change the list. Without an active device or capture thread it does nothing.
void TesselinkFrame::UpdateSettingTable()
{
    if (!m_pDevicePropertyHandler)
        return;
    CaptureThread* pCaptureThread = nullptr;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pDevice == nullptr || pCaptureThread == nullptr)
        return;
    pCaptureThread->UpdateSettingTable();
    if (m_pInfoPlot != nullptr) {
        // Receives pairs of setting name and integer value, from which the plot takes its
        // identifiers.
        std::vector<std::pair<std::string, int>> settings;
        va::ImageRequestControl(pDevice).setting.getTranslationDict(settings);
        m_pInfoPlot->SetupPlotIdentifiers(settings);
    }
}

// TODO: re-read the look-up table wizard (WizardLUTControl::UpdateDialog) once the frame keeps that wizard.
void TesselinkFrame::UpdateLUTWizardAfterLoadSetting(int) {}

// Imports a settings file into the active device and reports the outcome itself, in the log or in
// a message box. The return value just tells whether the import worked, so a caller need not show
// a further message.
bool TesselinkFrame::LoadActiveDeviceFromFile(const wxString& path)
{
    va::FunctionInterface* pFunctionInterface = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, nullptr);
    if (pFunctionInterface == nullptr) {
        Seams::prompt().message(
            "You can only load a setting if the device currently selected has been initialised before.",
            "Failed to load setting", wxOK | wxICON_INFORMATION, this);
        return false;
    }
    const wxScopedCharBuffer localPath = path.mb_str();
    // The flags are 0 here and not sfNative as for the named settings, because the text handed
    // over is a file path.
    const int result = LoadDeviceSetting(pFunctionInterface, std::string(localPath.data(), localPath.length()),
                                         static_cast<va::TStorageFlag>(0), static_cast<va::TScope>(0));
    if (result == 0) {
        UpdateSettingTable();
        LogMessage(wxString::Format("Successfully imported data from %s.\n", path));
        return true;
    }
    // The last error text is read while the arguments are put together, so it is fixed before the
    // message function makes its own calls to the device.
    DisplaySettingLoadSaveDeleteErrorMessage(
        settingImportFailureText(path, ConvertedString(va::ExceptionFactory::getLastErrorString()), result,
                                 ConvertedString(DMR_ErrorCodeToString(result))),
        result);
    return false;
}

// The serial number is parsed out of the selected combo box entry. Without a combo box the result
// is an empty string, which callers pass on as it is.
wxString TesselinkFrame::GetSelectedDeviceSerial() const
{
    return m_pDevCombo != nullptr ? serialFromDeviceComboEntry(m_pDevCombo->GetValue()) : wxString();
}

// Opens the device whose serial number is selected in the combo box and logs the time together
// with the report of the property handler. pDevice itself serves the null check and the serial
// number in the log line.
void TesselinkFrame::OpenDriverWithTimeMeassurement(va::Device* pDevice)
{
    if (!m_pDevicePropertyHandler || pDevice == nullptr)
        return;
    const wxString serial = GetSelectedDeviceSerial();
    // The start time is kept in a member shared with the load and save functions, so these
    // measurements must not be nested: an inner one would overwrite the start of the outer one.
    m_stopWatchStartUs = Seams::clock().nowUs();
    // The number of displays is the size of the grid, so 3 columns and 2 rows give 6.
    const unsigned int displayCount = static_cast<unsigned int>(m_displayCountX * m_displayCountY);
    const wxString report = m_pDevicePropertyHandler->OpenDriver(serial, this, displayCount);
    LogMessage(wxString::Format("Opening device '%s' took %ld ms.\n%s",
                                wxString(ConvertedString(pDevice->serial.read())),
                                static_cast<long>(settingElapsedMs(m_stopWatchStartUs)), report));
}

namespace {

constexpr const char* kSettingScopeCaption = "Select the settings scope";
constexpr const char* kSettingScopeSaveMessage =
    "Please select the scope to which this setting shall be exported.\nPlease note that storing a setting for system "
    "wide usage might\nrequire certain user privileges not available to every user.\nSystem wide settings can be used "
    "by every user logged on to this system.";
constexpr const char* kSettingScopeLoadMessage =
    "Please select the scope from where for this setting shall be imported.\nSystem wide settings can be used by every "
    "user logged on to this system,\nbut only certain users might be able to modify them.";
constexpr const char* kSettingFileWildcard = "zv-settings Files (*.xml)|*.xml";
constexpr const char* kSettingOperationCanceled = "Operation canceled by the user.\n";
// Kept as int because it is cast to TScope for some calls, stored in SettingData::scope and passed
// unchanged to the availability check. Note that 0 is the system wide scope here, while index 0 in
// the scope prompt stands for the user scope.
constexpr int kSettingScopeGlobal = 0;

// The narrow text the device manager takes, in the local multibyte encoding.
std::string settingLocalText(const wxString& text)
{
    const wxScopedCharBuffer local = text.mb_str();
    return std::string(local.data(), local.length());
}

// What the management command found of one stored setting.
struct SettingData
{
    // Either sUser or kSettingScopeGlobal. Deleting needs it besides the name, because one name
    // can be stored in both scopes.
    int scope;
    std::string name;
};

} // namespace

// Returns no value when the user cancels, and scopeWord is then left untouched. Otherwise
// scopeWord receives the wording for the log message of the caller. isSave just selects between
// the export and the import text.
std::optional<va::TScope> TesselinkFrame::AskForSettingScope(bool isSave, wxString& scopeWord)
{
    wxArrayString choices;
    choices.Add("user specific(default)");
    choices.Add("system wide");
    const int chosen = Seams::prompt().choice(isSave ? kSettingScopeSaveMessage : kSettingScopeLoadMessage,
                                              kSettingScopeCaption, choices, 0, this);
    if (chosen < 0)
        return std::nullopt;
    scopeWord = chosen == 0 ? "user specific" : "global";
    // The index of the choice is not the scope value, so it is translated: 0 becomes sUser and 1
    // becomes the global scope, whose value is 0. Casting the index directly would mix up the two.
    return chosen == 0 ? sUser : static_cast<va::TScope>(kSettingScopeGlobal);
}

// Gives the last error text followed by the code and its name, as in text(code(name)). Use it
// right after the failed operation, because the text belongs to the latest error and not to the
// code passed in.
wxString TesselinkFrame::SettingResultText(int result)
{
    return wxString::Format("%s(%d(%s))", wxString(ConvertedString(va::ExceptionFactory::getLastErrorString())), result,
                            wxString(ConvertedString(DMR_ErrorCodeToString(result))));
}

// Shortcut for handlers that need the active function interface and perhaps the device or capture
// thread. Both output pointers are optional, and without a property handler the ones that are
// given are set to null, so callers can test them in either case.
va::FunctionInterface* TesselinkFrame::GetActiveFunctionInterface(va::Device** ppDevice,
                                                                  CaptureThread** ppCaptureThread) const
{
    va::FunctionInterface* pFunctionInterface = nullptr;
    va::Device* pDevice = nullptr;
    if (m_pDevicePropertyHandler)
        pDevice = m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, ppCaptureThread);
    else if (ppCaptureThread != nullptr)
        *ppCaptureThread = nullptr;
    if (ppDevice != nullptr)
        *ppDevice = pDevice;
    return pFunctionInterface;
}

// Calls the device manager directly and not through SaveDeviceSetting, so neither a scope nor a
// storage location is asked for: the default location is written with user scope.
void TesselinkFrame::OnSaveToDefault(wxCommandEvent&)
{
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface();
    if (pFunctionInterface == nullptr)
        return;
    // This cursor lives until the handler returns and so is still active while a failure message
    // is shown, unlike in SaveDeviceSetting, where an inner block ends it earlier.
    const wxBusyCursor busy;
    m_stopWatchStartUs = Seams::clock().nowUs();
    const int result = DMR_SaveSettingToDefault(DriverHandleOf(pFunctionInterface), sUser);
    LogMessage(wxString::Format("Saving a setting for device '%s' took %ld ms.\n", GetSelectedDeviceSerial(),
                                static_cast<long>(settingElapsedMs(m_stopWatchStartUs))));
    if (result != 0)
        DisplaySettingLoadSaveDeleteErrorMessage(
            wxString::Format("Storing settings for the current device to the default location failed.\n\nResult: %s.",
                             SettingResultText(result)),
            result);
    else
        LogMessage("Successfully stored current settings for the current device to the default location.\n");
}

// Stores the current settings under the product name, so they are shared by devices of the same
// product. The name goes through settingNameFromDeviceText here and in OnLoadCurrentProduct, and
// both have to keep using the same conversion or the saved setting would not be found again.
void TesselinkFrame::OnSaveCurrentProduct(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface(&pDevice);
    if (pDevice == nullptr || pFunctionInterface == nullptr)
        return;
    wxString scopeWord;
    const std::optional<va::TScope> scope = AskForSettingScope(true, scopeWord);
    if (!scope)
        return;
    const wxString product = ConvertedString(pDevice->product.read());
    const int result = SaveDeviceSetting(pFunctionInterface, settingLocalText(settingNameFromDeviceText(product)),
                                         va::sfNative, *scope);
    if (result != 0)
        DisplaySettingLoadSaveDeleteErrorMessage(
            wxString::Format("Storing settings for product range %s failed.\n\nResult: %s.", product,
                             SettingResultText(result)),
            result);
    else
        LogMessage(wxString::Format("Successfully stored current settings with %s scope for product range %s.\n",
                                    scopeWord, product));
}

// Stores the settings under the serial number of the selected device. The messages show the full
// combo box entry, while the setting name is built from the serial number alone.
void TesselinkFrame::OnSaveActiveDevice(wxCommandEvent&)
{
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface();
    if (pFunctionInterface == nullptr)
        return;
    wxString scopeWord;
    const std::optional<va::TScope> scope = AskForSettingScope(true, scopeWord);
    if (!scope)
        return;
    const wxString device = m_pDevCombo != nullptr ? m_pDevCombo->GetValue() : wxString();
    const int result =
        SaveDeviceSetting(pFunctionInterface, settingLocalText(settingNameFromDeviceText(GetSelectedDeviceSerial())),
                          va::sfNative, *scope);
    if (result != 0)
        DisplaySettingLoadSaveDeleteErrorMessage(wxString::Format("Storing settings for device %s failed.\n\nResult: "
                                                                  "%s.",
                                                                  device, SettingResultText(result)),
                                                 result);
    else
        LogMessage(
            wxString::Format("Successfully stored current settings with %s scope for device %s.\n", scopeWord, device));
}

void TesselinkFrame::OnExportActiveDevice(wxCommandEvent&)
{
    // The file is chosen before the device is checked, so without an active device the handler
    // ends quietly after the dialog. The dialog itself asks before an existing file is
    // overwritten.
    const wxString path = Seams::prompt().file("Select a filename", wxString(), wxString(), kSettingFileWildcard,
                                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (path.empty())
        return;
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface();
    if (pFunctionInterface == nullptr)
        return;
    // A path is passed in place of a setting name, with flags of 0. SaveDeviceSetting may still
    // ask for the storage choice and add its flags.
    const int result = SaveDeviceSetting(pFunctionInterface, settingLocalText(path), static_cast<va::TStorageFlag>(0),
                                         static_cast<va::TScope>(kSettingScopeGlobal));
    if (result != 0)
        DisplaySettingLoadSaveDeleteErrorMessage(
            wxString::Format("Storing of data to %s failed.\n\nResult: %s.", path, SettingResultText(result)), result);
    else
        LogMessage(wxString::Format("Successfully stored data to %s.\n", path));
}

// Counterpart of OnSaveToDefault, again with user scope and without a prompt. It calls the device
// manager directly, so it has to do the timing and the look-up table update that LoadDeviceSetting
// does for the other load commands.
void TesselinkFrame::OnLoadFromDefault(wxCommandEvent&)
{
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface();
    if (pFunctionInterface == nullptr)
        return;
    const wxBusyCursor busy;
    m_stopWatchStartUs = Seams::clock().nowUs();
    const int result = DMR_LoadSettingFromDefault(DriverHandleOf(pFunctionInterface), sUser);
    UpdateLUTWizardAfterLoadSetting(result);
    LogMessage(wxString::Format("Loading a setting for device '%s' took %ld ms.\n", GetSelectedDeviceSerial(),
                                static_cast<long>(settingElapsedMs(m_stopWatchStartUs))));
    if (result != 0) {
        DisplaySettingLoadSaveDeleteErrorMessage(
            wxString::Format("Loading settings for the current device from the default location failed.\n\nResult: "
                             "%s.",
                             SettingResultText(result)),
            result);
        // A failed load returns before the setting table is refreshed, and the success line is not
        // written. The other load handlers follow the same pattern.
        return;
    }
    UpdateSettingTable();
    LogMessage("Successfully loaded current settings for the current device from the default location.\n");
}

void TesselinkFrame::OnLoadCurrentProduct(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface(&pDevice);
    if (pDevice == nullptr || pFunctionInterface == nullptr)
        return;
    wxString scopeWord;
    const std::optional<va::TScope> scope = AskForSettingScope(false, scopeWord);
    if (!scope)
        return;
    const wxString product = ConvertedString(pDevice->product.read());
    // Looks for the setting in the chosen scope only. If it was saved user specific and system
    // wide is selected here, the other copy is not tried.
    const int result = LoadDeviceSetting(pFunctionInterface, settingLocalText(settingNameFromDeviceText(product)),
                                         va::sfNative, *scope);
    if (result != 0) {
        DisplaySettingLoadSaveDeleteErrorMessage(
            wxString::Format("Loading settings for the current product type failed.\n\nResult: %s.",
                             SettingResultText(result)),
            result);
        return;
    }
    UpdateSettingTable();
    LogMessage(wxString::Format("Successfully loaded current settings with %s scope for product range %s.\n", scopeWord,
                                product));
}

// Loads what OnSaveActiveDevice stored, provided that the same scope is selected and the combo box
// still gives the same serial number, since the name is derived from it.
void TesselinkFrame::OnLoadActiveDevice(wxCommandEvent&)
{
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface();
    if (pFunctionInterface == nullptr)
        return;
    wxString scopeWord;
    const std::optional<va::TScope> scope = AskForSettingScope(false, scopeWord);
    if (!scope)
        return;
    const wxString device = m_pDevCombo != nullptr ? m_pDevCombo->GetValue() : wxString();
    const int result =
        LoadDeviceSetting(pFunctionInterface, settingLocalText(settingNameFromDeviceText(GetSelectedDeviceSerial())),
                          va::sfNative, *scope);
    if (result != 0) {
        DisplaySettingLoadSaveDeleteErrorMessage(
            wxString::Format("Loading settings for the current device failed.\n\nResult: %s.",
                             SettingResultText(result)),
            result);
        return;
    }
    UpdateSettingTable();
    LogMessage(
        wxString::Format("Successfully loaded current settings with %s scope for device %s.\n", scopeWord, device));
}

void TesselinkFrame::OnLoadActiveDeviceFromFile(wxCommandEvent&)
{
    const wxString path = Seams::prompt().file("Select a filename", wxString(), wxString(), kSettingFileWildcard,
                                               wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
    // The result is ignored on purpose of the call: LoadActiveDeviceFromFile has already told the
    // user about success or failure.
    if (!path.empty())
        LoadActiveDeviceFromFile(path);
}

// Lists the stored settings that the device would look for, in both scopes, and deletes the ones
// the user marks. The names come from the autoLoadSettingOrder property, so settings stored under
// other names do not appear.
void TesselinkFrame::OnManageSettings(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    GetActiveFunctionInterface(&pDevice);
    if (pDevice == nullptr || !pDevice->autoLoadSettingOrder.isValid())
        return;
    // Keyed by the position of the entry in the list shown to the user, which is how a selected
    // index is turned back into a name and a scope.
    std::map<uint64_t, SettingData> stored;
    wxArrayString texts;
    const unsigned int count = pDevice->autoLoadSettingOrder.valCount();
    for (unsigned int i = 0; i < count; ++i) {
        const wxString text = ConvertedString(pDevice->autoLoadSettingOrder.read(static_cast<int>(i)));
        const std::string name = settingLocalText(settingNameFromDeviceText(text));
        if (DMR_IsSettingAvailable(name.c_str(), va::sfNative, sUser) == 0) {
            // The key is the list size before the text is added, which is the index the text is
            // about to get. If the first name exists for the user only and the second in both
            // scopes, the keys are 0 for the first and 1 and 2 for the second. Adding the text
            // first would shift each key by one.
            stored[texts.size()] = SettingData{sUser, name};
            texts.Add(text);
        }
        if (DMR_IsSettingAvailable(name.c_str(), va::sfNative, kSettingScopeGlobal) == 0) {
            stored[texts.size()] = SettingData{kSettingScopeGlobal, name};
            texts.Add(text + "(global storage)");
        }
    }
    if (texts.empty()) {
        Seams::prompt().message("For the selected device there are no settings that could be deleted!",
                                "No Settings Available", wxOK | wxCENTRE, this);
        return;
    }
    wxArrayInt selections;
    if (Seams::prompt().multiChoice(selections,
                                    "Please select the settings that shall be deleted.\n\nPlease note that settings "
                                    "that have a name different from the serial number of the current device might "
                                    "affect the behaviour of other devices as well.",
                                    "Select The Settings To Delete", texts, this) < 0)
        return;
    std::vector<int> positions(selections.begin(), selections.end());
    // Sorted so that the settings are deleted, and failures reported, in the order of the list.
    // Entries are not removed from the map, so the positions stay valid throughout the loop.
    std::sort(positions.begin(), positions.end());
    for (const int position : positions) {
        // A negative position is sent to the not-found branch before the cast, which would
        // otherwise make a very large key of it.
        const auto it = position >= 0 ? stored.find(static_cast<uint64_t>(position)) : stored.end();
        if (it == stored.end()) {
            WriteErrorMessage("INTERNAL ERROR! Setting can't be deleted as it can't be located in the internal hash "
                              "table.\n");
            continue;
        }
        // A failure is reported for this one setting and the loop goes on with the next, so one
        // setting that cannot be deleted does not keep the others.
        const int result = DMR_DeleteSetting(it->second.name.c_str(), va::sfNative, it->second.scope);
        if (result != 0)
            DisplaySettingLoadSaveDeleteErrorMessage(
                wxString::Format("Failed to delete setting %s(scope: %d).\n\nResult: %s.",
                                 wxString(ConvertedString(it->second.name)), it->second.scope,
                                 SettingResultText(result)),
                result);
    }
}

// Creates a capture setting derived from an existing one and assigns it to a display. The steps
// are: refresh the list, ask for a name, ask for the parent, create the setting, update the
// tables, and finally add the display entry.
void TesselinkFrame::OnCapture_CaptureSettings_CreateCaptureSetting(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface(&pDevice, &pCaptureThread);
    if (pDevice == nullptr || pFunctionInterface == nullptr || pCaptureThread == nullptr)
        return;
    // Refreshes the interface first, so that the names offered as parents and the number in the
    // suggested name match the current state. With 3 settings the suggestion is NewSetting3.
    pFunctionInterface->updateSettings();
    const std::vector<std::string> names = pFunctionInterface->getAvailableSettings();
    const wxString name = Seams::prompt().text(
        "Enter the name of the setting that shall be created(no white-spaces). A setting must have a unique "
        "name.\nPlease note that newly created settings can only be accessed via the property\ngrid is in 'Multiple "
        "Settings' or 'Developers' view mode.",
        "Set Name Of The New Setting", wxString::Format("NewSetting%u", static_cast<unsigned int>(names.size())), this);
    if (name.empty()) {
        LogMessage("Operation canceled by the user OR empty setting name.\n");
        return;
    }
    wxArrayString choices;
    for (const std::string& setting : names)
        choices.Add(ConvertedString(setting));
    const int chosen = Seams::prompt().choice(
        "Please select the setting that shall be used as a parent for the setting to create.\nUntouched parameters in "
        "the new setting will automatically change\nwhen the parent settings parameter is modified.\nFor detailed "
        "information about the behaviour of settings please refer to the manual.",
        "Select the parent setting", choices, 0, this);
    // The upper check also covers an empty list, for which no index is valid, so the access to
    // choices below stays in range.
    if (chosen < 0 || static_cast<size_t>(chosen) >= choices.size()) {
        LogMessage(kSettingOperationCanceled);
        return;
    }
    const wxString parent = choices[static_cast<size_t>(chosen)];
    if (parent.empty())
        WriteErrorMessage("No parent setting selected.\n");
    va::ComponentList newSetting;
    const int result = pFunctionInterface->createSetting(settingLocalText(name), settingLocalText(parent), &newSetting);
    if (result != 0) {
        WriteErrorMessage(wxString::Format("Creation of setting %s based on %s failed. Result: %s.\n", name, parent,
                                           wxString(ConvertedString(DMR_ErrorCodeToString(result)))));
        return;
    }
    // Done before the display map is locked, so the capture thread and the plot are updated while
    // the mutex is free.
    UpdateSettingTable();
    const va::ImageRequestControl base(pDevice);
    // At least 1, because the value is the divisor of the modulo below and a division by zero
    // would result without displays.
    const unsigned long displayCount = std::max<unsigned long>(static_cast<unsigned long>(m_displays.size()), 1);
    std::scoped_lock lock(m_displayMapMutex);
    const unsigned int settingCount = base.setting.dictSize();
    // New settings are spread over the displays in turn. With 3 displays the fourth setting gets
    // (4 - 1) % 3 = 0, the first display, and the fifth gets 1. The test for 0 keeps the unsigned
    // subtraction from wrapping. emplace does not change an entry that already exists for this
    // key.
    m_settingToDisplayMap.emplace(newSetting.hObj(), settingCount > 0 ? (settingCount - 1) % displayCount : 0);
}

// Maps the name of each setting to the name of the setting it is based on, read from its BasedOn
// property. Exceptions of the property access are not caught here, so the caller has to handle
// them.
std::map<wxString, wxString> TesselinkFrame::GetCaptureSettingHierarchy(va::Device* pDevice,
                                                                        va::FunctionInterface* pFunctionInterface)
{
    pFunctionInterface->updateSettings();
    std::map<wxString, wxString> hierarchy;
    for (const std::string& name : pFunctionInterface->getAvailableSettings()) {
        const va::DeviceComponentLocator locator(pDevice, va::dmltSetting, name);
        const va::PropertyS basedOn(locator.findComponent("BasedOn"));
        hierarchy[ConvertedString(name)] = ConvertedString(basedOn.read());
    }
    return hierarchy;
}

void TesselinkFrame::OnCapture_CaptureSettings_CaptureSettingHierarchy(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface(&pDevice);
    if (pDevice == nullptr || pFunctionInterface == nullptr)
        return;
    std::map<wxString, wxString> hierarchy;
    // The hierarchy is read completely before the dialog is created, so an error ends in a log
    // message and not in a window with half of the data.
    try {
        hierarchy = GetCaptureSettingHierarchy(pDevice, pFunctionInterface);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format("Failed to create setting hierarchy: %s(%s)\n",
                                           wxString(ConvertedString(e.getErrorString())),
                                           wxString(ConvertedString(e.getErrorCodeAsString()))));
        return;
    }
    SettingHierarchyDlg dialog(this, "Current Capture Setting Hierarchy", hierarchy);
    dialog.ShowModal();
}

// Rebuilds the map from settings to displays out of the texts chosen in the dialog. Entry i of
// selections belongs to entry i of settings, and surplus entries on either side are ignored. A
// setting whose text gives no display index has no entry afterwards, because the old map is
// cleared first.
void TesselinkFrame::AssignSettingsToDisplays(const std::vector<std::pair<std::string, int>>& settings,
                                              const std::vector<wxString>& selections)
{
    // Messages are collected under the lock and written after it is released, so the mutex is not
    // held while the log window is updated.
    std::vector<wxString> errors;
    {
        std::scoped_lock lock(m_displayMapMutex);
        m_settingToDisplayMap.clear();
        for (size_t i = 0; i < settings.size() && i < selections.size(); ++i) {
            wxString remainder;
            const std::optional<unsigned long> display =
                displayIndexFromSelection(selections[i], static_cast<unsigned long>(m_displays.size()), remainder);
            if (display)
                m_settingToDisplayMap[settings[i].second] = *display;
            else
                errors.push_back(wxString::Format("Failed to obtain display index from selection '%s'.\n", remainder));
        }
    }
    for (const wxString& error : errors)
        WriteErrorMessage(error);
}

void TesselinkFrame::OnCapture_CaptureSettings_AssignToDisplays(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    GetActiveFunctionInterface(&pDevice);
    if (pDevice == nullptr || m_displays.empty())
        return;
    std::vector<std::pair<std::string, int>> settings;
    std::map<int, unsigned long> assignment;
    try {
        va::ImageRequestControl(pDevice).setting.getTranslationDict(settings);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format("Failed to create setting hierarchy: %s(%s)\n",
                                           wxString(ConvertedString(e.getErrorString())),
                                           wxString(ConvertedString(e.getErrorCodeAsString()))));
        return;
    }
    {
        std::scoped_lock lock(m_displayMapMutex);
        // A copy is taken under the lock and given to the dialog. Holding the mutex while a modal
        // dialog is open would block other users of the map until it is closed.
        assignment = m_settingToDisplayMap;
    }
    AssignSettingsToDisplaysDlg dialog(this, "Settings To Display Setup", settings, assignment,
                                       static_cast<unsigned long>(m_displays.size()));
    if (dialog.ShowModal() != wxID_OK) {
        LogMessage(kSettingOperationCanceled);
        return;
    }
    std::vector<wxString> selections;
    for (wxControl* pControl : dialog.GetUserInputControls()) {
        auto* const pBox = dynamic_cast<wxComboBox*>(pControl);
        // A control that is not a combo box still adds an empty text. Skipping it would move the
        // later selections onto the wrong settings.
        selections.push_back(pBox != nullptr ? pBox->GetValue() : wxString());
    }
    AssignSettingsToDisplays(settings, selections);
}

// Handles both entries of the usage mode menu. An event with another id changes nothing.
void TesselinkFrame::OnCapture_CaptureSettings_UsageMode_Changed(wxCommandEvent& event)
{
    if (event.GetId() == miCapture_CaptureSettings_UsageMode_Automatic)
        SetupCaptureSettingsUsageMode(csumAutomatic);
    else if (event.GetId() == miCapture_CaptureSettings_UsageMode_Manual)
        SetupCaptureSettingsUsageMode(csumManual);
}

void TesselinkFrame::OnSetupCaptureQueueDepth(wxCommandEvent&)
{
    va::Device* pDevice = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    va::FunctionInterface* const pFunctionInterface = GetActiveFunctionInterface(&pDevice, &pCaptureThread);
    if (pDevice == nullptr || pFunctionInterface == nullptr || pCaptureThread == nullptr)
        return;
    // The request list is refreshed before it is counted, because the count sets the upper limit
    // of the prompt.
    pFunctionInterface->updateRequests();
    const long requestCount = static_cast<long>(pFunctionInterface->requestCount());
    // One buffer is left out of the limit because it may be in use for display or analysis. With
    // 10 request buffers the largest depth is 9, and with 1 or none the limit is held at 0 instead
    // of going negative. An answer of 0 is valid and passed on, while a negative one means
    // cancelled.
    const long depth = Seams::prompt().number(
        wxString::Format("Enter the new capture queue depth for device %s.\nNote that this can't be larger than the "
                         "number of request buffers currently\nallocated - 1 buffer that is currently displayed and/or "
                         "analysed.\n'0' will restore the internal default behaviour.",
                         wxString(ConvertedString(pDevice->serial.read()))),
        "New capture queue depth", "Setup Capture Queue Depth", pCaptureThread->GetCaptureQueueDepth(), 0,
        std::max<long>(requestCount - 1, 0), this);
    if (depth < 0)
        LogMessage(kSettingOperationCanceled);
    else
        pCaptureThread->SetCaptureQueueDepth(static_cast<int>(depth));
}
