/*
 * Samples the AOI at the grid steps and plots each sample as a coloured pixel placed by its Cb and
 * Cr, with target boxes and circles on top. RefreshData calls MustUpdate first because that
 * settles the AOI, then sizes m_dataPoints for it, adapts the reference points to the pixel format
 * and samples. Painting and the numeric grid both read m_dataPoints. Here m_valueRange holds the
 * number of points; the range of the pixel format is in m_formatValueRange.
 */
#include "VectorScopeCanvas.h"

#include "DataGridTable.h"
#include "RequestData.h"
#include "valueFormat.h"

#include <wx/dc.h>
#include <wx/grid.h>
#include <wx/image.h>

#include <algorithm>

VectorScopeCanvas::VectorScopeCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                     long style, const wxString& name, bool isActive)
    : PlotCanvasImageAnalysis(pParent, kConfigName, id, position, size, style, name, isActive, 1),
      m_referencePoints(scopeReferencePoints(0))
{
    m_features = {pfGridSteps};
    m_gridValueFormatString = "%.3f";
    m_gridValueKind = ValueKind::Double;
}

void VectorScopeCanvas::RefreshData(const RequestData& data, int x, int y, int width, int height, bool force)
{
    wxMutexLocker lock(m_canvasMutex);
    const ImageBuffer* const pBuffer = data.image.getBuffer();
    if (pBuffer == nullptr)
        return;
    bool isAOIChanged = false;
    if (!MustUpdate(pBuffer, pBuffer->iChannelCount, x, y, width, height, force, &isAOIChanged, nullptr))
        return;
    m_channelCount = pBuffer->iChannelCount;
    PrepareDataBuffer(isAOIChanged);
    m_formatValueRange = analysisValueRange(pBuffer->pixelFormat);
    InitReferencePoints(analysisSampleShift(pBuffer->pixelFormat));
    // This method only raises the flag. MustUpdate clears it when the format or channel count
    // changes, so the message stays while images of the same kind follow.
    if (!sampleVectorScope(*pBuffer, m_aoi, m_gridStepX, m_gridStepY, m_dataPoints))
        m_isUnsupportedFormat = true;
    UpdateAnalysisOutput(isAOIChanged);
}

void VectorScopeCanvas::PrepareDataBuffer(bool reallocate)
{
    const std::int64_t count = scopePointCount(m_aoi, m_gridStepX, m_gridStepY);
    // A buffer of the right length is reused; a changed AOI forces a new one even when the count
    // is equal.
    if (!reallocate && m_hasDataPoints && static_cast<std::int64_t>(m_dataPoints.size()) == count)
        return;
    DeallocateDataBuffer();
    ScopePoint white;
    white.Set(255, 255, 255, 0);
    m_dataPoints.assign(static_cast<size_t>(count), white);
    m_hasDataPoints = true;
    m_valueRange = static_cast<unsigned int>(count);
}

void VectorScopeCanvas::DeallocateDataBuffer()
{
    // Assigning an empty vector gives the memory back, which clear() would not. The flag keeps
    // OnPaintCustom from drawing until points exist again.
    m_dataPoints = std::vector<ScopePoint>();
    m_hasDataPoints = false;
}

void VectorScopeCanvas::InitReferencePoints(int shift)
{
    m_referencePoints = scopeReferencePoints(shift);
}

unsigned int VectorScopeCanvas::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = 0;
    return 1;
}

void VectorScopeCanvas::CreateGridCustom()
{
    // The grid takes ownership of the table (true) and deletes it.
    m_pGrid->SetTable(new DataGridTable(this, static_cast<int>(m_valueRange), 3), true, wxGrid::wxGridSelectCells);
    if (m_pGrid->GetNumberRows() < 1)
        return;
    m_pGrid->SetCellBackgroundColour(0, 1, *wxBLUE);
    m_pGrid->SetCellTextColour(0, 1, *wxWHITE);
    m_pGrid->SetCellBackgroundColour(0, 2, *wxRED);
    m_pGrid->SetCellTextColour(0, 2, *wxWHITE);
}

