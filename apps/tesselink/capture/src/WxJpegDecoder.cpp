#include "WxJpegDecoder.h"

#include "DevicePropertyHandler.h"
#include "RequestData.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

const WxJpegDecoder& WxJpegDecoder::instance()
{
    static const WxJpegDecoder s_decoder;
    return s_decoder;
}

bool WxJpegDecoder::decode(const void* pData, size_t size, RequestData& data) const
{
    // The application adds the handler at start; a program that did not still decodes.
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr)
        wxImage::AddHandler(new wxJPEGHandler());
    const wxLogNull noLog;
    wxMemoryInputStream stream(pData, size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_JPEG) || !image.IsOk())
        return false;
    return SetRequestDataFromWxImage(data, image);
}
