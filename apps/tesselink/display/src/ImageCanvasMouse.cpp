// ImageCanvas: areas of interest under the mouse, the monitor link, the mouse and the keys, the pixel information.
#include "ImageCanvas.h"

#include "ImageCanvasImpl.h"
#include "PlotCanvasImageAnalysis.h"
#include "TesselinkEvents.h"
#include "aoiArithmetic.h"
#include "pixelInfo.h"

#include <wx/settings.h>

#include <climits>
#include <vector>

namespace {

// The braces fill the result by position, so the order of these six values has to match the order
// of the members of AoiSteps.
AoiSteps stepsOf(const AOI& aoi)
{
    return {aoi.m_horizontalPositionStep, aoi.m_verticalPositionStep, aoi.m_widthStep, aoi.m_heightStep,
            aoi.m_minimumWidth,           aoi.m_minimumHeight};
}

// The margin around a sizing handle that a press may hit: the border zone's half width at this scale.
int handleMargin(double scale)
{
    // The result is in image pixels. A scale of 0.5 gives 3 / 0.5 = 6, which is 3 window pixels
    // again; scales of 1 and more give 3. PaintImage stores a scale of -1 while no image is drawn,
    // and the test then yields 0 instead of a negative margin.
    return scale > 0.0 ? saturatedInt(3 / std::min(scale, 1.0)) : 0;
}

} // namespace

// A negative argument means "leave this value as it is", so a caller can change one side alone:
// (-1, -1, 200, -1) sets the width to 200 and keeps the rest. It follows that a negative position
// can't be set here. The rectangle is stored as given, without clipping to the image or rounding
// to the AOI's steps.
bool ImageCanvas::UpdateAOI(AOI* pAOI, int x, int y, int width, int height)
{
    const wxMutexLocker lock(m_canvasMutex);
    // The pointer is looked up by its value before it is followed, so an AOI that was unregistered
    // meanwhile is refused, not dereferenced.
    if (m_registeredAOIs.count(pAOI) == 0)
        return false;
    wxRect& rect = pAOI->m_rect;
    if (x >= 0)
        rect.x = x;
    if (y >= 0)
        rect.y = y;
    if (width >= 0)
        rect.width = width;
    if (height >= 0)
        rect.height = height;
    Refresh(false, nullptr);
    return true;
}

void ImageCanvas::SetActiveAnalysisPlot(const PlotCanvasImageAnalysis* pPlot)
{
    {
        // OnMotion reads this pointer under the same mutex and calls into the plot through it, so
        // a plot has to be replaced here, or set to null, before it goes away.
        const wxMutexLocker lock(m_canvasMutex);
        m_pActiveAnalysisPlot = pPlot;
    }
    Refresh(false, nullptr);
}

// A canvas has at most one monitor. A non-null argument links if there is no link yet, null ends
// an existing link, and the other two cases change nothing and return false. To switch monitors,
// unlink with null first.
bool ImageCanvas::RegisterMonitorDisplay(ImageCanvas* pMonitor)
{
    const wxMutexLocker lock(m_canvasMutex);
    if (pMonitor != nullptr && m_pMonitorCanvas == nullptr) {
        auto pAOI = std::make_unique<AOI>();
        // A placeholder that covers everything; the next paint of this canvas puts the visible
        // part of the image in its place through UpdateMonitorAOI.
        pAOI->m_rect = wxRect(0, 0, INT_MAX, INT_MAX);
        pAOI->m_pen = wxPen(*wxRED, 1, wxPENSTYLE_SOLID);
        pAOI->m_label = GetName();
        // The monitor is given a bare pointer while this canvas keeps ownership in m_pMonitorAOI,
        // so the AOI has to be unregistered before it is freed.
        pMonitor->RegisterAOI(pAOI.get());
        m_pMonitorAOI = std::move(pAOI);
        m_pMonitorCanvas = pMonitor;
        // The link ends when the monitor goes, so that no paint reaches a canvas that is gone.
        pMonitor->Bind(wxEVT_DESTROY, &ImageCanvas::OnMonitorDestroyed, this);
        // This canvas is repainted, not just the monitor, because its paint is what works out the
        // visible part.
        Refresh(false, nullptr);
        return true;
    }
    if (pMonitor == nullptr && m_pMonitorCanvas != nullptr) {
        UnlinkMonitor(true);
        return true;
    }
    return false;
}

