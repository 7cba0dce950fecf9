#pragma once

#include "PropGridFrameBase.h"

#include <wx/propgrid/manager.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

// The parent of the dialogs under test where a main frame is not needed: a frame of the property grid's base that
// keeps every log line it is given.
class DialogParentFrame : public PropGridFrameBase
{
public:
    struct LogLine
    {
        wxString text;
        wxTextAttr style;
        bool isError;
    };

    DialogParentFrame() : PropGridFrameBase(wxID_ANY, "Dialog parent", wxPoint(20, 20), wxSize(400, 300)) {}

    void WriteLogMessage(const wxString& text, const wxTextAttr& style) override
    {
        m_lines.push_back({text, style, false});
    }
    void WriteErrorMessage(const wxString& text) override { m_lines.push_back({text, wxTextAttr(*wxRED), true}); }
    void OnPropertyGridTimer() override {}

    const std::vector<LogLine>& lines() const { return m_lines; }

    // Gives the frame a property grid manager (id 6001) of two pages, "Devices" and "Settings", filling the frame;
    // the first page shown.
    wxPropertyGridManager* addPropertyGrid()
    {
        m_pPropGridManager = new wxPropertyGridManager(this, 6001, wxDefaultPosition, wxDefaultSize,
                                                       wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER);
        m_pPropGridManager->AddPage("Devices");
        m_pPropGridManager->AddPage("Settings");
        m_pPropGridManager->SelectPage(0);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(m_pPropGridManager, wxSizerFlags(1).Expand());
        SetSizer(pSizer);
        Layout();
        return m_pPropGridManager;
    }

private:
    std::vector<LogLine> m_lines;
};
