/*
 * Cuts one input into a fixed header and two byte blocks and sends them through the library's
 * count limit, byte-order check, decoder and encoder. The stages depend on each other: the limited
 * count and the detected order steer the decoding, and the decoded pairs are encoded and decoded
 * once more for comparison. A broken expectation aborts the process, which is how the fuzzer
 * notices it.
 */
#include "defectivePixelBlocksFuzzEntry.h"

#include "gentlconsumer/defectivePixelBlocks.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Blocks of a list of a few thousand entries.
constexpr size_t kMaxDefectivePixelBlocksInputBytes = 64 * 1024;
// 34 bytes, the sum of the take calls in the entry function; both must change together, because
// take checks no bounds.
constexpr size_t kHeaderBytes = 8 + 8 + 4 * 4 + 2;

template <class T> T take(const uint8_t*& pData)
{
    T value{};
    std::memcpy(&value, pData, sizeof(T));
    pData += sizeof(T);
    return value;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int defectivePixelBlocksFuzzEntry(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes || size > kMaxDefectivePixelBlocksInputBytes)
        return 0;
    const uint8_t* pData = data;
    const int64_t count = take<int64_t>(pData);
    const int64_t maximum = take<int64_t>(pData);
    zv::DefectivePixelOrderProbe probe;
    probe.x[0] = take<int32_t>(pData);
    probe.y[0] = take<int32_t>(pData);
    probe.x[1] = take<int32_t>(pData);
    probe.y[1] = take<int32_t>(pData);
    const uint16_t share = take<uint16_t>(pData);
    const size_t rest = size - kHeaderBytes;
    // The + 1 lets X get the whole rest and avoids a modulo by zero when nothing follows the
    // header. With rest 10 and share 25, X gets 25 % 11 = 3 bytes and Y the other 7.
    const size_t xBytes = share % (rest + 1);
    // Copies of their own, so that the sanitizer sees any read past either block.
    const std::vector<uint8_t> xBlock(pData, pData + xBytes);
    const std::vector<uint8_t> yBlock(pData + xBytes, data + size);

    const uint64_t n = zv::LimitDefectivePixelCount(count, maximum);
    // A negative maximum demands a result of 0, while a negative count sets no bound here.
    require(n <= static_cast<uint64_t>(maximum < 0 ? 0 : maximum) && (count < 0 || n <= static_cast<uint64_t>(count)));
    const size_t capacity = zv::DefectivePixelBlockCapacity(xBlock, yBlock);
    bool isSwapped = false;
    // The probe needs words 0 and 1 of both blocks.
    if (capacity >= 2) {
        probe.blockX = {zv::DefectivePixelBlockWord(xBlock, 0), zv::DefectivePixelBlockWord(xBlock, 1)};
        probe.blockY = {zv::DefectivePixelBlockWord(yBlock, 0), zv::DefectivePixelBlockWord(yBlock, 1)};
        isSwapped = zv::IsDefectivePixelBlockSwapped(probe);
    }

    std::vector<int32_t> x;
    std::vector<int32_t> y;
    zv::DecodeDefectivePixelBlocks(xBlock, yBlock, n, isSwapped, x, y);
    require(x.size() == y.size() && x.size() <= capacity && x.size() <= n);
    for (size_t i = 0; i < x.size(); ++i)
        require(x[i] >= 0 && y[i] >= 0);

    // The pairs written back in the same order decode to themselves.
    std::vector<uint8_t> xCopy(x.size() * zv::kDefectivePixelWordBytes);
    std::vector<uint8_t> yCopy(y.size() * zv::kDefectivePixelWordBytes);
    zv::EncodeDefectivePixelBlock(x, n, isSwapped, xCopy);
    zv::EncodeDefectivePixelBlock(y, n, isSwapped, yCopy);
    std::vector<int32_t> xAgain;
    std::vector<int32_t> yAgain;
    zv::DecodeDefectivePixelBlocks(xCopy, yCopy, x.size(), isSwapped, xAgain, yAgain);
    require(xAgain == x && yAgain == y);
    return 0;
}
