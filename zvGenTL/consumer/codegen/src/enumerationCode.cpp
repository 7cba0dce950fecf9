// The enumerations of features with named values and the C++ types of feature members.
#include "gentlcodegen/enumerationCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <set>
#include <sstream>

#include "driverframework/CComponentAccessor.h"
#include "genapi/Interfaces.h"
#include "gentlcodegen/codeTextHelpers.h"
#include "kelvane/kelvaneObjects.h"

namespace zv {

namespace {

constexpr const char* kSuffixI = "I";
constexpr const char* kSuffixI64 = "I64";

std::string formatValue(int32_t value)
{
    return std::to_string(value);
}

std::string formatValue(int64_t value)
{
    // The literal 9223372036854775808 has no signed type, so the smallest value is written as an expression.
    if (value == std::numeric_limits<int64_t>::min())
        return "-9223372036854775807 - 1";
    return std::to_string(value);
}

std::string formatValue(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

template <typename T>
void writeEnumBody(std::string& text, std::vector<std::pair<std::string, T>>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace)
{
    const std::string enumName = MakeIdentifier(name);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return CompareTranslationEntries(a, b); });
    std::set<std::string> enumerators;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i != 0)
            text += ',';
        std::string entryText = entries[i].first;
        std::replace(entryText.begin(), entryText.end(), '-', '_');
        text += "\n\t";
        text += MakeUniqueIdentifier(MakeIdentifier(enumName + "_" + entryText), enumerators);
        text += " = ";
        text += formatValue(entries[i].second);
    }
    text += "\n};\n\n";
    text +=
        "/// \\brief Defines a property for values defined by <b>" + qualifiedNamespace + "::T" + enumName + "</b>.\n";
    text += "typedef EnumProperty" + suffix + "<T" + enumName + "> Property" + suffix + enumName + ";\n";
}

template <typename T> bool compareEntries(const std::pair<std::string, T>& a, const std::pair<std::string, T>& b)
{
    if (a.second < b.second)
        return true;
    if (b.second < a.second)
        return false;
    // std::string compares its characters as char_traits<char> does: as unsigned bytes.
    return a.first < b.first;
}

// Block and macro line of one enumeration; the block goes in only when none of that name is there.
template <typename T>
void recordEnumeration(const ICodeGenerator& generator, std::vector<std::pair<std::string, T>>& entries,
                       const std::string& name, const std::string& suffix, GeneratedCodeCollection& collection)
{
    const std::string enumName = MakeIdentifier(name);
    const std::string qualifiedNamespace =
        MakeQualifiedNamespace(collection.layoutNamespace, generator.GetDeviceNamespace());
    std::string block;
    WriteEnumHeader(block, enumName);
    WriteEnumBody(block, entries, enumName, suffix, qualifiedNamespace);
    collection.enumBlocks.emplace(enumName, std::move(block));
    collection.bindingMacros.push_back("PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( Property" + suffix + enumName +
                                       ", EnumProperty" + suffix + ", T" + enumName + ", " + qualifiedNamespace +
                                       ":: ) )");
}

ParamRecord componentParamRecord(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    const int code = zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, 1);
    if (code != 0)
        throwPropertyTreeError(hObj, code);
    return out;
}

} // namespace

std::string MakeQualifiedNamespace(const std::string& layoutNamespace, const std::string& deviceNamespace)
{
    return "Vexlor::acquire::" + MakeIdentifier(layoutNamespace) + "::" + MakeIdentifier(deviceNamespace);
}

void WriteEnumHeader(std::string& text, const std::string& name)
{
    text += kSeparatorLine;
    text += "enum T" + MakeIdentifier(name) + "\n";
    text += kSeparatorLine;
    text += "{";
}

void WriteEnumBody(std::string& text, std::vector<TranslationEntryI>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace)
{
    writeEnumBody(text, entries, name, suffix, qualifiedNamespace);
}

void WriteEnumBody(std::string& text, std::vector<TranslationEntryI64>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace)
{
    writeEnumBody(text, entries, name, suffix, qualifiedNamespace);
}

void WriteEnumBody(std::string& text, std::vector<TranslationEntryF>& entries, const std::string& name,
                   const std::string& suffix, const std::string& qualifiedNamespace)
{
    writeEnumBody(text, entries, name, suffix, qualifiedNamespace);
}

