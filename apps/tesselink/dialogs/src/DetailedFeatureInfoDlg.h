#pragma once

#include "OkAndCancelDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/textctrl.h>

// "Detailed Feature Info": everything the object API tells about one component (property, method or list) as a
// read-only styled text, labels bold, values blue in a fixed-pitch font. Shown modally by the property grid; nothing
// is read back. GUI thread.
class DetailedFeatureInfoDlg : public OkAndCancelDlg
{
public:
    // Reads the component first: a failing read of an attribute other than values, limits and the dictionary raises
    // the object API's exception out of the constructor.
    DetailedFeatureInfoDlg(wxWindow* pParent, Vexlor::acquire::Component component);

    // Appends "<label>[ ]<value>\n": the label in the label style, a blank in the value style when the label is not
    // empty and does not end with one, the value in the value style, the line break in the button-text colour; the
    // text then shows its end.
    void AddFeatureInfo(const wxString& label, const wxString& value);
    // AddFeatureInfo with "There was a problem reading this value: <text>(<code>(<code name>))".
    void AddFeatureInfoFromException(const wxString& label, const Vexlor::acquire::VexlorRiruvurException& e);

    wxTextCtrl* GetTextWindow() const { return m_pTextWindow; }
    const wxTextAttr& GetValueStyle() const { return m_valueStyle; }
    const wxTextAttr& GetLabelStyle() const { return m_labelStyle; }

private:
    void AppendStyled(const wxString& text, const wxTextAttr& style);

    wxTextCtrl* m_pTextWindow = nullptr;
    wxTextAttr m_valueStyle;
    wxTextAttr m_labelStyle;
};
