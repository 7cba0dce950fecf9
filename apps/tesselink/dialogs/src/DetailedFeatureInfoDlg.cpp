/*
 * Builds a resizable window that lists one component's attributes as label and value pairs in a
 * read-only rich text control. The constructor collects the lines, sets up the two styles, creates
 * the control and then sends each line through AddFeatureInfo, which writes every piece with
 * AppendStyled. Styles and control have to exist before the first line is added, because the
 * append methods use them without a check.
 */
#include "DetailedFeatureInfoDlg.h"

#include "featureInformation.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

constexpr int kFeatureInfoPointSize = 10;
constexpr int kFeatureInfoTextProportion = 6;
// Negative counts scroll up; the amount only has to exceed the number of lines the text can have.
constexpr int kFeatureInfoScrollToTopLines = -65536;
const wxSize kFeatureInfoSize(700, 700);

} // namespace

DetailedFeatureInfoDlg::DetailedFeatureInfoDlg(wxWindow* pParent, Vexlor::acquire::Component component)
    : OkAndCancelDlg(pParent, wxID_ANY, "Detailed Feature Info", wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, "OkAndCancelDlg")
{
    // Read before any control exists, so that a failing read leaves nothing half built.
    const std::vector<FeatureInfoLine> lines = detailedFeatureInfoLines(component);

    const wxFont font(wxFontInfo(kFeatureInfoPointSize).Family(wxFONTFAMILY_MODERN));
    m_valueStyle = wxTextAttr(*wxBLUE, wxNullColour, font);
    m_labelStyle = wxTextAttr(wxNullColour, wxNullColour, font.Bold());

    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    m_pTextWindow = new wxTextCtrl(pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);
    for (const FeatureInfoLine& line : lines)
        AddFeatureInfo(line.label, line.value);
    pTopDownSizer->Add(m_pTextWindow, wxSizerFlags(kFeatureInfoTextProportion).Expand());
    // Each AddFeatureInfo call left the view at the end of the text, so it goes back to the first
    // line before the dialog is shown.
    m_pTextWindow->ScrollLines(kFeatureInfoScrollToTopLines);
    m_pTextWindow->ShowPosition(0);
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
    SetSize(kFeatureInfoSize);
}

void DetailedFeatureInfoDlg::AppendStyled(const wxString& text, const wxTextAttr& style)
{
    // The end position before the append is where the new text starts, so the style covers the new
    // piece and leaves earlier ones as they are.
    const long start = m_pTextWindow->GetLastPosition();
    m_pTextWindow->AppendText(text);
    m_pTextWindow->SetStyle(start, m_pTextWindow->GetLastPosition(), style);
}

void DetailedFeatureInfoDlg::AddFeatureInfo(const wxString& label, const wxString& value)
{
    const auto showEnd = [this] {
        m_pTextWindow->ScrollLines(1);
        m_pTextWindow->ShowPosition(m_pTextWindow->GetLastPosition());
    };
    AppendStyled(label, m_labelStyle);
    showEnd();
    if (!label.empty() && !label.EndsWith(" ")) {
        AppendStyled(" ", m_valueStyle);
        showEnd();
    }
    AppendStyled(value, m_valueStyle);
    showEnd();
    AppendStyled("\n", wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
    showEnd();
}

void DetailedFeatureInfoDlg::AddFeatureInfoFromException(const wxString& label,
                                                         const Vexlor::acquire::VexlorRiruvurException& e)
{
    AddFeatureInfo(label, featureInfoReadProblem(e));
}
