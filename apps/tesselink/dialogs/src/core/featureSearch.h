#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

// The feature search: which features of the property grid a search text finds, and how they are listed. GUI
// thread, as the property grid.

// The text the search takes from what was typed: as typed with match case, else lower-cased; every '|' at its end
// removed.
wxString featureSearchText(const wxString& typed, bool isMatchCase);

// The tokens of a search text: split at '|', a backslash before a bar makes the bar part of the token; white space
// belongs to the tokens. "" has none, "|x" the tokens "" and "x".
wxArrayString featureSearchTokens(const wxString& pattern);

// Whether the name is found: an empty pattern finds every name; else any token occurring in the name (in its
// lower-case form without match case; the tokens are taken as they are), an empty token in every name.
bool isFeatureNameFound(const wxString& name, const wxArrayString& tokens, bool isPatternEmpty, bool isMatchCase);

// One feature of the grid: its name there and its component's handle.
struct SearchableFeature
{
    wxString name;
    int hObj = -1;
};

// Appends the features found to names, in the order given: never an invisible one (visibility 3); " (<level>
// level)" after a feature whose visibility lies above userLevel, " (currently invisible)" after one flagged
// cfInvisible. A feature whose visibility or flags cannot be read (removed meanwhile) is passed over.
void appendFoundFeatures(const std::vector<SearchableFeature>& features, bool isMatchCase, const wxString& pattern,
                         int userLevel, wxArrayString& names);
