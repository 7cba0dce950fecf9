#include "settingsExport.h"

#include "CPropList.h"
#include "CProperty.h"
#include "CPropertySharedData.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "base64.h"
#include "kelvaneLog.h"
#include "osAbstraction/CLibrary.h"
#include "settingStores.h"
#include "valueText.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace zv {

namespace {

SettingVersionQuery g_versionQuery = nullptr;

VersionInfo queryLibraryVersion()
{
    return g_versionQuery ? g_versionQuery() : getLibraryVersion("kelvane");
}

// base64 of text on one line: attribute values keep no line breaks.
std::string base64SingleLine(const std::string& text)
{
    const auto pEncoded = base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string result;
    for (const char* p = pEncoded.get(); *p != '\0'; ++p) {
        if (*p != '\r' && *p != '\n')
            result += *p;
    }
    return result;
}

void writeAttribute(std::ostream& out, const char* name, const std::string& value)
{
    if (isXMLCharacterText(value)) {
        out << name << "=\"" << escapeXMLAttribute(value) << '"';
        return;
    }
    // XML 1.0 cannot carry these characters, not even as references: the text goes as base64, and a companion
    // attribute tells the reader so.
    out << name << "=\"" << base64SingleLine(value) << "\" " << name << kAttributeEncodingSuffix << "=\""
        << kBase64EncodingName << '"';
}

void writeAttribute(std::ostream& out, const char* name, int64_t value)
{
    out << name << "=\"" << value << '"';
}

// Attributes of a start tag: every one but the last is followed by a blank.
class CStartTag
{
public:
    CStartTag(std::ostream& out, const char* elementName) : m_out(out) { m_out << '<' << elementName; }
    template <typename T> void add(const char* name, const T& value)
    {
        m_out << ' ';
        writeAttribute(m_out, name, value);
    }
    void close(bool blankBeforeEnd = false) { m_out << (blankBeforeEnd ? " >" : ">"); }

private:
    std::ostream& m_out;
};

// <element attributes></element> on one line of its own; the caller writes the line feed before.
void writeKeyValueElement(std::ostream& out, const char* element, const std::string& key, const std::string& value)
{
    CStartTag tag(out, element);
    tag.add("key", key);
    tag.add("value", value);
    tag.close();
    out << "</" << element << ">\n";
}

void writeTextElement(std::ostream& out, const char* element, const std::string& value)
{
    CStartTag tag(out, element);
    tag.add("value", value);
    tag.close();
    out << "</" << element << ">\n";
}

void writeDescriptiveTexts(std::ostream& out, const CComponent& component, uint32_t storageFlags)
{
    const auto& data = *component.sharedData();
    if ((storageFlags & sfDocStrings) != 0 && !data.docString().empty())
        writeTextElement(out, "DocString", data.docString());
    if ((storageFlags & sfDisplayNames) != 0 && !data.displayName().empty())
        writeTextElement(out, "DisplayName", data.displayName());
}

// Raw content text: carriage returns as references, since readers turn a literal one into a line feed.
void appendContentText(std::ostream& out, const std::string& text)
{
    for (const char c : text) {
        if (c == '\r')
            out << "&#13;";
        else
            out << c;
    }
}

// CDATA sections holding text; "]]>" and carriage returns end a section and continue in the next one.
void appendCDATA(std::ostream& out, const std::string& text)
{
    out << "<![CDATA[";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "]]>") == 0) {
            out << "]]]]><![CDATA[>";
            i += 2;
        } else if (text[i] == '\r') {
            out << "]]>&#13;<![CDATA[";
        } else {
            out << text[i];
        }
    }
    out << "]]>";
}

void writeValueElement(std::ostream& out, uint64_t index, const std::string& text)
{
    out << "<Value index=\"" << index << '"';
    if (!isXMLCharacterText(text)) {
        // XML 1.0 cannot carry these characters at all, not even as references.
        const auto pEncoded = base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        out << " encoding=\"" << kBase64EncodingName << "\">" << pEncoded.get() << "</Value>\n";
        return;
    }
    const bool hasMarkup = text.find_first_of("&<>") != std::string::npos;
    const bool hasBlanks = text.find_first_of("\t\n") != std::string::npos;
    if (!hasMarkup && !hasBlanks) {
        out << " val=\"" << escapeXMLAttribute(text) << "\"></Value>\n";
        return;
    }
    out << '>';
    if (hasMarkup)
        appendCDATA(out, text);
    else
        appendContentText(out, text);
    out << "</Value>\n";
}

const char* limitKeyName(int32_t key)
{
    switch (key) {
    case limitMax:
        return "Max";
    case limitMin:
        return "Min";
    case limitInc:
        return "Inc";
    case limitDefault:
        return "Default";
    case limitMaxBinaryBufferSize:
        return "MaxBinaryBufferSize";
    default:
        return nullptr;
    }
}

