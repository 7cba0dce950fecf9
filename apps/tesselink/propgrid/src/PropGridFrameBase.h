#pragma once

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

class PropData;
class wxPropertyGridManager;

// The frame around the property grid: it owns the refresh timer (id 0) and leaves the log output and the actions on
// grid items to the concrete frame.
class PropGridFrameBase : public wxFrame
{
public:
    PropGridFrameBase(wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size);
    // Stops the refresh timer before the windows go.
    ~PropGridFrameBase() override;

    // Appends text to the log window in style; nothing while there is no log window. GUI thread.
    virtual void WriteLogMessage(const wxString& text, const wxTextAttr& style) = 0;
    // WriteLogMessage in the frame's error style.
    virtual void WriteErrorMessage(const wxString& text) = 0;

    // Shows the grid item of pItem: switches to its page when another one is shown, expands its parents and itself,
    // and selects it. Nothing for a null item, one without grid item or page, or without a grid manager.
    void SelectPropertyInPropertyGrid(PropData* pItem);

    wxPropertyGridManager* GetPropertyGridManager() const { return m_pPropGridManager; }
    const wxTimer& GetPropertyGridTimer() const { return m_propGridUpdateTimer; }

    static constexpr int kPropertyGridTimerId = 0;
    static constexpr int kPropertyGridTimerIntervalMs = 750;

protected:
    // Created by the concrete frame (window id 6001); owned by its parent window.
    wxPropertyGridManager* m_pPropGridManager = nullptr;
    wxTimer m_propGridUpdateTimer;
};
