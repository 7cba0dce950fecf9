/*
 * Composes the texts shown around loading, saving and importing settings, and reads the values
 * that combo box texts carry. The functions depend on their arguments alone and keep no state.
 * Failures in reading a text are reported by an empty optional, while the error texts are built
 * from codes and access data that the caller has already collected.
 */
#include "settingMessages.h"

namespace {

constexpr int kSettingFeatureNotAvailable = -2127;
constexpr int kSettingExecutionProhibited = -2128;
constexpr int kSettingIncompatibleComponents = -2006;
constexpr int kSettingCantSerializeData = -2034;
// GrantedAccess values up to this one (read access) cannot import or export settings.
constexpr int kSettingReadAccess = 2;

} // namespace

wxString serialFromDeviceComboEntry(const wxString& entry)
{
    // "AB12 | (Cam)" gives "AB12"; an entry without the separator is taken as the serial number
    // itself.
    const size_t end = entry.find(" | (");
    return end == wxString::npos ? entry : entry.substr(0, end);
}

wxString settingStorageChoiceMessage()
{
    return wxString::Format("Please select which data shall be stored in the setting.\n\n'Device Settings Only' will "
                            "be backward compatible.\nAll other options can only be loaded by %s versions 2.28.0 or "
                            "newer.",
                            "Vexlor Diridor");
}

wxString settingErrorMessage(const wxString& text, int errorCode, const std::optional<SettingAccess>& access)
{
    wxString message = text + "\n";
    // Counts the reasons so that the numbering has no gap whichever of them apply. Code -2034 with
    // read access gives reasons 1 to 3; without access data the same code gives 1 and 2. Code
    // -2127 adds no reason at all, leaving text and its line end.
    int reason = 1;
    // access has to be tested before it is dereferenced, as it may be empty.
    if (errorCode != kSettingFeatureNotAvailable && errorCode != kSettingIncompatibleComponents && access &&
        access->grantedAccess <= kSettingReadAccess) {
        message += wxString::Format("\nPossible reason %d: You are connected with '%s' access to device '%s(%s)'. You "
                                    "cannot import/export settings within this access mode!\n",
                                    reason, access->grantedAccessText, access->serial, access->product);
        ++reason;
    }
    if (errorCode == kSettingExecutionProhibited) {
        message += wxString::Format("\nPossible reason %d:\nSome devices e.g. those operated in interface layout "
                                    "'GenICam' do no support import/export of settings while they stream data, so "
                                    "stopping the acquisition might fix the problem.\n",
                                    reason);
    } else if (errorCode == kSettingCantSerializeData || errorCode == kSettingIncompatibleComponents) {
        message += wxString::Format(
            "\nPossible reason %d:\nThe selected setting is not compatible with the selected device. It might have "
            "been created using a different device family or product. For devices operated in 'GenICam' interface "
            "layout a setting must have been created with a device of the same product type while in "
            "'DeviceSpecific' interface layout also the same family would be sufficient.\n",
            reason);
        message += wxString::Format("\nPossible reason %d:\nThe selected setting is not compatible with the current "
                                    "driver version. It might have been created using a newer driver version that "
                                    "uses a different setting format.\n",
                                    reason + 1);
    }
    return message;
}

wxString settingNameFromDeviceText(const wxString& text)
{
    wxString name = text;
    // The mapping cannot be undone: "a/b" and "a#b" both give "a#b", so the two texts share one
    // setting name.
    name.Replace("/", "#");
    name.Replace("\\", "#");
    return name;
}

std::optional<unsigned long> displayIndexFromSelection(const wxString& text, unsigned long displayCount,
                                                       wxString& remainder)
{
    const size_t blank = text.find_last_of(' ');
    // Set before any check, so the caller can show the rejected text even when nothing is
    // returned. Text without a blank is taken whole.
    remainder = blank == wxString::npos ? text : text.substr(blank + 1);
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned long, so the sum below
    // cannot overflow. A text ending in a blank leaves an empty remainder and is refused here.
    if (remainder.empty() || remainder.length() > 9)
        return std::nullopt;
    unsigned long index = 0;
    for (const wxUniChar c : remainder) {
        if (c < '0' || c > '9')
            return std::nullopt;
        index = index * 10 + static_cast<unsigned long>(c.GetValue() - '0');
    }
    // Indices count from 0: with four displays "Display 3" is accepted and "Display 4" is not.
    if (index >= displayCount)
        return std::nullopt;
    return index;
}

wxString settingImportFailureText(const wxString& path, const wxString& lastError, int errorCode,
                                  const wxString& errorName)
{
    return wxString::Format("Importing data from %s failed.\n\nResult: %s(%d(%s)).", path, lastError, errorCode,
                            errorName);
}
