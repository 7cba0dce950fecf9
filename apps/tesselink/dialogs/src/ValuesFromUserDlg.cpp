#include "ValuesFromUserDlg.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

constexpr int kSpacerAboveValuesPx = 10;

} // namespace

ValuesFromUserDlg::ValuesFromUserDlg(wxWindow* pParent, const wxString& title, const std::vector<ValueData*>& values)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "OkAndCancelDlg")
{
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kSpacerAboveValuesPx);
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_userInputControls.resize(values.size(), nullptr);
    auto* pGridSizer = new wxFlexGridSizer(2, 0, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const ValueData* const pValue = values[i];
        pGridSizer->Add(new wxStaticText(pPanel, wxID_ANY, " " + pValue->caption_));
        const int id = kFirstControlId + static_cast<int>(i);
        wxControl* pControl = nullptr;
        if (const auto* pRange = dynamic_cast<const ValueRangeData*>(pValue)) {
            pControl = new wxSpinCtrl(pPanel, id, wxString::Format("%d", pRange->value_), wxDefaultPosition,
                                      wxDefaultSize, wxSP_ARROW_KEYS, pRange->min_, pRange->max_, pRange->value_);
        } else if (const auto* pChoice = dynamic_cast<const ValueChoiceData*>(pValue)) {
            const wxString first = pChoice->choices_.IsEmpty() ? wxString() : pChoice->choices_[0];
            pControl = new wxComboBox(pPanel, id, first, wxDefaultPosition, wxDefaultSize, pChoice->choices_,
                                      wxCB_DROPDOWN | wxCB_READONLY);
        }
        if (pControl != nullptr)
            pGridSizer->Add(pControl, wxSizerFlags().Expand());
        else
            // Keeps the next record's caption in the first column.
            pGridSizer->AddSpacer(0);
        m_userInputControls[i] = pControl;
    }
    pTopDownSizer->Add(pGridSizer);
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
}