void writePropertyContent(std::ostream& out, CProperty& property, uint32_t storageFlags)
{
    const auto& data = property.propertyData();
    const int32_t valType = property.valType();
    const char* format = property.formatString().c_str();
    if ((storageFlags & sfTranslationDicts) != 0 && data.dictionary() != nullptr) {
        for (const auto& entry : *data.dictionary())
            writeKeyValueElement(out, "TranslationDictEntry", entry.name, valueToText(valType, entry.value, format));
    }
    if ((storageFlags & sfLimits) != 0 && data.limits() != nullptr) {
        for (const auto& [key, value] : *data.limits()) {
            const char* pName = (storageFlags & sfFullDescription) != 0 ? limitKeyName(key) : nullptr;
            const std::string keyText = pName ? std::string(pName) : std::to_string(key);
            const std::string valueText = valType == vtString && key == limitMaxBinaryBufferSize
                                              ? std::to_string(static_cast<uint32_t>(value.raw))
                                              : valueToText(valType, value, format);
            writeKeyValueElement(out, "ConstantsDictEntry", keyText, valueText);
        }
    }
    if ((storageFlags & sfNoValues) == 0) {
        for (uint64_t i = 0; i < property.valCount(); ++i)
            writeValueElement(out, i, property.getValAsString(nullptr, static_cast<int64_t>(i)));
    }
}

std::string baseListName(const CPropList& list)
{
    return list.baseList() ? list.baseList()->name() : std::string("none");
}

// Published flags of the component in slot index of list: entry flags (cfInvisible inherited) and own flags.
uint32_t publishedSettingFlags(const CPropList& list, uint16_t index, const CComponent& component)
{
    return list.entryFlags(index) | component.flags();
}

// Flags of a list as the root of a setting.
uint32_t rootFlags(const CPropList& list)
{
    const CPropList* pOwner = list.owner();
    if (pOwner != nullptr && list.index() != CComponent::kNoIndex && list.index() < pOwner->entryCount() &&
        pOwner->componentAt(list.index()) == &list)
        return pOwner->entryFlags(list.index()) | list.flags();
    return list.flags();
}

bool isInvisibleInOwner(const CPropList& list)
{
    return (rootFlags(list) & cfInvisible) != 0 && list.owner() != nullptr;
}

void deliverSetting(const std::string& name, const std::string& text, uint32_t storageFlags)
{
    if ((storageFlags & sfFile) != 0) {
        const std::string path = settingFileName(name);
        std::unique_ptr<FILE, int (*)(FILE*)> pFile(std::fopen(path.c_str(), "wb"), &std::fclose);
        bool written = pFile != nullptr && std::fwrite(text.data(), 1, text.size(), pFile.get()) == text.size();
        if (pFile != nullptr)
            written = std::fclose(pFile.release()) == 0 && written;
        if (!written) {
            kelvaneLogWriter()->writeError("%s: ERROR!!! Could not open file %s for writing(path valid?).\n",
                                           "doFileOrRAMExport", name.c_str());
            throw ECantAccessData("Can't access data '" + name + "'");
        }
    }
    if ((storageFlags & sfRAM) != 0) {
        auto& store = settingRAMStore();
        const auto it = store.find(name);
        if (it != store.end()) {
            kelvaneLogWriter()->writeWarning("%s: Overwriting existing setting '%s' in RAM.\n", "doFileOrRAMExport",
                                             name.c_str());
            it->second = text;
        } else {
            store.emplace(name, text);
        }
    }
}

void doFileOrRAMExport(const std::string& name, CPropList& list, uint32_t storageFlags)
{
    if ((storageFlags & sfNativeOption) != 0)
        throw EUnsupportedParameter();
    if ((storageFlags & sfIgnoreWriteAccess) == 0 && (list.flags() & cfWriteAccess) == 0)
        return;
    if ((storageFlags & sfSkipInvisible) != 0 && isInvisibleInOwner(list))
        return;
    std::ostringstream text;
    buildXMLSetting(text, list, storageFlags);
    deliverSetting(name, text.str(), storageFlags);
}

} // namespace

SettingVersionQuery setSettingVersionQuery(SettingVersionQuery query)
{
    const SettingVersionQuery previous = g_versionQuery;
    g_versionQuery = query;
    return previous;
}

std::string componentTagName(const CComponent& component)
{
    const uint32_t type = component.type();
    if (type >= ctPropInt && type <= ctPropInt64)
        return "Property";
    if (type == ctList)
        return "PropList";
    if (type == ctMeth)
        return "Method";
    return std::string();
}

void writeClosingTag(std::ostream& out, const CComponent& component)
{
    out << "</" << componentTagName(component) << ">\n";
}

