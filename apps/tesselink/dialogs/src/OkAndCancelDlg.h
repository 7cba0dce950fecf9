#pragma once

#include <wx/dialog.h>

class wxButton;
class wxSizer;

// The base of every dialog and wizard of the viewer: the button row (OK, Cancel and an optional Apply), the last
// step of a dialog's layout, and the buttons' handlers, virtual so that a derived dialog's override is what runs.
// GUI thread.
class OkAndCancelDlg : public wxDialog
{
public:
    // The buttons' ids, the same in every dialog and wizard; a dialog numbers its own controls from 100 upward.
    enum TButtonId
    {
        widBtnOk = 1,
        widBtnCancel = 2,
        widBtnApply = 3
    };
    static constexpr int kFirstControlId = 100;
    // The button row's layout, for dialogs that build a row of their own.
    static constexpr int kButtonBorderPx = 7;
    static constexpr int kButtonRowStretchProportion = 100;
    static constexpr int kSpacerAboveButtonsPx = 10;

    OkAndCancelDlg(wxWindow* pParent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                   const wxString& name = "OkAndCancelDlg");

    // Nothing; a dialog that offers Apply overrides it. The dialog stays open.
    virtual void OnBtnApply(wxCommandEvent& event);
    // End the dialog with wxID_CANCEL and wxID_OK: the modal loop, or a modeless dialog is hidden.
    virtual void OnBtnCancel(wxCommandEvent& event);
    virtual void OnBtnOk(wxCommandEvent& event);

protected:
    // Appends to pSizer (pParent's vertical main sizer) a 10 pixel spacer and the button row, made on pParent.
    void AddButtons(wxWindow* pParent, wxSizer* pSizer, bool boCreateApplyButton = false);
    // pParent takes pSizer; the dialog gets the sizer's minimum as its client size, and its outer size then as its
    // minimum size. GTK measures a text whose font was changed before the dialog was first shown with its old font:
    // once shown, the dialog grows (and its minimum with it) to what the sizer then needs.
    void FinalizeDlgCreation(wxWindow* pParent, wxSizer* pSizer);

    // Owned by the window hierarchy; null until AddButtons, pBtnApply_ unless it was asked for.
    wxButton* pBtnApply_ = nullptr;
    wxButton* pBtnCancel_ = nullptr;
    wxButton* pBtnOk_ = nullptr;

    // Ends the modal loop with result; a dialog that is not modal keeps the result and is hidden.
    void EndWith(int result);

private:
    void OnFirstShow(wxShowEvent& event);
    void GrowToSizerMinimum();

    // The sizer FinalizeDlgCreation was given; owned by its window.
    wxSizer* m_pFinalizedSizer = nullptr;
};
