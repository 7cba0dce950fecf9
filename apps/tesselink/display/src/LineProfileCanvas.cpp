/*
 * Draws the pixel values along a line through an area of the image as one curve per channel, and
 * offers the same values as a grid. RefreshData takes a new image, decides how many channels there
 * are, resizes the buffers if the area or the format changed, and fills m_profiles. Painting, the
 * grid and GetProfile then read m_profiles, so they show the state of the last accepted refresh. A
 * mosaic image can be split into four channels, in which case each position stands for two image
 * columns or rows. A format that can't be computed sets a flag, and a message replaces the curves.
 */
#include "LineProfileCanvas.h"

#include "RequestData.h"
#include "plotGeometry.h"
#include "valueFormat.h"

#include <wx/dc.h>

#include <algorithm>

LineProfileCanvas::LineProfileCanvas(wxWindow* pParent, const wxString& configName, wxWindowID id,
                                     const wxPoint& position, const wxSize& size, long style, const wxString& name,
                                     bool isActive)
    : PlotCanvasImageAnalysis(pParent, configName, id, position, size, style, name, isActive, 0)
{
    m_features = {pfDrawWindow, pfBayerParity};
    // The profiles hold int values, so the format string and the value kind have to agree on an
    // integer.
    m_gridValueFormatString = "%d";
    m_gridValueKind = ValueKind::Int;
}

// Leaves the last profiles in place if there is no buffer or MustUpdate finds nothing new.
void LineProfileCanvas::RefreshData(const RequestData& data, int x, int y, int width, int height, bool force)
{
    wxMutexLocker lock(m_canvasMutex);
    const ImageBuffer* const pBuffer = data.image.getBuffer();
    if (pBuffer == nullptr)
        return;
    // Only the formats with a split branch split a mosaic; the others count every column and row of the image.
    const int parity =
        m_isProcessBayerParity && isBayerMosaicParity(data.bayerMosaicParity) && hasBayerSplit(pBuffer->pixelFormat)
            ? data.bayerMosaicParity
            : -1;
    // A split mosaic gives 4 channels whatever the buffer says; otherwise the count is clamped to
    // the slots available for analysis.
    const int channelCount = parity != -1 ? 4 : std::clamp(pBuffer->iChannelCount, 0, kAnalysisChannelSlots);
    bool isAOIChanged = false;
    bool isFormatChanged = false;
    if (!MustUpdate(pBuffer, channelCount, x, y, width, height, force, &isAOIChanged, &isFormatChanged))
        return;
    // Compares with the parity of the last refresh, so m_lastBayerParity may be updated only after
    // this.
    if (isFormatChanged || parity != m_lastBayerParity)
        SetupGDIData(pBuffer, channelCount, parity);
    // While area and format stay the same, the buffers are reused and just their values are
    // overwritten.
    if (isAOIChanged || m_profiles.empty() || isFormatChanged) {
        DeallocateProfileBuffer();
        m_dataWidth = profileDataCount(m_aoi, ProfileDirection::horizontal, parity != -1);
        m_dataHeight = profileDataCount(m_aoi, ProfileDirection::vertical, parity != -1);
        m_profiles.assign(static_cast<size_t>(channelCount), std::vector<int>(static_cast<size_t>(GetDataCount()), 0));
        // One row more than there are data points, for the headings that GetGridValue returns in
        // row 0.
        SetupGridLines(channelCount, GetDataCount() + 1);
    }
    m_lastBayerParity = parity;
    m_channelCount = channelCount;
    m_valueRange = analysisValueRange(pBuffer->pixelFormat);
    // On failure the flag makes OnPaintCustom show a message instead of curves.
    if (!computeLineProfiles(*pBuffer, m_aoi, parity, GetDirection(), m_profiles))
        m_isUnsupportedFormat = true;
    UpdateAnalysisOutput(isAOIChanged || isFormatChanged);
}

