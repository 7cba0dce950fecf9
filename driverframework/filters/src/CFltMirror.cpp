#include "driverframework/CFltMirror.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driverframework/CBuffer.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"
#include "kernelLevel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

namespace {

// One sample place of a channel inside a pixel group: byte offset, size (1, 2 or 4 bytes) and, for 4-byte words,
// the bits that belong to the channel.
struct Slot
{
    uint32_t offset;
    uint32_t size;
    uint32_t mask;
};

// A channel of a packed format: its places in each group of groupPixels pixels of groupBytes bytes.
struct PackedChannel
{
    std::vector<Slot> slots;
};

struct PackedLayout
{
    uint32_t groupPixels;
    uint32_t groupBytes;
    PackedChannel channels[3];
};

constexpr uint32_t kFullMask = 0xFFFFFFFFu;

Slot byteSlot(uint32_t offset, uint32_t size = 1)
{
    return Slot{offset, size, kFullMask};
}

// The packed description of format; false for planar formats.
bool packedLayoutOf(TImageBufferPixelFormat format, PackedLayout& layout)
{
    const auto sized = [](uint32_t size, std::initializer_list<uint32_t> offsets0,
                          std::initializer_list<uint32_t> offsets1, std::initializer_list<uint32_t> offsets2) {
        PackedLayout result{};
        const std::initializer_list<uint32_t>* lists[3] = {&offsets0, &offsets1, &offsets2};
        for (int c = 0; c < 3; ++c) {
            for (const uint32_t offset : *lists[c]) {
                result.channels[c].slots.push_back(byteSlot(offset * size, size));
            }
        }
        return result;
    };
    switch (format) {
    case ibpfMono8:
    case ibpfRaw:
        layout = sized(1, {0}, {}, {});
        break;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        layout = sized(2, {0}, {}, {});
        break;
    case ibpfMono32:
        layout = sized(4, {0}, {}, {});
        break;
    case ibpfRGB888Packed:
        layout = sized(1, {2}, {1}, {0});
        break;
    case ibpfBGR888Packed:
        layout = sized(1, {0}, {1}, {2});
        break;
    case ibpfRGBx888Packed:
        // The fourth byte moves with red.
        layout = sized(1, {2}, {1}, {0});
        layout.channels[0].slots[0].size = 2;
        break;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        layout = sized(2, {2}, {1}, {0});
        break;
    case ibpfBGR101010Packed_V2:
        layout = PackedLayout{};
        // The two unused top bits move with red.
        layout.channels[0].slots.push_back(Slot{0, 4, 0xC00003FFu});
        layout.channels[1].slots.push_back(Slot{0, 4, 0x000FFC00u});
        layout.channels[2].slots.push_back(Slot{0, 4, 0x3FF00000u});
        break;
    case ibpfYUV422Packed:
        layout = sized(1, {0, 2}, {1}, {3});
        break;
    case ibpfYUV422_UYVYPacked:
        layout = sized(1, {1, 3}, {0}, {2});
        break;
    case ibpfYUV422_10Packed:
        layout = sized(2, {0, 2}, {1}, {3});
        break;
    case ibpfYUV422_UYVY_10Packed:
        layout = sized(2, {1, 3}, {0}, {2});
        break;
    case ibpfYUV444Packed:
        layout = sized(1, {0}, {1}, {2});
        break;
    case ibpfYUV444_UYVPacked:
        layout = sized(1, {1}, {0}, {2});
        break;
    case ibpfYUV444_10Packed:
        layout = sized(2, {0}, {1}, {2});
        break;
    case ibpfYUV444_UYV_10Packed:
        layout = sized(2, {1}, {0}, {2});
        break;
    case ibpfYUV411_UYYVYY_Packed:
        layout = sized(1, {1, 2, 4, 5}, {0}, {3});
        break;
    default:
        return false;
    }
    const bool isShared = format == ibpfYUV422Packed || format == ibpfYUV422_UYVYPacked ||
                          format == ibpfYUV422_10Packed || format == ibpfYUV422_UYVY_10Packed;
    layout.groupPixels = format == ibpfYUV411_UYYVYY_Packed ? 4 : (isShared ? 2 : 1);
    layout.groupBytes = static_cast<uint32_t>(GetBytesPerPixelAccurate(format) * layout.groupPixels + 0.5);
    return true;
}

void swapSlot(uint8_t* pA, uint8_t* pB, const Slot& slot)
{
    if (slot.mask == kFullMask) {
        uint8_t temporary[4];
        std::memcpy(temporary, pA, slot.size);
        std::memcpy(pA, pB, slot.size);
        std::memcpy(pB, temporary, slot.size);
        return;
    }
    uint32_t a;
    uint32_t b;
    std::memcpy(&a, pA, 4);
    std::memcpy(&b, pB, 4);
    const uint32_t newA = (a & ~slot.mask) | (b & slot.mask);
    const uint32_t newB = (b & ~slot.mask) | (a & slot.mask);
    std::memcpy(pA, &newA, 4);
    std::memcpy(pB, &newB, 4);
}

// A channel as rows of samples: sample j of a row lies in group j / slots at slot j % slots.
struct ChannelView
{
    uint8_t* pData;
    int64_t pitch;
    int64_t samplesPerRow;
    int32_t height;
    uint32_t groupBytes;
    const std::vector<Slot>* pSlots;

