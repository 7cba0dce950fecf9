#include "driverframework/CBitAlign.h"

#include <stdexcept>
#include <string>

namespace zv {

namespace {

constexpr uint32_t kWordBits = 32;

// Shifts are done in 64 bits: a 32-bit value may move by 32 places.
uint64_t lowMask(uint32_t bits)
{
    return (uint64_t{1} << bits) - 1;
}

void checkBitsPerValue(const char* function, uint32_t bitsPerValue)
{
    if (bitsPerValue < 1 || bitsPerValue > kWordBits)
        throw std::invalid_argument(std::string(function) + ": bits per value must lie between 1 and 32, not " +
                                    std::to_string(bitsPerValue));
}

} // namespace

void CBitAlign::Pack(const std::vector<uint32_t>& values, uint32_t bitsPerValue, std::vector<uint32_t>& words) const
{
    checkBitsPerValue("Pack", bitsPerValue);
    uint64_t word = 0;
    uint32_t freeBits = kWordBits;
    for (const uint32_t rawValue : values) {
        const uint64_t value = rawValue & lowMask(bitsPerValue);
        word |= value << (kWordBits - freeBits);
        if (freeBits > bitsPerValue) {
            freeBits -= bitsPerValue;
            continue;
        }
        words.push_back(static_cast<uint32_t>(word));
        const uint32_t carriedBits = bitsPerValue - freeBits;
        word = value >> freeBits;
        freeBits = kWordBits - carriedBits;
    }
    words.push_back(static_cast<uint32_t>(word));
}

void CBitAlign::Unpack(const std::vector<uint32_t>& words, std::vector<uint32_t>& values, uint32_t bitsPerValue,
                       uint32_t count) const
{
    checkBitsPerValue("Unpack", bitsPerValue);
    size_t index = 0;
    uint32_t unreadBits = kWordBits;
    for (uint32_t i = 0; i < count; ++i) {
        if (index >= words.size())
            return;
        const uint64_t taken = static_cast<uint64_t>(words[index]) >> (kWordBits - unreadBits);
        if (unreadBits > bitsPerValue) {
            values.push_back(static_cast<uint32_t>(taken & lowMask(bitsPerValue)));
            unreadBits -= bitsPerValue;
            continue;
        }
        if (++index >= words.size())
            return;
        const uint32_t missingBits = bitsPerValue - unreadBits;
        const uint64_t high = (words[index] & lowMask(missingBits)) << unreadBits;
        values.push_back(static_cast<uint32_t>(taken | high));
        unreadBits = kWordBits - missingBits;
    }
}

} // namespace zv
