#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

class wxWindow;

// The modal questions the viewer asks: wxWidgets' stock message, number, text, choice and file dialogs, with their
// arguments and answers. Tests replace it (Seams) by a prompt that answers from a script.
class UserPrompt
{
public:
    virtual ~UserPrompt() = default;
    // wxMessageBox: wxYES, wxNO, wxOK or wxCANCEL.
    virtual int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) = 0;
    // wxGetNumberFromUser: the number, -1 when cancelled.
    virtual long number(const wxString& message, const wxString& prompt, const wxString& caption, long value, long min,
                        long max, wxWindow* pParent) = 0;
    // wxGetTextFromUser: the text, empty when cancelled.
    virtual wxString text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                          wxWindow* pParent) = 0;
    // wxGetSingleChoiceIndex: the index of the choice, -1 when cancelled.
    virtual int choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                       int initialSelection, wxWindow* pParent) = 0;
    // wxGetSelectedChoices: the chosen positions, ascending, into selections; their number, -1 when cancelled. The
    // base refuses the question as RefusingUserPrompt does.
    virtual int multiChoice(wxArrayInt& selections, const wxString& message, const wxString& caption,
                            const wxArrayString& choices, wxWindow* pParent);
    // wxFileSelector: the chosen path, empty when cancelled.
    virtual wxString file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                          const wxString& wildcard, int flags, wxWindow* pParent) = 0;
    // wxDirSelector: the chosen directory, empty when cancelled.
    virtual wxString directory(const wxString& message, const wxString& defaultPath, long style, wxWindow* pParent) = 0;
    // wxFileDialog of an image file, without default folder and file, with the check box "Save image meta data into
    // XML" that starts as saveMetaData. OK gives the path, the check box's state in saveMetaData and the chosen
    // filter in filterIndex; cancelled: empty, both unchanged. The base refuses the question as RefusingUserPrompt
    // does.
    virtual wxString imageFile(const wxString& message, const wxString& wildcard, long style, bool& saveMetaData,
                               int& filterIndex, wxWindow* pParent);
    // wxGetColourFromUser: the colour as 0xRRGGBB, -1 when cancelled; initialRgb -1 for none.
    virtual long colour(const wxString& caption, long initialRgb, wxWindow* pParent) = 0;
    // wxGetFontFromUser: the font as its native description (wxFont::GetNativeFontInfoDesc), empty when cancelled.
    virtual wxString font(const wxString& caption, const wxString& initialFont, wxWindow* pParent) = 0;
};

// The prompt before the application has installed its own: every question raises std::logic_error naming it, so
// that a question nobody can answer is never taken for a cancel.
class RefusingUserPrompt : public UserPrompt
{
public:
    int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) override;
    long number(const wxString& message, const wxString& prompt, const wxString& caption, long value, long min,
                long max, wxWindow* pParent) override;
    wxString text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                  wxWindow* pParent) override;
    int choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initialSelection,
               wxWindow* pParent) override;
    wxString file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                  const wxString& wildcard, int flags, wxWindow* pParent) override;
    wxString directory(const wxString& message, const wxString& defaultPath, long style, wxWindow* pParent) override;
    long colour(const wxString& caption, long initialRgb, wxWindow* pParent) override;
    wxString font(const wxString& caption, const wxString& initialFont, wxWindow* pParent) override;
};
