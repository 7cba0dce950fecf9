#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Feeds one received datagram or block to what the transport makes of it, chosen by the first byte modulo 4, each
// from an exactly sized copy: 0 a discovery answer (then the port it came from, big endian, then the datagram), whose
// record must give texts within their fields, the device ID made of them and announced destinations at its own
// address only; 1 a READREG acknowledge (then the register count asked for, the size of the values buffer, big
// endian, then the datagram), which must fill no more than the values it holds and fail when its status is 0 and
// it holds fewer than asked for; 2 a message-channel event datum (then the buffer size, then the datum) for every
// event data info command, which must write no more than it reports and refuse data below 16 bytes; 3 description
// URL blocks (then a flag byte, bit 0 a manifest entry's first word, big endian, then up to two 512-byte blocks),
// whose records must carry texts of the blocks only, within a block. Datagrams above one GVCP packet are cut.
bool checkGEVAnswerInput(const uint8_t* pData, size_t size);

} // namespace zv
