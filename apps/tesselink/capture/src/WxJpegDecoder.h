#pragma once

#include "JpegDecoder.h"

// Decodes JPEG data with wxImage's JPEG handler (wxBITMAP_TYPE_JPEG) into an RGB888Packed image
// (SetRequestDataFromWxImage). GUI thread: wxImage's handler list is not shared between threads.
class WxJpegDecoder : public JpegDecoder
{
public:
    static const WxJpegDecoder& instance();
    bool decode(const void* pData, size_t size, RequestData& data) const override;
};
