#pragma once

#include "propGridTypes.h"
#include "valueTextForms.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

#include <sstream>
#include <string>
#include <vector>

// A component as the property grid shows it as text, and text the user typed written back into it. Stateless; every
// failing call of the object API raises its exception through (unless said otherwise). GUI thread, as the grid.

// The representation of a property (TPropertyRepresentation).
TPropertyRepresentation representationOf(const Vexlor::acquire::Component& component);
// The visibility of a component (cvBeginner to cvInvisible).
Vexlor::acquire::TComponentVisibility visibilityOf(const Vexlor::acquire::Component& component);

// The editor kind of a component labelled label (display name or name; only its lower-case form counts).
TEditorKind editorKindOf(const Vexlor::acquire::Component& component, const wxString& label);

// Value index as the grid shows it for an editor of that kind: Boolean integers as "True"/"False", IPv4
// addresses dotted, MAC addresses as "02:1a:...", binary data as lower-case hex, combinable enumerations as
// "\"A\" \"B\" ", anything else in the property's own text form.
wxString currentValueAsString(const Vexlor::acquire::Component& component, TEditorKind kind, int index);

// Writes text into value index by the same rules backwards: only "True" sets a Boolean, an IPv4 or MAC text that
// does not parse writes 0, hex text becomes binary data, an empty text of a combinable enumeration writes
// zeroEntryText, anything else is the property's own string write (numbers, dictionary texts). Hex text with
// another character than digits and blanks raises EInvalidValue naming it, and nothing is written.
void writePropVal(const std::string& text, const Vexlor::acquire::Component& component, int index,
                  const std::string& zeroEntryText);

// One choice of an enumeration's grid item.
struct DictionaryChoice
{
    wxString text;
    int value = 0;
};
// Appends the translation dictionary's entries to choices in their stored order: integers with their values cut to
// 32 bits, doubles with their positions (0, 1, ...). The text of a combinable enumeration's value-0 entry (the last
// one, if several) is not offered but returned; empty otherwise. Other types add nothing.
wxString transformedDictionary(const Vexlor::acquire::Component& component, std::vector<DictionaryChoice>& choices);

// The dotted text of value index of a 32-bit or 64-bit integer property (EnumPropertyI, EnumPropertyI64); a 64-bit
// value gives its low 32 bits.
template <typename TProperty> wxString GetIPv4AddressAsString(const TProperty& property, int index)
{
    return IPv4AddressToString(static_cast<uint32_t>(static_cast<uint64_t>(property.read(index)) & 0xFFFFFFFFu));
}

// "int CreateSetting( char*, char* )" for the method "CreateSetting@iss", "void X( void )" for a signature "v";
// empty for a handle that is no method or whose reads fail.
wxString friendlyMethodName(int hMethod);

// Appends the debug information of a component to text: its selector relations ("[A][B]"), its visibility's
// initial ("[E]"), handle, the change counters given, type and flags, and for a property its defined limits.
void appendComponentInfo(const Vexlor::acquire::Component& component, wxString& text, unsigned int valueCounter,
                         unsigned int attributeCounter);
// "[" + the names of the components joined by ", " + "]"; "[]" for none.
void appendSelectorInfo(std::ostringstream& out, const std::vector<Vexlor::acquire::Component>& components);
