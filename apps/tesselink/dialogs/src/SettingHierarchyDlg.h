#pragma once

#include "OkAndCancelDlg.h"

#include <wx/treebase.h>

#include <map>

class wxTreeCtrl;

// The capture settings as a tree: every setting below the one it is based on, from "Base". Shown modally by the
// main frame; returns nothing. GUI thread.
class SettingHierarchyDlg : public OkAndCancelDlg
{
public:
    // hierarchy: setting name to the name of the setting it is based on. A map that leads back into a setting
    // already shown shows each setting once.
    SettingHierarchyDlg(wxWindow* pParent, const wxString& title, const std::map<wxString, wxString>& hierarchy);

    // Appends below parentItem every setting based on parentName, each at once with its own descendants, siblings
    // in ascending name order.
    static void PopulateTreeCtrl(wxTreeCtrl* pTree, wxTreeItemId parentItem, const wxString& parentName,
                                 const std::map<wxString, wxString>& hierarchy);

    wxTreeCtrl* GetTree() const { return m_pTree; }

private:
    wxTreeCtrl* m_pTree = nullptr;
};
