#pragma once

#include <wx/propgrid/props.h>

// Binary data as hexadecimal text in the grid; its button opens the binary data editor. Typed characters pass the
// shared hexadecimal validator.
class wxBinaryDataProperty : public wxLongStringProperty
{
public:
    wxBinaryDataProperty(const wxString& label, const wxString& name, const wxString& value);

    // The process-wide validator, made on first use; the property grid library deletes it at shutdown. Each grid
    // item gets a copy.
    static wxValidator* GetClassValidator();

protected:
    // The editor with the grid as parent and the label as title; true with the edited text in value after OK.
    bool DisplayEditorDialog(wxPropertyGrid* pGrid, wxVariant& value) override;
    wxValidator* DoGetValidator() const override;
};
