#include "WrappedQuandorCalls.h"

#include "quandor/quandor.h"

#include <atomic>

namespace {

std::atomic<bool> g_isImageWriterFailing{false};
std::atomic<int> g_failedImageWrites{0};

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
