#include "gentlconsumer/firmwareHashText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The first byte is the device hash length, the bytes after it the hash, the rest the archive's text; each part is
// copied so that a read past it is caught.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t hashLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::vector<uint8_t> hash(data + 1, data + 1 + hashLength);
    const std::vector<char> text(data + 1 + hashLength, data + size);
    std::string failure;
    const int result = zv::CompareFirmwareHash(hash.empty() ? nullptr : hash.data(), hash.size(),
                                               text.empty() ? nullptr : text.data(), text.size(), failure);
    if (result < 0 || result > 2 || failure.empty() != (result == 0))
        std::abort();
    return 0;
}
