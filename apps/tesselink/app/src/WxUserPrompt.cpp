/*
 * Answers each question by opening a modal wxWidgets dialog and turning its outcome into a plain
 * value, so callers deal with strings and numbers rather than dialog objects. Most methods pass
 * straight through to a wxWidgets convenience function and hand back its cancel value. The image
 * file, colour and font questions do more: they carry a check box state in and out, or convert
 * between a wxWidgets object and a form that can be stored.
 */
#include "WxUserPrompt.h"

#include "AdditionalCheckBoxForMetaDataStorage.h"

#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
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
    // Cancel yields -1, so a range that includes -1 cannot tell that answer from a cancelled
    // dialog.
    return wxGetNumberFromUser(message, prompt, caption, value, min, max, pParent);
}

wxString WxUserPrompt::text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                            wxWindow* pParent)
{
    // Cancel yields an empty string, the same as confirming an empty field.
    return wxGetTextFromUser(message, caption, defaultValue, pParent);
}

int WxUserPrompt::choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                         int initialSelection, wxWindow* pParent)
{
    return wxGetSingleChoiceIndex(message, caption, choices, initialSelection, pParent);
}

int WxUserPrompt::multiChoice(wxArrayInt& selections, const wxString& message, const wxString& caption,
                              const wxArrayString& choices, wxWindow* pParent)
{
    // The indices in selections are ticked when the dialog opens and replaced on OK. Cancel yields
    // -1, while 0 means OK with nothing ticked.
    return wxGetSelectedChoices(selections, message, caption, choices, pParent);
}

wxString WxUserPrompt::file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                            const wxString& wildcard, int flags, wxWindow* pParent)
{
    return wxFileSelector(message, defaultPath, defaultFile, wxEmptyString, wildcard, flags, pParent);
}

wxString WxUserPrompt::directory(const wxString& message, const wxString& defaultPath, long style, wxWindow* pParent)
{
    return wxDirSelector(message, defaultPath, style, wxDefaultPosition, pParent);
}

wxString WxUserPrompt::imageFile(const wxString& message, const wxString& wildcard, long style, bool& saveMetaData,
                                 int& filterIndex, wxWindow* pParent)
{
    // The creator handed to the dialog is a plain function without room for an argument, so the
    // initial state travels through this static member and must be set before the dialog creates
    // the control.
    AdditionalCheckBoxForMetaDataStorage::boInitialCheckBoxState_ = saveMetaData;
    wxFileDialog dialog(pParent, message, wxEmptyString, wxEmptyString, wildcard, style);
    dialog.SetExtraControlCreator(&createAdditionalCheckBoxForMetaDataStorage);
    // A cancelled dialog leaves saveMetaData and filterIndex as the caller passed them.
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    // The extra control belongs to the dialog, so it is read while the dialog still exists. If
    // there is none, saveMetaData keeps its value.
    const auto* pExtra = dynamic_cast<const AdditionalCheckBoxForMetaDataStorage*>(dialog.GetExtraControl());
    if (pExtra != nullptr)
        saveMetaData = pExtra->GetCheckBox()->IsChecked();
    filterIndex = dialog.GetFilterIndex();
    return dialog.GetPath();
}

long WxUserPrompt::colour(const wxString& caption, long initialRgb, wxWindow* pParent)
{
    // Colours travel as 0xRRGGBB. Black is 0, a valid colour, so a negative value stands for none;
    // 0xFF8000 unpacks to red 255, green 128, blue 0.
    const wxColour initial = initialRgb < 0 ? wxNullColour
                                            : wxColour(static_cast<unsigned char>((initialRgb >> 16) & 0xFF),
                                                       static_cast<unsigned char>((initialRgb >> 8) & 0xFF),
                                                       static_cast<unsigned char>(initialRgb & 0xFF));
    const wxColour chosen = wxGetColourFromUser(pParent, initial, caption);
    if (!chosen.IsOk())
        return -1;
    return (static_cast<long>(chosen.Red()) << 16) | (static_cast<long>(chosen.Green()) << 8) | chosen.Blue();
}

wxString WxUserPrompt::font(const wxString& caption, const wxString& initialFont, wxWindow* pParent)
{
    wxFont initial;
    // An empty description leaves the wxFont invalid, so the dialog opens without a preselected
    // font.
    if (!initialFont.empty())
        initial.SetNativeFontInfo(initialFont);
    const wxFont chosen = wxGetFontFromUser(pParent, initial, caption);
    // The native description is the format SetNativeFontInfo reads, so a returned font can be
    // passed back as initialFont. Cancel yields an empty string.
    return chosen.IsOk() ? chosen.GetNativeFontInfoDesc() : wxString();
}
