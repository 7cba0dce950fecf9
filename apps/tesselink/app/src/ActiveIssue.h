#pragma once

#include <wx/colour.h>
#include <wx/string.h>

// One entry of the main frame's issue list, shown in the issue bar. Two entries are the same issue when kind and
// message are equal.
struct ActiveIssue
{
    enum TActiveIssue
    {
        aiRequestTimeout = 0,
        aiDeviceRegistersInvalid = 1
    };

    ActiveIssue(TActiveIssue kind_, const wxString& message_, const wxColour& colour_, const wxString& propertyName_)
        : kind(kind_), message(message_), colour(colour_), propertyName(propertyName_)
    {
    }

    TActiveIssue kind;
    wxString message;
    wxColour colour;
    // The property the user should look at; empty when there is none.
    wxString propertyName;
};
