#pragma once

#include "base/CExpatImpl.h"
#include "gentlconsumer/zvuFirmwareArchive.h"

#include <map>
#include <string>
#include <vector>

namespace zv {

// Reads a "packageDescription.xml" (SAX, start tags only): "PackageDescription" sets the format version,
// "File" appends an entry, "SuitableProductKey" adds a key to the last entry. Elements count only while the format
// version in force is 1.0.x.x. Semantic errors never stop the parse: each replaces m_lastError, and the entries
// accepted so far stay. One document per object, one thread.
class PackageDescriptionFileParser : public CExpatImpl
{
public:
    // Creates the expat parser; when that fails every parse fails.
    PackageDescriptionFileParser();
    ~PackageDescriptionFileParser() override = default;

    // Hands the whole document to expat in one final call. True when expat accepted it without an error code;
    // the caller still checks m_lastError and m_entries. A text longer than expat can take in one call is refused.
    bool ParseDocument(const std::string& text);

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override;
    void OnParserCreated() override;

    using AttributeMap = std::map<std::string, std::string>;
    // When the map holds name: copies its value into value and returns true; else leaves value alone.
    static bool GetAttributeText(const AttributeMap& attributes, const char* name, std::string& value);
    // The same, the text read with ParseVersionString.
    static bool GetAttributeVersion(const AttributeMap& attributes, const char* name, VersionNumber& value);
    // 1 "PackageDescription", 2 "File", 3 "SuitableProductKey", 0 any other name (case matters).
    static int GetElementKind(const char* name);

    // The last semantic error; empty: none.
    std::string m_lastError;
    // One record per accepted "File", in document order. Callers may reorder them.
    std::vector<FirmwarePackageEntry> m_entries;
    // The format version in force: 1.0 (as (1, 0, -1, 0)) until a "PackageDescription" gives one.
    VersionNumber m_packageDescriptionVersion;
};

} // namespace zv