void VectorScopeCanvas::UpdateGrid()
{
    if (m_pGrid == nullptr)
        return;
    // The number of points follows the AOI and the grid steps, so the table is resized before the
    // base class updates the grid. The extra row holds the titles.
    if (auto* pTable = dynamic_cast<DataGridTable*>(m_pGrid->GetTable()))
        pTable->UpdateRowsCols(static_cast<int>(std::min<size_t>(m_dataPoints.size() + 1, INT_MAX)), 3);
    PlotCanvasImageAnalysis::UpdateGrid();
}

wxString VectorScopeCanvas::GetGridValue(int row, int column) const
{
    if (row == 0) {
        switch (column) {
        case 0:
            return "Data Point in AOI";
        case 1:
            return "Cb";
        case 2:
            return "Cr";
        default:
            return wxString();
        }
    }
    if (row < 0)
        return wxString();
    if (column == 0)
        return wxString::Format("%d", row - 1);
    // Row r shows point r - 1, so a row equal to the number of points is still valid.
    if (static_cast<size_t>(row) > m_dataPoints.size() || (column != 1 && column != 2))
        return wxString();
    const ScopePoint& point = m_dataPoints[static_cast<size_t>(row - 1)];
    return formatValue(m_gridValueFormatString, column == 1 ? point.cb : point.cr);
}

void VectorScopeCanvas::OnPaintCustom(wxDC& dc)
{
    if (!m_hasDataPoints)
        return;
    const wxSize size = dc.GetSize();
    const int width = size.GetWidth();
    const int height = size.GetHeight();
    if (width < 1 || height < 1)
        return;
    const ScopeGeometry geometry = scopeGeometry(width, height, GetBorderWidth(), m_formatValueRange);
    if (m_isUnsupportedFormat) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(0, 0, width, height);
        dc.SetTextForeground(*wxRED);
        dc.DrawText(UnsupportedFormatText(), geometry.centreX, geometry.centreY);
    } else {
        // Starts out black and later covers the whole canvas as one bitmap, so it has to be drawn
        // before the targets and circles.
        wxImage image(width, height, true);
        unsigned char* const pRgb = image.GetData();
        for (const ScopePoint& point : m_dataPoints) {
            const PlotPoint place = scopePlace(geometry, point.cb, point.cr);
            // Guards the raw write below: a place off the canvas would hit another row or memory
            // outside the image.
            if (place.x < 0 || place.y < 0 || place.x >= width || place.y >= height)
                continue;
            // Three bytes per pixel, row by row: with a width of 200, x = 10 and y = 2 give the
            // offset 3 * 410 = 1230. Where points coincide, the last one shows.
            unsigned char* const pPixel = pRgb + 3 * (static_cast<size_t>(place.y) * width + place.x);
            pPixel[0] = point.red;
            pPixel[1] = point.green;
            pPixel[2] = point.blue;
        }
        dc.DrawBitmap(wxBitmap(image), 0, 0);
    }
    // Without a fill, the points inside the boxes and circles stay visible.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const ScopePoint& target : m_referencePoints) {
        dc.SetPen(wxPen(wxColour(target.red, target.green, target.blue), 1, wxPENSTYLE_SOLID));
        const PlotPoint place = scopePlace(geometry, target.cb, target.cr);
        dc.DrawRectangle(place.x - 3, place.y - 3, 6, 6);
    }
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID));
    const int radius1 = geometry.extent / 2;
    // An extent of 200 gives the radii 100, 75, 50 and 25. The outermost circle takes its side
    // from geometry.diameter, not from its radius.
    const int radii[4] = {radius1, (radius1 * 3) / 4, geometry.extent / 4, geometry.extent / 8};
    for (int i = 0; i < 4; ++i) {
        const int side = i == 0 ? geometry.diameter : 2 * radii[i];
        dc.DrawEllipse(geometry.centreX - side / 2, geometry.centreY - side / 2, side, side);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}
