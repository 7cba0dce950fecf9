/*
 * Paints the parts that all plots share and counts offered images to pace their recomputation. A
 * paint event passes through OnPaintEvent to the virtual OnPaint, which takes the canvas mutex and
 * lets the subclass draw in OnPaintCustom. The drawing helpers get their positions from the
 * functions of plotGeometry.h and turn them into DC calls. Painting never moves the update
 * counter; only CountOfferedImage does.
 */
#include "PlotCanvas.h"

#include "plotGeometry.h"

#include <wx/dcclient.h>

namespace {

// Tick lengths above and below an axis.
constexpr int kTickAbove = 3;
constexpr int kTickBelow = 4;
// The label's top below the X axis.
constexpr int kLabelOffset = 3;

} // namespace

PlotCanvas::PlotCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxString& name, bool isActive)
    : DrawingCanvas(pParent, id, position, size, style, name, isActive)
{
    Bind(wxEVT_PAINT, &PlotCanvas::OnPaintEvent, this);
}

void PlotCanvas::SetBorderWidth(int width)
{
    // OnPaint holds the same mutex, so the border cannot change in the middle of a paint.
    wxMutexLocker lock(m_canvasMutex);
    m_borderWidth = width;
}

bool PlotCanvas::SetUpdateFrequency(int frequency)
{
    // Both limits are themselves allowed. A value outside them is refused, not clamped.
    if (frequency < m_updateFrequencyMin || frequency > m_updateFrequencyMax)
        return false;
    m_updateFrequency = frequency;
    OnUpdateFrequencyChanged();
    return true;
}

unsigned int PlotCanvas::GetXMarkerStepWidth(unsigned int first, unsigned int last)
{
    return xMarkerStepWidth(first, last);
}

double PlotCanvas::GetScaleX(int) const
{
    return 1.0;
}

double PlotCanvas::GetScaleY(int) const
{
    return 1.0;
}

void PlotCanvas::OnPaint(wxPaintEvent&)
{
    wxMutexLocker lock(m_canvasMutex);
    // The paint DC is created even for an inactive plot, because a paint handler has to create
    // one; without it some platforms keep sending paint events.
    wxPaintDC dc(this);
    if (!IsActive())
        return;
    OnPaintCustom(dc);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void PlotCanvas::OnUpdateFrequencyChanged() {}

void PlotCanvas::DrawMarkerLines(wxDC& dc, int width, int height, double scaleX) const
{
    const int border = m_borderWidth;
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, width, height);
    dc.SetBrush(wxNullBrush);
    // Y grows downwards: with height 200 and border 25 the X axis lies at 175 and the Y axis runs
    // from there up to 25.
    const int axisY = height - border;
    dc.DrawLine(border, axisY, width - border, axisY);
    dc.DrawLine(border, axisY, border, border);

    unsigned int first = 0;
    unsigned int last = 0;
    const unsigned int step = GetXMarkerParameters(first, last);
    dc.SetTextForeground(*wxBLACK);
    const auto labelOf = [](unsigned int value) { return wxString::Format("%d", static_cast<int>(value)); };
    // Labels are measured with the DC that draws them, so the spacing chosen by xAxisTicks fits
    // the current font.
    const auto labelWidth = [&dc, &labelOf](unsigned int value) { return dc.GetTextExtent(labelOf(value)).GetWidth(); };
    for (const XAxisTick& tick : xAxisTicks(first, last, step, scaleX, border, labelWidth)) {
        dc.DrawLine(tick.x, axisY - kTickAbove, tick.x, axisY + kTickBelow);
        if (tick.hasLabel)
            dc.DrawText(labelOf(tick.value), tick.x - tick.labelWidth / 2, axisY + kLabelOffset);
    }
    dc.DrawLine(border - kTickAbove, border, border + kTickBelow, border);
}

void PlotCanvas::DrawProfileLine(wxDC& dc, int height, int xOffset, double scaleX, double scaleY, unsigned int lowest,
                                 unsigned int highest, const int* pValues, int count, const wxColour& colour) const
{
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    const ProfileLineGeometry geometry{height, m_borderWidth, xOffset, scaleX, scaleY, lowest, highest};
    for (const PlotLine& line : profileLines(pValues, count, geometry))
        dc.DrawLine(line.from.x, line.from.y, line.to.x, line.to.y);
    dc.SetPen(wxNullPen);
}

void PlotCanvas::DrawInfoString(wxDC& dc, const wxString& text, int& x, int y, const wxColour& colour) const
{
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, x, y);
    const wxSize extent = dc.GetTextExtent(text);
    // The square's place and the next entry's x both follow from the measured text, so the text's
    // extent is needed first.
    const LegendEntryPlace place = legendEntryPlace(x, extent.GetWidth(), extent.GetHeight());
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(place.squareX, place.squareY, kLegendSquareSize, kLegendSquareSize);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    x = place.nextX;
}

void PlotCanvas::SetUpdateFrequencyLimits(int lowest, int highest)
{
    m_updateFrequencyMin = lowest;
    m_updateFrequencyMax = highest;
}

bool PlotCanvas::CountOfferedImage()
{
    // With frequency 3 the counts before each image are -1, 0, 1, 2, 3, so images 2 and 5 are due:
    // -1 % 3 is -1, not 0. Testing for <= 1 first also keeps a frequency of 0 out of the division.
    const std::int64_t before = m_updateCounter++;
    return m_updateFrequency <= 1 || before % m_updateFrequency == 0;
}

void PlotCanvas::OnPaintEvent(wxPaintEvent& event)
{
    OnPaint(event);
}
