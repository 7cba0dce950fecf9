#pragma once

#include "HEXStringValidator.h"
#include "OkAndCancelDlg.h"

#include <wx/textctrl.h>

#include <cstddef>

// Edits binary data as hexadecimal text (16 bytes a line in four groups of 8 digits), with a read-only ASCII view
// beside it that follows every edit. After ShowModal returned wxID_OK, GetBinaryData is the new value's text.
class BinaryDataDlg : public OkAndCancelDlg
{
public:
    enum TControlId
    {
        widTCBinaryData = kFirstControlId,
        widTCAsciiData = kFirstControlId + 1
    };

    // name goes into the title; data is the value as hexadecimal text, separators and line breaks allowed.
    BinaryDataDlg(wxWindow* pParent, const wxString& name, const wxString& data);

    // The hexadecimal text without separators and line breaks.
    wxString GetBinaryData() const;

    // The layout of hexadecimal and ASCII text: see the free functions of binaryDataText.h.
    static size_t FormatData(const wxString& input, wxString& output, int lineLength, int groupLength);
    static void RemoveSeparatorChars(wxString& text);

    // Between groups of digits; also the property grid's validator takes it.
    static const wxUniChar s_separator_;

private:
    void ReformatBinaryData();
    void UpdateAsciiData();
    void OnBinaryDataTextChanged(wxCommandEvent& event);

    HEXStringValidator m_HEXStringValidator;
    // Owned by the window hierarchy.
    wxTextCtrl* m_pTCBinaryData = nullptr;
    wxTextCtrl* m_pTCAsciiData = nullptr;
    // The hexadecimal text's length after the previous layout.
    size_t m_lastFormattedDataLength = 0;
    // Set by the first edit: from then on the text is in upper case.
    bool m_isUpperCase = false;
    wxTextAttr m_textStyle;
};