bool CompareTranslationEntries(const TranslationEntryI& a, const TranslationEntryI& b)
{
    return compareEntries(a, b);
}

bool CompareTranslationEntries(const TranslationEntryI64& a, const TranslationEntryI64& b)
{
    return compareEntries(a, b);
}

bool CompareTranslationEntries(const TranslationEntryF& a, const TranslationEntryF& b)
{
    // A NaN orders after every number, so that sorting a device's dictionary stays a strict weak ordering.
    const bool isNaNA = std::isnan(a.second);
    const bool isNaNB = std::isnan(b.second);
    if (isNaNA || isNaNB) {
        if (isNaNA != isNaNB)
            return isNaNB;
        return a.first < b.first;
    }
    return compareEntries(a, b);
}

void WriteGenICamEnumerationCode(const ICodeGenerator& generator, GenApi::INode* pNode, const std::string& name,
                                 GeneratedCodeCollection& collection)
{
    auto* pEnumeration = dynamic_cast<GenApi::IEnumeration*>(pNode);
    if (pEnumeration == nullptr)
        return;
    GenApi::NodeList_t nodes;
    pEnumeration->GetEntries(nodes);
    if (nodes.empty())
        return;
    std::vector<TranslationEntryI64> entries;
    for (GenApi::INode* pEntryNode : nodes) {
        if (auto* pEntry = dynamic_cast<GenApi::IEnumEntry*>(pEntryNode))
            entries.emplace_back(pEntry->GetSymbolic(), pEntry->GetValue());
    }
    recordEnumeration(generator, entries, name, kSuffixI64, collection);
}

void WriteBooleanEnumerationCode(const ICodeGenerator& generator, const std::string& name,
                                 GeneratedCodeCollection& collection)
{
    std::vector<TranslationEntryI> entries = {{"0", 0}, {"1", 1}};
    recordEnumeration(generator, entries, name, kSuffixI, collection);
}

void WriteDictionaryEnumerationCode(const ICodeGenerator& generator, HOBJ hProp, const std::string& name,
                                    GeneratedCodeCollection& collection)
{
    const uint32_t type = componentParamRecord(hProp, pidType).value.uintRep;
    if (type == ctPropInt) {
        std::vector<TranslationEntryI> entries;
        CComponentAccessor(hProp).getTranslationTable(entries);
        if (!entries.empty())
            recordEnumeration(generator, entries, name, kSuffixI, collection);
    } else if (type == ctPropInt64) {
        std::vector<TranslationEntryI64> entries;
        CComponentAccessor(hProp).getTranslationTable(entries);
        if (!entries.empty())
            recordEnumeration(generator, entries, name, kSuffixI64, collection);
    }
}

std::string GetComponentTypeName(HOBJ hObj)
{
    const uint32_t type = componentParamRecord(hObj, pidType).value.uintRep;
    const auto withDictionaryName = [hObj](const char* pBase) {
        if (componentParamRecord(hObj, pidDictSize).value.uintRep == 0)
            return std::string(pBase);
        return pBase + MakeIdentifier(CComponentAccessor(hObj).getStringParam(pidName));
    };
    switch (type) {
    case ctPropInt:
        return withDictionaryName("PropertyI");
    case ctPropInt64:
        return withDictionaryName("PropertyI64");
    case ctPropFloat:
        return "PropertyF";
    case ctPropPtr:
        return "PropertyPtr";
    case ctPropString:
        return "PropertyS";
    case ctList:
        return "ComponentList";
    case ctMeth:
        return "Method";
    default:
        return kUnknownDataType;
    }
}

std::string GetNodeTypeName(GenApi::INode* pNode)
{
    if (pNode == nullptr)
        return kUnknownDataType;
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger:
        return "PropertyI64";
    case GenApi::intfIBoolean:
        return "PropertyI" + MakeIdentifier(pNode->GetName());
    case GenApi::intfICommand:
        return "Method";
    case GenApi::intfIFloat:
        return "PropertyF";
    case GenApi::intfIString:
    case GenApi::intfIRegister:
        return "PropertyS";
    case GenApi::intfIEnumeration:
        return "PropertyI64" + MakeIdentifier(pNode->GetName());
    default:
        return kUnknownDataType;
    }
}

} // namespace zv
