#pragma once

#include <wx/string.h>

#include <compare>
#include <cstdint>

// A dotted version text such as 2.5.1.310 as four numbers that order releases and drivers. A part the text lacks is
// -1, the build number 0.
struct VersionNumbers
{
    int64_t major = -1;
    int64_t minor = -1;
    int64_t subMinor = -1;
    int64_t build = 0;

    // Field by field in this order, signed.
    friend auto operator<=>(const VersionNumbers&, const VersionNumbers&) = default;
};

// The numbers of up to four parts of text, split at each '.'; anything behind the fourth part is ignored. Never
// fails: a part is read as far as it is a decimal number (leading white space and a sign taken, 0 when nothing can
// be read, saturated at the limits of 64 bits), and the reading stops at the first empty rest, so "" and "None" give
// 0, -1, -1, 0 and "2.5.1." gives 2, 5, 1, 0.
VersionNumbers VersionFromString(const wxString& text);

// Removes the part before the first '.' (all of rest without one) and the '.' from rest and stores the part's number
// as VersionFromString reads it. Whether the part was a complete decimal number within range.
bool GetNextVersionNumber(wxString& rest, long& number);
