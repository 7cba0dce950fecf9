/*
 * Allocates and frees the public image records on the C heap. The exports build a descriptor from
 * allocateDescriptor and allocateChannels and undo both with releaseDescriptor, which leaves the
 * pixels at vpData to its caller.
 */
#include "imageBufferRecords.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zv {

static_assert(sizeof(ChannelData) == 8208 && sizeof(ImageBuffer) == 40, "the records' layout is public");

ImageBuffer* allocateDescriptor()
{
    // Zeroed memory makes every pointer null, so a half-built descriptor can go straight to
    // releaseDescriptor.
    void* pMemory = std::calloc(1, sizeof(ImageBuffer));
    if (pMemory == nullptr)
        throw std::bad_alloc();
    return static_cast<ImageBuffer*>(pMemory);
}

ChannelData* allocateChannels(int32_t count, bool cleared)
{
    if (count < 1)
        return nullptr;
    const size_t size = static_cast<size_t>(count);
    void* pMemory = cleared ? std::calloc(size, sizeof(ChannelData)) : std::malloc(size * sizeof(ChannelData));
    if (pMemory == nullptr)
        throw std::bad_alloc();
    return static_cast<ChannelData*>(pMemory);
}

void freeChannels(ChannelData* pChannels) noexcept
{
    std::free(pChannels);
}

void releaseDescriptor(ImageBuffer*& pBuffer) noexcept
{
    if (pBuffer == nullptr)
        return;
    // The array is reachable only through the descriptor and must go first.
    freeChannels(pBuffer->pChannels);
    std::free(pBuffer);
    pBuffer = nullptr;
}

void writeChannelDesc(ChannelData& channel, const char* pText) noexcept
{
    // strncpy fills what the text leaves of the count with zero bytes.
    std::strncpy(channel.szChannelDesc, pText != nullptr ? pText : "", kChannelDescWrittenBytes);
}

} // namespace zv
