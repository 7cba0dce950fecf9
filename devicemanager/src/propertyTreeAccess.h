#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>

// The property-tree calls of the device manager. Each failing call throws the matching exception of the Ezv family
// (throwPropertyTreeError); all calls use full access.
namespace zv {

// The access mode of every call.
constexpr int kFullAccess = 1;

// Throws the exception of a property-tree result code other than 0 for hObj (throwPropertyTreeError).
void throwIfFailed(HOBJ hObj, int code);

// Entry indexes of zvPropListRegisterList and zvPropListRegisterProp.
constexpr uint32_t kAppendEntryIndex = 0xFFFF;
constexpr uint32_t kFirstFreeEntryIndex = 0xFFFE;

// A list is known by its entry in its owner list (hEntry below); registrations go into the list's own handle.

// True when hEntry is neither 0 nor INVALID_ID and the component exists.
bool isListPresent(HOBJ hEntry);
// The list's own handle (list ID, index 0xFFFF).
HOBJ listHandleOf(HOBJ hEntry);
// Creates a list and registers it at index of the list hOwnerList lies in; the new entry. A creation that yields
// INVALID_ID and a failed registration delete the new list before throwing.
HOBJ createRegisteredList(HOBJ hOwnerList, const std::string& name, uint32_t flags, uint32_t index);
// Removes the entry from its owner, which deletes the list with its subtree. Nothing happens for a list that is not
// present.
void removeList(HOBJ hEntry);
void setDocString(HOBJ hObj, const std::string& text);
void setContentDescriptor(HOBJ hList, const std::string& text);
// Registers a string property with one value and cfReadAccess at the end of the list behind hEntry and sets value
// and doc string; representation as TComponentRepresentation (crUndefined leaves it alone).
HOBJ registerStringProperty(HOBJ hEntry, const std::string& name, const std::string& value, const std::string& doc,
                            uint32_t representation = crUndefined);

// Navigation: the first entry of the list behind hEntry (the list's own handle when it is empty) and the next
// sibling (INVALID_ID after the last).
HOBJ firstChild(HOBJ hEntry);
HOBJ nextSibling(HOBJ hObj);
bool componentExists(HOBJ hObj);
uint32_t entryCount(HOBJ hEntry);
// The entry named name directly in the list that hInList lies in; throws when there is none.
HOBJ entryByName(HOBJ hInList, const std::string& name);
// True when the list that hInList lies in holds an entry named name.
bool hasEntry(HOBJ hInList, const std::string& name);
// The component named name in the list behind hEntry or in lists below it down to maxDepth levels further (0: the
// list itself only; -1: any depth), or INVALID_ID.
HOBJ findBelow(HOBJ hEntry, const std::string& name, int maxDepth = -1);
// The list entry reached from the list behind hEntry along path ("A/B"); throws when a piece is missing.
HOBJ listByPath(HOBJ hEntry, const std::string& path);
// The list a derived list was derived from in the end (itself when it is not derived), as its entry in its owner:
// the owner of the dictionaries its properties share.
HOBJ originOf(HOBJ hListEntry);
// The component's TComponentType and name.
uint32_t componentType(HOBJ hObj);
std::string componentName(HOBJ hObj);
// True when hObj exists and is a method.
bool isMethod(HOBJ hObj);
// zvMethCall with the records; the method's int32 result. A failing call throws.
int32_t callMethod(HOBJ hMethod, ParamRecord* pRecords, size_t recordCount);
// A string property's value (empty for a null text) and any property's value as text.
std::string readString(HOBJ hProp);
std::string readValueAsString(HOBJ hProp);
int32_t readInt(HOBJ hProp);
void writeInt(HOBJ hProp, int32_t value);

} // namespace zv
