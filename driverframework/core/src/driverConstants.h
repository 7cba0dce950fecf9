#pragma once
// Values that several sources of the driver register or compare.
#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// Flag sets of registered properties, named by their value.
constexpr uint32_t kFlags05 = cfReadAccess | cfFixedSize;
constexpr uint32_t kFlags07 = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kFlags15 = kFlags05 | cfInvisible;
constexpr uint32_t kFlags17 = kFlags07 | cfInvisible;
constexpr uint32_t kReadWriteFixed = kFlags07;

// Entries of the statistics list that the worker counts.
constexpr uint32_t kTimedOutRequestsCount = 5;
constexpr uint32_t kAbortedRequestsCount = 6;
constexpr uint32_t kFramesIncompleteCount = 8;
constexpr uint32_t kMissingDataAverage = 9;

// Request results with a counter of their own.
constexpr int32_t kResultTimeout = 1;
constexpr int32_t kResultAborted = 3;
constexpr int32_t kResultFrameIncomplete = 4;

// The value of a request control's "Mode" that updates the buffer layout.
constexpr int32_t kModeUpdateBufferLayout = 4;

// The setting every other one derives from.
constexpr const char* kRootSetting = "Base";

// A text and its value in a translation dictionary.
struct TranslationEntry
{
    const char* pText;
    int32_t value;
};

// The exposure factor that one shift of 6 dB gain trades against.
constexpr double kShiftExposureFactor = 1.995;

} // namespace zv
