#include "WxUserPrompt.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>

int WxUserPrompt::message(const wxString& text, const wxString& caption, long style, wxWindow* pParent)
{
    return wxMessageBox(text, caption, style, pParent);
}

long WxUserPrompt::number(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                          long min, long max, wxWindow* pParent)
{
    return wxGetNumberFromUser(message, prompt, caption, value, min, max, pParent);
}

wxString WxUserPrompt::text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                            wxWindow* pParent)
{
    return wxGetTextFromUser(message, caption, defaultValue, pParent);
}

int WxUserPrompt::choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                         int initialSelection, wxWindow* pParent)
{
    return wxGetSingleChoiceIndex(message, caption, choices, initialSelection, pParent);
}

wxString WxUserPrompt::file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                            const wxString& wildcard, int flags, wxWindow* pParent)
{
    return wxFileSelector(message, defaultPath, defaultFile, wxEmptyString, wildcard, flags, pParent);
}
