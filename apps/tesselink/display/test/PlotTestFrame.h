#pragma once

// The window tests' host of plots and grids: a frame whose client area the windows it is given share side by side,
// each filling its column.

#include <wx/frame.h>
#include <wx/sizer.h>

#include <utility>

class PlotTestFrame : public wxFrame
{
public:
    explicit PlotTestFrame(const wxSize& clientSize = wxSize(400, 300)) : wxFrame(nullptr, wxID_ANY, "Plot test")
    {
        SetSizer(new wxBoxSizer(wxHORIZONTAL));
        SetClientSize(clientSize);
    }

    // A window of type W, parent this frame, constructed with the arguments after the parent.
    template <typename W, typename... Arguments> W* add(Arguments&&... arguments)
    {
        auto* pWindow = new W(this, std::forward<Arguments>(arguments)...);
        GetSizer()->Add(pWindow, wxSizerFlags(1).Expand());
        Layout();
        return pWindow;
    }
};
