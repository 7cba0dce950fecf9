#pragma once

#include <wx/string.h>

#include <array>
#include <optional>

// The texts and choices of the main frame's setting load, save and import.

// The serial number of a device combo box entry: the text before the first " | (", else the whole entry.
wxString serialFromDeviceComboEntry(const wxString& entry);

// What a setting of a GenICam device may hold beyond the device's settings: the choice's text and the storage flag
// bits it adds.
struct SettingStorageChoice
{
    const char* pText;
    int flags;
};
inline constexpr std::array<SettingStorageChoice, 4> kSettingStorageChoices = {{
    {"Device Settings Only", 0},
    {"Device Settings With Sequencer Set Data", 0x40000},
    {"Device Settings With User Set Data", 0x80000},
    {"Device Settings With Sequencer Set And User Set Data", 0xC0000},
}};
inline constexpr const char* kSettingStorageChoiceCaption = "Select What To Store";
// The question of the storage choice, naming the product and the first version that reads the extra data.
wxString settingStorageChoiceMessage();

// The access the user holds on the active device, for the access-mode reason of a failed setting operation.
struct SettingAccess
{
    // The device's GrantedAccess value; 2 and below cannot import or export settings.
    int grantedAccess = 0;
    wxString grantedAccessText;
    wxString serial;
    wxString product;
};

// text followed by the numbered possible reasons for errorCode: the access reason unless errorCode is -2127 or
// -2006 and access (the active device's, when it has GrantedAccess) is read access or less, then the reasons of
// the code. Ends with "\n".
wxString settingErrorMessage(const wxString& text, int errorCode, const std::optional<SettingAccess>& access);

// The name of a setting stored for a device text (product, serial number, an entry of the automatic load order):
// every '/' and '\' becomes '#', so that the device manager takes it for a device text and not for a path.
wxString settingNameFromDeviceText(const wxString& text);

// The display index of an assignment box's text: what follows its last blank, read as a decimal number; nothing
// when that is no number or not below displayCount. remainder receives what follows the blank.
std::optional<unsigned long> displayIndexFromSelection(const wxString& text, unsigned long displayCount,
                                                       wxString& remainder);

// "Importing data from <path> failed." with the result: the last error text, the code and the code's name.
wxString settingImportFailureText(const wxString& path, const wxString& lastError, int errorCode,
                                  const wxString& errorName);
