/*
 * Turns the image given last into a 24-bit bitmap and keeps the state for showing it: zoom, scroll
 * bars, shift value, overlay switches and registered AOIs. SetImage stores the descriptor, then
 * ConvertImage fills the bitmap, sets m_isDisplayInProgress and requests a repaint. While that
 * flag is set, further images are stored but not converted; a change of the shift value converts
 * the stored image regardless. Saving and copying read the converted bitmap, which can therefore
 * be older than the stored image. Several methods call each other while holding m_canvasMutex, so
 * that mutex has to be recursive.
 */
#include "ImageCanvas.h"

#include "ImageCanvasImpl.h"
#include "displayConversion.h"
#include "imageCanvasMenu.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>

#include <algorithm>

// The conversion writes red, green and blue as the first three bytes of 3-byte pixels.
static_assert(wxNativePixelFormat::SizePixel == 3 && wxNativePixelFormat::RED == 0 && wxNativePixelFormat::GREEN == 1 &&
                  wxNativePixelFormat::BLUE == 2,
              "display rows are RGB24, the native bitmap layout of wxGTK");

namespace {

constexpr int kDisplayBitmapDepth = 24;
constexpr int kCustomOverlayPointSize = 42;

} // namespace

ImageCanvas::ImageCanvas(wxWindow* pEventTarget, wxWindow* pParent, wxWindowID id, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name, bool isActive)
    : DrawingCanvas(pParent, id, position, size, style, name, isActive), m_pEventTarget(pEventTarget),
      m_customOverlayFont(kCustomOverlayPointSize, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD),
      m_overlayColour(*wxWHITE)
{
    // The cast needs the enumerators to stay contiguous from aspTopLeft (0) to aspBottomRight (7);
    // a gap would create a handle for a position that does not exist.
    for (int point = aspTopLeft; point <= aspBottomRight; ++point) {
        auto pHandle = std::make_unique<AOI>();
        pHandle->m_rect = wxRect(0, 0, 1, 1);
        pHandle->m_isHighlighted = true;
        pHandle->m_isMovable = false;
        m_sizingPoints.emplace(static_cast<TAOISizingPoint>(point), std::move(pHandle));
    }
    // One scroll unit is one pixel, so virtual sizes and scroll positions can be used as pixel
    // values without conversion.
    SetScrollRate(1, 1);
    m_pImpl = std::make_unique<ImageCanvasImpl>();
    Bind(wxEVT_PAINT, &ImageCanvas::OnPaint, this);
    BindMenuCommands();
    Bind(wxEVT_RIGHT_DOWN, &ImageCanvas::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &ImageCanvas::OnRightUp, this);
    Bind(wxEVT_LEFT_DOWN, &ImageCanvas::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ImageCanvas::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &ImageCanvas::OnLeftDoubleClick, this);
    Bind(wxEVT_MOTION, &ImageCanvas::OnMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &ImageCanvas::OnMouseWheel, this);
    Bind(wxEVT_KEY_DOWN, &ImageCanvas::OnKeyDown, this);
    Bind(wxEVT_CHAR, &ImageCanvas::OnChar, this);
}

ImageCanvas::~ImageCanvas()
{
    // The monitor must not keep an AOI of a canvas that is gone.
    UnlinkMonitor(true);
    // Clearing containers that are empty already changes nothing, so an owner may have called
    // Shutdown before.
    Shutdown();
}

void ImageCanvas::Shutdown()
{
    m_sizingPoints.clear();
    m_areSizingPointsShown = false;
    const wxMutexLocker lock(m_canvasMutex);
    m_registeredAOIs.clear();
}

bool ImageCanvas::SetImage(const Vexlor::acquire::ImageBufferDesc& image, unsigned int bufferPartIndex, bool convert)
{
    wxMutexLocker lock(m_canvasMutex);
    if (!IsActive() || image.getBuffer() == nullptr)
        return true;
    // The descriptor is replaced even when no conversion follows, so GetImageBuffer and a later
    // shift change work on the newest image while the window may still show an older one.
    m_currentImage = image;
    m_bufferPartIndex = bufferPartIndex;
    if (!convert)
        return true;
    return ConvertImage(false);
}

