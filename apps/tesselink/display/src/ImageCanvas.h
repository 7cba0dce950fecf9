#pragma once

#include "AOI.h"
#include "DrawingCanvas.h"
#include "canvasGeometry.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/colour.h>
#include <wx/font.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class PlotCanvasImageAnalysis;
class wxDC;
class wxImage;
class wxMenu;
class wxPaintDC;
struct ImageCanvasImpl;

// One display: converts the image of a request into a 24-bit bitmap and shows it zoomed, or scaled to fit the
// window, centred while it is smaller than the window and scrollable while it is larger, with the areas of interest
// registered on it and its overlays. The frame owns one per display area and the monitor display one more. GUI thread
// only; the conversion runs on the OpenMP threads inside SetImage.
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
    // The eight handles around the AOI under the mouse.
    enum TAOISizingPoint
    {
        aspTopLeft = 0,
        aspTopCentre = 1,
        aspTopRight = 2,
        aspCentreLeft = 3,
        aspCentreRight = 4,
        aspBottomLeft = 5,
        aspBottomCentre = 6,
        aspBottomRight = 7
    };

    // pEventTarget receives the canvas's command events (not owned).
    ImageCanvas(wxWindow* pEventTarget, wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                long style, const wxString& name, bool isActive);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    // Deletes the sizing handles and forgets every registered AOI (without deleting them).
    void Shutdown();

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
    bool IsFitToWindow() const { return m_isFitToWindow; }
    double GetZoomFactor() const { return m_zoomFactor; }
    // Sets the zoom factor (above 0, else nothing) as it was recorded, leaving fit-to-window as it is; then the
    // scroll bars.
    void SetZoomFactor(double factor);
    // The image pixel under the window position, by the mapping of the last paint.
    wxPoint GetScaledMousePos(int x, int y) const;

    void IncreaseSkippedCounter(unsigned long count);
    void ResetSkippedImagesCounter();
    // The owner's reset of its display states: the next image is converted even when the last one was not painted.
    void ResetRequestInProgressFlag();

    static int GetChannelBitDepth(TImageBufferPixelFormat format);

    // Overlays. The information lines (name, colon, value), replaced only when they differ; no repaint.
    void SetInfoOverlay(const std::vector<wxString>& lines);
    // Each switch repaints the canvas when it changes.
    void SetInfoOverlayMode(bool isOn);
    void SetCustomOverlayOutput(bool isOn);
    void SetImageModificationWarningOutput(bool isOn);
    void SetPerformanceWarningOutput(bool isOn);
    // The device's overlay text, set by the owner.
    void SetCustomOverlayText(const wxString& text) { m_customOverlayText = text; }
    const wxString& GetCustomOverlayText() const { return m_customOverlayText; }
    bool IsInfoOverlayActive() const { return m_isInfoOverlayOn; }
    bool IsCustomOverlayActive() const { return m_isCustomOverlayOn; }
    bool IsPerformanceWarningOutputActive() const { return m_isPerformanceWarningOn; }
    bool IsImageModificationWarningOutputActive() const { return m_isImageModificationWarningOn; }
    // The colour of the overlays' texts and the custom overlay's font; setting one repaints while an overlay that
    // uses it is on.
    const wxColour& GetOverlayColour() const { return m_overlayColour; }
    void SetOverlayColour(const wxColour& colour);
    const wxFont& GetCustomOverlayFont() const { return m_customOverlayFont; }
    void SetCustomOverlayFont(const wxFont& font);
    // The buffer of the image given last; null before the first one.
    const ImageBuffer* GetImageBuffer() const { return m_currentImage.getBuffer(); }

    // Areas of interest: borrowed, drawn in the order of their addresses, highlighted ones last.
    void RegisterAOI(AOI* pAOI);
    void RegisterAOIs(const std::vector<AOI*>& aois);
    // False when the AOI was not registered.
    bool UnregisterAOI(AOI* pAOI);
    void UnregisterAllAOIs();

    // Replaces the rectangle values that are not negative; false when the AOI is not registered.
    bool UpdateAOI(AOI* pAOI, int x, int y, int width, int height);
    // The plot whose AOI the canvas shows (null: none): a right drag draws its AOI while it is the only one.
    void SetActiveAnalysisPlot(const PlotCanvasImageAnalysis* pPlot);
    const PlotCanvasImageAnalysis* GetActiveAnalysisPlot() const { return m_pActiveAnalysisPlot; }
    // While an AOI wizard runs a right drag draws its AOI.
    void SetAOIWizardActive(bool isActive) { m_isAOIWizardActive = isActive; }
    // The recursive lock under which the canvas draws its AOIs; whoever changes a registered AOI holds it.
    wxMutex& GetAOILock() const { return m_canvasMutex; }

    // Links pMonitor, the monitor display's canvas: it shows a red AOI, named after this canvas, over the part of
    // the image this canvas shows. Null ends the link. False when there is nothing to do (linked already, or no link
    // to end).
    bool RegisterMonitorDisplay(ImageCanvas* pMonitor);
    // The linked monitor canvas; null: none.
    ImageCanvas* GetMonitorDisplay() const { return m_pMonitorCanvas; }

    // AOI arithmetic (aoiArithmetic.h) on the current image and the last mouse positions.
    void ClipAOI(wxRect& rect, bool keepSize) const;
    wxPoint AlignMouseMovementToAOIIncrementConstraints(const AOI* pAOI) const;
    wxPoint AlignPointToAOIIncrementConstraints(const AOI* pAOI, const wxPoint& point) const;
    bool IsPointWithinAOISizingZone(const wxPoint& point, const wxRect& rect) const;
    // Whether a wheel position (client coordinates) lies on a scroll bar.
    bool IsCursorOverHorizontalScrollBar(int y) const;
    bool IsCursorOverVerticalScrollBar(int x) const;
    void UpdateAOISizingPoint(AOI* pHandle, const wxPen& pen, int x, int y);
    // Motion with the left button on a sizing handle, and on the image.
    void HandleAOIResize();
    void DragImageDisplay();
    void SendRefreshAOIControlsEvent(AOI* pAOI) const;
    void SendSnapshotEvent() const;

    // The image pixel under the mouse and its raw values (pixelInfo.h), for the status bar.
    wxString GetCurrentPixelDataAsString() const;
    // Mouse and keys reach the canvas only while enabled.
    void HandleMouseAndKeyboardEvents(bool isEnabled);
    // While a wizard runs: double clicks are ignored and the pop-up menu offers only its first two entries.
    void DisableDoubleClickAndPrunePopupMenu(bool isDisabled);
    // The full-screen entry and the scaling-mode submenu of the pop-up menu, set by the owner.
    void EnableFullScreenMenuEntry(bool isEnabled) { m_hasFullScreenMenuEntry = isEnabled; }
    void EnableScalingModeMenuEntry(bool isEnabled) { m_hasScalingModeMenuEntry = isEnabled; }
    // The canvas has no full-screen mode and no interpolation of its own; the pop-up menu offers both all the same.
    bool IsFullScreen() const { return false; }
    void SetFullScreenMode(bool) {}
    void SetScalingMode(TScalingMode) {}
    // Whether the owner offers a choice of scaling methods, and the one marked.
    bool HasScalingModes() const { return m_hasScalingModeMenuEntry; }
    TScalingMode GetScalingMode() const { return m_scalingMode; }

    // Set by the owner; -1 until then.
    void SetDisplayIndex(int index) { m_displayIndex = index; }
    int GetDisplayIndex() const { return m_displayIndex; }
    wxWindow* GetEventTarget() const { return m_pEventTarget; }

    // Painting, each with the DC of a paint. Every registered AOI and, while shown, the sizing handles; the overload
    // with highlighted only the AOIs whose highlight flag equals it.
    void BlitAOIs(wxDC& dc, double scale, int x0, int y0, int imageWidth, int imageHeight);
    void BlitAOIs(wxDC& dc, double scale, int x0, int y0, int imageWidth, int imageHeight, bool highlighted);
    void BlitAOI(wxDC& dc, double scale, int x0, int y0, int imageWidth, int imageHeight, const AOI* pAOI,
                 bool highlighted);
    void BlitSizingPoints(wxDC& dc, double scale, int x0, int y0);
    // The custom overlay text at (x + 40, y + 20) over its shadow; stores its extent (0, 0 while it is off).
    void BlitCustomOverlay(wxDC& dc, int x, int y);
    void BlitPerformanceMessages(wxDC& dc, int x, int y, TImageBufferPixelFormat format);
    // The information lines and their drawing instructions (overlayInstructions.h).
    void BlitInfoStrings(wxDC& dc, double scale, int originX, int originY, int textX, int textY, int imageWidth,
                         int imageHeight);

