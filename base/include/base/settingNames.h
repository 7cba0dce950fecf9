#pragma once

#include <string>

namespace zv {

// Folder below the data directory that holds the settings named after device texts.
constexpr const char* kDeviceSettingsFolder = "settings";

// The setting name for a text a device reports (family, product, serial number), which the settings store takes
// as a path: the characters < > : " / \ | ? *, control characters and a leading '.' become '#', and the result
// names an entry of the settings folder of the data directory, which is created (mode 0700) when missing. Names
// an application passes are used as given and never come here.
std::string deviceSettingName(const std::string& deviceText);

} // namespace zv
