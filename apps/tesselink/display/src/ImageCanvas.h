#pragma once

#include "DrawingCanvas.h"
#include "canvasGeometry.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <cstdint>
#include <memory>

class wxImage;
struct ImageCanvasImpl;

// One display: converts the image of a request into a 24-bit bitmap and shows it zoomed, or scaled to fit the
// window, centred while it is smaller than the window and scrollable while it is larger. The frame owns one per
// display area and the monitor display one more. GUI thread only; the conversion runs on the OpenMP threads inside
// SetImage.
class ImageCanvas : public DrawingCanvas
{
public:
    // Interpolation entries of the pop-up menu; the canvas has none of its own.
    enum TScalingMode
    {
        smNearestNeighbour = 0,
        smLinear = 1,
        smCubic = 2
    };

    // pEventTarget receives the canvas's command events (not owned).
    ImageCanvas(wxWindow* pEventTarget, wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                long style, const wxString& name, bool isActive);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    // Takes the image: the canvas keeps a reference to the descriptor (and with it the record) until the next one.
    // An inactive canvas and an empty descriptor change nothing. With convert, the image is converted for display
    // unless a converted one still waits for its paint (then only the skipped-paint count grows). A buffer without
    // pixel data or with a zero dimension clears the display. False, with the display unchanged, when the pixel
    // format cannot be shown or its layout reaches outside the buffer; true otherwise.
    bool SetImage(const Vexlor::acquire::ImageBufferDesc& image, unsigned int bufferPartIndex, bool convert);

    int GetShiftValue() const;
    // The right shift the last conversion used; 0 for formats without one.
    int GetAppliedShiftValue() const;
    // Each change of the shift value converts the current image again.
    void SetShiftValue(int value);
    // Up to 8, down to 0: one conversion per step.
    void IncreaseShiftValue();
    void DecreaseShiftValue();

    // The shown image: 1 when nothing is shown (image untouched), else 0 with the bitmap's depth through pDepth.
    int GetCurrentImage(wxImage& image, int* pDepth = nullptr) const;
    // Saves the shown image as type "bmp" (of a Mono8 image with 8 bits per pixel) or "png": 0 when saved, 1 when
    // nothing is shown, 2 for another type or a failed save.
    int SaveCurrentImage(const wxString& fileName, const wxString& type) const;
    // 0 when saved as "bmp" or "png", 2 for another type or a failed save.
    int StoreImage(const wxImage& image, const wxString& fileName, const wxString& type) const;
    // Puts a bitmap of the shown image on the clipboard; nothing happens without one or without a clipboard.
    void CopyCurrentImageToClipboard();

    // Scroll bars while the image at the zoom factor exceeds the client area and fit-to-window is off; none otherwise.
    void RefreshScrollbars(bool unused = false);
    // The maximum zoom factor for the buffer's size (1 without buffer); previousLargestDimension is the larger side of
    // the image shown before: an unchanged size changes nothing.
    void SetMaxZoomFactor(const ImageBuffer* pBuffer, int previousLargestDimension);
    // One zoom step (canvasGeometry.h), then the scroll bars and a repaint.
    void UpdateZoomFactor(TZoomIncrementMode mode, double factor);
    // Fit-to-window on or off.
    void SetScaling(bool isFitToWindow);
    // The image pixel under the window position, by the mapping of the last paint.
    wxPoint GetScaledMousePos(int x, int y) const;

    void IncreaseSkippedCounter(unsigned long count);
    void ResetSkippedImagesCounter();
    // The owner's reset of its display states: the next image is converted even when the last one was not painted.
    void ResetRequestInProgressFlag();

    static int GetChannelBitDepth(TImageBufferPixelFormat format);

    // Makes pMonitor (null: none) mirror this display.
    void RegisterMonitorDisplay(ImageCanvas* pMonitor);
    // The canvas has no full-screen mode and no interpolation of its own; the pop-up menu offers both all the same.
    bool IsFullScreen() const { return false; }
    void SetFullScreenMode(bool) {}
    void SetScalingMode(TScalingMode) {}

    // Set by the owner; -1 until then.
    void SetDisplayIndex(int index) { m_displayIndex = index; }
    int GetDisplayIndex() const { return m_displayIndex; }
    wxWindow* GetEventTarget() const { return m_pEventTarget; }

private:
    friend class ImageCanvasTestAccess;

    // SetImage's conversion; with isSameImage (a shift change) also while the previous conversion waits for its paint.
    bool ConvertImage(bool isSameImage);
    int DisplayedPixelFormat() const;
    // After a change of the zoom factor from previousZoom.
    void ZoomChanged(double previousZoom);
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<ImageCanvasImpl> m_pImpl;
    // The image given last; an empty descriptor until then.
    Vexlor::acquire::ImageBufferDesc m_currentImage;
    unsigned int m_bufferPartIndex = 0;
    double m_zoomFactor = 1.0;
    double m_maxZoomFactor = 1.0;
    bool m_isFitToWindow = false;
    // A converted image waits for its paint.
    bool m_isDisplayInProgress = false;
    std::uint64_t m_skippedImages = 0;
    std::uint64_t m_skippedPaintEvents = 0;
    // Conversions since construction.
    std::uint64_t m_conversionCount = 0;
    // The mapping of the last paint: image coordinate offsets and the scale; -1, -1 and -1.0 when no image was
    // shown, scale 0.0 before the first paint.
    int m_imageOriginX = 0;
    int m_imageOriginY = 0;
    double m_scale = 0.0;
    wxWindow* m_pEventTarget;
    int m_displayIndex = -1;
};
