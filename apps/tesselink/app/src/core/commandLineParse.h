#pragma once

#include "CommandLineOptions.h"

#include <wx/string.h>

#include <vector>

// Reads the viewer's name=value arguments (the program's name not among them). Names match in any letter case; an
// unknown or empty name is reported in messages and ignored, an argument without a value becomes the image token.
// storedDisplayCountX and Y: the counts kept while dcx and dcy are absent. Pure: no window, no configuration.
CommandLineOptions parseCommandLineTokens(const std::vector<wxString>& tokens, int storedDisplayCountX,
                                          int storedDisplayCountY);

// The decimal number at the start of the value (leading blanks and one sign allowed, the rest ignored), clamped to
// the range of int; 0 without leading digits.
int commandLineIntegerOf(const wxString& value);

// The parts of a device token's value "<serial>[;<overlay text>]", split at ';' with '\\' escaping one (wxSplit):
// "A\\;B;ovl" gives "A;B" and "ovl". Empty for an empty value.
std::vector<wxString> splitDeviceToken(const wxString& value);

// Every option name the parser accepts, long and short, in lower case.
std::vector<wxString> acceptedCommandLineOptionNames();
