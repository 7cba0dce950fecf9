#pragma once

#include "OkAndCancelDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/treebase.h>

class wxSpinCtrl;
class wxSpinEvent;
class wxTreeCtrl;

// The tree of one request's properties with their current values; a selector moves between the requests the
// function interface has allocated. Shown modally by the main frame. GUI thread.
class DetailedRequestInformationDlg : public OkAndCancelDlg
{
public:
    enum TControlId
    {
        widSCRequestSelector = 100
    };
    // The tree's one item while the function interface has no request.
    static constexpr const char* kNoRequestText = "No request allocated";

    // pFunctionInterface: the caller's, kept and not owned. Shows request 0; without requests the selector is
    // disabled and the tree shows kNoRequestText. Failing reads raise the object API's exception.
    DetailedRequestInformationDlg(wxWindow* pParent, const wxString& title,
                                  Vexlor::acquire::FunctionInterface* pFunctionInterface);

    // The tree for that request, expanded; the selector does not move. A number the function interface no longer
    // has refreshes the selector's range and shows the last request (kNoRequestText without any).
    void SelectRequest(int requestNr);
    // The root item named after the request's list, filled from its first entry.
    void PopulateTreeCtrl(wxTreeCtrl* pTree, int requestNr);
    // component and its following siblings below parentItem, lists with their entries.
    void PopulateTreeCtrl(wxTreeCtrl* pTree, wxTreeItemId parentItem, Vexlor::acquire::Component component);

    wxTreeCtrl* GetTree() const { return m_pTree; }
    wxSpinCtrl* GetRequestSelector() const { return m_pSCRequestSelector; }

private:
    void OnSCRequestSelectorChanged(wxSpinEvent& event);
    // Refreshes the requests; the selector's range follows their count, disabled without any. The count.
    int UpdateRequestRange();

    Vexlor::acquire::FunctionInterface* m_pFunctionInterface;
    wxTreeCtrl* m_pTree = nullptr;
    wxSpinCtrl* m_pSCRequestSelector = nullptr;
};
