#pragma once

#include "base/CExpatImpl.h"
#include "base/LogMsgWriter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace zv {

// Setting name to the name of the setting it is based on ("Default" for "Base" when saved; the empty text for a
// top-level entry when read back), ordered byte-wise.
using SettingHierarchyMap = std::map<std::string, std::string>;

// Visits the settings below root depth first in name order, each parent before its children: onEnter (name,
// parent) when a setting is reached, onLeave (name) when its children are done. Every name is visited at most
// once and root is never visited, so a map whose parents run in a circle ends. Names whose chain of parents
// does not reach root are not visited. An exception of a callback ends the walk.
void walkSettingHierarchy(const SettingHierarchyMap& hierarchy, const std::string& root,
                          const std::function<void(const std::string&, const std::string&)>& onEnter,
                          const std::function<void(const std::string&)>& onLeave);

// Reads the "HierarchyTable" block of a stored setting document into a map. One parse at a time.
class SettingHierarchyXMLParser : public CExpatImpl
{
public:
    explicit SettingHierarchyXMLParser(const ILogMsgWriter& log) : m_pLog(&log) {}
    ~SettingHierarchyXMLParser() override = default;

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override;
    void OnEndElement(const XML_Char* name) override;
    // Installs the element handlers only.
    void OnParserCreated() override;

    const SettingHierarchyMap& result() const { return m_result; }

    // name + extension unless the last path component of name ('/' or '\' separated) already splits at '.' into
    // more than one non-empty piece; a name without any component stays as it is.
    static std::string BuildFileName(const std::string& name, const std::string& extension);

private:
    bool m_tableSeen{false};
    bool m_tableClosed{false};
    std::deque<std::string> m_entryStack;
    SettingHierarchyMap m_result;
    const ILogMsgWriter* m_pLog;
};

// The hierarchy block kept inside a stored setting: in the RAM store with sfRAM in the storage flags, else in
// the file BuildFileName (name, ".xml"). Scopes are passed on and not used. Callable from any thread; the
// read-modify-write of store holds the property tree's cross-process lock.
class SettingHierarchy
{
public:
    explicit SettingHierarchy(const ILogMsgWriter& log) : m_log(log) {}

    // Clears hierarchy and fills it with every entry of the stored block. ECantAccessData (-2025) when the
    // setting cannot be read. Malformed XML is logged; what was read before the error stays in hierarchy.
    void query(const std::string& name, SettingHierarchyMap& hierarchy, uint32_t storageFlags, int scope) const;
    // Inserts the block of every setting below "Base" into the stored document, before its second "<PropList";
    // a document with fewer leaves it unchanged, as does an empty map. File failures are logged and leave the
    // file as it was; a RAM setting that cannot be read or written throws ECantAccessData.
    void store(const std::string& name, const SettingHierarchyMap& hierarchy, uint32_t storageFlags, int scope) const;
    // Nothing is stored apart from the setting: always 0.
    int remove(const std::string& name, uint32_t storageFlags, int scope) const;

private:
    void storeInFile(const std::string& fileName, const std::string& block) const;

    const ILogMsgWriter& m_log;
};

} // namespace zv