void writeComponentXML(std::ostream& out, CComponent& component, uint16_t slotIndex, bool isDefault,
                       uint32_t storageFlags)
{
    const std::string tagName = componentTagName(component);
    const bool compact = (storageFlags & sfCompact) != 0;
    CStartTag tag(out, tagName.c_str());
    tag.add("name", component.name());
    if ((storageFlags & sfNoDefaultAttribute) == 0)
        tag.add("default", std::string(isDefault ? "1" : "0"));
    if (!compact) {
        tag.add("position", static_cast<int64_t>(slotIndex));
        tag.add("flags", static_cast<int64_t>(static_cast<int32_t>(component.flags())));
    }
    if (auto* pList = dynamic_cast<CPropList*>(&component)) {
        if (!compact)
            tag.add("size", static_cast<int64_t>(pList->entryCount()));
        tag.add("parent", baseListName(*pList));
        tag.close();
        out << '\n';
        writeDescriptiveTexts(out, component, storageFlags);
        return;
    }
    if (auto* pProperty = dynamic_cast<CProperty*>(&component)) {
        if (!compact || (storageFlags & sfFullDescription) != 0)
            tag.add("size", static_cast<int64_t>(pProperty->valCount()));
        if (!compact)
            tag.add("formatString", pProperty->formatString());
        const int32_t valType = pProperty->valType();
        tag.add("valType", static_cast<int64_t>(valType >= vtInt && valType <= vtInt64 ? valType : vtInt));
        tag.close();
        out << '\n';
        writePropertyContent(out, *pProperty, storageFlags);
        writeDescriptiveTexts(out, component, storageFlags);
        return;
    }
    tag.close(true);
    out << '\n';
    writeDescriptiveTexts(out, component, storageFlags);
}

void writeListEntries(std::ostream& out, CPropList& list, uint32_t storageFlags)
{
    // Update requests and read callbacks run user code, which may change or delete the list.
    const CComponent::LifeToken life = list.lifeToken();
    const auto slotCount = static_cast<uint16_t>(list.entryCount());
    for (uint16_t i = 0; i < slotCount; ++i) {
        CComponent::throwIfGone(life);
        CComponent* pComponent = i < list.entryCount() ? list.componentAt(i) : nullptr;
        if (pComponent == nullptr)
            continue;
        pComponent->requestUpdate();
        CComponent::throwIfGone(life);
        if (i >= list.entryCount() || list.componentAt(i) != pComponent)
            continue;
        const uint32_t published = publishedSettingFlags(list, i, *pComponent);
        const bool serializable = (published & cfDisallowSerialize) == 0;
        const bool visible = (storageFlags & sfSkipInvisible) == 0 || (published & cfInvisible) == 0;
        bool write = false;
        if (pComponent->isList() || pComponent->isProperty())
            write = serializable && visible &&
                    ((published & cfWriteAccess) != 0 || (storageFlags & sfIgnoreWriteAccess) != 0);
        else if (pComponent->isMethod())
            write = (storageFlags & sfFullDescription) != 0 && serializable && visible;
        if (!write || componentTagName(*pComponent).empty())
            continue;
        const CComponent::LifeToken componentLife = pComponent->lifeToken();
        const bool isDefault = list.isDefault(i);
        CComponent::throwIfGone(componentLife);
        writeComponentXML(out, *pComponent, i, isDefault, storageFlags);
        if (auto* pSubList = dynamic_cast<CPropList*>(pComponent))
            writeListEntries(out, *pSubList, storageFlags);
        CComponent::throwIfGone(componentLife);
        writeClosingTag(out, *pComponent);
    }
    CComponent::throwIfGone(life);
}

void buildXMLSetting(std::ostream& out, CPropList& list, uint32_t storageFlags)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    CStartTag tag(out, "PropList");
    if (!list.typeDescriptor().empty())
        tag.add("contentDescriptor", list.typeDescriptor());
    tag.add("name", list.name());
    if ((storageFlags & sfNoDefaultAttribute) == 0)
        tag.add("default", std::string("0"));
    if ((storageFlags & sfCompact) == 0) {
        if (list.typeDescriptor().empty())
            tag.add("position", static_cast<int64_t>(list.index()));
        tag.add("flags", static_cast<int64_t>(static_cast<int32_t>(rootFlags(list))));
        tag.add("size", static_cast<int64_t>(list.entryCount()));
    }
    tag.add("parent", baseListName(list));
    const VersionInfo version = queryLibraryVersion();
    if (version.major >= 0) {
        tag.add("versionMajor", static_cast<int64_t>(version.major));
        tag.add("versionMinor", static_cast<int64_t>(version.minor));
        tag.add("versionRelease", static_cast<int64_t>(version.subMinor));
    } else {
        kelvaneLogWriter()->writeError("%s: ERROR!!! Cannot obtain version info from library.\n", "buildXMLSetting");
    }
    tag.close();
    out << '\n';
    writeDescriptiveTexts(out, list, storageFlags);
    writeListEntries(out, list, storageFlags);
    writeClosingTag(out, list);
}

void exportSetting(const std::string& name, CPropList* pList, uint32_t storageFlags)
{
    if (pList == nullptr)
        throw EInvalidListID();
    if ((pList->flags() & cfDisallowSerialize) != 0)
        throw ECantSerializeData(pList->name(), true);
    if ((storageFlags & (sfFile | sfRAM)) == 0)
        storageFlags |= sfFile;
    doFileOrRAMExport(name, *pList, storageFlags);
}

} // namespace zv
