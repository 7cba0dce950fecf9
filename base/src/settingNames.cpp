#include "base/settingNames.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "osAbstraction/dataDirectories.h"

namespace zv {

namespace {

constexpr char kReplacement = '#';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr uint32_t kMaxPathBytes = 4096;

} // namespace

std::string deviceSettingName(const std::string& deviceText)
{
    std::string name = deviceText;
    replaceInvalidFileNameCharacters(name, kReplacement);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte == kDelete)
            c = kReplacement;
    }
    // "." and ".." would name the folder itself or its parent.
    if (!name.empty() && name.front() == '.')
        name.front() = kReplacement;

    char directory[kMaxPathBytes];
    const uint32_t written = getDataDirectory(directory, sizeof(directory));
    if (written == 0 || written >= sizeof(directory))
        throw ECantAccessData("deviceSettingName: the data directory cannot be determined");
    std::string folder = buildPath(directory, kDeviceSettingsFolder);
    // An existing folder is kept; any other failure shows when the setting is written.
    (void)mkdir(folder.c_str(), 0700);
    return buildPath(folder, name);
}

} // namespace zv
