/*
 * Feeds the same fuzz bytes to the stream ID parser and the firmware version parser. The expected
 * stream index is worked out separately here, and the parser must either return it or refuse the
 * ID with a known text.
 */
#include "deviceTextsFuzzEntry.h"

#include "praxen/DeviceModule.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <string>

namespace zv {

namespace {

constexpr size_t kLargestDeviceTextBytes = 64 * 1024;
constexpr uint64_t kLargestIndex = 0xFFFFFFFF;

bool isStreamIDText(const std::string& message, const std::string& id)
{
    // The message names the ID as a C text, up to a NUL.
    const std::string prefix = "'" + std::string(id.c_str()) + "' is not a valid stream identifier(";
    return message == prefix + "not enough tokens)" || message == prefix + "last token must start with a digit)";
}

// The leading digits of the last non-empty piece between underscores, saturated, with overflow-checked arithmetic.
bool expectedIndex(const std::string& id, uint64_t& index)
{
    // Trailing underscores are skipped: a_12b__ gives the token 12b and the index 12. An empty
    // text or underscores alone give no token.
    const size_t end = id.find_last_not_of('_');
    if (end == std::string::npos)
        return false;
    const size_t start = id.find_last_of('_', end);
    // Without an underscore, start + 1 wraps to 0, so the count is still the whole length up to
    // end.
    const std::string token = id.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
    index = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            break;
        if (__builtin_mul_overflow(index, 10, &index) || __builtin_add_overflow(index, uint64_t(c - '0'), &index) ||
            index > kLargestIndex) {
            // 4294967296 gives 4294967295, and further digits don't matter.
            index = kLargestIndex;
            break;
        }
    }
    return !token.empty() && token[0] >= '0' && token[0] <= '9';
}

} // namespace

bool checkDeviceTextsInput(const uint8_t* pData, size_t size)
{
    // Built with a length, so NUL bytes stay in the text.
    const std::string text(reinterpret_cast<const char*>(pData), std::min(size, kLargestDeviceTextBytes));
    uint64_t expected = 0;
    const bool hasIndex = expectedIndex(text, expected);
    try {
        const uint32_t index = ParseStreamIndex(text);
        if (!hasIndex || index != expected)
            return false;
    } catch (const ETLInvalidParameter& e) {
        // A refusal is right only if no index was expected.
        if (hasIndex || !isStreamIDText(e.getErrorString(), text))
            return false;
    }
    const VersionInfo version = ExtractFirmwareVersion(text);
    // Without an "FV=" entry nothing is set.
    return text.find("FV=") != std::string::npos || version == VersionInfo();
}

} // namespace zv
