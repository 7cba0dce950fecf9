/*
 * Lays out the result of an update check as a modal dialog. The constructor copies its inputs, has
 * updatesInformationTexts turn them into finished lines and flags, and builds the controls from
 * those alone, so the decisions about newer versions and outdated drivers are not made here.
 * FinalizeDlgCreation receives the completed panel and sizer, and only then are size and position
 * set. After the dialog has ended, the caller can still ask it for the state of the tick box and
 * for package file names.
 */
#include "UpdatesInformationDlg.h"

#include "updatesInformation.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kUpdatesTopSpacerPx = 20;
constexpr int kUpdatesWideSpacerPx = 25;
constexpr int kUpdatesSpacerPx = 10;
constexpr int kDriverSpacerPx = 5;
constexpr int kDriverBorderPx = 5;
constexpr int kDriverGridColumns = 4;
constexpr int kWhatsNewPointSize = 8;
constexpr int kUpdatesDlgWidthPx = 640;
const wxColour kOutdatedDriverColour(119, 194, 214);

// Takes the font by value, so the caller's font keeps its size.
wxFont enlargedBy(wxFont font, int points)
{
    font.SetPointSize(font.GetPointSize() + points);
    return font;
}

} // namespace

UpdatesInformationDlg::UpdatesInformationDlg(wxWindow* pParent, const wxString& title,
                                             const std::map<wxString, wxString>& outdatedDrivers,
                                             const wxString& currentVersion, const wxString& newestVersion,
                                             const wxString& releaseDate, const wxString& whatsNew,
                                             bool boAutoCheckForUpdatesWeekly)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "OkAndCancelDlg"),
      m_outdatedDrivers(outdatedDrivers), m_currentVersion(currentVersion), m_newestVersion(newestVersion),
      m_releaseDate(releaseDate), m_whatsNew(whatsNew)
{
    // Works on the member copies; m_newestVersion is needed again later by
    // ParseDriverToPackageName.
    const UpdatesInformationTexts texts =
        updatesInformationTexts(m_outdatedDrivers, m_currentVersion, m_newestVersion, m_releaseDate);

    auto* pPanel = new wxPanel(this);
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kUpdatesTopSpacerPx);
    const wxFont headingFont = enlargedBy(pPanel->GetFont(), 1);
    const auto addCentred = [pTopDownSizer](wxWindow* pText) {
        pTopDownSizer->Add(pText, wxSizerFlags().CentreHorizontal());
    };

    auto* pSTHeading = new wxStaticText(pPanel, wxID_ANY, texts.heading);
    pSTHeading->SetFont(headingFont);
    auto* pSTVersion = new wxStaticText(pPanel, wxID_ANY, texts.versionLine);
    auto* pSTReleaseDate = new wxStaticText(pPanel, wxID_ANY, "Release date:");
    auto* pSTDate = new wxStaticText(pPanel, wxID_ANY, texts.dateLine);
    auto* pSTWhatsNew = new wxStaticText(pPanel, wxID_ANY, "What's new:");
    auto* pTCWhatsNew = new wxTextCtrl(pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                       wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxHSCROLL | wxBORDER_NONE);
    // The fixed-pitch font keeps columns and indentation in the release notes aligned, and
    // wxHSCROLL lets long lines run on instead of wrapping.
    pTCWhatsNew->SetFont(wxFont(wxFontInfo(kWhatsNewPointSize).Family(wxFONTFAMILY_TELETYPE)));
    // ChangeValue sends no text event, unlike SetValue.
    pTCWhatsNew->ChangeValue(m_whatsNew);
    pTCWhatsNew->SetInsertionPoint(0);
    pTCWhatsNew->ShowPosition(0);

    addCentred(pSTHeading);
    addCentred(pSTVersion);
    // The installed version gets a line of its own only when it differs from the headline by being
    // older.
    if (texts.isNewer) {
        pSTVersion->SetForegroundColour(*wxBLUE);
        addCentred(new wxStaticText(pPanel, wxID_ANY, texts.currentVersionLine));
    }
    // The date controls already exist as children of the panel, so both branches have to add them
    // to the sizer. Without driver lines, wide gaps above and below set the date apart; with them,
    // the gap above shrinks from 25 to 10 pixels and the driver list follows.
    if (texts.driverLines.empty()) {
        pTopDownSizer->AddSpacer(kUpdatesWideSpacerPx);
        addCentred(pSTReleaseDate);
        addCentred(pSTDate);
        pTopDownSizer->AddSpacer(kUpdatesWideSpacerPx);
    } else {
        auto* pSTDrivers = new wxStaticText(pPanel, wxID_ANY, texts.driversHeading);
        pSTDrivers->SetFont(headingFont);
        auto* pSTRecommendation =
            new wxStaticText(pPanel, wxID_ANY, "It is recommended that all installed drivers are of the same version!");
        pSTRecommendation->SetFont(headingFont);
        pTopDownSizer->AddSpacer(kUpdatesSpacerPx);
        addCentred(pSTReleaseDate);
        addCentred(pSTDate);
        pTopDownSizer->AddSpacer(kUpdatesWideSpacerPx);
        addCentred(pSTDrivers);
        pTopDownSizer->AddSpacer(kUpdatesSpacerPx);
        for (const wxString& line : texts.driverLines) {
            // Each driver gets its own grid of four equal columns. The spacer fills the first cell
            // and the text the second, so the text starts about a quarter of the width in, and the
            // lines align because all the grids are expanded to the same width.
            auto* pGrid = new wxGridSizer(kDriverGridColumns, 0, 0);
            pGrid->Add(kUpdatesWideSpacerPx, kUpdatesWideSpacerPx);
            auto* pSTDriver = new wxStaticText(pPanel, wxID_ANY, line);
            pSTDriver->SetForegroundColour(kOutdatedDriverColour);
            pGrid->Add(pSTDriver, wxSizerFlags().Border(wxALL, kDriverBorderPx));
            pTopDownSizer->Add(pGrid, wxSizerFlags().Expand());
            pTopDownSizer->AddSpacer(kDriverSpacerPx);
        }
        pTopDownSizer->AddSpacer(kUpdatesSpacerPx);
        addCentred(pSTRecommendation);
        pTopDownSizer->AddSpacer(kUpdatesSpacerPx);
    }
    addCentred(pSTWhatsNew);
    pTopDownSizer->AddSpacer(kUpdatesSpacerPx);
    // Expanded in width only: without a proportion the text control keeps its own height.
    pTopDownSizer->Add(pTCWhatsNew, wxSizerFlags().Expand());
    pTopDownSizer->AddSpacer(kUpdatesSpacerPx);

    // The fonts have to be in place before FinalizeDlgCreation, because the dialog's height is
    // read after that call and depends on the text sizes.
    pSTReleaseDate->SetFont(headingFont);
    pSTWhatsNew->SetFont(headingFont);
    pSTDate->SetFont(headingFont.Bold());
    pSTVersion->SetFont(enlargedBy(headingFont.Bold(), 1));

    auto* pButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pCBAutoCheckForUpdatesWeekly = new wxCheckBox(pPanel, wxID_ANY, "&Auto-Check For Updates Every Week...");
    m_pCBAutoCheckForUpdatesWeekly->SetValue(boAutoCheckForUpdatesWeekly);
    pButtonSizer->Add(m_pCBAutoCheckForUpdatesWeekly, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    // Takes up the free width, which keeps the tick box at the left and the buttons at the right.
    pButtonSizer->AddStretchSpacer(kButtonRowStretchProportion);
    // Without the flag no download button is created and pBtnOk_ is not assigned here.
    if (texts.hasDownloadButton) {
        pBtnOk_ = new wxButton(pPanel, widBtnOk, "&Go To Download Page");
        pButtonSizer->Add(pBtnOk_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    }
    // Despite its label this is the cancel button, so dismissing the dialog is never mistaken for
    // a wish to open the download page.
    pBtnCancel_ = new wxButton(pPanel, widBtnCancel, "&Ok");
    pButtonSizer->Add(pBtnCancel_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    pTopDownSizer->Add(pButtonSizer, wxSizerFlags().Expand());

    FinalizeDlgCreation(pPanel, pTopDownSizer);
    // Fixes the width at 640 pixels and keeps the height found so far. Centring comes afterwards,
    // as it depends on the final size.
    SetSize(kUpdatesDlgWidthPx, GetSize().GetHeight());
    CentreOnScreen(wxBOTH);
    // Binding a virtual method calls the override of a derived class, if there is one.
    Bind(wxEVT_CLOSE_WINDOW, &UpdatesInformationDlg::OnClose, this);
}

void UpdatesInformationDlg::OnClose(wxCloseEvent&)
{
    EndWith(wxID_CANCEL);
}

wxString UpdatesInformationDlg::ParseDriverToPackageName(const wxString& driverName) const
{
    return driverPackageFileName(driverName, m_newestVersion, m_platformInfo.GetBitness() == wxBITNESS_64);
}

// Reads the live control, so it has to be called before the dialog is destroyed. The box counts
// whichever button ended the dialog.
bool UpdatesInformationDlg::IsAutoCheckForUpdatesWeekly() const
{
    return m_pCBAutoCheckForUpdatesWeekly->GetValue();
}
