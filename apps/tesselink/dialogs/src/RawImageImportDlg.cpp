#include "RawImageImportDlg.h"

#include "PropGridFrameBase.h"
#include "rawImageFileName.h"

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

constexpr int kRawImportSpacerPx = 10;

template <size_t N> wxArrayString rawImportChoices(const std::array<const char*, N>& entries)
{
    wxArrayString choices;
    for (const char* const pEntry : entries)
        choices.Add(pEntry);
    return choices;
}

} // namespace

RawImageImportDlg::RawImageImportDlg(PropGridFrameBase* pParent, const wxString& title, const wxFileName& fileName)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "OkAndCancelDlg"),
      m_pParent(pParent)
{
    const RawImageFileNameParts parts = parseRawImageFileName(fileName);
    const wxString failure = rawImageFileNameFailure(fileName, parts);
    if (!failure.empty() && m_pParent != nullptr)
        m_pParent->WriteLogMessage(failure, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));

    auto* pPanel = new wxPanel(this, wxID_ANY);
    auto* pGrid = new wxFlexGridSizer(2, 0, 0);
    pGrid->AddGrowableCol(1);
    m_pCOPixelFormat = new wxComboBox(pPanel, wxID_ANY, parts.pixelFormat, wxDefaultPosition, wxDefaultSize,
                                      rawImportChoices(kRawImagePixelFormats), wxCB_DROPDOWN | wxCB_READONLY);
    m_pCOPixelFormat->SetStringSelection(parts.pixelFormat);
    m_pCOBayerParity = new wxComboBox(pPanel, wxID_ANY, parts.bayerParity, wxDefaultPosition, wxDefaultSize,
                                      rawImportChoices(kRawImageBayerParities), wxCB_DROPDOWN | wxCB_READONLY);
    m_pCOBayerParity->SetStringSelection(parts.bayerParity);
    m_pSCWidth = new wxSpinCtrl(pPanel, wxID_ANY, wxString::Format("%d", parts.width), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, kRawImageMinDimension, kRawImageMaxDimension, parts.width);
    m_pSCHeight =
        new wxSpinCtrl(pPanel, wxID_ANY, wxString::Format("%d", parts.height), wxDefaultPosition, wxDefaultSize,
                       wxSP_ARROW_KEYS, kRawImageMinDimension, kRawImageMaxDimension, parts.height);
    const std::pair<const char*, wxWindow*> rows[] = {{" Pixel Format:", m_pCOPixelFormat},
                                                      {" Bayer Parity:", m_pCOBayerParity},
                                                      {" Width:", m_pSCWidth},
                                                      {" Height:", m_pSCHeight}};
    for (const auto& [pLabel, pControl] : rows) {
        pGrid->Add(new wxStaticText(pPanel, wxID_ANY, pLabel), wxSizerFlags().CenterVertical());
        pGrid->Add(pControl, wxSizerFlags().Expand());
    }

    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kRawImportSpacerPx);
    pTopDownSizer->Add(pGrid, wxSizerFlags().Expand());
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
}

wxString RawImageImportDlg::GetFormat() const
{
    return rawImageFormatText(m_pCOPixelFormat->GetValue(), m_pCOBayerParity->GetValue());
}

int RawImageImportDlg::GetWidth() const
{
    return m_pSCWidth->GetValue();
}

int RawImageImportDlg::GetHeight() const
{
    return m_pSCHeight->GetValue();
}
