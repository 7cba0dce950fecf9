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
    int displayedPixelFormat() const { return m_canvas.DisplayedPixelFormat(); }
    const ImageBuffer* currentBuffer() const { return m_canvas.m_currentImage.getBuffer(); }
    unsigned int bufferPartIndex() const { return m_canvas.m_bufferPartIndex; }

private:
    const ImageCanvas& m_canvas;
};
