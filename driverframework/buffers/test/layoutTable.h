#pragma once

#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/pixelFormats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// The layouts that the filter and conversion tests lay every image out in, and the image's rows independent of its
// layout: a result on any layout must equal the result on the default layout.
namespace zv::test {

// The byte the layouts' padding and gaps are filled with.
constexpr uint8_t kPaddingFill = 0xE7;

enum class TLayoutKind
{
    Default,
    // Every line pitch 16 bytes beyond its default.
    PaddedLines,
    OddPitch,
    // Even but no multiple of 4: 32-bit words of the rows after the first start at 2 mod 4.
    PitchNotMultipleOf4,
    // On padded lines, the planes of a planar format in reverse order, each behind a gap of an odd byte count; the
    // image of any other format behind such a gap.
    PlaneOffsets
};

struct LayoutKindCase
{
    const char* name;
    TLayoutKind kind;
};

inline const std::vector<LayoutKindCase>& layoutKinds()
{
    static const std::vector<LayoutKindCase> kKinds = {{"Default", TLayoutKind::Default},
                                                       {"PaddedLines", TLayoutKind::PaddedLines},
                                                       {"OddPitch", TLayoutKind::OddPitch},
                                                       {"PitchNotMultipleOf4", TLayoutKind::PitchNotMultipleOf4},
                                                       {"PlaneOffsets", TLayoutKind::PlaneOffsets}};
    return kKinds;
}

// The 12-bit packed formats are one continuous stream that no line pitch cuts.
inline bool isStreamFormat(TImageBufferPixelFormat format)
{
    return format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2;
}

inline bool hasPlanes(const CImageLayout2D& layout)
{
    return layout.GetChannelEntryCount() > 1 && IsPlanarFormat(layout.GetPixelFormat());
}

// Whether kind lays out an image of format differently from the default.
inline bool changesLayout(TLayoutKind kind, TImageBufferPixelFormat format)
{
    return kind != TLayoutKind::Default && !isStreamFormat(format);
}

inline uint32_t pitchFor(TLayoutKind kind, uint32_t defaultPitch)
{
    switch (kind) {
    case TLayoutKind::PaddedLines:
    case TLayoutKind::PlaneOffsets:
        return defaultPitch + 16;
    case TLayoutKind::OddPitch:
        return defaultPitch % 2 == 0 ? defaultPitch + 5 : defaultPitch + 4;
    case TLayoutKind::PitchNotMultipleOf4: {
        uint32_t pitch = defaultPitch + 1;
        while (pitch % 4 != 2) {
            ++pitch;
        }
        return pitch;
    }
    default:
        return defaultPitch;
    }
}

// The gap before a plane moved by PlaneOffsets.
constexpr uint32_t kGapBytes = 3;

// Bytes of the pixels of a row of channel entry c.
inline uint32_t rowBytesOf(const CImageLayout2D& layout, int c)
{
    return GetDefaultLinePitch(layout.GetPixelFormat(), layout.GetWidth(), c);
}

// Moves the entries of a layout that has its default entries and a buffer as kind says, grows the image size and the
// buffer to hold them and presets every byte to fill.
inline void layOut(CImageLayout2D& layout, TLayoutKind kind, uint8_t fill)
{
    uint8_t* const pData = layout.GetBuffer()->GetBufferPointer();
    if (!changesLayout(kind, layout.GetPixelFormat())) {
        std::memset(pData, fill, static_cast<size_t>(layout.GetImageSize()));
        return;
    }
    const int entries = layout.GetChannelEntryCount();
    const uint64_t height = layout.GetHeight();
    std::vector<uint32_t> pitches(static_cast<size_t>(entries));
    std::vector<uint32_t> offsets(static_cast<size_t>(entries));
    uint64_t end = 0;
    if (hasPlanes(layout)) {
        const bool isReversed = kind == TLayoutKind::PlaneOffsets;
        for (int k = 0; k < entries; ++k) {
            const int c = isReversed ? entries - 1 - k : k;
            const uint32_t pitch = pitchFor(kind, layout.GetLinePitch(c));
            end += isReversed ? kGapBytes : 0;
            pitches[static_cast<size_t>(c)] = pitch;
            offsets[static_cast<size_t>(c)] = static_cast<uint32_t>(end);
            end += pitch * height;
        }
    } else {
        const uint32_t offset = kind == TLayoutKind::PlaneOffsets ? kGapBytes : 0;
        for (int c = 0; c < entries; ++c) {
            pitches[static_cast<size_t>(c)] = pitchFor(kind, layout.GetLinePitch(c));
            offsets[static_cast<size_t>(c)] = offset;
        }
        end = offset + pitches[0] * height;
    }
    for (int c = 0; c < entries; ++c) {
        layout.SetLinePitch(pitches[static_cast<size_t>(c)], c);
        layout.SetChannelOffset(offsets[static_cast<size_t>(c)], c);
    }
    if (end > layout.GetImageSize()) {
        layout.SetImageSize(end);
    }
    layout.GetBuffer()->SizeBuffer(layout.GetSizeWithFooter());
    std::memset(layout.GetBuffer()->GetBufferPointer(), fill, static_cast<size_t>(layout.GetImageSize()));
}

// Calls visit(entry, byte offset of the row from the data start, row bytes) for every row of the image: the stream
// of a 12-bit packed image as one row.
template <typename F> void forEachRow(const CImageLayout2D& layout, F&& visit)
{
    if (isStreamFormat(layout.GetPixelFormat())) {
        // Three bytes a pair, a last odd pixel taking two.
        const uint64_t pixels = uint64_t{layout.GetWidth()} * layout.GetHeight();
        visit(0, uint64_t{0}, static_cast<uint32_t>(3 * (pixels / 2) + (pixels % 2 != 0 ? 2 : 0)));
        return;
    }
    for (int c = 0; c < layout.GetChannelEntryCount(); ++c) {
        for (uint32_t y = 0; y < layout.GetHeight(); ++y) {
            visit(c, layout.GetChannelOffset(c) + uint64_t{y} * layout.GetLinePitch(c), rowBytesOf(layout, c));
        }
    }
}

// The pixel bytes of every row, entry after entry: the image independent of its layout.
inline std::vector<uint8_t> rowsOf(const CImageLayout2D& layout)
{
    std::vector<uint8_t> rows;
    const uint8_t* const pData = layout.GetBuffer()->GetBufferPointer();
    forEachRow(layout, [&](int, uint64_t offset, uint32_t bytes) {
        rows.insert(rows.end(), pData + offset, pData + offset + bytes);
    });
    return rows;
}

inline size_t rowByteCountOf(const CImageLayout2D& layout)
{
    size_t count = 0;
    forEachRow(layout, [&](int, uint64_t, uint32_t bytes) { count += bytes; });
    return count;
}

// Writes rows as rowsOf reads them.
inline void writeRows(CImageLayout2D& layout, const std::vector<uint8_t>& rows)
{
    uint8_t* const pData = layout.GetBuffer()->GetBufferPointer();
    size_t at = 0;
    forEachRow(layout, [&](int, uint64_t offset, uint32_t bytes) {
        ASSERT_LE(at + bytes, rows.size());
        std::memcpy(pData + offset, rows.data() + at, bytes);
        at += bytes;
    });
}

// Rows of random bytes for layout, from seed.
inline std::vector<uint8_t> randomRows(const CImageLayout2D& layout, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> rows(rowByteCountOf(layout));
    for (uint8_t& byte : rows) {
        byte = static_cast<uint8_t>(random());
    }
    return rows;
}

// Offsets of the bytes of the image size that lie in no row: line padding and the gaps between planes.
inline std::vector<uint64_t> paddingOffsetsOf(const CImageLayout2D& layout)
{
    std::vector<bool> isRow(static_cast<size_t>(layout.GetImageSize()), false);
    forEachRow(layout, [&](int, uint64_t offset, uint32_t bytes) {
        for (uint64_t i = offset; i < offset + bytes && i < isRow.size(); ++i) {
            isRow[static_cast<size_t>(i)] = true;
        }
    });
    std::vector<uint64_t> padding;
    for (size_t i = 0; i < isRow.size(); ++i) {
        if (!isRow[i]) {
            padding.push_back(i);
        }
    }
    return padding;
}

inline std::string kindName(TLayoutKind kind)
{
    for (const LayoutKindCase& c : layoutKinds()) {
        if (c.kind == kind) {
            return c.name;
        }
    }
    return "?";
}

} // namespace zv::test
