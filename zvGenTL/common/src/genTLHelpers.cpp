/*
 * Supports functions that answer queries into caller-supplied buffers: checks that throw on null
 * pointers, bounded copying and formatting, and lookups of the producer search path and of
 * transport layer type names. A query can take two steps: CopyStringToUserBuffer with a null
 * buffer reports the size needed, and a second call with a buffer that large copies the text.
 * StringCopySafe truncates instead of throwing, and builds on FormatIntoBuffer.
 */
#include "gentlcommon/genTLHelpers.h"

#include "base/Exceptions.h"
#include "base/environmentHelpers.h"
#include "base/textHelpers.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace zv {

void ThrowTransportLayerException(const std::string& message, int32_t code)
{
    throwTransportLayerError(code, message);
}

void CopyStringToUserBuffer(const std::string& text, char* pBuffer, size_t* piSize)
{
    if (piSize == nullptr)
        throw ETLInvalidParameter("Invalid destination buffer size pointer");
    // The count includes the terminator: "abc" needs 4 bytes.
    const size_t needed = text.size() + 1;
    if (pBuffer != nullptr) {
        // Throws before anything is written, so *piSize still holds the caller's size.
        if (needed > *piSize)
            throw ETLBufferTooSmall(zv::sprintf("Buffer too small. Got %zu while %zu where needed", *piSize, needed));
        std::memcpy(pBuffer, text.c_str(), needed);
    }
    *piSize = needed;
}

void CheckInfoQueryPointers(const INFO_DATATYPE* piType, const size_t* piSize)
{
    if (piType == nullptr)
        throw ETLInvalidParameter("The data type pointer(piType) is invalid");
    if (piSize == nullptr)
        throw ETLInvalidParameter("The pointer to receive the size(piSize) is invalid");
}

void CheckBufferPointer(const void* pBuffer)
{
    if (pBuffer == nullptr)
        throw ETLInvalidParameter("Invalid pBuf parameter(NULL)");
}

// Returns what vsnprintf returns: the length the whole text would have, which may exceed the
// buffer, or a negative value on an encoding error.
int FormatIntoBuffer(char* pBuffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(pBuffer, size, format, args);
    va_end(args);
    return length;
}

int StringCopySafe(char* pBuffer, size_t size, const char* pSource)
{
    const char* source = pSource != nullptr ? pSource : "";
    // With size 0 the buffer is not touched, since size - 1 below would wrap; the source length is
    // still returned.
    if (size == 0)
        return static_cast<int>(std::strlen(source));
    std::memset(pBuffer, 0, size);
    const int length = FormatIntoBuffer(pBuffer, size, "%s", source);
    pBuffer[size - 1] = '\0';
    // A result of size or more means truncation: "abcdef" into 4 bytes leaves "abc" and returns 6.
    return length;
}

size_t GetGenTLProducerSearchPath(std::vector<std::string>& paths)
{
    std::string value;
    GetEnvironmentVariable("GENICAM_GENTL64_PATH", &value);
    return splitString(value, ":", paths);
}

uint32_t TLTypeFromString(const std::string& tlType)
{
    static constexpr std::array<std::pair<std::string_view, uint32_t>, 11> kTypes{{{"Mixed", 0},
                                                                                   {"Custom", 1},
                                                                                   {"GEV", 2},
                                                                                   {"CL", 3},
                                                                                   {"IIDC", 4},
                                                                                   {"UVC", 5},
                                                                                   {"CXP", 6},
                                                                                   {"CLHS", 7},
                                                                                   {"U3V", 8},
                                                                                   {"Ethernet", 9},
                                                                                   {"PCI", 10}}};
    for (const auto& [name, value] : kTypes) {
        if (tlType == name)
            return value;
    }
    // 0 already stands for Mixed, so a failed match, including one that differs only in letter
    // case, needs a value outside 0 to 10.
    return 0xFFFFFFFFu;
}

} // namespace zv
