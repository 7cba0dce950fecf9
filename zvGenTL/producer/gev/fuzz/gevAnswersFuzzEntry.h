#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Feeds one received datagram to what the transport makes of it, chosen by the first byte modulo 2, each from an
// exactly sized copy: 0 a discovery answer (then the port it came from, big endian, then the datagram), whose
// record must give texts within their fields, the device ID made of them and announced destinations at its own
// address only; 1 a READREG acknowledge (then the register count asked for, the size of the values buffer, big
// endian, then the datagram), which must fill no more than the values it holds and fail when its status is 0 and
// it holds fewer than asked for. Datagrams above one GVCP packet are cut.
bool checkGEVAnswerInput(const uint8_t* pData, size_t size);

} // namespace zv