    uint8_t* at(int32_t y, int64_t j) const
    {
        const auto slotCount = static_cast<int64_t>(pSlots->size());
        return pData + y * pitch + (j / slotCount) * groupBytes + (*pSlots)[static_cast<size_t>(j % slotCount)].offset;
    }
    const Slot& slotOf(int64_t j) const
    {
        return (*pSlots)[static_cast<size_t>(j % static_cast<int64_t>(pSlots->size()))];
    }
};

template <typename F> void parallelRows(int32_t rowCount, int32_t width, const F& function)
{
    ForEachParallelRow(width, rowCount, function);
}

void flipChannel(const ChannelView& view, int32_t mode)
{
    const int32_t width = static_cast<int32_t>(std::min<int64_t>(view.samplesPerRow, INT32_MAX));
    if ((mode & mmTopDown) != 0) {
        parallelRows(view.height / 2, width, [&view](int32_t y) {
            const int32_t other = view.height - 1 - y;
            for (int64_t j = 0; j < view.samplesPerRow; ++j) {
                swapSlot(view.at(y, j), view.at(other, j), view.slotOf(j));
            }
        });
    }
    if ((mode & mmLeftRight) != 0) {
        parallelRows(view.height, width, [&view](int32_t y) {
            for (int64_t j = 0; j < view.samplesPerRow / 2; ++j) {
                const int64_t other = view.samplesPerRow - 1 - j;
                swapSlot(view.at(y, j), view.at(y, other), view.slotOf(j));
            }
        });
    }
}

// Whole pixels of kBytes bytes: all channels share one mode.
template <size_t kBytes> void reversePixels(uint8_t* pRow, int64_t count)
{
    for (int64_t j = 0, k = count - 1; j < k; ++j, --k) {
        uint8_t temporary[kBytes];
        std::memcpy(temporary, pRow + j * static_cast<int64_t>(kBytes), kBytes);
        std::memcpy(pRow + j * static_cast<int64_t>(kBytes), pRow + k * static_cast<int64_t>(kBytes), kBytes);
        std::memcpy(pRow + k * static_cast<int64_t>(kBytes), temporary, kBytes);
    }
}

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The byte order that reverses the kBlock / kBytes pixels of a block of kBlock bytes.
template <int kBytes, int kBlock> struct ReversedOrder
{
    alignas(64) int8_t index[64] = {};
};

template <int kBytes, int kBlock> constexpr ReversedOrder<kBytes, kBlock> makeReversedOrder()
{
    ReversedOrder<kBytes, kBlock> order;
    constexpr int kPixels = kBlock / kBytes;
    for (int i = 0; i < kBlock; ++i) {
        order.index[i] = static_cast<int8_t>((kPixels - 1 - i / kBytes) * kBytes + i % kBytes);
    }
    return order;
}

template <int kBytes, int kBlock>
constexpr ReversedOrder<kBytes, kBlock> kReversedOrder = makeReversedOrder<kBytes, kBlock>();

// The kBlock bytes at p; blocks of 48 bytes are loaded and stored as 32 and 16 bytes, so that nothing beyond them is
// touched.
template <int kBlock> ZV_TARGET_AVX512 inline __m512i loadBlock(const uint8_t* p)
{
    if constexpr (kBlock == 64) {
        return _mm512_loadu_si512(p);
    } else {
        const __m512i low = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        return _mm512_inserti32x4(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), 2);
    }
}

template <int kBlock> ZV_TARGET_AVX512 inline void storeBlock(uint8_t* p, __m512i block)
{
    if constexpr (kBlock == 64) {
        _mm512_storeu_si512(p, block);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_castsi512_si256(block));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm512_extracti32x4_epi32(block, 2));
    }
}

