#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zv {

// The correction image of the dark-current and flat-field stages as it is stored in a calibration data block:
// width, height, pixel format, up to 32 attribute pairs and one value per pixel, line by line.
struct CorrectionImageRecord
{
    // Bytes before the values: width, height, format, pair count (uint32 each) and 32 pairs of int32 key, value.
    static constexpr size_t kHeaderBytes = 272;
    static constexpr size_t kMaxAttributePairs = 32;

    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pixelFormat = 0;
    std::vector<std::pair<int32_t, int32_t>> attributes;
    // 32-bit correction values; a signed image keeps its values' bits.
    std::vector<uint32_t> values;
};

// Reads the payload of an accepted calibration data block (DeviceDataBlock::Read) of tag. A record (16- or 32-bit
// values) needs its whole header, at most 32 pairs and width x height values behind the header; exactly that many are
// taken. A legacy payload is a bare array of 16-bit values, widened with sign (isSignedLegacy) or without, and taken
// only when it holds exactly keptWidth x keptHeight values; the record keeps that geometry. False, record untouched,
// for anything else.
bool ParseCorrectionImagePayload(uint32_t tag, const uint8_t* pPayload, size_t size, bool isSignedLegacy,
                                 uint32_t keptWidth, uint32_t keptHeight, CorrectionImageRecord& record);

// The payload of a record: the header and the values, 16-bit (cut to their low half) or 32-bit. More than 32
// attribute pairs or a value count other than width x height throw EInvalidInputParameter.
std::vector<uint8_t> BuildCorrectionImagePayload(const CorrectionImageRecord& record, bool is16Bit);

} // namespace zv