// Pass false when the monitor is already being destroyed: the calls on it are then skipped and
// only this side of the link is cleared. RegisterMonitorDisplay calls this with m_canvasMutex
// held, so the mutex has to be recursive.
void ImageCanvas::UnlinkMonitor(bool isMonitorAlive)
{
    const wxMutexLocker lock(m_canvasMutex);
    if (m_pMonitorCanvas == nullptr)
        return;
    if (isMonitorAlive) {
        m_pMonitorCanvas->Unbind(wxEVT_DESTROY, &ImageCanvas::OnMonitorDestroyed, this);
        // This has to come before the reset below, or the monitor would keep a pointer to a freed
        // AOI and could paint it.
        m_pMonitorCanvas->UnregisterAOI(m_pMonitorAOI.get());
        m_pMonitorCanvas->Refresh(false, nullptr);
    }
    m_pMonitorAOI.reset();
    m_pMonitorCanvas = nullptr;
}

void ImageCanvas::OnMonitorDestroyed(wxWindowDestroyEvent& event)
{
    // Destroy events are command events and travel up from child windows, so one from a child of
    // the monitor can arrive here too. The link ends just for the monitor itself.
    if (event.GetEventObject() == m_pMonitorCanvas)
        UnlinkMonitor(false);
    event.Skip();
}

// PaintImage calls this on each paint that shows an image, so the frame on the monitor follows
// scrolling and zooming. Without a link it does nothing.
void ImageCanvas::UpdateMonitorAOI(const CanvasRect& visibleImage)
{
    if (m_pMonitorCanvas == nullptr || m_pMonitorAOI == nullptr)
        return;
    m_pMonitorAOI->m_rect = wxRectOf(visibleImage);
    m_pMonitorCanvas->Refresh(false, nullptr);
}

// With keepSize the rectangle is meant to keep its size, as for a moved AOI; OnMotion passes false
// for a rubber band, whose size may shrink at the image's edge.
void ImageCanvas::ClipAOI(wxRect& rect, bool keepSize) const
{
    const ImageBuffer* const pBuffer = m_currentImage.getBuffer();
    // Without pixel data the size is passed as 0 x 0 together with hasImage = false, so that the
    // buffer is not read.
    const bool hasImage = pBuffer != nullptr && pBuffer->vpData != nullptr;
    rect = wxRectOf(clippedToImage(canvasRectOf(rect), keepSize, hasImage, hasImage ? pBuffer->iWidth : 0,
                                   hasImage ? pBuffer->iHeight : 0));
}

wxPoint ImageCanvas::AlignMouseMovementToAOIIncrementConstraints(const AOI* pAOI) const
{
    // Both positions are in image pixels, so the movement is the whole way since the press, not
    // the step since the last motion.
    return AlignPointToAOIIncrementConstraints(pAOI, m_mousePosition - m_pressPosition);
}

wxPoint ImageCanvas::AlignPointToAOIIncrementConstraints(const AOI* pAOI, const wxPoint& point) const
{
    const CanvasPoint aligned = alignedMovement(canvasPointOf(point), stepsOf(*pAOI));
    return wxPoint(aligned.x, aligned.y);
}

bool ImageCanvas::IsPointWithinAOISizingZone(const wxPoint& point, const wxRect& rect) const
{
    return isWithinSizingZone(canvasPointOf(point), canvasRectOf(rect), m_scale);
}

bool ImageCanvas::IsCursorOverHorizontalScrollBar(int y) const
{
    // The bar counts as present if the scroll range exceeds the thumb. With a range of 800 and a
    // thumb of 800 the page fits, and the wheel zooms there as elsewhere.
    return isOverScrollBar(y, GetClientSize().y, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this),
                           GetScrollRange(wxHORIZONTAL) > GetScrollThumb(wxHORIZONTAL));
}

bool ImageCanvas::IsCursorOverVerticalScrollBar(int x) const
{
    return isOverScrollBar(x, GetClientSize().x, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                           GetScrollRange(wxVERTICAL) > GetScrollThumb(wxVERTICAL));
}

