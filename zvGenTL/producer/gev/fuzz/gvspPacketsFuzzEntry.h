#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Feeds datagrams, each a 16-bit big-endian length and its bytes (cut at the input's end), through the packet path
// of the UDP stream into one 64 KiB buffer, without a socket: header, block assignment (a leader of another block
// starts it anew), leader, trailer, parts and payload. Every part must end inside the buffer, the size filled must
// stay within it, and the buffer's information, parts and chunks are read whole after each datagram.
bool checkGVSPPacketsInput(const uint8_t* pData, size_t size);

} // namespace zv
