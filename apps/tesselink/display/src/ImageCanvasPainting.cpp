// ImageCanvas: painting the image with its background, AOIs and overlays.
#include "ImageCanvas.h"

#include "ImageCanvasImpl.h"
#include "overlayInstructions.h"
#include "overlayMessages.h"

#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

namespace {

constexpr int kCustomOverlayX = 40;
constexpr int kCustomOverlayY = 20;
constexpr int kShadowOffset = 3;
constexpr int kCustomOverlayExtraWidth = 3;
constexpr int kCustomOverlayExtraHeight = 23;
constexpr int kMessageIndent = 10;
// A sizing handle's square reaches this far beyond its 1 x 1 rectangle on every side.
constexpr int kSizingPointMargin = 3;

// A shape either follows the user's overlay colour or brings its own red, green and blue.
wxColour colourOf(const OverlayColour& colour, const wxColour& overlayColour)
{
    return colour.isOverlayColour ? overlayColour : wxColour(colour.red, colour.green, colour.blue);
}

} // namespace

// The mutex is held for the whole paint, since the AOIs, the bitmap and the overlay settings are
// read throughout.
void ImageCanvas::OnPaint(wxPaintEvent&)
{
    const wxMutexLocker lock(m_canvasMutex);
    {
        // Created even when the canvas is inactive: a paint handler has to make a wxPaintDC, or on
        // some platforms the region stays invalid and paint events keep coming. The inner block
        // destroys it before the progress flag is cleared.
        wxPaintDC dc(this);
        DoPrepareDC(dc);
        if (IsActive())
            PaintImage(dc);
    }
    // Cleared on every path, also when there was nothing to draw.
    m_isDisplayInProgress = false;
}

void ImageCanvas::PaintImage(wxPaintDC& dc)
{
    // Image pixels stay sharp when zoomed, and outlines lie on whole pixels.
    if (wxGraphicsContext* const pContext = dc.GetGraphicsContext()) {
        pContext->SetAntialiasMode(wxANTIALIAS_NONE);
        pContext->SetInterpolationQuality(wxINTERPOLATION_NONE);
    }
    const wxSize client = dc.GetSize();
    dc.SetBrush(m_pImpl->backgroundBrush);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxBitmap& bitmap = m_pImpl->displayBitmap;
    if (!bitmap.IsOk()) {
        dc.DrawRectangle(0, 0, client.x, client.y);
        // An origin and scale of -1 mark that no image is on screen; handleMargin tests for a
        // scale above 0.
        m_imageOriginX = -1;
        m_imageOriginY = -1;
        m_scale = -1.0;
        return;
    }
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // A bitmap that is valid but empty has no placement, so just the information lines are drawn,
    // at a fixed spot and at scale 1.
    if (width < 1 || height < 1) {
        m_imageOriginX = -1;
        m_imageOriginY = -1;
        m_scale = -1.0;
        BlitInfoStrings(dc, 1.0, 10, 10, 10, 10, width, height);
        return;
    }
    int scrollX = 0;
    int scrollY = 0;
    // Turns the window's top left corner into its position on the scrolled page, which is the
    // scroll offset in pixels.
    CalcUnscrolledPosition(0, 0, &scrollX, &scrollY);
    const CanvasPlacement placement =
        placementOf(client.x, client.y, width, height, m_isFitToWindow, m_zoomFactor, scrollX, scrollY);
    for (const CanvasRect& rect : placement.backgroundRects)
        dc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
    const double scale = placement.scale;
    // Kept for the mouse code, which works with m_scale between paints; it therefore refers to the
    // image as last painted.
    m_imageOriginX = placement.originX;
    m_imageOriginY = placement.originY;
    m_scale = scale;
    UpdateMonitorAOI(placement.visibleImage);

    dc.SetUserScale(scale, scale);
    // The DC multiplies the position by the scale too, so bitmapX and bitmapY are in scaled units,
    // unlike offsetX and offsetY below.
    dc.DrawBitmap(bitmap, placement.bitmapX, placement.bitmapY, false);
    // Without this reset the outlines and texts below would be scaled a second time.
    dc.SetUserScale(1.0, 1.0);
    // In window pixels: outlines one pixel wide and labels of the DC's font at every zoom (a pen of one image pixel
    // would be half a window pixel at zoom 0.5, and vanish without antialiasing).
    BlitAOIs(dc, scale, placement.offsetX, placement.offsetY, width, height);
    BlitCustomOverlay(dc, placement.offsetX, placement.offsetY);
    // Must follow BlitCustomOverlay, which measures the text and sets this extent. With the custom
    // overlay off it is 0 and the messages move up.
    const int messagesY = placement.offsetY + m_customOverlayExtent.y;
    BlitPerformanceMessages(dc, placement.offsetX, messagesY,
                            static_cast<TImageBufferPixelFormat>(m_pImpl->displayedPixelFormat));
    // The DC follows the scroll position already: the shapes of image points take only the offset.
    BlitInfoStrings(dc, scale, placement.offsetX, placement.offsetY, placement.offsetX, messagesY, width, height);
    dc.SetBrush(wxNullBrush);
}

