/*
 * Keeps the one shared LegacyImagingAdapter, made on first use and destroyed on request, both
 * under the same mutex.
 */
#include "mediaAdapters/mediaAdapters.h"

#include <memory>
#include <mutex>

namespace zv {

namespace {

// Guards the instance pointer.
std::mutex g_adapterMutex;
std::unique_ptr<LegacyImagingAdapter> g_pLegacyImagingAdapter;

} // namespace

void FFmpegStream::closeAll() {}

LegacyImagingAdapter& LegacyImagingAdapter::instance()
{
    std::scoped_lock lock(g_adapterMutex);
    if (!g_pLegacyImagingAdapter)
        g_pLegacyImagingAdapter = std::make_unique<LegacyImagingAdapter>();
    return *g_pLegacyImagingAdapter;
}

// References from instance() end here; a later instance() makes a new adapter.
void LegacyImagingAdapter::destroyInstance()
{
    std::scoped_lock lock(g_adapterMutex);
    g_pLegacyImagingAdapter.reset();
}

} // namespace zv
