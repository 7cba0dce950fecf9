#include "SettingHierarchyDlg.h"

#include "captureSettingLayout.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace {

constexpr int kSettingHierarchySpacerPx = 10;
constexpr int kSettingHierarchyTreeProportion = 3;
constexpr const char* kSettingHierarchyRoot = "Base";

void appendSettingHierarchyNodes(wxTreeCtrl* pTree, wxTreeItemId parentItem,
                                 const std::vector<SettingHierarchyNode>& nodes)
{
    for (const SettingHierarchyNode& node : nodes)
        appendSettingHierarchyNodes(pTree, pTree->AppendItem(parentItem, node.name), node.children);
}

} // namespace

SettingHierarchyDlg::SettingHierarchyDlg(wxWindow* pParent, const wxString& title,
                                         const std::map<wxString, wxString>& hierarchy)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, "OkAndCancelDlg")
{
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kSettingHierarchySpacerPx);
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pTree = new wxTreeCtrl(pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT);
    const wxTreeItemId root = m_pTree->AddRoot(kSettingHierarchyRoot);
    PopulateTreeCtrl(m_pTree, root, kSettingHierarchyRoot, hierarchy);
    m_pTree->ExpandAll();
    pTopDownSizer->Add(m_pTree, wxSizerFlags(kSettingHierarchyTreeProportion).Expand());
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
}

void SettingHierarchyDlg::PopulateTreeCtrl(wxTreeCtrl* pTree, wxTreeItemId parentItem, const wxString& parentName,
                                           const std::map<wxString, wxString>& hierarchy)
{
    appendSettingHierarchyNodes(pTree, parentItem, settingHierarchyBelow(parentName, hierarchy));
}
