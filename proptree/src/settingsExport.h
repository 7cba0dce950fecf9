#pragma once

#include "base/VersionInfo.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace zv {

class CComponent;
class CPropList;

// Writes pList and everything below it as a setting named name (a file path for sfFile, a key for sfRAM) with
// storageFlags (TStorageFlag). EInvalidListID for no list, ECantSerializeData for a list with
// cfDisallowSerialize, EUnsupportedParameter for sfNativeOption, ECantAccessData when the file cannot be written.
// Runs with the component access lock held.
void exportSetting(const std::string& name, CPropList* pList, uint32_t storageFlags);

// The whole setting document of list.
void buildXMLSetting(std::ostream& out, CPropList& list, uint32_t storageFlags);
// The entries of list that pass the serialisation rules, each with its content and closing tag.
void writeListEntries(std::ostream& out, CPropList& list, uint32_t storageFlags);
// Start tag and content of component (but not the entries of a list), slotIndex being its entry index.
void writeComponentXML(std::ostream& out, CComponent& component, uint16_t slotIndex, bool isDefault,
                       uint32_t storageFlags);
void writeClosingTag(std::ostream& out, const CComponent& component);
// "Property", "PropList", "Method" by component type; empty for other types.
std::string componentTagName(const CComponent& component);

// The version written into settings; a major number below 0 means unknown (the version attributes are left
// out). Returns the previous query; null restores the library-version query of "kelvane". For tests.
using SettingVersionQuery = VersionInfo (*)();
SettingVersionQuery setSettingVersionQuery(SettingVersionQuery query);

} // namespace zv
