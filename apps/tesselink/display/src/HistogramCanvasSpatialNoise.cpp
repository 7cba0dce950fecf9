/*
 * Feeds the shared histogram analysis with the spatial noise count, which fills two curves,
 * horizontal and vertical, for each image channel.
 */
#include "HistogramCanvasSpatialNoise.h"

HistogramCanvasSpatialNoise::HistogramCanvasSpatialNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                         const wxSize& size, long style, const wxString& name,
                                                         bool isActive)
    : HistogramCanvas(pParent, kConfigName, id, position, size, style, name, isActive, true)
{
    // Neighbouring slots form a pair: 0 and 1 become "C0Hor" and "C0Ver", 5 becomes "C2Ver".
    for (int i = 0; i < kAnalysisChannelSlots; ++i)
        m_channelColours[static_cast<size_t>(i)].description =
            wxString::Format("C%d%s", i / 2, (i % 2) == 0 ? "Hor" : "Ver");
}

void HistogramCanvasSpatialNoise::RefreshData(const RequestData& data, int x, int y, int width, int height, bool force)
{
    wxMutexLocker lock(m_canvasMutex);
    bool isFormatChanged = false;
    const auto count = [this](const ImageBuffer& image, int parity) {
        return countSpatialNoiseHistogram(image, m_aoi, parity, m_counts);
    };
    // The 2 must match the pairs named in the constructor; false selects the format's colours
    // alone, without descriptions from the image.
    if (AnalyseImage(data, x, y, width, height, force, 2, false, count, &isFormatChanged))
        UpdateAnalysisOutput(isFormatChanged);
}
