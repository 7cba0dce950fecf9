/*
 * Gives an empty record its starting image descriptor and its placeholder pixel format name.
 */
#include "RequestData.h"

const wxString RequestData::UNKNOWN_PIXEL_FORMAT_STRING_("unknown");

RequestData::RequestData() : image(1), pixelFormatName(UNKNOWN_PIXEL_FORMAT_STRING_)
{
    image.getBuffer()->pixelFormat = ibpfMono8;
}
