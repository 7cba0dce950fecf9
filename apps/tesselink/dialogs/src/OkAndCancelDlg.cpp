/*
 * Gives derived dialogs a button row, overridable handlers and a size that fits their content. A
 * derived constructor fills its sizer, calls AddButtons and then FinalizeDlgCreation, which also
 * arranges a second size check for the first show. The default OK and Cancel handlers both finish
 * through EndWith.
 */
#include "OkAndCancelDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <algorithm>

OkAndCancelDlg::OkAndCancelDlg(wxWindow* pParent, wxWindowID id, const wxString& title, const wxPoint& position,
                               const wxSize& size, long style, const wxString& name)
    : wxDialog(pParent, id, title, position, size, style, name)
{
    // Through member pointers to the virtual handlers, so that overrides run.
    Bind(wxEVT_BUTTON, &OkAndCancelDlg::OnBtnOk, this, widBtnOk);
    Bind(wxEVT_BUTTON, &OkAndCancelDlg::OnBtnCancel, this, widBtnCancel);
    Bind(wxEVT_BUTTON, &OkAndCancelDlg::OnBtnApply, this, widBtnApply);
}

void OkAndCancelDlg::OnBtnApply(wxCommandEvent&) {}

void OkAndCancelDlg::OnBtnCancel(wxCommandEvent&)
{
    EndWith(wxID_CANCEL);
}

void OkAndCancelDlg::OnBtnOk(wxCommandEvent&)
{
    EndWith(wxID_OK);
}

void OkAndCancelDlg::EndWith(int result)
{
    // EndModal is valid only during ShowModal; a modeless dialog stores the result and is hidden,
    // not destroyed.
    if (IsModal()) {
        EndModal(result);
        return;
    }
    SetReturnCode(result);
    Hide();
}

void OkAndCancelDlg::AddButtons(wxWindow* pParent, wxSizer* pSizer, bool boCreateApplyButton)
{
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    // Pushes the buttons to the row's right end.
    pRow->AddStretchSpacer(kButtonRowStretchProportion);
    pBtnOk_ = new wxButton(pParent, widBtnOk, "&Ok");
    pRow->Add(pBtnOk_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    pBtnCancel_ = new wxButton(pParent, widBtnCancel, "&Cancel");
    pRow->Add(pBtnCancel_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    if (boCreateApplyButton) {
        pBtnApply_ = new wxButton(pParent, widBtnApply, "&Apply");
        pRow->Add(pBtnApply_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    }
    pSizer->AddSpacer(kSpacerAboveButtonsPx);
    pSizer->Add(pRow, wxSizerFlags().Expand());
}

void OkAndCancelDlg::FinalizeDlgCreation(wxWindow* pParent, wxSizer* pSizer)
{
    pParent->SetSizer(pSizer);
    pSizer->SetSizeHints(this);
    SetClientSize(pSizer->GetMinSize());
    // Makes the fitted size, borders included, the smallest the user can choose.
    SetSizeHints(GetSize());
    m_pFinalizedSizer = pSizer;
    Bind(wxEVT_SHOW, &OkAndCancelDlg::OnFirstShow, this);
}

void OkAndCancelDlg::OnFirstShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown())
        return;
    // One check is enough, so later shows no longer come here.
    Unbind(wxEVT_SHOW, &OkAndCancelDlg::OnFirstShow, this);
    CallAfter(&OkAndCancelDlg::GrowToSizerMinimum);
}

void OkAndCancelDlg::GrowToSizerMinimum()
{
    const wxSize needed = ClientToWindowSize(m_pFinalizedSizer->GetMinSize());
    const wxRect rect = GetRect();
    if (needed.x <= rect.width && needed.y <= rect.height)
        return;
    const wxSize minimum = GetMinSize();
    SetSizeHints(wxSize(std::max(needed.x, minimum.x), std::max(needed.y, minimum.y)));
    // Each axis only grows: needing 500x420 at 480x450 gives 500x450, and the left edge moves 10
    // pixels left.
    const wxSize grown(std::max(needed.x, rect.width), std::max(needed.y, rect.height));
    // Around its centre, so that a centred dialog stays centred.
    SetSize(wxRect(rect.GetPosition() - (grown - rect.GetSize()) / 2, grown));
}