void ImageCanvas::UpdateAOISizingPoint(AOI* pHandle, const wxPen& pen, int x, int y)
{
    // A handle is stored as a single image pixel. Hit testing and painting each add their own
    // margin around it, so neither depends on a size kept here.
    pHandle->m_rect = wxRect(x, y, 1, 1);
    pHandle->m_pen = pen;
}

// OnMotion calls this with the mutex held, which again needs a recursive mutex. It posts its own
// refresh event, so OnMotion does not add the AOI to its list of changed ones.
void ImageCanvas::HandleAOIResize()
{
    const wxMutexLocker lock(m_canvasMutex);
    AOI* const pAOI = m_pAOIResized;
    if (pAOI == nullptr || !m_selectedSizingPoint || m_registeredAOIs.count(pAOI) == 0)
        return;
    const CanvasPoint movement = canvasPointOf(m_mousePosition - m_pressPosition);
    AOI& handle = *m_sizingPoints.at(*m_selectedSizingPoint);
    // The handle starts from the copy made at the press plus the whole movement, so rounding to
    // the steps does not add up over many motions.
    handle.m_rect = wxRectOf(movedSizingPoint(canvasRectOf(m_dragStartCopy.m_rect), movement, stepsOf(*pAOI)));
    // The AOI, unlike the handle, is worked out from its current rectangle and the mouse's
    // absolute position.
    pAOI->m_rect = wxRectOf(
        resizedAOI(canvasRectOf(pAOI->m_rect), stepsOf(*pAOI), *m_selectedSizingPoint, canvasPointOf(m_mousePosition)));
    SendRefreshAOIControlsEvent(pAOI);
}

void ImageCanvas::DragImageDisplay()
{
    int virtualWidth = 0;
    int virtualHeight = 0;
    GetVirtualSize(&virtualWidth, &virtualHeight);
    int clientWidth = 0;
    int clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    // In window pixels from the press, so that the image follows the mouse at every zoom and however the motions
    // and paints interleave.
    const CanvasPoint target = draggedScrollPosition(
        canvasPointOf(m_scrollAtPress), canvasPointOf(m_pressWindowPosition), canvasPointOf(m_mouseWindowPosition),
        virtualWidth, virtualHeight, clientWidth, clientHeight);
    Scroll(target.x, target.y);
}

void ImageCanvas::SendRefreshAOIControlsEvent(AOI* pAOI) const
{
    // The event carries the pointer itself, so the receiver sees the AOI as it is when the event
    // is handled.
    PostToEventTarget(refreshAOIControls, 0, pAOI);
}

void ImageCanvas::SendSnapshotEvent() const
{
    PostToEventTarget(snapshotButtonHit);
}

wxString ImageCanvas::GetCurrentPixelDataAsString() const
{
    const wxMutexLocker lock(m_canvasMutex);
    return pixelInfoText(m_currentImage.getBuffer(), canvasPointOf(m_mousePosition), m_scale);
}

void ImageCanvas::OnLeftDown(wxMouseEvent& event)
{
    if (m_isInputEnabled) {
        // Clears what the last drag left, so a press that hits nothing starts from an empty copy.
        m_dragStartCopy = AOI();
        if (IsActive()) {
            // The press is kept twice: in image pixels for moving and sizing AOIs, in window
            // pixels for scrolling, where the image under the mouse shifts during the drag.
            m_pressPosition = GetScaledMousePos(event.GetX(), event.GetY());
            m_pressWindowPosition = event.GetPosition();
            m_scrollAtPress = GetViewStart();
            const wxMutexLocker lock(m_canvasMutex);
            const CanvasPoint press = canvasPointOf(m_pressPosition);
            if (!m_registeredAOIs.empty()) {
                // Handles take precedence over AOIs. While they are shown, a press that misses
                // them all selects neither a handle nor an AOI to move.
                if (m_areSizingPointsShown) {
                    for (const auto& [point, pHandle] : m_sizingPoints)
                        if (isWithin(press, canvasRectOf(pHandle->m_rect), handleMargin(m_scale))) {
                            m_selectedSizingPoint = point;
                            // The copy is of the handle here but of the AOI in the other branch;
                            // HandleAOIResize and the move in OnMotion each rely on their own
                            // kind.
                            m_dragStartCopy = *pHandle;
                            break;
                        }
                } else {
                    for (AOI* pAOI : m_registeredAOIs)
                        if (pAOI->m_isMovable && isWithin(press, canvasRectOf(pAOI->m_rect))) {
                            m_pAOIMoved = pAOI;
                            m_dragStartCopy = *pAOI;
                            break;
                        }
                }
            }
        }
        // Keys reach the display the user clicked on.
        SetFocus();
    }
    event.Skip();
    // Posted even with input disabled, so a display can still be selected by a click.
    PostToEventTarget(imageCanvasSelected, m_displayIndex);
}