// Two passes, the highlighted AOIs second, so they lie on top of the others; the handles come
// last, above both.
void ImageCanvas::BlitAOIs(wxDC& dc, double scale, int x0, int y0, int imageWidth, int imageHeight)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const bool highlighted : {false, true})
        for (const AOI* pAOI : m_registeredAOIs)
            BlitAOI(dc, scale, x0, y0, imageWidth, imageHeight, pAOI, highlighted);
    if (m_areSizingPointsShown)
        BlitSizingPoints(dc, scale, x0, y0);
}

void ImageCanvas::BlitAOIs(wxDC& dc, double scale, int x0, int y0, int imageWidth, int imageHeight, bool highlighted)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const AOI* pAOI : m_registeredAOIs)
        BlitAOI(dc, scale, x0, y0, imageWidth, imageHeight, pAOI, highlighted);
}

void ImageCanvas::BlitAOI(wxDC& dc, double scale, int x0, int y0, int imageWidth, int imageHeight, const AOI* pAOI,
                          bool highlighted)
{
    // Each pass draws just the AOIs whose flag matches, so the two passes together draw each AOI
    // once.
    if (pAOI == nullptr || pAOI->m_isHighlighted != highlighted)
        return;
    dc.SetPen(pAOI->m_pen);
    const CanvasRect outline = aoiOutline(canvasRectOf(pAOI->m_rect), scale, x0, y0, imageWidth, imageHeight);
    dc.DrawRectangle(outline.x, outline.y, outline.width, outline.height);
    dc.SetTextForeground(pAOI->m_pen.GetColour());
    // A backslash before a line break keeps that break inside the line instead of splitting there.
    const wxArrayString lines = wxSplit(pAOI->m_label, '\n', '\\');
    // Labels are placed by the AOI's full size at this scale, not by the size of the outline: a
    // width of 200 at scale 0.5 counts as 100. The monitor link starts with a width of INT_MAX,
    // which would overflow at scales above 1 without saturatedInt.
    const CanvasRect unclipped{outline.x, outline.y, saturatedInt(pAOI->m_rect.width * scale),
                               saturatedInt(pAOI->m_rect.height * scale)};
    for (size_t i = 0; i < lines.size(); ++i) {
        const wxSize extent = dc.GetTextExtent(lines[i]);
        const CanvasPoint position =
            labelLinePosition(unclipped, extent.x, extent.y, static_cast<int>(i), static_cast<int>(lines.size()));
        dc.DrawText(lines[i], position.x, position.y);
    }
    dc.SetPen(wxNullPen);
}

