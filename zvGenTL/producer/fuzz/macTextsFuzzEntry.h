#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Reads the bytes as a MAC address text and, up to a NUL, as a serial number for TLIZV_MACFromSerial, and checks
// what came out: 12 hexadecimal digits give their value, anything else the client's refusal; a serial gives 12
// lower-case hexadecimal digits of a maker block or "Invalid serial number: <upper-case serial>". Inputs above
// 1 KiB are cut.
bool checkMACTextsInput(const uint8_t* pData, size_t size);

} // namespace zv
