/*
 * Shows binary data as editable hex text beside a read-only ASCII view of the same bytes. Each
 * text change is upper-cased, regrouped with separators and then rendered again in the ASCII view.
 * The hex control itself holds the data, and GetBinaryData takes the separators out again, so
 * callers see plain digits. Control content is replaced with ChangeValue throughout, which keeps
 * an update from triggering the next one.
 */
#include "BinaryDataDlg.h"

#include "binaryDataText.h"

#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr int kBinaryDataPointSize = 10;
constexpr int kBinaryDataSpacerPx = 10;
// The hex view gets two thirds of the width left beside the spacer, the ASCII view one third.
constexpr int kHexViewProportion = 2;
constexpr int kAsciiViewProportion = 1;
constexpr int kTextRowProportion = 6;
const wxSize kBinaryDataDlgSize(560, 200);

} // namespace

const wxUniChar BinaryDataDlg::s_separator_(kBinaryDataSeparator);

BinaryDataDlg::BinaryDataDlg(wxWindow* pParent, const wxString& name, const wxString& data)
    : OkAndCancelDlg(pParent, wxID_ANY, wxString::Format("Binary Data Editor(%s)", name), wxDefaultPosition,
                     wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX,
                     "OkAndCancelDlg"),
      m_HEXStringValidator(s_separator_),
      m_textStyle(wxNullColour, wxNullColour,
                  wxFont(wxFontInfo(kBinaryDataPointSize).Family(wxFONTFAMILY_MODERN).Style(wxFONTSTYLE_NORMAL)))
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pTCBinaryData = new wxTextCtrl(pPanel, widTCBinaryData, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_MULTILINE | wxTE_RICH2 | wxBORDER_NONE, m_HEXStringValidator);
    m_pTCBinaryData->SetDefaultStyle(m_textStyle);
    m_pTCAsciiData = new wxTextCtrl(pPanel, widTCAsciiData, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxBORDER_NONE);
    m_pTCAsciiData->SetDefaultStyle(m_textStyle);

    wxString formatted;
    FormatData(data, formatted, kHexDigitsPerLine, kHexDigitsPerGroup);
    m_pTCBinaryData->ChangeValue(formatted);
    // The text is already laid out here; this pass applies the style and records the formatted
    // length that the first edit is compared with.
    ReformatBinaryData();
    UpdateAsciiData();
    // Bound after the first fill, when both views are already in step.
    Bind(wxEVT_TEXT, &BinaryDataDlg::OnBinaryDataTextChanged, this, widTCBinaryData);

    auto* pTextSizer = new wxBoxSizer(wxHORIZONTAL);
    pTextSizer->Add(m_pTCBinaryData, wxSizerFlags(kHexViewProportion).Expand());
    pTextSizer->AddSpacer(kBinaryDataSpacerPx);
    pTextSizer->Add(m_pTCAsciiData, wxSizerFlags(kAsciiViewProportion).Expand());
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kBinaryDataSpacerPx);
    pTopDownSizer->Add(pTextSizer, wxSizerFlags(kTextRowProportion).Expand());
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
    SetSize(kBinaryDataDlgSize);
}

// Returns the digits as they stand in the control, without separators; they are not converted to
// bytes here.
wxString BinaryDataDlg::GetBinaryData() const
{
    wxString data = m_pTCBinaryData->GetValue();
    RemoveSeparatorChars(data);
    return data;
}

size_t BinaryDataDlg::FormatData(const wxString& input, wxString& output, int lineLength, int groupLength)
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::FormatData(input, output, lineLength, groupLength, s_separator_);
}

void BinaryDataDlg::RemoveSeparatorChars(wxString& text)
{
    ::RemoveSeparatorChars(text, s_separator_);
}

void BinaryDataDlg::OnBinaryDataTextChanged(wxCommandEvent&)
{
    m_pTCBinaryData->ForceUpper();
    // GTK's multi-line text converts what it holds when ForceUpper is first called, not what is typed later.
    m_isUpperCase = true;
    // The ASCII view is derived from the hex control's text, so the reformatting has to come
    // first.
    ReformatBinaryData();
    UpdateAsciiData();
}

void BinaryDataDlg::ReformatBinaryData()
{
    wxString text = m_pTCBinaryData->GetValue();
    if (m_isUpperCase)
        text.MakeUpper();
    // Takes the cursor and the length left by the previous pass along with the text, since
    // separators may be added or removed in front of the cursor.
    const ReformattedHexText reformatted =
        reformatHexText(text, m_pTCBinaryData->GetInsertionPoint(), m_lastFormattedDataLength);
    // ChangeValue sends no wxEVT_TEXT. SetValue would, and the handler would then call itself
    // through this method.
    m_pTCBinaryData->ChangeValue(reformatted.text);
    // The replaced text needs its fixed-width font again, or the digit groups would not line up.
    m_pTCBinaryData->SetStyle(0, m_pTCBinaryData->GetLastPosition(), m_textStyle);
    m_lastFormattedDataLength = reformatted.formattedLength;
    // Comes after ChangeValue, which does not keep the cursor where the user was typing.
    m_pTCBinaryData->SetInsertionPoint(reformatted.insertionPoint);
}

void BinaryDataDlg::UpdateAsciiData()
{
    m_pTCAsciiData->ChangeValue(asciiViewOf(m_pTCBinaryData->GetValue()));
    m_pTCAsciiData->SetStyle(0, m_pTCAsciiData->GetLastPosition(), m_textStyle);
    m_pTCAsciiData->ShowPosition(m_pTCBinaryData->GetLastPosition());
}