bool ImageCanvas::ConvertImage(bool isSameImage)
{
    wxMutexLocker lock(m_canvasMutex);
    // If two images arrive before a paint, the first is converted and sets the flag; the second
    // only raises the counter and the bitmap keeps the first. A shift change passes true and gets
    // past this, because its result must replace the bitmap that waits.
    if (m_isDisplayInProgress && !isSameImage) {
        ++m_skippedPaintEvents;
        return true;
    }
    const ImageBuffer& buffer = *m_currentImage.getBuffer();
    // Tested before the layout, so that a buffer without pixels clears the display instead of
    // being reported as a failure.
    const bool isEmpty = buffer.vpData == nullptr || buffer.iWidth == 0 || buffer.iHeight == 0;
    if (!isEmpty && !hasDisplayableLayout(buffer))
        return false;

    wxBitmap& bitmap = m_pImpl->displayBitmap;
    const bool isSizeChanged =
        !bitmap.IsOk() || bitmap.GetWidth() != buffer.iWidth || bitmap.GetHeight() != buffer.iHeight;
    // Read before the bitmap is replaced, since SetMaxZoomFactor compares the new size with it.
    // Going from 640x480 to 640x512 changes the size, but the larger side stays 640 and so does
    // the maximum zoom.
    const int previousLargestDimension = bitmap.IsOk() ? std::max(bitmap.GetWidth(), bitmap.GetHeight()) : 0;
    if (isEmpty) {
        if (isSizeChanged)
            SetMaxZoomFactor(&buffer, previousLargestDimension);
        m_pImpl->appliedShiftValue = 0;
        // A default-constructed bitmap is not IsOk, which is how GetCurrentImage recognises that
        // nothing is shown.
        bitmap = wxBitmap();
        Refresh(false, nullptr);
        return true;
    }

    // An image of a new size is converted into a separate bitmap, so a failure on the way leaves
    // the shown one and its size in place. With an unchanged size the existing bitmap is written
    // directly and nothing is allocated.
    wxBitmap created;
    if (isSizeChanged && !created.Create(buffer.iWidth, buffer.iHeight, kDisplayBitmapDepth))
        return false;
    wxBitmap& target = isSizeChanged ? created : bitmap;
    int appliedShift = -1;
    {
        // The inner scope ends the raw pixel access before the bitmap is assigned or painted;
        // wxWidgets expects no other use of the bitmap while its pixel data is held.
        wxNativePixelData pixels(target);
        if (!pixels)
            return false;
        // Rows can be padded, so the distance between them comes from the pixel data and is not
        // computed as 3 * width.
        const RgbRows rows{pixels.GetPixels().m_ptr, pixels.GetRowStride()};
        appliedShift = convertToRgbRows(buffer, m_pImpl->shiftValue, rows);
    }
    if (appliedShift < 0)
        return false;
    ++m_conversionCount;
    if (isSizeChanged) {
        // This can lower m_zoomFactor, so it has to run before RefreshScrollbars derives the
        // virtual size from that factor.
        SetMaxZoomFactor(&buffer, previousLargestDimension);
        // wxBitmap is reference counted: the assignment shares the pixels and copies none.
        bitmap = created;
    }
    m_pImpl->appliedShiftValue = appliedShift;
    m_pImpl->displayedPixelFormat = buffer.pixelFormat;
    if (isSizeChanged)
        RefreshScrollbars(false);
    m_isDisplayInProgress = true;
    // The background is erased only when the size changed, because an image of the same size
    // covers the same area again.
    Refresh(isSizeChanged, nullptr);
    return true;
}

int ImageCanvas::GetShiftValue() const
{
    return m_pImpl->shiftValue;
}

int ImageCanvas::GetAppliedShiftValue() const
{
    return m_pImpl->appliedShiftValue;
}

void ImageCanvas::SetShiftValue(int value)
{
    wxMutexLocker lock(m_canvasMutex);
    if (value == m_pImpl->shiftValue)
        return;
    m_pImpl->shiftValue = value;
    // Without an active canvas and an image the value is just stored, and the next conversion
    // picks it up.
    if (IsActive() && m_currentImage.getBuffer() != nullptr)
        ConvertImage(true);
}

void ImageCanvas::IncreaseShiftValue()
{
    if (m_pImpl->shiftValue < kMaxShiftValue)
        SetShiftValue(m_pImpl->shiftValue + 1);
}

void ImageCanvas::DecreaseShiftValue()
{
    if (m_pImpl->shiftValue > kMinShiftValue)
        SetShiftValue(m_pImpl->shiftValue - 1);
}

int ImageCanvas::DisplayedPixelFormat() const
{
    return m_pImpl->displayedPixelFormat;
}

