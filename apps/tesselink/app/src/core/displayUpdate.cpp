/*
 * Answers four independent questions of the display update from plain values: which display gets a
 * request, whether its pixel format needs conversion, what a recorded image is called and which
 * status bar field takes the pixel data. No function here calls another or keeps state.
 */
#include "displayUpdate.h"

#include <wx/filename.h>

size_t targetDisplayIndex(const std::map<int64_t, long>& sequencerSetToDisplay,
                          const std::map<int, unsigned long>& settingToDisplay, int64_t sequencerSetActive,
                          int settingUsed, size_t displayCount)
{
    // Without this exit both modulo operations below would divide by zero.
    if (displayCount == 0)
        return 0;
    const auto count = static_cast<long long>(displayCount);
    long long index = 0;
    // One entry in this map is enough to rule out the setting map, even when the active set itself
    // has no entry.
    if (!sequencerSetToDisplay.empty()) {
        const auto it = sequencerSetToDisplay.find(sequencerSetActive);
        if (it != sequencerSetToDisplay.end())
            index = it->second;
    } else {
        const auto it = settingToDisplay.find(settingUsed);
        if (it != settingToDisplay.end())
            return static_cast<size_t>(it->second % displayCount);
    }
    // The remainder keeps the sign of index, hence the second step: with 4 displays, -1 gives -1,
    // then 3; 5 gives 1, then 5, then 1.
    return static_cast<size_t>(((index % count) + count) % count);
}

bool isConvertedForDisplay(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfMono16:
    case ibpfYUV422Packed:
    case ibpfRGBx888Planar:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfYUV422Planar:
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfMono12Packed_V2:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfBGR888Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_10Packed:
    case ibpfMono12Packed_V1:
    case ibpfYUV411_UYYVYY_Packed:
    case ibpfRGB888Planar:
        return true;
    // A format missing from the list above counts as shown without conversion, so a new enumerator
    // needs a decision here.
    default:
        return false;
    }
}

wxString recordingImagePath(const wxString& folder, int64_t frameNr)
{
    // Twenty digits hold every non-negative int64_t, so sorting by name sorts by frame: 42 becomes
    // IMG00000000000000000042.
    return wxFileName(folder, wxString::Format("IMG%020lld", static_cast<long long>(frameNr))).GetFullPath();
}

int pixelDataStatusField(int fieldCount)
{
    constexpr int kWideStatusBarFieldCount = 6;
    constexpr int kNarrowStatusBarFieldCount = 3;
    if (fieldCount == kWideStatusBarFieldCount)
        return 5;
    if (fieldCount == kNarrowStatusBarFieldCount)
        return 2;
    return -1;
}
