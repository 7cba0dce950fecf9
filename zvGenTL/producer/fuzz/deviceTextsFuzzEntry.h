#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Reads the bytes as a stream ID and as a firmware key list and checks what came out: the number after the last
// underscore (saturated) or one of the two texts that name the ID, and a version that stays unset without an "FV="
// entry. Inputs above 64 KiB are cut.
bool checkDeviceTextsInput(const uint8_t* pData, size_t size);

} // namespace zv
