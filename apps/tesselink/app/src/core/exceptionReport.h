#pragma once

#include <wx/string.h>

// The two error lines the viewer writes for an exception that ended a command: "\n<text>(<code name>)\n" and
// "Error origin: <origin>.\n". Call inside a catch block: it describes the exception being handled (an exception of
// the object API with its text, code name and origin, another std::exception with its text and type).
struct ExceptionReport
{
    wxString errorLine;
    wxString originLine;
};
ExceptionReport reportCurrentException();
