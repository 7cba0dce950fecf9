#pragma once

#include <wx/panel.h>

class wxCheckBox;

// The extra control of the image file dialogs: one check box "Save image meta data into XML" behind a 190 px spacer.
// The dialog owns the panel; its owner reads the check box after the dialog ended with OK.
class AdditionalCheckBoxForMetaDataStorage : public wxPanel
{
public:
    explicit AdditionalCheckBoxForMetaDataStorage(wxWindow* pParent);

    wxCheckBox* GetCheckBox() const { return m_pCheckBox; }

    // The state a new check box starts with; the save commands set it from the frame's preference.
    static bool boInitialCheckBoxState_;

private:
    wxCheckBox* m_pCheckBox;
};

// A new panel in pParent, for wxFileDialog::SetExtraControlCreator (TesselinkFrameImageSaving.cpp).
wxWindow* createAdditionalCheckBoxForMetaDataStorage(wxWindow* pParent);
