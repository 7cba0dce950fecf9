#pragma once

#include "OkAndCancelDlg.h"

#include <wx/arrstr.h>

#include <map>

class PropData;
class PropGridFrameBase;
class wxCheckBox;
class wxListBox;
class wxTextCtrl;

// "Find Feature": searches the features of the property grid by name ('|' between alternatives), lists the matches
// and selects a chosen one in the grid. Shown modally by the main frame, which reads GetMatchCase afterwards. GUI
// thread.
class FindFeatureDlg : public OkAndCancelDlg
{
public:
    enum TControlId
    {
        widTCFeatureName = 100,
        widLBFeatureList = 101,
        widCBMatchCase = 102
    };
    static constexpr int kFindFeatureHeightPx = 450;

    // features: grid property name to grid item, read only and never changed; it must outlive the dialog.
    // isDisplayFlagSet is kept and has no effect.
    FindFeatureDlg(PropGridFrameBase* pParent, const std::map<wxString, PropData*>& features, bool isMatchCase,
                   bool isDisplayFlagSet);

    bool GetMatchCase() const;
    // Appends the names found for pattern (see appendFoundFeatures) in the map's order.
    void BuildFeatureList(wxArrayString& names, bool isMatchCase, const wxString& pattern) const;
    // Rebuilds the list from the search text and the box.
    void UpdateFeatureList();
    // Selects the feature of the list entry, or of the name, in the parent's grid; nothing for a name the map
    // lacks (an entry with a level or invisibility suffix).
    void SelectFeatureInPropertyGrid(int index);
    void SelectFeatureInPropertyGrid(const wxString& name);

    wxTextCtrl* GetFeatureNameText() const { return m_pTCFeatureName; }
    wxCheckBox* GetMatchCaseBox() const { return m_pCBMatchCase; }
    wxListBox* GetFeatureList() const { return m_pLBFeatureList; }
    bool IsDisplayFlagSet() const { return m_isDisplayFlagSet; }

private:
    void OnMatchCaseChanged(wxCommandEvent& event);
    void OnFeatureListSelect(wxCommandEvent& event);
    void OnFeatureListDblClick(wxCommandEvent& event);
    void OnFeatureNameTextChanged(wxCommandEvent& event);

    PropGridFrameBase* m_pParentFrame;
    const std::map<wxString, PropData*>* m_pFeatures;
    wxTextCtrl* m_pTCFeatureName = nullptr;
    wxCheckBox* m_pCBMatchCase = nullptr;
    wxListBox* m_pLBFeatureList = nullptr;
    bool m_isDisplayFlagSet;
};
