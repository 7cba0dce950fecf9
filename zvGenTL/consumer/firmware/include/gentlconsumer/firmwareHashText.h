#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// Compares a device's hash bytes with the hexadecimal text of an archive (two digits per byte, either case): 0 when
// they match, 1 for a length mismatch, 2 for a differing byte (a pair that is no hexadecimal number differs from
// every byte), with failure holding the status text of the last two. Reads only deviceLength and expectedLength
// bytes.
int CompareFirmwareHash(const uint8_t* pDeviceHash, size_t deviceLength, const char* pExpected, size_t expectedLength,
                        std::string& failure);

} // namespace zv
