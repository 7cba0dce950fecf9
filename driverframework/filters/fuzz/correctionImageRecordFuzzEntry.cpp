/*
 * Drives the correction image parser with arbitrary bytes and checks that whatever it accepts
 * survives a round trip. Input the parsers refuse counts as a pass; only an accepted record can
 * make the result false.
 */
#include "correctionImageRecordFuzzEntry.h"

#include "driverframework/DeviceDataBlock.h"
#include "driverframework/correctionImageRecord.h"

#include <memory>
#include <vector>

namespace zv {

bool fuzzCorrectionImageRecord(const uint8_t* pData, size_t size)
{
    if (size > kMaxCorrectionRecordFuzzInputBytes) {
        return true;
    }
    // A copy of exactly the input's size, so that reading past its end is seen.
    const std::unique_ptr<uint8_t[]> pBlock = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    for (size_t i = 0; i < size; ++i) {
        pBlock[i] = pData[i];
    }
    uint32_t tag = 0;
    size_t offset = 0;
    size_t payloadSize = 0;
    if (!DeviceDataBlock::ParseBlock(pBlock.get(), size, tag, offset, payloadSize)) {
        return true;
    }
    for (const bool isSigned : {true, false}) {
        CorrectionImageRecord record;
        // A refusal for one signedness moves on to the other, as the two are judged independently.
        if (!ParseCorrectionImagePayload(tag, pBlock.get() + offset, payloadSize, isSigned, 4, 2, record)) {
            continue;
        }
        if (record.values.size() != uint64_t{record.width} * record.height || record.attributes.size() > 32) {
            return false;
        }
        // Each tag other than the 32-bit one is treated as 16-bit and reread under
        // kTagCorrection16, whatever tag the input had.
        const bool is16Bit = tag != DeviceDataBlock::kTagCorrection32;
        const std::vector<uint8_t> payload = BuildCorrectionImagePayload(record, is16Bit);
        CorrectionImageRecord again;
        const uint32_t rereadTag = is16Bit ? DeviceDataBlock::kTagCorrection16 : DeviceDataBlock::kTagCorrection32;
        if (!ParseCorrectionImagePayload(rereadTag, payload.data(), payload.size(), isSigned, 4, 2, again)) {
            return false;
        }
        for (size_t i = 0; i < record.values.size(); ++i) {
            // A 16-bit payload holds just the low half of a value, so 0x12345 would be expected
            // back as 0x2345.
            const uint32_t expected = is16Bit ? (record.values[i] & 0xFFFF) : record.values[i];
            if (again.values[i] != expected) {
                return false;
            }
        }
    }
    return true;
}

} // namespace zv
