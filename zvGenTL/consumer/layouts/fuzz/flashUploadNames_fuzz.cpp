#include "gentlconsumer/pelkanFlashUpload.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Source names and firmware version texts are short; longer inputs add nothing.
constexpr size_t kMaxInputBytes = 4 * 1024;

bool isSafe(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
}

// The source name is a kind or -2108, and an accepted name part holds only safe characters; the version gate is
// one of its three codes, with a message exactly when it refuses.
void checkInput(const std::string& input)
{
    const size_t separator = input.find('\0');
    const std::string name = input.substr(0, separator);
    const std::string version = separator == std::string::npos ? std::string() : input.substr(separator + 1);

    const int kind = zv::FlashFileKind(name);
    if (kind != zv::kFlashKindDescription && kind != zv::kFlashKindFpgaImage && kind != -2108)
        std::abort();
    if (kind > 0) {
        const std::string part = zv::FlashFileNamePart(name);
        if (part.empty() || !std::all_of(part.begin(), part.end(), isSafe) || zv::FlashPageCount(kind) == 0)
            std::abort();
        const int lengths = zv::CheckFlashURLLengths(part, name.size(), "cams.example");
        if (lengths != 0 && lengths != -2108)
            std::abort();
        if (lengths == 0 && zv::FlashLocalDescriptionURL(part, name.size()).size() >= zv::kFlashURLRegisterSize)
            std::abort();
    }

    std::string message;
    const int gate = zv::CheckFlashFirmwareVersion(version, message);
    if ((gate != 0 && gate != -2122 && gate != -2127) || (gate == 0) != message.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    checkInput(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
