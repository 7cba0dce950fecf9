#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Reads the bytes as an ignored-interfaces file and checks what came out: entries only whose key and flag are not
// empty, hold no '=', CR or LF and no blank at either end, and that read back unchanged from the file the
// producer writes for them. Inputs above 64 KiB are cut.
bool checkIgnoredInterfacesInput(const uint8_t* pData, size_t size);

} // namespace zv
