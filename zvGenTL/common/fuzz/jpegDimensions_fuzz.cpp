#include "gentlcommon/jpegHelpers.h"

#include <cstdlib>

// ASan catches any read outside the input; the values found must be representable in 16 bits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    uint32_t width = 0x10000;
    uint32_t height = 0x10000;
    const int found = zv::GetJPEGDimensions(pData, size, width, height);
    if (found != 0 && (width > 0xFFFF || height > 0xFFFF))
        std::abort();
    if (found == 0 && (width != 0x10000 || height != 0x10000))
        std::abort();
    return 0;
}
