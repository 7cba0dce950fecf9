/*
 * Hosts one ImageCanvas and keeps a list of the command events that arrive, for tests to count,
 * inspect and clear. Command events climb from a child window to its parent, so handlers bound on
 * the frame see what the canvas sends or leaves unhandled. The list grows in order of arrival
 * until clearEvents empties it.
 */
#pragma once

// The window tests' host of one image canvas: a frame whose client area the canvas fills, recording every command
// event that reaches it, the canvas's custom events and menu commands it let pass.

#include "ImageCanvas.h"
#include "TesselinkEvents.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

class CanvasTestFrame : public wxFrame
{
public:
    struct RecordedEvent
    {
        wxEventType type;
        int id;
        int integer;
        void* pClientData;
    };

    explicit CanvasTestFrame(const wxSize& clientSize = wxSize(400, 300),
                             long canvasStyle = wxHSCROLL | wxVSCROLL | wxBORDER_NONE, bool isActive = true)
        : wxFrame(nullptr, wxID_ANY, "Canvas test")
    {
        // The frame deletes the canvas as its child window, so the raw pointer is valid only while
        // the frame lives.
        m_pCanvas = new ImageCanvas(this, this, wxID_ANY, wxDefaultPosition, wxDefaultSize, canvasStyle,
                                    "Canvas test display", isActive);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(m_pCanvas, wxSizerFlags(1).Expand());
        SetSizer(pSizer);
        SetClientSize(clientSize);
        for (const wxEventTypeTag<wxCommandEvent>& type :
             {imageCanvasSelected, toggleDisplayArea, refreshCurrentPixelData, refreshAOIControls, snapshotButtonHit,
              saveImage, wxEVT_MENU})
            Bind(type, &CanvasTestFrame::OnRecordedEvent, this);
    }

    ImageCanvas* canvas() const { return m_pCanvas; }
    const std::vector<RecordedEvent>& events() const { return m_events; }
    size_t count(wxEventType type) const
    {
        return static_cast<size_t>(
            std::count_if(m_events.begin(), m_events.end(), [type](const RecordedEvent& e) { return e.type == type; }));
    }
    void clearEvents() { m_events.clear(); }

private:
    void OnRecordedEvent(wxCommandEvent& event)
    {
        // The fields are copied because the event need not outlive its handler; the client data
        // stays a bare pointer that is not owned. Without a call to Skip the event ends here.
        m_events.push_back({event.GetEventType(), event.GetId(), event.GetInt(), event.GetClientData()});
    }

    ImageCanvas* m_pCanvas;
    std::vector<RecordedEvent> m_events;
};
