#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Inputs above this size are ignored.
constexpr size_t kMaxCorrectionRecordFuzzInputBytes = 8192;

// The input as the section bytes of a correction stage: parsed as a calibration data block and its payload as a
// correction image record for a kept 4 x 2 image, for both stages. A record taken must hold width x height values
// and write back into a payload that reads the same. False when an invariant breaks.
bool fuzzCorrectionImageRecord(const uint8_t* pData, size_t size);

} // namespace zv
