/*
 * Turns a device description, given as XML text or as a zip archive, into a node map with its
 * references resolved. loadNodeMap checks the size, unpacks the text if needed and lets the parser
 * pass the root and the node elements to a builder. The builder chooses a node class by element
 * name, puts the node into the map and loads it from its element. A node may refer to one
 * described further down, so linking waits for finish, when the whole text has been read. Input
 * that is broken or over a limit ends in a GenericException.
 */
#include "nodeMapBuilding.h"

#include "CFormulaNodes.h"
#include "CRegisterNodes.h"
#include "CValueNodes.h"

#include <genapi/CNodeMapRef.h>

#include <base/CZipFile.h>

#include <algorithm>
#include <functional>
#include <map>

namespace zv::GenApi {

namespace {

using NodeCreator = std::function<std::unique_ptr<CNode>(CNodeMap&, const XmlElement&, const std::string&)>;

// Wraps the constructor of one node class in a common function type, so that a single table can
// hold factories for different classes.
template <class Node> NodeCreator creator()
{
    return [](CNodeMap& nodeMap, const XmlElement& element, const std::string& name) {
        return std::make_unique<Node>(nodeMap, element, name);
    };
}

// The table is built on the first call and shared afterwards. StructReg has no entry because
// onNode splits it into its bit fields. A new kind of node needs a constructor taking the node
// map, the element and the name.
const std::map<std::string, NodeCreator>& nodeCreators()
{
    static const std::map<std::string, NodeCreator> kCreators = {
        {"Category", creator<CCategoryNode>()},
        {"Integer", creator<CIntegerNode>()},
        {"IntReg", creator<CIntRegNode>()},
        {"MaskedIntReg", creator<CIntRegNode>()},
        {"Float", creator<CFloatNode>()},
        {"FloatReg", creator<CFloatRegNode>()},
        {"Converter", creator<CConverterNode>()},
        {"IntConverter", creator<CIntConverterNode>()},
        {"SwissKnife", creator<CSwissKnifeNode>()},
        {"IntSwissKnife", creator<CIntSwissKnifeNode>()},
        {"Boolean", creator<CBooleanNode>()},
        {"Command", creator<CCommandNode>()},
        {"Enumeration", creator<CEnumerationNode>()},
        {"String", creator<CStringNode>()},
        {"StringReg", creator<CStringRegNode>()},
        {"Register", creator<CRegisterNode>()},
        {"Port", creator<CPortNode>()},
    };
    return kCreators;
}

// Builds the nodes while the description is read: each node loads its element as soon as the element is complete,
// and the element is dropped; references are resolved once every node exists.
class CBuilder
{
public:
    CBuilder(const std::string& deviceName, const DescriptionLimits& limits)
        : m_nodeMap(std::make_unique<CNodeMap>(deviceName)), m_limits(limits), m_context(*m_nodeMap, m_limits)
    {
    }

    void onRoot(const XmlElement& root)
    {
        if (root.name != "RegisterDescription")
            throw GenICam::GenericException("Description: the root element is <" + root.name +
                                            ">, not <RegisterDescription>");
        m_nodeMap->setDeviceInfo(textAttribute(root, "VendorName"), textAttribute(root, "ModelName"),
                                 versionAttribute(root, "MajorVersion"), versionAttribute(root, "MinorVersion"),
                                 versionAttribute(root, "SubMinorVersion"));
        m_hasRoot = true;
    }

    void onNode(XmlElement& element)
    {
        if (element.name == "StructReg") {
            // The StructReg itself gets no node; its entries do, and they carry the names that
            // other nodes refer to.
            addStructEntries(element);
        } else if (element.name == "Enumeration") {
            const std::string& name = nameOf(element);
            auto* pEnumeration = static_cast<CEnumerationNode*>(
                add(std::make_unique<CEnumerationNode>(*m_nodeMap, element, name), element));
            for (const XmlElement& entry : element.children) {
                if (entry.name != "EnumEntry")
                    continue;
                const std::string& symbolic = nameOf(entry);
                // Symbolic names such as Off may occur in many enumerations, so the node name
                // includes that of the enumeration: Off of TriggerMode becomes
                // EnumEntry_TriggerMode_Off. The plain symbolic name is passed separately. An
                // entry is a node like the others and counts towards the node limit.
                auto node =
                    std::make_unique<CEnumEntryNode>(*m_nodeMap, entry, "EnumEntry_" + name + "_" + symbolic, symbolic);
                pEnumeration->addEntry(static_cast<CEnumEntryNode*>(add(std::move(node), entry)));
            }
        } else {
            const std::string& name = nameOf(element);
            const auto found = nodeCreators().find(element.name);
            // An element of an unknown kind does not end the load; it gets a placeholder node
            // under its name. It still needs a Name attribute, because nameOf has thrown by now
            // otherwise.
            if (found == nodeCreators().end())
                add(std::make_unique<CUnknownNode>(*m_nodeMap, element, name), element);
            else
                add(found->second(*m_nodeMap, element, name), element);
        }
    }

    // Gives the node map away, so it may be called once, after the parser has finished. The order
    // matters: nodes resolve their references first, then the context handles what was deferred
    // meanwhile, and the map completes its loading last.
    std::unique_ptr<CNodeMap> finish()
    {
        if (!m_hasRoot)
            throw GenICam::GenericException("Description: no root element");
        for (const auto& node : m_nodeMap->nodes())
            node->resolve(m_context);
        m_context.resolveDeferred();
        m_nodeMap->finishLoading();
        return std::move(m_nodeMap);
    }

private:
    static std::string textAttribute(const XmlElement& element, const char* pName)
    {
        const std::string* pValue = element.attribute(pName);
        return pValue != nullptr ? *pValue : std::string();
    }

