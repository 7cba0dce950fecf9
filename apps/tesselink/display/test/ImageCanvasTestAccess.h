/*
 * Reads the private state of an ImageCanvas for tests, which needs the canvas to name this class
 * as a friend. An object is made for one canvas and holds it by reference. Each accessor looks its
 * value up when called, so a test can pump events and poll the same object until, say,
 * isDisplayInProgress() turns false. No accessor changes the canvas.
 */
#pragma once

#include "ImageCanvas.h"

#include <cstdint>

// What the window tests read of a canvas's private state.
class ImageCanvasTestAccess
{
public:
    explicit ImageCanvasTestAccess(const ImageCanvas& canvas) : m_canvas(canvas) {}

    std::uint64_t conversionCount() const { return m_canvas.m_conversionCount; }
    std::uint64_t skippedPaintEvents() const { return m_canvas.m_skippedPaintEvents; }
    std::uint64_t skippedImages() const { return m_canvas.m_skippedImages; }
    bool isDisplayInProgress() const { return m_canvas.m_isDisplayInProgress; }
    double zoomFactor() const { return m_canvas.m_zoomFactor; }
    double maxZoomFactor() const { return m_canvas.m_maxZoomFactor; }
    bool isFitToWindow() const { return m_canvas.m_isFitToWindow; }
    bool isInputEnabled() const { return m_canvas.m_isInputEnabled; }
    bool isDoubleClickDisabled() const { return m_canvas.m_isDoubleClickDisabled; }
    const ImageCanvas* monitorCanvas() const { return m_canvas.m_pMonitorCanvas; }
    int displayedPixelFormat() const { return m_canvas.DisplayedPixelFormat(); }
    const ImageBuffer* currentBuffer() const { return m_canvas.m_currentImage.getBuffer(); }
    unsigned int bufferPartIndex() const { return m_canvas.m_bufferPartIndex; }
    wxPoint imageOrigin() const { return wxPoint(m_canvas.m_imageOriginX, m_canvas.m_imageOriginY); }
    double scale() const { return m_canvas.m_scale; }
    wxSize customOverlayExtent() const { return m_canvas.m_customOverlayExtent; }
    const wxColour& overlayColour() const { return m_canvas.m_overlayColour; }
    const wxFont& customOverlayFont() const { return m_canvas.m_customOverlayFont; }
    bool isInfoOverlayOn() const { return m_canvas.m_isInfoOverlayOn; }
    bool isPerformanceWarningOn() const { return m_canvas.m_isPerformanceWarningOn; }
    bool isImageModificationWarningOn() const { return m_canvas.m_isImageModificationWarningOn; }
    bool isCustomOverlayOn() const { return m_canvas.m_isCustomOverlayOn; }
    int scalingMode() const { return m_canvas.m_scalingMode; }
    // A reference into the canvas, not a snapshot: copy the lines first if they are to be compared
    // with later ones.
    const std::vector<wxString>& infoLines() const { return m_canvas.m_infoLines; }
    size_t registeredAOICount() const { return m_canvas.m_registeredAOIs.size(); }
    bool areSizingPointsShown() const { return m_canvas.m_areSizingPointsShown; }
    const AOI* monitorAOI() const { return m_canvas.m_pMonitorAOI.get(); }
    // The cast only fits the pointer to the container's key type; the lookup does not change the
    // AOI.
    bool isAOIRegistered(const AOI* pAOI) const { return m_canvas.m_registeredAOIs.count(const_cast<AOI*>(pAOI)) != 0; }
    bool isAOIWizardActive() const { return m_canvas.m_isAOIWizardActive; }

private:
    // Not a copy: the canvas must outlive this object, so do not use it after the canvas was
    // destroyed.
    const ImageCanvas& m_canvas;
};
