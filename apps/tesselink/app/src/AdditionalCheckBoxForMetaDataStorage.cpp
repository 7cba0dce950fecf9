/*
 * Builds a panel with one indented check box, whose first state comes from a static flag shared by
 * all panels. The flag is read only during construction, so it must be set before the panel is
 * created.
 */
#include "AdditionalCheckBoxForMetaDataStorage.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace {

constexpr int kMetaDataCheckBoxIndentPx = 190;
constexpr int kMetaDataCheckBoxBorderPx = 5;
const wxSize kMetaDataCheckBoxSize(300, 25);

} // namespace

bool AdditionalCheckBoxForMetaDataStorage::boInitialCheckBoxState_ = false;

AdditionalCheckBoxForMetaDataStorage::AdditionalCheckBoxForMetaDataStorage(wxWindow* pParent)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_pCheckBox(new wxCheckBox(this, wxID_ANY, "Save image meta data into XML", wxPoint(0, 0), kMetaDataCheckBoxSize))
{
    m_pCheckBox->SetValue(boInitialCheckBoxState_);
    auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
    pSizer->AddSpacer(kMetaDataCheckBoxIndentPx);
    pSizer->Add(m_pCheckBox, wxSizerFlags().Center().Border(wxALL, kMetaDataCheckBoxBorderPx));
    // Fits the panel around spacer, borders and box: 190 + 5 + 300 + 5 = 500 pixels wide.
    SetSizerAndFit(pSizer);
}
