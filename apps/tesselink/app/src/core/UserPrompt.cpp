/*
 * Turns a question that nobody can answer into a std::logic_error. The overrides of the refusing
 * prompt and the two questions with a base implementation pass their kind, caption and message to
 * one helper, which builds the text and throws.
 */
#include "UserPrompt.h"

#include <stdexcept>
#include <string>

namespace {

// Being noreturn, it lets callers with a result type end without a return statement. A number
// question with caption "Delay" and message "Value" gives "UserPrompt: no prompt installed for the
// number question 'Delay': Value".
[[noreturn]] void refuse(const char* kind, const wxString& caption, const wxString& message)
{
    throw std::logic_error(std::string("UserPrompt: no prompt installed for the ") + kind + " question '" +
                           caption.utf8_string() + "': " + message.utf8_string());
}

} // namespace

// Not pure, so a derived prompt may leave it out and still be created; the question then throws
// when asked.
int UserPrompt::multiChoice(wxArrayInt&, const wxString& message, const wxString& caption, const wxArrayString&,
                            wxWindow*)
{
    refuse("multiple choice", caption, message);
}

wxString UserPrompt::imageFile(const wxString& message, const wxString&, long, bool&, int&, wxWindow*)
{
    // This question has no caption, so the quotes in the error text stay empty.
    refuse("image file", wxString(), message);
}

int RefusingUserPrompt::message(const wxString& text, const wxString& caption, long, wxWindow*)
{
    refuse("message", caption, text);
}

long RefusingUserPrompt::number(const wxString& message, const wxString&, const wxString& caption, long, long, long,
                                wxWindow*)
{
    refuse("number", caption, message);
}

wxString RefusingUserPrompt::text(const wxString& message, const wxString& caption, const wxString&, wxWindow*)
{
    refuse("text", caption, message);
}

int RefusingUserPrompt::choice(const wxString& message, const wxString& caption, const wxArrayString&, int, wxWindow*)
{
    refuse("choice", caption, message);
}

wxString RefusingUserPrompt::file(const wxString& message, const wxString&, const wxString&, const wxString&, int,
                                  wxWindow*)
{
    refuse("file", wxString(), message);
}

wxString RefusingUserPrompt::directory(const wxString& message, const wxString&, long, wxWindow*)
{
    refuse("directory", wxString(), message);
}

long RefusingUserPrompt::colour(const wxString& caption, long, wxWindow*)
{
    refuse("colour", caption, wxString());
}

wxString RefusingUserPrompt::font(const wxString& caption, const wxString&, wxWindow*)
{
    refuse("font", caption, wxString());
}
