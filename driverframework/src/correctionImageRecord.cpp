#include "driverframework/correctionImageRecord.h"

#include <cstring>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/DeviceDataBlock.h"

namespace zv {

namespace {

constexpr size_t kPairCountOffset = 12;
constexpr size_t kPairsOffset = 16;

uint16_t loadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

bool ParseCorrectionImagePayload(uint32_t tag, const uint8_t* pPayload, size_t size, bool isSignedLegacy,
                                 uint32_t keptWidth, uint32_t keptHeight, CorrectionImageRecord& record)
{
    if (!pPayload) {
        return false;
    }
    const bool isRecord16 = tag == DeviceDataBlock::kTagCorrection16;
    const bool isRecord32 = tag == DeviceDataBlock::kTagCorrection32;
    if (!isRecord16 && !isRecord32) {
        if (tag != DeviceDataBlock::kTagLegacy16 && tag != DeviceDataBlock::kTagLegacyExtended) {
            return false;
        }
        const uint64_t count = size / 2;
        if (count == 0 || count != uint64_t{keptWidth} * keptHeight) {
            return false;
        }
        CorrectionImageRecord legacy;
        legacy.width = keptWidth;
        legacy.height = keptHeight;
        legacy.pixelFormat = record.pixelFormat;
        legacy.values.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < legacy.values.size(); ++i) {
            const uint16_t value = loadLE16(pPayload + 2 * i);
            legacy.values[i] = isSignedLegacy ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)))
                                              : value;
        }
        record = std::move(legacy);
        return true;
    }
    if (size < CorrectionImageRecord::kHeaderBytes) {
        return false;
    }
    const uint32_t pairCount = LoadLE32(pPayload + kPairCountOffset);
    if (pairCount > CorrectionImageRecord::kMaxAttributePairs) {
        return false;
    }
    const uint64_t width = LoadLE32(pPayload);
    const uint64_t height = LoadLE32(pPayload + 4);
    const uint64_t valueBytes = isRecord16 ? 2 : 4;
    // Both below 2^32, so the count fits 64 bits; its byte count may not, so the count is compared instead.
    const uint64_t count = width * height;
    if (count == 0 || count > (size - CorrectionImageRecord::kHeaderBytes) / valueBytes) {
        return false;
    }
    CorrectionImageRecord parsed;
    parsed.width = static_cast<uint32_t>(width);
    parsed.height = static_cast<uint32_t>(height);
    parsed.pixelFormat = static_cast<int32_t>(LoadLE32(pPayload + 8));
    for (uint32_t i = 0; i < pairCount; ++i) {
        const uint8_t* const pPair = pPayload + kPairsOffset + 8 * size_t{i};
        parsed.attributes.emplace_back(static_cast<int32_t>(LoadLE32(pPair)), static_cast<int32_t>(LoadLE32(pPair + 4)));
    }
    parsed.values.resize(static_cast<size_t>(count));
    const uint8_t* const pValues = pPayload + CorrectionImageRecord::kHeaderBytes;
    for (size_t i = 0; i < parsed.values.size(); ++i) {
        parsed.values[i] = isRecord16 ? loadLE16(pValues + 2 * i) : LoadLE32(pValues + 4 * i);
    }
    record = std::move(parsed);
    return true;
}

std::vector<uint8_t> BuildCorrectionImagePayload(const CorrectionImageRecord& record, bool is16Bit)
{
    if (record.attributes.size() > CorrectionImageRecord::kMaxAttributePairs) {
        throw EInvalidInputParameter(sprintf("BuildCorrectionImagePayload: Too many attributes(%zu) detected while "
                                             "there is only storage space for %zu",
                                             record.attributes.size(), CorrectionImageRecord::kMaxAttributePairs));
    }
    if (record.values.size() != uint64_t{record.width} * record.height) {
        throw EInvalidInputParameter(sprintf("BuildCorrectionImagePayload: %zu values for a %ux%u image",
                                             record.values.size(), record.width, record.height));
    }
    const size_t valueBytes = is16Bit ? 2 : 4;
    std::vector<uint8_t> payload(CorrectionImageRecord::kHeaderBytes + valueBytes * record.values.size(), 0);
    StoreLE32(payload.data(), record.width);
    StoreLE32(payload.data() + 4, record.height);
    StoreLE32(payload.data() + 8, static_cast<uint32_t>(record.pixelFormat));
    StoreLE32(payload.data() + kPairCountOffset, static_cast<uint32_t>(record.attributes.size()));
    for (size_t i = 0; i < record.attributes.size(); ++i) {
        StoreLE32(payload.data() + kPairsOffset + 8 * i, static_cast<uint32_t>(record.attributes[i].first));
        StoreLE32(payload.data() + kPairsOffset + 8 * i + 4, static_cast<uint32_t>(record.attributes[i].second));
    }
    uint8_t* const pValues = payload.data() + CorrectionImageRecord::kHeaderBytes;
    for (size_t i = 0; i < record.values.size(); ++i) {
        if (is16Bit) {
            pValues[2 * i] = static_cast<uint8_t>(record.values[i]);
            pValues[2 * i + 1] = static_cast<uint8_t>(record.values[i] >> 8);
        } else {
            StoreLE32(pValues + 4 * i, record.values[i]);
        }
    }
    return payload;
}

} // namespace zv
