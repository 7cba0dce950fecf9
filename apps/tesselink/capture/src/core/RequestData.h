#pragma once

#include "RequestInfoData.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

#include <vector>

// The viewer's self-contained copy of one finished request, as displays, plots and recordings read it. Moved, never
// copied: copying would share the image without saying so.
struct RequestData
{
    // An empty record: a one-channel Mono8 buffer descriptor without pixels and request number -1. Raises the object
    // API's exception (origin "ImageBufferDesc") when the descriptor cannot be allocated.
    RequestData();
    RequestData(const RequestData&) = delete;
    RequestData& operator=(const RequestData&) = delete;
    RequestData(RequestData&&) noexcept = default;
    // Takes the other's image reference and information lines; the image held before is released when this was its
    // last holder.
    RequestData& operator=(RequestData&&) noexcept = default;

    Vexlor::acquire::ImageBufferDesc image;
    // TBayerMosaicParity of the image; -1 undefined.
    int bayerMosaicParity = -1;
    wxString pixelFormatName;
    RequestInfoData requestInfo;
    std::vector<wxString> infoLines;
    // -1: no request.
    int requestNr = -1;
    int bufferPartIndex = 0;
    // The image is still compressed (JPEG) and has to be unpacked before it is shown.
    bool isCompressed = false;

    static const wxString UNKNOWN_PIXEL_FORMAT_STRING_;
};