private:
    friend class ImageCanvasTestAccess;

    // SetImage's conversion; with isSameImage (a shift change) also while the previous conversion waits for its paint.
    bool ConvertImage(bool isSameImage);
    int DisplayedPixelFormat() const;
    // After a change of the zoom factor from previousZoom.
    void ZoomChanged(double previousZoom);
    // Queues a command event with the event target's id to its handler.
    void PostToEventTarget(wxEventType type, int integer = 0, void* pClientData = nullptr) const;
    // The pop-up menu for the canvas's state, and its commands bound to their handlers.
    std::unique_ptr<wxMenu> CreatePopupMenu() const;
    void BindMenuCommands();

    void OnPaint(wxPaintEvent& event);
    void PaintImage(wxPaintDC& dc);
    // The part of the image shown, on the monitor's AOI.
    void UpdateMonitorAOI(const CanvasRect& visibleImage);
    // Ends the monitor link without touching the monitor (it is being destroyed, or this canvas is).
    void UnlinkMonitor(bool isMonitorAlive);
    void OnMonitorDestroyed(wxWindowDestroyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    // One zoom step of the keys and the wheel.
    void StepZoom(bool isIn);
    // The first registered movable AOI whose border zone holds the mouse: the handles go around it.
    void ShowSizingPointsOfAOIUnderMouse();
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnPopUpFitToScreen(wxCommandEvent& event);
    void OnPopUpOneToOneDisplay(wxCommandEvent& event);
    void OnPopUpFullScreen(wxCommandEvent& event);
    void OnPopUp_ScalingMode_Changed(wxCommandEvent& event);
    void OnPopUpSetShiftValue(wxCommandEvent& event);
    void OnPopUpSelectOverlayColor(wxCommandEvent& event);
    void OnPopUpShowRequestInfoOverlay(wxCommandEvent& event);
    void OnPopUpShowPerformanceWarnings(wxCommandEvent& event);
    void OnPopUpShowImageModificationsWarning(wxCommandEvent& event);
    void OnPopUpShowCustomOverlay(wxCommandEvent& event);
    void OnPopUpSelectCustomOverlayFont(wxCommandEvent& event);
    void OnPopUpSaveCurrentImage(wxCommandEvent& event);
    void OnPopUpCopyCurrentImageToClipboard(wxCommandEvent& event);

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

    // Overlays.
    bool m_isInfoOverlayOn = false;
    std::vector<wxString> m_infoLines;
    bool m_isCustomOverlayOn = false;
    wxString m_customOverlayText;
    wxFont m_customOverlayFont;
    // Text width + 3 and height + 23 of the custom overlay drawn last; the other overlays start below it.
    wxSize m_customOverlayExtent{0, 0};
    wxColour m_overlayColour;
    bool m_isPerformanceWarningOn = false;
    bool m_isImageModificationWarningOn = true;

    // AOIs, guarded by the canvas mutex: the registered ones (borrowed) and the sizing handles (owned).
    std::set<AOI*> m_registeredAOIs;
    std::map<TAOISizingPoint, std::unique_ptr<AOI>> m_sizingPoints;
    bool m_areSizingPointsShown = false;

    // Drags, guarded by the canvas mutex: the AOI moved or resized (borrowed), the handle held, the pressed AOI or
    // handle as it was at the press.
    AOI* m_pAOIMoved = nullptr;
    AOI* m_pAOIResized = nullptr;
    std::optional<TAOISizingPoint> m_selectedSizingPoint;
    AOI m_dragStartCopy;
    // The left press in image and in window pixels, and the scroll position then (window pixels).
    wxPoint m_pressPosition;
    wxPoint m_pressWindowPosition;
    wxPoint m_scrollAtPress;
    // The last motion position, in image and in window pixels.
    wxPoint m_mousePosition;
    wxPoint m_mouseWindowPosition;
    const PlotCanvasImageAnalysis* m_pActiveAnalysisPlot = nullptr;
    bool m_isAOIWizardActive = false;
    // The monitor display's canvas (borrowed) and the AOI this canvas registers on it (owned).
    ImageCanvas* m_pMonitorCanvas = nullptr;
    std::unique_ptr<AOI> m_pMonitorAOI;

    // Input.
    bool m_isInputEnabled = true;
    bool m_isDoubleClickDisabled = false;
    // The right press, in window and in image pixels.
    wxPoint m_rightPressWindowPosition;
    wxPoint m_rightPressPosition;

    // The pop-up menu's optional entries; the scaling mode that its radio items mark.
    bool m_hasFullScreenMenuEntry = false;
    bool m_hasScalingModeMenuEntry = false;
    TScalingMode m_scalingMode = smNearestNeighbour;
};
