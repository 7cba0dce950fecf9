#pragma once

#include "mediaAdapters/FreeImageAdapter.h"

// The process-wide adapters of the media libraries, one instance per shared library that links them. Each loads its
// library at run time; an adapter whose library is missing reports it as not loaded.
namespace zv {

class FFmpegStream
{
public:
    // Closes every open video stream and releases the FFmpeg adapter.
    static void closeAll();
};

class LegacyImagingAdapter
{
public:
    static LegacyImagingAdapter& instance();
    static void destroyInstance();

    bool isLoaded() const { return m_isLoaded; }

private:
    bool m_isLoaded = false;
};

} // namespace zv