int ImageCanvas::GetCurrentImage(wxImage& image, int* pDepth) const
{
    const wxBitmap& bitmap = m_pImpl->displayBitmap;
    if (!bitmap.IsOk())
        return 1;
    // The wxImage has its own pixels, so later conversions into the bitmap do not alter what the
    // caller received.
    image = bitmap.ConvertToImage();
    if (pDepth != nullptr)
        *pDepth = bitmap.GetDepth();
    return 0;
}

int ImageCanvas::SaveCurrentImage(const wxString& fileName, const wxString& type) const
{
    wxMutexLocker lock(m_canvasMutex);
    wxImage image;
    if (GetCurrentImage(image) != 0)
        return 1;
    // Tests the format of the converted image, not that of m_currentImage, which may already be a
    // newer one. The option writes the red channel as 8-bit grey levels.
    if (type == "bmp" && m_pImpl->displayedPixelFormat == ibpfMono8)
        image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_8BPP_RED);
    return StoreImage(image, fileName, type);
}

int ImageCanvas::StoreImage(const wxImage& image, const wxString& fileName, const wxString& type) const
{
    wxBitmapType fileType = wxBITMAP_TYPE_INVALID;
    if (type == "bmp")
        fileType = wxBITMAP_TYPE_BMP;
    else if (type == "png")
        fileType = wxBITMAP_TYPE_PNG;
    else
        return 2;
    // The caller reports failures; wxWidgets' own message box would stop the GUI thread.
    const wxLogNull noMessages;
    return image.SaveFile(fileName, fileType) ? 0 : 2;
}

void ImageCanvas::CopyCurrentImageToClipboard()
{
    // The locker closes the clipboard again on every way out of this method.
    const wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    wxImage image;
    if (GetCurrentImage(image) != 0)
        return;
    const wxBitmap bitmap(image);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(
        new wxBitmapDataObject(bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()))));
}

void ImageCanvas::RefreshScrollbars(bool)
{
    const int horizontalBarHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    const int verticalBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    int clientWidth = 0;
    int clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    const ImageBuffer* const pBuffer = m_currentImage.getBuffer();
    // The client size excludes scroll bars that are visible, so a bar's thickness is passed only
    // while it is there (scroll range above 0) and 0 otherwise.
    const VirtualSize size = scrolledVirtualSize(
        pBuffer != nullptr ? pBuffer->iWidth : 0, pBuffer != nullptr ? pBuffer->iHeight : 0, m_zoomFactor, clientWidth,
        clientHeight, GetScrollRange(wxHORIZONTAL) > 0 ? horizontalBarHeight : 0,
        GetScrollRange(wxVERTICAL) > 0 ? verticalBarWidth : 0);
    if (!m_isFitToWindow && (size.width != 0 || size.height != 0))
        SetVirtualSize(size.width, size.height);
    else
        SetScrollbars(1, 1, 0, 0, 0, 0, true);
}

void ImageCanvas::SetMaxZoomFactor(const ImageBuffer* pBuffer, int previousLargestDimension)
{
    if (pBuffer == nullptr) {
        m_maxZoomFactor = 1.0;
    } else {
        const int largestDimension = std::max(pBuffer->iWidth, pBuffer->iHeight);
        if (largestDimension == previousLargestDimension)
            return;
        m_maxZoomFactor = maxZoomFactorFor(largestDimension, m_zoomFactor);
    }
    // A zoom factor of 8 under a new maximum of 4 becomes 4, while 0.5 stays 0.5.
    m_zoomFactor = std::min(m_zoomFactor, m_maxZoomFactor);
}

void ImageCanvas::UpdateZoomFactor(TZoomIncrementMode mode, double factor)
{
    const double previousZoom = m_zoomFactor;
    m_zoomFactor = steppedZoomFactor(m_zoomFactor, m_maxZoomFactor, mode, factor);
    // A step that leaves the factor where it was, as at a limit, causes neither a scroll bar
    // update nor a repaint.
    if (m_zoomFactor != previousZoom)
        ZoomChanged(previousZoom);
}

void ImageCanvas::ZoomChanged(double previousZoom)
{
    // A zoom step leaves fit-to-window; the zoomed image shows at once, with its scroll bars.
    if (m_isFitToWindow && m_zoomFactor != previousZoom)
        m_isFitToWindow = false;
    RefreshScrollbars(true);
    // Fit-to-window is still on here only when the factor did not change, and then the picture is
    // the same as before.
    if (!m_isFitToWindow)
        Refresh(true, nullptr);
}

void ImageCanvas::SetScaling(bool isFitToWindow)
{
    if (isFitToWindow == m_isFitToWindow)
        return;
    m_isFitToWindow = isFitToWindow;
    RefreshScrollbars(false);
    Refresh(true, nullptr);
}

