#pragma once

#include "quandor/quandor.h"

#include <cstddef>
#include <cstdint>

// The memory of the public image records. Descriptors and channel arrays come from the C heap, so that a
// descriptor made by one function is released by any other; allocation failures throw std::bad_alloc.
namespace zv {

// Bytes of szChannelDesc that writers fill; the rest of the array is never written.
constexpr size_t kChannelDescWrittenBytes = 8192;

ImageBuffer* allocateDescriptor();
// count zeroed records (cleared) or count records left uninitialised; null for a count below 1.
ChannelData* allocateChannels(int32_t count, bool cleared);
// Takes the array by value: the records' pointer members are packed and may not be bound to references.
void freeChannels(ChannelData* pChannels) noexcept;
// Releases the channel array and the descriptor and sets pBuffer to null.
void releaseDescriptor(ImageBuffer*& pBuffer) noexcept;
// Copies at most kChannelDescWrittenBytes bytes of pText and fills the rest of them with zero bytes.
void writeChannelDesc(ChannelData& channel, const char* pText) noexcept;
// The bytes of an image of width x height pixels (both at least 1) in pixelFormat, a format DMR_AllocImageBuffer
// takes; throws EDeviceManagerError (DMR_INVALID_PARAMETER) with DMR_AllocImageBuffer's text for an image above
// INT_MAX bytes, which it refuses.
int64_t requireAllocatableImageSize(TImageBufferPixelFormat pixelFormat, int64_t width, int64_t height);

} // namespace zv
