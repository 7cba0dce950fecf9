#pragma once

#include "DrawingCanvas.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

// One display: shows the image of a request. The frame owns one per display area and the monitor display one more.
class ImageCanvas : public DrawingCanvas
{
public:
    // pEventTarget receives the canvas's command events (not owned).
    ImageCanvas(wxWindow* pEventTarget, wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                long style, const wxString& name, bool isActive);

    // Shows the image (the caller keeps it alive); false when its pixel format cannot be displayed.
    bool SetImage(const ImageBuffer* pBuffer, unsigned int bufferPartIndex, bool convert);
    // Makes pMonitor (null: none) mirror this display.
    void RegisterMonitorDisplay(ImageCanvas* pMonitor);
    // The canvas has no full-screen mode of its own.
    bool IsFullScreen() const { return false; }
    void SetFullScreenMode(bool) {}

    // Set by the owner; -1 until then.
    void SetDisplayIndex(int index) { m_displayIndex = index; }
    int GetDisplayIndex() const { return m_displayIndex; }
    wxWindow* GetEventTarget() const { return m_pEventTarget; }

private:
    wxWindow* m_pEventTarget;
    int m_displayIndex = -1;
};
