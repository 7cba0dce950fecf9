#pragma once

#include <cstddef>

struct RequestData;

// Turns the compressed JPEG data of a buffer part into an RGB888Packed image of request data. The viewer's windows
// decode with wxImage (WxJpegDecoder); the core, which has no image library, is handed one.
class JpegDecoder
{
public:
    virtual ~JpegDecoder() = default;
    // Decodes size bytes at pData into data's image, pixel format text and Bayer parity; false, with data
    // unchanged, when they are no JPEG image. Runs on the thread that takes the image data (the GUI thread).
    virtual bool decode(const void* pData, size_t size, RequestData& data) const = 0;
};