// Reverses the pixels of kBytes bytes at both ends of a row a block at a time, each block's pixels reversed by one
// byte permute, while two whole blocks fit between the ends; returns how many pixels it moved at each end. The
// pixels in between keep their places.
template <int kBytes> ZV_TARGET_AVX512 int64_t reverseEndsAVX512(uint8_t* pRow, int64_t count)
{
    constexpr int kBlock = kBytes == 3 || kBytes == 6 ? 48 : 64;
    constexpr int64_t kPixels = kBlock / kBytes;
    const __m512i order = _mm512_load_si512(kReversedOrder<kBytes, kBlock>.index);
    int64_t done = 0;
    for (; count - 2 * done >= 2 * kPixels; done += kPixels) {
        uint8_t* const pFront = pRow + done * kBytes;
        uint8_t* const pBack = pRow + (count - done - kPixels) * kBytes;
        const __m512i front = loadBlock<kBlock>(pFront);
        const __m512i back = loadBlock<kBlock>(pBack);
        storeBlock<kBlock>(pFront, _mm512_permutexvar_epi8(order, back));
        storeBlock<kBlock>(pBack, _mm512_permutexvar_epi8(order, front));
    }
    return done;
}

#pragma GCC diagnostic pop

// The 32 bytes of v with their pixels of kBytes (1, 2 or 4) bytes in reverse order.
template <int kBytes> ZV_TARGET_AVX2 inline __m256i reversedAVX2(__m256i v)
{
    if constexpr (kBytes == 4) {
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    } else {
        // Each lane's pixels reversed by a byte shuffle, then the lanes swapped.
        const __m256i order = kBytes == 1
            ? _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                               5, 4, 3, 2, 1, 0)
            : _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9, 6, 7,
                               4, 5, 2, 3, 0, 1);
        return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E);
    }
}

// As reverseEndsAVX512, with blocks of 32 bytes, for pixels of 1, 2 or 4 bytes.
template <int kBytes> ZV_TARGET_AVX2 int64_t reverseEndsAVX2(uint8_t* pRow, int64_t count)
{
    constexpr int64_t kPixels = 32 / kBytes;
    int64_t done = 0;
    for (; count - 2 * done >= 2 * kPixels; done += kPixels) {
        uint8_t* const pFront = pRow + done * kBytes;
        uint8_t* const pBack = pRow + (count - done - kPixels) * kBytes;
        const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pFront));
        const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pBack));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pFront), reversedAVX2<kBytes>(back));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pBack), reversedAVX2<kBytes>(front));
    }
    return done;
}

// The byte orders of reverseEndsOdd: the pixels of a block of kPixels pixels of kBytes bytes in reverse order, from the
// block at the end of a 16-byte register (the back one) to its start (front), and from its start to its end.
template <int kBytes> struct OddReversedOrder
{
    static constexpr int kPixels = 16 / kBytes;
    static constexpr int kSpare = 16 - kPixels * kBytes;
    alignas(16) int8_t toFront[16] = {};
    alignas(16) int8_t toBack[16] = {};
    // The bytes that keep what the register held.
    alignas(16) int8_t keepFront[16] = {};
    alignas(16) int8_t keepBack[16] = {};
};

template <int kBytes> constexpr OddReversedOrder<kBytes> makeOddReversedOrder()
{
    using Order = OddReversedOrder<kBytes>;
    Order order;
    for (int i = 0; i < 16; ++i) {
        const int front = i;
        const int back = i - Order::kSpare;
        const bool isFrontPixel = front < Order::kPixels * kBytes;
        const bool isBackPixel = back >= 0;
        order.toFront[i] = static_cast<int8_t>(
            isFrontPixel ? Order::kSpare + (Order::kPixels - 1 - front / kBytes) * kBytes + front % kBytes : 0);
        order.keepFront[i] = static_cast<int8_t>(isFrontPixel ? 0 : -1);
        order.toBack[i] =
            static_cast<int8_t>(isBackPixel ? (Order::kPixels - 1 - back / kBytes) * kBytes + back % kBytes : 0);
        order.keepBack[i] = static_cast<int8_t>(isBackPixel ? 0 : -1);
    }
    return order;
}

template <int kBytes> constexpr OddReversedOrder<kBytes> kOddReversedOrder = makeOddReversedOrder<kBytes>();

