#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Feeds a byte stream through the framing of the TCP stream and its packet path into one 64 KiB buffer, without a
// socket: the first byte picks how many bytes each read hands over (1 to 256), the rest is the stream. A lost
// framing starts a fresh connection on the bytes that follow. Every packet must lie inside the packet buffer, the
// size filled and every part inside the block's buffer, and the stream must be read to its end.
bool checkGVSPTCPStreamInput(const uint8_t* pData, size_t size);

} // namespace zv