// Ends a move or a resize whether or not input is enabled, so a drag can't outlive the button. The
// next hover over a border sets m_pAOIResized again.
void ImageCanvas::OnLeftUp(wxMouseEvent& event)
{
    {
        const wxMutexLocker lock(m_canvasMutex);
        m_pAOIMoved = nullptr;
        m_pAOIResized = nullptr;
        m_selectedSizingPoint.reset();
    }
    event.Skip();
}

void ImageCanvas::OnLeftDoubleClick(wxMouseEvent& event)
{
    if (!m_isInputEnabled || m_isDoubleClickDisabled) {
        event.Skip();
        return;
    }
    PostToEventTarget(toggleDisplayArea);
}

// The caller must hold m_canvasMutex. The first movable AOI whose border zone contains the mouse
// wins, and becomes the target of a resize before a button is pressed; OnLeftDown then adds just
// the handle.
void ImageCanvas::ShowSizingPointsOfAOIUnderMouse()
{
    const CanvasPoint mouse = canvasPointOf(m_mousePosition);
    for (AOI* pAOI : m_registeredAOIs) {
        if (!pAOI->m_isMovable || !isWithinSizingZone(mouse, canvasRectOf(pAOI->m_rect), m_scale))
            continue;
        m_pAOIResized = pAOI;
        const std::array<CanvasPoint, 8> points = sizingPointsOf(canvasRectOf(pAOI->m_rect));
        // The key of each handle doubles as its index into the 8 points, so the keys have to stay
        // within 0 to 7 and in the order of sizingPointsOf.
        for (auto& [point, pHandle] : m_sizingPoints)
            UpdateAOISizingPoint(pHandle.get(), pAOI->m_pen, points[point].x, points[point].y);
        m_areSizingPointsShown = true;
        return;
    }
}

void ImageCanvas::OnMotion(wxMouseEvent& event)
{
    // Done first, so that the early return below also passes the event on.
    event.Skip();
    const ImageBuffer* const pBuffer = m_currentImage.getBuffer();
    if (!m_isInputEnabled || !IsActive() || pBuffer == nullptr || pBuffer->vpData == nullptr)
        return;
    m_mousePosition = GetScaledMousePos(event.GetX(), event.GetY());
    m_mouseWindowPosition = event.GetPosition();
    bool wereSizingPointsShown = false;
    std::vector<AOI*> changed;
    {
        const wxMutexLocker lock(m_canvasMutex);
        wereSizingPointsShown = m_areSizingPointsShown;
        // The handles are hidden on each motion and shown again below if the mouse still hovers
        // over a border; during a left drag they stay hidden.
        m_areSizingPointsShown = false;
        const bool isWholeImagePlot = m_pActiveAnalysisPlot != nullptr && m_pActiveAnalysisPlot->IsAOIFullMode();
        bool isRubberBand = false;
        if (event.LeftIsDown()) {
            // The order decides what a left drag does: size, then move, then scroll. While the
            // plot covers the whole image, the first two are skipped and the drag can just scroll.
            if (!isWholeImagePlot && m_pAOIResized != nullptr && m_selectedSizingPoint) {
                HandleAOIResize();
            } else if (!isWholeImagePlot && m_pAOIMoved != nullptr) {
                // An AOI unregistered during the drag is left alone.
                if (m_registeredAOIs.count(m_pAOIMoved) != 0) {
                    const wxPoint movement = AlignMouseMovementToAOIIncrementConstraints(m_pAOIMoved);
                    wxRect rect = m_dragStartCopy.m_rect;
                    // Offsets the copy from the press, not the current rectangle, so clipping at
                    // an edge is undone when the mouse comes back.
                    rect.Offset(movement);
                    ClipAOI(rect, true);
                    m_pAOIMoved->m_rect = rect;
                    changed.push_back(m_pAOIMoved);
                }
            } else if (!m_isFitToWindow) {
                DragImageDisplay();
            }
        } else if (event.RightIsDown()) {
            // A right drag redraws the AOI for an active plot if exactly one is registered, or for
            // the wizard with one or more, where the first in the container is taken.
            const bool isPlotAOI = m_pActiveAnalysisPlot != nullptr && m_pActiveAnalysisPlot->IsActive() &&
                                   !isWholeImagePlot && m_registeredAOIs.size() == 1;
            if ((isPlotAOI || m_isAOIWizardActive) && !m_registeredAOIs.empty()) {
                isRubberBand = true;
                wxRect rect = wxRectOf(rubberBand(canvasPointOf(m_rightPressPosition), canvasPointOf(m_mousePosition)));
                ClipAOI(rect, false);
                AOI* const pFirst = *m_registeredAOIs.begin();
                pFirst->m_rect = rect;
                changed.push_back(pFirst);
            }
        }
        if (!event.LeftIsDown() && !isRubberBand)
            ShowSizingPointsOfAOIUnderMouse();
    }
    // Events are posted after the lock is released.
    PostToEventTarget(refreshCurrentPixelData, m_displayIndex);
    for (AOI* pAOI : changed)
        SendRefreshAOIControlsEvent(pAOI);
    // Compares with the state before this motion, so plain mouse movement does not repaint the
    // image.
    if (m_areSizingPointsShown != wereSizingPointsShown || !changed.empty())
        Refresh(false, nullptr);
}

