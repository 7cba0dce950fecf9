#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/thread.h>

// The scrolled panel under every window that paints pixel data or plots. An inactive canvas paints only its
// background. GUI thread only.
class DrawingCanvas : public wxScrolled<wxPanel>
{
public:
    // Without a scroll bar bit in style both scroll bars are requested, as the scrolled window does by default.
    DrawingCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                  const wxString& name, bool isActive);

    // Repaints the whole canvas with its background erased and lets the scrolled window handle the event too.
    virtual void HandleSizeEvent(wxSizeEvent& event);
    // Stores the flag and repaints the whole canvas, erasing the background only when it becomes inactive, so that
    // content drawn anew does not flicker.
    virtual void SetActive(bool isActive);
    bool IsActive() const { return m_isActive; }

    // The 12-bit value of pixel number index of a gap-free run of Mono12Packed_V1 (V2) pixels at pData.
    static unsigned short GetMono12Packed_V1Pixel(const unsigned char* pData, int index);
    static unsigned short GetMono12Packed_V2Pixel(const unsigned char* pData, int index);

protected:
    // Stores the flag without a repaint, for subclasses whose SetActive repaints in its own way.
    void SetActiveFlag(bool isActive) { m_isActive = isActive; }

    // Guards what painting reads; subclasses hold it in their paint handlers and wherever they change that data.
    // Recursive: operations that hold it call others that take it too.
    mutable wxMutex m_canvasMutex{wxMUTEX_RECURSIVE};

private:
    void OnSize(wxSizeEvent& event);

    bool m_isActive;
};
