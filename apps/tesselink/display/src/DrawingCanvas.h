#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

// The scrolled panel under every window that paints pixel data or plots. An inactive canvas paints only its
// background.
class DrawingCanvas : public wxScrolled<wxPanel>
{
public:
    // Without a scroll bar bit in style both scroll bars are requested, as the scrolled window does by default.
    DrawingCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                  const wxString& name, bool isActive);

    // Stores the flag and repaints the whole canvas, erasing the background when it becomes inactive.
    virtual void SetActive(bool isActive);
    bool IsActive() const { return m_isActive; }

private:
    bool m_isActive;
};
