#pragma once

#include "OkAndCancelDlg.h"

class PropGridFrameBase;
class wxBoxSizer;

// Offered when a device is opened and the quick setup wizard may be shown: three buttons with pictures, "now" (id 1,
// wxID_OK), "not now" (id 2, wxID_CANCEL) and "never" (id 3, wxID_NO). The buttons are kept in the base's members in
// id order: pBtnOk_, pBtnApply_, pBtnCancel_. A dark system appearance gets the dark pictures. GUI thread.
class WelcomeToTesselinkDialog : public OkAndCancelDlg
{
public:
    explicit WelcomeToTesselinkDialog(PropGridFrameBase* pParent);

    // "Never": ends with wxID_NO.
    void OnBtnApply(wxCommandEvent& event) override;

private:
    // A row of spacer, button (taking the row's free width) and spacer, then a spacer, appended to pColumn.
    void AddButtonToSizer(wxButton* pButton, wxBoxSizer* pColumn);
};
