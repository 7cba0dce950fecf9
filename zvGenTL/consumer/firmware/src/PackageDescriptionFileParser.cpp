// The parser of a firmware archive's package description.
#include "gentlconsumer/PackageDescriptionFileParser.h"

#include "base/textHelpers.h"

#include <climits>

namespace zv {

namespace {

// Turns the XML of a package description into a list of FirmwarePackageEntry values in m_entries.
// ParseDocument hands the whole text to the Expat wrapper in one call, and OnStartElement acts on
// the start tags, so the order of the elements decides the result: the version has to come before
// the files, and a file before its product keys. Malformed XML shows in ParseDocument's return
// value, whereas faulty content is noted in m_lastError, so a caller has to look at both.
enum TElementKind : int
{
    ekOther = 0,
    ekPackageDescription = 1,
    ekFile = 2,
    ekSuitableProductKey = 3
};

constexpr const char* kPackageDescriptionElement = "PackageDescription";
constexpr const char* kFileElement = "File";
constexpr const char* kSuitableProductKeyElement = "SuitableProductKey";
constexpr const char* kVersionAttribute = "Version";
constexpr const char* kNameAttribute = "Name";
constexpr const char* kTypeAttribute = "Type";
constexpr const char* kDescriptionAttribute = "Description";
constexpr const char* kRevisionMinAttribute = "RevisionMin";
constexpr const char* kRevisionMaxAttribute = "RevisionMax";

} // namespace

PackageDescriptionFileParser::PackageDescriptionFileParser()
{
    create();
}

bool PackageDescriptionFileParser::ParseDocument(const std::string& text)
{
    // The length goes on as an int, so a longer text is refused rather than cut by the cast.
    if (text.size() > static_cast<size_t>(INT_MAX))
        return false;
    const int status = parse(text.data(), static_cast<int>(text.size()), true);
    return status != 0 && getErrorCode() == XML_ERROR_NONE;
}

void PackageDescriptionFileParser::OnParserCreated()
{
    // OnStartElement checks this version before it reads an element, so it has to start as 1.0:
    // with another value the PackageDescription element itself would be refused.
    m_packageDescriptionVersion.major = 1;
    m_packageDescriptionVersion.minor = 0;
    XML_SetStartElementHandler(getParser(), &CExpatImpl::startElementHandler);
}

bool PackageDescriptionFileParser::GetAttributeText(const AttributeMap& attributes, const char* name,
                                                    std::string& value)
{
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return false;
    value = found->second;
    return true;
}

// A version that is no number still counts as present: "abc" is read as 0 by ParseVersionString,
// so false means just that the attribute is missing.
bool PackageDescriptionFileParser::GetAttributeVersion(const AttributeMap& attributes, const char* name,
                                                       VersionNumber& value)
{
    std::string text;
    if (!GetAttributeText(attributes, name, text))
        return false;
    value = ParseVersionString(text);
    return true;
}

int PackageDescriptionFileParser::GetElementKind(const char* name)
{
    const std::string element(name);
    if (element == kPackageDescriptionElement)
        return ekPackageDescription;
    if (element == kFileElement)
        return ekFile;
    if (element == kSuitableProductKeyElement)
        return ekSuitableProductKey;
    return ekOther;
}

void PackageDescriptionFileParser::OnStartElement(const XML_Char* name, const XML_Char** attributes)
{
    // A PackageDescription with Version "2.0" passes this check itself, since its value is stored
    // further down; the next element is the first to be refused.
    if (m_packageDescriptionVersion.major != 1 || m_packageDescriptionVersion.minor != 0) {
        m_lastError = sprintf("Unsupported package description version: %ld.%ld",
                              static_cast<long>(m_packageDescriptionVersion.major),
                              static_cast<long>(m_packageDescriptionVersion.minor));
        return;
    }
    AttributeMap attributeMap;
    // Expat passes names and values in turn and ends the array with a null pointer, hence the step
    // of two.
    for (const XML_Char** pAttribute = attributes; pAttribute != nullptr && pAttribute[0] != nullptr; pAttribute += 2) {
        attributeMap.emplace(pAttribute[0], pAttribute[1] != nullptr ? pAttribute[1] : "");
    }
    switch (GetElementKind(name)) {
    case ekPackageDescription:
        if (!GetAttributeVersion(attributeMap, kVersionAttribute, m_packageDescriptionVersion)) {
            m_lastError = "Version information tag is missing in package format description";
            m_packageDescriptionVersion = VersionNumber{};
        }
        break;
    case ekFile: {
        FirmwarePackageEntry entry;
        // The chain stops at the first missing attribute; the half-filled entry is local and never
        // reaches m_entries.
        const bool isComplete = GetAttributeText(attributeMap, kDescriptionAttribute, entry.description) &&
                                GetAttributeText(attributeMap, kNameAttribute, entry.name) &&
                                GetAttributeText(attributeMap, kTypeAttribute, entry.type) &&
                                GetAttributeVersion(attributeMap, kVersionAttribute, entry.version);
        if (!isComplete) {
            m_lastError = "At least one required attribute for the file tag is missing";
            break;
        }
        entry.packageDescriptionVersion = m_packageDescriptionVersion;
        m_entries.push_back(std::move(entry));
        break;
    }
    case ekSuitableProductKey: {
        // A key belongs to the file added last, since a File start tag is seen before the tags
        // nested in it.
        if (m_entries.empty()) {
            m_lastError = "Orphaned 'SuitableProductKey' tag detected";
            break;
        }
        SuitableProductKey key;
        const bool isComplete = GetAttributeText(attributeMap, kNameAttribute, key.name) &&
                                GetAttributeVersion(attributeMap, kRevisionMaxAttribute, key.revisionMax) &&
                                GetAttributeVersion(attributeMap, kRevisionMinAttribute, key.revisionMin);
        if (isComplete) {
            std::string keyName = key.name;
            m_entries.back().suitableProductKeys.emplace(std::move(keyName), std::move(key));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace zv
