#pragma once

#include "gentlcodegen/GeneratedCodeCollection.h"
#include "proptree/kelvaneTypes.h"

#include <functional>
#include <string>

namespace zv::GenApi {
struct INode;
} // namespace zv::GenApi

// The wrapper classes of a generated header: one record per property-tree list, with one member per feature found
// below it, through the property tree or, for a list that mirrors a GenApi category (component parameter 42), the
// category in the node map. Every name a device gives is made a C++ identifier, every text a comment or a string
// literal that stays one. Property-tree errors raise the tree's exceptions, GenICam exceptions pass through; either
// ends the run. Called only from the thread that runs the generator.
namespace zv {

// Appends the record of the list hList. listType is the enumerator the constructor passes to the locator ("dltInfo",
// "dltSetting" or "dltSystemSettings"; only "dltSetting" classes take a setting name), indexPrefix empty or the text
// before an instance number.
void WriteComponentLocatorCode(const ICodeGenerator& generator, HOBJ hList, GeneratedCodeCollection& collection,
                               const std::string& listType, const std::string& indexPrefix);
// Adds the members of hFirstEntry and its siblings, those of sub-lists depth first.
void WriteComponentListCode(const ICodeGenerator& generator, HOBJ hFirstEntry, GeneratedFeatureInfo& record,
                            GeneratedCodeCollection& collection);
// Adds the member of one property-tree component.
void WriteComponentCode(const ICodeGenerator& generator, HOBJ hObj, GeneratedFeatureInfo& record,
                        GeneratedCodeCollection& collection);
// Adds the members of a GenApi category, those of sub-categories depth first; nothing for a node that is no
// category.
void WriteCategoryCode(const ICodeGenerator& generator, GenApi::INode* pCategory, GeneratedFeatureInfo& record,
                       GeneratedCodeCollection& collection);
// Adds the member of one GenApi feature. A node that maps to no member type (a port, an enumeration entry) gets
// none.
void WriteFeatureCode(const ICodeGenerator& generator, GenApi::INode* pNode, GeneratedFeatureInfo& record,
                      GeneratedCodeCollection& collection);
// Adds the initialiser and bind line of the member for the feature name; its identifier.
std::string WriteComponentBinding(const std::string& name, GeneratedFeatureInfo& record);
// Adds the doc comment of a GenApi node; false for a null node.
bool WriteNodeDocumentation(GenApi::INode* pNode, GeneratedFeatureInfo& record);

// The classes of one header: the device information list (when hDeviceInfoList names one, "dltInfo"), then those
// that addLayoutClasses, the hook of the active interface layout, appends.
void CollectGeneratedClasses(const ICodeGenerator& generator, HOBJ hDeviceInfoList, GeneratedCodeCollection& collection,
                             const std::function<void(GeneratedCodeCollection&)>& addLayoutClasses);
// The GenICam layout's classes, from the setting list hSetting: every list directly below Camera/GenICam, then below
// Camera/GenTL ("dltSetting"); of DataStreams only the first entry of its first entry, with the index prefix
// "Stream".
void AddGenICamLayoutClasses(const ICodeGenerator& generator, HOBJ hSetting, GeneratedCodeCollection& collection);
// The device-specific layout's classes: the entries 14, 15 and 18 of the system settings list, where they exist
// ("dltSystemSettings").
void AddSystemSettingsLayoutClasses(const ICodeGenerator& generator, HOBJ hSystemSettings,
                                    GeneratedCodeCollection& collection);

} // namespace zv
