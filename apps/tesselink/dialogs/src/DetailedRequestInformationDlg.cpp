/*
 * Shows the properties of one request as a tree and lets a spin control step through the requests.
 * Each selection runs through SelectRequest, which empties the tree, refreshes the requests
 * together with the selector's range, and fills the tree recursively from the request's list. The
 * function interface is asked again each time, so the count can differ between two selections. An
 * exception during the first fill leaves the constructor, while one of the object API during a
 * later spin event ends up as text in the tree.
 */
#include "DetailedRequestInformationDlg.h"

#include "ConvertedString.h"
#include "requestInformation.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <algorithm>

namespace va = Vexlor::acquire;

namespace {

constexpr int kRequestInfoOuterSpacerPx = 10;
constexpr int kRequestInfoInnerSpacerPx = 5;
constexpr int kRequestInfoTreeProportion = 3;
const wxSize kRequestInfoSize(400, 700);
const wxSize kRequestInfoTreeMinSize(200, 200);

} // namespace

DetailedRequestInformationDlg::DetailedRequestInformationDlg(wxWindow* pParent, const wxString& title,
                                                             va::FunctionInterface* pFunctionInterface)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, "OkAndCancelDlg"),
      m_pFunctionInterface(pFunctionInterface)
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pSCRequestSelector =
        new wxSpinCtrl(pPanel, widSCRequestSelector, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 0, 0);
    m_pSCRequestSelector->SetToolTip("Can be used to quickly move within the requests currently allocated");
    auto* pSelectorRow = new wxBoxSizer(wxHORIZONTAL);
    pSelectorRow->AddSpacer(kRequestInfoOuterSpacerPx);
    pSelectorRow->Add(new wxStaticText(pPanel, wxID_ANY, "Request Selector: "), wxSizerFlags().CenterVertical());
    pSelectorRow->AddSpacer(kRequestInfoInnerSpacerPx);
    pSelectorRow->Add(m_pSCRequestSelector, wxSizerFlags().Expand());

    m_pTree = new wxTreeCtrl(pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT);
    // Needs both controls: it fills the tree and sets the range of the selector, which was created
    // with the range 0 to 0.
    SelectRequest(0);
    // GTK's tree asks for the height of all its rows, which would keep the dialog from its size: it scrolls.
    m_pTree->SetMinSize(kRequestInfoTreeMinSize);

    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kRequestInfoInnerSpacerPx);
    pTopDownSizer->Add(pSelectorRow, wxSizerFlags().Expand());
    pTopDownSizer->AddSpacer(kRequestInfoInnerSpacerPx);
    pTopDownSizer->Add(m_pTree, wxSizerFlags(kRequestInfoTreeProportion).Expand());
    pTopDownSizer->AddSpacer(kRequestInfoOuterSpacerPx);
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
    SetSize(kRequestInfoSize);

    Bind(wxEVT_SPINCTRL, &DetailedRequestInformationDlg::OnSCRequestSelectorChanged, this, widSCRequestSelector);
}

int DetailedRequestInformationDlg::UpdateRequestRange()
{
    m_pFunctionInterface->updateRequests();
    const int count = static_cast<int>(m_pFunctionInterface->requestCount());
    // Three requests give the range 0 to 2. Without requests count - 1 would be -1, so the upper
    // end is held at 0.
    m_pSCRequestSelector->SetRange(0, std::max(count - 1, 0));
    m_pSCRequestSelector->Enable(count > 0);
    return count;
}

void DetailedRequestInformationDlg::SelectRequest(int requestNr)
{
    m_pTree->DeleteAllItems();
    // getRequest raises std::out_of_range, no exception of the object API, for a number the driver no longer has:
    // it is asked only for numbers below the count just read.
    const int count = UpdateRequestRange();
    if (count == 0) {
        m_pTree->AddRoot(kNoRequestText);
        return;
    }
    // The return above guarantees that count - 1 is not negative; std::clamp needs an upper bound
    // that is not below the lower one. Number 7 with three requests becomes 2.
    PopulateTreeCtrl(m_pTree, std::clamp(requestNr, 0, count - 1));
    m_pTree->ExpandAll();
}

void DetailedRequestInformationDlg::PopulateTreeCtrl(wxTreeCtrl* pTree, int requestNr)
{
    const va::Request* const pRequest = m_pFunctionInterface->getRequest(requestNr);
    // The locator's search base is the list that holds the request's properties; its name becomes
    // the root, its entries the first level.
    const va::Component list(pRequest->getComponentLocator().searchBase());
    const wxTreeItemId root = pTree->AddRoot(ConvertedString(list.name()));
    PopulateTreeCtrl(pTree, root, list.firstChild());
}

void DetailedRequestInformationDlg::PopulateTreeCtrl(wxTreeCtrl* pTree, wxTreeItemId parentItem,
                                                     va::Component component)
{
    // component is a copy, so stepping it to the next sibling does not move the caller's. An empty
    // list has no valid first child and adds nothing; the recursion goes as deep as the lists are
    // nested.
    for (; component.isValid(); ++component) {
        const wxTreeItemId item = pTree->AppendItem(parentItem, requestComponentText(component));
        if (component.isList())
            PopulateTreeCtrl(pTree, item, component.firstChild());
    }
}

void DetailedRequestInformationDlg::OnSCRequestSelectorChanged(wxSpinEvent&)
{
    // Read before SelectRequest, because a smaller range set there can already change the
    // control's value. The comparison below needs the number that was asked for.
    const int requestNr = m_pSCRequestSelector->GetValue();
    try {
        SelectRequest(requestNr);
    } catch (const va::VexlorRiruvurException& e) {
        // Nothing leaves an event handler: the tree tells what failed.
        m_pTree->DeleteAllItems();
        m_pTree->AddRoot(wxString::Format("%s(%s)", wxString(ConvertedString(e.getErrorString())),
                                          wxString(ConvertedString(e.getErrorCodeAsString()))));
        return;
    }
    // A number that went away shows the last request: the selector says which.
    const int shown = std::clamp(requestNr, 0, std::max(static_cast<int>(m_pFunctionInterface->requestCount()) - 1, 0));
    // With number 8 asked for and five requests left, the tree shows 4 and the selector is set to
    // 4. SetValue raises no spin event, so the handler is not entered again.
    if (shown != requestNr)
        m_pSCRequestSelector->SetValue(shown);
}
