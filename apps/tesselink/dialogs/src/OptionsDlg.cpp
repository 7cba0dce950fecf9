#include "OptionsDlg.h"

#include "PropGridFrameBase.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr int kOptionsSpacerPx = 10;
constexpr int kOptionsCheckBoxSpacerPx = 5;

wxArrayString optionsEntries(std::initializer_list<const char*> entries)
{
    wxArrayString array;
    for (const char* const pEntry : entries)
        array.Add(pEntry);
    return array;
}

} // namespace

OptionsDlg::OptionsDlg(PropGridFrameBase* pParent, const std::map<TWarnings, bool>& warnings,
                       const std::map<TAppearance, bool>& appearance, const std::map<TPropertyGrid, bool>& propertyGrid,
                       const std::map<TMiscellaneous, bool>& miscellaneous)
    : OkAndCancelDlg(pParent, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "OkAndCancelDlg")
{
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kOptionsSpacerPx);
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);

    CreateCheckListBox(pPanel, pTopDownSizer, &pCLBAppearance_,
                       optionsEntries({"Show Left Tool Bar", "Show Upper Tool Bar", "Show Status Bar"}),
                       "Appearance: ", appearance);
    CreateCheckListBox(
        pPanel, pTopDownSizer, &pCLBWarnings_,
        optionsEntries({"Warn On Outdated Firmware", "Warn On Damaged Firmware", "Warn On Reduced Driver Performance",
                        "Warn On Potential Network/USB Buffer Issues", "Warn On Potential Firewall Issues"}),
        "Warnings: ", warnings);
    CreateCheckListBox(pPanel, pTopDownSizer, &pCLBPropertyGrid_,
                       optionsEntries({"Display Tool Tips", "Use Selector Grouping", "Prefer Display Names",
                                       "Create Editors With Slider", "Display Property Indices As Hex",
                                       "Synchronous Method Execution"}),
                       "Property Grid: ", propertyGrid);
    wxStaticBoxSizer* const pMiscellaneousBox = CreateCheckListBox(
        pPanel, pTopDownSizer, &pCLBMiscellaneous_,
        optionsEntries({"Allow Fast Single Frame Acquisition", "Display Detailed Information On Callbacks",
                        "Display Method Execution Errors", "Display Feature Change Time Consumption",
                        "Display Status Bar Tooltip"}),
        "Miscellaneous: ", miscellaneous);
    pCBShowQuickSetupOnDeviceOpen_ = new wxCheckBox(pPanel, wxID_ANY, "Show Quick Setup On Device Open");
    pMiscellaneousBox->AddSpacer(kOptionsCheckBoxSpacerPx);
    pMiscellaneousBox->Add(pCBShowQuickSetupOnDeviceOpen_);

    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
}

template <typename TEnum>
wxStaticBoxSizer* OptionsDlg::CreateCheckListBox(wxPanel* pPanel, wxBoxSizer* pTopSizer,
                                                 wxCheckListBox** ppCheckListBox, const wxArrayString& entries,
                                                 const wxString& caption, const std::map<TEnum, bool>& states)
{
    auto* pBox = new wxStaticBoxSizer(wxVERTICAL, pPanel, caption);
    *ppCheckListBox = new wxCheckListBox(pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries, 0);
    ApplyMapToCheckListBox(*ppCheckListBox, states);
    pBox->Add(*ppCheckListBox, wxSizerFlags().Expand());
    pTopSizer->Add(pBox, wxSizerFlags().Expand());
    pTopSizer->AddSpacer(kOptionsSpacerPx);
    return pBox;
}

template <typename TEnum>
void OptionsDlg::ApplyMapToCheckListBox(wxCheckListBox* pCheckListBox, const std::map<TEnum, bool>& states)
{
    const unsigned int count = pCheckListBox->GetCount();
    for (const auto& [item, isChecked] : states) {
        const auto index = static_cast<long long>(item);
        if (index >= 0 && index < count)
            pCheckListBox->Check(static_cast<unsigned int>(index), isChecked);
    }
}

template <typename TEnum>
void OptionsDlg::StoreCheckListBoxStateToMap(wxCheckListBox* pCheckListBox, std::map<TEnum, bool>& states)
{
    states.clear();
    for (unsigned int i = 0; i < pCheckListBox->GetCount(); ++i)
        states[static_cast<TEnum>(i)] = pCheckListBox->IsChecked(i);
}

void OptionsDlg::BackupCurrentState()
{
    StoreCheckListBoxStateToMap(pCLBWarnings_, warningsBackup_);
    StoreCheckListBoxStateToMap(pCLBAppearance_, appearanceBackup_);
    StoreCheckListBoxStateToMap(pCLBPropertyGrid_, propertyGridBackup_);
    StoreCheckListBoxStateToMap(pCLBMiscellaneous_, miscellaneousBackup_);
    showQuickSetupOnDeviceOpenBackup_ = pCBShowQuickSetupOnDeviceOpen_->GetValue();
}

void OptionsDlg::RestorePreviousState()
{
    ApplyMapToCheckListBox(pCLBWarnings_, warningsBackup_);
    ApplyMapToCheckListBox(pCLBAppearance_, appearanceBackup_);
    ApplyMapToCheckListBox(pCLBPropertyGrid_, propertyGridBackup_);
    ApplyMapToCheckListBox(pCLBMiscellaneous_, miscellaneousBackup_);
    pCBShowQuickSetupOnDeviceOpen_->SetValue(showQuickSetupOnDeviceOpenBackup_);
}

void OptionsDlg::OnBtnOk(wxCommandEvent&)
{
    EndWith(wxID_OK);
}

void OptionsDlg::OnBtnCancel(wxCommandEvent&)
{
    EndWith(wxID_CANCEL);
}
