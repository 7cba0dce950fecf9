#include "WrappedQuandorCalls.h"

#include "quandor/quandor.h"

#include <atomic>

namespace {

std::atomic<bool> g_isImageWriterFailing{false};
std::atomic<int> g_failedImageWrites{0};
std::atomic<bool> g_areVideoStreamLibrariesMissing{false};

constexpr const char* kImageWriterUnreachablePath = "/nonexistent-folder-of-the-window-tests/image.bmp";

} // namespace

extern "C" {
int __real_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);
int __wrap_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);

int __wrap_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format)
{
    if (!g_isImageWriterFailing)
        return __real_DMR_SaveImageBuffer(pBuffer, pFileName, format);
    ++g_failedImageWrites;
    return __real_DMR_SaveImageBuffer(pBuffer, kImageWriterUnreachablePath, format);
}

int __real_DMR_InitVideoStreamAPI(void* pReserved, size_t reserved);
int __wrap_DMR_InitVideoStreamAPI(void* pReserved, size_t reserved);

int __wrap_DMR_InitVideoStreamAPI(void* pReserved, size_t reserved)
{
    if (g_areVideoStreamLibrariesMissing)
        return DMR_FEATURE_NOT_AVAILABLE;
    return __real_DMR_InitVideoStreamAPI(pReserved, reserved);
}
}

ScopedImageWriterFailure::ScopedImageWriterFailure()
{
    g_failedImageWrites = 0;
    g_isImageWriterFailing = true;
}

ScopedImageWriterFailure::~ScopedImageWriterFailure()
{
    g_isImageWriterFailing = false;
}

int ScopedImageWriterFailure::failedCalls()
{
    return g_failedImageWrites;
}

ScopedVideoStreamLibrariesMissing::ScopedVideoStreamLibrariesMissing()
{
    g_areVideoStreamLibrariesMissing = true;
}

ScopedVideoStreamLibrariesMissing::~ScopedVideoStreamLibrariesMissing()
{
    g_areVideoStreamLibrariesMissing = false;
}