// As reverseEndsAVX2 for pixels of 3 or 6 bytes, which do not tile a register: the 16 / kBytes pixels of a block in
// a 16-byte register, the front block at the register's start, the back one at its end. The spare bytes of each
// register lie between the ends, not yet moved, and are stored as they were loaded; the loop leaves enough pixels
// between the ends that those of the two registers never meet.
template <int kBytes> ZV_TARGET_AVX2 int64_t reverseEndsOdd(uint8_t* pRow, int64_t count)
{
    using Order = OddReversedOrder<kBytes>;
    constexpr int64_t kPixels = Order::kPixels;
    constexpr int64_t kSpare = Order::kSpare;
    const OddReversedOrder<kBytes>& order = kOddReversedOrder<kBytes>;
    const __m128i toFront = _mm_load_si128(reinterpret_cast<const __m128i*>(order.toFront));
    const __m128i toBack = _mm_load_si128(reinterpret_cast<const __m128i*>(order.toBack));
    const __m128i keepFront = _mm_load_si128(reinterpret_cast<const __m128i*>(order.keepFront));
    const __m128i keepBack = _mm_load_si128(reinterpret_cast<const __m128i*>(order.keepBack));
    int64_t done = 0;
    for (; (count - 2 * done - 2 * kPixels) * kBytes >= 2 * kSpare; done += kPixels) {
        uint8_t* const pFront = pRow + done * kBytes;
        uint8_t* const pBack = pRow + (count - done - kPixels) * kBytes - kSpare;
        const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFront));
        const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBack));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pFront),
                         _mm_blendv_epi8(_mm_shuffle_epi8(back, toFront), front, keepFront));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pBack),
                         _mm_blendv_epi8(_mm_shuffle_epi8(front, toBack), back, keepBack));
    }
    return done;
}

int64_t reverseEnds(uint8_t* pRow, int64_t count, uint32_t bytesPerPixel)
{
    const KernelLevel level = GetKernelLevel();
    if (level == KernelLevel::AVX2) {
        switch (bytesPerPixel) {
        case 1:
            return reverseEndsAVX2<1>(pRow, count);
        case 2:
            return reverseEndsAVX2<2>(pRow, count);
        case 4:
            return reverseEndsAVX2<4>(pRow, count);
        case 3:
            return reverseEndsOdd<3>(pRow, count);
        default:
            return reverseEndsOdd<6>(pRow, count);
        }
    }
    if (level != KernelLevel::AVX512) {
        return 0;
    }
    switch (bytesPerPixel) {
    case 1:
        return reverseEndsAVX512<1>(pRow, count);
    case 2:
        return reverseEndsAVX512<2>(pRow, count);
    case 3:
        return reverseEndsAVX512<3>(pRow, count);
    case 4:
        return reverseEndsAVX512<4>(pRow, count);
    default:
        return reverseEndsAVX512<6>(pRow, count);
    }
}
#else
int64_t reverseEnds(uint8_t*, int64_t, uint32_t)
{
    return 0;
}
#endif

void reverseRow(uint8_t* pRow, int64_t count, uint32_t bytesPerPixel)
{
    // The ends first, then the pixels between them.
    const int64_t done = reverseEnds(pRow, count, bytesPerPixel);
    pRow += done * bytesPerPixel;
    count -= 2 * done;
    switch (bytesPerPixel) {
    case 1:
        std::reverse(pRow, pRow + count);
        break;
    case 2:
        if (reinterpret_cast<uintptr_t>(pRow) % alignof(uint16_t) == 0) {
            auto* const pSamples = reinterpret_cast<uint16_t*>(pRow);
            std::reverse(pSamples, pSamples + count);
        } else {
            reversePixels<2>(pRow, count);
        }
        break;
    case 3:
        reversePixels<3>(pRow, count);
        break;
    case 4:
        if (reinterpret_cast<uintptr_t>(pRow) % alignof(uint32_t) == 0) {
            auto* const pWords = reinterpret_cast<uint32_t*>(pRow);
            std::reverse(pWords, pWords + count);
        } else {
            reversePixels<4>(pRow, count);
        }
        break;
    default:
        reversePixels<6>(pRow, count);
        break;
    }
}

// Rows of rowBytes bytes, pixels of bytesPerPixel bytes.
void flipWhole(uint8_t* pData, int64_t pitch, int32_t width, int32_t height, uint32_t bytesPerPixel, int32_t mode)
{
    const int64_t rowBytes = static_cast<int64_t>(width) * bytesPerPixel;
    if (mode == (mmTopDown | mmLeftRight)) {
        // Both ways in one pass over each pair of rows: swapped, then each reversed while it is in the caches.
        parallelRows((height + 1) / 2, width, [&](int32_t y) {
            uint8_t* const pRow = pData + y * pitch;
            uint8_t* const pOther = pData + (height - 1 - y) * pitch;
            if (pOther != pRow) {
                std::swap_ranges(pRow, pRow + rowBytes, pOther);
                reverseRow(pOther, width, bytesPerPixel);
            }
            reverseRow(pRow, width, bytesPerPixel);
        });
        return;
    }
    if ((mode & mmTopDown) != 0) {
        parallelRows(height / 2, width, [&](int32_t y) {
            std::swap_ranges(pData + y * pitch, pData + y * pitch + rowBytes, pData + (height - 1 - y) * pitch);
        });
    }
    if ((mode & mmLeftRight) != 0) {
        parallelRows(height, width, [&](int32_t y) { reverseRow(pData + y * pitch, width, bytesPerPixel); });
    }
}

