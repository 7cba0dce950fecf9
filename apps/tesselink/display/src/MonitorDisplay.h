#pragma once

#include <wx/frame.h>

class ImageCanvas;

// The separate window that mirrors the current display: its canvas fits the image to the window and takes no mouse
// or keyboard input. Closing it only hides it and tells its parent, the main frame,
// with monitorImageClosed.
class MonitorDisplay : public wxFrame
{
public:
    explicit MonitorDisplay(wxWindow* pParent);
    // Stores the window's position and size under "MonitorDisplay".
    ~MonitorDisplay() override;

    ImageCanvas* GetDisplayCanvas() const { return m_pDisplayCanvas; }

    void OnClose(wxCloseEvent& event);

private:
    // Owned by its panel.
    ImageCanvas* m_pDisplayCanvas = nullptr;

    wxDECLARE_EVENT_TABLE();
};
