#include "wxBinaryDataProperty.h"

#include "BinaryDataDlg.h"
#include "HEXStringValidator.h"

#include <wx/propgrid/propgrid.h>

wxBinaryDataProperty::wxBinaryDataProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxLongStringProperty(label, name, value)
{
}

wxValidator* wxBinaryDataProperty::GetClassValidator()
{
    WX_PG_DOGETVALIDATOR_ENTRY()
    // No transfer buffer: an editor's text must never be replaced by the validator's. (The exit macro names its
    // argument twice.)
    wxValidator* const pValidator = new HEXStringValidator(BinaryDataDlg::s_separator_, nullptr);
    WX_PG_DOGETVALIDATOR_EXIT(pValidator)
}

wxValidator* wxBinaryDataProperty::DoGetValidator() const
{
    return GetClassValidator();
}

bool wxBinaryDataProperty::DisplayEditorDialog(wxPropertyGrid* pGrid, wxVariant& value)
{
    BinaryDataDlg dialog(pGrid, GetLabel(), value.GetString());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = dialog.GetBinaryData();
    return true;
}
