#pragma once

#include "gentlcodegen/GeneratedCodeCollection.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::GenApi {
struct INode;
} // namespace zv::GenApi

// The enumerations of features with named values, and the C++ types of the members that stand for features.
namespace zv {

// Name and value of one entry of a translation dictionary.
using TranslationEntryI = std::pair<std::string, int32_t>;
using TranslationEntryI64 = std::pair<std::string, int64_t>;
using TranslationEntryF = std::pair<std::string, double>;

// "Vexlor::acquire::<layout namespace>::<device namespace>", both made identifiers.
std::string MakeQualifiedNamespace(const std::string& layoutNamespace, const std::string& deviceNamespace);

// The separator, "enum T<name>", the separator and "{"; name is made an identifier.
void WriteEnumHeader(std::string& text, const std::string& name);

// Sorts entries and appends the entries, the closing brace, the doc line and the typedef of
// EnumProperty<suffix>. Enumerators are "<name>_<entry text>", '-' in the text written as '_', made identifiers and
// numbered where two come out alike.
void WriteEnumBody(std::string& text, std::vector<TranslationEntryI>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace);
void WriteEnumBody(std::string& text, std::vector<TranslationEntryI64>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace);
void WriteEnumBody(std::string& text, std::vector<TranslationEntryF>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace);

// Ascending by value, then by text byte by byte.
bool CompareTranslationEntries(const TranslationEntryI& a, const TranslationEntryI& b);
bool CompareTranslationEntries(const TranslationEntryI64& a, const TranslationEntryI64& b);
bool CompareTranslationEntries(const TranslationEntryF& a, const TranslationEntryF& b);

// Records the enumeration of the entries of a GenApi enumeration node under name (64-bit values). A node without
// entries records nothing. GenICam exceptions pass through.
void WriteGenICamEnumerationCode(const ICodeGenerator& generator, GenApi::INode* pNode, const std::string& name,
                                 GeneratedCodeCollection& collection);
// Records the enumeration name_0 = 0, name_1 = 1 of a GenApi boolean (32-bit values).
void WriteBooleanEnumerationCode(const ICodeGenerator& generator, const std::string& name,
                                 GeneratedCodeCollection& collection);
// Records the dictionary of the 32-bit or 64-bit integer property hProp under name. Other property types and an
// empty dictionary record nothing; so do double dictionaries, since a C++ enumerator cannot hold a fraction.
// Property-tree errors raise; the collection stays as it was then.
void WriteDictionaryEnumerationCode(const ICodeGenerator& generator, HOBJ hProp, const std::string& name,
                                    GeneratedCodeCollection& collection);

// The member type of a property-tree component: PropertyI, PropertyI64 (followed by the enumeration name for a
// property with a dictionary), PropertyF, PropertyPtr, PropertyS, ComponentList, Method, or "UNKNOWN-DATA_TYPE".
std::string GetComponentTypeName(HOBJ hObj);
// The member type of a GenApi node by its principal interface type; "UNKNOWN-DATA_TYPE" for a null node and for
// nodes that are no features.
std::string GetNodeTypeName(GenApi::INode* pNode);

} // namespace zv
