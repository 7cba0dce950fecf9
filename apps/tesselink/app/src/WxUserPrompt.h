/*
 * Lets code that holds a UserPrompt ask the user through modal dialogs: each override blocks until
 * its dialog closes and reports a cancel through its return value. The class adds no data members,
 * so no answer is remembered between calls.
 */
#pragma once

#include "UserPrompt.h"

// The questions as wxWidgets' stock dialogs ask them: the application's prompt.
class WxUserPrompt : public UserPrompt
{
public:
    int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) override;
    long number(const wxString& message, const wxString& prompt, const wxString& caption, long value, long min,
                long max, wxWindow* pParent) override;
    wxString text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                  wxWindow* pParent) override;
    int choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initialSelection,
               wxWindow* pParent) override;
    // selections is both the initial ticks and the answer; the return value is their count, or -1
    // on cancel.
    int multiChoice(wxArrayInt& selections, const wxString& message, const wxString& caption,
                    const wxArrayString& choices, wxWindow* pParent) override;
    wxString file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                  const wxString& wildcard, int flags, wxWindow* pParent) override;
    wxString directory(const wxString& message, const wxString& defaultPath, long style, wxWindow* pParent) override;
    // saveMetaData goes in as the check box's first state and comes back as the user left it;
    // filterIndex is output only.
    wxString imageFile(const wxString& message, const wxString& wildcard, long style, bool& saveMetaData,
                       int& filterIndex, wxWindow* pParent) override;
    long colour(const wxString& caption, long initialRgb, wxWindow* pParent) override;
    wxString font(const wxString& caption, const wxString& initialFont, wxWindow* pParent) override;
};
