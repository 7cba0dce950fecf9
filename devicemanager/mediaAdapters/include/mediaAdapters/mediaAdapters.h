#pragma once

// The process-wide adapters of the media libraries, one instance per shared library that links them. They load
// nothing yet: every adapter reports its library as not loaded.
namespace zv {

class FreeImageAdapter
{
public:
    // Created empty on first use.
    static FreeImageAdapter& instance();
    // Destroys the instance; a later instance() creates a new one.
    static void destroyInstance();
    // The same as destroyInstance, as the last DMR_Close calls it.
    static void release();

    bool isLoaded() const { return m_isLoaded; }

private:
    bool m_isLoaded = false;
};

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
