#pragma once

#include <wx/string.h>

#include <string>

// The decisions of the property grid's items that need no window: visibility, background, labels, and the text an
// element item writes.

// Whether a component is shown: never with cfInvisible; always while user levels are not in use; else when its
// visibility (0 Beginner ... 3 Invisible) does not lie above the user level.
bool isVisibleAt(bool hasInvisibleFlag, int visibility, bool isUserLevelInUse, int userLevel);

// The background of a grid item shown under dfDisplayInvisibleComponents.
enum TGridItemBackground
{
    bgWhite,
    bgList,
    bgExpertFeature,
    bgGuruFeature,
    bgInvisibleFeature
};
TGridItemBackground backgroundOf(bool hasInvisibleFlag, int visibility, bool isList, bool isUserLevelInUse,
                                 int userLevel);

// What a property item's label adds to its name: "[0x%x]" (dfDisplayPropertyIndicesAsHex) or "[%d]" of an element
// item's index; "[%d]" of the count for a whole property of two or more values; nothing else.
wxString valueIndexSuffix(bool isElementItem, int elementIndex, unsigned int valueCount, bool isHex);

// The word an element item writes: from the first non-blank character up to the next blank; empty for a text of
// blanks only.
std::string firstWordOf(const std::string& text);
