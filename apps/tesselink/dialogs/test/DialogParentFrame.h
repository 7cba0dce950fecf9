#pragma once

#include "PropGridFrameBase.h"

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

    const std::vector<LogLine>& lines() const { return m_lines; }

private:
    std::vector<LogLine> m_lines;
};
