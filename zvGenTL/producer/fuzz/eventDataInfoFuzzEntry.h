#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Reads the bytes as one EventGetDataInfo call: byte 0 picks the handle (error, new buffer, remote device of a
// fake GigE Vision event object, or the byte as the handle's type), byte 1 the command, byte 2 the output size
// (bit 7: no output buffer), the rest is the event data, held in memory of exactly its size. True when the call
// gave one of the codes of its failures or success, and a success wrote a size. Inputs above 4 KiB are cut.
bool checkEventDataInfoInput(const uint8_t* pData, size_t size);

} // namespace zv
