#include "settingStores.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "base64.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace zv {

namespace {

const char kDescriptorKey[] = "contentDescriptor";

ECantAccessData cantAccess(const std::string& name)
{
    return ECantAccessData("Can't access data '" + name + "'");
}

// Text between the first double quote after offset and the next one; false without both quotes. A text that
// XML cannot carry was written as base64 with its companion attribute right behind it; one that is no base64
// is returned as written.
bool quotedTextAfter(const std::string& text, size_t offset, std::string& result)
{
    const size_t open = text.find('"', offset);
    if (open == std::string::npos)
        return false;
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    result = text.substr(open + 1, close - open - 1);
    const std::string companion =
        std::string(" ") + kDescriptorKey + kAttributeEncodingSuffix + "=\"" + kBase64EncodingName + '"';
    if (text.compare(close + 1, companion.size(), companion) == 0) {
        if (auto decoded = base64DecodeText(result.c_str()))
            result = std::move(*decoded);
    }
    return true;
}

} // namespace

std::map<std::string, std::string>& settingRAMStore()
{
    static std::map<std::string, std::string> store;
    return store;
}

std::string settingFileName(const std::string& name)
{
    std::string lastComponent;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? name.size() : end;
        if (stop > start)
            lastComponent = name.substr(start, stop - start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    size_t pieces = 0;
    size_t pieceLength = 0;
    for (const char c : lastComponent) {
        if (c == '.') {
            pieces += pieceLength > 0 ? 1 : 0;
            pieceLength = 0;
        } else {
            ++pieceLength;
        }
    }
    pieces += pieceLength > 0 ? 1 : 0;
    return pieces < 2 ? name + ".xml" : name;
}

bool doesSettingExist(const std::string& name, int /*scope*/, uint32_t storageFlags)
{
    if ((storageFlags & sfRAM) != 0)
        return settingRAMStore().count(name) != 0;
    std::ifstream file(settingFileName(name), std::ios::binary);
    return file.is_open();
}

void deleteSetting(const std::string& name, int /*scope*/, uint32_t storageFlags)
{
    switch (storageFlags) {
    case sfFile:
        // The file the export wrote, never another one that merely has the setting's name.
        if (std::remove(settingFileName(name).c_str()) != 0)
            throw ECantAccessData(sprintf("Could not locate setting '%s' in file system", name.c_str()));
        return;
    case sfRAM:
        if (settingRAMStore().erase(name) == 0)
            throw ECantAccessData(sprintf("Could not locate setting '%s' in RAM", name.c_str()));
        return;
    case sfNative:
    case sfNative | sfNativeOption:
        throw EUnsupportedParameter();
    default:
        throw EInvalidInputParameter(
            sprintf("Unsupported storage location for 'deleteSetting' operation detected: 0x%08x", storageFlags));
    }
}

std::string getSettingContentDescriptor(const std::string& name, int /*scope*/, uint32_t storageFlags)
{
    std::string descriptor;
    bool found = false;
    if (storageFlags == sfRAM) {
        const auto& store = settingRAMStore();
        const auto it = store.find(name);
        if (it == store.end())
            throw cantAccess(name);
        const size_t at = it->second.find(kDescriptorKey);
        found = at != std::string::npos && quotedTextAfter(it->second, at, descriptor);
    } else {
        std::ifstream file(settingFileName(name), std::ios::binary);
        if (!file.is_open())
            throw cantAccess(name);
        std::string line;
        while (std::getline(file, line)) {
            const size_t at = line.find(kDescriptorKey);
            if (at != std::string::npos) {
                found = quotedTextAfter(line, at, descriptor);
                break;
            }
        }
    }
    if (!found)
        throw EIncompatibleComponents(sprintf("No content descriptor detected in setting '%s'", name.c_str()));
    return descriptor;
}

std::string readSettingFromRAM(const std::string& name)
{
    const auto& store = settingRAMStore();
    const auto it = store.find(name);
    if (it == store.end())
        throw cantAccess(name);
    return it->second;
}

void writeSettingToRAM(const std::string& name, const std::string& text)
{
    auto& store = settingRAMStore();
    const auto it = store.find(name);
    if (it == store.end())
        throw cantAccess(name);
    it->second = text;
}

std::string sanitizeSettingName(const std::string& deviceText)
{
    std::string result;
    result.reserve(deviceText.size());
    for (const char c : deviceText) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' ||
                          (c == '.' && !result.empty() && result.find_first_not_of('_') != std::string::npos);
        result += keep ? c : '_';
    }
    return result.empty() ? "_" : result;
}

} // namespace zv