// Row 0 and column 0 are headings, so indices shift by one: row 5, column 2 reads
// m_profiles[1][4], the point labelled 4. Cells outside the data give an empty string.
wxString LineProfileCanvas::GetGridValue(int row, int column) const
{
    if (column == 0)
        return row == 0 ? wxString("Data Point") : wxString::Format("%d", row - 1);
    if (row < 0 || m_profiles.empty() || column < 1 || column > m_channelCount)
        return wxString();
    if (row == 0)
        return m_channelColours[static_cast<size_t>(column - 1)].description;
    if (row > GetDataCount())
        return wxString();
    return formatValue(m_gridValueFormatString,
                       m_profiles[static_cast<size_t>(column - 1)][static_cast<size_t>(row - 1)]);
}

const std::vector<int>& LineProfileCanvas::GetProfile(int channel) const
{
    // An unknown channel gets this shared empty vector, so a reference can be returned in both
    // cases. A reference to a real profile lasts until the next refresh that rebuilds the buffers.
    static const std::vector<int> none;
    return channel >= 0 && static_cast<size_t>(channel) < m_profiles.size() ? m_profiles[static_cast<size_t>(channel)]
                                                                            : none;
}

void LineProfileCanvas::DeallocateProfileBuffer()
{
    m_profiles.clear();
}

double LineProfileCanvas::GetScaleY(int height) const
{
    // Window pixels per value. With a height of 220, a border of 10, a value range of 200 and a
    // draw window of half the range, this is 200 / (200 * 0.5) = 2.
    return (height - 2.0 * GetBorderWidth()) /
           (m_valueRange * drawWindowFraction(m_drawStartPercent, m_drawWindowWidthPercent));
}

void LineProfileCanvas::OnPaintCustom(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const int border = GetBorderWidth();
    const int dataCount = GetDataCount();
    // One position alone would divide by 0: it is drawn as a point at the left border.
    const double scaleX = (size.GetWidth() - 2.0 * border) / std::max(dataCount - 1, 1);
    const double scaleY = GetScaleY(size.GetHeight());
    // The axis counts image columns (rows); with a split mosaic each position stands for two of them.
    DrawMarkerLines(dc, size.GetWidth(), size.GetHeight(), m_lastBayerParity != -1 ? scaleX / 2 : scaleX);

    unsigned int from = 0;
    unsigned int to = 0;
    GetDrawRange(&from, &to);
    const wxString range =
        wxString::Format("Draw Range(absolute): %d / %d, ", static_cast<int>(from), static_cast<int>(to));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(range, border / 2, 1);
    // What follows on this line, the error or the channel names, starts right of the range text.
    int x = dc.GetTextExtent(range).GetWidth() + border / 2;
    if (m_isUnsupportedFormat) {
        dc.SetTextForeground(*wxRED);
        dc.DrawText(UnsupportedFormatText(), x, 1);
        dc.SetTextForeground(*wxBLACK);
        // Leaves before the curves, since the profiles hold no valid result for this image.
        return;
    }
    for (size_t i = 0; i < m_profiles.size(); ++i) {
        const std::vector<int>& profile = m_profiles[i];
        const wxColour& colour = *m_channelColours[i].pColour;
        if (dataCount == 1 && !profile.empty()) {
            // One point makes no line, so its position is computed here and drawn as a dot.
            const ProfileLineGeometry geometry{size.GetHeight(), border, border + 1, scaleX, scaleY, from, to};
            const PlotPoint point = profilePoint(0, profile[0], geometry);
            // A 3 x 3 dot, so that it stands apart from the Y axis beside it.
            dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(point.x, point.y - 1, 3, 3);
            dc.SetBrush(wxNullBrush);
            dc.SetPen(wxNullPen);
        } else {
            DrawProfileLine(dc, size.GetHeight(), border + 1, scaleX, scaleY, from, to, profile.data(), dataCount,
                            colour);
        }
        DrawInfoString(dc, wxString::Format("%s%s: ", i == 0 ? "" : ", ", m_channelColours[i].description), x, 1,
                       colour);
    }
}
