/*
 * Builds a search dialog whose list is refilled from the feature map whenever the search text or
 * the case box changes. Both events end in UpdateFeatureList, which prepares the pattern and has
 * BuildFeatureList collect the names. A click takes the opposite path: the entry's index becomes
 * its label, the label is looked up in the map, and the item found goes to the parent frame's
 * grid. The map is held by pointer, so each rebuild and each lookup sees its current content.
 */
#include "FindFeatureDlg.h"

#include "GlobalDataStorage.h"
#include "PropData.h"
#include "PropGridFrameBase.h"
#include "featureSearch.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

constexpr int kFindFeatureSpacerPx = 10;
// The list is the only sizer entry with a proportion above zero, so it takes all the extra height
// when the dialog is enlarged.
constexpr int kFindFeatureListProportion = 6;
constexpr int kFindFeatureListMinHeightPx = 100;

} // namespace

FindFeatureDlg::FindFeatureDlg(PropGridFrameBase* pParent, const std::map<wxString, PropData*>& features,
                               bool isMatchCase, bool isDisplayFlagSet)
    : OkAndCancelDlg(pParent, wxID_ANY, "Find Feature", wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, "OkAndCancelDlg"),
      m_pParentFrame(pParent), m_pFeatures(&features), m_isDisplayFlagSet(isDisplayFlagSet)
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kFindFeatureSpacerPx);
    for (const char* const pHint :
         {" Type the name of feature you are looking for.", " ",
          " A Double-click on a list item will automatically select the feature and close this dialog. ", " ",
          " Use '|' to combine multiple search strings(whitespace characters will be interpreted as part of the ",
          " tokens to search for). "})
        pTopDownSizer->Add(new wxStaticText(pPanel, wxID_ANY, pHint));
    pTopDownSizer->AddSpacer(kFindFeatureSpacerPx);
    m_pTCFeatureName = new wxTextCtrl(pPanel, widTCFeatureName, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    pTopDownSizer->Add(m_pTCFeatureName, wxSizerFlags().Expand());
    pTopDownSizer->AddSpacer(kFindFeatureSpacerPx);
    m_pCBMatchCase = new wxCheckBox(pPanel, widCBMatchCase, "Match &case");
    m_pCBMatchCase->SetValue(isMatchCase);
    pTopDownSizer->Add(m_pCBMatchCase);
    pTopDownSizer->AddSpacer(kFindFeatureSpacerPx);
    wxArrayString names;
    // Filled directly here, since no handler is bound yet that would do it.
    BuildFeatureList(names, false, wxEmptyString);
    m_pLBFeatureList = new wxListBox(pPanel, widLBFeatureList, wxDefaultPosition, wxDefaultSize, names, 0);
    // A device's thousands of features would otherwise ask for a list as tall as all of them: it scrolls.
    m_pLBFeatureList->SetMinSize(wxSize(-1, kFindFeatureListMinHeightPx));
    pTopDownSizer->Add(m_pLBFeatureList, wxSizerFlags(kFindFeatureListProportion).Expand());
    pTopDownSizer->AddSpacer(kFindFeatureSpacerPx);
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
    // Has to follow FinalizeDlgCreation, which sets the size itself. The width is kept; if the
    // sizer needs more height than this, GrowToSizerMinimum adds it on first show.
    SetSize(wxSize(GetSize().GetWidth(), kFindFeatureHeightPx));

    // Bound after the controls exist, so that setting them up calls nothing.
    Bind(wxEVT_CHECKBOX, &FindFeatureDlg::OnMatchCaseChanged, this, widCBMatchCase);
    // Command events travel from the control up through the panel to the dialog, where the id
    // selects the handler.
    Bind(wxEVT_LISTBOX, &FindFeatureDlg::OnFeatureListSelect, this, widLBFeatureList);
    Bind(wxEVT_LISTBOX_DCLICK, &FindFeatureDlg::OnFeatureListDblClick, this, widLBFeatureList);
    Bind(wxEVT_TEXT, &FindFeatureDlg::OnFeatureNameTextChanged, this, widTCFeatureName);
}

bool FindFeatureDlg::GetMatchCase() const
{
    return m_pCBMatchCase->GetValue();
}

void FindFeatureDlg::BuildFeatureList(wxArrayString& names, bool isMatchCase, const wxString& pattern) const
{
    std::vector<SearchableFeature> features;
    features.reserve(m_pFeatures->size());
    // Null items are left out because the search needs the object handle of their component.
    for (const auto& [name, pItem] : *m_pFeatures)
        if (pItem != nullptr)
            features.push_back({name, pItem->GetComponent().hObj()});
    appendFoundFeatures(features, isMatchCase, pattern, GlobalDataStorage::Instance()->userLevel, names);
}

void FindFeatureDlg::UpdateFeatureList()
{
    const bool isMatchCase = m_pCBMatchCase->GetValue();
    // The same case flag goes into the pattern and into the search, so the two agree.
    const wxString pattern = featureSearchText(m_pTCFeatureName->GetValue(), isMatchCase);
    m_pLBFeatureList->Clear();
    wxArrayString names;
    BuildFeatureList(names, isMatchCase, pattern);
    if (!names.empty())
        m_pLBFeatureList->InsertItems(names, 0);
}

void FindFeatureDlg::SelectFeatureInPropertyGrid(int index)
{
    // The sign is tested first, because a negative index cast to unsigned would become a huge
    // number. With 3 entries, 0 to 2 pass and 3 is refused.
    if (index < 0 || static_cast<unsigned int>(index) >= m_pLBFeatureList->GetCount())
        return;
    SelectFeatureInPropertyGrid(m_pLBFeatureList->GetString(static_cast<unsigned int>(index)));
}

void FindFeatureDlg::SelectFeatureInPropertyGrid(const wxString& name)
{
    // The label itself is the key, so only an entry that equals a map name exactly leads to a
    // selection.
    const auto it = m_pFeatures->find(name);
    if (it != m_pFeatures->end() && m_pParentFrame != nullptr)
        m_pParentFrame->SelectPropertyInPropertyGrid(it->second);
}

void FindFeatureDlg::OnMatchCaseChanged(wxCommandEvent&)
{
    UpdateFeatureList();
}

void FindFeatureDlg::OnFeatureListSelect(wxCommandEvent& event)
{
    SelectFeatureInPropertyGrid(event.GetInt());
}

void FindFeatureDlg::OnFeatureListDblClick(wxCommandEvent& event)
{
    // Selecting comes before closing, while the list entry can still be read.
    SelectFeatureInPropertyGrid(event.GetInt());
    Close();
}

void FindFeatureDlg::OnFeatureNameTextChanged(wxCommandEvent&)
{
    UpdateFeatureList();
}
