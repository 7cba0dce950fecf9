#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Walks the chunks of a buffer made from the bytes: byte 0 chooses the tag byte order (bit 0 set: big endian),
// bytes 1 to 4 give the chunk payload size (little endian, any value), the rest is the buffer's memory, allocated
// to its exact size. Checks that a walk either yields records that cover the chunk payload end to end, last chunk
// first, or fails with a walk text and no records. Inputs above 64 KiB are cut.
bool checkChunkParsingInput(const uint8_t* pData, size_t size);

} // namespace zv
