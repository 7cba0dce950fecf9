#pragma once

#include <cstddef>
#include <string>

// Data a producer hands over at a size it tells itself: texts, URL lists, event data.
namespace zv {

// The largest text or data item the consumer accepts from a producer; a producer announcing more is treated as
// failing the call (GC_ERR_RESOURCE_EXHAUSTED), before anything is allocated.
constexpr size_t kMaxProducerDataBytes = 1024 * 1024;

// The bytes of pBuffer up to its first zero byte, or all bufferSize bytes when there is none.
std::string TextUpToFirstZero(const char* pBuffer, size_t bufferSize);

// The message text for an announced size above kMaxProducerDataBytes, in place of a GenTL error text.
std::string ProducerSizeRefusalText(size_t announcedSize);

} // namespace zv