void ImageCanvas::BlitSizingPoints(wxDC& dc, double scale, int x0, int y0)
{
    for (const auto& [point, pHandle] : m_sizingPoints) {
        dc.SetPen(pHandle->m_pen);
        dc.SetBrush(wxBrush(pHandle->m_pen.GetColour(), wxBRUSHSTYLE_SOLID));
        const wxRect& rect = pHandle->m_rect;
        // The position is scaled but the size is not, so a 1 x 1 handle is 1 + 2 * 3 = 7 window
        // pixels wide at every zoom. With x = 100, scale 0.5 and x0 = 10 the centre is at 60 and
        // the square covers 57 to 63.
        dc.DrawRectangle(saturatedInt(rect.x * scale + x0) - kSizingPointMargin,
                         saturatedInt(rect.y * scale + y0) - kSizingPointMargin, rect.width + 2 * kSizingPointMargin,
                         rect.height + 2 * kSizingPointMargin);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void ImageCanvas::BlitCustomOverlay(wxDC& dc, int x, int y)
{
    if (!m_isCustomOverlayOn) {
        // Reset so that PaintImage does not leave room for a text that is no longer drawn.
        m_customOverlayExtent = wxSize(0, 0);
        return;
    }
    const wxFont previous = dc.GetFont();
    dc.SetFont(m_customOverlayFont);
    const wxSize text = dc.GetTextExtent(m_customOverlayText);
    // The extra height of 23 equals the offset of 20 plus the shadow's 3, so the messages that
    // PaintImage puts below start right under the shadow.
    m_customOverlayExtent = wxSize(text.x + kCustomOverlayExtraWidth, text.y + kCustomOverlayExtraHeight);
    dc.SetTextForeground(*wxBLACK);
    // The black shadow goes first, so the coloured text covers it.
    dc.DrawText(m_customOverlayText, x + kCustomOverlayX + kShadowOffset, y + kCustomOverlayY + kShadowOffset);
    dc.SetTextForeground(m_overlayColour);
    dc.DrawText(m_customOverlayText, x + kCustomOverlayX, y + kCustomOverlayY);
    if (previous.IsOk())
        dc.SetFont(previous);
}

void ImageCanvas::BlitPerformanceMessages(wxDC& dc, int x, int y, TImageBufferPixelFormat format)
{
    // Filled by position: a member added to OverlayMessageState needs its value at the same place
    // here. The applied and the requested shift value are both passed, as they can differ.
    const OverlayMessageState state{m_isPerformanceWarningOn,
                                    m_isImageModificationWarningOn,
                                    format,
                                    m_isFitToWindow,
                                    m_zoomFactor,
                                    m_skippedImages,
                                    m_skippedPaintEvents,
                                    m_pImpl->appliedShiftValue,
                                    m_pImpl->shiftValue,
                                    m_bufferPartIndex};
    for (const OverlayMessage& message : overlayMessages(state)) {
        dc.SetTextForeground(message.colour == omcBlue ? *wxBLUE : *wxRED);
        dc.DrawText(message.text, x + kMessageIndent, y + message.yOffset);
    }
}

// Shapes and texts have separate origins: shapes are tied to image points through originX and
// originY, while textY starts below the custom overlay.
void ImageCanvas::BlitInfoStrings(wxDC& dc, double scale, int originX, int originY, int textX, int textY,
                                  int imageWidth, int imageHeight)
{
    if (!m_isInfoOverlayOn)
        return;
    const wxColour previousText = dc.GetTextForeground();
    const InfoLineLayout layout{scale, originX, originY, textX, textY, imageWidth, imageHeight};
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (size_t i = 0; i < m_infoLines.size(); ++i) {
        for (const OverlayShape& shape : infoLineShapes(m_infoLines[i], static_cast<int>(i), layout)) {
            const wxColour colour = colourOf(shape.colour, m_overlayColour);
            // Texts need no pen and skip the switch, so its skText label is never reached.
            if (shape.kind == OverlayShape::skText) {
                dc.SetTextForeground(colour);
                dc.DrawText(shape.text, shape.x, shape.y);
                continue;
            }
            dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
            switch (shape.kind) {
            case OverlayShape::skRectangle:
                // For rectangles and ellipses x2 and y2 are passed as width and height; for lines
                // they are the end point.
                dc.DrawRectangle(shape.x, shape.y, shape.x2, shape.y2);
                break;
            case OverlayShape::skEllipse:
                dc.DrawEllipse(shape.x, shape.y, shape.x2, shape.y2);
                break;
            case OverlayShape::skLine:
                dc.DrawLine(shape.x, shape.y, shape.x2, shape.y2);
                break;
            case OverlayShape::skPoint:
            case OverlayShape::skText:
                dc.DrawPoint(shape.x, shape.y);
                break;
            }
        }
    }
    dc.SetPen(wxNullPen);
    // Puts back the text colour found on entry, since texts and shapes each chose their own.
    dc.SetTextForeground(previousText);
}
