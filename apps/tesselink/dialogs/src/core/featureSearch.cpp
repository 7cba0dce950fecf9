/*
 * Turns the text typed into the search into a pattern, splits that into tokens and lists the
 * features whose name holds one of them. Lower-casing is shared out: featureSearchText lowers the
 * pattern and isFeatureNameFound the name, so both need the same isMatchCase. The tokens are split
 * once per search, while visibility and flags are read from each feature whose name matched.
 */
#include "featureSearch.h"

#include "ConvertedString.h"
#include "componentText.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace va = Vexlor::acquire;

wxString featureSearchText(const wxString& typed, bool isMatchCase)
{
    wxString text = isMatchCase ? typed : typed.Lower();
    // A bar left at the end would add an empty token, and that finds every name.
    while (text.EndsWith("|"))
        text.RemoveLast();
    return text;
}

wxArrayString featureSearchTokens(const wxString& pattern)
{
    wxArrayString tokens;
    // Without this return the Add after the loop would give "" one empty token.
    if (pattern.empty())
        return tokens;
    wxString token;
    for (size_t i = 0; i < pattern.length(); ++i) {
        const wxUniChar c = pattern[i];
        // a\|b|c gives the tokens "a|b" and "c"; a backslash before another character stays in the
        // token.
        if (c == '\\' && i + 1 < pattern.length() && pattern[i + 1] == '|') {
            token += '|';
            ++i;
        } else if (c == '|') {
            tokens.Add(token);
            token.clear();
        } else {
            token += c;
        }
    }
    tokens.Add(token);
    return tokens;
}

bool isFeatureNameFound(const wxString& name, const wxArrayString& tokens, bool isPatternEmpty, bool isMatchCase)
{
    if (isPatternEmpty)
        return true;
    const wxString compared = isMatchCase ? name : name.Lower();
    for (const wxString& token : tokens)
        if (token.empty() || compared.Find(token) != wxNOT_FOUND)
            return true;
    return false;
}

void appendFoundFeatures(const std::vector<SearchableFeature>& features, bool isMatchCase, const wxString& pattern,
                         int userLevel, wxArrayString& names)
{
    const wxArrayString tokens = featureSearchTokens(pattern);
    for (const SearchableFeature& feature : features) {
        if (!isFeatureNameFound(feature.name, tokens, pattern.empty(), isMatchCase))
            continue;
        wxString entry = feature.name;
        try {
            const va::Component component(feature.hObj);
            const va::TComponentVisibility visibility = visibilityOf(component);
            if (visibility == va::cvInvisible)
                continue;
            if (userLevel < static_cast<int>(visibility))
                entry += " (" + ConvertedString(component.visibilityAsString()) + " level)";
            if ((component.flags() & va::cfInvisible) != 0)
                entry += " (currently invisible)";
        } catch (const va::VexlorRiruvurException&) {
            continue;
        }
        // Reached after all reads succeeded, so a feature that fails midway leaves no half-built
        // entry.
        names.Add(entry);
    }
}
