/*
 * Gives GUIDs a fixed-width hexadecimal text form and a strict ordering.
 */
#include "base/GUID.h"

#include <cstring>
#include <tuple>

#include "base/textHelpers.h"

namespace zv {

std::string guidToString(const GUID& guid)
{
    const uint8_t* d = guid.data4;
    return sprintf("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.data1, static_cast<unsigned>(guid.data2),
                   static_cast<unsigned>(guid.data3), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

bool guidLess(const GUID& a, const GUID& b)
{
    if (std::tie(a.data1, a.data2, a.data3) != std::tie(b.data1, b.data2, b.data3))
        return std::tie(a.data1, a.data2, a.data3) < std::tie(b.data1, b.data2, b.data3);
    // Reached only when the three numeric fields are equal. The bytes compare as unsigned values
    // from the first on, so 0x80 sorts after 0x7F.
    return std::memcmp(a.data4, b.data4, sizeof(a.data4)) < 0;
}

} // namespace zv
