#include "mediaAdapters/mediaAdapters.h"

#include <memory>
#include <mutex>

namespace zv {

namespace {

// Guards both instance pointers.
std::mutex g_adapterMutex;
std::unique_ptr<FreeImageAdapter> g_pFreeImageAdapter;
std::unique_ptr<LegacyImagingAdapter> g_pLegacyImagingAdapter;

} // namespace

FreeImageAdapter& FreeImageAdapter::instance()
{
    std::scoped_lock lock(g_adapterMutex);
    if (!g_pFreeImageAdapter)
        g_pFreeImageAdapter = std::make_unique<FreeImageAdapter>();
    return *g_pFreeImageAdapter;
}

void FreeImageAdapter::destroyInstance()
{
    std::scoped_lock lock(g_adapterMutex);
    g_pFreeImageAdapter.reset();
}

void FreeImageAdapter::release()
{
    destroyInstance();
}

void FFmpegStream::closeAll() {}

LegacyImagingAdapter& LegacyImagingAdapter::instance()
{
    std::scoped_lock lock(g_adapterMutex);
    if (!g_pLegacyImagingAdapter)
        g_pLegacyImagingAdapter = std::make_unique<LegacyImagingAdapter>();
    return *g_pLegacyImagingAdapter;
}

void LegacyImagingAdapter::destroyInstance()
{
    std::scoped_lock lock(g_adapterMutex);
    g_pLegacyImagingAdapter.reset();
}

} // namespace zv
