#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kelvane/kelvaneSettings.h"

namespace zv {

// Name of the one encoding settings use for texts that XML cannot carry: the content of a Value element with
// encoding="base64", and an attribute `name` whose companion attribute `name` + kAttributeEncodingSuffix holds it.
inline constexpr const char* kBase64EncodingName = "base64";
inline constexpr const char* kAttributeEncodingSuffix = "Encoding";

// The process-wide RAM store: setting name to setting text, ordered byte-wise. No lock of its own: every access
// runs with the component access lock held.
std::map<std::string, std::string>& settingRAMStore();

// The file a setting name stands for: the name with ".xml" appended when its last non-empty path component
// ('/' or '\' separated) does not split at '.' into at least two non-empty pieces, else the name unchanged.
std::string settingFileName(const std::string& name);

// With sfRAM: whether the RAM store holds name; otherwise whether the file of settingFileName can be read.
bool doesSettingExist(const std::string& name, int scope, uint32_t storageFlags);
// Exactly sfFile: removes the file of settingFileName, the one an export of name writes; exactly sfRAM: the RAM
// entry.
// ECantAccessData when there is nothing to remove, EUnsupportedParameter for sfNative (1 or 3),
// EInvalidInputParameter for any other flags.
void deleteSetting(const std::string& name, int scope, uint32_t storageFlags);
// The text between the double quotes after the first "contentDescriptor" of the stored setting (exactly sfRAM:
// the RAM text; else the file of settingFileName, first matching line), decoded when its companion attribute
// follows and marks it as base64. ECantAccessData when the setting cannot
// be read, EIncompatibleComponents when it holds no descriptor.
std::string getSettingContentDescriptor(const std::string& name, int scope, uint32_t storageFlags);
// ECantAccessData when the RAM store lacks name.
std::string readSettingFromRAM(const std::string& name);
// Replaces the text of an existing entry; ECantAccessData (and nothing created) when the RAM store lacks name.
void writeSettingToRAM(const std::string& name, const std::string& text);

// A setting name built from texts that a device reports (model, serial, user-defined names): every character
// but ASCII letters, digits, '-', '_' and '.' becomes '_', leading dots too, so that the result names one file
// in the settings directory and can never climb out of it. An empty text gives "_".
std::string sanitizeSettingName(const std::string& deviceText);

} // namespace zv
