#pragma once

#include <wx/string.h>

#include <array>
#include <optional>

// The texts of the main frame's status bar fields.

// Field widths (negative: proportional) of the statistics layout and of the image-from-file layout.
inline constexpr std::array<int, 6> kStatusBarStatisticsWidths = {-12, -9, -6, -18, -18, -10};
inline constexpr std::array<int, 3> kStatusBarImageFileWidths = {-5, -2, -1};
inline constexpr const char* kStatusBarNoStatistics = "no statistics available";

// The device's request statistics as the status bar shows them.
struct StatusBarStatistics
{
    double framesPerSecond = 0.;
    // Percent of the captured images that reach the display.
    double displayPercentage = 100.;
    // kB/s; nothing when the device has no such property.
    std::optional<double> bandwidthConsumed_kBps;
    // The acquisition memory frame count and its maximum; nothing when the usage is not shown.
    std::optional<std::pair<double, double>> frameBufferUsage;
    int frameCount = 0;
    int errorCount = 0;
    int timedOutRequestsCount = 0;
    int abortedRequestsCount = 0;
    int lostImagesCount = 0;
    int framesIncompleteCount = 0;
};

// Fields 0 to 3 of the statistics layout; without statistics their "-" forms.
std::array<wxString, 4> statusBarStatisticsTexts(const StatusBarStatistics* pStatistics);
// Whether the display converts the pixel format (a TImageBufferPixelFormat value) before it paints; never for a
// format whose driver name is unknown.
bool isStatusBarConversionNoteShown(int pixelFormat, const wxString& pixelFormatName);
// "Image: <w>x<h>, <format name>" with the conversion note where it applies.
wxString statusBarImageLine(int width, int height, int pixelFormat, const wxString& pixelFormatName);
wxString statusBarImageFileText(const wxString& path);
