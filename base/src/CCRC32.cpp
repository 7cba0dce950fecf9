#include "base/CCRC32.h"

namespace zv {

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;
constexpr uint32_t kInitialRegister = 0xFFFFFFFFu;

} // namespace

CCRC32::CCRC32()
{
    for (uint32_t n = 0; n < m_table.size(); ++n) {
        uint32_t value = n;
        for (int round = 0; round < 8; ++round)
            value = (value & 1u) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
        m_table[n] = value;
    }
}

int CCRC32::calculate(const uint8_t* data, uint32_t length, uint32_t* crc) const
{
    if (crc == nullptr)
        return 1;
    *crc = kInitialRegister;
    if (data == nullptr)
        return 1;
    uint32_t reg = kInitialRegister;
    for (uint32_t i = 0; i < length; ++i)
        reg = m_table[(reg ^ data[i]) & 0xFFu] ^ (reg >> 8);
    *crc = ~reg;
    return 0;
}

} // namespace zv