    // A version number of the root element: decimal digits only, 0 for anything else or above 65535.
    static uint16_t versionAttribute(const XmlElement& element, const char* pName)
    {
        const std::string* pValue = element.attribute(pName);
        // At most five digits reach stoul, which therefore cannot go out of range: 65535 is kept,
        // 70000 is converted and then gives 0, and 100000 is refused by its length.
        if (pValue == nullptr || pValue->empty() || pValue->size() > 5 ||
            pValue->find_first_not_of("0123456789") != std::string::npos)
            return 0;
        const unsigned long value = std::stoul(*pValue);
        return value > 0xFFFF ? 0 : static_cast<uint16_t>(value);
    }

    // The returned reference points into the element, so it is valid as long as the element's
    // attributes stay unchanged.
    static const std::string& nameOf(const XmlElement& element)
    {
        const std::string* name = element.attribute("Name");
        if (name == nullptr || name->empty())
            throw GenICam::GenericException("Description: <" + element.name + "> without Name");
        return *name;
    }

    CNode* add(std::unique_ptr<CNode> node, const XmlElement& element)
    {
        // Tested before the node is added: with a limit of 3, the fourth node throws.
        if (m_nodeMap->nodes().size() >= m_limits.maxNodeCount)
            throw GenICam::GenericException("Description: more than " + std::to_string(m_limits.maxNodeCount) +
                                            " nodes");
        // The raw pointer is taken before the move empties the unique_ptr. The map owns the node
        // from then on, and the pointer lives as long as the node does.
        CNode* pNode = node.get();
        m_nodeMap->addNode(std::move(node));
        pNode->load(element, m_context);
        return pNode;
    }

    // Each StructEntry is a bit field of its StructReg: the register's elements, overridden by the entry's.
    void addStructEntries(XmlElement& structReg)
    {
        for (XmlElement& entry : structReg.children) {
            if (entry.name != "StructEntry")
                continue;
            // The copies go into the entry's own child list and not into the list being walked, so
            // both loops keep valid iterators. An entry with its own AccessMode keeps it and still
            // takes over the Address of the register.
            for (const XmlElement& shared : structReg.children) {
                if (shared.name != "StructEntry" && entry.child(shared.name) == nullptr)
                    entry.children.push_back(shared);
            }
            add(std::make_unique<CIntRegNode>(*m_nodeMap, entry, nameOf(entry)), entry);
        }
    }

    // The order of these members matters: m_context is constructed from the node map and the
    // limits and must come after them. m_limits is a reference, so the caller's limits have to
    // outlive the builder.
    std::unique_ptr<CNodeMap> m_nodeMap;
    const DescriptionLimits& m_limits;
    CLoadContext m_context;
    bool m_hasRoot{false};
};

// Elements a node may have on average before the description counts as too large.
constexpr size_t kElementsPerNode = 16;

bool hasXmlExtension(const std::string& name)
{
    // Keeps the substr below in range. A name of exactly ".xml" passes.
    if (name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    // The case is ignored, so "CAMERA.XML" matches. The lambda takes unsigned char because tolower
    // is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".xml";
}

} // namespace

std::unique_ptr<CNodeMap> loadNodeMap(const std::string& data, bool isZipped, const std::string& deviceName,
                                      const DescriptionLimits& limits)
{
    const uint64_t maxBytes = limits.maxDescriptionBytes;
    // This limit applies to the data as it arrives, so for an archive it is the packed size; the
    // unpacked size is checked separately below.
    if (data.size() > maxBytes)
        throw GenICam::GenericException("Description of " + std::to_string(data.size()) + " bytes over the limit of " +
                                        std::to_string(maxBytes));
    // Declared outside the zip branch because pText may point to it until parsing is done. Plain
    // XML is parsed from data without a copy.
    std::string xmlText;
    const std::string* pText = &data;
    if (isZipped) {
        CZipFile archive(data.data(), data.size());
        if (!archive.isOpen())
            throw GenICam::GenericException("Description: not a readable zip archive");
        const std::vector<std::string>& names = archive.getEntryNames();
        // The first .xml entry is taken; further ones are ignored.
        const auto entry = std::find_if(names.begin(), names.end(), hasXmlExtension);
        if (entry == names.end())
            throw GenICam::GenericException("Description: the zip archive holds no .xml file");
        // The declared size is tested before unpacking, so a small archive cannot make the read
        // below expand an entry that is declared over the limit.
        if (archive.getEntrySize(*entry) > maxBytes)
            throw GenICam::GenericException("Description: '" + *entry + "' declares " +
                                            std::to_string(archive.getEntrySize(*entry)) +
                                            " bytes, over the limit of " + std::to_string(maxBytes));
        if (!archive.readEntry(*entry, xmlText))
            throw GenICam::GenericException("Description: '" + *entry +
                                            "' cannot be read whole (its size or CRC does not match)");
        pText = &xmlText;
    }
    CBuilder builder(deviceName, limits);
    // The element limit follows from the node limit: 1000 nodes give the parser a limit of 16000
    // elements.
    parseDescription(
        *pText, limits.maxNodeCount * kElementsPerNode, limits.maxElementDepth,
        [&builder](const XmlElement& root) { builder.onRoot(root); },
        [&builder](XmlElement& element) { builder.onNode(element); });
    return builder.finish();
}

} // namespace zv::GenApi
