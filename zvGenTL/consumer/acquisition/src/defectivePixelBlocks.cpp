// Byte-order detection and decoding of a device's two defective-pixel register blocks.
#include "gentlconsumer/defectivePixelBlocks.h"

#include <algorithm>
#include <cstring>

namespace zv {

// Turns two parallel register blocks, one of X and one of Y words, into coordinate lists and back.
// The first two entries are compared with known reference values to decide whether words need a
// byte swap, and the decoder and encoder then take that answer as a flag. Both limit the word
// count by the block sizes, so too large a count shortens the work instead of running past a
// block.
uint32_t SwapDefectivePixelWord(uint32_t word)
{
    return __builtin_bswap32(word);
}

// The inner max raises a negative maximum to 0, because std::clamp is undefined when its lower
// bound exceeds the upper. A count of 7 with maximum 5 gives 5, and -3 gives 0.
uint64_t LimitDefectivePixelCount(int64_t count, int64_t maximum)
{
    return static_cast<uint64_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(maximum, 0)));
}

// False also covers entries that fit neither order. Reference (1, 2) found as 0x01000000 and
// 0x02000000 means swapped.
bool IsDefectivePixelBlockSwapped(const DefectivePixelOrderProbe& probe)
{
    for (size_t k = 0; k < 2; ++k) {
        const uint32_t referenceX = static_cast<uint32_t>(probe.x[k]);
        const uint32_t referenceY = static_cast<uint32_t>(probe.y[k]);
        const uint32_t blockX = probe.blockX[k];
        const uint32_t blockY = probe.blockY[k];
        if (blockX == referenceX) {
            // An X that reads the same both ways cannot tell the order; a Y that matches only swapped does.
            if (blockY != referenceY && SwapDefectivePixelWord(blockX) == blockX &&
                blockY == SwapDefectivePixelWord(referenceY))
                return true;
        } else if (blockX == SwapDefectivePixelWord(referenceX)) {
            // A swapped X alone is no proof; the Y of the same entry has to agree.
            if (blockY == SwapDefectivePixelWord(referenceY))
                return true;
        }
    }
    return false;
}

// The index must lie below the block's capacity, as subspan does not check it.
uint32_t DefectivePixelBlockWord(std::span<const uint8_t> block, size_t index)
{
    uint32_t word = 0;
    // Copied bytewise because the block need not be aligned for a 32-bit read.
    std::memcpy(&word, block.subspan(index * kDefectivePixelWordBytes, kDefectivePixelWordBytes).data(),
                kDefectivePixelWordBytes);
    return word;
}

size_t DefectivePixelBlockCapacity(std::span<const uint8_t> xBlock, std::span<const uint8_t> yBlock)
{
    return std::min(xBlock.size(), yBlock.size()) / kDefectivePixelWordBytes;
}

// Appends without clearing x and y.
void DecodeDefectivePixelBlocks(std::span<const uint8_t> xBlock, std::span<const uint8_t> yBlock, uint64_t count,
                                bool isSwapped, std::vector<int32_t>& x, std::vector<int32_t>& y)
{
    const size_t words = static_cast<size_t>(std::min<uint64_t>(count, DefectivePixelBlockCapacity(xBlock, yBlock)));
    for (size_t i = 0; i < words; ++i) {
        uint32_t wordX = DefectivePixelBlockWord(xBlock, i);
        uint32_t wordY = DefectivePixelBlockWord(yBlock, i);
        if (isSwapped) {
            wordX = SwapDefectivePixelWord(wordX);
            wordY = SwapDefectivePixelWord(wordY);
        }
        const int32_t valueX = static_cast<int32_t>(wordX);
        const int32_t valueY = static_cast<int32_t>(wordY);
        // A word of 0xFFFFFFFF becomes -1 and drops the whole pair, so x and y stay in step but
        // may end up shorter than count.
        if (valueX >= 0 && valueY >= 0) {
            x.push_back(valueX);
            y.push_back(valueY);
        }
    }
}

void EncodeDefectivePixelBlock(const std::vector<int32_t>& values, uint64_t count, bool isSwapped,
                               std::span<uint8_t> block)
{
    // Bytes behind the last encoded word keep their old content.
    const size_t words =
        static_cast<size_t>(std::min<uint64_t>({count, values.size(), block.size() / kDefectivePixelWordBytes}));
    for (size_t i = 0; i < words; ++i) {
        uint32_t word = static_cast<uint32_t>(values[i]);
        if (isSwapped)
            word = SwapDefectivePixelWord(word);
        std::memcpy(block.subspan(i * kDefectivePixelWordBytes, kDefectivePixelWordBytes).data(), &word,
                    kDefectivePixelWordBytes);
    }
}

} // namespace zv