int32_t flippedParity(int32_t parity, int32_t mode, uint32_t width, uint32_t height)
{
    if ((mode & mmLeftRight) != 0 && width % 2 == 0) {
        constexpr int32_t kHorizontal[4] = {bmpRG, bmpGR, bmpGB, bmpBG};
        parity = kHorizontal[parity];
    }
    if ((mode & mmTopDown) != 0 && height % 2 == 0) {
        constexpr int32_t kVertical[4] = {bmpBG, bmpGB, bmpGR, bmpRG};
        parity = kVertical[parity];
    }
    return parity;
}

} // namespace

CFltMirror::CFltMirror(CImageLayout2D* /*pStageLayout*/) : CFltBase("Mirror", false)
{
    for (int32_t format = ibpfMono8; format <= ibpfRGB888Planar; ++format) {
        if (format != 19 && format != ibpfMono12Packed_V1 && format != ibpfMono12Packed_V2) {
            AddSupportedInputFormat(static_cast<TImageBufferPixelFormat>(format));
        }
    }
}

void CFltMirror::SetChannelModes(int32_t mode0, int32_t mode1, int32_t mode2)
{
    m_modes = {mode0, mode1, mode2};
}

bool CFltMirror::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    PackedLayout layout{};
    return packedLayoutOf(input.GetPixelFormat(), layout) && input.GetWidth() % layout.groupPixels != 0;
}

CImageLayout2D* CFltMirror::DoExecute(CDriver* /*pDriver*/, CProcHead* /*pRequest*/, CImageLayout2D* pInput)
{
    SetCurrentOutputLayout(pInput);
    uint8_t* const pData = requireImageData("CFltMirror::DoExecute", *pInput);
    const TImageBufferPixelFormat format = pInput->GetPixelFormat();
    const auto width = static_cast<int32_t>(pInput->GetWidth());
    const auto height = static_cast<int32_t>(pInput->GetHeight());
    PackedLayout layout{};
    if (!packedLayoutOf(format, layout)) {
        // Planar: plane k is channel k; a fourth plane moves with channel 0.
        for (int plane = 0; plane < pInput->GetChannelCount(); ++plane) {
            const int32_t mode = m_modes[static_cast<size_t>(plane < 3 ? plane : 0)];
            const int32_t planeWidth = format == ibpfYUV422Planar && plane > 0 ? width / 2 : width;
            flipWhole(pData + pInput->GetChannelOffset(plane), pInput->GetLinePitch(plane), planeWidth, height, 1,
                      mode);
        }
        return pInput;
    }
    const int64_t pitch = pInput->GetLinePitch(0);
    uint8_t* const pImage = pData + pInput->GetChannelOffset(0);
    const int channelCount = pInput->GetChannelCount();
    const bool isOneMode = channelCount == 1 || (m_modes[0] == m_modes[1] && m_modes[1] == m_modes[2]);
    if (isOneMode && layout.groupPixels == 1) {
        flipWhole(pImage, pitch, width, height, layout.groupBytes, m_modes[0]);
    } else {
        const int64_t groups = width / static_cast<int32_t>(layout.groupPixels);
        for (int channel = 0; channel < std::min(channelCount, 3); ++channel) {
            const PackedChannel& packed = layout.channels[channel];
            if (packed.slots.empty()) {
                continue;
            }
            const ChannelView view{
                pImage,       pitch, groups * static_cast<int64_t>(packed.slots.size()), height, layout.groupBytes,
                &packed.slots};
            flipChannel(view, m_modes[static_cast<size_t>(channel)]);
        }
    }
    int32_t parity = -1;
    if (channelCount == 1 && hasBayerParity(*pInput, parity)) {
        pInput->SetAttribute(ilaBayerMosaicParity,
                             flippedParity(parity, m_modes[0], pInput->GetWidth(), pInput->GetHeight()));
    }
    return pInput;
}

} // namespace zv
