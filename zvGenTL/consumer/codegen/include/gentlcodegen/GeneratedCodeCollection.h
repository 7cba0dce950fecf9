#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zv {

// The texts of one generated wrapper class.
struct GeneratedFeatureInfo
{
    // The constructor takes a setting name (the class's list belongs to a named setting).
    bool hasSettingName = false;
    // Non-empty for a class of one of several numbered instances: the text before the instance number.
    std::string indexPrefix;
    // One-line description of the class, as the device gives it; the writer makes a comment of it.
    std::string brief;
    // A C++ identifier.
    std::string className;
    // Member initialisers that follow the base class initialiser.
    std::string initialisers;
    // Constructor lines that position the locator.
    std::string locatorCode;
    // Constructor lines that bind each member.
    std::string bindings;
    // Member declarations with their doc comments.
    std::string members;
    // Names the members may not take: the constructor's parameters and locals, the list types it names, the class
    // name and the members declared so far.
    std::set<std::string> usedIdentifiers;
};

// What one run of the header generator collects between the frame's opening and closing lines.
struct GeneratedCodeCollection
{
    // Third namespace level: the text value of the device's InterfaceLayout property.
    std::string layoutNamespace;
    std::string includeGuard;
    // The path written.
    std::string fileName;
    // One complete enumeration block per enumeration name, in byte order of the names; the first block for a name
    // stays.
    std::map<std::string, std::string> enumBlocks;
    std::vector<GeneratedFeatureInfo> classes;
    // One language-binding macro line per enumerated property emitted; duplicates are kept.
    std::vector<std::string> bindingMacros;
    // Names a class may not take: those given so far (a second list of the same name gets a numbered class) and
    // the names the generated code refers to unqualified or as the start of a qualified name.
    std::set<std::string> usedClassNames = {"Vexlor",      "std",           "ComponentList",    "Method",
                                            "PropertyI",   "PropertyI64",   "PropertyF",        "PropertyS",
                                            "PropertyPtr", "EnumPropertyI", "EnumPropertyI64",  "EnumPropertyF",
                                            "dltInfo",     "dltSetting",    "dltSystemSettings"};
};

// The name the GenTL function object knows the collection by.
using CodeGenerationData = GeneratedCodeCollection;

// What the collectors need of the object that runs the generator (the GenTL function object).
class ICodeGenerator
{
public:
    virtual ~ICodeGenerator() = default;
    // Fourth namespace level of the generated code, an identifier (MakeDeviceNamespace).
    virtual std::string GetDeviceNamespace() const = 0;
};

} // namespace zv