void ImageCanvas::SetZoomFactor(double factor)
{
    // Written as a negation so that NaN is rejected too; factor <= 0.0 would let it through.
    if (!(factor > 0.0))
        return;
    // Not clamped to m_maxZoomFactor here; SetMaxZoomFactor does that once the larger side of the
    // image changes.
    m_zoomFactor = factor;
    RefreshScrollbars(true);
}

wxPoint ImageCanvas::GetScaledMousePos(int x, int y) const
{
    const CanvasPoint pixel = imagePixelAt(x, y, m_scale, m_imageOriginX, m_imageOriginY);
    return wxPoint(pixel.x, pixel.y);
}

void ImageCanvas::IncreaseSkippedCounter(unsigned long count)
{
    m_skippedImages += count;
}

void ImageCanvas::ResetSkippedImagesCounter()
{
    wxMutexLocker lock(m_canvasMutex);
    m_skippedImages = 0;
}

void ImageCanvas::ResetRequestInProgressFlag()
{
    wxMutexLocker lock(m_canvasMutex);
    m_isDisplayInProgress = false;
}

int ImageCanvas::GetChannelBitDepth(TImageBufferPixelFormat format)
{
    return channelBitDepth(format);
}

void ImageCanvas::SetInfoOverlay(const std::vector<wxString>& lines)
{
    if (lines != m_infoLines)
        m_infoLines = lines;
}

namespace {

// Stores the switch and repaints when it changes.
void switchOverlay(wxWindow& canvas, bool& flag, bool isOn)
{
    if (flag == isOn)
        return;
    flag = isOn;
    canvas.Refresh(true, nullptr);
}

} // namespace

void ImageCanvas::SetInfoOverlayMode(bool isOn)
{
    switchOverlay(*this, m_isInfoOverlayOn, isOn);
}

void ImageCanvas::SetCustomOverlayOutput(bool isOn)
{
    switchOverlay(*this, m_isCustomOverlayOn, isOn);
}

void ImageCanvas::SetOverlayColour(const wxColour& colour)
{
    m_overlayColour = colour;
    if (m_isInfoOverlayOn || m_isCustomOverlayOn)
        Refresh(true, nullptr);
}

void ImageCanvas::SetCustomOverlayFont(const wxFont& font)
{
    m_customOverlayFont = font;
    if (m_isCustomOverlayOn)
        Refresh(true, nullptr);
}

void ImageCanvas::SetImageModificationWarningOutput(bool isOn)
{
    switchOverlay(*this, m_isImageModificationWarningOn, isOn);
}

void ImageCanvas::SetPerformanceWarningOutput(bool isOn)
{
    switchOverlay(*this, m_isPerformanceWarningOn, isOn);
}

void ImageCanvas::RegisterAOI(AOI* pAOI)
{
    const wxMutexLocker lock(m_canvasMutex);
    // Registering an AOI twice keeps one entry in the set, so a single UnregisterAOI removes it.
    m_registeredAOIs.insert(pAOI);
}

void ImageCanvas::RegisterAOIs(const std::vector<AOI*>& aois)
{
    for (AOI* pAOI : aois)
        RegisterAOI(pAOI);
}

bool ImageCanvas::UnregisterAOI(AOI* pAOI)
{
    const wxMutexLocker lock(m_canvasMutex);
    return m_registeredAOIs.erase(pAOI) != 0;
}

void ImageCanvas::UnregisterAllAOIs()
{
    const wxMutexLocker lock(m_canvasMutex);
    m_registeredAOIs.clear();
}

void ImageCanvas::HandleMouseAndKeyboardEvents(bool isEnabled)
{
    const wxMutexLocker lock(m_canvasMutex);
    m_isInputEnabled = isEnabled;
}

void ImageCanvas::DisableDoubleClickAndPrunePopupMenu(bool isDisabled)
{
    const wxMutexLocker lock(m_canvasMutex);
    m_isDoubleClickDisabled = isDisabled;
}

// The event is queued, so its handler runs after this call has returned. Whatever pClientData
// points to must still exist then; the event carries only the pointer.
void ImageCanvas::PostToEventTarget(wxEventType type, int integer, void* pClientData) const
{
    if (m_pEventTarget == nullptr)
        return;
    wxEvtHandler* const pHandler = m_pEventTarget->GetEventHandler();
    if (pHandler == nullptr)
        return;
    wxCommandEvent event(type, m_pEventTarget->GetId());
    event.SetInt(integer);
    event.SetClientData(pClientData);
    pHandler->AddPendingEvent(event);
}