void ImageCanvas::StepZoom(bool isIn)
{
    const double previousZoom = m_zoomFactor;
    m_zoomFactor = steppedZoomFactor(m_zoomFactor, m_maxZoomFactor, isIn ? zimMultiply : zimDivide, kZoomStepFactor);
    // At a zoom limit the factor stays the same and ZoomChanged is not called.
    if (m_zoomFactor != previousZoom)
        ZoomChanged(previousZoom);
}

void ImageCanvas::OnMouseWheel(wxMouseEvent& event)
{
    if (!m_isInputEnabled) {
        event.Skip();
        return;
    }
    const int rotation = event.GetWheelRotation();
    if (IsCursorOverHorizontalScrollBar(event.GetY())) {
        const wxPoint start = GetViewStart();
        // Turning the wheel towards the user gives a negative rotation and scrolls one unit right:
        // from 5 to 6. The -1 for the other direction tells Scroll to leave it alone.
        Scroll(start.x + (rotation < 0 ? 1 : -1), -1);
        return;
    }
    if (IsCursorOverVerticalScrollBar(event.GetX())) {
        const wxPoint start = GetViewStart();
        Scroll(-1, start.y + (rotation < 0 ? 1 : -1));
        return;
    }
    // Without this test a rotation of 0, as from a horizontal wheel event with no turn, would
    // count as zooming out.
    if (rotation != 0)
        StepZoom(rotation > 0);
}

void ImageCanvas::OnKeyDown(wxKeyEvent& event)
{
    if (m_isInputEnabled) {
        switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            IncreaseShiftValue();
            break;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            DecreaseShiftValue();
            break;
        case WXK_SPACE:
            SendSnapshotEvent();
            break;
        case 'C':
            // CmdDown is Ctrl, or Command on macOS; a plain C does nothing here.
            if (event.CmdDown())
                CopyCurrentImageToClipboard();
            break;
        default:
            break;
        }
    }
    // Needed for the zoom keys: wxWidgets produces no character event for OnChar if the key-down
    // event is not skipped.
    event.Skip();
}

void ImageCanvas::OnChar(wxKeyEvent& event)
{
    // The zoom keys by the character typed: a key-down event names the unshifted key ('=' for '+' on US keyboards),
    // while '+', the add key and the keypad's add all type '+'.
    if (m_isInputEnabled) {
        switch (event.GetUnicodeKey()) {
        case '+':
            StepZoom(true);
            break;
        case '-':
            StepZoom(false);
            break;
        default:
            break;
        }
    }
    event.Skip();
}
