#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The two register blocks of a device's defective-pixel list: one 32-bit word per entry, entry 0 first, the X
// coordinates in one block and the Y coordinates in the other. The words arrive either in host byte order or
// byte-swapped; the first two entries, also read through the selector, tell which. Pure functions on caller memory;
// every length comes from the device and is checked.
namespace zv {

constexpr size_t kDefectivePixelWordBytes = 4;

// What the byte-order detection compares: entries 0 and 1 as the selector gives them, and the first two words of
// each block as delivered (read in host order).
struct DefectivePixelOrderProbe
{
    std::array<int32_t, 2> x{};
    std::array<int32_t, 2> y{};
    std::array<uint32_t, 2> blockX{};
    std::array<uint32_t, 2> blockY{};
};

uint32_t SwapDefectivePixelWord(uint32_t word);

// The number of entries a count from the device names: count limited to 0 .. maximum (a negative maximum: 0).
uint64_t LimitDefectivePixelCount(int64_t count, int64_t maximum);

// True when the blocks are byte-swapped: the first of entries 0 and 1 that shows swapped order decides, else host
// order. An entry whose X reads the same both ways is decided by its Y alone.
bool IsDefectivePixelBlockSwapped(const DefectivePixelOrderProbe& probe);

// Word index of a block in host order; the caller makes sure the block holds it.
uint32_t DefectivePixelBlockWord(std::span<const uint8_t> block, size_t index);

// The number of whole words that both blocks hold.
size_t DefectivePixelBlockCapacity(std::span<const uint8_t> xBlock, std::span<const uint8_t> yBlock);

// Appends to x and y the pairs of the first count words (fewer when a block holds fewer), each swapped when
// isSwapped; a pair with a negative coordinate is an empty entry and is skipped.
void DecodeDefectivePixelBlocks(std::span<const uint8_t> xBlock, std::span<const uint8_t> yBlock, uint64_t count,
                                bool isSwapped, std::vector<int32_t>& x, std::vector<int32_t>& y);

// Stores the first count values into the first words of block (fewer when values or block hold fewer), each
// swapped when isSwapped; the rest of block stays as it is.
void EncodeDefectivePixelBlock(const std::vector<int32_t>& values, uint64_t count, bool isSwapped,
                               std::span<uint8_t> block);

} // namespace zv
