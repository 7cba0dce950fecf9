#pragma once

#include <cstdint>
#include <string>

namespace zv {

struct GUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// The 36-character upper-case form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (data4 bytes in order).
std::string guidToString(const GUID& guid);
// Orders by data1, data2, data3, then the data4 bytes in order, all unsigned.
bool guidLess(const GUID& a, const GUID& b);

} // namespace zv
