#include "WelcomeToTesselinkDialog.h"

#include "PropGridFrameBase.h"
#include "dialogPictures.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kWelcomeSpacerPx = 12;
constexpr int kWelcomeTitlePointSize = 16;

struct WelcomeButton
{
    int id;
    const char* name;
    const char* label;
    const uint8_t* pLightPng;
    const size_t& lightPngSize;
    const uint8_t* pDarkPng;
    const size_t& darkPngSize;
    const char* toolTip;
};

wxButton* makeWelcomeButton(wxWindow* pParent, const WelcomeButton& button, bool isDark)
{
    auto* pButton = new wxButton(pParent, button.id, button.label, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                                 wxDefaultValidator, button.name);
    const wxBitmap picture = isDark ? wxBitmap::NewFromPNGData(button.pDarkPng, button.darkPngSize)
                                    : wxBitmap::NewFromPNGData(button.pLightPng, button.lightPngSize);
    pButton->SetBitmap(picture);
    pButton->SetBitmapPosition(wxLEFT);
    pButton->SetToolTip(button.toolTip);
    return pButton;
}

} // namespace

WelcomeToTesselinkDialog::WelcomeToTesselinkDialog(PropGridFrameBase* pParent)
    : OkAndCancelDlg(pParent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "OkAndCancelDlg")
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);

    auto* pTitle = new wxStaticText(pPanel, wxID_ANY, "Welcome to the Quick Setup wizard");
    wxFont titleFont = pPanel->GetFont();
    titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    titleFont.SetPointSize(kWelcomeTitlePointSize);
    pTitle->SetFont(titleFont);
    auto* pDescription =
        new wxStaticText(pPanel, wxID_ANY,
                         "The 'Quick Setup' wizard is a configuration dialog that allows to optimize the device and "
                         "driver settings to get the best possible\nresults regarding acquisition speed and image "
                         "quality.");

    const bool isDark = wxSystemSettings::GetAppearance().IsDark();
    const WelcomeButton buttons[] = {
        {widBtnOk, "btnOK", "Show 'Quick Setup' wizard now (recommended for beginners).", zv::checked_png,
         zv::checked_pngSize, zv::checked_inv_png, zv::checked_inv_pngSize, "Proceeds to 'Quick Setup' wizard."},
        {widBtnCancel, "btnNO", "Don't show the 'Quick Setup' wizard now.", zv::cancel_png, zv::cancel_pngSize,
         zv::cancel_inv_png, zv::cancel_inv_pngSize,
         "No settings will be changed, but the 'Quick Setup' wizard won't be disabled completely."},
        {widBtnApply, "btnNEVER", "Never show the 'Quick Setup' wizard upon device open.", zv::unavailable_png,
         zv::unavailable_pngSize, zv::unavailable_inv_png, zv::unavailable_inv_pngSize,
         "The 'Quick Setup' wizard can be reenabled by enabling the 'Show Quick Setup On Device Open' option at the "
         "settings menu 'Settings -> Options...'"}};
    pBtnOk_ = makeWelcomeButton(pPanel, buttons[0], isDark);
    pBtnApply_ = makeWelcomeButton(pPanel, buttons[1], isDark);
    pBtnCancel_ = makeWelcomeButton(pPanel, buttons[2], isDark);

    auto* pDescriptionRow = new wxBoxSizer(wxHORIZONTAL);
    pDescriptionRow->AddSpacer(kWelcomeSpacerPx);
    pDescriptionRow->Add(pDescription, wxSizerFlags().Expand());
    pDescriptionRow->AddSpacer(kWelcomeSpacerPx);

    auto* pColumn = new wxBoxSizer(wxVERTICAL);
    pColumn->AddSpacer(kWelcomeSpacerPx);
    pColumn->Add(pTitle, wxSizerFlags().Expand());
    pColumn->AddSpacer(kWelcomeSpacerPx);
    pColumn->Add(pDescriptionRow, wxSizerFlags().Expand());
    pColumn->AddSpacer(kWelcomeSpacerPx);
    AddButtonToSizer(pBtnOk_, pColumn);
    AddButtonToSizer(pBtnApply_, pColumn);
    AddButtonToSizer(pBtnCancel_, pColumn);

    auto* pOuter = new wxBoxSizer(wxHORIZONTAL);
    pOuter->AddSpacer(kWelcomeSpacerPx);
    pOuter->Add(pColumn, wxSizerFlags().Expand());
    pOuter->AddSpacer(kWelcomeSpacerPx);
    FinalizeDlgCreation(pPanel, pOuter);
}

void WelcomeToTesselinkDialog::AddButtonToSizer(wxButton* pButton, wxBoxSizer* pColumn)
{
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->AddSpacer(kWelcomeSpacerPx);
    pRow->Add(pButton, wxSizerFlags(1).Expand());
    pRow->AddSpacer(kWelcomeSpacerPx);
    pColumn->Add(pRow, wxSizerFlags().Expand());
    pColumn->AddSpacer(kWelcomeSpacerPx);
}

void WelcomeToTesselinkDialog::OnBtnApply(wxCommandEvent&)
{
    EndWith(wxID_NO);
}
