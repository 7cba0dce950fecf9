/*
 * Packs a list of strings into one block of bytes, with a NUL after each string and one more at
 * the end: "ab" and "c" need 3 + 2 + 1 = 6 bytes.
 */
#include "praxen/stringListHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <cstring>

namespace {

size_t stringListBytes(const std::vector<std::string>& list)
{
    size_t needed = 1;
    for (const std::string& text : list)
        needed += text.size() + 1;
    return needed;
}

} // namespace

namespace zv {

void CopyStringListToUserBuffer(char* pBuffer, size_t* piSize, const std::vector<std::string>& list)
{
    if (piSize == nullptr)
        throw ETLInvalidParameter("Invalid destination buffer size pointer");
    const size_t needed = stringListBytes(list);
    // A null buffer is a pure size query: nothing is copied and only *piSize is set.
    if (pBuffer != nullptr) {
        if (needed > *piSize)
            throw ETLBufferTooSmall(zv::sprintf("Buffer too small. Got %zu while %zu where needed", *piSize, needed));
        // Zeroing the whole buffer supplies the terminators, so the loop copies text only and
        // steps over one byte after each string.
        std::memset(pBuffer, 0, *piSize);
        char* pNext = pBuffer;
        for (const std::string& text : list) {
            std::memcpy(pNext, text.data(), text.size());
            pNext += text.size() + 1;
        }
    }
    *piSize = needed;
}

} // namespace zv

std::string BuildStringList(const std::vector<std::string>& list)
{
    // An empty list gives an empty string here, while CopyStringListToUserBuffer reports 1 byte
    // for it.
    if (list.empty())
        return {};
    std::string bytes(stringListBytes(list), '\0');
    size_t size = bytes.size();
    zv::CopyStringListToUserBuffer(bytes.data(), &size, list);
    return bytes;
}
