#pragma once

#include <cstdint>
#include <vector>

namespace zv {

// Packs lists of n-bit values into 32-bit words and back. Values lie one after another in a bit stream,
// value 0 first, each least significant bit first; bit k of the stream is bit k % 32 of word k / 32. A
// value that does not fit into the rest of a word continues in the low bits of the next word.
// Bits per value lie between 1 and 32; any other width throws std::invalid_argument.
class CBitAlign
{
public:
    CBitAlign() = default;
    virtual ~CBitAlign() = default;

    // Appends the words of the stream to words, always closing with the word in progress, so that count
    // values give count * bitsPerValue / 32 + 1 words. Bits of a value above bitsPerValue are dropped.
    void Pack(const std::vector<uint32_t>& values, uint32_t bitsPerValue, std::vector<uint32_t>& words) const;
    // Appends up to count values read from words. Stops early without error when the words run out; a
    // value that ends exactly at the end of the last word is not delivered (Pack always adds a word behind).
    void Unpack(const std::vector<uint32_t>& words, std::vector<uint32_t>& values, uint32_t bitsPerValue,
                uint32_t count) const;

    uint32_t GetWordWidth() const { return m_wordWidth; }

private:
    uint32_t m_wordWidth = 32;
};

} // namespace zv
