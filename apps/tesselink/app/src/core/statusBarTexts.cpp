/*
 * Formats the status bar texts from values the caller supplies. Missing data shows as "-": a null
 * pointer replaces all four statistics fields, an empty bandwidth only its own.
 */
#include "statusBarTexts.h"

#include "RequestData.h"

#include "quandor/quandor.h"

std::array<wxString, 4> statusBarStatisticsTexts(const StatusBarStatistics* pStatistics)
{
    if (pStatistics == nullptr)
        return {"FPS: -, Display Frame Rate: -", "-", "Frames: -",
                "Errors: -, Timeouts: -, Aborted: -, Lost: -, Incomplete: -"};
    const StatusBarStatistics& s = *pStatistics;
    std::array<wxString, 4> texts;
    // 50 frames per second with 40 percent displayed give "FPS: 50.00, Display Frame Rate: 20.0".
    texts[0] = wxString::Format("FPS: %.2f, Display Frame Rate: %.1f", s.framesPerSecond,
                                s.framesPerSecond * s.displayPercentage / 100.);
    if (s.bandwidthConsumed_kBps.has_value()) {
        texts[1] = wxString::Format("%.2f MB/s", *s.bandwidthConsumed_kBps / 1000.);
        // The buffer usage is appended to the bandwidth, so it does not appear when the bandwidth
        // is missing.
        if (s.frameBufferUsage.has_value()) {
            const auto [value, maximum] = *s.frameBufferUsage;
            // A maximum below 1 shows as 0 percent instead of dividing by zero; 5 of 20 frames
            // give 25.00%.
            texts[1] += wxString::Format(", Frame Buffer Usage: %.2f%%", maximum < 1. ? 0. : value / maximum * 100.);
        }
    } else {
        texts[1] = "-";
    }
    texts[2] = wxString::Format("Frames: %d", s.frameCount);
    texts[3] =
        wxString::Format("Errors: %d Timeouts: %d Aborted: %d Lost: %d Incomplete: %d", s.errorCount,
                         s.timedOutRequestsCount, s.abortedRequestsCount, s.lostImagesCount, s.framesIncompleteCount);
    return texts;
}

bool isStatusBarConversionNoteShown(int pixelFormat, const wxString& pixelFormatName)
{
    if (pixelFormatName == RequestData::UNKNOWN_PIXEL_FORMAT_STRING_)
        return false;
    // The comparison relies on the numeric order of the enumeration: Mono16 (2) lies below
    // RGBx888Packed (3) and has to be named separately, while Mono8 (1) and RGBx888Packed itself
    // get no note.
    return pixelFormat == ibpfMono16 || pixelFormat > ibpfRGBx888Packed;
}

wxString statusBarImageLine(int width, int height, int pixelFormat, const wxString& pixelFormatName)
{
    return wxString::Format(
        "Image: %dx%d, %s%s", width, height, pixelFormatName,
        isStatusBarConversionNoteShown(pixelFormat, pixelFormatName) ? "(slow display: Conversion needed)" : "");
}

wxString statusBarImageFileText(const wxString& path)
{
    return wxString::Format("Image loaded from: %s", path);
}
